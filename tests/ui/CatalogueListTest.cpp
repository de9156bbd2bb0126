/*
 * Checks row search on plain text lists first, then the list window: caption, selection, searching
 * by keys, requests to edit, delete and close, and reloading. Window tests start from the same
 * five rows on a shown, active window, then send key events to the search field or the grid and
 * read the result back through the current id, the widgets' state and signal spies. Two search
 * modes appear: one moves the selection among visible rows, the other hides the rows that do not
 * match.
 */
#include "ui/CatalogueList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::ui;

namespace {

// Types text as key presses (QTest knows Latin keys only).
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // The key code is 0 and the character travels only in the event's text, so a widget reacts
        // to these events only if it reads that text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

QList<catalogue::Row> someRows()
{
    // Ids differ from row indexes: id 13, the one marked row, sits at row 2 and id 14 at row 3.
    return {{11, "Газель", false, {}, {}},       {12, "Бортовой 5т", false, {}, {}},
            {13, "Газель 'Next'", true, {}, {}},  {14, "Фура", false, {}, {}},
            {15, "Манипулятор", false, {}, {}}};
}

}  // namespace

class CatalogueListWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.List->setCaption(QStringLiteral("Типы транспорта в системе"));
        list.List->setRows(someRows());
        list.resize(500, 300);
        // isVisible() is true only once the window itself is shown, so the button checks depend on
        // this.
        list.show();
        // Focus changes reach only the active window.
        QApplication::setActiveWindow(&list);
    }
    TCatalogueList list;
};

TEST(CatalogueRows, FindRowIgnoresCaseFromAnyRow)
{
    const QStringList texts = {"Газель", "Бортовой", "газель 'Next'", "Фура"};
    struct Case {
        QString text;
        int from;
        int row;
    };
    // The search takes the first match at or after the start row and does not wrap: "ГАЗ" from row
    // 1 passes "Бортовой" and stops at row 2, while "газ" from row 3 finds nothing. A match may
    // sit inside the text ("ура" in "Фура"), and a start of -5 counts as the first row.
    const QList<Case> cases = {{"газ", 0, 0}, {"ГАЗ", 1, 2}, {"газ", 3, -1}, {"ура", 0, 3}, {"", 0, -1},
                               {"'n", 0, 2},  {"ж", 0, -1},  {"Б", -5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(catalogue::FindRow(texts, c.text, c.from), c.row) << c.text.toStdString() << " " << c.from;
}

TEST_F(CatalogueListWidget, CaptionCountAndTheMarkedRows)
{
    EXPECT_EQ(list.List->GridLabel->text(), "Типы транспорта в системе (5):");
    EXPECT_EQ(list.currentId(), 11);
    EXPECT_TRUE(list.List->Grid->item(2, 1)->font().bold());
    EXPECT_FALSE(list.List->Grid->item(0, 1)->font().bold());
    EXPECT_TRUE(list.List->Grid->isColumnHidden(0));
    list.List->setCaption(QStringLiteral("Виды документов в системе"), false);
    EXPECT_EQ(list.List->GridLabel->text(), "Виды документов в системе:");
}

TEST_F(CatalogueListWidget, SearchSelectsAsTypedAndFindsTheNext)
{
    list.List->SearchEdit->setFocus();
    // "газ" fits rows 0 and 2, so typing rests on id 11 and F3 goes on to id 13.
    typeText(list.List->SearchEdit, QStringLiteral("газ"));
    EXPECT_EQ(list.currentId(), 11);
    EXPECT_TRUE(list.List->NextSearch->isVisible());
    QTest::keyClick(list.List->SearchEdit, Qt::Key_F3);
    EXPECT_EQ(list.currentId(), 13);
    // No further match: the selection stays.
    QTest::keyClick(list.List->SearchEdit, Qt::Key_Down);
    EXPECT_EQ(list.currentId(), 13);
    QTest::keyClick(list.List->SearchEdit, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(list.List->SearchEdit->text().isEmpty());

    // Typing in the grid searches too; leaving the search field empties it.
    list.List->Grid->setFocus();
    EXPECT_FALSE(list.List->NextSearch->isVisible());
    // Characters typed into the grid end up in the search field, and Backspace sent to the grid
    // takes the last one off.
    typeText(list.List->Grid, QStringLiteral("фу"));
    EXPECT_EQ(list.List->SearchEdit->text(), "фу");
    EXPECT_EQ(list.currentId(), 14);
    QTest::keyClick(list.List->Grid, Qt::Key_Backspace);
    EXPECT_EQ(list.List->SearchEdit->text(), "ф");
}

TEST_F(CatalogueListWidget, KeysAskForEditDeleteAndClose)
{
    QSignalSpy edits(&list, &TCatalogueList::editRequested);
    QSignalSpy deletes(&list, &TCatalogueList::deleteRequested);
    QSignalSpy closes(&list, &TCatalogueList::closeRequested);
    list.List->selectId(14);
    list.List->Grid->setFocus();
    QTest::keyClick(list.List->Grid, Qt::Key_F2);
    QTest::keyClick(list.List->Grid, Qt::Key_Delete);
    QTest::keyClick(list.List->Grid, Qt::Key_Escape);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][0].toInt(), 14);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0][0].toInt(), 14);
    EXPECT_EQ(closes.size(), 1);

    // Without the right to delete, the button is hidden and Del does nothing.
    list.setDeleteAllowed(false);
    EXPECT_FALSE(list.DeleteBtn->isVisible());
    QTest::keyClick(list.List->Grid, Qt::Key_Delete);
    // Called directly, past both button and key: the method itself must hold back the signal, so
    // the count stays at 1.
    list.RequestDelete();
    EXPECT_EQ(deletes.size(), 1);

    // Without rows nothing is asked for.
    list.List->setRows({});
    list.RequestEdit();
    EXPECT_EQ(edits.size(), 1);
    EXPECT_EQ(list.List->GridLabel->text(), "Типы транспорта в системе (0):");
}

TEST_F(CatalogueListWidget, ANewListKeepsTheSelectedRow)
{
    list.List->selectId(14);
    QList<catalogue::Row> rows = someRows();
    // This moves id 14 from row 3 to row 4, so a selection kept by row index would land on id 13.
    rows.prepend({10, "Автовоз", false, {}, {}});
    list.List->setRows(rows);
    EXPECT_EQ(list.currentId(), 14);
    rows.removeAt(4);  // Фура is gone: the first row is selected
    list.List->setRows(rows);
    EXPECT_EQ(list.currentId(), 10);
}

// The hiding search of the client lists: what does not match goes out of
// sight, the text stays when the field is left, marks are not searched and
// the further search text is.
TEST_F(CatalogueListWidget, TheHidingSearchHidesAndKeepsItsText)
{
    TSearchGrid* grid = list.List;
    grid->setHidingSearch(true);
    grid->setHtmlText(true);
    grid->setRows({{1, "Ромашка <b>Холдинг</b>", false, {}, {}, "+7 495 100 7701234567"},
                   {2, "Василек", false, {}, {}, "8 900 222 7702000000/770201001"},
                   {3, "Лютик 100%", false, {}, {}, ""},
                   {4, "Бобы &amp; Ко", false, {}, {}, ""}});
    // Reads ids by grid row, which works because ids() keeps one entry for each row, hidden ones
    // too.
    auto shown = [grid] {
        QList<int> ids;
        for (int r = 0; r < grid->Grid->rowCount(); ++r)
            if (!grid->Grid->isRowHidden(r))
                ids << grid->ids()[r];
        return ids;
    };
    grid->SearchEdit->setFocus();
    grid->SearchEdit->setText(QStringLiteral("холд"));
    EXPECT_EQ(shown(), QList<int>{1});
    EXPECT_EQ(grid->currentId(), 1);
    EXPECT_EQ(grid->currentPlainText(), "Ромашка Холдинг");
    EXPECT_TRUE(grid->NoSearchBtn->isVisible());
    grid->SearchEdit->setText(QStringLiteral("7702"));
    EXPECT_EQ(shown(), QList<int>{2});
    grid->SearchEdit->setText(QStringLiteral("<b>"));  // the marks are no text
    EXPECT_TRUE(shown().isEmpty());                     // nothing matches: nothing shown
    EXPECT_EQ(grid->currentId(), 2);                    // and the selection stays
    EXPECT_TRUE(grid->NoSearchBtn->isVisible());
    // The row stores the ampersand as an HTML entity, yet the search works on the decoded text, so
    // a plain "& К" matches.
    grid->SearchEdit->setText(QStringLiteral("& К"));
    EXPECT_EQ(shown(), QList<int>{4});
    // Leaving the field keeps the search; a reload keeps it too.
    grid->Grid->setFocus();
    EXPECT_EQ(grid->SearchEdit->text(), "& К");
    grid->setRows({{4, "Бобы &amp; Ко", false, {}, {}, ""}, {5, "Кабачок", false, {}, {}, ""}});
    EXPECT_EQ(shown(), QList<int>{4});
    EXPECT_EQ(grid->ids(), (QList<int>{4, 5}));
    // Ctrl+Backspace brings every row back.
    QTest::keyClick(grid->Grid, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QList<int>{4, 5}));
    EXPECT_FALSE(grid->NoSearchBtn->isVisible());
    EXPECT_EQ(grid->shownRowCount(), 2);
}
