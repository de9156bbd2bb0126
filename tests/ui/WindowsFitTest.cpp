// Every window of the program (tests/support/ProgramWindows.cpp) at the
// program's font and a larger one: no text cut short or lying over another,
// a child window's frame holding all of the window, a card opening at its own
// size.
#include "shell/windows/ChildForm.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>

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

}  // namespace

TEST(WindowsFit, EveryWindowAtTheProgramsFontAndALargerOne)
{
    // Questions a window asks on its way (a close with changes) answered "No".
    test::ModalAnswerer no([](QDialog* d) { d->reject(); });
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::TestDatabase tdb(db::Backend::SQLite);
        AppContext ctx;
        test::StartContext(ctx, tdb);
        auto desk = std::make_unique<TDesktopForm>(ctx);
        test::SignInAsTheProgramDoes(*desk);
        desk->showNormal();
        desk->resize(1280, 800);
        test::SettleLayouts();
        // The first window of a run: the orders journal.
        test::FindProgramWindow(QStringLiteral("OrdersListForm"))->open(*desk);
        flush();

        for (const test::ProgramWindow& pw : test::ProgramWindows()) {
            SCOPED_TRACE(pw.name.toStdString() + " at " + std::to_string(points) + " pt");
            QWidget* w = pw.name == u"OrdersListForm" ? desk->MDI_OrdersListForm.data() : pw.open(*desk);
            ASSERT_NE(w, nullptr);
            flush();
            EXPECT_EQ(test::TextFaults(w), QStringList());
            // The journal's columns are as wide as its user made them.
            if (pw.name != u"OrdersListForm") {
                EXPECT_EQ(headerFaults(w), QStringList());
            }
            switch (pw.kind) {
            case Kind::Child: {
                auto* form = qobject_cast<TChildForm*>(w);
                ASSERT_NE(form, nullptr) << "not a child window";
                if (form != desk->MDI_OrdersListForm) {
                    EXPECT_EQ(frameFaults(form), QStringList());
                }
                desk->Host().CloseAll();
                break;
            }
            case Kind::Dialog:
                w->close();
                break;
            case Kind::SettingsPage:
                EXPECT_TRUE(desk->BackstageOpen());
                desk->RibbonBackstageViewCloseUp();
                break;
            }
            flush();
        }
        desk.reset();
        flush();
    }
}
