// The tips paged through in a circle by the buttons and the keys, and the
// licence agreement with its first line and numbered headings in bold,
// read-only; their texts at 9 and 12 pt.
#include "startup/windows/TipsUnit.h"
#include "support/LayoutCheck.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using kv::TLicenseForm;
using kv::TTipsForm;

TEST(TipsWindow, TheTipsGoRoundByButtonsAndKeys)
{
    TTipsForm tips;
    tips.show();
    EXPECT_EQ(tips.windowTitle(), "Полезные советы");
    EXPECT_EQ(tips.current(), 1);
    EXPECT_TRUE(tips.TIPS->text().startsWith("<b>Инструкции по использованию</b>"));
    // Nine clicks from tip 1 pass 2 to 9 and wrap to 1, which also pins the number of tips at
    // nine.
    for (int n = 0; n < 9; ++n)
        tips.NextBtn->click();
    EXPECT_EQ(tips.current(), 1);
    // The keys reach the window from its buttons.
    QTest::keyClick(tips.NextBtn, Qt::Key_Left);
    EXPECT_EQ(tips.current(), 9);
    EXPECT_TRUE(tips.TIPS->text().contains("<b>порядковым номером фирмы</b>"));
    QTest::keyClick(&tips, Qt::Key_Home);
    EXPECT_EQ(tips.current(), 1);
    QTest::keyClick(&tips, Qt::Key_End);
    // End stands on tip 9, so Down has to wrap to 1; a Down that stopped at the last tip would
    // leave 9.
    QTest::keyClick(&tips, Qt::Key_Down);
    EXPECT_EQ(tips.current(), 1);
    QTest::keyClick(&tips, Qt::Key_Right);
    QTest::keyClick(&tips, Qt::Key_Right);
    QTest::keyClick(&tips, Qt::Key_Up);
    EXPECT_EQ(tips.current(), 2);
    // From tip 2 the first click gives 1 and the second wraps back to 9.
    tips.PrevBtn->click();
    tips.PrevBtn->click();
    EXPECT_EQ(tips.current(), 9);
    QTest::keyClick(&tips, Qt::Key_Escape);
    EXPECT_FALSE(tips.isVisible());
}

TEST(TipsWindow, TheAgreementsHeadingsAreBoldAndItsTextReadOnly)
{
    TLicenseForm license;
    license.show();
    EXPECT_EQ(license.windowTitle(), "Лицензионное соглашение Kalvaro");
    EXPECT_TRUE(license.License->isReadOnly());
    EXPECT_EQ(license.License->textCursor().position(), 0);
    int bold = 0, plain = 0;
    for (QTextBlock b = license.License->document()->begin(); b.isValid(); b = b.next()) {
        // An empty block has no fragment whose format could be read below.
        if (b.text().isEmpty())
            continue;
        // A heading is the first block or one with a full stop followed by two blanks, so a plain
        // paragraph spaced that way would be expected in bold.
        const bool heading = b.blockNumber() == 0 || b.text().contains(".  ");
        // Only the first fragment is examined; a change of weight later in the block goes
        // unnoticed.
        const bool isBold = b.begin().fragment().charFormat().fontWeight() == QFont::Bold;
        EXPECT_EQ(isBold, heading) << b.text().toStdString();
        (heading ? bold : plain)++;
    }
    // Without these minimums an empty document would pass, as the loop would compare nothing.
    EXPECT_GE(bold, 5);
    EXPECT_GE(plain, 5);
    license.CancelBtn->click();
    EXPECT_FALSE(license.isVisible());
}

TEST(TipsWindow, TextsFitAtTheProgramsFontAndALargerOne)
{
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        TTipsForm tips;
        // One window serves all the tips, so it is laid out again after each change of text,
        // before its texts are measured.
        for (int n = 1; n <= TTipsForm::kTips; ++n) {
            tips.ShowTip(n);
            kv::test::ShowLaidOut(&tips);
            EXPECT_EQ(kv::test::TextFaults(&tips), QStringList()) << points << " tip " << n;
        }
        TLicenseForm license;
        kv::test::ShowLaidOut(&license);
        EXPECT_EQ(kv::test::TextFaults(&license), QStringList()) << points;
    }
}
