// Handlers connected with no guard of their own: an error that leaves one of
// them (a database error among them) is shown as the program's general error
// message, and the program and the control go on working.
#include "platform/db/DbError.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

class HandlerGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::SetApplicationErrorReporter([this](const QString& m) { shown << m; });
        window.resize(300, 300);
        new QVBoxLayout(&window);
    }
    void TearDown() override { ui::SetApplicationErrorReporter({}); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    template <class W>
    W* add(W* w)
    {
        window.layout()->addWidget(w);
        return w;
    }
    // Throws on its first run, counts every run.
    std::function<void()> failingOnce()
    {
        return [this] {
            ++runs;
            if (runs == 1)
                throw db::DbError(QStringLiteral("Lost connection to server during query"));
        };
    }

    QWidget window;
    QStringList shown;
    int runs = 0;
};

const QStringList kLost{QStringLiteral("Lost connection to server during query")};

}  // namespace

TEST_F(HandlerGuard, AButtonsHandlerFailsAndTheButtonWorksOn)
{
    auto* b = add(new QPushButton(QStringLiteral("OK")));
    QObject::connect(b, &QPushButton::clicked, b, failingOnce());
    window.show();
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    EXPECT_EQ(shown, kLost);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(HandlerGuard, AListsAndADatesHandlersFailAndTheyWorkOn)
{
    auto* combo = add(new QComboBox);
    combo->addItems({QStringLiteral("Все"), QStringLiteral("Клиенты"), QStringLiteral("Исполнители")});
    auto* list = add(new QListWidget);
    list->addItems({QStringLiteral("Первая"), QStringLiteral("Вторая"), QStringLiteral("Третья")});
    auto* date = add(new QDateEdit(QDate(2024, 5, 20)));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, failingOnce());
    window.show();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(combo->currentIndex(), 2);

    runs = 0;
    QObject::connect(list, &QListWidget::currentRowChanged, list, failingOnce());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(list->currentRow(), 2);

    runs = 0;
    QObject::connect(date, &QDateEdit::dateChanged, date, failingOnce());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Up);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(shown, (QStringList{kLost.first(), kLost.first(), kLost.first()}));
}

TEST_F(HandlerGuard, AMenuCommandATimerAndAQueuedCallFailAndTheProgramGoesOn)
{
    auto* menu = new QMenu(&window);
    QAction* a = menu->addAction(QStringLiteral("Отправить"));
    QObject::connect(a, &QAction::triggered, &window, failingOnce());
    // The command's button, as the ribbon shows it.
    auto* button = add(new QToolButton);
    button->setDefaultAction(a);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);

    runs = 0;
    QTimer timer;
    timer.setInterval(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        ++ticks;
        if (ticks == 1)
            throw std::runtime_error("Нет связи с сервером");
    });
    timer.start();
    for (int i = 0; i < 200 && ticks < 3; ++i)
        QTest::qWait(5);
    timer.stop();
    EXPECT_GE(ticks, 3);

    bool after = false;
    QMetaObject::invokeMethod(&window, [] { throw db::DbError(QStringLiteral("Server has gone away")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&window, [&after] { after = true; }, Qt::QueuedConnection);
    settle();
    EXPECT_TRUE(after);
    EXPECT_EQ(shown, (QStringList{kLost.first(), QStringLiteral("Нет связи с сервером"), QStringLiteral("Server has gone away")}));
}

namespace {

// A window's handlers, as the windows connect them through ui::Guard.
class Handlers : public QObject {
public:
    void take(bool checked)
    {
        got << checked;
        if (got.size() == 1)
            throw db::DbError(QStringLiteral("Lost connection to server during query"));
    }
    QList<bool> got;
};

}  // namespace

// The guard is the handler's own: a click made by code, with no event loop
// and no application guard on the way, shows the error and returns, and the
// handler receives what the signal passes.
TEST(GuardedHandler, ShowsTheErrorWhereItHappensAndPassesTheSignalsArguments)
{
    QStringList shown;
    ui::SetApplicationErrorReporter([&shown](const QString& m) { shown << m; });
    QPushButton check(QStringLiteral("Выбрать"));
    check.setCheckable(true);
    Handlers handlers;
    QObject::connect(&check, &QPushButton::clicked, &handlers, ui::Guard(&handlers, &Handlers::take));
    int clicks = 0;
    QPushButton plain(QStringLiteral("OK"));
    QObject::connect(&plain, &QPushButton::clicked, &plain, ui::Guard([&clicks, failed = false]() mutable {
        ++clicks;
        if (!failed) {
            failed = true;
            throw std::runtime_error("Нет связи с сервером");
        }
    }));
    QAction menuCommand(QStringLiteral("Отправить"));
    QString sent;
    QObject::connect(&menuCommand, &QAction::triggered, &menuCommand, ui::Guard([&sent](bool) {
        sent = QStringLiteral("отправлено");
    }));

    EXPECT_NO_THROW(check.click());
    EXPECT_NO_THROW(check.click());
    EXPECT_NO_THROW(plain.click());
    EXPECT_NO_THROW(plain.click());
    menuCommand.trigger();
    ui::SetApplicationErrorReporter({});

    EXPECT_EQ(handlers.got, (QList<bool>{true, false}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(sent, QStringLiteral("отправлено"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Lost connection to server during query"), QStringLiteral("Нет связи с сервером")}));
}

// A message box runs the timers while it waits for the user: a timer that
// fails at every tick (the server gone for the night) would open box over
// box, each inside the last, until the stack ran out. While a message is
// open the same message is not shown again; another one is, and once it is
// closed the same message shows again.
TEST(ApplicationError, TheSameMessageIsNotStackedOverItselfWhileItIsOpen)
{
    QStringList shown;
    int depth = 0;
    ui::SetApplicationErrorReporter([&](const QString& m) {
        shown << m;
        // The ticks that come while this message is open (bounded for the
        // old behaviour, which showed each of them).
        if (++depth < 4) {
            ui::ShowApplicationError(QStringLiteral("Нет связи с сервером"));
            ui::ShowApplicationError(QStringLiteral("Нет связи с сервером"));
        }
        --depth;
    });
    ui::ShowApplicationError(QStringLiteral("Нет связи с сервером"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Нет связи с сервером")});

    shown.clear();
    ui::SetApplicationErrorReporter([&](const QString& m) {
        shown << m;
        if (m == u"Первая")
            ui::ShowApplicationError(QStringLiteral("Вторая"));
    });
    ui::ShowApplicationError(QStringLiteral("Первая"));
    ui::ShowApplicationError(QStringLiteral("Первая"));
    ui::SetApplicationErrorReporter({});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Первая"), QStringLiteral("Вторая"), QStringLiteral("Первая"),
                                  QStringLiteral("Вторая")}));
}
