/*
 * Builds the terms window common to clients and performers, loads it through TermsStore and saves
 * it in one call. The owner kind given to the constructor picks the table, captions and wordings
 * list, while OwnerID, which must be set before LoadData, picks the record. LoadData fills the
 * shared fields, keeps the terms it read in m_read and then calls loadOwn; OKBtnClick gathers the
 * same fields, calls collectOwn and passes the result to Save with m_read. Subclasses add their
 * rows and tabs to the pages made here. The payment wordings and the request blanks are handled at
 * once, apart from that save.
 */
#include "firms/windows/TermsFormBase.h"

#include "firms/PayConditions.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "firms/windows/PriceGrid.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TTermsFormBase::TTermsFormBase(AppContext& ctx, TermsOwner owner) : TChildForm(ctx), m_owner(owner)
{
    const ReferenceCaches& c = ctx.caches();
    const QString cur = c.Currency;
    // Captions and price kinds are parallel lists matched by position, so a column added to one
    // needs its partner in the other. The last column depends on UseTKM: when on, with "руб." as
    // the currency, it reads "1 т·км /руб."; when off, it is named after CurSecondTarif.
    Grid = new TPriceGrid(QStringLiteral("Тип транспорта"),
                          {QStringLiteral("Подача"), QStringLiteral("Минимал"), QStringLiteral("1 час /") + cur,
                           QStringLiteral("1 км /") + cur, QStringLiteral("1 ") + c.CurFirstTarif + QStringLiteral(" /") + cur,
                           c.UseTKM ? QString(QStringLiteral("1 т·км /") + cur) : QString(QStringLiteral("1 ") + c.CurSecondTarif + QStringLiteral(" /") + cur)},
                          ClientVehiclePrices().kinds, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    FixGrid = new TPriceGrid(QStringLiteral("Маршрут"), {QStringLiteral("Ставка, ") + cur}, {PriceKind::Money}, this);
    FixGrid->setObjectName(QStringLiteral("FixGrid"));
    ServiceGrid = new TPriceGrid(QStringLiteral("Услуга"), {QStringLiteral("1 час, ") + cur, QStringLiteral("Ставка, ") + cur},
                                 {PriceKind::Money, PriceKind::Money}, this);
    ServiceGrid->setObjectName(QStringLiteral("ServiceGrid"));

    PayCond = new QComboBox(this);
    PayCond->setObjectName(QStringLiteral("PayCond"));
    PayCond->setEditable(true);
    // Text typed by the user stays in the edit line and is not added to the list, which shows only
    // the stored wordings.
    PayCond->setInsertPolicy(QComboBox::NoInsert);
    const QString table = owner == TermsOwner::Client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
    ui::LimitToColumn(PayCond->lineEdit(), table, QStringLiteral("PayCond"));
    EditBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    // Both day counts are made alike; their tooltip tells the user that 0 stands for the default.
    auto digits = [this](const char* name, const QString& caption) {
        auto* e = new ui::TNumberEdit(0, 0, 9999, this, caption);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QStringLiteral("0 — по умолчанию"));
        return e;
    };
    DayForPay = digits("DayForPay", QStringLiteral("Срок оплаты"));
    SetPaymentLimit = new QCheckBox(QStringLiteral("от даты счета"), this);
    SetPaymentLimit->setObjectName(QStringLiteral("SetPaymentLimit"));
    DayForDoc = digits("DayForDoc", QStringLiteral("Возврат документов"));
    PDPreset = new QComboBox(this);
    PDPreset->setObjectName(QStringLiteral("PDPreset"));
    OpenBlankBtn = new ui::TLinkLabel(owner == TermsOwner::Client ? QStringLiteral("Бланк заявки клиента")
                                                                  : QStringLiteral("Бланк заявки исполнителю"),
                                      this);
    OpenBlankBtn->setObjectName(QStringLiteral("OpenBlankBtn"));
    MaxDebt = new ui::TMoneyEdit(this, QStringLiteral("Максимальный долг"));
    MaxDebt->setObjectName(QStringLiteral("MaxDebt"));
    Block = new QCheckBox(QStringLiteral("Заблокировать"), this);
    Block->setObjectName(QStringLiteral("Block"));
    BlockReasonLabel = new QLabel(QStringLiteral("Обоснование"), this);
    BlockReason = new QLineEdit(this);
    BlockReason->setObjectName(QStringLiteral("BlockReason"));
    ui::LimitToColumn(BlockReason, table, QStringLiteral("BlockReason"));
    StopMail = new QCheckBox(QStringLiteral("Запретить E-mail уведомления"), this);
    StopMail->setObjectName(QStringLiteral("StopMail"));

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(Grid, QStringLiteral("Тарифы"));
    Pages->addTab(FixGrid, QStringLiteral("Ставки"));
    Pages->addTab(ServiceGrid, QStringLiteral("Услуги"));
    TermsPage = new QWidget(this);
    TermsForm = new QFormLayout(TermsPage);
    auto* payRow = new QHBoxLayout;
    payRow->addWidget(PayCond, 1);
    payRow->addWidget(EditBtn);
    TermsForm->addRow(QStringLiteral("Условия оплаты:"), payRow);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(DayForPay);
    delayRow->addWidget(new QLabel(QStringLiteral("рабочих дней"), TermsPage));
    delayRow->addWidget(SetPaymentLimit);
    delayRow->addStretch(1);
    TermsForm->addRow(QStringLiteral("Срок оплаты"), delayRow);
    auto* docRow = new QHBoxLayout;
    docRow->addWidget(DayForDoc);
    docRow->addWidget(new QLabel(QStringLiteral("дней"), TermsPage));
    docRow->addStretch(1);
    TermsForm->addRow(QStringLiteral("Возврат документов"), docRow);
    TermsForm->addRow(QStringLiteral("Шаблон ПД:"), PDPreset);
    Pages->addTab(TermsPage, QStringLiteral("Условия"));
    // This page gets its rows here but no tab. A subclass adds it to Pages itself and so decides
    // where it stands among its own tabs.
    OtherPage = new QWidget(this);
    OtherForm = new QFormLayout(OtherPage);
    OtherForm->addRow(QStringLiteral("Максимальный долг:"), MaxDebt);
    auto* blockRow = new QHBoxLayout;
    blockRow->addWidget(Block);
    blockRow->addWidget(new QLabel(QStringLiteral("— добавить в черный список"), OtherPage));
    blockRow->addStretch(1);
    OtherForm->addRow(blockRow);
    OtherForm->addRow(BlockReasonLabel, BlockReason);
    OtherForm->addRow(StopMail);

    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenBlankBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* col = new QVBoxLayout(this);
    col->addWidget(Pages, 1);
    col->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(EditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(OpenBlankBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenBlankBtnClick(); }));
    // The reason field follows the check box. The visibility test keeps LoadData, whose setChecked
    // also fires this signal, from pulling the focus while the window is not yet on screen.
    connect(Block, &QCheckBox::toggled, this, [this](bool on) {
        BlockReason->setVisible(on);
        BlockReasonLabel->setVisible(on);
        if (on && isVisible())
            BlockReason->setFocus();
    });
    connect(Grid, &TPriceGrid::enterPressed, this, ui::Guard([this] { OKBtn->setFocus(); }));
    // activated fires only on a choice by the user, so filling the box in LoadData does not move
    // the focus. The timer waits until the box has finished with the choice.
    connect(PDPreset, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, CancelBtn, ui::Guard([this] { CancelBtn->setFocus(); })); }));
    for (TPriceGrid* g : {FixGrid, ServiceGrid})
        connect(g, &TPriceGrid::valueEdited, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    // The box starts unchecked and toggled fires only on a change, so the initial hidden state has
    // to be set by hand.
    BlockReason->hide();
    BlockReasonLabel->hide();
    DependentWindows = {owner == TermsOwner::Client ? QStringLiteral("ClientPayCondForm") : QStringLiteral("WorkerPayCondForm")};
    ui::SetDesignedSize(this, {760, 420});
    ui::KeepFrameAround(this);
}

void TTermsFormBase::ReloadPayCondList()
{
    // Clearing an editable box wipes its text, and adding items to an empty one selects the first.
    // The text is therefore saved before and put back after, even if the new list no longer holds
    // it.
    const QString text = PayCond->currentText();
    PayCond->clear();
    PayCond->addItems(PayCondStore(ctx(), m_owner == TermsOwner::Client ? PayCondKind::Client : PayCondKind::Worker).List());
    PayCond->setEditText(text);
}

void TTermsFormBase::LoadData()
{
    TermsStore s = store();
    // Prices are loaded apart from the terms and are shown even when no terms are found.
    const TermsPrices prices = s.LoadPrices();
    Grid->setLines(prices.Vehicles);
    FixGrid->setLines(prices.Fixed);
    ServiceGrid->setLines(prices.Services);
    // Without terms the method stops here: m_read is not set, the presets are not loaded and
    // loadOwn is not called.
    const std::optional<CounterpartyTerms> t = s.Load();
    if (!t)
        return;
    m_read = t;
    // A name given by the opener wins; the stored one only fills a gap.
    if (CurName.isEmpty())
        CurName = t->Name;
    ReloadPayCondList();
    // The wording is set as plain text and not looked up, so one missing from the list still
    // shows.
    PayCond->setEditText(t->PayCond);
    DayForPay->setValue(t->DayForPay);
    SetPaymentLimit->setChecked(t->LimitAction);
    DayForDoc->setValue(t->DayForDoc);
    MaxDebt->setValue(Money::fromDouble(t->MaxDebt));
    Block->setChecked(t->Block);
    BlockReason->setText(t->BlockReason);
    StopMail->setChecked(t->StopMail);
    m_presets = s.Presets();
    PDPreset->clear();
    PDPreset->addItem(QStringLiteral("(По умолчанию)"));
    // Entry 0 is the default, so preset i sits at i + 1. With preset ids 4 and 9 and a stored 9,
    // the match at i = 1 gives entry 2. A stored id that is not among the presets leaves entry 0
    // chosen, and the next save then writes 0.
    int at = 0;
    for (int i = 0; i < m_presets.size(); ++i) {
        PDPreset->addItem(m_presets[i].second);
        if (m_presets[i].first == t->PresetID)
            at = i + 1;
    }
    PDPreset->setCurrentIndex(at);
    // These rights only lock the fields. OKBtnClick still reads them, so a locked field is saved
    // with the value loaded above.
    DayForPay->setEnabled(s.MayChangeDelay());
    SetPaymentLimit->setEnabled(s.MayChangeDelay());
    MaxDebt->setEnabled(s.MayChangeDebt());
    // Hiding the button is what makes the window read-only, as OKBtnClick checks its visibility.
    OKBtn->setVisible(s.Editable());
    // Runs last, when the shared fields and m_read are already in place for the subclass.
    loadOwn(*t);
}

void TTermsFormBase::OKBtnClick()
{
    // Stops a call that does not come from a click on the button. isVisible is also false while
    // the window itself is hidden, so nothing can be saved then.
    if (!OKBtn->isVisible())
        return;
    // A number or amount that cannot be read stores nothing.
    if (const QString unreadable = ui::UnreadableNumber(this); !unreadable.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка заполнения"), unreadable);
        return;
    }
    // This is a fresh structure, not a copy of m_read: a field that neither this method nor
    // collectOwn sets reaches Save with its default.
    CounterpartyTerms t;
    t.PayCond = PayCond->currentText();
    t.DayForPay = DayForPay->intValue();
    t.LimitAction = SetPaymentLimit->isChecked();
    t.DayForDoc = DayForDoc->intValue();
    t.MaxDebt = MaxDebt->value().toDouble();
    t.Block = Block->isChecked();
    // The reason is sent even when the block is off and the field is hidden.
    t.BlockReason = BlockReason->text();
    t.StopMail = StopMail->isChecked();
    const int preset = PDPreset->currentIndex();
    // Reverses the shift made in LoadData: entry 2 reads m_presets[1]. Entry 0, and the -1 of a
    // box with nothing chosen, both give 0.
    t.PresetID = preset > 0 && preset <= m_presets.size() ? m_presets[preset - 1].first : 0;
    // Comes after the shared fields, so a subclass could also override one of them.
    collectOwn(t);
    // The order in the braces is vehicles, routes, services. All three lists have the same type,
    // so a swap would compile and store prices under the wrong heading.
    const Refusal r = store().Save(t, {Grid->lines(), FixGrid->lines(), ServiceGrid->lines()}, m_read);
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TTermsFormBase::EditBtnClick()
{
    // The wordings window tells the two lists apart by number: 1 for clients, 2 for performers.
    const int condType = m_owner == TermsOwner::Client ? 1 : 2;
    TPayCondManagerForm* w = TPayCondManagerForm::Open(*host(), condType);
    if (!w)
        return;
    // The callback is kept by the other window and may run after this one is closed; the guarded
    // pointer then reads null and the reload is skipped.
    QPointer<TTermsFormBase> self(this);
    w->OwnerRefresh = [self](const QString&) {
        if (self)
            self->ReloadPayCondList();
    };
}

void TTermsFormBase::OpenBlankBtnClick()
{
    TermsStore s = store();
    const QString programDir = ctx().env().ProgramDir;
    Refusal refused;
    // The refusal comes back through the second argument, so it must be checked before the folder
    // is used.
    const QString folder = s.BlankFolder(programDir, &refused);
    if (refused) {
        ShowInformation(refused.title, refused.html);
        return;
    }
    // The question comes up only while the counterparty has no blanks of its own; afterwards the
    // link opens the folder directly. The blanks are created at once, so Cancel in this window
    // does not undo it. The name is escaped because the message is rich text.
    if (!s.HasBlank(programDir)) {
        const QString who = m_owner == TermsOwner::Client ? QStringLiteral("клиента") : QStringLiteral("исполнителя");
        if (!AskQuestion(QStringLiteral("Подтверждение"),
                         QStringLiteral("Действительно ли требуется использовать <b>индивидуальный бланк заявки</b> для %1 <b>%2</b>?")
                             .arg(who, CurName.toHtmlEscaped())))
            return;
        if (!s.PrepareBlanks(programDir)) {
            ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось создать папку бланков."));
            return;
        }
    }
    ctx().opener().open(folder);
}

void TTermsFormBase::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
