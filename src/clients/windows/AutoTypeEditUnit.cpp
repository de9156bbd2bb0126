/*
 * Builds the card of one vehicle type, fills it from the store and writes it back. Open reads the
 * row before it asks for a window, and LoadCard fills the fields and then reads them back as the
 * baseline that Store passes on together with the new values. Tariffs and service prices need the
 * key of a stored type, so their handlers go through SaveNewAutoType, which turns a new card into
 * an edit card in place. The tariff list is read again when a change of its table is announced,
 * not by the click handlers.
 */
#include "clients/windows/AutoTypeEditUnit.h"

#include "clients/windows/RatesPanel.h"
#include "clients/windows/TarifEditUnit.h"
#include "clients/windows/TarificationUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// The value is held within 0 to 1439 before the conversion: 90 gives 01:30, 1500 gives 23:59 and a
// negative number 00:00. QTime::addSecs wraps round midnight, so without the bound 1500 would show
// as 01:00.
QTime minutesToTime(int minutes)
{
    // A day or more does not fit a time of day: the card shows the most it can.
    return QTime(0, 0).addSecs(qBound(0, minutes, 24 * 60 - 1) * 60);
}

// The minutes to store from the time the card shows: those stored before
// while the user has left the time as it was shown for them, so that a
// stored day or more survives a save of the card.
int timeToMinutes(const QTime& t, int storedMinutes)
{
    // The stored number goes through the same bound as on loading: with 1500 stored and 23:59 on
    // the card, 1500 comes back. A time changed to 02:15 differs and gives 135 below.
    if (t == minutesToTime(storedMinutes))
        return storedMinutes;
    return t.hour() * 60 + t.minute();
}

// QLabel recognises the tag and shows the star in red. The caption becomes part of that markup, so
// one with "<" or "&" in it would have to be escaped first.
QLabel* requiredLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text + QStringLiteral(" <font color=\"#FF0000\">*</font>"), parent);
}

}  // namespace

// Builds and connects the controls only. No type is read here, and ID stays 0 until LoadCard runs.
TAutoTypeEditForm::TAutoTypeEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый тип транспорта"));
    auto* col = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    AutoTypeName = new QLineEdit(this);
    AutoTypeName->setObjectName(QStringLiteral("AutoTypeName"));
    ui::LimitToColumn(AutoTypeName, QStringLiteral("ТС"), QStringLiteral("Наименование"));
    nameRow->addRow(requiredLabel(QStringLiteral("Наименование:"), this), AutoTypeName);
    col->addLayout(nameRow);

    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageCol = new QVBoxLayout(page);
    Rates = new TRatesPanel(ctx.caches(), page);
    pageCol->addWidget(Rates);
    auto* times = new QGroupBox(QStringLiteral("Временные условия"), page);
    auto* timesForm = new QFormLayout(times);
    DeliveryTime = new QTimeEdit(times);
    DeliveryTime->setDisplayFormat(QStringLiteral("HH:mm"));
    MinimalTime = new QTimeEdit(times);
    MinimalTime->setDisplayFormat(QStringLiteral("HH:mm"));
    timesForm->addRow(QStringLiteral("Время подачи транспорта"), DeliveryTime);
    timesForm->addRow(QStringLiteral("Минимальное время заказа"), MinimalTime);
    pageCol->addWidget(times);
    ServicesLink = new ui::TLinkLabel(QStringLiteral("Дополнительно"), page);
    pageCol->addWidget(ServicesLink);
    pages->addTab(page, QStringLiteral("Тарификация"));
    col->addWidget(pages);

    col->addWidget(new QLabel(QStringLiteral("Тарифы:"), this));
    Tarifs = new ui::TCatalogueList(this);
    Tarifs->NewBtn->setText(QStringLiteral("Добавить"));
    Tarifs->EditBtn->setText(QStringLiteral("Изменить"));
    // The list is embedded in a card that has its own button row, so its close button is not
    // needed.
    Tarifs->CloseBtn->hide();
    Tarifs->List->setSearchVisible(false);
    Tarifs->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_TARF_DEL);
    col->addWidget(Tarifs, 1);
    col->addLayout(ButtonRow());
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    connect(Tarifs, &ui::TCatalogueList::newRequested, this, ui::Guard([this] { NewTarifClick(); }));
    connect(Tarifs, &ui::TCatalogueList::editRequested, this,
            [this](int id) { ui::RunGuarded([this, id] { EditTarifClick(id); }); });
    connect(Tarifs, &ui::TCatalogueList::deleteRequested, this,
            [this](int id) { ui::RunGuarded([this, id] { DeleteTarifClick(id); }); });
    connect(ServicesLink, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ServicesLinkClick(); }));
    // Tariffs are edited in windows of their own, so this notice is what brings their changes into
    // the list. A type without a key has no tariffs to read. With the card as context object, Qt
    // drops the connection when the card is destroyed.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == u"Тарифы" && ID != 0)
            ui::RunGuarded([this] { LoadTarifs(); });
    });
    DependentWindows = {QStringLiteral("TarifEditForm"), QStringLiteral("TarificationForm")};
    HelpPage = QStringLiteral("tipy_transporta_i_tarify.html");
    ui::SetDesignedSize(this, {460, 560});
}

// Gives nullptr and opens no window when the id is not found. For id 0 nothing is read: the
// default VehicleType keeps ID 0, which makes LoadCard set up a new card.
TAutoTypeEditForm* TAutoTypeEditForm::Open(TChildWindowHost& host, int id, WindowRef wnd, int prm,
                                           const QString& baseName)
{
    VehicleType t;
    if (id != 0) {
        t = VehicleTypeStore(host.app()).Load(id);
        if (t.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование типа транспорта") : QStringLiteral("Новый тип транспорта");
    return OpenChildWindow<TAutoTypeEditForm>(
        host, {.name = baseName, .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + t.Name : caption},
        {.prepare =
             [&](TAutoTypeEditForm& w) {
                 // This function captures the locals by reference and so must not be kept beyond
                 // the call; the load function below takes id by value.
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.setWindowTitle(caption);
                 w.LoadCard(t);
             },
         .load =
             [id](TAutoTypeEditForm& w) {
                 // An existing type starts on the OK button, a new one in the name, which has to
                 // be filled first.
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.AutoTypeName->setFocus();
             }});
}

void TAutoTypeEditForm::LoadCard(const VehicleType& t)
{
    ID = t.ID;
    SetMode(t.ID != 0 ? 1 : 0);
    AutoTypeName->setText(t.Name);
    // Both numbers must be set before collect() runs below, because it needs them to turn a
    // bounded time back into the stored minutes.
    m_storedDelivery = t.DeliveryMinutes;
    m_storedMinimum = t.MinimumMinutes;
    DeliveryTime->setTime(minutesToTime(t.DeliveryMinutes));
    MinimalTime->setTime(minutesToTime(t.MinimumMinutes));
    Rates->setRates(t.Rates);
    // The baseline is read from the filled fields and not copied from t. Whatever a control alters
    // while it takes a value is then the same on both sides and does not count as a change by the
    // user.
    m_loaded = collect();
    LoadTarifs();
}

void TAutoTypeEditForm::LoadTarifs()
{
    Tarifs->List->setRows(ID != 0 ? m_store.Tariffs(ID) : QList<catalogue::Row>());
}

VehicleType TAutoTypeEditForm::collect() const
{
    VehicleType t;
    t.ID = ID;
    t.Name = AutoTypeName->text();
    t.DeliveryMinutes = timeToMinutes(DeliveryTime->time(), m_storedDelivery);
    t.MinimumMinutes = timeToMinutes(MinimalTime->time(), m_storedMinimum);
    t.Rates = Rates->rates();
    return t;
}

// Called for the save of the card. A refusal goes back to the caller before ID changes or a name
// is handed over.
Refusal TAutoTypeEditForm::Store()
{
    VehicleType t = collect();
    if (const Refusal r = m_store.Save(t, m_loaded))
        return r;
    ID = t.ID;
    // The card does not look at Prm here: it offers the name under each slot it can be opened for.
    for (int slot : {5, 12, 13})
        HandOver(slot, t.Name);
    return {};
}

// Makes sure that the type has a key. A stored type passes at once and its pending edits stay
// unsaved until the card itself is saved.
bool TAutoTypeEditForm::SaveNewAutoType()
{
    if (ID != 0)
        return true;
    VehicleType t = collect();
    if (Refused(m_store.Save(t)))
        return false;
    ID = t.ID;
    // From here on the card edits a stored row. Without the new baseline, the next save would
    // compare the fields with the empty card they started from.
    m_loaded = t;
    SetMode(1);
    return true;
}

void TAutoTypeEditForm::NewTarifClick()
{
    if (!SaveNewAutoType())
        return;
    // ID holds a real key by now. The tariff keeps ID 0, so it opens as a new one of this type.
    Tariff t;
    t.AutoType_ID = ID;
    TTarifEditForm::Open(*host(), t, AutoTypeName->text().trimmed());
}

void TAutoTypeEditForm::EditTarifClick(int id)
{
    // The row is read afresh because the list may be older than the store; a tariff that is not
    // found opens nothing.
    const Tariff t = m_store.LoadTariff(id);
    if (t.ID != 0)
        TTarifEditForm::Open(*host(), t, AutoTypeName->text().trimmed());
}

void TAutoTypeEditForm::DeleteTarifClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить тариф?</b>")))
        return;
    // The result needs no branch: a deletion reaches the list through the change notice, and a
    // refused one leaves the list as it is.
    Refused(m_store.DeleteTariff(id));
}

void TAutoTypeEditForm::ServicesLinkClick()
{
    // The prices are kept under the key of the type, so a new type is stored first, as for a new
    // tariff.
    if (!SaveNewAutoType())
        return;
    TTarificationForm::Open(*host(), ID, 0, AutoTypeName->text().trimmed());
}

}  // namespace kv
