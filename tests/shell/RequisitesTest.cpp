#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/Requisites.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

using Field = QString Requisites::*;

struct Expect {
    Field field;
    const char* name;
    const char* value;
};

#define F(f) &Requisites::f, #f

struct ParseCase {
    const char* what;
    const char* text;
    std::vector<Expect> expect;
};

Requisites parsedFrom(const char* text)
{
    Requisites rec;
    QStringList lines = SplitLines(QString::fromUtf8(text));
    ExtractRequisites(lines, rec);
    return rec;
}

}  // namespace

TEST(RequisitesParser, FillsEachFieldFromItsLabel)
{
    const ParseCase cases[] = {
        {"INN and KPP with a slash", "ИНН/КПП 7701234567/770101001\nx",
         {{F(INN), "7701234567"}, {F(KPP), "770101001"}}},
        // Without the slash the reason code is no part of the taxpayer number.
        {"INN and KPP without a slash", "ИНН 7701234567 КПП 770101001\nx",
         {{F(INN), "7701234567"}, {F(KPP), "770101001"}}},
        {"INN/KPP label, numbers apart", "ИНН/КПП: 7701234567 770101001\nx",
         {{F(INN), "7701234567"}, {F(KPP), "770101001"}}},
        {"INN after a comma", "ИНН 7701234567, КПП 770101001\nx", {{F(INN), "7701234567"}, {F(KPP), "770101001"}}},
        {"a sole trader's twelve digits", "ИНН: 500100732259\nx", {{F(INN), "500100732259"}, {F(KPP), ""}}},
        {"a first name is no taxpayer label", "Бухгалтер: Инна\nx", {{F(INN), ""}, {F(Buh), "Инна"}}},
        {"INN beside a first name", "Бухгалтер Инна Петрова, ИНН 7701234567\nx", {{F(INN), "7701234567"}}},
        // The short name without the rest of its label.
        {"short and full name",
         "Сокращенное наименование: ООО «Ромашка»\nПолное наименование: Общество с ограниченной ответственностью "
         "«Ромашка»",
         {{F(Firm), "ООО \"Ромашка\""}, {F(FullName), "Общество с ограниченной ответственностью \"Ромашка\""}}},
        {"short name without a colon", "Сокращенное наименование ООО «Ромашка»\nx", {{F(Firm), "ООО \"Ромашка\""}}},
        {"sole trader", "ИП Иванов Иван Иванович\nИНН 500100732259",
         {{F(Firm), "ИП Иванов Иван Иванович"}, {F(FullName), "Индивидуальный предприниматель Иванов Иван Иванович"}}},
        {"joint-stock company", "Акционерное общество «Вектор»\nx",
         {{F(Firm), "АО \"Вектор\""}, {F(FullName), "Акционерное общество \"Вектор\""}}},
        // Short labels count only as whole words.
        {"\"ао\" inside a word", "Адрес: Тульская обл., Заокский р-н\nx", {{F(Firm), ""}, {F(FullName), ""}}},
        {"\"фио\" inside a word", "Контакт: Сафиоллин Р.Р.\nx", {{F(Firm), ""}, {F(FullName), ""}}},
        {"\"ип\" inside a word", "Ипподромная ул., д. 5\nx", {{F(Firm), ""}}},
        {"registration of a sole trader", "ОГРНИП: 304770000123456\nx", {{F(OGRN), "304770000123456"}}},
        {"registration number", "ОГРН 1027700132195\nx", {{F(OGRN), "1027700132195"}}},
        {"eight-digit OKPO", "ОКПО 12345678\nx", {{F(OKPO), "12345678"}}},
        {"long OKPO without columns", "ОКПО 12345678901234\nx", {{F(OKPO), ""}}},
        {"OKPO in two columns", "ОКПО: 12345678    ОКАТО: 45286575000\nx", {{F(OKPO), "12345678"}}},
        {"phone and fax in one", "Тел./факс: 8 (495) 123-45-67\nx",
         {{F(Phone), "8 (495) 123-45-67"}, {F(Fax), "8 (495) 123-45-67"}}},
        {"phone then fax", "Телефон: +7 (495) 123-45-67, факс: 8 (495) 765-43-21\nx",
         {{F(Phone), "7 (495) 123-45-67"}, {F(Fax), "8 (495) 765-43-21"}}},
        {"phone label alone", "Телефон:\nx", {{F(Phone), ""}}},
        {"settlement account", "р/сч 40702810100000000001\nx", {{F(BankAccount), "40702810100000000001"}}},
        {"account cut to 20", "Р/с: 407028101000000000012345\nx", {{F(BankAccount), "40702810100000000001"}}},
        {"correspondent account", "К/с 30101810400000000225\nx", {{F(CorAccount), "30101810400000000225"}}},
        {"bank and its code", "в банке ПАО Сбербанк г. Москва, БИК 044525225\nx",
         {{F(Bank), "ПАО Сбербанк г. Москва"}, {F(BIK), "044525225"}}},
        {"bank after its label and a colon", "Банк: ПАО Сбербанк\nx", {{F(Bank), "ПАО Сбербанк"}}},
        {"a bank's name is no bank label", "Р/с 40702810100000000001 в ПАО Сбербанк\nБанк: ПАО Сбербанк, БИК 044525225",
         {{F(Bank), "ПАО Сбербанк"}, {F(BIK), "044525225"}}},
        {"bank code before the bank", "Банковский идентификационный код 044525225\nБанк: АО «Альфа-Банк»",
         {{F(Bank), "АО «Альфа-Банк»"}, {F(BIK), "044525225"}}},
        {"e-mail", "Электронная почта: info@romashka.ru\nx", {{F(EMail), "info@romashka.ru"}}},
        {"e-mail without @", "E-mail: нет\nx", {{F(EMail), ""}}},
        {"director", "Генеральный директор: Иванов И.И. (на основании Устава)\nx", {{F(Boss), "Иванов ИИ"}}},
        {"accountant", "Главный бухгалтер: Петрова А.А.\nx", {{F(Buh), "Петрова АА"}}},
        {"legal address", "Юридический адрес: 123456, г. Москва, ул. Ленина, д. 1\nx",
         {{F(Address), "123456, г. Москва, ул. Ленина, д. 1"}}},
        {"some address", "Почтовый адрес: 123457, а/я 5\nАдрес: г. Тула\nФактический адрес: г. Тверь",
         {{F(Address), "г. Тула"}, {F(PostAddress), "123457, а/я 5"}, {F(FaktAddress), "г. Тверь"}}},
        {"labels in capitals", "ИНН 7701234567\nБИК: 044525225\nР/С 40702810100000000001",
         {{F(INN), "7701234567"}, {F(BIK), "044525225"}, {F(BankAccount), "40702810100000000001"}}},
    };
    for (const ParseCase& c : cases) {
        const Requisites rec = parsedFrom(c.text);
        for (const Expect& e : c.expect)
            EXPECT_EQ(rec.*(e.field), QString::fromUtf8(e.value)) << c.what << ": " << e.name;
    }
}

TEST(RequisitesParser, AccountsListedCorrespondentFirst)
{
    // Many cards give the bank's code and correspondent account before the
    // firm's own account: "корр/счет" and "кор/счет" hold "р/счет" but are
    // no settlement-account label.
    const Requisites rec = parsedFrom("Банк: ПАО Сбербанк\nБИК 044525225\nКорр/счет 30101810400000000225\n"
                                      "Р/счет 40702810100000000001");
    EXPECT_EQ(rec.BankAccount, "40702810100000000001");
    EXPECT_EQ(rec.CorAccount, "30101810400000000225");
    const Requisites other = parsedFrom("Кор/счет: 30101810400000000225\nР/с: 40702810100000000001");
    EXPECT_EQ(other.BankAccount, "40702810100000000001");
    EXPECT_EQ(other.CorAccount, "30101810400000000225");
}

TEST(RequisitesParser, RegistrationNumberBesideOtherNumbers)
{
    // The registration number first on a line of numbers, or with the date
    // of its record: the number alone.
    const Requisites rec = parsedFrom("ОГРН 1027700132195, ИНН 7701234567, КПП 770101001\nx");
    EXPECT_EQ(rec.OGRN, "1027700132195");
    EXPECT_EQ(rec.INN, "7701234567");
    EXPECT_EQ(rec.KPP, "770101001");
    EXPECT_EQ(parsedFrom("ОГРН: 1027700132195 от 12.03.2002\nx").OGRN, "1027700132195");
    EXPECT_EQ(parsedFrom("ОГРНИП 304770000123456; ИНН 500100732259\nx").OGRN, "304770000123456");
}

TEST(RequisitesParser, AnAccountLabelWrittenLongerKeepsTheAccountWhole)
{
    // "к/сч" is read by its label "к/с": the rest of the word is no part of
    // the number, which keeps all its twenty digits.
    const Requisites rec = parsedFrom("р/сч 40802810100000000001\nв ПАО Сбербанк, БИК 044525225, к/сч 30101810400000000225");
    EXPECT_EQ(rec.BankAccount, "40802810100000000001");
    EXPECT_EQ(rec.CorAccount, "30101810400000000225");
    EXPECT_EQ(rec.BIK, "044525225");
    EXPECT_EQ(parsedFrom("К/сч.: 30101810400000000225\nx").CorAccount, "30101810400000000225");
}

TEST(RequisitesParser, AllRequisitesOnOneLine)
{
    // The "/" of "р/с" further on the line is no separator of the reason
    // code (nor of the registration number): their own digits are read,
    // not the bank code's.
    const Requisites rec = parsedFrom(
        "Реквизиты: ИНН 7701234567 КПП 770101001 ОГРН 1027700132195 р/с 40702810100000000001 в ПАО Сбербанк "
        "БИК 044525225 к/с 30101810400000000225\nx");
    EXPECT_EQ(rec.INN, "7701234567");
    EXPECT_EQ(rec.KPP, "770101001");
    EXPECT_EQ(rec.OGRN, "1027700132195");
    EXPECT_EQ(rec.BankAccount, "40702810100000000001");
    EXPECT_EQ(rec.CorAccount, "30101810400000000225");
    EXPECT_EQ(rec.BIK, "044525225");
    // The slash of "ИНН/КПП" still parts the two numbers.
    const Requisites both = parsedFrom("ИНН/КПП 7701234567/770101001 р/с 40702810100000000001\nx");
    EXPECT_EQ(both.INN, "7701234567");
    EXPECT_EQ(both.KPP, "770101001");
}

TEST(RequisitesParser, ClassifierCodesAfterAColon)
{
    // The colon after the label is no part of the code: an eleven-digit
    // territory code and a ten-digit enterprise code are kept whole.
    const Requisites rec = parsedFrom("ОКАТО: 45286555000\nОКПО: 0123456789\nx");
    EXPECT_EQ(rec.OKATO, "45286555000");
    EXPECT_EQ(rec.OKPO, "0123456789");
    // Two columns still give the first one.
    EXPECT_EQ(parsedFrom("ОКПО: 12345678    ОКАТО: 45286575000\nx").OKPO, "12345678");
}

TEST(RequisitesParser, TheShortNameLineFeedsNothingElse)
{
    // "Сокращенное наименование: АО ..." must not become the full name (the
    // line is out of the other searches), and the full name comes from its
    // own line.
    const Requisites rec = parsedFrom("Сокращенное наименование: АО «Вектор»\nАкционерное общество «Вектор»");
    EXPECT_EQ(rec.Firm, "АО \"Вектор\"");
    EXPECT_EQ(rec.FullName, "Акционерное общество \"Вектор\"");
}

TEST(RequisitesParser, FirstColumnOfTwo)
{
    EXPECT_EQ(GetFirstColumn("12345678    ОКАТО 4528", "окпо"), "12345678");
    EXPECT_EQ(GetFirstColumn("12345678    ОКПО 4528", "окпо"), "12345678    ОКПО 4528");
    EXPECT_EQ(GetFirstColumn("12345678 4528", "окпо"), "");
    EXPECT_EQ(TrimControls(QString("\t\x01 a b \r\n")), "a b");
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd\n"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(SplitLines("").isEmpty());
    // Pasted or answered text loses its control characters; a vertical tab
    // breaks the line, a tab stays.
    EXPECT_EQ(SplitLines(QStringLiteral("ИНН\x01 7701\x0BКПП\t7702\x1F")), (QStringList{"ИНН 7701", "КПП\t7702"}));
}

TEST(RequisitesParser, ClipboardOfOneLineHoldsNoRequisites)
{
    AppContext ctx;
    auto messages = std::make_shared<test::RecordingMessages>();
    ctx.setMessages(messages);
    ExtractData& x = ctx.extractData();
    x.INNKPP = "7701234567/770101001";  // of an own firm: kept by the clearing
    x.ExtractClipboard("ИНН 7701234567\nКПП 770101001");
    EXPECT_EQ(x.ExtractBtnTag, 1);
    EXPECT_EQ(x.INN, "7701234567");
    EXPECT_TRUE(messages->shown.isEmpty());

    for (const QString& text : {QStringLiteral("ИНН 7701234567"), QString()}) {
        x.ExtractClipboard(text);
        EXPECT_EQ(x.ExtractBtnTag, 0);
        EXPECT_EQ(x.INN, "");
        EXPECT_EQ(messages->shown.last().title, "Сообщение");
        EXPECT_EQ(messages->shown.last().html, "<b>Буфер обмена не содержит реквизитов</b> для автозаполнения.");
    }
    EXPECT_EQ(x.INNKPP, "7701234567/770101001");
}

TEST(RequisitesParser, NonBreakingBlanksAreBlanks)
{
    // Text copied from a document or a web page often holds non-breaking
    // blanks: they part the label from the number, and inside a number they
    // are left out like any blank, so that no digit is lost.
    const QString nb(QChar(0x00A0));
    const QString text = "ИНН" + nb + "7701234567" + nb + "КПП" + nb + "770101001\n" + "Р/с" + nb + "40702810" + nb
                         + "100000000001\n" + "К/с:" + nb + "30101810" + QChar(0x202F) + "400000000225\n" + "БИК"
                         + nb + "044" + QChar(0x2007) + "525225\n" + nb + "Банк:" + nb + "ПАО Сбербанк" + nb;
    QStringList lines = SplitLines(text);
    Requisites rec;
    ExtractRequisites(lines, rec);
    EXPECT_EQ(rec.INN, "7701234567");
    EXPECT_EQ(rec.KPP, "770101001");
    EXPECT_EQ(rec.BankAccount, "40702810100000000001");
    EXPECT_EQ(rec.CorAccount, "30101810400000000225");
    EXPECT_EQ(rec.BIK, "044525225");
    EXPECT_EQ(rec.Bank, "ПАО Сбербанк");
}

TEST(RequisitesParser, TabsAreBlanks)
{
    // A table copied from a document or a sheet parts its cells with tabs,
    // also after a label with its colon: the tab is no part of the value,
    // and an account keeps all its digits.
    const Requisites rec = parsedFrom("ИНН:\t7701234567\nКПП:\t770101001\nК/сч\t30101810400000000225\n"
                                      "Р/с:\t40702810100000000001\nБИК:\t044525225\nE-mail:\tinfo@romashka.ru\n"
                                      "ОГРН:\t1027700132195\nТелефон:\t+7 (495) 123-45-67");
    EXPECT_EQ(rec.INN, "7701234567");
    EXPECT_EQ(rec.KPP, "770101001");
    EXPECT_EQ(rec.CorAccount, "30101810400000000225");
    EXPECT_EQ(rec.BankAccount, "40702810100000000001");
    EXPECT_EQ(rec.BIK, "044525225");
    EXPECT_EQ(rec.EMail, "info@romashka.ru");
    EXPECT_EQ(rec.OGRN, "1027700132195");
    EXPECT_EQ(rec.Phone, "7 (495) 123-45-67");
    // A number written in groups parted by tabs is one number.
    EXPECT_EQ(parsedFrom("Р/с\t40702810\t100000000001\nx").BankAccount, "40702810100000000001");
    EXPECT_EQ(parsedFrom("ИНН:\t7701 234 567\nx").INN, "7701234567");
}

TEST(RequisitesParser, TypographicQuotesAreQuotes)
{
    // A name copied from a letter or a web page comes in “…” or „…“ as
    // often as in «…»: its quotes are the name's quotes, not part of it.
    for (const char* name : {"ООО “Ромашка”\nx", "ООО „Ромашка“\nx", "Общество с ограниченной ответственностью “Ромашка”\nx"}) {
        const Requisites rec = parsedFrom(name);
        EXPECT_EQ(rec.Firm, "ООО \"Ромашка\"") << name;
        EXPECT_EQ(rec.FullName, "Общество с ограниченной ответственностью \"Ромашка\"") << name;
    }
    for (const char* name : {"Сокращенное наименование: ООО “Ромашка”\nx", "Сокращенное наименование: ООО „Ромашка“\nx"})
        EXPECT_EQ(parsedFrom(name).Firm, "ООО \"Ромашка\"") << name;
}

TEST(RequisitesParser, ABanksNameInQuotesIsNoBankLabel)
{
    // "Банк" inside a bank's quoted name on the account line ("в АО
    // «Альфа-Банк»") is the name's own word: the bank comes from its own
    // line, not "»" from the account line.
    const std::pair<const char*, const char*> cases[] = {
        {"Р/с 40702810100000000001 в АО «Альфа-Банк»\nБанк: АО «Альфа-Банк»\nБИК 044525593", "АО «Альфа-Банк»"},
        {"Р/с 40702810100000000001 в АО «Тинькофф Банк»\nБанк АО «Тинькофф Банк»", "АО «Тинькофф Банк»"},
        {"Р/с 40702810100000000001 в ООО „Банк Точка“\nБанк: ООО „Банк Точка“", "ООО „Банк Точка“"},
        {"Р/с 40702810100000000001 в ПАО \"Московский Кредитный Банк\"\nБанк: ПАО \"Московский Кредитный Банк\"",
         "ПАО \"Московский Кредитный Банк\""},
        {"Р/с 40702810100000000001 в АО “Альфа-Банк”\nБанк: АО “Альфа-Банк”", "АО “Альфа-Банк”"},
        // A name closed before the label leaves the label a label.
        {"Р/с 40702810100000000001, ООО “Ромашка“, Банк: ПАО Сбербанк", "ПАО Сбербанк"},
        {"Р/с 40702810100000000001, ООО „Ромашка“, Банк: ПАО Сбербанк", "ПАО Сбербанк"},
        {"Р/с 40702810100000000001, ООО «Ромашка», Банк: ПАО Сбербанк", "ПАО Сбербанк"},
        // Nothing but the account line: no bank rather than a scrap of its name.
        {"Р/с 40702810100000000001 в АО «ОТП Банк»\nБИК 044525311", ""},
    };
    for (const auto& [text, bank] : cases) {
        const Requisites rec = parsedFrom(text);
        EXPECT_EQ(rec.Bank, QString::fromUtf8(bank)) << text;
        EXPECT_EQ(rec.BankAccount, "40702810100000000001") << text;
    }
}

TEST(RequisitesParser, ALabelWordInAnotherFormIsNoPartOfTheValue)
{
    // "Телефоны", "Факсы", "директора", "бухгалтера": the label's word goes
    // on; its ending is no part of the number or the name.
    const Requisites rec = parsedFrom("Телефоны: +7 (495) 123-45-67, +7 (916) 765-43-21\nФаксы: 8 (495) 765-43-21\n"
                                      "в лице Генерального директора Иванова Ивана Ивановича\n"
                                      "Главного бухгалтера: Петрова А.А.");
    EXPECT_EQ(rec.Phone, "7 (495) 123-45-67, +7 (916) 765-43-21");
    EXPECT_EQ(rec.Fax, "8 (495) 765-43-21");
    EXPECT_EQ(rec.Boss, "Иванова Ивана Ивановича");
    EXPECT_EQ(rec.Buh, "Петрова АА");
}

TEST(RequisitesParser, ANumberInGroupsFollowedByMoreOnItsLine)
{
    // A number written in groups of digits and followed on its line by
    // another requisite is that number alone, its groups joined.
    const Requisites rec = parsedFrom("ИНН 7701 234 567, ОГРН 1027700132195\nКПП 770 101 001; ОКПО 12345678");
    EXPECT_EQ(rec.INN, "7701234567");
    EXPECT_EQ(rec.KPP, "770101001");
    EXPECT_EQ(rec.OGRN, "1027700132195");
    EXPECT_EQ(parsedFrom("ОГРН 1 02 7700 132195 от 12.03.2002\nx").OGRN, "1027700132195");
    EXPECT_EQ(parsedFrom("ИНН 5001 0073 2259 р/с 40802810100000000001\nx").INN, "500100732259");
    // Groups of a number beside another number are not run together.
    EXPECT_EQ(parsedFrom("ИНН/КПП: 7701234567 770101001\nx").INN, "7701234567");
}

TEST(RequisitesParser, TheWordsOfABankLabelBeforeItsColon)
{
    // "Банк получателя:" as invoices and payment orders write it: the words
    // up to the colon belong to the label, not to the bank's name.
    const std::pair<const char*, const char*> cases[] = {
        {"Банк получателя: ПАО Сбербанк\nБИК 044525225", "ПАО Сбербанк"},
        {"Банк получателя:\tАО «Альфа-Банк» г. Москва, БИК 044525593\nx", "АО «Альфа-Банк» г. Москва"},
        {"Банк: ПАО Сбербанк\nx", "ПАО Сбербанк"},
        // A name with a colon further on keeps it.
        {"Банк: ПАО Сбербанк: Московский банк\nx", "ПАО Сбербанк: Московский банк"},
        {"Банк ПАО Сбербанк: Московский банк\nx", "ПАО Сбербанк: Московский банк"},
        {"в банке ПАО Сбербанк: Московский банк\nx", "ПАО Сбербанк: Московский банк"},
        {"БАНК ПОЛУЧАТЕЛЯ: ПАО СБЕРБАНК\nx", "ПОЛУЧАТЕЛЯ: ПАО СБЕРБАНК"},
        {"в банке ПАО Сбербанк г. Москва\nx", "ПАО Сбербанк г. Москва"},
    };
    for (const auto& [text, bank] : cases)
        EXPECT_EQ(parsedFrom(text).Bank, QString::fromUtf8(bank)) << text;
}
