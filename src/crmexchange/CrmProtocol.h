// The documents of the outside CRM's exchange: every request is an XML
// document ("request" / "action type=auth|list|add|edit"), every answer an
// XML document ("response" / "action"). This file builds the requests and
// reads the answers; it talks to nobody (CrmConnection.h does).
//
// An answer is outside input: it is read into a small tree with limits on
// its size, depth, number of elements and text, and a document past them
// is refused as unreadable, never half read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::crmexchange {

// One element of a request or an answer: its name, attributes in order,
// text, and child elements in document order.
struct XmlElement {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QList<XmlElement> children;

    // The first child of that name; null when there is none.
    const XmlElement* child(const QString& childName) const;
    // A field of a request: <name>text</name>.
    static XmlElement field(const QString& name, const QString& text);
};

struct ReplyLimits {
    qsizetype maxBytes = 32 * 1024 * 1024;
    int maxDepth = 12;
    int maxElements = 2'000'000;
    qsizetype maxText = 64 * 1024;  // one element's text
};

// The document of the bytes; nothing (and why, in *error) when it is not
// well-formed XML, declares a document type, or goes past the limits.
std::optional<XmlElement> ParseXml(const QByteArray& bytes, QString* error = nullptr,
                                   const ReplyLimits& limits = {});
// The document as text, with its declaration (UTF-8).
QByteArray WriteXml(const XmlElement& root);

// Requests.
QByteArray AuthRequest(const QString& login, const QString& password);
QByteArray ListRequest(const QString& structure, const QStringList& fields);
// "add" or "edit" of a structure; the attributes follow the structure's
// name (an edit's "id", a payment order's "order").
QByteArray ChangeRequest(bool add, const QString& structure, const QList<QPair<QString, QString>>& attributes,
                         const QList<XmlElement>& fields);

// The answer to an authorisation.
struct AuthAnswer {
    enum Kind {
        Session,       // sess_id: the session identifier in text
        AlreadyKnown,  // error "Authorization error code 2": the session held goes on
        Refused,       // error with any other text (in text)
        Nothing,       // neither sess_id nor error
    };
    Kind kind = Nothing;
    QString text;
};
// Nothing when the answer cannot be read (not XML, root not "response").
std::optional<AuthAnswer> ReadAuthAnswer(const QByteArray& bytes);

// The records of a list: one text per wanted field, in the order asked.
// Reading stops at the first record that lacks "fields" or one of the
// wanted elements (and at a root other than "response"): the records before
// it stay, broken is set.
struct ListAnswer {
    QList<QStringList> records;
    bool broken = false;
    QString why;
};
ListAnswer ReadListAnswer(const QByteArray& bytes, const QStringList& fields);

// The answer to an add: the new record's identifier when the answer holds
// "id" with a whole number above 0.
struct AddAnswer {
    enum Kind { Added, NoId, Unreadable };
    Kind kind = Unreadable;
    qint64 id = 0;
};
AddAnswer ReadAddAnswer(const QByteArray& bytes);

// The answer to an edit: "structure" with "status" means done.
enum class EditAnswer { Done, Refused, Unreadable };
EditAnswer ReadEditAnswer(const QByteArray& bytes);

// Value conversions.
QString CommaToPoint(const QString& text);
// "yyyy-mm-dd" (a time may follow) as "dd.mm.yyyy"; empty when it is no date.
QString RBSDateToText(const QString& text);
// Trimmed, every run of spaces inside reduced to one.
QString CollapseSpaces(const QString& text);

}  // namespace kv::crmexchange
