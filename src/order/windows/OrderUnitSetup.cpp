// The order window set up by the company's settings, the user's rights and
// the locks of the order; the order page's choices and fields.
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderStaffPage.h"

#include "order/OrderLists.h"
#include "order/OrderLookups.h"
#include "order/OrderMainPage.h"
#include "order/OrderValidation.h"

#include "clients/windows/ManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "ui/HtmlLabel.h"
#include "ui/FieldTint.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace kv {

namespace {

// The colour accents of the fields, by side.
struct FieldAccent {
    QColor color;
    // Object names, looked up with findChild in applyColors; a widget renamed without changing
    // this list loses its colour with no error.
    QStringList fields;
};

// Built on the first call and shared from then on, so callers get a reference that stays valid.
const QList<FieldAccent>& accents()
{
    static const QList<FieldAccent> list = {
        {QColor(255, 239, 230),
         {"ClientName", "ClientFaceCombo", "Summ", "ClientSumm", "ClientCurrency", "CurrencyType", "ClientPayCond",
          "ClientPaymentLimitDate", "ClientPayDate", "ClientDocsPassDate", "ClientDocsPassInfo", "ClientPayType",
          "DraftSumm"}},
        {QColor(243, 238, 249), {"AutoType", "TarifName", "BonusSum", "BonusPayDate", "Insurance"}},
        {QColor(255, 255, 230), {"StartDate", "StartTime", "StartTimeTo", "Load", "AddTime", "LoadFace", "LoadFacePhone"}},
        {QColor(255, 255, 191), {"EndDate", "EndTime", "EndTimeTo", "Unload", "UnloadFace", "UnloadFacePhone"}},
        {QColor(240, 255, 240),
         {"WorkerName", "AgentCombo", "AutoCombo", "DriverCombo", "WorkerMoney", "DriverMust", "WorkerCurrency",
          "WorkerPaymentLimitDate", "WorkerPayCond", "WorkerPayDate", "DocsPassDate", "DocsPassInfo", "WorkerPayType"}},
        {QColor(240, 248, 255), {"OrderSourceCombo", "SpecCombo", "DispMoney", "DispPayDate"}},
        {QColor(242, 242, 242),
         {"Gruz", "GruzCnt", "GruzMass", "GruzVol", "GruzComplect", "GruzCond", "GruzLoad", "GruzUnload", "ClientOrder",
          "OrderState"}},
        {QColor(255, 255, 234),
         {"KM", "TN", "KB", "Mileage", "TonnSumm", "KubSumm", "WRK_Mileage", "WRK_TonnSumm", "WRK_KubSumm", "CargoCost",
          "DraftKM"}},
        {QColor(241, 241, 228), {"SubSum"}},
    };
    return list;
}

// applyRules hides these through the tab bar, because hiding the page widget alone would leave its
// tab in place.
const QStringList kPages = {"OrderPage", "InfoPage", "ServicePage", "StaffPage", "MultiModalPage",
                            "ExpensesPage", "InsurancePage", "DocPage", "CommentPage", "PaymentPage"};

}  // namespace

// Lays the state from the rules over the widgets name by name, then settles what depends on more
// than one control: captions, links, length limits and quick searches. The order counts: the
// caption lines read the visibility the loop has just set, and the later calls narrow what the
// loop allowed, so moving the loop down would undo them.
void TOrderForm::applyRules()
{
    const OrderControlRules& rules = m_model->rules;
    for (const QString& name : OrderControlRules::Controls()) {
        const ControlState s = rules.state(name);
        if (kPages.contains(name)) {
            if (QWidget* page = findChild<QWidget*>(name))
                Pager->setTabVisible(Pager->indexOf(page), s.visible);
            continue;
        }
        QWidget* w = findChild<QWidget*>(name);
        // OK and Cancel are left out, so no rule can hide or disable them from here.
        if (!w || w == OKBtn || w == CancelBtn)
            continue;
        w->setVisible(s.visible);
        w->setEnabled(s.enabled);
        // Read-only is applied to line edits alone; for other widgets the enabled state is what
        // stops input.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(s.readOnly);
    }
    // Both time period links take the rule of StartTimeTo, so they cannot open or close a field
    // the user may not change.
    ShowTimePeriodBtn->setVisible(rules.visible(QStringLiteral("StartTimeTo")));
    ShowTimePeriodBtn->setEnabled(rules.editable(QStringLiteral("StartTimeTo")));
    HideTimePeriodBtn->setEnabled(rules.editable(QStringLiteral("StartTimeTo")));
    // The contract links show while they have a text.
    CltContract->setVisible(rules.visible(QStringLiteral("CltContract")) && !CltContract->HTMLText().isEmpty());
    WrkContract->setVisible(rules.visible(QStringLiteral("WrkContract")) && !WrkContract->HTMLText().isEmpty());
    // Captions go with their fields.
    for (QLabel* label : OrderPage->findChildren<QLabel*>())
        if (QWidget* field = label->buddy())
            label->setVisible(rules.visible(field->objectName()));
    // isVisibleTo asks whether the field is hidden inside this window, not whether it is on
    // screen. The captions therefore come out right even before the window is shown, when
    // isVisible would be false for them all.
    OrderNumberLabel->setVisible(OrderNumber->isVisibleTo(this));
    ClientOrderLabel->setVisible(ClientOrder->isVisibleTo(this));
    OrderStateLabel->setVisible(OrderState->isVisibleTo(this));
    AddTimeLabel->setVisible(AddTime->isVisibleTo(this));
    // The pair goes by two conditions, a visible combo box and a label with text. With the combo
    // allowed but the label empty, this line hides the label and the next one hides the combo
    // after it, so the two lines cannot change places.
    SpecLabel->setVisible(SpecCombo->isVisibleTo(this) && !SpecLabel->text().isEmpty());
    SpecCombo->setVisible(SpecLabel->isVisibleTo(this));
    // The cargo goes to the table of the mode (a preorder keeps a shorter
    // volume than an order); the number of places is digits.
    const QString table = m_model->preorder() ? QStringLiteral("Предзаказы") : QStringLiteral("Заказы");
    ui::LimitToColumn(Gruz, table, QStringLiteral("Груз"));
    ui::LimitToFormat(GruzCnt, 10, table, QStringLiteral("Мест"));
    ui::LimitToColumn(GruzMass, table, QStringLiteral("Вес"));
    ui::LimitToColumn(GruzVol, table, QStringLiteral("Объем"));
    ui::LimitToColumn(GruzComplect, table, QStringLiteral("Комплектация"));
    ui::LimitToColumn(GruzCond, table, QStringLiteral("Условия"));
    ui::LimitToColumn(GruzLoad, table, QStringLiteral("ТипЗагр"));
    ui::LimitToColumn(GruzUnload, table, QStringLiteral("ТипВыгр"));
    const bool tkm = m_model->settings.UseTKM;
    // The caption is built from the company's own tariff name: a FirstTarif of "Тонны" gives
    // "Тонны =".
    TNLabel->setText(m_model->settings.FirstTarif + QStringLiteral(" ="));
    KBLabel->setText(tkm ? QStringLiteral("ТКМ =") : m_model->settings.SecondTarif + QStringLiteral(" ="));
    KBLabel->setVisible(!tkm);

    // What this version does not hold yet stays out of sight or read-only:
    // the insurer's application, the
    // searches and pickers of the order page and the grids of the other
    // pages. (The expenses, documents and comments pages set their own cells
    // up by the rights and the locks.)
    ALLTC->setEnabled(rules.editable(QStringLiteral("ALLTC")) && !m_model->viewOnly());
    // The quick searches choose in their lists: they go with them.
    ClientSearch->setEnabled(rules.editable(QStringLiteral("ClientSearch")) && rules.editable(QStringLiteral("ClientName")));
    WorkerSearch->setEnabled(rules.editable(QStringLiteral("WorkerSearch")) && rules.editable(QStringLiteral("WorkerName")));
    if (!m_model->rules.visible(QStringLiteral("ManagerBtn")))
        ManagerNameLabel->hide();
    showFrozenSums();
    ShowSearchPictures();
}

// Tints fields only when the company's setting asks for it; it does not take off a tint put on
// earlier. Names without a widget in this window are passed over, so the accent list may name more
// fields than the form has.
void TOrderForm::applyColors()
{
    if (!m_model->settings.ColorFields)
        return;
    for (const FieldAccent& a : accents()) {
        for (const QString& name : a.fields) {
            QWidget* w = findChild<QWidget*>(name);
            if (!w)
                continue;
            ui::TintField(w, a.color);
        }
    }
}

void TOrderForm::showViewOnly()
{
    // View-only: "Записать" is gone, OK reads "Режим просмотра", looks
    // disabled and does nothing.
    SaveBtn->hide();
    OKBtn->setText(kViewOnlyCaption);
    // Only the text colour is borrowed from the disabled state. The button itself stays enabled,
    // so clicks still reach its handler, and it is the handler that has to ignore them.
    QPalette p = OKBtn->palette();
    p.setColor(QPalette::ButtonText, p.color(QPalette::Disabled, QPalette::ButtonText));
    OKBtn->setPalette(p);
}

// Takes the panels out of the grid and puts them back by the settings, so it can run again on a
// form already laid out. Taking a widget out of a layout neither deletes nor hides it, and its
// parent stays the same.
void TOrderForm::layoutMoneyPanels()
{
    auto* panels = PaymentPage->findChild<QGridLayout*>(QStringLiteral("MoneyPanels"));
    if (!panels)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{SummPanel, ClientSummPanel, ProfitPanel, WorkerPanel, DispPanel,
                                                      BonusPanel, SubFirmPanel})
        panels->removeWidget(w);
    // The client's side on the left, the performer's on the right; the
    // other way round without "Зеркальное представление финансов в заказе".
    const int client = m_model->settings.MirrorView ? 0 : 1;
    // The performer gets whichever of columns 0 and 1 the client left: with MirrorView on the
    // client is in 0 and the performer in 1, with it off the client is in 1 and the performer in
    // 0.
    const int worker = 1 - client;
    panels->addWidget(SummPanel, 0, client);
    panels->addWidget(ClientSummPanel, 1, client);
    panels->addWidget(ProfitPanel, 2, client);
    panels->addWidget(WorkerPanel, 0, worker);
    // This panel and BonusPanel are given the same cell; the grid allows that, and the two overlap
    // if both are visible.
    panels->addWidget(DispPanel, 1, worker);
    panels->addWidget(BonusPanel, 1, worker);
    panels->addWidget(SubFirmPanel, 2, worker);
    panels->setColumnStretch(0, 1);
    panels->setColumnStretch(1, 1);
    // Row 3 holds no panel and takes the spare height, which keeps the three rows above packed at
    // the top.
    panels->setRowStretch(3, 1);
    // Two conditions meet here: the record must call for the panel and the rules must let the user
    // see its sum.
    SubFirmPanel->setVisible(m_model->record.SubFirmShown && m_model->rules.visible(QStringLiteral("SubSum")));
    // The opener is a callable that may be unset; the button is hidden then, as it would have
    // nothing to call.
    SubFirmPDFastBtn->setVisible(bool(FindOrderDocumentOpeners(host()).firmDocuments));
    SubFirmPrintOrderFastBtn->setVisible(m_model->ctx().rights().ACCESS_ORDER_PRINT_WRK);
    InfoPositionsBtn->setVisible(m_model->ctx().rights().ACCESS_EDITOR_INFO);
    const bool profit = m_model->rules.visible(QStringLiteral("ProfitPanel"));
    ProfitPanel->setVisible(profit);
}

// ---- The order page -------------------------------------------------------------------------------

void TOrderForm::connectOrderPage()
{
    // What the user changes, not what filling the form sets.
    auto unlessFilling = [this](auto f) {
        // m_filling is compared with zero as a count, so fills can nest and signals stay blocked
        // until the outermost one ends. The returned lambda takes no arguments, which lets it
        // serve signals of different kinds, since Qt drops the arguments a slot does not accept.
        return [this, f] {
            if (m_filling == 0 && m_model)
                f();
        };
    };
    // Where a handler has both calls, takeChoice comes before the change method, because that
    // method works from the record and not from the combo box.
    connect(ClientName, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Clients);
                ClientNameChange();
            }));
    connect(ClientFaceCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] { takeChoice(List::Contacts); }));
    connect(AutoType, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::VehicleTypes);
                AutoTypeChange();
            }));
    connect(TarifName, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Tariffs);
                TarifNameChange();
            }));
    connect(FixTarif, &QCheckBox::toggled, this, unlessFilling([this] { FixTarifClick(); }));
    connect(WorkerName, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Performers);
                WorkerNameChange();
            }));
    connect(AgentCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] { takeChoice(List::Agents); }));
    connect(AutoCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Vehicles);
                AutoComboChange();
            }));
    connect(DriverCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Drivers);
                DriverComboChange();
            }));
    connect(OrderSourceCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::Sources);
                OrderSourceComboChange();
            }));
    connect(SpecCombo, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                takeChoice(List::SourceDetail);
                SpecComboChange();
            }));
    // Also the firm the client's last order had, taken when offered.
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                m_model->record.Firm = CLT_Firm->currentText();
                m_model->FirmChanged();
                {
                    // FirmChanged may leave another WRK_Firm in the record, and the combo box
                    // follows it. Under the guard its own signal is ignored; otherwise a name
                    // missing from the list, for which findText gives -1, would make the handler
                    // below overwrite the record with an empty text.
                    OrderFilling f(m_filling);
                    WRK_Firm->setCurrentIndex(WRK_Firm->findText(m_model->record.WRK_Firm));
                }
                showMoney();
            }));
    connect(WRK_Firm, &QComboBox::currentIndexChanged, this,
            unlessFilling([this] { m_model->record.WRK_Firm = WRK_Firm->currentText(); }));
    connect(OrderState, &QComboBox::currentIndexChanged, this,
            unlessFilling([this] { m_model->record.OrderState = OrderState->currentText(); }));
    connect(GoToDone, &QCheckBox::toggled, this, unlessFilling([this] {
                m_model->record.GoToDone = GoToDone->isChecked();
                UpdateOrdersList = true;
            }));
    connect(CloseOrder, &QCheckBox::toggled, this, unlessFilling([this] {
                m_model->record.CloseOrder = CloseOrder->isChecked();
                m_model->record.CloseOrderShown = true;
            }));
    // textEdited is sent for the user's typing and not for setText, so filling the field from code
    // does not come back here as an edit.
    connect(OrderNumber, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { m_model->record.OrderNumber = OrderNumber->text(); })));
    connect(ClientOrder, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { m_model->record.ClientOrder = ClientOrder->text(); })));

    // A new first day is the last one as well; a new start time of an
    // order with a minimum time moves the end by it.
    connect(StartDate, &QDateEdit::dateChanged, this, unlessFilling([this] {
                {
                    // The end date is set under the guard so that its own dateChanged does not
                    // start a recount; the single call below runs with both dates in place.
                    OrderFilling f(m_filling);
                    EndDate->setDate(StartDate->date());
                }
                periodChanged();
            }));
    connect(StartTime, &QTimeEdit::timeChanged, this, unlessFilling([this] {
                const int minutes = m_model->pricing.rates.MinTimeValue;
                if (minutes > 0) {
                    // The minutes are added to a full date and time, so the end may cross
                    // midnight: a start at 23:00 with 120 minutes ends at 01:00 the next day, and
                    // EndDate moves along with EndTime. A minimum of zero leaves the end as it
                    // was.
                    const QDateTime end =
                        QDateTime(StartDate->date(), StartTime->time()).addSecs(qint64(minutes) * 60);
                    OrderFilling f(m_filling);
                    EndDate->setDate(end.date());
                    EndTime->setTime(end.time());
                }
                periodChanged();
            }));
    connect(EndDate, &QDateEdit::dateChanged, this, unlessFilling([this] { periodChanged(); }));
    connect(EndTime, &QTimeEdit::timeChanged, this, unlessFilling([this] { periodChanged(); }));
    connect(StartTimeTo, &QTimeEdit::timeChanged, this, unlessFilling([this] { m_model->record.StartTimeTo = StartTimeTo->time(); }));
    connect(EndTimeTo, &QTimeEdit::timeChanged, this, unlessFilling([this] { m_model->record.EndTimeTo = EndTimeTo->time(); }));
    connect(ShowTimePeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { ShowTimePeriodBtnClick(); })));
    connect(HideTimePeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { HideTimePeriodBtnClick(); })));
    connect(AddTime, &QTimeEdit::timeChanged, this, unlessFilling([this] {
                // Kept as minutes: 1:30 on the field gives 90. As the field holds a time of day,
                // the largest value is 23:59, that is 1439.
                m_model->record.AddTimeValue = AddTime->time().hour() * 60 + AddTime->time().minute();
                m_model->PeriodChanged();
                showMoney();
            }));
    connect(Freight, &QCheckBox::toggled, this, unlessFilling([this] {
                m_model->record.Freight = Freight->isChecked();
                m_model->FreightChanged();
                showMoney();
            }));
    // Ties a line edit to the first point of a list in the record. Points after the first are not
    // touched here, so a route with several stops survives typing in this field. The inner lambda
    // copies the list's member pointer, since the connection outlives this method.
    auto point = [this](QLineEdit* e, QStringList OrderRecord::*list) {
        connect(e, &QLineEdit::textEdited, this, ui::Guard([this, e, list](const QString& text) {
            if (m_filling > 0 || !m_model)
                return;
            QStringList& points = m_model->record.*list;
            if (points.isEmpty()) {
                if (!text.isEmpty())
                    points << text;
            } else if (text.isEmpty() && points.size() == 1) {
                // Clearing the only point empties the list, so no blank point is left behind. With
                // more points the first becomes an empty string and the others keep their places:
                // "A", "B" turns into "", "B".
                points.clear();
            } else {
                points[0] = text;
            }
            // Both pricing inputs are renewed whichever field was typed in, with an empty string
            // for a list without points. Nothing is redrawn here, so typing an address does not
            // recount the sums.
            m_model->pricing.in.Load = m_model->record.Load.value(0);
            m_model->pricing.in.Unload = m_model->record.Unload.value(0);
            Q_UNUSED(e);
        }));
    };
    point(Load, &OrderRecord::Load);
    point(Unload, &OrderRecord::Unload);
    // Ties a line edit to a plain text field of the record. The member pointer is captured by
    // value for the same reason as above, and the fields wired this way change the record without
    // touching the sums.
    auto text = [this](QLineEdit* e, QString OrderRecord::*field) {
        connect(e, &QLineEdit::textEdited, this, ui::Guard([this, field](const QString& t) {
            if (m_filling == 0 && m_model)
                m_model->record.*field = t;
        }));
    };
    text(Gruz, &OrderRecord::Gruz);
    // Leaving the cargo: an earlier order's insurance of the same cargo is offered.
    connect(Gruz, &QLineEdit::editingFinished, this, unlessFilling([this] {
                // editingFinished comes on Enter or when the focus leaves, so the offer is not
                // made for a half-typed cargo. The sums are redrawn only when the call returns
                // true.
                if (m_model->OfferPrevInsurance())
                    showMoney();
            }));
    text(GruzCnt, &OrderRecord::GruzCnt);
    text(GruzMass, &OrderRecord::GruzMass);
    text(GruzVol, &OrderRecord::GruzVol);
    text(GruzComplect, &OrderRecord::GruzComplect);
    text(GruzCond, &OrderRecord::GruzCond);
    text(GruzLoad, &OrderRecord::GruzLoad);
    text(GruzUnload, &OrderRecord::GruzUnload);
    text(LoadFace, &OrderRecord::LoadFace);
    text(LoadFacePhone, &OrderRecord::LoadFacePhone);
    text(UnloadFace, &OrderRecord::UnloadFace);
    text(UnloadFacePhone, &OrderRecord::UnloadFacePhone);
    // A plain text edit has no signal for typing alone, and textChanged also comes when code sets
    // the text. Here the filling check is what keeps loading an order from counting as an edit.
    connect(Comment, &QPlainTextEdit::textChanged, this, unlessFilling([this] { m_model->record.Comment = Comment->toPlainText(); }));
    connect(DraftSumm, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { m_model->record.DraftSumm = DraftSumm->value().toDouble(); })));
    connect(DraftKM, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] {
                // The kilometres of a preorder are those of the order's pricing.
                m_model->record.DraftKM = ParseQuantity(DraftKM->text());
                // Marks the field being typed in while the quantity is recounted and the sums are
                // shown; it must be null again before the handler ends, or later redraws would
                // still take the field as being edited.
                m_typing = DraftKM;
                // An emptied field goes to the pricing as "0", and other text goes as typed.
                m_model->KMText = DraftKM->text().isEmpty() ? QStringLiteral("0") : DraftKM->text();
                m_model->QuantityChanged('K');
                showMoney();
                m_typing = nullptr;
            })));
    connect(ManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] {
                if (!ManagerBtn->isEnabled() || !host() || m_model->viewOnly())
                    return;
                QPointer<TOrderForm> self(this);
                // An order not yet stored has no number to show, so the caption below is used
                // without one.
                const QString number = m_model->record.stored() ? m_model->numberText() : QString();
                TManagerForm::OpenOrderCoManager(
                    *host(), QStringLiteral("ChangeOrderCoManagerForm") + QString::number(Tag),
                    m_model->record.CoManager_ID, m_model->heading.creatorId,
                    number.isEmpty() ? QStringLiteral("Со-менеджер по заказу")
                                     : QStringLiteral("Со-менеджер по заказу — ") + number,
                    [self](int id, const QString& name) {
                        if (!self)
                            return;
                        self->m_model->record.CoManager_ID = id;
                        // An id of zero or less means nobody is chosen: the record then keeps an
                        // empty name, while the label shows a dash that never gets into the
                        // record.
                        self->m_model->record.CoManagerName = id > 0 ? name : QString();
                        self->ManagerNameLabel->setText(id > 0 ? name : QStringLiteral("—"));
                    });
            })));
    connect(TarifChangeBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { TarifChangeBtnClick(); })));
}

// Joins the four date and time fields into the record's start and end, then has the model recount
// and redraws the sums. Handlers that move the end fields themselves do it under the filling guard
// first, so this runs once with the final values.
void TOrderForm::periodChanged()
{
    OrderRecord& r = m_model->record;
    auto moment = [](const QDateTime& was, const QDate& d, const QTime& t) {
        // Seconds the stored moment had stay while the minute is the same.
        if (was.isValid() && was.date() == d && was.time().hour() == t.hour() && was.time().minute() == t.minute())
            return was;
        // A changed minute drops the old seconds: a stored 10:15:30 stays as it is while the field
        // reads 10:15, and becomes 10:20:00 when the field reads 10:20. Without this, editing the
        // end alone would also shift a start that has seconds.
        return QDateTime(d, QTime(t.hour(), t.minute()));
    };
    r.Start = moment(r.Start, StartDate->date(), StartTime->time());
    r.End = moment(r.End, EndDate->date(), EndTime->time());
    m_model->PeriodChanged();
    showMoney();
}

// Carries a new client through the order once takeChoice has run. ClientChanged comes early
// because the source, contacts, hints and payment terms below are read from the client the model
// then holds; the services and sums follow when these are in place.
void TOrderForm::ClientNameChange()
{
    OrderWindowModel& m = *m_model;
    // A refused choice ends here, before this method clears the contact or loads other terms.
    if (!clientChoiceAllowed())
        return;
    settlePayType(false);
    // The contact belonged to the former client; it is cleared first so that ClientChanged does
    // not meet the new client with the old person.
    m.record.ClientFaceCombo.clear();
    m.ClientChanged();
    // The order source the client's terms name is chosen with the client.
    if (m.client && m.client->sourceId > 0) {
        // The terms hold only the source's id, so its name is looked up for the list. If there is
        // no name, or select does not take it, the present source stays and its change method is
        // not run.
        const QString source = orderdb::NameOf(ctx().db(), QStringLiteral("Источники"), QStringLiteral("Наименование"), m.client->sourceId);
        if (!source.isEmpty() && select(List::Sources, source))
            OrderSourceComboChange();
    }
    // The client's first contact person is taken at once.
    const QStringList contacts = m.ContactItems();
    // A client without contacts gives an empty string here, which leaves the field blank.
    m.record.ClientFaceCombo = contacts.value(0);
    setItems(ClientFaceCombo, contacts, m.record.ClientFaceCombo);
    // The hint is set in either case: with no client, no contacts or HideContacts on, the empty
    // text removes the phone left by the former client.
    ClientFaceCombo->setToolTip(m.client && !ctx().session().HideContacts && !contacts.isEmpty()
                                    ? OrderContactPhone(ctx().db(), m.client->id, contacts.value(0))
                                    : QString());
    ClientName->setToolTip(m.client && !ctx().session().HideContacts ? m.client->hint : QString());
    LoadPayCond(1);
    showContracts();
    // The grid shows the services priced by the client's rates.
    ServicesPageUnit->LoadService();
    // The client's earlier order of the same cargo offers its insurance.
    m.OfferPrevInsurance();
    showMoney();
    // Comes last among the choices, since a firm taken here goes through the CLT_Firm handler,
    // which brings in its own recount and shows the sums again.
    offerUsualFirm();
    // Until this line CurCLT still holds the client from before the change, and a refused choice
    // never reaches it.
    CurCLT = m.record.ClientName;
}

// Tariffs depend on the vehicle type, so the first tariff of the new list goes into the record
// before VehicleTypeChanged runs; the other way round the model would work with a tariff of the
// former type. An empty list leaves the tariff name empty.
void TOrderForm::AutoTypeChange()
{
    OrderWindowModel& m = *m_model;
    const QStringList items = m.TariffItems();
    m.record.TarifName = items.value(0);
    setItems(TarifName, items, m.record.TarifName);
    m.VehicleTypeChanged();
    ServicesPageUnit->LoadService();
    m.OfferPrevInsurance();
    showMoney();
}

void TOrderForm::TarifNameChange()
{
    m_model->TariffChanged();
    {
        // The two fields are filled again from the record, because TariffChanged may have altered
        // its points.
        OrderFilling f(m_filling);
        ui::SetStoredText(Load, m_model->record.Load.value(0));
        ui::SetStoredText(Unload, m_model->record.Unload.value(0));
    }
    ServicesPageUnit->LoadService();
    showMoney();
    // The focus moves on only while the order page is in front and the date takes input, so a
    // change made from another tab does not pull the user away.
    if (Pager->currentWidget() == OrderPage && StartDate->isEnabled())
        StartDate->setFocus();
}

void TOrderForm::FixTarifClick()
{
    OrderWindowModel& m = *m_model;
    // The flag has to be in the record before the tariffs are asked for, since the list is made by
    // the model from its present state. The first entry then replaces the former tariff, which may
    // not be in the new list.
    m.record.FixTarif = FixTarif->isChecked();
    const QStringList items = m.TariffItems();
    m.record.TarifName = items.value(0);
    setItems(TarifName, items, m.record.TarifName);
    m.FixTarifChanged();
    ServicesPageUnit->LoadService();
    showMoney();
}

// Carries a new performer through the order: contact, vehicle, driver, payment terms, staff,
// services and sums. The driver depends on the vehicle and the vehicle on the performer, so they
// are cleared together and then filled from the top down.
void TOrderForm::WorkerNameChange()
{
    OrderWindowModel& m = *m_model;
    OrderRecord& r = m.record;
    // Unlike a refused client, a refused performer still goes through the model and a redraw, but
    // the contact, vehicle and driver are not cleared here.
    if (!performerChoiceAllowed()) {
        m.PerformerChanged();
        ServicesPageUnit->LoadService();
        showMoney();
        return;
    }
    settlePayType(true);
    // These belong to the former performer and are cleared before PerformerChanged, so that the
    // model does not join them with the new one.
    r.AgentCombo.clear();
    r.AutoCombo.clear();
    r.DriverCombo.clear();
    r.TrailerLabel.clear();
    TrailerLabel->clear();
    m.PerformerChanged();
    // The performer's first contact person, "(нет)" without one.
    const QStringList agents = m.AgentItems();
    // Entry 0 is the "(нет)" line, so the first person is entry 1: with "(нет)" and "A" the choice
    // is "A". When only that line is there, the field shows it but the record keeps an empty name.
    r.AgentCombo = agents.size() > 1 ? agents.value(1) : QString();
    setItems(AgentCombo, agents, agents.size() > 1 ? agents.value(1) : QStringLiteral("(нет)"));
    // A performer with one vehicle of the type comes with it.
    // Only the vehicles of the order's type unless "Все типы" is ticked.
    const QStringList vehicles = OrderVehicleEntries(ctx().db(), m.performer ? m.performer->id : 0,
                                                     ALLTC->isChecked() ? QString() : r.AutoType);
    // With none or several vehicles the field stays empty and the user chooses: two entries give
    // an empty string, one gives that entry.
    r.AutoCombo = vehicles.size() == 1 ? vehicles.first() : QString();
    setItems(AutoCombo, vehicles, r.AutoCombo);
    setItems(DriverCombo, {}, QString());
    WorkerName->setToolTip(m.performer && !ctx().session().HideContacts ? m.performer->hint : QString());
    LoadPayCond(2);
    // Without a vehicle the call is not needed, as the driver and the trailer were already cleared
    // above.
    if (!r.AutoCombo.isEmpty())
        AutoComboChange();
    showContracts();
    StaffPageUnit->LoadStaff();
    ServicesPageUnit->LoadService();
    showMoney();
}

// Settles the trailer and the driver for the vehicle in the record; it runs from the combo box and
// from WorkerNameChange. Each way out passes through DriverComboChange, so the driver's effects
// and the sums are renewed even when the vehicle is empty or refused.
void TOrderForm::AutoComboChange()
{
    OrderWindowModel& m = *m_model;
    OrderRecord& r = m.record;
    // The driver was offered for the former vehicle, so the choice, its hint and the list go
    // before anything else is decided.
    r.DriverCombo.clear();
    DriverCombo->setToolTip({});
    setItems(DriverCombo, {}, QString());
    if (r.AutoCombo.isEmpty()) {
        DriverComboChange();
        return;
    }
    // A vehicle whose documents ran out is kept only when the user says so.
    if (!CheckDocExpiry(ctx(), r, 1, ctx().messages())) {
        // Under the guard the reset to -1 does not call this method again through the signal; for
        // the same reason the record is not updated by it and has to be cleared by hand.
        OrderFilling f(m_filling);
        AutoCombo->setCurrentIndex(-1);
        r.AutoCombo.clear();
        DriverComboChange();
        return;
    }
    const QString trailer = VehicleTrailerLabel(ctx().db(), m.performer ? m.performer->id : 0, r.AutoCombo);
    // The trailer has to be in the record before it is checked, because the check is handed the
    // record and not the label. After a refusal the label is read from the record again.
    r.TrailerLabel = trailer;
    TrailerLabel->setText(trailer);
    if (!trailer.isEmpty() && !CheckDocExpiry(ctx(), r, 2, ctx().messages()))
        TrailerLabel->setText(r.TrailerLabel);
    const QStringList drivers = m.DriverItems();
    // One driver is the vehicle's driver.
    r.DriverCombo = drivers.size() == 1 ? drivers.first() : QString();
    setItems(DriverCombo, drivers, r.DriverCombo);
    // Called once the driver is in the record, so the model sees the vehicle and its driver
    // together.
    m.VehicleChanged();
    DriverComboChange();
}

void TOrderForm::DriverComboChange()
{
    driverChoiceAllowed();
    m_model->DriverChanged();
    // Read after DriverChanged, so the phone is that of the present driver; with no driver or with
    // HideContacts on, the empty text removes the former one.
    DriverCombo->setToolTip(m_model->driver && !ctx().session().HideContacts ? m_model->driver->phone : QString());
    showMoney();
}

// The detail depends on the source, so the old choice is dropped before the new label and names
// are fetched. SourceChanged comes after that, when the record no longer holds a detail of another
// source.
void TOrderForm::OrderSourceComboChange()
{
    OrderWindowModel& m = *m_model;
    m.record.SpecCombo.clear();
    const OrderSourceDetail d = m.SourceDetail();
    SpecLabel->setText(d.label);
    setItems(SpecCombo, d.names, QString());
    markRequiredFields();
    // A source without a label has no detail to choose: the pair is then hidden even where the
    // rules would show the combo box.
    const bool shown = !d.label.isEmpty() && m.rules.visible(QStringLiteral("SpecCombo"));
    SpecLabel->setVisible(shown);
    SpecCombo->setVisible(shown);
    m.SourceChanged();
    showMoney();
}

void TOrderForm::SpecComboChange()
{
    // A dispatcher's contacts are the field's hint.
    QString hint;
    // Only the dispatcher source leads to a lookup. For other sources, an empty choice or a name
    // that is not found, the hint stays empty and replaces one left by an earlier dispatcher.
    if (m_model->record.OrderSourceCombo == kDispatcherSourceName && !m_model->record.SpecCombo.isEmpty())
        if (const std::optional<OrderDispatcherTerms> t = OrderDispatcherByName(ctx().db(), m_model->record.SpecCombo))
            hint = t->contacts;
    SpecCombo->setToolTip(hint);
    m_model->SpecChanged();
    showMoney();
}

}  // namespace kv
