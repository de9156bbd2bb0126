// The subcontractor's request of a stage: its numbering per firm and year,
// its placeholders (the stage's own points over the order's dates, the VAT
// note, the payment text), and the buttons of the stages page that show it
// ("Заявка Исп") or save and mail it ("Отправить @") through the number
// dialog.
#include "OrderTestSupport.h"
#include "documents/SubFirmRequest.h"
#include "documents/PDUnit.h"
#include "documents/SubWorkerRequest.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "documents/windows/SubWorkerOrderUnit.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "order/RoutePoints.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "platform/office/Converter.h"
#include "platform/office/WordDocument.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/AllRights.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "ui/LinkLabel.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString valueOf(const QList<QPair<QString, QString>>& v, const QString& key)
{
    for (const auto& [k, value] : v)
        if (k == key)
            return value;
    return QStringLiteral("<none>");
}

}  // namespace

class StageRequest : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().NDS = 20;
        // A stand-in for LibreOffice: every document becomes a small PDF.
        const QString script = tdb().dir().path() + QStringLiteral("/soffice");
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do\n"
                    "  if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi\n"
                    "  case \"$a\" in *.docx) b=$(basename \"$a\" .docx); printf '%%PDF-1.4 test' > \"$out/$b.pdf\";; esac\n"
                    "  prev=\"$a\"\ndone\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        ctx.setConverter(std::make_shared<office::Converter>(script));
        ctx.setOpener(opener);
        openWindowsContext();

        OrderRecord r = sample(1);
        r.OrderNumberShown = false;
        r.Expenses.clear();
        r.Files.clear();
        stored(r);
        order = r.ID;
        exec(QStringLiteral("update Заказы set Фирма_ID=1, ФирмаИсп_ID=1, OrderNum='' where ID=:ID"), {{QStringLiteral("ID"), order}});
        const int car = int(scalar(QStringLiteral("select max(ID) from Авто")));
        worker = int(scalar(QStringLiteral("select Исполнитель_ID from Авто where ID=:ID"), {{QStringLiteral("ID"), car}}));
        exec(QStringLiteral("update Исполнители set PayCond='-', ИспEMAIL='wrk@example.test' where ID=:ID"), {{QStringLiteral("ID"), worker}});
        db::Query s(ctx.db(), QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Авто_ID, Водитель_ID, Маршрут, Цель, ИспСум, "
                                             "SubPayType, ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID) "
                                             "values (:O, :W, :A, 0, 'Склад', 'Магазин', :S, 1, 0, 0, 0, 0)"));
        s.bind(QStringLiteral("O"), order).bind(QStringLiteral("W"), worker).bind(QStringLiteral("A"), car);
        s.bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1200000))).exec();
        stage = int(s.lastInsertId());
        // The stage's own loading point; its contact left empty.
        exec(QStringLiteral("insert into Маршруты (Заказ_ID, Суб_ID, Тип, Пункт, ДатаВремя, Организация, Реквизиты, Контакт, Телефон) "
                            "values (:O, :S, 1, 1, '05.03.2023  08:30', 'Склад №1', 'ул. Складская, 1', '', '')"),
             {{QStringLiteral("O"), order}, {QStringLiteral("S"), stage}});
    }
    void TearDown() override
    {
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    void openDesk()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindOrderCommands(*desk);
        BindDocumentsCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settle();
    }
    OrderStagesPage* stagesOf(TOrderForm* w)
    {
        OrderStagesPage* page = w->StagesPageUnit;
        w->Pager->setCurrentWidget(page->page());
        settle();
        page->SubWorkerList->setCurrentCell(0, 1);
        return page;
    }

    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
    int order = 0, worker = 0, stage = 0;
};
KV_INSTANTIATE_DB_TEST(StageRequest);

TEST(StageRequestTexts, PlainAmountsAndPassports)
{
    const QList<QPair<Money, QString>> amounts = {{Money::fromKopecks(1200000), QStringLiteral("12000")},
                                                  {Money::fromKopecks(183051), QStringLiteral("1830,51")},
                                                  {Money::fromKopecks(200050), QStringLiteral("2000,5")},
                                                  {Money::fromKopecks(5), QStringLiteral("0,05")},
                                                  {Money::fromKopecks(-150), QStringLiteral("-1,5")},
                                                  {Money(), QStringLiteral("0")}};
    for (const auto& [value, text] : amounts)
        EXPECT_EQ(PlainAmount(value), text) << value.kopecks();
    EXPECT_EQ(PassportLine(QStringLiteral("45 06  123456\n01.02.2010\nОВД Района\n770-001")),
              QStringLiteral("45 06 123456, выдан ОВД Района, 01.02.2010, код подразделения 770-001"));
    EXPECT_EQ(PassportLine(QStringLiteral("\n\n\n770-001")), QString());
    EXPECT_EQ(PassportLine(QStringLiteral("45 06 123456")), QStringLiteral("45 06 123456"));
}

// The numbers run per firm and calendar year of the orders' start.
TEST_P(StageRequest, NextNumberPerFirmAndYear)
{
    EXPECT_EQ(NextSubRequestNumber(ctx, 1, 2024), 1);
    exec(QStringLiteral("update Заказы set НомерЗаявки_Исп=7 where ID=:ID"), {{QStringLiteral("ID"), order}});
    EXPECT_EQ(NextSubRequestNumber(ctx, 1, 2024), 8);
    EXPECT_EQ(NextSubRequestNumber(ctx, 1, 2023), 1);
    EXPECT_EQ(NextSubRequestNumber(ctx, 2, 2024), 1);
}

TEST_P(StageRequest, Placeholders)
{
    SubRequest r{.orderId = order, .stageId = stage, .rowNum = 2, .number = order};
    SubRequestHeads h = ReadSubRequestHeads(ctx, order, stage);
    EXPECT_EQ(h.workerId, worker);
    EXPECT_EQ(h.firmId, 1);
    QList<QPair<QString, QString>> v = SubRequestPlaceholders(ctx, r, h, false);
    EXPECT_EQ(valueOf(v, QStringLiteral("$НОМЕР$")), QStringLiteral("№ %1/3").arg(order));
    // The stage's point wins over the order's start; its empty contact stays empty.
    EXPECT_EQ(valueOf(v, QStringLiteral("$ДАТА_ПОГРУЗКИ$")), QStringLiteral("05.03.2023"));
    EXPECT_EQ(valueOf(v, QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$")), QStringLiteral("08:30"));
    EXPECT_EQ(valueOf(v, QStringLiteral("$ПОГРУЗКА_ЛИЦО$")), QString());
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).startsWith(QStringLiteral("12000 (")));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).endsWith(QStringLiteral("), в т.ч. НДС 2000")));
    EXPECT_EQ(valueOf(v, QStringLiteral("$РАСЧЕТ$")), QStringLiteral("Безналичный расчет"));
    EXPECT_EQ(valueOf(v, QStringLiteral("$ТИП$")), QString(QChar(0x2014)));
    // 1002,03 x 20 / 120 = 167,005: to the even kopeck, as every document.
    exec(QStringLiteral("update Привлечены set ИспСум=:S where ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(100203))}, {QStringLiteral("ID"), stage}});
    EXPECT_TRUE(valueOf(SubRequestPlaceholders(ctx, r, h, false), QStringLiteral("$СУММА$")).endsWith(QStringLiteral(", в т.ч. НДС 167")));
    exec(QStringLiteral("update Привлечены set ИспСум=:S where ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1200000))}, {QStringLiteral("ID"), stage}});
    // An order number of its own, and a start before 2019 (VAT at 18%).
    exec(QStringLiteral("update Заказы set OrderNum='125', НачалоЗаказа=:D where ID=:ID"),
         {{QStringLiteral("ID"), order}, {QStringLiteral("D"), QDateTime(QDate(2018, 6, 1), QTime(9, 0))}});
    h = ReadSubRequestHeads(ctx, order, stage);
    v = SubRequestPlaceholders(ctx, r, h, false);
    EXPECT_EQ(valueOf(v, QStringLiteral("$НОМЕР$")), QStringLiteral("№ 125/3"));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).endsWith(QStringLiteral(", в т.ч. НДС 1830,51")));
    EXPECT_EQ(SubRequestFileNumber(r, h, false), QStringLiteral("125"));
    // Under number control: "Без номера" leaves the number out and the file
    // is named by the order.
    r.number = -1;
    v = SubRequestPlaceholders(ctx, r, h, true);
    EXPECT_EQ(valueOf(v, QStringLiteral("$НОМЕР$")), QString());
    EXPECT_EQ(SubRequestFileNumber(r, h, true), QString::number(order));
    // The filled blank keeps no placeholder it knows.
    const office::WordDocument doc = FilledSubRequest(ctx, r, h, true);
    const QString text = doc.text();
    EXPECT_TRUE(text.contains(QStringLiteral("05.03.2023 08:30"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$НОМЕР$"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$СУММА$"))) << text.toStdString();
}

// The vehicle's trailer is the one it pulls now: a trailer deleted after it
// was attached keeps the vehicle's key but is no longer named.
TEST_P(StageRequest, TheVehicleNamedWithTheTrailerItPullsNow)
{
    const int car = int(scalar(QStringLiteral("select Авто_ID from Привлечены where ID=:ID"), {{QStringLiteral("ID"), stage}}));
    exec(QStringLiteral("update Прицепы set Auto_ID=-1 where Auto_ID=:A"), {{QStringLiteral("A"), car}});
    const auto trailer = [&](const char* make, bool active) {
        exec(QStringLiteral("insert into Прицепы (Auto_ID, ПрицепМарка, ПрицепНомер, Активно) values (:A, :M, 'АА 1234 77', :On)"),
             {{QStringLiteral("A"), car}, {QStringLiteral("M"), QString::fromUtf8(make)},
              {QStringLiteral("On"), ctx.db().dialect().GetBool(active)}});
    };
    trailer("Schmitz старый", false);
    trailer("Krone", true);
    const SubRequest r{.orderId = order, .stageId = stage, .rowNum = 2, .number = order};
    const QList<QPair<QString, QString>> v = SubRequestPlaceholders(ctx, r, ReadSubRequestHeads(ctx, order, stage), false);
    for (const char* key : {"$ТРАНСПОРТ$", "$НОМЕР_ТС$"}) {
        const QString vehicle = valueOf(v, QString::fromUtf8(key));
        EXPECT_TRUE(vehicle.endsWith(QStringLiteral(", п/п Krone АА 1234 77"))) << key << ": " << vehicle.toStdString();
    }
}

// A stage sum that has no words (below zero) stops the request with a
// message: the words of zero never stand beside another sum.
TEST_P(StageRequest, ASumWithoutWordsStopsTheRequest)
{
    const SubRequest r{.orderId = order, .stageId = stage, .number = order};
    const SubRequestHeads h = ReadSubRequestHeads(ctx, order, stage);
    exec(QStringLiteral("update Привлечены set ИспСум=:S where ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(-150000))}, {QStringLiteral("ID"), stage}});
    EXPECT_THROW(SubRequestPlaceholders(ctx, r, h, false), DocumentError);
}

// A stage without a loading or an unloading point of its own: the shipped
// blank keeps none of the points' placeholders, whatever information
// positions the database defines.
TEST_P(StageRequest, NoPointPlaceholderLeftWithoutThePoints)
{
    exec(QStringLiteral("delete from ИнфоПозиции where ИнфоКод in ('$ГО$', '$ГП$', '$ГО_АДРЕС$', '$ГП_АДРЕС$')"));
    const SubRequest r{.orderId = order, .stageId = stage, .number = order};
    const SubRequestHeads h = ReadSubRequestHeads(ctx, order, stage);
    const QRegularExpression left(QStringLiteral("\\$(ГО|ГП)(_АДРЕС)?\\$"));
    // The loading point of the stage, no unloading point.
    QString text = FilledSubRequest(ctx, r, h, false).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Склад №1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ул. Складская, 1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(left)) << text.toStdString();
    // No point at all.
    exec(QStringLiteral("delete from Маршруты where Суб_ID=:S"), {{QStringLiteral("S"), stage}});
    text = FilledSubRequest(ctx, r, h, false).text();
    EXPECT_FALSE(text.contains(left)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Склад №1")));
}

// The stage's point as its window writes it, a time from and a time to:
// one time when both are the same, the span otherwise.
TEST_P(StageRequest, PointTimeAsTheStageWindowWritesIt)
{
    const SubRequest r{.orderId = order, .stageId = stage, .number = order};
    const SubRequestHeads h = ReadSubRequestHeads(ctx, order, stage);
    const QDate day(2023, 3, 5);
    const struct {
        QTime from, to;
        QString shown;
    } cases[] = {{QTime(8, 30), QTime(8, 30), QStringLiteral("08:30")},
                 {QTime(8, 30), QTime(10, 0), QStringLiteral("08:30 — 10:00")}};
    for (const auto& c : cases) {
        exec(QStringLiteral("update Маршруты set ДатаВремя=:D where Суб_ID=:S and Тип=1"),
             {{QStringLiteral("D"), RouteDateTimeText(day, c.from, c.to)}, {QStringLiteral("S"), stage}});
        const QList<QPair<QString, QString>> v = SubRequestPlaceholders(ctx, r, h, false);
        EXPECT_EQ(valueOf(v, QStringLiteral("$ДАТА_ПОГРУЗКИ$")), QStringLiteral("05.03.2023"));
        EXPECT_EQ(valueOf(v, QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$")), c.shown);
    }
}

// "Заявка Исп" without number control: the request shown, the order's ID
// stored as its number, the log line written.
TEST_P(StageRequest, ShownFromTheStagesPage)
{
    ctx.options().system.EnableOrderNumberControl = false;
    openDesk();
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = stagesOf(w);
    ASSERT_TRUE(page->PrintWorkerOrderBtn->isVisibleTo(w));
    ASSERT_TRUE(page->SignWorkerOrderBtn->isVisibleTo(w));
    // No mailer in this program: "Отправить @" is hidden.
    EXPECT_FALSE(page->SendWorkerOrderBtn->isVisibleTo(w));
    QTest::mouseClick(page->PrintWorkerOrderBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.lastText().toStdString();
    // The shown request comes to the front.
    EXPECT_EQ(opener->activated, 1);
    const office::WordDocument doc = office::WordDocument::open(opener->opened[0]);
    EXPECT_TRUE(doc.text().contains(QStringLiteral("№ %1/1").arg(order))) << doc.text().toStdString();
    EXPECT_FALSE(doc.text().contains(QStringLiteral("М.П.")));
    EXPECT_EQ(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}}), order);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"),
                     {{QStringLiteral("A"), QStringLiteral("Формирование заявки субподрядчику № %1").arg(order)}}),
              1);
    // "Уже подписанная" takes the blank with the stamp.
    QTest::mouseClick(page->SignWorkerOrderBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_TRUE(office::WordDocument::open(opener->opened[1]).text().contains(QStringLiteral("М.П.")));
    w->CloseWindow();
    settle();

    // Without the right to the performer's requests the buttons are hidden.
    ctx.rights().ACCESS_ORDER_PRINT_WRK = false;
    w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StagesPageUnit->page());
    settle();
    EXPECT_FALSE(w->StagesPageUnit->PrintWorkerOrderBtn->isVisibleTo(w));
    EXPECT_FALSE(w->StagesPageUnit->SignWorkerOrderBtn->isVisibleTo(w));
    w->CloseWindow();
    settle();
}

// The request with the stamp and signature ("Уже подписанная") needs the
// right to signed requests, and "Отправить @" the right to mail requests,
// as on the ribbon: without them the buttons are hidden and make nothing.
TEST_P(StageRequest, SignedAndMailedRequestsNeedTheirRights)
{
    ctx.options().system.EnableOrderNumberControl = false;
    openDesk();
    QList<RequestMail> mails;
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    ctx.rights().ACCESS_ORDER_SIGNED = false;
    ctx.rights().ACCESS_ORDER_SEND = false;
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = stagesOf(w);
    const qlonglong numbered = scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}});
    EXPECT_TRUE(page->PrintWorkerOrderBtn->isVisibleTo(w));
    EXPECT_FALSE(page->SignWorkerOrderBtn->isVisibleTo(w));
    EXPECT_FALSE(page->SendWorkerOrderBtn->isVisibleTo(w));
    page->SignWorkerOrderBtnClick();
    page->SendWorkerOrderBtnClick();
    settle();
    EXPECT_EQ(opener->opened.size(), 0);
    EXPECT_EQ(mails.size(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}}), numbered);
    // The plain request stays the user's.
    QTest::mouseClick(page->PrintWorkerOrderBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_FALSE(office::WordDocument::open(opener->opened[0]).text().contains(QStringLiteral("М.П.")));
    w->CloseWindow();
    settle();

    // With the rights both are offered again.
    ctx.rights().ACCESS_ORDER_SIGNED = true;
    ctx.rights().ACCESS_ORDER_SEND = true;
    w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    page = stagesOf(w);
    EXPECT_TRUE(page->SignWorkerOrderBtn->isVisibleTo(w));
    EXPECT_TRUE(page->SendWorkerOrderBtn->isVisibleTo(w));
    w->CloseWindow();
    settle();
}

// "Отправить @" under number control: the dialog offers the firm's next
// number; confirmed, the number is stored and the PDF handed to the mailer;
// cancelled, nothing changes.
TEST_P(StageRequest, SentThroughTheNumberDialog)
{
    ctx.options().system.EnableOrderNumberControl = true;
    openDesk();
    QList<RequestMail> mails;
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = stagesOf(w);
    ASSERT_TRUE(page->SendWorkerOrderBtn->isVisibleTo(w));
    QStringList offered;
    bool confirm = true;
    test::ModalAnswerer answerer([&](QDialog* d) {
        auto* c = qobject_cast<TPrintOrderConfirmForm*>(d);
        if (!c) {
            d->reject();
            return;
        }
        offered << c->OKBtn->text() + u' ' + (c->WithoutNumber->isChecked() ? QStringLiteral("-") : c->OrderNum->text());
        (confirm ? c->OKBtn : c->CancelBtn)->click();
    });
    QTest::mouseClick(page->SendWorkerOrderBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Сформировать 1")});
    ASSERT_EQ(mails.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(mails[0].workerId, worker);
    EXPECT_EQ(mails[0].fileNumber, QStringLiteral("1"));
    EXPECT_EQ(QFileInfo(mails[0].file).fileName(), QStringLiteral("Заявка 1.pdf"));
    EXPECT_TRUE(QFileInfo(mails[0].file).absolutePath().endsWith(QStringLiteral("/Заявки_Исп")));
    EXPECT_EQ(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}}), 1);
    EXPECT_EQ(opener->activated, 0) << "a request sent shows nothing";

    // Again: "Продолжить" with the stored number; cancelled, nothing changes.
    confirm = false;
    QTest::mouseClick(page->SendWorkerOrderBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(offered.value(1), QStringLiteral("Продолжить 1"));
    EXPECT_EQ(mails.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}}), 1);
    w->CloseWindow();
    settle();
}

// "Отправить @" through the composer: the subcontractor's request is mailed
// for the order, but the order's own performer request is not marked as
// sent by it (the journal's sent state speaks of that request only).
TEST_P(StageRequest, MailedWithoutMarkingThePerformersRequestSent)
{
    ctx.options().system.EnableOrderNumberControl = false;
    openDesk();
    BindMessagingCommands(*desk);
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = stagesOf(w);
    ASSERT_TRUE(page->SendWorkerOrderBtn->isVisibleTo(w));
    QStringList composed;
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* m = qobject_cast<TOrderToWordForm*>(d)) {
            composed << QStringLiteral("%1|%2|%3").arg(m->Order_ID).arg(m->SendType).arg(m->SendInfo);
            m->CancelBtn->click();
        } else {
            d->reject();
        }
    });
    QTest::mouseClick(page->SendWorkerOrderBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(composed.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(composed[0], QStringLiteral("%1|0|Заявка Исп № %1").arg(order));
    w->CloseWindow();
    settle();
}

// No PDF can be made (the converter writes nothing): the request goes to
// the mailer as the Word document itself, under the same name.
TEST_P(StageRequest, SentAsTheDocumentWhenNoPdfIsMade)
{
    const QString script = tdb().dir().path() + QStringLiteral("/soffice-none");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    ctx.setConverter(std::make_shared<office::Converter>(script));
    ctx.options().system.EnableOrderNumberControl = true;
    openDesk();
    QList<RequestMail> mails;
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = stagesOf(w);
    test::ModalAnswerer answerer([](QDialog* d) {
        if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d))
            c->OKBtn->click();
        else
            d->reject();
    });
    QTest::mouseClick(page->SendWorkerOrderBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(mails.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(QFileInfo(mails[0].file).fileName(), QStringLiteral("Заявка 1.docx"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(mails[0].file).absolutePath() + QStringLiteral("/Заявка 1.pdf")));
    EXPECT_TRUE(office::WordDocument::open(mails[0].file).text().contains(QStringLiteral("№ 1")));
    EXPECT_EQ(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), order}}), 1);
    w->CloseWindow();
    settle();
}

// "Печатная заявка" of the panel "ФИРМЕ": the request of the order's firm to
// the performing firm for the sum between them, shown, with both firms'
// requisites and the route as a list; the audit line names the order.
TEST_P(StageRequest, SubFirmRequestFromThePaymentPage)
{
    db::Query p(ctx.db(), QStringLiteral("insert into Фирмы (Firm, FirmFullName, INNKPP, Address, Active, WithoutNDS) "
                                         "values ('ООО «Полюс»', 'Общество «Полюс»', '5001234567/500101001', 'г. Подольск', :A, :N)"));
    p.bind(QStringLiteral("A"), ctx.db().dialect().GetBool(true)).bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
    const int polus = int(p.lastInsertId());
    exec(QStringLiteral("update Фирмы set WithoutNDS=:N where ID=1"), {{QStringLiteral("N"), ctx.db().dialect().GetBool(false)}});
    exec(QStringLiteral("update Заказы set ФирмаИсп_ID=:P, Загрузка='Москва; Тверь' where ID=:ID"),
         {{QStringLiteral("P"), polus}, {QStringLiteral("ID"), order}});
    exec(QStringLiteral("update Оплата set SubSum=:S where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(600000))}, {QStringLiteral("ID"), order}});
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());

    const QList<QPair<QString, QString>> v = SubFirmPlaceholders(ctx, order);
    EXPECT_EQ(valueOf(v, QStringLiteral("$НОМЕР$")), QStringLiteral("№ %1").arg(order));
    EXPECT_EQ(valueOf(v, QStringLiteral("$ПОГРУЗКА$")), QStringLiteral("Москва\nТверь"));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).startsWith(QStringLiteral("6000 (")));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).endsWith(QStringLiteral(", в т.ч. НДС 1000")));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$ТК_РЕКВИЗИТЫ$")).startsWith(QStringLiteral("Общество «Полюс»")));

    openDesk();
    TOrderForm* w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    settle();
    ASSERT_TRUE(w->SubFirmPrintOrderFastBtn->isVisibleTo(w));
    QTest::mouseClick(w->SubFirmPrintOrderFastBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.lastText().toStdString();
    // The shown request comes to the front.
    EXPECT_EQ(opener->activated, 1);
    const QString text = office::WordDocument::open(opener->opened[0]).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Общество «Полюс»"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тверь"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$СУММА$")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"),
                     {{QStringLiteral("A"), QStringLiteral("Формирование заявки фирме № %1").arg(order)}}),
              1);
    w->CloseWindow();
    settle();
}
