// The fixture of the tests of the filter window and the searches: the main
// window with the orders journal over the sample orders of FilterFixture.h,
// every right granted, the clock at 15.03.2024 12:00.
#pragma once

#include "FilterFixture.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kv::test {

inline void settleFilter()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Without a filter the journal lists the active orders; order 2, without a
// driver (0), is not listed while the driver's column is shown.
inline const QList<qint64> kUnfiltered = {1, 4, 5};

inline QList<qint64> listedOrders(TOrdersListForm* j)
{
    QList<qint64> ids;
    for (int r = 0; r < j->Journal().rows.rowCount(); ++r)
        ids << j->Journal().rows.id(r);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One line per visible widget of the window that its frame or one of its
// parents cuts: it reaches beyond the parent's rectangle.
inline QStringList CutWidgets(const QWidget* window, const QWidget* frame)
{
    QStringList faults;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(a))
                break;  // scrolled contents
            const QRect r(w->mapTo(a, QPoint(0, 0)), w->size());
            if (!a->rect().contains(r)) {
                const auto* label = qobject_cast<const QLabel*>(w);
                const auto* button = qobject_cast<const QAbstractButton*>(w);
                faults << QStringLiteral("%1 «%2» cut by %3").arg(QString::fromLatin1(w->metaObject()->className()),
                                                                  label ? label->text() : button ? button->text() : w->objectName(),
                                                                  QString::fromLatin1(a->metaObject()->className()));
                break;
            }
            if (a == frame)
                break;
        }
    }
    return faults;
}

class FilterWindows : public kv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(12, 0))));
        kv::test::addFilterSampleOrders(ctx.db());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        // Room for the whole window at the larger font (on less it scrolls).
        desk->resize(1400, 1100);
        desk->show();
        settleFilter();
        journal = OpenOrdersJournal(*desk);
        settleFilter();
    }
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // The main window and its journal made again, as a program started at
    // the application's font of now.
    void RemakeDesk()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        // Room for the whole window at the larger font (on less it scrolls).
        desk->resize(1400, 1100);
        desk->show();
        settleFilter();
        journal = OpenOrdersJournal(*desk);
        settleFilter();
    }
    template <class T>
    T* active()
    {
        QMdiSubWindow* s = desk->mdiArea()->activeSubWindow();
        return s ? qobject_cast<T*>(s->widget()) : nullptr;
    }

    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};

}  // namespace kv::test
