// Information positions (ИнфоПозиции): the kinds of extra information an
// order carries beside its fixed fields (the consignor, the loading contact,
// the cargo documents...), each with a placeholder code between dollar signs
// by which documents and messages insert the order's value. The eleven
// service positions are found by their codes elsewhere: they cannot be
// deleted and their codes stay.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

struct InfoPosition {
    int ID = 0;
    QString Name;  // Наименование, 50 characters; unique over the table
    QString Code;  // ИнфоКод, 25 characters; may be empty, need not be unique
};

// The codes of the service positions.
const QStringList& ServiceInfoCodes();
bool IsServiceInfoCode(const QString& code);

class InfoPositionStore {
public:
    explicit InfoPositionStore(AppContext& ctx) : m_ctx(ctx) {}

    // Every position by name; the service positions bold.
    QList<catalogue::Row> List();
    InfoPosition Load(int id);
    // Stores the position unless its name is empty or another position has
    // it. A service position keeps its stored code.
    Refusal Save(InfoPosition& p);
    // Deletes the position; needs the right ACCESS_EDITOR_INFO_DEL, and is
    // refused for a service position and for one that orders hold values
    // of (CheckDelete tells which before the user is asked).
    Refusal Delete(int id);
    Refusal CheckDelete(int id);

private:
    AppContext& m_ctx;
};

}  // namespace kv
