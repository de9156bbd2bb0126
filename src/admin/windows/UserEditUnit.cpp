/*
 * Edits one user's account on three pages and saves it as a single record. Open reads the record
 * and fills the two combo boxes, then LoadCard spreads the record over the fields; Store collects
 * the fields again and hands them to the user store. The four restriction lists are kept as text
 * beside their check boxes and are changed in separate windows, which return the new list through
 * a callback. A list window may outlive the card, so the callbacks test that the card still
 * exists. While the card is open, change notices refill the combo boxes without losing the choice.
 */
#include "admin/windows/UserEditUnit.h"

#include "admin/windows/DepartmentManagerUnit.h"
#include "admin/windows/StatusManagerUnit.h"
#include "admin/windows/UserClientLimitUnit.h"
#include "admin/windows/UserFirmGroupUnit.h"
#include "admin/windows/UserGroupUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kStar = QStringLiteral(" <font color=\"#FF0000\">*</font>");

// The text is escaped before the tags are added; the other way round the tags themselves would
// show as text. A caption "A<B" in bold becomes "<b>A&lt;B</b>".
QLabel* label(const QString& text, QWidget* parent, bool bold = false, bool star = false)
{
    QString html = text.toHtmlEscaped();
    if (bold)
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    if (star)
        html += kStar;
    return new QLabel(html, parent);
}

// The eye beside a password field: shows what is typed, or masks it again.
QToolButton* eye(QLineEdit* field, const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setIcon(ui::RibbonIcon(QStringLiteral("eye"), true, 16));
    b->setAutoRaise(true);
    b->setToolTip(QStringLiteral("Показать или скрыть набранный пароль"));
    // The field is the context of the connection, so the connection ends together with the field
    // that the lambda uses.
    QObject::connect(b, &QToolButton::toggled, field, [field](bool on) {
        field->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    return b;
}

// Fields that take no apostrophe.
void noApostrophe(QLineEdit* e)
{
    // The pattern allows any other characters and also none, so an empty field passes here and is
    // left for the store to judge. The field owns the validator.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), e));
}

}  // namespace

TUserEditForm::TUserEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый пользователь"));
    auto* col = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    col->addWidget(Pager, 1);

    // "Карточка".
    auto* card = new QWidget(Pager);
    auto* cf = new QFormLayout(card);
    UsernameEdit = new QLineEdit(card);
    UsernameEdit->setObjectName(QStringLiteral("UsernameEdit"));
    ui::LimitToColumn(UsernameEdit, QStringLiteral("Пользователи"), QStringLiteral("ФИО"));
    noApostrophe(UsernameEdit);
    cf->addRow(label(QStringLiteral("ФИО пользователя:"), card, true, true), UsernameEdit);
    LoginEdit = new QLineEdit(card);
    LoginEdit->setObjectName(QStringLiteral("LoginEdit"));
    ui::LimitToColumn(LoginEdit, QStringLiteral("Пользователи"), QStringLiteral("Логин"));
    noApostrophe(LoginEdit);
    cf->addRow(label(QStringLiteral("Логин:"), card, true, true), LoginEdit);
    // Both password boxes are made here so that they share the same length limit, mask and
    // apostrophe rule. If they differed, a text accepted by one box might be impossible to repeat
    // in the other.
    const auto password = [card](const char* name) {
        auto* e = new QLineEdit(card);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, kUserPasswordLength);
        e->setEchoMode(QLineEdit::Password);
        noApostrophe(e);
        return e;
    };
    ParoleEdit = password("ParoleEdit");
    Eye1Top = eye(ParoleEdit, "Eye1Top", card);
    auto* p1 = new QHBoxLayout;
    p1->addWidget(ParoleEdit, 1);
    p1->addWidget(Eye1Top);
    cf->addRow(label(QStringLiteral("Пароль:"), card, false, true), p1);
    ParoleRepeat = password("ParoleRepeat");
    Eye2Top = eye(ParoleRepeat, "Eye2Top", card);
    auto* p2 = new QHBoxLayout;
    p2->addWidget(ParoleRepeat, 1);
    p2->addWidget(Eye2Top);
    cf->addRow(label(QStringLiteral("Подтверждение пароля:"), card, false, true), p2);
    Status = new QComboBox(card);
    Status->setObjectName(QStringLiteral("Status"));
    StatusManagerBtn = new ui::TLinkLabel(QStringLiteral("Изменить"), card);
    StatusManagerBtn->setObjectName(QStringLiteral("StatusManagerBtn"));
    StatusManagerBtn->setToolTip(QStringLiteral("Редактировать Статусы полномочий"));
    auto* s = new QHBoxLayout;
    s->addWidget(Status, 1);
    s->addWidget(StatusManagerBtn);
    cf->addRow(label(QStringLiteral("Статус полномочий:"), card, true, true), s);
    Department = new QComboBox(card);
    Department->setObjectName(QStringLiteral("Department"));
    DepartmentManagerBtn = new ui::TLinkLabel(QStringLiteral("Изменить"), card);
    DepartmentManagerBtn->setObjectName(QStringLiteral("DepartmentManagerBtn"));
    DepartmentManagerBtn->setToolTip(QStringLiteral("Редактировать Отделы"));
    auto* d = new QHBoxLayout;
    d->addWidget(Department, 1);
    d->addWidget(DepartmentManagerBtn);
    cf->addRow(label(QStringLiteral("Отдел:"), card), d);
    OrderColor = new QLabel(card);
    OrderColor->setObjectName(QStringLiteral("OrderColor"));
    OrderColor->setMinimumSize(48, 20);
    OrderColor->setFrameShape(QFrame::Box);
    OrderColorTop = new ui::TLinkLabel(QStringLiteral(" Образец"), card);
    OrderColorTop->setObjectName(QStringLiteral("OrderColorTop"));
    OrderColorTop->setToolTip(QStringLiteral("Выбрать цвет"));
    GenerateColorBtn = new ui::TLinkLabel(QStringLiteral("Любой"), card);
    GenerateColorBtn->setObjectName(QStringLiteral("GenerateColorBtn"));
    GenerateColorBtn->setToolTip(QStringLiteral("Сгенерировать произвольный цвет"));
    auto* c = new QHBoxLayout;
    c->addWidget(OrderColor);
    c->addWidget(OrderColorTop);
    c->addStretch(1);
    c->addWidget(GenerateColorBtn);
    cf->addRow(label(QStringLiteral("Цвет заказа:"), card), c);
    Pager->addTab(card, QStringLiteral("Карточка"));

    // "Ограничения".
    auto* limits = new QWidget(Pager);
    auto* lg = new QGridLayout(limits);
    const auto check = [limits](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, limits);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto link = [limits](const char* name, const QString& hint) {
        auto* l = new ui::TLinkLabel(QStringLiteral("Список"), limits);
        l->setObjectName(QString::fromLatin1(name));
        l->setToolTip(hint);
        return l;
    };
    OnlyOwnOrders = check("OnlyOwnOrders", QStringLiteral("Только свои заказы"));
    OwnClientOrders = check("OwnClientOrders", QStringLiteral("Заказы со своими клиентами"));
    UserGroup = check("UserGroup", QStringLiteral("Заказы определенных менеджеров:"));
    UserGroupEditBtn = link("UserGroupEditBtn", QStringLiteral("Редактировать список пользователей"));
    OnlyOwnClients = check("OnlyOwnClients", QStringLiteral("Только свои клиенты"));
    ClientGroup = check("ClientGroup", QStringLiteral("Клиенты определенных менеджеров:"));
    ClientGroupEditBtn = link("ClientGroupEditBtn", QStringLiteral("Редактировать список пользователей"));
    OnlySelectedFirms = check("OnlySelectedFirms", QStringLiteral("Определенные фирмы:"));
    UserFirmListEditBtn = link("UserFirmListEditBtn", QStringLiteral("Редактировать список фирм"));
    ClientLimit = check("ClientLimit", QStringLiteral("Определенные клиенты:"));
    ClientLimitEditBtn = link("ClientLimitEditBtn", QStringLiteral("Редактировать список клиентов"));
    PreorderLimit = check("PreorderLimit", QStringLiteral("Ограничения в журнале предзаказов"));
    HideContacts = check("HideContacts", QStringLiteral("Скрыть контакты клиентов"));
    // Counts grid rows and moves on only after the last widget of a row. A switch with a link
    // shares its row with the link; a switch alone spans both columns. So OnlyOwnOrders is in row
    // 0, OwnClientOrders in 1, UserGroup and its link in 2, and so on to HideContacts in row 8 and
    // the money field in row 9.
    int r = 0;
    lg->addWidget(OnlyOwnOrders, r++, 0, 1, 2);
    lg->addWidget(OwnClientOrders, r++, 0, 1, 2);
    lg->addWidget(UserGroup, r, 0);
    lg->addWidget(UserGroupEditBtn, r++, 1);
    lg->addWidget(OnlyOwnClients, r++, 0, 1, 2);
    lg->addWidget(ClientGroup, r, 0);
    lg->addWidget(ClientGroupEditBtn, r++, 1);
    lg->addWidget(OnlySelectedFirms, r, 0);
    lg->addWidget(UserFirmListEditBtn, r++, 1);
    lg->addWidget(ClientLimit, r, 0);
    lg->addWidget(ClientLimitEditBtn, r++, 1);
    lg->addWidget(PreorderLimit, r++, 0, 1, 2);
    lg->addWidget(HideContacts, r++, 0, 1, 2);
    SumMonLimit = new ui::TMoneyEdit(limits);
    SumMonLimit->setObjectName(QStringLiteral("SumMonLimit"));
    SumMonLimit->setValue(Money());
    auto* money = new QHBoxLayout;
    money->addWidget(new QLabel(QStringLiteral("Лимит выручки в месяц:"), limits));
    money->addWidget(SumMonLimit, 1);
    lg->addLayout(money, r++, 0, 1, 2);
    // By now r is 10, an empty row below the last widget. It takes the spare height, so the
    // switches stay together at the top.
    lg->setRowStretch(r, 1);
    lg->setColumnStretch(0, 1);
    Pager->addTab(limits, QStringLiteral("Ограничения"));

    // "Контакты".
    auto* contacts = new QWidget(Pager);
    auto* kc = new QVBoxLayout(contacts);
    kc->addWidget(new QLabel(QStringLiteral("Контактная информация:"), contacts));
    UserContact = new QPlainTextEdit(contacts);
    UserContact->setObjectName(QStringLiteral("UserContact"));
    ui::RefuseIllFormedText(UserContact);
    kc->addWidget(UserContact, 1);
    auto* mail = new QHBoxLayout;
    mail->addWidget(new QLabel(QStringLiteral("E-Mail:"), contacts));
    RequiredMail = new QLabel(kStar, contacts);
    RequiredMail->setObjectName(QStringLiteral("RequiredMail"));
    mail->addWidget(RequiredMail);
    EMAIL = new QLineEdit(contacts);
    EMAIL->setObjectName(QStringLiteral("EMAIL"));
    ui::LimitToColumn(EMAIL, QStringLiteral("Пользователи"), QStringLiteral("UserMail"));
    mail->addWidget(EMAIL, 1);
    kc->addLayout(mail);
    StopMail = new QCheckBox(QStringLiteral("Запретить E-Mail уведомления"), contacts);
    StopMail->setObjectName(QStringLiteral("StopMail"));
    kc->addWidget(StopMail);
    Pager->addTab(contacts, QStringLiteral("Контакты"));

    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    col->addLayout(ButtonRow());

    // Rules of the card.
    RequiredMail->setVisible(ctx.options().system.RequiredMail);
    // The link to the status list appears only for someone who holds the right to it; the combo
    // box itself stays usable.
    StatusManagerBtn->setVisible(ctx.rights().ACCESS_CONTROL_STATUS);
    // Hidden until LoadCard finds a stored user. The window behind these links is given the user's
    // ID, which a new card does not have yet.
    UserGroup->setVisible(false);
    UserGroupEditBtn->setVisible(false);
    ClientGroup->setVisible(false);
    ClientGroupEditBtn->setVisible(false);
    DependentWindows = {QStringLiteral("UserGroupForm"), QStringLiteral("UserFirmGroupForm"),
                        QStringLiteral("DepartmentManagerForm"), QStringLiteral("UserClientLimitForm")};
    HelpPage = QStringLiteral("uchetnye_zapisi.html");
    // Sets the Color field and the sample together, so the two agree even before a record is
    // loaded.
    showColor(clWhite);

    connect(StatusManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TUserEditForm::StatusManagerBtnClick));
    connect(DepartmentManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TUserEditForm::DepartmentManagerBtnClick));
    connect(OrderColorTop, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TUserEditForm::OrderColorTopClick));
    connect(GenerateColorBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TUserEditForm::GenerateColorBtnClick));
    connect(UserGroupEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { UserGroupEditBtnClick(); }));
    connect(ClientGroupEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ClientGroupEditBtnClick(); }));
    connect(UserFirmListEditBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { UserFirmListEditBtnClick(); }));
    connect(ClientLimitEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ClientLimitEditBtnClick(); }));
    // The toggled signal also comes from setChecked, so ticks set by LoadCard or by the callback
    // of a list window apply the rules just as a click does.
    for (QCheckBox* b : {OnlyOwnOrders, UserGroup, ClientLimit})
        connect(b, &QCheckBox::toggled, this, [this] { ApplySwitches(); });
    // The activated signal comes only from a choice made by the user. Refilling the list in code
    // therefore does not pull the focus to the button.
    connect(Status, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    connect(Department, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    // The lists follow the departments and profiles as they change.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& ch) {
        if (ch.table == u"Отделы")
            ui::RunGuarded([this] { LoadDepartments(); });
        else if (ch.table == u"Статусы")
            ui::RunGuarded([this] { LoadStatuses(); });
    });
    // Needed for the first state: the switches start unticked, and no toggled signal has been sent
    // yet to hide OwnClientOrders.
    ApplySwitches();
    ui::SetDesignedSize(this, {470, 420});
}

// An ID of 0 opens an empty card for a new user. For any other ID the record is read first, and
// null is returned without a window when there is none. The window button then reads, for example,
// "Редактирование пользователя: Name — Status".
TUserEditForm* TUserEditForm::Open(TChildWindowHost& host, int id)
{
    UserCard card;
    if (id != 0) {
        const std::optional<UserCard> stored = UserStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
        card = *stored;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование пользователя") : QStringLiteral("Новый пользователь");
    const QString button = id != 0 ? caption + QStringLiteral(": ") + card.FullName + QStringLiteral(" — ") + card.StatusName
                                   : caption;
    return OpenChildWindow<TUserEditForm>(
        host, {.name = QStringLiteral("UserEditForm"), .buttonCaption = button},
        {.prepare =
             [&](TUserEditForm& w) {
                 w.setWindowTitle(caption);
                 // Both combo boxes must be filled before LoadCard, which looks up the stored IDs
                 // in them; in an empty box findData gives -1 and the card would show no status or
                 // department. The lambda captures locals by reference, so it has to run before
                 // Open returns.
                 w.LoadStatuses();
                 w.LoadDepartments();
                 w.LoadCard(card);
             },
         .load =
             [id](TUserEditForm& w) {
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.UsernameEdit->setFocus();
             }});
}

// Keeps the choice by ID, not by position, since the rows may have moved or gone. Example: if 5
// was chosen and is still listed, it is selected again at its new place. If it is gone, findData
// gives -1, the box shows no choice, and Store sends 0 as the status.
void TUserEditForm::LoadStatuses()
{
    const int chosen = Status->currentData().toInt();
    Status->clear();
    for (const NamedId& p : m_store.Profiles())
        Status->addItem(p.Name, p.ID);
    Status->setCurrentIndex(Status->findData(chosen));
}

// Refills the box in the same way as LoadStatuses, so a renamed department stays chosen under its
// new name and a deleted one leaves the box without a choice.
void TUserEditForm::LoadDepartments()
{
    const int chosen = Department->currentData().toInt();
    Department->clear();
    for (const NamedId& d : m_store.Departments())
        Department->addItem(d.Name, d.ID);
    Department->setCurrentIndex(Department->findData(chosen));
}

void TUserEditForm::LoadCard(const UserCard& c)
{
    ID = c.ID;
    SetMode(c.ID != 0 ? 1 : 0);
    UsernameEdit->setText(c.FullName);
    LoginEdit->setText(c.Login);
    ParoleEdit->clear();
    ParoleRepeat->clear();
    // The stored password is not put into the boxes. The hint is only a placeholder: the text
    // stays empty, and an untouched card gives Save two empty strings.
    if (c.ID != 0 && c.HasPassword) {
        ParoleEdit->setPlaceholderText(QStringLiteral("не изменять"));
        ParoleRepeat->setPlaceholderText(QStringLiteral("не изменять"));
    }
    Status->setCurrentIndex(Status->findData(c.Status_ID));
    Department->setCurrentIndex(Department->findData(c.DepartmentID));
    showColor(c.Color);
    OnlyOwnOrders->setChecked(c.OnlyOwnOrders);
    OwnClientOrders->setChecked(c.OwnClientOrders);
    OnlyOwnClients->setChecked(c.OnlyOwnClients);
    PreorderLimit->setChecked(c.PreorderLimit);
    HideContacts->setChecked(c.HideContacts);
    // The lists live in these fields, and the ticks below only show whether each one is empty.
    // Unticking a switch leaves its text here until the card is stored, so ticking it again before
    // then brings the same list back.
    UserGroupData = c.UserGroup;
    ClientGroupData = c.ClientGroup;
    UserFirmList = c.UserFirmList;
    ClientLimitData = c.ClientLimit;
    UserGroup->setChecked(!c.UserGroup.isEmpty());
    ClientGroup->setChecked(!c.ClientGroup.isEmpty());
    OnlySelectedFirms->setChecked(!c.UserFirmList.isEmpty());
    ClientLimit->setChecked(!c.ClientLimit.isEmpty());
    SumMonLimit->setValue(c.SumMonLimit);
    UserContact->setPlainText(c.UserContact);
    EMAIL->setText(c.UserMail);
    StopMail->setChecked(c.StopMail);
    // The managers' lists only for a stored user.
    for (QWidget* w : std::initializer_list<QWidget*>{UserGroup, UserGroupEditBtn, ClientGroup, ClientGroupEditBtn})
        w->setVisible(c.ID != 0);
    // Called directly because setChecked sends no toggled signal when the state does not change,
    // for example when a loaded user has the same unticked switches as the fresh form.
    ApplySwitches();
}

// Applies two separate rules. OwnClientOrders is shown only while OnlyOwnOrders is ticked. A list
// of particular clients disables the switches that choose by manager, together with their links.
// Neither rule clears a tick: a hidden or disabled switch keeps its state, and Store still reads
// it. Enabling here does not show the managers' switches; their visibility is set in LoadCard.
void TUserEditForm::ApplySwitches()
{
    OwnClientOrders->setVisible(OnlyOwnOrders->isChecked());
    const bool free = !ClientLimit->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{OnlyOwnClients, ClientGroup, ClientGroupEditBtn, UserGroup,
                                                     UserGroupEditBtn})
        w->setEnabled(free);
}

// Change the colour through this method only, so that the field Store reads and the sample on
// screen stay equal. The mask keeps the low 24 bits: 0x1FFFFFF becomes 0xFFFFFF.
void TUserEditForm::showColor(TColor c)
{
    Color = c & 0xFFFFFF;
    OrderColor->setStyleSheet(QStringLiteral("QLabel { background: %1; }").arg(TColorToHex(Color)));
}

void TUserEditForm::OrderColorTopClick()
{
    const QColor current(TColorRed(Color), TColorGreen(Color), TColorBlue(Color));
    const QColor chosen = QColorDialog::getColor(current, this, QStringLiteral("Цвет заказа"));
    // A cancelled dialog returns an invalid colour, and the old one then stays.
    if (chosen.isValid())
        showColor(RgbToTColor(chosen.red(), chosen.green(), chosen.blue()));
}

void TUserEditForm::GenerateColorBtnClick()
{
    // The upper bound is exclusive, so the generator yields 0 to 0xFFFFFE. It is passed as a
    // function, which lets RandomLightColor draw from it by itself.
    showColor(RandomLightColor([] { return QRandomGenerator::global()->bounded(0xFFFFFFu); }));
}

void TUserEditForm::StatusManagerBtnClick()
{
    // Set before the list opens, so that FormActivate already sees it when the user comes back to
    // this card.
    UpdateStatusList = true;
    if (host())
        TStatusManagerForm::Open(*host());
}

void TUserEditForm::DepartmentManagerBtnClick()
{
    if (host())
        TDepartmentManagerForm::Open(*host());
}

// Serves both lists of managers; "kind" decides which text goes into the window and which field
// and switch receive the result. The window works on copies, so nothing in the card changes until
// OnDone is called. Returns null when the card has no host.
QWidget* TUserEditForm::openUserGroup(UserGroupKind kind)
{
    if (!host())
        return nullptr;
    // Becomes null when the card is destroyed. Should the list window finish after that, its
    // callback returns without touching the card.
    QPointer<TUserEditForm> self(this);
    const QString data = kind == UserGroupKind::OrderManagers ? UserGroupData : ClientGroupData;
    const int user = ID;
    return OpenChildWindow<TUserGroupForm>(
        *host(), {.name = QStringLiteral("UserGroupForm"),
                  .buttonCaption = QStringLiteral("Список пользователей: ") + UsernameEdit->text()},
        {.prepare =
             [=](TUserGroupForm& w) {
                 // The window's inputs and its callback are set here, before LoadData in the load
                 // step builds the list from them.
                 w.GroupType = kind;
                 w.U_ID = user;
                 w.CurGroupData = data;
                 w.OnDone = [self, kind](const QString& list) {
                     if (!self)
                         return;
                     // The tick follows the returned list: an empty one unticks the switch, and
                     // any other ticks it. The change is in the card only and reaches the database
                     // with Store.
                     if (kind == UserGroupKind::OrderManagers) {
                         self->UserGroupData = list;
                         self->UserGroup->setChecked(!list.isEmpty());
                     } else {
                         self->ClientGroupData = list;
                         self->ClientGroup->setChecked(!list.isEmpty());
                     }
                 };
             },
         .load =
             [](TUserGroupForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

QWidget* TUserEditForm::UserGroupEditBtnClick()
{
    return openUserGroup(UserGroupKind::OrderManagers);
}

QWidget* TUserEditForm::ClientGroupEditBtnClick()
{
    return openUserGroup(UserGroupKind::ClientManagers);
}

// Follows the same pattern as openUserGroup: a copy goes out, and the callback writes the new list
// and its tick back if the card still exists.
QWidget* TUserEditForm::UserFirmListEditBtnClick()
{
    if (!host())
        return nullptr;
    QPointer<TUserEditForm> self(this);
    const QString data = UserFirmList;
    return OpenChildWindow<TUserFirmGroupForm>(
        *host(), {.name = QStringLiteral("UserFirmGroupForm"),
                  .buttonCaption = QStringLiteral("Список фирм: ") + UsernameEdit->text()},
        {.prepare =
             [=](TUserFirmGroupForm& w) {
                 w.Mode = 1;
                 w.CurGroupData = data;
                 w.OnDone = [self](const QString& list) {
                     if (!self)
                         return;
                     self->UserFirmList = list;
                     self->OnlySelectedFirms->setChecked(!list.isEmpty());
                 };
             },
         .load =
             [](TUserFirmGroupForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

// Differs from the firm list in its effect on the card. A non-empty result ticks ClientLimit,
// whose toggled signal runs ApplySwitches and disables the choices by manager; an empty result
// unticks it and enables them again.
QWidget* TUserEditForm::ClientLimitEditBtnClick()
{
    if (!host())
        return nullptr;
    QPointer<TUserEditForm> self(this);
    const QString data = ClientLimitData;
    return OpenChildWindow<TUserClientLimitForm>(
        *host(), {.name = QStringLiteral("UserClientLimitForm"),
                  .buttonCaption = QStringLiteral("Список клиентов: ") + UsernameEdit->text()},
        {.prepare =
             [=](TUserClientLimitForm& w) {
                 w.CurClientLimitData = data;
                 w.OnDone = [self](const QString& list) {
                     if (!self)
                         return;
                     self->ClientLimitData = list;
                     self->ClientLimit->setChecked(!list.isEmpty());
                 };
             },
         .load =
             [](TUserClientLimitForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

// Reads the profiles again when the user returns to the card after opening the status list from
// it. LoadStatuses keeps the current choice, so unsaved input is not lost.
void TUserEditForm::FormActivate()
{
    if (UpdateStatusList)
        ui::RunGuarded([this] { LoadStatuses(); });
}

// Builds a fresh record from the fields and lets the store check and save it. An empty Refusal
// means success. On a refusal the form stays as it is, and the focus goes to the field the store
// names.
Refusal TUserEditForm::Store()
{
    UserCard c;
    c.ID = ID;
    c.FullName = UsernameEdit->text();
    c.Login = LoginEdit->text();
    // An index of -1 means that nothing is chosen and is sent as 0; the department below follows
    // the same rule.
    c.Status_ID = Status->currentIndex() >= 0 ? Status->currentData().toInt() : 0;
    c.DepartmentID = Department->currentIndex() >= 0 ? Department->currentData().toInt() : 0;
    c.Color = Color;
    c.OnlyOwnOrders = OnlyOwnOrders->isChecked();
    c.OwnClientOrders = OwnClientOrders->isChecked();
    c.OnlyOwnClients = OnlyOwnClients->isChecked();
    c.PreorderLimit = PreorderLimit->isChecked();
    c.HideContacts = HideContacts->isChecked();
    // An unticked switch drops its list.
    c.UserGroup = UserGroup->isChecked() ? UserGroupData : QString();
    c.ClientGroup = ClientGroup->isChecked() ? ClientGroupData : QString();
    c.UserFirmList = OnlySelectedFirms->isChecked() ? UserFirmList : QString();
    c.ClientLimit = ClientLimit->isChecked() ? ClientLimitData : QString();
    c.SumMonLimit = SumMonLimit->value();
    c.UserContact = UserContact->toPlainText();
    c.UserMail = EMAIL->text();
    c.StopMail = StopMail->isChecked();
    // Both password texts are passed as typed, together with the setting that makes the mail
    // address compulsory. The form compares and checks nothing itself, so these rules stay in one
    // place.
    const UserSaveResult r = m_store.Save(c, ParoleEdit->text(), ParoleRepeat->text(), ctx().options().system.RequiredMail);
    if (r.refusal) {
        QWidget* focus = nullptr;
        // Turns the field named by the store into its widget. With None the pointer stays null,
        // and page and focus are left alone.
        switch (r.field) {
        case UserField::FullName: focus = UsernameEdit; break;
        case UserField::Login: focus = LoginEdit; break;
        case UserField::Password: focus = ParoleEdit; break;
        case UserField::Status: focus = Status; break;
        case UserField::Mail: focus = EMAIL; break;
        case UserField::None: break;
        }
        if (focus) {
            // The page comes to the front before the field gets the focus, or the user would not
            // see where the input is wanted. The mail field is on page 2, "Контакты", and the
            // other fields of the switch are on page 0, so these numbers depend on the order of
            // the tabs.
            Pager->setCurrentIndex(focus == EMAIL ? 2 : 0);
            focus->setFocus();
        }
        return r.refusal;
    }
    ID = c.ID;
    return {};
}

}  // namespace kv
