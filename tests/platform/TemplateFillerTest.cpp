// The one filling of placeholders: one pass over the template, a value
// never searched again, the longest name where several start, the first
// value of a name holding; and the same in a Word document.
#include "platform/office/Cells.h"
#include "platform/office/TemplateFiller.h"
#include "platform/office/WordDocument.h"

#include <gtest/gtest.h>

using kv::office::TemplateFiller;

TEST(TemplateFiller, AValueIsNeverSearchedForPlaceholders)
{
    TemplateFiller f;
    f.set(QStringLiteral("$КЛИЕНТ$"), QStringLiteral("ООО $ПАСПОРТ$ $БАНК$"))
        .set(QStringLiteral("$ПАСПОРТ$"), QStringLiteral("45 01 123456"))
        .set(QStringLiteral("$БАНК$"), QStringLiteral("р/с 4070"));
    EXPECT_EQ(f.fill(u"Клиент: $КЛИЕНТ$, паспорт $ПАСПОРТ$."), "Клиент: ООО $ПАСПОРТ$ $БАНК$, паспорт 45 01 123456.");
    // Whatever order the values come in.
    TemplateFiller g;
    g.set(QStringLiteral("$Б$"), QStringLiteral("$А$")).set(QStringLiteral("$А$"), QStringLiteral("$Б$"));
    EXPECT_EQ(g.fill(u"$А$$Б$$А$"), "$Б$$А$$Б$");
}

TEST(TemplateFiller, TheLongestNameAndTheFirstValueHold)
{
    TemplateFiller f;
    f.set(QStringLiteral("$СЧЕТ$"), QStringLiteral("№ 1, № 2"))
        .set(QStringLiteral("№ $СЧЕТ$"), QStringLiteral("№ 1, 2"))
        .set(QStringLiteral("$СЧЕТ$"), QStringLiteral("не этот"))
        .set(QString(), QStringLiteral("пустое имя"));
    EXPECT_EQ(f.fill(u"Счета № $СЧЕТ$ и $СЧЕТ$"), "Счета № 1, 2 и № 1, № 2");
    EXPECT_EQ(f.values().size(), 2);
    EXPECT_TRUE(f.has(QStringLiteral("№ $СЧЕТ$")));
    EXPECT_FALSE(f.has(QStringLiteral("$счет$")));
    // Unknown names, a lone "$" and an empty text stay as they are.
    EXPECT_EQ(f.fill(u"$НЕТ$ $ $"), "$НЕТ$ $ $");
    EXPECT_EQ(f.fill(u""), "");
}

TEST(TemplateFiller, LazyValuesAreWorkedOutOnceAndOnlyWhenNeeded)
{
    int asked = 0;
    TemplateFiller f;
    f.setLazy(QStringLiteral("$ДОЛГ$"), [&] {
        ++asked;
        return QStringLiteral("750");
    });
    EXPECT_EQ(f.fill(u"нет"), "нет");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(f.fill(u"$ДОЛГ$ и $ДОЛГ$"), "750 и 750");
    EXPECT_EQ(asked, 1);
}

TEST(TemplateFiller, AFirstOnlyValueFillsOneOccurrenceOfAllTexts)
{
    TemplateFiller f(Qt::CaseInsensitive);
    f.setFirstOnly(QStringLiteral("$МАРШРУТ$"), QStringLiteral("Москва — Тверь")).set(QStringLiteral("$Д$"), QStringLiteral("1"));
    EXPECT_EQ(f.fill(u"$маршрут$ $Д$ $МАРШРУТ$ $д$"), "Москва — Тверь 1 $МАРШРУТ$ 1");
    EXPECT_EQ(f.fill(u"$МАРШРУТ$"), "$МАРШРУТ$");
}

// A name given again takes what its first listing left, each listing with
// its own value: a first-only one the next occurrence, a plain one the rest.
TEST(TemplateFiller, ANameGivenAgainTakesTheOccurrencesItsFirstListingLeft)
{
    TemplateFiller f;
    f.setFirstOnly(QStringLiteral("$И$"), QStringLiteral("а\nб")).setFirstOnly(QStringLiteral("$И$"), QStringLiteral("другое"));
    f.set(QStringLiteral("$Д$"), QStringLiteral("1")).setFirstOnly(QStringLiteral("$Д$"), QStringLiteral("2"));
    f.setFirstOnly(QStringLiteral("$К$"), QStringLiteral("x\ny")).set(QStringLiteral("$К$"), QStringLiteral("z"));
    f.setFirstOnly(QStringLiteral("$К$"), QStringLiteral("никогда"));
    EXPECT_EQ(f.fill(u"$И$ $Д$ $И$ $Д$ $И$ $К$ $К$ $К$"), "а\nб 1 другое 1 $И$ x\ny z z");
}

TEST(TemplateFiller, AWordBlankIsFilledInOnePassInTheTextAndTheNamedHeaders)
{
    kv::office::WordDocument doc = kv::office::WordDocument::create();
    doc.appendParagraph({kv::office::Run{QStringLiteral("Заказчик $КЛИЕНТ$, $БАНК$; "), {}},
                         kv::office::Run{QStringLiteral("$ДА"), {}}, kv::office::Run{QStringLiteral("ТА$ $БАНК$"), {}}});
    const int n = kv::office::FillBlank(doc,
                                        {{QStringLiteral("$КЛИЕНТ$"), QStringLiteral("ООО $БАНК$ $ДАТА$")},
                                         {QStringLiteral("$БАНК$"), QStringLiteral("р/с 4070\nБанк")},
                                         {QStringLiteral("$ДАТА$"), QStringLiteral("01.06.2025")}},
                                        {QStringLiteral("$ДАТА$")}, true);
    EXPECT_EQ(n, 3);  // the second "$БАНК$" waits: its value of two lines went in once
    EXPECT_EQ(doc.text(), "Заказчик ООО $БАНК$ $ДАТА$, р/с 4070\nБанк; 01.06.2025 $БАНК$");
}
