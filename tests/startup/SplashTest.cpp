#include "startup/windows/SplashUnit.h"

#include <QProgressBar>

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
