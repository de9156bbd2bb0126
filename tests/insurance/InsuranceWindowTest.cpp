// The cargo insurance windows driven through their controls against a fake
// insurer on 127.0.0.1: "Полисы" opens the journal, which lists the firm's
// claims of the week with their totals and asks the insurer for the status
// of a claim under review; "Параметры" stores the access code in the secret
// store and lists the contracts; the order's insurance command opens a new
// claim filled from the order, which is checked, stored, sent, confirmed at
// once and its premium put into the order; the journal's menu deletes a
// draft and refuses a claim under review; the claim's vehicles and drivers
// come from the fleet's pickers, which close with it, their lists hidden
// while empty and the drivers' dates edited in place with the date field; a
// pick in a list hands the focus on to "Закрыть"; with coloured accents its
// fields show the grounds of their groups. Both databases.
#include "insurance/Policies.h"
#include "insurance/InsurerService.h"
#include "insurance/windows/InsuranceCommands.h"
#include "insurance/windows/InsuranceEditUnit.h"
#include "insurance/windows/InsuranceListUnit.h"
#include "insurance/windows/InsuranceSettingsUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "platform/db/Query.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/ExtractData.h"
#include "shell/ReferenceCaches.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace kv;
using namespace kv::insurance;
using kv::db::Query;
using kv::test::FakeHttpServer;

namespace {

// Called after each step that opens or closes windows. Deferred deletions are sent explicitly
// because no event loop is running here and processEvents alone would leave them queued. A
// delivered event may queue another deletion or a further event, so the pair is repeated three
// times.
void settle()
{
    // Deletions go first in each round, so a window closed by the step before is gone by the time
    // the remaining events run.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Finds an open child window by its type. Hidden windows are skipped, and when several visible
// ones match, the last in the host's list wins. Null means none is open, which the tests use as
// proof of closing. The host keeps the window, so the pointer must not be deleted and does not
// outlive it.
template <class T>
T* openWindow(TDesktopForm& desk)
{
    T* found = nullptr;
    for (TChildForm* w : desk.Host().ChildWindows())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            found = t;
    return found;
}

// The two contracts differ in the type name, which decides whether the claim form accepts them:
// the first, "Генеральный, Смешанный", can be chosen and the second, "Прочий", is refused. The
// second also has an empty end date, for the blank cell in the settings list.
const QByteArray kContracts =
    R"([{"contractId":101,"contractNumber":"Г-7","contractTypeName":"Генеральный, Смешанный","contractStatus":"Действует",
        "contractStartDate":"2024-01-01","contractEndDate":"2024-12-31"},
       {"contractId":102,"contractNumber":"Г-8","contractTypeName":"Прочий","contractStatus":"Действует",
        "contractStartDate":"2024-01-01","contractEndDate":""}])";

}  // namespace

// Each test runs on its own database, data folder and fake insurer, with one desk already shown.
// The parameter is the database backend, so the SQL in the tests has to be valid in every dialect
// the tests are run with.
class InsuranceWindows : public ::testing::TestWithParam<db::Backend> {
protected:
    // The steps depend on each other: the database is opened first, then the services of the
    // context are replaced, then the firm, its code and the insurer's answers are set up, and only
    // then is the desk built and shown on top of them.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(GetParam());
        // The SQLite case goes through the shared helper. For another backend the context is
        // opened by hand on the same connection parameters as the test database, so the program
        // and the helpers below see the same tables.
        if (GetParam() == db::Backend::SQLite) {
            test::StartContext(ctx, *m_db);
        } else {
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.db().open(m_db->params());
        }
        ctx.session().UserID = 1;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // The clock stands still at 10 March 2024, 10:30. The journal's week, the dates of a new
        // claim and the starting date of an empty driver's cell are all counted from it, so the
        // expected dates below are literal.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        ctx.setSecretStore(store);
        // The fake insurer's certificate is issued by the test authority, and the client is told
        // to accept that authority. Without this file the HTTPS requests would fail before any
        // answer is read.
        ctx.extractData().httpOptions.caFile = ca.writeCertificate(data.path());
        // Two seconds bound the wait for an insurer that does not answer, which
        // FailedSendKeepsTheDraftAndTheFormOpen relies on to finish quickly.
        ctx.extractData().httpOptions.timeoutSeconds = 2;
        ctx.env().Settings.insurerApi = api.url(QStringLiteral("/cargo-service"));
        db::Database& d = m_db->db();
        // The flag is bound through the dialect because the backends do not share one boolean
        // form.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        // The list is loaded after the update, since the tests look the firm up in the windows by
        // its new name.
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        // The suffix of both keys is the firm's ID. A firm with another ID therefore has no code
        // at all, which the tests with a second firm depend on.
        ctx.secrets().Write(QStringLiteral("SovcomInsurancePin_1"), QStringLiteral("PIN-777"));
        ctx.settings().SaveConstantValue(QStringLiteral("SovcomInsuranceAutoAccept_1"), QStringLiteral("1"));
        // The common tail of the requests about contract 101. Contract 102 gets no such answers
        // here, so a form that went on asking about it would find nothing prepared.
        const QString q = QStringLiteral("?pin=PIN-777&contractId=101");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/contracts?pin=PIN-777"), kContracts);
        api.serve(QStringLiteral("/cargo-service/cargo-claim/is-one-hundred-ten-percents-contract") + q, "true");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/is-blocked") + q, "false");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/is-multi-currency") + q, "true");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/auto-accept") + q, R"({"acceptType":"Автоматический"})");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/products") + q, R"([{"productId":5,"productName":"Грузы"}])");
        api.serve(QStringLiteral("/cargo-service/cargo-claim/currencyTypeList") + q, R"([{"id":643,"name":"RUB"}])");
        // One required and one optional risk, so that the claim form can be seen to tick the
        // required one by itself.
        api.serve(QStringLiteral("/cargo-service/cargo-claim/getRiskByContract") + q,
                  R"([{"id":1,"name":"Все риски","required":true},{"id":2,"name":"Простой","required":false}])");
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors reported by the application are collected instead of shown. Most tests end by
        // expecting this list to be empty, which catches a failure that left no other trace in the
        // window.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        // The commands are bound before the unavailable ones are hidden and the rights applied, so
        // that both steps already see the insurance commands.
        BindInsuranceCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1366, 768);
        desk->show();
        // Keyboard focus exists only in an active window. Without this the check that the focus
        // moves on to "Закрыть" could not succeed.
        QApplication::setActiveWindow(desk.get());
        settle();
    }
    // The desk goes while all the members still live. Left to the destructor, it would outlast the
    // list of errors, which is declared after it, and an error reported while windows close would
    // have nowhere to go.
    void TearDown() override
    {
        desk.reset();
    }
    // Stores a claim of firm 1 directly, bypassing the form, and returns its ID. It belongs to no
    // order; a test that needs an order or another firm updates the row afterwards. The premium is
    // text with its currency, as in "1500.5 RUB", and a claimId of 0 stands for a claim the
    // insurer has not numbered.
    int claim(const QString& status, const QDate& day, const QString& number, const QString& premium, int claimId)
    {
        Query q(m_db->db(), QStringLiteral("insert into Полисы (CreationDate, StatusName, ClaimNumber, InsurancePremium, "
                                           "Firm_ID, Order_ID, Client_ID, ClaimID, CargoName, CargoCost) values "
                                           "(:D, :S, :N, :P, 1, 0, 0, :C, 'Мебель', 1000)"));
        q.bind(QStringLiteral("D"), QDateTime(day, QTime(0, 0))).bind(QStringLiteral("S"), status)
            .bind(QStringLiteral("N"), number).bind(QStringLiteral("P"), premium).bind(QStringLiteral("C"), claimId).exec();
        return int(q.lastInsertId());
    }
    // Stores order 15 of firm 1 for 11 to 12 March and returns its ID. The carrier is inserted
    // first because the order refers to it. Vehicle, trailer and driver are 0, so a claim made
    // from the order starts with empty lists.
    int order()
    {
        db::Database& d = m_db->db();
        Query w(d, QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим) values ('Перевозчик', 'ООО Перевозчик')"));
        w.exec();
        // The value B is bound once and fills both the start of the order and its creation time.
        Query q(d, QStringLiteral("insert into Заказы (OrderNum, Клиент_ID, Фирма_ID, Исполнитель_ID, НачалоЗаказа, "
                                  "ОкончаниеЗаказа, Создано, Загрузка, Разгрузка, Груз, Автомобиль_ID, Прицеп_ID, "
                                  "Водитель_ID, Версия) values ('15', 0, 1, :W, :B, :E, :B, 'Москва', 'Тверь', 'Станки', "
                                  "0, 0, 0, 0)"));
        q.bind(QStringLiteral("W"), int(w.lastInsertId()))
            .bind(QStringLiteral("B"), QDateTime(QDate(2024, 3, 11), QTime(9, 0)))
            .bind(QStringLiteral("E"), QDateTime(QDate(2024, 3, 12), QTime(9, 0)))
            .exec();
        const int id = int(q.lastInsertId());
        // The payment row supplies the claim's cargo cost, 250000. Its insurance of 7 is there to
        // be replaced: a confirmed claim with a premium of 12.5 must overwrite it.
        Query(d, QStringLiteral("insert into Оплата (Заказ_ID, CargoCost, Insurance) values (:ID, 250000, 7)"))
            .bind(QStringLiteral("ID"), id)
            .exec();
        return id;
    }
    // Reads the first column of the first row as text. An empty result means either no row or an
    // empty value, so a test that expects an empty column also checks another column of the same
    // row to know that the row exists.
    QString value(const QString& sql)
    {
        Query q(m_db->db(), sql);
        q.open();
        // The column is taken by position through its name, so expressions such as count(*) need
        // no alias.
        return q.eof() ? QString() : q.str(q.fieldNames().value(0));
    }

    // Members are destroyed from the bottom up, so the context is gone before the database it is
    // connected to. Keep the database first.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    test::TestCertificateAuthority ca{"Insurer CA"};
    // The server's certificate comes from the authority, which therefore has to be declared above
    // it.
    FakeHttpServer api{ca.issueServer()};
    // The opener, the messages and the secret store are shared with the context. The tests keep
    // their own pointers to read what was opened or shown and to queue answers to questions.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
// TEST_P bodies run only through such an instantiation, which supplies the backends returned by
// GetParam.
KV_INSTANTIATE_DB_TEST(InsuranceWindows);

// Opening the journal is enough to refresh it: the answer about the claim under review is merged
// into its row before the checks on the grid and the totals. Deleting and changing the period then
// work on the same open window.
TEST_P(InsuranceWindows, JournalListsRefreshesAndDeletes)
{
    // The row order used below follows from these inserts: the confirmed claim of 3 March is row
    // 0, the one under review is row 1 and the draft row 2. The claim of 3 March sits on the first
    // day of the week that ends on the 10th.
    claim(kConfirmed, QDate(2024, 3, 3), QStringLiteral("П-1"), QStringLiteral("1500.5 RUB"), 500);
    const int review = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("П-2"), QString(), 501);
    const int draft = claim(kDrafting, QDate(2024, 3, 10), QString(), QString(), 0);
    claim(kDrafting, QDate(2024, 3, 2), QString(), QString(), 0);  // before the week
    api.serve(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=501"),
              R"({"statusName":"На рассмотрении","claimNumber":"П-2","riskResponseList":[{"insurancePremium":"1000","insuranceSumCurrency":"RUB"}]})");

    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    TInsuranceListForm* j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), u"Журнал страхования грузов");
    // Of the four claims the one of 2 March is left out, as it lies one day before the period.
    ASSERT_EQ(j->Grid->rowCount(), 3);
    EXPECT_EQ(j->Grid->item(0, 5)->text(), u"П-1");
    // The claim under review was asked for, the confirmed one was not.
    EXPECT_TRUE(api.requests().contains(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=501")));
    EXPECT_FALSE(api.requests().contains(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=500")));
    // The claim was stored without a premium. The cell is made from the answer's amount and
    // currency, "1000" and "RUB".
    EXPECT_EQ(j->Grid->item(1, 6)->text(), u"1000 RUB");
    // The grid has three rows but the count is two, because the draft is not counted as a policy.
    EXPECT_EQ(j->CountLabel->text(), u"Всего полисов:   2");
    // The total is 1500.5 from the stored claim plus 1000 from the answer just received, so it is
    // worked out after the refresh and not before it.
    EXPECT_EQ(j->SumLabel->text(), u"ИТОГО:   2500,50");

    // The menu's "Удалить": a claim under review is refused, a draft goes.
    j->Grid->setCurrentCell(1, 1);
    j->DeleteAction->trigger();
    // The refusal comes as a message and asks no question, so no answer is queued for it.
    EXPECT_EQ(messages->shown.last().title, u"Запрещено");
    EXPECT_FALSE(value(QStringLiteral("select ID from Полисы where ID=%1").arg(review)).isEmpty());
    j->Grid->setCurrentCell(2, 1);
    // The answer has to be queued before the action is triggered, since the question is asked and
    // answered within that call.
    messages->answers << true;
    j->DeleteAction->trigger();
    EXPECT_TRUE(value(QStringLiteral("select ID from Полисы where ID=%1").arg(draft)).isEmpty());
    EXPECT_EQ(j->Grid->rowCount(), 2);
    // The newest entry of the log is read, as opening the windows may have written others.
    EXPECT_EQ(value(QStringLiteral("select Действие from Протокол order by ID desc")), u"Удаление черновика полиса");

    // The period menu: March of the year.
    j->SetPeriod(3);
    EXPECT_EQ(j->DateFrom->date(), QDate(2024, 3, 1));
    EXPECT_EQ(j->DateTo->date(), QDate(2024, 3, 31));
    // Again three rows, but not the same ones: the deleted draft is gone and the claim of 2 March
    // now falls inside the period.
    EXPECT_EQ(j->Grid->rowCount(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The service's error written as a status answer leaves the journal's row
// and the stored claim as they were.
TEST_P(InsuranceWindows, JournalKeepsAClaimWhoseStatusAnswerNamesNoStatus)
{
    // The premium is stored beforehand, so a status answer without one has something to overwrite
    // if it were wrongly taken as a result.
    const int review = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("П-2"), QStringLiteral("1000 RUB"), 501);
    api.serve(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=501"),
              R"({"errorMessage":"Анкета не найдена"})");

    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    TInsuranceListForm* j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_NE(j, nullptr);
    // Shows that the insurer was really asked. Otherwise the unchanged row would prove nothing
    // about how the error answer is handled.
    EXPECT_TRUE(api.requests().contains(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=501")));
    ASSERT_EQ(j->Grid->rowCount(), 1);
    EXPECT_EQ(j->Grid->item(0, 1)->text(), u"На рассмотрении");
    EXPECT_EQ(j->Grid->item(0, 5)->text(), u"П-2");
    EXPECT_EQ(j->CountLabel->text(), u"Всего полисов:   1");
    // The grid and the table are checked separately, because a refresh could spoil one and leave
    // the other intact.
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы where ID=%1").arg(review)), u"На рассмотрении");
    EXPECT_EQ(value(QStringLiteral("select ClaimNumber from Полисы where ID=%1").arg(review)), u"П-2");
    j->Grid->setCurrentCell(0, 1);
    // Deletion depends on the status, so the refusal confirms that the claim still counts as under
    // review.
    j->DeleteAction->trigger();
    EXPECT_EQ(messages->shown.last().title, u"Запрещено");
    EXPECT_FALSE(value(QStringLiteral("select ID from Полисы where ID=%1").arg(review)).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The access code goes in the request's path percent-encoded; an error page
// that names the path shows neither the code nor its encoded form.
TEST_P(InsuranceWindows, AnErrorPageNamingThePathHidesTheCode)
{
    // The space and the slash make the encoded form differ from the stored code: "PIN 7/77"
    // becomes "PIN%207%2F77". An unencoded slash would also split the code into two path segments.
    ctx.secrets().Write(QStringLiteral("SovcomInsurancePin_1"), QStringLiteral("PIN 7/77"));
    claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("П-2"), QString(), 501);
    // Answers status requests only. Every other target gets no answer from the handler.
    api.setHandler([](const test::FakeRequest& r) -> std::optional<test::FakeAnswer> {
        if (!r.target.contains("/status"))
            return std::nullopt;
        test::FakeAnswer a;
        a.status = 404;
        // The page repeats the requested path, and with it the encoded code, which is how the code
        // could reach the screen.
        a.body = "No route for " + r.target;
        return a;
    });

    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    ASSERT_NE(openWindow<TInsuranceListForm>(*desk), nullptr);
    ASSERT_FALSE(api.received().isEmpty());
    // Confirms that the encoded code was in the request, so the page really did contain what the
    // messages below must not show.
    ASSERT_TRUE(api.received().last().target.contains("PIN%207%2F77"));
    ASSERT_FALSE(messages->shown.isEmpty());
    // Without this flag the test would also pass if the page's text were never shown at all. At
    // least one message must quote the page, with the code taken out of it.
    bool named = false;
    for (const auto& m : messages->shown) {
        EXPECT_FALSE(m.html.contains(u"PIN%207%2F77")) << m.html.toStdString();
        EXPECT_FALSE(m.html.contains(u"PIN 7/77")) << m.html.toStdString();
        named = named || m.html.contains(u"No route for");
    }
    EXPECT_TRUE(named);
}

// A firm without an access code: the journal asks nothing with the code of
// the firm it showed before, whatever it lists afterwards.
TEST_P(InsuranceWindows, JournalOfAFirmWithoutCodeSendsNoOtherFirmsCode)
{
    db::Database& d = m_db->db();
    Query f(d, QStringLiteral("insert into Фирмы (Firm, Active) values ('ООО «Второй»', :A)"));
    f.bind(QStringLiteral("A"), d.dialect().GetBool(true)).exec();
    const int second = int(f.lastInsertId());
    // The cache is loaded again so that the journal's list of firms offers the second firm.
    LoadFirmList(d, ctx.session(), false, ctx.caches());
    // The helper stores claims for firm 1 only, so this one is moved to the second firm by the
    // update that follows.
    const int other = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("П-9"), QStringLiteral("10 RUB"), 777);
    Query(d, QStringLiteral("update Полисы set Firm_ID=:F where ID=:ID"))
        .bind(QStringLiteral("F"), second).bind(QStringLiteral("ID"), other).exec();
    // The policy is made available under the first firm's code. A request with the wrong code
    // would thus succeed quietly, and only the list of requests at the end can reveal it.
    api.serve(QStringLiteral("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=777"), "%PDF-1.4");

    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    TInsuranceListForm* j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_NE(j, nullptr);
    // Replaces the choice of a file with an empty name, so that no dialog can stop the test.
    j->AskPolicyFile = [](const QString&) { return QString(); };
    // The firm with a code is shown first, so there is a code the journal could carry over when
    // the second firm is chosen.
    j->CLT_Firm->setCurrentIndex(j->CLT_Firm->findText(QStringLiteral("ООО «Вектор»")));
    messages->shown.clear();
    j->CLT_Firm->setCurrentIndex(j->CLT_Firm->findText(QStringLiteral("ООО «Второй»")));
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Отсутствует ПИН клиента")});
    // A claim stored elsewhere, then the policy of what the journal lists.
    ctx.notices().post({QStringLiteral("Полисы"), other, Change::Kind::Changed});
    settle();
    // Tries the print and refresh buttons on every row listed, as both are ways to send a request
    // about a claim.
    for (int r = 0; r < j->Grid->rowCount(); ++r) {
        j->Grid->setCurrentCell(r, 1);
        j->PrintBtn->click();
        j->RefreshBtn->click();
    }
    // The claim's number is looked for and not the code, so a request about it fails the test
    // whatever code it was sent with.
    for (const QString& r : api.requests())
        EXPECT_FALSE(r.contains(u"claim_id=777")) << r.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A claim started in the journal has no order to take its dates from: its
// dates start at today, and so does a waybill date given back after
// "Без даты".
TEST_P(InsuranceWindows, NewClaimsDatesStartAtToday)
{
    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    TInsuranceListForm* j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_NE(j, nullptr);
    j->AddBtn->click();
    settle();
    TInsuranceEditForm* f = openWindow<TInsuranceEditForm>(*desk);
    ASSERT_NE(f, nullptr);
    const QDate today(2024, 3, 10);
    EXPECT_EQ(f->StartDate->date(), today);
    EXPECT_EQ(f->EndDate->date(), today);
    EXPECT_TRUE(f->StartDate->isEnabled());
    EXPECT_EQ(f->TransDocDate->date(), today);
    // Ticking and then clearing "Без даты" takes the date away and gives it back, which must yield
    // today's date and not some default of the field.
    f->NoWaybillDate->setChecked(true);
    f->NoWaybillDate->setChecked(false);
    EXPECT_EQ(f->WaybillDate->date(), today);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The settings window is reached through the journal. The code goes to the secret store and the
// flag to the constants table, both under the firm's key, and saving is separate from closing.
TEST_P(InsuranceWindows, SettingsStoreTheCodeAndListContracts)
{
    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    TInsuranceListForm* j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_NE(j, nullptr);
    // The signal is emitted directly, so the handler runs whatever the state of the button. A
    // click() does nothing on a disabled one.
    Q_EMIT j->SettingsBtn->clicked();
    settle();
    TInsuranceSettingsForm* s = openWindow<TInsuranceSettingsForm>(*desk);
    ASSERT_NE(s, nullptr);
    // Ticked because SetUp stored "1" for this firm. Saving it cleared must store "0".
    EXPECT_TRUE(s->AutoAccept->isChecked());
    EXPECT_TRUE(s->SovcombankPin->text().isEmpty()) << "the kept code is never shown";
    ASSERT_EQ(s->Actions->rowCount(), 2);
    // The insurer's "2024-01-01" is shown as day, month and year. The empty end date of the second
    // contract stays an empty cell.
    EXPECT_EQ(s->Actions->item(0, 4)->text(), u"01.01.2024");
    EXPECT_EQ(s->Actions->item(1, 5)->text(), u"");

    s->Actions->setCurrentCell(0, 1);
    s->PropertiesBtn->click();
    EXPECT_EQ(messages->shown.last().title, u"Свойства договора № Г-7");
    // The text combines separate answers about the contract: the acceptance type comes from one
    // request, and the "Нет" from the answer "false" to is-blocked.
    EXPECT_TRUE(messages->last().contains(u"Автоматический"));
    EXPECT_TRUE(messages->last().contains(u"<b>Заблокирован по дебиторской задолженности</b>:  Нет"));

    s->SovcombankPin->setText(QStringLiteral("NEW-PIN"));
    s->AutoAccept->setChecked(false);
    s->SaveBtn->click();
    settle();
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("SovcomInsurancePin_1")), QString("NEW-PIN"));
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("SovcomInsuranceAutoAccept_1")), u"0");
    // The new code must not leave a copy in the constants, where the neighbouring flag is kept.
    EXPECT_TRUE(value(QStringLiteral("select count(*) from Константы where Значение='NEW-PIN'")) == u"0");
    EXPECT_TRUE(s->isVisible()) << "\"Записать\" keeps the window open";
    s->OKBtn->click();
    settle();
    EXPECT_EQ(openWindow<TInsuranceSettingsForm>(*desk), nullptr);
}

// Follows one claim through its whole life: filled from the order, refused while incomplete,
// stored as a draft, sent, confirmed, and opened again for viewing. Each stage uses the row left
// by the one before, so the steps cannot be rearranged.
TEST_P(InsuranceWindows, OrdersClaimIsCheckedStoredSentAndConfirmed)
{
    const int o = order();
    // Sending takes three requests, tied together by the insurer's ID: the POST returns 900, the
    // PUT confirms claim 900, and the status of 900 brings the premium that is stored.
    api.answer("POST", QStringLiteral("/cargo-service/cargo-claim/PIN-777/createClaim/"),
               {200, R"({"claimId":900,"claimNumber":"CL-900"})"});
    api.answer("PUT", QStringLiteral("/cargo-service/cargo-claim/PIN-777/insureClaim?claim_id=900"), {200, R"({"result":true})"});
    api.serve(QStringLiteral("/cargo-service/cargo-claim/PIN-777/status?claim_id=900"),
              R"({"statusName":"Подтверждена","claimNumber":"CL-900","riskResponseList":[{"insuranceSum":"2500",
                  "insuranceSumCurrency":"RUB","insurancePremium":"12.5","riskRate":"0.5","riskCurrencyType":"RUB",
                  "deductibleTypeId":"3"}]})");

    TInsuranceEditForm* f = SovComInsurance(*desk, o, true);
    ASSERT_NE(f, nullptr);
    settle();
    EXPECT_EQ(f->windowTitle(), u"Оформление страхования груза по заказу — 15");
    EXPECT_EQ(f->CargoName->text(), u"Станки");
    // The order's 250000 roubles equal 25000000 kopecks, the unit Money is built from here.
    EXPECT_EQ(f->CargoCost->value(), Money::fromKopecks(25000000));
    EXPECT_EQ(f->DeparturePoint->text(), u"Москва");
    EXPECT_FALSE(f->DeparturePoint->isEnabled());
    EXPECT_EQ(f->WaybillNumber->text(), u"заказ #15");
    // The claim takes the carrier's full name, not the short one "Перевозчик" that is stored
    // beside it.
    EXPECT_EQ(f->Forwarder->text(), u"ООО Перевозчик");
    ASSERT_EQ(f->Contract->count(), 2);
    // No contract is chosen in advance, which is why the first attempt to store stops at the
    // contract.
    EXPECT_EQ(f->Contract->currentIndex(), -1);

    // Nothing is stored while a check fails.
    f->OKBtn->click();
    EXPECT_EQ(messages->shown.last().html, u"Не выбран <b>договор</b>.");
    EXPECT_EQ(value(QStringLiteral("select count(*) from Полисы")), u"0");
    // A contract neither mixed nor by road is refused.
    f->Contract->setCurrentIndex(1);
    // The refused choice is undone, so the list returns to no selection instead of keeping a
    // contract that cannot be used.
    EXPECT_EQ(f->Contract->currentIndex(), -1);
    EXPECT_TRUE(messages->last().contains(u"недоступен"));
    // A pick in the list (here from the keyboard) hands the focus on to "Закрыть".
    f->Contract->setFocus();
    QTest::keyClick(f->Contract, Qt::Key_Down);
    ASSERT_EQ(f->Contract->currentIndex(), 0);
    // The focus moves only after the key press has been handled, so the test waits up to two
    // seconds for it. An immediate check could come too early.
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->CancelBtn->hasFocus(); }, 2000));
    // From here on the fields reflect the answers prepared for contract 101: the 110 per cent
    // option is allowed, and the product, the currency and the risks are filled in.
    EXPECT_TRUE(f->OneHundredTen->isEnabled());
    EXPECT_EQ(f->Product->currentText(), u"Грузы");
    EXPECT_EQ(f->Currency->currentText(), u"RUB");
    ASSERT_EQ(f->Risks->rowCount(), 2);
    EXPECT_EQ(f->Risks->item(0, 0)->checkState(), Qt::Checked);
    f->OKBtn->click();
    // The checks stop at the first failure and show one message. With the contract chosen, the
    // sender is the next thing missing.
    EXPECT_EQ(messages->shown.last().html, u"Не указан <b>грузоотправитель</b>.");
    f->CargoSender->setText(QStringLiteral("ООО Отправитель"));
    f->CargoReceiver->setText(QStringLiteral("АО Получатель"));
    // By sea only: no vehicle or driver asked for.
    f->KindAuto->setChecked(false);
    f->KindSea->setChecked(true);
    EXPECT_TRUE(f->ShipName->isEnabled());
    f->OKBtn->click();  // "Записать"
    const QString id = value(QStringLiteral("select ID from Полисы"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы")), u"Оформление");
    // Only one flag is set, because sea is the only kind of transport left ticked.
    EXPECT_EQ(value(QStringLiteral("select Mixed_Auto from Полисы")), u"00010");
    EXPECT_EQ(value(QStringLiteral("select ПозИнфо from Инфо")), u"ООО Отправитель") << "an empty party goes back into the order";

    f->SendBtn->click();
    settle();
    // Sending updates the draft stored a moment ago. A count of two would mean that it had added a
    // second claim for the order.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Полисы")), u"1");
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы")), u"Подтверждена");
    EXPECT_EQ(value(QStringLiteral("select ClaimID from Полисы")), u"900");
    EXPECT_EQ(value(QStringLiteral("select InsurancePremium from Полисы")), u"12.5 RUB");
    // The confirmed premium replaces the 7 that the order was stored with.
    EXPECT_EQ(value(QStringLiteral("select Insurance from Оплата")).toDouble(), 12.5);
    EXPECT_TRUE(messages->last().contains(u"<b>Анкета успешно отправлена</b>"));
    EXPECT_EQ(openWindow<TInsuranceEditForm>(*desk), nullptr) << "the form closes after a send";

    // Asked again, the order's confirmed claim opens read-only with its policy.
    messages->shown.clear();
    // The same call as at the start now finds a confirmed claim, and so it opens that claim for
    // viewing, after a message, instead of starting a new one.
    TInsuranceEditForm* v = SovComInsurance(*desk, o, true);
    ASSERT_NE(v, nullptr);
    settle();
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Страхование груза по заказу — 15")});
    EXPECT_EQ(v->windowTitle(), u"Просмотр страхования груза по заказу — 15");
    EXPECT_TRUE(v->ReadOnly());
    EXPECT_FALSE(v->SendBtn->isVisible());
    EXPECT_TRUE(v->PdfBtn->isVisible());
    EXPECT_EQ(v->Pages->currentWidget(), v->PolicyPage);
    EXPECT_EQ(v->PolicyNumber->text(), u"CL-900");
    // The answer gave a type of deductible but no amount, and the franchise field stays empty.
    EXPECT_EQ(v->PolicyFranchise->text(), u"");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// An order's loading address of several points may be longer than the
// field lets a user type: the claim takes it whole, and storing a claim the
// insurer sent back for changes writes it back into the order whole.
TEST_P(InsuranceWindows, LongPointsOfTheOrderStayWhole)
{
    // The address makes a full round: from the order into the form, into the stored claim, back
    // into the form and finally back into the order. Cutting it at any of these points would lose
    // part of the order's own data.
    const int o = order();
    QString loading;
    for (int i = 1; i <= 12; ++i)
        loading += QStringLiteral("г. Москва, ул. Складская, д. %1, ворота №%1; ").arg(i);
    // Twelve points of 43 to 45 characters, less the final space, make 521 characters. The space
    // is removed so that the texts can be compared exactly.
    loading = loading.trimmed();
    // Guards the test itself: a shorter text would fit into the field and prove nothing.
    ASSERT_GT(loading.size(), 255);
    Query(m_db->db(), QStringLiteral("update Заказы set Загрузка=:L where ID=:ID"))
        .bind(QStringLiteral("L"), loading).bind(QStringLiteral("ID"), o).exec();

    TInsuranceEditForm* f = SovComInsurance(*desk, o, true);
    ASSERT_NE(f, nullptr);
    settle();
    EXPECT_EQ(f->DeparturePoint->text(), loading);
    f->Contract->setCurrentIndex(0);
    f->CargoSender->setText(QStringLiteral("ООО Отправитель"));
    f->CargoReceiver->setText(QStringLiteral("АО Получатель"));
    // Going by rail only avoids the check for a vehicle and a driver, which this order does not
    // have.
    f->KindAuto->setChecked(false);
    f->KindTrain->setChecked(true);
    f->OKBtn->click();  // "Записать"
    const QString id = value(QStringLiteral("select ID from Полисы"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select CargoDeparturePoint from Полисы")), loading);
    // The form is closed before the status is changed, so the next one has to read the claim from
    // the database.
    f->CancelBtn->click();
    settle();

    // Sent back for changes, opened and stored again.
    Query(m_db->db(), QStringLiteral("update Полисы set StatusName=:S")).bind(QStringLiteral("S"), kNeedsChanges).exec();
    TInsuranceEditForm* again = SovComInsurance(*desk, o, false);
    ASSERT_NE(again, nullptr);
    settle();
    // A claim sent back for changes can be edited, which is what makes writing to the order again
    // possible.
    ASSERT_FALSE(again->ReadOnly());
    EXPECT_EQ(again->DeparturePoint->text(), loading);
    again->Contract->setCurrentIndex(0);
    again->OKBtn->click();
    // The dangerous step: a field that had cut the text to its typing limit would now overwrite
    // the order with the shortened address.
    EXPECT_EQ(value(QStringLiteral("select Загрузка from Заказы where ID=%1").arg(o)), loading);
    EXPECT_EQ(value(QStringLiteral("select CargoDeparturePoint from Полисы")), loading);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The insurer took the claim but its confirmation could not be asked: the
// claim is under review at the insurer, so the form that stays open no
// longer sends it a second time.
// "PDF полис" of an order's claim makes a journal of its own only to fetch
// the policy: closing it again leaves the claims the user is filling in
// from the real journal open, with what was typed.
TEST_P(InsuranceWindows, PolicyOfAnOrdersClaimLeavesOtherClaimsOpen)
{
    const int o = order();
    const int confirmed = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("П-5"), QStringLiteral("10 RUB"), 905);
    Query(m_db->db(), QStringLiteral("update Полисы set Order_ID=:O where ID=:ID"))
        .bind(QStringLiteral("O"), o).bind(QStringLiteral("ID"), confirmed).exec();
    // No policy document to save: nothing asks for a file.
    api.serve(QStringLiteral("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=905"), R"({"errorMessage":"нет"})");

    ASSERT_TRUE(desk->RunCommand(cmd::InsuranceListBtn));
    settle();
    // A QPointer turns null when its window is deleted. The test can therefore ask afterwards
    // whether the window survived, without touching freed memory.
    QPointer<TInsuranceListForm> j = openWindow<TInsuranceListForm>(*desk);
    ASSERT_FALSE(j.isNull());
    j->AddBtn->click();
    settle();
    QPointer<TInsuranceEditForm> draft;
    // The base name tells the claim started from the journal apart from one opened for an order,
    // as both are windows of the same class.
    for (TChildForm* w : desk->Host().ChildWindows())
        if (auto* f = qobject_cast<TInsuranceEditForm*>(w); f && f->BaseName() == u"InsuranceEditForm")
            draft = f;
    ASSERT_FALSE(draft.isNull());
    // The text is typed but not stored, so it would be lost if the window were closed.
    draft->CargoName->setText(QStringLiteral("Станки"));

    TInsuranceEditForm* v = SovComInsurance(*desk, o, false);
    ASSERT_NE(v, nullptr);
    settle();
    ASSERT_TRUE(v->PdfBtn->isVisible());
    messages->shown.clear();
    v->PdfBtn->click();
    settle();
    // The insurer answers with an error instead of a document. One message therefore marks the end
    // of the attempt, and no file name is asked for.
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка запроса")});
    EXPECT_TRUE(api.requests().contains(QStringLiteral("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=905")));
    ASSERT_FALSE(draft.isNull()) << "the claim being filled in was closed";
    EXPECT_EQ(draft->CargoName->text(), u"Станки");
    EXPECT_FALSE(j.isNull());
    // Counts hidden journals too, unlike openWindow, so a helper journal that was merely hidden
    // would also be noticed.
    int journals = 0;
    for (TChildForm* w : desk->Host().ChildWindows())
        journals += qobject_cast<TInsuranceListForm*>(w) ? 1 : 0;
    EXPECT_EQ(journals, 1) << "the policy's own journal is closed again";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The claim is created at the insurer but the confirming request fails. The insurer's ID has to be
// kept and the form locked, because another POST would create a second claim there.
TEST_P(InsuranceWindows, ClaimAcceptedButNotConfirmedIsNotSentAgain)
{
    const int o = order();
    api.answer("POST", QStringLiteral("/cargo-service/cargo-claim/PIN-777/createClaim/"),
               {200, R"({"claimId":901,"claimNumber":"CL-901"})"});
    // Creation succeeds with ID 901 and only the confirmation fails with 503, which leaves the
    // claim half way between a draft and a policy.
    api.answer("PUT", QStringLiteral("/cargo-service/cargo-claim/PIN-777/insureClaim?claim_id=901"),
               {503, "Service Unavailable"});
    TInsuranceEditForm* f = SovComInsurance(*desk, o, true);
    ASSERT_NE(f, nullptr);
    settle();
    f->Contract->setCurrentIndex(0);
    f->CargoSender->setText(QStringLiteral("ООО Отправитель"));
    f->CargoReceiver->setText(QStringLiteral("АО Получатель"));
    f->KindAuto->setChecked(false);
    f->KindTrain->setChecked(true);
    messages->shown.clear();
    f->SendBtn->click();
    settle();
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка запроса")});
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы")), u"На рассмотрении");
    EXPECT_EQ(value(QStringLiteral("select ClaimID from Полисы")), u"901");
    // The same window is expected, not merely one of the same type, so closing it and opening
    // another would fail here.
    ASSERT_EQ(openWindow<TInsuranceEditForm>(*desk), f) << "the form stays open";
    EXPECT_EQ(f->Status->text(), u"На рассмотрении");
    EXPECT_TRUE(f->ReadOnly());
    EXPECT_FALSE(f->SendBtn->isVisible());
    EXPECT_FALSE(f->OKBtn->isVisible());
    // Both buttons are hidden by now, so their handler is called directly with each of its
    // arguments. The protection must lie in the handler and not only in the hidden buttons.
    f->OKBtnClick(true);
    f->OKBtnClick(false);
    // Only creation uses POST, so one such request means the claim was sent once.
    int posts = 0;
    for (const test::FakeRequest& r : api.received())
        posts += r.method == "POST";
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(value(QStringLiteral("select ClaimID from Полисы")), u"901");
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы")), u"На рассмотрении");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// An order of a firm the list does not offer (no longer active) is not
// insured under another firm: no insuring firm is chosen, so nothing is
// asked with another firm's code until the user chooses one.
TEST_P(InsuranceWindows, OrderOfAFirmNotListedIsNotInsuredByAnother)
{
    db::Database& d = m_db->db();
    Query f(d, QStringLiteral("insert into Фирмы (Firm, Active) values ('ООО «Закрытая»', :A)"));
    f.bind(QStringLiteral("A"), d.dialect().GetBool(false)).exec();
    const int closed = int(f.lastInsertId());
    const int o = order();
    Query(d, QStringLiteral("update Заказы set Фирма_ID=:F where ID=:ID"))
        .bind(QStringLiteral("F"), closed).bind(QStringLiteral("ID"), o).exec();
    // Drops the requests made while the desk was starting, so that the empty list below speaks for
    // the claim form alone.
    api.clearRequests();
    messages->shown.clear();

    TInsuranceEditForm* w = SovComInsurance(*desk, o, true);
    ASSERT_NE(w, nullptr);
    settle();
    EXPECT_NE(w->Firm->currentText(), u"ООО «Вектор»");
    // Contracts are requested with a firm's code. With no firm chosen there is no code, hence no
    // request, an empty list and the single message about the missing code.
    EXPECT_EQ(w->Contract->count(), 0);
    EXPECT_TRUE(api.requests().isEmpty()) << api.requests().join(u' ').toStdString();
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Отсутствует ПИН клиента")});
    // Chosen by the user, the firm's contracts come.
    w->Firm->setCurrentIndex(w->Firm->findText(QStringLiteral("ООО «Вектор»")));
    EXPECT_EQ(w->Contract->count(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Here the insurer never acknowledges the claim, so nothing is known to exist on its side. The
// claim stays a draft without an insurer's ID and can be sent again, in contrast to the claim that
// was accepted but not confirmed.
TEST_P(InsuranceWindows, FailedSendKeepsTheDraftAndTheFormOpen)
{
    const int o = order();
    api.answer("POST", QStringLiteral("/cargo-service/cargo-claim/PIN-777/createClaim/"),
               {200, {}, {}, test::FakeAnswer::Mode::Silent});
    TInsuranceEditForm* f = SovComInsurance(*desk, o, true);
    ASSERT_NE(f, nullptr);
    settle();
    f->Contract->setCurrentIndex(0);
    f->CargoSender->setText(QStringLiteral("ООО Отправитель"));
    f->CargoReceiver->setText(QStringLiteral("АО Получатель"));
    f->KindAuto->setChecked(false);
    f->KindTrain->setChecked(true);
    messages->shown.clear();
    f->SendBtn->click();
    settle();
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка заполнения")});
    EXPECT_EQ(value(QStringLiteral("select StatusName from Полисы")), u"Оформление");
    // No ID was received, so the column stays empty. The status read just before shows that the
    // row itself exists.
    EXPECT_EQ(value(QStringLiteral("select ClaimID from Полисы")), u"");
    EXPECT_EQ(openWindow<TInsuranceEditForm>(*desk), f);
    EXPECT_EQ(f->Status->text(), u"Оформление");
    // F1: the claim has no help page of its own, so the help opens at its start.
    ctx.env().Settings.serviceHost = QStringLiteral("https://help.kalvaro.test");
    // Cleared so that the one address expected next can only come from the F1 key.
    opener->opened.clear();
    QTest::keyClick(f->CargoSender, Qt::Key_F1);
    EXPECT_EQ(opener->opened, QStringList{QStringLiteral("https://help.kalvaro.test/help/")});
}

// The same call gives three results, depending on the order and its latest claim: a message when
// no order is chosen, a new claim after a rejected one, and the existing claim when it is a draft.
TEST_P(InsuranceWindows, TheOrdersLatestClaimDecidesWhatOpens)
{
    // No order chosen: told.
    ASSERT_TRUE(desk->RunCommand(cmd::SovcombankBtn));
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Страхование груза по заказу")});
    EXPECT_EQ(messages->last(), u"Не выбран заказ.");

    const int o = order();
    const int rejected = claim(kRejected, QDate(2024, 3, 9), QString(), QString(), 0);
    Query(m_db->db(), QStringLiteral("update Полисы set Order_ID=:O where ID=:ID"))
        .bind(QStringLiteral("O"), o).bind(QStringLiteral("ID"), rejected).exec();
    messages->shown.clear();
    TInsuranceEditForm* fresh = SovComInsurance(*desk, o, true);
    ASSERT_NE(fresh, nullptr);
    settle();
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(fresh->windowTitle(), u"Оформление страхования груза по заказу — 15");
    // An ID of 0 marks a claim not yet stored, so the rejected one was not opened again.
    EXPECT_EQ(fresh->ID, 0);
    // Closed before the next call, so that the window it returns is built from the new draft.
    fresh->CloseWindow();
    settle();

    // Both later in date and higher in ID than the rejected claim, so it is the latest by either
    // measure.
    const int draft = claim(kDrafting, QDate(2024, 3, 10), QString(), QString(), 0);
    Query(m_db->db(), QStringLiteral("update Полисы set Order_ID=:O where ID=:ID"))
        .bind(QStringLiteral("O"), o).bind(QStringLiteral("ID"), draft).exec();
    TInsuranceEditForm* view = SovComInsurance(*desk, o, true);
    ASSERT_NE(view, nullptr);
    settle();
    EXPECT_TRUE(messages->last().contains(u"Текущий статус анкеты — <b>Оформление</b>"));
    EXPECT_EQ(view->ID, draft);
    EXPECT_FALSE(view->ReadOnly()) << "a draft stays editable";
    // Asks whether the button would be visible inside the form, which does not depend on the form
    // itself being on the screen.
    EXPECT_TRUE(view->SendBtn->isVisibleTo(view));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

namespace {

// The colour a field shows where no text is drawn (its top edge inside the
// border).
QColor ground(QWidget* w)
{
    // The picture is taken from the widget itself, so other windows lying over it do not matter.
    // The point is in the middle of the width and four pixels down, between the border and the
    // text.
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, 4);
}

// Each channel may differ by 2, which absorbs small rounding in drawing. For a wanted blue of 230,
// for example, 228 passes and 227 does not.
bool near(const QColor& got, const QColor& want)
{
    return std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2
           && std::abs(got.blue() - want.blue()) <= 2;
}

// Picks the row of the picker whose text holds the text, with "Выбрать".
bool pick(TFleetPickerForm* picker, const QString& text)
{
    // Goes through the cells row by row and takes the first that contains the text. False means
    // that no row matched and nothing was clicked.
    QTableWidget* g = picker->List->Grid;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->item(r, c) && g->item(r, c)->text().contains(text)) {
                g->setCurrentCell(r, c);
                picker->SelectBtn->click();
                // Returns at once after the click, since choosing closes the picker and its grid
                // must not be read any further.
                return true;
            }
    return false;
}

}  // namespace

// Covers the way from the fleet's records into the claim's two lists, editing in place, the look
// of the fields, and the closing of pickers together with their claim. The vehicle and the driver
// are stored before the form opens but are not linked to the order.
TEST_P(InsuranceWindows, VehiclesAndDriversComeFromTheFleetsPickers)
{
    const int o = order();
    db::Database& d = m_db->db();
    Query car(d, QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('ГАЗель', 'а 123-вс 77', :A)"));
    car.bind(QStringLiteral("A"), d.dialect().GetBool(true)).exec();
    // The record is untidy on purpose: two spaces in the name, no patronymic, and a passport in
    // three lines with a gap in the number. The claim has to split it into separate cells.
    Query man(d, QStringLiteral("insert into Водители (Водитель, ДР, Паспорт, Активно, Block) values "
                                "('Иванов  Петр', :R, :P, :A, :B)"));
    man.bind(QStringLiteral("R"), QDateTime(QDate(1980, 5, 1), QTime(0, 0)))
        .bind(QStringLiteral("P"), QStringLiteral("45 06  123456\n01.02.2010\nОВД Тверского района"))
        .bind(QStringLiteral("A"), d.dialect().GetBool(true))
        .bind(QStringLiteral("B"), d.dialect().GetBool(false))
        .exec();

    TInsuranceEditForm* f = SovComInsurance(*desk, o, true);
    ASSERT_NE(f, nullptr);
    settle();
    ASSERT_EQ(f->Transport->rowCount(), 0) << "the order names no vehicle";
    f->Pages->setCurrentIndex(1);
    EXPECT_TRUE(f->Transport->isHidden()) << "an empty list is hidden";
    EXPECT_TRUE(f->Drivers->isHidden());

    // "Еще" → "Добавить" of the vehicles: the fleet's vehicle picker.
    auto* vehicles = f->findChild<QMenu*>(QStringLiteral("TransportMenu"));
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(vehicles->actions().value(0)->text(), u"Добавить");
    vehicles->actions().value(0)->trigger();
    settle();
    auto* vp = openWindow<TSelectTransportForm>(*desk);
    ASSERT_NE(vp, nullptr);
    // The picker's name is made from the tag of its claim, so pickers that belong to different
    // claims can be told apart.
    EXPECT_EQ(vp->objectName(), QStringLiteral("SelectClaimTransportForm%1").arg(f->Tag) + u'1');
    ASSERT_TRUE(pick(vp, QStringLiteral("ГАЗель")));
    settle();
    EXPECT_EQ(openWindow<TSelectTransportForm>(*desk), nullptr);
    ASSERT_EQ(f->Transport->rowCount(), 1);
    EXPECT_FALSE(f->Transport->isHidden());
    // The two lists are shown and hidden independently, so a vehicle alone does not bring up the
    // drivers.
    EXPECT_TRUE(f->Drivers->isHidden());
    EXPECT_EQ(f->Transport->item(0, 0)->text(), u"ГАЗель");
    EXPECT_EQ(f->Transport->item(0, 1)->text(), u"а123вс77") << "letters and digits only";

    auto* drivers = f->findChild<QMenu*>(QStringLiteral("DriversMenu"));
    ASSERT_NE(drivers, nullptr);
    drivers->actions().value(0)->trigger();
    settle();
    auto* dp = openWindow<TSelectDriverForm>(*desk);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->objectName(), QStringLiteral("SelectClaimDriverForm%1").arg(f->Tag) + u'1');
    ASSERT_TRUE(pick(dp, QStringLiteral("Иванов")));
    settle();
    ASSERT_EQ(f->Drivers->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < 8; ++c)
        cells << f->Drivers->item(0, c)->text();
    // The name gives two words and a "-" for the missing patronymic. From the passport, "45 06
    // 123456" becomes the series 4506 and the number 123456, its second line becomes the date of
    // issue and its third the issuing office.
    EXPECT_EQ(cells, (QStringList{"Иванов", "Петр", "-", "01.05.1980", "4506", "123456", "01.02.2010",
                                  "ОВД Тверского района"}));
    EXPECT_FALSE(f->Drivers->isHidden());

    // A double click edits the cell; the two dates are picked with the date
    // field, an empty date starting from today.
    f->Drivers->item(0, 6)->setText(QString());
    // Scrolls to the cell first, because the click is aimed at its place in the viewport and a
    // cell out of view would not be hit. A plain click precedes the double one, as with a real
    // mouse.
    const auto editCell = [f](int column) {
        const QModelIndex cell = f->Drivers->model()->index(0, column);
        f->Drivers->scrollTo(cell);
        const QPoint at = f->Drivers->visualRect(cell).center();
        QTest::mouseClick(f->Drivers->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->Drivers->viewport(), Qt::LeftButton, {}, at);
    };
    // Column 3 starts from the date it already holds. Column 6 was emptied above, so its editor
    // starts at 10 March 2024, the day of the fixed clock.
    for (const auto& [column, from, to] : {std::tuple{3, QDate(1980, 5, 1), QDate(1981, 6, 2)},
                                          std::tuple{6, QDate(2024, 3, 10), QDate(2010, 2, 1)}}) {
        editCell(column);
        auto* picker = f->Drivers->findChild<QDateEdit*>(QStringLiteral("DateCellEditor"));
        ASSERT_NE(picker, nullptr) << column;
        EXPECT_TRUE(picker->calendarPopup());
        EXPECT_EQ(picker->date(), from) << column;
        picker->setDate(to);
        QTest::keyClick(picker, Qt::Key_Return);
        // The closed editor is deleted later through the event queue. Without this step it could
        // still be found by the last check of the loop.
        settle();
        EXPECT_EQ(f->Drivers->item(0, column)->text(), to.toString(u"dd.MM.yyyy")) << column;
        EXPECT_EQ(f->Drivers->findChild<QDateEdit*>(QStringLiteral("DateCellEditor")), nullptr);
    }
    editCell(1);
    EXPECT_EQ(f->Drivers->findChild<QDateEdit*>(QStringLiteral("DateCellEditor")), nullptr) << "the name is plain text";
    // Looked for in the viewport, where the grid places the editor of a cell.
    auto* nameEditor = f->Drivers->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->setText(QStringLiteral("Пётр"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f->Drivers->item(0, 1)->text(), u"Пётр");

    // "Удалить" asks first.
    f->Drivers->setCurrentCell(0, 0);
    messages->answers << true;
    drivers->actions().value(1)->trigger();
    EXPECT_EQ(messages->shown.last().html, u"Вы действительно хотите <b>удалить водителя</b>?");
    EXPECT_EQ(f->Drivers->rowCount(), 0);
    EXPECT_TRUE(f->Drivers->isHidden()) << "the emptied list is hidden again";

    // With coloured accents (the default) the fields show their group's
    // ground over the window's style; a disabled one stays grey.
    EXPECT_TRUE(near(ground(f->CargoSender), QColor(255, 255, 230))) << ground(f->CargoSender).name().toStdString();
    EXPECT_TRUE(near(ground(f->CargoReceiver), QColor(255, 255, 191))) << ground(f->CargoReceiver).name().toStdString();
    EXPECT_FALSE(f->DeparturePoint->isEnabled());
    EXPECT_TRUE(near(ground(f->DeparturePoint), QColor(0xF4, 0xF4, 0xF4))) << ground(f->DeparturePoint).name().toStdString();
    f->Pages->setCurrentIndex(2);
    settle();
    EXPECT_TRUE(near(ground(f->ContainerNumber), QColor(242, 242, 242))) << ground(f->ContainerNumber).name().toStdString();
    QWidget* page = f->findChild<QWidget*>(QStringLiteral("OtherPageBody"));
    ASSERT_NE(page, nullptr);
    {
        // A point three pixels from the lower right corner shows the page's own ground, away from
        // the fields.
        const QImage shot = page->grab().toImage();
        EXPECT_TRUE(near(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(248, 248, 248)));
    }
    // The texts must fit at a small and at a large font. The layouts are settled after each change
    // of size, as the faults are measured on the final positions.
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(f), QStringList()) << points << " pt";
    }

    // Pickers still open close with the claim.
    vehicles->actions().value(0)->trigger();
    drivers->actions().value(0)->trigger();
    settle();
    ASSERT_NE(openWindow<TSelectTransportForm>(*desk), nullptr);
    ASSERT_NE(openWindow<TSelectDriverForm>(*desk), nullptr);
    // Closing the claim takes both pickers with it. One left open would hand its choice to a form
    // that no longer exists.
    f->CancelBtn->click();
    settle();
    EXPECT_EQ(openWindow<TInsuranceEditForm>(*desk), nullptr);
    EXPECT_EQ(openWindow<TSelectTransportForm>(*desk), nullptr);
    EXPECT_EQ(openWindow<TSelectDriverForm>(*desk), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
