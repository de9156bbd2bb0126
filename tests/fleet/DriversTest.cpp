/*
 * Drives the driver store and the busy calendar against a database, writing through them or by raw
 * SQL, then checks the reloaded objects, the table cells and the action log. The context from the
 * base fixture carries the rights and options; a test switches them between calls, and a setting
 * holds until it is changed again. A returned refusal converts to true, so ASSERT_FALSE around a
 * save means that it went through. Row 1 of Водители is a placeholder: raw counts include it, the
 * lists do not.
 */
#include "FleetFixture.h"

#include "fleet/BusyStatus.h"
#include "fleet/Drivers.h"
#include "support/Contender.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::db::Query;

namespace {

// Keeps the order of the rows, so comparing the result with a QStringList checks the sorting as
// well as the content.
QStringList names(const QList<DriverRow>& rows)
{
    QStringList l;
    for (const DriverRow& r : rows)
        l << r.Name;
    return l;
}

}  // namespace

class DriverStoreTest : public test::FleetDbTest {
protected:
    // The smallest card that Save accepts: a name and a phone, the dates unticked and ID still 0,
    // which makes Save create a row. A test then changes just what it is about.
    Driver valid(const QString& name = QStringLiteral("Иванов Иван"))
    {
        Driver d;
        d.Name = name;
        d.Phone = QStringLiteral("79001112233");
        return d;
    }
    // Counts inactive rows and the placeholder too, so a row written by mistake shows up whatever
    // its state.
    int drivers() { return scalar(QStringLiteral("select count(*) from Водители")); }
};
KV_INSTANTIATE_DB_TEST(DriverStoreTest);

TEST_P(DriverStoreTest, EachCheckOfTheCardRefusesAloneAndWritesNothing)
{
    DriverStore store(ctx);
    // Gives the "name taken" case below a driver to clash with.
    addDriver(QStringLiteral("Петров Пётр"));
    struct Case {
        const char* what;
        // Receives the valid card to spoil; a case about rights captures the fixture instead and
        // leaves the card as it is.
        std::function<void(Driver&)> change;
        QString title;
        QString html;
    };
    const QString filling = QStringLiteral("Ошибка заполнения");
    // A date has three states: no value means unticked, a valid date means ticked and filled, and
    // an engaged but invalid QDate() means ticked and left empty. The three date cases assign
    // QDate() for that last state; calling reset() would give an acceptable card. The name "' '"
    // is not empty as typed, but must be refused like a missing one.
    const QList<Case> cases = {
        {"no name", [](Driver& d) { d.Name.clear(); }, filling, catalogue::kRequiredFieldsText},
        {"apostrophes only", [](Driver& d) { d.Name = QStringLiteral("' '"); }, filling, catalogue::kRequiredFieldsText},
        {"no phone", [](Driver& d) { d.Phone = QStringLiteral("  "); }, filling, catalogue::kRequiredFieldsText},
        {"birth date ticked, empty", [](Driver& d) { d.Birth = QDate(); }, filling, driver_texts::NoBirthDate},
        {"medical book ticked, empty", [](Driver& d) { d.Med = QDate(); }, filling, driver_texts::NoMedDate},
        {"dangerous goods ticked, empty", [](Driver& d) { d.DOPOGDate = QDate(); }, filling, driver_texts::NoDopogDate},
        {"name taken, any case", [](Driver& d) { d.Name = QStringLiteral("ПЕТРОВ ПЁТР"); }, QStringLiteral("Ошибка создания"),
         driver_texts::NameExists},
        {"no right to create", [this](Driver&) { ctx.rights().ACCESS_EDITOR_DRV = false; }, catalogue::AccessDenied().title,
         catalogue::AccessDenied().html},
    };
    const int before = drivers();
    for (const Case& c : cases) {
        // The context outlives a round, so the right is given back here; otherwise a case placed
        // after "no right to create" would be refused for the wrong reason.
        ctx.rights().ACCESS_EDITOR_DRV = true;
        Driver d = valid();
        c.change(d);
        const Refusal r = store.Save(d);
        EXPECT_EQ(r.title, c.title) << c.what;
        EXPECT_EQ(r.html, c.html) << c.what;
        // The ID is filled in by a successful save. Were it set on a refusal, the next save of the
        // same card would be taken for an edit of a stored driver.
        EXPECT_EQ(d.ID, 0) << c.what;
    }
    EXPECT_EQ(drivers(), before);
    EXPECT_TRUE(logActions().isEmpty());
}

TEST_P(DriverStoreTest, ADriverIsStoredAndReadBackAsTheCardHoldsIt)
{
    DriverStore store(ctx);
    const int vehicle = addVehicle(QStringLiteral("Газель"), QStringLiteral("А001АА"));
    Driver d = valid(QStringLiteral("O''Brien \\ Джон"));
    d.AddPhone = QStringLiteral("79005556677");
    d.INN = QStringLiteral("770100000001");
    d.SNILS = QStringLiteral("112-233-445 95");
    // The order is series, number, issue date, office and a last part. Number and last part stay
    // empty to show that gaps keep their places in the single stored text.
    d.PassportData = {QStringLiteral("4510"), {}, QStringLiteral("01.02.2010"), QStringLiteral("ОВД \"Центр\""), {}};
    d.DriverDoc = QStringLiteral("77 АА 123456");
    d.DriveCat = QStringLiteral("B, C, CE");
    d.DriveCatInfo = QStringLiteral("12.05.2020—12.05.2030");
    // A leap day: it exists in 1980 but not in most years, so a date rebuilt with another year
    // would not survive the round trip.
    d.Birth = QDate(1980, 2, 29);
    d.Registration = QStringLiteral("Москва, ул. 1-я, д. 1");
    d.Residence = QStringLiteral("100% там");
    d.MedDoc = QStringLiteral("МК-1");
    d.Med = QDate(2031, 1, 31);
    d.DOPOG = QStringLiteral("ДП-7");
    d.AutoID = vehicle;
    ASSERT_FALSE(store.Save(d));
    // ID 1 belongs to the placeholder row, so a newly created driver must get a higher one.
    ASSERT_GT(d.ID, 1);
    // The pasted name is cleaned as the cards clean names.
    EXPECT_EQ(d.Name, "O\"Brien / Джон");
    // Both phones share one column, the main one first and a line feed between them; Load splits
    // them again.
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Телефон"), d.ID).toString(), "79001112233\n79005556677");
    // The series is followed by two spaces even without a number, and the parts are parted by CR
    // LF. The trailing CR LF stands before the empty last part.
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Паспорт"), d.ID).toString(),
              "4510  \r\n01.02.2010\r\nОВД \"Центр\"\r\n");
    // An unticked date is stored as NULL, which is how Load can tell it from a date that was set.
    EXPECT_TRUE(cell(QStringLiteral("Водители"), QStringLiteral("DOPOGDate"), d.ID).isNull());
    EXPECT_TRUE(active(QStringLiteral("Водители"), d.ID));

    const std::optional<Driver> back = store.Load(d.ID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, d.Name);
    EXPECT_EQ(back->Phone, "79001112233");
    EXPECT_EQ(back->AddPhone, "79005556677");
    // A series alone is read back as the series.
    EXPECT_EQ(back->PassportData.Series, "4510");
    EXPECT_EQ(back->PassportData.Number, "");
    EXPECT_EQ(back->PassportData.Issued, "01.02.2010");
    EXPECT_EQ(back->PassportData.Office, "ОВД \"Центр\"");
    // Comparing with a TickedDate demands that the value is present as well as equal, so a lost
    // tick fails here too.
    EXPECT_EQ(back->Birth, TickedDate(QDate(1980, 2, 29)));
    EXPECT_EQ(back->Med, TickedDate(QDate(2031, 1, 31)));
    EXPECT_FALSE(back->DOPOGDate.has_value());
    EXPECT_EQ(back->DriveCatInfo, d.DriveCatInfo);
    EXPECT_EQ(back->Residence, "100% там");
    EXPECT_EQ(back->AutoID, vehicle);
    // The whole log is compared, so creating a driver must write exactly one row, and that row
    // carries the cleaned name.
    EXPECT_EQ(logActions(), QStringList{QStringLiteral("Создание водителя O\"Brien / Джон")});

    // One phone only, the dates unticked, the main vehicle untouched.
    Driver e = *back;
    e.AddPhone.clear();
    e.Birth.reset();
    e.Med.reset();
    // The reload below still gives the old vehicle, so saving an existing driver does not write
    // AutoID; setting it here has no effect on the stored row.
    e.AutoID = -1;
    ASSERT_FALSE(store.Save(e));
    const std::optional<Driver> again = store.Load(d.ID);
    EXPECT_EQ(again->AddPhone, "");
    EXPECT_FALSE(again->Birth.has_value());
    EXPECT_FALSE(again->Med.has_value());
    EXPECT_EQ(again->AutoID, vehicle);
    EXPECT_EQ(logActions().last(), QStringLiteral("Редактирование водителя O\"Brien / Джон"));
}

TEST_P(DriverStoreTest, AStoredDriverIsCheckedAgainstTheOthersAndByTheRights)
{
    DriverStore store(ctx);
    Driver a = valid(QStringLiteral("Первый"));
    Driver b = valid(QStringLiteral("Второй"));
    ASSERT_FALSE(store.Save(a));
    ASSERT_FALSE(store.Save(b));
    // Its own unchanged name is no clash.
    EXPECT_FALSE(store.Save(b));
    // Differs from the stored "Первый" in case alone, so the comparison has to fold Cyrillic
    // letters on the database in use.
    b.Name = QStringLiteral("первый");
    // The title tells an edit from a creation: the same clash on a new card is titled "Ошибка
    // создания".
    EXPECT_EQ(store.Save(b).title, "Ошибка сохранения");
    // The second argument is the driver to leave out of the search. Asked for b, the row of a is a
    // clash; asked for a, the same row is its own and does not count.
    EXPECT_TRUE(store.NameTaken(QStringLiteral("ПЕРВЫЙ"), b.ID));
    EXPECT_FALSE(store.NameTaken(QStringLiteral("Первый"), a.ID));
    // An inactive driver's name is free again.
    Query(db(), QStringLiteral("update Водители set Активно=:Н where ID=:ID")).bind("Н", no()).bind("ID", a.ID).exec();
    EXPECT_FALSE(store.Save(b));

    // The verification lock and the right to edit.
    Query(db(), QStringLiteral("update Водители set Verified=:Да where ID=:ID")).bind("Да", yes()).bind("ID", b.ID).exec();
    // The lock needs three things together: this option on, the driver marked as verified, and the
    // right to change verified drivers missing. Giving that right back is enough to let the save
    // through.
    ctx.options().system.EnableCheckWorkers = true;
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    EXPECT_TRUE(store.LockedByVerification(b.ID));
    EXPECT_EQ(store.Save(b).html, catalogue::AccessDenied().html);
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    EXPECT_FALSE(store.Save(b));
    // The right to change verified drivers is still on at this point, so the refusal can come only
    // from the missing right to edit.
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = false;
    EXPECT_EQ(store.Save(b).html, catalogue::AccessDenied().html);
    // The placeholder row is nobody's to edit.
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = true;
    // Both rights are on again, so it is the ID itself that makes row 1 not editable.
    EXPECT_FALSE(store.Editable(1));
}

TEST_P(DriverStoreTest, TheListShowsTheActiveDriversOfTheReputationByName)
{
    DriverStore store(ctx);
    // Яковлев is expressly marked as not blacklisted, while Антонов is added without saying
    // anything about the mark; the white list must show both. Уволенный is inactive and must
    // appear in none of the lists checked.
    addDriver(QStringLiteral("Яковлев"), -1, QStringLiteral("1\n2"), false);
    addDriver(QStringLiteral("Борисов"), -1, {}, true);
    addDriver(QStringLiteral("Антонов"), -1, QStringLiteral("3"));
    addDriver(QStringLiteral("Уволенный"), -1, {}, {}, false);
    // The fixture's strings are stored as ordinary names; the sizes checked below show that they
    // are listed as such and that no row got lost.
    for (const QString& name : test::kInjections)
        addDriver(name);
    // The placeholder row, even when an old database has it active.
    Query(db(), QStringLiteral("update Водители set Активно=:Да where ID=1")).bind("Да", yes()).exec();

    const QStringList white = names(store.List(DriverReputation::White));
    EXPECT_FALSE(white.contains("Борисов"));
    EXPECT_TRUE(white.contains("Антонов"));
    EXPECT_TRUE(white.contains("Яковлев"));
    // Compared as a whole list, so a driver without the mark slipping in would fail as surely as
    // Борисов missing.
    EXPECT_EQ(names(store.List(DriverReputation::Black)), QStringList{QStringLiteral("Борисов")});
    const QList<DriverRow> all = store.List(DriverReputation::All);
    // The three are Яковлев, Борисов and Антонов; the inactive driver and the placeholder are left
    // out, although the latter was just made active.
    EXPECT_EQ(all.size(), 3 + test::kInjections.size());
    EXPECT_FALSE(names(all).contains(""));
    EXPECT_FALSE(names(all).contains("Уволенный"));
    EXPECT_EQ(all.last().Name, "Яковлев");
    // The line feed of the stored "1\n2" becomes a comma and a space, so the phones fit on one
    // line of the list.
    EXPECT_EQ(all.last().Phones, "1, 2");
    // Five are the four named drivers and the placeholder, so listing has left the hidden rows in
    // the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Водители")), 5 + test::kInjections.size());
}

TEST_P(DriverStoreTest, ADeletedDriverLeavesTheListsAndKeepsHisRowsAndBindings)
{
    DriverStore store(ctx);
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("В002ВВ"));
    const int other = addVehicle(QStringLiteral("Вольво"), QStringLiteral("С003СС"));
    const int driver = addDriver(QStringLiteral("Сидоров"), vehicle, QStringLiteral("111\n222"));
    // The driver is tied to two vehicles in two ways: to the first through his own row, to this
    // one through a row in Привязки. VehicleDrivers has to follow both.
    bindFurther(other, driver);
    EXPECT_EQ(names(store.VehicleDrivers(other)), QStringList{QStringLiteral("Сидоров")});

    ctx.rights().ACCESS_EDITOR_DRV_DEL = false;
    EXPECT_EQ(store.Delete(driver).html, catalogue::AccessDenied().html);
    EXPECT_TRUE(active(QStringLiteral("Водители"), driver));
    ctx.rights().ACCESS_EDITOR_DRV_DEL = true;
    ASSERT_FALSE(store.Delete(driver));
    // Deleting clears the active mark and leaves the row in place, so whatever refers to the
    // driver's ID still finds it.
    EXPECT_FALSE(active(QStringLiteral("Водители"), driver));
    EXPECT_EQ(logActions(), QStringList{QStringLiteral("Удаление водителя Сидоров — 111, 222")});
    // The binding row is still there, so the empty lists that follow result from the driver being
    // inactive and not from a lost binding.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привязки")), 1);
    EXPECT_TRUE(store.VehicleDrivers(vehicle).isEmpty());
    EXPECT_TRUE(store.VehicleDrivers(other).isEmpty());
    // The placeholder is never deleted.
    EXPECT_FALSE(store.Delete(1));
    // Delete(1) reports no refusal, yet adds nothing to the log: the call for the placeholder
    // passes without effect instead of showing an error.
    EXPECT_EQ(logActions().size(), 1);
}

TEST_P(DriverStoreTest, TermsKeepThePercentSaneAndLogTheBlockAndTheVerification)
{
    DriverStore store(ctx);
    const int driver = addDriver(QStringLiteral("Кузнецов"));
    // A driver never given terms.
    DriverTerms t = store.Terms(driver);
    // Terms for a driver who has none come back as zeros and unticked marks, so a caller can edit
    // and save them like stored ones.
    EXPECT_EQ(t.Percent, 0);
    EXPECT_EQ(t.Hour, Money());
    EXPECT_FALSE(t.Block);

    struct Case {
        int percent;
        bool ok;
    };
    // The range is 0 to 100 with both ends allowed; -1 and 101 are the nearest values outside it.
    // The same t goes through all rounds, and the last accepted percent, 100, must outlast the
    // refused 101 and 999.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{100, true}, Case{101, false}, Case{999, false}}) {
        t.Percent = c.percent;
        const Refusal r = store.SaveTerms(driver, t);
        EXPECT_EQ(!r, c.ok) << c.percent;
        if (!c.ok) {
            EXPECT_EQ(r.html, driver_texts::PercentRange);
        }
    }
    EXPECT_EQ(store.Terms(driver).Percent, 100);
    // Two saves succeeded above, but a change of the percent alone is not an action that gets
    // logged.
    EXPECT_TRUE(logActions().isEmpty());

    t.Percent = 15;
    // 150050 kopecks are 1500.50 roubles; the odd 50 would reveal a rate rounded to whole roubles
    // on its way to the column and back.
    t.Hour = Money::fromKopecks(150050);
    t.Cube = Money::fromKopecks(99);
    t.Block = true;
    // Unlike a name, the reason is not cleaned: the apostrophe and the dashes must come back as
    // typed, both from the table and in the log.
    t.BlockReason = QStringLiteral("Опоздания'; --");
    ctx.options().system.EnableCheckWorkers = true;
    t.Verified = true;
    t.VerifiedComment = QStringLiteral("Служба");
    ASSERT_FALSE(store.SaveTerms(driver, t));
    const DriverTerms back = store.Terms(driver);
    EXPECT_EQ(back.Percent, 15);
    EXPECT_EQ(back.Hour, Money::fromKopecks(150050));
    EXPECT_EQ(back.Cube, Money::fromKopecks(99));
    EXPECT_TRUE(back.Block);
    EXPECT_EQ(back.BlockReason, "Опоздания'; --");
    EXPECT_TRUE(back.Verified);
    // One save logs two actions, the block first with its reason and the verification second.
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("Блокировка водителя Кузнецов: Опоздания'; --"),
                                         QStringLiteral("Проверка водителя Кузнецов службой безопасности")}));

    // A verified driver's terms are changed only with the right to change
    // verified drivers.
    t.Block = false;
    // The save above marked the driver as verified, so this one meets the verification lock
    // although the same call was accepted a moment ago.
    EXPECT_EQ(store.SaveTerms(driver, t).html, catalogue::AccessDenied().html);
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    // Without the security service's right the verification stays as stored.
    ctx.rights().ACCESS_WORKER_CHECK = false;
    // The save below succeeds, but these two changes are dropped without a message, while the
    // lifted block in the same terms is stored.
    t.Verified = false;
    t.VerifiedComment.clear();
    ASSERT_FALSE(store.SaveTerms(driver, t));
    EXPECT_TRUE(store.Terms(driver).Verified);
    EXPECT_EQ(store.Terms(driver).VerifiedComment, "Служба");
    // The unticked block keeps its reason.
    EXPECT_EQ(store.Terms(driver).BlockReason, "Опоздания'; --");
    EXPECT_EQ(logActions().last(), QStringLiteral("Снятие блокировки водителя Кузнецов"));
    // Unchanged marks write no further row.
    const qsizetype rows = logActions().size();
    // t still says "not verified" while the stored row says the opposite. No log row may come of
    // that difference, since the verification was not changed.
    ASSERT_FALSE(store.SaveTerms(driver, t));
    EXPECT_EQ(logActions().size(), rows);

    // The terms need the right to edit the driver.
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = false;
    t.Percent = 30;
    EXPECT_EQ(store.SaveTerms(driver, t).html, catalogue::AccessDenied().html);
    // 15 is the percent of the last accepted save; the refused 30 must not have reached the row.
    EXPECT_EQ(store.Terms(driver).Percent, 15);
}

// Reads BusyInfo directly rather than through the calendar, so that rows booked by orders and
// duplicate rows of a day are visible to the tests.
class BusyCalendarTest : public test::FleetDbTest {
protected:
    struct Row {
        QDate day;
        QDateTime end;
        int percent;
        bool busy;
        QString hint;
        int order;
        // Compares all six members, so a single expectation covers a whole stored row.
        bool operator==(const Row&) const = default;
    };
    // Sorted by day and then by ID, so an index such as r[3] means a certain day, and two rows of
    // one day come in the order of their insertion.
    QList<Row> rows(int driver)
    {
        Query q(db(), QStringLiteral("select * from BusyInfo where Водитель_ID=:В order by BusyDate, ID"));
        q.bind("В", driver).open();
        QList<Row> l;
        for (; !q.eof(); q.next())
            l.append({q.dateTime("BusyDate").date(), q.dateTime("BusyEndDate"), q.integer("BusyPers"), q.boolean("BusyMark"),
                      q.str("BusyHint"), q.integer("Order_ID")});
        return l;
    }
};
KV_INSTANTIATE_DB_TEST(BusyCalendarTest);

TEST_P(BusyCalendarTest, ADayIsSetOnceAndAnOrdersRowIsLeftAlone)
{
    BusyCalendar busy(ctx);
    const int driver = addDriver(QStringLiteral("Водитель"));
    const QDate day(2025, 3, 10);
    // The day as an order booked it.
    Query(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, Order_ID) values (:В, :Д, 100, :Да, 77)"))
        .bind("В", driver)
        .bind("Д", QDateTime(day, QTime(0, 0)))
        .bind("Да", yes())
        .exec();
    // The first call must add a row beside the order's and not overwrite it; the second must
    // change that added row. Hence two rows in the end, not one or three.
    ASSERT_FALSE(busy.SetDay(driver, day, true, 50, QStringLiteral("утро'")));
    ASSERT_FALSE(busy.SetDay(driver, day, false, 100, QStringLiteral("свободен")));
    const QList<Row> r = rows(driver);
    ASSERT_EQ(r.size(), 2);
    // The order's row was inserted first and so has the lower ID. It keeps its order number and
    // its 100 percent after both calls.
    EXPECT_EQ(r[0].order, 77);
    EXPECT_EQ(r[0].percent, 100);
    // Free with the whole day keeps the end of the day.
    EXPECT_EQ(r[1], (Row{day, QDateTime(day, QTime(23, 59, 59)), 100, false, QStringLiteral("свободен"), 0}));
    EXPECT_EQ(busy.Status(driver, day).hint, "свободен");
    // Changing a day already set is logged just like setting it for the first time.
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("Установка занятости на дату 10.03.2025"),
                                         QStringLiteral("Установка занятости на дату 10.03.2025")}));

    ctx.rights().ACCESS_BUSY = false;
    EXPECT_EQ(busy.SetDay(driver, day, true, 0, {}).html, catalogue::AccessDenied().html);
}

TEST_P(BusyCalendarTest, APeriodAcrossAMonthEndSetsEveryDayAndOverlapsAreNotDoubled)
{
    BusyCalendar busy(ctx);
    const int driver = addDriver(QStringLiteral("Водитель"));
    const int other = addDriver(QStringLiteral("Другой"));
    ASSERT_FALSE(busy.SetPeriod(driver, QDate(2024, 2, 27), QDate(2024, 3, 2), true, QStringLiteral("рейс")));
    QList<Row> r = rows(driver);
    ASSERT_EQ(r.size(), 5);  // 27, 28, 29 February (a leap year), 1, 2 March
    EXPECT_EQ(r[2].day, QDate(2024, 2, 29));
    // A period has no percent of its own: its days are booked whole, at 100 percent and up to the
    // last second of the day.
    for (const Row& row : r) {
        EXPECT_EQ(row.percent, 100);
        EXPECT_TRUE(row.busy);
        EXPECT_EQ(row.end.time(), QTime(23, 59, 59));
    }
    // A second period over part of the first changes those days, adds none
    // twice and touches no other driver.
    ASSERT_FALSE(busy.SetPeriod(driver, QDate(2024, 3, 1), QDate(2024, 3, 4), false, QStringLiteral("отпуск")));
    r = rows(driver);
    // Five days from before and four new ones, less 1 and 2 March that are in both: 5 + 4 - 2 = 7.
    ASSERT_EQ(r.size(), 7);
    // r[2] is 29 February, the last day before the second period, and must stay busy; r[3] is 1
    // March, its first day, and must be changed.
    EXPECT_TRUE(r[2].busy);
    EXPECT_FALSE(r[3].busy);
    EXPECT_EQ(r[3].hint, "отпуск");
    EXPECT_EQ(r[6].day, QDate(2024, 3, 4));
    EXPECT_TRUE(rows(other).isEmpty());
    EXPECT_EQ(logActions().last(), QStringLiteral("Установка занятости на период с 01.03.2024 по 04.03.2024"));

    // One day; a reversed period is refused and writes nothing.
    ASSERT_FALSE(busy.SetPeriod(other, QDate(2024, 5, 5), QDate(2024, 5, 5), true, {}));
    EXPECT_EQ(rows(other).size(), 1);
    // The end is one day before the start, the smallest reversal; with equal dates, as above, the
    // period is valid and gives one row.
    const Refusal reversed = busy.SetPeriod(other, QDate(2024, 5, 9), QDate(2024, 5, 8), true, {});
    EXPECT_EQ(reversed.title, "Ошибка заполнения");
    EXPECT_EQ(reversed.html, busy_texts::PeriodReversed);
    EXPECT_EQ(rows(other).size(), 1);
}

// Two workstations set one driver's day at the same moment: the second
// waits for the first and changes its row, so the day keeps one status of
// its own (each inserted a row, and the one left over counted on the board
// and in the order's busy check whatever was set later).
TEST_P(BusyCalendarTest, ADaySetOnTwoWorkstationsAtOnceKeepsOneRow)
{
    const int driver = addDriver(QStringLiteral("Водитель"));
    const QDate day(2025, 1, 31);
    // A further connection, needed because the two that compete for the day are busy: one holds
    // the transaction, the other waits.
    auto observer = tdb().openSecond();
    {
        // Keeps the first SetDay uncommitted, so whatever it has locked stays locked until the
        // commit below.
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(BusyCalendar(ctx).SetDay(driver, day, true, 100, QStringLiteral("рейс")));
        test::Contender other(tdb(), [&](AppContext& c) {
            // The contender works with a context of its own, so the user and the right have to be
            // set there again.
            c.session().UserID = 1;
            c.rights().ACCESS_BUSY = true;
            // A refusal is a return value and would go unnoticed in here; thrown as an exception,
            // it reaches the check around finish().
            if (const Refusal r = BusyCalendar(c).SetDay(driver, day, false, 50, QStringLiteral("свободен")))
                throw std::runtime_error(r.html.toStdString());
        });
        // Must come before the commit: it proves that the second call really waits for the first.
        // Without it the two could simply run one after the other and the test would pass without
        // any contest.
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    const QList<Row> r = rows(driver);
    ASSERT_EQ(r.size(), 1);
    // The values are those of the second call, so having waited it changed the first one's row and
    // did not give up. The end of the day follows from its 50 percent.
    EXPECT_EQ(r[0], (Row{day, QDateTime(day, BusyEndTime(50)), 50, false, QStringLiteral("свободен"), 0}));
}

TEST_P(DriverStoreTest, TheLongestTextsTheEditorsTakeAreStoredWholeAndLongerOnesCut)
{
    DriverStore store(ctx);
    ctx.options().system.EnableCheckWorkers = true;
    // Two-byte letters: the columns count characters on both databases.
    for (const int extra : {0, 5}) {
        SCOPED_TRACE(extra);
        const auto text = [extra](int length, char16_t c) { return QString(length + extra, c); };
        // The letter differs between the rounds because the longer name is cut to the limit: with
        // the same letter it would become the name stored in the first round and clash with it.
        Driver d = valid(text(driver_limits::Name, extra ? u'Ю' : u'Щ'));
        d.Phone = text(driver_limits::Phone, u'1');
        d.AddPhone = text(driver_limits::AddPhone, u'2');
        d.INN = text(driver_limits::INN, u'3');
        d.SNILS = text(driver_limits::SNILS, u'4');
        d.DriverDoc = text(driver_limits::DriverDoc, u'Ж');
        d.DriveCat = text(driver_limits::DriveCat, u'Ц');
        d.DriveCatInfo = text(driver_limits::DriveCatInfo, u'5');
        d.Registration = text(driver_limits::Address, u'Р');
        d.Residence = text(driver_limits::Address, u'П');
        d.MedDoc = text(driver_limits::MedDoc, u'М');
        d.DOPOG = text(driver_limits::DOPOG, u'Д');
        ASSERT_FALSE(store.Save(d).refused());
        const std::optional<Driver> back = store.Load(d.ID);
        ASSERT_TRUE(back);
        const QList<std::pair<QString, int>> fields = {
            {back->Name, driver_limits::Name},         {back->Phone, driver_limits::Phone},
            {back->AddPhone, driver_limits::AddPhone}, {back->INN, driver_limits::INN},
            {back->SNILS, driver_limits::SNILS},       {back->DriverDoc, driver_limits::DriverDoc},
            {back->DriveCat, driver_limits::DriveCat}, {back->DriveCatInfo, driver_limits::DriveCatInfo},
            {back->Registration, driver_limits::Address}, {back->Residence, driver_limits::Address},
            {back->MedDoc, driver_limits::MedDoc},     {back->DOPOG, driver_limits::DOPOG},
        };
        // size() counts UTF-16 units, and each letter used here takes one, so it equals the number
        // of characters. In the round with 5 extra characters the limit itself is expected, not
        // limit + 5.
        for (const auto& [value, length] : fields)
            EXPECT_EQ(value.size(), length) << value.toStdString();

        DriverTerms terms;
        terms.Block = true;
        terms.BlockReason = text(driver_limits::BlockReason, u'Б');
        terms.Verified = true;
        terms.VerifiedComment = text(driver_limits::VerifiedComment, u'В');
        ASSERT_FALSE(store.SaveTerms(d.ID, terms).refused());
        const DriverTerms stored = store.Terms(d.ID);
        // Comparing the text and not just its length also shows that the letters survived.
        EXPECT_EQ(stored.BlockReason, QString(driver_limits::BlockReason, u'Б'));
        EXPECT_EQ(stored.VerifiedComment, QString(driver_limits::VerifiedComment, u'В'));
    }
}

// Phones stored longer than the card's fields (a spreadsheet import writes
// the whole column) are shown whole by the card and kept by its save while
// they are left as they are; a phone typed anew takes no more than its
// field.
TEST_P(DriverStoreTest, PhonesStoredLongerThanTheCardsFieldsAreKeptByASave)
{
    const QString longPhone = QStringLiteral("+7 (495) 123-45-67, доб. 1234 (диспетчерская)");
    const QString longAdd = QStringLiteral("+7 (916) 765-43-21 — только по будням до 18:00");
    // Goes round Save on purpose, since Save would cut a newly typed phone and the long text could
    // not get into the column.
    Query ins(db(), QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Активно) values (:В, -1, :Т, :А)"));
    ins.bind("В", QStringLiteral("Длинный")).bind("Т", longPhone + u'\n' + longAdd).bind("А", yes()).exec();
    const int id = int(ins.lastInsertId());
    DriverStore store(ctx);
    std::optional<Driver> d = store.Load(id);
    ASSERT_TRUE(d);
    // Changes something other than the phones, so the save has real work to do while both phones
    // stay as loaded.
    d->MedDoc = QStringLiteral("МК-9");
    ASSERT_FALSE(store.Save(*d));
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Телефон"), id).toString(), longPhone + u'\n' + longAdd);
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("MedDoc"), id).toString(), "МК-9");

    // The additional phone typed anew: cut to its field, the main one kept.
    d = store.Load(id);
    ASSERT_TRUE(d);
    d->AddPhone = QString(driver_limits::AddPhone + 5, u'7');
    ASSERT_FALSE(store.Save(*d));
    // The two phones are judged separately although they share a column: the untouched main one
    // stays longer than its field, the new one loses its 5 extra digits.
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Телефон"), id).toString(),
              longPhone + u'\n' + QString(driver_limits::AddPhone, u'7'));
}

TEST_P(DriverStoreTest, ACardOfADriverDeletedElsewhereIsNotTakenAsStored)
{
    DriverStore store(ctx);
    Driver d = valid(QStringLiteral("Орлов"));
    ASSERT_FALSE(store.Save(d));
    // Read while the driver is still active, as terms already open on the screen would be.
    DriverTerms t = store.Terms(d.ID);
    const QStringList logged = logActions();
    // Another workstation deletes the driver while his card and his terms
    // are open here.
    Query(db(), QStringLiteral("update Водители set Активно=:Н where ID=:ID")).bind("Н", no()).bind("ID", d.ID).exec();

    d.DriverDoc = QStringLiteral("77 АА 123456");
    Refusal r = store.Save(d);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Водитель <b>удален</b> другим пользователем.");
    // The document number was empty before, so an empty column shows that the refused save wrote
    // no part of the card.
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("DriverDoc"), d.ID).toString(), QString());

    t.Percent = 15;
    r = store.SaveTerms(d.ID, t);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Водитель <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Процент"), d.ID).toInt(), 0);
    EXPECT_EQ(logActions(), logged);
    // Nor may a refused save bring the driver back by making him active again.
    EXPECT_FALSE(active(QStringLiteral("Водители"), d.ID));
}
