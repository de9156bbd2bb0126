#include "startup/windows/SplashUnit.h"

#include <QLabel>
#include <QProgressBar>

#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::TSplashForm;

TEST(Splash, StepsShowTheMessageFromTheFourthToTheTwelfth)
{
    auto* s = new TSplashForm;
    s->show();
    EXPECT_EQ(s->size(), QSize(452, 284));
    for (int step = 1; step <= 20; ++step) {
        s->UpPB();
        EXPECT_EQ(s->position(), std::min(step, 17));
        EXPECT_EQ(s->PBT->value(), s->position());
        EXPECT_EQ(s->messageVisible(), step >= 4 && step <= 12) << step;
    }
    s->close();
}

TEST(Splash, TheStatusLineHasRoomUnderTheBarsAndTextsFit)
{
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        auto* s = new TSplashForm;
        EXPECT_EQ(s->StatusText->text(), "");
        kv::test::ShowLaidOut(s);
        // Empty, the line still keeps its room under the bars.
        EXPECT_GE(s->StatusText->y(), s->PBT->geometry().bottom()) << points;
        EXPECT_GE(s->StatusText->height(), s->StatusText->fontMetrics().height()) << points;

        for (int step = 0; step < 4; ++step)
            s->UpPB();
        ASSERT_TRUE(s->messageVisible());
        s->StatusText->setText("Подключение к серверу 127.0.0.1:3306…");
        QApplication::processEvents();
        EXPECT_EQ(kv::test::TextFaults(s), QStringList()) << points;
        EXPECT_EQ(s->size(), QSize(452, 284)) << points;
        s->close();
    }
}
