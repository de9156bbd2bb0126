// The drop-down search: entering the box fills and opens the list under its
// anchor; typing hides the rows whose name and hidden text lack the text;
// Down/F3 and Up move among the rows shown; Enter picks; Ctrl+Backspace
// shows every row again; "Отменить поиск" closes and says so; closing
// gives the box its grey look back.
#include "ui/DropSearch.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kv;

namespace {

void type(QLineEdit* e, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

int shown(QListWidget* g)
{
    int n = 0;
    for (int r = 0; r < g->count(); ++r)
        n += g->item(r)->isHidden() ? 0 : 1;
    return n;
}

}  // namespace

TEST(DropSearch, TypingNarrowsMovesAndPicks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* choice = new QComboBox(&window);
    auto* box = new QLineEdit(&window);
    box->setObjectName(QStringLiteral("Search"));
    auto* other = new QLineEdit(&window);
    layout->addWidget(choice);
    layout->addWidget(box);
    layout->addWidget(other);
    layout->addStretch(1);
    int loads = 0;
    auto* search = new ui::TDropSearch(box, choice, [&loads] {
        ++loads;
        return QList<ui::TDropSearch::Row>{{QStringLiteral("ООО Альфа"), QStringLiteral("+7 495 111 7701000001")},
                                           {QStringLiteral("ИП Бета"), QStringLiteral("+7 495 222")},
                                           {QStringLiteral("АО Гамма"), QStringLiteral("7701000002")}};
    });
    layout->addWidget(search->NextSearch);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QSignalSpy picked(search, &ui::TDropSearch::picked);
    QSignalSpy cancelled(search, &ui::TDropSearch::cancelled);

    EXPECT_EQ(box->placeholderText(), u" Найти");
    EXPECT_FALSE(search->isOpen());
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(search->isOpen());
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(search->NextSearch->isVisible());
    EXPECT_GE(search->Panel->y(), choice->geometry().bottom()) << "the list drops under its choice box";

    type(box, QStringLiteral("77010"));  // in the hidden texts only
    EXPECT_EQ(shown(search->Grid), 2);
    EXPECT_EQ(search->Grid->currentItem()->text(), u"ООО Альфа");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(search->Grid->currentItem()->text(), u"АО Гамма");
    QTest::keyClick(box, Qt::Key_F3);  // nothing further down
    EXPECT_EQ(search->Grid->currentItem()->text(), u"АО Гамма");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(search->Grid->currentItem()->text(), u"ООО Альфа");
    QTest::keyClick(box, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(shown(search->Grid), 3);
    type(box, QStringLiteral("бета"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toString(), u"ИП Бета");
    EXPECT_FALSE(search->isOpen());
    EXPECT_FALSE(search->NextSearch->isVisible());
    EXPECT_TRUE(box->text().isEmpty());

    // A text no row holds: Enter picks nothing.
    other->setFocus();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(search->isOpen());
    EXPECT_EQ(loads, 2) << "the rows are read anew at each opening";
    type(box, QStringLiteral("зет"));
    EXPECT_EQ(shown(search->Grid), 0);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(picked.count(), 1);

    other->setFocus();
    box->setFocus();
    QApplication::processEvents();
    search->NoSearchBtn->clicked();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(search->isOpen());
}
