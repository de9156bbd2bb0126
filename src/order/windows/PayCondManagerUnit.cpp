/*
 * Lists the payment wordings of one kind, clients' or performers', and lets the user add, reword
 * or delete them. Client selects the kind and must be set before LoadData; each operation makes a
 * fresh PayConditionEditor from it, so no editor state is held between clicks. A change asks for
 * the text or a confirmation, calls the editor, shows its refusal if there is one, and otherwise
 * reloads the list and tells m_changed. That callback is set only by OpenForOrder and is empty in
 * a window made by Open.
 */
#include "order/windows/PayCondManagerUnit.h"

#include "order/PayConditions.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace kv {

namespace {

// A wording asked in the shared input box; nothing when cancelled.
std::optional<QString> askWording(const QString& title, const QString& label, const QString& text, const QString& button)
{
    // Uses the shared box when there is one; otherwise a temporary box is made, which own deletes
    // on return.
    std::unique_ptr<TInputBoxForm> own;
    TInputBoxForm* box = InputBoxForm;
    if (!box) {
        own = std::make_unique<TInputBoxForm>();
        box = own.get();
    }
    box->setWindowTitle(title);
    box->InputLabel->setText(label);
    box->InputText->setText(text);
    box->SetMaxLength(kPayConditionLength);
    box->OKBtn->setText(button);
    box->exec();
    const QString typed = box->InputText->text();
    // The box may be shared, so the button caption and length limit changed above are put back on
    // both outcomes, before the cancel check. The typed text is read first, so the shorter limit
    // cannot cut it.
    box->OKBtn->setText(QStringLiteral("OK"));
    box->SetMaxLength(50);
    // A Tag other than 1 means the box was not confirmed. A confirmed empty text is still
    // returned, as an empty string rather than nullopt.
    if (box->Tag != 1)
        return std::nullopt;
    return typed;
}

QString captionOf(bool client)
{
    return client ? QStringLiteral("Условия оплаты клиента") : QStringLiteral("Условия оплаты исполнителю");
}

}  // namespace

TPayCondManagerForm::TPayCondManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Условия оплаты"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Варианты условий оплаты в системе:"), this));
    // The list, and its buttons in a column beside it (as in the catalogues):
    // a button keeps the width of its caption at any font size.
    auto* row = new QHBoxLayout;
    Grid = new QListWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    row->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("Создать"), this);
    EditBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    row->addLayout(buttons);
    v->addLayout(row, 1);
    // Without this right the button is hidden, and DeleteBtnClick checks that visibility too.
    DeleteBtn->setVisible(ctx.rights().ACCESS_EDITOR_ADV_DEL);
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(Grid, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });
    ui::SetDesignedSize(this, {420, 360});
    ui::KeepFrameAround(this);
}

TPayCondManagerForm* TPayCondManagerForm::Open(TChildWindowHost& host, bool client)
{
    // Clients and performers get different window names, so the two lists do not pass for the same
    // window.
    const QString caption = captionOf(client);
    return OpenChildWindow<TPayCondManagerForm>(
        host, {.name = client ? QStringLiteral("ClientPayCondForm") : QStringLiteral("WorkerPayCondForm"),
               .buttonCaption = caption},
        {.prepare =
             [client, caption](TPayCondManagerForm& w) {
                 w.Client = client;
                 w.setWindowTitle(caption);
             },
         .load = [](TPayCondManagerForm& w) { w.LoadData(); }});
}

TPayCondManagerForm* TPayCondManagerForm::OpenForOrder(TChildWindowHost& host, bool client, int orderWindow,
                                                       std::function<void(const QString&)> changed)
{
    const QString caption = captionOf(client);
    // The order window's number becomes part of the name: for clients and window 12 it is
    // ClientPayCondForm12. Each order window thus has its own manager name, which matters because
    // m_changed belongs to one order window.
    const QString base = (client ? QStringLiteral("ClientPayCondForm") : QStringLiteral("WorkerPayCondForm")) +
                         QString::number(orderWindow);
    return OpenChildWindow<TPayCondManagerForm>(
        host, {.name = base, .buttonCaption = caption},
        {.prepare =
             [client, caption, changed](TPayCondManagerForm& w) {
                 w.Client = client;
                 w.m_changed = changed;
                 w.setWindowTitle(caption);
             },
         .load = [](TPayCondManagerForm& w) { w.LoadData(); }});
}

void TPayCondManagerForm::LoadData()
{
    // Clearing the grid loses the current item, so its wording is remembered and looked up in the
    // new list. If it is no longer there, or nothing was selected, the first row becomes current.
    const QString keep = selected();
    Grid->clear();
    Grid->addItems(PayConditionEditor(ctx(), Client).Load());
    const QList<QListWidgetItem*> found = Grid->findItems(keep, Qt::MatchExactly);
    Grid->setCurrentRow(found.isEmpty() ? 0 : Grid->row(found.first()));
}

QString TPayCondManagerForm::selected() const
{
    // An empty list has no current item; the empty string returned then makes editing and deleting
    // do nothing.
    QListWidgetItem* item = Grid->currentItem();
    return item ? item->text() : QString();
}

void TPayCondManagerForm::NewBtnClick()
{
    const std::optional<QString> text =
        askWording(QStringLiteral("Новые условия"), QStringLiteral("Формулировка:"), {}, QStringLiteral("Создать"));
    if (!text)
        return;
    // A Refusal that tests true means nothing further happens here: the list is not reloaded and
    // m_changed is not called.
    if (const Refusal r = PayConditionEditor(ctx(), Client).Create(*text)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
    // LoadData restores the earlier selection, so the new wording is selected afterwards. It is
    // searched without outer spaces: " 5 дней " is looked for as "5 дней".
    const QList<QListWidgetItem*> found = Grid->findItems(text->trimmed(), Qt::MatchExactly);
    if (!found.isEmpty())
        Grid->setCurrentItem(found.first());
    if (m_changed)
        m_changed(text->trimmed().left(kPayConditionLength));
}

void TPayCondManagerForm::EditBtnClick()
{
    const QString current = selected();
    if (current.isEmpty())
        return;
    const std::optional<QString> text = askWording(QStringLiteral("Редактирование условий оплаты"),
                                                   QStringLiteral("Новая формулировка:"), current,
                                                   QStringLiteral("Сохранить"));
    // Confirming an unchanged wording counts as a cancel: nothing is stored and m_changed stays
    // silent.
    if (!text || *text == current)
        return;
    if (const Refusal r = PayConditionEditor(ctx(), Client).Rename(current, *text)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
    if (m_changed)
        m_changed(text->trimmed().left(kPayConditionLength));
}

void TPayCondManagerForm::DeleteBtnClick()
{
    const QString current = selected();
    // The Delete key arrives here as well, so the hidden button is checked again; otherwise the
    // key would get round the missing right.
    if (current.isEmpty() || !DeleteBtn->isVisible())
        return;
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить условия оплаты?</b>")))
        return;
    if (const Refusal r = PayConditionEditor(ctx(), Client).Remove(current)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
    // The empty wording tells the order window that a condition was deleted and there is no new
    // text to take.
    if (m_changed)
        m_changed({});
}

void TPayCondManagerForm::keyPressEvent(QKeyEvent* e)
{
    // These keys arrive once the focused control has left them unhandled. The handled ones return
    // without the base class, so it does not act on them a second time.
    switch (e->key()) {
    case Qt::Key_F2:
        EditBtnClick();
        return;
    case Qt::Key_Delete:
        DeleteBtnClick();
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F1: {
        // An empty address opens nothing, but F1 still counts as handled.
        const QString url = ctx().env().Settings.serviceUrl(QStringLiteral("/help/usloviya_oplaty.html"));
        if (!url.isEmpty())
            ctx().opener().open(url);
        return;
    }
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
