/*
 * Fills a catalogue list with performers read from the store and runs the commands beside it.
 * Filter is the state the list depends on: ReadRows takes both the caption and the query condition
 * from it, and the filter window's answer replaces it through ApplyFilter. Wnd and Prm, set on
 * opening, tell which window waits for a performer, and NewBtnClick passes them on to the editor.
 * Deleting, filtering and changing the default mark each end in LoadData so that the grid shows
 * the stored state. An export handles events while it works, so m_exporting keeps the window from
 * closing until it ends.
 */
#include "performers/windows/WorkerManagerUnit.h"

#include "performers/PerformerExport.h"
#include "performers/windows/WorkerEditUnit.h"
#include "performers/windows/WorkerFilterUnit.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kListCaption = QStringLiteral("Исполнители в системе");
const QString kFilteredCaption = QStringLiteral("Отобранные исполнители");

}  // namespace

TWorkerManagerForm::TWorkerManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Исполнители")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Исполнители"));
    ui::TSearchGrid* list = Body->List;
    list->setCaption(kListCaption);
    list->setHidingSearch(true);
    ui::LimitToFormat(list->SearchEdit, 60);
    list->SearchEdit->setPlaceholderText(QStringLiteral("ИНН, тел."));

    // Each further command goes right after "Удалить": "Фильтр", then the
    // export.
    ExportBtn = Body->addButton(QStringLiteral("Экспорт в Excel"));
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    FilterBtn = Body->addButton(QStringLiteral("Фильтр"));
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setTextVisible(false);
    ExportProgress->hide();

    DefaultPanel = new QWidget(this);
    auto* panel = new QVBoxLayout(DefaultPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("Использовать<br>по умолчанию"), DefaultPanel), 0, Qt::AlignHCenter);
    auto* onOff = new QHBoxLayout;
    DefaultOnBtn = new QPushButton(QStringLiteral("Вкл."), DefaultPanel);
    DefaultOnBtn->setObjectName(QStringLiteral("DefaultOnBtn"));
    DefaultOffBtn = new QPushButton(QStringLiteral("Откл."), DefaultPanel);
    DefaultOffBtn->setObjectName(QStringLiteral("DefaultOffBtn"));
    for (QPushButton* b : {DefaultOnBtn, DefaultOffBtn}) {
        b->setAutoDefault(false);
        onOff->addWidget(b);
    }
    panel->addLayout(onOff);
    // The export's progress takes the place of its button; the panel sits
    // under the commands.
    QLayoutItem* column = Body->layout() ? Body->layout()->itemAt(1) : nullptr;
    // The commands are expected in a vertical box that is the body's second layout item; otherwise
    // both widgets stay children of the window without a place in its layout. The panel goes
    // before the column's last item: with 6 items, the progress bar included, it is inserted at
    // index 5 and the last one moves to 6.
    if (auto* commands = column ? qobject_cast<QVBoxLayout*>(column->layout()) : nullptr) {
        commands->insertWidget(commands->indexOf(ExportBtn) + 1, ExportProgress);
        commands->insertWidget(commands->count() - 1, DefaultPanel);
    }

    const Rights& r = ctx.rights();
    Body->setDeleteAllowed(r.ACCESS_EDITOR_WRK_DEL);
    ExportBtn->setVisible(r.ACCESS_EDITOR_WRK_XLS);
    DefaultPanel->setVisible(r.ACCESS_EDITOR_WRK_EDIT);

    connect(FilterBtn, &QPushButton::clicked, this, ui::Guard([this] { FilterBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    connect(DefaultOnBtn, &QPushButton::clicked, this, ui::Guard([this] { DefaultOnBtnClick(); }));
    connect(DefaultOffBtn, &QPushButton::clicked, this, ui::Guard([this] { DefaultOffBtnClick(); }));

    DependentWindows = {QStringLiteral("WorkerEditForm"), QStringLiteral("WorkerFilterForm")};
    HelpPage = QStringLiteral("ispolniteli.html");
    ui::SetDesignedSize(this, {460, 520});
    ui::KeepFrameAround(this);
}

TWorkerManagerForm* TWorkerManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Used both for a new window and for one brought back to the front. An empty wnd changes
    // nothing: a list opened with slot 16 and then called up from the ribbon keeps its window and
    // 16.
    auto report = [wnd, prm](TWorkerManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TWorkerManagerForm>(
        host, {.name = QStringLiteral("WorkerManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load =
             [](TWorkerManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

QList<catalogue::Row> TWorkerManagerForm::ReadRows()
{
    Body->List->setCaption(Filter.filtered() ? kFilteredCaption : kListCaption);
    QList<catalogue::Row> rows;
    for (const PerformerRow& p : m_store.List(Filter.WorkerFilter)) {
        catalogue::Row row{p.ID, p.Name, p.Default, {}, {}, {}};
        // The space keeps the two numbers apart, so that digits ending the phone and digits
        // starting the taxpayer number are not found as one run: a phone ending in 45 and a number
        // starting with 77 do not match 4577.
        row.find = p.Phone + u' ' + p.InnKpp;
        rows << row;
    }
    return rows;
}

void TWorkerManagerForm::ApplyFilter(const WorkerFilterSettings& settings)
{
    Filter = settings;
    LoadData();
}

void TWorkerManagerForm::NewBtnClick()
{
    // Only slots 16 and 32 are passed to the editor with their window; with another Prm it gets an
    // empty reference and 0. The id 0 stands for a performer not yet stored.
    const bool picking = Prm == 16 || Prm == 32;
    TWorkerEditForm::Open(*host(), 0, picking ? Wnd : WindowRef{}, picking ? Prm : 0);
}

void TWorkerManagerForm::EditBtnClick(int id)
{
    TWorkerEditForm::Open(*host(), id);
}

void TWorkerManagerForm::DeleteBtnClick(int id)
{
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить исполнителя?</b>")))
        return;
    // A refused deletion ends here, with the list not reloaded and no window told.
    if (Refused(m_store.Delete(id)))
        return;
    LoadData();
    HandOver(16, QStringLiteral("_delete_"));
    HandOver(32, QStringLiteral("_delete_"));
}

void TWorkerManagerForm::FilterBtnClick()
{
    // The filter window may still be open when this one is gone; its answer is then dropped.
    QPointer<TWorkerManagerForm> self(this);
    TWorkerFilterForm::Open(*host(), 1, Filter,
                            [self](const WorkerFilterSettings& s) {
                                if (self)
                                    self->ApplyFilter(s);
                            },
                            QStringLiteral("WorkerFilterForm"), FilterBtn);
}

void TWorkerManagerForm::ExportBtnClick()
{
    // Also protects the hidden button: Restore below shows it again without looking at the rights.
    if (!ctx().rights().ACCESS_EDITOR_WRK_XLS)
        return;
    ctx().CheckConnection();
    QList<int> ids;
    QTableWidget* grid = Body->List->Grid;
    // The ids come from the grid's first column, so the export follows the rows loaded under the
    // current filter, in their order.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0))
            ids << grid->item(r, 0)->text().toInt();
    m_exporting = true;
    ExportBtn->hide();
    ExportProgress->setValue(0);
    ExportProgress->show();
    // Runs on every way out, exceptions included, so the window can be closed and the button used
    // again. It also outlasts the messages and ShowDocument below.
    struct Restore {
        TWorkerManagerForm* w;
        ~Restore()
        {
            w->m_exporting = false;
            w->ExportProgress->hide();
            w->ExportBtn->show();
        }
    } restore{this};
    std::optional<office::Workbook> book = PerformerExportWorkbook(ctx(), ids, [this](int done, int total) {
        ExportProgress->setMaximum(total);
        ExportProgress->setValue(done);
        // Lets the bar repaint while clicks and keys wait in the queue, so the user cannot start
        // another command halfway through. With 3 of 12 done the bar stands at a quarter.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!book) {
        ShowInformation(QStringLiteral("Нет данных"), QStringLiteral("Отсутствуют привязанные транспортные средства и водители."));
        return;
    }
    try {
        ShowDocument(ctx(), *book, QStringLiteral("Исполнители"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Экспорт исполнителей в Excel"));
}

void TWorkerManagerForm::DefaultOnBtnClick()
{
    const int id = Body->currentId();
    // Id 0 means no current performer; the present default then stays.
    if (!id)
        return;
    if (!Refused(m_store.SetDefault(id)))
        LoadData();
}

void TWorkerManagerForm::DefaultOffBtnClick()
{
    if (!Refused(m_store.ClearDefault()))
        LoadData();
}

bool TWorkerManagerForm::FormCloseQuery()
{
    return !m_exporting;
}

void TWorkerManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        Body->List->FindNext();
        return;
    }
    TCatalogueListForm::keyPressEvent(e);
}

}  // namespace kv
