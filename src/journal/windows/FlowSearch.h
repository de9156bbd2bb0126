// The journal's search bar: the keyword field with its suggestions, and the
// chips (TFlowCond) each of which carries one condition; the journal shows
// the orders of any chip.
//
//   bar->Apply = [journal](const SqlCondition& any) { ... };  // empty: no chip left
//   bar->AddFlowSearch("Клиент — Вега", condition);
//   bar->ApplyFlowSearch();
#pragma once

#include "platform/db/SqlCondition.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QHBoxLayout;

namespace kv {

class AppContext;

class TFlowSearchBar : public QWidget {
    Q_OBJECT

public:
    TFlowSearchBar(AppContext& ctx, QWidget* parent);

    // Receives the chips' condition (empty when no chip is left).
    std::function<void(const SqlCondition&)> Apply;

    QLabel* SearchImage = nullptr;  // the magnifier
    QLineEdit* Keyword = nullptr;
    QLabel* CloseSearchBtn = nullptr;
    QListWidget* SearchResult = nullptr;
    QWidget* FlowSelection = nullptr;

    // A chip titled t with condition c; nothing for an empty title.
    void AddFlowSearch(const QString& t, const SqlCondition& c);
    // Hands the chips' condition over; with no chip left the bar hides.
    void ApplyFlowSearch();
    // Hides the bar and drops the chips, leaving the journal as it is.
    void CloseFlowSearch();
    // Shows the bar with the focus in the keyword field.
    void Open();
    // The keyword changed: refills the suggestions.
    void KeywordChanged(const QString& text);
    // Enter in the keyword field: the highlighted suggestion is taken; a
    // text that matches nothing is told so.
    void KeywordEnter();
    // A suggestion chosen: its chip is added and applied.
    void SearchResultClick(int row);
    int ChipCount() const { return int(m_chips.size()); }
    QWidget* Chip(int i) const { return m_chips[i].widget; }

private:
    struct FlowChip {
        QWidget* widget;
        SqlCondition condition;
    };
    AppContext& m_ctx;
    QHBoxLayout* m_flow = nullptr;
    QList<FlowChip> m_chips;
    QList<SqlCondition> m_suggestions;
};

}  // namespace kv
