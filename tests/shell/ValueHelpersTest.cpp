/*
 * Checks the shell's conversion helpers: pay types, phone numbers, file names, sorted lists,
 * period texts, suggestions, colours and message markup. Tables of literal inputs are run through
 * a helper, and the input goes into the failure message so that a broken row names itself. The
 * tests treat the helpers as plain functions of their arguments, with two exceptions. FreeFileName
 * depends on which files already exist, so its test creates real ones, and AutoCompleteLists keeps
 * its entries between calls, so the order of the calls on it matters.
 */
#include "shell/AutoCompleteLists.h"
#include "shell/DocumentOutput.h"
#include "shell/ColorScheme.h"
#include "shell/HtmlText.h"
#include "shell/PayTypes.h"
#include "shell/ValueHelpers.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

struct TextCase {
    QString in;
    QString out;
};

TEST(PayTypes, BetweenTheDatabaseAndTheList)
{
    // Pairs of stored value and expected list index. Stored 1 to 3 move down by one and stored 0
    // goes to the end, at index 3. Out of range, -1 falls to the first entry and 7 is held at the
    // last.
    const int field[][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {-1, 0}, {7, 3}};
    for (const auto& c : field)
        EXPECT_EQ(GetPayTypeForField(c[0]), c[1]) << c[0];
    // A longer list keeps values it has room for.
    EXPECT_EQ(GetPayTypeForField(4, 5), 4);
    // The second argument is the highest index allowed, not a count: 9 comes back as 5.
    EXPECT_EQ(GetPayTypeForField(9, 5), 5);

    // The inverse mapping: index 3 gives stored 0, the lower ones go up by one. It has no upper
    // limit, so 5 stays 5. An unknown stored value does not survive the round trip: -1 becomes
    // index 0, which is stored as 1.
    const int base[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {-1, 1}, {5, 5}};
    for (const auto& c : base)
        EXPECT_EQ(GetPayTypeForBase(c[0]), c[1]) << c[0];
    // Both ways round.
    for (int stored = 0; stored <= 3; ++stored)
        EXPECT_EQ(GetPayTypeForBase(GetPayTypeForField(stored)), stored);
}

TEST(Phones, MobileNumber)
{
    // A result is either empty or eleven digits starting with 79. A leading 8 is replaced by 7,
    // and ten digits starting with 9 get a 7 in front. A comma, semicolon or line break ends the
    // first number, so what follows it is ignored.
    const TextCase cases[] = {
        {"8 (916) 123-45-67, доб. 12", "79161234567"},
        {"9161234567", "79161234567"},
        {"+7 916 123 45 67", "79161234567"},
        {"8 (495) 123-45-67", ""},            // a landline
        {"89161234567; 89031112233", "79161234567"},
        {"89161234567\n89031112233", "79161234567"},
        {"7916123456789", "79161234567"},     // more than 11 digits: the first 11
        {"", ""},
        {"нет телефона", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(GetMobilePhone(c.in), c.out) << c.in.toStdString();
}

// Digits beyond a number's eleven (an extension or a second number written on
// without a separator) are dropped only when the number begins with its
// country code: a ten-digit landline followed by an extension is no mobile
// number, and its first eleven digits would be somebody else's abroad.
TEST(Phones, MoreDigitsThanOneNumberGiveAWholeMobileNumberOrNone)
{
    // With no separator the digits run together: the first row yields 495123456712, twelve digits
    // that start with neither 7 nor 8, hence no result. A leading 9 is not enough either:
    // 996555123456 must not be cut to 9965551234 and taken for a mobile number without its 7.
    const TextCase cases[] = {
        {"(495) 123-45-67 доб. 12", ""},
        {"495 123 45 67 доб 123", ""},
        {"+996 555 123 456", ""},
        {"8 (916) 123-45-67 доб. 12", "79161234567"},
        {"8 916 123 45 67 8 926 765 43 21", "79161234567"},
        {"+7 916 123 45 67 доб. 3", "79161234567"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(GetMobilePhone(c.in), c.out) << c.in.toStdString();
}

TEST(Phones, ShownAndDialled)
{
    // For display, a plus is put before numbers that start with 7, and the separators between them
    // stay as they were. A number starting with 8 is left alone, not converted.
    const TextCase show[] = {
        {"79161234567; 79031112233", "+79161234567; +79031112233"},
        {"79161234567, 74951234567", "+79161234567, +74951234567"},
        {"89161234567", "89161234567"},
        {"", ""},
    };
    for (const TextCase& c : show)
        EXPECT_EQ(GetShowPhone(c.in), c.out) << c.in.toStdString();

    // Dialling accepts landlines, unlike GetMobilePhone. Empty input still yields the prefix "7",
    // so an empty result cannot serve as the sign of a missing number.
    const TextCase dial[] = {
        {"4951234567", "74951234567"},
        {"8 (495) 123-45-67", "74951234567"},
        {"+7 495 123 45 67, доб. 5", "74951234567"},
        {"", "7"},
    };
    for (const TextCase& c : dial)
        EXPECT_EQ(NormalizeDialPhone(c.in), c.out) << c.in.toStdString();
}

// A counterparty's name of any length or with a NUL in it makes a file name
// the file system takes: at most 255 bytes with its extension, control
// characters gone, so that the path told is the file written.
TEST(FileNames, AnOutputNameFitsTheFileSystem)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // Each Ж takes two bytes in UTF-8, so this name has over 400 bytes and has to be shortened
    // although it has fewer than 255 characters.
    const QString name = QStringLiteral("Счет № 15 от 05 марта 2023 г ООО ") + QString(200, QChar(u'Ж'))
                         + QStringLiteral("😀");
    // QString keeps its own length, so the NUL does not end the text and the part after it still
    // reaches the helper.
    const QString nul = QStringLiteral("Акт ООО Ромашка") + QChar(u'\0') + QStringLiteral("хвост\x01\t\n");
    QStringList made;
    // The order matters, because the checks after the loop use fixed positions. The long name
    // comes twice in a row to force a collision. The 300 emoji take four bytes each: beside ".pdf"
    // there is room for 251 bytes, which is 62 whole emoji.
    for (const QString& base : {name, name, nul, QStringLiteral("😀").repeated(300), QStringLiteral(" ..\x02.. ")}) {
        const QString file = FreeFileName(folder, base, QStringLiteral(".pdf"));
        const QString fileName = QFileInfo(file).fileName();
        EXPECT_LE(fileName.toUtf8().size(), 255) << fileName.toStdString();
        // An emoji is a surrogate pair in UTF-16, so a cut between its halves would leave an
        // invalid string.
        EXPECT_TRUE(QStringView(fileName).isValidUtf16());
        for (const QChar c : fileName)
            EXPECT_GE(c.unicode(), 0x20) << fileName.toStdString();
        // The file is really created: this proves that the system accepts the name, and it makes
        // the next call with the same base find the name taken.
        QFile f(file);
        // A failed ASSERT leaves the test, so the indexes into made below are not used on a list
        // that is too short.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString() << " " << f.errorString().toStdString();
        f.close();
        EXPECT_TRUE(QFileInfo::exists(file));
        made << fileName;
    }
    EXPECT_TRUE(made[0].startsWith(QStringLiteral("Счет № 15 от 05 марта 2023 г ООО ЖЖЖ")));
    // The counter has to be added after shortening. If the cut came last, it could remove the "
    // (2)" and give the taken name again.
    EXPECT_TRUE(made[1].endsWith(QStringLiteral(" (2).pdf"))) << made[1].toStdString();
    // Control characters are removed, not replaced, so the text on both sides of the NUL joins up.
    EXPECT_EQ(made[2], QStringLiteral("Акт ООО Ромашкахвост.pdf"));
    // Only dots, spaces and a control character went in, which leaves nothing usable, so a default
    // name takes over.
    EXPECT_EQ(made[4], QStringLiteral("Документ.pdf"));
    EXPECT_EQ(FileNameStem(QStringLiteral("Заявка 12"), 4), QStringLiteral("Заявка 12"));
}

TEST(FileNames, SanitisedAndUnsigned)
{
    // Characters are replaced one for one: a colon by a space (hence the two spaces), a double
    // quote by an apostrophe, * by x, | by I, and slashes, angle brackets and ? by a hyphen.
    EXPECT_EQ(SanitizeFileName(R"(Счет: "А/Б" <1>*|?\)"), "Счет  'А-Б' -1-xI--");
    EXPECT_EQ(SanitizeFileName("Акт № 5 от 01.02.2025"), "Акт № 5 от 01.02.2025");

    // The mark goes before the extension. The extension is matched by case, so "Акт.PDF" comes
    // back unchanged.
    const TextCase unsignedCases[] = {
        {"Акт.pdf", "Акт (не подписан).pdf"},
        {"Договор.doc", "Договор (не подписан).doc"},
        {"Счет.docx", "Счет (не подписан).docx"},
        {"Акт.PDF", "Акт.PDF"},
    };
    for (const TextCase& c : unsignedCases)
        EXPECT_EQ(UnsignedFileName(c.in), c.out) << c.in.toStdString();
}

TEST(OrderLists, NumbersSortAsNumbers)
{
    // As text the order would be 10, 100, 2, 9. Each item ends with CR LF, the last one too.
    EXPECT_EQ(SortOrderList({"10", "9", "100", "2"}), "2\r\n9\r\n10\r\n100\r\n");
    // Text without leading digits compares as text.
    EXPECT_EQ(SortOrderList({"А-9", "А-10"}), "А-10\r\nА-9\r\n");
    // Against a number, an item counts as its leading digits.
    EXPECT_EQ(SortOrderList({"12а", "3"}), "3\r\n12а\r\n");
    // Leading blanks and a minus sign are part of the number, so this compares -5 with 2.
    EXPECT_LT(CompareOrderListItems(" -5", "2"), 0);
    // Zero means equal rank, not equal text.
    EXPECT_EQ(CompareOrderListItems("7", "7б"), 0);
    EXPECT_EQ(SortOrderList({}), "");
}

TEST(FirmLists, IdsOnceInListOrder)
{
    // Pieces that are not whole numbers above zero are skipped without spoiling the rest; "2.5" is
    // dropped, not read as 2. A repeated id keeps its first position.
    const struct {
        const char* text;
        QList<int> ids;
    } cases[] = {
        {"1, 3,x", {1, 3}}, {"5,2,5, 2", {5, 2}}, {"", {}}, {" , ,", {}}, {"0,-4,7", {7}}, {"2.5, 9", {9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmIdList(QString::fromUtf8(c.text)), c.ids) << c.text;
}

TEST(PeriodTimes, TimePartOfAPeriod)
{
    struct Case {
        QString t1, t2, out;
    };
    // Midnight as the start counts as "no time given" when the end is empty or also midnight. With
    // a different end it is a real time and is shown. Two equal times shrink to one.
    const Case cases[] = {
        {"09:00", "18:00", "09:00 — 18:00"},
        {"00:00", "", ""},
        {"09:30", "", "09:30"},
        {"00:00", "00:00", ""},
        {"10:00", "10:00", "10:00"},
        {"00:00", "12:00", "00:00 — 12:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTruePeriodTime(c.t1, c.t2), c.out) << c.t1.toStdString() << "|" << c.t2.toStdString();

    // The same rule applied to finished text: the second time goes only when it repeats the first,
    // and the date stays.
    EXPECT_EQ(TrimPeriodTime("14.03.2025  09:00 — 09:00"), "14.03.2025  09:00");
    EXPECT_EQ(TrimPeriodTime("14.03.2025  09:00 — 18:00"), "14.03.2025  09:00 — 18:00");
    EXPECT_EQ(TrimPeriodTime("14.03.2025"), "14.03.2025");
}

TEST(CallNotice, LongNumbersAreCut)
{
    // The limit is 14 characters before the dots, so a cut text is 17 long, even when the number
    // had only 15.
    EXPECT_EQ(CallPanelText("+7 (916) 123-45-67"), "+7 (916) 123-4...");  // 18 characters
    EXPECT_EQ(CallPanelText("+7916123456789"), "+7916123456789");         // 14: whole
    EXPECT_EQ(CallPanelText("+79161234567890"), "+7916123456789...");     // 15: cut
}

TEST(AutoComplete, UniqueEntriesUpToTheLimit)
{
    AutoCompleteLists lists;
    lists.AddItemToBase("Москва, ул. Лесная, 5", AutoCompleteLists::LoadAddress);
    // The repeated entry is ignored, so the count below stays at 1.
    lists.AddItemToBase("Москва, ул. Лесная, 5", AutoCompleteLists::LoadAddress);
    EXPECT_EQ(lists.count(1), 1);
    EXPECT_TRUE(lists.BaseItemExists("Москва, ул. Лесная, 5", 1));
    // The duplicate check is case-sensitive, whereas GetBaseItems ignores case.
    EXPECT_FALSE(lists.BaseItemExists("москва, ул. лесная, 5", 1));
    EXPECT_FALSE(lists.BaseItemExists("Москва, ул. Лесная, 5", 2));
    EXPECT_FALSE(lists.BaseItemExists("x", 6));
    // Lists are numbered from 1; adding to list 0 does nothing and raises no error.
    lists.AddItemToBase("x", 0);
    EXPECT_EQ(lists.count(0), 0);

    // A full list refuses new entries and keeps the old ones: "0" is still first, and the text
    // equal to kMaxItems is the first one turned away.
    for (int i = 0; i < AutoCompleteLists::kMaxItems + 5; ++i)
        lists.AddItemToBase(QString::number(i), AutoCompleteLists::CarMake);
    EXPECT_EQ(lists.count(4), AutoCompleteLists::kMaxItems);
    EXPECT_FALSE(lists.BaseItemExists(QString::number(AutoCompleteLists::kMaxItems), 4));
    EXPECT_EQ(lists.item(4, 1), "0");
    // Items also count from 1, so position 0 gives an empty string.
    EXPECT_EQ(lists.item(4, 0), "");
    lists.clear(4);
    EXPECT_EQ(lists.count(4), 0);
    EXPECT_EQ(lists.item(4, 1), "");
}

TEST(AutoComplete, SuggestionsContainThePartInAnyCase)
{
    AutoCompleteLists lists;
    for (const char* s : {"Газель", "ГАЗон Некст", "Валдай", "газель бизнес", "Газ-66"})
        lists.AddItemToBase(QString::fromUtf8(s), AutoCompleteLists::CarMake);
    // Matches come in the order they were added, three at most here: "Газ-66" contains the part as
    // well, but it is the fourth.
    EXPECT_EQ(lists.GetBaseItems("газ", 4), "Газель\nГАЗон Некст\nгазель бизнес");
    EXPECT_EQ(lists.GetBaseItems("ЛДА", 4), "Валдай");
    EXPECT_EQ(lists.GetBaseItems("камаз", 4), "");
    // An empty part suggests nothing, although every entry contains it.
    EXPECT_EQ(lists.GetBaseItems("", 4), "");
    EXPECT_EQ(lists.GetBaseItems("газ", 9), "");
}

TEST(Colors, LowestByteIsRed)
{
    // Red sits in the low byte and blue in the third: 0x11 + 0x2200 + 0x330000 = 0x332211. An HTML
    // colour is written the other way round, so conversion swaps its outer bytes.
    EXPECT_EQ(RgbToTColor(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(TColorFromHex("#D5E1F2"), 0xF2E1D5u);
    EXPECT_EQ(TColorToHex(0xF2E1D5u), "#D5E1F2");
    EXPECT_EQ(TColorRed(0xF2E1D5u), 0xD5);
    EXPECT_EQ(TColorBlue(0xF2E1D5u), 0xF2);
    // Unreadable text gives 0, which is also black, so the result alone does not reveal a failure.
    EXPECT_EQ(TColorFromHex("nonsense"), 0u);
}

TEST(Colors, AccentTable)
{
    struct Case {
        int accent;
        const char* hot;
        const char* down;
        const char* lite;
        const char* dark;
        const char* super;
        const char* first;
        const char* second;
    };
    // The columns follow the field order of Case. Colours are compared as hex text, so a failure
    // prints in the same form as the table.
    const Case cases[] = {
        {1, "#D5E1F2", "#A2BCE2", "#EFF3FA", "#254C86", "#0080C0", "#F4F9FD", "#E6EEFB"},
        {2, "#D3F0E0", "#86BFA0", "#F0FBF4", "#1A5E39", "#22B14C", "#E7FEC9", "#FFFDE1"},
        {3, "#FDE5DD", "#F4B99C", "#FDF0E8", "#BC4022", "#DF5900", "#FEEBC7", "#FFF3EA"},
        {4, "#F0DAEE", "#E0BFDE", "#F9EEF8", "#6E306A", "#800080", "#EBE8F7", "#FAEFFA"},
        {5, "#FDE3C8", "#F4D09C", "#FEF4E7", "#E79A27", "#E8B400", "#FAF0D8", "#FEFBEB"},
    };
    for (const Case& c : cases) {
        const CurrentColors cc = AccentColors(c.accent);
        EXPECT_EQ(TColorToHex(cc.Hot), c.hot) << c.accent;
        EXPECT_EQ(TColorToHex(cc.Down), c.down) << c.accent;
        EXPECT_EQ(TColorToHex(cc.Lite), c.lite) << c.accent;
        EXPECT_EQ(TColorToHex(cc.Dark), c.dark) << c.accent;
        EXPECT_EQ(TColorToHex(cc.Super), c.super) << c.accent;
        EXPECT_EQ(TColorToHex(cc.FirstBand), c.first) << c.accent;
        EXPECT_EQ(TColorToHex(cc.SecondBand), c.second) << c.accent;
    }
    // Outside 1 to 5: the blue colours.
    EXPECT_EQ(AccentColors(0), AccentColors(1));
    EXPECT_EQ(AccentColors(9), AccentColors(1));
    EXPECT_EQ(AccentCaption(2), "Зеленый");
    EXPECT_EQ(ColorSchemeCaption(3), "Темно-серая");
}

TEST(MessageText, PlainTextForCopying)
{
    // Tags are removed before entities are decoded. In the other order "&lt;1&gt;" would become
    // "<1>" and vanish as a tag.
    const TextCase cases[] = {
        {"Не указан <b>клиент</b>.<br>Проверьте данные", "Не указан клиент.\nПроверьте данные"},
        {"<b>Невозможно</b><BR>обновить", "Невозможно\nобновить"},
        {"a > b и <b>c</b>", "a > b и c"},              // a ">" before the first "<"
        {"x < y", "x < y"},                              // a "<" with no ">" after it
        {"<FONT color=\"#FF0000\">Ошибка</FONT>&nbsp;&lt;1&gt;", "Ошибка <1>"},
        {"строка 1\r\nстрока 2", "строка 1\r\nстрока 2"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(HtmlToPlainText(c.in), c.out) << c.in.toStdString();
}

TEST(MessageText, PaletteColoursAndPointSizes)
{
    // Palette names turn into hex values, while a value already in hex keeps its letter case. Only
    // the opening tag is rewritten in lower case, which is harmless because HTML tag names ignore
    // case.
    EXPECT_EQ(ToRichText("<FONT color=\"clRed\">Нет</FONT>"), "<font color=\"#FF0000\">Нет</FONT>");
    EXPECT_EQ(ToRichText("<font color=\"#22b14c\">да</font>"), "<font color=\"#22b14c\">да</font>");
    // The size here means points, while HTML's own size attribute is a scale from 1 to 7, so it is
    // moved into a style at the end of the tag.
    EXPECT_EQ(ToRichText("<FONT face=\"Tahoma\" size=\"8\" color=\"clBlue\">x</FONT>"),
              "<font face=\"Tahoma\" color=\"#0000FF\" style=\"font-size:8pt;\">x</FONT>");
    EXPECT_EQ(ToRichText("<b>жирный</b><br>текст"), "<b>жирный</b><br>текст");
}
