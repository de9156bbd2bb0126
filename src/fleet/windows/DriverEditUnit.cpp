/*
 * Builds the driver card's widgets, fills them from a Driver and writes them back through m_store.
 * Open reads the record, LoadCard spreads it over the fields and keeps it whole in m_record, then
 * ApplyRules settles whether the card can be saved and whether personal data turn into bullets. On
 * a save, Store takes the Driver that collect makes by laying the fields over m_record, saves it,
 * reads it again and hands the result to the opener. On a new card ID and Mode stay 0 until a save
 * succeeds, and StoreFirst relies on that before a window that needs the key is opened. m_hidden
 * keeps the bullets out of saves, calls and messages.
 */
#include "fleet/windows/DriverEditUnit.h"

#include "clients/ContactLinks.h"
#include "fleet/windows/DriverTarifUnit.h"
#include "fleet/windows/FleetWidgets.h"
#include "performers/CounterpartyFiles.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kv {

namespace {

const QString kDriverNewCaption = QStringLiteral("Новый водитель");
const QString kDriverEditCaption = QStringLiteral("Редактирование водителя");

// The button takes no focus, so a click leaves the cursor in the phone field and does not set off
// the clean-up that eventFilter does when the field loses focus. Without autoDefault, Enter in a
// field does not press it.
QPushButton* phoneButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The row has no parent of its own: it belongs to the layout it is added to. The field gets all
// the spare width, the buttons keep their own size.
QHBoxLayout* withButtons(QWidget* field, const QList<QWidget*>& after)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    for (QWidget* w : after)
        row->addWidget(w);
    return row;
}

}  // namespace

TDriverEditForm::TDriverEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(kDriverNewCaption);
    auto* col = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    DriverName = LineField(this, "DriverName", QStringLiteral("Водители"), "Водитель");
    RefuseNameCharacters(DriverName);
    // Both phones share Телефон, a line feed between them.
    DriverPhone = new QLineEdit(this);
    DriverPhone->setObjectName(QStringLiteral("DriverPhone"));
    ui::LimitToPartOf(DriverPhone, driver_limits::Phone, QStringLiteral("Водители"), QStringLiteral("Телефон"));
    AddDriverPhone = new QLineEdit(this);
    AddDriverPhone->setObjectName(QStringLiteral("AddDriverPhone"));
    ui::LimitToPartOf(AddDriverPhone, driver_limits::AddPhone, QStringLiteral("Водители"), QStringLiteral("Телефон"));
    CallBtn = phoneButton(this, QStringLiteral("Позвонить"), "CallBtn");
    WhatsAppBtn = phoneButton(this, QStringLiteral("WhatsApp"), "WhatsAppBtn");
    AddCallBtn = phoneButton(this, QStringLiteral("Позвонить"), "AddCallBtn");
    AddWhatsAppBtn = phoneButton(this, QStringLiteral("WhatsApp"), "AddWhatsAppBtn");
    INN = LineField(this, "INN", QStringLiteral("Водители"), "ИНН");
    SNILS = LineField(this, "SNILS", QStringLiteral("Водители"), "СНИЛС");
    top->addRow(StarredLabel(QStringLiteral("ФИО:"), this), DriverName);
    top->addRow(StarredLabel(QStringLiteral("Телефон:"), this), withButtons(DriverPhone, {CallBtn, WhatsAppBtn}));
    top->addRow(QStringLiteral("Доп. телефон:"), withButtons(AddDriverPhone, {AddCallBtn, AddWhatsAppBtn}));
    top->addRow(QStringLiteral("ИНН:"), INN);
    top->addRow(QStringLiteral("СНИЛС:"), SNILS);
    col->addLayout(top);

    // The three build functions create the fields of the pages, and the loops further down use DR,
    // Med, DOPOGCardDate, P2, Registration and Residence. Wiring them before the pages are built
    // would work on null pointers.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(buildDocuments(), QStringLiteral("Документы"));
    Pages->addTab(buildAddresses(), QStringLiteral("Адреса"));
    Pages->addTab(buildPermits(), QStringLiteral("Допуски"));
    col->addWidget(Pages, 1);

    auto* bottom = new QHBoxLayout;
    PriceBtn = new QPushButton(QStringLiteral("Условия"), this);
    PriceBtn->setObjectName(QStringLiteral("PriceBtn"));
    PriceBtn->setAutoDefault(false);
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));
    DocumentBtn->setAutoDefault(false);
    bottom->addWidget(PriceBtn);
    bottom->addWidget(DocumentBtn);
    bottom->addLayout(ButtonRow(), 1);
    col->addLayout(bottom);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // The date is asked of the clock at each call, so a card left open past midnight does not keep
    // yesterday. The lambda holds a reference to ctx, which therefore has to outlive the card.
    for (TTickedDate* d : {DR, Med, DOPOGCardDate})
        d->today = [&ctx] { return ctx.clock().today(); };
    connect(CallBtn, &QPushButton::clicked, this, ui::Guard([this] { CallBtnClick(DriverPhone); }));
    connect(AddCallBtn, &QPushButton::clicked, this, ui::Guard([this] { CallBtnClick(AddDriverPhone); }));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard([this] { WhatsAppBtnClick(DriverPhone); }));
    connect(AddWhatsAppBtn, &QPushButton::clicked, this, ui::Guard([this] { WhatsAppBtnClick(AddDriverPhone); }));
    connect(PriceBtn, &QPushButton::clicked, this, ui::Guard([this] { PriceBtnClick(); }));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard([this] { DocumentBtnClick(); }));
    // These are the fields that eventFilter tells apart by pointer. A field given a rule there
    // must be listed here as well, or its events do not reach that rule through this card.
    for (QLineEdit* e : {DriverName, DriverPhone, AddDriverPhone, Registration, Residence, P2})
        e->installEventFilter(this);

    // The second name is the one DocumentBtnClick gives to the files window; the two must stay the
    // same.
    DependentWindows = {QStringLiteral("DriverTarifForm"), QStringLiteral("DriverDocForm")};
    HelpPage = QStringLiteral("voditeli.html");
    ui::SetDesignedSize(this, {470, 440});
    ui::KeepFrameAround(this);
}

// Lays out the passport and the licence and wires the help with typing. The text of P2 is what
// gets stored; P2Date is a second view of it that collect does not read.
QWidget* TDriverEditForm::buildDocuments()
{
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    auto* passport = new QGroupBox(QStringLiteral("Паспортные данные"), page);
    auto* grid = new QGridLayout(passport);
    P0 = FormatField(passport, "P0", driver_limits::PassportSeries);
    P1 = FormatField(passport, "P1", driver_limits::PassportNumber);
    P2 = FormatField(passport, "P2", driver_limits::PassportIssued);
    P2Date = new QDateEdit(passport);
    P2Date->setObjectName(QStringLiteral("P2Date"));
    P2Date->setCalendarPopup(true);
    P2Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Today stands for "no full date typed yet". The textChanged handler of P2 falls back on it
    // too, so the date shown here does not prove that an issue date is known.
    P2Date->setDate(ctx().clock().today());
    P3 = FormatField(passport, "P3", driver_limits::PassportOffice);
    P4 = FormatField(passport, "P4", driver_limits::PassportCode);
    DR = new TTickedDate(QStringLiteral("Дата рождения:"), "DR", "DRDate", passport);
    // The short fields wide enough for what they hold at any font size.
    const int dateWidth = P2->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12;
    // The three fields share grid column 1. The sample text has 11 characters, one more than a
    // dd.MM.yyyy date, and 12 pixels are added for the frame and margins.
    for (QLineEdit* e : {P0, P2, P4})
        e->setMinimumWidth(dateWidth);
    grid->addWidget(new QLabel(QStringLiteral("Серия:"), passport), 0, 0);
    grid->addWidget(P0, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Номер:"), passport), 0, 2);
    grid->addWidget(P1, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Кем выдан:"), passport), 1, 0);
    grid->addWidget(P3, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Дата выдачи:"), passport), 2, 0);
    grid->addWidget(P2, 2, 1);
    grid->addWidget(P2Date, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Код подразделения:"), passport), 3, 0);
    grid->addWidget(P4, 3, 1);
    grid->addWidget(DR, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    col->addWidget(passport);

    auto* licence = new QGroupBox(QStringLiteral("Водительское удостоверение"), page);
    auto* form = new QFormLayout(licence);
    DriverDoc = LineField(licence, "DriverDoc", QStringLiteral("Водители"), "DriverDoc");
    DriveCat = LineField(licence, "DriveCat", QStringLiteral("Водители"), "DriveCat");
    DriveCatInfo = LineField(licence, "DriveCatInfo", QStringLiteral("Водители"), "DriveCatInfo");
    form->addRow(QStringLiteral("Серия, номер:"), DriverDoc);
    form->addRow(QStringLiteral("Категории ВУ:"), DriveCat);
    form->addRow(QStringLiteral("Период действия:"), DriveCatInfo);
    col->addWidget(licence);
    col->addStretch(1);

    // The date of issue gets its dots as it is typed; the calendar shows it
    // and writes the date picked there.
    auto issueLength = std::make_shared<int>(0);
    // Qt emits textEdited before textChanged, so issueLength still holds the length from before
    // the keystroke. Text that did not grow is left alone: "12.0" rubbed out to "12." is 3 against
    // 4 and returns, otherwise a dot just deleted could come straight back.
    connect(P2, &QLineEdit::textEdited, this, ui::Guard([this, issueLength](const QString& text) {
        if (text.size() <= *issueLength)
            return;
        const QString aided = IssueDateTyped(text);
        if (aided != text) {
            // setText emits textChanged but not textEdited, so this handler does not call itself.
            // The cursor goes to the end, even when the digit was put into the middle.
            P2->setText(aided);
            P2->setCursorPosition(int(aided.size()));
        }
    }));
    // Runs for typed text and for text set by code alike, so the length and the calendar also
    // follow a card being loaded. An unfinished date such as "12.0" does not parse: the calendar
    // shows today and P2 keeps what was typed.
    connect(P2, &QLineEdit::textChanged, this, [this, issueLength](const QString& text) {
        *issueLength = int(text.size());
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        // Marks the date change as coming from P2, so that the dateChanged handler does not write
        // the fallback date over half-typed text.
        m_syncingIssueDate = true;
        P2Date->setDate(d.isValid() ? d : ctx().clock().today());
        m_syncingIssueDate = false;
    });
    connect(P2Date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // A date goes back into P2 only when the user changes it in P2Date itself, which then has
        // the focus.
        if (!m_syncingIssueDate && P2Date->hasFocus())
            P2->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
    });
    // A click in the popup needs its own handler. With P2 empty the calendar already stands on
    // today, so picking today changes no date and dateChanged stays silent, yet the date must
    // reach P2. calendarWidget() gives a widget only because the calendar popup was switched on
    // above.
    connect(P2Date->calendarWidget(), &QCalendarWidget::clicked, this,
            ui::Guard([this](const QDate& d) { P2->setText(d.toString(QStringLiteral("dd.MM.yyyy"))); }));
    // The licence period gets its dots and its dash while it grows (not
    // while it is rubbed out).
    auto lastLength = std::make_shared<int>(0);
    connect(DriveCatInfo, &QLineEdit::textChanged, this, [lastLength](const QString& text) {
        *lastLength = int(text.size());
    });
    connect(DriveCatInfo, &QLineEdit::textEdited, this, ui::Guard([this, lastLength](const QString& text) {
        // As with the issue date, textEdited comes first, so this is the length before the
        // keystroke. Equal or shorter text means a deletion or a replacement and is not completed.
        const int before = *lastLength;
        if (text.size() <= before)
            return;
        const QString aided = DriveCatInfoTyped(text);
        if (aided != text) {
            // The added dots and dash can make the text longer than the column takes, so it is cut
            // to the limit; the cursor is then placed by what the field really holds.
            DriveCatInfo->setText(aided.left(driver_limits::DriveCatInfo));
            DriveCatInfo->setCursorPosition(int(DriveCatInfo->text().size()));
        }
    }));
    return page;
}

QWidget* TDriverEditForm::buildAddresses()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    Registration = LineField(page, "Registration", QStringLiteral("Водители"), "Прописка");
    Residence = LineField(page, "Residence", QStringLiteral("Водители"), "ПМЖ");
    CopyBtn = new QToolButton(page);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CopyBtn->setIcon(ui::RibbonIcon(QStringLiteral("documents"), false, 16));
    CopyBtn->setToolTip(QStringLiteral("Скопировать"));
    CopyBtn->setAutoRaise(true);
    // Taking the focus would hide the button: pressing it would send FocusOut to the address
    // field, and eventFilter hides the button on that before the click is complete.
    CopyBtn->setFocusPolicy(Qt::NoFocus);
    CopyBtn->hide();
    form->addRow(QStringLiteral("Адрес прописки:"), Registration);
    form->addRow(QStringLiteral("Адрес фактического проживания:"), withButtons(Residence, {CopyBtn}));
    connect(CopyBtn, &QToolButton::clicked, this, ui::Guard(this, &TDriverEditForm::CopyBtnClick));
    return page;
}

// The medical book and the dangerous-goods certificate, each with its term below it. HideContacts
// leaves this page alone, so collect reads these fields even when personal data are hidden.
QWidget* TDriverEditForm::buildPermits()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    MedDoc = LineField(page, "MedDoc", QStringLiteral("Водители"), "MedDoc");
    Med = new TTickedDate(QStringLiteral("Срок действия:"), "Med", "MedDate", page);
    DOPOG = LineField(page, "DOPOG", QStringLiteral("Водители"), "DOPOG");
    DOPOGCardDate = new TTickedDate(QStringLiteral("Срок действия:"), "DOPOGCardDate", "DOPOGDate", page);
    form->addRow(QStringLiteral("Медкнижка:"), MedDoc);
    form->addRow(QString(), Med);
    form->addRow(QStringLiteral("ДОПОГ:"), DOPOG);
    form->addRow(QString(), DOPOGCardDate);
    return page;
}

TDriverEditForm* TDriverEditForm::Open(TChildWindowHost& host, const OpenRequest& r)
{
    Driver d;
    // A new driver starts from an empty Driver. A key that is no longer stored ends here, before
    // any window is made.
    if (r.id != 0) {
        std::optional<Driver> stored = DriverStore(host.app()).Load(r.id);
        if (!stored)
            return nullptr;
        d = *stored;
    }
    const bool isNew = r.id == 0;
    const QString caption = isNew ? kDriverNewCaption : kDriverEditCaption;
    // prepare refers to locals of this function, so it has to run before Open returns. In it
    // LoadCard must come before ApplyRules, which needs the ID set there and, where contacts are
    // hidden, replaces the loaded text with bullets.
    return OpenChildWindow<TDriverEditForm>(
        host, {.name = r.baseName, .buttonCaption = r.buttonCaption},
        {.prepare =
             [&](TDriverEditForm& w) {
                 w.Wnd = r.wnd;
                 w.Prm = r.prm;
                 w.Auto_ID = r.autoId;
                 w.setWindowTitle(caption);
                 w.LoadCard(d);
                 w.ApplyRules();
             },
         .load =
             [isNew](TDriverEditForm& w) {
                 // A new driver starts at the name, and so does a card that cannot be saved, since
                 // its button is hidden and cannot take the focus.
                 if (isNew || !w.OKBtn->isVisible())
                     w.DriverName->setFocus();
                 else
                     w.OKBtn->setFocus();
             }});
}

void TDriverEditForm::LoadCard(const Driver& d)
{
    // The whole record is kept, not just what the card shows: collect starts from it, so values
    // without a field here survive a save.
    m_record = d;
    ID = d.ID;
    SetMode(d.ID != 0 ? 1 : 0);
    DriverName->setText(d.Name);
    // A phone stored longer than the field (an import writes the whole
    // column) is shown and kept whole.
    ui::SetStoredText(DriverPhone, d.Phone);
    ui::SetStoredText(AddDriverPhone, d.AddPhone);
    INN->setText(d.INN);
    SNILS->setText(d.SNILS);
    // So are the lines of a passport longer than their fields (the CRM
    // exchange writes them as the CRM sends them).
    ui::SetStoredText(P0, d.PassportData.Series);
    ui::SetStoredText(P1, d.PassportData.Number);
    ui::SetStoredText(P2, d.PassportData.Issued);
    ui::SetStoredText(P3, d.PassportData.Office);
    ui::SetStoredText(P4, d.PassportData.Code);
    DR->setValue(d.Birth);
    DriverDoc->setText(d.DriverDoc);
    DriveCat->setText(d.DriveCat);
    DriveCatInfo->setText(d.DriveCatInfo);
    Registration->setText(d.Registration);
    Residence->setText(d.Residence);
    MedDoc->setText(d.MedDoc);
    Med->setValue(d.Med);
    DOPOG->setText(d.DOPOG);
    DOPOGCardDate->setValue(d.DOPOGDate);
}

void TDriverEditForm::ApplyRules()
{
    // A new driver is not checked against the store, and his contacts are not hidden, because the
    // user has to type them.
    const bool editable = ID == 0 || m_store.Editable(ID);
    OKBtn->setVisible(editable);
    OKBtn->setEnabled(editable);
    if (ID != 0 && ctx().session().HideContacts)
        HideContacts();
}

bool TDriverEditForm::ReadOnly() const
{
    // The enabled state carries the rule, not the visible one: a button also counts as not visible
    // while its window is not shown.
    return !OKBtn->isEnabled();
}

// Works on the fields alone; m_record keeps the real values, and with m_hidden set collect takes
// them from there instead of reading the bullets.
void TDriverEditForm::HideContacts()
{
    m_hidden = true;
    for (QLineEdit* e : {DriverPhone, AddDriverPhone, INN, SNILS, P0, P1, P2, P3, P4, Registration, Residence}) {
        // One bullet for each character, so a phone of 12 characters shows 12 bullets and an empty
        // field stays empty. Bullets in P2 are no date, so its calendar goes to today and does not
        // give the real one away.
        e->setText(QString(e->text().size(), QChar(0x25CF)));
        e->setReadOnly(true);
    }
    DR->setValue(std::nullopt);
    DR->setEnabled(false);
    P2Date->setEnabled(false);
    for (QPushButton* b : {CallBtn, WhatsAppBtn, AddCallBtn, AddWhatsAppBtn})
        b->setEnabled(false);
}

Driver TDriverEditForm::collect() const
{
    // Starting from the stored record is what makes hiding work: a user who cannot see the phone
    // can still change the licence, and the phone goes back as it was.
    Driver d = m_record;
    d.ID = ID;
    d.AutoID = Auto_ID;
    d.Name = DriverName->text();
    // Hidden personal data keep what is stored.
    if (!m_hidden) {
        d.Phone = DriverPhone->text();
        d.AddPhone = AddDriverPhone->text();
        d.INN = INN->text();
        d.SNILS = SNILS->text();
        // Filled by position, in the order series, number, issue date, office, code. All five are
        // texts, so a changed order would still compile and would store them in the wrong places.
        d.PassportData = {P0->text(), P1->text(), P2->text(), P3->text(), P4->text()};
        d.Birth = DR->value();
        d.Registration = Registration->text();
        d.Residence = Residence->text();
    }
    d.DriverDoc = DriverDoc->text();
    d.DriveCat = DriveCat->text();
    d.DriveCatInfo = DriveCatInfo->text();
    d.MedDoc = MedDoc->text();
    d.Med = Med->value();
    d.DOPOG = DOPOG->text();
    d.DOPOGDate = DOPOGCardDate->value();
    return d;
}

// Saves the card and turns a new one into the card of a stored driver. A refusal returns before ID
// and Mode change, so a new card stays new and can be saved again.
Refusal TDriverEditForm::Store()
{
    if (ReadOnly())
        return catalogue::AccessDenied();
    Driver d = collect();
    const Refusal r = m_store.Save(d);
    // Save works on d itself and can change the name, so the field shows it as Save left it, also
    // after a refusal.
    DriverName->setText(d.Name);
    if (r)
        return r;
    // Re-read, so that a later save starts from what is stored.
    const Driver stored = m_store.Load(d.ID).value_or(d);
    // If the driver cannot be read again, the values just saved take the place of the stored ones.
    m_record = stored;
    ID = d.ID;
    SetMode(1);
    setWindowTitle(kDriverEditCaption);
    HandOver(3, QStringLiteral("update"));
    HandOver(24, d.Name);
    HandOver(25, d.Name);
    // Pending events are handled while Store is still running, and their handlers may look at this
    // card. So m_record, ID, Mode and the caption are set before this point.
    QCoreApplication::processEvents();
    return {};
}

// A card in mode 1 passes at once and nothing is saved, so changes typed on a stored driver stay
// unsaved when the terms or the files are opened.
bool TDriverEditForm::StoreFirst()
{
    if (Mode() != 0)
        return true;
    ctx().CheckConnection();
    return !Refused(Store());
}

void TDriverEditForm::PriceBtnClick()
{
    if (!StoreFirst())
        return;
    // The button is off while the window opens, so a second press cannot start another opening.
    // The destructor of enable switches it on again on every way out, an exception included.
    PriceBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{PriceBtn};
    TDriverTarifForm::Open(*host(), ID, DriverName->text());
}

void TDriverEditForm::DocumentBtnClick()
{
    if (!StoreFirst())
        return;
    DocumentBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{DocumentBtn};
    // ID is a real key by now: StoreFirst either found a stored driver or had Store set it. The
    // name passed on is the one in the field, saved or not.
    TContragentDocForm::Open(*host(), int(FileOwner::Driver), ID, DriverName->text(), QStringLiteral("DriverDocForm"));
}

void TDriverEditForm::CopyBtnClick()
{
    // Replaces whatever address was there, and an empty registration empties it. The check matters
    // on a card with hidden contacts, where the source holds bullets.
    if (!Residence->isReadOnly())
        Residence->setText(Registration->text());
}

void TDriverEditForm::CallBtnClick(QLineEdit* phone)
{
    // Uses the number as it stands in the field, so it can be called before it is saved. When the
    // data are hidden the field holds bullets, and the empty address opens nothing.
    const QString url = m_hidden ? QString() : PhoneCallUrl(phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TDriverEditForm::WhatsAppBtnClick(QLineEdit* phone)
{
    const QString url = m_hidden ? QString() : WhatsAppUrl(phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

// Only a warning: the name stays as typed and the cursor returns to it. ID is passed so that a
// stored driver is not reported as a duplicate of himself. A blank name is passed over here.
void TDriverEditForm::DriverNameExit()
{
    if (ReadOnly() || DriverName->text().trimmed().isEmpty())
        return;
    if (!m_store.NameTaken(DriverName->text(), ID))
        return;
    ShowInformation(Mode() == 0 ? QStringLiteral("Ошибка создания") : QStringLiteral("Ошибка сохранения"),
                    driver_texts::NameExists);
    DriverName->setFocus();
}

bool TDriverEditForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == P2 && type == QEvent::KeyPress) {
        // Digits only (and the editing keys); the dots come by themselves.
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // A typed "." is printable and no digit, so it is swallowed. Backspace gives an
        // unprintable character and the arrows give no text, so they pass, as do Ctrl shortcuts;
        // pasted text is therefore not filtered here.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit() && !(k->modifiers() & Qt::ControlModifier))
            return true;
    }
    // The number is put into its stored form on leaving the field, which includes switching to
    // another window. Read-only fields are skipped, or the bullets would be treated as a phone
    // number.
    if ((watched == DriverPhone || watched == AddDriverPhone) && type == QEvent::FocusOut) {
        auto* e = static_cast<QLineEdit*>(watched);
        if (!e->isReadOnly())
            ui::RunGuarded([this, e] { e->setText(ctx().extractData().GetPhoneNumber(e->text()).left(e->maxLength())); });
    }
    if (watched == DriverName && type == QEvent::FocusOut) {
        // Told once the focus has moved on, while the card is still shown.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                ui::RunGuarded([this] { DriverNameExit(); });
        });
    }
    // Moving from one address to the other sends FocusOut first and FocusIn after it, so the
    // button is hidden and shown again and ends up visible.
    if (watched == Registration || watched == Residence) {
        if (type == QEvent::FocusIn)
            CopyBtn->setVisible(!Residence->isReadOnly());
        else if (type == QEvent::FocusOut)
            CopyBtn->hide();
    }
    // Events handled above still go on to the base class and to the field itself; only the keys
    // refused in P2 stop earlier.
    return TCatalogueCardForm::eventFilter(watched, event);
}

}  // namespace kv
