/*
 * Runs the fleet's text and number conversions on tables of cases, without a database or a window.
 * Typing aids are fed one character at a time, a passport goes from fields to stored text, on to
 * the export line and back to fields, and sizes are parsed and formatted again. The last test
 * turns a percentage into an end time and its caption.
 */
#include "fleet/BusyStatus.h"
#include "fleet/Drivers.h"
#include "fleet/FleetValues.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The em dash by its code point, to keep it apart from the plain hyphen that one of the cases
// uses.
const QString kDash = QString(QChar(0x2014));

// The field's text after each character typed, as the card's change handler
// leaves it.
QString typeInto(const QString& typed, QString (*aid)(const QString&))
{
    // The aid's result is the start of the next input, so a dot or dash it has added is already
    // there when the next digit comes. Passing the whole text at once would test a single call.
    QString text;
    for (const QChar c : typed)
        text = aid(text + c);
    return text;
}

}  // namespace

TEST(FleetValues, TheLicencePeriodGetsItsDotsAndDashAsItIsTyped)
{
    // Eight digits already end in the dash: it comes with the end of the first date, before a
    // digit of the second is typed. After sixteen digits nothing more is added.
    EXPECT_EQ(typeInto(QStringLiteral("12052020"), DriveCatInfoTyped), QStringLiteral("12.05.2020") + kDash);
    EXPECT_EQ(typeInto(QStringLiteral("1205202012052030"), DriveCatInfoTyped),
              QStringLiteral("12.05.2020") + kDash + QStringLiteral("12.05.2030"));
    // A blank after the first date becomes the dash.
    EXPECT_EQ(DriveCatInfoTyped(QStringLiteral("12.05.2020 ")), QStringLiteral("12.05.2020") + kDash);
    // A dot typed by hand is not doubled; other texts stay as they are.
    struct Case {
        QString text;
        QString expected;
    };
    // In the last row the hyphen typed by hand is kept and not turned into the long dash, and the
    // two digits after it still get their dot.
    const QList<Case> cases = {
        {QStringLiteral("1."), QStringLiteral("1.")},
        {QStringLiteral("12."), QStringLiteral("12.")},
        {QStringLiteral("С"), QStringLiteral("С")},
        {QStringLiteral("до 2030г."), QStringLiteral("до 2030г.")},
        {QStringLiteral("12.05.2020-12"), QStringLiteral("12.05.2020-12.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveCatInfoTyped(c.text), c.expected) << c.text.toStdString();
}

TEST(FleetValues, TheIssueDateGetsItsDots)
{
    // A single date, so no dash follows the eighth digit here.
    EXPECT_EQ(typeInto(QStringLiteral("12052020"), IssueDateTyped), QStringLiteral("12.05.2020"));
    EXPECT_EQ(IssueDateTyped(QStringLiteral("1.")), QStringLiteral("1."));
}

TEST(FleetValues, APassportKeepsItsSeriesAloneAndIsExportedAsOneLine)
{
    struct Case {
        Passport in;
        QString stored;
        QString exported;
    };
    // Empty parts keep their line breaks in the stored text, so the place of a line still tells
    // its field: an empty passport is three breaks. The export drops empty parts together with
    // their captions, down to an empty string.
    const QList<Case> cases = {
        {Passport{QStringLiteral("45 10"), QStringLiteral("123456"), QStringLiteral("01.02.2010"), QStringLiteral("ОВД   Района"),
          QStringLiteral("770-001")},
         QStringLiteral("45 10  123456\r\n01.02.2010\r\nОВД   Района\r\n770-001"),
         QStringLiteral("45 10 123456, выдан ОВД   Района, 01.02.2010, код подразделения 770-001")},
        // Several blanks in a row shrink to one, so the two between series
        // and number stay the only double blank.
        {Passport{QStringLiteral(" 45   10 "), QStringLiteral(" 123   456"), {}, {}, {}}, QStringLiteral("45 10  123 456\r\n\r\n\r\n"),
         QStringLiteral("45 10 123 456")},
        {Passport{QStringLiteral("4510"), {}, {}, QStringLiteral("ОВД"), {}}, QStringLiteral("4510  \r\n\r\nОВД\r\n"),
         QStringLiteral("4510, выдан ОВД")},
        {Passport{{}, QStringLiteral("123456"), {}, {}, {}}, QStringLiteral("  123456\r\n\r\n\r\n"), QStringLiteral("123456")},
        {Passport{}, QStringLiteral("\r\n\r\n\r\n"), QString()},
    };
    for (const Case& c : cases) {
        const QString stored = DriverPassportText(c.in);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(PassportExportText(stored), c.exported);
        // The way back gives the cleaned fields, not the typed ones: " 45   10 " returns as "45
        // 10". The office is just trimmed, so the three blanks inside "ОВД   Района" survive.
        const Passport back = Passport::fromText(stored);
        EXPECT_EQ(back.Series, CollapseSpaces(c.in.Series)) << stored.toStdString();
        EXPECT_EQ(back.Number, CollapseSpaces(c.in.Number)) << stored.toStdString();
        EXPECT_EQ(back.Office, c.in.Office.trimmed());
    }
}

TEST(FleetValues, SizesAreReadAsTheCardTypesThem)
{
    struct Case {
        QString text;
        bool ok;
        // Empty both for a blank text, which is accepted, and for a refused one; the ok flag tells
        // the two apart.
        std::optional<double> value;
    };
    const QList<Case> cases = {
        {QString(), true, std::nullopt},   {QStringLiteral("  "), true, std::nullopt},
        {QStringLiteral("2,5"), true, 2.5}, {QStringLiteral("2.5"), true, 2.5},
        {QStringLiteral("12"), true, 12},   {QStringLiteral(",5"), true, 0.5},
        {QStringLiteral("1,2,3"), false, std::nullopt}, {QStringLiteral("abc"), false, std::nullopt},
        {QStringLiteral("-1"), false, std::nullopt},    {QStringLiteral(","), false, std::nullopt},
        {QStringLiteral("1e5"), false, std::nullopt},   {QStringLiteral("1234567890"), false, std::nullopt},
        // Nine digits at most; the zeros before them do not count, so that a
        // size shown as "0,210542121" is taken again.
        {QStringLiteral("0,210542121"), true, 0.210542121}, {QStringLiteral("00012,5"), true, 12.5},
        {QStringLiteral("0"), true, 0.0},                  {QStringLiteral("0,0000000001"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so that a number left by the previous one cannot pass for a
        // result.
        std::optional<double> v;
        EXPECT_EQ(ParseMeasure(c.text, &v), c.ok) << c.text.toStdString();
        EXPECT_EQ(v, c.value) << c.text.toStdString();
    }
    std::optional<double> v;
    std::optional<int> n;
    EXPECT_TRUE(ParseCount(QStringLiteral("33"), &n));
    EXPECT_EQ(n, 33);
    EXPECT_FALSE(ParseCount(QStringLiteral("3,5"), &n));
    // 4.2 * 2.05 * 2.1 = 18.081, shown with two decimals. With one size missing, as in the next
    // check, there is no volume at all rather than a zero.
    EXPECT_EQ(VolumeText(QStringLiteral("4,2"), QStringLiteral("2,05"), QStringLiteral("2,1")), QStringLiteral("18,08"));
    EXPECT_EQ(VolumeText(QStringLiteral("2"), QStringLiteral("2"), QString()), QString());
    EXPECT_EQ(MeasureText(QVariant(2.5)), QStringLiteral("2,5"));
    EXPECT_EQ(MeasureText(QVariant()), QString());
    // Never an exponent: what a card shows it reads again.
    EXPECT_EQ(MeasureText(QVariant(0.00001)), QStringLiteral("0,00001"));
    // The text "0,00001" has to give back the very same double, so the comparison is exact.
    EXPECT_TRUE(ParseMeasure(MeasureText(QVariant(0.00001)), &v) && v == 0.00001);
    // The product is about 88192730423783.44; it is written out in full digits, without an
    // exponent and here without the fraction.
    EXPECT_EQ(VolumeText(QStringLiteral("44512,05"), QStringLiteral("44512,05"), QStringLiteral("44512,05")),
              QStringLiteral("88192730423783"));
}

TEST(FleetValues, ThePercentOfTheDayStandsForTheTimeTheDriverIsBusyUntil)
{
    struct Case {
        int percent;
        QTime end;
        QString text;
    };
    // Between the ends one percent is six minutes counted from 07:00: 5 gives 07:30, 50 gives
    // 12:00 and 95 gives 16:30. 52 would be 12:12 but falls back to the step at 50. Values of 0
    // and below mean no data, 100 and above the whole day.
    const QList<Case> cases = {
        {0, QTime(0, 0, 0), QStringLiteral("Нет данных")},  {5, QTime(7, 30), QStringLiteral("до 07:30")},
        {50, QTime(12, 0), QStringLiteral("до 12:00")},     {95, QTime(16, 30), QStringLiteral("до 16:30")},
        {100, QTime(23, 59, 59), QStringLiteral("Весь день")}, {-5, QTime(0, 0), QStringLiteral("Нет данных")},
        {140, QTime(23, 59, 59), QStringLiteral("Весь день")}, {52, QTime(12, 0), QStringLiteral("до 12:00")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BusyEndTime(c.percent), c.end) << c.percent;
        EXPECT_EQ(BusyTimeText(c.percent), c.text) << c.percent;
    }
}
