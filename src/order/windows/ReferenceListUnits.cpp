/*
 * Runs the editable name lists: order sources, adverts, and the categories of clients and
 * performers. One base form does the work through a ReferenceListStore, whose kind supplies
 * captions, length limit, service names and the slot for answers; the derived windows add titles,
 * help pages and, for categories, two tabs. Each edit asks the store first, stops if it refuses,
 * then reloads the list and reselects the row. Some edits also hand a name to the window recorded
 * in Wnd and Prm when the list was opened.
 */
#include "order/windows/ReferenceListUnits.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace kv {

namespace {

// Asks a name in the shared input box; nothing when cancelled.
std::optional<QString> askName(const QString& title, const QString& label, const QString& text, int maxLength,
                               const QString& ok)
{
    // Owns a box only when the shared one does not exist; it then lives until the function
    // returns.
    std::unique_ptr<TInputBoxForm> own;
    TInputBoxForm* box = InputBoxForm;
    if (!box) {
        own = std::make_unique<TInputBoxForm>();
        box = own.get();
    }
    box->setWindowTitle(title);
    box->InputLabel->setText(label);
    box->InputText->setText(text);
    box->SetMaxLength(maxLength);
    box->OKBtn->setText(ok);
    box->exec();
    // The text is read first, then the button caption and the length limit are put back before the
    // cancel check, so the shared box returns to these settings on either outcome.
    const QString name = box->InputText->text();
    box->OKBtn->setText(QStringLiteral("OK"));
    box->SetMaxLength(50);
    // Tag 1 marks a confirmed box. The name is returned as typed, blanks included, so callers trim
    // it before handing it over.
    if (box->Tag != 1)
        return std::nullopt;
    return name;
}

// Opens the single window of a list, or brings the existing one forward. The same lambda runs in
// both cases, so the answer address always belongs to the latest request.
template <class Form>
Form* openList(TChildWindowHost& host, const QString& name, WindowRef wnd, int prm, QAction* command)
{
    // The window that asks and its slot; a list opened or brought forward
    // by the ribbon answers nobody, not the last window that asked.
    auto report = [wnd, prm](Form& w) {
        w.Wnd = wnd;
        // Without an asking window the slot is cleared too: a null wnd with prm 6 leaves Prm at 0.
        w.Prm = wnd.isNull() ? 0 : prm;
    };
    return OpenChildWindow<Form>(host, {.name = name, .single = true, .command = command},
                                 {.prepare = report,
                                  .load =
                                      [](Form& w) {
                                          w.LoadData();
                                          w.Body->List->Grid->setFocus();
                                      },
                                  .reactivated = report});
}

}  // namespace

// ShowList has to come before the kind() test, because it creates the store. The two default
// buttons exist only for lists whose kind has a default entry.
TReferenceListForm::TReferenceListForm(AppContext& ctx, ReferenceList l, const QStringList& tables)
    : TCatalogueListForm(ctx, tables)
{
    Body->EditBtn->setText(QStringLiteral("Переименовать"));
    ShowList(l);
    if (m_store->kind().hasDefault) {
        DefaultBtn = Body->addButton(QStringLiteral("Вкл."));
        DefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
        DefaultBtn->setToolTip(QStringLiteral("Использовать по умолчанию"));
        NoDefaultBtn = Body->addButton(QStringLiteral("Откл."));
        NoDefaultBtn->setObjectName(QStringLiteral("NoDefaultBtn"));
        NoDefaultBtn->setToolTip(QStringLiteral("Не использовать по умолчанию"));
        connect(DefaultBtn, &QPushButton::clicked, this, ui::Guard([this] { DefaultBtnClick(); }));
        connect(NoDefaultBtn, &QPushButton::clicked, this, ui::Guard([this] { NoDefaultBtnClick(); }));
    }
    ui::SetDesignedSize(this, {420, 400});
}

// Replaces the store but not the rows on screen; a caller that switches lists must follow with
// LoadData.
void TReferenceListForm::ShowList(ReferenceList l)
{
    m_store = std::make_unique<ReferenceListStore>(ctx(), l);
    Body->setDeleteAllowed(m_store->DeleteAllowed());
}

void TReferenceListForm::NewBtnClick()
{
    const ReferenceListKind& k = m_store->kind();
    if (k.list != ReferenceList::Adverts)
        ctx().CheckConnection();
    const auto name = askName(k.newCaption, QStringLiteral("Наименование:"), {}, k.maxLength, QStringLiteral("Создать"));
    if (!name)
        return;
    // Create reports the new row's id here. The reload comes before selectId, since the grid does
    // not hold the new row until then.
    int id = 0;
    if (Refused(m_store->Create(*name, &id)))
        return;
    LoadData();
    Body->List->selectId(id);
    HandOver(k.slot, name->trimmed());
}

void TReferenceListForm::EditBtnClick(int id)
{
    const ReferenceListKind& k = m_store->kind();
    ctx().CheckConnection();
    const QString old = Body->currentText();
    // A service name skips the input box: it goes to Rename unchanged, and the method ends there
    // whatever the store answers.
    if (k.serviceNames.contains(old)) {
        Refused(m_store->Rename(id, old));
        return;
    }
    const auto name =
        askName(k.renameCaption, QStringLiteral("Новое наименование:"), old, k.maxLength, QStringLiteral("Сохранить"));
    // Cancelling or leaving the text untouched writes nothing. The comparison is exact, so "ABC "
    // with a trailing blank differs from "ABC" and still goes to Rename.
    if (!name || *name == old)
        return;
    if (Refused(m_store->Rename(id, *name)))
        return;
    LoadData();
    Body->List->selectId(id);
    // The categories tell the card that asked about a new name as well.
    if (k.list == ReferenceList::ClientCategories || k.list == ReferenceList::WorkerCategories)
        HandOver(k.slot, name->trimmed());
}

void TReferenceListForm::DeleteBtnClick(int id)
{
    const ReferenceListKind& k = m_store->kind();
    // Checked before the question, so nobody is asked to confirm a deletion that is already
    // refused. Delete can still refuse afterwards.
    if (Refused(m_store->CheckDelete(id)))
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), k.deleteQuestion))
        return;
    if (Refused(m_store->Delete(id)))
        return;
    // Sources and adverts report the deletion with the marker "_delete_" in place of a name; the
    // categories report nothing.
    LoadData();
    if (k.list == ReferenceList::Sources || k.list == ReferenceList::Adverts)
        HandOver(k.slot, QStringLiteral("_delete_"));
}

// Reloads even after a refusal, so the grid shows what is stored, then restores the selection.
void TReferenceListForm::DefaultBtnClick()
{
    const int id = Body->currentId();
    if (id <= 0)
        return;
    Refused(m_store->SetDefault(id));
    LoadData();
    Body->List->selectId(id);
}

// Id 0 stands for no default, so this works without a selected row; the current id serves only to
// restore the selection.
void TReferenceListForm::NoDefaultBtnClick()
{
    const int id = Body->currentId();
    m_store->SetDefault(0);
    LoadData();
    if (id > 0)
        Body->List->selectId(id);
}

// ---- The three windows ----------------------------------------------------------

TSourceManagerForm::TSourceManagerForm(AppContext& ctx)
    : TReferenceListForm(ctx, ReferenceList::Sources, {QStringLiteral("Источники")})
{
    setWindowTitle(QStringLiteral("Источники заказов"));
    Body->List->setCaption(QStringLiteral("Источники заказов"));
    HelpPage = QStringLiteral("istochniki_zakazov.html");
}

TSourceManagerForm* TSourceManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    return openList<TSourceManagerForm>(host, QStringLiteral("SourceManagerForm"), wnd, prm, command);
}

TAdvManagerForm::TAdvManagerForm(AppContext& ctx)
    : TReferenceListForm(ctx, ReferenceList::Adverts, {QStringLiteral("Реклама")})
{
    setWindowTitle(QStringLiteral("Реклама"));
    Body->List->setCaption(QStringLiteral("Виды рекламы"));
    HelpPage = QStringLiteral("istochniki_zakazov.html");
}

TAdvManagerForm* TAdvManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    return openList<TAdvManagerForm>(host, QStringLiteral("AdvManagerForm"), wnd, prm, command);
}

TGroupManagerForm::TGroupManagerForm(AppContext& ctx)
    : TReferenceListForm(ctx, ReferenceList::ClientCategories, {QStringLiteral("Группы"), QStringLiteral("Категории")})
{
    setWindowTitle(QStringLiteral("Категории контрагентов"));
    Pager = new QTabBar(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    Pager->addTab(QStringLiteral("Клиенты"));
    Pager->addTab(QStringLiteral("Исполнители"));
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertWidget(0, Pager);
    Body->List->setCaption(QStringLiteral("Категории клиентов"));
    // Connected after the tabs are added, so adding the first one does not trigger a load during
    // construction. Each later switch changes the store, then the caption, then the rows.
    connect(Pager, &QTabBar::currentChanged, this, [this](int page) {
        ShowList(page == 1 ? ReferenceList::WorkerCategories : ReferenceList::ClientCategories);
        Body->List->setCaption(page == 1 ? QStringLiteral("Категории исполнителей") : QStringLiteral("Категории клиентов"));
        LoadData();
    });
    HelpPage = QStringLiteral("kategorii_kontragentov.html");
}

TGroupManagerForm* TGroupManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    TGroupManagerForm* w = openList<TGroupManagerForm>(host, QStringLiteral("GroupManagerForm"), wnd, prm, command);
    if (!w)
        return w;
    // A card that asks shows only the page of its own kind.
    if (prm == 6 || prm == 41) {
        // Slot 41 opens page 1, the performers, and hides page 0; slot 6 does the reverse. The
        // page is switched before the other tab is hidden, and an actual change of page reloads
        // the list.
        w->Pager->setCurrentIndex(prm == 41 ? 1 : 0);
        w->Pager->setTabVisible(prm == 41 ? 0 : 1, false);
    } else {
        // The window is single and may have had a tab hidden by an earlier request, so both are
        // shown again here.
        w->Pager->setTabVisible(0, true);
        w->Pager->setTabVisible(1, true);
    }
    return w;
}

}  // namespace kv
