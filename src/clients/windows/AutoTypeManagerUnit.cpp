/*
 * Lists the vehicle types in a single window and offers the actions on them. Creating and editing
 * go to the type card, which receives this window's Wnd and Prm and so reports straight to the
 * window that asked for the list. Deleting and duplicating go to the store directly.
 */
#include "clients/windows/AutoTypeManagerUnit.h"

#include "clients/windows/AutoTypeEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace kv {

TAutoTypeManagerForm::TAutoTypeManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("ТС")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Типы транспорта и тарифы"));
    Body->List->setCaption(QStringLiteral("Типы транспорта в системе"));
    DublicateBtn = Body->addButton(QStringLiteral("Дублировать"));
    DublicateBtn->setObjectName(QStringLiteral("DublicateBtn"));
    connect(DublicateBtn, &QPushButton::clicked, this, ui::Guard([this] { DublicateBtnClick(); }));
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_TYPE_DEL);
    DependentWindows = {QStringLiteral("AutoTypeEditForm")};
    HelpPage = QStringLiteral("tipy_transporta_i_tarify.html");
    ui::SetDesignedSize(this, {480, 420});
}

TAutoTypeManagerForm* TAutoTypeManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Used both for a fresh window and for one brought to the front, so an open list starts to
    // report to its latest requester. A call without a requester leaves the former one in place.
    auto report = [wnd, prm](TAutoTypeManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TAutoTypeManagerForm>(
        host, {.name = QStringLiteral("AutoTypeManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load = [](TAutoTypeManagerForm& w) {
             w.LoadData();
             w.Body->List->Grid->setFocus();
         },
         .reactivated = report});
}

void TAutoTypeManagerForm::NewBtnClick()
{
    TAutoTypeEditForm::Open(*host(), 0, Wnd, Prm);
}

void TAutoTypeManagerForm::EditBtnClick(int id)
{
    TAutoTypeEditForm::Open(*host(), id, Wnd, Prm);
}

void TAutoTypeManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить тип транспорта?</b>")))
        return;
    if (Refused(m_store.Delete(id)))
        return;
    // Reached only when the store accepted the deletion. The marker takes the place of a type name
    // in slot 13.
    HandOver(13, QStringLiteral("_delete_"));
}

void TAutoTypeManagerForm::DublicateBtnClick()
{
    const int source = Body->currentId();
    // An id of 0 means that there is no current row to copy.
    if (!source)
        return;
    const std::optional<QString> asked = AskNewName(QStringLiteral("Новый тип транспорта (дублирование)"), 30);
    if (!asked)
        return;
    const QString& name = *asked;
    int copy = 0;
    if (Refused(m_store.Duplicate(source, name, &copy)))
        return;
    // The copy is not among the rows until the list is read again, so the reload has to come
    // before the selection.
    LoadData();
    Body->List->selectId(copy);
}

}  // namespace kv
