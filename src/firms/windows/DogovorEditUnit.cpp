/*
 * Edits one contract with a client or a performer, new or stored, in a window whose side picks
 * captions, tables, rights and the names of dependent windows. Open creates the window, and
 * LoadCard copies the contract into the fields and into m_contract. That copy carries what no
 * field holds, such as the key, the counterparty and the manager's key. OKBtnClick lays the fields
 * over it, saves through ContractStore, calls Stored and closes; a refusal leaves the window open
 * for correction.
 */
#include "firms/windows/DogovorEditUnit.h"

#include "clients/windows/ManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

QDateEdit* dateField(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

}  // namespace

TDogovorEditForm::TDogovorEditForm(AppContext& ctx, ContractSide side) : TChildForm(ctx), m_side(side)
{
    const bool client = side == ContractSide::Client;
    setWindowTitle(client ? QStringLiteral("Новый договор с клиентом") : QStringLiteral("Новый договор с исполнителем"));
    Number = new ui::TNumberEdit(0, 0, 999999999, this, QStringLiteral("№ документа"));
    Number->setObjectName(QStringLiteral("Number"));
    DogovorDate = dateField(this, "DogovorDate");
    Expiration = new QCheckBox(QStringLiteral("Дата окончания:"), this);
    Expiration->setObjectName(QStringLiteral("Expiration"));
    ExpirationDate = dateField(this, "ExpirationDate");
    ExpirationDate->setEnabled(false);
    Literal = new QLineEdit(this);
    Literal->setObjectName(QStringLiteral("Literal"));
    ui::LimitToColumn(Literal, client ? QStringLiteral("Договоры") : QStringLiteral("ИспДоговоры"), QStringLiteral("Literal"));
    Scan = new QCheckBox(QStringLiteral("Скан-копия"), this);
    Scan->setObjectName(QStringLiteral("Scan"));
    ScanDate = dateField(this, "ScanDate");
    Sent = new QCheckBox(QStringLiteral("Оригинал отправлен"), this);
    Sent->setObjectName(QStringLiteral("Sent"));
    SentDate = dateField(this, "SentDate");
    Orig = new QCheckBox(QStringLiteral("Оригинал получен"), this);
    Orig->setObjectName(QStringLiteral("Orig"));
    OrigDate = dateField(this, "OrigDate");
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    ui::LimitToColumn(Comment, client ? QStringLiteral("Договоры") : QStringLiteral("ИспДоговоры"), QStringLiteral("Comment"));
    ManagerNameLabel = new QLabel(this);
    ManagerNameLabel->setObjectName(QStringLiteral("ManagerNameLabel"));
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));
    DocumentBtn->setFlat(true);
    DocumentBtn->setAutoDefault(false);
    DocumentBtn->setCursor(Qt::PointingHandCursor);
    ManagerChangeBtn = new QPushButton(QStringLiteral("Менеджер"), this);
    ManagerChangeBtn->setObjectName(QStringLiteral("ManagerChangeBtn"));
    ManagerChangeBtn->setFlat(true);
    ManagerChangeBtn->setAutoDefault(false);
    ManagerChangeBtn->setCursor(Qt::PointingHandCursor);
    ManagerChangeBtn->setVisible(ctx.rights().ACCESS_MANAGER_EDIT);
    OpenOption = new QCheckBox(QStringLiteral("Открыть договор"), this);
    OpenOption->setObjectName(QStringLiteral("OpenOption"));
    OpenOption->setChecked(true);
    OpenOption->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("№ документа:"), Number);
    form->addRow(QStringLiteral("Дата документа:"), DogovorDate);
    form->addRow(Expiration, ExpirationDate);
    form->addRow(QStringLiteral("Буквенное обозначение номера:"), Literal);
    form->addRow(QString(), DocumentBtn);
    form->addRow(Scan, ScanDate);
    form->addRow(Sent, SentDate);
    form->addRow(Orig, OrigDate);
    form->addRow(QStringLiteral("Комментарий:"), Comment);
    form->addRow(QStringLiteral("Менеджер:"), ManagerNameLabel);
    form->addRow(QString(), ManagerChangeBtn);
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(OpenOption);
    col->addStretch(1);
    col->addLayout(buttons);

    // The clicked signal answers the user's click but not setChecked, so loading a contract does
    // not overwrite its stored dates with today. A tick by hand starts from today again: a scan
    // date of last week, unticked and ticked, comes back as the current day.
    for (auto [box, date] : {std::pair{Scan, ScanDate}, std::pair{Sent, SentDate}, std::pair{Orig, OrigDate}}) {
        date->hide();
        connect(box, &QCheckBox::clicked, this, ui::Guard([this, date = date](bool on) {
            date->setDate(this->ctx().clock().today());
            date->setVisible(on);
        }));
    }
    // The toggled signal, unlike clicked, is also sent when setChecked changes the state, so
    // LoadCard passes through here as well.
    connect(Expiration, &QCheckBox::toggled, this, [this](bool on) {
        ExpirationDate->setEnabled(on);
        if (on)
            ExpirationDate->setDate(this->ctx().clock().today());
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard([this] { DocumentBtnClick(); }));
    Literal->installEventFilter(this);
    connect(ManagerChangeBtn, &QPushButton::clicked, this, ui::Guard([this] { ManagerChangeBtnClick(); }));
    // These must stay equal to the window names used in DocumentBtnClick and
    // ManagerChangeBtnClick.
    DependentWindows = {client ? QStringLiteral("ClientDocFileForm") : QStringLiteral("WorkerDocFileForm"),
                        client ? QStringLiteral("ContractManagerForm") : QStringLiteral("WorkerContractManagerForm")};
    // Without the right the fields for the sent and received original are greyed but still hold
    // the loaded ticks, which OKBtnClick collects like the others, so saving keeps them. The scan
    // fields stay open to change.
    const bool paper = client ? ctx.rights().ACCESS_CONTRACT_CLT_DOC : ctx.rights().ACCESS_CONTRACT_WRK_DOC;
    for (QWidget* w : {static_cast<QWidget*>(Sent), static_cast<QWidget*>(SentDate), static_cast<QWidget*>(Orig),
                       static_cast<QWidget*>(OrigDate)})
        w->setEnabled(paper);
    ui::SetDesignedSize(this, {420, 380});
    ui::KeepFrameAround(this);
}

// The manager's name is looked up before the window opens, since the contract is asked for the key
// alone. The two sides open under different window names, the performer's in a class of its own,
// and share one prepare; the lambdas refer to this call's locals and must run before it returns.
TDogovorEditForm* TDogovorEditForm::Open(TChildWindowHost& host, ContractSide side, const Contract& c, const QString& counterparty)
{
    AppContext& ctx = host.app();
    const QString manager = ContractStore(ctx, side).UserNames().value(c.UserID);
    auto prepare = [&](TDogovorEditForm& w) { w.LoadCard(c, counterparty, manager); };
    if (side == ContractSide::Client)
        return OpenChildWindow<TDogovorEditForm>(host, {.name = QStringLiteral("DogovorEditForm")}, {.prepare = prepare});
    return OpenChildWindow<TWorkerDogovorEditForm>(host, {.name = QStringLiteral("WorkerDogovorEditForm")},
                                                   {.prepare = [&](TWorkerDogovorEditForm& w) { prepare(w); }});
}

void TDogovorEditForm::LoadCard(const Contract& c, const QString& counterparty, const QString& managerName)
{
    m_contract = c;
    m_counterparty = counterparty;
    const bool client = m_side == ContractSide::Client;
    const bool stored = c.ID != 0;
    setWindowTitle(stored ? (client ? QStringLiteral("Редактирование договора с клиентом") : QStringLiteral("Редактирование договора с исполнителем"))
                          : (client ? QStringLiteral("Новый договор с клиентом") : QStringLiteral("Новый договор с исполнителем")));
    OKBtn->setText(stored ? QStringLiteral("Сохранить") : QStringLiteral("Создать"));
    // An unset number shows as an empty field instead of 0, which also keeps eventFilter from
    // offering "0" as the start of the literal.
    if (c.Number > 0)
        Number->setValue(c.Number);
    else
        Number->clear();
    DogovorDate->setDate(c.Date.isValid() ? c.Date : ctx().clock().today());
    // The tick goes first: switching it on makes the toggled handler write today's date, and the
    // next lines replace it with the stored one. In the reverse order the stored date would be
    // lost.
    Expiration->setChecked(c.Expiration.isValid());
    if (c.Expiration.isValid())
        ExpirationDate->setDate(c.Expiration);
    Literal->setText(c.Literal);
    Comment->setText(c.Comment);
    for (auto [box, date, on, value] : {std::tuple{Scan, ScanDate, c.Scan, c.ScanDate}, std::tuple{Sent, SentDate, c.Sent, c.SentDate},
                                        std::tuple{Orig, OrigDate, c.Orig, c.OrigDate}}) {
        // setChecked sends no clicked, so the date's visibility and value are set here. Without a
        // stored date today's stands ready behind an unticked box, and OKBtnClick stores a null
        // date for it.
        box->setChecked(on);
        date->setVisible(on);
        date->setDate(value.isValid() ? value : ctx().clock().today());
    }
    ManagerNameLabel->setText(managerName);
    OpenOption->setVisible(!stored);
}

// Works for a contract not yet stored too, because the documents are asked for by counterparty
// rather than by contract; without a counterparty nothing opens.
void TDogovorEditForm::DocumentBtnClick()
{
    if (!host() || m_contract.CounterpartyID == 0)
        return;
    const bool client = m_side == ContractSide::Client;
    // Off while the other window opens, so a second click in that time cannot start another.
    DocumentBtn->setEnabled(false);
    TContragentDocForm::Open(*host(), client ? 1 : 2, m_contract.CounterpartyID, m_counterparty,
                             client ? QStringLiteral("ClientDocFileForm") : QStringLiteral("WorkerDocFileForm"));
    DocumentBtn->setEnabled(true);
}

void TDogovorEditForm::ManagerChangeBtnClick()
{
    if (!host() || !ctx().rights().ACCESS_MANAGER_EDIT)
        return;
    const bool client = m_side == ContractSide::Client;
    // The picker may answer after this form has been closed and destroyed; the guarded pointer is
    // then null and the answer is dropped.
    QPointer<TDogovorEditForm> self(this);
    TManagerForm* picker = TManagerForm::OpenOrderCoManager(
        *host(), client ? QStringLiteral("ContractManagerForm") : QStringLiteral("WorkerContractManagerForm"), m_contract.UserID, 0,
        QStringLiteral("Изменение менеджера договора"), [self](int userId, const QString& name) {
            if (!self)
                return;
            // Changes the copy in memory only; the new manager is stored with the rest on OK and
            // lost on Cancel. A key of 0 clears the label.
            self->m_contract.UserID = userId;
            self->ManagerNameLabel->setText(userId ? name : QString());
        });
    if (picker) {
        picker->setWindowTitle(QStringLiteral("Изменение менеджера договора"));
        picker->TitleLabel->setText(QStringLiteral("Менеджер:"));
    }
}

bool TDogovorEditForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Literal) {
        // An empty literal starts from the number; left unchanged, it is
        // emptied again so that it is never stored.
        if (e->type() == QEvent::FocusIn && Literal->text().isEmpty() && !Number->text().isEmpty()) {
            // With number 125 the field becomes "125". Typing "A-" at the start gives "A-125",
            // which stays; leaving "125" as it was empties the field on focus out.
            Literal->setText(Number->text());
            // The filter runs before the field handles the event itself, and that handling may
            // select the text or place the cursor. The delay lets it finish, so that typing goes
            // in front of the number.
            QTimer::singleShot(100, Literal, ui::Guard([l = Literal] {
                l->deselect();
                l->setCursorPosition(0);
            }));
        } else if (e->type() == QEvent::FocusOut && Literal->text() == Number->text()) {
            Literal->clear();
        }
    }
    return TChildForm::eventFilter(watched, e);
}

void TDogovorEditForm::OKBtnClick()
{
    if (const QString unreadable = ui::UnreadableNumber(this); !unreadable.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка заполнения"), unreadable);
        return;
    }
    // A working copy: m_contract is replaced only once Save succeeds, so after a refusal the next
    // attempt starts from the same state.
    Contract c = m_contract;
    c.Number = Number->intValue();
    c.Date = DogovorDate->date();
    // An unticked box gives a null date even though the disabled field may still show one; the
    // three dates below follow the same rule with hidden fields.
    c.Expiration = Expiration->isChecked() ? ExpirationDate->date() : QDate();
    c.Literal = Literal->text();
    c.Scan = Scan->isChecked();
    c.ScanDate = c.Scan ? ScanDate->date() : QDate();
    c.Sent = Sent->isChecked();
    c.SentDate = c.Sent ? SentDate->date() : QDate();
    c.Orig = Orig->isChecked();
    c.OrigDate = c.Orig ? OrigDate->date() : QDate();
    c.Comment = Comment->text();
    const Refusal r = ContractStore(ctx(), m_side).Save(c, m_counterparty);
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    m_contract = c;
    // Called before closing, while the window still exists; whoever opened the window may leave it
    // unset.
    if (Stored)
        Stored(c);
    CloseWindow();
}

// Escape closes without storing, like Cancel. Both keys return early, so the base class does not
// handle them a second time.
void TDogovorEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("dogovory.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
