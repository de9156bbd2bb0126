// The orders journal's columns: the 77 kinds of column it can show, their
// titles and descriptions, how each is drawn, and the signed-in user's column
// set (which kind stands at which position, whether it is shown, how wide).
//
// The column set is the user's own arrangement, kept with the user's
// settings; the journal builds its grid from it at every load and the
// settings page edits it:
//
//   JournalColumnSet set;
//   set.Load(ctx.settings());              // the standard set for a new user
//   const int pos = set.GetColumnIndex(33); // where "Сумма" stands
#pragma once

#include "journal/OrdersQuery.h"

#include <QString>

#include <array>

namespace kv {

class SettingsStore;

inline constexpr int kJournalKindCount = 77;

// The texts of the settings that some titles are made of.
struct ColumnTitleTexts {
    QString FirstTarif = QStringLiteral("Т");   // unit of the first special rate (kind 30)
    QString SecondTarif = QStringLiteral("М3");  // of the second (kind 31)
    QString ShowDocTitle1;                       // title of the first event-date column (74)
    QString ShowDocTitle2;                       // of the second (75)
};

// The header of a kind; "" for a code outside 1..77.
QString GetColumnTitle(int kind, const ColumnTitleTexts& texts = {});
// Its longer description; "" for 30, 31, 76, 77 and codes outside 1..77.
QString GetColumnHint(int kind);
// What its popup note shows; "—" for a kind without a note.
QString GetColumnNote(int kind, const ColumnTitleTexts& texts = {});

// Kinds written for every order even at a hidden position, so that their
// values are always there (the totals read them).
bool IsAlwaysFilledKind(int kind);
// Kinds drawn right-aligned (the others left-aligned).
bool IsRightAlignedKind(int kind);
// Kinds drawn in bold.
bool IsBoldKind(int kind);
// Kinds that write a longer form at a wide position.
bool HasWideForm(int kind);
// What a double click on a cell of the kind opens: 1 the order, 2 its
// payment page, 4 its notes. Without "Умное открытие окон" always 1.
int DoubleClickMode(int kind, bool cleverMode);
// The column group whose statement columns the kind reads; none for kinds
// that read only columns the statement always carries.
std::optional<OrdersColumnGroup> ColumnGroupOfKind(int kind);

// Width above which a position is wide, in pixels.
inline constexpr int kWideColumn = 90;
// The width of the kind in the standard set, in pixels of the smallest
// journal font (0: fitted to the contents). A position of that width shows
// the kind's default width at the journal's font.
int StandardColumnWidth(int kind);

class JournalColumnSet {
public:
    // The standard set.
    JournalColumnSet();

    // Per position 1..77 (index 0 unused): the kind shown there, whether it
    // is shown, its width in pixels (0 = fitted to the contents).
    std::array<int, kJournalKindCount + 1> ColType{};
    std::array<bool, kJournalKindCount + 1> ColShow{};
    std::array<int, kJournalKindCount + 1> ColSize{};

    // The standard set: the kinds in code order, eleven shown, the standard
    // widths (position 77 keeps its width).
    void SetDefaultUserSettings();
    // The user's set from the settings (ColType1.., ColShow1.., ColWidth1..):
    // an absent kind is the position's own number, an absent width 0 and a
    // stored 0 is 30. A set that shows nothing becomes the standard set, and
    // so does an arrangement that is not each kind exactly once. True when
    // the standard set was taken because nothing was shown.
    bool Load(SettingsStore& settings);
    // Writes what differs from what the load read (everything for a set
    // never loaded): a position this run did not change leaves a change
    // another run of the user stored meanwhile in place.
    void Save(SettingsStore& settings) const;
    // Stores one position's width (the user dragged a border).
    void SaveWidth(SettingsStore& settings, int position) const;

    // The first position showing the kind; 0 when none does.
    int GetColumnIndex(int kind) const;
    // Whether some position of the kind is shown; whether some position of
    // the kind (shown or not) is wider than kWideColumn.
    bool IsKindShown(int kind) const;
    bool IsKindWide(int kind) const;
    int ShownCount() const;
    // Each kind exactly once.
    bool IsPermutation() const;

    // The column groups the statement must carry: those with a shown kind,
    // the firm group also while rows are coloured by firm, and the insurance
    // only with the insurance service.
    OrdersColumnGroups VisibleGroups(bool colorByFirm, bool insuranceService) const;

private:
    // The stored values as the load read them (-1: none), by position; kept
    // up to date by the saves.
    mutable std::array<int, kJournalKindCount + 1> m_readType = unread();
    mutable std::array<int, kJournalKindCount + 1> m_readShow = unread();
    mutable std::array<int, kJournalKindCount + 1> m_readSize = unread();
    static std::array<int, kJournalKindCount + 1> unread()
    {
        std::array<int, kJournalKindCount + 1> a;
        a.fill(-1);
        return a;
    }
};

}  // namespace kv
