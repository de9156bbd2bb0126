/*
 * Shows the vehicles from VehicleStore in a searchable list and starts their creation, editing,
 * deletion, linking to performers and export. Wnd and Prm hold the window that wants news of
 * changes: new cards and deletions use them, while edited cards report to this list. The export
 * runs on the window's own thread and pumps events to keep the progress bar moving, so m_exporting
 * guards against a second export and against closing the window midway.
 */
#include "fleet/windows/TransportManagerUnit.h"

#include "fleet/FleetExport.h"
#include "fleet/Vehicles.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/JoinWorkerUnit.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TTransportManagerForm::TTransportManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("Авто")})
{
    setWindowTitle(QStringLiteral("Транспорт"));
    ui::TSearchGrid* list = Body->List;
    list->setCaption(QStringLiteral("Транспортные средства в системе"));
    list->setHidingSearch(true);
    list->setHtmlText(true);
    ui::LimitToFormat(list->SearchEdit, 60);
    ExportBtn = Body->addButton(QStringLiteral("Экспорт в Excel"));
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    JoinBtn = Body->addButton(QStringLiteral("Привязать"));
    JoinBtn->setObjectName(QStringLiteral("JoinBtn"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->hide();
    // The progress bar belongs right under the export button, so the button column is looked up as
    // the second item of the body's layout. With the button at index 3 the bar goes in at 4. If
    // that item is absent or is not a vertical box, the bar is simply not placed in a layout.
    QLayoutItem* column = Body->layout() ? Body->layout()->itemAt(1) : nullptr;
    if (auto* commands = column ? qobject_cast<QVBoxLayout*>(column->layout()) : nullptr)
        commands->insertWidget(commands->indexOf(ExportBtn) + 1, PB);
    const Rights& r = ctx.rights();
    Body->setDeleteAllowed(r.ACCESS_EDITOR_TRP_DEL);
    Body->NewBtn->setVisible(r.ACCESS_EDITOR_TRP);
    ExportBtn->setVisible(r.ACCESS_EDITOR_TRP_XLS);
    JoinBtn->setVisible(r.ACCESS_EDITOR_TRP_EDIT);
    connect(JoinBtn, &QPushButton::clicked, this, ui::Guard([this] { JoinBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    DependentWindows = {QStringLiteral("FreeAutoEditForm"), QStringLiteral("JoinWorkerForm")};
    HelpPage = QStringLiteral("transport.html");
    ui::SetDesignedSize(this, {440, 500});
    ui::KeepFrameAround(this);
}

TTransportManagerForm* TTransportManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Serves both the first opening and a later activation of the single window. An opening
    // without a window reference keeps the target set before.
    auto report = [wnd, prm](TTransportManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TTransportManagerForm>(
        host, {.name = QStringLiteral("TransportManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load =
             [](TTransportManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

QList<catalogue::Row> TTransportManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    // The row is HTML, so the stored texts are escaped and cannot break the bold markup around the
    // make.
    for (const VehicleRow& v : VehicleStore(ctx()).List())
        rows.append({v.ID, QStringLiteral("<b>") + v.Make.toHtmlEscaped() + QStringLiteral("</b> [") + v.Number.toHtmlEscaped() + u']',
                     false, {}, {}, {}});
    return rows;
}

void TTransportManagerForm::NewBtnClick()
{
    if (!ctx().rights().ACCESS_EDITOR_TRP)
        return;
    Body->NewBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{Body->NewBtn};
    TAutoEditForm::OpenRequest r;
    // An opener of kind 23 gets the new vehicle directly from the card; otherwise the card is
    // given this list as its target.
    if (Prm == 23) {
        r.wnd = Wnd;
        r.prm = 23;
    } else {
        r.wnd = Ref();
    }
    r.buttonCaption = QStringLiteral("Новый транспорт");
    // The card may fail to open, in which case there is no field to focus.
    if (TAutoEditForm* card = TAutoEditForm::Open(*host(), r))
        card->AutoName->setFocus();
}

void TTransportManagerForm::EditBtnClick(int id)
{
    TAutoEditForm::OpenRequest r;
    r.id = id;
    r.wnd = Ref();
    r.buttonCaption = QStringLiteral("Редактирование транспорта: ") + Body->List->currentPlainText();
    TAutoEditForm::Open(*host(), r);
}

void TTransportManagerForm::DeleteBtnClick(int id)
{
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить транспортное средство?</b>")))
        return;
    // Nothing is reloaded or reported when the store refuses the deletion.
    if (Refused(VehicleStore(ctx()).Delete(id)))
        return;
    LoadData();
    // Sent last, after the vehicle is really gone, so the receiver never drops a vehicle whose
    // deletion was refused.
    HandOver(23, QStringLiteral("_delete_"));
}

void TTransportManagerForm::JoinBtnClick()
{
    const int id = Body->currentId();
    // Visibility stands for the edit right here: a button hidden in the constructor stops the
    // action even if the method is called another way.
    if (id == 0 || !JoinBtn->isVisibleTo(this))
        return;
    JoinBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{JoinBtn};
    TJoinWorkerForm::Open(*host(), id, Body->List->currentPlainText());
}

void TTransportManagerForm::ExportBtnClick()
{
    // The flag stops a second export from starting inside the first while events are being
    // processed.
    if (!ctx().rights().ACCESS_EDITOR_TRP_XLS || m_exporting)
        return;
    // Pending repaints are handled before the long work. User input is held back, since
    // m_exporting is not set yet and a waiting click could start another export.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ctx().CheckConnection();
    // Set only after the connection check: if that throws, there is no state to undo, because
    // Restore does not exist yet.
    m_exporting = true;
    ExportBtn->hide();
    PB->setValue(0);
    PB->show();
    // Undoes the export state on every exit: the normal end, the return after an office error, and
    // any other exception. Without it the window could stay impossible to close.
    struct Restore {
        TTransportManagerForm* w;
        ~Restore()
        {
            w->m_exporting = false;
            w->PB->hide();
            w->ExportBtn->show();
        }
    } restore{this};
    office::Workbook book = VehicleExportWorkbook(ctx(), [this](int done, int total) {
        // The maximum is set on each call because the total is known only to the exporter; at 10
        // of 40 the bar stands at a quarter.
        PB->setMaximum(total);
        PB->setValue(done);
        // Lets the bar repaint between rows without accepting clicks or keys.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    try {
        ShowDocument(ctx(), book, QStringLiteral("Транспорт"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Экспорт транспорта в Excel"));
}

bool TTransportManagerForm::FormCloseQuery()
{
    // The progress callback and Restore use this window, so it must not close before the export
    // has ended.
    return !m_exporting;
}

void TTransportManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        Body->List->FindNext();
        return;
    }
    TCatalogueListForm::keyPressEvent(e);
}

}  // namespace kv
