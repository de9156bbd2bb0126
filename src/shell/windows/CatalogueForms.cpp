/*
 * Gives catalogue windows their shared behaviour and leaves reading and storing rows to the
 * derived classes. A list turns the signals of its body into virtual calls and reads its rows
 * again when a change of one of its tables is announced. A card runs its virtual Store on OK or
 * Enter and closes only when no refusal came back.
 */
#include "shell/windows/CatalogueForms.h"

#include "shell/AppContext.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kv {

void OpenHelpPage(AppContext& ctx, const QString& page)
{
    const QString url = ctx.env().Settings.serviceUrl(QStringLiteral("/help/") + page);
    if (!url.isEmpty())
        ctx.opener().open(url);
}

namespace {

bool showRefusal(const Refusal& r)
{
    if (!r)
        return false;
    ShowInformation(r.title, r.html);
    return true;
}

}  // namespace

// ---- List ------------------------------------------------------------------

TCatalogueListForm::TCatalogueListForm(AppContext& ctx, const QStringList& tables) : TChildForm(ctx)
{
    // No rows are read here: ReadRows is pure virtual and cannot run during construction, so the
    // first LoadData has to come from outside, once the window is made.
    auto* col = new QVBoxLayout(this);
    Body = new ui::TCatalogueList(this);
    col->addWidget(Body);

    connect(Body, &ui::TCatalogueList::newRequested, this, ui::Guard([this] { NewBtnClick(); }));
    connect(Body, &ui::TCatalogueList::editRequested, this,
            [this](int id) { ui::RunGuarded([this, id] { EditBtnClick(id); }); });
    connect(Body, &ui::TCatalogueList::deleteRequested, this,
            [this](int id) { ui::RunGuarded([this, id] { DeleteBtnClick(id); }); });
    connect(Body, &ui::TCatalogueList::closeRequested, this, ui::Guard([this] { CloseWindow(); }));
    // The table names are captured by value, as the connection outlives the constructor's
    // argument; it ends with the list, which is its context object.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this, tables](const Change& c) {
        if (!tables.contains(c.table))
            return;
        ui::RunGuarded([this, c] {
            LoadData();
            // A row just created is the one the user wants to see.
            if (c.kind == Change::Kind::Created && c.id > 0)
                Body->List->selectId(c.id);
        });
    });
}

void TCatalogueListForm::LoadData()
{
    Body->List->setRows(ReadRows());
}

bool TCatalogueListForm::Refused(const Refusal& r)
{
    return showRefusal(r);
}

void TCatalogueListForm::HandOver(int slot, const QString& value)
{
    // Writes only for the slot the list was opened with: with Prm 3, slot 3 is written and slot 2
    // ignored. Slot 0 means no slot, so it is refused even though Prm is 0 by default.
    if (slot > 0 && Prm == slot)
        ctx().exchange().Put(Wnd, slot, value);
}

void TCatalogueListForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && !HelpPage.isEmpty()) {
        OpenHelpPage(ctx(), HelpPage);
        return;
    }
    TChildForm::keyPressEvent(e);
}

// ---- Card ------------------------------------------------------------------

TCatalogueCardForm::TCatalogueCardForm(AppContext& ctx) : TChildForm(ctx)
{
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    // The row is in no layout yet; the derived card has to add it to its own through ButtonRow.
    m_buttonRow = row;
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TCatalogueCardForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Needs OKBtn to exist, since the mode is kept in a property of that button.
    SetMode(0);
}

int TCatalogueCardForm::Mode() const
{
    return OKBtn->property("Tag").toInt();
}

void TCatalogueCardForm::SetMode(int mode)
{
    OKBtn->setProperty("Tag", mode);
    OKBtn->setText(mode == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
}

void TCatalogueCardForm::OKBtnClick()
{
    // A money or number field whose text is no number stores nothing.
    if (const QString unreadable = ui::UnreadableNumber(this); !unreadable.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка заполнения"), unreadable);
        return;
    }
    // Becomes true only after Store has returned without a refusal. An exception skips the
    // assignment, so the card stays open with what the user typed.
    bool stored = false;
    ui::RunGuarded([this, &stored] { stored = !Refused(catalogue::StoreText([this] { return Store(); })); });
    if (stored)
        CloseWindow();
}

bool TCatalogueCardForm::Refused(const Refusal& r)
{
    return showRefusal(r);
}

void TCatalogueCardForm::HandOver(int slot, const QString& value)
{
    if (slot > 0 && Prm == slot)
        ctx().exchange().Put(Wnd, slot, value);
}

void TCatalogueCardForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        if (!HelpPage.isEmpty()) {
            OpenHelpPage(ctx(), HelpPage);
            return;
        }
        break;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter stores the card, except in a field of several lines; on a
        // button it presses that button.
        QWidget* f = focusWidget();
        // Tested before the storing branch, so that Enter on "Отмена" cancels the card instead of
        // storing it.
        if (auto* button = qobject_cast<QPushButton*>(f)) {
            button->click();
            return;
        }
        // With no focused field both casts give null and Enter stores. While OK is disabled the
        // key goes on to the base class.
        if (!qobject_cast<QPlainTextEdit*>(f) && !qobject_cast<QTextEdit*>(f) && OKBtn->isEnabled()) {
            OKBtnClick();
            return;
        }
        break;
    }
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
