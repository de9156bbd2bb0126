// What the catalogue windows (vehicle types, fixed rates, services, document
// kinds, dispatchers, clients, performers...) share below their windows: the
// messages with which a store refuses a row, the bound look-up that keeps
// names unique, the type-ahead search of their lists and the rows the lists
// show.
//
// A store answers a refused request with a Refusal, which the window shows
// as it is; an empty Refusal means that the request was carried out.
#pragma once

#include "platform/db/Database.h"

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

class AppContext;

namespace db {
class Query;
}

struct Refusal {
    QString title;
    QString html;

    bool refused() const { return !title.isEmpty(); }
    explicit operator bool() const { return refused(); }
};

namespace catalogue {

// "Ошибка заполнения": a required field is empty.
Refusal RequiredFields();
// A name that another row holds: "Ошибка создания" for a new row, "Ошибка
// сохранения" for a stored one, with the catalogue's own text.
Refusal Duplicate(bool newRow, const QString& html);
// The user's rights refuse the request.
Refusal AccessDenied();
// "Ошибка удаления" with the catalogue's own text.
Refusal DeleteRefused(const QString& html);
// "Ошибка сохранения" with a text of why the row was not stored.
Refusal NotStored(const QString& html);
// A card saves over its stored row: the row is looked up in the save's
// transaction and held there (on the server) until the transaction ends.
// When another workstation deleted it meanwhile, "Ошибка сохранения" with
// html (what is gone: "Диспетчер <b>удален</b> другим пользователем."), so
// that the card stays open with what was typed instead of closing over an
// update that touched no row; nothing when the row is there.
Refusal Gone(db::Database& db, const QString& table, int id, const QString& html);
// The same for a catalogue whose deleted rows stay as inactive rows
// (Активно False): a row another workstation deleted meanwhile is refused
// as well, so that the card does not close over an update of a row that no
// list shows any more. activeColumn names the table's mark of an active row.
Refusal GoneOrInactive(db::Database& db, const QString& table, int id, const QString& html,
                       const QString& activeColumn = QStringLiteral("Активно"));
// Runs a store; a text the database would not keep as typed (longer than its
// column, or not well-formed) is a "Ошибка сохранения" refusal instead of an
// error, so that the card stays open with what was typed.
Refusal StoreText(const std::function<Refusal()>& store);

inline const QString kRequiredFieldsText =
    QStringLiteral("Не заполнены <b>обязательные поля</b>, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>.");

// A name is unique among the rows of a table: among its active rows when
// activeColumn is given, and within the rows whose scopeColumn holds
// scopeValue when that is given. Names are compared by the database's
// collation (without regard to case).
struct UniqueName {
    QString table;
    QString column;
    QString activeColumn;
    QString scopeColumn;
    QVariant scopeValue;
};

// Whether a row other than exceptId holds the name. Every value is bound.
bool NameTaken(db::Database& db, const UniqueName& rule, const QString& name, int exceptId = 0);

// One row of a catalogue list: the key, the text shown (which the search
// reads), bold for the rows that are marked (service rows), the names of
// small icons beside the text, the texts of further columns, and a text
// that is not shown but searched as well (a client's phone and INN).
struct Row {
    int id = 0;
    QString text;
    bool bold = false;
    QStringList icons;
    QStringList extra;
    QString find;
};

// The rows of a select of ID and a name column, in the select's order.
QList<Row> ReadRows(db::Query& q, const QString& nameColumn);

// Marks a row of a table with an Активно column inactive (the catalogues
// keep their rows, so that orders keep pointing at them). The row's name for
// the log; nothing when there is no such row.
std::optional<QString> Deactivate(db::Database& db, const QString& table, const QString& nameColumn, int id);

// The delete command of a catalogue: the row made inactive in a transaction
// of its own, "<logPrefix><name>" in the log and a change notice for the
// table. The caller checks the right first.
Refusal SoftDelete(AppContext& ctx, const QString& table, const QString& nameColumn, int id, const QString& logPrefix);

// The default row of a catalogue (its Умолчание column): LockForDefault
// first in the change's transaction, before the row chosen is looked at,
// then MarkDefault. Every row is locked in one statement, so that a
// workstation choosing another default at the same moment waits for this
// one (each holding its own row and then clearing the others' would
// deadlock). MarkDefault clears the mark everywhere and sets it on id (on
// none for 0).
void LockForDefault(db::Database& db, const QString& table);
void MarkDefault(db::Database& db, const QString& table, int id);

// Type-ahead: the first of texts, from index `from` on, that contains text
// without regard to case; -1 when none does (and for an empty text).
int FindRow(const QStringList& texts, const QString& text, int from = 0);

}  // namespace catalogue

}  // namespace kv
