/*
 * Shows the trailers from TrailerStore in a searchable list and starts the work on them: the
 * trailer card for new and edited ones, deletion in place, and the window that joins a trailer to
 * a vehicle. Rights read in the constructor decide which buttons appear. Wnd and Prm remember an
 * order window, and a new card inherits them so that it can report straight to that window.
 */
#include "fleet/windows/TrailerManagerUnit.h"

#include "fleet/Trailers.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

TTrailerManagerForm::TTrailerManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("Прицепы")})
{
    setWindowTitle(QStringLiteral("Прицепы"));
    ui::TSearchGrid* list = Body->List;
    list->setCaption(QStringLiteral("Прицепы в системе"));
    list->setHidingSearch(true);
    list->setHtmlText(true);
    ui::LimitToFormat(list->SearchEdit, 60);
    JoinBtn = Body->addButton(QStringLiteral("Привязать"));
    JoinBtn->setObjectName(QStringLiteral("JoinBtn"));
    const Rights& r = ctx.rights();
    Body->setDeleteAllowed(r.ACCESS_EDITOR_TLR_DEL);
    Body->NewBtn->setVisible(r.ACCESS_EDITOR_TLR);
    JoinBtn->setVisible(r.ACCESS_EDITOR_TLR_EDIT);
    connect(JoinBtn, &QPushButton::clicked, this, ui::Guard([this] { JoinBtnClick(); }));
    DependentWindows = {QStringLiteral("TrailerEditForm"), QStringLiteral("JoinAutoForm")};
    HelpPage = QStringLiteral("pritsepy.html");
    ui::SetDesignedSize(this, {420, 480});
    ui::KeepFrameAround(this);
}

TTrailerManagerForm* TTrailerManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Used both for a fresh window and when the open one is activated again, so the latest order
    // window becomes the target. A null reference, as with a plain opening, leaves an earlier
    // target in place.
    auto report = [wnd, prm](TTrailerManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TTrailerManagerForm>(
        host, {.name = QStringLiteral("TrailerManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load =
             [](TTrailerManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

QList<catalogue::Row> TTrailerManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    // Make and number are escaped because the list shows HTML; only the bold tags are meant as
    // markup.
    for (const TrailerRow& t : TrailerStore(ctx()).List())
        rows.append({t.ID, QStringLiteral("<b>") + t.Make.toHtmlEscaped() + QStringLiteral("</b> [") + t.Number.toHtmlEscaped() + u']',
                     false, {}, {}, {}});
    return rows;
}

void TTrailerManagerForm::NewBtnClick()
{
    // The right is tested here too, so the method does not depend on the button being hidden.
    if (!ctx().rights().ACCESS_EDITOR_TLR)
        return;
    Body->NewBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{Body->NewBtn};
    TTrailerEditForm::OpenRequest r;
    // Only kind 40 is passed on to the card; for another kind the request keeps its empty target
    // and the card reports to no order window.
    if (Prm == 40) {
        r.wnd = Wnd;
        r.prm = 40;
    }
    TTrailerEditForm::Open(*host(), r);
}

void TTrailerManagerForm::EditBtnClick(int id)
{
    TTrailerEditForm::OpenRequest r;
    r.id = id;
    r.buttonCaption = QStringLiteral("Редактирование прицепа: ") + Body->List->currentPlainText();
    TTrailerEditForm::Open(*host(), r);
}

void TTrailerManagerForm::DeleteBtnClick(int id)
{
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить прицеп?</b>")))
        return;
    // A refused deletion leaves the list as it is; the rows are read again only after a successful
    // one.
    if (Refused(TrailerStore(ctx()).Delete(id)))
        return;
    LoadData();
}

void TTrailerManagerForm::JoinBtnClick()
{
    const int id = Body->currentId();
    // isVisibleTo asks whether the button itself was hidden, so this also enforces the edit right
    // set in the constructor. An id of 0 means no current row.
    if (id == 0 || !JoinBtn->isVisibleTo(this))
        return;
    JoinBtn->setEnabled(false);
    // Restores the button on every way out, exceptions included.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{JoinBtn};
    TJoinTransportForm::OpenForTrailer(*host(), id, Body->List->currentPlainText());
}

void TTrailerManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        Body->List->FindNext();
        return;
    }
    TCatalogueListForm::keyPressEvent(e);
}

}  // namespace kv
