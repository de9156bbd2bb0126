// The transfer-document files (VAT invoice, act, transfer document) checked
// against the tax service's published schema of their format 5.01: every
// kind at every rate the format knows, with and without detail; a firm and
// an entrepreneur on either side; each signer kind; the optional parts
// (consignor, consignee, payment order, the bases, contacts, an empty
// address). A rate the format does not list is refused by the schema on the
// rate alone.
#include "EdoFixture.h"
#include "SchemaCheck.h"

#include "edo/EdoDocument.h"
#include "edo/EdoExport.h"
#include "edo/EdoXml.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::edo;

class EdoSchemaTest : public kv::test::EdoFixture {
protected:
    // The client's bank, e-mail and OGRN: what the export dialog asks for.
    void giveRequisites(int client)
    {
        update(QStringLiteral("Клиенты"), client,
               {{QStringLiteral("РС"), QStringLiteral("40702810000000000001")},
                {QStringLiteral("Банк"), QStringLiteral("АО «Банк Тверь»")},
                {QStringLiteral("БИК"), QStringLiteral("042809679")},
                {QStringLiteral("КС"), QStringLiteral("30101810100000000679")},
                {QStringLiteral("EMAIL"), QStringLiteral("buh@client.example")},
                {QStringLiteral("ОГРН"), QStringLiteral("304500116000157")}});
    }
    // A document of the kind at the rate, loaded as the dialog loads it.
    EdoDocument document(int kind, int rate, bool details = true, QList<std::int64_t> amounts = {600000, 333333})
    {
        const int id = issue(kind, rate, amounts, details);
        giveRequisites(lastClient);
        EdoDocument d = LoadEdoDocument(ctx, id);
        d.UseDetails = details;
        RebuildEdoLines(ctx, d);
        return d;
    }
    // What the schema says of the file of the document ("" when it meets it).
    QString errorsOf(const EdoDocument& d)
    {
        const QByteArray bytes = BuildEdoXml(d, NewEdoFileId(ctx, d), QDateTime(QDate(2023, 3, 20), QTime(10, 30, 5)));
        return kv::test::SchemaErrors(bytes, data.path());
    }
};
KV_INSTANTIATE_DB_TEST(EdoSchemaTest);

// Every kind at every rate of the format, the lines in detail or as one
// line of the service title: the file meets the schema.
TEST_P(EdoSchemaTest, EveryKindAndRateMeetsTheSchema)
{
    for (const int kind : {2, 3, 4})
        for (const int rate : {-1, 0, 10, 18, 20})
            for (const bool details : {true, false}) {
                SCOPED_TRACE(QStringLiteral("kind %1 rate %2 detail %3").arg(kind).arg(rate).arg(details).toStdString());
                const EdoDocument d = document(kind, rate, details);
                EXPECT_TRUE(MissingEdoField(d).isEmpty()) << MissingEdoField(d).field.toStdString();
                EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
            }
}

// One order, tariff mode with a quantity and a price, a line of a unit
// code, a line of several orders with a long text: still valid.
TEST_P(EdoSchemaTest, LinesOfOneOrderAndCountedLinesMeetTheSchema)
{
    EdoDocument d = document(4, 20, true, {123456});
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();

    d.UsePriceCount = true;
    d.GoodCount = QStringLiteral("2,5");
    d.GoodPrice = QStringLiteral("411,52");
    d.GoodOKEI = QStringLiteral("356");
    d.lines[0].unit = QStringLiteral("ч");
    d.lines[0].unitCode = QStringLiteral("356");
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();

    d = document(4, 10);
    ASSERT_EQ(d.lines.size(), 2);
    d.lines[0].name = QString(1200, u'Г');
    d.lines[1].unitCode = QStringLiteral("—");
    d.GoodType = QStringLiteral("Работа");
    d.GoodCode = QStringLiteral("49.41");
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
}

// The parties: an entrepreneur's firm and an entrepreneur client, the two
// kinds without tax registration, no e-mail, phones not allowed, no address.
TEST_P(EdoSchemaTest, PartiesOfEveryKindMeetTheSchema)
{
    update(QStringLiteral("Фирмы"), 1,
           {{QStringLiteral("Firm"), QStringLiteral("ИП Петров Пётр Петрович")},
            {QStringLiteral("FirmFullName"), QStringLiteral("Индивидуальный предприниматель Петров Пётр Петрович")},
            {QStringLiteral("INNKPP"), QStringLiteral("771234567890")},
            {QStringLiteral("OGRN"), QStringLiteral("304770000000011")}});
    const int id = issue(4, 20);
    giveRequisites(lastClient);
    update(QStringLiteral("Клиенты"), lastClient,
           {{QStringLiteral("ПолноеНаим"), QStringLiteral("ИП Сидоров Семён Семёнович")},
            {QStringLiteral("ИННКПП"), QStringLiteral("500100732259")}});
    EdoDocument d = LoadEdoDocument(ctx, id);
    ASSERT_EQ(d.Sender.Type, kPartyIP);
    ASSERT_EQ(d.Recipient.Type, kPartyIP);
    ASSERT_EQ(d.SignType, kSignIP);
    EXPECT_TRUE(MissingEdoField(d).isEmpty()) << MissingEdoField(d).field.toStdString();
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();

    // Each recipient kind of the list.
    for (const QString& kind : PartyTypes()) {
        SCOPED_TRACE(kind.toStdString());
        EdoDocument k = d;
        k.Recipient.Type = kind;
        if (kind == kPartyOrg) {
            k.Recipient.Name = QStringLiteral("АО «Клиент»");
            k.Recipient.INN = QStringLiteral("7712345678");
            k.Recipient.Code = QStringLiteral("771201001");
        }
        EXPECT_EQ(errorsOf(k), QString()) << errorsOf(k).toStdString();
    }

    // No e-mail, no phone allowed, no addresses.
    EdoDocument bare = d;
    bare.ShowRequisites = QStringLiteral("000000000");
    bare.Sender.EMail.clear();
    bare.Recipient.EMail.clear();
    bare.Sender.Address.clear();
    bare.Recipient.Address.clear();
    bare.Sender.IPLastname.clear();
    EXPECT_EQ(errorsOf(bare), QString()) << errorsOf(bare).toStdString();
}

// Each signer kind; the consignor "он же", the consignee, the payment
// order; the contract, the order and no document as the basis.
TEST_P(EdoSchemaTest, SignersAndOptionalPartsMeetTheSchema)
{
    const EdoDocument base = document(4, 20);
    ASSERT_EQ(base.SignType, kSignOrg);
    for (const QString& signer : SignTypes()) {
        SCOPED_TRACE(signer.toStdString());
        EdoDocument d = base;
        d.SignType = signer;
        if (signer != kSignOrg)
            d.SignINN = QStringLiteral("500100732259");
        EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
        if (signer == kSignPerson) {
            d.SignINN.clear();
            EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
        }
    }
    EdoDocument d = base;
    d.SignOrg.clear();
    d.SignPost.clear();
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();

    d = base;
    d.UseGO = d.UseGP = true;
    d.PaymentOrder = QStringLiteral("123");
    d.PayDate = QStringLiteral("17.03.2023");
    d.ContractNumber = QStringLiteral("Д-15");
    d.ContractDate = QStringLiteral("01.02.2023");
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
    d.ContractNumber.clear();
    d.OrderBasisNumber = QStringLiteral("1502");
    d.OrderBasisDate = QStringLiteral("01.03.2023");
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
    d.OrderBasisNumber.clear();
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
    // Before the shipment documents' line (July 2021).
    d.DocDate = QDate(2021, 6, 30);
    EXPECT_EQ(errorsOf(d), QString()) << errorsOf(d).toStdString();
}

// The format lists 0, 10, 18 and 20 %: a rate of 22 % (the rate of 2026)
// or another one the program may store is refused by the schema on the rate
// attribute alone, the rest of the file meeting it.
TEST_P(EdoSchemaTest, ARateTheFormatDoesNotListIsRefusedOnTheRateAlone)
{
    for (const int rate : {22, 12}) {
        SCOPED_TRACE(rate);
        const EdoDocument d = document(4, rate);
        ASSERT_EQ(d.GoodNDS, QString::number(rate) + u'%');
        const QString errors = errorsOf(d);
        ASSERT_FALSE(errors.isEmpty());
        for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.endsWith(QStringLiteral("fails to validate"))) {
                EXPECT_TRUE(line.contains(QStringLiteral("'НалСт'"))) << line.toStdString();
            }
        }
    }
}
