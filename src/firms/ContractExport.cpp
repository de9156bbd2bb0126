/*
 * Lays out the contract journal on one sheet: a title in row 1, headings in row 2 and one row for
 * a contract from row 3 on. The caller passes the rows already chosen and ordered, and manager
 * names are looked up by user id. Formatting goes from the general to the particular, so the order
 * of the calls matters.
 */
#include "firms/ContractExport.h"

namespace kv {

namespace {

using office::Font;

Font font(const QString& name, double size, bool bold = false)
{
    Font f;
    f.name = name;
    f.size = size;
    if (bold)
        f.bold = true;
    return f;
}

// A date stored under a mark that is switched off is not shown; it prints as a dash, like an
// invalid date.
QString dateOrDash(bool on, const QDate& d)
{
    return on && d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

}  // namespace

office::Workbook ContractJournalBook(ContractSide side, const QString& firmFullName, const QString& typeName,
                                     const QList<ContractExportRow>& rows, const QHash<int, QString>& userNames)
{
    const bool client = side == ContractSide::Client;
    const QString title = client ? QStringLiteral("Договоры с клиентами") : QStringLiteral("Договоры с исполнителями");
    office::Workbook book = office::Workbook::create(title);
    office::Sheet& s = book.sheet(1);
    const int last = 2 + int(rows.size());
    // The base font goes on the whole block first; the title and heading fonts set later override
    // it.
    s.range({{1, 1}, {qMax(last, 2), 8}}).setFont(font(QStringLiteral("Arial"), 10));
    s.setRich({1, 1}, {{firmFullName, font(QStringLiteral("Arial"), 10, true)},
                       {QStringLiteral("\n") + title + QStringLiteral("\n") + typeName, font(QStringLiteral("Arial"), 10)}});
    s.range({{1, 1}, {1, 7}}).merge().setAlignment({}, office::VAlign::Top).setWrap(true);
    s.setRowHeight(1, 45);
    const QStringList headers = {client ? QStringLiteral("Клиент") : QStringLiteral("Исполнитель"), QStringLiteral("№ договора"),
                                 QStringLiteral("Дата\nдоговора"), QStringLiteral("Дата\nокончания"), QStringLiteral("Менеджер"),
                                 QStringLiteral("Скан-копия"), QStringLiteral("Оригинал\nотправлен"), QStringLiteral("Оригинал\nполучен")};
    for (int c = 0; c < headers.size(); ++c)
        s.set(2, c + 1, headers[c]);
    s.range({{2, 1}, {2, 8}}).setFont(font(QStringLiteral("Tahoma"), 8, true)).setAlignment(office::HAlign::Center, office::VAlign::Center).setWrap(true);
    s.setRowHeight(2, 26);
    int r = 3;
    for (const ContractExportRow& row : rows) {
        const Contract& c = row.contract;
        s.set(r, 1, row.counterparty);
        s.set(r, 2, c.NumberText());
        s.cell({r, 2}).setAlignment(office::HAlign::Left);
        if (c.Date.isValid()) {
            // Written as a date value at midnight with a display format; the other date columns
            // are written as text so that they can hold a dash.
            s.set(r, 3, QDateTime(c.Date, QTime(0, 0)));
            s.cell({r, 3}).setNumberFormat(QStringLiteral("ДД.ММ.ГГГГ"));
        }
        s.set(r, 4, dateOrDash(true, c.Expiration));
        s.set(r, 5, userNames.value(c.UserID));
        s.set(r, 6, dateOrDash(c.Scan, c.ScanDate));
        s.set(r, 7, dateOrDash(c.Sent, c.SentDate));
        s.set(r, 8, dateOrDash(c.Orig, c.OrigDate));
        // Right alignment covers columns 4 to 8 at once, and the manager in column 5 is then set
        // back, so these two calls cannot be swapped.
        s.range({{r, 4}, {r, 8}}).setAlignment(office::HAlign::Right);
        s.cell({r, 5}).setAlignment(office::HAlign::General);
        ++r;
    }
    // Here r is one past the last row: with no contracts it is 3, and the borders enclose the
    // headings alone.
    s.range({{2, 1}, {qMax(r - 1, 2), 8}}).setBorders(office::AllEdges);
    s.setPageSetup({.landscape = true, .left = 20, .right = 20, .top = 20, .bottom = 20});
    // Fitting has to come first: the minimum of 13 for the number column and the fixed widths of
    // the date columns then correct its result.
    s.autoFitColumns(1, 8);
    if (s.columnWidth(2) < 13)
        s.setColumnWidth(2, 13);
    for (int c : {3, 4, 6, 7, 8})
        s.setColumnWidth(c, 13);
    s.select({2, 1});
    return book;
}

}  // namespace kv
