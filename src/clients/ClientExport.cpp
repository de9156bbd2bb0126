/*
 * Builds a workbook with one sheet row per joined client and contact record, then shows it and
 * logs the export. ExportClients checks the user's right first and leaves the building to
 * ClientsWorkbook, which does not check that right itself. Users and categories are read into maps
 * up front, so the row loop turns their IDs into names from memory. One column table drives
 * headers, number formats and cell positions, so the values of a row must follow its order.
 */
#include "clients/ClientExport.h"

#include "clients/Clients.h"
#include "clients/Customers.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

namespace kv {

namespace {

struct Column {
    const char* header;
    bool text;  // the text number format, so that digits stay as typed
};

// The order is shared with the cells array and the hidden column indices in ClientsWorkbook: a
// column inserted or moved here must be changed there too. "Телефон" and "E-mail" stand twice,
// first for the client, then for the contact person.
const Column kColumns[] = {
    {"Клиент", false},           {"Категория", false},        {"ИНН", true},
    {"КПП", true},               {"Телефон", true},           {"E-mail", false},
    {"Юридический адрес", false}, {"Фактический адрес", false}, {"Почтовый адрес", false},
    {"Контактное лицо", false},  {"Телефон", true},           {"E-mail", false},
    {"Менеджер клиента", false}, {"р/с", true},               {"к/с", true},
    {"БИК", true},               {"Банк", false},
};
constexpr int kColumnCount = int(std::size(kColumns));

// Runs the query once and keys the chosen column by ID; should an ID come twice, the later row
// replaces the earlier.
QHash<int, QString> names(db::Database& db, const QString& sql, const QString& column)
{
    QHash<int, QString> map;
    db::Query q(db, sql);
    for (q.open(); !q.eof(); q.next())
        map.insert(q.integer(QStringLiteral("ID")), q.str(column));
    return map;
}

}  // namespace

office::Workbook ClientsWorkbook(AppContext& ctx, const QList<int>& ids, const std::function<void(int, int)>& progress)
{
    using namespace office;
    const QString title = QStringLiteral("Клиенты");
    QStringList headers;
    for (const Column& c : kColumns)
        headers << QString::fromUtf8(c.header);
    Workbook book = ListWorkbook(ctx, title, headers);
    Sheet& s = book.sheet(1);

    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const QHash<int, QString> users = names(db, QStringLiteral("select ID, ФИО from Пользователи"), QStringLiteral("ФИО"));
    const QHash<int, QString> categories =
        names(db, QStringLiteral("select ID, Наименование from Группы"), QStringLiteral("Наименование"));

    // Data starts in row 3, so row - 2 is the position reported to progress: sheet row 7 is record
    // 5.
    int row = 3;
    // Without IDs the query is skipped and the workbook is still returned, with no client rows.
    if (!ids.isEmpty()) {
        QList<qlonglong> keys;
        for (int id : ids)
            keys << id;
        QVariantMap values{{QStringLiteral("Да"), db.dialect().GetBool(true)}};
        db::Query q(db);
        q.add(QStringLiteral("select Организация, Группа_ID, ИННКПП, КлтТел, EMAIL, ФИО, Телефон, ContactMail,"));
        q.add(QStringLiteral("Адрес, ФактАдрес, ПочтАдрес, РС, Банк, КС, БИК, Manager_ID from Клиенты, Заказчики"));
        q.add(QStringLiteral("where ") + SqlCondition::in(QStringLiteral("Клиенты.ID"), QStringLiteral("ID"), keys).render(values));
        // The join drops a client without an active contact person, and one with three gives three
        // rows. UserCond is appended as it stands, so it must be empty or bring its own leading
        // "and".
        q.add(QStringLiteral("and Клиент_ID=Клиенты.ID and Клиенты.Активно=:Да and Заказчики.Активно=:Да ")
              + ctx.session().UserCond);
        q.add(QStringLiteral("order by Организация, ФИО"));
        // Binding waits until the SQL text is complete, because render() has added the ID
        // parameters to the same map that holds "Да".
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        ClientStore clients(ctx);
        const int count = q.recordCount();
        for (; !q.eof(); q.next(), ++row) {
            if (progress)
                progress(row - 2, count);
            const int manager = q.integer(QStringLiteral("Manager_ID"));
            const bool visible = clients.ContactsVisible(manager);
            const auto [inn, kpp] = SplitInnKpp(q.str(QStringLiteral("ИННКПП")));
            const int group = q.integer(QStringLiteral("Группа_ID"));
            // Line breaks in the contact's phone become ", ". A category ID missing from the map
            // gives an empty cell, a missing manager a dash.
            const QString cells[kColumnCount] = {
                q.str(QStringLiteral("Организация")),
                group > 0 ? categories.value(group) : QString(),
                inn,
                kpp,
                visible ? q.str(QStringLiteral("КлтТел")) : QString(),
                visible ? q.str(QStringLiteral("EMAIL")) : QString(),
                q.str(QStringLiteral("Адрес")),
                q.str(QStringLiteral("ФактАдрес")),
                q.str(QStringLiteral("ПочтАдрес")),
                q.str(QStringLiteral("ФИО")),
                visible ? q.str(QStringLiteral("Телефон")).replace(QStringLiteral("\n"), QStringLiteral(", ")) : QString(),
                visible ? q.str(QStringLiteral("ContactMail")) : QString(),
                manager > 0 ? users.value(manager, QStringLiteral("—")) : QStringLiteral("—"),
                q.str(QStringLiteral("РС")),
                q.str(QStringLiteral("КС")),
                q.str(QStringLiteral("БИК")),
                q.str(QStringLiteral("Банк")),
            };
            for (int c = 0; c < kColumnCount; ++c) {
                // Zero-based indices of the phone and e-mail columns in kColumns; these cells get
                // neither format nor value.
                const bool hidden = !visible && (c == 4 || c == 5 || c == 10 || c == 11);
                if (hidden)
                    continue;
                if (kColumns[c].text)
                    s.cell({row, c + 1}).setNumberFormat(QStringLiteral("@"));
                s.set(row, c + 1, cells[c]);
            }
        }
    }
    // After the loop row is one past the last row written, hence row - 1.
    FinishListSheet(s, row - 1, kColumnCount, true);
    return book;
}

Refusal ExportClients(AppContext& ctx, const QList<int>& ids, const std::function<void(int, int)>& progress)
{
    if (!ctx.rights().ACCESS_EDITOR_CLT_XLS)
        return catalogue::AccessDenied();
    const office::Workbook book = ClientsWorkbook(ctx, ids, progress);
    ShowDocument(ctx, book, QStringLiteral("Клиенты"));
    // Reached only when building and showing threw nothing, so a failed export is not logged.
    ctx.SaveToLog(QStringLiteral("Экспорт клиентов в Excel"));
    return {};
}

}  // namespace kv
