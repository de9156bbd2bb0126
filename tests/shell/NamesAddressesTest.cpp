/*
 * Checks the functions that take apart and rewrite names, legal forms, posts, addresses and phone
 * numbers. Most tests are tables of an input and the expected text, run through one function in a
 * loop with the input printed on a mismatch. The functions are called independently, with no
 * shared state or order between them, so a new case is just another row. Many rows are there for
 * words that contain other words, such as a town inside a region's name.
 */
#include "shell/NamesAddresses.h"
#include "support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kv;

TEST(NamesAddresses, ShortNamesAndLegalForms)
{
    // The initials keep the case they were typed in, so a lower-case name stays lower-case. ИП is
    // kept before a full name but dropped before one that already has initials.
    const std::pair<const char*, const char*> shortNames[] = {
        {"Фамилия Имя Отчество", "Фамилия И.О."},
        {"ИП Фамилия Имя Отчество", "ИП Фамилия И.О."},
        {"Фамилия Имя", "Фамилия И."},
        {"Фамилия", "Фамилия"},
        {"ИП Фамилия И.О.", "Фамилия И.О."},
        {"фамилия имя отчество", "фамилия и.о."},
        {"", ""},
    };
    for (const auto& [in, out] : shortNames)
        EXPECT_EQ(GetShortName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    // The swap goes both ways: a short form becomes the full one and the full one becomes short.
    // ОАО is not among the swapped forms and stays, as does a form that does not open the text.
    const std::pair<const char*, const char*> cutBack[] = {
        {"ООО \"Ромашка\"", "Общество с ограниченной ответственностью \"Ромашка\""},
        {"Общество с ограниченной ответственностью \"Ромашка\"", "ООО \"Ромашка\""},
        {"ПАО \"Банк\"", "Публичное акционерное общество \"Банк\""},
        {"АО \"Вектор\"", "Акционерное общество \"Вектор\""},
        {"ИП Иванов И.И.", "Индивидуальный предприниматель Иванов И.И."},
        {"ОАО \"Завод\"", "ОАО \"Завод\""},
        {"Фирма ООО \"Ромашка\"", "Фирма ООО \"Ромашка\""},
    };
    for (const auto& [in, out] : cutBack)
        EXPECT_EQ(GetCutBack(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    // One row feeds two functions. The director is given in the genitive, as in a contract, and
    // the post comes back in the nominative; post and clientPost differ only in the sole trader's
    // row.
    struct Post {
        const char* title;
        const char* director;
        const char* post;
        const char* clientPost;
    } posts[] = {
        {"ИП Фамилия", "Генерального директора Иванова", "Индивидуальный предприниматель", "Предприниматель"},
        {"ООО \"Ромашка\"", "Генерального директора Иванова", "Генеральный директор", "Генеральный директор"},
        {"ООО \"Ромашка\"", "Директора Иванова", "Директор", "Директор"},
        {"АО \"Ромашка\"", "управляющего ип Петрова", "Управляющий ИП", "Управляющий ИП"},
        {"Общество \"Ромашка\"", "", "Руководитель", "Руководитель"},
        // "ип" inside a word is no sole trader.
        {"АО \"Типография\"", "Директора Иванова", "Директор", "Директор"},
    };
    // An empty director gives "Руководитель", unless the title itself says the firm is a sole
    // trader, as in the first row, where the director's text is not used for the post.
    for (const Post& p : posts) {
        EXPECT_EQ(GetBossPost(QString::fromUtf8(p.title), QString::fromUtf8(p.director)), QString::fromUtf8(p.post))
            << p.title;
        EXPECT_EQ(GetClientBossPost(QString::fromUtf8(p.title), QString::fromUtf8(p.director)),
                  QString::fromUtf8(p.clientPost))
            << p.title;
    }
    EXPECT_EQ(GetCodeType(0), "ИНН");
    EXPECT_EQ(GetCodeType(1), "УНП");
    EXPECT_EQ(GetCodeType(2), "БИН");
    // 3 lies past the known kinds 0 to 2 and falls back to the same answer as 0.
    EXPECT_EQ(GetCodeType(3), "ИНН");
}

TEST(NamesAddresses, SplitsNamesAndAddresses)
{
    const SeparateName a = GetSeparateName("Фамилия И.О.");
    EXPECT_EQ(a.CurSurname, "Фамилия");
    EXPECT_EQ(a.CurName, "И");
    EXPECT_EQ(a.CurLastName, "О");
    // One blank between the initials changes the split: "И.О." gives both parts, while "И. О."
    // leaves CurLastName empty.
    const SeparateName b = GetSeparateName("Фамилия И. О.");
    EXPECT_EQ(b.CurName, "И");
    EXPECT_EQ(b.CurLastName, "");
    // Names typed in lower case come back with a capital, unlike in GetShortName, which leaves the
    // case alone.
    const SeparateName c = GetSeparateName("иванов иван");
    EXPECT_EQ(c.CurSurname, "Иванов");
    EXPECT_EQ(c.CurName, "Иван");
    EXPECT_EQ(c.CurLastName, "");

    // Each part keeps its own marker ("г.", "ул.", "д."), and the markers decide which field it
    // goes to. Fields with no part in the address stay empty.
    const SeparateAddress m = GerSeparateAddress("123456, г. Москва, ул. Ленина, д. 1, корп. 2, кв. 3");
    EXPECT_EQ(m.CurCity, "г. Москва");
    EXPECT_EQ(m.CurStreet, "ул. Ленина");
    EXPECT_EQ(m.CurHouse, "д. 1");
    EXPECT_EQ(m.CurBuilding, "корп. 2");
    EXPECT_EQ(m.CurRoom, "кв. 3");
    EXPECT_EQ(m.CurArea, "");
    EXPECT_EQ(m.CurLocality, "");
    // "городской" begins with the same letter as "г." but names no city, so CurCity must stay
    // empty.
    const SeparateAddress h = GerSeparateAddress("городской округ Химки, мкр. Сходня");
    EXPECT_EQ(h.CurCity, "");
    const SeparateAddress r = GerSeparateAddress("Московская обл., Одинцовский район, пос. Горки, пер. Лесной");
    EXPECT_EQ(r.CurArea, "Одинцовский район");
    EXPECT_EQ(r.CurLocality, "пос. Горки");
    EXPECT_EQ(r.CurStreet, "пер. Лесной");
}

TEST(NamesAddresses, RegionCodes)
{
    // The rows guard against names inside names: "Томск" holds "омск", "Новгородская" shares its
    // stem with "Нижний Новгород", and Алтай is both a republic (04) and a край (22). A city with
    // its own code wins over the region around it: with "г. Москва" the answer is 77, with "г.
    // Химки" it is 50. Unknown places give an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"603000, Нижний Новгород, Нижегородская обл.", "52"},
        {"г. Нижний Новгород, ул. Минина", "52"},
        {"173000, Великий Новгород, Новгородская обл.", "53"},
        {"Республика Алтай, г. Горно-Алтайск", "04"},
        {"649000, г. Горно-Алтайск", "04"},
        {"Алтайский край, г. Барнаул", "22"},
        {"Томская обл., г. Томск", "70"},
        {"г. Омск", "55"},
        {"Московская обл., г. Москва", "77"},
        {"Московская обл., г. Химки", "50"},
        {"г. Орел", "57"},
        {"г. Орел, ул. Горелая", ""},
        {"г. Тула", "71"},
        {"Республика Саха", "14"},
        {"г. Санкт-Петербург", "78"},
        {"Planet Mars", ""},
        {"", ""},
    };
    for (const auto& [address, code] : cases)
        EXPECT_EQ(GetRegionCode(QString::fromUtf8(address)), QString::fromUtf8(code)) << address;
}

TEST(NamesAddresses, PhoneNumbers)
{
    // A leading 8 of an eleven-digit number becomes 7, and signs and blanks go. Several numbers
    // are joined by ", " whether a comma or a semicolon stood between them. Text without digits
    // gives an empty result, and a short number like 123 is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"8 (495) 123-45-67", "74951234567"},
        {"+7 (495) 123-45-67", "74951234567"},
        // Two numbers stay two numbers.
        {"8 (495) 123-45-67, 8 (916) 765-43-21", "74951234567, 79167654321"},
        {"8 495 1234567; +7 916 7654321", "74951234567, 79167654321"},
        {"доб.", ""},
        {"123", "123"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StandardPhoneNumber(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // An empty setting counts as "1". Apart from "0" and "1" the tested values, 2 and 7, mean
    // Auto.
    EXPECT_EQ(PhoneFormatOf(""), PhoneFormat::Offer);
    EXPECT_EQ(PhoneFormatOf("0"), PhoneFormat::Keep);
    EXPECT_EQ(PhoneFormatOf("1"), PhoneFormat::Offer);
    EXPECT_EQ(PhoneFormatOf("2"), PhoneFormat::Auto);
    EXPECT_EQ(PhoneFormatOf("7"), PhoneFormat::Auto);
    // The line break is removed and nothing put in its place, so no blank appears after the comma.
    EXPECT_EQ(JoinLines("г. Москва,\r\nул. Ленина"), "г. Москва,ул. Ленина");
}

TEST(NamesAddresses, ShortNameOfANameWithExtraBlanks)
{
    // A name typed with a blank before it, two between its words or one after
    // it keeps its surname and its initials.
    const std::pair<const char*, const char*> names[] = {
        {" Иванов Иван Иванович", "Иванов И.И."},
        {"Иванов  Иван  Иванович", "Иванов И.И."},
        {"Иванов Иван Иванович ", "Иванов И.И."},
        {"  Иванов   Иван", "Иванов И."},
        {"ИП Иванов  Иван Иванович", "ИП Иванов И.И."},
        {" Иванов", "Иванов"},
    };
    // The last row is a surname alone: the blank before it goes and no initials are added.
    for (const auto& [in, out] : names)
        EXPECT_EQ(GetShortName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(NamesAddresses, LegalFormInsideAWordOfTheNameStays)
{
    // The legal form is swapped where it stands as a word; the same letters
    // ending a word of the name ("РАО", "СПАО", "ТИП") are the name's own.
    const std::pair<const char*, const char*> names[] = {
        {"АО \"РАО Энергетические системы Востока\"",
         "Акционерное общество \"РАО Энергетические системы Востока\""},
        {"Акционерное общество \"РАО Энергетические системы Востока\"",
         "АО \"РАО Энергетические системы Востока\""},
        {"АО \"СПАО Групп\"", "Акционерное общество \"СПАО Групп\""},
        {"ИП ТИП Иванов", "Индивидуальный предприниматель ТИП Иванов"},
        {"ООО \"Альфа\" ООО \"Бета\"",
         "Общество с ограниченной ответственностью \"Альфа\" Общество с ограниченной ответственностью \"Бета\""},
    };
    // The last row swaps both forms, while "Фирма ООО" in the first test stays whole. Taken
    // together, the text has to open with a known form, and then every whole-word occurrence is
    // swapped.
    for (const auto& [in, out] : names)
        EXPECT_EQ(GetCutBack(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(NamesAddresses, RegionCodeOfATownWrittenWithYo)
{
    // The state register and the address classifier write "Орёл" with its
    // "ё": the town is found as "Орел" is.
    const std::pair<const char*, const char*> cases[] = {
        {"302028, г. Орёл, ул. Ленина, д. 1", "57"},
        {"г. ОРЁЛ", "57"},
        {"г. Орёл, ул. Горёлая", ""},
    };
    // The last row mirrors "г. Орел, ул. Горелая" above: "ё" must give the same empty answer as
    // "е", not just the same code.
    for (const auto& [address, code] : cases)
        EXPECT_EQ(GetRegionCode(QString::fromUtf8(address)), QString::fromUtf8(code)) << address;
}
