/*
 * Turns typed keywords into conditions that narrow the orders journal. Typing fills the suggestion
 * list; a chosen suggestion becomes a chip holding its condition, and ApplyFlowSearch joins the
 * conditions of the chips and passes the result to the Apply callback. The list widget and
 * m_suggestions run in parallel, row for row, so they are cleared and filled together.
 * AddFlowSearch by itself changes no journal: ApplyFlowSearch has to follow it. Removing a chip
 * applies the rest at once, while closing the bar drops the chips without calling Apply.
 */
#include "journal/windows/FlowSearch.h"

#include "journal/JournalSearches.h"
#include "shell/AppContext.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/RibbonIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TFlowSearchBar::TFlowSearchBar(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SelectionToolPanel"));
    // As tall as its rows: the journal's grid takes the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    auto* bar = new QHBoxLayout;
    Keyword = new QLineEdit(this);
    Keyword->setObjectName(QStringLiteral("Keyword"));
    Keyword->setPlaceholderText(QStringLiteral("Что Вы ищете?"));
    Keyword->setClearButtonEnabled(true);
    CloseSearchBtn = new QLabel(QStringLiteral("<a href=\"#\">x</a>"), this);
    CloseSearchBtn->setObjectName(QStringLiteral("CloseSearchBtn"));
    CloseSearchBtn->setToolTip(QStringLiteral("Закрыть выборку"));
    SearchImage = new QLabel(this);
    SearchImage->setObjectName(QStringLiteral("SearchImage"));
    const int side = fontMetrics().height();
    SearchImage->setPixmap(ui::IconPixmap(QStringLiteral("search"), ui::IconColor(QStringLiteral("search")), side));
    bar->addWidget(SearchImage);
    bar->addWidget(Keyword, 1);
    bar->addWidget(CloseSearchBtn);
    column->addLayout(bar);
    SearchResult = new QListWidget(this);
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    SearchResult->hide();
    column->addWidget(SearchResult);
    FlowSelection = new QWidget(this);
    FlowSelection->setObjectName(QStringLiteral("FlowSelection"));
    m_flow = new QHBoxLayout(FlowSelection);
    m_flow->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the layout and pushes the chips to the left;
    // AddFlowSearch counts on it being there.
    m_flow->addStretch(1);
    FlowSelection->hide();
    column->addWidget(FlowSelection);
    // textEdited fires for the user's typing and not for changes made by code, so the
    // Keyword->clear() in SearchResultClick starts no new search.
    connect(Keyword, &QLineEdit::textEdited, this, [this](const QString& t) { ui::RunGuarded([&] { KeywordChanged(t); }); });
    connect(Keyword, &QLineEdit::returnPressed, this, ui::Guard([this] { KeywordEnter(); }));
    connect(SearchResult, &QListWidget::itemActivated, this,
            ui::Guard([this](QListWidgetItem* item) { SearchResultClick(SearchResult->row(item)); }));
    connect(SearchResult, &QListWidget::itemClicked, this,
            ui::Guard([this](QListWidgetItem* item) { SearchResultClick(SearchResult->row(item)); }));
    connect(CloseSearchBtn, &QLabel::linkActivated, this, ui::Guard([this] { CloseFlowSearch(); }));
    // An explicit hide keeps the bar from appearing together with its parent; it waits for Open().
    hide();
}

void TFlowSearchBar::Open()
{
    show();
    Keyword->setFocus();
}

void TFlowSearchBar::KeywordChanged(const QString& text)
{
    // A shorter text leaves the list and m_suggestions as they were.
    if (text.size() < 2)
        return;
    m_ctx.CheckConnection();
    SearchResult->clear();
    m_suggestions.clear();
    // The clients of the user's scope only (the session's text of IDs).
    QString scope = m_ctx.session().UserCond.trimmed();
    // The session's text may begin with a joining "and", which cannot start a condition of its
    // own: " and X" becomes "X".
    if (scope.startsWith(QStringLiteral("and"), Qt::CaseInsensitive))
        scope = scope.mid(3).trimmed();
    const SqlCondition clients = scope.isEmpty() ? SqlCondition() : SqlCondition::text(scope);
    for (const KeywordSuggestion& s : KeywordSuggestions(m_ctx.db(), m_ctx.session(), text, clients, {})) {
        SearchResult->addItem(s.title);
        m_suggestions << s.condition;
    }
    SearchResult->setVisible(!m_suggestions.isEmpty());
    if (!m_suggestions.isEmpty()) {
        // Every suggestion shown, in rows as tall as the program's font needs.
        SearchResult->setCurrentRow(0);
        const int rows = int(m_suggestions.size());
        // Five rows of 18 pixels with a frame of 1 give 5 * 18 + 2 * 1 + 2 = 94 pixels.
        SearchResult->setFixedHeight(rows * SearchResult->sizeHintForRow(0) + 2 * SearchResult->frameWidth() + 2);
    }
}

void TFlowSearchBar::KeywordEnter()
{
    // Enter takes the highlighted suggestion; with none it says why.
    if (SearchResult->isVisible() && SearchResult->currentRow() >= 0) {
        SearchResultClick(SearchResult->currentRow());
        return;
    }
    const QString text = Keyword->text();
    if (text.trimmed().isEmpty())
        return;
    if (text.size() < 2) {
        ShowInformation(QStringLiteral("Результат поиска"), QStringLiteral("Введите <b>не менее двух символов</b>."));
        return;
    }
    // Searches again with the text as it stands. If something is found, the list opens with its
    // first row highlighted, and the next Enter takes that row.
    KeywordChanged(text);
    if (m_suggestions.isEmpty())
        ShowInformation(QStringLiteral("Результат поиска"), QStringLiteral("<b>Не найдено</b> соответствий."));
}

void TFlowSearchBar::SearchResultClick(int row)
{
    if (row < 0 || row >= m_suggestions.size())
        return;
    AddFlowSearch(SearchResult->item(row)->text(), m_suggestions[row]);
    SearchResult->hide();
    Keyword->clear();
    ui::RunGuarded([this] { ApplyFlowSearch(); });
}

void TFlowSearchBar::AddFlowSearch(const QString& t, const SqlCondition& c)
{
    if (t.isEmpty())
        return;
    auto* chip = new QToolButton(FlowSelection);
    chip->setObjectName(QStringLiteral("FlowObj%1").arg(m_chips.size() + 1));
    chip->setText(t + QStringLiteral("  ✕"));
    chip->setToolTip(QStringLiteral("Убрать условие"));
    chip->setAutoRaise(true);
    // Inserts just before the stretch: with two chips the layout counts 3 items, so the new chip
    // goes to index 2, after both.
    m_flow->insertWidget(m_flow->count() - 1, chip);
    m_chips.append({chip, c});
    connect(chip, &QToolButton::clicked, this, [this, chip] {
        // The chip is looked up by its widget, because positions shift when earlier chips are
        // removed.
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            if (m_chips[i].widget == chip) {
                m_chips.removeAt(i);
                break;
            }
        }
        // The button is still inside its own clicked signal here, so its deletion waits for the
        // event loop.
        chip->deleteLater();
        ui::RunGuarded([this] { ApplyFlowSearch(); });
    });
    FlowSelection->show();
}

void TFlowSearchBar::ApplyFlowSearch()
{
    QList<SqlCondition> conditions;
    for (const FlowChip& c : m_chips)
        conditions << c.condition;
    const SqlCondition any = ChipsCondition(conditions);
    if (any.isEmpty()) {
        FlowSelection->hide();
        hide();
    }
    // Runs for an empty condition too: that is how the journal learns that the last chip has gone.
    if (Apply)
        Apply(any);
}

void TFlowSearchBar::CloseFlowSearch()
{
    SearchResult->hide();
    hide();
    for (const FlowChip& c : m_chips)
        c.widget->deleteLater();
    // The widgets are deleted later, but the list is emptied now, so a following ApplyFlowSearch
    // sees no chips.
    m_chips.clear();
    FlowSelection->hide();
}

}  // namespace kv
