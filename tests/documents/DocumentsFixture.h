// A document test on either backend: a run's context whose program folder is
// the build's (the blanks and the language files lie there), a scratch data
// folder, a fixed clock and a recording opener; rows put in by the test.
#pragma once

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"

#include <QVariantMap>

#include <memory>

namespace kv::test {

// Puts a test's scene together from rows and then hands it to the document engine. A test first
// needs the parties (fillFirm, addClient), then orders that carry the client's ID (addOrder), and
// last prepare, which points the engine at firm 1 and that client. Rows go in through insert and
// update, which bind values taken from a column map, so the same scene works on both backends. A
// derived SetUp has to call this one before it replaces anything in ctx, such as the converter.
class DocumentsTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        // The folder is kept with a closing slash so that file names can be appended to it; an
        // unset variable leaves just "/".
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // This moment lies inside the March 2023 period that prepare sets.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
    }

    // A row of a table from column values; its ID.
    int insert(const QString& table, const QVariantMap& values)
    {
        // The map is walked in key order, not as written, so names, marks and bindings share one
        // counter to stay matched. Keys Active and Firm give "(Active,Firm) values (:P0,:P1)".
        // Table and column names go into the SQL text as they are; only the values are bound.
        QStringList cols, marks;
        db::Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    void update(const QString& table, int id, const QVariantMap& values)
    {
        // Columns left out of the map keep their values. The row's ID is bound under its own name,
        // so it can't clash with the numbered P0, P1 and so on.
        QStringList sets;
        db::Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            sets << QStringLiteral("%1=:P%2").arg(it.key()).arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("update %1 set %2 where ID=:ID").arg(table, sets.join(u',')));
        q.bind(QStringLiteral("ID"), id).exec();
    }
    // The dialect gives the boolean in the form its backend stores, so rows must not use a plain
    // true or false.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }
    // Sums stay whole kopecks up to Money, with no rounding through a double: 120000 is 1200.00
    // roubles.
    static QVariant money(std::int64_t kopecks) { return QVariant::fromValue(Money::fromKopecks(kopecks)); }
    static QVariant at(int y, int m, int d, int h = 0, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    }

    // The own firm 1 with full requisites.
    void fillFirm(int id = 1)
    {
        // This updates and doesn't insert, so the firm's row must exist already. INNKPP holds the
        // ИНН before the slash and the КПП after it.
        update(QStringLiteral("Фирмы"), id,
               {{QStringLiteral("Firm"), QStringLiteral("ООО «Вектор»")},
                {QStringLiteral("FirmFullName"), QStringLiteral("Общество с ограниченной ответственностью «Вектор»")},
                {QStringLiteral("INNKPP"), QStringLiteral("7701234567/770101001")},
                {QStringLiteral("Address"), QStringLiteral("г. Москва, ул. Складская, д. 1")},
                {QStringLiteral("Phone"), QStringLiteral("+7 495 111-22-33")},
                {QStringLiteral("BankName"), QStringLiteral("ПАО «Банк Столица»")},
                {QStringLiteral("BIK"), QStringLiteral("044525000")},
                {QStringLiteral("CorAccount"), QStringLiteral("30101810400000000225")},
                {QStringLiteral("BankAccount"), QStringLiteral("40702810900000001234")},
                {QStringLiteral("DirMark"), QStringLiteral("Иванов И.И.")},
                {QStringLiteral("BuhMark"), QStringLiteral("Петрова П.П.")},
                {QStringLiteral("Requisites"), QStringLiteral("111111111")},
                {QStringLiteral("Код"), 0}});
    }
    int addClient(const QString& name = QStringLiteral("АО «Клиент»"))
    {
        // Each call adds another client with the same ИННКПП whatever the name, so tell clients
        // apart by the returned ID.
        return insert(QStringLiteral("Клиенты"),
                      {{QStringLiteral("Организация"), name},
                       {QStringLiteral("ПолноеНаим"), QString(QStringLiteral("Акционерное общество ") + name)},
                       {QStringLiteral("ИННКПП"), QStringLiteral("7712345678/771201001")},
                       {QStringLiteral("Адрес"), QStringLiteral("г. Тверь, пр. Ленина, 5")},
                       {QStringLiteral("КлтТел"), QStringLiteral("8 800 555-35-35")},
                       {QStringLiteral("Код"), 0},
                       {QStringLiteral("Активно"), yes()}});
    }
    // The defaults describe an ordinary order of firm 1, so a test sets the client and whatever it
    // checks.
    struct OrderPlan {
        int client = 0;
        int firm = 1;
        QDateTime begin = QDateTime(QDate(2023, 3, 14), QTime(9, 0));
        std::int64_t kopecks = 500000;
        // Hundredths of the foreign currency; addOrder stores them as a double, so 12345 becomes
        // 123.45.
        std::int64_t foreignKopecks = 0;
        int currency = 1;
        int minutes = 0;
        bool freight = false;
        bool intercity = false;
        double km = 0, tonnes = 0, cubes = 0;
        QString load = QStringLiteral("Москва, Тверская 1");
        QString unload = QStringLiteral("Химки, Ленина 2");
        int vehicleType = 0;
        int tariff = 0;
        int cash = 1;  // with VAT
    };
    int addOrder(const OrderPlan& s)
    {
        // The order goes in first because its payment row needs the ID. It ends four hours after
        // it begins, whatever minutes says. The zero document links mean that no document has been
        // issued for it yet; the performer's columns are left for the test to update.
        const int id = insert(QStringLiteral("Заказы"),
                              {{QStringLiteral("Клиент_ID"), s.client},
                               {QStringLiteral("Фирма_ID"), s.firm},
                               {QStringLiteral("НачалоЗаказа"), s.begin},
                               {QStringLiteral("ОкончаниеЗаказа"), s.begin.addSecs(4 * 3600)},
                               {QStringLiteral("Создано"), at(2023, 3, 1)},
                               {QStringLiteral("Загрузка"), s.load},
                               {QStringLiteral("Разгрузка"), s.unload},
                               {QStringLiteral("Груз"), QStringLiteral("Мебель")},
                               {QStringLiteral("ОбщееВремя"), s.minutes},
                               {QStringLiteral("Экспедирование"), s.freight ? yes() : no()},
                               {QStringLiteral("Межгород"), s.intercity ? yes() : no()},
                               {QStringLiteral("ТипТС_ID"), s.vehicleType},
                               {QStringLiteral("Тариф_ID"), s.tariff},
                               {QStringLiteral("Автомобиль_ID"), 0},
                               {QStringLiteral("Водитель_ID"), 0},
                               {QStringLiteral("Счет_ID"), 0},
                               {QStringLiteral("СФ_ID"), 0},
                               {QStringLiteral("Акт_ID"), 0},
                               {QStringLiteral("УПД_ID"), 0}});
        // The sums live in this row, found by Заказ_ID, and not in the order itself.
        insert(QStringLiteral("Оплата"), {{QStringLiteral("Заказ_ID"), id},
                                          {QStringLiteral("СуммаКлиенту"), money(s.kopecks)},
                                          {QStringLiteral("ВалютаКлт"), double(s.foreignKopecks) / 100.0},
                                          {QStringLiteral("Валюта_ID"), s.currency},
                                          {QStringLiteral("Нал"), s.cash},
                                          {QStringLiteral("Пробег"), s.km},
                                          {QStringLiteral("Тоннаж"), s.tonnes},
                                          {QStringLiteral("Кубометры"), s.cubes},
                                          {QStringLiteral("ОплатаКлиента"), no()}});
        return id;
    }
    int count(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        // The first column is read by position, so the query may give it any alias; a result
        // without rows counts as 0.
        return q.isEmpty() ? 0 : q.integer(q.fieldNames().value(0));
    }

    // The engine as the payment-document window prepares it for a new
    // detailed invoice of March 2023.
    void prepare(TPDForm& pd, int client)
    {
        pd.NDS = 20;
        // The VAT is contained in the amount: 1200.00 at 20 % holds 200.00. A test may still
        // change the rate or the rule after prepare, before it issues the document.
        pd.NDSRule = NdsInside;
        pd.UseDetails = true;
        pd.Firm_ID = 1;
        pd.Client_ID = client;
        pd.ContractType = 1;
        pd.BeginDate = QDate(2023, 3, 1);
        pd.EndDate = QDate(2023, 3, 31);
        pd.NewDoc = true;
        // Tests that read the filled sheet back set this to false first.
        pd.Invisible = true;
        pd.LoadData();
    }

    TempDir data;
    // Shared with ctx, so a test can look at what the engine opened, or clear the list before the
    // step it checks.
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

}  // namespace kv::test
