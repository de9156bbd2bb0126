#include "ui/WindowSize.h"

#include <QApplication>
#include <QLabel>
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
