/*
 * Shows a form that creates up to four payment documents of a performer for one order: invoice,
 * factura, act and universal transfer document. Open checks the right and the order, then has
 * LoadData fill the rows from the order, the firm's settings and the proposed numbers. Store
 * gathers the rows into one input and leaves the creation to AddPayDocs. The widgets of a row lie
 * in parallel arrays under one index, 0 being the invoice, and this index is shared by the
 * settings, the proposals and the input. Ticks and keyboard focus together decide which fields are
 * enabled and which copy buttons are seen.
 */
#include "finance/windows/AddPayDocsUnit.h"

#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The four name lists run in the same order as the captions and hints in the constructor and the
// kinds in AddPayDocsInput. A kind moved in one of them has to move in all.
const char* const kKindNames[] = {"AccountDoc", "FaktAccountDoc", "ActDoc", "UPDDoc"};
const char* const kNumberNames[] = {"AccountNumber", "FaktAccountNumber", "ActNumber", "UPDNumber"};
const char* const kPostfixNames[] = {"AccPostfix", "FakPostfix", "ActPostfix", "UPDPostfix"};
const char* const kDateNames[] = {"AccountDate", "FaktAccountDate", "ActDate", "UPDDate"};
// The columns of a row: kind, "№:", number, its copy button, "Постфикс:",
// postfix, "от", date, its copy button.
constexpr int kNumberColumn = 2;
// The postfix's usual place; showLiteral also uses it as the right end of the widened postfix
// field.
constexpr int kPostfixColumn = 5;

}  // namespace

// Builds the rows first and connects the shared options and copy buttons afterwards, because those
// handlers reach into the arrays the loop fills. No kind is ticked here; that is left to LoadData.
TAddPayDocsForm::TAddPayDocsForm(AppContext& ctx) : TFinanceCard(ctx)
{
    setWindowTitle(QStringLiteral("Платежные документы от исполнителя"));
    OKBtn->setText(QStringLiteral("Создать"));
    OKBtn->setObjectName(QStringLiteral("ReportBtn"));
    auto* col = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    const QStringList captions = {QStringLiteral("Счет"), QStringLiteral("Сч-ф"), QStringLiteral("Акт"), QStringLiteral("УПД")};
    const QStringList hints = {QStringLiteral("Счет на оплату"), QStringLiteral("Счет-фактура"), QStringLiteral("Акт выполненных работ"),
                               QStringLiteral("Универсальный передаточный документ")};
    // The three rows below the invoice have a panel and grid of their own, so that a common number
    // can hide them all with one call.
    FaktActPanel = new QWidget(this);
    FaktActPanel->setObjectName(QStringLiteral("FaktActPanel"));
    auto* panel = new QGridLayout(FaktActPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    // The day comes from the application's clock, as does the year for the proposed numbers in
    // LoadData.
    const QDate today = ctx.clock().now().date();
    for (int k = 0; k < 4; ++k) {
        QWidget* parent = k == 0 ? static_cast<QWidget*>(this) : FaktActPanel;
        auto* box = new QCheckBox(captions[k], parent);
        box->setObjectName(QString::fromLatin1(kKindNames[k]));
        box->setToolTip(hints[k]);
        auto* number = new QLineEdit(parent);
        number->setObjectName(QString::fromLatin1(kNumberNames[k]));
        ui::LimitToFormat(number, 10);
        // Digits only, ten at most; an empty number is let through as well.
        number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), number));
        auto* postfix = new QLineEdit(parent);
        postfix->setObjectName(QString::fromLatin1(kPostfixNames[k]));
        ui::LimitToColumn(postfix, QStringLiteral("ИспПлатежи"), QStringLiteral("Постфикс"));
        // Any character except a backslash is accepted.
        postfix->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\]*")), postfix));
        auto* date = new QDateEdit(parent);
        date->setObjectName(QString::fromLatin1(kDateNames[k]));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setDate(today);
        Kinds[std::size_t(k)] = box;
        Numbers[std::size_t(k)] = number;
        Postfixes[std::size_t(k)] = postfix;
        Dates[std::size_t(k)] = date;
        QLabel* numberLabel = new QLabel(k == 0 ? QStringLiteral("№ счета:") : QStringLiteral("№:"), parent);
        if (k == 0)
            NumberLabel = numberLabel;
        QGridLayout* grid = k == 0 ? g : panel;
        // Inside the panel the rows start again at 0, so kind 3 stands in row 2.
        const int row = k == 0 ? 0 : k - 1;
        // The cell is remembered because showLiteral later moves the postfix field within the same
        // grid.
        m_rows[std::size_t(k)] = {grid, row};
        PostfixLabels[std::size_t(k)] = new QLabel(QStringLiteral("Постфикс:"), parent);
        grid->addWidget(box, row, 0);
        grid->addWidget(numberLabel, row, 1);
        grid->addWidget(number, row, kNumberColumn);
        grid->addWidget(PostfixLabels[std::size_t(k)], row, 4);
        grid->addWidget(postfix, row, kPostfixColumn);
        grid->addWidget(new QLabel(QStringLiteral("от"), parent), row, 6);
        grid->addWidget(date, row, 7);
        // The copy buttons of the rows below the invoice: its number and
        // its date from the row above that is ticked.
        if (k > 0) {
            // Buttons are numbered from 1 and stored from 0: the first three copy numbers, the
            // last three dates. For k = 1 these are EqualBtn1 and EqualBtn4, kept at indexes 0 and
            // 3, which is where k - 1 and k + 2 find them.
            for (const int b : {k, k + 3}) {
                auto* copy = new QToolButton(parent);
                copy->setText(QStringLiteral("="));
                copy->setObjectName(QStringLiteral("EqualBtn%1").arg(b));
                copy->setToolTip(QStringLiteral("Скопировать"));
                // Pressed without taking the focus from the field.
                copy->setFocusPolicy(Qt::NoFocus);
                ui::KeepRoomWhenHidden(copy);
                copy->hide();
                EqualBtns[std::size_t(b - 1)] = copy;
            }
            grid->addWidget(EqualBtns[std::size_t(k - 1)], row, 3);
            grid->addWidget(EqualBtns[std::size_t(k + 2)], row, 8);
        }
        grid->setColumnStretch(kPostfixColumn, 1);
        // The handler goes through all four rows, so no box may be ticked before this loop has
        // finished.
        connect(box, &QCheckBox::toggled, this, [this] { showKinds(); });
    }
    AccountDoc = Kinds[0];
    FaktAccountDoc = Kinds[1];
    ActDoc = Kinds[2];
    UPDDoc = Kinds[3];
    // Spans nine columns, as many as a row inside the panel uses (0 to 8).
    g->addWidget(FaktActPanel, 1, 0, 1, 9);
    // With one number for all, ditto marks stand in the rows below it.
    for (int i = 0; i < 3; ++i) {
        auto* ditto = new QLabel(QStringLiteral("— ||—"), this);
        ditto->setObjectName(QStringLiteral("Ditto%1").arg(i + 1));
        ditto->hide();
        Dittos[std::size_t(i)] = ditto;
        // The marks take rows 2 to 4, below the panel in row 1, so the two never share a cell.
        g->addWidget(ditto, 2 + i, kNumberColumn);
    }
    g->setColumnStretch(kPostfixColumn, 1);
    col->addLayout(g);

    auto* options = new QHBoxLayout;
    CommonNumber = new QCheckBox(QStringLiteral("Единый номер"), this);
    CommonNumber->setObjectName(QStringLiteral("CommonNumber"));
    NDS = new QLineEdit(QStringLiteral("20"), this);
    NDS->setObjectName(QStringLiteral("NDS"));
    ui::LimitToFormat(NDS, 2);
    // Up to two digits, and it may be left empty; Store passes the rate on as text.
    NDS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), NDS));
    NDS->setMaximumWidth(NDS->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    WithoutNDS = new QCheckBox(QStringLiteral("Без НДС"), this);
    WithoutNDS->setObjectName(QStringLiteral("WithoutNDS"));
    Literal = new QCheckBox(QStringLiteral("Буквенное обозначение номера"), this);
    Literal->setObjectName(QStringLiteral("Literal"));
    options->addWidget(CommonNumber);
    options->addWidget(new QLabel(QStringLiteral("НДС, %:"), this));
    options->addWidget(NDS);
    options->addWidget(WithoutNDS);
    options->addStretch(1);
    col->addLayout(options);
    col->addWidget(Literal);
    col->addStretch(1);
    col->addLayout(ButtonRow());

    // Hiding the panel changes neither the ticks nor the enabled state of its rows. Store still
    // takes every ticked kind from it, and the common number travels as a separate flag.
    connect(CommonNumber, &QCheckBox::toggled, this, [this](bool on) {
        FaktActPanel->setVisible(!on);
        for (QLabel* d : Dittos)
            d->setVisible(on);
        NumberLabel->setText(on ? QStringLiteral("№:") : QStringLiteral("№ счета:"));
    });
    // The rate typed stays in the disabled field and is still handed over by Store, next to the
    // flag.
    connect(WithoutNDS, &QCheckBox::toggled, this, [this](bool on) { NDS->setEnabled(!on); });
    connect(Literal, &QCheckBox::toggled, this, [this](bool on) { showLiteral(on); });
    // The source row is looked up at the moment of the click, so ticks changed since the button
    // appeared are respected.
    for (int k = 1; k < 4; ++k) {
        connect(EqualBtns[std::size_t(k - 1)], &QToolButton::clicked, this, ui::Guard([this, k] {
            if (const int from = copySource(k); from >= 0)
                Numbers[std::size_t(k)]->setText(Numbers[std::size_t(from)]->text());
        }));
        connect(EqualBtns[std::size_t(k + 2)], &QToolButton::clicked, this, ui::Guard([this, k] {
            if (const int from = copySource(k); from >= 0)
                Dates[std::size_t(k)]->setDate(Dates[std::size_t(from)]->date());
        }));
    }
    // The signal belongs to the whole application, so the handler runs for focus changes in other
    // windows too. The connection is kept so that the destructor can cut it.
    m_focusFollow = connect(qApp, &QApplication::focusChanged, this, [this] { updateEqualButtons(); });
    HelpPage = QStringLiteral("platezhnye_dokumenty_ot_ispolnitelya.html");
    ui::SetDesignedSize(this, {620, 300});
}

// Cuts the focus connection before anything else goes. Qt would drop it only in the QObject base
// destructor, and a focus change while the child widgets are being destroyed could still call
// updateEqualButtons on members already gone.
TAddPayDocsForm::~TAddPayDocsForm()
{
    disconnect(m_focusFollow);
}

// Only the fields follow the tick; the boxes themselves are not touched, so a kind locked by
// LoadData stays locked. The copy buttons are settled afterwards, because a tick in one row can
// give or take the source of the rows below it.
void TAddPayDocsForm::showKinds()
{
    for (int k = 0; k < 4; ++k) {
        const bool on = Kinds[std::size_t(k)]->isChecked();
        Numbers[std::size_t(k)]->setEnabled(on);
        Postfixes[std::size_t(k)]->setEnabled(on);
        Dates[std::size_t(k)]->setEnabled(on);
    }
    updateEqualButtons();
}

// Finds the nearest ticked row above k, or -1 when there is none. With the invoice ticked and the
// factura not, the act (k = 2) skips row 1 and copies from row 0. The invoice itself has no
// source.
int TAddPayDocsForm::copySource(int k) const
{
    for (int j = k - 1; j >= 0; --j)
        if (Kinds[std::size_t(j)]->isChecked())
            return j;
    return -1;
}

// Shows the number buttons while the focus is in any number field, and the date buttons while it
// is in any date field, in all suitable rows at once. With the focus elsewhere or nowhere, all of
// them hide. This is why the buttons refuse the focus: taking it on a click would hide them under
// the mouse.
void TAddPayDocsForm::updateEqualButtons()
{
    const QWidget* focus = QApplication::focusWidget();
    bool numbers = false, dates = false;
    for (std::size_t k = 0; k < 4; ++k) {
        numbers = numbers || (focus && focus == Numbers[k]);
        // The focus may sit on a widget inside the date field, so its children count as well.
        dates = dates || (focus && (focus == Dates[k] || Dates[k]->isAncestorOf(focus)));
    }
    for (int k = 1; k < 4; ++k) {
        // A row needs its own tick and a ticked row above it; otherwise there is nothing to copy
        // to or from.
        const bool show = Kinds[std::size_t(k)]->isChecked() && copySource(k) >= 0;
        EqualBtns[std::size_t(k - 1)]->setVisible(show && numbers);
        EqualBtns[std::size_t(k + 2)]->setVisible(show && dates);
    }
}

// Switches between numbers and letter designations. Either way the numbers are overwritten, with 0
// or with nothing, so the proposed ones do not return when the box is cleared. The postfix texts
// are kept.
void TAddPayDocsForm::showLiteral(bool on)
{
    // The letter designation is typed as the postfix, which takes the
    // number's place; the numbers are 0.
    for (std::size_t k = 0; k < 4; ++k) {
        const auto [grid, row] = m_rows[k];
        Numbers[k]->setText(on ? QStringLiteral("0") : QString());
        Numbers[k]->setVisible(!on);
        PostfixLabels[k]->setVisible(!on);
        // The field leaves its cell before it is put into the new one. Widened, it covers columns
        // 2 to 5 (5 - 2 + 1 = 4), the places of the number, its copy button, the label and the
        // postfix.
        grid->removeWidget(Postfixes[k]);
        if (on)
            grid->addWidget(Postfixes[k], row, kNumberColumn, 1, kPostfixColumn - kNumberColumn + 1);
        else
            grid->addWidget(Postfixes[k], row, kPostfixColumn);
    }
    // A hidden number field cannot hold the focus, so the number buttons, whose column the postfix
    // now covers, go out of sight here.
    updateEqualButtons();
}

// Runs in a fixed order: the ticks come from the settings, then the kinds the order already has
// are cleared and locked, and showKinds brings the fields in line at the end. Were the settings
// read later, they would tick the locked kinds again.
void TAddPayDocsForm::LoadData(const AddPayDocsOrder& order)
{
    Firm_ID = order.firmId;
    Worker_ID = order.workerId;
    Summ = order.sum;
    WithoutNDS->setChecked(order.withoutVat);
    // The kinds as this firm's settings keep them.
    const IniFile ini(ctx().env().WorkDir + kPropertiesFile);
    // Each firm has its own section, and the keys count from 1: for firm 7 the act (k = 2) is
    // WRK_PD3_Active in PD_FIRM_7. A missing key means ticked.
    const QString section = QStringLiteral("PD_FIRM_") + QString::number(Firm_ID);
    for (int k = 0; k < 4; ++k)
        Kinds[std::size_t(k)]->setChecked(ini.readBool(section, QStringLiteral("WRK_PD%1_Active").arg(k + 1), true));
    std::array<QString, 4> numbers, postfixes;
    AddPayDocs(ctx()).Propose(Worker_ID, ctx().clock().now().date().year(), &numbers, &postfixes);
    for (int k = 0; k < 4; ++k) {
        Numbers[std::size_t(k)]->setText(numbers[std::size_t(k)]);
        Postfixes[std::size_t(k)]->setText(postfixes[std::size_t(k)]);
        // A kind the order has already is not made again here.
        if (order.has[std::size_t(k)]) {
            // The tick is removed before the box is locked, since afterwards the user could no
            // longer clear it.
            Kinds[std::size_t(k)]->setChecked(false);
            Kinds[std::size_t(k)]->setEnabled(false);
        }
    }
    // Called outright because a box emits toggled only when its state changes. A kind that was
    // unticked and stays so would otherwise keep its fields enabled.
    showKinds();
}

// Hands over all four rows, ticked or not, and lets the flag of each tell which are wanted. The
// Stored callback comes after Create, so it does not run when Create throws. The booking returned
// is empty, because creating documents here marks nothing paid and has no notices to send.
Booking TAddPayDocsForm::Store()
{
    AddPayDocsInput in;
    in.orderId = Order_ID;
    in.firmId = Firm_ID;
    in.workerId = Worker_ID;
    in.sum = Summ;
    in.commonNumber = CommonNumber->isChecked();
    in.withoutVat = WithoutNDS->isChecked();
    in.vat = NDS->text();
    for (int k = 0; k < 4; ++k) {
        AddPayDocsKind& d = in.kinds[std::size_t(k)];
        // A kind the order already has is left out on both counts, being unticked and disabled.
        d.on = Kinds[std::size_t(k)]->isChecked() && Kinds[std::size_t(k)]->isEnabled();
        d.number = Numbers[std::size_t(k)]->text();
        d.postfix = Postfixes[std::size_t(k)]->text();
        d.date = Dates[std::size_t(k)]->date();
    }
    AddPayDocs(ctx()).Create(in);
    if (Stored)
        Stored();
    return {};
}

// Gives nullptr without a message when the right is missing, the order ID is not positive, the
// order is not found or it has no performer. The order is read before the window is made, so none
// of these cases leaves an empty form behind.
TAddPayDocsForm* TAddPayDocsForm::Open(TChildWindowHost& host, int orderId, int windowNumber, QWidget* owner,
                                       std::function<void()> stored)
{
    AppContext& ctx = HostContext(host);
    if (!ctx.rights().ACCESS_PD_WRK || orderId <= 0)
        return nullptr;
    ctx.CheckConnection();
    const AddPayDocsOrder order = AddPayDocs(ctx).Order(orderId);
    if (!order.found || order.workerId <= 0)
        return nullptr;
    // The owner may be closed while this window is open; the guarded pointer then becomes null
    // instead of dangling.
    QPointer<QWidget> o(owner);
    const QString caption = QStringLiteral("Платежные документы от исполнителя — ") + QString::number(orderId);
    return OpenChildWindow<TAddPayDocsForm>(host,
                                            {.name = QStringLiteral("AddPayDocsForm") + QString::number(windowNumber),
                                             .buttonCaption = caption},
                                            {.prepare =
                                                 [order, orderId, o, stored](TAddPayDocsForm& w) {
                                                     // LoadData does not set these three members, and
                                                     // Store needs the order ID and the callback. The
                                                     // lambda holds the order by value, so it does not
                                                     // depend on Open's local variable.
                                                     w.Order_ID = orderId;
                                                     w.OwnerForm = o;
                                                     w.Stored = stored;
                                                     w.LoadData(order);
                                                 },
                                             .load = [](TAddPayDocsForm& w) { w.OKBtn->setFocus(); }});
}

}  // namespace kv
