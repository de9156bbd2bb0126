/*
 * Edits one trailer record in a card window and saves it through TrailerStore. Open loads the
 * record or starts an empty one, LoadCard copies it into the fields, and ApplyRules decides
 * whether it may be saved. Store goes the other way: it overlays the fields on the kept record
 * m_record, saves, and then reports the trailer's label to the opener. The same card turns from a
 * new trailer into an existing one after its first successful save.
 */
#include "fleet/windows/TrailerEditUnit.h"

#include "fleet/Vehicles.h"
#include "performers/CounterpartyFiles.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
const QString kTrailerNewCaption = QStringLiteral("Новый прицеп");
const QString kTrailerEditCaption = QStringLiteral("Редактирование прицепа");
}  // namespace

TTrailerEditForm::TTrailerEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_makes(ctx)
{
    setWindowTitle(kTrailerNewCaption);
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AutoName = LineField(this, "AutoName", QStringLiteral("Прицепы"), "ПрицепМарка");
    AutoNumber = LineField(this, "AutoNumber", QStringLiteral("Прицепы"), "ПрицепНомер");
    RefuseNameCharacters(AutoName);
    RefuseNameCharacters(AutoNumber);
    District = LineField(this, "District", QStringLiteral("Прицепы"), "Стоянка");
    form->addRow(StarredLabel(QStringLiteral("Марка прицепа:"), this), AutoName);
    form->addRow(StarredLabel(QStringLiteral("Номер прицепа:"), this), AutoNumber);
    form->addRow(QStringLiteral("Стоянка:"), District);
    Sizes = MeasureFields::build(this, form);
    DOPOG = LineField(this, "DOPOG", QStringLiteral("Прицепы"), "DOPOG");
    DOPOGCardDate = new TTickedDate(QStringLiteral("Срок действия:"), "DOPOGCardDate", "DOPOGDate", this);
    Description = LineField(this, "Description", QStringLiteral("Прицепы"), "SanInfo");
    San = new TTickedDate(QStringLiteral("Срок действия:"), "San", "SanDate", this);
    form->addRow(QStringLiteral("ДОПОГ:"), DOPOG);
    form->addRow(QString(), DOPOGCardDate);
    form->addRow(QStringLiteral("Санитарная обработка:"), Description);
    form->addRow(QString(), San);
    col->addLayout(form);
    col->addStretch(1);
    auto* bottom = new QHBoxLayout;
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));
    DocumentBtn->setAutoDefault(false);
    bottom->addWidget(DocumentBtn);
    bottom->addLayout(ButtonRow(), 1);
    col->addLayout(bottom);
    // The lambda keeps a reference to the context, not a copy, so the context has to outlive the
    // card.
    for (TTickedDate* d : {DOPOGCardDate, San})
        d->today = [&ctx] { return ctx.clock().today(); };
    FindPanel = new TMakeSuggestions(
        AutoName, [this](const QString& text) { return m_makes.MakeSuggestions(text, true); }, this);
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard([this] { DocumentBtnClick(); }));
    DependentWindows = {QStringLiteral("TrailerDocForm")};
    HelpPage = QStringLiteral("pritsepy.html");
    ui::SetDesignedSize(this, {380, 490});
    ui::KeepFrameAround(this);
}

TTrailerEditForm* TTrailerEditForm::Open(TChildWindowHost& host, const OpenRequest& r)
{
    // The owning vehicle is preset for a new trailer only; for an existing one the stored record
    // replaces the whole of t, its AutoID included.
    Trailer t;
    t.AutoID = r.autoId;
    if (r.id != 0) {
        std::optional<Trailer> stored = TrailerStore(host.app()).Load(r.id);
        // A trailer that can't be loaded opens no window, so callers must expect a null result.
        if (!stored)
            return nullptr;
        t = *stored;
    }
    const bool isNew = r.id == 0;
    return OpenChildWindow<TTrailerEditForm>(
        host, {.name = r.baseName, .buttonCaption = r.buttonCaption},
        {.prepare =
             [&](TTrailerEditForm& w) {
                 w.OwnerMode = r.mode;
                 w.Wnd = r.wnd;
                 w.Prm = r.prm;
                 w.Auto_ID = r.autoId;
                 w.VehicleCreatedHere = r.vehicleCreatedHere;
                 w.Deliver = r.deliver;
                 w.setWindowTitle(isNew ? kTrailerNewCaption : kTrailerEditCaption);
                 // LoadCard has to come before ApplyRules, which asks about the ID that LoadCard
                 // sets.
                 w.LoadCard(t);
                 w.ApplyRules();
             },
         .load =
             [isNew](TTrailerEditForm& w) {
                 // The cursor goes to the make when there is something to type first or OK is
                 // disabled; on an editable existing trailer OK gets the focus.
                 if (isNew || !w.OKBtn->isEnabled())
                     w.AutoName->setFocus();
                 else
                     w.OKBtn->setFocus();
             }});
}

void TTrailerEditForm::LoadCard(const Trailer& t)
{
    // The whole record is kept, so that parts without a field on the card, such as AutoID, survive
    // the next save.
    m_record = t;
    ID = t.ID;
    SetMode(t.ID != 0 ? 1 : 0);
    AutoName->setText(t.Make);
    AutoNumber->setText(t.Number);
    District->setText(t.District);
    Sizes.S1->setText(t.Length);
    Sizes.S2->setText(t.Width);
    Sizes.S3->setText(t.Height);
    // The volume is worked out from the sizes, so this call follows the three setText calls above.
    Sizes.CalcVolume();
    Sizes.GP->setText(t.Capacity);
    Sizes.KE->setText(t.Pallets);
    DOPOG->setText(t.DOPOG);
    DOPOGCardDate->setValue(t.DOPOGDate);
    Description->setText(t.SanInfo);
    San->setValue(t.San);
}

void TTrailerEditForm::ApplyRules()
{
    const bool editable = TrailerStore(ctx()).Editable(ID);
    OKBtn->setVisible(editable);
    // Hiding the button isn't enough: Store and the initial focus both test whether it is enabled.
    OKBtn->setEnabled(editable);
}

Refusal TTrailerEditForm::Store()
{
    // The make list takes Enter itself while it is open; a card for reading
    // has no save.
    if (!OKBtn->isEnabled())
        return catalogue::AccessDenied();
    // Work on a copy: if the save is refused, m_record still holds the last loaded or saved state.
    Trailer t = m_record;
    t.Make = AutoName->text();
    t.Number = AutoNumber->text();
    t.District = District->text();
    t.Length = Sizes.S1->text();
    t.Width = Sizes.S2->text();
    t.Height = Sizes.S3->text();
    t.Capacity = Sizes.GP->text();
    t.Pallets = Sizes.KE->text();
    t.DOPOG = DOPOG->text();
    t.DOPOGDate = DOPOGCardDate->value();
    t.SanInfo = Description->text();
    t.San = San->value();
    // The owner is set on the first save only. With OwnerMode 2 and Auto_ID 7 the new trailer gets
    // AutoID 7; opened from elsewhere it gets -1. Later saves leave the link as m_record has it.
    if (t.ID == 0)
        t.AutoID = OwnerMode == 2 ? Auto_ID : -1;
    const Refusal r = TrailerStore(ctx()).Save(t, VehicleCreatedHere);
    // Make and number are put back from t before the refusal is checked, so the fields show the
    // values held in t after the save attempt, whether or not it succeeded.
    AutoName->setText(t.Make);
    AutoNumber->setText(t.Number);
    if (r)
        return r;
    // Adopting the saved record and its ID makes a second save on the same card update this
    // trailer; with ID still 0 it would count as new again.
    m_record = t;
    ID = t.ID;
    SetMode(1);
    const QString label = QStringLiteral("/ ") + t.text();
    // A card opened from a vehicle skips the callback, but HandOver below runs in either mode.
    if (OwnerMode != 2 && Deliver)
        Deliver(label);
    HandOver(40, label);
    QCoreApplication::processEvents();
    return {};
}

void TTrailerEditForm::DocumentBtnClick()
{
    // Documents are filed under the trailer's ID, so a card that has not been saved yet has
    // nothing to attach them to.
    if (Mode() == 0 || ID == 0)
        return;
    DocumentBtn->setEnabled(false);
    // The destructor enables the button again however the method ends, also when opening the
    // window throws.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{DocumentBtn};
    // The heading uses the text now in the fields, which may differ from the saved make and
    // number.
    TContragentDocForm::Open(*host(), int(FileOwner::Trailer), ID, AutoName->text() + u' ' + AutoNumber->text(),
                             QStringLiteral("TrailerDocForm"));
}

void TTrailerEditForm::keyPressEvent(QKeyEvent* e)
{
    // While the suggestions are open, Escape closes just them; the next Escape reaches the base
    // card.
    if (e->key() == Qt::Key_Escape && FindPanel->isOpen()) {
        FindPanel->HideFindList();
        return;
    }
    TCatalogueCardForm::keyPressEvent(e);
}

}  // namespace kv
