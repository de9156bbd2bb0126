/*
 * Runs two windows: one edits a cargo posting and sends it to the freight exchange, the other
 * picks a dictionary name for one of its fields. A posting enters through Fill and is read back
 * from the widgets by Posting when the user sends it; it is then checked, turned into an offer
 * with the dictionary and passed to the exchange client of the window host. A dictionary kind
 * number ties the windows together: it chooses the link, the field, the picker's caption and the
 * names listed. The picker writes the chosen name straight into the posting window, so it keeps a
 * guarded pointer to it.
 */
#include "freight/windows/AddGruzUnit.h"

#include "freight/AtiDictionary.h"
#include "freight/AtiExchange.h"
#include "freight/windows/AtiUnit.h"
#include "shell/AppContext.h"
#include "shell/Opener.h"
#include "shell/UserMessages.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/FieldTint.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kFillErrorTitle = QStringLiteral("Ошибка заполнения");

}  // namespace

TAddGruzForm::TAddGruzForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int row = 0;
    auto period = new QHBoxLayout;
    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateFrom->setCalendarPopup(true);
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    DateTo->setCalendarPopup(true);
    period->addWidget(new QLabel(QStringLiteral("с"), this));
    period->addWidget(DateFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(DateTo);
    period->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Период актуальности груза:"), this), row, 0);
    g->addLayout(period, row++, 1, 1, 2);

    // The kind itself is the index, so eight slots cover kinds 1 to 7 and slot 0 stays null.
    ChangeLinks.resize(8);
    // Adds one grid row and moves the row counter on, so the order of the calls below is the order
    // on screen. Kind 0 means a plain field without a dictionary, which gets no link.
    auto field = [&](const QString& caption, const char* name, int length, int kind) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, length);
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(e, row, 1);
        if (kind > 0) {
            auto* link = new ui::TLinkLabel(QStringLiteral("Изменить"), this);
            link->setObjectName(QStringLiteral("Change%1").arg(kind));
            g->addWidget(link, row, 2);
            ChangeLinks[kind] = link;
            // The kind is captured by value because the link outlives this lambda call; a
            // reference would be dangling by the first click.
            connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, kind] { ChangeClick(kind); }));
        }
        ++row;
        return e;
    };
    using namespace freight;
    Load = field(QStringLiteral("Загрузка, город:"), "Load", kCityLength, kLoadCity);
    Unload = field(QStringLiteral("Выгрузка, город:"), "Unload", kCityLength, kUnloadCity);
    Gruz = field(QStringLiteral("Груз:"), "Gruz", kCargoLength, kCargo);
    GruzMass = field(QStringLiteral("Вес, т:"), "GruzMass", kMeasureLength, 0);
    GruzVol = field(QStringLiteral("Объем, куб. м:"), "GruzVol", kMeasureLength, 0);
    GruzComplect = field(QStringLiteral("Комплектация:"), "GruzComplect", kPackingLength, kPacking);
    GruzLoad = field(QStringLiteral("Тип загрузки:"), "GruzLoad", kKindLength, kLoadKind);
    GruzUnload = field(QStringLiteral("Тип выгрузки:"), "GruzUnload", kKindLength, kUnloadKind);
    CarType = field(QStringLiteral("Тип кузова:"), "CarType", kCarTypeLength, kCarType);
    WorkerSumm = new ui::TMoneyEdit(this, QStringLiteral("Сумма"));
    WorkerSumm->setObjectName(QStringLiteral("WorkerSumm"));
    WorkerSumm->setValue(Money());
    g->addWidget(new QLabel(QStringLiteral("Сумма:"), this), row, 0);
    g->addWidget(WorkerSumm, row++, 1);
    PayType = new QComboBox(this);
    PayType->setObjectName(QStringLiteral("PayType"));
    // The position in this list is the posting's payType: 0 is "наличными", 1 "с НДС", 2 "без
    // НДС". Fill and Posting pass the bare index, so reordering the items changes what a posting
    // means.
    PayType->addItems({QStringLiteral("наличными"), QStringLiteral("с НДС"), QStringLiteral("без НДС")});
    PayType->setCurrentIndex(0);
    g->addWidget(new QLabel(QStringLiteral("Расчет:"), this), row, 0);
    g->addWidget(PayType, row++, 1);
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    v->addStretch(1);

    auto* buttons = new QHBoxLayout;
    MyLoadsBtn = new QPushButton(QStringLiteral(" Ваши грузы на АТИ"), this);
    MyLoadsBtn->setObjectName(QStringLiteral("MyLoadsBtn"));
    OKBtn = new QPushButton(QStringLiteral("Разместить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(MyLoadsBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(MyLoadsBtn, &QPushButton::clicked, this, ui::Guard([this] { MyLoadsClick(); }));
    // The activated signal comes only from a choice made by the user, so Fill can set the index
    // without moving the focus.
    connect(PayType, &QComboBox::activated, this, ui::Guard([this] {
        // The zero timer moves the focus after the combo box has finished handling the choice.
        // With this window as its context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, ui::Guard([this] { OKBtn->setFocus(); }));
    }));
    // Must be the same name that TAtiBaseForm::Open gives the picker.
    DependentWindows = {QStringLiteral("AtiBaseForm")};
    // Needs every field to exist already, since it takes their pointers.
    applyColors();
    ui::SetDesignedSize(this, {470, 440});
}

// Tints the fields in groups, so that related ones share a colour. The option is read once, while
// the window is being built, so a window already open keeps its look when the option changes.
void TAddGruzForm::applyColors()
{
    if (!ctx().options().personal.ColorFields)
        return;
    const QList<QPair<QColor, QList<QWidget*>>> accents = {
        {QColor(255, 255, 230), {DateFrom, Load}},
        {QColor(255, 255, 191), {DateTo, Unload}},
        {QColor(242, 242, 242), {Gruz, GruzMass, GruzVol, GruzComplect, GruzLoad, GruzUnload}},
        {QColor(243, 238, 249), {CarType}},
        {QColor(240, 255, 240), {WorkerSumm, PayType}},
    };
    for (const auto& [color, widgets] : accents)
        for (QWidget* w : widgets)
            ui::TintField(w, color);
}

// Opens the window under the given base name, fills it in the prepare step and then puts the focus
// on the cancel button, not on the one that sends. The prepare step holds the posting by
// reference, so it has to run before this call returns.
TAddGruzForm* TAddGruzForm::Open(TChildWindowHost& host, const freight::CargoPosting& posting, const QString& baseName)
{
    return OpenChildWindow<TAddGruzForm>(host, {.name = baseName},
                                         {.prepare = [&](TAddGruzForm& w) {
                                              w.setWindowTitle(QStringLiteral("Размещение груза на АТИ"));
                                              w.Fill(posting);
                                          },
                                          .load = [](TAddGruzForm& w) { w.CancelBtn->setFocus(); }});
}

// Checks the connection before the order is read from the database, then builds the posting from
// the order, today's date by the program clock and the dictionary. From there it goes the same way
// as any other posting, through Open.
TAddGruzForm* TAddGruzForm::OpenForOrder(TChildWindowHost& host, qint64 orderId, const QString& baseName)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    freight::AtiDictionary dictionary(ctx.env().ProgramDir);
    const freight::CargoPosting p = freight::ReadOrderPosting(ctx.db(), orderId, ctx.clock().today(), dictionary);
    return Open(host, p, baseName);
}

// Links a dictionary kind to its field for both ChangeClick and the picker. ChangeClick uses the
// result without a null check, so every kind that gets a link in the constructor needs a case
// here. Mass and volume have no kind and cannot be reached this way.
QLineEdit* TAddGruzForm::FieldOf(int kind) const
{
    switch (kind) {
    case freight::kLoadCity: return Load;
    case freight::kUnloadCity: return Unload;
    case freight::kCargo: return Gruz;
    case freight::kPacking: return GruzComplect;
    case freight::kLoadKind: return GruzLoad;
    case freight::kUnloadKind: return GruzUnload;
    case freight::kCarType: return CarType;
    default: return nullptr;
    }
}

void TAddGruzForm::Fill(const freight::CargoPosting& p)
{
    DateFrom->setDate(p.dateFrom);
    DateTo->setDate(p.dateTo);
    Load->setText(p.load);
    Unload->setText(p.unload);
    Gruz->setText(p.cargo);
    GruzMass->setText(p.mass);
    GruzVol->setText(p.volume);
    GruzComplect->setText(p.packing);
    GruzLoad->setText(p.loadKind);
    GruzUnload->setText(p.unloadKind);
    CarType->setText(p.carType);
    WorkerSumm->setValue(p.sum);
    // Keeps the index inside the three items: -1 becomes 0 and 5 becomes 2. An index out of range
    // would leave the box with no choice, and Posting would then return -1.
    PayType->setCurrentIndex(std::clamp(p.payType, 0, 2));
    // Setting a text leaves the cursor at its end, so a long name would show only its tail; moving
    // the cursor back shows the beginning. The search goes through nested children too, so it also
    // reaches the editors inside the date fields.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setCursorPosition(0);
}

// The reverse of Fill. Texts are trimmed, so a field holding only spaces comes out empty for the
// checks that follow. Mass and volume stay text here; only the sum, the dates and the payment
// index are typed values.
freight::CargoPosting TAddGruzForm::Posting() const
{
    freight::CargoPosting p;
    p.dateFrom = DateFrom->date();
    p.dateTo = DateTo->date();
    p.load = Load->text().trimmed();
    p.unload = Unload->text().trimmed();
    p.cargo = Gruz->text().trimmed();
    p.mass = GruzMass->text().trimmed();
    p.volume = GruzVol->text().trimmed();
    p.packing = GruzComplect->text().trimmed();
    p.loadKind = GruzLoad->text().trimmed();
    p.unloadKind = GruzUnload->text().trimmed();
    p.carType = CarType->text().trimmed();
    p.sum = WorkerSumm->value();
    p.payType = PayType->currentIndex();
    return p;
}

// Builds a dictionary from the program folder for this one lookup and keeps nothing between calls.
QString TAddGruzForm::GetCity(const QString& s) const
{
    freight::AtiDictionary dictionary(ctx().env().ProgramDir);
    return dictionary.GetCity(s);
}

// Only shows the message; it neither throws nor closes the window, so the caller has to return by
// itself.
void TAddGruzForm::fail(const QString& message)
{
    ctx().messages().ShowInformation(kFillErrorTitle, message);
}

// Goes from the cheapest refusal to the final send: rights, sign-in, the posting's own rules, the
// dictionary, then the exchange. The first step that fails ends the method and leaves the fields
// as typed, so the user can correct them and press the button again. The method does not close the
// window after sending either.
void TAddGruzForm::OKBtnClick()
{
    if (!ctx().rights().ATI_GRUZ_ADD) {
        fail(QStringLiteral("Нет прав на <b>добавление груза на АТИ</b>."));
        return;
    }
    // When the token is not accepted, this call shows the sign-in dialog and still returns false,
    // so the user presses the button again after signing in.
    if (!host() || !EnsureAtiAuthorized(*host()))
        return;
    const freight::CargoPosting p = Posting();
    // An empty string means the posting passed; otherwise it is the text to show. Today's date
    // comes from the program clock, the same source OpenForOrder uses.
    if (const QString e = freight::CheckPosting(p, ctx().clock().today()); !e.isEmpty()) {
        fail(e);
        return;
    }
    // PrepareOffer reports trouble through this text, and the offer is used only while it stays
    // empty.
    QString error;
    freight::LoadOffer offer;
    {
        // The dictionary lives only for the conversion and is released before the request is sent.
        freight::AtiDictionary dictionary(ctx().env().ProgramDir);
        offer = freight::PrepareOffer(p, dictionary, &error);
    }
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    QByteArray body;
    AtiService(*host()).NewGruz(offer, &body);
    // A body handed back by NewGruz replaces the clipboard contents as text; an empty one leaves
    // the clipboard alone.
    if (!body.isEmpty())
        QApplication::clipboard()->setText(QString::fromUtf8(body));
}

void TAddGruzForm::ChangeClick(int kind)
{
    if (!host())
        return;
    if (TAtiBaseForm* picker = TAtiBaseForm::Open(*host(), this, kind)) {
        // Setting the text fires the picker's FindChange, so the search starts from what the field
        // already holds. It has to follow Open, which gives the picker its kind: a city such as
        // "Казань" loads a list, while other kinds move the selection to the first match.
        picker->Find->setText(FieldOf(kind)->text());
        picker->Find->setFocus();
    }
}

void TAddGruzForm::MyLoadsClick()
{
    const QString page = ctx().env().Settings.atiLoadsPage;
    // With no page in the settings the button does nothing.
    if (!page.isEmpty())
        ctx().opener().open(page);
}

void TAddGruzForm::keyPressEvent(QKeyEvent* e)
{
    // Escape takes the same path as the cancel button. Keys handled here are not passed to the
    // base class.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), kAtiHelpPage);
        return;
    }
    TChildForm::keyPressEvent(e);
}

// ---- The dictionary picker ---------------------------------------------------

TAtiBaseForm::TAtiBaseForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Найти"), this));
    Find = new QLineEdit(this);
    Find->setObjectName(QStringLiteral("Find"));
    ui::LimitToFormat(Find, 255);
    // Lets eventFilter see the keys and the loss of focus before the line edit does.
    Find->installEventFilter(this);
    search->addWidget(Find, 1);
    NextBtn = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    search->addWidget(NextBtn);
    v->addLayout(search);
    // Column 0 is hidden and holds blank items; the names are in column 1, which both the search
    // and the selection read.
    Route = new QTableWidget(0, 2, this);
    Route->setObjectName(QStringLiteral("Route"));
    Route->setColumnHidden(0, true);
    Route->horizontalHeader()->hide();
    Route->horizontalHeader()->setStretchLastSection(true);
    Route->verticalHeader()->hide();
    Route->verticalHeader()->setDefaultSectionSize(22);
    Route->setSelectionBehavior(QAbstractItemView::SelectRows);
    Route->setSelectionMode(QAbstractItemView::SingleSelection);
    Route->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(Route, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(Find, &QLineEdit::textChanged, this, ui::Guard([this] { FindChange(); }));
    connect(NextBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { FindNext(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    // The cells are not editable, so a double click is free to act as the select button.
    connect(Route, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {360, 420});
}

// Covers the same kinds as FieldOf; an unknown kind gives an empty title.
QString TAtiBaseForm::CaptionOf(int kind)
{
    switch (kind) {
    case freight::kLoadCity: return QStringLiteral("Выбор города загрузки");
    case freight::kUnloadCity: return QStringLiteral("Выбор города разгрузки");
    case freight::kCargo: return QStringLiteral("Выбор наименования груза");
    case freight::kPacking: return QStringLiteral("Выбор вида комплектации");
    case freight::kLoadKind: return QStringLiteral("Выбор типа загрузки");
    case freight::kUnloadKind: return QStringLiteral("Выбор типа выгрузки");
    case freight::kCarType: return QStringLiteral("Выбор типа кузова");
    default: return QString();
    }
}

// Sets the owner and the kind in the prepare step, because the load step already asks cityKind.
// The window name is fixed, unlike the base name of the posting window, which its caller chooses.
TAtiBaseForm* TAtiBaseForm::Open(TChildWindowHost& host, TAddGruzForm* owner, int kind)
{
    return OpenChildWindow<TAtiBaseForm>(host, {.name = QStringLiteral("AtiBaseForm")},
                                         {.prepare =
                                              [&](TAtiBaseForm& w) {
                                                  w.OwnerForm = owner;
                                                  w.RouteType = kind;
                                                  w.setWindowTitle(CaptionOf(kind));
                                              },
                                          .load =
                                              [](TAtiBaseForm& w) {
                                                  // City lists are not loaded on opening; they wait
                                                  // for FindChange to see enough letters.
                                                  if (!w.cityKind())
                                                      w.LoadData();
                                              }});
}

// Separates the two ways of searching: a city list is loaded anew for the typed text, while the
// other lists are loaded at opening and searched in place.
bool TAtiBaseForm::cityKind() const
{
    return RouteType == freight::kLoadCity || RouteType == freight::kUnloadCity;
}

// Replaces the whole list with the dictionary names for the current kind and search text.
void TAtiBaseForm::LoadData()
{
    QStringList names;
    {
        freight::AtiDictionary dictionary(ctx().env().ProgramDir);
        names = dictionary.Names(RouteType, Find->text());
    }
    // Dropping to zero rows first deletes the old items and the old selection, so nothing of the
    // previous list remains among the new rows.
    Route->setRowCount(0);
    Route->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        Route->setItem(i, 0, new QTableWidgetItem);
        Route->setItem(i, 1, new QTableWidgetItem(names[i]));
    }
    // Preselects the first name, so the select button works at once. An empty list has no current
    // row, and SelectBtnClick then does nothing.
    if (!names.isEmpty())
        Route->selectRow(0);
}

// Selects the first row, from the given one down, whose name contains the search text in any
// letter case. It does not wrap round, and without a match the selection stays where it was. With
// ten rows and the last one current, FindNext passes 10 and the loop ends at once.
void TAtiBaseForm::selectFrom(int row)
{
    const QString text = Find->text();
    // Every name contains an empty string, so without this check clearing the search would jump to
    // the starting row.
    if (text.isEmpty())
        return;
    for (int r = std::max(row, 0); r < Route->rowCount(); ++r) {
        const QTableWidgetItem* item = Route->item(r, 1);
        if (item && item->text().contains(text, Qt::CaseInsensitive)) {
            Route->selectRow(r);
            Route->scrollToItem(Route->item(r, 1));
            return;
        }
    }
}

void TAtiBaseForm::FindChange()
{
    if (cityKind()) {
        // Two letters leave the list alone, the third loads it: "Ка" does nothing, "Каз" asks the
        // dictionary. Deleting back to two letters keeps the last list on screen.
        if (Find->text().size() > 2)
            LoadData();
        return;
    }
    selectFrom(0);
}

// Starts one row below the current one, so repeated calls step through the matches; with no
// current row, -1 + 1 starts at the top. City lists are skipped, since they already hold the
// result of the search.
void TAtiBaseForm::FindNext()
{
    if (!cityKind())
        selectFrom(Route->currentRow() + 1);
}

void TAtiBaseForm::SelectBtnClick()
{
    const int row = Route->currentRow();
    // The current row is -1 when nothing is selected, for instance in an empty list.
    const QTableWidgetItem* item = row >= 0 ? Route->item(row, 1) : nullptr;
    if (!item || item->text().isEmpty())
        return;
    // The pointer becomes null when the posting window is destroyed; the picker then just closes.
    if (OwnerForm) {
        if (QLineEdit* field = OwnerForm->FieldOf(RouteType)) {
            field->setText(item->text());
            field->setCursorPosition(0);
        }
        // Returns the user to the send button, ready for the next step.
        OwnerForm->OKBtn->setFocus();
    }
    CloseWindow();
}

void TAtiBaseForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), kAtiHelpPage);
        return;
    }
    TChildForm::keyPressEvent(e);
}

bool TAtiBaseForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == Find) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl+Backspace empties the whole search; returning true keeps the line edit from
            // also deleting a word by itself.
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                Find->clear();
                return true;
            }
            // F3 does the same as the "далее" link without leaving the search field.
            if (k->key() == Qt::Key_F3) {
                FindNext();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving the search empties it (the list stays as found).
            const QSignalBlocker block(Find);
            Find->clear();
        }
    }
    // The focus event still goes on, so the line edit can finish its own handling of it.
    return TChildForm::eventFilter(o, e);
}

}  // namespace kv
