/*
 * Edits the card of one own firm, a new one in mode 0 or the stored firm ID in mode 1. Open sets
 * the mode and ID before LoadData, which fills the boxes and remembers the bank values in
 * m_storedBank. SaveBtnClick first lets followStoredBank bring in bank data stored elsewhere, then
 * collect() turns the boxes back into a record for FirmStore. The caption of INNLabel is itself
 * state: the kind of tax number is written there and read back from it. Focus events drive the
 * hints and copy buttons through showHints.
 */
#include "firms/windows/PersonalDataUnit.h"

#include "shell/windows/RequisitesLookup.h"
#include "performers/BankAccounts.h"
#include "performers/Performers.h"
#include "performers/windows/BankManagerUnit.h"
#include "performers/windows/KladrUnit.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/BoxRules.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// A field of the column of Фирмы of its name, as long as the column.
QLineEdit* lineField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The object name doubles as the column name, so it has to be set before this call, and
    // renaming a field would change the column its limit comes from.
    ui::LimitToColumn(e, QStringLiteral("Фирмы"), e->objectName());
    return e;
}

ui::TLinkLabel* link(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* l = new ui::TLinkLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        l->setToolTip(hint);
    return l;
}

QToolButton* copyButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("Скопировать"));
    b->setToolTip(QStringLiteral("Скопировать"));
    // A press that took the focus would send FocusOut to the field, showHints would hide the
    // button, and the click would be lost.
    b->setFocusPolicy(Qt::NoFocus);
    ui::KeepRoomWhenHidden(b);
    // Starts hidden; showHints shows it while one of its fields has the focus.
    b->hide();
    return b;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, QWidget* stretchOne = nullptr)
{
    auto* box = new QWidget(parent);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // With stretchOne given, only that widget grows. Without it each line edit does: in the row of
    // INN, FillBtn, a label and KPP the two edits share the spare width, while the others keep
    // their size.
    for (QWidget* w : widgets)
        l->addWidget(w, w == stretchOne || (stretchOne == nullptr && qobject_cast<QLineEdit*>(w)) ? 1 : 0);
    return box;
}

}  // namespace

TPersonalDataForm::TPersonalDataForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Реквизиты организации"));
    Firm = lineField(this, "Firm");
    WithoutNDS = new QCheckBox(QStringLiteral("Без НДС"), this);
    WithoutNDS->setObjectName(QStringLiteral("WithoutNDS"));
    FirmFullName = lineField(this, "FirmFullName");
    FullNameHint = new QLabel(QStringLiteral("двойной щелчок: сокращение"), this);
    FullNameHint->setObjectName(QStringLiteral("FullNameHint"));
    FullNameHint->setWordWrap(true);
    INNLabel = link(this, "INNLabel", QStringLiteral("ИНН:"));
    INN = new QLineEdit(this);
    INN->setObjectName(QStringLiteral("INN"));
    // INN and KPP share the column INNKPP, so each is limited to its part of it instead of going
    // through lineField.
    ui::LimitToPartOf(INN, firm_limits::InnPart, QStringLiteral("Фирмы"), QStringLiteral("INNKPP"));
    FillBtn = link(this, "FillBtn", QStringLiteral("Заполнить"), QStringLiteral("Автоматическое заполнение реквизитов по ИНН"));
    // A first setting only: ActualizeView decides again from the kind of number and the lookup
    // service.
    FillBtn->setVisible(LookupServiceSet(ctx));
    KPP = new QLineEdit(this);
    KPP->setObjectName(QStringLiteral("KPP"));
    ui::LimitToPartOf(KPP, firm_limits::InnPart, QStringLiteral("Фирмы"), QStringLiteral("INNKPP"));
    City = lineField(this, "City");
    OGRN = lineField(this, "OGRN");
    OKATO = lineField(this, "OKATO");
    OKPO = lineField(this, "OKPO");
    Address = lineField(this, "Address");
    FaktAddress = lineField(this, "FaktAddress");
    PostAddress = lineField(this, "PostAddress");
    GetAddress = link(this, "GetAddress", QStringLiteral("Ввод"), QStringLiteral("Классификатор адресов"));
    GetFaktAddress = link(this, "GetFaktAddress", QStringLiteral("Ввод"), QStringLiteral("Классификатор адресов"));
    GetPostAddress = link(this, "GetPostAddress", QStringLiteral("Ввод"), QStringLiteral("Классификатор адресов"));
    Phone = lineField(this, "Phone");
    Fax = lineField(this, "Fax");
    EMAIL = lineField(this, "EMAIL");
    ClientDirector = lineField(this, "ClientDirector");
    DirectorHint = new QLabel(QStringLiteral("должность и ФИО в родительном падеже"), this);
    DirectorHint->setObjectName(QStringLiteral("DirectorHint"));
    DirectorHint->setWordWrap(true);
    ClientBasis = lineField(this, "ClientBasis");
    DirMark = lineField(this, "DirMark");
    BuhMark = lineField(this, "BuhMark");
    BankAccount = lineField(this, "BankAccount");
    BankName = lineField(this, "BankName");
    CorAccount = lineField(this, "CorAccount");
    BIK = lineField(this, "BIK");
    // The codes show all of their digits, whatever their columns allow.
    for (const auto& [box, digits] : {std::pair<QLineEdit*, int>{INN, 12}, {KPP, 9}, {OGRN, 15}, {OKATO, 11}, {OKPO, 10},
                                      {BankAccount, 20}, {CorAccount, 20}, {BIK, 9}})
        ui::ShowDigitsWhole(box, digits);
    FillBankBtn = link(this, "FillBankBtn", QStringLiteral("Заполнить"), QStringLiteral("Автоматическое заполнение реквизитов банка по БИК"));
    FillBankBtn->setVisible(LookupServiceSet(ctx));
    BankBtn = link(this, "BankBtn", QStringLiteral("Доп. счета"), QStringLiteral("Дополнительные банковские счета"));
    EqualBtn1 = copyButton(this, "EqualBtn1");
    EqualBtn2 = copyButton(this, "EqualBtn2");
    EqualBtn3 = copyButton(this, "EqualBtn3");
    ColorBtn = new QPushButton(this);
    ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
    ColorBtn->setFixedWidth(48);
    ColorBtn->setAutoDefault(false);

    auto* left = new QFormLayout;
    left->addRow(new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> Организация:"), this), row(this, {Firm, WithoutNDS}));
    left->addRow(QStringLiteral("Полное наименование организации:"), FirmFullName);
    left->addRow(QString(), FullNameHint);
    left->addRow(INNLabel, row(this, {INN, FillBtn, new QLabel(QStringLiteral("КПП:"), this), KPP}));
    left->addRow(QStringLiteral("Город:"), City);
    left->addRow(QStringLiteral("ОГРН:"), row(this, {OGRN, new QLabel(QStringLiteral("ОКТМО:"), this), OKATO,
                                                     new QLabel(QStringLiteral("ОКПО:"), this), OKPO}));
    left->addRow(QStringLiteral("Юридический адрес:"), row(this, {Address, GetAddress}, Address));
    left->addRow(QStringLiteral("Фактический адрес: "), row(this, {FaktAddress, GetFaktAddress, EqualBtn2}, FaktAddress));
    left->addRow(QStringLiteral("Почтовый адрес: "), row(this, {PostAddress, GetPostAddress, EqualBtn3}, PostAddress));

    auto* right = new QFormLayout;
    // A field goes under its caption where the card is too narrow for both
    // (a small screen, a larger font).
    for (QFormLayout* f : {left, right})
        f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    right->addRow(QStringLiteral("Телефон:"), row(this, {Phone, EqualBtn1}, Phone));
    right->addRow(QStringLiteral("Факс:"), Fax);
    right->addRow(QStringLiteral("E-mail:"), EMAIL);
    right->addRow(QStringLiteral("В лице:"), ClientDirector);
    right->addRow(QString(), DirectorHint);
    right->addRow(QStringLiteral("на основании:"), ClientBasis);
    right->addRow(QStringLiteral("ФИО руководителя для подписи:"), DirMark);
    right->addRow(QStringLiteral("ФИО бухгалтера для подписи:"), BuhMark);
    right->addRow(QStringLiteral("Номер счета:"), row(this, {BankAccount, BankBtn}, BankAccount));
    right->addRow(QStringLiteral("Банк:"), BankName);
    right->addRow(QStringLiteral("Корр. счет:"), row(this, {CorAccount, new QLabel(QStringLiteral("БИК:"), this), BIK, FillBankBtn}));
    right->addRow(QStringLiteral("Цвет фирмы:"), row(this, {ColorBtn}, ColorBtn));

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);

    OpenBtn = new QPushButton(QStringLiteral("Открыть Бланки"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Создать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Keeps these two from taking the default role from SaveBtn when they get the focus.
    for (QPushButton* b : {OpenBtn, CancelBtn})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenBtn);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);

    auto* col = new QVBoxLayout(this);
    col->addLayout(columns);
    col->addStretch(1);
    col->addLayout(buttons);

    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard(this, &TPersonalDataForm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(OpenBtn, &QPushButton::clicked, this, ui::Guard(this, &TPersonalDataForm::OpenBtnClick));
    connect(FillBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { FillBtnClick(); }));
    connect(FillBankBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { FillBankBtnClick(); }));
    connect(BankBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TPersonalDataForm::BankBtnClick));
    connect(ColorBtn, &QPushButton::clicked, this, ui::Guard(this, &TPersonalDataForm::ColorClick));
    connect(GetAddress, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(0); }));
    connect(GetFaktAddress, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(1); }));
    connect(GetPostAddress, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(2); }));
    // Phone wins: if it has text, Fax is overwritten with it. Only an empty Phone takes the text
    // of Fax, and with both empty nothing happens.
    connect(EqualBtn1, &QToolButton::clicked, this, ui::Guard([this] {
        if (!Phone->text().isEmpty())
            Fax->setText(Phone->text());
        else if (!Fax->text().isEmpty())
            Phone->setText(Fax->text());
    }));
    connect(EqualBtn2, &QToolButton::clicked, this, ui::Guard([this] { FaktAddress->setText(Address->text()); }));
    // The postal address follows the actual address, or the legal one while the actual address is
    // empty.
    connect(EqualBtn3, &QToolButton::clicked, this, ui::Guard([this] {
        PostAddress->setText(FaktAddress->text().isEmpty() ? Address->text() : FaktAddress->text());
    }));
    // textEdited comes from typing and not from setText, so loading a card starts no lookup. From
    // the tenth character on, each edit tries one while Firm is empty; a card that already has a
    // name is not filled over. The argument false tells the lookup that the user did not ask for
    // it.
    connect(INN, &QLineEdit::textEdited, this, [this] {
        if (FillBtn->isVisible() && INN->hasFocus() && INN->text().size() > 9 && Firm->text().isEmpty())
            ui::RunGuarded([this] { FillBtnClick(false); });
    });
    // The same for the bank, but only at exactly 9 characters and while BankName is empty.
    connect(BIK, &QLineEdit::textEdited, this, [this] {
        if (FillBankBtn->isVisible() && BIK->hasFocus() && BIK->text().size() == 9 && BankName->text().isEmpty())
            ui::RunGuarded([this] { FillBankBtnClick(false); });
    });
    // showHints depends on the focus of these seven fields. A field added to its tests has to be
    // added here too, or its focus changes would go unnoticed.
    for (QWidget* w : {static_cast<QWidget*>(Phone), static_cast<QWidget*>(Fax), static_cast<QWidget*>(Address),
                       static_cast<QWidget*>(FaktAddress), static_cast<QWidget*>(PostAddress),
                       static_cast<QWidget*>(FirmFullName), static_cast<QWidget*>(ClientDirector)})
        w->installEventFilter(this);

    auto* menu = new QMenu(this);
    auto* group = new QActionGroup(menu);
    // These are the codes 0 to 2 that ActualizeView accepts, kept as the data of each action.
    for (int code = 0; code < 3; ++code) {
        // Drops the last character of the caption, so that "ИНН:" would appear in the menu as
        // "ИНН".
        QAction* a = menu->addAction(TaxNumberLabel(code).chopped(1));
        a->setCheckable(true);
        a->setData(code);
        group->addAction(a);
    }
    // The check mark is worked out from the caption at each opening, so it also fits a kind set by
    // LoadData. Dismissing the menu gives a null action and changes nothing.
    connect(INNLabel, &ui::TLinkLabel::clicked, this, ui::Guard([this, menu] {
        const int current = TaxNumberKind(INNLabel->text());
        for (QAction* a : menu->actions())
            a->setChecked(a->data().toInt() == current);
        if (QAction* chosen = menu->exec(QCursor::pos()))
            ChooseTaxNumberKind(chosen->data().toInt());
    }));

    // Starting values of a new card: white and tax number kind 0. For a stored firm LoadData
    // replaces both later.
    SetColor(clWhite);
    ActualizeView(0);
    // These must equal the names that BankBtnClick and EnterAddress pass when they open their
    // windows.
    DependentWindows = {QStringLiteral("FirmBankManagerForm"), QStringLiteral("FirmKladrForm")};
    // Reacts only to a change of this card's own firm in edit mode; a new card has no stored
    // record to follow. With this as context object the connection ends together with the window.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == u"Фирмы" && c.kind == Change::Kind::Changed && c.id == ID && ID != 0 && m_mode == 1)
            ui::RunGuarded([this] { followStoredBank(); });
    });
    // Sets the starting state: while no watched field has the focus, the copy buttons are hidden
    // and the hints transparent.
    showHints();
    ui::ScrollBodyAbove(this);
    ui::SetDesignedSize(this, {900, 505});
    ui::KeepFrameAround(this);
}

TPersonalDataForm* TPersonalDataForm::Open(TChildWindowHost& host, int id)
{
    std::optional<kv::Firm> stored;
    // The firm is read before a window exists, so an id that is no longer stored gives nullptr and
    // opens nothing.
    if (id != 0) {
        stored = FirmStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
    }
    // stored is dereferenced only where id is not 0, and there the check above has made sure it
    // holds a firm.
    const QString caption = id != 0 ? QStringLiteral("Редактирование организации — %1 — %2").arg(stored->Name).arg(id)
                                    : QStringLiteral("Новая организация");
    const QString button = id != 0 ? QStringLiteral("Редактирование организации — ") + stored->Name : QString();
    return OpenChildWindow<TPersonalDataForm>(host, {.name = QStringLiteral("PersonalDataForm"), .buttonCaption = button},
                                              {.prepare =
                                                   [&](TPersonalDataForm& w) {
                                                       w.setWindowTitle(caption);
                                                       // The mode and ID come before LoadData, which reads
                                                       // the record by ID. The lambda uses locals by
                                                       // reference and is therefore valid only during this
                                                       // call.
                                                       w.SetMode(id != 0 ? 1 : 0);
                                                       w.ID = id;
                                                       if (id != 0)
                                                           w.LoadData();
                                                   },
                                               .load =
                                                   [id](TPersonalDataForm& w) {
                                                       // A stored firm opens with the focus on SaveBtn, so
                                                       // typing does not change a field by accident; a new
                                                       // one starts in its name.
                                                       if (id != 0)
                                                           w.SaveBtn->setFocus();
                                                       else
                                                           w.Firm->setFocus();
                                                   }});
}

void TPersonalDataForm::SetMode(int mode)
{
    // Besides the button text, the mode decides whether collect() passes on the ID and whether
    // stored bank data is followed.
    m_mode = mode;
    SaveBtn->setText(mode == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
}

void TPersonalDataForm::LoadData()
{
    const std::optional<kv::Firm> f = FirmStore(ctx()).Load(ID);
    // Returns before anything is set, so m_storedBank keeps its state and followStoredBank can
    // tell from its size whether values were loaded.
    if (!f)
        return;
    Firm->setText(f->Name);
    WithoutNDS->setChecked(f->WithoutNDS);
    FirmFullName->setText(f->FullName);
    INN->setText(f->INN);
    KPP->setText(f->KPP);
    City->setText(f->City);
    OGRN->setText(f->OGRN);
    OKATO->setText(f->OKATO);
    OKPO->setText(f->OKPO);
    Address->setText(f->Address);
    FaktAddress->setText(f->FaktAddress);
    PostAddress->setText(f->PostAddress);
    Phone->setText(f->Phone);
    Fax->setText(f->Fax);
    EMAIL->setText(f->EMAIL);
    ClientDirector->setText(f->ClientDirector);
    ClientBasis->setText(f->ClientBasis);
    DirMark->setText(f->DirMark);
    BuhMark->setText(f->BuhMark);
    BankAccount->setText(f->BankAccount);
    BankName->setText(f->BankName);
    CorAccount->setText(f->CorAccount);
    BIK->setText(f->BIK);
    // The order account, bank, correspondent account, BIK has to match both lists in
    // followStoredBank, where values are compared by position.
    m_storedBank = {f->BankAccount, f->BankName, f->CorAccount, f->BIK};
    SetColor(f->Color);
    m_curFirmName = f->Name;
    ActualizeView(f->Code);
}

// Rereads the firm and passes three lists in the same order: the values last known as stored,
// those stored now and the boxes. Runs on a change notice and again before a save, so it must also
// work when nothing has changed.
void TPersonalDataForm::followStoredBank()
{
    // A save of the card would otherwise write back the account it showed
    // and lose the one stored in the bank accounts window.
    if (m_storedBank.size() != 4)
        return;
    const std::optional<kv::Firm> f = FirmStore(ctx()).Load(ID);
    if (!f)
        return;
    ui::FollowStoredTexts(m_storedBank, {f->BankAccount, f->BankName, f->CorAccount, f->BIK},
                          {BankAccount, BankName, CorAccount, BIK});
}

void TPersonalDataForm::ActualizeView(int code)
{
    // A code outside 0 to 2 leaves the caption alone and only refreshes the button below;
    // ChooseTaxNumberKind uses this by passing 255.
    if (code >= 0 && code <= 2)
        INNLabel->setText(TaxNumberLabel(code));
    // The lookup works by INN, so the link is hidden for another kind of number, and also without
    // a lookup service. This in turn stops the lookup while typing, which tests isVisible.
    FillBtn->setVisible(INNLabel->text().startsWith(QStringLiteral("ИНН")) && LookupServiceSet(ctx()));
}

void TPersonalDataForm::ChooseTaxNumberKind(int code)
{
    // The caption is the only place where the choice is kept until collect() reads it.
    INNLabel->setText(TaxNumberLabel(code));
    ActualizeView(255);
}

void TPersonalDataForm::SetColor(TColor c)
{
    // Keeps the lower 24 bits, the three colour bytes: 0x010000FF becomes 0x0000FF. collect()
    // saves this value and not the colour of the button.
    m_color = c & 0xFFFFFF;
    ColorBtn->setStyleSheet(QStringLiteral("background-color: %1").arg(ui::ToQColor(m_color).name()));
}

kv::Firm TPersonalDataForm::collect() const
{
    // The record starts from its defaults and not from the stored firm. A field that LoadData
    // shows but that is not copied here would be saved with its default.
    kv::Firm f;
    // In mode 0 the record goes out with ID 0, whatever the member holds.
    f.ID = m_mode == 0 ? 0 : ID;
    f.Name = Firm->text();
    f.WithoutNDS = WithoutNDS->isChecked();
    f.FullName = FirmFullName->text();
    f.INN = INN->text();
    f.KPP = KPP->text();
    // Turns the caption back into its code, the reverse of what ActualizeView does.
    f.Code = TaxNumberKind(INNLabel->text());
    f.City = City->text();
    f.OGRN = OGRN->text();
    f.OKATO = OKATO->text();
    f.OKPO = OKPO->text();
    f.Address = Address->text();
    f.FaktAddress = FaktAddress->text();
    f.PostAddress = PostAddress->text();
    f.Phone = Phone->text();
    f.Fax = Fax->text();
    f.EMAIL = EMAIL->text();
    f.ClientDirector = ClientDirector->text();
    f.ClientBasis = ClientBasis->text();
    f.DirMark = DirMark->text();
    f.BuhMark = BuhMark->text();
    f.BankAccount = BankAccount->text();
    f.BankName = BankName->text();
    f.CorAccount = CorAccount->text();
    f.BIK = BIK->text();
    f.Color = m_color;
    return f;
}

void TPersonalDataForm::SaveBtnClick()
{
    // The main account another workstation stored meanwhile (its bank
    // accounts window) is kept where the card's bank fields are untouched.
    if (ID != 0 && m_mode == 1)
        followStoredBank();
    // Has to come after followStoredBank, which may change the bank boxes. The record is not const
    // because its ID and FullName are read again after Save.
    kv::Firm f = collect();
    const FirmSaveResult r = FirmStore(ctx()).Save(f);
    // A refusal leaves the window open with all that was typed, so the user can correct it and
    // save again.
    if (r.refusal) {
        ShowInformation(r.refusal.title, r.refusal.html);
        return;
    }
    ID = f.ID;
    // An empty full name box takes the name the record holds after the save; a name the user typed
    // is not touched.
    if (FirmFullName->text().isEmpty())
        FirmFullName->setText(f.FullName);
    CloseWindow();
}

void TPersonalDataForm::FillBtnClick(bool asked)
{
    // The boxes are passed by position, so their order must not change. asked is false when the
    // call comes from typing in INN instead of from the link.
    FillCompany(ctx(), {Firm, FirmFullName, INN, KPP, OGRN, OKATO, OKPO, ClientDirector, ClientBasis, DirMark, Address}, asked);
}

void TPersonalDataForm::FillBankBtnClick(bool asked)
{
    FillBank(ctx(), BIK, BankName, CorAccount, asked);
}

void TPersonalDataForm::BankBtnClick()
{
    // Further accounts belong to a stored firm, so a card not yet saved has nothing to open them
    // for.
    if (ID == 0 || m_mode == 0)
        return;
    BankBtn->setEnabled(false);
    // Enables the link again when the method ends, even if opening the window throws.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enable{BankBtn};
    // The window name differs from the one the firm list uses for its bank window, and it is the
    // one in DependentWindows.
    TBankManagerForm::Open(*host(), BankOwner::Firm, ID, Firm->text(), QStringLiteral("FirmBankManagerForm"));
}

void TPersonalDataForm::OpenBtnClick()
{
    const QString dir = QDir(ctx().env().ProgramDir).filePath(QStringLiteral("Бланки"));
    // Creates the folder with its parents where needed and leaves an existing one alone, so there
    // is a folder to open on first use too.
    QDir().mkpath(dir);
    ctx().opener().open(dir);
}

void TPersonalDataForm::ColorClick()
{
    const QColor chosen = QColorDialog::getColor(ui::ToQColor(m_color), this, QStringLiteral("Цвет фирмы"));
    // Cancelling the dialog gives an invalid colour, and the present one stays.
    if (chosen.isValid())
        SetColor(ui::FromQColor(chosen));
}

void TPersonalDataForm::EnterAddress(int which)
{
    static const QString captions[] = {QStringLiteral("Юридический адрес фирмы"), QStringLiteral("Фактический адрес фирмы"),
                                       QStringLiteral("Почтовый адрес фирмы")};
    // The captions are shared by all cards and can be static; these pointers belong to this card
    // and must be taken anew at each call.
    QLineEdit* const fields[] = {Address, FaktAddress, PostAddress};
    // Keeps the index within both arrays: -1 becomes 0 and 5 becomes 2. The calls in the
    // constructor pass 0 to 2.
    const int i = qBound(0, which, 2);
    // Passes 9, 10 or 11 for the legal, actual and postal address, along with the box of that
    // address.
    TKladrForm::Open(*host(), 9 + i, captions[i], fields[i], QStringLiteral("FirmKladrForm"));
}

void TPersonalDataForm::ToggleLegalForm()
{
    // Works on the text in the box alone; the store sees the result only with the next save.
    FirmFullName->setText(GetCutBack(FirmFullName->text()));
}

void TPersonalDataForm::showHints()
{
    // Reads the focus as it is now and not from an event, so the same method serves gaining focus,
    // losing it and the first call in the constructor.
    const bool phones = Phone->hasFocus() || Fax->hasFocus();
    const bool addresses = Address->hasFocus() || FaktAddress->hasFocus() || PostAddress->hasFocus();
    EqualBtn1->setVisible(phones);
    // Either copy button is shown for any of the three address fields, so the user can stay in the
    // source or the target while copying.
    EqualBtn2->setVisible(addresses);
    EqualBtn3->setVisible(addresses);
    // The hints keep their lines: they are written only while their field
    // has the focus, and nothing moves.
    auto hint = [](QLabel* l, bool on) {
        l->setStyleSheet(on ? QStringLiteral("color: gray") : QStringLiteral("color: transparent"));
    };
    hint(FullNameHint, FirmFullName->hasFocus());
    hint(DirectorHint, ClientDirector->hasFocus());
}

bool TPersonalDataForm::eventFilter(QObject* watched, QEvent* event)
{
    // Focus events are only observed here and still reach the field through the base call below.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        showHints();
    else if (watched == FirmFullName && event->type() == QEvent::MouseButtonDblClick) {
        ToggleLegalForm();
        // Consumes the double click, so the line edit does not also select a word in the text just
        // replaced.
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TPersonalDataForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("rekvizity_organizatsii.html"));
        return;
    }
    // Enter saves from any field, but on a focused push button it is left to that button: with
    // CancelBtn focused it must not save.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        // A key press does not pass through the ui::Guard of the button's connection, so the call
        // gets its own guard.
        ui::RunGuarded([this] { SaveBtnClick(); });
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
