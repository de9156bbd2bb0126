// Document kinds (ВидыДокументов): the documents and events that are handed
// over, sent or received in the course of an order. Each kind says what
// marking it done for an order does (DocAction), whether its number is a
// postal tracking identifier and which code templates know it by. A deleted
// kind is made inactive: the marks of orders keep pointing at it.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

// What marking a document of the kind done does to the order.
struct DocActions {
    bool clientTerm = false;     // the client's payment term starts
    bool workerTerm = false;     // the performer's payment term starts
    bool clientDocs = false;     // the documents from the client are received
    bool workerDocs = false;     // the documents from the performer are received

    friend bool operator==(const DocActions&, const DocActions&) = default;
};

// DocAction is the number whose text is "1" and one digit per action in the
// order above: 10000 for none, 11000 for the client's term. A value below
// 10001 (0 and empty too) has no action.
int EncodeDocActions(const DocActions& a);
DocActions DecodeDocActions(int value);
bool HasDocActions(int value);

struct DocumentKind {
    int ID = 0;
    QString Name;        // ВидДока, 50 characters; unique among active kinds
    DocActions Actions;
    bool Tracking = false;
    QString Code;        // ДокКод, 25 characters
};

class DocumentKindStore {
public:
    explicit DocumentKindStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active kinds by name, with the icons of tracking and actions.
    QList<catalogue::Row> List();
    DocumentKind Load(int id);
    Refusal Save(DocumentKind& k);
    // Makes the kind inactive; needs the right ACCESS_EDITOR_DOC_DEL.
    Refusal Delete(int id);

private:
    AppContext& m_ctx;
};

// The icons the list shows beside a kind that tracks or acts.
inline const QString kTrackingIcon = QStringLiteral("mail");
inline const QString kActionIcon = QStringLiteral("payment-in");

}  // namespace kv
