// Every window of the program (tests/support/ProgramWindows.cpp) on a common
// laptop's screen and a larger one, at the program's font and a larger one:
// the main window at its first start within the screen's work area, its
// ribbon's groups reachable, no text cut short or lying over another, no box
// narrower than its longest value, no button outside the work area, no
// window larger than it, a child window's frame holding all of the window, a
// card opening at its own size.
//
// The screens are those the offscreen platform is told by the CTest entries
// program_windows_test/fit-<screen>-<size>pt (tests/ui/screens); on the
// platform's own screen the test is skipped.
#include "journal/windows/OrdersListUnit.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/windows/DesktopShow.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using Kind = test::ProgramWindow::Kind;

namespace {

void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::SettleLayouts();
}

// What is wrong with a child window's frame: the window not wholly inside it,
// a card's frame of another size than the card's, the frame off the area.
QStringList frameFaults(TChildForm* form)
{
    QStringList faults;
    QMdiSubWindow* sub = form->SubWindow();
    if (!sub)
        return {QStringLiteral("no frame")};
    if (sub->isMaximized())
        return faults;
    if (!sub->rect().contains(form->geometry()))
        faults << QStringLiteral("the window %1x%2 at %3,%4 does not fit its frame %5x%6")
                      .arg(form->width())
                      .arg(form->height())
                      .arg(form->x())
                      .arg(form->y())
                      .arg(sub->width())
                      .arg(sub->height());
    if (form->width() < form->minimumSizeHint().width() || form->height() < form->minimumSizeHint().height())
        faults << QStringLiteral("the window is smaller than it needs");
    if (form->FixedSize() && sub->size() != sub->minimumSizeHint())
        faults << QStringLiteral("the card's frame is not of the card's size");
    if (sub->x() < 0 || sub->y() < 0)
        faults << QStringLiteral("the frame starts outside the area");
    return faults;
}

// The column captions of the window's grids that their columns cut short.
QStringList headerFaults(QWidget* window)
{
    QStringList faults;
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            const int needs = header->fontMetrics().horizontalAdvance(text) + 8;
            if (!text.isEmpty() && header->sectionSize(i) < needs)
                faults << QStringLiteral("column «%1» needs %2, has %3").arg(text).arg(needs).arg(header->sectionSize(i));
        }
    }
    return faults;
}

// The child windows' area of the main window on the screen.
QRect childArea(TDesktopForm& desk)
{
    QWidget* view = desk.Host().area()->viewport();
    return {view->mapToGlobal(QPoint(0, 0)), view->size()};
}

class ScreenFit : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ScreenFit, EveryWindowOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen->name().startsWith(u"kv-"))
        GTEST_SKIP() << "runs on the screens of the entries program_windows_test/fit-*";
    const QRect work = screen->availableGeometry();
    const int points = GetParam();
    SCOPED_TRACE(screen->name().toStdString() + " at " + std::to_string(points) + " pt");

    // Questions a window asks on its way (a close with changes) answered "No".
    test::ModalAnswerer no([](QDialog* d) { d->reject(); });
    const test::AppFontSize font(points);
    test::TestDatabase tdb(db::Backend::SQLite);
    AppContext ctx;
    test::StartContext(ctx, tdb);
    auto desk = std::make_unique<TDesktopForm>(ctx);
    // The first start as the program makes it: maximised before the sign-in,
    // the user's window state (none stored yet), the journal, the rule of
    // small screens.
    desk->showMaximized();
    test::SignInAsTheProgramDoes(*desk);
    test::FindProgramWindow(QStringLiteral("OrdersListForm"))->open(*desk);
    ApplySmallScreenRule(*desk);
    flush();

    {
        SCOPED_TRACE("the main window at its first start");
        const QRect frame = desk->frameGeometry();
        EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        EXPECT_GE(frame.width() * frame.height(), work.width() * work.height() * 9 / 10) << "fills the work area";
        // Every tab's groups can be reached: pinned under the tabs, or
        // dropped down by a click on the tab of a collapsed ribbon.
        ui::TRibbon* ribbon = desk->MainMenu;
        EXPECT_EQ(ribbon->panelsCollapsed(), screen->geometry().height() <= 800);
        for (const QString& tab : ribbon->shownTabs()) {
            SCOPED_TRACE(tab.toStdString());
            ribbon->setCurrentTab(tab);
            if (ribbon->panelsCollapsed())
                ribbon->showDroppedPanel();
            flush();
            EXPECT_EQ(test::TextFaults(ribbon), QStringList());
            for (QToolButton* b : ribbon->findChildren<QToolButton*>())
                if (b->isVisible() && b->objectName().startsWith(u"Ribbon")) {
                    EXPECT_TRUE(work.contains(test::ReachableRect(b, ribbon->window())))
                        << b->text().toStdString() << " lies outside the screen";
                }
            ribbon->hideDroppedPanel();
        }
        // The journal's columns at their first widths hold their captions.
        EXPECT_EQ(headerFaults(desk->MDI_OrdersListForm.data()), QStringList());
    }

    for (const test::ProgramWindow& pw : test::ProgramWindows()) {
        SCOPED_TRACE(pw.name.toStdString());
        QWidget* w = pw.name == u"OrdersListForm" ? desk->MDI_OrdersListForm.data() : pw.open(*desk);
        if (!w) {
            ADD_FAILURE() << "the window did not open";
            desk->Host().CloseAll();
            continue;
        }
        flush();
        EXPECT_EQ(test::TextFaults(w), QStringList());
        EXPECT_EQ(test::BoxFaults(w), QStringList());
        // The journal's columns are as wide as its user made them.
        if (pw.name != u"OrdersListForm") {
            EXPECT_EQ(headerFaults(w), QStringList());
        }
        switch (pw.kind) {
        case Kind::Child: {
            auto* form = qobject_cast<TChildForm*>(w);
            ASSERT_NE(form, nullptr) << "not a child window";
            EXPECT_EQ(test::PlaceFaults(form, childArea(*desk)), QStringList());
            if (form != desk->MDI_OrdersListForm) {
                EXPECT_EQ(frameFaults(form), QStringList());
            }
            // Nothing jumps aside when a box takes the focus.
            QApplication::setActiveWindow(desk.get());
            EXPECT_EQ(test::FocusJumps(form), QStringList());
            desk->Host().CloseAll();
            break;
        }
        case Kind::Dialog:
            EXPECT_EQ(test::PlaceFaults(w, work), QStringList());
            w->close();
            break;
        case Kind::SettingsPage: {
            // A page scrolls inside the settings view.
            QWidget* shown = w;
            while (shown->parentWidget() && !qobject_cast<QScrollArea*>(shown))
                shown = shown->parentWidget();
            EXPECT_EQ(test::PlaceFaults(shown, work), QStringList());
            EXPECT_TRUE(desk->BackstageOpen());
            desk->RibbonBackstageViewCloseUp();
            break;
        }
        }
        flush();
    }
    desk.reset();
    flush();
}

INSTANTIATE_TEST_SUITE_P(WindowsFit, ScreenFit, ::testing::Values(9, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "pt"; });
