/*
 * Lists the way lists stored in Путевые, deletes them and builds a printable register of them.
 * Load turns a filter into rows, and the same rows serve as input to Delete, which uses their ID
 * and number, and to Register, which works from them without touching the database. AllDates and
 * PresetDays supply date ranges of the kind the filter takes. Stored reads one record back by its
 * ID with the values needed to build the document again.
 */
#include "documents/WayListLog.h"

#include "documents/WayList.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"

namespace kv {

using db::Query;

QList<QPair<int, QString>> WayListLog::Performers()
{
    // The dialect supplies the value for true, so the query text holds no boolean literal of a
    // particular database.
    Query q(m_ctx.db(), QStringLiteral("select ID, Исполнитель from Исполнители where Активно=:Да order by Исполнитель"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
    QList<QPair<int, QString>> out;
    for (q.open(); !q.eof(); q.next())
        if (!q.str(QStringLiteral("Исполнитель")).isEmpty())
            out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель"))});
    return out;
}

QList<WayListLogRow> WayListLog::Load(const WayListLogFilter& f)
{
    Query q(m_ctx.db());
    // The ID is qualified because the joined tables have an ID column too.
    q.add(QStringLiteral("select Путевые.ID, ДатаДок, ФормаДок, НомерДок, Водитель, Марка, Номер"));
    // Left joins: a way list whose driver or vehicle row is gone is still
    // listed, so that it can be deleted and its orders set free.
    q.add(QStringLiteral("from Путевые left join Водители on Водители.ID=Путевые.Водитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Путевые.Авто_ID"));
    // ДатаДок is compared as a moment, so the bounds run from 00:00:00 of the first day to
    // 23:59:59 of the last. A list of 31 March, 14:30, is found with 31 March as the last day; a
    // bound at midnight would lose it.
    q.add(QStringLiteral("where ДатаДок>=:С and ДатаДок<=:По"))
        .bind(QStringLiteral("С"), QDateTime(f.from, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(f.to, QTime(23, 59, 59)));
    if (f.performerId != 0)
        q.add(QStringLiteral("and Исп_ID=:Исп")).bind(QStringLiteral("Исп"), f.performerId);
    // The firm is a fixed condition: 0 does not stand for every firm here, as it does for
    // performer and form.
    q.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), f.firmId);
    if (f.form != 0)
        q.add(QStringLiteral("and ФормаДок=:Форма")).bind(QStringLiteral("Форма"), f.form);
    q.add(QStringLiteral("order by Путевые.ID"));
    QList<WayListLogRow> out;
    for (q.open(); !q.eof(); q.next()) {
        WayListLogRow r;
        r.id = q.integer(QStringLiteral("ID"));
        r.date = q.dateTime(QStringLiteral("ДатаДок")).date();
        r.number = q.str(QStringLiteral("НомерДок"));
        r.form = q.integer(QStringLiteral("ФормаДок"));
        r.driver = q.str(QStringLiteral("Водитель"));
        r.brand = q.str(QStringLiteral("Марка"));
        r.plate = q.str(QStringLiteral("Номер"));
        out.append(r);
    }
    return out;
}

QPair<QDate, QDate> WayListLog::AllDates(int performerId, int firmId)
{
    Query q(m_ctx.db());
    // The condition on ID gives the query its "where", so that the parts added below can each
    // start with "and". It also leaves out a record with ID 0.
    q.add(QStringLiteral("select min(ДатаДок) as Первый, max(ДатаДок) as Последний from Путевые where ID<>0"));
    if (performerId != 0)
        q.add(QStringLiteral("and Исп_ID=:Исп")).bind(QStringLiteral("Исп"), performerId);
    q.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), firmId);
    q.open();
    const QDate today = m_ctx.clock().now().date();
    // min and max without grouping return one row even when nothing matches, so no eof check is
    // needed. Their values are then null, and the invalid dates are replaced by today.
    const QDateTime first = q.dateTime(QStringLiteral("Первый")), last = q.dateTime(QStringLiteral("Последний"));
    return {first.isValid() ? first.date() : today, last.isValid() ? last.date() : today};
}

// Both pointers must be valid for the codes 1 to 7; for another code the targets keep their
// values.
bool WayListLog::PresetDays(int code, const QDate& today, QDate* from, QDate* to)
{
    const int y = today.year();
    switch (code) {
    // Both ends count: on 10 March this gives 3 to 10 March. Presets 1 and 2 end today, while the
    // others cover whole calendar periods and can reach past today.
    case 1: *from = today.addDays(-7); *to = today; return true;
    case 2: *from = today.addDays(-31); *to = today; return true;
    // Code 4 gives month (4 - 3) * 3 + 1 = 4, so 1 April; three months on and one day back is 30
    // June. Going back from the next quarter's first day spares a table of month lengths.
    case 3: case 4: case 5: case 6:
        *from = QDate(y, (code - 3) * 3 + 1, 1);
        *to = from->addMonths(3).addDays(-1);
        return true;
    case 7: *from = QDate(y, 1, 1); *to = QDate(y, 12, 31); return true;
    default: return false;
    }
}

QString WayListLog::FormCaption(int form)
{
    for (const auto& [code, caption] : waylist::Forms())
        if (code == form)
            return caption;
    return {};
}

std::optional<StoredWayList> WayListLog::Stored(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select * from Путевые where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    StoredWayList s;
    s.id = id;
    s.firmId = q.integer(QStringLiteral("Фир_ID"));
    s.performerId = q.integer(QStringLiteral("Исп_ID"));
    s.vehicleId = q.integer(QStringLiteral("Авто_ID"));
    s.driverId = q.integer(QStringLiteral("Водитель_ID"));
    s.beginDate = q.dateTime(QStringLiteral("ДатаС")).date();
    s.endDate = q.dateTime(QStringLiteral("ДатаПо")).date();
    s.addCond = q.str(QStringLiteral("ДопУсл"));
    s.number = q.str(QStringLiteral("НомерДок"));
    // Kept with its time of day, unlike the two period dates above, which are cut to the day.
    s.docDate = q.dateTime(QStringLiteral("ДатаДок"));
    s.form = q.integer(QStringLiteral("ФормаДок"));
    return s;
}

bool WayListLog::Delete(const QList<WayListLogRow>& rows)
{
    // An empty selection and a missing right give the same result, before anything is changed.
    if (rows.isEmpty() || !m_ctx.rights().ACCESS_DOC_WAYLIST_DEL)
        return false;
    {
        db::Transaction t(m_ctx.db());
        for (const WayListLogRow& r : rows) {
            // Orders point to their way list through ПутЛист, and 0 marks a free one. They are
            // freed before the record is deleted, so no order refers to a missing list in between.
            // One update covers all orders of the list.
            Query free(m_ctx.db(), QStringLiteral("update Заказы set ПутЛист=0 where ПутЛист=:ID"));
            free.bind(QStringLiteral("ID"), r.id).exec();
            Query del(m_ctx.db(), QStringLiteral("delete from Путевые where ID=:ID"));
            del.bind(QStringLiteral("ID"), r.id).exec();
            m_ctx.SaveToLog(QStringLiteral("Удаление путевого листа № ") + r.number);
            m_ctx.notices().post({QStringLiteral("Путевые"), r.id, Change::Kind::Deleted});
        }
        // One notice for the whole table, with ID 0: the updates above go by way list, so the IDs
        // of the freed orders are not known here.
        m_ctx.notices().post({QStringLiteral("Заказы"), 0, Change::Kind::Reloaded});
        t.commit();
    }
    return true;
}

office::Workbook WayListLog::Register(const QList<WayListLogRow>& rows)
{
    using namespace office;
    Workbook book = Workbook::create(QStringLiteral("Журнал учета"), Font{.name = QStringLiteral("Arial"), .size = 10});
    Sheet& s = book.sheet(1);
    const Font bold{.bold = true};
    s.set(1, 3, QStringLiteral("Водитель"));
    s.cell({1, 3}).setFont(bold);
    s.set(1, 6, QStringLiteral("Подпись"));
    s.cell({1, 6}).setFont(bold);
    const QStringList heads = {QStringLiteral("\nНомер\nпутевого\nлиста"),
                               QStringLiteral("\nДата\nвыдачи\nпутевого\nлиста"),
                               QStringLiteral("\nфамилия, имя, отчество"),
                               QStringLiteral("\nтабельный\nномер"),
                               QStringLiteral("\nГаражный\nномер\nавтомобиля"),
                               QStringLiteral("водителя в\nполучении\nпутевого\nлиста"),
                               QStringLiteral("диспетчера\nи дата\nприемки\nпутевого\nлиста и\nдокументов\nот водителя"),
                               QStringLiteral("бухгалтера\nи дата\nприемки\nпутевого\nлиста"),
                               QStringLiteral("\nПримечание")};
    // Row 2 takes the headings and row 3 the column numbers 1 to 9; row 1 is kept for the group
    // headings over columns 3 to 4 and 6 to 8.
    for (int c = 1; c <= 9; ++c) {
        s.set(2, c, heads[c - 1]);
        s.set(3, c, double(c));
    }
    // Written first, merged afterwards: the merged areas keep their top-left text.
    s.range(Area{{1, 3}, {1, 4}}).merge();
    s.range(Area{{1, 6}, {1, 8}}).merge();
    // These columns belong to no group, so their heading is repeated in row 1 and merged down over
    // row 2. The copy in row 1 is the one that stays.
    for (const int c : {1, 2, 5, 9}) {
        s.set(1, c, heads[c - 1]);
        s.range(Area{{1, c}, {2, c}}).merge();
    }
    const double widths[] = {12, 12, 35, 10, 12, 12, 12, 12, 18};
    for (int c = 1; c <= 9; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.range(Area{{1, 1}, {3, 9}}).setAlignment(HAlign::Center, VAlign::Top).setWrap(true);
    // The row height depends on the texts, the column widths and the wrapping, so this comes after
    // all three.
    s.autoFitRow(2);
    // Row 3 is the last heading row, so the first way list lands in row 4. Without rows the value
    // stays 3 and the borders below enclose just the heading.
    int row = 3;
    for (const WayListLogRow& r : rows) {
        ++row;
        s.set(row, 1, r.number);
        s.cell({row, 2}).setNumberFormat(QStringLiteral("ДД.ММ.ГГГГ")).setAlignment(HAlign::General);
        s.set(row, 2, QDateTime(r.date, QTime(0, 0)));
        // Columns 4 and 6 to 9 get no value; the borders still draw their boxes.
        s.set(row, 3, r.driver);
        s.set(row, 5, r.plate);
    }
    s.range(Area{{1, 1}, {row, 9}}).setBorders(AllEdges);
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    s.select({3, 1});
    return book;
}

}  // namespace kv
