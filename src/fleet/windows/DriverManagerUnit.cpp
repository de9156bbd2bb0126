#include "fleet/windows/DriverManagerUnit.h"

#include "fleet/BusyStatus.h"
#include "fleet/FleetExport.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TDriverManagerForm::TDriverManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("Водители")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Водители"));
    ui::TSearchGrid* list = Body->List;
    list->setCaption(QStringLiteral("Водители в системе"));
    list->setHidingSearch(true);
    list->setHtmlText(true);
    ui::LimitToFormat(list->SearchEdit, 60);

    auto* reputation = new QHBoxLayout;
    reputation->addWidget(new QLabel(QStringLiteral("Репутация"), this));
    DriverList = new QComboBox(this);
    DriverList->setObjectName(QStringLiteral("DriverList"));
    DriverList->addItems({QStringLiteral("Все"), QStringLiteral("Белый список"), QStringLiteral("Черный список")});
    DriverList->setCurrentIndex(1);
    reputation->addWidget(DriverList);
    reputation->addStretch(1);
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertLayout(0, reputation);

    ExportBtn = Body->addButton(QStringLiteral("Экспорт в Excel"));
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    JoinBtn = Body->addButton(QStringLiteral("Привязать"));
    JoinBtn->setObjectName(QStringLiteral("JoinBtn"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->hide();
    QLayoutItem* column = Body->layout() ? Body->layout()->itemAt(1) : nullptr;
    if (auto* commands = column ? qobject_cast<QVBoxLayout*>(column->layout()) : nullptr)
        commands->insertWidget(commands->indexOf(ExportBtn) + 1, PB);

    const Rights& r = ctx.rights();
    Body->setDeleteAllowed(r.ACCESS_EDITOR_DRV_DEL);
    ExportBtn->setVisible(r.ACCESS_EDITOR_DRV_XLS);
    JoinBtn->setVisible(r.ACCESS_EDITOR_DRV_EDIT);
    Body->NewBtn->setVisible(r.ACCESS_EDITOR_DRV);

    // The busy days of a driver, from the menu of the list's rows.
    BusyMenu = new QMenu(this);
    BusyDayAction = BusyMenu->addAction(QStringLiteral("Задать статус"));
    BusyPeriodAction = BusyMenu->addAction(QStringLiteral("Задать статус на период"));
    QTableWidget* grid = list->Grid;
    if (r.ACCESS_BUSY) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, ui::Guard([this, grid](const QPoint& at) {
            const int row = grid->rowAt(at.y());
            if (row >= 0)
                Body->List->selectRow(row);
            if (Body->currentId())
                BusyMenu->popup(grid->viewport()->mapToGlobal(at));
        }));
    }
    connect(BusyDayAction, &QAction::triggered, this, ui::Guard([this] { BusyDayClick(); }));
    connect(BusyPeriodAction, &QAction::triggered, this, ui::Guard([this] { BusyPeriodClick(); }));

    connect(DriverList, &QComboBox::activated, this, [this] {
        ui::RunGuarded([this] { LoadData(); });
        QTimer::singleShot(1, this, ui::Guard([this] { Body->CloseBtn->setFocus(); }));
    });
    connect(JoinBtn, &QPushButton::clicked, this, ui::Guard([this] { JoinBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));

    DependentWindows = {QStringLiteral("FreeDriverEditForm"), QStringLiteral("JoinTransportForm"),
                        QStringLiteral("WorkerBusyInfoForm"), QStringLiteral("SetLongStatusForm")};
    HelpPage = QStringLiteral("voditeli.html");
    ui::SetDesignedSize(this, {460, 520});
    ui::KeepFrameAround(this);
}

TDriverManagerForm* TDriverManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    auto report = [wnd, prm](TDriverManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TDriverManagerForm>(
        host, {.name = QStringLiteral("DriverManagerForm"), .single = true, .command = command,
               .buttonCaption = QStringLiteral("Водители")},
        {.prepare = report,
         .load =
             [](TDriverManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

DriverReputation TDriverManagerForm::Reputation() const
{
    return DriverReputation(qBound(0, DriverList->currentIndex(), 2));
}

QList<catalogue::Row> TDriverManagerForm::ReadRows()
{
    const bool hidden = ctx().session().HideContacts;
    QList<catalogue::Row> rows;
    for (const DriverRow& d : m_store.List(Reputation())) {
        QString text = QStringLiteral("<b>") + d.Name.toHtmlEscaped() + QStringLiteral("</b>");
        if (!hidden)
            text += QStringLiteral(" — ") + d.Phones.toHtmlEscaped();
        rows.append({d.ID, text, false, {}, {}, {}});
    }
    return rows;
}

void TDriverManagerForm::NewBtnClick()
{
    if (!ctx().rights().ACCESS_EDITOR_DRV)
        return;
    Body->NewBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{Body->NewBtn};
    TDriverEditForm::OpenRequest r;
    r.baseName = QStringLiteral("FreeDriverEditForm");
    if (Prm == 25) {
        r.wnd = Wnd;
        r.prm = 25;
    }
    r.buttonCaption = QStringLiteral("Новый водитель");
    if (TDriverEditForm* card = TDriverEditForm::Open(*host(), r))
        card->DriverName->setFocus();
}

void TDriverManagerForm::EditBtnClick(int id)
{
    TDriverEditForm::OpenRequest r;
    r.id = id;
    r.baseName = QStringLiteral("FreeDriverEditForm");
    r.buttonCaption = QStringLiteral("Редактирование водителя: ") + Body->List->currentPlainText();
    TDriverEditForm::Open(*host(), r);
}

void TDriverManagerForm::DeleteBtnClick(int id)
{
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить водителя?</b>")))
        return;
    if (Refused(m_store.Delete(id)))
        return;
    LoadData();
    HandOver(25, QStringLiteral("_delete_"));
}

void TDriverManagerForm::JoinBtnClick()
{
    const int id = Body->currentId();
    if (id == 0 || !JoinBtn->isVisibleTo(this))
        return;
    JoinBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{JoinBtn};
    TJoinTransportForm::OpenForDriver(*host(), id, Body->List->currentPlainText());
}

void TDriverManagerForm::ExportBtnClick()
{
    if (!ctx().rights().ACCESS_EDITOR_DRV_XLS || m_exporting)
        return;
    ctx().CheckConnection();
    m_exporting = true;
    ExportBtn->hide();
    PB->setValue(0);
    PB->show();
    struct Restore {
        TDriverManagerForm* w;
        ~Restore()
        {
            w->m_exporting = false;
            w->PB->hide();
            w->ExportBtn->show();
        }
    } restore{this};
    // The drivers of the reputation the list shows, those the search hides
    // included.
    const QList<int> ids = Body->List->ids();
    office::Workbook book = DriverExportWorkbook(ctx(), ids, [this](int done, int total) {
        PB->setMaximum(total);
        PB->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    try {
        ShowDocument(ctx(), book, QStringLiteral("Водители"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Экспорт водителей в Excel"));
}

void TDriverManagerForm::BusyDayClick()
{
    const int id = Body->currentId();
    if (id == 0 || !ctx().rights().ACCESS_BUSY)
        return;
    const QDate today = ctx().clock().today();
    const BusyCalendar::Day day = BusyCalendar(ctx()).Status(id, today);
    const QString name = m_store.Load(id).value_or(Driver{}).Name;
    TWorkerBusyInfoForm::Open(*host(), id, name, today, !day.found || day.busy, day.found ? day.percent : 100, day.hint);
}

void TDriverManagerForm::BusyPeriodClick()
{
    const int id = Body->currentId();
    if (id == 0 || !ctx().rights().ACCESS_BUSY)
        return;
    const QString name = m_store.Load(id).value_or(Driver{}).Name;
    TSetLongStatusForm::Open(*host(), id, name, ctx().clock().today());
}

bool TDriverManagerForm::FormCloseQuery()
{
    return !m_exporting;
}

void TDriverManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        Body->List->FindNext();
        return;
    }
    TCatalogueListForm::keyPressEvent(e);
}

}  // namespace kv
