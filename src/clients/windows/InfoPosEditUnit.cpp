/*
 * Builds the card for one information position and moves its data between the widgets and the
 * store. Open reads the record, gives it to LoadCard while the window is being prepared, then
 * picks the field to focus. Store goes the other way: it builds a record from the widgets and the
 * card's ID and returns the refusal of Save, if there is one. The ID ties the two together, with 0
 * standing for a position not stored yet.
 */
#include "clients/windows/InfoPosEditUnit.h"

#include "clients/windows/CodeEdit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TInfoPosEditForm::TInfoPosEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новая информационная позиция"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    InfoPos = new QLineEdit(this);
    InfoPos->setObjectName(QStringLiteral("InfoPos"));
    ui::LimitToColumn(InfoPos, QStringLiteral("ИнфоПозиции"), QStringLiteral("Наименование"));
    form->addRow(new QLabel(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), this), InfoPos);
    auto* codeRow = new QHBoxLayout;
    InfoCode = new TCodeEdit(this);
    ui::LimitToColumn(InfoCode, QStringLiteral("ИнфоПозиции"), QStringLiteral("ИнфоКод"));
    InfoCode->setObjectName(QStringLiteral("InfoCode"));
    CopyBtn = new ui::TLinkLabel(QStringLiteral("Скопировать"), this);
    CopyBtn->setToolTip(QStringLiteral("Копировать код"));
    codeRow->addWidget(InfoCode, 1);
    codeRow->addWidget(CopyBtn);
    form->addRow(QStringLiteral("Код:"), codeRow);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    connect(CopyBtn, &ui::TLinkLabel::clicked, InfoCode, ui::Guard(InfoCode, &TCodeEdit::CopyCode));
    HelpPage = QStringLiteral("informatsionnye_pozitsii.html");
    ui::SetDesignedSize(this, {420, 140});
}

// With id 0 the card opens on an empty record. For another id the record is loaded first, and a
// result whose ID is 0 means it was not found: no window opens and the caller gets nullptr, so
// callers must allow for that.
TInfoPosEditForm* TInfoPosEditForm::Open(TChildWindowHost& host, int id)
{
    InfoPosition p;
    if (id != 0) {
        p = InfoPositionStore(host.app()).Load(id);
        if (p.ID == 0)
            return nullptr;
    }
    const QString caption =
        id != 0 ? QStringLiteral("Редактирование информационной позиции") : QStringLiteral("Новая информационная позиция");
    return OpenChildWindow<TInfoPosEditForm>(
        host,
        {.name = QStringLiteral("InfoPosEditForm"), .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + p.Name : caption},
        {.prepare =
             [&](TInfoPosEditForm& w) {
                 w.setWindowTitle(caption);
                 w.LoadCard(p);
             },
         .load =
             [id](TInfoPosEditForm& w) {
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.InfoPos->setFocus();
             }});
}

// Must run before Store, which saves under the ID taken here.
void TInfoPosEditForm::LoadCard(const InfoPosition& p)
{
    ID = p.ID;
    SetMode(p.ID != 0 ? 1 : 0);
    InfoPos->setText(p.Name);
    InfoCode->setText(p.Code);
    // Set on each load, so the field opens again when the record's code is not a service one.
    InfoCode->setEnabled(!IsServiceInfoCode(p.Code));
}

Refusal TInfoPosEditForm::Store()
{
    // A code field holding exactly "$$" is saved as an empty code; other text, such as "$A$", goes
    // through unchanged.
    InfoPosition p{ID, InfoPos->text(), InfoCode->text() == u"$$" ? QString() : InfoCode->text()};
    if (const Refusal r = m_store.Save(p))
        return r;
    // The ID is read back from the record after Save, so a card opened with 0 goes on with
    // whatever ID Save left there. A refused save returns earlier and leaves the card's ID as it
    // was.
    ID = p.ID;
    return {};
}

}  // namespace kv
