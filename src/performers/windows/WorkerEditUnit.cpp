/*
 * Runs the performer card: builds its fields, fills them from a stored Performer and writes them
 * back through m_store. An ID of 0 means a card not stored yet; both saveCard and QuickSaveWorker
 * give it an ID, which records attached to the performer need. keepStored remembers the texts last
 * read or written, and followStored compares against them when the performer changes elsewhere, so
 * edits in the card survive. Windows the card does not open directly are reached through
 * CardLinks, and answers of other windows are picked up from the exchange store in FormActivate.
 */
#include "performers/windows/WorkerEditUnit.h"

#include "clients/Clients.h"
#include "shell/windows/RequisitesLookup.h"
#include "clients/ContactLinks.h"
#include "performers/windows/BankManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/KladrUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/Messages.h"
#include "ui/BoxRules.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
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

QLabel* starredLabel(const QString& text, QWidget* parent)
{
    // The tag makes QLabel take the whole string as rich text, so a "<" or "&" in the caption
    // would be read as markup.
    return new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> ") + text, parent);
}

// A field of a column of Исполнители, as long as the column.
QLineEdit* lineField(QWidget* parent, const char* name, const char* column)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Column names are Cyrillic and need UTF-8, while the object names are plain ASCII.
    ui::LimitToColumn(e, QStringLiteral("Исполнители"), QString::fromUtf8(column));
    return e;
}

// A field with a link (or a small button) after it.
QWidget* withAfter(QWidget* parent, QWidget* field, QWidget* after)
{
    // The layout moves both widgets into the box, whatever parent they were made with. Callers may
    // add more to the box's layout, as the phone and address rows do.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(after);
    return box;
}

QToolButton* copyButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(ui::RibbonIcon(QStringLiteral("documents"), false, 16));
    b->setToolTip(QStringLiteral("Скопировать"));
    b->setAutoRaise(true);
    // showCopyButtons decides by the focused field. A button that took the focus when clicked
    // would take it from that field and so get itself hidden.
    b->setFocusPolicy(Qt::NoFocus);
    // The card does not widen when it shows.
    ui::KeepRoomWhenHidden(b);
    b->hide();
    return b;
}

// A click leaves the focus in the field beside the button, so the field's FocusOut handling does
// not run because of it.
QPushButton* smallButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

const QString kNewCaption = QStringLiteral("Новый Исполнитель");
const QString kEditCaption = QStringLiteral("Редактирование Исполнителя");

}  // namespace

TWorkerEditForm::TWorkerEditForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(kNewCaption);
    buildFields();
    // Base names of windows that belong to the card. Those opened in this file, such as
    // WorkerDocForm and WorkerKladrForm, are passed to Open under the same spelling.
    DependentWindows = {QStringLiteral("AutoEditForm"),   QStringLiteral("WorkerPriceForm"),
                        QStringLiteral("WorkerKladrForm"), QStringLiteral("AgentEditForm"),
                        QStringLiteral("WorkerDocForm"),   QStringLiteral("WorkerRelationHistoryForm"),
                        QStringLiteral("StaffEditForm"),   QStringLiteral("WorkerBankManagerForm")};
    // A card not stored yet ignores all notices. For a card with ID 7, a change in one of the
    // listed tables reloads the list whoever owns the row, while a change in Исполнители counts
    // only when it is row 7 itself. With the form as context, the connection ends when the form
    // does.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        static const QStringList listed = {QStringLiteral("Авто"), QStringLiteral("ИспКонтакты"), QStringLiteral("Персонал")};
        if (ID != 0 && listed.contains(c.table))
            ui::RunGuarded([this] { LoadData(); });
        else if (c.table == u"Исполнители" && c.kind == Change::Kind::Changed && c.id == ID && ID != 0)
            ui::RunGuarded([this] { followStored(); });
    });
    ui::SetDesignedSize(this, {860, 626});
    ui::KeepFrameAround(this);
}

// Creates the widgets from top to bottom, then sets filters and widths, and makes the connections
// last, when everything they name exists. No performer is known yet: what depends on one is set by
// LoadCard and LoadData. The rights and options used here are read once and are not looked at
// again while the card is open, except where a click handler repeats the check.
void TWorkerEditForm::buildFields()
{
    auto* col = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    col->addLayout(columns);

    // Left: the name, the category, the contacts and the numbers.
    WorkerName = lineField(this, "WorkerName", "Исполнитель");
    // Lets eventFilter swallow characters that a name may not contain.
    WorkerName->installEventFilter(this);
    left->addRow(starredLabel(QStringLiteral("Исполнитель:"), this), WorkerName);
    OurWorker = new QCheckBox(QStringLiteral("Наша организация"), this);
    OurWorker->setObjectName(QStringLiteral("OurWorker"));
    left->addRow(QString(), OurWorker);
    FullName = lineField(this, "FullName", "ИспПолнНаим");
    FullName->setToolTip(QStringLiteral("двойной щелчок: сокращение"));
    FullName->installEventFilter(this);
    left->addRow(QStringLiteral("Полное наименование организации:"), FullName);
    WorkerGroup = new QComboBox(this);
    WorkerGroup->setObjectName(QStringLiteral("WorkerGroup"));
    GroupEditBtn = new ui::TLinkLabel(QStringLiteral("Изменить"), this);
    GroupEditBtn->setObjectName(QStringLiteral("GroupEditBtn"));
    GroupEditBtn->setToolTip(QStringLiteral("Редактировать Категории исполнителей"));
    GroupEditBtn->setVisible(ctx().rights().ACCESS_EDITOR_CAT && bool(CardLinks().Categories));
    left->addRow(starredLabel(QStringLiteral("Категория исполнителя:"), this), withAfter(this, WorkerGroup, GroupEditBtn));
    Phone = lineField(this, "Phone", "ИспТел");
    CopyPhoneBtn = copyButton(this, "CopyPhoneBtn");
    CallBtn = smallButton(this, QStringLiteral("Позвонить"), "CallBtn");
    WhatsAppBtn = smallButton(this, QStringLiteral("WhatsApp"), "WhatsAppBtn");
    const SystemOptions& options = ctx().options().system;
    QWidget* phoneRow = withAfter(this, Phone, CopyPhoneBtn);
    phoneRow->layout()->addWidget(CallBtn);
    phoneRow->layout()->addWidget(WhatsAppBtn);
    // The star is a mark on the label; it makes the field itself refuse nothing.
    left->addRow(options.RequiredPhone ? starredLabel(QStringLiteral("Телефон:"), this) : new QLabel(QStringLiteral("Телефон:"), this),
                 phoneRow);
    Fax = lineField(this, "Fax", "ИспФакс");
    left->addRow(QStringLiteral("Факс:"), Fax);
    EMAIL = lineField(this, "EMAIL", "ИспEMAIL");
    SendBtn = smallButton(this, QStringLiteral("Написать"), "SendBtn");
    left->addRow(options.RequiredMail ? starredLabel(QStringLiteral("E-Mail:"), this) : new QLabel(QStringLiteral("E-Mail:"), this),
                 withAfter(this, EMAIL, SendBtn));
    INNLabel = new ui::TLinkLabel(QStringLiteral("ИНН:"), this);
    INNLabel->setObjectName(QStringLiteral("INNLabel"));
    INN = new QLineEdit(this);
    INN->setObjectName(QStringLiteral("INN"));
    // The number and the KPP share ИспИННКПП ("number/KPP").
    ui::LimitToPartOf(INN, performer_limits::Inn, QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"));
    INN->installEventFilter(this);
    INNFillBtn = new ui::TLinkLabel(QStringLiteral("Заполнить"), this);
    INNFillBtn->setObjectName(QStringLiteral("INNFillBtn"));
    INNFillBtn->setToolTip(QStringLiteral("Автоматическое заполнение реквизитов по ИНН или ОГРН"));
    // ActualizeView sets this again, as the lookup is offered for one kind of number only.
    INNFillBtn->setVisible(LookupServiceSet(ctx()));
    left->addRow(INNLabel, withAfter(this, INN, INNFillBtn));
    KPP = new QLineEdit(this);
    KPP->setObjectName(QStringLiteral("KPP"));
    ui::LimitToPartOf(KPP, performer_limits::Inn, QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"));
    left->addRow(QStringLiteral("КПП:"), KPP);
    OGRN = lineField(this, "OGRN", "ИспОГРН");
    left->addRow(QStringLiteral("ОГРН:"), OGRN);
    OKATO = lineField(this, "OKATO", "ИспОКАТО");
    left->addRow(QStringLiteral("ОКТМО:"), OKATO);
    OKPO = lineField(this, "OKPO", "ИспОКПО");
    left->addRow(QStringLiteral("ОКПО:"), OKPO);

    // Right: the signer, the addresses and the bank.
    WorkerDirector = lineField(this, "WorkerDirector", "ИспВЛице");
    WorkerDirector->setToolTip(QStringLiteral("должность и ФИО в родительном падеже"));
    right->addRow(QStringLiteral("В лице:"), WorkerDirector);
    WorkerBasis = lineField(this, "WorkerBasis", "ИспНаОсновании");
    right->addRow(QStringLiteral("на основании:"), WorkerBasis);
    DirMark = lineField(this, "DirMark", "ИспПодпись");
    right->addRow(QStringLiteral("ФИО руководителя для подписи:"), DirMark);
    // Makes one address row and returns its field. The link comes back through a reference because
    // it is a member that is connected further down. The legal address passes no copy button,
    // being the text the other two are copied from.
    auto addressRow = [this, right](const QString& caption, const char* name, const char* column, ui::TLinkLabel*& link,
                                    QToolButton* copy) {
        QLineEdit* e = lineField(this, name, column);
        e->installEventFilter(this);
        link = new ui::TLinkLabel(QStringLiteral("Ввод"), this);
        link->setToolTip(QStringLiteral("Классификатор адресов"));
        QWidget* box = withAfter(this, e, link);
        if (copy)
            box->layout()->addWidget(copy);
        right->addRow(caption, box);
        return e;
    };
    // Made ahead of the rows, since addressRow puts them into its boxes.
    CopyFaktBtn = copyButton(this, "CopyFaktBtn");
    CopyPostBtn = copyButton(this, "CopyPostBtn");
    Address = addressRow(QStringLiteral("Юридический адрес:"), "Address", "ИспАдрес", AddressBtn, nullptr);
    FaktAddress = addressRow(QStringLiteral("Фактический адрес:"), "FaktAddress", "ИспФактАдрес", FaktAddressBtn, CopyFaktBtn);
    PostAddress = addressRow(QStringLiteral("Почтовый адрес:"), "PostAddress", "ИспПочтАдрес", PostAddressBtn, CopyPostBtn);
    BankAccount = lineField(this, "BankAccount", "ИспРС");
    right->addRow(QStringLiteral("Номер счета:"), BankAccount);
    PayType = new QComboBox(this);
    PayType->setObjectName(QStringLiteral("PayType"));
    // The position in this list is what goes into PayTypeIndex and comes back from it, so the
    // order of the items matters.
    PayType->addItems(ctx().caches().PAY_TYPE);
    right->addRow(QStringLiteral("Расчет:"), PayType);
    CorAccount = lineField(this, "CorAccount", "ИспКС");
    right->addRow(QStringLiteral("Корр. счет:"), CorAccount);
    BIK = lineField(this, "BIK", "ИспБИК");
    // The codes show all of their digits, whatever their columns allow.
    for (const auto& [box, digits] : {std::pair<QLineEdit*, int>{INN, 12}, {KPP, 9}, {OGRN, 15}, {OKATO, 11}, {OKPO, 10},
                                      {BankAccount, 20}, {CorAccount, 20}, {BIK, 9}})
        ui::ShowDigitsWhole(box, digits);
    BIKFillBtn = new ui::TLinkLabel(QStringLiteral("Заполнить"), this);
    BIKFillBtn->setVisible(LookupServiceSet(ctx()));
    BIKFillBtn->setObjectName(QStringLiteral("BIKFillBtn"));
    BIKFillBtn->setToolTip(QStringLiteral("Автоматическое заполнение реквизитов банка по БИК"));
    right->addRow(QStringLiteral("БИК:"), withAfter(this, BIK, BIKFillBtn));
    BankName = lineField(this, "BankName", "ИспБанк");
    right->addRow(QStringLiteral("Банк:"), BankName);
    BanksBtn = new ui::TLinkLabel(QStringLiteral("Доп. счета"), this);
    BanksBtn->setObjectName(QStringLiteral("BanksBtn"));
    BanksBtn->setToolTip(QStringLiteral("Дополнительные банковские счета"));
    right->addRow(QString(), BanksBtn);

    // Below: the notes on the left, the list on the right (buildList).
    auto* lower = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    auto* notesHead = new QHBoxLayout;
    notesHead->addWidget(new QLabel(QStringLiteral("Заметки:"), this));
    notesHead->addStretch(1);
    ClipboardBtn = new QToolButton(this);
    ClipboardBtn->setObjectName(QStringLiteral("ClipboardBtn"));
    ClipboardBtn->setIcon(ui::RibbonIcon(QStringLiteral("import"), false, 20));
    ClipboardBtn->setToolTip(QStringLiteral("Автоматически заполнить скопированными данными"));
    ClipboardBtn->setAutoRaise(true);
    notesHead->addWidget(ClipboardBtn);
    notes->addLayout(notesHead);
    WorkerInfo = new QPlainTextEdit(this);
    WorkerInfo->setObjectName(QStringLiteral("WorkerInfo"));
    notes->addWidget(WorkerInfo, 1);
    lower->addLayout(notes, 1);
    lower->addWidget(buildList(), 1);
    col->addLayout(lower, 1);

    auto* buttons = new QHBoxLayout;
    TermsBtn = new QPushButton(QStringLiteral("Условия"), this);
    TermsBtn->setObjectName(QStringLiteral("TermsBtn"));
    // The terms need their own right; without it "Документы" takes the place.
    TermsBtn->setVisible(ctx().rights().ACCESS_EDITOR_TTT && bool(CardLinks().Terms));
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));
    ContractBtn = new QPushButton(QStringLiteral("Договор"), this);
    ContractBtn->setObjectName(QStringLiteral("ContractBtn"));
    ContractBtn->setToolTip(QStringLiteral("Договор с исполнителем"));
    ContractBtn->hide();  // shown for a stored performer (LoadData)
    ATIBtn = new QPushButton(QStringLiteral("Сведения АТИ"), this);
    ATIBtn->setObjectName(QStringLiteral("ATIBtn"));
    ATIBtn->setToolTip(QStringLiteral("Краткая информация о фирме в базе АвтоТрансИнфо"));
    // Needs both the environment's setting and the linked window; ATIBtnClick tests the same two.
    ATIBtn->setVisible(ctx().env().Ati && bool(CardLinks().AtiCard));
    RelationBtn = new QPushButton(QStringLiteral("Взаимоотношения"), this);
    RelationBtn->setObjectName(QStringLiteral("RelationBtn"));
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OKBtn is left out, as it is the default button.
    for (QPushButton* b : {TermsBtn, DocumentBtn, ContractBtn, ATIBtn, RelationBtn, CancelBtn})
        b->setAutoDefault(false);
    buttons->addWidget(TermsBtn);
    buttons->addWidget(DocumentBtn);
    buttons->addWidget(ContractBtn);
    buttons->addWidget(ATIBtn);
    buttons->addWidget(RelationBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // The other watched fields got their filter when they were made. Phone, Fax and WorkerDirector
    // need it for pasting in one line, and the first two also for tidying the number when the
    // focus leaves. For BIK it does no more than refresh the copy buttons.
    for (QWidget* w : {static_cast<QWidget*>(Phone), static_cast<QWidget*>(Fax), static_cast<QWidget*>(WorkerDirector),
                       static_cast<QWidget*>(BIK)})
        w->installEventFilter(this);
    // Every field shows a number or a short address whole, at any font size.
    const int fieldWidth = fontMetrics().averageCharWidth() * 20;
    // Searches at all depths, so it also finds the fields inside the row boxes, and it has to run
    // after all of them are made. The combo box is no QLineEdit and gets its width separately.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setMinimumWidth(fieldWidth);
    WorkerGroup->setMinimumWidth(fieldWidth);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(INNFillBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { INNFillClick(); }));
    connect(BIKFillBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { BIKFillClick(); }));
    connect(ClipboardBtn, &QToolButton::clicked, this, ui::Guard(this, &TWorkerEditForm::ClipboardBtnClick));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::DocumentBtnClick));
    connect(TermsBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::TermsBtnClick));
    connect(ContractBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::ContractClick));
    connect(ATIBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::ATIBtnClick));
    connect(RelationBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::RelationBtnClick));
    connect(BanksBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TWorkerEditForm::BanksBtnClick));
    connect(GroupEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TWorkerEditForm::GroupEditBtnClick));
    connect(CallBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::CallBtnClick));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::WhatsAppBtnClick));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerEditForm::SendBtnClick));
    connect(AddressBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(0); }));
    connect(FaktAddressBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(1); }));
    connect(PostAddressBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EnterAddress(2); }));
    // textEdited follows typing but not setText, so loading a card or filling it from the
    // clipboard starts no lookup.
    connect(INN, &QLineEdit::textEdited, this, ui::Guard([this] { innEdited(); }));
    connect(BIK, &QLineEdit::textEdited, this, ui::Guard([this] { bikEdited(); }));
    connect(CopyPhoneBtn, &QToolButton::clicked, this, ui::Guard([this] { Fax->setText(Phone->text()); }));
    connect(CopyFaktBtn, &QToolButton::clicked, this, ui::Guard([this] { FaktAddress->setText(Address->text()); }));
    connect(CopyPostBtn, &QToolButton::clicked, this, ui::Guard([this] {
        // Prefers the actual address and falls back to the legal one when that is empty.
        PostAddress->setText(FaktAddress->text().isEmpty() ? Address->text() : FaktAddress->text());
    }));
    // A choice of pay type or category moves on to the save button.
    for (QComboBox* box : {PayType, WorkerGroup})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));

    // The kinds of taxpayer number, chosen by a click on the label.
    auto* menu = new QMenu(this);
    auto* group = new QActionGroup(menu);
    for (int code = 0; code < 3; ++code) {
        // chopped(1) drops the last character, the colon of a label such as "ИНН:", which a menu
        // entry does without.
        QAction* a = menu->addAction(TaxNumberLabel(code).chopped(1));
        a->setCheckable(true);
        a->setData(code);
        group->addAction(a);
    }
    // The label is the only place that holds the chosen kind, so the current one is worked out
    // from its text each time. Closing the menu without a choice gives null and changes nothing.
    connect(INNLabel, &ui::TLinkLabel::clicked, this, ui::Guard([this, menu] {
        const int current = TaxNumberKind(INNLabel->text());
        for (QAction* a : menu->actions())
            a->setChecked(a->data().toInt() == current);
        if (QAction* chosen = menu->exec(QCursor::pos()))
            ChooseTaxNumberKind(chosen->data().toInt());
    }));
}

TWorkerEditForm* TWorkerEditForm::Open(TChildWindowHost& host, int id, WindowRef wnd, int prm, const QString& baseName)
{
    // The record is read before a window is made, so an ID that is no longer stored yields null
    // and no window flashes up.
    std::optional<Performer> stored;
    if (id != 0) {
        stored = PerformerStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
    }
    const QString caption = id != 0 ? kEditCaption : kNewCaption;
    // The window's button also carries the performer's name, as in "Редактирование Исполнителя: "
    // with the name after it; the title stays without it.
    return OpenChildWindow<TWorkerEditForm>(
        host, {.name = baseName, .buttonCaption = stored ? caption + QStringLiteral(": ") + stored->Name : caption},
        {.prepare =
             [&](TWorkerEditForm& w) {
                 // This step captures by reference, so it may run only during Open, while stored
                 // and caption exist.
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.setWindowTitle(caption);
                 // "Написать" writes in the program's composer, when there is one.
                 w.SendBtn->setVisible(bool(FindCardMailer(w.host())));
                 // The categories must be in the box before one is looked up by its text, for a
                 // stored card and a new one alike.
                 w.LoadWorkerGroupList();
                 if (stored) {
                     w.LoadCard(*stored);
                 } else {
                     const QString category = PerformerStore(w.ctx()).NewCardCategory();
                     w.WorkerGroup->setCurrentIndex(w.WorkerGroup->findText(category));
                     w.SetMode(0);
                     // LoadCard ends with this call itself; a new card, which skips LoadCard,
                     // needs it here.
                     w.LoadData();
                 }
             },
         .load =
             [](TWorkerEditForm& w) {
                 // A stored card that can be saved starts on the save button. A new one, or one
                 // for reading, starts on the name.
                 if (w.Mode() == 1 && w.OKBtn->isVisible())
                     w.OKBtn->setFocus();
                 else
                     w.WorkerName->setFocus();
             }});
}

// 0 stands for a card to be created, any other value for a stored one. The fields are not touched.
void TWorkerEditForm::SetMode(int mode)
{
    m_mode = mode;
    OKBtn->setText(mode == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
}

// Shows one record. The ID has to be set first and m_saveAllowed before the last call, because
// LoadData asks for the lock and fills the list by the ID, and shows the save button by the flag.
void TWorkerEditForm::LoadCard(const Performer& p)
{
    ID = p.ID;
    WorkerName->setProperty("Tag", p.ID);
    SetMode(p.ID != 0 ? 1 : 0);
    WorkerName->setText(p.Name);
    OurWorker->setChecked(p.Our);
    FullName->setText(p.FullName);
    // A category missing from the list gives -1, which leaves the box without a choice; collect
    // then returns an empty category.
    WorkerGroup->setCurrentIndex(WorkerGroup->findText(p.Category));
    Phone->setText(p.Phone);
    Fax->setText(p.Fax);
    EMAIL->setText(p.EMail);
    WorkerInfo->setPlainText(p.Notes);
    // A number or KPP stored longer than its field (a spreadsheet import
    // writes the whole cell) is shown and kept whole.
    ui::SetStoredText(INN, p.INN);
    ui::SetStoredText(KPP, p.KPP);
    // A code outside 0 to 2 leaves the label as it is, which on a fresh card is "ИНН:".
    ActualizeView(p.Code);
    OGRN->setText(p.OGRN);
    OKATO->setText(p.OKATO);
    OKPO->setText(p.OKPO);
    WorkerDirector->setText(p.Director);
    WorkerBasis->setText(p.Basis);
    DirMark->setText(p.DirMark);
    Address->setText(p.Address);
    FaktAddress->setText(p.FaktAddress);
    PostAddress->setText(p.PostAddress);
    BankAccount->setText(p.BankAccount);
    PayType->setCurrentIndex(p.PayTypeIndex);
    CorAccount->setText(p.CorAccount);
    BIK->setText(p.BIK);
    BankName->setText(p.BankName);
    // From here on, a field that differs from these values counts as edited by the user.
    keepStored(p);
    // A stored performer is changed only with the right to.
    m_saveAllowed = ctx().rights().ACCESS_EDITOR_WRK_EDIT;
    LoadData();
}

// Refreshes what depends on the performer's state: the lock, the buttons and the list. It leaves
// the text fields alone, so a notice that leads here costs the user no typing.
void TWorkerEditForm::LoadData()
{
    // The lock can only take the permission away. Once m_saveAllowed is false, later calls skip
    // the question and it stays false. The store is asked only about a stored card that could
    // still be saved.
    if (ID != 0 && m_saveAllowed && m_store.LockedByVerification(ID))
        m_saveAllowed = false;
    OKBtn->setVisible(m_saveAllowed);
    BanksBtn->setVisible(true);
    ContractBtn->setVisible(ID != 0 && bool(CardLinks().Contracts));
    SwitchList(ListMode);
}

// Keeps the choice by its text, since a changed list may move it to another position. A category
// that has disappeared leaves nothing chosen.
void TWorkerEditForm::LoadWorkerGroupList()
{
    const QString current = WorkerGroup->currentText();
    WorkerGroup->clear();
    WorkerGroup->addItems(m_store.Categories());
    WorkerGroup->setCurrentIndex(WorkerGroup->findText(current));
}

// Sets the label for codes 0 to 2 and, for any code, shows the lookup link only while the label
// begins with "ИНН" and the service is set up. Passing a number out of range refreshes the link
// alone.
void TWorkerEditForm::ActualizeView(int code)
{
    if (code >= 0 && code <= 2)
        INNLabel->setText(TaxNumberLabel(code));
    INNFillBtn->setVisible(INNLabel->text().startsWith(QStringLiteral("ИНН")) && LookupServiceSet(ctx()));
}

void TWorkerEditForm::ChooseTaxNumberKind(int code)
{
    INNLabel->setText(TaxNumberLabel(code));
    // The label is already set; 255 lies outside 0 to 2, so only the link beside the field is
    // brought up to date.
    ActualizeView(255);
}

// The reverse of LoadCard: each value that one shows is read back here. A field added to the card
// has to be added to both, or a save would write its default.
Performer TWorkerEditForm::collect() const
{
    Performer p;
    p.ID = ID;
    p.Name = WorkerName->text();
    p.FullName = FullName->text();
    p.Category = WorkerGroup->currentIndex() >= 0 ? WorkerGroup->currentText() : QString();
    p.Our = OurWorker->isChecked();
    // No choice is index -1, which is stored as 0, the first pay type.
    p.PayTypeIndex = qMax(0, PayType->currentIndex());
    p.Phone = Phone->text();
    p.Fax = Fax->text();
    p.EMail = EMAIL->text();
    p.Notes = WorkerInfo->toPlainText();
    p.INN = INN->text();
    p.KPP = KPP->text();
    // Read from the label's text, where ChooseTaxNumberKind left the choice.
    p.Code = TaxNumberKind(INNLabel->text());
    p.OGRN = OGRN->text();
    p.OKATO = OKATO->text();
    p.OKPO = OKPO->text();
    p.Address = Address->text();
    p.FaktAddress = FaktAddress->text();
    p.PostAddress = PostAddress->text();
    p.BankAccount = BankAccount->text();
    p.BankName = BankName->text();
    p.CorAccount = CorAccount->text();
    p.BIK = BIK->text();
    p.Director = WorkerDirector->text();
    p.Basis = WorkerBasis->text();
    p.DirMark = DirMark->text();
    return p;
}

// Keeps the values the card and the store last agreed on. The order within each list must match
// the field lists in followStored, as the texts are paired by position.
void TWorkerEditForm::keepStored(const Performer& p)
{
    m_storedBank = {p.BankAccount, p.BankName, p.CorAccount, p.BIK};
    m_storedShared = {p.Name, p.Phone, p.EMail, p.Address};
    m_storedNotes = p.Notes;
}

void TWorkerEditForm::followStored()
{
    // A save of the card would otherwise write back the account it showed
    // and lose the one stored in the bank accounts window, and the texts
    // the CRM card stored.
    if (m_storedBank.size() != 4)
        return;
    // A performer that cannot be loaded any more leaves the fields and the remembered values
    // untouched.
    const std::optional<Performer> p = m_store.Load(ID);
    if (!p)
        return;
    ui::FollowStoredTexts(m_storedBank, {p->BankAccount, p->BankName, p->CorAccount, p->BIK},
                          {BankAccount, BankName, CorAccount, BIK});
    ui::FollowStoredTexts(m_storedShared, {p->Name, p->Phone, p->EMail, p->Address}, {WorkerName, Phone, EMAIL, Address});
    // With "a" remembered and "b" now stored, a box still showing "a" changes to "b", while one
    // edited to "c" keeps "c". In both cases "b" is remembered, so the next comparison starts from
    // what is stored.
    if (p->Notes != m_storedNotes) {
        if (WorkerInfo->toPlainText() == m_storedNotes)
            WorkerInfo->setPlainText(p->Notes);
        m_storedNotes = p->Notes;
    }
}

// Answers the opener under the Wnd and Prm it gave to Open. For other values of Prm nothing is put
// into the exchange.
void TWorkerEditForm::handOver(const QString& name)
{
    // The value is the name as stored, so that the opener finds the
    // performer by it.
    if (Prm == 15 || Prm == 16 || Prm == 32)
        ctx().exchange().Put(Wnd, Prm, name);
}

// A save that is refused leaves the card open with all that was typed.
void TWorkerEditForm::OKBtnClick()
{
    if (saveCard(true))
        CloseWindow();
}

// Stores the card without closing it and tells whether it was stored. byUser is true for the save
// button and false when ContractClick saves first; it decides whether payment terms may be
// demanded.
bool TWorkerEditForm::saveCard(bool byUser)
{
    // A card without its save button is for reading.
    if (!OKBtn->isVisible() || !m_saveAllowed)
        return false;
    // The main account another workstation stored meanwhile (its bank
    // accounts window), and the texts the CRM card stored, are kept where
    // the card's fields are untouched.
    if (ID != 0)
        followStored();
    // Collected after followStored, so that values taken over from elsewhere are the ones written.
    Performer p = collect();
    // The payment terms, when the settings require them, are asked for by
    // the save button only (the contract's save goes without).
    const bool payCond = byUser && !TermsBtn->isHidden() && ctx().options().system.RequiredPayCond;
    const PerformerSaveResult r = m_store.Save(p, m_createdHere, StoreWith, payCond);
    // Save may change the name, and the field shows the result even when the save is refused. An
    // emptied name is not shown, so the user keeps what was typed.
    if (WorkerName->text() != p.Name && !p.Name.isEmpty())
        WorkerName->setText(p.Name);
    // The refusal also ends the save when the terms window has opened: the user has to press the
    // save button again afterwards.
    if (r.refusal) {
        ShowInformation(r.refusal.title, r.refusal.html);
        // The terms window opens (a new performer is stored first).
        if (r.refusal.html == client_texts::NoPayCond)
            TermsBtnClick();
        return false;
    }
    if (!r.stored)
        return false;
    // Both the card's ID and the remembered texts follow the record as Save left it, so later
    // notices are compared with what was really written.
    ID = p.ID;
    keepStored(p);
    WorkerName->setProperty("Tag", ID);
    SetMode(1);
    // What the opener stores with the performer went with this save.
    StoreWith = {};
    // Comes after the store has accepted the name, so an opener is never given one that was
    // refused.
    handOver(p.Name);
    return true;
}

// Gives a new card the ID that documents, terms, contact persons and the like are attached to. A
// card that has one returns true at once, and its unsaved edits stay unsaved. On false the caller
// must stop, since ID is still 0.
bool TWorkerEditForm::QuickSaveWorker()
{
    if (ID != 0)
        return true;
    Performer p = collect();
    const PerformerSaveResult r = m_store.QuickSave(p);
    if (r.refusal) {
        ShowInformation(r.refusal.title, r.refusal.html);
        return false;
    }
    if (!r.stored)
        return false;
    ID = p.ID;
    // The quick save stores no bank account, nor anything else the card
    // follows but the name.
    Performer first;
    // Apart from the name the remembered texts stay empty. A phone typed before the quick save
    // therefore differs from the remembered one and counts as an edit still to be saved.
    first.Name = p.Name;
    keepStored(first);
    WorkerName->setProperty("Tag", ID);
    WorkerName->setText(p.Name);
    SetMode(1);
    // Whoever could create the performer here may finish it, without the right LoadCard asks for
    // with stored ones. m_createdHere passes the same fact on to the full save.
    m_saveAllowed = true;
    m_createdHere = true;
    // Fills the list for the new ID and shows ContractBtn if contracts are linked. It comes after
    // m_saveAllowed is set, as it shows OKBtn by that flag and may still withdraw it for a lock.
    LoadData();
    return true;
}

// Looks the company up while its number is typed: 9 characters do nothing, the 10th starts it.
// Further characters start it again as long as the name is empty; once there is a name, typing no
// longer fills anything in.
void TWorkerEditForm::innEdited()
{
    if (INNFillBtn->isVisible() && INN->hasFocus() && INN->text().size() > 9 && WorkerName->text().isEmpty())
        INNFillClick(false);
}

// Acts at exactly 9 characters, and only while no bank name is there to be overwritten.
void TWorkerEditForm::bikEdited()
{
    if (BIKFillBtn->isVisible() && BIK->hasFocus() && BIK->text().size() == 9 && BankName->text().isEmpty())
        BIKFillClick(false);
}

void TWorkerEditForm::INNFillClick(bool asked)
{
    // FillCompany receives the fields by position, so their order here matters. asked is false
    // when typing started the lookup instead of a click.
    FillCompany(ctx(), {WorkerName, FullName, INN, KPP, OGRN, OKATO, OKPO, WorkerDirector, WorkerBasis, DirMark, Address}, asked);
}

void TWorkerEditForm::BIKFillClick(bool asked)
{
    FillBank(ctx(), BIK, BankName, CorAccount, asked);
}

// Replaces the fields below with what was found in the clipboard's text. With ExtractBtnTag other
// than 1 the card is left alone; otherwise each listed field is overwritten, also by an empty
// text. The category, the signer's title, the basis and the notes are not touched.
void TWorkerEditForm::ClipboardBtnClick()
{
    ExtractData& x = ctx().extractData();
    x.ExtractClipboard(QGuiApplication::clipboard()->text());
    if (x.ExtractBtnTag != 1)
        return;
    WorkerName->setText(x.Firm);
    // The text yields one company name, which goes into both the short and the full field.
    FullName->setText(x.Firm);
    Phone->setText(x.Phone);
    Fax->setText(x.Fax);
    EMAIL->setText(x.EMail);
    INN->setText(x.INN);
    KPP->setText(x.KPP);
    OGRN->setText(x.OGRN);
    OKATO->setText(x.OKATO);
    OKPO->setText(x.OKPO);
    DirMark->setText(x.Boss);
    Address->setText(x.Address);
    FaktAddress->setText(x.FaktAddress);
    PostAddress->setText(x.PostAddress);
    BankAccount->setText(x.BankAccount);
    BankName->setText(x.Bank);
    CorAccount->setText(x.CorAccount);
    BIK->setText(x.BIK);
}

// One table of links for all cards, created on first use. An entry that is not set means the
// window is not available, and the code here and in the list hides the matching button or does
// nothing.
TWorkerEditForm::Links& TWorkerEditForm::CardLinks()
{
    static Links links;
    return links;
}

void TWorkerEditForm::ATIBtnClick()
{
    if (CardLinks().AtiCard && ctx().env().Ati)
        CardLinks().AtiCard(*this, INN->text());
}

// Reached from its button and from saveCard, when a save is refused for missing payment terms. The
// right is therefore checked here and not left to the button's visibility.
void TWorkerEditForm::TermsBtnClick()
{
    if (!CardLinks().Terms || !ctx().rights().ACCESS_EDITOR_TTT)
        return;
    ctx().CheckConnection();
    if (!QuickSaveWorker())
        return;
    TermsBtn->setEnabled(false);
    // Switches the button back on however the method ends, even by an exception, so it is off just
    // while the other window is being opened.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{TermsBtn};
    CardLinks().Terms(*this);
}

// The performer's contracts, the card stored first (without closing), so
// that a contract is filled from the requisites the card shows.
void TWorkerEditForm::ContractClick()
{
    // A new card has no contracts to show and is not quick-saved for them.
    if (!CardLinks().Contracts || ID == 0)
        return;
    ctx().CheckConnection();
    // A card for reading has nothing to store.
    if (OKBtn->isVisible() && m_saveAllowed && !saveCard(false))
        return;
    // A card that may be saved arrives here only after a successful save. A card for reading
    // arrives without one and still shows its contracts.
    ContractBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{ContractBtn};
    CardLinks().Contracts(*this);
}

void TWorkerEditForm::DocumentBtnClick()
{
    ctx().CheckConnection();
    // Must come before Open, which is given the ID that this call may just have created.
    if (!QuickSaveWorker())
        return;
    DocumentBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{DocumentBtn};
    TContragentDocForm::Open(*host(), int(FileOwner::Worker), ID, WorkerName->text(), QStringLiteral("WorkerDocForm"));
}

void TWorkerEditForm::RelationBtnClick()
{
    ctx().CheckConnection();
    if (!QuickSaveWorker())
        return;
    RelationBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{RelationBtn};
    // The name is read after the quick save, which may have rewritten the field.
    TRelationHistoryForm::Open(*host(), int(RelationKind::Worker), ID, WorkerName->text(),
                               QStringLiteral("WorkerRelationHistoryForm"));
}

void TWorkerEditForm::GroupEditBtnClick()
{
    // The same two conditions decide in buildFields whether the link is shown.
    if (CardLinks().Categories && ctx().rights().ACCESS_EDITOR_CAT)
        CardLinks().Categories(*this);
}

// Unlike the documents and the terms, this does not store a new card first; without an ID the
// click has no effect.
void TWorkerEditForm::BanksBtnClick()
{
    if (ID == 0)
        return;
    ctx().CheckConnection();
    TBankManagerForm::Open(*host(), BankOwner::Worker, ID, WorkerName->text(), QStringLiteral("WorkerBankManagerForm"));
}

void TWorkerEditForm::CallBtnClick()
{
    // An empty address means the phone gave nothing to call, and the click passes without a
    // message.
    const QString url = PhoneCallUrl(Phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TWorkerEditForm::WhatsAppBtnClick()
{
    const QString url = WhatsAppUrl(Phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TWorkerEditForm::SendBtnClick()
{
    // Looked up again at the click; Open used the same lookup to decide whether the button shows.
    const CardMailer mail = FindCardMailer(host());
    if (!mail)
        return;
    // The program's composer: the performer's address first, then those of
    // its contact persons.
    CardMail m;
    m.sendMode = 2;
    m.workerId = ID;
    m.label = FullName->text();
    // A box with nothing but spaces adds no recipient.
    if (!EMAIL->text().trimmed().isEmpty())
        m.recipients.append({FullName->text(), EMAIL->text().trimmed()});
    // Contact persons are found by the performer's ID, so a new card has none to add.
    if (ID != 0)
        m.recipients += ContactMails(ctx(), ID);
    mail(m);
}

void TWorkerEditForm::EnterAddress(int which)
{
    static const QString captions[] = {QStringLiteral("Юридический адрес: "), QStringLiteral("Фактический адрес: "),
                                       QStringLiteral("Почтовый адрес: ")};
    QLineEdit* const fields[] = {Address, FaktAddress, PostAddress};
    // Keeps the index within both arrays: 5 would be treated as 2, the postal address. The number
    // passed on is 6, 7 or 8, one for each address.
    const int i = qBound(0, which, 2);
    const QString name = ID != 0 ? WorkerName->text() : QStringLiteral("Новый исполнитель");
    TKladrForm::Open(*host(), 6 + i, captions[i] + name, fields[i], QStringLiteral("WorkerKladrForm"));
}

// Shows the copy button of the phone row while Phone or Fax has the focus, and both address
// buttons while one of the three addresses has it.
void TWorkerEditForm::showCopyButtons()
{
    const QWidget* f = focusWidget();
    CopyPhoneBtn->setVisible(f == Phone || f == Fax);
    const bool address = f == Address || f == FaktAddress || f == PostAddress;
    CopyFaktBtn->setVisible(address);
    CopyPostBtn->setVisible(address);
}

void TWorkerEditForm::FormActivate()
{
    // A vehicle or contact person card stored for this performer; a category
    // made in the category window.
    ParamExchangeStore& x = ctx().exchange();
    // The same pair, Ref() and 2, was given to the contact person's card when it was opened. Any
    // text under it means the list has to be read again.
    if (!x.Take(Ref(), 2).isEmpty()) {
        LoadData();
        if (OKBtn->isVisible())
            OKBtn->setFocus();
    }
    const QString category = x.Take(Ref(), 41);
    if (!category.isEmpty()) {
        // The new category is not in the box yet, so the list must be reloaded before the name can
        // be found in it.
        LoadWorkerGroupList();
        WorkerGroup->setCurrentIndex(WorkerGroup->findText(category));
        if (OKBtn->isVisible())
            OKBtn->setFocus();
    }
}

// Clears what was left for this window under 2, so that no answer waits for a card that is gone.
void TWorkerEditForm::FormClose()
{
    ctx().exchange().Clear(Ref(), 2);
}

void TWorkerEditForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("ispolniteli.html"));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus. This comes before the save below, so Enter
        // on "Отмена" cancels.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        // Enter saves from the other fields. In the notes it belongs to the text and goes to the
        // base class.
        if (focusWidget() != WorkerInfo) {
            ui::RunGuarded([this] { OKBtnClick(); });
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

// Handles keys, double clicks and focus changes of the watched fields and of the grid. Returning
// true ends an event here; everything else goes on to the base class, so the fields keep their
// normal behaviour.
bool TWorkerEditForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keys such as the arrows carry no single character in text() and pass through.
        if (watched == WorkerName && k->text().size() == 1 && RefusedNameCharacter(k->text()[0]))
            return true;
        if (watched == Grid && (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Delete)) {
            // Both methods check for themselves the right and whether a row is chosen, so the keys
            // can do no more than the buttons.
            ui::RunGuarded([this, k] { k->key() == Qt::Key_F2 ? EditBtnClick() : DelBtnClick(); });
            return true;
        }
        if (k->matches(QKeySequence::Paste)) {
            // A pasted text of several lines goes in as one line.
            if (auto* e = qobject_cast<QLineEdit*>(watched);
                e && (e == Phone || e == Fax || e == WorkerDirector || e == Address || e == FaktAddress || e == PostAddress)) {
                // insert puts the text at the cursor in place of a selection, as a normal paste
                // would; returning true then stops the field from pasting it a second time.
                e->insert(JoinLines(QGuiApplication::clipboard()->text()));
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == FullName) {
            // The shortened name replaces the text, and true keeps the double click from selecting
            // a word in it.
            FullName->setText(GetCutBack(FullName->text()));
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Delayed until the event loop runs again, because focusWidget() is reliable only once the
        // change of focus is complete. Moving between two fields raises two such calls; both see
        // the final state, so their order does not matter.
        QTimer::singleShot(0, this, ui::Guard([this] { showCopyButtons(); }));
        break;
    case QEvent::FocusOut:
        if (watched == Phone || watched == Fax) {
            // Safe to cast, as both fields the condition lets through are line edits. The text is
            // replaced by the form GetPhoneNumber returns for it.
            auto* e = static_cast<QLineEdit*>(watched);
            ui::RunGuarded([this, e] { e->setText(ctx().extractData().GetPhoneNumber(e->text())); });
        } else if (watched == INN && !INN->text().trimmed().isEmpty()) {
            ui::RunGuarded([this] {
                // Passing the card's own ID along tells the store which performer is asking. The
                // message is a notice: the number stays in the field and the focus moves on.
                if (m_store.InnTaken(INN->text(), ID))
                    ShowInformation(QStringLiteral("Ошибка создания"),
                                    QStringLiteral("Исполнитель с данным ИНН <b>уже существует</b> в системе."));
            });
        }
        QTimer::singleShot(0, this, ui::Guard([this] { showCopyButtons(); }));
        break;
    default:
        break;
    }
    return TChildForm::eventFilter(watched, event);
}

}  // namespace kv
