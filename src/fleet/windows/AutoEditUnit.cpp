/*
 * Fills the vehicle card from one stored record and writes the edited fields back over it. Open
 * loads the record before a window is made, LoadCard spreads it over the fields, and ApplyRules
 * then sets which commands show and whether the save button is enabled, which is also the card's
 * read-only flag. Store collects the fields and saves them; QuickSave runs it for a card that is
 * still new, so the commands behind it can pass a stored ID on. Windows opened from here answer
 * through exchange slots 3 and 5, read in FormActivate, while change notices reload the drivers,
 * the trailer and the types. m_createdHere is set by the first save of a new vehicle and goes
 * along with later permission checks.
 */
#include "fleet/windows/AutoEditUnit.h"

#include "fleet/windows/AutoCondUnit.h"
#include "fleet/windows/WialonDataUnit.h"
#include "fleet/windows/WialonSettingsUnit.h"
#include "shell/ExtractData.h"

#include "clients/windows/AutoTypeManagerUnit.h"
#include "fleet/Drivers.h"
#include "fleet/Trailers.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTrailerUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "performers/CounterpartyFiles.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kVehicleNewCaption = QStringLiteral("Новый транспорт");
const QString kVehicleEditCaption = QStringLiteral("Редактирование транспорта");

// The callers work with the index of the choice, so the order of the items carries meaning: Store
// saves the ownership as index + 1 and reads index 0 of Tach and Navi as true.
QComboBox* fittedList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Runs a command with its button disabled meanwhile.
template <class F>
void withDisabled(QWidget* button, F f)
{
    button->setEnabled(false);
    // The destructor enables the button again even when f leaves by an exception. The button has
    // to outlive f, and it ends up enabled whatever its state was before.
    struct Enable {
        QWidget* b;
        ~Enable() { b->setEnabled(true); }
    } enable{button};
    f();
}

}  // namespace

// The members used by the connections and the date loop further down are set by buildDescription,
// buildPermits and buildDrivers, so those three calls have to come before them.
TAutoEditForm::TAutoEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(kVehicleNewCaption);
    auto* col = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    AutoName = LineField(this, "AutoName", QStringLiteral("Авто"), "Марка");
    AutoNumber = LineField(this, "AutoNumber", QStringLiteral("Авто"), "Номер");
    RefuseNameCharacters(AutoName);
    RefuseNameCharacters(AutoNumber);
    TrailerLabel = new QLabel(this);
    TrailerLabel->setObjectName(QStringLiteral("TrailerLabel"));
    // The label shows stored trailer text. Plain format prints any tags in it as they are, where
    // the default format could render them as markup.
    TrailerLabel->setTextFormat(Qt::PlainText);
    QFont bold = TrailerLabel->font();
    bold.setBold(true);
    TrailerLabel->setFont(bold);
    TrailerBtn = new ui::TLinkLabel(QStringLiteral("Прицеп"), this);
    TrailerBtn->setObjectName(QStringLiteral("TrailerBtn"));
    AutoType = new QComboBox(this);
    AutoType->setObjectName(QStringLiteral("AutoType"));
    TypeEditBtn = new ui::TLinkLabel(QStringLiteral("Изменить"), this);
    TypeEditBtn->setObjectName(QStringLiteral("TypeEditBtn"));
    TypeEditBtn->setToolTip(QStringLiteral("Редактировать Типы транспорта"));
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(AutoNumber, 1);
    numberRow->addWidget(TrailerLabel);
    numberRow->addWidget(TrailerBtn);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(AutoType, 1);
    typeRow->addWidget(TypeEditBtn);
    TrackerBtn = new ui::TLinkLabel(QStringLiteral("Трекер"), this);
    TrackerBtn->setObjectName(QStringLiteral("TrackerBtn"));
    auto* makeRow = new QHBoxLayout;
    makeRow->addWidget(AutoName, 1);
    makeRow->addWidget(TrackerBtn);
    top->addRow(StarredLabel(QStringLiteral("Марка а/м:"), this), makeRow);
    top->addRow(StarredLabel(QStringLiteral("Номер а/м:"), this), numberRow);
    top->addRow(StarredLabel(QStringLiteral("Тип транспорта:"), this), typeRow);
    col->addLayout(top);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(buildDescription(), QStringLiteral("Описание"));
    Pages->addTab(buildPermits(), QStringLiteral("Допуски"));
    col->addWidget(Pages);
    DriversPanel = buildDrivers();
    col->addWidget(DriversPanel, 1);

    auto* bottom = new QHBoxLayout;
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));
    // An auto-default button in a dialog can be pressed by Enter; this keeps Enter in a field from
    // opening the documents window.
    DocumentBtn->setAutoDefault(false);
    bottom->addWidget(DocumentBtn);
    TagBtn = new QPushButton(QStringLiteral("Метки"), this);
    TagBtn->setObjectName(QStringLiteral("TagBtn"));
    TagBtn->setAutoDefault(false);
    bottom->addWidget(TagBtn);
    bottom->addLayout(ButtonRow(), 1);
    col->addLayout(bottom);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    TrailerMenu = new QMenu(this);
    NewTrailerAction = TrailerMenu->addAction(QStringLiteral("Создать"));
    SelectTrailerAction = TrailerMenu->addAction(QStringLiteral("Выбрать прицеп"));
    TrailerCardAction = TrailerMenu->addAction(QStringLiteral("Карточка прицепа"));
    NoTrailerAction = TrailerMenu->addAction(QStringLiteral("Отменить"));
    TrackerMenu = new QMenu(this);
    CurrentTrackerPlaceAction = TrackerMenu->addAction(QStringLiteral("Текущее местоположение"));
    ShowTrackerRouteAction = TrackerMenu->addAction(QStringLiteral("Показать маршрут"));
    ShowTrackerMileageAction = TrackerMenu->addAction(QStringLiteral("Километраж"));
    TrackerSettingsAction = TrackerMenu->addAction(QStringLiteral("Настройки Wialon"));

    // The suggestions are looked up by the text of the make field. While the list is open,
    // keyPressEvent gives Escape to it before the base card sees the key.
    FindPanel = new TMakeSuggestions(
        AutoName, [this](const QString& text) { return m_store.MakeSuggestions(text, false); }, this);
    for (TTickedDate* d : {DiagCardDate, DOPOGCardDate, San})
        d->today = [&ctx] { return ctx.clock().today(); };

    connect(TrailerBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { TrailerMenu->popup(QCursor::pos()); }));
    connect(NewTrailerAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::NewTrailer));
    connect(SelectTrailerAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::SelectTrailer));
    connect(TrailerCardAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::TrailerCard));
    connect(NoTrailerAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::NoTrailer));
    connect(TrackerBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { TrackerMenu->popup(QCursor::pos()); }));
    connect(CurrentTrackerPlaceAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::CurrentTrackerPlace));
    // The route and the mileage share one handler, which opens the same view with the same
    // arguments for both.
    connect(ShowTrackerRouteAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::ShowTrackerView));
    connect(ShowTrackerMileageAction, &QAction::triggered, this, ui::Guard(this, &TAutoEditForm::ShowTrackerView));
    connect(TrackerSettingsAction, &QAction::triggered, this, ui::Guard([this] {
        // The settings don't belong to one vehicle, so a new card is not stored first, unlike with
        // the other three tracker commands.
        if (host())
            TWialonSettingsForm::Open(*host());
    }));
    connect(TypeEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TAutoEditForm::TypeEditBtnClick));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::DocumentBtnClick));
    connect(TagBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::TagBtnClick));
    connect(AddBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::EditBtnClick));
    connect(DelBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::DelBtnClick));
    connect(JoinBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoEditForm::JoinBtnClick));
    // The handler works on the current row of the grid and not on the clicked cell passed by the
    // signal. It also checks the edit right itself, since a double click works without the button.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard(this, &TAutoEditForm::EditBtnClick));
    // A choice in a list sends the focus on to the save button.
    for (QComboBox* c : {AutoType, Ownership, Tach, Navi})
        connect(c, &QComboBox::activated, this, ui::Guard([this] {
            // The short delay lets the list finish its own handling of the choice before the focus
            // moves. activated is sent for a choice by the user and not for setCurrentIndex, so
            // filling the card leaves the focus alone. A card for reading has the save button
            // disabled and keeps the focus where it is.
            QTimer::singleShot(1, this, ui::Guard([this] {
                if (OKBtn->isEnabled())
                    OKBtn->setFocus();
            }));
        }));
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // A new card has no stored links to reload. It skips the type notices too; its type list
        // is refreshed in FormActivate when the type manager hands a type back.
        if (ID == 0)
            return;
        // The rows change both when a driver is edited and when a link to a vehicle is made or
        // dropped, so two tables lead to the same reload.
        if (c.table == u"Водители" || c.table == u"Привязки")
            ui::RunGuarded([this] { LoadDrivers(); });
        else if (c.table == u"Прицепы")
            ui::RunGuarded([this] { LoadTrailer(); });
        else if (c.table == u"ТС")
            ui::RunGuarded([this] { LoadTypes(); });
    });
    // These names have to agree with the ones the commands below pass when they open their
    // windows, such as DriverEditForm in AddBtnClick or TransportDocForm in DocumentBtnClick. A
    // window renamed there needs the same change here.
    DependentWindows = {QStringLiteral("DriverEditForm"), QStringLiteral("TransportDocForm"),
                        QStringLiteral("JoinDriverForm"), QStringLiteral("AutoTrailerEditForm"),
                        QStringLiteral("AutoSelectTrailerForm"), QStringLiteral("AutoWialonDataForm"),
                        QStringLiteral("AutoCondForm")};
    HelpPage = QStringLiteral("transport.html");
    ui::SetDesignedSize(this, {459, 680});
    ui::KeepFrameAround(this);
}

QWidget* TAutoEditForm::buildDescription()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    Ownership = fittedList(page, "Ownership", OwnershipNames());
    // Adding items to an empty list selects the first of them, so this clears the choice. Index -1
    // is the "not chosen" state, which Store saves as 0.
    Ownership->setCurrentIndex(-1);
    STS = LineField(page, "STS", QStringLiteral("Авто"), "STS");
    MadeYear = LineField(page, "MadeYear", QStringLiteral("Авто"), "MadeYear");
    MeasureInput(MadeYear, true);
    District = LineField(page, "District", QStringLiteral("Авто"), "Стоянка");
    form->addRow(QStringLiteral("Тип владения:"), Ownership);
    form->addRow(QStringLiteral("СТС:"), STS);
    form->addRow(QStringLiteral("Год выпуска:"), MadeYear);
    form->addRow(QStringLiteral("Стоянка:"), District);
    Sizes = MeasureFields::build(page, form);
    return page;
}

QWidget* TAutoEditForm::buildPermits()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    DiagCard = LineField(page, "DiagCard", QStringLiteral("Авто"), "DiagCard");
    // The three ticked dates are made without a source for today's date; the constructor gives
    // them one after both pages are built.
    DiagCardDate = new TTickedDate(QStringLiteral("Срок действия:"), "DiagCardDate", "DiagDate", page);
    DOPOG = LineField(page, "DOPOG", QStringLiteral("Авто"), "DOPOG");
    DOPOGCardDate = new TTickedDate(QStringLiteral("Срок действия:"), "DOPOGCardDate", "DOPOGDate", page);
    Description = LineField(page, "Description", QStringLiteral("Авто"), "Описание");
    San = new TTickedDate(QStringLiteral("Срок действия:"), "San", "SanDate", page);
    const QStringList fitted = {QStringLiteral("установлен"), QStringLiteral("нет")};
    Tach = fittedList(page, "Tach", fitted);
    Navi = fittedList(page, "Navi", fitted);
    // Index 1 is "нет", so both devices start as not fitted. LoadCard and Store use the same
    // mapping: true is index 0, false is index 1.
    Tach->setCurrentIndex(1);
    Navi->setCurrentIndex(1);
    form->addRow(QStringLiteral("Диагностическая карта:"), DiagCard);
    form->addRow(QString(), DiagCardDate);
    form->addRow(QStringLiteral("ДОПОГ:"), DOPOG);
    form->addRow(QString(), DOPOGCardDate);
    form->addRow(QStringLiteral("Санитарная обработка:"), Description);
    form->addRow(QString(), San);
    form->addRow(QStringLiteral("Тахограф:"), Tach);
    form->addRow(QStringLiteral("ГЛОНАСС/GPS:"), Navi);
    return page;
}

QWidget* TAutoEditForm::buildDrivers()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("DriversPanel"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new QLabel(QStringLiteral("Водители:"), panel));
    auto* row = new QHBoxLayout;
    Grid = new QTableWidget(0, 2, panel);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The hidden column holds the driver's key as text. CurrentDriverId and JoinBtnClick read it
    // from there, so the column has to stay the first one.
    Grid->setColumnHidden(0, true);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place, which leaves F2 and the double click free to open the
    // driver's card.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setShowGrid(false);
    Grid->setWordWrap(false);
    // The visible column holds HTML, drawn by this delegate. Text put into it has to be escaped,
    // as LoadDrivers does with names and phones.
    Grid->setItemDelegateForColumn(1, new ui::THtmlDelegate(Grid));
    row->addWidget(Grid, 1);
    auto* commands = new QVBoxLayout;
    // The buttons stand in the column in the order of the calls below.
    auto button = [panel, commands](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        commands->addWidget(b);
        return b;
    };
    AddBtn = button(QStringLiteral("Добавить"), "AddBtn");
    JoinBtn = button(QStringLiteral("Привязать"), "JoinBtn");
    EditBtn = button(QStringLiteral("Изменить"), "EditBtn");
    DelBtn = button(QStringLiteral("Удалить"), "DelBtn");
    commands->addStretch(1);
    row->addLayout(commands);
    col->addLayout(row, 1);
    return panel;
}

TAutoEditForm* TAutoEditForm::Open(TChildWindowHost& host, const OpenRequest& r)
{
    Vehicle v;
    // This matters for a new vehicle; for a stored one the whole record is replaced by the loaded
    // one, its own WorkerID included.
    v.WorkerID = r.workerId;
    if (r.id != 0) {
        // The record is loaded before any window is opened, so a vehicle that is gone leaves no
        // empty card behind.
        std::optional<Vehicle> stored = VehicleStore(host.app()).Load(r.id);
        if (!stored)
            return nullptr;
        v = *stored;
    }
    const bool isNew = r.id == 0;
    // prepare borrows r and v by reference and so has to run before Open returns. load keeps its
    // own copy of isNew and doesn't depend on that.
    return OpenChildWindow<TAutoEditForm>(
        host, {.name = r.baseName, .buttonCaption = r.buttonCaption},
        {.prepare =
             [&](TAutoEditForm& w) {
                 w.Wnd = r.wnd;
                 w.Prm = r.prm;
                 w.WRK_ID = r.workerId;
                 w.setWindowTitle(isNew ? kVehicleNewCaption : kVehicleEditCaption);
                 // The block is hidden before LoadCard, because LoadDrivers skips its query when
                 // it finds the panel hidden.
                 if (!r.drivers)
                     w.NoDrivers();
                 w.LoadCard(v);
                 // This needs the ID set by LoadCard, and it sets the state of the save button
                 // that ReadOnly reads in the load step below.
                 w.ApplyRules();
             },
         .load =
             [isNew](TAutoEditForm& w) {
                 // A disabled button can't take the focus, so a card for reading starts in the
                 // make field, as a new one does.
                 if (isNew || w.ReadOnly())
                     w.AutoName->setFocus();
                 else
                     w.OKBtn->setFocus();
             }});
}

void TAutoEditForm::LoadCard(const Vehicle& v)
{
    // The whole record is kept, since Store starts from it: values that have no field on the card
    // pass through a save unchanged.
    m_record = v;
    ID = v.ID;
    // Mode 0 is a card not yet stored and mode 1 a stored one; QuickSave decides by it.
    SetMode(v.ID != 0 ? 1 : 0);
    AutoName->setText(v.Make);
    AutoNumber->setText(v.Number);
    LoadTypes();
    // The list is filled first so that the type can be found in it. A type that is not listed
    // gives -1, and the box shows no choice.
    AutoType->setCurrentIndex(AutoType->findText(v.Type));
    // The stored numbers start at 1 and the list at 0: a stored 1 selects index 0, a stored 0
    // gives -1, no choice.
    Ownership->setCurrentIndex(v.Ownership - 1);
    STS->setText(v.STS);
    MadeYear->setText(v.MadeYear);
    District->setText(v.District);
    Sizes.S1->setText(v.Length);
    Sizes.S2->setText(v.Width);
    Sizes.S3->setText(v.Height);
    Sizes.CalcVolume();
    Sizes.GP->setText(v.Capacity);
    Sizes.KE->setText(v.Pallets);
    DiagCard->setText(v.DiagCard);
    DiagCardDate->setValue(v.DiagDate);
    DOPOG->setText(v.DOPOG);
    DOPOGCardDate->setValue(v.DOPOGDate);
    Description->setText(v.Description);
    San->setValue(v.San);
    Tach->setCurrentIndex(v.Tach ? 0 : 1);
    Navi->setCurrentIndex(v.Navi ? 0 : 1);
    // The trailer and the drivers are not taken from v but read from their stores by ID, which is
    // why ID is set at the top.
    LoadTrailer();
    LoadDrivers();
}

void TAutoEditForm::LoadTypes()
{
    // The choice has to be read before clear, which drops it. addItems then selects the first
    // entry, so the last line is needed even when nothing was chosen: findText gives -1 for a
    // missing type and the box is empty again.
    const QString chosen = AutoType->currentText();
    AutoType->clear();
    AutoType->addItems(m_store.Types());
    AutoType->setCurrentIndex(AutoType->findText(chosen));
}

void TAutoEditForm::LoadTrailer()
{
    const std::optional<AttachedTrailer> t = TrailerStore(ctx()).Attached(ID);
    // The key and the label change together: 0 and an empty text mean no trailer, and TrailerCard
    // and NoTrailer rely on that.
    m_trailerId = t ? t->ID : 0;
    TrailerLabel->setText(t ? t->label : QString());
}

void TAutoEditForm::LoadDrivers()
{
    // isHidden is true after an explicit hide, as in NoDrivers, and not merely because the window
    // isn't on screen yet. A test of isVisible would skip the first load, which happens before the
    // card is shown.
    if (DriversPanel->isHidden())
        return;
    // The chosen driver is remembered by key and not by row, because the reload may change the
    // order or the number of rows. It has to be read before the grid is emptied.
    const int keep = CurrentDriverId();
    const bool hidden = ctx().session().HideContacts;
    const QList<DriverRow> rows = DriverStore(ctx()).VehicleDrivers(ID);
    // Going through zero rows deletes the old items and the old current cell, so nothing of the
    // previous list stays in the new rows.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(QString::number(rows[i].ID)));
        // The cell is drawn as HTML, so a name such as A<B has to become A&lt;B to show as typed.
        QString text = QStringLiteral("<b>") + rows[i].Name.toHtmlEscaped() + QStringLiteral("</b>");
        // With contacts hidden for the session the phones don't enter the cell at all, so nothing
        // that reads its text can show them.
        if (!hidden)
            text += QStringLiteral(" — ") + rows[i].Phones.toHtmlEscaped();
        Grid->setItem(i, 1, new QTableWidgetItem(text));
        // If the driver chosen before is no longer listed, this selects no row.
        if (rows[i].ID == keep)
            Grid->setCurrentCell(i, 1);
    }
}

void TAutoEditForm::NoDrivers()
{
    DriversPanel->hide();
    // The card gets 150 less in height than with the drivers block: 530 in place of 680.
    ui::SetDesignedSize(this, {459, 530});
}

bool TAutoEditForm::ReadOnly() const
{
    // The enabled state of the save button is the one record of this, so the answer holds once
    // ApplyRules has run. Code that disables the button for another reason would turn the card
    // into one for reading.
    return !OKBtn->isEnabled();
}

bool TAutoEditForm::LinksEditable() const
{
    return m_store.MayChangeLinks(m_createdHere);
}

void TAutoEditForm::ApplyRules()
{
    const bool editable = m_store.Editable(ID, m_createdHere);
    // Hiding is for the user; the disabled state is what ReadOnly, Store and the focus code test.
    OKBtn->setVisible(editable);
    OKBtn->setEnabled(editable);
    const Rights& r = ctx().rights();
    // A vehicle without a key can't yet count as created by this card, so the right alone decides.
    // After the first save QuickSave calls ApplyRules again and LinksEditable takes over with
    // m_createdHere set.
    const bool links = ID == 0 ? r.ACCESS_EDITOR_TRP : LinksEditable();
    // The command handlers test this visibility again before they act, because F2, Delete and a
    // double click reach them without the button. Visibility is therefore the permission itself
    // and not just a matter of looks.
    AddBtn->setVisible(r.ACCESS_EDITOR_DRV);
    EditBtn->setVisible(r.ACCESS_EDITOR_DRV);
    DelBtn->setVisible(r.ACCESS_EDITOR_DRV_DEL);
    JoinBtn->setVisible(links);
    // A card for reading lets go of nothing and attaches nothing.
    NewTrailerAction->setVisible(links && r.ACCESS_EDITOR_TLR);
    // The trailer card action is left out of these rules, so an attached trailer can be opened
    // from a card for reading too.
    SelectTrailerAction->setVisible(links);
    NoTrailerAction->setVisible(links);
    TypeEditBtn->setVisible(r.ACCESS_EDITOR_TTT);
}

QString TAutoEditForm::vehicleText() const
{
    return AutoName->text() + u' ' + AutoNumber->text();
}

int TAutoEditForm::CurrentDriverId() const
{
    const int row = Grid->currentRow();
    // 0 stands for "no driver chosen", and the callers stop on it. An empty grid gives row -1 and
    // ends here.
    if (row < 0 || row >= Grid->rowCount() || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->text().toInt();
}

// ---- Storing -------------------------------------------------------------------------------

Refusal TAutoEditForm::Store()
{
    if (ReadOnly())
        return catalogue::AccessDenied();
    // The loaded record is the base, and the fields are laid over it. The key comes from ID, which
    // is 0 until the first save succeeds.
    Vehicle v = m_record;
    v.ID = ID;
    // Only a new vehicle takes the performer given by the opener; a stored one keeps the WorkerID
    // it was loaded with.
    if (v.ID == 0)
        v.WorkerID = WRK_ID;
    v.Make = AutoName->text();
    v.Number = AutoNumber->text();
    v.Type = AutoType->currentIndex() >= 0 ? AutoType->currentText() : QString();
    // The reverse of LoadCard: index 0 is saved as 1, and no choice, -1, as 0.
    v.Ownership = Ownership->currentIndex() + 1;
    v.STS = STS->text();
    v.MadeYear = MadeYear->text();
    v.District = District->text();
    v.Length = Sizes.S1->text();
    v.Width = Sizes.S2->text();
    v.Height = Sizes.S3->text();
    v.Capacity = Sizes.GP->text();
    v.Pallets = Sizes.KE->text();
    v.DiagCard = DiagCard->text();
    v.DiagDate = DiagCardDate->value();
    v.DOPOG = DOPOG->text();
    v.DOPOGDate = DOPOGCardDate->value();
    v.Description = Description->text();
    v.San = San->value();
    v.Tach = Tach->currentIndex() == 0;
    v.Navi = Navi->currentIndex() == 0;
    // This is settled before Save, because the key is read back from v afterwards.
    const bool isNew = v.ID == 0;
    const Refusal r = m_store.Save(v, m_createdHere);
    // The make and number go back into the fields before the refusal is looked at, so the user
    // sees them as v holds them after Save in either case.
    AutoName->setText(v.Make);
    AutoNumber->setText(v.Number);
    if (r)
        return r;
    // Reached after a successful save. A refusal leaves the record, ID and mode as they were, so a
    // new card stays new and can be tried again.
    m_record = v;
    ID = v.ID;
    // The flag stays set for the life of the card, so later saves and link commands still count
    // the vehicle as made here.
    if (isNew)
        m_createdHere = true;
    SetMode(1);
    setWindowTitle(kVehicleEditCaption);
    HandOver(2, QStringLiteral("update"));
    HandOver(22, v.text());
    HandOver(23, v.text());
    // Waiting events are handled here, before Store returns. The record, ID and mode are set above
    // so that handlers run by this call find a stored card.
    QCoreApplication::processEvents();
    return {};
}

bool TAutoEditForm::QuickSave()
{
    // A card already stored passes at once, and edits in its fields stay unsaved; the commands
    // need the key and not the latest text.
    if (Mode() != 0)
        return true;
    ctx().CheckConnection();
    if (Refused(Store()))
        return false;
    // The save has changed ID and m_createdHere, and the visible commands depend on both.
    ApplyRules();
    return true;
}

// ---- Tracker ----------------------------------------------------------------------------------

void TAutoEditForm::CurrentTrackerPlace()
{
    if (!QuickSave())
        return;
    ctx().extractData().GetCurrentTrackerPlace(ID);
}

void TAutoEditForm::ShowTrackerView()
{
    if (!QuickSave())
        return;
    // The title is built from trimmed parts: a make "X " and a number " 12" give "X [12]".
    TWialonDataForm::Open(*host(), ID, AutoName->text().trimmed() + QStringLiteral(" [") + AutoNumber->text().trimmed() + u']');
}

// ---- Drivers ----------------------------------------------------------------------------------

void TAutoEditForm::AddBtnClick()
{
    // The right is tested before QuickSave, so a command that is not allowed doesn't store the
    // vehicle. isVisibleTo ignores whether the card itself is on screen but counts hidden parents
    // in between, so a hidden drivers block stops the command too.
    if (!AddBtn->isVisibleTo(this) || !QuickSave())
        return;
    withDisabled(AddBtn, [this] {
        TDriverEditForm::OpenRequest r;
        r.baseName = QStringLiteral("DriverEditForm");
        r.wnd = Ref();
        // 3 is the exchange slot in which FormActivate looks for the driver card's answer. The
        // number has to be the same here, in EditBtnClick, in FormActivate and in FormClose.
        r.prm = 3;
        r.autoId = ID;
        r.buttonCaption = QStringLiteral("Новый водитель (") + vehicleText() + u')';
        if (TDriverEditForm* card = TDriverEditForm::Open(*host(), r))
            card->DriverName->setFocus();
    });
}

void TAutoEditForm::EditBtnClick()
{
    // A listed driver has a key of his own, so the vehicle is not stored first here.
    const int id = CurrentDriverId();
    if (id == 0 || !EditBtn->isVisibleTo(this))
        return;
    ctx().CheckConnection();
    TDriverEditForm::OpenRequest r;
    r.id = id;
    r.baseName = QStringLiteral("DriverEditForm");
    r.wnd = Ref();
    r.prm = 3;
    // The cell holds HTML and the window caption needs plain text. A nonzero id means the current
    // row is valid, and LoadDrivers fills both of its cells.
    r.buttonCaption = QStringLiteral("Редактирование водителя: ") + ui::PlainCellText(Grid->item(Grid->currentRow(), 1)->text());
    TDriverEditForm::Open(*host(), r);
}

void TAutoEditForm::DelBtnClick()
{
    // The key is taken before the question is asked, so the driver deleted is the one chosen at
    // the click even if the list is reloaded in the meantime.
    const int id = CurrentDriverId();
    if (id == 0 || !DelBtn->isVisibleTo(this))
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить водителя?</b>")))
        return;
    if (Refused(DriverStore(ctx()).Delete(id)))
        return;
    LoadDrivers();
}

void TAutoEditForm::JoinBtnClick()
{
    if (!JoinBtn->isVisibleTo(this) || !QuickSave())
        return;
    // The keys already in the grid go along as stopIds.
    QList<int> listed;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 0))
            listed << Grid->item(r, 0)->text().toInt();
    TSelectDriverForm::OpenRequest r;
    r.baseName = QStringLiteral("JoinDriverForm");
    r.wnd = Ref();
    // FormActivate reads no answer under this number; a new link shows up through the change
    // notice for the links table.
    r.prm = 47;
    r.vehicleId = ID;
    r.vehicleNumber = AutoNumber->text();
    // Read after QuickSave, which may have set the flag a moment ago for a vehicle that was new.
    r.vehicleCreatedHere = m_createdHere;
    r.stopIds = listed;
    TSelectDriverForm::Open(*host(), r);
}

// ---- Trailer ------------------------------------------------------------------------------------

void TAutoEditForm::NewTrailer()
{
    // As with the drivers, the hidden action stops the command before anything is stored. The
    // trailer label is not updated here but by the notice for the trailers table.
    if (!NewTrailerAction->isVisible() || !QuickSave())
        return;
    TTrailerEditForm::OpenRequest r;
    r.baseName = QStringLiteral("AutoTrailerEditForm");
    r.mode = 2;
    r.autoId = ID;
    r.vehicleCreatedHere = m_createdHere;
    r.buttonCaption = QStringLiteral("Новый прицеп (") + vehicleText() + u')';
    TTrailerEditForm::Open(*host(), r);
}

void TAutoEditForm::SelectTrailer()
{
    if (!SelectTrailerAction->isVisible() || !QuickSave())
        return;
    TSelectTrailerForm::OpenRequest r;
    r.baseName = QStringLiteral("AutoSelectTrailerForm");
    r.mode = 2;
    r.autoId = ID;
    r.vehicleCreatedHere = m_createdHere;
    TSelectTrailerForm::Open(*host(), r);
}

void TAutoEditForm::TrailerCard()
{
    // With no trailer attached there is nothing to open. No edit right is asked for, so this works
    // from a card for reading as well.
    if (TrailerLabel->text().isEmpty() || m_trailerId == 0)
        return;
    ctx().CheckConnection();
    TTrailerEditForm::OpenRequest r;
    r.id = m_trailerId;
    r.baseName = QStringLiteral("AutoTrailerEditForm");
    r.mode = 2;
    r.autoId = ID;
    // mid(2) drops the leading slash and space of the label: "/ Марка [Номер]" becomes "Марка
    // [Номер]".
    r.buttonCaption = QStringLiteral("Редактирование прицепа: ") + TrailerLabel->text().mid(2);
    TTrailerEditForm::Open(*host(), r);
}

void TAutoEditForm::NoTrailer()
{
    // No QuickSave is needed: the label is filled from the trailer attached to ID, so text in it
    // means there is a link to let go.
    if (TrailerLabel->text().isEmpty() || !NoTrailerAction->isVisible())
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение отмены"),
                     QStringLiteral("Вы действительно хотите <b>отменить привязку прицепа</b> к транспорту?")))
        return;
    if (Refused(TrailerStore(ctx()).Release(ID, m_createdHere)))
        return;
    // Reads the link again, which empties the label and sets m_trailerId to 0 once the trailer is
    // released.
    LoadTrailer();
}

// ---- Other commands --------------------------------------------------------------------------------

void TAutoEditForm::DocumentBtnClick()
{
    if (!QuickSave())
        return;
    // The caption is built after QuickSave, since Store may have rewritten the make and number in
    // the fields.
    withDisabled(DocumentBtn, [this] {
        TContragentDocForm::Open(*host(), int(FileOwner::Vehicle), ID, vehicleText(), QStringLiteral("TransportDocForm"));
    });
}

void TAutoEditForm::TagBtnClick()
{
    if (!QuickSave())
        return;
    withDisabled(TagBtn, [this] { TAutoCondForm::Open(*host(), ID, AutoName->text() + u' ' + AutoNumber->text()); });
}

void TAutoEditForm::TypeEditBtnClick()
{
    if (!TypeEditBtn->isVisibleTo(this))
        return;
    // The type list doesn't depend on this vehicle, so a new card is not stored first. 5 is the
    // exchange slot in which FormActivate expects the type.
    TAutoTypeManagerForm::Open(*host(), Ref(), 5);
}

void TAutoEditForm::FormActivate()
{
    ParamExchangeStore& x = ctx().exchange();
    // The content of slot 3 is not used: that something is there means a driver card has answered,
    // and the list is read again.
    if (!x.Take(Ref(), 3).isEmpty()) {
        LoadDrivers();
        if (OKBtn->isEnabled())
            OKBtn->setFocus();
    }
    const QString type = x.Take(Ref(), 5);
    if (!type.isEmpty()) {
        // The list is reloaded before the search, so a type just added can be found. The type
        // handed back then replaces the choice that LoadTypes has restored.
        LoadTypes();
        AutoType->setCurrentIndex(AutoType->findText(type));
        if (OKBtn->isEnabled())
            OKBtn->setFocus();
    }
}

void TAutoEditForm::FormClose()
{
    // Drops answers not yet taken. The slots are the two FormActivate reads, so a slot added there
    // belongs here too.
    ctx().exchange().Clear(Ref(), 3);
    ctx().exchange().Clear(Ref(), 5);
}

void TAutoEditForm::keyPressEvent(QKeyEvent* e)
{
    // The first Escape closes the suggestions and stops here; the next one reaches the base card.
    if (e->key() == Qt::Key_Escape && FindPanel->isOpen()) {
        FindPanel->HideFindList();
        return;
    }
    // The keys count while the grid has the focus, so Delete in a text field still edits the text.
    // These calls don't come through a guarded connection and are therefore guarded here.
    if (Grid->hasFocus()) {
        if (e->key() == Qt::Key_F2) {
            ui::RunGuarded([this] { EditBtnClick(); });
            return;
        }
        if (e->key() == Qt::Key_Delete) {
            ui::RunGuarded([this] { DelBtnClick(); });
            return;
        }
    }
    TCatalogueCardForm::keyPressEvent(e);
}

}  // namespace kv
