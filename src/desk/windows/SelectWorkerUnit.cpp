#include "desk/windows/SelectWorkerUnit.h"

#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSelectWorkerForm::TSelectWorkerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор исполнителя"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Выберите исполнителя:"), this));
    auto* search = new QHBoxLayout;
    WorkerSearch = new QLineEdit(this);
    WorkerSearch->setObjectName(QStringLiteral("WorkerSearch"));
    WorkerSearch->setPlaceholderText(QStringLiteral("Найти по ИНН или наименованию"));
    WorkerSearch->setMaxLength(255);
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    search->addWidget(WorkerSearch, 1);
    search->addWidget(NextSearch);
    v->addLayout(search);
    WorkerGrid = new QTableWidget(this);
    WorkerGrid->setObjectName(QStringLiteral("WorkerGrid"));
    WorkerGrid->setColumnCount(1);
    WorkerGrid->setHorizontalHeaderLabels({QStringLiteral("Исполнитель")});
    WorkerGrid->horizontalHeader()->setStretchLastSection(true);
    WorkerGrid->verticalHeader()->hide();
    WorkerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WorkerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    WorkerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(WorkerGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    connect(WorkerSearch, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, [this] { SearchNext(); });
    connect(WorkerGrid, &QTableWidget::cellDoubleClicked, this, [this] { ui::RunGuarded([this] { SelectBtnClick(); }); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { SelectBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    ui::SetDesignedSize(this, {380, 460});
}

TSelectWorkerForm* TSelectWorkerForm::Open(TChildWindowHost& host, const QString& baseName,
                                           std::function<void(const QString&)> deliver)
{
    return OpenChildWindow<TSelectWorkerForm>(host, {.name = baseName},
                                              {.prepare = [&](TSelectWorkerForm& w) { w.m_deliver = deliver; },
                                               .load =
                                                   [](TSelectWorkerForm& w) {
                                                       w.LoadData();
                                                       w.WorkerSearch->setFocus();
                                                   }});
}

void TSelectWorkerForm::LoadData()
{
    m_rows = ActivePerformers(ctx());
    WorkerGrid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* item = new QTableWidgetItem(m_rows[r].name);
        item->setToolTip(m_rows[r].inn);
        WorkerGrid->setItem(r, 0, item);
    }
    if (!m_rows.isEmpty())
        WorkerGrid->setCurrentCell(0, 0);
}

void TSelectWorkerForm::Search()
{
    const QString text = WorkerSearch->text().trimmed();
    int first = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool shown = text.isEmpty() || m_rows[r].matches(text);
        WorkerGrid->setRowHidden(r, !shown);
        if (shown && first < 0)
            first = r;
    }
    if (first >= 0)
        WorkerGrid->setCurrentCell(first, 0);
}

void TSelectWorkerForm::SearchNext()
{
    const QString text = WorkerSearch->text().trimmed();
    if (text.isEmpty())
        return;
    for (int r = WorkerGrid->currentRow() + 1; r < m_rows.size(); ++r)
        if (m_rows[r].matches(text)) {
            WorkerGrid->setCurrentCell(r, 0);
            WorkerGrid->scrollToItem(WorkerGrid->item(r, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TSelectWorkerForm::SelectBtnClick()
{
    const int r = WorkerGrid->currentRow();
    if (r < 0 || r >= m_rows.size() || WorkerGrid->isRowHidden(r))
        return;
    const QString name = m_rows[r].name;
    auto deliver = m_deliver;
    CloseWindow();
    if (deliver)
        deliver(name);
}

void TSelectWorkerForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        SearchNext();
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (WorkerSearch->hasFocus()) {
            SearchNext();
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
