// The signed-in user's own options: how the orders journal looks and sorts,
// the quick-access bar, the colours of the program. One integer per option in
// the user's settings rows (Настройки), read at sign-in and written at exit.
//
// A group of choices holds the number of its chosen box; 0 for the theme and
// the accent means that no box is chosen (a stored number outside the group).
#pragma once

#include "shell/ColorScheme.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class SettingsStore;

struct PersonalOptions {
    // The journal page.
    int GridFontSize = 2;       // 1 small, 2 normal, 3 large
    int BandsShow = 0;          // colour bands: 0 none, 1 rows, 2 dates, 3 author, 4 state, 5 firm
    int SortType = 2;           // 0 none, 1 alphabet, 2 quick filter
    int OrderPriority = 1;      // 1 number, 2 start, 3 end, 4 creation, 5 start grouped by client
    bool OrderPriorityDesc = false;
    bool HideHeaders = false;
    bool HideZeros = false;
    bool ThousandSeparate = false;
    bool HideTime = false;
    bool TitleLines = true;
    bool HorizontalLines = true;
    bool VerticalLines = true;
    // The interface page: the links of the quick-access bar.
    bool QuickOrderCreate = true;
    bool QuickOrderDublicate = true;
    bool QuickFilter = true;
    bool QuickContragent = true;
    bool QuickRefresh = true;
    // The journal page, "Удобное".
    bool CleverMode = true;
    bool FastMainMenu = false;
    bool AutoMaximized = false;
    bool PageView = false;      // paging of the journal (server only)
    // The interface page.
    bool ColorFields = true;
    bool MirrorView = true;
    bool ColorButtons = true;
    int ColorScheme = kDefaultColorScheme;  // 1 to 3; 0 none chosen
    int Accent = kDefaultAccent;            // 1 to 5; 0 none chosen
    TColor BackgroundColor = clWhite;
    // Orders per page of the journal; 0 = all.
    int PageOrderCount = 1000;

    friend bool operator==(const PersonalOptions&, const PersonalOptions&) = default;

    // The boxes of the standard journal layout: normal font, no colour
    // bands, sorting by the quick filter, by number ascending, thousands
    // separated, headers, kopecks and times shown, no grid lines.
    void SetStandardLayout();

    // Reads the options from the user's bulk-loaded settings (the "$LOAD$"
    // look-up has run), each absent or unknown value as its default.
    static PersonalOptions FromSettings(SettingsStore& settings);
    // The stored form: every key with its value, in the order they are read.
    QList<QPair<QString, int>> ToSettings() const;
};

// The page sizes of the journal's page-size menu.
inline constexpr int kPageOrderCounts[] = {0, 100, 500, 1000, 1500, 2000, 3000};

// Whether the user's bulk-loaded settings show at least one column of the
// orders journal (ColShow1 to ColShow77 = 1).
bool AnyJournalColumnShown(SettingsStore& settings);
inline constexpr int kJournalColumnCount = 77;

}  // namespace kv
