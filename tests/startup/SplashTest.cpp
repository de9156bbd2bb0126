/*
 * Steps the splash window through its progress calls and status texts and reads back the widgets.
 * Each test builds its own form, shows it and calls its methods directly, so what is checked is
 * the state those calls leave behind. Painting is observed through an event filter, and the layout
 * is measured at two font sizes.
 */
#include "startup/windows/SplashUnit.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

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
        // The position follows the calls up to 17 and then holds: call 5 gives 5, calls 17 to 20
        // all give 17.
        EXPECT_EQ(s->position(), std::min(step, 17));
        EXPECT_EQ(s->PBT->value(), s->position());
        EXPECT_EQ(s->messageVisible(), step >= 4 && step <= 12) << step;
    }
    s->close();
}

namespace {

// Counts the paint events of the object it is installed on and passes them on, so the widget still
// paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

TEST(Splash, StatusIsPaintedBeforeTheCallReturns)
{
    auto* s = new TSplashForm;
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    PaintCounter counter;
    // Installed after the window is exposed, so paints delivered before that are not counted.
    s->StatusText->installEventFilter(&counter);
    // What follows the call is a wait on this thread: no event loop runs.
    s->SetStatus(QStringLiteral("Подключение к серверу 127.0.0.1:3306…"));
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(s->StatusText->isVisible());
    EXPECT_EQ(s->StatusText->text(), QStringLiteral("Подключение к серверу 127.0.0.1:3306…"));
    EXPECT_TRUE(s->rect().contains(s->StatusText->geometry()));
    EXPECT_FALSE(s->StatusText->geometry().intersects(s->PB->geometry()));
    s->SetStatus({});
    EXPECT_EQ(s->StatusText->text(), "");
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

        // The fourth step is the first that shows the message, so the fit check below covers it
        // together with the status.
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
