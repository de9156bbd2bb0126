/*
 * Collects mailing partners from two tables and writes a set of them to a spreadsheet. Clients and
 * Performers each build a query with their own column names, and readRows brings both results into
 * the same PartnerRow form. Export works on the rows passed in, not on a fresh read, so the caller
 * decides who is in the file. It lays out the sheet, takes the path from FileName, saves, and logs
 * last.
 */
#include "desk/PartnerList.h"

#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace kv {

namespace {

using db::Query;

// Opens the query itself, so the caller must have added the whole text and bound every value
// before the call. The column names are UTF-8 literals and must match the select list.
QList<PartnerRow> readRows(Query& q, const char* name, const char* innKpp, const char* phone, const char* email)
{
    QList<PartnerRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        PartnerRow r;
        r.name = q.str(QString::fromUtf8(name));
        SplitInnKpp(q.str(QString::fromUtf8(innKpp)), r.inn, r.kpp);
        r.phone = q.str(QString::fromUtf8(phone));
        r.email = q.str(QString::fromUtf8(email));
        rows.append(r);
    }
    return rows;
}

}  // namespace

void SplitInnKpp(const QString& stored, QString& inn, QString& kpp)
{
    const qsizetype slash = stored.indexOf(u'/');
    if (slash < 0) {
        inn = stored;
        kpp = QStringLiteral("0");
        return;
    }
    // Later slashes stay in the KPP: "12/34/5" gives "12" and "34/5". A text that ends in its
    // first slash gives an empty KPP, not "0".
    inn = stored.left(slash);
    kpp = stored.mid(slash + 1).left(255);
}

PartnerList::PartnerList(AppContext& ctx) : m_ctx(ctx) {}

QList<PartnerRow> PartnerList::Clients()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Организация, ИННКПП, КлтТел, EMAIL from Клиенты"));
    // The user's scope is spliced in as SQL text, so it has to stand after the where conditions
    // and before the order by.
    q.add(QStringLiteral("where Активно=:Да and EMAIL<>'' ") + m_ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    return readRows(q, "Организация", "ИННКПП", "КлтТел", "EMAIL");
}

QList<PartnerRow> PartnerList::Performers()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Исполнитель, ИспИННКПП, ИспТел, ИспEMAIL from Исполнители"));
    q.add(QStringLiteral("where Активно=:Да and ИспEMAIL<>'' order by Исполнитель"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    return readRows(q, "Исполнитель", "ИспИННКПП", "ИспТел", "ИспEMAIL");
}

QString PartnerList::FileName(const QDate& day) const
{
    // The user's own data folder: the program folder may not be written.
    QString base = m_ctx.env().AppDataDir;
    // Without a data folder the file goes under the system's temporary folder, with the same
    // subfolders.
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Kalvaro/Партнерство/Список_") + day.toString(QStringLiteral("dd.MM.yyyy")) +
                               QStringLiteral(".xlsx"));
}

QString PartnerList::Export(const QList<PartnerRow>& rows, const QDate& day)
{
    using namespace office;
    Workbook book = Workbook::create(QStringLiteral("Партнерство"), Font{QStringLiteral("Arial"), 10.0, {}, {}, {}, {}});
    Sheet& s = book.sheet(1);
    const int count = int(rows.size());
    s.range(Area{{1, 1}, {1, 5}}).merge().setAlignment(HAlign::General, VAlign::Top);
    s.set(1, 1, QStringLiteral("\nСписок контрагентов от ") + day.toString(QStringLiteral("dd.MM.yyyy")) +
                    QStringLiteral(" в количестве: ") + QString::number(count) + QStringLiteral(" шт."));
    // The title starts with a line break, which a cell shows as a second line when wrapping is on;
    // the row height leaves room for it.
    s.range(Area{{1, 1}, {1, 5}}).setWrap(true);
    s.setRowHeight(1, 27);
    const QStringList headers = {QStringLiteral("Организация"), QStringLiteral("ИНН"), QStringLiteral("КПП"),
                                 QStringLiteral("Телефон"), QStringLiteral("E-mail")};
    for (int c = 0; c < headers.size(); ++c)
        s.set(2, c + 1, headers[c]);
    s.range(Area{{2, 1}, {2, 5}})
        .setFont(Font{QStringLiteral("Tahoma"), 8.0, true, {}, {}, {}})
        .setAlignment(HAlign::Center, VAlign::Center);
    s.setRowHeight(2, 26);
    for (int i = 0; i < count; ++i) {
        const PartnerRow& r = rows[i];
        const QStringList cells = {r.name, r.inn, r.kpp, r.phone, r.email};
        for (int c = 0; c < cells.size(); ++c)
            s.set(3 + i, c + 1, cells[c]);
    }
    // Data starts at row 3, so four rows fill rows 3 to 6. With no rows the area would end above
    // its start, hence the test. The "@" format marks the cells as text, which suits INN and phone
    // digits.
    if (count > 0)
        s.range(Area{{3, 1}, {2 + count, 5}}).setNumberFormat(QStringLiteral("@"));
    s.range(Area{{2, 1}, {2 + count, 5}}).setBorders(AllEdges, LineStyle::Thin);
    s.autoFitColumns(1, 5);
    PageSetup page;
    page.landscape = true;
    page.left = page.right = page.top = page.bottom = 20.0;
    s.setPageSetup(page);
    s.select(Cell{2, 1});

    const QString path = FileName(day);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(QStringLiteral("Не удалось создать папку %1").arg(QFileInfo(path).absolutePath()).toStdString());
    QFile::remove(path);
    book.save(path);
    // Logged after the save, so an export that throws leaves no audit line.
    m_ctx.SaveToLog(QStringLiteral("Экспорт списка контрагентов для партнерства: ") + QString::number(count) +
                    QStringLiteral(" шт."));
    return path;
}

}  // namespace kv
