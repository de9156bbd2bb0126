// A client's own Word blank filled with an order: the placeholder values
// of the rules (number, contract, conditions, VAT, routes, passport,
// trailer, dimensions, positions), the filled copy, and the power of
// attorney taking the client's blank instead of its form, as the request
// takes the one made for him in his terms.
#include "DocumentsFixture.h"

#include "documents/ClientRequest.h"
#include "documents/InWord.h"
#include "documents/OrderBlankDocument.h"
#include "documents/ProxyDocument.h"
#include "firms/Terms.h"
#include "platform/office/Converter.h"
#include "platform/office/WordDocument.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kv;

// Checks which values the placeholders of a Word blank get from an order, and which blank a power
// of attorney or a request is made of. SetUp stores one client, one order and its payment; a test
// then changes rows or options and reads a placeholder again through value(), which works without
// a Word file. The later tests write small blanks with blank(), have them filled and read the text
// of the result. The row ids and ctx are shared by the helpers, so a change made in a test stays
// in force for its later lines.
class OrderBlankTest : public test::DocumentsTest {
protected:
    // The base SetUp comes first, since the rows below go through what it prepares. The order
    // starts on 14.03.2019, which matters for the VAT rate, and has two loading places parted by
    // "; " against one unloading place, so the route placeholders can be tried on both.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        client = addClient();
        OrderPlan s;
        s.client = client;
        s.begin = QDateTime(QDate(2019, 3, 14), QTime(9, 0));
        s.load = QStringLiteral("г. Москва, Тверская 1; г. Тверь, Советская 3");
        s.unload = QStringLiteral("г. Химки, Ленина 2");
        order = addOrder(s);
        update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QStringLiteral("A-7")}, {QStringLiteral("CltNum"), QStringLiteral("К-99")}});
        // count() returns the integer a query gives, here the ID of the payment row that exists
        // once the order is added. The sum is in kopecks: 118000 is 1180 roubles.
        payment = count(QStringLiteral("select ID from Оплата where Заказ_ID=%1").arg(order));
        update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Сумма"), money(118000)}});
        ctx.env().NDS = 20;
    }
    OrderBlankRequest request() const
    {
        // The blank's path is left empty because the placeholder list is built without it; a test
        // that fills a document must set blankFile first. The number and the two dates are fixed
        // and appear in the expected texts below.
        return {.blankFile = {}, .orderId = order, .docNum = QStringLiteral("15"), .docDate = QDate(2023, 3, 14),
                .bestBefore = QDate(2023, 3, 24)};
    }
    // The value a placeholder gets (its first entry).
    QString value(const QString& key)
    {
        // The list is built anew on each call, so a row or option changed just before is already
        // seen in the value.
        for (const auto& [k, v] : OrderBlankPlaceholders(ctx, request()))
            if (k == key)
                return v;
        // A marker unlike an empty string: a placeholder absent from the list then cannot pass
        // where a test expects "".
        return QStringLiteral("<none>");
    }
    void info(const QString& code, const QString& text)
    {
        // With no position of this code min(ID) is null, which is taken here as 0, and a position
        // is inserted. Otherwise the oldest one is reused, so two calls with one code share a
        // position.
        int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='%1'").arg(code));
        if (position == 0)
            position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), text}});
    }
    // A Word blank of these paragraphs.
    QString blank(const QString& path, const QStringList& paragraphs)
    {
        office::WordDocument doc = office::WordDocument::create();
        // One run per paragraph keeps a placeholder's text in one piece in the file.
        for (const QString& p : paragraphs)
            doc.appendParagraph({office::Run{p, {}}});
        // The clients' folders of the later tests do not exist yet when their blanks are written,
        // so the path is made before the save.
        QDir().mkpath(QFileInfo(path).path());
        doc.save(path);
        return path;
    }

    // Row ids of the stored client, order and payment, 0 until SetUp fills them.
    int client = 0, order = 0, payment = 0;
};
// The tests are TEST_P, so they run with the parameters this line gives the suite; without it none
// of them would have any to run with.
KV_INSTANTIATE_DB_TEST(OrderBlankTest);

TEST_P(OrderBlankTest, TheDocumentAndOrderNumbers)
{
    EXPECT_EQ(value(QStringLiteral("$ДОК_НОМЕР$")), "№ 15");
    EXPECT_EQ(value(QStringLiteral("$ДОК_ДАТА$")), "14.03.2023");
    EXPECT_EQ(value(QStringLiteral("$ДОК_СРОК$")), "24.03.2023");
    // Neither the document's date, 14.03.2023, nor the order's start, 14.03.2019: $ДАТА$ has a
    // source of its own, apart from the request.
    EXPECT_EQ(value(QStringLiteral("$ДАТА$")), "01.03.2023");
    struct Case {
        bool clientNumber, silent;
        QString orderNum, expected;
    };
    // The order has both numbers, A-7 and the client's К-99. The client's number is taken with the
    // first option on and the second off; otherwise the order's own is. With that one empty too,
    // the row's ID stands in, so the order still has a number to print. Both options are set again
    // in each case, so nothing carries over from the one before.
    for (const Case& c : {Case{true, false, QStringLiteral("A-7"), QStringLiteral("№ К-99")},
                          Case{true, true, QStringLiteral("A-7"), QStringLiteral("№ A-7")},
                          Case{false, false, QStringLiteral("A-7"), QStringLiteral("№ A-7")},
                          Case{false, false, QString(), QStringLiteral("№ %1").arg(order)}}) {
        ctx.options().system.ClientOrderNumber = c.clientNumber;
        ctx.options().system.SilentClientOrderNumber = c.silent;
        update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), c.orderNum}});
        EXPECT_EQ(value(QStringLiteral("$НОМЕР$")), c.expected) << c.clientNumber << c.silent << c.orderNum.toStdString();
    }
}

TEST_P(OrderBlankTest, ContractAndConditions)
{
    EXPECT_EQ(value(QStringLiteral("$ДОГОВОР$")), "") << "no contract";
    // The contract has both a number, 12, and a Literal, 12-П; the expected text shows that the
    // Literal is the one printed.
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("Фирма_ID"), 1}, {QStringLiteral("Тип"), 1},
                                        {QStringLiteral("Договор"), QStringLiteral("12")}, {QStringLiteral("Literal"), QStringLiteral("12-П")},
                                        {QStringLiteral("ДатаДоговора"), at(2022, 1, 10)}});
    EXPECT_EQ(value(QStringLiteral("$ДОГОВОР$")), "№ 12-П от 10.01.2022") << "contract type 0 reads type 1";

    // The payment has no conditions of its own yet, so the client's are used, both alone and after
    // the kind of payment.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("PayCond"), QStringLiteral("по факту")}});
    ctx.options().system.ShowPaymentLimit = false;
    EXPECT_EQ(value(QStringLiteral("$УСЛ_ОПЛ$")), "по факту");
    EXPECT_EQ(value(QStringLiteral("$РАСЧЕТ$")), "Безналичный расчет, по факту");
    // A condition on the payment goes before the client's "по факту", which is still stored. The
    // dash empties the conditions and also takes the comma away from $РАСЧЕТ$.
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("КлтУсл"), QStringLiteral("-")}});
    EXPECT_EQ(value(QStringLiteral("$УСЛ_ОПЛ$")), "") << "\"-\": no conditions";
    EXPECT_EQ(value(QStringLiteral("$РАСЧЕТ$")), "Безналичный расчет");
    ctx.options().system.ShowPaymentLimit = true;
    // The payment's "-" is still in place, so the term of payment is printed even where there are
    // no conditions.
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("КлтСрок"), yes()}, {QStringLiteral("КлтСрокДата"), at(2019, 4, 1)}});
    EXPECT_EQ(value(QStringLiteral("$РАСЧЕТ$")), "Безналичный расчет, срок оплаты — до 01.04.2019");
}

// The VAT of the sum by the order's start and the kind of payment.
TEST_P(OrderBlankTest, SumWordsAndVat)
{
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Сумма"), money(118000)}});
    EXPECT_EQ(value(QStringLiteral("$ИТОГО$")), "1180");
    // The VAT is taken out of the sum, not added to it: 1180 x 20 / 120 = 196,666..., rounded to
    // 196,67.
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).endsWith(", в т.ч. НДС 196,67")) << value(QStringLiteral("$СУММА$")).toStdString();
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).startsWith("1180 (Одна тысяча сто восемьдесят")) << value(QStringLiteral("$СУММА$")).toStdString();
    // 1002,03 x 20 / 120 = 167,005: half a kopeck goes to the even one, to
    // the kopeck as every document counts it.
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Сумма"), money(100203)}});
    // 167,00 is written as "167": zero kopecks are left out, as in the "1180" above.
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).endsWith(", в т.ч. НДС 167")) << value(QStringLiteral("$СУММА$")).toStdString();
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Сумма"), money(118000)}});
    // An order begun before 2019 takes 18 %, though the environment's rate is still 20: 1180 x 18
    // / 118 = 180. The rate follows the order's start, not the setting alone.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2018, 12, 14)}});
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).endsWith(", в т.ч. НДС 180")) << value(QStringLiteral("$СУММА$")).toStdString();
    // The kind of payment decides the ending: 2 gives "без НДС", while 0 is cash, whose text stops
    // at the bracket closing the words, with no mention of VAT.
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Нал"), 2}});
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).endsWith(", без НДС"));
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Нал"), 0}});
    EXPECT_EQ(value(QStringLiteral("$РАСЧЕТ$")), "Наличный расчет");
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).endsWith(")"));
}

// A foreign sum is written in the words of its currency's language file,
// a file of the program folder only: a name that leads out of it is
// refused, its file never read.
TEST_P(OrderBlankTest, AForeignSumTakesItsWordsFromTheProgramFolderOnly)
{
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("Валюта_ID"), 2}, {QStringLiteral("ВалютаКлт"), 100.0}});
    EXPECT_TRUE(value(QStringLiteral("$ПРОПИСЬЮ$")).contains(QStringLiteral("доллар"))) << value(QStringLiteral("$ПРОПИСЬЮ$")).toStdString();

    // The file is a full language file with just the currency's words changed to ones found
    // nowhere else. Had it been read, "пиастр" would show in the result.
    QStringList words = TInWord::DefaultList();
    for (QString& line : words)
        if (line.startsWith(QStringLiteral("Currency=")))
            line = QStringLiteral("Currency=пиастр;пиастра;пиастров");
    const QString outside = data.file(QStringLiteral("Пиастр.lng"));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((words.join(u'\n') + u'\n').toUtf8());
    f.close();
    const QString leadingOut = QDir(ctx.env().ProgramDir).relativeFilePath(outside);
    // The test means something only if the name really climbs out of the program folder, so this
    // is made sure of before the name is stored.
    ASSERT_TRUE(leadingOut.startsWith(QStringLiteral("..")));
    update(QStringLiteral("Валюты"), 2, {{QStringLiteral("Язык"), leadingOut}});
    try {
        // Getting any text back is already a failure; the refusal has to come as a DocumentError.
        const QString written = value(QStringLiteral("$ПРОПИСЬЮ$"));
        ADD_FAILURE() << written.toStdString();
    } catch (const DocumentError& e) {
        // The comparison minds the case, so a message that names the file, "Пиастр.lng", still
        // passes; the lower-case word could come from its contents.
        EXPECT_FALSE(e.html().contains(QStringLiteral("пиастр"))) << e.html().toStdString();
    }
}

// A sum in a foreign currency is worded in it; without the currency's
// language file it is refused, never worded in roubles.
TEST_P(OrderBlankTest, AForeignSumIsNotWordedInRoubles)
{
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("ВалютаКлт"), 100.5}, {QStringLiteral("Валюта_ID"), 2}});
    EXPECT_EQ(value(QStringLiteral("$СУММА$")), "100,5 (Сто долларов США, 50 центов)");
    update(QStringLiteral("Валюты"), 2, {{QStringLiteral("Язык"), QStringLiteral("Нет.lng")}});
    try {
        value(QStringLiteral("$СУММА$"));
        ADD_FAILURE() << "dollars worded without their file";
    } catch (const DocumentError& e) {
        // The message names the missing file, so the user can tell which one the currency asks
        // for.
        EXPECT_TRUE(e.html().contains("Нет.lng")) << e.html().toStdString();
    }
    update(QStringLiteral("Валюты"), 2, {{QStringLiteral("Язык"), QStringLiteral("../Dollar.lng")}});
    EXPECT_THROW(value(QStringLiteral("$СУММА$")), DocumentError);
    // The roubles of an order without a foreign sum are worded as before.
    update(QStringLiteral("Оплата"), payment, {{QStringLiteral("ВалютаКлт"), 0.0}});
    // The currency is still 2 and its file name still one that was refused above. A foreign sum of
    // zero is thus enough to return to the 1180 roubles, with the currency's file left aside.
    EXPECT_TRUE(value(QStringLiteral("$СУММА$")).startsWith("1180 (Одна тысяча сто восемьдесят рублей"))
        << value(QStringLiteral("$СУММА$")).toStdString();
}

TEST_P(OrderBlankTest, RoutesPassportTrailerAndDimensions)
{
    // The places are split at the semicolon, one to a line. $ОТКУДА$ keeps the part before the
    // first comma, "г. Москва", and $_ОТКУДА_$ also drops the "г." and joins the towns with "; ".
    EXPECT_EQ(value(QStringLiteral("$ПОГРУЗКА$")), "г. Москва, Тверская 1\nг. Тверь, Советская 3");
    EXPECT_EQ(value(QStringLiteral("$ОТКУДА$")), "г. Москва\nг. Тверь");
    EXPECT_EQ(value(QStringLiteral("$_ОТКУДА_$")), "Москва; Тверь");
    EXPECT_EQ(value(QStringLiteral("$КУДА$")), "г. Химки");
    EXPECT_EQ(value(QStringLiteral("$_КУДА_$")), "г. Химки") << "one place stays as it is";

    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                                    {QStringLiteral("Длина"), 4.2}, {QStringLiteral("Ширина"), 2.0},
                                                    {QStringLiteral("Высота"), 2.0}, {QStringLiteral("ГП"), 1.5}});
    // The passport is one text of four lines: number, date, issuer, code. The expected value puts
    // the issuer before the date and closes up the double space in the number.
    const int driver = insert(QStringLiteral("Водители"),
                              {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                               {QStringLiteral("Паспорт"), QStringLiteral("45 01  123456\n01.02.2010\nОВД Тверского района\n770-001")}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Водитель_ID"), driver},
                                            {QStringLiteral("Прицеп_ID"), 1}});
    EXPECT_EQ(value(QStringLiteral("$ПАСПОРТ$")), "45 01 123456, выдан ОВД Тверского района, 01.02.2010, код подразделения 770-001");
    EXPECT_EQ(value(QStringLiteral("$ПРИЦЕП$")), "") << "trailer 1 is none";
    EXPECT_EQ(value(QStringLiteral("$НОМЕР_ТС$")), "ГАЗель А123ВС77");
    // The volume is worked out from the three sizes: 4,2 x 2 x 2 = 16,8. With any one of them
    // missing it would mean nothing, and the zero length below leaves the whole value empty.
    EXPECT_EQ(value(QStringLiteral("$ГАБАРИТЫ$")), "4,2 x 2 x 2 (16,8 м3)");
    EXPECT_EQ(value(QStringLiteral("$ТОННАЖ$")), "1,5 т");
    update(QStringLiteral("Авто"), car, {{QStringLiteral("Длина"), 0.0}});
    EXPECT_EQ(value(QStringLiteral("$ГАБАРИТЫ$")), "");
    EXPECT_EQ(value(QStringLiteral("$ГРУЗ$")), "Мебель");
    EXPECT_EQ(value(QStringLiteral("$МЕСТ$")), QString(QChar(0x2014))) << "empty: a dash";
}

// The order's positions (the newest of a code wins) and the filled copy:
// values written as they are, the codes with no value cleared.
TEST_P(OrderBlankTest, TheFilledCopyCarriesTheOrder)
{
    // Two positions of one code: the newer row wins.
    info(QStringLiteral("$ГО$"), QStringLiteral("старое"));
    // Inserted by hand, since info() would find the first position of this code and reuse it, and
    // there would be no second one to win.
    const int second = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("ГО 2")},
                                                              {QStringLiteral("ИнфоКод"), QStringLiteral("$ГО$")}});
    // The apostrophes and the %_ have a meaning of their own in SQL, so they show that the text
    // reaches the document unchanged.
    insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), second},
                                    {QStringLiteral("ПозИнфо"), QStringLiteral("ООО 'Отправитель' %_")}});
    // The code $ГП$ must be known as a position while the order has no text for it: this is the
    // case that is cleared, leaving "получатель: ." in the copy.
    int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='$ГП$'"));
    if (position == 0)
        insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("ГП")}, {QStringLiteral("ИнфоКод"), QStringLiteral("$ГП$")}});
    test::TempDir dir;
    OrderBlankRequest r = request();
    r.blankFile = blank(dir.file(QStringLiteral("Доверенность.docx")),
                        {QStringLiteral("Доверенность $ДОК_НОМЕР$ от $ДОК_ДАТА$ до $ДОК_СРОК$"), QStringLiteral("Клиент: $КЛИЕНТ$"),
                         QStringLiteral("Отправитель: $ГО$; получатель: $ГП$."), QStringLiteral("Фирма: $ФИРМА$")});
    const office::WordDocument doc = FilledOrderBlank(ctx, r);
    const QString text = doc.text();
    EXPECT_TRUE(text.contains("Доверенность № 15 от 14.03.2023 до 24.03.2023")) << text.toStdString();
    EXPECT_TRUE(text.contains("Клиент: Акционерное общество АО «Клиент»")) << text.toStdString();
    EXPECT_TRUE(text.contains("Отправитель: ООО 'Отправитель' %_; получатель: .")) << text.toStdString();
    EXPECT_TRUE(text.contains("Фирма: Общество с ограниченной ответственностью «Вектор»")) << text.toStdString();
    // Seven placeholders with two signs each make 14: three in the first paragraph, one for the
    // client, two for the sender and the receiver, one for the firm.
    EXPECT_EQ(office::WordDocument::open(r.blankFile).text().count("$"), 14) << "the blank itself is not changed";

    // No order has this ID: the filling is refused instead of giving a document with empty values.
    r.orderId = 99999;
    EXPECT_THROW(FilledOrderBlank(ctx, r), DocumentError);
}

// A client with a Word blank of his own gets it in place of the form, the
// signed one first for a signed or mailed power of attorney; the number is
// stored and the build logged.
TEST_P(OrderBlankTest, ThePowerOfAttorneyTakesTheClientsBlank)
{
    // An empty program folder of the test's own, so the blanks found are just those written below.
    // The converter gets a path with nothing at it, and the results are expected as .docx.
    test::TempDir program;
    ctx.env().ProgramDir = program.path();
    ctx.setConverter(std::make_shared<office::Converter>(program.file(QStringLiteral("no-converter"))));
    ProxyRequest r;
    r.orderId = order;
    r.number = 15;
    r.date = QDate(2023, 3, 14);
    r.period = QDate(2023, 3, 24);
    r.firmId = 1;
    EXPECT_EQ(ProxyWordBlank(ctx, order, false), "") << "no blank of his";

    // The folder bears the client's name as stored in his row, and ends in a slash because file
    // names are appended to it directly.
    const QString folder = program.file(QStringLiteral("Бланки/Клиенты/АО «Клиент»/"));
    blank(folder + QStringLiteral("Доверенность.docx"), {QStringLiteral("Обычная $ДОК_НОМЕР$ $ТРАНСПОРТ$")});
    EXPECT_EQ(ProxyWordBlank(ctx, order, true), folder + QStringLiteral("Доверенность.docx")) << "no signed one: the plain one";
    blank(folder + QStringLiteral("Доверенность_печать.docx"), {QStringLiteral("Подписанная $ДОК_НОМЕР$")});
    EXPECT_EQ(ProxyWordBlank(ctx, order, false), folder + QStringLiteral("Доверенность.docx"));
    EXPECT_EQ(ProxyWordBlank(ctx, order, true), folder + QStringLiteral("Доверенность_печать.docx"));

    // The request does not ask for the signed blank, so the plain one is filled although both now
    // lie in the folder.
    const QString shown = CreateProxyDocument(ctx, r, false);
    EXPECT_TRUE(shown.endsWith(".docx")) << shown.toStdString();
    EXPECT_EQ(opener->opened, QStringList{shown});
    EXPECT_EQ(opener->activated, 1) << "the client's blank, shown, comes to the front";
    EXPECT_TRUE(office::WordDocument::open(shown).text().contains("Обычная № 15")) << "the client's plain blank";
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 15);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 15'")), 1);

    r.number = 16;
    r.signedBlank = true;
    const ProxyMail m = SaveProxyForMail(ctx, r);
    EXPECT_TRUE(m.word);
    // The mailed file is named by the number and the plain blank's name, even when the signed
    // blank was filled; its text, checked next, tells which one was used.
    EXPECT_EQ(m.file, data.file(QStringLiteral("Kalvaro/Доверенности/16 - Доверенность.docx")));
    EXPECT_TRUE(office::WordDocument::open(m.file).text().contains("Подписанная № 16"));
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(order)), 16);

    // A client name that would lead out of the blanks folder finds nothing.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("Организация"), QStringLiteral("../Бланки/Клиенты/АО «Клиент»")}});
    EXPECT_EQ(ProxyWordBlank(ctx, order, false), "");
}

// "Бланк заявки клиента" in the client's terms copies the common request
// blank of this build into his folder; edited there, it is the one his
// request is made of.
TEST_P(OrderBlankTest, TheRequestTakesTheBlankPreparedInTheClientsTerms)
{
    test::TempDir program;
    const QString common = QDir(qEnvironmentVariable("KV_PROGRAM_DIR")).filePath(QStringLiteral("Бланки/Заявка_Клт.docx"));
    // QFile::copy does not make folders, so the target's folder has to exist before the common
    // blank is copied.
    ASSERT_TRUE(QDir().mkpath(program.file(QStringLiteral("Бланки"))));
    ASSERT_TRUE(QFile::copy(common, program.file(QStringLiteral("Бланки/Заявка_Клт.docx")))) << common.toStdString();
    // Set before the blanks are prepared, so that both the copying and the later search for the
    // client's blank work in the temporary folder and leave the build's own alone.
    ctx.env().ProgramDir = program.path();
    ASSERT_TRUE(TermsStore(ctx, TermsOwner::Client, client).PrepareBlanks(ctx.env().ProgramDir));

    const QString own = program.file(QStringLiteral("Бланки/Клиенты/АО «Клиент»/Заявка_Клт.docx"));
    ASSERT_TRUE(QFileInfo::exists(own));
    office::WordDocument doc = office::WordDocument::open(own);
    // The added paragraph is missing from the common blank, so finding it in the request proves
    // that the client's copy was filled, not just that its path was reported.
    doc.appendParagraph({office::Run{QStringLiteral("Свой бланк: заявка $НОМЕР$"), {}}});
    doc.save(own);
    const kv::ClientRequest r = BuildClientRequest(ctx, ReadClientRequestHead(ctx, order), 4, false);
    EXPECT_EQ(r.blankFile, own);
    EXPECT_TRUE(r.document.text().contains(QStringLiteral("Свой бланк: заявка"))) << r.document.text().toStdString();
}
