/*
 * Turns the user's integer settings into an options object and back into key and value pairs.
 * Reading starts from the field defaults and puts each stored number through one of three filters:
 * a range check, a test for exactly 1, or a test for anything but 0. An absent key comes back as
 * -1, which each filter treats as "use the default". Writing uses the same keys, so what is
 * written can be read back by the next sign-in.
 */
#include "shell/PersonalOptions.h"

#include "shell/SettingsStore.h"

namespace kv {

namespace {

// A group: the stored number when it names a box, else the fallback.
int choice(int stored, int first, int last, int fallback)
{
    // With the range 1 to 3 and fallback 2, a stored 3 stays 3, while 7 gives 2.
    return stored >= first && stored <= last ? stored : fallback;
}

}  // namespace

// Not the same as a fresh object: the field defaults have grid lines on and thousands unseparated,
// this layout the reverse. Options it doesn't name, such as TitleLines, keep their current value.
void PersonalOptions::SetStandardLayout()
{
    GridFontSize = 2;
    BandsShow = 0;
    SortType = 2;
    OrderPriority = 1;
    ThousandSeparate = true;
    OrderPriorityDesc = false;
    HideHeaders = false;
    HideZeros = false;
    HideTime = false;
    HorizontalLines = false;
    VerticalLines = false;
}

PersonalOptions PersonalOptions::FromSettings(SettingsStore& s)
{
    // The background colour and the page size are assigned further down only when their key is
    // present, so they rely on these initial values.
    PersonalOptions o;
    auto read = [&s](const char* key) { return s.LoadParamRecordValue(QString::fromLatin1(key)); };
    // "Checked only for 1" and "checked for any value but 0" (absent keeps
    // the default).
    auto onlyOne = [&read](const char* key, bool absent) {
        // A stored 2 reads as false here but as true in notZero, so the choice of filter matters
        // for any number other than 0 and 1.
        const int v = read(key);
        return v == -1 ? absent : v == 1;
    };
    auto notZero = [&read](const char* key, bool absent) {
        const int v = read(key);
        return v == -1 ? absent : v != 0;
    };

    // The absent mark -1 lies outside each of these ranges, so choice needs no separate test for
    // it.
    o.GridFontSize = choice(read("GridFontSize"), 1, 3, 2);
    o.BandsShow = choice(read("BandsShow"), 0, 5, 0);
    o.SortType = choice(read("SortType"), 0, 2, 2);
    o.OrderPriority = choice(read("OrderPriority"), 1, 5, 1);
    o.OrderPriorityDesc = onlyOne("OrderPriorityDesc", false);
    o.HideHeaders = onlyOne("HideHeaders", false);
    o.HideZeros = onlyOne("HideZeros", false);
    o.ThousandSeparate = onlyOne("ThousandSeparate", false);
    o.HideTime = onlyOne("HideTime", false);
    o.TitleLines = notZero("TitleLines", true);
    o.HorizontalLines = notZero("HorizontalLines", true);
    o.VerticalLines = notZero("VerticalLines", true);
    o.QuickOrderCreate = notZero("QuickOrderCreate", true);
    o.QuickOrderDublicate = notZero("QuickOrderDublicate", true);
    o.QuickFilter = notZero("QuickFilter", true);
    o.QuickContragent = notZero("QuickContragent", true);
    o.QuickRefresh = notZero("QuickRefresh", true);
    o.CleverMode = notZero("CleverMode", true);
    o.FastMainMenu = notZero("FastMainMenu", false);
    o.AutoMaximized = notZero("AutoMaximized", false);
    o.PageView = notZero("PageView", false);
    o.ColorFields = onlyOne("ColorFields", true);
    o.MirrorView = onlyOne("MirrorView", true);
    o.ColorButtons = onlyOne("ColorButtons", true);
    const int scheme = read("ColorScheme");
    // Absent and out of range differ here: -1 gives the default scheme, while a stored 7 gives 0,
    // no box chosen. The accent below follows the same rule.
    o.ColorScheme = scheme == -1 ? kDefaultColorScheme : choice(scheme, 1, 3, 0);
    const int accent = read("Accent");
    o.Accent = accent == -1 ? kDefaultAccent : choice(accent, 1, kAccentCount, 0);
    if (const int background = read("BackgroundColor"); background != -1)
        o.BackgroundColor = TColor(background);
    // Any number is held, also one the menu has no button for.
    if (const int count = read("PageOrderCount"); count != -1)
        o.PageOrderCount = count;
    return o;
}

QList<QPair<QString, int>> PersonalOptions::ToSettings() const
{
    // Written as 1 or 0, a flag reads back the same through onlyOne and through notZero.
    auto b = [](bool v) { return v ? 1 : 0; };
    // The keys must match those in FromSettings letter for letter; a key changed on one side only
    // would read as absent and fall back to its default.
    return {
        {QStringLiteral("GridFontSize"), GridFontSize},
        {QStringLiteral("BandsShow"), BandsShow},
        {QStringLiteral("SortType"), SortType},
        {QStringLiteral("OrderPriority"), OrderPriority},
        {QStringLiteral("OrderPriorityDesc"), b(OrderPriorityDesc)},
        {QStringLiteral("HideHeaders"), b(HideHeaders)},
        {QStringLiteral("HideZeros"), b(HideZeros)},
        {QStringLiteral("ThousandSeparate"), b(ThousandSeparate)},
        {QStringLiteral("HideTime"), b(HideTime)},
        {QStringLiteral("TitleLines"), b(TitleLines)},
        {QStringLiteral("HorizontalLines"), b(HorizontalLines)},
        {QStringLiteral("VerticalLines"), b(VerticalLines)},
        {QStringLiteral("QuickOrderCreate"), b(QuickOrderCreate)},
        {QStringLiteral("QuickOrderDublicate"), b(QuickOrderDublicate)},
        {QStringLiteral("QuickFilter"), b(QuickFilter)},
        {QStringLiteral("QuickContragent"), b(QuickContragent)},
        {QStringLiteral("QuickRefresh"), b(QuickRefresh)},
        {QStringLiteral("CleverMode"), b(CleverMode)},
        {QStringLiteral("FastMainMenu"), b(FastMainMenu)},
        {QStringLiteral("AutoMaximized"), b(AutoMaximized)},
        {QStringLiteral("PageView"), b(PageView)},
        {QStringLiteral("ColorFields"), b(ColorFields)},
        {QStringLiteral("MirrorView"), b(MirrorView)},
        {QStringLiteral("ColorButtons"), b(ColorButtons)},
        {QStringLiteral("ColorScheme"), ColorScheme},
        {QStringLiteral("Accent"), Accent},
        {QStringLiteral("BackgroundColor"), int(BackgroundColor)},
        {QStringLiteral("PageOrderCount"), PageOrderCount},
    };
}

bool AnyJournalColumnShown(SettingsStore& settings)
{
    // Stops at the first column stored as 1; an absent key or another number counts as not shown.
    for (int n = 1; n <= kJournalColumnCount; ++n)
        if (settings.LoadParamRecordValue(QStringLiteral("ColShow%1").arg(n)) == 1)
            return true;
    return false;
}

}  // namespace kv
