/*
 * Collects the parameters of one order's power of attorney and builds the document from them. Open
 * reads the order first and makes a window only when it exists; its prepare step then puts the
 * order's dates and number over the constructor's defaults. Four buttons share OKBtnClick, which
 * tells them apart by the sender pointer, packs the fields into a ProxyRequest and has the
 * document saved for mailing, shown or printed. After a successful build the options are stored, a
 * change of the order is posted and the window closes. A failed build leaves the dialog open.
 */
#include "documents/windows/DoverUnit.h"

#include "documents/PDUnit.h"
#include "documents/ProxyDocument.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kSection = QStringLiteral("ProxyDocument");

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// The order of the items is data: OKBtnClick turns the index plus 1 into a ProxyParty, and the ini
// file stores the index itself. Moving or inserting an item changes what saved options mean, and
// readOptions accepts only the indexes 0 to 2.
QComboBox* partyBox(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("Клиент"), QStringLiteral("Наша организация"), QStringLiteral("Грузополучатель")});
    return c;
}

}  // namespace

TDoverForm::TDoverForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Доверенность"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Number = new QLineEdit(this);
    Number->setObjectName(QStringLiteral("Number"));
    ui::LimitToFormat(Number, 9);
    // At most nine digits, so the largest entry, 999999999, fits the 32-bit int it becomes in
    // OKBtnClick. The pattern also matches an empty field, so OKBtnClick has to test for that
    // itself.
    Number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), Number));
    DoverDate = dateEdit(this, "DoverDate");
    PeriodDate = dateEdit(this, "PeriodDate");
    // Both dates start as today and stay so when the order has no valid date of its own.
    DoverDate->setDate(ctx.clock().now().date());
    PeriodDate->setDate(ctx.clock().now().date());
    ConsumerType = partyBox(this, "ConsumerType");
    PayerType = partyBox(this, "PayerType");
    form->addRow(QStringLiteral("№ доверенности:"), Number);
    form->addRow(QStringLiteral("Дата выдачи:"), DoverDate);
    form->addRow(QStringLiteral("Срок действия до:"), PeriodDate);
    form->addRow(QStringLiteral("Потребитель:"), ConsumerType);
    form->addRow(QStringLiteral("Плательщик:"), PayerType);
    root->addLayout(form);

    auto* modes = new QHBoxLayout;
    ProxyMode1 = new QRadioButton(QStringLiteral("Тоннаж"), this);
    ProxyMode1->setObjectName(QStringLiteral("ProxyMode1"));
    ProxyMode2 = new QRadioButton(QStringLiteral("Количество мест"), this);
    ProxyMode2->setObjectName(QStringLiteral("ProxyMode2"));
    // The group makes the two modes exclusive, so later code can read ProxyMode2 alone to know the
    // mode.
    auto* group = new QButtonGroup(this);
    group->addButton(ProxyMode1);
    group->addButton(ProxyMode2);
    modes->addWidget(ProxyMode1);
    modes->addWidget(ProxyMode2);
    modes->addStretch(1);
    root->addLayout(modes);
    ShowAuto = new QCheckBox(QStringLiteral("Указать транспорт"), this);
    ShowAuto->setObjectName(QStringLiteral("ShowAuto"));
    ShowOrder = new QCheckBox(QStringLiteral("Указать заказ"), this);
    ShowOrder->setObjectName(QStringLiteral("ShowOrder"));
    root->addWidget(ShowAuto);
    root->addWidget(ShowOrder);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Открыть"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SignedReportBtn = new QPushButton(QStringLiteral("Уже подписанные"), this);
    SignedReportBtn->setObjectName(QStringLiteral("SignedReportBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // The pointer is captured by value, so each button passes itself on. OKBtn matches none of the
    // comparisons in OKBtnClick and thus gets the plain unsigned document on screen.
    for (QPushButton* b : {OKBtn, PrintOutBtn, SendBtn, SignedReportBtn})
        connect(b, &QPushButton::clicked, this, ui::Guard([this, b] { OKBtnClick(b); }));
    buttons->addWidget(OKBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addWidget(SendBtn);
    buttons->addWidget(SignedReportBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // A chosen party moves on to the build.
    for (QComboBox* c : {ConsumerType, PayerType})
        connect(c, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    // Runs last because it fills widgets created above. Setting the indexes does not move the
    // focus to OKBtn: QComboBox emits activated only for a choice made by the user.
    readOptions();
}

void TDoverForm::readOptions()
{
    const IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    // Brings a stored index back into the list: 2 stays 2, while 3 or -1 becomes 0. Without it a
    // box could end up with no current item, and index -1 would reach the request as
    // ProxyParty(0).
    const auto index = [](int i) { return i >= 0 && i <= 2 ? i : 0; };
    ConsumerType->setCurrentIndex(index(ini.readInteger(kSection, QStringLiteral("ConsumerType"), 0)));
    PayerType->setCurrentIndex(index(ini.readInteger(kSection, QStringLiteral("PayerType"), 0)));
    // Only the value 2 selects places; anything else falls back to tonnage, so one of the two
    // buttons ends up checked.
    const bool places = ini.readInteger(kSection, QStringLiteral("ProxyMode"), 1) == 2;
    (places ? ProxyMode2 : ProxyMode1)->setChecked(true);
    ShowAuto->setChecked(ini.readBool(kSection, QStringLiteral("ShowAuto"), true));
    ShowOrder->setChecked(ini.readBool(kSection, QStringLiteral("ShowOrder"), false));
}

// Writes the same forms readOptions expects: raw box indexes and the mode as 1 or 2. The number
// and dates are left out, as they belong to the order and not to the user's habits.
void TDoverForm::writeOptions()
{
    IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    ini.writeInteger(kSection, QStringLiteral("ConsumerType"), ConsumerType->currentIndex());
    ini.writeInteger(kSection, QStringLiteral("PayerType"), PayerType->currentIndex());
    ini.writeInteger(kSection, QStringLiteral("ProxyMode"), ProxyMode2->isChecked() ? 2 : 1);
    ini.writeBool(kSection, QStringLiteral("ShowAuto"), ShowAuto->isChecked());
    ini.writeBool(kSection, QStringLiteral("ShowOrder"), ShowOrder->isChecked());
}

void TDoverForm::FormActivate()
{
    // Looked up anew on activation, so the button follows a mailer that comes or goes while the
    // dialog is open.
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
}

void TDoverForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("doverennost.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// Needs Firm_ID to be set already. Offered travels in the request beside the final number, so a
// number the user has edited can be told from the proposed one.
void TDoverForm::GetNextNumber()
{
    Offered = NextProxyNumber(ctx().db(), Firm_ID, ctx().clock().now().date().year());
    Number->setText(QString::number(Offered));
    OKBtn->setText(QStringLiteral("Сформировать"));
}

// Returns true only when the document was built; the refusals and failures before that return
// false with the window still open.
bool TDoverForm::OKBtnClick(QPushButton* sender)
{
    if (Number->text().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>номер доверенности</b>."));
        return false;
    }
    ProxyRequest r;
    r.orderId = Order_ID;
    r.number = Number->text().toInt();
    r.date = DoverDate->date();
    r.period = PeriodDate->date();
    // Box indexes count from 0 and the parties from 1: the second item, index 1, becomes
    // ProxyParty(2).
    r.consumer = ProxyParty(ConsumerType->currentIndex() + 1);
    r.payer = ProxyParty(PayerType->currentIndex() + 1);
    r.tonnage = !ProxyMode2->isChecked();
    r.showAuto = ShowAuto->isChecked();
    r.showOrder = ShowOrder->isChecked();
    // Mailed documents are signed ones.
    const bool send = sender == SendBtn;
    r.signedBlank = sender == SignedReportBtn || send;
    r.firmId = Firm_ID;
    r.offered = Offered;
    // Found before the build, so that without a mailer no document is saved. The local copy also
    // serves the call made after the window is closed.
    const PayDocsMailer mailer = send ? FindPayDocsMailer(host()) : PayDocsMailer();
    if (send && !mailer)
        return false;
    bool built = false;
    ProxyMail mail;
    ui::RunGuarded([&] {
        try {
            if (send) {
                mail = SaveProxyForMail(ctx(), r);
                LastFile = mail.file;
            } else {
                LastFile = CreateProxyDocument(ctx(), r, sender == PrintOutBtn);
            }
            // Reached only when the builder has returned. A DocumentError shown below, or another
            // exception left to RunGuarded, keeps it false and so keeps the dialog open.
            built = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    if (!built)
        return false;
    // Guarded separately: the document already exists, so a failure to store the options must not
    // stop the notice and the closing below.
    ui::RunGuarded([this] { writeOptions(); });
    // An open TOrderPDForm of the same order reloads its list on this notice.
    ctx().notices().post({QStringLiteral("Заказы"), Order_ID, Change::Kind::Changed});
    if (send) {
        // Composed before CloseWindow, while the form's members are certain to be there; the
        // mailer call after it uses only locals. The number is the one reported by the saved
        // document, not the text of the field.
        const PayDocsMail m = ProxyMailMessage(mail, Order_ID, mail.number);
        CloseWindow();
        mailer(m);
        return true;
    }
    CloseWindow();
    return true;
}

// The recipient is the performer, hence client is false and counterpartyId comes from performerId.
// For number 15 of order 120 the description ends in "№ 15" and byOrders is "120"; the subject is
// "Доверенность № 15" when mail.word is set and "Доверенность - 15" otherwise.
PayDocsMail ProxyMailMessage(const ProxyMail& mail, int orderId, int number)
{
    const QString n = QString::number(number);
    PayDocsMail m;
    m.client = false;
    m.counterpartyId = mail.performerId;
    m.firmId = mail.firmId;
    m.orderId = orderId;
    m.files = {mail.file};
    m.description = QStringLiteral("Доверенность № ") + n;
    m.byOrders = QString::number(orderId);
    // The client's own blank is mailed with its own subject.
    m.subject = (mail.word ? QStringLiteral("Доверенность № ") : QStringLiteral("Доверенность - ")) + n;
    m.text = QStringLiteral("Направляю доверенность № ") + n + QStringLiteral(".");
    m.contactOfOrders = false;
    return m;
}

TDoverForm* TDoverForm::Open(TChildWindowHost& host, int orderId, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    ProxyOrder order;
    if (orderId == 0 || !LoadProxyOrder(ctx.db(), orderId, order))
        return nullptr;
    // The order is captured by value, so the prepare step does not depend on this function's
    // locals.
    return OpenChildWindow<TDoverForm>(host, {.name = QStringLiteral("DoverForm"), .command = command},
                                       {.prepare =
                                            [orderId, order](TDoverForm& w) {
                                                w.Order_ID = orderId;
                                                // Must come before GetNextNumber, which counts
                                                // within this firm. An order with a number of its
                                                // own skips that call, so Offered stays 0 and the
                                                // button keeps the caption "Открыть".
                                                w.Firm_ID = order.firmId;
                                                if (order.start.isValid())
                                                    w.DoverDate->setDate(order.start);
                                                if (order.end.isValid())
                                                    w.PeriodDate->setDate(order.end);
                                                if (order.number != 0)
                                                    w.Number->setText(QString::number(order.number));
                                                else
                                                    w.GetNextNumber();
                                            },
                                        .load =
                                            [](TDoverForm& w) {
                                                w.SendBtn->setVisible(bool(FindPayDocsMailer(w.host())));
                                                w.OKBtn->setFocus();
                                            }});
}

}  // namespace kv
