#include "ui/WindowSize.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace

TEST(WindowSize, TheDesignedSizeHoldsUntilTheContentsNeedMore)
{
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* wrapped = new QLabel("Короткий текст", &window);
    wrapped->setWordWrap(true);
    auto* line = new QLabel("Строка", &window);
    col->addWidget(wrapped);
    col->addWidget(line);
    ui::SetDesignedSize(&window, {300, 120});
    EXPECT_EQ(window.size(), QSize(300, 120));
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(300, 120));

    // A wrapping text makes the window taller at the same width.
    wrapped->setText(QString("Длинный текст, который переносится по словам. ").repeated(12));
    settle();
    EXPECT_EQ(window.width(), 300);
    EXPECT_GT(window.height(), 120);
    EXPECT_GE(wrapped->height(), wrapped->heightForWidth(wrapped->width()));

    // A line that cannot wrap makes it wider.
    line->setText(QString("Строка без переносов ").repeated(6));
    settle();
    EXPECT_GT(window.width(), 300);
    EXPECT_GE(line->width(), line->sizeHint().width());

    // Short texts again, changed while hidden: the designed size at the next showing.
    window.hide();
    wrapped->setText("Короткий текст");
    line->setText("Строка");
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(300, 120));
}

// A window in a frame of the main window: the frame grows with the window's
// least size and is never given less, whatever size it is set to.
TEST(WindowSize, TheFrameKeepsRoundTheWindow)
{
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    auto* window = new QWidget;
    auto* col = new QVBoxLayout(window);
    auto* line = new QLabel("Строка", window);
    col->addWidget(line);
    ui::SetDesignedSize(window, {300, 120});
    ui::KeepFrameAround(window);
    QMdiSubWindow* frame = area.addSubWindow(window);
    frame->show();
    settle();
    auto inside = [&] {
        const QRect r(window->mapTo(frame, QPoint(0, 0)), window->size());
        return frame->rect().contains(r);
    };
    EXPECT_TRUE(inside());
    EXPECT_GE(window->width(), 300);

    // A line that cannot wrap widens the window, and its frame with it.
    line->setText(QString("Строка без переносов ").repeated(8));
    settle();
    EXPECT_GT(window->width(), 300);
    EXPECT_TRUE(inside());
    // A size stored for the frame earlier, smaller: the window is not cut.
    frame->setGeometry(10, 10, 200, 100);
    settle();
    EXPECT_TRUE(inside());
    EXPECT_GE(line->width(), line->sizeHint().width());
}
