/*
 * Turns the contacts of one kind into a spreadsheet list and shows it to the user. The command
 * checks the export right first, then has the workbook filled from the contacts table, with
 * managers' names taken from a map read before the query, and finally shows it and logs the
 * export. Building the workbook checks no right itself, so a new caller has to do that.
 */
#include "crm/Crm.h"

#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

namespace {

struct Column {
    const char* header;
    bool text;  // the text number format, so that digits stay as typed
};

// The order is tied to the cells array in ContactsWorkbook: header, format and value meet by index
// alone, so a column is added or moved in both places.
const Column kColumns[] = {
    {"Контакт", false}, {"Телефон", true}, {"E-mail", false}, {"Адрес", false}, {"Менеджер", false},
};
constexpr int kColumnCount = int(std::size(kColumns));

QString tabCaption(int type)
{
    return type == crm::Other ? QStringLiteral("Прочие контакты") : QStringLiteral("Потенциальные клиенты");
}

}  // namespace

office::Workbook ContactsWorkbook(AppContext& ctx, int type)
{
    using namespace office;
    const QString title = tabCaption(type);
    QStringList headers;
    for (const Column& c : kColumns)
        headers << QString::fromUtf8(c.header);
    Workbook book = ListWorkbook(ctx, title, headers);
    Sheet& s = book.sheet(1);

    ctx.CheckConnection();
    db::Database& db = ctx.db();
    CrmStore store(ctx);
    const QHash<int, QString> users = store.UserNames();
    // Every contact of the kind, whatever the window's search and scope, but
    // never another user's personal contact.
    db::Query q(db);
    q.add(QStringLiteral("select Контакт, КонтактТел, Адрес, Manager_ID, EMAIL from CRM_контакты"));
    q.add(QStringLiteral("where ТипКонтакта=:Тип and (Личный is null or Личный=:Нет or User_ID=:Я)"));
    q.add(QStringLiteral("order by Контакт"));
    q.bind(QStringLiteral("Тип"), type)
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("Я"), ctx.session().UserID);
    // Data starts at row 3, and the loop leaves row one past the last contact, hence row - 1
    // below: two contacts fill rows 3 and 4, row ends at 5 and 4 is passed; with no contacts it is
    // 2.
    int row = 3;
    for (q.open(); !q.eof(); q.next(), ++row) {
        const int manager = q.integer(QStringLiteral("Manager_ID"));
        // A manager ID that is not positive, or is missing from the map, shows as a dash.
        const QString cells[kColumnCount] = {
            q.str(QStringLiteral("Контакт")),
            q.str(QStringLiteral("КонтактТел")),
            q.str(QStringLiteral("EMAIL")),
            q.str(QStringLiteral("Адрес")),
            manager > 0 ? users.value(manager, QStringLiteral("—")) : QStringLiteral("—"),
        };
        for (int c = 0; c < kColumnCount; ++c) {
            if (kColumns[c].text)
                s.cell({row, c + 1}).setNumberFormat(QStringLiteral("@"));
            s.set(row, c + 1, cells[c]);
        }
    }
    FinishListSheet(s, row - 1, kColumnCount, false);
    return book;
}

Refusal ExportContacts(AppContext& ctx, int type)
{
    if (!CrmStore(ctx).MayExport(type))
        return catalogue::AccessDenied();
    const office::Workbook book = ContactsWorkbook(ctx, type);
    ShowDocument(ctx, book, tabCaption(type));
    ctx.SaveToLog(QStringLiteral("Экспорт потенциальных клиентов в Excel"));
    return {};
}

}  // namespace kv
