/*
 * Shows the client list and starts the work on it: creating, editing and deleting clients,
 * changing a client's manager, filtering and exporting to Excel. The rows come from ReadRows,
 * which queries the store with m_condition; ApplyFilter replaces that condition and reloads. When
 * another window opened the list, Wnd and Prm remember the receiver, and a new client's card can
 * be given the same one. During an export m_exporting blocks a second export and the closing of
 * the window.
 */
#include "clients/windows/ClientManagerUnit.h"

#include "clients/ClientExport.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientFilterUnit.h"
#include "clients/windows/CompanyGroupUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

TClientManagerForm::TClientManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Клиенты"), QStringLiteral("CompanyGroup")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Клиенты"));
    ui::TSearchGrid* list = Body->List;
    list->setHidingSearch(true);
    // Rows are drawn as HTML so that the category can be bold, which is why ReadRows must escape
    // the names it puts into them.
    list->setHtmlText(true);
    ui::LimitToFormat(list->SearchEdit, 60);
    list->SearchEdit->setPlaceholderText(QStringLiteral("ИНН, тел."));
    list->SearchEdit->setToolTip(QStringLiteral("ИНН, тел."));
    const Rights& r = ctx.rights();
    // Added in reverse: each new command goes right below "Удалить".
    ExportBtn = Body->addButton(QStringLiteral("Экспорт в Excel"));
    FilterBtn = Body->addButton(QStringLiteral("Фильтр"));
    ManagerBtn = Body->addButton(QStringLiteral("Менеджер"));
    CompanyGroupBtn = Body->addButton(QStringLiteral("Группы компаний"));
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    ManagerBtn->setObjectName(QStringLiteral("ManagerBtn"));
    CompanyGroupBtn->setObjectName(QStringLiteral("CompanyGroupBtn"));
    // Buttons for commands the user has no right to are hidden; the handlers for a new client and
    // for the manager test the right once more.
    Body->NewBtn->setVisible(r.ACCESS_EDITOR_CLT);
    ManagerBtn->setVisible(r.ACCESS_MANAGER_EDIT);
    ExportBtn->setVisible(r.ACCESS_EDITOR_CLT_XLS);
    Body->setDeleteAllowed(r.ACCESS_EDITOR_CLT_DEL);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->hide();
    layout()->addWidget(PB);

    connect(CompanyGroupBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientManagerForm::CompanyGroupBtnClick));
    connect(ManagerBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientManagerForm::ManagerBtnClick));
    connect(FilterBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientManagerForm::FilterBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientManagerForm::ExportBtnClick));
    // The edit card and the filter are opened from here under these same base names, as is the
    // manager window, so a name changed in one place has to be changed in the other.
    DependentWindows = {QStringLiteral("ClientEditForm"), QStringLiteral("ManagerForm"),
                        QStringLiteral("ClientFilterForm")};
    HelpPage = QStringLiteral("klienty.html");
    ui::SetDesignedSize(this, {520, 520});
}

TClientManagerForm* TClientManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Used both for a fresh window and for one that is already open. A null wnd leaves the earlier
    // receiver in place, so opening the list without one does not cut off the window that asked
    // before. The values are captured by copy, because a reactivation can come after this call has
    // returned.
    auto report = [wnd, prm](TClientManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TClientManagerForm>(
        host, {.name = QStringLiteral("ClientManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load =
             [](TClientManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

QList<catalogue::Row> TClientManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    for (const ClientListRow& c : m_store.List(m_condition)) {
        catalogue::Row r;
        r.id = c.ID;
        // Name and category are escaped separately and only the bold tags are added raw: a client
        // "A&B" in the category "VIP" becomes "A&amp;B <b>VIP</b>".
        r.text = c.Name.toHtmlEscaped();
        if (!c.GroupName.isEmpty())
            r.text += QStringLiteral(" <b>") + c.GroupName.toHtmlEscaped() + QStringLiteral("</b>");
        // Text to search by besides the visible name, matching the hint "ИНН, тел."; the space
        // keeps the end of the phone from running into the tax number.
        r.find = c.Phone + u' ' + c.InnKpp;
        rows.append(r);
    }
    Body->List->setCaption(Filtered() ? QStringLiteral("Отобранные клиенты") : QStringLiteral("Клиенты в системе"));
    return rows;
}

void TClientManagerForm::ApplyFilter(const ClientFilterState& state)
{
    Filter = state;
    // The condition must be set before LoadData, since ReadRows takes it from m_condition. Filter
    // keeps the choices themselves, to be shown again when the filter window is next opened.
    m_condition = state.condition(ctx().dialect());
    LoadData();
}

void TClientManagerForm::NewBtnClick()
{
    if (!ctx().rights().ACCESS_EDITOR_CLT)
        return;
    TClientEditForm::OpenRequest request;
    // A list opened with slot 11 passes its own receiver on, so the short name of the new client
    // goes straight to that window. Otherwise the card opens with no receiver, as it does for
    // editing.
    if (Prm == 11) {
        request.wnd = Wnd;
        request.prm = 11;
    }
    TClientEditForm::Open(*host(), request);
}

void TClientManagerForm::EditBtnClick(int id)
{
    TClientEditForm::OpenRequest request;
    request.id = id;
    TClientEditForm::Open(*host(), request);
}

void TClientManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить клиента?</b>")))
        return;
    // A refusal by the store ends the deletion here, so the receiver of slot 11 gets the
    // "_delete_" mark only for a client that was really deleted.
    if (Refused(m_store.Delete(id)))
        return;
    HandOver(11, QStringLiteral("_delete_"));
}

void TClientManagerForm::CompanyGroupBtnClick()
{
    CompanyGroupBtn->setEnabled(false);
    TCompanyGroupForm::Open(*host());
    CompanyGroupBtn->setEnabled(true);
}

void TClientManagerForm::ManagerBtnClick()
{
    const int id = Body->currentId();
    // An id of 0 means no row is selected.
    if (id == 0 || !ctx().rights().ACCESS_MANAGER_EDIT)
        return;
    ctx().CheckConnection();
    ManagerBtn->setEnabled(false);
    TManagerForm::OpenClientManager(*host(), QStringLiteral("ManagerForm"), id, m_store.ManagerOf(id),
                                    QStringLiteral(": ") + Body->List->currentPlainText());
    ManagerBtn->setEnabled(true);
}

void TClientManagerForm::FilterBtnClick()
{
    FilterBtn->setEnabled(false);
    // The filter window keeps the callback and may outlive this list. The QPointer turns null when
    // the list is destroyed, and a late "Применить" then does nothing.
    QPointer<TClientManagerForm> self = this;
    TClientFilterForm::Open(*host(), QStringLiteral("ClientFilterForm"), 1, Filter,
                            [self](const ClientFilterState& state) {
                                if (self)
                                    self->ApplyFilter(state);
                            });
    FilterBtn->setEnabled(true);
}

void TClientManagerForm::ExportBtnClick()
{
    if (m_exporting)
        return;
    // The list refuses to close while the export runs, and is back to its
    // commands whatever the export ends with.
    struct Running {
        TClientManagerForm& w;
        explicit Running(TClientManagerForm& form) : w(form)
        {
            w.m_exporting = true;
            w.ExportBtn->hide();
            // The maximum is kept at 1 or more, because a range of 0 to 0 turns the bar into an
            // endless busy indicator. 40 rows give 0 to 80, an empty list 0 to 1; the export then
            // reports its own maximum.
            w.PB->setRange(0, qMax(1, 2 * w.Body->List->rowCount()));
            w.PB->setValue(0);
            w.PB->show();
        }
        ~Running()
        {
            w.PB->hide();
            w.ExportBtn->setVisible(w.ctx().rights().ACCESS_EDITOR_CLT_XLS);
            w.m_exporting = false;
        }
    } running(*this);
    // Runs after the guard object is set up, so an exception here or in the export still brings
    // the button back and clears m_exporting.
    ctx().CheckConnection();
    const Refusal refused = ExportClients(ctx(), Body->List->ids(), [this](int position, int maximum) {
        PB->setRange(0, qMax(1, maximum));
        PB->setValue(position);
        // Lets the bar repaint while the export holds this thread; clicks and keys are held back,
        // so no other command starts in the middle.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    Refused(refused);
}

bool TClientManagerForm::FormCloseQuery()
{
    // The export's progress callback works with this form and its bar, so the form has to stay
    // until the export returns.
    return !m_exporting;
}

}  // namespace kv
