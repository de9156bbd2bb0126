// The power of attorney: the next number of the firm and year, and the
// sheet filled from the blank, read back cell by cell.
#include "DocumentsFixture.h"

#include "documents/ProxyDocument.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "support/Contender.h"
#include "support/PaperCheck.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kv;
using kv::office::Cell;

// Checks how powers of attorney are numbered, filled, saved and logged, and what happens when two
// workstations issue at once. scene() writes an order with all it refers to and keeps the ids of
// the client and the order; request() and info() read the order's id, so scene() has to run before
// them. Each test then changes the request or the rows, calls the document code and compares the
// outcome in the places it can reach: the cells of the workbook, the number in Заказы, the line in
// Протокол, the saved file and the opener's record.
class ProxyDocumentTest : public test::DocumentsTest {
protected:
    // An order of the client with a driver, a vehicle, a trailer and cargo.
    void scene(bool trailer = true)
    {
        fillFirm();
        client = addClient();
        OrderPlan s;
        s.client = client;
        order = addOrder(s);
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        // Without a trailer the order gets Прицеп_ID 0, which matches no row.
        // PositionsContractAndOptions relies on this to show that the driver is still found when
        // the trailer is not.
        const int tr = trailer ? insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                                    {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}})
                               : 0;
        // One text field holds the whole passport, and the sheet test expects it in four cells:
        // "45 01", "123456", "01.02.2010" and the issuer. The double space and the line breaks are
        // part of that input, so changing them changes what the test covers.
        const int driver = insert(QStringLiteral("Водители"),
                                  {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                   {QStringLiteral("Паспорт"), QStringLiteral("45 01  123456\n01.02.2010\nОВД Тверского района")}});
        // Weight and places differ so that the Quantity cell tells which one was used: 12 with
        // tonnage, 3 without. OrderNum is a text unlike the row's ID, so a sheet printing the ID
        // instead would fail.
        update(QStringLiteral("Заказы"), order,
               {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Прицеп_ID"), tr}, {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("Вес"), QStringLiteral("12")}, {QStringLiteral("Мест"), QStringLiteral("3")},
                {QStringLiteral("OrderNum"), QStringLiteral("A-7")}});
    }
    // Leaves the offered number unset. Tests about a proposed number set number and offered to the
    // same value themselves.
    ProxyRequest request() const
    {
        ProxyRequest r;
        r.orderId = order;
        r.number = 15;
        r.date = QDate(2023, 3, 14);
        r.period = QDate(2023, 3, 24);
        r.firmId = 1;
        return r;
    }
    void info(const QString& code, const QString& value)
    {
        // The position of the code, as the schema seeds it or a new one.
        int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='%1'").arg(code));
        // 0 is taken as "no such position". When the schema already has the code, its lowest ID is
        // reused and no second position with the same code is added.
        if (position == 0)
            position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), value}});
    }

    int client = 0, order = 0;
};
// The TEST_P bodies below run only through an instantiation of the suite.
KV_INSTANTIATE_DB_TEST(ProxyDocumentTest);

TEST_P(ProxyDocumentTest, TheNextNumberRunsPerFirmAndYear)
{
    fillFirm();
    client = addClient();
    EXPECT_EQ(NextProxyNumber(db(), 1, 2023), 1) << "the first of the year";
    OrderPlan s;
    s.client = client;
    const int a = addOrder(s);
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("Доверенность"), 5}});
    // One hour before the new year, so the order belongs to 2022. Its 40 is higher than the 5 of
    // 2023: if the year were ignored, firm 1 would get 41 for 2023 instead of 6.
    s.begin = QDateTime(QDate(2022, 12, 31), QTime(23, 0));
    const int old = addOrder(s);
    update(QStringLiteral("Заказы"), old, {{QStringLiteral("Доверенность"), 40}});
    // The plan is reused, so the start has to be moved back into 2023; otherwise the order of firm
    // 2 would land in 2022 as well.
    s.begin = QDateTime(QDate(2023, 6, 1), QTime(9, 0));
    s.firm = 2;
    const int other = addOrder(s);
    update(QStringLiteral("Заказы"), other, {{QStringLiteral("Доверенность"), 30}});
    // Firm 1 holds 5 in 2023, so 6 follows; neither the 30 of firm 2 nor the 40 of 2022 counts. A
    // year without numbers, such as 2024, starts again at 1.
    EXPECT_EQ(NextProxyNumber(db(), 1, 2023), 6);
    EXPECT_EQ(NextProxyNumber(db(), 2, 2023), 31);
    EXPECT_EQ(NextProxyNumber(db(), 1, 2022), 41);
    EXPECT_EQ(NextProxyNumber(db(), 1, 2024), 1);

    ProxyOrder o;
    ASSERT_TRUE(LoadProxyOrder(db(), a, o));
    EXPECT_EQ(o.number, 5);
    EXPECT_EQ(o.firmId, 1);
    EXPECT_EQ(o.start, QDate(2023, 3, 14));
    EXPECT_FALSE(LoadProxyOrder(db(), 99999, o));
}

TEST_P(ProxyDocumentTest, TheSheetCarriesTheOrderTheDriverAndTheParties)
{
    scene();
    ProxyRequest r = request();
    // Consumer and payer are different parties here, so details swapped between the two cells
    // would show.
    r.consumer = ProxyParty::Client;
    r.payer = ProxyParty::OwnFirm;
    r.showOrder = true;
    office::Workbook wb = BuildProxyDocument(ctx, r);
    // count() returns the single value of the query, here the stored number and not a number of
    // rows. Building the sheet is enough to write it to the order.
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 15) << "stored in the order";
    office::Sheet& s = wb.sheet(1);
    using namespace proxydoc;
    EXPECT_EQ(s.name(), "Доверенность № 15");
    EXPECT_EQ(s.text(Number), "15");
    EXPECT_EQ(s.text(Number2), "15");
    EXPECT_EQ(s.text(proxydoc::Date), "14.03.2023");
    EXPECT_EQ(s.text(Period), "24.03.2023");
    EXPECT_EQ(s.text(proxydoc::Driver), "водитель Кузнецов Олег Игоревич");
    EXPECT_EQ(s.text(DriverName), "Кузнецов Олег Игоревич");
    EXPECT_EQ(s.text(OrderRef), "Заказ № A-7");
    // With no contract in the database the basis falls back to the order. The next test adds a
    // contract and expects it in this cell instead.
    EXPECT_EQ(s.text(Basis), "заказу № A-7");
    // With no supplier given, the client stands here by name alone, while the consumer's cell adds
    // tax numbers and address for the same client.
    EXPECT_EQ(s.text(Supplier), "Акционерное общество АО «Клиент»");
    EXPECT_EQ(s.text(Consumer), "Акционерное общество АО «Клиент», ИНН 7712345678, КПП 771201001, г. Тверь, пр. Ленина, 5");
    EXPECT_EQ(s.text(Payer), "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
                             "г. Москва, ул. Складская, д. 1");
    EXPECT_EQ(s.text(PayerBank), "40702810900000001234,\nв ПАО «Банк Столица», БИК 044525000, к/с 30101810400000000225");
    EXPECT_EQ(s.text(Passport1), "45 01");
    EXPECT_EQ(s.text(Passport2), "123456");
    EXPECT_EQ(s.text(PassportDate), "01.02.2010");
    EXPECT_EQ(s.text(PassportIssuer), "ОВД Тверского района");
    EXPECT_EQ(s.text({VehicleRow, 6}), "ГАЗель Некст А123ВС77, п/п МАЗ ЕЕ 1234 77");
    EXPECT_EQ(s.text({VehicleRow, 5}), "Транспортное средство:");
    EXPECT_EQ(s.text(Goods), "Мебель");
    EXPECT_EQ(s.text(Unit), "т");
    // Only the figure and the opening bracket are pinned; the text in brackets is left open.
    EXPECT_TRUE(s.text(Quantity).startsWith("12 (")) << s.text(Quantity).toStdString();
    EXPECT_EQ(s.text(proxydoc::DirMark), "Иванов И.И.");
    EXPECT_EQ(s.text(proxydoc::BuhMark), "Петрова П.П.");
    EXPECT_TRUE(s.text(DateWords).contains("марта 2023")) << s.text(DateWords).toStdString();
}

// The cases the Part names: the consignee without a value, the supplier and
// consignor positions, the contract as the basis, places, no vehicle line,
// and an order without a trailer.
TEST_P(ProxyDocumentTest, PositionsContractAndOptions)
{
    scene(false);
    // The contract has both the number 12 and the literal "12-Т"; the basis below must show the
    // literal.
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Договор"), 12}, {QStringLiteral("Тип"), 1},
                                        {QStringLiteral("Literal"), QStringLiteral("12-Т")},
                                        {QStringLiteral("ДатаДоговора"), at(2022, 1, 10)}});
    info(QStringLiteral("$ПОСТАВЩИК$"), QStringLiteral("ООО Поставщик"));
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО Отправитель"));
    ProxyRequest r = request();
    r.consumer = ProxyParty::Consignee;
    r.payer = ProxyParty::Client;
    r.tonnage = false;
    // The order still has its vehicle, so the empty cell checked below comes from this option and
    // not from missing data.
    r.showAuto = false;
    r.showOrder = true;
    office::Workbook wb = BuildProxyDocument(ctx, r);
    office::Sheet& s = wb.sheet(1);
    using namespace proxydoc;
    EXPECT_EQ(s.text(Consumer), "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
                                "г. Москва, ул. Складская, д. 1")
        << "no consignee given: the own firm";
    EXPECT_EQ(s.text(Supplier), "ООО Поставщик");
    EXPECT_EQ(s.text(Shipper), "ООО Отправитель");
    EXPECT_EQ(s.text(OrderRef), "Заказ № A-7");
    EXPECT_EQ(s.text(Basis), "Договор № 12-Т от 10.01.2022");
    EXPECT_EQ(s.text(Unit), "мест");
    EXPECT_TRUE(s.text(Quantity).startsWith("3 (")) << s.text(Quantity).toStdString();
    EXPECT_TRUE(s.text({VehicleRow, 6}).isEmpty());
    EXPECT_EQ(s.text(DriverName), "Кузнецов Олег Игоревич") << "no trailer, the driver all the same";

    // The same request is built a second time with only the consignee added, so the changed cell
    // is due to that value. It is printed as entered, without the tax numbers and address the own
    // firm gets.
    info(QStringLiteral("$ГП$"), QStringLiteral("ООО Получатель"));
    office::Workbook again = BuildProxyDocument(ctx, r);
    EXPECT_EQ(again.sheet(1).text(Consumer), "ООО Получатель");
}

TEST_P(ProxyDocumentTest, CreatingShowsTheFileAndLogsIt)
{
    scene();
    const QString file = CreateProxyDocument(ctx, request(), false);
    EXPECT_FALSE(file.isEmpty());
    // Compares the whole list: exactly one file was opened, and it is the one returned.
    EXPECT_EQ(opener->opened, QStringList{file});
    EXPECT_EQ(opener->activated, 0) << "the program's own form leaves the windows as they lie";
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 15'")), 1);
}

// "Отправить @": the signed blank is filled and saved under its number in
// the program's folder of powers of attorney; without a PDF converter the
// workbook itself goes; the number is kept and the build logged.
TEST_P(ProxyDocumentTest, MailingSavesTheSignedDocumentInItsFolder)
{
    scene();
    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик")}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Исполнитель_ID"), performer}});

    // A program folder of its own whose signed blank is marked.
    test::TempDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Бланки")));
    // Read before ProgramDir is switched below; afterwards the path would lead to the temporary
    // folder, which holds no unsigned blank.
    office::Workbook blank = office::Workbook::open(ctx.env().ProgramDir + QStringLiteral("Бланки/Доверенность_М2.xlsx"));
    // The mark exists only in the signed copy, so finding it in the saved file proves which blank
    // was filled.
    blank.sheet(1).set(Cell{60, 2}, QStringLiteral("подписано"));
    blank.save(program.file(QStringLiteral("Бланки/Доверенность_М2_печать.xlsx")));
    ctx.env().ProgramDir = program.path();
    // The path leads to no converter, which is why an .xlsx and not a .pdf is expected below.
    ctx.setConverter(std::make_shared<office::Converter>(program.file(QStringLiteral("no-converter"))));

    ProxyRequest r = request();
    r.signedBlank = true;
    const ProxyMail m = SaveProxyForMail(ctx, r);
    // Kept in the user's data folder, whatever the program folder.
    EXPECT_EQ(m.file, data.file(QStringLiteral("Kalvaro/Доверенности/15 - Доверенность.xlsx")));
    EXPECT_EQ(m.performerId, performer);
    EXPECT_EQ(m.clientId, client);
    EXPECT_EQ(m.firmId, 1);
    office::Workbook back = office::Workbook::open(m.file);
    EXPECT_EQ(back.sheet(1).text(Cell{60, 2}), "подписано") << "the signed blank";
    EXPECT_EQ(back.sheet(1).text(proxydoc::Number), "15");
    EXPECT_TRUE(opener->opened.isEmpty()) << "nothing shown";
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 15);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 15'")), 1);

    // Again: a file of its own; the one saved before stays.
    r.number = 15;
    // The order keeps number 15 on the second build; only the file name gets a suffix, so an
    // earlier mailing is not overwritten.
    EXPECT_EQ(SaveProxyForMail(ctx, r).file, data.file(QStringLiteral("Kalvaro/Доверенности/15 - Доверенность (2).xlsx")));
    EXPECT_EQ(QDir(data.file(QStringLiteral("Kalvaro/Доверенности"))).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("Доверенности"))));
}

// Two workstations issuing a power of attorney of one firm at once, each
// with the number its dialog proposed: the second waits for the first and
// takes the next number, never the same one.
TEST_P(ProxyDocumentTest, TwoWorkstationsNeverIssueOneNumber)
{
    scene();
    OrderPlan s;
    s.client = client;
    const int other = addOrder(s);
    const int proposed = NextProxyNumber(db(), 1, 2023);
    ASSERT_EQ(proposed, 1);
    ProxyRequest mine = request();
    // Equal number and offered mark a proposal the user left alone, which may be replaced by the
    // next free number.
    mine.number = mine.offered = proposed;
    // Copied after the number is set, so both requests compete for number 1 of the same firm and
    // year and differ only in the order.
    ProxyRequest theirs = mine;
    theirs.orderId = other;
    // A connection of its own to watch for the block, since one of the other two holds the
    // transaction and the other is waiting.
    auto observer = tdb().openSecond();
    int mineIssued = 0;
    int theirsIssued = 0;
    {
        // Kept open past the first issue, so that the second issuer meets an uncommitted number.
        // Committing earlier would leave it nothing to wait for.
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        mineIssued = IssueProxyNumber(ctx.db(), mine, 2023);
        // The result is written by reference from the contender, so theirsIssued is declared
        // outside the block and read only after finish().
        test::Contender second(tdb(), [&theirsIssued, theirs](db::Database& conn) { theirsIssued = IssueProxyNumber(conn, theirs, 2023); });
        // Has to be observed before the commit releases the second issuer.
        const bool waited = second.waitUntilBlocked(*observer);
        hold.commit();
        EXPECT_NO_THROW(second.finish());
        EXPECT_TRUE(waited) << "the second issuer waits for the first";
    }
    EXPECT_EQ(mineIssued, 1);
    EXPECT_EQ(theirsIssued, 2);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 1);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(other)), 2);
}

// The number the dialog proposed, given meanwhile on another workstation to
// another order of the firm and year: the document goes out under the next
// free number, in the order, on the paper, in the audit and the mail; a
// number typed stays as typed, and so does an order's own number built
// again.
TEST_P(ProxyDocumentTest, AProposedNumberTakenMeanwhileGivesTheNextFreeOne)
{
    scene();
    OrderPlan s;
    s.client = client;
    const int other = addOrder(s);
    const int third = addOrder(s);
    s.begin = QDateTime(QDate(2022, 6, 1), QTime(9, 0));
    const int lastYear = addOrder(s);
    // A number of the previous year, higher than those of 2023: the proposal must stay 1, and the
    // next free number must be 2, not 10.
    update(QStringLiteral("Заказы"), lastYear, {{QStringLiteral("Доверенность"), 9}});
    const int proposed = NextProxyNumber(db(), 1, 2023);
    ASSERT_EQ(proposed, 1);
    // Another workstation issues the same number for another order.
    {
        // Committed over a separate connection after the proposal was made, so the number held in
        // the request is out of date when the document is built.
        auto second = tdb().openSecond();
        db::Transaction t(*second);
        db::Query(*second, QStringLiteral("update Заказы set Доверенность=1 where ID=%1").arg(other)).exec();
        t.commit();
    }

    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик")}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Исполнитель_ID"), performer}});
    ProxyRequest r = request();
    // Traced: 1 was offered and left unchanged, but the other order now holds 1, so the document
    // is issued as 2.
    r.number = r.offered = proposed;
    r.signedBlank = true;
    const ProxyMail m = SaveProxyForMail(ctx, r);
    EXPECT_EQ(m.number, 2);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 2);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(other)), 1) << "theirs untouched";
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 2'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 1'")), 0);
    // Stops the test here if no PDF came out, because the lines below read the file as one.
    ASSERT_TRUE(m.file.endsWith(QStringLiteral("2 - Доверенность.pdf"))) << m.file.toStdString();
    QStringList lines;
    for (const test::PaperPage& page : test::PdfTextLines(m.file))
        for (const test::PaperLine& line : page.lines)
            lines << line.text().simplified();
    EXPECT_TRUE(lines.contains(QStringLiteral("ДОВЕРЕННОСТЬ № 2"))) << lines.join(u'|').toStdString();

    // Typed, the same number is kept: the user chose it.
    ProxyRequest typed = request();
    typed.orderId = third;
    // The number differs from the offered 3, so it counts as typed and is kept, although another
    // order of the same firm and year already has 1.
    typed.number = 1;
    typed.offered = 3;
    CreateProxyDocument(ctx, typed, false);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(third)), 1);
    // An order's own number built again stays its number.
    ProxyRequest again = request();
    // The order itself holds 2 from the mailing above; its own number must not count as taken and
    // push it to 3.
    again.number = 2;
    CreateProxyDocument(ctx, again, false);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 2);
}
