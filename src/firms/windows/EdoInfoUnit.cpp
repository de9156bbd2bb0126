/*
 * Shows the four EDO values of one firm in a child window and stores what the user changed. Open's
 * prepare step sets Firm_ID and then calls LoadData, which reads by it. LoadData fills the fields
 * and keeps the same values in m_read; SaveBtnClick passes m_read together with the current texts,
 * so a save relies on an earlier load. The right ACCESS_CONTROL_FIRM decides both whether SaveBtn
 * is shown and whether a save goes ahead.
 */
#include "firms/windows/EdoInfoUnit.h"

#include "firms/EdoData.h"
#include "shell/AppContext.h"
#include "shell/Catalogue.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TEdoInfoForm::TEdoInfoForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Данные ЭДО"));
    // The settings of the document flow, each of its own form.
    auto field = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, length);
        return e;
    };
    edSenderID = field("edSenderID", edo_limits::SenderID);
    EDOName = field("EDOName", edo_limits::Name);
    EDOINN = field("EDOINN", edo_limits::INN);
    edSenderEDO = field("edSenderEDO", edo_limits::Code);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Идентификатор участника документооборота:"), this));
    col->addWidget(edSenderID);
    auto* operatorBox = new QGroupBox(QStringLiteral("Данные оператора ЭДО"), this);
    auto* form = new QFormLayout(operatorBox);
    form->addRow(QStringLiteral("Наименование организации:"), EDOName);
    form->addRow(QStringLiteral("ИНН:"), EDOINN);
    form->addRow(QStringLiteral("Код ЭДО:"), edSenderEDO);
    col->addWidget(operatorBox);
    col->addStretch(1);
    SaveBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With auto-default off, Cancel does not take the default role from SaveBtn when it gets the
    // focus.
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {420, 260});
    ui::KeepFrameAround(this);
}

TEdoInfoForm* TEdoInfoForm::Open(TChildWindowHost& host, int firmId, const QString& firmName)
{
    // The prepare lambda holds firmId and firmName by reference, so it may run only during this
    // call. Firm_ID has to be set before LoadData, otherwise the values of firm 0 would be asked
    // for.
    return OpenChildWindow<TEdoInfoForm>(host, {.name = QStringLiteral("EdoInfoForm")},
                                         {.prepare =
                                              [&](TEdoInfoForm& w) {
                                                  w.setWindowTitle(QStringLiteral("Данные ЭДО — ") + firmName);
                                                  w.Firm_ID = firmId;
                                                  w.LoadData();
                                              },
                                          .load = [](TEdoInfoForm& w) { w.edSenderID->setFocus(); }});
}

void TEdoInfoForm::LoadData()
{
    ctx().CheckConnection();
    const EdoData d = LoadEdoData(ctx().settings(), Firm_ID);
    // Has to hold exactly what the fields are filled with below, because a difference between the
    // two marks a field as edited.
    m_read = d;
    edSenderID->setText(d.SenderID);
    EDOName->setText(d.Name);
    EDOINN->setText(d.INN);
    edSenderEDO->setText(d.Code);
    // Without the right the values can still be read; only the button goes.
    SaveBtn->setVisible(ctx().rights().ACCESS_CONTROL_FIRM);
}

void TEdoInfoForm::SaveBtnClick()
{
    // SaveBtnClick is public and can be called without the button, so the right is tested here as
    // well.
    if (!ctx().rights().ACCESS_CONTROL_FIRM) {
        const Refusal r = catalogue::AccessDenied();
        ShowInformation(r.title, r.html);
        return;
    }
    // The texts go in the order SenderID, Name, INN, Code. If only the INN was edited, the other
    // three equal m_read and are not written.
    ctx().CheckConnection();
    // What an export stored meanwhile in the fields left as read stays.
    SaveChangedEdoData(ctx().settings(), Firm_ID, m_read,
                       {edSenderID->text(), EDOName->text(), EDOINN->text(), edSenderEDO->text()});
    CloseWindow();
}

void TEdoInfoForm::keyPressEvent(QKeyEvent* e)
{
    // Escape takes the same path as CancelBtn: the window closes without a save.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("dannye_edo.html"));
        return;
    }
    // Keys not handled above go to the base form, so its own keys keep working.
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
