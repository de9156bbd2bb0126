// The documents of electronic document flow: a table of VAT rates and kinds
// whose line figures and totals are checked against the VAT worked out here
// from the orders' stored sums and against the printed document's money,
// read back from the file written; the parties and the operator as loaded;
// the file name rule; the parts a date, a kind or a rate leave out; two
// files compared with golden files checked by hand (the transfer document's
// also against the published schema); what an export stores.
#include "EdoFixture.h"
#include "SchemaCheck.h"

#include "edo/EdoDocument.h"
#include "edo/EdoExport.h"
#include "edo/EdoXml.h"
#include "firms/EdoData.h"
#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::edo;
using kv::db::Query;

namespace {

// a × rate / base to the kopeck, halves to the even neighbour.
std::int64_t share(std::int64_t a, int rate, int base)
{
    const std::int64_t num = a * rate, q = num / base, r = num % base;
    if (2 * r > base || (2 * r == base && q % 2 != 0))
        return q + 1;
    return q;
}

QString rubles(std::int64_t k)
{
    return EdoMoney(Money::fromKopecks(k));
}

// An element of a file read back: its name, attributes and text.
struct Element {
    QString name;
    QHash<QString, QString> attrs;
    QString text;
    QString path;
};

QList<Element> readBack(const QByteArray& bytes)
{
    QList<Element> out;
    QXmlStreamReader r(fromWindows1251(bytes));
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            Element e;
            e.name = r.name().toString();
            e.path = path.join(u'/');
            for (const QXmlStreamAttribute& a : r.attributes())
                e.attrs.insert(a.name().toString(), a.value().toString());
            out << e;
        } else if (r.isCharacters() && !r.isWhitespace() && !out.isEmpty()) {
            out.last().text += r.text().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

QList<Element> all(const QList<Element>& els, const QString& name)
{
    QList<Element> out;
    for (const Element& e : els)
        if (e.name == name)
            out << e;
    return out;
}

Element first(const QList<Element>& els, const QString& name)
{
    for (const Element& e : els)
        if (e.name == name)
            return e;
    return {};
}

// xmllint reads the file as well-formed XML in its declared code page.
void wellFormed(const QByteArray& bytes, const QString& dir)
{
    const QString lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (lint.isEmpty())
        return;
    QFile f(dir + QStringLiteral("/lint.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QProcess p;
    p.start(lint, {QStringLiteral("--noout"), f.fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace

class EdoTest : public kv::test::EdoFixture {};
KV_INSTANTIATE_DB_TEST(EdoTest);

// Every rate the program stores, on each kind: the lines and totals of the
// file are the VAT of each order worked out here, the printed document's
// money, and they add up.
TEST_P(EdoTest, VatRatesGiveTheirCodesAndFiguresToTheKopeck)
{
    const QList<std::int64_t> amounts = {600000, 333333};
    for (const int kind : {2, 3, 4}) {
        for (const int rate : {-1, 0, 10, 18, 20, 22}) {
            SCOPED_TRACE(QStringLiteral("kind %1 rate %2").arg(kind).arg(rate).toStdString());
            const int id = issue(kind, rate, amounts);
            ASSERT_GT(id, 0);
            EdoDocument d = LoadEdoDocument(ctx, id);
            d.UseDetails = true;
            RebuildEdoLines(ctx, d);
            ASSERT_EQ(d.lines.size(), 2);

            // The VAT of each order from its stored sum.
            Query q(db(), QStringLiteral("select СуммаКлиенту from Оплата, Заказы where Оплата.Заказ_ID=Заказы.ID and ") +
                              (kind == 2 ? QStringLiteral("СФ_ID") : kind == 3 ? QStringLiteral("Акт_ID") : QStringLiteral("УПД_ID")) +
                              QStringLiteral("=:ID order by Заказы.НачалоЗаказа, Заказы.ID"));
            q.bind(QStringLiteral("ID"), id).open();
            QList<std::int64_t> sums, vats;
            for (; !q.eof(); q.next()) {
                sums << q.money(QStringLiteral("СуммаКлиенту")).kopecks();
                vats << (rate > 0 ? share(sums.last(), rate, 100 + rate) : 0);
            }
            ASSERT_EQ(sums.size(), 2);
            const std::int64_t total = sums[0] + sums[1], vat = vats[0] + vats[1];
            EXPECT_EQ(d.Total.kopecks(), total);
            EXPECT_EQ(d.Vat.kopecks(), vat);
            EXPECT_EQ(d.GoodNDS, rate < 0 ? QStringLiteral("без НДС") : QString::number(rate) + u'%');
            EXPECT_EQ(d.GoodCost, rubles(total));
            EXPECT_EQ(d.GoodWoNDS, rubles(total - vat));

            // The printed document's money is the file's.
            const std::optional<PaymentDocument> printed = ClientDocumentMoney(ctx, id);
            ASSERT_TRUE(printed);
            EXPECT_EQ(printed->Total.kopecks(), total);
            if (rate > 0) {
                EXPECT_EQ(printed->Vat.kopecks(), vat);
            }

            const QByteArray bytes = BuildEdoXml(d, QStringLiteral("ID"), QDateTime(QDate(2023, 3, 20), QTime(10, 30, 5)));
            EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"));
            const QList<Element> els = readBack(bytes);
            EXPECT_EQ(first(els, "Документ").attrs.value("Функция"), kind != 3 && rate >= 0 ? "СЧФДОП" : "ДОП");
            const QList<Element> rows = all(els, "СведТов");
            ASSERT_EQ(rows.size(), 2);
            const QList<Element> lineVats = all(els, "СумНал");
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(rows[i].attrs.value("СтТовУчНал"), rubles(sums[i]));
                EXPECT_EQ(rows[i].attrs.value("СтТовБезНДС"), rubles(sums[i] - vats[i]));
                EXPECT_EQ(rows[i].attrs.value("НалСт"), rate < 0 ? QStringLiteral("без НДС") : QString::number(rate) + u'%');
            }
            const Element totals = first(els, "ВсегоОпл");
            EXPECT_EQ(totals.attrs.value("СтТовУчНалВсего"), rubles(total));
            EXPECT_EQ(totals.attrs.value("СтТовБезНДСВсего"), rubles(total - vat));
            if (rate < 0) {
                EXPECT_EQ(all(els, "БезНДС").size(), 3);
            } else {
                // The lines' VAT (inner СумНал of each row) and the total's.
                QStringList texts;
                for (const Element& e : lineVats)
                    if (!e.text.isEmpty())
                        texts << e.text;
                EXPECT_EQ(texts, (QStringList{rubles(vats[0]), rubles(vats[1]), rubles(vat)}));
            }
            wellFormed(bytes, data.path());
        }
    }
}

// The invoice format: its totals and lines, the recipient's address parts.
TEST_P(EdoTest, InvoiceFormatLinesAndTotals)
{
    const int id = issue(1, 20, {600000, 333333});
    EdoDocument d = LoadEdoDocument(ctx, id);
    d.UseDetails = true;
    RebuildEdoLines(ctx, d);
    d.Recipient.AddrReg = QStringLiteral("77");
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("ON_SCHET_X"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    const Element file = first(els, "Файл");
    EXPECT_EQ(file.attrs.value("Формат"), "ЭДОСч");
    EXPECT_EQ(file.attrs.value("ВерсияФормата"), "3.01");
    EXPECT_EQ(file.attrs.value("Имя"), "ON_SCHET_X");
    const Element total = first(els, "ИтогТабл");
    EXPECT_EQ(total.attrs.value("Кол_во"), "2");
    EXPECT_EQ(total.attrs.value("Сумма"), "9333.33");
    EXPECT_EQ(total.attrs.value("СуммаБезНал"), rubles(933333 - 100000 - 55556));
    EXPECT_EQ(first(els, "НДС").attrs.value("Сумма"), rubles(100000 + 55556));
    const QList<Element> rows = all(els, "СтрТабл");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].attrs.value("ПорНомер"), "1");
    EXPECT_EQ(rows[1].attrs.value("Сумма"), "3333.33");
    EXPECT_EQ(rows[1].attrs.value("СуммаБезНал"), rubles(333333 - 55556));
    EXPECT_FALSE(first(els, "АдрРФ").attrs.contains("КодРегион"));
    EXPECT_EQ(first(els, "Получатель").attrs.value("Название"), d.Recipient.Name);
}

// The parties and the operator as the document loads them.
TEST_P(EdoTest, PartiesOperatorAndSigner)
{
    const int id = issue(4, 20);
    const QString client = QString::number(cell(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), id).toInt());
    EdoDocument d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.SignType, kSignOrg);
    EXPECT_EQ(d.SignINN, "7701234567");
    EXPECT_EQ(d.SignFamily, "Иванов");
    EXPECT_EQ(d.Sender.Type, kPartyOrg);
    EXPECT_EQ(d.Sender.INN, "7701234567");
    EXPECT_EQ(d.Sender.Code, "770101001");
    EXPECT_EQ(d.Sender.ID, "2BM-7701234567-770101001");
    EXPECT_EQ(d.Sender.BankBik, "044525000");
    EXPECT_EQ(d.Recipient.INN, "7712345678");
    EXPECT_EQ(d.Recipient.Code, "771201001");
    EXPECT_EQ(d.Recipient.ID, "2BM-7712345678-771201001");
    EXPECT_EQ(d.EDOName, "АО \"ПФ \"СКБ Контур\"");
    EXPECT_EQ(d.EDOINN, "6663003127");
    EXPECT_EQ(d.SenderEDO, "2BM");
    EXPECT_EQ(d.DocNumber, "1");

    // Without the firm's identifier the keys without a firm are read; with
    // none at all the identifier is empty and blocks the export.
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchange_1"), QString());
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchange"), QStringLiteral("OLD-1"));
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchangeCode"), QStringLiteral("ABC"));
    d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.Sender.ID, "OLD-1");
    EXPECT_EQ(d.SenderEDO, "ABC");
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchange"), QString());
    d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.Sender.ID, "");
    const MissingField m = MissingEdoField(d);
    EXPECT_EQ(m.page, 1);
    EXPECT_EQ(m.field, "edSenderID");

    // A client whose ИННКПП has no "/"; a firm of an entrepreneur.
    update(QStringLiteral("Клиенты"), client.toInt(), {{QStringLiteral("ИННКПП"), QStringLiteral("771234567890")}});
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Firm"), QStringLiteral("ИП Петров Пётр Петрович")},
                                        {QStringLiteral("OGRN"), QStringLiteral("304770000000011")}});
    d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.Recipient.INN, "771234567890");
    EXPECT_EQ(d.Recipient.Code, "");
    EXPECT_EQ(d.SignType, kSignIP);
    EXPECT_EQ(d.Sender.Type, kPartyIP);
    EXPECT_EQ(d.Sender.Code, "304770000000011");
    EXPECT_EQ(d.Sender.IPFamily, "Петров");
    EXPECT_EQ(d.Sender.IPName, "Пётр");
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("F"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    EXPECT_EQ(first(els, "СвИП").attrs.value("СвГосРегИП"), "304770000000011");
    EXPECT_EQ(first(els, "Документ").attrs.value("НаимЭконСубСост"), d.Sender.Name + QStringLiteral(", ИНН 7701234567"));
    EXPECT_EQ(first(els, "ТекстИнф").attrs.value("Значен"), "ИП Петров Пётр Петрович");
    EXPECT_FALSE(first(els, "ИП").name.isEmpty());
}

// Detail off: one line of the firm's service title with the whole sum.
TEST_P(EdoTest, WithoutDetailOneLineOfTheServiceTitle)
{
    const int id = issue(4, 20);
    EdoDocument d = LoadEdoDocument(ctx, id);
    d.UseDetails = false;
    RebuildEdoLines(ctx, d);
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(d.lines[0].name, "Транспортные услуги");
    EXPECT_EQ(d.GoodName, "Транспортные услуги");
    EXPECT_EQ(d.Total.kopecks(), 933333);
    EXPECT_EQ(d.Vat.kopecks(), 155556);
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("F"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    ASSERT_EQ(all(els, "СведТов").size(), 1);
    EXPECT_EQ(first(els, "СведТов").attrs.value("СтТовУчНал"), "9333.33");
    EXPECT_EQ(first(els, "ДокПодтвОтгр").attrs.value("НаимДокОтгр"), "№ п/п 1:");
}

// What the date, the lines and the file name give.
TEST_P(EdoTest, ShipmentDocumentLinesCountAndFileName)
{
    EdoDocument d;
    d.PD_type = 4;
    d.GoodNDS = QStringLiteral("20%");
    d.lines = {EdoLine{QStringLiteral("a")}, EdoLine{QStringLiteral("b")}, EdoLine{QStringLiteral("c")}};
    d.DocDate = QDate(2021, 6, 30);
    EXPECT_TRUE(first(readBack(BuildEdoXml(d, "F", QDateTime(QDate(2023, 3, 20), QTime(9, 0)))), "ДокПодтвОтгр").name.isEmpty());
    d.DocDate = QDate(2021, 7, 1);
    EXPECT_EQ(first(readBack(BuildEdoXml(d, "F", QDateTime(QDate(2023, 3, 20), QTime(9, 0)))), "ДокПодтвОтгр").attrs.value("НаимДокОтгр"),
              "№ п/п 1-3:");
    d.Recipient.ID = QStringLiteral("../x\\y z");
    d.Sender.ID = QStringLiteral("2BM-1");
    EXPECT_EQ(EdoFileId(d, QDate(2023, 3, 20), QStringLiteral("ab-cd")), "ON_NSCHFDOPPR_.._x_y_z_2BM-1_20230320_AB-CD");
    d.PD_type = 1;
    EXPECT_TRUE(EdoFileId(d, QDate(2023, 3, 20), QStringLiteral("g")).startsWith("ON_SCHET_"));
    EXPECT_EQ(EdoNumber(1500), "1500");
    EXPECT_EQ(EdoNumber(1234.5), "1234.5");
    EXPECT_EQ(EdoNumber(0.75), "0.75");
    EXPECT_EQ(EdoMoney(Money::fromKopecks(-150)), "-1.5");
    // A character the code page lacks is a reference; one XML forbids is gone.
    d.lines[0].name = QStringLiteral("Груз € \u0001 <&>");
    const QByteArray bytes = BuildEdoXml(d, "F", QDateTime(QDate(2023, 3, 20), QTime(9, 0)));
    EXPECT_TRUE(bytes.contains("&#8364;") || bytes.contains("\x88"));
    EXPECT_EQ(first(readBack(bytes), "СтрТабл").attrs.value("Название"), QStringLiteral("Груз €  <&>"));
}

// The files of a fixed document against the files checked by hand.
TEST_P(EdoTest, FilesMatchTheGoldenFiles)
{
    const int upd = issue(4, 20);
    const int invoice = issue(1, 20);
    const QDateTime at(QDate(2023, 3, 20), QTime(10, 30, 5));
    for (const auto& [id, name] : {std::pair{upd, QStringLiteral("upd.xml")}, std::pair{invoice, QStringLiteral("invoice.xml")}}) {
        EdoDocument d = LoadEdoDocument(ctx, id);
        d.UseDetails = true;
        RebuildEdoLines(ctx, d);
        d.Recipient.ID = QStringLiteral("2BM-7712345678-771201001");  // the clients differ by number only
        d.Recipient.Name = QStringLiteral("Акционерное общество АО «Клиент»");
        const QString fileId = EdoFileId(d, at.date(), QStringLiteral("00000000-0000-0000-0000-000000000001"));
        const QByteArray bytes = BuildEdoXml(d, fileId, at);
        const QString golden = QStringLiteral(KV_EDO_DATA "/") + name;
        if (qEnvironmentVariableIsSet("KV_EDO_WRITE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            continue;
        }
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(fromWindows1251(bytes), fromWindows1251(f.readAll())) << name.toStdString();
    }
    // The transfer document checked by hand meets the published schema too.
    EXPECT_EQ(test::SchemaErrorsOfFile(QStringLiteral(KV_EDO_DATA "/upd.xml")), QString());
}

// The export's stores: the operator under the firm's own keys, the
// client's identifier, the options; the sent mark needs the marks' right.
TEST_P(EdoTest, ExportStoresSettingsAndTheSentMark)
{
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchange_1"), QString());
    ctx.settings().SaveConstantValue(QStringLiteral("DocExchange"), QStringLiteral("OLD-1"));
    const int id = issue(4, 20);
    EdoDocument d = LoadEdoDocument(ctx, id);
    d.Recipient.ID = QStringLiteral("2BM-NEW");
    d.UseGO = true;
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("DocExchange_1")), "OLD-1");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("DocExchangeCode_1")), "2BM");
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("DocExchange"), d.CLT_ID).toString(), "2BM-NEW");
    EXPECT_TRUE(LoadEdoDocument(ctx, id).UseGO);

    ctx.rights().ACCESS_PD_CLT_DOC = false;
    EXPECT_FALSE(MarkEdoSent(ctx, d));
    Query s(db(), QStringLiteral("select Sent, SentDate from Платежи where ID=:ID"));
    s.bind(QStringLiteral("ID"), id).open();
    EXPECT_FALSE(s.boolean(QStringLiteral("Sent")));
    ctx.rights().ACCESS_PD_CLT_DOC = true;
    EXPECT_TRUE(MarkEdoSent(ctx, d));
    Query t(db(), QStringLiteral("select Sent, SentDate from Платежи where ID=:ID"));
    t.bind(QStringLiteral("ID"), id).open();
    EXPECT_TRUE(t.boolean(QStringLiteral("Sent")));
    EXPECT_EQ(t.dateTime(QStringLiteral("SentDate")).date(), QDate(2023, 3, 20));
    // A document deleted meanwhile takes no mark; the export goes on.
    Query(db(), QStringLiteral("delete from Платежи where ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    bool marked = true;
    EXPECT_NO_THROW(marked = MarkEdoSent(ctx, d));
    EXPECT_FALSE(marked);

    // A file is written whole where it can be, refused with a reason where not.
    QString error;
    EXPECT_TRUE(WriteEdoFile(data.path() + QStringLiteral("a.xml"), "x", &error));
    EXPECT_FALSE(WriteEdoFile(data.path() + QStringLiteral("none/a.xml"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A firm's document for one amount at the rate 0 % is exported at 0 %, as
// it was printed: its line carries the rate and a VAT of 0, never "без НДС".
TEST_P(EdoTest, OneAmountAtZeroRateKeepsItsRate)
{
    const int id = issue(4, 0, {150000});
    // The document of a firm for one order: tied to it by its own row only.
    const int order = count(QStringLiteral("select max(ID) from Заказы"));
    Query(db(), QStringLiteral("update Заказы set УПД_ID=0")).exec();
    update(QStringLiteral("Платежи"), id, {{QStringLiteral("ByOrderID"), order}});
    const EdoDocument d = LoadEdoDocument(ctx, id);
    ASSERT_EQ(d.GoodNDS, "0%");
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("ON_NSCHFDOPPR_X"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    const QList<Element> rows = all(els, "СведТов");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].attrs.value("НалСт"), "0%");
    EXPECT_EQ(rows[0].attrs.value("СтТовУчНал"), "1500");
    EXPECT_EQ(rows[0].attrs.value("СтТовБезНДС"), "1500");
    int lineVat = 0, lineFree = 0;
    for (const Element& e : els) {
        lineVat += e.path.endsWith(QStringLiteral("СведТов/СумНал/СумНал")) && e.text == u"0";
        lineFree += e.path.endsWith(QStringLiteral("СведТов/СумНал/БезНДС"));
    }
    EXPECT_EQ(lineVat, 1);
    EXPECT_EQ(lineFree, 0);
}

// A document without VAT is exported without it in every line, an included
// expense whose kind bears VAT too: each line's amount without VAT is its
// amount, and the lines add up to the totals.
TEST_P(EdoTest, WithoutVatNoLineCarriesVat)
{
    const int id = issue(4, -1, {600000});
    const int order = count(QStringLiteral("select max(ID) from Заказы"));
    const int kind = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Упаковка")},
                                                         {QStringLiteral("Taxless"), no()},
                                                         {QStringLiteral("UseNDS"), yes()}});
    insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Расход_ID"), kind},
                                         {QStringLiteral("Расходные"), money(50000)}, {QStringLiteral("ВклСчет"), yes()}});
    EdoDocument d = LoadEdoDocument(ctx, id);
    d.UseDetails = true;
    RebuildEdoLines(ctx, d);
    ASSERT_EQ(d.GoodNDS, "без НДС");
    ASSERT_EQ(d.lines.size(), 2);
    const QList<Element> upd = readBack(BuildEdoXml(d, QStringLiteral("ON_NSCHFDOPPR_X"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    const QList<Element> rows = all(upd, "СведТов");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].attrs.value("СтТовБезНДС"), "5500");
    EXPECT_EQ(rows[1].attrs.value("СтТовБезНДС"), "500");
    EXPECT_EQ(rows[1].attrs.value("СтТовУчНал"), "500");
    EXPECT_EQ(first(upd, "ВсегоОпл").attrs.value("СтТовБезНДСВсего"), "6000");
    d.PD_type = 1;
    const QList<Element> invoice = readBack(BuildEdoXml(d, QStringLiteral("ON_SCHET_X"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    const QList<Element> lines = all(invoice, "СтрТабл");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].attrs.value("СуммаБезНал"), "500");
    EXPECT_EQ(first(invoice, "ИтогТабл").attrs.value("СуммаБезНал"), "6000");
    EXPECT_EQ(first(invoice, "НДС").attrs.value("Сумма"), "0");
}

// A document whose number is all in its postfix (as the accounting
// exchange enters a number that is no whole number) bears that postfix
// after the firm's prefix, as its printed form does, without a "0".
TEST_P(EdoTest, NumberOfADocumentWithoutANumberIsItsPostfix)
{
    const int id = issue(4, 20);
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("С-\r\nСФ-\r\nА-\r\nУ-")}});
    EXPECT_EQ(LoadEdoDocument(ctx, id).DocNumber, "У-1");
    update(QStringLiteral("Платежи"), id, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const EdoDocument d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.DocNumber, "У-АБ-0012");
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("F"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    EXPECT_EQ(first(els, "СвСчФакт").attrs.value("НомерСчФ"), "У-АБ-0012");
}

// A prefix stored with a blank after it: the document's number bears it as
// its printed form, the journal and the reports do.
TEST_P(EdoTest, NumberKeepsThePrefixAsStored)
{
    const int id = issue(4, 20);
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("С-\r\nСФ-\r\nА-\r\nУ- \r\n")}});
    const EdoDocument d = LoadEdoDocument(ctx, id);
    EXPECT_EQ(d.DocNumber, "У- 1");
    const QList<Element> els = readBack(BuildEdoXml(d, QStringLiteral("F"), QDateTime(QDate(2023, 3, 20), QTime(9, 0))));
    EXPECT_EQ(first(els, "СвСчФакт").attrs.value("НомерСчФ"), "У- 1");
}

// The client's terms window stores another exchange identifier while the
// export is open: the export, its recipient's identifier left as read,
// keeps the one stored meanwhile rather than writing back its own.
TEST_P(EdoTest, AnExportKeepsTheClientsIdentifierStoredMeanwhileWhenLeftAsRead)
{
    const int id = issue(4, 20);
    EdoDocument d = LoadEdoDocument(ctx, id);
    Query(db(), QStringLiteral("update Клиенты set DocExchange='2BM-TERMS' where ID=:ID")).bind("ID", d.CLT_ID).exec();
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("DocExchange"), d.CLT_ID).toString(), "2BM-TERMS");
    d.Recipient.ID = QStringLiteral("2BM-TYPED");
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("DocExchange"), d.CLT_ID).toString(), "2BM-TYPED");
}

// An export that stored a typed identifier but wrote no file (the save
// dialog cancelled) leaves the window open: the identifier typed back to the
// one first read is a change from the stored one and is written again.
TEST_P(EdoTest, AnIdentifierTypedBackAfterAnExportIsStoredAgain)
{
    const int id = issue(4, 20);
    EdoDocument d = LoadEdoDocument(ctx, id);
    const QString read = d.RecipientStoredID;
    d.Recipient.ID = QStringLiteral("2BM-TYPED");
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("DocExchange"), d.CLT_ID).toString(), "2BM-TYPED");
    d.Recipient.ID = read;
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("DocExchange"), d.CLT_ID).toString(), read);
}

// The firm's EDO data window stores another operator while the export is
// open: the export keeps what it left as read and stores what was changed
// in it.
TEST_P(EdoTest, AnExportKeepsTheOperatorDataStoredMeanwhileWhenLeftAsRead)
{
    const int id = issue(4, 20);
    EdoDocument d = LoadEdoDocument(ctx, id);
    ASSERT_EQ(d.Sender.ID, "2BM-7701234567-770101001");
    SaveEdoData(ctx.settings(), d.Firm_ID,
                {QStringLiteral("2AL-7701234567-770101001"), QStringLiteral("ООО «Такском»"), QStringLiteral("7704211201"),
                 QStringLiteral("2AL")});
    SaveEdoChoices(ctx, d);
    const auto stored = [&](const char* stem) {
        return ctx.settings().LoadConstantValue(QString::fromLatin1(stem) + QStringLiteral("_%1").arg(d.Firm_ID));
    };
    EXPECT_EQ(stored("DocExchange"), "2AL-7701234567-770101001");
    EXPECT_EQ(stored("DocExchangeName"), "ООО «Такском»");
    EXPECT_EQ(stored("DocExchangeINN"), "7704211201");
    EXPECT_EQ(stored("DocExchangeCode"), "2AL");
    const QString first = d.EDOName;
    d.EDOName = QStringLiteral("АО «Оператор»");
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(stored("DocExchangeName"), "АО «Оператор»");
    EXPECT_EQ(stored("DocExchangeCode"), "2AL");
    // Typed back to the one first read after an export that wrote no file:
    // a change from what that export stored.
    d.EDOName = first;
    SaveEdoChoices(ctx, d);
    EXPECT_EQ(stored("DocExchangeName"), first);
}
