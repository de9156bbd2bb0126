/*
 * Opens the about box with a service address and drives it with simulated clicks and keys. The two
 * links run their callbacks and leave the box open, while a click elsewhere or Escape closes it.
 * An empty address hides the site link with its caption, and the texts must fit the fixed window
 * size at two font sizes.
 */
#include "startup/windows/AboutUnit.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using kv::TAboutForm;

TEST(AboutBox, LinksAndClosing)
{
    TAboutForm about("https://kv.example/");
    about.Version->setText("3.0.0");
    int changes = 0;
    QString opened;
    about.ChangesClick = [&] { ++changes; };
    about.openSite = [&](const QString& url) { opened = url; };
    about.show();
    EXPECT_EQ(about.size(), QSize(452, 284));
    EXPECT_EQ(about.Site->text(), "kv.example");

    QTest::mouseClick(about.Changes, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(about.Site, Qt::LeftButton);
    EXPECT_EQ(opened, "https://kv.example/");
    EXPECT_TRUE(about.isVisible());
    // An ordinary key must not close the box; Escape, tested below, does.
    QTest::keyClick(&about, Qt::Key_A);
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(about.Version, Qt::LeftButton);  // not a link: closes
    EXPECT_FALSE(about.isVisible());

    // The click above closed the box, so it is shown again before Escape is tried.
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, NoSiteWithoutAServiceHost)
{
    TAboutForm about("");
    EXPECT_TRUE(about.Site->isHidden());
    EXPECT_TRUE(about.SiteLabel->isHidden());
}

TEST(AboutBox, TextsFitAtTheProgramsFontAndALargerOne)
{
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        TAboutForm about("https://kalvaro.example/");
        about.Version->setText("3.0.0.128");
        kv::test::ShowLaidOut(&about);
        EXPECT_EQ(kv::test::TextFaults(&about), QStringList()) << points;
        EXPECT_EQ(about.size(), QSize(452, 284)) << points;
    }
}
