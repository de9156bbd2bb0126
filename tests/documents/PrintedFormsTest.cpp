// Every printed form of the program at long texts (parties and addresses of
// 250 characters, bank names of 200, line texts of 300, amounts in words of
// over 200), made into PDF by LibreOffice and looked at on the rendered
// page: every line of text whole on paper, nothing beyond the page, the
// table's heading on every page and every page heading visible. The
// documents of a test are converted in one LibreOffice start.
#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/Envelope.h"
#include "documents/GoodsWayBill.h"
#include "documents/InvoiceRegister.h"
#include "documents/PDWorkerDoc.h"
#include "documents/ProxyDocument.h"
#include "documents/WayBillDocument.h"
#include "documents/WayList.h"
#include "documents/WorkerEnvelope.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "support/OfficeTools.h"
#include "support/PaperCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A text of about n characters made of the words of a Russian address or
// name: long, but breaking where a line may break.
QString longText(const QString& start, int n)
{
    static const QStringList words = {
        QStringLiteral("Северо-Западного"), QStringLiteral("федерального"), QStringLiteral("округа,"),
        QStringLiteral("улица"),            QStringLiteral("Промышленная,"), QStringLiteral("дом"),
        QStringLiteral("15,"),              QStringLiteral("строение"),      QStringLiteral("3,"),
        QStringLiteral("офис"),             QStringLiteral("407,"),          QStringLiteral("территория"),
        QStringLiteral("технопарка"),       QStringLiteral("«Индустриальный»,"), QStringLiteral("корпус"),
        QStringLiteral("2,"),               QStringLiteral("помещение"),     QStringLiteral("XIV,"),
    };
    QString t = start;
    for (int i = 0; t.size() < n; ++i)
        t += u' ' + words[i % words.size()];
    return t.left(n).trimmed();
}

}  // namespace

class PrintedFormsTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        update(QStringLiteral("Фирмы"), 1,
               {{QStringLiteral("FirmFullName"), longText(QStringLiteral("Общество с ограниченной ответственностью «Межрегиональная "
                                                                         "транспортно-экспедиционная компания"), 250)},
                {QStringLiteral("Address"), longText(QStringLiteral("188800, Ленинградская область, г. Выборг,"), 250)},
                {QStringLiteral("BankName"), longText(QStringLiteral("Публичное акционерное общество «Банк"), 200)},
                {QStringLiteral("OGRN"), QStringLiteral("1027700000012")},
                {QStringLiteral("CLT_PD_1"), kLine},
                {QStringLiteral("CLT_PD_2"), kLine},
                {QStringLiteral("CLT_PD_3"), kLine},
                {QStringLiteral("WRK_PD_1"), kLine},
                {QStringLiteral("WRK_PD_2"), kLine},
                {QStringLiteral("WRK_PD_3"), kLine}});
        client = addClient(QStringLiteral("«Северный экспресс»"));
        update(QStringLiteral("Клиенты"), client,
               {{QStringLiteral("ПолноеНаим"), longText(QStringLiteral("Акционерное общество «Межрегиональная логистическая"), 250)},
                {QStringLiteral("Адрес"), longText(QStringLiteral("190000, г. Санкт-Петербург,"), 250)},
                {QStringLiteral("РС"), QStringLiteral("40702810500000007777")},
                {QStringLiteral("Банк"), longText(QStringLiteral("Акционерное общество «Коммерческий банк"), 200)},
                {QStringLiteral("КС"), QStringLiteral("30101810500000000653")},
                {QStringLiteral("БИК"), QStringLiteral("044030653")},
                {QStringLiteral("Подпись"), QStringLiteral("Константинопольский Аристарх Вениаминович")}});
        worker = insert(QStringLiteral("Исполнители"),
                        {{QStringLiteral("Исполнитель"), QStringLiteral("ООО «Дальний рейс»")},
                         {QStringLiteral("ИспПолнНаим"), longText(QStringLiteral("Общество с ограниченной ответственностью «Дальний"), 250)},
                         {QStringLiteral("ИспИННКПП"), QStringLiteral("5012345678/501201001")},
                         {QStringLiteral("Код"), 0},
                         {QStringLiteral("ИспАдрес"), longText(QStringLiteral("141070, Московская область, г. Королев,"), 250)},
                         {QStringLiteral("ИспТел"), QStringLiteral("+7 495 222-33-44")},
                         {QStringLiteral("ИспРС"), QStringLiteral("40702810100000005555")},
                         {QStringLiteral("ИспБанк"), longText(QStringLiteral("Акционерное общество «Подмосковный"), 200)},
                         {QStringLiteral("ИспКС"), QStringLiteral("30101810000000000111")},
                         {QStringLiteral("ИспБИК"), QStringLiteral("044500111")},
                         {QStringLiteral("ИспПодпись"), QStringLiteral("Кузнецов Олег Игоревич")},
                         {QStringLiteral("ИспНаОсновании"), QStringLiteral("Устава")},
                         {QStringLiteral("Активно"), yes()}});
        type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Изотерм")}});
        car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("Mercedes-Benz Actros 1845 LS")},
                                              {QStringLiteral("Номер"), QStringLiteral("А123ВС777")},
                                              {QStringLiteral("ТипТС_ID"), type},
                                              {QStringLiteral("Исполнитель_ID"), worker},
                                              {QStringLiteral("Активно"), yes()}});
        driver = insert(QStringLiteral("Водители"),
                        {{QStringLiteral("Водитель"), QStringLiteral("Константинопольский Аристарх Вениаминович")},
                         {QStringLiteral("DriverDoc"), QStringLiteral("77 11 123456 от 01.02.2020, кат. B, C, CE")},
                         {QStringLiteral("DriveCat"), QStringLiteral("B, C, CE")},
                         {QStringLiteral("СНИЛС"), QStringLiteral("123-456-789 01")},
                         {QStringLiteral("Паспорт"), QStringLiteral("4510 123456 выдан ОВД района Марьино г. Москвы 01.01.2010")},
                         {QStringLiteral("Телефон"), QStringLiteral("+7 900 000-00-01")},
                         {QStringLiteral("Авто_ID"), car},
                         {QStringLiteral("Активно"), yes()}});
        // Fifteen orders of large sums: the total's words with the VAT's
        // run over 200 characters.
        for (int i = 0; i < 15; ++i)
            orders << order(QDateTime(QDate(2023, 3, 1 + i), QTime(9, 0)), i);
    }

    int order(const QDateTime& begin, int i)
    {
        OrderPlan s;
        s.client = client;
        s.begin = begin;
        s.kopecks = 5185185185;
        s.load = longText(QStringLiteral("Санкт-Петербург, Невский проспект, д. %1,").arg(i + 1), 140);
        s.unload = longText(QStringLiteral("Ленинградская область, Всеволожский район, деревня Новосаратовка,"), 140);
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id,
               {{QStringLiteral("Исполнитель_ID"), worker},
                {QStringLiteral("ФирмаИсп_ID"), 1},
                {QStringLiteral("Автомобиль_ID"), car},
                {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("ТипТС_ID"), type},
                {QStringLiteral("Груз"), longText(QStringLiteral("Оборудование промышленное"), 120)},
                {QStringLiteral("Вес"), QStringLiteral("12,5 т")},
                {QStringLiteral("Мест"), QStringLiteral("33 паллеты")},
                {QStringLiteral("Комплектация"), longText(QStringLiteral("Паспорта, сертификаты соответствия,"), 100)},
                {QStringLiteral("Условия"), QStringLiteral("не кантовать, температурный режим +2…+6")},
                {QStringLiteral("OrderNum"), QStringLiteral("ТР-%1").arg(1000 + i)},
                {QStringLiteral("ИспСчет_ID"), 0},
                {QStringLiteral("ИспСФ_ID"), 0},
                {QStringLiteral("ИспАкт_ID"), 0},
                {QStringLiteral("ИспУПД_ID"), 0},
                {QStringLiteral("ПутЛист"), 0}});
        db::Query q(db(), "update Оплата set СуммаИсполнителю=:S, WrkNal=1, ОплатаИсполнителю=:N where Заказ_ID=:ID");
        q.bind("S", money(4444444444)).bind("N", no()).bind("ID", id).exec();
        return id;
    }

    // The order's information position of the code.
    void info(int orderId, const QString& code, const QString& value)
    {
        int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='%1'").arg(code));
        if (position == 0)
            position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), orderId}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), value}});
    }

    // A workbook of the test saved under its name, for the conversion.
    QString keep(const office::Workbook& wb, const QString& name)
    {
        const QString file = data.file(name + QStringLiteral(".xlsx"));
        wb.save(file);
        return file;
    }

    struct Printed {
        QString name, pdf;
    };
    // The files in one LibreOffice start; each PDF must be whole on paper.
    QList<Printed> printWhole(const QList<std::pair<QString, QString>>& files)
    {
        QList<office::Conversion> items;
        QList<Printed> printed;
        for (const auto& [name, file] : files) {
            const QString pdf = data.file(QStringLiteral("pdf/") + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
            items.append({file, pdf});
            printed.append({name, pdf});
        }
        QDir().mkpath(data.file(QStringLiteral("pdf")));
        const QStringList errors = ctx.converter().convert(items);
        for (int i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(errors.value(i), "") << printed[i].name.toStdString();
            const QList<test::PaperFault> faults = test::WholeOnPaperFaults(printed[i].pdf, texts(files[i].second));
            EXPECT_TRUE(faults.isEmpty()) << printed[i].name.toStdString() << ":\n"
                                          << test::DescribePaperFaults(faults).toStdString();
            if (!faults.isEmpty() && qEnvironmentVariableIsSet("KV_KEEP_PAPER"))
                QFile::copy(printed[i].pdf, qEnvironmentVariable("KV_KEEP_PAPER") + u'/' + QFileInfo(printed[i].pdf).fileName());
        }
        return printed;
    }
    // Every text the workbook holds in a cell that prints (numbers and
    // dates aside: the converter writes them in its own locale).
    static QStringList texts(const QString& xlsx)
    {
        QStringList out;
        if (!xlsx.endsWith(QStringLiteral(".xlsx")))
            return out;
        office::Workbook wb = office::Workbook::open(xlsx);
        for (int i = 1; i <= wb.sheetCount(); ++i) {
            office::Sheet& s = wb.sheet(i);
            const std::optional<office::Area> used = s.usedRange();
            if (!used)
                continue;
            for (int r = used->first.row; r <= used->last.row; ++r)
                for (int c = used->first.col; c <= used->last.col; ++c) {
                    const office::Value v = s.value({r, c});
                    const QString* text = std::get_if<QString>(&v);
                    if (text && !text->trimmed().isEmpty() && !s.rowHidden(r) && s.columnWidth(c) > 0)
                        out << *text;
                }
        }
        return out;
    }
    // Every page of the PDF shows the text (a table's heading, a page
    // heading).
    static void expectOnEveryPage(const QString& pdf, const QString& text, const QString& name, int fromPage = 1)
    {
        const int pages = test::pdfPages(pdf);
        for (int page = fromPage; page <= pages; ++page)
            EXPECT_TRUE(test::pdfText(pdf, page).simplified().contains(text))
                << name.toStdString() << " page " << page << ": " << text.toStdString();
    }
    bool skipped()
    {
        return !test::officeToolsPresent() || !test::PaperToolsPresent() || server();
    }

    // The engine for a new detailed document of the client's March orders.
    void prepareClient(TPDForm& pd)
    {
        prepare(pd, client);
        pd.Invisible = false;
    }

    void expectTransferDocument(const QDate& day);
    void soleTrader();
    QList<Printed> signedByTheTrader(const QList<int>& kinds, int order = 0);

    // A full name as long as the firm's card holds it.
    inline static const QString kTrader = QStringLiteral("Александрова-Преображенская Екатерина Владимировна");

    inline static const QString kLine =
        QStringLiteral("Транспортно-экспедиционные услуги по перевозке груза «$ГРУЗ$» по маршруту $ЗАГРУЗКА$ — $РАЗГРУЗКА$");
    int client = 0, worker = 0, type = 0, car = 0, driver = 0;
    QList<int> orders;
};
KV_INSTANTIATE_DB_TEST(PrintedFormsTest);

// The client's invoice, act and VAT invoice (both forms), fifteen lines of
// 300 characters: two pages and more, each with the table's heading.
TEST_P(PrintedFormsTest, ClientDocumentsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    QList<std::pair<QString, QString>> files;
    int vatInvoice = 0;
    for (const int kind : {1, 3, 2}) {
        TPDForm pd(ctx);
        prepareClient(pd);
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 31));
        ASSERT_TRUE(r.issued) << kind;
        ASSERT_EQ(r.document.lines.size(), 15);
        EXPECT_GT(r.document.lines.first().text.size(), 300);
        EXPECT_GT(r.document.WordsLine.size(), 200);
        files.append({QStringLiteral("kind %1").arg(kind), r.file});
        if (kind == 2)
            vatInvoice = r.document.ID;
    }
    // The same VAT invoice on the form before 1 July 2021.
    TPDForm older(ctx);
    prepareClient(older);
    older.NewDoc = false;
    older.AddCond.DocumentID = vatInvoice;
    const IssuedDocument old = older.CLT_DOC(2, 1, QString(), QDate(2021, 3, 31));
    ASSERT_TRUE(old.issued);
    files.append({QStringLiteral("VAT invoice before 2021"), old.file});

    const QList<Printed> printed = printWhole(files);
    for (const Printed& p : printed) {
        EXPECT_GE(test::pdfPages(p.pdf), 2) << p.name.toStdString();
        const bool vat = p.name.contains(QStringLiteral("VAT")) || p.name == u"kind 2";
        expectOnEveryPage(p.pdf, vat ? QStringLiteral("Наименование товара") : QStringLiteral("Кол-во"), p.name);
    }
    // The label "КПП" of the invoice's bank box.
    EXPECT_TRUE(test::pdfText(printed[0].pdf, 1).contains(QStringLiteral("КПП")));
}

// A sole trader's documents: the full name as long as the card holds it,
// the registration text under the VAT invoice's table, no accountant.
void PrintedFormsTest::soleTrader()
{
    update(QStringLiteral("Фирмы"), 1,
           {{QStringLiteral("Firm"), QStringLiteral("ИП Александрова-Преображенская Е.В.")},
            {QStringLiteral("DirMark"), kTrader},
            {QStringLiteral("BuhMark"), QString()},
            {QStringLiteral("ClientBasis"),
             longText(QStringLiteral("Свидетельство о государственной регистрации физического лица в качестве "
                                     "индивидуального предпринимателя серия 77 № 012345678 от 01.02.2010, ОГРНИП"),
                      250)}});
}

// The documents of the kinds for an order, whole on paper, each
// showing the trader's full name.
QList<PrintedFormsTest::Printed> PrintedFormsTest::signedByTheTrader(const QList<int>& kinds, int order)
{
    QList<std::pair<QString, QString>> files;
    for (const int kind : kinds) {
        TPDForm pd(ctx);
        prepareClient(pd);
        pd.AddCond.OrderIDs = {orders.value(order)};
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 31));
        EXPECT_TRUE(r.issued) << kind;
        files.append({QStringLiteral("kind %1").arg(kind), r.file});
    }
    const QList<Printed> printed = printWhole(files);
    // Every cell that holds the name shows its first word whole (a name
    // cut at its start loses it; a wrapped one keeps it on a line).
    const QString word = kTrader.section(u' ', 0, 0);
    for (int i = 0; i < printed.size(); ++i) {
        qsizetype cells = 0;
        for (const QString& t : texts(files[i].second))
            cells += t.count(word);
        EXPECT_GT(cells, 0) << printed[i].name.toStdString();
        EXPECT_EQ(test::pdfText(printed[i].pdf).count(word), cells) << printed[i].name.toStdString();
    }
    return printed;
}

// The invoice of a sole trader without an accountant is signed by
// "Предприниматель", the whole word in the head's box.
TEST_P(PrintedFormsTest, ASoleTradersInvoiceIsSignedWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    soleTrader();
    const QList<Printed> printed = signedByTheTrader({1});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(test::pdfText(printed[0].pdf).contains(QStringLiteral("Предприниматель")));
}

// The VAT invoice and the УПД of a sole trader name the trader in full and
// its registration under the table; the VAT invoice of a firm names its head
// in full: each whole in its box.
TEST_P(PrintedFormsTest, ASoleTradersVatInvoiceIsSignedWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    soleTrader();
    signedByTheTrader({2, 4});
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Firm"), QStringLiteral("ООО «Вектор»")}});
    signedByTheTrader({2}, 1);
}

// The universal transfer documents: the page heading with the number and
// "Лист N" on every page after the first, visible above the repeated table
// heading; the contract of the first order named.
void PrintedFormsTest::expectTransferDocument(const QDate& day)
{
    info(orders.first(), QStringLiteral("$КОНТРАКТ$"), QStringLiteral("0373100064623000001"));
    TPDForm pd(ctx);
    prepareClient(pd);
    const IssuedDocument r = pd.CLT_DOC(4, 0, QString(), day);
    ASSERT_TRUE(r.issued);
    const QList<Printed> printed = printWhole({{QStringLiteral("УПД ") + day.toString(Qt::ISODate), r.file}});
    const Printed& p = printed.first();
    const int pages = test::pdfPages(p.pdf);
    EXPECT_GE(pages, 2);
    expectOnEveryPage(p.pdf, QStringLiteral("Универсальный передаточный документ № 1 от ") + day.toString(QStringLiteral("dd.MM.yyyy")),
                      p.name, 2);
    for (int page = 2; page <= pages; ++page)
        EXPECT_TRUE(test::pdfText(p.pdf, page).contains(QStringLiteral("Лист %1").arg(page))) << page;
    expectOnEveryPage(p.pdf, QStringLiteral("Наименование товара"), p.name);
    EXPECT_TRUE(test::pdfText(p.pdf).simplified().contains(QStringLiteral("0373100064623000001")));
    // The count the document states is the count printed.
    EXPECT_TRUE(test::pdfText(p.pdf).simplified().contains(QStringLiteral("Документ составлен на %1 листах").arg(pages)));
}

TEST_P(PrintedFormsTest, TransferDocumentsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    expectTransferDocument(QDate(2023, 3, 31));
}

TEST_P(PrintedFormsTest, OlderTransferDocumentsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    expectTransferDocument(QDate(2021, 3, 31));
}

// The performer's four documents of a package at long texts.
TEST_P(PrintedFormsTest, PerformerDocumentsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    QList<std::pair<QString, QString>> files;
    for (const int kind : {1, 2, 3, 4}) {
        TPDForm pd(ctx);
        pd.NDS = 20;
        pd.NDSRule = NdsApart;
        pd.Firm_ID = 1;
        pd.Worker_ID = worker;
        pd.ContractType = 1;
        pd.BeginDate = QDate(2023, 3, 1);
        pd.EndDate = QDate(2023, 3, 31);
        pd.NewDoc = true;
        pd.LoadData();
        const IssuedDocument r = WRK_DOC(pd, kind, 10 + kind, QString(), QDate(2023, 3, 31));
        ASSERT_TRUE(r.issued) << kind;
        files.append({QStringLiteral("performer kind %1").arg(kind), r.file});
    }
    printWhole(files);
}

// The consignment notes of the three forms and the goods consignment note
// (the own firm and the performer as carrier).
TEST_P(PrintedFormsTest, ConsignmentNotesAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    const int o = orders.first();
    info(o, QStringLiteral("$ГО$"), longText(QStringLiteral("Общество с ограниченной ответственностью «Склад-Сервис»"), 250));
    info(o, QStringLiteral("$ГО_РЕКВИЗИТЫ$"), longText(QStringLiteral("ИНН 7800000000, 190000, г. Санкт-Петербург,"), 250));
    info(o, QStringLiteral("$ГП$"), longText(QStringLiteral("Акционерное общество «Получатель»"), 250));
    QList<std::pair<QString, QString>> files;
    const struct {
        const char* name;
        QDate start;
    } forms[] = {{"ТН 2022", QDate(2023, 3, 1)}, {"ТН 2021", QDate(2021, 6, 1)}, {"ТН older", QDate(2020, 6, 1)}};
    for (const auto& f : forms) {
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("НачалоЗаказа"), QDateTime(f.start, QTime(9, 0))}});
        WayBillRequest r;
        r.orderId = o;
        r.cargoSender = 1;
        r.cargoWorker = 1;
        files.append({QString::fromUtf8(f.name), keep(BuildWayBill(ctx, r), QString::fromUtf8(f.name))});
    }
    files.append({QStringLiteral("ТТН own"), keep(BuildGoodsWayBill(ctx, o, true), QStringLiteral("ТТН own"))});
    files.append({QStringLiteral("ТТН performer"), keep(BuildGoodsWayBill(ctx, o, false), QStringLiteral("ТТН performer"))});
    printWhole(files);
}

// The way lists of every form and edition.
TEST_P(PrintedFormsTest, WayListsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    ctx.rights().ACCESS_DOC_WAYLIST = true;
    QList<std::pair<QString, QString>> files;
    int n = 0;
    for (const auto& [form, caption] : waylist::Forms()) {
        for (const QDate& day : {QDate(2023, 3, 20), QDate(2023, 2, 20)}) {
            if (day.month() == 2 && form != waylist::Form4S && form != waylist::Form4P)
                continue;
            waylist::Input in;
            in.form = form;
            in.number = QStringLiteral("ПЛ-%1").arg(++n);
            in.docDate = QDateTime(day, QTime(10, 0));
            in.firmId = 1;
            in.workerId = worker;
            in.autoId = car;
            in.driverId = driver;
            in.beginDate = QDate(2023, 3, 1);
            in.endDate = QDate(2023, 3, 31);
            const waylist::Result r = waylist::Build(ctx, in, false);
            files.append({caption + u' ' + day.toString(Qt::ISODate), r.file});
        }
    }
    EXPECT_EQ(files.size(), 10);
    printWhole(files);
}

// The power of attorney, the envelopes and the invoice register.
TEST_P(PrintedFormsTest, OtherFormsAreWholeOnPaper)
{
    if (skipped())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing, or converted on the file database";
    ProxyRequest proxy;
    proxy.orderId = orders.first();
    proxy.number = 15;
    proxy.date = QDate(2023, 3, 14);
    proxy.period = QDate(2023, 3, 24);
    proxy.firmId = 1;
    QList<std::pair<QString, QString>> files = {
        {QStringLiteral("доверенность"), keep(BuildProxyDocument(ctx, proxy), QStringLiteral("доверенность"))},
        {QStringLiteral("конверт клиента"), keep(BuildClientEnvelope(ctx, 1, client), QStringLiteral("конверт клиента"))},
        {QStringLiteral("конверт исполнителя"), keep(BuildWorkerEnvelope(ctx, 1, worker), QStringLiteral("конверт исполнителя"))},
        {QStringLiteral("реестр"), keep(BuildInvoiceRegister(ctx, orders, false), QStringLiteral("реестр"))},
    };
    printWhole(files);
}
