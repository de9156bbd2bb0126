// The chain of checks before an order is stored: each check failing alone,
// with its message, and nothing written.
#include "OrderTestSupport.h"

#include "order/OrderValidation.h"

#include <functional>

using namespace kv;
using kv::test::OrderDbTest;

// Drives the checks that run before an order is saved and compares the reported step, the dialogs
// shown, the record handed in and the rows in the database. One test walks a table in which each
// entry spoils a good sample order in one way. The others look at the limits of single rules: what
// a refusal clears, what a yes lets through, midnight ends, marks of other users, debts and
// trashed orders. They share the fixture's context, options and recording dialogs, so the default
// answer is set before a save and old dialogs are cleared where they could be taken for new ones.
// Orders that only prepare the ground are stored before the option under test is switched on.
class OrderChecks : public OrderDbTest {
public:
    // The order of the samples already stored, then changed.
    OrderRecord storedSample(int n = 1)
    {
        // The record comes back with its ID filled in by the save, so a caller can point UseNow
        // rows at it or change it and save it again.
        OrderRecord r = sample(n);
        stored(r);
        return r;
    }
    int addUser(const QString& name)
    {
        // The login is cut to the first ten characters of the name; only ФИО, Логин and Active are
        // given, which is enough for a user who merely has to appear in a mark.
        db::Query q(ctx.db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values (:Ф, :Л, :A)"));
        q.bind(QStringLiteral("Ф"), name).bind(QStringLiteral("Л"), name.left(10)).bind(QStringLiteral("A"), yes()).exec();
        // The new key is what a UseNow row needs as User_ID to count as somebody else's mark.
        return int(q.lastInsertId());
    }
    // Day comes first and every part has two digits: "15.05.2024 09:50" is 15 May. A text in
    // another form gives an invalid QDateTime without any error, so keep new literals in this
    // pattern.
    QDateTime at(const char* text) { return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy HH:mm")); }
};
// GoogleTest runs a TEST_P only for a suite that is instantiated; the tests may be defined after
// the instantiation, as they are here.
KV_INSTANTIATE_DB_TEST(OrderChecks);

namespace {

// One way to spoil the sample order and the refusal expected for it. Step, title and text are
// compared together because several cases share a step.
struct CheckCase {
    const char* what;
    // The number the save reports for the check that stopped it. A case refused too early shows up
    // here even if the dialog looks similar.
    int step;
    // Compared in full with the last dialog shown, unlike the text, which only has to be
    // contained.
    const char* title;
    const char* text;  // a part of the message
    // Gets the fixture as well as the record, so a case can write rows, set options or replace the
    // whole record. It runs after the options were reset and inside the transaction of its case.
    std::function<void(OrderChecks&, OrderRecord&)> arrange;
};

}  // namespace

// The checks run in the order of their steps and the first refusal ends the save, so each case has
// to leave all earlier steps satisfied. A case that spoils two things would report only the
// earlier one.
TEST_P(OrderChecks, EachCheckFailingAloneStopsWithItsMessage)
{
    // Sample order 1: client "Клиент 2", performer, vehicle "ГАЗель
    // [А002ВС]", trailer "Прицеп [П002]", driver "Водитель 2", 20.05.2024
    // 09:00 to 26.05.2024 18:00; today is 15.05.2024.
    const std::vector<CheckCase> cases = {
        {"required fields", 1, "Ошибка заполнения", "<b>обязательные поля</b>",
         [](OrderChecks&, OrderRecord& r) { r.ClientFaceCombo.clear(); }},
        {"order source", 2, "Ошибка заполнения", "Не заполнен <b>Источник заказа</b>.",
         [](OrderChecks&, OrderRecord& r) { r.OrderSourceCombo.clear(); }},
        {"advertising channel", 3, "Ошибка заполнения", "Не указан <b>Вид рекламы</b>.",
         [](OrderChecks&, OrderRecord& r) {
             // The source decides which detail step 3 asks for: an advertisement needs its
             // channel, while "Диспетчер" in the next case needs a name. Both stop at the same
             // step, so only the message tells them apart.
             r.OrderSourceCombo = QStringLiteral("Реклама");
             r.SpecOffered = true;
         }},
        {"dispatcher", 3, "Ошибка заполнения", "Не указано <b>имя диспетчера</b>.",
         [](OrderChecks&, OrderRecord& r) {
             r.OrderSourceCombo = QStringLiteral("Диспетчер");
             r.SpecOffered = true;
         }},
        {"period", 4, "Ошибка заполнения", "<b>начало и окончание заказа</b>",
         [](OrderChecks&, OrderRecord& r) { r.End = r.Start.addSecs(-60); }},
        {"time windows", 5, "Ошибка заполнения", "<b>диапазон времени</b>",
         [](OrderChecks&, OrderRecord& r) {
             // Each window closes at the very time it opens, 09:00 for the start and 18:00 for the
             // end. Equal times are already refused, not only reversed ones.
             r.TimeWindows = true;
             r.StartTimeTo = r.Start.time();
             r.EndTimeTo = r.End.time();
         }},
        {"order time", 6, "Ошибка заполнения", "Не задано <b>время заказа</b>.",
         [](OrderChecks& t, OrderRecord& r) {
             // With the option on, midnight at both ends counts as no time given. The dates stay
             // 20.05 and 26.05, so the period check of step 4 still passes.
             t.options.RequiredOrderTime = true;
             r.Start.setTime(QTime(0, 0));
             r.End.setTime(QTime(0, 0));
         }},
        {"another user has it open", 7, "Одновременный доступ", "Пользователь <b>Иванов</b> в <b>09:50</b>",
         [](OrderChecks& t, OrderRecord& r) {
             // The record is replaced by a stored one because a mark refers to an order by its ID,
             // which a new order does not have yet.
             r = t.storedSample();
             const int other = t.addUser(QStringLiteral("Иванов"));
             // The clock of the tests stands at 10:00, so this mark is ten minutes old. Its time
             // and the user's name both have to appear in the message.
             t.exec(QStringLiteral("insert into UseNow (Order_ID, User_ID, Opened) values (:O, :U, :T)"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("U"), other}, {QStringLiteral("T"), t.at("15.05.2024 09:50")}});
         }},
        {"blocked client", 9, "Заблокирован", "Обоснование: Долги",
         [](OrderChecks& t, OrderRecord&) {
             // The reason is written with the block because the expected text quotes it.
             t.exec(QStringLiteral("update Клиенты set Block=:B, BlockReason='Долги' where Организация='Клиент 2'"),
                    {{QStringLiteral("B"), t.yes()}});
         }},
        {"client's debt limit", 9, "Превышение лимита", "<b>максимального долга</b>",
         [](OrderChecks& t, OrderRecord&) { t.exec(QStringLiteral("update Клиенты set MaxDebt=5000 where Организация='Клиент 2'")); }},
        {"client contract", 10, "Истек договор", "Договор с клиентом <b>№ 7</b>",
         [](OrderChecks& t, OrderRecord&) {
             // The contract ran out on 14.05, one day before today, and its number 7 is quoted in
             // the message.
             t.exec(QStringLiteral("insert into Договоры (Клиент_ID, Фирма_ID, Тип, Договор, ДатаДоговора, Expiration) "
                                   "values (:C, 1, 1, 7, :D, :E)"),
                    {{QStringLiteral("C"), t.idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("Клиент 2"))},
                     {QStringLiteral("D"), t.at("01.01.2023 00:00")},
                     {QStringLiteral("E"), t.at("14.05.2024 00:00")}});
         }},
        {"own firm", 12, "Ошибка данных", "в поле <b>Фирма</b>",
         [](OrderChecks&, OrderRecord& r) { r.Firm = QStringLiteral("Чужая фирма"); }},
        {"contact person", 12, "Ошибка данных", "в поле <b>Контактное лицо</b>",
         [](OrderChecks&, OrderRecord& r) { r.ClientFaceCombo = QStringLiteral("Нет такого"); }},
        {"vehicle type", 12, "Ошибка данных", "в поле <b>Тип транспорта</b>",
         [](OrderChecks&, OrderRecord& r) { r.AutoType = QStringLiteral("Дирижабль"); }},
        {"source", 12, "Ошибка данных", "в поле <b>Источник заказа</b>",
         [](OrderChecks&, OrderRecord& r) { r.OrderSourceCombo = QStringLiteral("Сорока на хвосте"); }},
        {"blocked performer", 13, "Заблокирован", "данный <b>исполнитель</b>",
         [](OrderChecks& t, OrderRecord&) {
             // The same two columns as for a client, but the performer is checked later, at step
             // 13 instead of 9.
             t.exec(QStringLiteral("update Исполнители set Block=:B, BlockReason='Срывы' where Исполнитель='Исполнитель 2'"),
                    {{QStringLiteral("B"), t.yes()}});
         }},
        {"performer contract", 14, "Истек договор", "Договор с исполнителем <b>№ 9</b>",
         [](OrderChecks& t, OrderRecord&) {
             // Expired two weeks before today; the number 9 comes back in the message.
             t.exec(QStringLiteral("insert into ИспДоговоры (Исп_ID, Фирма_ID, Тип, Договор, ДатаДоговора, Expiration) "
                                   "values (:W, 1, 1, 9, :D, :E)"),
                    {{QStringLiteral("W"), t.idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), QStringLiteral("Исполнитель 2"))},
                     {QStringLiteral("D"), t.at("01.01.2023 00:00")},
                     {QStringLiteral("E"), t.at("01.05.2024 00:00")}});
         }},
        {"vehicle sanitation ends on the last day", 16, "Санитарная обработка", "<b>ГАЗель [А002ВС]</b>",
         [](OrderChecks& t, OrderRecord&) {
             // The date is still eleven days ahead of today but falls on the day the order ends,
             // 26.05. The check therefore looks at the order's period, and a term ending on its
             // last day is not enough.
             t.exec(QStringLiteral("update Авто set San=:D where Номер='А002ВС'"), {{QStringLiteral("D"), t.at("26.05.2024 00:00")}});
         }},
        {"trailer dangerous goods", 17, "ДОПОГ", "выбор данного прицепа",
         [](OrderChecks& t, OrderRecord&) {
             // Here the date has passed already, before today and before the order begins.
             t.exec(QStringLiteral("update Прицепы set DOPOGDate=:D where ПрицепНомер='П002'"),
                    {{QStringLiteral("D"), t.at("01.05.2024 00:00")}});
         }},
        {"driver's medical book", 18, "Медицинская книжка", "<b>Водитель 2</b>",
         [](OrderChecks& t, OrderRecord&) {
             // The book is valid today and runs out on 20.05, the first day of the order, so again
             // the order's days decide and not the current date.
             t.exec(QStringLiteral("update Водители set Med=:D where Водитель='Водитель 2'"), {{QStringLiteral("D"), t.at("20.05.2024 00:00")}});
         }},
        {"client's debt", 19, "Задолжник", "Данный клиент <b>имеет задолженность</b>",
         [](OrderChecks& t, OrderRecord&) {
             OrderRecord other = t.sample(21);  // the same client, another performer
             // Performer, vehicle, trailer and driver are removed so that the two orders have only
             // the client in common and the debt is the only thing left to object to.
             other.WorkerName.clear();
             other.AgentCombo.clear();
             other.AutoCombo.clear();
             other.TrailerLabel.clear();
             other.DriverCombo.clear();
             t.stored(other);
             // Switched on only after the helper order is stored; otherwise that save would go
             // through the debt check as well.
             t.options.EnableCheckDebt = true;
         }},
        {"performer's debt", 19, "Задолженность", "Перед данным исполнителем <b>имеется задолженность</b>",
         [](OrderChecks& t, OrderRecord&) {
             OrderRecord other = t.sample(11);  // the same performer, another client
             // Sample 11 also shares the vehicle and the driver. Moving it 30 days on keeps the
             // periods apart, so that only the unpaid sum connects the two orders.
             other.Start = other.Start.addDays(30);
             other.End = other.End.addDays(30);
             t.stored(other);
             t.options.EnableCheckDebt = true;
         }},
        {"vehicle taken", 20, "Транспорт занят", "пересекается с заказом <b>№ ",
         [](OrderChecks& t, OrderRecord&) {
             // Sample 11 covers the same days with the same vehicle and the same driver; the
             // dialog expected last is the one about the vehicle.
             OrderRecord other = t.sample(11);
             t.stored(other);
             t.options.CheckDriverBusy = true;
         }},
        {"driver booked by another order", 20, "Водитель занят", "<b>водитель занят</b>",
         [](OrderChecks& t, OrderRecord&) {
             OrderRecord other = t.sample(11);
             // Without a vehicle on the other order the overlap can be found through the driver
             // alone.
             other.AutoCombo.clear();
             // Six days on is 26.05, the last day of the order under test. The end is then counted
             // from the moved start and gives one hour, so the two orders meet on that single day.
             other.Start = other.Start.addDays(6);
             other.End = other.Start.addSecs(3600);
             t.stored(other);
             t.options.CheckDriverBusy = true;
         }},
        {"driver busy by hand", 20, "Водитель занят", "<b>водитель занят</b>",
         [](OrderChecks& t, OrderRecord& r) {
             // The vehicle goes so that the driver is the only thing at step 20 that can be taken.
             r.AutoCombo.clear();
             // A busy period with Order_ID 0 belongs to no order. It runs from 25.05 to 30.05 and
             // so covers the last two days of the order.
             t.exec(QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyEndDate, BusyPers, BusyMark, Order_ID, BusyHint) "
                                   "values (:D, :S, :E, 100, :M, 0, 'Отпуск')"),
                    {{QStringLiteral("D"), t.idOf(QStringLiteral("Водители"), QStringLiteral("Водитель"), QStringLiteral("Водитель 2"))},
                     {QStringLiteral("S"), t.at("25.05.2024 00:00")},
                     {QStringLiteral("E"), t.at("30.05.2024 00:00")},
                     {QStringLiteral("M"), t.yes()}});
             t.options.CheckDriverBusy = true;
         }},
        {"documents holding other orders follow no new client", 21, "Смена клиента", "<b>Платежные документы</b>",
         [](OrderChecks& t, OrderRecord& r) {
             // A change of client needs an order that already has one in the database.
             r = t.storedSample();
             OrderRecord other = t.sample(21);
             t.stored(other);
             t.exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, СуммаДок) values (1, :C, 20000)"),
                    {{QStringLiteral("C"), t.idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("Клиент 2"))}});
             // The payment was inserted just before, so the highest ID is its own.
             const int invoice = int(t.scalar(QStringLiteral("select max(ID) from Платежи")));
             // Both orders hang on the same payment document. That second order is what makes the
             // change of client impossible.
             t.exec(QStringLiteral("update Заказы set Счет_ID=:P where ID in (:A, :B)"),
                    {{QStringLiteral("P"), invoice}, {QStringLiteral("A"), r.ID}, {QStringLiteral("B"), other.ID}});
             // Changed in the record only; the row still names "Клиент 2". The contact moves along
             // so that the pair stays a matching one.
             r.ClientName = QStringLiteral("Клиент 3");
             r.ClientFaceCombo = QStringLiteral("Контакт 3");
         }},
        {"number taken", 23, "Неверный номер заказа", "<b>номер заказа уже существует</b>",
         [](OrderChecks& t, OrderRecord& r) {
             // The number 555 is first stored with one order and then typed into a new one, which
             // makes it a duplicate.
             OrderRecord other = t.sample(5);
             other.OrderNumber = QStringLiteral("555");
             t.stored(other);
             r.OrderNumber = QStringLiteral("555");
         }},
    };
    // Steps 8, 11, 15 and 22 resolve names and take the number; what they
    // cannot resolve is refused by step 12 or leaves the placeholder.
    for (const CheckCase& c : cases) {
        // All cases run through the same assertions, so a failure could not be told apart without
        // this name in its output.
        SCOPED_TRACE(c.what);
        // Without the rollback the client blocked for step 9 would still be blocked in the later
        // cases, and they would stop at 9 instead of their own step.
        db::Transaction scratch(ctx.db());  // rolled back after each case
        // Undoes switches such as RequiredOrderTime or EnableCheckDebt, which live in memory and
        // are not touched by the rollback.
        options = {};
        dialogs.clear();
        OrderRecord r = sample(1);
        c.arrange(*this, r);
        // A case may save orders of its own. Their dialogs must not be mistaken for those of the
        // save being tested.
        dialogs.clear();
        // Some checks ask instead of forbidding. Answering no turns such a question into a refusal
        // as well.
        dialogs.defaultAnswer = false;
        // Counted after the case was arranged, since that may already have added orders.
        const int ordersBefore = int(scalar(QStringLiteral("select count(*) from Заказы")));
        // Only a record that was stored before has a row to compare. For a new one the text stays
        // empty and the later comparison is skipped.
        const QString storedBefore = r.stored()
            ? QString::number(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}))
            : QString();
        const OrderSaveResult res = save(r);
        EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
        EXPECT_EQ(res.step, c.step);
        EXPECT_EQ(dialogs.lastTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(dialogs.lastText().contains(QString::fromUtf8(c.text))) << dialogs.lastText().toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), ordersBefore);
        // Matters most for the change of client: the record already says "Клиент 3", while the row
        // has to keep the client it had.
        if (r.stored()) {
            EXPECT_EQ(QString::number(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}})),
                      storedBefore);
        }
    }
}

// The save works on the caller's record and empties the field that caused the refusal, so the same
// record can be corrected and saved again.
TEST_P(OrderChecks, RefusalsClearTheChoiceAtFault)
{
    exec(QStringLiteral("update Водители set Med=:D where Водитель='Водитель 2'"), {{QStringLiteral("D"), at("01.01.2024 00:00")}});
    OrderRecord r = sample(1);
    dialogs.defaultAnswer = false;
    EXPECT_EQ(save(r).step, 18);
    EXPECT_TRUE(r.DriverCombo.isEmpty());
    // Only the driver was at fault, so the vehicle chosen with him stays.
    EXPECT_FALSE(r.AutoCombo.isEmpty());
    // Without a driver the order goes through.
    dialogs.clear();
    stored(r);
    // An order without a driver is stored with ID 1, the placeholder row, rather than with null or
    // 0.
    EXPECT_EQ(scalar(QStringLiteral("select Водитель_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 1);

    exec(QStringLiteral("update Клиенты set Block=:B where Организация='Клиент 2'"), {{QStringLiteral("B"), yes()}});
    OrderRecord blocked = sample(1);
    // A fresh record is used here because the first one is stored by now and would be treated
    // differently.
    EXPECT_EQ(save(blocked).step, 9);
    EXPECT_TRUE(blocked.ClientName.isEmpty());
    // The contact person belongs to the client, so the two are emptied together.
    EXPECT_TRUE(blocked.ClientFaceCombo.isEmpty());
    // A stored order of a client blocked since is saved.
    dialogs.clear();
    // This order was stored before the client was blocked. The block keeps out new orders but does
    // not lock the existing ones.
    r.Comment = QStringLiteral("после блокировки");
    stored(r);
}

// These checks only ask. With yes as the answer each one lets the save go on to the next step.
TEST_P(OrderChecks, QuestionsAnsweredYesLetTheOrderThrough)
{
    exec(QStringLiteral("update Авто set San=:D where Номер='А002ВС'"), {{QStringLiteral("D"), at("01.01.2024 00:00")}});
    // One update expires both of the driver's dates, which gives two separate questions.
    exec(QStringLiteral("update Водители set Med=:D, DOPOGDate=:D where Водитель='Водитель 2'"),
         {{QStringLiteral("D"), at("01.01.2024 00:00")}});
    OrderRecord r = sample(1);
    dialogs.defaultAnswer = true;
    ASSERT_TRUE(save(r).saved());
    // The whole list is compared, so the order counts too, and a missing or additional question
    // fails the test. The vehicle comes first, then the two questions about the driver.
    EXPECT_EQ(dialogs.titles(), QStringList({QStringLiteral("Санитарная обработка"), QStringLiteral("Медицинская книжка"),
                                             QStringLiteral("ДОПОГ")}));
}

// An order ending at 00:00 does not take the day that begins at that moment. The orders pile up in
// the database, so each save is checked against all those before it.
TEST_P(OrderChecks, AnOrderEndingAtMidnightLeavesItsDriverFreeOnTheNextDay)
{
    // Orders of "Водитель 2" without vehicles: one from 19.05 09:00 up to
    // midnight on 20.05, one on 20.05 from 09:00, one on 22.05 from 09:00
    // and one up to midnight on 22.05. None of them meets another: each is
    // stored without a question.
    options = {};
    options.CheckDriverBusy = true;
    auto order = [&](const char* start, const char* end) {
        OrderRecord r = sample(1);
        // Without vehicle and trailer, only the driver can cause an overlap.
        r.AutoCombo.clear();
        r.TrailerLabel.clear();
        r.Start = at(start);
        r.End = at(end);
        dialogs.clear();
        dialogs.defaultAnswer = false;
        const OrderSaveResult res = save(r);
        EXPECT_TRUE(res.saved()) << start << " " << dialogs.lastTitle().toStdString();
        // Returning the titles lets each call compare them with an empty list, so the failing pair
        // of dates is visible at the call.
        return dialogs.titles();
    };
    EXPECT_EQ(order("19.05.2024 09:00", "20.05.2024 00:00"), QStringList());
    // Begins on 20.05, the day on whose first minute the previous order ended.
    EXPECT_EQ(order("20.05.2024 09:00", "20.05.2024 18:00"), QStringList());
    EXPECT_EQ(order("22.05.2024 09:00", "22.05.2024 18:00"), QStringList());
    // The same rule the other way round: now the new order is the one ending at midnight, and the
    // order of 22.05 is already stored.
    EXPECT_EQ(order("21.05.2024 09:00", "22.05.2024 00:00"), QStringList());
    // The days they take still count: an evening on 21.05 meets the last.
    OrderRecord meeting = sample(1);
    meeting.AutoCombo.clear();
    meeting.TrailerLabel.clear();
    // Lies inside the order from 21.05 09:00 to midnight, which still takes 21.05 as a whole.
    meeting.Start = at("21.05.2024 20:00");
    meeting.End = at("21.05.2024 23:00");
    dialogs.clear();
    dialogs.defaultAnswer = false;
    EXPECT_EQ(save(meeting).step, 20);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Водитель занят"));
}

// Only a mark of another user younger than 30 minutes leads to the question. The limit is strict,
// so exactly half an hour is already too old.
TEST_P(OrderChecks, SimultaneousEditingAsksOnlyForOthersWithinHalfAnHour)
{
    OrderRecord r = storedSample();
    const int other = addUser(QStringLiteral("Петров"));
    struct Mark {
        int user;
        const char* opened;
        bool asks;
    };
    const Mark marks[] = {
        {other, "15.05.2024 09:31", true},   // 29 minutes ago
        {other, "15.05.2024 09:30", false},  // exactly half an hour
        {other, "15.05.2024 09:29", false},  // 31 minutes ago
        {1, "15.05.2024 09:59", false},      // the user's own mark
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.opened);
        // Removes the mark of the round before, so that each round has exactly one mark to judge.
        exec(QStringLiteral("delete from UseNow"));
        exec(QStringLiteral("insert into UseNow (Order_ID, User_ID, Opened) values (:O, :U, :T)"),
             {{QStringLiteral("O"), r.ID}, {QStringLiteral("U"), m.user}, {QStringLiteral("T"), at(m.opened)}});
        dialogs.clear();
        dialogs.defaultAnswer = false;
        const OrderSaveResult res = save(r);
        // With no as the answer, being asked and being refused are the same thing here.
        EXPECT_EQ(res.saved(), !m.asks);
        EXPECT_EQ(dialogs.titles().contains(QStringLiteral("Одновременный доступ")), m.asks);
    }
}

TEST_P(OrderChecks, OverdueDebtCountsWhatIsLeftToPay)
{
    // An unpaid order of 10000 of the client, 4000 of it paid in part, due
    // yesterday: 6000 in all, all of it overdue.
    OrderRecord debt = sample(21);
    // Nothing but the client is left in this order, so a later refusal can only concern him.
    debt.WorkerName.clear();
    debt.AutoCombo.clear();
    debt.TrailerLabel.clear();
    debt.DriverCombo.clear();
    debt.AgentCombo.clear();
    // Given in kopecks: 1,000,000 of them are 10,000 roubles.
    debt.Summ = Money::fromKopecks(1'000'000);
    debt.ClientPaymentLimit = {true, QDate(2024, 5, 14)};
    stored(debt);
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:O, 4000, :D)"),
         {{QStringLiteral("O"), debt.ID}, {QStringLiteral("D"), at("10.05.2024 00:00")}});
    options.EnableCheckDebt = true;
    options.Currency = QStringLiteral("руб.");
    OrderRecord r = sample(1);
    // Cleared here too, so that the save gets as far as step 19 with nothing but the client to
    // look at.
    r.WorkerName.clear();
    r.AutoCombo.clear();
    r.DriverCombo.clear();
    r.TrailerLabel.clear();
    r.AgentCombo.clear();
    dialogs.defaultAnswer = false;
    EXPECT_EQ(save(r).step, 19);
    // 10000 less the 4000 paid gives 6000. The payment reduces the overdue figure as well, because
    // the whole rest was due on 14.05.
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("на общую сумму заказов — <b>6000 руб.</b>"))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("из них просрочено — <b>6000 руб.</b>"))) << dialogs.lastText().toStdString();
    // Answering no to the debt question empties the client, as a block does.
    EXPECT_TRUE(r.ClientName.isEmpty());
}

// The group's debt is added up over all its clients but has to leave out the same orders as the
// check of a single client.
TEST_P(OrderChecks, GroupDebtCountsTheOrdersTheClientCheckCounts)
{
    // Clients 2 and 3 form a group with a limit of 100; client 3 has only
    // an archived unpaid order and one with no sum, which the client's own
    // check would not count either.
    exec(QStringLiteral("insert into CompanyGroup (GroupName, MaxDebt) values ('Холдинг', 100)"));
    const int group = int(scalar(QStringLiteral("select max(ID) from CompanyGroup")));
    exec(QStringLiteral("update Клиенты set ComGroup_ID=:G where Организация in ('Клиент 2', 'Клиент 3')"), {{QStringLiteral("G"), group}});
    OrderRecord archived = sample(2);  // client 3
    archived.GoToDone = true;
    stored(archived);
    OrderRecord zero = sample(22);  // client 3
    // Moved away in time so that its period does not meet those of the other orders.
    zero.Start = zero.Start.addDays(60);
    zero.End = zero.End.addDays(60);
    zero.Summ = Money();
    stored(zero);
    options.EnableCheckDebt = true;
    OrderRecord r = sample(1);
    dialogs.defaultAnswer = false;
    const OrderSaveResult res = save(r);
    // With a limit of 100, counting the archived order would already have been a refusal.
    EXPECT_TRUE(res.saved()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(dialogs.titles().contains(QStringLiteral("Задолжник")));

    // An unpaid order with a sum of the other client is the group's debt:
    // beyond the limit it refuses.
    OrderRecord owed = sample(42);  // client 3
    owed.Start = owed.Start.addDays(90);
    owed.End = owed.End.addDays(90);
    // Off while this order is stored, because order r has just put the group into debt and the
    // save would ask about it.
    options.EnableCheckDebt = false;
    stored(owed);
    options.EnableCheckDebt = true;
    OrderRecord next = sample(61);  // client 2 again
    next.Start = next.Start.addDays(120);
    next.End = next.End.addDays(120);
    dialogs.clear();
    // Only one yes is queued. It passes the question about client 2's own debt, so the refusal
    // that follows at the same step has to come from the group.
    dialogs.answers = {true};  // the client's own debt (order r)
    EXPECT_EQ(save(next).step, 19);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Задолжник"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("Группа компаний клиента")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("превышен максимально допустимый долг")));
}

TEST_P(OrderChecks, AnOrderInTheTrashIsNoDebtToItsPerformer)
{
    // An unpaid order of 8000 to the performer of sample 1, deleted into the
    // trash: nothing is owed on it any more.
    OrderRecord gone = sample(1);
    // Keeps the order's performer and sum but nothing that could be taken by two orders at once.
    gone.AutoCombo.clear();
    gone.TrailerLabel.clear();
    gone.DriverCombo.clear();
    stored(gone);
    const QList<QPair<QString, QVariant>> id = {{QStringLiteral("ID"), gone.ID}};
    exec(QStringLiteral("delete from BusyInfo where Order_ID=:ID"), id);
    // A negative client ID is how an order lies in the trash. Together with the removed BusyInfo
    // rows this imitates the deletion.
    exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=:ID"), id);
    options.EnableCheckDebt = true;
    OrderRecord r = sample(1);
    dialogs.defaultAnswer = false;
    // The check is called directly, without the chain around it, so no other step can ask or
    // refuse. True means that the save may go on.
    EXPECT_TRUE(CheckWorkerDebt(ctx, r, options, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(r.WorkerName, gone.WorkerName);
    // Restored, it is owed again.
    exec(QStringLiteral("update Заказы set Клиент_ID=abs(Клиент_ID) where ID=:ID"), id);
    EXPECT_FALSE(CheckWorkerDebt(ctx, r, options, dialogs));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Задолженность"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("на общую сумму заказов — <b>8000</b>"))) << dialogs.lastText().toStdString();
    // The refusal empties the performer, which is why the first call had to be seen leaving him in
    // place.
    EXPECT_TRUE(r.WorkerName.isEmpty());
}

TEST_P(OrderChecks, AnOrderInTheTrashDoesNotTakeItsVehicle)
{
    // Sample 11 runs the vehicle and the driver of sample 1 over the same
    // days; deleted into the trash, it holds neither.
    OrderRecord gone = sample(11);
    stored(gone);
    const QList<QPair<QString, QVariant>> id = {{QStringLiteral("ID"), gone.ID}};
    exec(QStringLiteral("delete from BusyInfo where Order_ID=:ID"), id);
    // Both halves of the deletion are needed: the BusyInfo rows hold the days, and the sign of the
    // client ID takes the order itself out of account.
    exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=:ID"), id);
    options.CheckDriverBusy = true;
    OrderRecord r = sample(1);
    dialogs.defaultAnswer = false;
    const OrderSaveResult res = save(r);
    EXPECT_TRUE(res.saved()) << res.step << " " << dialogs.lastTitle().toStdString();
    // Checked apart from the result, since a question that was asked and passed would still be
    // wrong here.
    EXPECT_FALSE(dialogs.titles().contains(QStringLiteral("Транспорт занят")));
}
