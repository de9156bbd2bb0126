/*
 * Builds the client card window, fills it from a stored client or as a blank card, and turns its
 * fields back into a record for the store. Open loads the record before the window exists, then
 * either LoadClient or PrepareNew fills the card, and readCard gathers the fields again for
 * CreateClient and OKBtnClick. The client id in m_id ties this together: zero means nothing is
 * stored yet, and actions that need a stored client create it first. Copies of the last stored
 * texts let the card take over changes made elsewhere without overwriting what the user typed.
 * Other windows answer through numbered exchange slots that FormActivate reads when the card
 * becomes active again.
 */
#include "clients/windows/ClientEditUnit.h"

#include "clients/windows/CustomerEditUnit.h"
#include "shell/windows/RequisitesLookup.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/BoxRules.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QAction>
#include <QActionGroup>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Appended to the caption of a required field. It is markup, so it only works on labels that show
// their text as rich text; a button or a check box would print the tag itself.
const QString kStar = QStringLiteral(" <font color=\"#FF0000\">*</font>");
// The position in this list is the client's Code, so the order must not change: Code 1 shows
// "УНП". Each caption is exactly three characters long, because readCard and ActualizeView find
// the code again from the first three characters of the label.
const QStringList kCodeCaptions = {QStringLiteral("ИНН"), QStringLiteral("УНП"), QStringLiteral("БИН")};

// A field whose limit the card declares after (a column's, a part's or a
// format's).
QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::RefuseIllFormedText(e);
    return e;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button would answer Enter by itself. Here keyPressEvent decides
    // what Enter does, depending on the focused widget.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QToolButton* copyButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("⇩"));
    b->setToolTip(QStringLiteral("Скопировать"));
    // A click on the button must not take the keyboard focus away from the field whose text it
    // belongs to.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    ui::KeepRoomWhenHidden(b);
    b->hide();
    return b;
}

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// A row of a column: the caption, then the widgets side by side, the first
// taking the room left.
void line(QGridLayout* grid, int row, QWidget* caption, const QList<QWidget*>& widgets)
{
    // A null caption leaves the first grid column of the row empty. The widgets share one nested
    // layout in column 1, so captions stay aligned however many widgets a row has.
    if (caption)
        grid->addWidget(caption, row, 0);
    auto* box = new QHBoxLayout;
    for (qsizetype i = 0; i < widgets.size(); ++i)
        box->addWidget(widgets[i], i == 0 ? 1 : 0);
    grid->addLayout(box, row, 1);
}

// The key of the card's name field as the shared name of every card of
// the client.
QString bullets(const QString& value)
{
    // One bullet for each character, so the mask keeps the length of the value: "+7 900" becomes
    // six bullets, and an empty value stays empty.
    return QString(value.size(), QChar(0x25CF));
}

}  // namespace

// One set of links serves every card, created on the first call. An empty link means the program
// lacks that window, and its button stays hidden. Most links are examined only while a card is
// being constructed, so they have to be set before the first card opens.
TClientEditForm::Links& TClientEditForm::CardLinks()
{
    static Links links;
    return links;
}

// The fields are built first because the later steps use the widget pointers without checking
// them. Nothing about a particular client is known here; Open supplies that once the object
// exists.
TClientEditForm::TClientEditForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый Клиент"));
    buildFields();
    wireTools();
    applyRightsAndLinks();
    DependentWindows = {QStringLiteral("CustomerEditForm"),          QStringLiteral("ClientPriceForm"),
                        QStringLiteral("ChangeManagerForm"),         QStringLiteral("ClientKladrForm"),
                        QStringLiteral("ClientDocForm"),             QStringLiteral("ClientRelationHistoryForm"),
                        QStringLiteral("ClientBankManagerForm")};
    // The categories and the contact persons follow their stored changes.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // The card is the connection's context, so the subscription ends when the card is
        // destroyed. Contact changes reload the list for any stored client, while a client change
        // counts only if it concerns this card's own id. A card with m_id zero reacts to
        // categories alone.
        if (c.table == u"Группы")
            ui::RunGuarded([this] { LoadClientGroupList(); });
        else if (c.table == u"Заказчики" && m_id != 0)
            ui::RunGuarded([this] { LoadData(); });
        else if (c.table == u"Клиенты" && c.kind == Change::Kind::Changed && c.id == m_id && m_id != 0)
            ui::RunGuarded([this] { followStored(); });
    });
    ui::SetDesignedSize(this, {900, 626});
}

// Creates every widget in screen order: the left column, the right column, the bottom row, then
// the two menus. The row counter moves on with each added row, so a new row can be put in the
// middle without renumbering. Widgets must be created before the loops that set limits and digit
// widths, since those loops copy the pointers as they stand at that moment.
void TClientEditForm::buildFields()
{
    AppContext& c = ctx();
    auto* col = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    col->addLayout(columns, 1);

    // ---- Left: names, category, contacts, notes, contact persons ----------
    auto* left = new QGridLayout;
    columns->addLayout(left, 1);
    int row = 0;
    OrganizationLabel = new ui::TLinkLabel(QStringLiteral("Клиент:") + kStar, this);
    OrganizationLabel->setToolTip(QStringLiteral("Юридическое или физическое лицо"));
    ClientOrganization = lineEdit(this, "ClientOrganization");
    line(left, row++, OrganizationLabel, {ClientOrganization});
    FullNameLabel = label(this, QStringLiteral("Полное наименование организации:"));
    left->addWidget(FullNameLabel, row++, 0, 1, 2);
    FullName = lineEdit(this, "FullName");
    left->addWidget(FullName, row++, 0, 1, 2);
    ClientGroup = new QComboBox(this);
    ClientGroup->setObjectName(QStringLiteral("ClientGroup"));
    GroupManagerBtn = button(this, QStringLiteral("Изменить"), "GroupManagerBtn",
                             QStringLiteral("Редактировать Категории клиентов"));
    line(left, row++, label(this, QStringLiteral("Категория клиента:") + kStar), {ClientGroup, GroupManagerBtn});

    PhoneStar = label(this, QStringLiteral("Телефон:") + kStar);
    auto* phoneLabel = label(this, QStringLiteral("Телефон:"));
    // placeStars finds this label by its object name and uses the result at once, so the name here
    // and the one there must stay the same.
    phoneLabel->setObjectName(QStringLiteral("PhoneLabel"));
    PhoneStar->setObjectName(QStringLiteral("PhoneStar"));
    Phone = lineEdit(this, "Phone");
    Phone->setMinimumWidth(Phone->fontMetrics().horizontalAdvance(QStringLiteral("+7 (000) 000-00-00")));
    CopyPhoneBtn = copyButton(this, "CopyPhoneBtn");
    CallBtn = button(this, QStringLiteral("Позвонить"), "CallBtn");
    WhatsAppBtn = button(this, QStringLiteral("WhatsApp"), "WhatsAppBtn");
    // The starred and the plain caption share one grid cell. placeStars shows exactly one of them,
    // according to whether the phone is required; the e-mail row works the same way.
    left->addWidget(PhoneStar, row, 0);
    line(left, row++, phoneLabel, {Phone, CopyPhoneBtn, CallBtn, WhatsAppBtn});
    Fax = lineEdit(this, "Fax");
    line(left, row++, label(this, QStringLiteral("Факс:")), {Fax});
    MailStar = label(this, QStringLiteral("E-Mail:") + kStar);
    MailStar->setObjectName(QStringLiteral("MailStar"));
    auto* mailLabel = label(this, QStringLiteral("E-Mail:"));
    mailLabel->setObjectName(QStringLiteral("MailLabel"));
    EMAIL = lineEdit(this, "EMAIL");
    SendBtn = button(this, QStringLiteral("Написать"), "SendBtn");
    left->addWidget(MailStar, row, 0);
    line(left, row++, mailLabel, {EMAIL, SendBtn});
    left->addWidget(label(this, QStringLiteral("Заметки:")), row++, 0, 1, 2);
    ClientContacts = new QPlainTextEdit(this);
    ClientContacts->setObjectName(QStringLiteral("ClientContacts"));
    ClientContacts->setTabChangesFocus(true);
    left->addWidget(ClientContacts, row++, 0, 1, 2);
    left->addWidget(label(this, QStringLiteral("Контактные лица:") + kStar), row++, 0, 1, 2);
    ContactGrid = new QTableWidget(0, 2, this);
    ContactGrid->setObjectName(QStringLiteral("ContactGrid"));
    // The hidden first column holds the contact's id as text, which selectedContactId reads back.
    // Column 1 holds only what the user sees.
    ContactGrid->setColumnHidden(0, true);
    ContactGrid->horizontalHeader()->hide();
    ContactGrid->verticalHeader()->hide();
    ContactGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ContactGrid->verticalHeader()->setDefaultSectionSize(22);
    ContactGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ContactGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ContactGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ContactGrid->setShowGrid(false);
    // The delegate draws the cell as HTML, so any stored text put into this column has to be
    // escaped first, as LoadData does.
    ContactGrid->setItemDelegateForColumn(1, new ui::THtmlDelegate(ContactGrid));
    ContactGrid->installEventFilter(this);
    auto* contacts = new QHBoxLayout;
    contacts->addWidget(ContactGrid, 1);
    auto* contactButtons = new QVBoxLayout;
    AddBtn = button(this, QStringLiteral("Добавить"), "AddBtn");
    EditBtn = button(this, QStringLiteral("Изменить"), "EditBtn");
    DeleteBtn = button(this, QStringLiteral("Удалить"), "DeleteBtn");
    contactButtons->addWidget(AddBtn);
    contactButtons->addWidget(EditBtn);
    contactButtons->addWidget(DeleteBtn);
    contactButtons->addStretch(1);
    contacts->addLayout(contactButtons);
    left->addLayout(contacts, row++, 0, 1, 2);
    // The counter already stands past the contact list. With the rows above it is 11 here, so row
    // 10 is the contact list and row 8 the notes; spare height is split two to one between them.
    // Adding a row between the notes and the list would shift the second offset.
    left->setRowStretch(row - 1, 2);
    left->setRowStretch(row - 3, 1);
    left->setColumnStretch(1, 1);

    // ---- Right: requisites, addresses, bank, signatory, payment ------------
    auto* right = new QGridLayout;
    columns->addLayout(right, 1);
    row = 0;
    INNLabel = new ui::TLinkLabel(QStringLiteral("ИНН:"), this);
    INNLabel->setObjectName(QStringLiteral("INNLabel"));
    INN = lineEdit(this, "INN");
    // The number and the KPP share ИННКПП ("number/KPP").
    ui::LimitToPartOf(INN, client_limits::INN, QStringLiteral("Клиенты"), QStringLiteral("ИННКПП"));
    KPPLabel = label(this, QStringLiteral("КПП:"));
    KPP = lineEdit(this, "KPP");
    ui::LimitToPartOf(KPP, client_limits::KPP, QStringLiteral("Клиенты"), QStringLiteral("ИННКПП"));
    FillBtn = button(this, QStringLiteral("Заполнить"), "FillBtn",
                     QStringLiteral("Автоматическое заполнение реквизитов по ИНН или ОГРН"));
    FillBtn->setVisible(LookupServiceSet(ctx()));
    INN->setMinimumWidth(INN->fontMetrics().horizontalAdvance(QStringLiteral("000000000000 ")));
    KPP->setMinimumWidth(KPP->fontMetrics().horizontalAdvance(QStringLiteral("000000000 ")));
    line(right, row++, INNLabel, {INN, KPPLabel, KPP, FillBtn});
    // The line helper stretches only the first widget of a row. Index 2 is the KPP field (after
    // INN and the KPP caption), so this gives both numbers an equal share of the spare width. The
    // counter has already moved on, hence row - 1, and the cast holds because the helper always
    // puts a box layout into column 1.
    static_cast<QBoxLayout*>(right->itemAtPosition(row - 1, 1)->layout())->setStretch(2, 1);

    // The codes panel and the passport panel take separate rows, and ApplyFaceType shows one of
    // them at a time. Wrapping the fields in a panel lets a single call hide a whole group with
    // its captions.
    CodesPanel = new QWidget(this);
    auto* codes = new QHBoxLayout(CodesPanel);
    codes->setContentsMargins(0, 0, 0, 0);
    OGRN = lineEdit(CodesPanel, "OGRN");
    OKATO = lineEdit(CodesPanel, "OKATO");
    OKPO = lineEdit(CodesPanel, "OKPO");
    codes->addWidget(label(CodesPanel, QStringLiteral("ОГРН:")));
    codes->addWidget(OGRN, 3);
    codes->addWidget(label(CodesPanel, QStringLiteral("ОКТМО:")));
    codes->addWidget(OKATO, 2);
    codes->addWidget(label(CodesPanel, QStringLiteral("ОКПО:")));
    codes->addWidget(OKPO, 2);
    right->addWidget(CodesPanel, row++, 0, 1, 2);

    PassportPanel = new QWidget(this);
    PassportPanel->setObjectName(QStringLiteral("PassportPanel"));
    auto* passport = new QGridLayout(PassportPanel);
    passport->setContentsMargins(0, 0, 0, 0);
    // The lines of the passport text (Passport, a memo).
    P0 = lineEdit(PassportPanel, "P0");
    ui::LimitToFormat(P0, client_limits::PassportSeries);
    P1 = lineEdit(PassportPanel, "P1");
    ui::LimitToFormat(P1, client_limits::PassportNumber);
    P2 = lineEdit(PassportPanel, "P2");
    ui::LimitToFormat(P2, client_limits::PassportIssued);
    P2Date = new QDateEdit(PassportPanel);
    P2Date->setObjectName(QStringLiteral("P2Date"));
    P2Date->setCalendarPopup(true);
    P3 = lineEdit(PassportPanel, "P3");
    ui::LimitToFormat(P3, client_limits::PassportLine);
    P4 = lineEdit(PassportPanel, "P4");
    ui::LimitToFormat(P4, client_limits::PassportCode);
    DR = new QCheckBox(QStringLiteral("Дата рождения:"), PassportPanel);
    DR->setObjectName(QStringLiteral("DR"));
    DRDate = new QDateEdit(PassportPanel);
    DRDate->setObjectName(QStringLiteral("DRDate"));
    DRDate->setCalendarPopup(true);
    // The birth date counts only while the DR box is ticked, and the box starts unticked. readCard
    // ignores the date shown here as long as it stays that way.
    DRDate->setEnabled(false);
    passport->addWidget(label(PassportPanel, QStringLiteral("Серия:")), 0, 0);
    passport->addWidget(P0, 0, 1);
    passport->addWidget(label(PassportPanel, QStringLiteral("Номер паспорта:")), 0, 2);
    passport->addWidget(P1, 0, 3);
    passport->addWidget(label(PassportPanel, QStringLiteral("Дата выдачи:")), 1, 0);
    passport->addWidget(P2, 1, 1);
    passport->addWidget(P2Date, 1, 2, 1, 2);
    passport->addWidget(label(PassportPanel, QStringLiteral("Кем выдан:")), 2, 0);
    passport->addWidget(P3, 2, 1, 1, 3);
    passport->addWidget(label(PassportPanel, QStringLiteral("Код подразделения:")), 3, 0);
    passport->addWidget(P4, 3, 1);
    passport->addWidget(DR, 3, 2);
    passport->addWidget(DRDate, 3, 3);
    passport->setColumnStretch(1, 1);
    passport->setColumnStretch(3, 1);
    // A card starts as an organization, so the passport waits hidden until ApplyFaceType gets 1.
    PassportPanel->hide();
    right->addWidget(PassportPanel, row++, 0, 1, 2);

    AddressLabel = label(this, QStringLiteral("Юридический адрес:"));
    Address = lineEdit(this, "Address");
    GetAddress = button(this, QStringLiteral("Ввод"), "GetAddress", QStringLiteral("Классификатор адресов"));
    CopyAddressBtn = copyButton(this, "CopyAddressBtn");
    line(right, row++, AddressLabel, {Address, CopyAddressBtn, GetAddress});
    FaktAddressLabel = label(this, QStringLiteral("Фактический адрес: "));
    FaktAddress = lineEdit(this, "FaktAddress");
    GetFaktAddress = button(this, QStringLiteral("Ввод"), "GetFaktAddress", QStringLiteral("Классификатор адресов"));
    CopyFaktAddressBtn = copyButton(this, "CopyFaktAddressBtn");
    line(right, row++, FaktAddressLabel, {FaktAddress, CopyFaktAddressBtn, GetFaktAddress});
    PostAddress = lineEdit(this, "PostAddress");
    GetPostAddress = button(this, QStringLiteral("Ввод"), "GetPostAddress", QStringLiteral("Классификатор адресов"));
    line(right, row++, label(this, QStringLiteral("Почтовый адрес:")), {PostAddress, GetPostAddress});

    BankAccount = lineEdit(this, "BankAccount");
    line(right, row++, label(this, QStringLiteral("Номер счета:")), {BankAccount});
    BankName = lineEdit(this, "BankName");
    line(right, row++, label(this, QStringLiteral("Банк:")), {BankName});
    CorAccount = lineEdit(this, "CorAccount");
    line(right, row++, label(this, QStringLiteral("Корр. счет:")), {CorAccount});
    BIK = lineEdit(this, "BIK");
    // The codes show all of their digits, whatever their columns allow.
    for (const auto& [box, digits] : {std::pair<QLineEdit*, int>{INN, 12}, {KPP, 9}, {OGRN, 15}, {OKATO, 11}, {OKPO, 10},
                                      {BankAccount, 20}, {CorAccount, 20}, {BIK, 9}})
        ui::ShowDigitsWhole(box, digits);
    FillBankBtn = button(this, QStringLiteral("Заполнить"), "FillBankBtn",
                         QStringLiteral("Автоматическое заполнение реквизитов банка по БИК"));
    FillBankBtn->setVisible(LookupServiceSet(ctx()));
    line(right, row++, label(this, QStringLiteral("БИК:")), {BIK, FillBankBtn});

    SignatoryPanel = new QWidget(this);
    auto* signatory = new QGridLayout(SignatoryPanel);
    signatory->setContentsMargins(0, 0, 0, 0);
    ClientDirector = lineEdit(SignatoryPanel, "ClientDirector");
    ClientDirector->setToolTip(QStringLiteral("должность и ФИО в родительном падеже"));
    ClientBasis = lineEdit(SignatoryPanel, "ClientBasis");
    signatory->addWidget(label(SignatoryPanel, QStringLiteral("В лице:")), 0, 0);
    signatory->addWidget(ClientDirector, 0, 1);
    signatory->addWidget(label(SignatoryPanel, QStringLiteral("на основании:")), 1, 0);
    signatory->addWidget(ClientBasis, 1, 1);
    signatory->setColumnStretch(1, 1);
    right->addWidget(SignatoryPanel, row++, 0, 1, 2);
    DirMarkLabel = label(this, QStringLiteral("ФИО руководителя для подписи:"));
    DirMark = lineEdit(this, "DirMark");
    // The fields stored as they are keep to their columns.
    const std::pair<QLineEdit*, const char*> stored[] = {
        {ClientOrganization, "Организация"}, {FullName, "ПолноеНаим"}, {Phone, "КлтТел"}, {Fax, "КлтФакс"},
        {EMAIL, "EMAIL"}, {OGRN, "ОГРН"}, {OKATO, "ОКАТО"}, {OKPO, "ОКПО"}, {Address, "Адрес"},
        {FaktAddress, "ФактАдрес"}, {PostAddress, "ПочтАдрес"}, {BankAccount, "РС"}, {BankName, "Банк"},
        {CorAccount, "КС"}, {BIK, "БИК"}, {ClientDirector, "ВЛице"}, {ClientBasis, "НаОсновании"},
        {DirMark, "Подпись"}};
    // The column names are mostly Cyrillic and kept as byte strings, so they need fromUtf8; the
    // fromLatin1 used for object names would turn them into other characters.
    for (const auto& [edit, column] : stored)
        ui::LimitToColumn(edit, QStringLiteral("Клиенты"), QString::fromUtf8(column));
    ui::RefuseIllFormedText(ClientContacts);
    auto* dirMark = new QHBoxLayout;
    dirMark->addWidget(DirMarkLabel);
    dirMark->addWidget(DirMark, 1);
    right->addLayout(dirMark, row++, 0, 1, 2);

    PayType = new QComboBox(this);
    PayType->setObjectName(QStringLiteral("PayType"));
    // The list is cut after kPayTypeLastIndex, so entries beyond it cannot be chosen. The box's
    // index is translated with GetPayTypeForField when a record is shown and with
    // GetPayTypeForBase when it is read, so the order of the entries must match those two.
    PayType->addItems(c.caches().PAY_TYPE.mid(0, kPayTypeLastIndex + 1));
    PayType->setCurrentIndex(0);
    UseDetails = new QCheckBox(QStringLiteral("Подробные ПД"), this);
    UseDetails->setObjectName(QStringLiteral("UseDetails"));
    UseDetails->setChecked(true);
    line(right, row++, label(this, QStringLiteral("Способ оплаты:")), {PayType, UseDetails});

    ManagerLabel = label(this, QStringLiteral("Менеджер:"));
    ManagerBtn = new ui::TLinkLabel(QStringLiteral("Менеджер:"), this);
    ManagerBtn->setObjectName(QStringLiteral("ManagerBtn"));
    ManagerNameLabel = label(this, QStringLiteral("—"));
    ManagerNameLabel->setObjectName(QStringLiteral("ManagerNameLabel"));
    // All three stay hidden until LoadClient decides. It shows the name together with either the
    // plain caption or the link, which share a grid cell, depending on the user's right to change
    // managers.
    ManagerLabel->hide();
    ManagerBtn->hide();
    ManagerNameLabel->hide();
    right->addWidget(ManagerLabel, row, 0);
    line(right, row++, ManagerBtn, {ManagerNameLabel});
    // The empty row after the last one takes the spare height, which keeps the fields together at
    // the top.
    right->setRowStretch(row, 1);
    right->setColumnStretch(1, 1);

    // ---- Bottom: the client's other data, OK and cancel --------------------
    auto* bottom = new QHBoxLayout;
    FillCardBtn = new QToolButton(this);
    FillCardBtn->setObjectName(QStringLiteral("FillCardBtn"));
    FillCardBtn->setText(QStringLiteral("Вставить реквизиты"));
    FillCardBtn->setToolTip(QStringLiteral("Автоматически заполнить скопированными данными"));
    FillCardBtn->setAutoRaise(true);
    bottom->addWidget(FillCardBtn);
    ClientPriceBtn = button(this, QStringLiteral("Условия"), "ClientPriceBtn");
    DocumentBtn = button(this, QStringLiteral("Документы"), "DocumentBtn");
    RelationBtn = button(this, QStringLiteral("Взаимоотношения"), "RelationBtn");
    BankBtn = button(this, QStringLiteral("Доп. счета"), "BankBtn", QStringLiteral("Дополнительные банковские счета"));
    Contract = button(this, QStringLiteral("Договор"), "Contract", QStringLiteral("Договор оказания услуг с клиентом"));
    ATIBtn = button(this, QStringLiteral("Сведения АТИ"), "ATIBtn",
                    QStringLiteral("Краткая информация о фирме в базе АвтоТрансИнфо"));
    for (QPushButton* b : {ClientPriceBtn, DocumentBtn, RelationBtn, BankBtn, Contract, ATIBtn})
        bottom->addWidget(b);
    bottom->addStretch(1);
    OKBtn = button(this, QStringLiteral("Создать"), "OKBtn");
    CancelBtn = button(this, QStringLiteral("Отмена"), "CancelBtn");
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    col->addLayout(bottom);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    FaceMenu = new QMenu(this);
    auto* faces = new QActionGroup(FaceMenu);
    for (int i = 0; i < 2; ++i) {
        QAction* a = FaceMenu->addAction(i == 0 ? QStringLiteral("Юридическое лицо") : QStringLiteral("Физическое лицо"));
        a->setCheckable(true);
        // The action's data is the face type itself, 0 for an organization and 1 for a person.
        // ApplyFaceType compares it with m_faceType to set the tick, and the action group keeps
        // the two choices exclusive.
        a->setData(i);
        faces->addAction(a);
    }
    INNMenu = new QMenu(this);
    auto* kinds = new QActionGroup(INNMenu);
    for (int i = 0; i < kCodeCaptions.size(); ++i) {
        QAction* a = INNMenu->addAction(kCodeCaptions[i]);
        a->setCheckable(true);
        // The data is the position in kCodeCaptions, the same number the record keeps as Code.
        a->setData(i);
        kinds->addAction(a);
    }
}

// Decides once, from the constructor, which buttons this user gets. Where both a right and a link
// are involved, both must be there. What depends on the host window or on a stored client is
// hidden here and settled later by linkCategories and LoadData.
void TClientEditForm::applyRightsAndLinks()
{
    const Rights& r = ctx().rights();
    const Links& links = CardLinks();
    DeleteBtn->setVisible(r.ACCESS_EDITOR_CLT_DEL);
    AddBtn->setVisible(r.ACCESS_EDITOR_CLT);
    ClientPriceBtn->setVisible(r.ACCESS_EDITOR_TTT && bool(links.Terms));
    DocumentBtn->setVisible(bool(links.Documents));
    RelationBtn->setVisible(bool(links.Relations));
    BankBtn->setVisible(bool(links.BankAccounts));
    Contract->setVisible(false);  // shown for a stored client (LoadData)
    ATIBtn->setVisible(ctx().env().Ati && bool(links.AtiCard));
    for (QPushButton* b : {GetAddress, GetFaktAddress, GetPostAddress})
        b->setVisible(bool(links.Address));
    GroupManagerBtn->setVisible(false);
    placeStars();
}

// Kept out of the constructor because it needs the host window, which the constructor is not
// given. Open calls it once for each card; a second call would connect the click again and open
// the categories window twice.
void TClientEditForm::linkCategories()
{
    // "Написать" writes in the program's composer, when the program has one.
    SendBtn->setVisible(bool(FindCardMailer(host())));
    // "Изменить" beside the category opens the categories window on the
    // clients' page, which hands a new category back (slot 6), when the
    // program has that window and the user the right.
    GroupManagerBtn->setVisible(ctx().rights().ACCESS_EDITOR_CAT && bool(CardLinks().Categories));
    // isHidden reports the button's own setting. isVisible would also be false while the card is
    // not yet on the screen, and the click would then never be connected.
    if (GroupManagerBtn->isHidden())
        return;
    connect(GroupManagerBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (CardLinks().Categories)
            CardLinks().Categories(*this);
    }));
}

// The captions of each pair get opposite settings from the same option, so one is always shown and
// they never overlap in their common cell.
void TClientEditForm::placeStars()
{
    const SystemOptions& o = ctx().options().system;
    PhoneStar->setVisible(o.RequiredPhone);
    findChild<QLabel*>(QStringLiteral("PhoneLabel"))->setVisible(!o.RequiredPhone);
    MailStar->setVisible(o.RequiredMail);
    findChild<QLabel*>(QStringLiteral("MailLabel"))->setVisible(!o.RequiredMail);
}

// An id of zero asks for a new card. A stored client is loaded before any window is made, so for
// an id that finds no record the caller gets null and no empty card appears.
TClientEditForm* TClientEditForm::Open(TChildWindowHost& host, const OpenRequest& request)
{
    AppContext& ctx = host.app();
    std::optional<ClientRecord> record;
    if (request.id != 0) {
        record = ClientStore(ctx).Load(request.id);
        if (!record)
            return nullptr;
    }
    const bool stored = record.has_value();
    const QString caption = !request.caption.isEmpty() ? request.caption
                            : stored                    ? QStringLiteral("Редактирование Клиента")
                                                        : QStringLiteral("Новый Клиент");
    // Only the window's button carries the client's name, which tells several open cards apart,
    // for example "Редактирование Клиента: Ромашка". The title keeps the plain caption.
    const QString button = stored ? caption + QStringLiteral(": ") + record->Organization : caption;
    // The prepare step refers to locals of this function, so it has to run before Open returns.
    // The load step copies the one flag it needs and does not depend on them.
    return OpenChildWindow<TClientEditForm>(
        host, {.name = request.baseName, .buttonCaption = button},
        {.prepare =
             [&](TClientEditForm& w) {
                 // Wnd and Prm say who opened the card and which slot that window expects an
                 // answer in; handOver uses both after a save.
                 w.Wnd = request.wnd;
                 w.Prm = request.prm;
                 w.setWindowTitle(caption);
                 w.linkCategories();
                 if (stored)
                     w.LoadClient(*record);
                 else
                     w.PrepareNew();
             },
         .load =
             [stored](TClientEditForm& w) {
                 // An editable stored client starts on the save button. A new card, or one the
                 // user may only look at and whose button is hidden, starts on the name field.
                 if (stored && w.OKBtn->isVisible())
                     w.OKBtn->setFocus();
                 else
                     w.ClientOrganization->setFocus();
             }});
}

// Sets up a card that has no record behind it. ApplyFaceType runs before ActualizeView so that the
// fill button is judged by the right face type.
void TClientEditForm::PrepareNew()
{
    m_id = 0;
    OKBtn->setText(QStringLiteral("Создать"));
    const ClientCategories categories = ClientStore(ctx()).Categories();
    ClientGroup->clear();
    ClientGroup->addItems(categories.names);
    // If the preselected category is not in the list, indexOf gives -1 and the box shows no
    // choice.
    ClientGroup->setCurrentIndex(categories.names.indexOf(categories.preselected));
    ApplyFaceType(0);
    ActualizeView(0);
    // The current user becomes the manager of a new client. The id is kept on the label even
    // though the label is hidden just below, and readCard takes it from there.
    GetClientManager(ctx().session().UserID);
    ManagerLabel->setVisible(false);
    ManagerBtn->setVisible(false);
    ManagerNameLabel->setVisible(false);
    LoadData();
}

// Keeps the user's choice by name, because a new or renamed category may shift the positions. If
// the chosen category no longer exists, nothing is selected and readCard returns an empty group.
void TClientEditForm::LoadClientGroupList()
{
    const QString chosen = ClientGroup->currentText();
    const ClientCategories categories = ClientStore(ctx()).Categories();
    ClientGroup->clear();
    ClientGroup->addItems(categories.names);
    ClientGroup->setCurrentIndex(categories.names.indexOf(chosen));
}

// The order matters. The id comes first because LoadData reads it, the categories are listed
// before showRecordFields looks for the client's own, and ShowContacts comes after the fields are
// filled because it replaces their texts with a mask.
void TClientEditForm::LoadClient(const ClientRecord& r)
{
    m_id = r.ID;
    OKBtn->setText(QStringLiteral("Сохранить"));
    LoadClientGroupList();
    showRecordFields(r);
    LoadData();
    const bool showManager = ctx().options().system.ShowClientManager;
    GetClientManager(r.ManagerID);
    ManagerBtn->setVisible(showManager && ctx().rights().ACCESS_MANAGER_EDIT);
    ManagerLabel->setVisible(showManager && !ctx().rights().ACCESS_MANAGER_EDIT);
    ManagerNameLabel->setVisible(showManager);
    ShowContacts(r.ManagerID);
    // Without the right to change clients the card only shows one.
    m_readOnly = !ctx().rights().ACCESS_EDITOR_CLT_EDIT;
    OKBtn->setVisible(!m_readOnly);
    // Hiding the button would not be enough, since Enter in a field calls OKBtnClick directly;
    // m_readOnly stops that path too.
    OKBtn->setEnabled(!m_readOnly);
}

void TClientEditForm::showRecordFields(const ClientRecord& r)
{
    // Raised while the code itself sets the fields, so that these changes can be told from the
    // user's typing. It has to be lowered again at the end.
    m_filling = true;
    ClientOrganization->setText(r.Organization);
    FullName->setText(r.FullName);
    ClientGroup->setCurrentIndex(ClientGroup->findText(r.Group));
    Phone->setText(r.Phone);
    Fax->setText(r.Fax);
    EMAIL->setText(r.EMail);
    // The true phone, fax and e-mail are kept beside the fields. Once ShowContacts has masked the
    // fields, these copies are the only place on the card that still has the values, and readCard
    // stores from them.
    m_phone = r.Phone;
    m_fax = r.Fax;
    m_mail = r.EMail;
    ClientContacts->setPlainText(r.Contacts);
    // A number or KPP stored longer than its field (a spreadsheet import
    // writes the whole cell) is shown and kept whole.
    ui::SetStoredText(INN, r.INN);
    ui::SetStoredText(KPP, r.KPP);
    OGRN->setText(r.OGRN);
    OKATO->setText(r.OKATO);
    OKPO->setText(r.OKPO);
    Address->setText(r.Address);
    FaktAddress->setText(r.FaktAddress);
    PostAddress->setText(r.PostAddress);
    BankAccount->setText(r.BankAccount);
    BankName->setText(r.BankName);
    CorAccount->setText(r.CorAccount);
    BIK->setText(r.BIK);
    // Remembers the texts as stored, so that followStored can later tell an untouched field from
    // an edited one.
    keepStored(r);
    ClientDirector->setText(r.Director);
    ClientBasis->setText(r.Basis);
    DirMark->setText(r.DirMark);
    UseDetails->setChecked(r.Details);
    PayType->setCurrentIndex(GetPayTypeForField(r.PayType));
    ActualizeView(r.Code);
    P0->setText(r.PassportData.Series);
    P1->setText(r.PassportData.Number);
    P2->setText(r.PassportData.Issued);
    P3->setText(r.PassportData.Office);
    P4->setText(r.PassportData.Code);
    DR->setChecked(r.Birthdate.isValid());
    if (r.Birthdate.isValid())
        DRDate->setDate(r.Birthdate);
    // Runs after the code caption is set. It ends in ActualizeView(-1), which keeps that caption
    // but decides again about the fill button, now with this client's face type.
    ApplyFaceType(r.FaceType);
    m_filling = false;
}

// The reverse of showRecordFields: a field added to one must be added to the other, or a save
// would store it empty. It only reads the card, so it can be called again after followStored has
// changed some fields.
ClientRecord TClientEditForm::readCard() const
{
    ClientRecord r;
    r.ID = m_id;
    r.Organization = ClientOrganization->text();
    r.FullName = FullName->text();
    r.Group = ClientGroup->currentText();
    // With hidden contacts the fields contain bullets. Reading them would overwrite the stored
    // phone, fax and e-mail with the mask, so the kept copies are used instead.
    r.Phone = m_contactsHidden ? m_phone : Phone->text();
    r.Fax = m_contactsHidden ? m_fax : Fax->text();
    r.EMail = m_contactsHidden ? m_mail : EMAIL->text();
    r.Contacts = ClientContacts->toPlainText();
    r.INN = INN->text();
    r.KPP = KPP->text();
    r.OGRN = OGRN->text();
    r.OKATO = OKATO->text();
    r.OKPO = OKPO->text();
    r.Address = Address->text();
    r.FaktAddress = FaktAddress->text();
    r.PostAddress = PostAddress->text();
    r.BankAccount = BankAccount->text();
    r.BankName = BankName->text();
    r.CorAccount = CorAccount->text();
    r.BIK = BIK->text();
    r.Director = ClientDirector->text();
    r.Basis = ClientBasis->text();
    r.DirMark = DirMark->text();
    r.Details = UseDetails->isChecked();
    r.PayType = GetPayTypeForBase(PayType->currentIndex());
    // The code is not kept in a member but derived from the label: "УНП:" gives "УНП", found at
    // position 1. An unknown caption gives -1, which is raised to 0.
    r.Code = qMax(0, kCodeCaptions.indexOf(INNLabel->text().left(3)));
    r.FaceType = m_faceType;
    // The issue date is taken from the text line P2; the date picker beside it is not read here.
    r.PassportData = {P0->text(), P1->text(), P2->text(), P3->text(), P4->text()};
    if (DR->isChecked())
        r.Birthdate = DRDate->date();
    // The manager's id travels as a property of the name label, set by GetClientManager. A label
    // without the property yields 0.
    r.ManagerID = ManagerNameLabel->property("Tag").toInt();
    return r;
}

// The order of the texts in each list must match the order of values and fields in followStored,
// since they are paired by position. Call this whenever the card and the database agree, after a
// load or a save.
void TClientEditForm::keepStored(const ClientRecord& r)
{
    m_storedBank = {r.BankAccount, r.BankName, r.CorAccount, r.BIK};
    m_storedShared = {r.Organization, r.Phone, r.EMail, r.Address};
    m_storedNotes = r.Contacts;
}

// Runs on a notice that this client changed and again just before a save. A card for which
// keepStored has not yet run has no four bank texts to compare and is left alone.
void TClientEditForm::followStored()
{
    // A save of the card would otherwise write back the account it showed
    // and lose the one stored in the bank accounts window, and the texts
    // the CRM card stored.
    if (m_storedBank.size() != 4)
        return;
    // If the client can no longer be loaded, the card keeps its texts as they are.
    const std::optional<ClientRecord> r = ClientStore(ctx()).Load(m_id);
    if (!r)
        return;
    ui::FollowStoredTexts(m_storedBank, {r->BankAccount, r->BankName, r->CorAccount, r->BIK},
                          {BankAccount, BankName, CorAccount, BIK});
    // Masked phone and e-mail show no stored text, so they follow nothing.
    ui::FollowStoredTexts(m_storedShared, {r->Organization, r->Phone, r->EMail, r->Address},
                          {ClientOrganization, Phone, EMAIL, Address});
    // The notes are compared by hand because they sit in a multi-line box. Suppose "A" was stored
    // and is now "B": a box still showing "A" changes to "B", while one where the user typed "C"
    // keeps it, and the next save stores "C". In both cases "B" becomes the text to compare with
    // next time.
    if (r->Contacts != m_storedNotes) {
        if (ClientContacts->toPlainText() == m_storedNotes)
            ClientContacts->setPlainText(r->Contacts);
        m_storedNotes = r->Contacts;
    }
}

void TClientEditForm::GetClientManager(int managerId)
{
    // The id and the name are set together. readCard stores the id, so changing only the visible
    // text would not change the client's manager.
    ManagerNameLabel->setProperty("Tag", managerId);
    ManagerNameLabel->setText(ClientStore(ctx()).ManagerName(managerId));
}

// Takes a position in kCodeCaptions. Any value outside the list, such as the -1 from
// ApplyFaceType, leaves the caption alone and only brings the fill button and the menu tick up to
// date.
void TClientEditForm::ActualizeView(int code)
{
    if (code >= 0 && code < kCodeCaptions.size())
        INNLabel->setText(kCodeCaptions[code] + u':');
    // The lookup is offered only for an organization whose code is "ИНН", and only when a lookup
    // service is set. Since it depends on the caption and the face type, this runs after either
    // changes.
    FillBtn->setVisible(INNLabel->text().startsWith(QStringLiteral("ИНН")) && m_faceType == 0 && LookupServiceSet(ctx()));
    const int shown = qMax(0, kCodeCaptions.indexOf(INNLabel->text().left(3)));
    for (QAction* a : INNMenu->actions())
        a->setChecked(a->data().toInt() == shown);
}

void TClientEditForm::ApplyFaceType(int faceType)
{
    // Any value but 1 counts as an organization. The member is set before the rest because
    // ActualizeView, called at the end, reads it.
    m_faceType = faceType == 1 ? 1 : 0;
    const bool person = m_faceType == 1;
    PassportPanel->setVisible(person);
    CodesPanel->setVisible(!person);
    KPPLabel->setVisible(!person);
    KPP->setVisible(!person);
    SignatoryPanel->setVisible(!person);
    FullNameLabel->setText(person ? QStringLiteral("Полное имя физического лица:")
                                  : QStringLiteral("Полное наименование организации:"));
    DirMarkLabel->setText(person ? QStringLiteral("Фамилия И.О. для подписи:")
                                 : QStringLiteral("ФИО руководителя для подписи:"));
    AddressLabel->setText(person ? QStringLiteral("Адрес прописки:") : QStringLiteral("Юридический адрес:"));
    FaktAddressLabel->setText(person ? QStringLiteral("Адрес фактического проживания:")
                                     : QStringLiteral("Фактический адрес: "));
    FullName->setToolTip(person ? QString() : QStringLiteral("двойной щелчок: сокращение"));
    for (QAction* a : FaceMenu->actions())
        a->setChecked(a->data().toInt() == m_faceType);
    ActualizeView(-1);
}

// The field is made read-only so that nobody types between the bullets. The caller must have kept
// the true value elsewhere, as it cannot be recovered from the field.
void TClientEditForm::setMaskedField(QLineEdit* field, const QString& value)
{
    field->setText(bullets(value));
    field->setReadOnly(true);
}

void TClientEditForm::ShowContacts(int managerId)
{
    // Whether the contacts may be seen depends on the client's manager. The flag goes on to
    // readCard and to the contact person's window, so it is set even when nothing has to be
    // masked.
    m_contactsHidden = !ClientStore(ctx()).ContactsVisible(managerId);
    if (!m_contactsHidden)
        return;
    setMaskedField(Phone, m_phone);
    setMaskedField(Fax, m_fax);
    setMaskedField(EMAIL, m_mail);
    // These buttons work with the phone or the e-mail, which the card no longer shows, so they are
    // switched off along with the masking.
    CallBtn->setEnabled(false);
    WhatsAppBtn->setEnabled(false);
    SendBtn->setEnabled(false);
    CopyPhoneBtn->setEnabled(false);
}

void TClientEditForm::SetAddress(int kind, const QString& address)
{
    // The numbers name the address field: 3 for the legal, 4 for the actual and 5 for the postal
    // address. Any other number changes nothing.
    QLineEdit* field = kind == 3 ? Address : kind == 4 ? FaktAddress : kind == 5 ? PostAddress : nullptr;
    if (field)
        field->setText(address);
}

QString TClientEditForm::shortName() const
{
    return ClientOrganization->text();
}

// ---- Contact persons ----------------------------------------------------------

void TClientEditForm::LoadData()
{
    // The selected contact is remembered by id before the rows are removed, since its row number
    // may differ after the reload.
    const int keep = selectedContactId();
    const QList<ContactRow> rows = ClientStore(ctx()).Contacts(m_id);
    const bool namesOnly = ctx().session().HideContacts;
    // Emptying the table first drops the old cells and the current row, so the check after the
    // loop can tell whether the earlier selection was found again.
    ContactGrid->setRowCount(0);
    ContactGrid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ContactRow& c = rows[i];
        ContactGrid->setItem(i, 0, new QTableWidgetItem(QString::number(c.ID)));
        // Names and phones are escaped because the cell is drawn as HTML; a "<" in a name would
        // otherwise be taken for a tag. A contact "Анна" with the phones 111 and 222 on two lines
        // becomes "<b>Анна</b> — 111, 222". In a session that hides contacts only the name is put
        // in.
        const QString text = namesOnly ? c.Name.toHtmlEscaped()
                                       : QStringLiteral("<b>") + c.Name.toHtmlEscaped() + QStringLiteral("</b> — ")
                                             + QString(c.Phone).replace(u'\n', QStringLiteral(", ")).toHtmlEscaped();
        ContactGrid->setItem(i, 1, new QTableWidgetItem(text));
        if (c.ID == keep)
            ContactGrid->setCurrentCell(i, 1);
    }
    // When the earlier contact is gone, or none was selected, the first row is chosen, so a list
    // that is not empty always has a selection.
    if (ContactGrid->currentRow() < 0 && !rows.isEmpty())
        ContactGrid->setCurrentCell(0, 1);
    // The contract link for a stored client.
    Contract->setVisible(m_id != 0 && bool(CardLinks().Contracts));
}

// Returns 0 when no row is current, which callers treat as "no contact".
int TClientEditForm::selectedContactId() const
{
    const int r = ContactGrid->currentRow();
    if (r < 0 || !ContactGrid->item(r, 0))
        return 0;
    return ContactGrid->item(r, 0)->text().toInt();
}

void TClientEditForm::AddBtnClick()
{
    if (!ctx().rights().ACCESS_EDITOR_CLT)
        return;
    // A contact person needs the id of a stored client, so a new card is stored first. If that is
    // refused, the contact window does not open.
    if (m_id == 0 && !CreateClient())
        return;
    // The window is told to answer this card in slot 1; FormActivate finds that answer and reloads
    // the list.
    TCustomerEditForm::Open(*host(), {.clientId = m_id,
                                      .clientName = shortName(),
                                      .wnd = Ref(),
                                      .prm = 1});
}

void TClientEditForm::EditBtnClick()
{
    const int id = selectedContactId();
    if (id == 0)
        return;
    const int r = ContactGrid->currentRow();
    // The window gets the row's text without its markup, as the user saw it, and learns whether
    // this card hides the contacts.
    TCustomerEditForm::Open(*host(), {.clientId = m_id,
                                      .clientName = shortName(),
                                      .contactId = id,
                                      .shownText = ui::PlainCellText(ContactGrid->item(r, 1)->text()),
                                      .wnd = Ref(),
                                      .prm = 1,
                                      .masked = m_contactsHidden});
}

void TClientEditForm::DeleteBtnClick()
{
    const int id = selectedContactId();
    // The button's visibility carries the right to delete, so the check also holds when the
    // deletion is asked for by other means than a click.
    if (id == 0 || !DeleteBtn->isVisible())
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить заказчика?</b>")))
        return;
    const QString text = ui::PlainCellText(ContactGrid->item(ContactGrid->currentRow(), 1)->text());
    // A refused deletion ends here and leaves the list as it was; only a completed one reloads it.
    if (showRefusal(ClientStore(ctx()).DeleteContact(id, text)))
        return;
    LoadData();
}

// ---- Storing ---------------------------------------------------------------------

bool TClientEditForm::showRefusal(const Refusal& r)
{
    // Returns true if the step was refused, so callers can use it directly as a condition. A
    // refusal that IsDeclined recognises is not announced, but it still counts as one.
    if (!r)
        return false;
    if (!IsDeclined(r))
        ShowInformation(r.title, r.html);
    return true;
}

// Stores a new client early, so that contacts, terms or similar data have an id to belong to. It
// returns true at once for a client already stored, so callers need not check first; false means
// nothing was stored and the caller should stop.
bool TClientEditForm::CreateClient()
{
    if (m_id != 0)
        return true;
    ClientRecord r = readCard();
    // Stays false unless the guarded step runs to its end, so an error inside counts as not
    // stored.
    bool stored = false;
    ui::RunGuarded([&] {
        const Refusal refused = catalogue::StoreText([&] { return ClientStore(ctx()).CreateFirst(r); });
        // The store may have changed the name in the record it was given, and the field takes that
        // over even when the step was refused.
        ClientOrganization->setText(r.Organization);
        stored = !showRefusal(refused);
    });
    if (!stored)
        return false;
    m_id = r.ID;
    // The first step stores no bank account, nor anything else the card
    // follows but the name.
    ClientRecord first;
    first.Organization = r.Organization;
    keepStored(first);
    OKBtn->setText(QStringLiteral("Сохранить"));
    GetClientManager(r.ManagerID);
    LoadData();
    return true;
}

bool TClientEditForm::termsShown() const
{
    // Asks for the button's own setting, not whether it is on the screen, so the answer is the
    // same while the card is covered, minimized or not yet shown.
    return !ClientPriceBtn->isHidden();
}

void TClientEditForm::openTerms()
{
    // The link is checked first, so no client is created for a terms window that the program does
    // not have.
    if (CardLinks().Terms && (m_id != 0 || CreateClient()))
        CardLinks().Terms(*this);
}

// Stores the card and returns true if that worked. With byUser the payment conditions may be
// required and the card closes after the save; without it the card stays open and that requirement
// is dropped.
bool TClientEditForm::OKBtnClick(bool byUser)
{
    if (m_readOnly)
        return false;
    ClientRecord r = readCard();
    ClientStore::SaveRequest request;
    // The number of contacts comes from the grid, which has to be up to date with the store at
    // this point.
    request.contactCount = ContactGrid->rowCount();
    request.payCondRequired = byUser && termsShown() && ctx().options().system.RequiredPayCond;
    request.storeWith = StoreWith;
    bool stored = false;
    Refusal refused;
    ui::RunGuarded([&] {
        // The main account another workstation stored meanwhile (its bank
        // accounts window), and the texts the CRM card stored, are kept
        // where the card's fields are untouched.
        if (m_id != 0) {
            followStored();
            // The record is read again because followStored may have just changed some fields; the
            // first reading would write the old texts back.
            r = readCard();
        }
        // The refusal is kept outside the guarded step, so its message appears only after the step
        // is over. After an error there is no refusal to show, but stored is still false and the
        // card stays open.
        refused = catalogue::StoreText([&] { return ClientStore(ctx()).Save(r, request); });
        stored = !refused;
    });
    // The cleaned short name and the filled-in full name stay in their fields.
    ClientOrganization->setText(r.Organization);
    if (FullName->text().isEmpty())
        FullName->setText(r.FullName);
    if (!stored) {
        showRefusal(refused);
        // A refusal over missing payment conditions leads straight to the window where they are
        // entered. For a card not yet stored, openTerms creates the client first.
        if (refused.html == client_texts::NoPayCond)
            openTerms();
        return false;
    }
    m_id = r.ID;
    // From now on the saved texts are the ones to compare with; with the older ones, the next
    // notice would take the user's saved texts for unsaved edits.
    keepStored(r);
    OKBtn->setText(QStringLiteral("Сохранить"));
    // The opener gets its answer before the card begins to close.
    handOver();
    if (byUser)
        CloseWindow();
    return true;
}

void TClientEditForm::handOver()
{
    // Only openers waiting in slot 7 or 11 are answered, and they get the client's short name. Any
    // other value of Prm means nobody expects one.
    if (Prm == 7 || Prm == 11)
        ctx().exchange().Put(Wnd, Prm, shortName());
}

// True lets the card close. The check applies only to a stored client, when the conditions are
// required and the user can reach the terms from this card.
bool TClientEditForm::FormCloseQuery()
{
    // The user's own client is not left without payment conditions.
    if (m_id == 0 || !termsShown() || !ctx().options().system.RequiredPayCond)
        return true;
    bool refuse = false;
    ui::RunGuarded([&] {
        ClientStore store(ctx());
        // The manager is looked up only if the conditions are missing. If the check ends in an
        // error, refuse stays false and the card can still be closed.
        refuse = store.PayCondMissing(m_id) && store.ManagerOf(m_id) == ctx().session().UserID;
    });
    if (!refuse)
        return true;
    ShowInformation(QStringLiteral("Ошибка заполнения"), client_texts::NoPayCond);
    openTerms();
    return false;
}

void TClientEditForm::FormClose()
{
    // Removes answers that arrived in slots 1 and 6 but were never read, so none stays addressed
    // to a closed card.
    ctx().exchange().Clear(Ref(), 1);
    ctx().exchange().Clear(Ref(), 6);
}

// Collects what other windows left while the card was in the background: slot 1 says that a
// contact person was stored, slot 6 names a new category.
void TClientEditForm::FormActivate()
{
    if (!ctx().exchange().Take(Ref(), 1).isEmpty()) {
        ui::RunGuarded([this] { LoadData(); });
        OKBtn->setFocus();
    }
    const QString category = ctx().exchange().Take(Ref(), 6);
    if (!category.isEmpty()) {
        // The list is read again first, because the new category is not in the old one and
        // findText would give -1 and clear the choice.
        ui::RunGuarded([this] { LoadClientGroupList(); });
        ClientGroup->setCurrentIndex(ClientGroup->findText(category));
        OKBtn->setFocus();
    }
}

void TClientEditForm::focusOkSoon()
{
    // The short delay lets the event now being handled finish its own focus changes first. The
    // card is the timer's context, so nothing runs if it is destroyed meanwhile, and a hidden
    // button gets no focus.
    QTimer::singleShot(1, this, ui::Guard([this] {
        if (OKBtn->isVisible())
            OKBtn->setFocus();
    }));
}

void TClientEditForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("klienty.html"));
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter presses a focused push button, so on the cancel button it cancels and does not
        // save. In the notes or the contact list the key goes on to the base class. Anywhere else,
        // in a text field for example, it saves and closes the card as the save button would.
        QWidget* f = focusWidget();
        if (auto* b = qobject_cast<QPushButton*>(f)) {
            b->click();
            return;
        }
        if (!qobject_cast<QPlainTextEdit*>(f) && f != ContactGrid) {
            OKBtnClick(true);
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
