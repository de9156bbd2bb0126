/*
 * Loads a column set into an editable list of rows, edits it and stores it back, and separately
 * checks the title search. Row r stands for position r + 1, so row 32 is position 33. MoveRow and
 * Toggle work on the rows, and the set is compared after StoreColumnList, whose result tells
 * whether the rows were accepted.
 */
#include "shell/ColumnList.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <array>

using namespace kv;

namespace {

// A column set of the journal's shape: positions 1..77, index 0 unused.
struct ColumnSetStandIn {
    std::array<int, 78> ColType{};
    std::array<bool, 78> ColShow{};
    std::array<int, 78> ColSize{};

    ColumnSetStandIn()
    {
        for (int p = 1; p <= 77; ++p) {
            // Kind and width both derive from the starting position, so a moved row stays
            // recognisable: kind 33 must arrive with width 330.
            ColType[std::size_t(p)] = p;
            ColShow[std::size_t(p)] = p <= 11;
            ColSize[std::size_t(p)] = 10 * p;
        }
    }
    friend bool operator==(const ColumnSetStandIn&, const ColumnSetStandIn&) = default;
};

}  // namespace

TEST(ColumnList, RoundTripThroughTheSet)
{
    ColumnSetStandIn set;
    ColumnList list;
    list.LoadColumnList(set);
    ASSERT_EQ(list.rows.size(), 77);
    EXPECT_EQ(list.rows[32], (ColumnListRow{33, false, 330}));
    ColumnSetStandIn copy;
    // Makes the copy differ from the set beforehand; otherwise the comparison below would pass
    // even if the store wrote nothing.
    copy.ColShow[1] = false;
    ASSERT_TRUE(list.StoreColumnList(copy));
    EXPECT_EQ(copy, set);
}

TEST(ColumnList, WholeRowsMoveAndBoxesKeepTheirPlace)
{
    ColumnSetStandIn set;
    ColumnList list;
    list.LoadColumnList(set);
    // "Сумма" (kind 33) dragged to the first position, shown.
    list.MoveRow(32, 0);
    list.Toggle(0);
    // The number column hidden: it keeps its place and width.
    list.Toggle(1);
    ASSERT_TRUE(list.StoreColumnList(set));
    EXPECT_EQ(set.ColType[1], 33);
    EXPECT_TRUE(set.ColShow[1]);
    EXPECT_EQ(set.ColSize[1], 330);
    // The 32 rows ahead of the moved one slide down by one: kind 1 lands at position 2 and kind 32
    // at 33, while position 34 is untouched.
    for (int p = 2; p <= 33; ++p)
        EXPECT_EQ(set.ColType[std::size_t(p)], p - 1) << p;
    EXPECT_FALSE(set.ColShow[2]);
    EXPECT_EQ(set.ColSize[2], 10);
    EXPECT_EQ(set.ColType[34], 34);

    // Ticked again, it is back where it was.
    list.LoadColumnList(set);
    list.Toggle(1);
    ASSERT_TRUE(list.StoreColumnList(set));
    EXPECT_EQ(set.ColType[2], 1);
    EXPECT_TRUE(set.ColShow[2]);

    // Moves outside the list change nothing.
    const QList<ColumnListRow> before = list.rows;
    list.MoveRow(-1, 3);
    list.MoveRow(3, 77);
    list.Toggle(77);
    EXPECT_EQ(list.rows, before);
}

TEST(ColumnList, ARowListThatIsNoArrangementLeavesTheSet)
{
    const ColumnSetStandIn standard;
    ColumnList full;
    full.LoadColumnList(standard);
    ColumnList twice = full;
    // Row 5 held kind 6, so 7 now occurs twice and 6 is missing, although the count is still 77.
    twice.rows[5].kind = 7;
    ColumnList outside = full;
    outside.rows[0].kind = 78;
    ColumnList shorter = full;
    shorter.rows.removeLast();
    for (const ColumnList& list : {ColumnList{}, twice, outside, shorter}) {
        ColumnSetStandIn set;
        EXPECT_FALSE(list.StoreColumnList(set)) << list.rows.size();
        EXPECT_EQ(set, standard);
    }
    EXPECT_TRUE(full.IsPermutation());
    EXPECT_FALSE(twice.IsPermutation());
}

TEST(ColumnList, TheSearchKeepsTitlesHoldingTheText)
{
    const QStringList titles = {"№", "Тел. клиента", "Клиент", "Сумма", "Тел. водителя"};
    struct Case {
        QString text;
        QList<bool> kept;
    };
    // Blank text keeps every title. Otherwise case is ignored and the text may stand anywhere:
    // "КЛИЕНТ" also finds "Тел. клиента".
    const QList<Case> cases = {
        {"", {true, true, true, true, true}},
        {"   ", {true, true, true, true, true}},
        {"КЛИЕНТ", {false, true, true, false, false}},
        {"тел. ", {false, true, false, false, true}},
        {"сумма x", {false, false, false, false, false}},
        {"№", {true, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnSearchMatches(titles, c.text), c.kept) << c.text.toStdString();
}
