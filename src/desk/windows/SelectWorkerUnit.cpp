#include "desk/windows/SelectWorkerUnit.h"

#include "documents/WorkerEnvelope.h"
#include "documents/PDUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ReferenceCaches.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSelectWorkerForm::TSelectWorkerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор исполнителя"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);
    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        f->addRow(QStringLiteral("Организация:"), Firm);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));
    WorkerSheet = new QWidget;
    Pager->addTab(WorkerSheet, QStringLiteral("Исполнитель >"));
    // A picker shows the performers alone.
    Pager->setTabVisible(0, false);
    Pager->setCurrentWidget(WorkerSheet);
    auto* v = new QVBoxLayout(WorkerSheet);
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
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    PrintOutBtn->hide();
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SelectBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    connect(WorkerSearch, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, [this] { SearchNext(); });
    connect(WorkerGrid, &QTableWidget::cellDoubleClicked, this, [this] { ui::RunGuarded([this] { SelectBtnClick(); }); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { SelectBtnClick(); }); });
    connect(PrintOutBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // A firm chosen: on to "Сформировать".
    connect(Firm, &QComboBox::activated, this, [this] { SelectBtn->setFocus(); });
    ui::SetDesignedSize(this, {380, 460});
}

TSelectWorkerForm* TSelectWorkerForm::OpenEnvelope(TChildWindowHost& host, QAction* command)
{
    const QString caption = QStringLiteral("Конверт исполнителю");
    return OpenChildWindow<TSelectWorkerForm>(host, {.name = QStringLiteral("SelectWorkerForm"), .single = true, .command = command, .buttonCaption = caption},
                                              {.prepare =
                                                   [caption](TSelectWorkerForm& w) {
                                                       w.DocType = 5;
                                                       w.setWindowTitle(caption);
                                                       w.Pager->setTabVisible(0, true);
                                                       w.Pager->setCurrentWidget(w.FirmSheet);
                                                       w.SelectBtn->setText(QStringLiteral("Сформировать"));
                                                       w.PrintOutBtn->show();
                                                   },
                                               .load =
                                                   [](TSelectWorkerForm& w) {
                                                       w.LoadFirms();
                                                       w.LoadData();
                                                   }});
}

void TSelectWorkerForm::LoadFirms()
{
    ReferenceCaches& caches = ctx().caches();
    if (caches.Firms.firms.isEmpty() && !caches.Firms.loaded)
        LoadFirmList(ctx().db(), ctx().session(), false, caches);
    const OwnFirms& firms = caches.Firms;
    Firm->clear();
    for (const OwnFirms::Firm& f : firms.firms)
        Firm->addItem(f.name, f.id);
    int at = firms.CurrentFirmID != 0 ? Firm->findText(firms.CurrentFirm) : -1;
    if (at < 0)
        at = Firm->findText(firms.DefaultFirm);
    Firm->setCurrentIndex(at < 0 ? 0 : at);
}

bool TSelectWorkerForm::OKBtnClick(bool print)
{
    const int r = WorkerGrid->currentRow();
    if (DocType != 5 || r < 0 || r >= m_rows.size() || WorkerGrid->isRowHidden(r))
        return false;
    bool made = false;
    ui::RunGuarded([&] {
        if (!ctx().rights().ACCESS_DOC_ENVELOPE) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        const int firm = Firm->currentData().toInt();
        if (firm <= 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        ctx().CheckConnection();
        try {
            WorkerEnvelope(ctx(), firm, m_rows[r].id, print);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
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
    if (DocType == 5) {
        OKBtnClick(false);
        return;
    }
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
