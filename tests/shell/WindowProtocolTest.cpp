/*
 * Checks how windows are numbered, named, placed and given results from dialogs, and how clicks on
 * the status bar are resolved. Window geometry goes through properties.ini in a temporary folder:
 * it is written, read back and then applied to a designed rectangle, and a window left at the
 * origin qualifies for centring. In the exchange store a window first claims its number, and the
 * reference it gets is needed for later access to its row. Releasing or claiming that number again
 * makes the older reference useless.
 */
#include "shell/ParamExchange.h"
#include "shell/WindowProtocol.h"
#include "support/TempDir.h"

#include "platform/ini/IniFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;

TEST(WindowNumbers, SmallestFreeNumberFromOne)
{
    struct Case {
        QList<int> open;
        int next;
    };
    // The order of the open numbers does not matter: in the last row 1, 2 and 3 are taken, so the
    // answer is 4 although 5 is open.
    const Case cases[] = {
        {{}, 1},
        {{1}, 2},           // only the journal: the next window is 2
        {{1, 3}, 2},        // a gap left by a closed window is reused first
        {{1, 2, 3}, 4},
        {{3, 1, 2, 5}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFreeWindowNumber(c.open), c.next) << c.open.size();
}

TEST(WindowNames, FirstFreeCounterOfTheBase)
{
    const QString base = "ClientEditForm";
    EXPECT_EQ(TypeFreeName(base, {}), "ClientEditForm1");
    EXPECT_EQ(TypeFreeName(base, {"ClientEditForm1"}), "ClientEditForm2");
    EXPECT_EQ(TypeFreeName(base, {"ClientEditForm2"}), "ClientEditForm1");
    // Names are compared whole: "CRMClientEditForm3" merely ends like the candidate, so the number
    // 3 is still free.
    EXPECT_EQ(TypeFreeName(base, {"ClientEditForm1", "ClientEditForm2", "CRMClientEditForm3"}), "ClientEditForm3");
    // Exact and case-sensitive.
    EXPECT_EQ(TypeFreeName(base, {"clienteditform1"}), "ClientEditForm1");
}

TEST(WindowGeometry, StoredAndReadPerWindowClass)
{
    test::TempDir dir;
    // No section: all 0.
    const TWindowProperties none = ReadWindowProperties(dir.path(), "TClientEditForm");
    EXPECT_EQ(none.Left, 0);
    EXPECT_EQ(none.Top, 0);
    EXPECT_EQ(none.Height, 0);
    EXPECT_EQ(none.Width, 0);

    // The values are Left, Top, Height, Width. Height comes before width here, the reverse of
    // QRect.
    ASSERT_TRUE(WriteWindowProperties(dir.path(), "TClientEditForm", {40, 30, 350, 500}));
    const TWindowProperties p = ReadWindowProperties(dir.path(), "TClientEditForm");
    EXPECT_EQ(p.Left, 40);
    EXPECT_EQ(p.Top, 30);
    EXPECT_EQ(p.Height, 350);
    EXPECT_EQ(p.Width, 500);
    // The file is also read directly, which fixes its layout: the window class is the section, the
    // property the key. The default of -1 would show up if the key were missing.
    const IniFile ini(dir.file("properties.ini"));
    EXPECT_EQ(ini.readInteger("TClientEditForm", "Height", -1), 350);

    // A negative Left or Top reads as 0.
    IniFile(dir.file("properties.ini")).writeInteger("TOther", "Left", -20);
    IniFile(dir.file("properties.ini")).writeInteger("TOther", "Top", -1);
    const TWindowProperties n = ReadWindowProperties(dir.path(), "TOther");
    EXPECT_EQ(n.Left, 0);
    EXPECT_EQ(n.Top, 0);
}

TEST(WindowGeometry, WriteFailureIsReportedNotThrown)
{
    test::TempDir dir;
    // A folder where the file should be: it cannot be written.
    QDir(dir.path()).mkdir("properties.ini");
    // Failure comes back as false, so a caller that ignores the result does not learn that the
    // position was lost.
    EXPECT_FALSE(WriteWindowProperties(dir.path(), "TClientEditForm", {1, 2, 3, 4}));
}

TEST(WindowGeometry, ZeroKeepsTheDesignedSize)
{
    const QRect designed(0, 0, 480, 320);
    // A zero height or width keeps the designed one, each on its own: {10, 20, 300, 0} changes
    // only the height, from 320 to 300.
    EXPECT_EQ(ApplyWindowProperties(designed, {10, 20, 0, 0}), QRect(10, 20, 480, 320));
    EXPECT_EQ(ApplyWindowProperties(designed, {10, 20, 300, 0}), QRect(10, 20, 480, 300));
    EXPECT_EQ(ApplyWindowProperties(designed, {10, 20, 300, 600}), QRect(10, 20, 600, 300));
    // Zero is not special for the position: the window moves from (50, 60) to (0, 0), which
    // NeedsCentring then recognises.
    EXPECT_EQ(ApplyWindowProperties(QRect(50, 60, 480, 320), {0, 0, 0, 0}), QRect(0, 0, 480, 320));
}

TEST(WindowGeometry, AWindowAtTheOriginIsCentred)
{
    // Both coordinates must be zero; a window touching just one edge stays where it is.
    EXPECT_TRUE(NeedsCentring(QRect(0, 0, 100, 100)));
    EXPECT_FALSE(NeedsCentring(QRect(0, 5, 100, 100)));
    EXPECT_FALSE(NeedsCentring(QRect(5, 0, 100, 100)));
    // Half of the spare room on each axis: (1000 - 400) / 2 = 300 and (600 - 300) / 2 = 150. An
    // odd remainder is rounded down.
    EXPECT_EQ(CentredPosition(QSize(1000, 600), QSize(400, 300)), QPoint(300, 150));
    EXPECT_EQ(CentredPosition(QSize(1001, 601), QSize(400, 300)), QPoint(300, 150));
    // Larger than the area: at its corner, never above or left of it.
    EXPECT_EQ(CentredPosition(QSize(300, 200), QSize(400, 300)), QPoint(0, 0));
}

TEST(StatusBar, ClickZonesByPosition)
{
    struct Case {
        int x;
        StatusZone zone;
    };
    // Both ends of a zone belong to it. The limits follow the running sum of the panel widths: 145
    // + 120 = 265, then 495, 695 and 845. The firm zone runs on to 3000, beyond the 1100 that the
    // panels add up to.
    const Case cases[] = {
        {0, StatusZone::None},       {264, StatusZone::None},     {265, StatusZone::Filter},
        {495, StatusZone::Filter},   {496, StatusZone::None},     {695, StatusZone::None},
        {696, StatusZone::PrintKind}, {845, StatusZone::PrintKind}, {846, StatusZone::Firm},
        {3000, StatusZone::Firm},    {3001, StatusZone::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusBarZone(c.x), c.zone) << c.x;
    int total = 0;
    for (int w : kStatusPanelWidths)
        total += w;
    // A changed width shifts the panels after it, so the limits in StatusBarZone and in the table
    // above have to move with it.
    EXPECT_EQ(total, 145 + 120 + 230 + 200 + 150 + 255);
}

TEST(StatusBar, ZoneHints)
{
    // The flag says whether a filter is active, which turns the hint from setting one into
    // cancelling it.
    EXPECT_EQ(StatusZoneHint(StatusZone::Filter, true), "Отменить фильтр (ESC)");
    EXPECT_EQ(StatusZoneHint(StatusZone::Filter, false), "Быстрый фильтр");
    EXPECT_EQ(StatusZoneHint(StatusZone::PrintKind, false), "Тип печатной заявки");
    EXPECT_EQ(StatusZoneHint(StatusZone::Firm, false), "Выбрать фирму");
    EXPECT_EQ(StatusZoneHint(StatusZone::None, false), "");
}

TEST(ParamExchange, ARowBelongsToTheWindowThatHoldsTheNumber)
{
    ParamExchangeStore store;
    const WindowRef a = store.Claim(2);
    EXPECT_TRUE(store.Holds(a));
    EXPECT_TRUE(store.Put(a, 6, "Новая группа"));
    EXPECT_EQ(store.Get(a, 6), "Новая группа");
    // Take hands the value over and empties the slot, while Get leaves it in place; the next Get
    // therefore finds nothing.
    EXPECT_EQ(store.Take(a, 6), "Новая группа");
    EXPECT_EQ(store.Get(a, 6), "");

    // Slots are 1 to 255.
    EXPECT_FALSE(store.Put(a, 0, "x"));
    EXPECT_FALSE(store.Put(a, 256, "x"));
    EXPECT_TRUE(store.Put(a, 255, "x"));

    // The window goes: its row is emptied.
    store.Release(2);
    EXPECT_FALSE(store.Holds(a));
    EXPECT_EQ(store.Get(a, 255), "");
}

TEST(ParamExchange, AResultForAClosedWindowNeverReachesItsSuccessor)
{
    ParamExchangeStore store;
    // A reference holds the window number and a serial. Numbers are reused, so only the serial
    // tells this window from the next one numbered 3.
    const WindowRef closed = store.Claim(3);
    store.Release(3);
    const WindowRef successor = store.Claim(3);
    EXPECT_EQ(successor.number, 3);
    EXPECT_NE(successor.serial, closed.serial);
    // The dialog of the closed window hands its result over.
    EXPECT_FALSE(store.Put(closed, 27, "Сайт"));
    // The refused value must not show up in the new window's row, nor be readable through the old
    // reference.
    EXPECT_EQ(store.Get(successor, 27), "");
    EXPECT_EQ(store.Get(closed, 27), "");
    // Even without the release in between, a new claim starts a new owner.
    const WindowRef again = store.Claim(3);
    // The later claim has replaced the successor too, so its reference is now as stale as the
    // closed one.
    EXPECT_FALSE(store.Put(successor, 27, "Сайт"));
    EXPECT_TRUE(store.Put(again, 27, "Сайт"));
    EXPECT_EQ(store.Get(again, 27), "Сайт");
}

TEST(ParamExchange, NullAndLargeNumbers)
{
    ParamExchangeStore store;
    // Number 0 is not a window: claiming it gives a null reference, and a default-made reference
    // cannot store anything.
    EXPECT_TRUE(store.Claim(0).isNull());
    EXPECT_FALSE(store.Put(WindowRef{}, 6, "x"));
    // More than 100 windows still have rows.
    const WindowRef big = store.Claim(150);
    EXPECT_TRUE(store.Put(big, 41, "Грузчики"));
    EXPECT_EQ(store.Get(big, 41), "Грузчики");
}
