// The options the orders journal reads: the user's own (look, colouring,
// order, paging) and the company's (numbering, statuses, currency, the
// event-date columns...), with their values when nothing is stored.
#pragma once

#include "journal/JournalColumns.h"

#include <QString>

namespace kv {

class SettingsStore;
struct PersonalOptions;
struct SystemOptions;

namespace db {
class Database;
}

// How the rows are coloured (the user setting BandsShow).
enum class RowColoring { Off = 0, Rows = 1, Dates = 2, Creator = 3, Status = 4, Firm = 5 };

struct JournalSettings {
    // ---- The user's (Настройки) ----
    int GridFontSize = 2;                   // 1 small, 2 normal, 3 large
    RowColoring BandsShow = RowColoring::Off;
    int SortType = 2;                       // 0 none, 1 click to sort, 2 quick filter
    int OrderPriority = 1;                  // 1 number, 2 start, 3 end, 4 created, 5 start day by client
    bool OrderPriorityDesc = false;
    bool HideHeaders = false;
    bool HideZeros = false;                 // "Не показывать копейки" of the journal
    bool ThousandSeparate = false;
    bool HideTime = false;
    bool TitleLines = true;
    bool HorizontalLines = true;
    bool VerticalLines = true;
    bool CleverMode = true;
    bool PageView = false;
    int PageOrderCount = 1000;              // orders a page; 0 = all

    // ---- The company's (Константы) ----
    QString Currency;                       // money unit after sums, with its own leading blank
    bool UseOrderState = false;
    bool ManualOrderNumber = false;
    bool EnableOrderHideZeros = false;
    bool EnableOrderHideCurrency = false;
    bool InsuranceService = false;
    bool MultySelection = false;
    int FilterMode = 0;                     // 0 all orders, 1 active, 2 archive
    int SameMode = 1;                       // 0 off, 1 all, 2 active orders only
    int ShowDoc1 = 0;                       // document kind of the event-date columns; 0 none
    int ShowDoc2 = 0;
    ColumnTitleTexts titles;                // FirstTarif, SecondTarif, ShowDocTitle1/2

    // Reads both kinds. standardLayout: the user's column set was just
    // reset to the standard one, which resets the options of the standard
    // layout too. The titles of the event-date columns take the document
    // kind's name when none is stored. Database errors reach the caller.
    void Load(SettingsStore& settings, db::Database& db, bool standardLayout = false);
    // The same options as the run holds them now (the settings view edits
    // them there): the look, the sort, the paging and the system options;
    // the event-date columns stay as loaded.
    void Apply(const PersonalOptions& user, const SystemOptions& system);

private:
    void applyPersonal(const PersonalOptions& user);

public:

    // The paging bar exists only with the server.
    bool Paged(bool internetServer) const { return internetServer && PageView; }
};

}  // namespace kv
