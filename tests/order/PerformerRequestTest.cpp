// The performer's order request: the request texts (money, route, tariff,
// time, ownership, dimensions), its placeholders over an order of the
// samples checked against the database's own rows, the numbering per firm
// and year, the route table of 1, 2 and 12 points, and the journal's
// "Заявка Исп-телю" / "Заявка Исп @" over two chosen orders, read back.
#include "OrderTestSupport.h"
#include "documents/ClientRequest.h"
#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "documents/QueuedRequests.h"
#include "documents/RequestTexts.h"
#include "documents/SubWorkerRequest.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderCommands.h"
#include "platform/ini/IniFile.h"
#include "platform/office/Converter.h"
#include "platform/office/WordDocument.h"
#include "shell/DocumentOutput.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/AllRights.h"
#include "support/Contender.h"
#include "support/ModalAnswerer.h"
#include "support/OfficeTools.h"
#include "support/PaperCheck.h"
#include "support/RecordingOpener.h"
#include "ui/Ribbon.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Runs three rounds because a delivered deletion or event can post further ones, which the next
// round picks up. Deferred deletions are sent by type, since processEvents() leaves them waiting
// when no event loop is running.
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

// Builds a route of n points: points(2, "Тверь") gives "Тверь 1, ул. Новая, 1; Тверь 2, ул. Новая,
// 2". The second arg() fills both "%2" marks. The blank after ";" matters, since a bare ";" does
// not separate points.
QString points(int n, const QString& town)
{
    QStringList p;
    for (int i = 1; i <= n; ++i)
        p << QStringLiteral("%1 %2, ул. Новая, %2").arg(town).arg(i);
    return p.join(QStringLiteral("; "));
}

}  // namespace

// ---- the texts ------------------------------------------------------------

TEST(RequestTexts, RouteOfOneTwoAndTwelvePoints)
{
    struct Case {
        int load, unload, rows;
    };
    // Each point takes three rows, so the count is 3 x (loading + unloading): 3 x (1 + 1) = 6, 3 x
    // (2 + 1) = 9, 3 x (12 + 12) = 72 and 3 x (12 + 1) = 39.
    for (const Case c : {Case{1, 1, 6}, Case{2, 1, 9}, Case{12, 12, 72}, Case{12, 1, 39}}) {
        const RouteSides r = RouteFromAddresses(points(c.load, QStringLiteral("Тверь")), points(c.unload, QStringLiteral("Клин")));
        const QList<RouteTableRow> rows = RouteTableRows(r);
        // Stops here on a wrong count, because the checks below index into the list.
        ASSERT_EQ(rows.size(), c.rows) << c.load << ' ' << c.unload;
        // Loading 1, unloading 1, loading 2...
        EXPECT_EQ(rows[0].label, QStringLiteral("Место загрузки:"));
        EXPECT_TRUE(rows[0].bold);
        EXPECT_EQ(rows[0].value, QStringLiteral("Тверь 1, ул. Новая, 1"));
        // With three rows a point, rows 0 to 2 are loading 1, rows 3 to 5 unloading 1, and rows 6
        // to 8 loading 2 if there is one.
        EXPECT_EQ(rows[3].label, QStringLiteral("Место разгрузки:"));
        if (c.load > 1) {
            EXPECT_EQ(rows[6].value, QStringLiteral("Тверь 2, ул. Новая, 2"));
        }
        EXPECT_EQ(rows.last().label, QStringLiteral("Контактное лицо:"));
    }
    // A one-character point stays out of the table, not out of the list.
    const RouteSides r = RouteFromAddresses(QStringLiteral("Тверь, ул. Мира; -"), QStringLiteral("Клин"));
    // Six rows are two points, so "-" took none, while the numbered list on the next line still
    // counts it as number 2.
    EXPECT_EQ(RouteTableRows(r).size(), 6);
    EXPECT_EQ(NumberedAddresses(QStringLiteral("Тверь, ул. Мира; -")), QStringLiteral("1. Тверь, ул. Мира\n2. -"));
    // A point's data; midnight shows the date alone; a point outside the
    // addresses is left out.
    RouteSides s = RouteFromAddresses(QStringLiteral("Тверь"), QStringLiteral("Клин"));
    // The arguments are the side (2 is unloading), the point's number from 1, and its data. The
    // one unloading point has rows 3 to 5 of the table, where the checks below look for it.
    EXPECT_TRUE(SetRoutePoint(s, 2, 1, {.when = QStringLiteral("05.03.2023  00:00"), .organisation = QStringLiteral(" ООО «Склад» "),
                                        .person = QStringLiteral("Иванов"), .phone = QStringLiteral("123")}));
    // Refused in turn: a second loading point where there is one, a side that does not exist, and
    // number 0, as points count from 1.
    EXPECT_FALSE(SetRoutePoint(s, 1, 2, {}));
    EXPECT_FALSE(SetRoutePoint(s, 3, 1, {}));
    EXPECT_FALSE(SetRoutePoint(s, 1, 0, {}));
    const QList<RouteTableRow> rows = RouteTableRows(s);
    EXPECT_EQ(rows[4].value, QStringLiteral("05.03.2023"));
    // Organisation, person and phone are joined into one cell; the organisation's outer blanks are
    // dropped first.
    EXPECT_EQ(rows[5].value, QStringLiteral("ООО «Склад», Иванов, тел. 123"));
    // Setting a point's data leaves its address as it was.
    EXPECT_EQ(rows[3].value, QStringLiteral("Клин"));
}

TEST(RequestTexts, AddressLists)
{
    struct Case {
        QString route, numbered, settlements, shortList;
    };
    // Each row gives the route and the three texts derived from it in turn. A single point gets no
    // number; with two, every line starts with its own.
    const QList<Case> cases = {
        {QStringLiteral("г. Тверь, ул. Мира, 1; г. Клин, ул. Ленина, 2"), QStringLiteral("1. г. Тверь, ул. Мира, 1\n2. г. Клин, ул. Ленина, 2"),
         QStringLiteral("1. г. Тверь\n2. г. Клин"), QStringLiteral("г. Тверь; г. Клин")},
        {QStringLiteral("Тверь, ул. Мира, 1"), QStringLiteral("Тверь, ул. Мира, 1"), QStringLiteral("Тверь"), QStringLiteral("Тверь")},
        // ";" without a blank keeps one point.
        {QStringLiteral("Тверь;Клин"), QStringLiteral("Тверь;Клин"), QStringLiteral("Тверь;Клин"), QStringLiteral("Тверь;Клин")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberedAddresses(c.route), c.numbered) << c.route.toStdString();
        // Every function is fed the form the one before it makes. "1. г. Тверь, ул. Мира, 1" is
        // cut at its first comma to "1. г. Тверь", and the short form then drops the number and
        // joins the towns with "; " on one line.
        EXPECT_EQ(AddressSettlements(c.numbered), c.settlements) << c.route.toStdString();
        EXPECT_EQ(ShortSettlements(AddressSettlements(c.numbered)), c.shortList) << c.route.toStdString();
    }
}

TEST(RequestTexts, TimeTariffOwnershipDimensions)
{
    EXPECT_EQ(HoursMinutes(90), QStringLiteral("1:30"));
    // 65 minutes are one hour and 5, and the minutes keep two digits: "1:05", not "1:5".
    EXPECT_EQ(HoursMinutes(65), QStringLiteral("1:05"));
    EXPECT_EQ(HoursMinutes(0), QStringLiteral("0:00"));
    EXPECT_EQ(TimeTerms(120, 30, 240, true), QStringLiteral("Минимальное: 2:00 / Время подачи: 0:30 / Общее время: 5:00"));
    // With no times and the last argument false, the minimum and the supply time drop out, but the
    // total stays even at 0:00.
    EXPECT_EQ(TimeTerms(0, 0, 0, false), QStringLiteral("Общее время: 0:00"));
    // The rate of 0 at index 1 is left out together with its separator, 1.5 is written with a
    // comma, and the outer blanks of the currency text leave none at the end of the line. With all
    // rates 0 the text is empty.
    const double rates[4] = {900, 0, 1.5, 250};
    EXPECT_EQ(TariffItems(rates, QStringLiteral("т"), QStringLiteral("м3"), QStringLiteral(" руб. ")),
              QStringLiteral("1 ч = 900 руб. / 1 т = 1,5 руб. / 1 м3 = 250 руб."));
    const double none[4] = {0, 0, 0, 0};
    EXPECT_EQ(TariffItems(none, QStringLiteral("т"), QStringLiteral("м3"), QStringLiteral("руб.")), QString());

    // The two moments lie one minute apart, on either side of the start of 1 March 2022, where the
    // printed codes change: the stored kind 2 prints as 2 before it and as 3 from it on.
    const QDateTime before(QDate(2022, 2, 28), QTime(23, 59));
    const QDateTime after(QDate(2022, 3, 1), QTime(0, 0));
    EXPECT_EQ(OwnershipTexts(2, before), (QPair<QString, QString>{QStringLiteral("2"), QStringLiteral("2 - аренда")}));
    EXPECT_EQ(OwnershipTexts(2, after), (QPair<QString, QString>{QStringLiteral("3"), QStringLiteral("3 - аренда")}));
    // Kind 4 has no text before the change, and kind 0 has none after it; both give an empty pair,
    // not a bare code.
    EXPECT_EQ(OwnershipTexts(4, before), (QPair<QString, QString>{}));
    EXPECT_EQ(OwnershipTexts(5, after).second, QStringLiteral("5 - безвозмездное пользование"));
    EXPECT_EQ(OwnershipTexts(0, after), (QPair<QString, QString>{}));

    // 12 x 2,45 x 2,6 = 76,44, with commas both read and written. A size of 0 or a missing one
    // gives no text at all, while a size that is a word keeps the text and only loses the volume.
    EXPECT_EQ(DimensionsText(QStringLiteral("12"), QStringLiteral("2,45"), QStringLiteral("2,6")), QStringLiteral("12 x 2,45 x 2,6 (76,44 м3)"));
    EXPECT_EQ(DimensionsText(QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("2")), QString());
    EXPECT_EQ(DimensionsText(QStringLiteral("12"), QStringLiteral("широкий"), QStringLiteral("2")), QStringLiteral("12 x широкий x 2"));
    EXPECT_EQ(DimensionsText(QStringLiteral("12"), QString(), QStringLiteral("2")), QString());

    EXPECT_EQ(SplitInnKpp(QStringLiteral("7701234567/770101001")),
              (QPair<QString, QString>{QStringLiteral("7701234567"), QStringLiteral("770101001")}));
    // Without a slash the whole text is the first part and the second stays empty.
    EXPECT_EQ(SplitInnKpp(QStringLiteral("7701234567")), (QPair<QString, QString>{QStringLiteral("7701234567"), QString()}));
    // The empty middle contact leaves no label and no blank line.
    EXPECT_EQ(ContactLinks(QStringLiteral("a@b.test"), QString(), QStringLiteral("123")), QStringLiteral("E-mail: a@b.test\nICQ: 123"));
}

// ---- over the database ------------------------------------------------------

class PerformerRequest : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        // Documents, the converter script and properties.ini all go into the test database's own
        // folder. The slash at the end is needed because file names are appended directly to
        // WorkDir.
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        // The blanks that ship with the program are found through this environment variable; the
        // slash is added only if it is missing, as paths are appended here too.
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().NDS = 20;
        // Files that would be opened on the screen are only recorded, so the tests can read them
        // back.
        ctx.setOpener(opener);
        openWindowsContext();
        for (int n : {1, 2}) {
            OrderRecord r = sample(n);
            r.OrderNumberShown = false;
            r.Expenses.clear();
            r.Files.clear();
            stored(r);
            // The ID is read after storing, when the record carries the one the database row has.
            orders << r.ID;
        }
        // Both orders get the same firm and no numbers at all, so the first request number of a
        // test is 1 and two orders can compete for it.
        for (int id : orders)
            exec(QStringLiteral("update Заказы set Фирма_ID=1, ФирмаИсп_ID=1, OrderNum='', НомерЗаявки_Исп=0 where ID=:ID"),
                 {{QStringLiteral("ID"), id}});
        // 1200000 kopecks are 12000 roubles, with pay kind 1, with VAT. The sums expected for the
        // first order in the tests below follow from this.
        exec(QStringLiteral("update Оплата set СуммаИсполнителю=:S, ВалютаИсп=0, WrkNal=1 where Заказ_ID=:ID"),
             {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1200000))}, {QStringLiteral("ID"), orders[0]}});
    }
    // Replaces the converter with a shell script, so tests that only check names, numbers and
    // delivery do not need an office suite installed. The PDF it writes is a few bytes of text and
    // cannot serve for checks of the layout.
    void stubConverter()
    {
        // A stand-in for LibreOffice: every document becomes a small PDF.
        const QString script = tdb().dir().path() + QStringLiteral("/soffice");
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            // The loop remembers the previous argument to find the value of --outdir. With
            // "--outdir /t /d/a.docx" out becomes /t, and the .docx argument then writes /t/a.pdf.
            // It relies on --outdir coming before the document. In printf "%%" stands for one "%",
            // so the file starts with "%PDF".
            f.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do\n"
                    "  if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi\n"
                    "  case \"$a\" in *.docx) b=$(basename \"$a\" .docx); printf '%%PDF-1.4 test' > \"$out/$b.pdf\";; esac\n"
                    "  prev=\"$a\"\ndone\n");
            f.close();
            // The converter starts the script as a program, so its owner needs the right to
            // execute it.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        ctx.setConverter(std::make_shared<office::Converter>(script));
    }
    // The order matters: the desktop and its windows go first, then their pending deletions run,
    // and only then does the base class take down what they were using.
    void TearDown() override
    {
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    // Gives the first field of the first row for an order's ID or another. "<no row>" keeps an
    // empty result apart from an empty value, so a query that finds nothing cannot pass for an
    // empty text.
    QString column(const QString& sql, int id)
    {
        db::Query q(ctx.db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.isEmpty() ? QStringLiteral("<no row>") : q.str(q.fieldNames().first());
    }
    // 0 means that no number was given, and -1 that the request was issued without one.
    int storedNumber(int id)
    {
        return int(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}));
    }
    // Opens a desktop with the journal showing and selecting just the two orders. The commands are
    // bound first, since the tests start their work through them. It returns void because the
    // ASSERT_ macros leave the function they stand in. Options a test needs are set before or
    // after the call, on the same context.
    void openJournalWithOrders()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        BindDocumentsCommands(*desk);
        desk->resize(1400, 900);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        ASSERT_TRUE(journal);
        // The filter is set as if a search had found the two IDs, and takes effect with
        // LoadData(); the other orders of the samples stay out of the selection.
        journal->Journal().FilterType = SearchResult;
        journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", QList<qlonglong>{orders[0], orders[1]});
        journal->LoadData();
        settle();
        journal->Grid->selectAll();
        ASSERT_EQ(journal->Grid->SelectedIDs().size(), 2);
    }

    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    // Not owned: the window belongs to the desktop and is not to be used once desk is reset.
    TOrdersListForm* journal = nullptr;
    QList<int> orders;
};
// The TEST_P bodies below run only through an instantiation; without this line none of them would.
KV_INSTANTIATE_DB_TEST(PerformerRequest);

// The VAT of every text of one request at the rate of the order's day,
// through the money routine of the documents; 12000 / 120 x 20 and
// 12000 / 118 x 18 worked out here.
TEST_P(PerformerRequest, MoneyTexts)
{
    const Money s = Money::fromKopecks(1200000);
    // The sum contains the VAT, so it is taken out of 12000 and not added on top; net and VAT make
    // up the sum again: 10000 + 2000.
    RequestMoney m = RequestMoneyTexts(ctx, s, 1, QDateTime(QDate(2020, 6, 1), QTime(9, 0)));
    EXPECT_EQ(m.vat, Money::fromKopecks(200000));
    EXPECT_EQ(m.net, Money::fromKopecks(1000000));
    EXPECT_EQ(m.vatNote, QStringLiteral(", в т.ч. НДС 2000"));
    EXPECT_EQ(m.payName, QStringLiteral("Безналичный расчет"));
    // The same sum two years earlier: the rate comes from the date passed in, not from the 20 set
    // in the environment. 1830,508... is rounded to 1830,51.
    m = RequestMoneyTexts(ctx, s, 1, QDateTime(QDate(2018, 6, 1), QTime(9, 0)));
    EXPECT_EQ(m.rate, 18);
    EXPECT_EQ(m.vat, Money::fromKopecks(183051));
    EXPECT_EQ(m.vatNote, QStringLiteral(", в т.ч. НДС 1830,51"));
    m = RequestMoneyTexts(ctx, s, 1, QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    EXPECT_EQ(m.rate, 22);
    EXPECT_EQ(m.vat, Money::fromKopecks(216393));  // 12000 x 22 / 122 = 2163,934...
    // The kinds that carry no VAT are asked with an empty date, as their texts do not depend on a
    // rate.
    EXPECT_EQ(RequestMoneyTexts(ctx, s, 2, {}).vatNote, QStringLiteral(", без НДС"));
    EXPECT_EQ(RequestMoneyTexts(ctx, s, 0, {}).payName, QStringLiteral("Наличный расчет"));
    EXPECT_EQ(RequestMoneyTexts(ctx, s, 3, {}).payName, QStringLiteral("Банковская карта"));
    // A kind added to the list is addressed by its place, here the last. Its name says VAT 0, and
    // the request then shows a cashless payment with "НДС 0%" and a VAT sum of zero, which differs
    // from "без НДС" above.
    ctx.caches().PAY_TYPE << QStringLiteral("Экспорт НДС 0");
    m = RequestMoneyTexts(ctx, s, int(ctx.caches().PAY_TYPE.size()) - 1, {});
    EXPECT_EQ(m.payName, QStringLiteral("Безналичный расчет"));
    EXPECT_EQ(m.vatNote, QStringLiteral(", НДС 0%"));
    EXPECT_EQ(m.vat, Money());
}

// The placeholders of an order of the samples against the rows the
// database holds for it.
TEST_P(PerformerRequest, PlaceholdersOfAnOrder)
{
    const int id = orders[0];
    exec(QStringLiteral("update Заказы set Загрузка='г. Тверь, ул. Мира, 1; г. Клин, ул. Ленина, 2', Разгрузка='Москва, ул. Тверская, 3' "
                        "where ID=:ID"),
         {{QStringLiteral("ID"), id}});
    // The head is read once and handed on to the placeholders, so it has to be read after the
    // update above.
    const PerformerRequestHead h = ReadPerformerRequestHead(ctx, id);
    EXPECT_EQ(h.firmId, 1);
    // The third argument is the number to print and the last one says whether numbers are under
    // control. Without control the order's own ID is given, and "$НОМЕР$" shows it.
    const QList<QPair<QString, QString>> v = PerformerRequestPlaceholders(ctx, h, id, false);
    struct Expect {
        const char* key;
        QString value;
    };
    const QString driverSql = QStringLiteral("select Водители.Водитель from Заказы, Водители where Заказы.ID=:ID and Водители.ID=Заказы.Водитель_ID");
    // Names are fetched by separate queries, so they hold for any sample data. The sums follow
    // from SetUp: 12000 at the 20% of the order's day in 2024 gives 2000 VAT and 10000 without it.
    // A missing co-manager prints as a long dash, while a missing cargo value prints as nothing.
    const QList<Expect> table = {
        {"$НОМЕР$", QStringLiteral("№ %1").arg(id)},
        {"$КЛИЕНТ$", column(QStringLiteral("select Клиенты.ПолноеНаим from Заказы, Клиенты where Заказы.ID=:ID and Клиенты.ID=Заказы.Клиент_ID"), id)},
        {"$ИСПОЛНИТЕЛЬ$",
         column(QStringLiteral("select Исполнители.ИспПолнНаим from Заказы, Исполнители where Заказы.ID=:ID and Исполнители.ID=Заказы.Исполнитель_ID"), id)},
        {"$ВОДИТЕЛЬ_ФИО$", column(driverSql, id)},
        {"$ДАТА_ПОГРУЗКИ$", QStringLiteral("20.05.2024")},
        {"$ПОГРУЗКА$", QStringLiteral("1. г. Тверь, ул. Мира, 1\n2. г. Клин, ул. Ленина, 2")},
        {"$ОТКУДА$", QStringLiteral("1. г. Тверь\n2. г. Клин")},
        {"$_ОТКУДА_$", QStringLiteral("г. Тверь; г. Клин")},
        {"$РАЗГРУЗКА$", QStringLiteral("Москва, ул. Тверская, 3")},
        {"$_КУДА_$", QStringLiteral("Москва")},
        {"$ИСП_НДС$", QStringLiteral("НДС 20%")},
        {"$ИСП_СУММА_НДС$", QStringLiteral("2000") + ctx.caches().Currency},
        {"$ИСП_СУММА_БЕЗНДС$", QStringLiteral("10000") + ctx.caches().Currency},
        {"$ИТОГО$", QStringLiteral("12000")},
        {"$ГрузСтоимость$", QString()},
        {"$СО-МЕНЕДЖЕР$", QString(QChar(0x2014))},
    };
    for (const Expect& e : table)
        EXPECT_EQ(valueOf(v, QString::fromUtf8(e.key)), e.value) << e.key;
    // The sum in words stands between the brackets; only the figures before it and the VAT note
    // after it are checked.
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).startsWith(QStringLiteral("12000 (")));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$СУММА$")).endsWith(QStringLiteral("), в т.ч. НДС 2000")));
    EXPECT_TRUE(valueOf(v, QStringLiteral("$РАСЧЕТ$")).startsWith(QStringLiteral("Безналичный расчет")));

    // Under number control: "№ " and the number, nothing without one.
    EXPECT_EQ(valueOf(PerformerRequestPlaceholders(ctx, h, 7, true), QStringLiteral("$НОМЕР$")), QStringLiteral("№ 7"));
    // -1 is "without a number": the placeholder is replaced by nothing rather than by "№ -1".
    EXPECT_EQ(valueOf(PerformerRequestPlaceholders(ctx, h, -1, true), QStringLiteral("$НОМЕР$")), QString());

    // A missing driver leaves only the driver's texts empty.
    exec(QStringLiteral("update Заказы set Водитель_ID=0 where ID=:ID"), {{QStringLiteral("ID"), id}});
    // The head read before the update is used again; the driver's text is empty all the same, so
    // the driver is looked up when the placeholders are built.
    const QList<QPair<QString, QString>> w = PerformerRequestPlaceholders(ctx, h, id, false);
    EXPECT_EQ(valueOf(w, QStringLiteral("$ВОДИТЕЛЬ_ФИО$")), QString());
    EXPECT_EQ(valueOf(w, QStringLiteral("$КЛИЕНТ$")), valueOf(v, QStringLiteral("$КЛИЕНТ$")));
    // An order that is gone is told.
    EXPECT_THROW(ReadPerformerRequestHead(ctx, 999999), DocumentError);
}

// The document from the blank: the route table in place of "$МАРШРУТ$"
// with 1, 2 and 12 points, three rows each; a value that holds a
// placeholder's name stays as it is.
TEST_P(PerformerRequest, RouteTableInTheDocument)
{
    const int id = orders[0];
    // The client's name itself looks like two placeholders. If the filling went over texts it had
    // already put in, the passport and the number would appear inside the name.
    exec(QStringLiteral("update Клиенты set ПолноеНаим='$ПАСПОРТ$ и $НОМЕР$' where ID=(select Клиент_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("ID"), id}});
    for (const int n : {1, 2, 12}) {
        // n loading points against one unloading point, so the table has 3 x (n + 1) rows: 6, 9
        // and 39.
        exec(QStringLiteral("update Заказы set Загрузка=:L, Разгрузка='Москва' where ID=:ID"),
             {{QStringLiteral("L"), points(n, QStringLiteral("Тверь"))}, {QStringLiteral("ID"), id}});
        const PerformerRequestHead h = ReadPerformerRequestHead(ctx, id);
        office::WordDocument doc = FilledPerformerRequest(ctx, h, id, false, BlankKinds::kWorkerBlank, false);
        // Stops before table(1) is used. Tables, rows and columns of a document count from 1,
        // unlike the row list of the route texts.
        ASSERT_EQ(doc.tableCount(), 1) << n;
        office::WordTable t = doc.table(1);
        EXPECT_EQ(t.rowCount(), 3 * (n + 1)) << n;
        EXPECT_EQ(t.cellText(1, 1), QStringLiteral("Место загрузки:"));
        EXPECT_EQ(t.cellText(1, 2), QStringLiteral("Тверь 1, ул. Новая, 1"));
        EXPECT_TRUE(t.cellBold(1, 2));
        // Row 4 opens the second group of three, the first unloading point, whatever the number of
        // loading points.
        EXPECT_EQ(t.cellText(4, 2), QStringLiteral("Москва"));
        EXPECT_EQ(t.cellText(2, 2), QStringLiteral("20.05.2024  09:00"));
        // The width of the first column when properties.ini names none; the end of this test sets
        // another.
        EXPECT_DOUBLE_EQ(t.columnWidth(1), 100);
        const QString text = doc.text();
        EXPECT_FALSE(text.contains(QStringLiteral("$МАРШРУТ$")));
        EXPECT_FALSE(text.contains(QStringLiteral("$СУММА$")));
        // The name with its "$" marks has come through unchanged, while the blank's own
        // placeholders checked above are gone.
        EXPECT_TRUE(text.contains(QStringLiteral("$ПАСПОРТ$ и $НОМЕР$"))) << text.toStdString();
    }
    // An address that holds a placeholder's name is written as it stands
    // in the table too.
    exec(QStringLiteral("update Заказы set Загрузка=:L, Разгрузка='Склад $КЛИЕНТ$, ворота $НОМЕР$' where ID=:ID"),
         {{QStringLiteral("L"), points(1, QStringLiteral("Тверь"))}, {QStringLiteral("ID"), id}});
    {
        office::WordDocument doc =
            FilledPerformerRequest(ctx, ReadPerformerRequestHead(ctx, id), id, false, BlankKinds::kWorkerBlank, false);
        EXPECT_EQ(doc.table(1).cellText(4, 2), QStringLiteral("Склад $КЛИЕНТ$, ворота $НОМЕР$"));
    }
    // The first column's width from the data folder's properties.
    IniFile ini(ctx.env().WorkDir + QStringLiteral("properties.ini"));
    // Written after several documents were built in this context: the next one already takes 150,
    // so the setting is read anew for each document.
    ini.writeInteger(QStringLiteral("OrderPrintDoc"), QStringLiteral("RouteWidthCol1"), 150);
    office::WordDocument doc = FilledPerformerRequest(ctx, ReadPerformerRequestHead(ctx, id), id, false, BlankKinds::kWorkerBlank, false);
    EXPECT_DOUBLE_EQ(doc.table(1).columnWidth(1), 150);
}

// Numbers per firm and year of the orders' start; one number is never
// stored for two orders of a firm and year; "Без номера" and numbers
// without control are stored unchecked.
TEST_P(PerformerRequest, NumbersUniquePerFirmAndYear)
{
    const PerformerRequestHead a = ReadPerformerRequestHead(ctx, orders[0]);
    const PerformerRequestHead b = ReadPerformerRequestHead(ctx, orders[1]);
    // Looking up the next number does not reserve it; only storing does, as the 2 after the first
    // store shows.
    EXPECT_EQ(NextPerformerRequestNumber(ctx, 1, 2024), 1);
    StorePerformerRequestNumber(ctx, a, 1, true);
    EXPECT_EQ(NextPerformerRequestNumber(ctx, 1, 2024), 2);
    // The count starts again at 1 for another year and for another firm.
    EXPECT_EQ(NextPerformerRequestNumber(ctx, 1, 2025), 1);
    EXPECT_EQ(NextPerformerRequestNumber(ctx, 2, 2024), 1);
    // Refused because the first order holds 1 in the same firm and year; the row of the second
    // keeps its 0.
    EXPECT_THROW(StorePerformerRequestNumber(ctx, b, 1, true), DocumentError);
    EXPECT_EQ(storedNumber(orders[1]), 0);
    // An order may store the number it already has: the check for duplicates does not count the
    // order itself.
    StorePerformerRequestNumber(ctx, a, 1, true);  // its own again
    StorePerformerRequestNumber(ctx, b, -1, true);
    EXPECT_EQ(storedNumber(orders[1]), -1);
    // An order issued without a number can still be given one later; 2 replaces the -1.
    StorePerformerRequestNumber(ctx, b, 2, true);
    EXPECT_EQ(storedNumber(orders[1]), 2);
}

// Two workstations numbering requests of one firm at once: the second
// waits for the first to commit and is then refused the number the first
// stored, so one number never goes to two orders of a firm and year.
TEST_P(PerformerRequest, NumberTakenOnAnotherWorkstationMeanwhileRefused)
{
    const PerformerRequestHead a = ReadPerformerRequestHead(ctx, orders[0]);
    const PerformerRequestHead b = ReadPerformerRequestHead(ctx, orders[1]);
    // The uniqueness check works within a year, so the test first makes sure that both orders fall
    // into the same one and really compete.
    const int year = RequestNumberYear(ctx, a);
    ASSERT_EQ(RequestNumberYear(ctx, b), year);
    ASSERT_EQ(NextPerformerRequestNumber(ctx, 1, year), 1);
    // A third connection that only watches whether the contender is blocked; the other two are
    // busy holding the lock and waiting for it.
    auto observer = tdb().openSecond();
    QString refused;
    {
        // This outer transaction stays open after the number is stored, so the first workstation
        // has taken number 1 but not committed it yet when the second one starts.
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        StorePerformerRequestNumber(ctx, a, 1, true);
        // The contender works with a context of its own, passed in as c. The error text goes out
        // through refused, which is read only after finish().
        test::Contender other(tdb(), [&refused, b](AppContext& c) {
            try {
                StorePerformerRequestNumber(c, b, 1, true);
            } catch (const DocumentError& e) {
                refused = e.html();
            }
        });
        // The result is kept and checked after the commit and finish(), so the contender is
        // released first whichever way the wait ended.
        const bool waited = other.waitUntilBlocked(*observer);
        // Now the second workstation goes on, finds number 1 committed for the first order and is
        // refused. Had it checked without waiting, it would have seen no such number and stored 1
        // as well.
        hold.commit();
        EXPECT_NO_THROW(other.finish());
        EXPECT_TRUE(waited) << "the second workstation waits for the first";
    }
    // The message names the order that holds the number.
    EXPECT_TRUE(refused.contains(QStringLiteral("уже выдан заказу %1").arg(orders[0]))) << refused.toStdString();
    EXPECT_EQ(storedNumber(orders[0]), 1);
    EXPECT_EQ(storedNumber(orders[1]), 0);
    EXPECT_EQ(NextPerformerRequestNumber(ctx, 1, year), 2);
}

// The blanks tried: the performer's, the client's, the firm's folder and the
// common one; the multimodal blank only for the default kind; a name that
// would leave the folder names none.
TEST_P(PerformerRequest, BlankCandidates)
{
    PerformerRequestHead h;
    h.performer = QStringLiteral("Быстрый");
    // A client name made of path steps: its dots and slash are replaced, so the blank is looked
    // for in an odd but single folder under "Клиенты" and not above it.
    h.client = QStringLiteral("../..");
    h.firmId = 3;
    // The order is the order of preference, from the most particular blank to the one common to
    // all. The firm's folder is its ID, here 3.
    EXPECT_EQ(PerformerRequestBlanks(h, QStringLiteral("Заявка_Исп"), false),
              (QStringList{QStringLiteral("Исполнители/Быстрый/Заявка_Исп.doc"), QStringLiteral("Клиенты/-!-!-!-/Заявка_Исп.doc"),
                           QStringLiteral("3/Заявка_Исп.doc"), QStringLiteral("Заявка_Исп.doc")}));
    // With the last argument true, the blanks with the stamp come in as well. From the fifth entry
    // on these are the firm's and the common one, and only then the firm's plain blank, so a
    // missing stamped blank falls back to the plain one.
    EXPECT_EQ(PerformerRequestBlanks(h, QStringLiteral("Заявка_Исп"), true).mid(4, 3),
              (QStringList{QStringLiteral("3/Заявка_Исп_печать.doc"), QStringLiteral("Заявка_Исп_печать.doc"), QStringLiteral("3/Заявка_Исп.doc")}));
    h.multimodal = true;
    // The multimodal blank is the last resort here, after the others.
    EXPECT_EQ(PerformerRequestBlanks(h, QStringLiteral("Заявка_Исп"), false).last(), QStringLiteral("ММ_Заявка_Исп.doc"));
    EXPECT_EQ(PerformerRequestBlanks(h, QStringLiteral("Поручение"), false).last(), QStringLiteral("Поручение.doc"));
    // A kind with a path step in it is not used; the default name takes its place, without the
    // multimodal prefix although the head is still multimodal.
    EXPECT_EQ(PerformerRequestBlanks(h, QStringLiteral("../x"), false).last(), QStringLiteral("Заявка_Исп.doc"));
}

// A multimodal order: its own driver in slot 1, the stage's in slot 2,
// slots 3 to 5 emptied.
TEST_P(PerformerRequest, DriverSlotsOfAMultimodalOrder)
{
    const int id = orders[0];
    // Any existing vehicle and driver will do for the stage; the largest ID is simply one that is
    // sure to exist.
    const int car = int(scalar(QStringLiteral("select max(ID) from Авто")));
    const int driver = int(scalar(QStringLiteral("select max(ID) from Водители")));
    // One row in this table for the order is what makes its head multimodal, as the check below
    // confirms. It has to be inserted before the head is read.
    exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Авто_ID, Водитель_ID, Маршрут, Цель, ИспСум, SubPayType, "
                        "ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID) values (:O, 0, :A, :D, 'Тверь - Клин', 'Клин', 0, 0, 0, 0, 0, 0)"),
         {{QStringLiteral("O"), id}, {QStringLiteral("A"), car}, {QStringLiteral("D"), driver}});
    const PerformerRequestHead h = ReadPerformerRequestHead(ctx, id);
    ASSERT_TRUE(h.multimodal);
    const QList<QPair<QString, QString>> v = PerformerRequestPlaceholders(ctx, h, id, false);
    EXPECT_EQ(valueOf(v, QStringLiteral("$ВОДИТЕЛЬ_1$")), valueOf(v, QStringLiteral("$ВОДИТЕЛЬ_ФИО$")));
    EXPECT_EQ(valueOf(v, QStringLiteral("$ВОДИТЕЛЬ_2$")), column(QStringLiteral("select Водитель from Водители where ID=:ID"), driver));
    EXPECT_EQ(valueOf(v, QStringLiteral("$МАРШРУТ_2$")), QStringLiteral("Тверь - Клин"));
    for (const QString& k : {QStringLiteral("$ВОДИТЕЛЬ_3$"), QStringLiteral("$ПАСПОРТ_5$")})
        EXPECT_EQ(valueOf(v, k), QString()) << k.toStdString();
    const office::WordDocument doc = FilledPerformerRequest(ctx, h, id, false, BlankKinds::kWorkerBlank, false);
    // The stage's route reaches the printed text, and the last slot's mark is gone from it.
    EXPECT_TRUE(doc.text().contains(QStringLiteral("участок: Тверь - Клин"))) << doc.text().toStdString();
    EXPECT_FALSE(doc.text().contains(QStringLiteral("$ВОДИТЕЛЬ_5$")));
}

// What the client's and the performer's requests read alike from the
// order: the route, the co-manager, the cargo and the vehicle's papers,
// the driver, the trailer and the vehicle, the engaged vehicles' slots,
// the own firm's requisites and the words of the insured sums; the same
// on both requests, and as the database's own rows give them.
TEST_P(PerformerRequest, OrderTextsAlikeOnBothRequests)
{
    const int id = orders[0];
    // Switched on before the placeholders are built, so the cargo value and the insurance are read
    // with the service in use.
    ctx.options().system.InsuranceService = true;
    exec(QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер) values ('МАЗ', 'АВ 1234')"));
    // The trailer just inserted is the newest row, so the largest ID is its own.
    const int trailer = int(scalar(QStringLiteral("select max(ID) from Прицепы")));
    const int car = int(scalar(QStringLiteral("select max(ID) from Авто")));
    const int driver = int(scalar(QStringLiteral("select max(ID) from Водители")));
    // The cargo and the trailer are filled in, while the number of places is left empty on
    // purpose: the table below expects a long dash for it.
    exec(QStringLiteral("update Заказы set Загрузка='г. Тверь, ул. Мира, 1; г. Клин, ул. Ленина, 2', Разгрузка='Москва, ул. Тверская, 3', "
                        "Груз='Мебель', Мест='', Прицеп_ID=:T where ID=:ID"),
         {{QStringLiteral("T"), trailer}, {QStringLiteral("ID"), id}});
    // The diagnostic card valid till a day, as the vehicle card stores it.
    exec(QStringLiteral("update Авто set DiagCard='0123456789', DiagDate=:D where ID=(select Автомобиль_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("D"), QDateTime(QDate(2026, 1, 31), QTime(0, 0))}, {QStringLiteral("ID"), id}});
    // In kopecks: 50000000 is a cargo value of 500000 roubles and 150000 an insurance of 1500, the
    // figures checked at the start of both texts below.
    exec(QStringLiteral("update Оплата set CargoCost=:C, Insurance=:I, Insurer=2 where Заказ_ID=:ID"),
         {{QStringLiteral("C"), QVariant::fromValue(Money::fromKopecks(50000000))},
          {QStringLiteral("I"), QVariant::fromValue(Money::fromKopecks(150000))},
          {QStringLiteral("ID"), id}});
    exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Авто_ID, Водитель_ID, Маршрут, Цель, ИспСум, SubPayType, "
                        "ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID) values (:O, 0, :A, :D, 'Тверь - Клин', 'Клин', 0, 0, 0, 0, 0, 0)"),
         {{QStringLiteral("O"), id}, {QStringLiteral("A"), car}, {QStringLiteral("D"), driver}});
    // Each request has its own reader for the head, so both must find the engaged vehicle for
    // themselves.
    const PerformerRequestHead ph = ReadPerformerRequestHead(ctx, id);
    const ClientRequestHead ch = ReadClientRequestHead(ctx, id);
    ASSERT_TRUE(ph.multimodal);
    ASSERT_TRUE(ch.multimodal);
    const QList<QPair<QString, QString>> wrk = PerformerRequestPlaceholders(ctx, ph, id, false);
    const QList<QPair<QString, QString>> clt = ClientRequestPlaceholders(ctx, ch, id, false);

    // The vehicle is printed as make and number with a blank between. Taken from the rows here, it
    // serves two entries of the table: alone, and followed by the trailer after "п/п".
    const QString vehicle = column(QStringLiteral("select Авто.Марка from Заказы, Авто where Заказы.ID=:ID and Авто.ID=Заказы.Автомобиль_ID"), id) +
                            u' ' + column(QStringLiteral("select Авто.Номер from Заказы, Авто where Заказы.ID=:ID and Авто.ID=Заказы.Автомобиль_ID"), id);
    const QString stageDriver = column(QStringLiteral("select Водитель from Водители where ID=:ID"), driver);
    // Values known from the updates above or from direct queries. Both requests are compared with
    // them, so the two cannot agree on a wrong text.
    const QList<QPair<const char*, QString>> known = {
        {"$ПОГРУЗКА$", QStringLiteral("1. г. Тверь, ул. Мира, 1\n2. г. Клин, ул. Ленина, 2")},
        {"$_КУДА_$", QStringLiteral("Москва")},
        {"$ДАТА_ПОГРУЗКИ$", QStringLiteral("20.05.2024")},
        {"$СО-МЕНЕДЖЕР$", QString(QChar(0x2014))},
        {"$ГРУЗ$", QStringLiteral("Мебель")},
        {"$МЕСТ$", QString(QChar(0x2014))},
        {"$ПРИЦЕП$", QStringLiteral("МАЗ АВ 1234")},
        {"$ДК$", QStringLiteral("0123456789 до 31.01.2026")},
        {"$ТРАНСПОРТ$", vehicle},
        {"$НОМЕР_ТС$", vehicle + QStringLiteral(", п/п МАЗ АВ 1234")},
        {"$ВОДИТЕЛЬ_ФИО$",
         column(QStringLiteral("select Водители.Водитель from Заказы, Водители where Заказы.ID=:ID and Водители.ID=Заказы.Водитель_ID"), id)},
        {"$ВОДИТЕЛЬ_2$", stageDriver},
        {"$МАРШРУТ_2$", QStringLiteral("Тверь - Клин")},
        {"$ВОДИТЕЛЬ_3$", QString()},
        {"$ПАСПОРТ_5$", QString()},
    };
    for (const auto& [key, value] : known) {
        EXPECT_EQ(valueOf(wrk, QString::fromUtf8(key)), value) << key;
        EXPECT_EQ(valueOf(clt, QString::fromUtf8(key)), value) << key;
    }
    EXPECT_TRUE(valueOf(wrk, QStringLiteral("$ГрузСтоимость$")).startsWith(QStringLiteral("500000 (")));
    EXPECT_TRUE(valueOf(wrk, QStringLiteral("$Страховка$")).startsWith(QStringLiteral("1500 (")));
    // For these keys no value is worked out; it is enough that both requests have the key and
    // print the same.
    const QStringList alike = {
        QStringLiteral("$ОТКУДА$"), QStringLiteral("$КУДА$"), QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$"), QStringLiteral("$ДАТА_РАЗГРУЗКИ$"),
        QStringLiteral("$СО-МЕНЕДЖЕР_EMAIL$"), QStringLiteral("$ТИП$"), QStringLiteral("$ВУ$"), QStringLiteral("$КМ$"),
        QStringLiteral("$ТАХ$"), QStringLiteral("$НАВ$"), QStringLiteral("$ДК$"), QStringLiteral("$ВОДИТЕЛЬ$"),
        QStringLiteral("$ВОДИТЕЛЬ_ДР$"), QStringLiteral("$ПАСПОРТ$"), QStringLiteral("$ТОННАЖ$"), QStringLiteral("$ТИП_ВЛАДЕНИЯ$"),
        QStringLiteral("$ГАБАРИТЫ$"), QStringLiteral("$ВОДИТЕЛЬ_1$"), QStringLiteral("$ТЕЛ_2$"), QStringLiteral("$НОМЕР_2$"),
        QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), QStringLiteral("$ФИРМА_ИНН$"), QStringLiteral("$ФИРМА_РС$"), QStringLiteral("$ФИРМА$"), QStringLiteral("$ФИРМА_ПОДПИСЬ$"),
        QStringLiteral("$ДИСПЕТЧЕРУ$"), QStringLiteral("$БОНУС$"), QStringLiteral("$ГрузСтоимость$"), QStringLiteral("$Страховка$"),
        QStringLiteral("$ВРЕМЯ$"), QStringLiteral("$ТАРИФ$"), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")};
    for (const QString& key : alike) {
        EXPECT_NE(valueOf(wrk, key), QStringLiteral("<none>")) << key.toStdString();
        EXPECT_EQ(valueOf(wrk, key), valueOf(clt, key)) << key.toStdString();
    }
}

// The vehicle's sizes and tonnage, stored as numbers, are printed with the
// decimal comma of the documents on both requests: 12 x 2,45 x 2,6 gives
// 76,44 m3 (worked out by hand), 1,5 t.
TEST_P(PerformerRequest, VehicleSizesWithADecimalComma)
{
    const int id = orders[0];
    // The sizes are bound as floating-point numbers, so the comma in the printed text must come
    // from the formatting and not from how the value was stored.
    exec(QStringLiteral("update Авто set Длина=:L, Ширина=:W, Высота=:H, ГП=:G where ID=(select Автомобиль_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("L"), 12.0}, {QStringLiteral("W"), 2.45}, {QStringLiteral("H"), 2.6}, {QStringLiteral("G"), 1.5},
          {QStringLiteral("ID"), id}});
    const QList<QPair<QString, QString>> wrk = PerformerRequestPlaceholders(ctx, ReadPerformerRequestHead(ctx, id), id, false);
    const QList<QPair<QString, QString>> clt = ClientRequestPlaceholders(ctx, ReadClientRequestHead(ctx, id), id, false);
    // Pointers, so that the loop does not copy the two lists.
    for (const auto* v : {&wrk, &clt}) {
        EXPECT_EQ(valueOf(*v, QStringLiteral("$ГАБАРИТЫ$")), QStringLiteral("12 x 2,45 x 2,6 (76,44 м3)"));
        EXPECT_EQ(valueOf(*v, QStringLiteral("$ТОННАЖ$")), QStringLiteral("1,5 т"));
    }
    // A length of 0 prints no sizes.
    exec(QStringLiteral("update Авто set Длина=0 where ID=(select Автомобиль_ID from Заказы where ID=:ID)"), {{QStringLiteral("ID"), id}});
    EXPECT_EQ(valueOf(PerformerRequestPlaceholders(ctx, ReadPerformerRequestHead(ctx, id), id, false), QStringLiteral("$ГАБАРИТЫ$")), QString());
}

// A sum in the order's currency names its pay kind as the pay-type list
// shows it, on both requests: stored 0 cash, 1 with VAT, 2 without, 3 card,
// a further kind by its own place, one beyond the list as the list's last.
TEST_P(PerformerRequest, ForeignSumNamesThePayKindAsTheListShowsIt)
{
    const int id = orders[0];
    // The list has four kinds, 0 to 3, so the new one gets place 4 and the stored 5 in the table
    // below lies beyond the end.
    ctx.caches().PAY_TYPE << QStringLiteral("взаимозачет");
    const struct {
        int stored;
        QString shown;
    } kinds[] = {{0, QStringLiteral("наличными")}, {1, QStringLiteral("с НДС")}, {2, QStringLiteral("без НДС")},
                 {3, QStringLiteral("карта")},     {4, QStringLiteral("взаимозачет")}, {5, QStringLiteral("взаимозачет")}};
    for (const auto& k : kinds) {
        // The performer's and the client's sum and pay kind are separate columns; both get the
        // same values, so one expected text serves both requests.
        exec(QStringLiteral("update Оплата set Валюта_ID=3, ВалютаИсп=:S, ВалютаКлт=:S, WrkNal=:K, Нал=:K where Заказ_ID=:ID"),
             {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150000))}, {QStringLiteral("K"), k.stored},
              {QStringLiteral("ID"), id}});
        const QString wrk = valueOf(PerformerRequestPlaceholders(ctx, ReadPerformerRequestHead(ctx, id), id, false), QStringLiteral("$СУММА$"));
        const QString clt = valueOf(ClientRequestPlaceholders(ctx, ReadClientRequestHead(ctx, id), id, false), QStringLiteral("$СУММА$"));
        for (const QString& sum : {wrk, clt}) {
            // 150000 is 1500 in the order's currency. The words between the brackets are not
            // checked, only that the pay kind follows them as the list spells it.
            EXPECT_TRUE(sum.startsWith(QStringLiteral("1500 ("))) << k.stored << ' ' << sum.toStdString();
            EXPECT_TRUE(sum.endsWith(QStringLiteral("), ") + k.shown)) << k.stored << ' ' << sum.toStdString();
        }
    }
}

// A request with a long route saved as PDF by LibreOffice: whole on paper.
TEST_P(PerformerRequest, LongRouteWholeOnPaper)
{
    // The stub converter is not used here, since only a real conversion shows where the lines and
    // pages break. Without the tools the test is skipped, not failed.
    if (!test::officeToolsPresent() || !test::PaperToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler missing";
    const int id = orders[0];
    const QString longPoint = QStringLiteral("Московская область, городской округ Солнечногорск, деревня Новая, территория "
                                             "складского комплекса «Северный», строение 14, ворота 7");
    // One long address and eleven short ones make twelve loading points.
    exec(QStringLiteral("update Заказы set Загрузка=:L, Разгрузка='Москва' where ID=:ID"),
         {{QStringLiteral("L"), QString(longPoint + QStringLiteral("; ") + points(11, QStringLiteral("Тверь")))}, {QStringLiteral("ID"), id}});
    const office::WordDocument doc =
        FilledPerformerRequest(ctx, ReadPerformerRequestHead(ctx, id), id, false, BlankKinds::kWorkerBlank, false);
    const QString pdf = tdb().dir().path() + QStringLiteral("/Заявка.pdf");
    SaveDocumentAsPdf(ctx, doc, pdf);
    // The texts looked for are the ones at risk: an address too long for one line, the last
    // loading point, and the heading of the unloading point, which all have to be complete on the
    // pages.
    const QList<test::PaperFault> faults =
        test::WholeOnPaperFaults(pdf, {longPoint, QStringLiteral("Тверь 11, ул. Новая, 11"), QStringLiteral("Место разгрузки:")});
    EXPECT_TRUE(faults.isEmpty()) << test::DescribePaperFaults(faults).toStdString();
}

// From the journal: two orders chosen, "Заявка Исп-телю" under number
// control asks a number for each (the second counting the first), shows
// both, stores both numbers and logs them; the documents read back.
TEST_P(PerformerRequest, IssuedFromTheJournal)
{
    stubConverter();
    // With number control on, each order brings up the number dialog, which the answerer below
    // confirms.
    ctx.options().system.EnableOrderNumberControl = true;
    openJournalWithOrders();
    QStringList offered;
    test::ModalAnswerer answerer([&](QDialog* d) {
        auto* c = qobject_cast<TPrintOrderConfirmForm*>(d);
        // A dialog of another kind is turned away, so an unexpected message ends the run and fails
        // the checks below instead of waiting for an answer.
        if (!c) {
            d->reject();
            return;
        }
        // Notes the button's caption and the number offered, or "-" if the dialog came up with
        // "Без номера" ticked, before it accepts the offer unchanged.
        offered << c->OKBtn->text() + u' ' + (c->WithoutNumber->isChecked() ? QStringLiteral("-") : c->OrderNum->text());
        c->OKBtn->click();
    });
    // The journal's progress bar steps through each order's request and
    // is hidden once the run is over.
    OrdersJournalSurface* surface = desk->OrdersJournal();
    ASSERT_TRUE(surface);
    QStringList steps;
    // Each change is recorded as the label and "value/maximum", so the steps can be checked after
    // the run, when the panel is hidden again.
    QObject::connect(surface->PB(), &QProgressBar::valueChanged, surface->PB(), [&](int v) {
        steps << surface->PBLabel()->text() + u' ' + QString::number(v) + u'/' + QString::number(surface->PB()->maximum());
    });
    QAction* show = desk->Command(cmd::WRK_OrderPrintFormBtn);
    ASSERT_TRUE(show);
    show->trigger();
    settle();
    // The second order is offered 2 because the 1 accepted for the first is already counted.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Сформировать 1"), QStringLiteral("Сформировать 2")}));
    // The maximum is 3 for two orders, so the last order does not yet fill the bar.
    EXPECT_TRUE(steps.contains(QStringLiteral("Идет формирование: 1/3"))) << steps.join(u'|').toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("Идет формирование: 2/3")));
    EXPECT_FALSE(surface->ProgressBarPanel()->isVisible());
    ASSERT_EQ(opener->opened.size(), 2) << dialogs.lastText().toStdString();
    // Two requests shown leave the windows as they lie.
    EXPECT_EQ(opener->activated, 0);
    // The documents were opened in the order of the selection, so entry i of both lists belongs to
    // the same order, with number i + 1.
    const QList<qint64> chosen = journal->Grid->SelectedIDs();
    for (int i = 0; i < 2; ++i) {
        const office::WordDocument doc = office::WordDocument::open(opener->opened[i]);
        EXPECT_TRUE(doc.text().contains(QStringLiteral("ЗАЯВКА № %1").arg(i + 1))) << doc.text().toStdString();
        EXPECT_EQ(doc.tableCount(), 1);
        EXPECT_EQ(storedNumber(int(chosen[i])), i + 1);
        // One entry in the log for each number: nothing is logged twice.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"),
                         {{QStringLiteral("A"), QStringLiteral("Формирование заявки исполнителю № %1").arg(i + 1)}}),
                  1);
    }

    // One order chosen: its request, shown, comes to the front.
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    ASSERT_EQ(journal->Grid->SelectedIDs().size(), 1);
    offered.clear();
    show->trigger();
    settle();
    EXPECT_EQ(offered.size(), 1);
    // The recorder keeps the earlier files: the two from before and this one make three.
    ASSERT_EQ(opener->opened.size(), 3) << dialogs.lastText().toStdString();
    EXPECT_EQ(opener->activated, 1);
    // Both orders are selected again for the mailing below.
    journal->Grid->selectAll();

    // "Заявка Исп @": the PDF of each handed to the mailer with the order.
    QList<RequestMail> mails;
    // The desktop's mailer is replaced by one that only collects, so nothing is sent.
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    offered.clear();
    desk->Command(cmd::WRK_SendOrderPrintFormBtn)->trigger();
    settle();
    // The orders now have numbers and are offered those again, not 3 and 4. The button's caption
    // differs because the request is mailed rather than shown.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Продолжить 1"), QStringLiteral("Продолжить 2")}));
    ASSERT_EQ(mails.size(), 2) << dialogs.lastText().toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mails[i].orderId, int(chosen[i]));
        // The file is named by the request number, not by the order's ID.
        EXPECT_EQ(QFileInfo(mails[i].file).fileName(), QStringLiteral("Заявка %1.pdf").arg(i + 1));
        EXPECT_TRUE(QFileInfo(mails[i].file).absolutePath().endsWith(QStringLiteral("/Заявки_Исп")));
    }
}

// "Заявка Исп-телю" from the orders tab takes the blank with the stamp and
// signature; from another tab the plain one.
TEST_P(PerformerRequest, SignedBlankFromTheOrdersTab)
{
    // The test needs a stamped blank, so it sets up a program folder of its own and leaves the
    // shipped one untouched.
    const QString program = tdb().dir().path() + QStringLiteral("/program/");
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Бланки")));
    const QString shipped = QDir(qEnvironmentVariable("KV_PROGRAM_DIR")).filePath(QStringLiteral("Бланки/Заявка_Исп.docx"));
    ASSERT_TRUE(QFile::copy(shipped, program + QStringLiteral("Бланки/Заявка_Исп.docx")));
    // The stamped blank is the shipped one with one more paragraph, whose text tells later which
    // of the two was taken. It is saved under the other name, in the test's folder.
    office::WordDocument stamped = office::WordDocument::open(shipped);
    stamped.appendParagraph({{QStringLiteral("М.П. Подписано"), {}}});
    stamped.save(program + QStringLiteral("Бланки/Заявка_Исп_печать.docx"));
    // Set before the command runs, so both blanks are looked for in the new folder.
    ctx.env().ProgramDir = program;
    openJournalWithOrders();
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    QAction* show = desk->Command(cmd::WRK_OrderPrintFormBtn);
    ASSERT_TRUE(show);
    // The same command is triggered twice with the same order; only the current tab of the ribbon
    // differs.
    desk->MainMenu->setCurrentTab(CommandName(cmd::OrdersTab));
    show->trigger();
    settle();
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_TRUE(office::WordDocument::open(opener->opened[0]).text().contains(QStringLiteral("М.П. Подписано")));
    desk->MainMenu->setCurrentTab(CommandName(cmd::ReportsTab));
    show->trigger();
    settle();
    ASSERT_EQ(opener->opened.size(), 2) << dialogs.lastText().toStdString();
    EXPECT_FALSE(office::WordDocument::open(opener->opened[1]).text().contains(QStringLiteral("М.П. Подписано")));
}

// "Заявка Исп @" with a converter that makes no PDF: the Word file of the
// same name goes to the mailer and the user is told; the number stays
// stored.
TEST_P(PerformerRequest, MailedAsWordWhenNoPdfIsMade)
{
    // A path with no program behind it, so every conversion fails.
    ctx.setConverter(std::make_shared<office::Converter>(QStringLiteral("/nonexistent/soffice")));
    ctx.options().system.EnableOrderNumberControl = true;
    openJournalWithOrders();
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    // Which order stands in the first row depends on the journal's sorting, so its ID is taken
    // from the selection and not from orders.
    const int id = int(journal->Grid->SelectedIDs().value(0));
    QList<RequestMail> mails;
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d))
            c->OKBtn->click();
        else
            d->reject();
    });
    desk->Command(cmd::WRK_SendOrderPrintFormBtn)->trigger();
    settle();
    ASSERT_EQ(mails.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(mails[0].orderId, id);
    // Same name and folder as the PDF would have had, only the extension is that of the Word file.
    EXPECT_EQ(QFileInfo(mails[0].file).fileName(), QStringLiteral("Заявка 1.docx"));
    EXPECT_TRUE(QFileInfo(mails[0].file).absolutePath().endsWith(QStringLiteral("/Заявки_Исп")));
    EXPECT_TRUE(office::WordDocument::open(mails[0].file).text().contains(QStringLiteral("ЗАЯВКА № 1")));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Заявка Исполнителю"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("не удалось сохранить в PDF"))) << dialogs.lastText().toStdString();
    // The failed conversion does not take the number back: the request was mailed, as a Word file,
    // and bears number 1.
    EXPECT_EQ(storedNumber(id), 1);
}

// Refusals and failures: nothing chosen, an unchecked performer, a
// cancelled number dialog, a missing blank — each told, no number stored.
TEST_P(PerformerRequest, RefusalsAndFailuresStoreNothing)
{
    stubConverter();
    ctx.options().system.EnableOrderNumberControl = true;
    openJournalWithOrders();
    // The answerer holds this flag by reference, so the steps below switch between accepting and
    // cancelling the number dialog without a new answerer.
    bool confirm = true;
    test::ModalAnswerer answerer([&](QDialog* d) {
        auto* c = qobject_cast<TPrintOrderConfirmForm*>(d);
        if (!c) {
            d->reject();
            return;
        }
        (confirm ? c->OKBtn : c->CancelBtn)->click();
    });
    // The security check.
    ctx.options().system.EnableCheckWorkers = true;
    ctx.options().system.CheckWorkerMode = 2;
    exec(QStringLiteral("update Исполнители set Verified=:N"), {{QStringLiteral("N"), no()}});
    exec(QStringLiteral("update Водители set Verified=:Y"), {{QStringLiteral("Y"), yes()}});
    desk->Command(cmd::WRK_OrderPrintFormBtn)->trigger();
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Документ запрещен"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("исполнитель не проверен")));
    EXPECT_TRUE(opener->opened.isEmpty());
    // Switched off again, or the next step would be stopped here and never reach the number
    // dialog.
    ctx.options().system.EnableCheckWorkers = false;
    // A cancelled number.
    confirm = false;
    desk->Command(cmd::WRK_OrderPrintFormBtn)->trigger();
    settle();
    EXPECT_TRUE(opener->opened.isEmpty());
    // No blank at all.
    confirm = true;
    // A folder that was never created: the number is confirmed this time, but there is no blank to
    // fill.
    ctx.env().ProgramDir = tdb().dir().path() + QStringLiteral("/empty/");
    desk->Command(cmd::WRK_OrderPrintFormBtn)->trigger();
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("Не удалось сформировать заявку")));
    EXPECT_TRUE(opener->opened.isEmpty());
    // Even the confirmed number is not stored when the document could not be made, so no number is
    // used up by a failure.
    for (int id : orders)
        EXPECT_EQ(storedNumber(id), 0);
    // A damaged blank: the document layer's message shown as it is written,
    // bold and all.
    const QString broken = tdb().dir().path() + QStringLiteral("/broken/");
    ASSERT_TRUE(QDir().mkpath(broken + QStringLiteral("Бланки")));
    // Both files exist under names of blanks but are no documents, so the blank is found and fails
    // only when it is read.
    for (const QString& name : {QStringLiteral("Заявка_Исп.docx"), QStringLiteral("Заявка_Исп_Подпись.docx")}) {
        QFile junk(broken + QStringLiteral("Бланки/") + name);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a document");
    }
    ctx.env().ProgramDir = broken;
    desk->Command(cmd::WRK_OrderPrintFormBtn)->trigger();
    settle();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("<b>не является документом</b>"))) << dialogs.lastText().toStdString();
    // "&lt;" would mean that the message had been escaped on its way to the dialog, and the user
    // would see the tags as text.
    EXPECT_FALSE(dialogs.lastText().contains(QStringLiteral("&lt;"))) << dialogs.lastText().toStdString();
    // Without the right to the performer's requests nothing runs.
    ctx.rights().ACCESS_ORDER_PRINT_WRK = false;
    // The good blanks are back, so the missing right is the only thing that can stop the request.
    ctx.env().ProgramDir = qEnvironmentVariable("KV_PROGRAM_DIR") + u'/';
    // Calls the handler directly and not through the command, so it is the handler's own check of
    // the right that is tested.
    WRK_OrderPrintFormBtnClick(*desk, RequestOutput::Show, false);
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ограничение доступа"));
    EXPECT_TRUE(opener->opened.isEmpty());
    ctx.rights().ACCESS_ORDER_PRINT_WRK = true;
    // Nothing chosen.
    journal->Grid->clearSelection();
    // The current cell is cleared as well as the selection, so no row is left that could count as
    // chosen.
    journal->Grid->setCurrentIndex({});
    desk->Command(cmd::WRK_OrderPrintFormBtn)->trigger();
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Заявка Исполнителю"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("указать заказ")));
}

// The two dialogs: "Печатать" only with a box ticked; the number dialog
// takes "Без номера" without a number, digits only, Delete empties.
TEST(PrintConfirmDialogs, Answers)
{
    TPrintConfirmForm print;
    print.CLT->setChecked(false);
    print.WRK->setChecked(false);
    print.OKBtnClick();
    // A dialog's result is Rejected until it is accepted, so this shows that the OK click was
    // ignored.
    EXPECT_EQ(print.result(), int(QDialog::Rejected));
    print.WRK->setChecked(true);
    print.OKBtnClick();
    EXPECT_EQ(print.result(), int(QDialog::Accepted));

    TPrintOrderConfirmForm number;
    number.OrderNum->clear();
    number.WithoutNumber->setChecked(false);
    number.OKBtnClick();
    EXPECT_EQ(number.result(), int(QDialog::Rejected));
    number.WithoutNumber->setChecked(true);
    number.OKBtnClick();
    EXPECT_EQ(number.result(), int(QDialog::Accepted));
    // Clears the Accepted left by the step before; the dialog is then shown and focused to take
    // real key strokes.
    number.setResult(QDialog::Rejected);
    number.WithoutNumber->setChecked(false);
    number.show();
    number.OrderNum->setFocus();
    QTest::keyClicks(number.OrderNum, QStringLiteral("1a2-,3 "));
    // The letter, the hyphen, the comma and the blank are dropped one by one, and the digits
    // around them stay.
    EXPECT_EQ(number.OrderNum->text(), QStringLiteral("123"));
    QTest::keyClick(number.OrderNum, Qt::Key_Home);
    // From the start of "123" an ordinary Delete would leave "23"; here it empties the whole
    // field.
    QTest::keyClick(number.OrderNum, Qt::Key_Delete);
    EXPECT_EQ(number.OrderNum->text(), QString());
}

// The request of the send queue's run: no number asked or stored, named by
// the order's number (its ID without one), an older file replaced; the Word
// document when no PDF can be made.
TEST_P(PerformerRequest, QueuedRequestOfTheSendRun)
{
    stubConverter();
    const QString folder = ctx.env().WorkDir + QStringLiteral("Заявки_Исп/");
    const QString first = QueuedPerformerRequest(ctx, orders[0]);
    // The order has no number of its own after SetUp, so its ID stands in the name. The paths are
    // cleaned before comparing, so that doubled slashes or the like make no difference.
    EXPECT_EQ(QDir::cleanPath(first), QDir::cleanPath(folder + QStringLiteral("Заявка %1.pdf").arg(orders[0])));
    EXPECT_TRUE(QFileInfo::exists(first));
    // A second run gives the same path, and the folder still holds one file: the older one is
    // replaced, not kept beside a numbered copy.
    EXPECT_EQ(QueuedPerformerRequest(ctx, orders[0]), first);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(storedNumber(orders[0]), 0);

    // A slash cannot stand in a file name: the file becomes "Заявка 15-2", while the document
    // keeps "№ 15/2" as entered.
    exec(QStringLiteral("update Заказы set OrderNum='15/2' where ID=:ID"), {{QStringLiteral("ID"), orders[1]}});
    ctx.setConverter(std::make_shared<office::Converter>(QStringLiteral("/nonexistent/soffice")));
    const QString word = QueuedPerformerRequest(ctx, orders[1]);
    EXPECT_EQ(QDir::cleanPath(word), QDir::cleanPath(folder + QStringLiteral("Заявка 15-2.docx")));
    const office::WordDocument doc = office::WordDocument::open(word);
    const QString text = doc.text();
    EXPECT_TRUE(text.contains(QStringLiteral("№ 15/2"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$НОМЕР$")));
    EXPECT_FALSE(text.contains(QStringLiteral("$ИСПОЛНИТЕЛЬ$")));
    EXPECT_EQ(storedNumber(orders[1]), 0);
    // The run goes on without a user, so even the missing PDF brings up no message, unlike the
    // same case from the journal.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The client's request of the send queue's run: named by the client's own
// number of the order (a slash made a hyphen), while the document shows the
// order's number; no number asked or stored.
TEST_P(PerformerRequest, QueuedClientRequestOfTheSendRun)
{
    // The two numbers differ on purpose: A/5 must show up in the file name only and 17 in the
    // document only.
    exec(QStringLiteral("update Заказы set OrderNum='17', CltNum='A/5', НомерЗаявки=0 where ID=:ID"), {{QStringLiteral("ID"), orders[0]}});
    ctx.setConverter(std::make_shared<office::Converter>(QStringLiteral("/nonexistent/soffice")));
    const QString folder = ctx.env().WorkDir + QStringLiteral("Заявки_Клт/");
    const QString word = QueuedClientRequest(ctx, orders[0]);
    EXPECT_EQ(QDir::cleanPath(word), QDir::cleanPath(folder + QStringLiteral("Заявка A-5.docx")));
    const QString text = office::WordDocument::open(word).text();
    EXPECT_TRUE(text.contains(QStringLiteral("№ 17"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$НОМЕР$")));
    // The client's request has its own number column, separate from the performer's, and it stays
    // at 0 too.
    EXPECT_EQ(int(scalar(QStringLiteral("select НомерЗаявки from Заказы where ID=:ID"), {{QStringLiteral("ID"), orders[0]}})), 0);

    // Without a client number the order's number names it; as PDF.
    stubConverter();
    exec(QStringLiteral("update Заказы set CltNum='' where ID=:ID"), {{QStringLiteral("ID"), orders[0]}});
    // With the client's number emptied, 17 moves into the file name; the stub converter set above
    // makes it a PDF this time.
    EXPECT_EQ(QDir::cleanPath(QueuedClientRequest(ctx, orders[0])), QDir::cleanPath(folder + QStringLiteral("Заявка 17.pdf")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A sum that has no words is told, never printed beside the words of zero.
TEST_P(PerformerRequest, ASumWithoutWordsIsTold)
{
    // With a working converter the file would be made, so its absence at the end is due to the sum
    // alone.
    stubConverter();
    exec(QStringLiteral("update Оплата set СуммаИсполнителю=:S, ВалютаИсп=0 where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(-150000))}, {QStringLiteral("ID"), orders[1]}});
    // Makes sure that the negative sum, -1500 roubles, was really stored before its refusal is
    // tested.
    EXPECT_EQ(column(QStringLiteral("select СуммаИсполнителю from Оплата where Заказ_ID=:ID"), orders[1]), QStringLiteral("-1500"));
    // Caught by hand because the text of the error is checked too: it must speak of the sum in
    // words. Reaching the line after the call is a failure.
    try {
        QueuedPerformerRequest(ctx, orders[1]);
        ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
        EXPECT_TRUE(e.html().contains(QStringLiteral("прописью"))) << e.html().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ctx.env().WorkDir + QStringLiteral("Заявки_Исп/Заявка %1.pdf").arg(orders[1])));
}
