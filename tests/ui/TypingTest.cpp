// Typing into the program's boxes as a user types.
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

QTime typedOver(const char* keys)
{
    QTimeEdit t;
    t.setDisplayFormat(QStringLiteral("HH:mm"));
    t.setTime(QTime(12, 30));
    t.show();
    QApplication::setActiveWindow(&t);
    t.setFocus();
    kv::test::SettleLayouts();
    // The whole text selected, as a double click or Ctrl+A leaves it.
    t.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&t, QString::fromLatin1(keys));
    return t.time();
}

}  // namespace

// A time typed over a time box whose text is all selected takes the box's
// sections in their order, hours then minutes: "0900" is 09:00.
TEST(TimeBoxes, DigitsTypedOverTheWholeTimeFillItsSections)
{
    EXPECT_EQ(typedOver("0900"), QTime(9, 0));
    EXPECT_EQ(typedOver("1745"), QTime(17, 45));
    EXPECT_EQ(typedOver("9"), QTime(9, 30));
}
