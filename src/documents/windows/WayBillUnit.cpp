/*
 * Asks who takes which part in the consignment note of an order, builds the note and shows or
 * mails it. The constructor makes the lists and sets them from the properties file, Open gives the
 * form its order, and OKBtnClick copies the list positions into a request, builds from it, saves
 * the choices and closes. The positions themselves are the data: the same index goes to the
 * builder and to the file. Reordering the items of a list would therefore change what saved
 * choices and requests mean.
 */
#include "documents/windows/WayBillUnit.h"

#include "documents/PDUnit.h"
#include "documents/WayBillDocument.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kWayBillSection = QStringLiteral("WayBill");

// Pairs a list of the form with its key in the properties file. The pointer to member lets a
// single table serve any instance of the form.
struct WayBillChoice {
    QComboBox* TWayBillForm::* box;
    const char* key;
};
// The constructor, readOptions and writeOptions loop over this table, so a list entered here is
// connected, restored and saved together with the others. OKBtnClick names the lists one by one
// and needs its own line for a new one. Changing a key loses the choice saved under the old one.
constexpr WayBillChoice kWayBillChoices[] = {{&TWayBillForm::CargoSender, "CargoSender"},
                               {&TWayBillForm::CargoClient, "CargoClient"},
                               {&TWayBillForm::CargoReceiver, "CargoReceiver"},
                               {&TWayBillForm::CargoWorker, "CargoWorker"},
                               {&TWayBillForm::PayCargo, "PayCargo"}};

}  // namespace

TWayBillForm::TWayBillForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Транспортная накладная"));
    resize(481, 386);
    setMinimumSize(340, 400);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a caption and its box on two grid rows and moves row on by 2, so the five lists take
    // rows 0 to 9. The box comes as a reference to the pointer, which is how the form's member
    // gets set. With a widget beside it, the caption keeps to column 0; otherwise it spans both
    // columns.
    const auto list = [&](QComboBox*& box, const char* name, const QString& caption, const QStringList& items,
                          QWidget* beside = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        label->setWordWrap(true);
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        label->setBuddy(box);
        if (beside) {
            grid->addWidget(label, row, 0);
            grid->addWidget(beside, row, 1, Qt::AlignRight);
        } else {
            grid->addWidget(label, row, 0, 1, 2);
        }
        grid->addWidget(box, row + 1, 0, 1, 2);
        row += 2;
    };
    // Has to exist before the first list call, which takes the pointer by value. A null there
    // would let the caption span both columns and leave the check box out of the grid.
    Forwarder = new QCheckBox(QStringLiteral("Экспедитор"), this);
    Forwarder->setObjectName(QStringLiteral("Forwarder"));
    list(CargoSender, "CargoSender", QStringLiteral("Грузоотправитель:"),
         {QStringLiteral("Клиент"), QStringLiteral("Наша организация"), QStringLiteral("Исполнитель")}, Forwarder);
    list(CargoClient, "Client", QStringLiteral("Клиент (Заказчик организации перевозки) (при необходимости):"),
         {QStringLiteral("(не задано)"), QStringLiteral("Клиент")});
    // The call above named the box "Client" and its label "ClientLabel". The box is renamed here
    // to match its member and its key, while the label keeps its name.
    CargoClient->setObjectName(QStringLiteral("CargoClient"));
    list(CargoReceiver, "CargoReceiver", QStringLiteral("Лицо, от которого забирается груз:"),
         {QStringLiteral("Клиент или Грузоотправитель"), QStringLiteral("Наша организация")});
    list(CargoWorker, "CargoWorker", QStringLiteral("6. Перевозчик:"),
         {QStringLiteral("Наша организация"), QStringLiteral("Исполнитель")});
    list(PayCargo, "PayCargo", QStringLiteral("12. Расчеты за перевозку:"),
         {QStringLiteral("Наша организация"), QStringLiteral("Исполнитель")});
    grid->setColumnStretch(0, 1);
    root->addLayout(grid);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {OKBtn, SendBtn, CancelBtn})
        b->setToolTip(QStringLiteral("<b>Закрыть окно</b><br>Закрыть текущее окно документа."));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(SendBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // Both buttons share one handler; the pointer passed on tells it whether to show or to send.
    for (QPushButton* b : {OKBtn, SendBtn})
        connect(b, &QPushButton::clicked, this, ui::Guard([this, b] { OKBtnClick(b); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));

    // A chosen item moves on to the build, so that Enter makes the note.
    Timer = new QTimer(this);
    // The focus moves from the event loop a moment later, once the box has dealt with the choice.
    // The start hangs on activated, which Qt emits for a user's choice and not for
    // setCurrentIndex, so restoring the options leaves the focus alone.
    Timer->setSingleShot(true);
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { OKBtn->setFocus(); }));
    for (const WayBillChoice& c : kWayBillChoices)
        connect(this->*c.box, &QComboBox::activated, Timer, qOverload<>(&QTimer::start));
    // Comes after the lists are filled, because a saved index is checked against the number of
    // items.
    readOptions();
}

void TWayBillForm::readOptions()
{
    const IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    for (const WayBillChoice& c : kWayBillChoices) {
        QComboBox* box = this->*c.box;
        // A missing key reads as 0, the first item, and an index outside the list falls back to it
        // too. A saved 2 is kept for CargoSender, which has three items, but becomes 0 for
        // CargoClient, which has two.
        const int i = ini.readInteger(kWayBillSection, QString::fromLatin1(c.key), 0);
        box->setCurrentIndex(i >= 0 && i < box->count() ? i : 0);
    }
    Forwarder->setChecked(ini.readBool(kWayBillSection, QStringLiteral("Forwarder"), false));
}

void TWayBillForm::writeOptions()
{
    // Uses the same path, section and keys as readOptions; the two must change together or the
    // choices are not found again.
    IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    for (const WayBillChoice& c : kWayBillChoices)
        ini.writeInteger(kWayBillSection, QString::fromLatin1(c.key), (this->*c.box)->currentIndex());
    ini.writeBool(kWayBillSection, QStringLiteral("Forwarder"), Forwarder->isChecked());
}

void TWayBillForm::FormActivate()
{
    // Asks the host again on activation, so the button follows whether a mailer is there now and
    // not just when the window was opened.
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
}

void TWayBillForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("transportnaya_nakladnaya.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

bool TWayBillForm::OKBtnClick(QPushButton* sender)
{
    WayBillRequest r;
    r.orderId = Order_ID;
    r.cargoSender = CargoSender->currentIndex();
    r.cargoClient = CargoClient->currentIndex();
    r.cargoReceiver = CargoReceiver->currentIndex();
    r.cargoWorker = CargoWorker->currentIndex();
    r.payCargo = PayCargo->currentIndex();
    r.forwarder = Forwarder->isChecked();
    // The older forms go by no mail: "Отправить @" shows them.
    const bool send = sender == SendBtn && WayBillKindOfOrder(ctx().db(), Order_ID) == WayBillKind::Current;
    // The signed blank goes with a mailed note. A shown one is built unsigned, also when it was
    // asked for with SendBtn and the order is on an older form.
    r.signedBlank = send;
    // Fetched before the build, so that no file is made when there is nobody to take it. The local
    // copy also serves after the window is closed.
    const PayDocsMailer mailer = send ? FindPayDocsMailer(host()) : PayDocsMailer();
    if (send && !mailer)
        return false;
    bool built = false;
    WayBillMail mail;
    ui::RunGuarded([&] {
        try {
            if (send) {
                mail = SaveWayBillForMail(ctx(), r);
                LastFile = mail.file;
            } else {
                LastFile = CreateWayBill(ctx(), r);
            }
            // Set as the last step of the try block, so an error on the way leaves it false. The
            // dialog then stays open with its choices, and nothing is saved or mailed.
            built = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    if (!built)
        return false;
    ui::RunGuarded([this] { writeOptions(); });
    if (send) {
        PayDocsMail m;
        // The letter is addressed to the performer of the order, not to the client: the
        // counterparty is the performerId that came back with the saved file.
        m.client = false;
        m.counterpartyId = mail.performerId;
        m.firmId = mail.firmId;
        m.orderId = Order_ID;
        m.files = {mail.file};
        m.description = QStringLiteral("Транспортная накладная № ") + QString::number(Order_ID);
        m.byOrders = QString::number(Order_ID);
        m.subject = QStringLiteral("Транспортная накладная  - ") + QString::number(Order_ID);
        m.text = QStringLiteral("Направляю транспортную накладную № ") + QString::number(Order_ID) + QStringLiteral(".");
        m.contactOfOrders = false;
        // The window closes before the mailer runs. By then m holds what the letter needs, and
        // neither it nor mailer reads the form's fields.
        CloseWindow();
        mailer(m);
        return true;
    }
    CloseWindow();
    return true;
}

TWayBillForm* TWayBillForm::Open(TChildWindowHost& host, int orderId, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select OrderNum from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // An ID of 0 or one without a row in the table opens no window, and the caller gets null.
    if (orderId == 0 || q.eof())
        return nullptr;
    // An order with an empty OrderNum is captioned by its ID: order 57 gives "Транспортная
    // накладная — 57".
    const QString number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId) : q.str(QStringLiteral("OrderNum"));
    const QString caption = QStringLiteral("Транспортная накладная — ") + number;
    return OpenChildWindow<TWayBillForm>(host, {.name = QStringLiteral("WayBillForm"), .command = command, .buttonCaption = caption},
                                         {.prepare =
                                              [orderId, caption](TWayBillForm& w) {
                                                  w.Order_ID = orderId;
                                                  w.setWindowTitle(caption);
                                              },
                                          .load = [](TWayBillForm& w) {
                                              w.SendBtn->setVisible(bool(FindPayDocsMailer(w.host())));
                                              // The focus starts on the cancel button; choosing an
                                              // item in a list moves it to OKBtn through Timer.
                                              w.CancelBtn->setFocus();
                                          }});
}

}  // namespace kv
