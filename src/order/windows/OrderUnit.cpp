/*
 * Builds the order window and moves data between its controls and the record held by its model.
 * Start must create the model first; ShowRecord then fills captions, lists, fields, marks, pages
 * and money from the record. While code fills controls, OrderFilling marks it in m_filling, which
 * keeps change notices and exchange slots from acting on a half-filled window. OKBtnClick hands
 * the record to the model's Store and then shows it again or closes the window. The list functions
 * near the end let the exchange slots reload, read and set a choice without knowing its combo box.
 */
#include "order/windows/OrderUnit.h"

#include "order/windows/OrderCommentsPage.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderPayDocsPanel.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderStaffPage.h"
#include "order/windows/OrderStagesPage.h"

#include "order/OrderFiles.h"
#include "order/OrderMainPage.h"
#include "order/OrderValidation.h"
#include "shell/AppContext.h"
#include "shell/ProgramSettings.h"
#include "shell/windows/ChildWindowHost.h"
#include "order/CurrencyInsurance.h"
#include "shell/UserMessages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/UFileCatcher.h"
#include "ui/WindowSize.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The windows an order window opens, by base name; each is named with the
// order window's number after it and closes with it.
const char* const kDependents[] = {
    "OrderNewClientForm", "ClientSearchForm", "OrderNewCustomerForm", "OrderNewAutoTypeForm", "OrderNewTarifForm",
    "OrderNewFixTarifForm", "OrderNewWorkerForm", "WorkerSearchForm", "SelectTransportForm", "SelectDriverForm",
    "OrderNewTransportForm", "OrderNewDriverForm", "SelectTrailerForm", "OrderTrailerEditForm", "PiecePaymentForm",
    "WorkPiecePaymentForm", "OrderWorkerForm", "OrderBusyList", "RouteBaseForm", "InfoBaseForm", "ClientCardForm",
    "CustomerCardForm", "AutoTypeCardForm", "TarifCardForm", "FixTarifCardForm", "WorkerCardForm",
    "TransportCardForm", "DriverCardForm", "TrailerCardForm", "OrderPDForm", "OrderWorkerPDForm", "LoadKladrForm",
    "UnloadKladrForm", "DispPiecePaymentForm", "OrderNewAgentForm", "AgentCardForm", "TarifBaseForm",
    "ClientPayCondForm", "WorkerPayCondForm", "AddGruzForm", "SubWorkerPayDocsForm", "ClientOrderDocForm",
    "WorkerOrderDocForm", "OrderDogovorForm", "OrderWorkerDogovorForm", "OrderSelectStaffForm", "AddPayDocsForm",
    "ChangeOrderCoManagerForm", "RouteEditForm"};

}  // namespace

// Only builds and connects the controls. The model does not exist until Start, which is why code
// that can run earlier tests m_model first.
TOrderForm::TOrderForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Создание заказа"));
    setAcceptDrops(true);
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    buildHeading(top);
    root->addLayout(top);

    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    // The pages are built before the tabs are added, since addTab takes the finished widgets. The
    // order of the addTab calls is the order of the tabs on screen.
    OrderPage = buildOrderPage();
    buildOtherPages();
    InsurancePage = buildInsurancePage();
    PaymentPage = buildPaymentPage();
    Pager->addTab(OrderPage, QStringLiteral("Заказ"));
    Pager->addTab(InfoPage, QStringLiteral("Инфо"));
    Pager->addTab(ServicePage, QStringLiteral("Услуги"));
    Pager->addTab(StaffPage, QStringLiteral("Персонал"));
    Pager->addTab(MultiModalPage, QStringLiteral("Этапы"));
    Pager->addTab(ExpensesPage, QStringLiteral("Расходы"));
    Pager->addTab(InsurancePage, QStringLiteral("Страховка"));
    Pager->addTab(DocPage, QStringLiteral("Документы"));
    Pager->addTab(CommentPage, QStringLiteral("Комментарии"));
    Pager->addTab(PaymentPage, QStringLiteral("Оплата"));
    root->addWidget(Pager, 1);

    auto* bottom = new QHBoxLayout;
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->hide();
    bottom->addWidget(PB, 1);
    bottom->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(OKBtn);
    bottom->addWidget(SaveBtn);
    bottom->addWidget(CancelBtn);
    root->addLayout(bottom);

    // Started by focusOk. The delay lets the event in progress finish first, so that its own focus
    // changes do not take the focus from the button again. A button disabled by then is left
    // alone.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] {
        if (OKBtn->isEnabled())
            OKBtn->setFocus();
    }));
    buildMenus();
    connectOrderPage();
    connectPaymentPage();
    buildMainPage();
    // Every page scrolls inside the window where it is smaller than the page
    // (a small screen, a larger font); the buttons below stay in sight.
    for (QWidget* p : {InfoPage, ServicePage, StaffPage, MultiModalPage, ExpensesPage, DocPage, CommentPage})
        ui::ScrollBodyAbove(p, 0);
    // The flag is keepOpen: "Создать" stores and closes, "Записать" stores and leaves the window
    // open.
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // An order another command of this workstation changed meanwhile: a
    // window with nothing typed (nor a cell being typed into) reads the whole
    // order again; one with changes of its own reads the payment marks and
    // keeps the version it read, so that its save meets the "Одновременный
    // доступ" message rather than storing over what the other command wrote.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // A claim stored or answered for this order.
        if (m_model && c.table == u"Полисы" && m_model->record.stored() && m_filling == 0)
            ui::RunGuarded([this] { ShowInsuranceInfo(); });
        // An information position added, changed or deleted in its catalogue.
        if (m_model && c.table == u"ИнфоПозиции" && m_filling == 0)
            ui::RunGuarded([this] {
                // The model learns of the change first, because the grid is then drawn anew from
                // it.
                m_model->InfoCatalogueChanged();
                showInfoGrid();
                // An open contact panel is shown again for the side it stands for, kept in GOGP's
                // "Tag" property: 1 stays 1, any other value counts as 2.
                if (ContactPanel->isVisible())
                    ShowContactPanel(GOGP->property("Tag").toInt() == 1 ? 1 : 2);
            });
        // Preorders are left out because their numbers are separate from the orders': a change of
        // order 12 says nothing about preorder 12. A disabled CancelBtn means this window is
        // storing at the moment, so the notice may be its own.
        if (m_model && c.table == u"Заказы" && c.kind == Change::Kind::Changed && c.id == m_model->record.ID &&
            m_model->record.stored() && !m_model->preorder() && CancelBtn->isEnabled() && m_filling == 0) {
            // Changed() compares what has reached the record; text in an open cell editor has not,
            // so cellBeingEdited is asked separately. Without it a reread would throw that text
            // away.
            if (m_model->mode == OrderWindowMode::StoredOrder && !m_model->Changed() && !cellBeingEdited())
                rereadStored();
            else
                UpdateOptions();
        }
    });
    // Runs last because findChildren sees only the widgets that exist now. A money field created
    // later would not get the filter, and Enter in it would not store the order.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<ui::TMoneyEdit*>(w) || qobject_cast<QLineEdit*>(w))
            w->installEventFilter(this);
}

// expandedTo takes the larger value of each side on its own: a hint of 900 by 700 becomes 993 by
// 700.
QSize TOrderForm::sizeHint() const
{
    // Opened at the size its pages need (at least as designed), within the
    // main window's area: where that is lower, the pages scroll and the
    // buttons stay in sight.
    return TChildForm::sizeHint().expandedTo(QSize(993, 635));
}

TOrderForm::~TOrderForm() = default;

// Replaces any earlier model. It shows nothing; ShowRecord does that once the record is filled.
void TOrderForm::Start(OrderWindowMode mode)
{
    m_model = std::make_unique<OrderWindowModel>(ctx(), mode, ctx().messages());
}

// Gives -1 for a view-only window, 1 for a stored record, and 0 for a new one or before Start.
// View-only is tested first, so a stored order opened for viewing gives -1, which OKBtnClick
// refuses.
int TOrderForm::OkTag() const
{
    if (!m_model)
        return 0;
    if (m_model->viewOnly())
        return -1;
    return m_model->record.stored() ? 1 : 0;
}

// Empty until the record is stored. A stored preorder also returns its number here, so a caller
// that needs an order must test preorder() as well, as InsureCargo does.
QString TOrderForm::Order_ID() const
{
    return m_model && m_model->record.stored() ? QString::number(m_model->record.ID) : QString();
}

bool TOrderForm::cellBeingEdited() const
{
    // A value typed into a grid's cell reaches the record when its editor
    // closes; while it is open, the editor has the focus.
    const QWidget* f = QApplication::focusWidget();
    // The focus may be in another window of the program, which says nothing about this one.
    if (!f || !isAncestorOf(f))
        return false;
    // The climb starts at the parent of the focused widget: a grid that has the focus itself has
    // no editor open, while an editor sits inside the grid and meets it on the way up.
    for (const QWidget* p = f->parentWidget(); p && p != this; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// ---- Showing the record ------------------------------------------------------------------------

void TOrderForm::setItems(QComboBox* box, const QStringList& items, const QString& current, bool addMissing)
{
    // Clearing and filling the box emits change signals; the mark tells them from a choice made by
    // the user.
    OrderFilling f(m_filling);
    box->clear();
    box->addItems(items);
    // With items A and B and current C, addMissing appends C and selects it at index 2. Without it
    // findText gives -1 and the box shows no choice.
    if (!current.isEmpty() && addMissing && box->findText(current) < 0)
        box->addItem(current);
    box->setCurrentIndex(current.isEmpty() ? -1 : box->findText(current));
}

// Fills every combo box of the window from the caches, the database and the model, and selects
// what the record holds. Values no longer offered are added, since setItems is called here without
// turning that off, so an old order is shown as it was stored.
void TOrderForm::showLists()
{
    OrderWindowModel& m = *m_model;
    const OrderRecord& r = m.record;
    const ReferenceCaches& c = ctx().caches();
    setItems(CLT_Firm, c.Firms.FirmList, r.Firm);
    setItems(WRK_Firm, c.Firms.FirmList, r.WRK_Firm);
    setItems(OrderState, c.OrderStateList, r.OrderState);
    setItems(ClientName, OrderClientNames(ctx()), r.ClientName);
    setItems(ClientFaceCombo, m.ContactItems(), r.ClientFaceCombo);
    setItems(AutoType, OrderVehicleTypeNames(ctx().db()), r.AutoType);
    const QStringList tariffs = m.TariffItems();
    // An order without a tariff shows the first one offered; the record is not changed by this.
    // With no tariffs at all, value(0) is empty and nothing is selected.
    setItems(TarifName, tariffs, r.TarifName.isEmpty() ? tariffs.value(0) : r.TarifName);
    setItems(WorkerName, OrderPerformerNames(ctx().db()).names, r.WorkerName);
    // "(нет)" stands for no agent on screen only; takeChoice turns it back into an empty name.
    setItems(AgentCombo, m.AgentItems(), r.AgentCombo.isEmpty() ? QStringLiteral("(нет)") : r.AgentCombo);
    setItems(AutoCombo, m.VehicleItems(), r.AutoCombo);
    setItems(DriverCombo, m.DriverItems(), r.DriverCombo);
    setItems(OrderSourceCombo, OrderSourceNames(ctx().db()).names, r.OrderSourceCombo);
    const OrderSourceDetail detail = m.SourceDetail();
    setItems(SpecCombo, detail.names, r.SpecCombo);
    SpecLabel->setText(detail.label);
    {
        OrderFilling f(m_filling);
        CurrencyType->clear();
        CurrencyType->addItems(c.CurrencyList);
        // Currency numbers start at 1 and box positions at 0, so number 3 selects position 2.
        // Numbers outside the list go to its nearest end: with four currencies 0 gives 0 and 9
        // gives 3. The inner max keeps the upper bound from falling to -1 with an empty list,
        // which clamp does not allow.
        CurrencyType->setCurrentIndex(std::clamp(r.Currency_ID - 1, 0, std::max(0, int(c.CurrencyList.size()) - 1)));
        for (QComboBox* box : {ClientPayType, WorkerPayType}) {
            box->clear();
            box->addItems(c.PAY_TYPE);
        }
        ClientPayType->setCurrentIndex(r.ClientPayType);
        WorkerPayType->setCurrentIndex(r.WorkerPayType);
    }
    LoadPayCond(1);
    LoadPayCond(2);
}

// Side 1 is the client, any other value the performer. The condition is free text, with the list
// as suggestions.
void TOrderForm::LoadPayCond(int t)
{
    OrderFilling f(m_filling);
    QComboBox* box = t == 1 ? ClientPayCond : WorkerPayCond;
    const QStringList& list = t == 1 ? ctx().caches().CLT_PAY_COND : ctx().caches().WRK_PAY_COND;
    QString text = t == 1 ? m_model->record.ClientPayCond : m_model->record.WorkerPayCond;
    // A stored "-" means that no condition was given, and the field is shown empty.
    if (text == u"-")
        text.clear();
    box->clear();
    box->addItems(PayCondItems(list));
    // The selection is taken off before the text is set, because changing the index would
    // overwrite the edit text. The stored condition need not be in the list.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Shows the contract type of each side as a link, with href 1 for the client and 2 for the
// performer. A side without a chosen name gets no text and its link is hidden.
void TOrderForm::showContracts()
{
    const QStringList& types = ctx().caches().ContractType;
    const OrderRecord& r = m_model->record;
    // Type numbers start at 1, and 0 counts as the first type too: 0 and 1 give position 0, 2
    // gives position 1, 3 gives position 2.
    auto typeOf = [&](int t) { return t < 2 ? types.value(0) : types.value(t - 1); };
    // With one type or none there is nothing to choose, so both links go away.
    if (types.size() <= 1) {
        CltContract->setHTMLText({});
        WrkContract->setHTMLText({});
        CltContract->hide();
        WrkContract->hide();
        return;
    }
    // A type number beyond the list leaves the link as it was.
    if (r.CltContractType <= types.size())
        CltContract->setHTMLText(r.ClientName.isEmpty() ? QString()
                                                        : QStringLiteral("Тип договора:  <B><A href=\"1\">") +
                                                              typeOf(r.CltContractType).toHtmlEscaped() + QStringLiteral("</A></B>"));
    if (r.WrkContractType <= types.size())
        WrkContract->setHTMLText(r.WorkerName.isEmpty() ? QString()
                                                        : QStringLiteral("Тип договора:  <B><A href=\"2\">") +
                                                              typeOf(r.WrkContractType).toHtmlEscaped() + QStringLiteral("</A></B>"));
    // The visibility is settled after the texts, since it depends on whether there is one, and
    // then on the rule of the control.
    CltContract->setVisible(!CltContract->HTMLText().isEmpty() && m_model->rules.visible(QStringLiteral("CltContract")));
    WrkContract->setVisible(!WrkContract->HTMLText().isEmpty() && m_model->rules.visible(QStringLiteral("WrkContract")));
}

void TOrderForm::showOrderPage()
{
    OrderFilling f(m_filling);
    const OrderRecord& r = m_model->record;
    OrderNumber->setText(r.OrderNumber);
    ClientOrder->setText(r.ClientOrder);
    GoToDone->setChecked(r.GoToDone);
    CloseOrder->setChecked(r.CloseOrder);
    ManagerNameLabel->setText(r.CoManager_ID > 0 ? r.CoManagerName : QStringLiteral("—"));
    FixTarif->setChecked(r.FixTarif);
    // The date fields cannot show an empty value. A missing start shows as today at 0:00 and a
    // missing end as the start; both are for show and are not written to the record here.
    const QDateTime start = r.Start.isValid() ? r.Start : QDateTime(ctx().clock().now().date(), QTime(0, 0));
    const QDateTime end = r.End.isValid() ? r.End : start;
    StartDate->setDate(start.date());
    StartTime->setTime(start.time());
    EndDate->setDate(end.date());
    EndTime->setTime(end.time());
    TimePeriodPanel->setVisible(r.TimeWindows);
    StartTimeTo->setTime(r.StartTimeTo.isValid() ? r.StartTimeTo : QTime(0, 0));
    EndTimeTo->setTime(r.EndTimeTo.isValid() ? r.EndTimeTo : QTime(0, 0));
    // The value is in minutes: 135 shows as 2:15. The remainder by 24 keeps the hour valid for
    // QTime, so 1500 minutes show as 1:00.
    AddTime->setTime(QTime(r.AddTimeValue / 60 % 24, r.AddTimeValue % 60));
    Freight->setChecked(r.Freight);
    // A point stored longer than the field (an import writes the whole
    // cell) is shown whole.
    ui::SetStoredText(Load, r.Load.value(0));
    ui::SetStoredText(Unload, r.Unload.value(0));
    // The points past each side's first; a blank one only holds its row's place.
    qsizetype more = 0;
    // Counting starts at index 1, as the first point of each side has its own field. Loading
    // points A, B and a blank with unloading points C and D give 2: B and D.
    for (const QStringList* points : {&r.Load, &r.Unload})
        for (qsizetype i = 1; i < points->size(); ++i)
            more += points->at(i).trimmed().isEmpty() ? 0 : 1;
    RouteMore->setText(more > 0 ? QStringLiteral("Еще точек маршрута: %1").arg(more) : QString());
    RouteMore->setVisible(more > 0);
    TrailerLabel->setText(r.TrailerLabel);
    Gruz->setText(r.Gruz);
    GruzCnt->setText(r.GruzCnt);
    GruzMass->setText(r.GruzMass);
    GruzVol->setText(r.GruzVol);
    GruzComplect->setText(r.GruzComplect);
    GruzCond->setText(r.GruzCond);
    GruzLoad->setText(r.GruzLoad);
    GruzUnload->setText(r.GruzUnload);
    // setPlainText resets the cursor and the undo history, so it is called only when the text
    // really differs.
    if (Comment->toPlainText() != r.Comment)
        Comment->setPlainText(r.Comment);
    LoadFace->setText(r.LoadFace);
    LoadFacePhone->setText(r.LoadFacePhone);
    UnloadFace->setText(r.UnloadFace);
    UnloadFacePhone->setText(r.UnloadFacePhone);
    DraftSumm->setValue(Money::fromDouble(r.DraftSumm));
    // The distance is shown in this field for a preorder only; for an order it is emptied.
    DraftKM->setText(m_model->preorder() ? m_model->KMText : QString());
    showContracts();
}

// Shows the money and what depends on it, computing no sum itself: the record and the pricing must
// be settled before the call. It is run after each change of the money, often while the user is
// still typing.
void TOrderForm::showMoney()
{
    OrderFilling f(m_filling);
    OrderWindowModel& m = *m_model;
    const OrderRecord& r = m.record;
    const OrderPricing& p = m.pricing;
    // The field being typed in keeps the user's text.
    auto set = [this](ui::TMoneyEdit* e, Money v) {
        // Writing into the field the user is typing in would move the cursor and reformat
        // half-typed text, so m_typing is passed over here and in setText.
        if (e != m_typing)
            e->setValue(v);
    };
    auto setText = [this](QLineEdit* e, const QString& t) {
        if (e != m_typing)
            e->setText(t);
    };
    setText(KM, m.KMText);
    setText(TN, m.TNText);
    setText(KB, m.KBText);
    set(Mileage, r.Mileage);
    set(TonnSumm, r.TonnSumm);
    set(KubSumm, r.KubSumm);
    set(WRK_Mileage, r.WRK_Mileage);
    set(WRK_TonnSumm, r.WRK_TonnSumm);
    set(WRK_KubSumm, r.WRK_KubSumm);
    set(Summ, r.Summ);
    set(ClientSumm, r.ClientSumm);
    set(WorkerMoney, r.WorkerMoney);
    set(DispMoney, r.DispMoney);
    set(BonusSum, r.BonusSum);
    set(SubSum, r.SubSum);
    set(Profit, r.Profit);
    set(CargoCost, r.CargoCost);
    set(Insurance, r.Insurance);
    // Up to 15 significant digits with a decimal comma and no trailing zeros: 92.5 shows as
    // "92,5". A zero leaves the field empty, so that its placeholder, the currency's name, can be
    // seen.
    setText(ClientCurrency, r.ClientCurrency == 0 ? QString() : QString::number(r.ClientCurrency, 'g', 15).replace(u'.', u','));
    setText(WorkerCurrency, r.WorkerCurrency == 0 ? QString() : QString::number(r.WorkerCurrency, 'g', 15).replace(u'.', u','));
    Insurer1->setChecked(r.Insurer1);
    Insurer2->setChecked(!r.Insurer1);
    CLT_HTML->setHTMLText(p.labels.CLT_HTML);
    WRK_HTML->setHTMLText(p.labels.WRK_HTML);
    TimeCondLabel->setText(p.labels.TimeCondLabel);
    MinTime->setText(p.labels.MinTime);
    ComingTime->setText(p.labels.ComingTime);
    TotalTime->setText(p.TotalTime.isEmpty() ? QStringLiteral("0:00") : p.TotalTime);
    const OrderControlRules& rules = m.rules;
    ComingTime->setVisible(p.labels.ComingTimeShown);
    ComingTimeLabel->setVisible(p.labels.ComingTimeShown);
    // A fixed rate does not go by distance or weight, so the panel is hidden then even when the
    // rule allows it.
    MileagePanel->setVisible(rules.visible(QStringLiteral("MileagePanel")) && !r.FixTarif);
    CheckText->setHTMLText(p.CheckText);
    CheckPanel->setVisible(!p.CheckText.isEmpty());
    Profitability->setText(p.Profitability);
    DriverMust->setValue(p.DriverMust);
    DriverMust->setVisible(p.DriverMustShown && rules.visible(QStringLiteral("DriverMust")));
    // isVisible() would be false while the page's tab is not the current one. isVisibleTo asks
    // only whether the field would show within its panel, so the label follows the field on a
    // hidden tab too.
    DriverMustLabel->setVisible(DriverMust->isVisibleTo(WorkerPanel));
    WorkerCalcBtn->setVisible(p.WorkerCalcPanelShown && rules.visible(QStringLiteral("WorkerCalcPanel")));
    ClientSummPanel->setVisible(r.ClientSummShown && rules.visible(QStringLiteral("ClientSumm")));
    // Currency number 1 and below need no second amount; the currency fields appear from number 2
    // on.
    const bool foreign = r.Currency_ID > 1;
    ClientCurrency->setVisible(foreign && rules.visible(QStringLiteral("ClientCurrency")));
    WorkerCurrency->setVisible(foreign && rules.visible(QStringLiteral("WorkerCurrency")));
    const QString suffix = foreign ? QStringLiteral(" ") + r.CurrencyType : QString();
    ClientCurrency->setPlaceholderText(suffix.trimmed());
    WorkerCurrency->setPlaceholderText(suffix.trimmed());
    // The bonus panel shows in place of the dispatcher's while the
    // dispatcher gets nothing and the client has a bonus.
    if (rules.visible(QStringLiteral("DispPanel"))) {
        // The two panels exclude each other. When the rule hides DispPanel neither is touched
        // here, so the settings made by the rules stay.
        DispPanel->setVisible(!p.BonusPanelShown);
        BonusPanel->setVisible(p.BonusPanelShown);
    }
    // The payment types are those of the record, whichever handler settled
    // them (a chosen client's or performer's card among them).
    if (ClientPayType->currentIndex() != r.ClientPayType)
        ClientPayType->setCurrentIndex(r.ClientPayType);
    // Set only when different, so that a plain refresh emits no change signal.
    if (WorkerPayType->currentIndex() != r.WorkerPayType)
        WorkerPayType->setCurrentIndex(r.WorkerPayType);
    // Must come last: it takes away the performer's calculator that was shown above.
    showFrozenSums();
}

void TOrderForm::showFrozenSums()
{
    // A frozen sum, or one the user may not type, is read-only and has no
    // calculator; the program still computes the one it may.
    const OrderWindowModel& m = *m_model;
    const OrderRecord& r = m.record;
    const OrderControlRules& rules = m.rules;
    // The tooltip is set in both cases, so that the note about freezing disappears when the sum is
    // released.
    auto lock = [&](ui::TMoneyEdit* e, const char* control, bool frozen) {
        e->setReadOnly(frozen || rules.state(QString::fromUtf8(control)).readOnly);
        e->setToolTip(frozen ? QStringLiteral("Сумма заморожена") : QString());
    };
    lock(Summ, "Summ", r.FixClientMoney);
    lock(ClientSumm, "ClientSumm", r.FixClientMoney);
    lock(WorkerMoney, "WorkerMoney", r.FixWorkerMoney);
    // Reads the enabled and read-only states, so it must follow the lock calls and the rules. A
    // calculator beside a field that takes no input would let the user change it anyway.
    ClientCalcBtn->setVisible(rules.visible(QStringLiteral("ClientCalcPanel")) && !r.FixClientMoney && Summ->isEnabled()
                              && !Summ->isReadOnly());
    ClientSummCalcBtn->setVisible(rules.visible(QStringLiteral("ClientCalcPanel")) && !r.FixClientMoney
                                  && ClientSumm->isEnabled() && !ClientSumm->isReadOnly());
    // Only hides the button and never shows it. Whether it may show is decided in showMoney, so a
    // released sum gets its calculator back by way of showMoney, not by a call here alone.
    if (WorkerMoney->isReadOnly())
        WorkerCalcBtn->hide();
}

void TOrderForm::showPaymentMarks()
{
    OrderFilling f(m_filling);
    const OrderRecord& r = m_model->record;
    const OrderControlRules& rules = m_model->rules;
    const QDate today = ctx().clock().now().date();
    // Each mark is a check box with a date that shows only while the mark is on. A mark without a
    // valid date offers today, so switching it on starts from a usable date.
    auto flag = [&](QCheckBox* box, QDateEdit* date, const DatedFlag& value, const char* control) {
        box->setChecked(value.on);
        date->setDate(value.date.isValid() ? value.date : today);
        date->setVisible(value.on && rules.visible(QString::fromUtf8(control)));
    };
    flag(ClientPayment, ClientPayDate, r.ClientPayment, "ClientPayDate");
    flag(WorkerPayment, WorkerPayDate, r.WorkerPayment, "WorkerPayDate");
    flag(DispPayment, DispPayDate, r.DispPayment, "DispPayDate");
    flag(BonusPayment, BonusPayDate, r.BonusPayment, "BonusPayDate");
    flag(ClientDocsPass, ClientDocsPassDate, r.ClientDocsPass, "ClientDocsPassDate");
    flag(DocsPass, DocsPassDate, r.DocsPass, "DocsPassDate");
    flag(ClientPaymentLimit, ClientPaymentLimitDate, r.ClientPaymentLimit, "ClientPaymentLimitDate");
    flag(WorkerPaymentLimit, WorkerPaymentLimitDate, r.WorkerPaymentLimit, "WorkerPaymentLimitDate");
    // The button belongs to the limit date, so it needs the mark on, the rule, and a check box the
    // user may change.
    ClientLimitPlusBtn->setVisible(r.ClientPaymentLimit.on && rules.visible(QStringLiteral("ClientLimitPlusBtn")) &&
                                   ClientPaymentLimit->isEnabled());
    WorkerLimitPlusBtn->setVisible(r.WorkerPaymentLimit.on && rules.visible(QStringLiteral("WorkerLimitPlusBtn")) &&
                                   WorkerPaymentLimit->isEnabled());
    ClientDocsPassInfo->setText(r.ClientDocsPassInfo);
    DocsPassInfo->setText(r.DocsPassInfo);
}

// Refills every page below the main one. Loading the stages can change the profit, and the
// insurance sets ClaimShown in the pricing, so ShowRecord shows the money after this.
void TOrderForm::showPages()
{
    showInfoGrid();
    // Without a handler in OpenPayDocs there is no journal to open, and its buttons stay hidden.
    SubFirmPDLogFastBtn->setVisible(bool(OpenPayDocs));
    ExpensesPageUnit->ExpenPDLogBtn->setVisible(bool(OpenPayDocs) && !m_model->preorder());
    ExpensesPageUnit->LoadExpenPos();
    ServicesPageUnit->LoadService();
    StaffPageUnit->LoadStaff();
    DocPageUnit->LoadDocData();
    DocPageUnit->LoadFiles();
    DocPageUnit->PayDocs->LoadPayDocs();
    CommentPageUnit->LoadComments();
    StagesPageUnit->LoadWorkerList();
    ShowInsuranceInfo();
}

void TOrderForm::ShowInsuranceInfo()
{
    const OrderWindowModel& m = *m_model;
    const bool shown = m.record.InsuranceShown && !m.preorder() && bool(OpenInsurance);
    InsuranceInfo info;
    // Only a stored record has a number to look up. Otherwise info keeps its initial state, and
    // the text of an order shown earlier is emptied below.
    if (shown && m.record.stored())
        info = LoadInsuranceInfo(ctx().db(), m.record.ID, m.mode == OrderWindowMode::Duplicate);
    ClaimInfo->setHTMLText(info.ClaimInfo);
    // The application's sum is its own: the cargo value no longer sets it.
    m_model->pricing.ClaimShown = !info.ClaimInfo.isEmpty();
    CargoInsuranceBtn->setVisible(shown && !m.viewOnly() && info.CargoInsuranceBtnShown);
}

void TOrderForm::InsureCargo()
{
    if (!OpenInsurance)
        return;
    // Saved first, with the window kept open: a new order gets the number the insurance is
    // attached to only by being stored.
    OKBtnClick(true);
    // A preorder is no order: its number names another order's insurance.
    if (Order_ID().isEmpty() || !m_model || m_model->preorder()) {
        ctx().messages().ShowInformation(QStringLiteral("Страхование груза по заказу"), QStringLiteral("Заказ не создан."));
        return;
    }
    OpenInsurance(Order_ID().toInt(), true);
}

// Sets the title, the caption of the OK button, the name of the first tab and the names of the
// dependent windows. It runs with each ShowRecord, as a save can turn a new order into a stored
// one.
void TOrderForm::showCaption()
{
    const OrderWindowModel& m = *m_model;
    const QString number = m.preorder() ? QString::number(m.record.ID) : m.numberText();
    setWindowTitle(OrderWindowCaption(m.mode, number, m.heading.author));
    OKBtn->setText(m.viewOnly() ? kViewOnlyCaption : OrderOkCaption(m.mode));
    // setTabText needs a valid position; indexOf gives -1 when the page is not among the tabs.
    if (Pager->indexOf(OrderPage) >= 0)
        Pager->setTabText(Pager->indexOf(OrderPage), m.preorder() ? QStringLiteral("Предзаказ") : QStringLiteral("Заказ"));
    // Emptied first, or every refresh would add all the names again. With Tag 7, "RouteEditForm"
    // becomes "RouteEditForm7", which keeps the windows of two open orders apart.
    DependentWindows.clear();
    for (const char* base : kDependents)
        DependentWindows << QString::fromUtf8(base) + QString::number(Tag);
}

// Shows the whole record, and the order of the steps matters. The rules come before the money,
// because showFrozenSums reads which fields are enabled. The pages come before the money too,
// because loading them can change the totals.
void TOrderForm::ShowRecord()
{
    CurCLT = m_model->record.ClientName;
    CurWRK = m_model->record.WorkerName;
    showCaption();
    showLists();
    applyRules();
    markRequiredFields();
    // After the rules: the stage buttons also go by the order's state.
    LoadWorkerList();
    applyColors();
    layoutMoneyPanels();
    showOrderPage();
    showPaymentMarks();
    showPages();
    ShowInvoice();
    showMoney();
    CheckForMust();
    // View-only comes after all the other steps, so that none of them can open a control again.
    if (m_model->viewOnly())
        showViewOnly();
}

// Used only when the window has no changes of its own, since everything shown is replaced by what
// the database holds.
void TOrderForm::rereadStored()
{
    OrderWindowModel& m = *m_model;
    QWidget* page = Pager->currentWidget();
    // openMark is saved before the reading and put back after it, so the window goes on with the
    // mark it was opened with.
    const int mark = m.openMark;
    // When the order cannot be read, the window stays as it was.
    if (!m.FillStored(m.record.ID))
        return;
    m.openMark = mark;
    m.Settle();
    ShowRecord();
    // The user is taken back to his tab, unless the order as read now hides it: the rules applied
    // in ShowRecord may have changed with its state.
    if (page && Pager->indexOf(page) >= 0 && Pager->isTabVisible(Pager->indexOf(page)))
        Pager->setCurrentWidget(page);
}

// ---- Storing and closing ---------------------------------------------------------------------

bool TOrderForm::OKBtnClick(bool keepOpen)
{
    // Refuses without a model, in a view-only window, while a store is already running (CancelBtn
    // is disabled then) and while m_converting is above zero. The key, the buttons and InsureCargo
    // all come through here, so this test covers them all.
    if (!m_model || OkTag() == -1 || !CancelBtn->isEnabled() || m_converting > 0)
        return false;
    OrderWindowModel& m = *m_model;
    // A connection that failed is tried again before anything runs on it
    // (on the server: a ping, then a new connection); while it cannot be
    // had, its error is shown and the window keeps what was typed.
    ctx().CheckConnection();
    // Besides stopping a second click, the disabled CancelBtn is the sign that a store is running:
    // FormCloseQuery, the change notice and the test above all read it.
    for (QPushButton* b : {OKBtn, SaveBtn, CancelBtn})
        b->setEnabled(false);
    PB->setRange(0, 6);
    PB->setValue(0);
    PB->show();
    // A file store given from outside is used when there is one; otherwise one is made for this
    // save and goes with it.
    std::shared_ptr<OrderFileStore> files = Files ? Files : std::shared_ptr<OrderFileStore>(MakeOrderFileStore(ctx()));
    OrderWindowModel::StoreOutcome out;
    // On any exception the buttons are restored and the same exception is passed on. Without that,
    // CancelBtn would stay disabled and the window could be neither saved nor closed.
    try {
        out = m.Store(keepOpen, *files, [this] { PB->setValue(PB->value() + 1); });
    } catch (...) {
        PB->hide();
        for (QPushButton* b : {OKBtn, SaveBtn, CancelBtn})
            b->setEnabled(true);
        throw;
    }
    PB->hide();
    for (QPushButton* b : {OKBtn, SaveBtn, CancelBtn})
        b->setEnabled(true);
    // Unchanged counts as success: nothing needed writing, and the window closes or stays as
    // asked. Only when the record was neither stored nor unchanged does the save end here with
    // false.
    if (!out.stored && !out.unchanged) {
        // A refused check may have cleared the choice at fault. A failed
        // store runs nothing more: the connection may be gone, and the
        // window keeps what was typed for the next try.
        if (out.result.outcome != OrderSaveResult::Outcome::Failed) {
            ShowRecord();
            focusMissingField(out.result.step);
        }
        return false;
    }
    if (out.stored) {
        // Read after the store, because a new order has its number only now.
        const int id = m.record.ID;
        RememberOrderItems(ctx(), m.record.Load, m.record.Unload, m.record.Gruz);
        if (Events) {
            // The notices go out only after the order was really stored, not when it was
            // unchanged. A preorder refreshes the preorder list; an order may send an SMS instead,
            // if the settings ask for it.
            for (const QString& event : out.result.mailEvents)
                Events->SendMailNotification(event, id, QString::number(id));
            if (m.preorder())
                Events->UpdatePreorderList();
            else if (m.settings.SmsRequest)
                Events->SendSMS(id);
        }
    }
    if (!keepOpen) {
        CloseWindow();
        return true;
    }
    // What the store changed, such as the number and the mode behind the captions, is shown from
    // the record again.
    ShowRecord();
    if (host())
        host()->SetActive(Tag);
    return true;
}

// Decides whether the window may close. FormClose does the actual clearing up afterwards.
bool TOrderForm::FormCloseQuery()
{
    // A window closed in the middle of a store would be destroyed under the code still running on
    // it.
    if (!CancelBtn->isEnabled() || m_converting > 0)
        return false;
    if (m_model && !m_model->viewOnly()) {
        const OrderRecord& r = m_model->record;
        // A new record is worth a question only once a client is chosen; without one it closes at
        // once. A stored record asks only when something in it has changed.
        if (!r.stored() && !r.ClientName.isEmpty()) {
            if (!ctx().messages().AskQuestion(
                    QStringLiteral("Закрытие окна"),
                    m_model->preorder()
                        ? QStringLiteral("Вы действительно хотите <b>закрыть окно нового предзаказа</b> без сохранения?")
                        : QStringLiteral("Вы действительно хотите <b>закрыть окно нового заказа</b> без сохранения?")))
                return false;
        } else if (r.stored() && m_model->Changed()) {
            if (!ctx().messages().AskQuestion(
                    QStringLiteral("Закрытие окна"),
                    QStringLiteral("Вы действительно хотите <b>закрыть окно заказа</b> без сохранения изменений?")))
                return false;
        }
    }
    // StopClose refuses one closing and clears itself, so the next attempt goes through.
    if (StopClose) {
        StopClose = false;
        return false;
    }
    return true;
}

// Lets go of what the window held: the model's mark on the order and the exchange slots addressed
// to this window. The slots are cleared even when the database fails, so no later choice waits for
// a window that is gone.
void TOrderForm::FormClose()
{
    if (!m_model)
        return;
    try {
        m_model->Closed();
    } catch (const db::DbError&) {
        // The mark only warns others; a lost connection drops it anyway.
    }
    ClearOrderSlots(ctx().exchange(), Ref());
}

void TOrderForm::FormActivate()
{
    TakeOrderSlotsNow();
}

void TOrderForm::TakeOrderSlotsNow()
{
    // Nothing is taken before the model exists, while the window has no number, or during a fill,
    // when a choice would be mixed with half-shown data.
    if (!m_model || Tag == 0 || m_filling > 0)
        return;
    TakeOrderSlots(ctx().exchange(), Ref(), *this);
}

void TOrderForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1: {
        const QString path = m_model ? OrderHelpPath(m_model->mode, m_model->viewOnly()) : QString();
        // An empty path or address means there is no help for this kind of window, and the key
        // does nothing.
        const QString url = path.isEmpty() ? QString() : ctx().env().Settings.serviceUrl(path);
        if (!url.isEmpty())
            ctx().opener().open(url);
        return;
    }
    case Qt::Key_F2:
        Pager->setCurrentWidget(OrderPage);
        return;
    // While one of the two search fields has the focus, F3 does not switch the page. isTabVisible
    // gives false for position -1, so a removed payment tab needs no test of its own.
    case Qt::Key_F3:
        if (!ClientSearch->hasFocus() && !WorkerSearch->hasFocus() && Pager->isTabVisible(Pager->indexOf(PaymentPage)))
            Pager->setCurrentWidget(PaymentPage);
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    default:
        break;
    }
    // Only keys not handled above reach the base class; the others return before this line.
    TChildForm::keyPressEvent(e);
}

bool TOrderForm::eventFilter(QObject* watched, QEvent* event)
{
    // The calculator images open the calculator of their field.
    if (event->type() == QEvent::MouseButtonPress) {
        ui::TMoneyEdit* field = watched == ClientCalcBtn       ? Summ
                                : watched == WorkerCalcBtn     ? WorkerMoney
                                : watched == DispCalcBtn       ? DispMoney
                                : watched == ClientSummCalcBtn ? ClientSumm
                                                               : nullptr;
        // Returning true ends the press here, so the image does not handle it as well.
        if (field) {
            OpenCalculator(field);
            return true;
        }
    }
    // Enter in a money field stores and closes, as OK does.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool sumField = watched == Summ || watched == ClientSumm || watched == ClientCurrency ||
                              watched == WorkerMoney || watched == WorkerCurrency || watched == DispMoney ||
                              watched == BonusSum || watched == Insurance || watched == SubSum;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && sumField) {
            auto* field = static_cast<QLineEdit*>(watched);
            if (!field->isReadOnly() && OKBtn->isEnabled()) {
                // Put off until the key event is over: the store may close the window, and the
                // field must not go while its own event is still being handled.
                QTimer::singleShot(0, this, ui::Guard([this] { OKBtnClick(false); }));
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// ---- Dropped files ----------------------------------------------------------------------------

void TOrderForm::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag is taken only where a file could also be added by button: the rule allows adding, the
    // documents page is shown and the window is not view-only.
    if (m_model && e->mimeData()->hasUrls() && m_model->rules.editable(QStringLiteral("AddFileBtn")) &&
        m_model->rules.visible(QStringLiteral("DocPage")) && !m_model->viewOnly())
        ui::AcceptFilesAsCopy(e);
}

void TOrderForm::dropEvent(QDropEvent* e)
{
    // Taken as copies: the files are read when the order is saved, so the
    // file manager must keep them.
    if (!ui::AcceptFilesAsCopy(e))
        return;
    DropFiles(ui::TFileCatcher::LocalFiles(e->mimeData()));
}

void TOrderForm::DropFiles(const QStringList& paths)
{
    // The files join the order's documents through the page, as it keeps their list; dropEvent
    // only picks out the local paths.
    DocPageUnit->AddFiles(paths);
}

// Called by the pages after they have changed the money in the model, as the stages page does when
// its total differs. It shows the result but works nothing out.
void TOrderForm::PageMoneyChanged()
{
    OrderFilling filling(m_filling);
    // An amount typed into an order priced by hand may have made its own
    // fixed rate.
    const OrderRecord& r = m_model->record;
    // The tariff list is read again only when the record's rate no longer matches the controls,
    // which spares the work on ordinary changes of a sum.
    if (FixTarif->isChecked() != r.FixTarif || TarifName->currentText() != r.TarifName) {
        FixTarif->setChecked(r.FixTarif);
        setItems(TarifName, m_model->TariffItems(), r.TarifName);
    }
    showMoney();
}

void TOrderForm::PageMarksChanged()
{
    // The boxes are set by code here; the mark keeps that from being taken for the user's own
    // ticking.
    OrderFilling filling(m_filling);
    showPaymentMarks();
}

// ---- The exchange slots -------------------------------------------------------------------------

QComboBox* TOrderForm::listBox(List l) const
{
    switch (l) {
    case List::Clients: return ClientName;
    case List::Contacts: return ClientFaceCombo;
    case List::VehicleTypes: return AutoType;
    case List::Tariffs: return TarifName;
    case List::Performers: return WorkerName;
    case List::Agents: return AgentCombo;
    case List::Vehicles: return AutoCombo;
    case List::Drivers: return DriverCombo;
    case List::Sources: return OrderSourceCombo;
    case List::SourceDetail: return SpecCombo;
    }
    return nullptr;
}

// The combo box's object name is also the key of its rule, so renaming a box would cut it off from
// its rule.
bool TOrderForm::enabled(List l) const
{
    return m_model && !m_model->viewOnly() && m_model->rules.editable(listBox(l)->objectName());
}

// Fills one list again after its catalogue has changed. The last argument of each setItems call
// decides what becomes of a chosen name that is no longer offered: kept in the list or dropped
// from the order.
void TOrderForm::reloadList(List l)
{
    OrderWindowModel& m = *m_model;
    const OrderRecord& r = m.record;
    // What the stored order points at stays listed, inactive or not.
    auto kept = [&r](const KeptLink& link, const QString& shown) { return r.kept(link, shown) != 0; };
    // The performer's rows only while he is the one the order was read with.
    auto his = [&r](const KeptLink& link, const QString& shown) { return r.keptOfWorker(link, shown) != 0; };
    // A stored order keeps its type and source listed, as when it was
    // opened; a new one offers only what the list holds now.
    const bool stored = r.stored();
    // A client made inactive stays on the stored order that points at him, while a tariff gone
    // from its list is dropped: its box goes empty and takeChoice then empties the record's name.
    // An agent, vehicle or driver stays only as long as the performer is the stored one.
    switch (l) {
    case List::Clients:
        setItems(ClientName, OrderClientNames(ctx()), r.ClientName, kept(r.Links.client, r.ClientName));
        break;
    case List::Contacts:
        setItems(ClientFaceCombo, m.ContactItems(), r.ClientFaceCombo, kept(r.Links.contact, r.ClientFaceCombo));
        break;
    case List::VehicleTypes: setItems(AutoType, OrderVehicleTypeNames(ctx().db()), r.AutoType, stored); break;
    case List::Tariffs: setItems(TarifName, m.TariffItems(), r.TarifName, false); break;
    case List::Performers:
        setItems(WorkerName, OrderPerformerNames(ctx().db()).names, r.WorkerName, kept(r.Links.worker, r.WorkerName));
        break;
    case List::Agents: setItems(AgentCombo, m.AgentItems(), r.AgentCombo, his(r.Links.workerContact, r.AgentCombo)); break;
    case List::Vehicles: setItems(AutoCombo, m.VehicleItems(), r.AutoCombo, his(r.Links.vehicle, r.AutoCombo)); break;
    case List::Drivers: setItems(DriverCombo, m.DriverItems(), r.DriverCombo, his(r.Links.driver, r.DriverCombo)); break;
    case List::Sources: setItems(OrderSourceCombo, OrderSourceNames(ctx().db()).names, r.OrderSourceCombo, stored); break;
    case List::SourceDetail: {
        const OrderSourceDetail d = m.SourceDetail();
        SpecLabel->setText(d.label);
        setItems(SpecCombo, d.names, r.SpecCombo, false);
        // The detail asked for depends on the source, so the marking of required fields is done
        // again with it.
        markRequiredFields();
        break;
    }
    }
    // The choice is what the list shows: a name it no longer holds (deleted
    // from it) is no longer the order's, and a save does not store it unseen.
    takeChoice(l);
}

QString TOrderForm::current(List l) const
{
    return listBox(l)->currentText();
}

// Copies the shown text into the record and nothing more; prices and dependent lists do not react.
// Those reactions are started by changed.
void TOrderForm::takeChoice(List l)
{
    OrderRecord& r = m_model->record;
    const QString t = listBox(l)->currentText();
    switch (l) {
    case List::Clients: r.ClientName = t; break;
    case List::Contacts: r.ClientFaceCombo = t; break;
    case List::VehicleTypes: r.AutoType = t; break;
    case List::Tariffs: r.TarifName = t; break;
    case List::Performers: r.WorkerName = t; break;
    case List::Agents: r.AgentCombo = t == u"(нет)" ? QString() : t; break;
    case List::Vehicles: r.AutoCombo = t; break;
    case List::Drivers: r.DriverCombo = t; break;
    case List::Sources: r.OrderSourceCombo = t; break;
    case List::SourceDetail: r.SpecCombo = t; break;
    }
}

// A name the list does not hold gives false and leaves both the box and the record as they were.
// The box is set under the filling mark, so the record is updated by takeChoice rather than
// through a signal, and the caller has to run changed if the rest should follow.
bool TOrderForm::select(List l, const QString& name)
{
    QComboBox* box = listBox(l);
    const int i = box->findText(name);
    if (i < 0)
        return false;
    {
        OrderFilling f(m_filling);
        box->setCurrentIndex(i);
    }
    takeChoice(l);
    return true;
}

void TOrderForm::addAndSelect(List l, const QString& name)
{
    QComboBox* box = listBox(l);
    // Added only when missing, so a name already listed does not appear twice. After this select
    // finds it.
    if (box->findText(name) < 0) {
        OrderFilling f(m_filling);
        box->addItem(name);
    }
    select(l, name);
}

// Runs what follows from a new choice. A contact or an agent only has to reach the record; the
// other lists have handlers of their own.
void TOrderForm::changed(List l)
{
    switch (l) {
    case List::Clients: ClientNameChange(); break;
    case List::Contacts: takeChoice(l); break;
    case List::VehicleTypes: AutoTypeChange(); break;
    case List::Tariffs: TarifNameChange(); break;
    case List::Performers: WorkerNameChange(); break;
    case List::Agents: takeChoice(l); break;
    case List::Vehicles: AutoComboChange(); break;
    case List::Drivers: DriverComboChange(); break;
    case List::Sources: OrderSourceComboChange(); break;
    case List::SourceDetail: SpecComboChange(); break;
    }
}

// Empties what belongs to the former client, his contact and the hint, but leaves the client's
// name for the caller to set.
void TOrderForm::clearClient()
{
    OrderFilling f(m_filling);
    m_model->record.ClientFaceCombo.clear();
    ClientFaceCombo->clear();
    ClientName->setToolTip({});
}

// The vehicle and the driver belong to a performer, so they go when he does. The record and the
// boxes are emptied together, as the filling mark keeps the boxes from updating the record
// themselves.
void TOrderForm::clearPerformerBlock()
{
    OrderFilling f(m_filling);
    OrderRecord& r = m_model->record;
    r.AutoCombo.clear();
    r.DriverCombo.clear();
    AutoCombo->clear();
    DriverCombo->clear();
    WorkerName->setToolTip({});
}

void TOrderForm::setTrailer(const QString& label, bool checkDocuments)
{
    // The record gets the label before the check, because CheckDocExpiry works on the record and
    // not on the control.
    m_model->record.TrailerLabel = label;
    TrailerLabel->setText(label);
    // Refused for its documents, it is no longer the order's: the label shows so.
    if (checkDocuments && !CheckDocExpiry(ctx(), m_model->record, 2, ctx().messages()))
        TrailerLabel->setText(m_model->record.TrailerLabel);
}

void TOrderForm::clearSpecHint()
{
    SpecCombo->setToolTip({});
}

void TOrderForm::reloadServices()
{
    // The model takes in the changed catalogue before the pages are filled from it.
    m_model->ServicesCatalogueChanged();
    showPages();
}

// Goes through the timer instead of setting the focus at once, so it can be called from a handler
// that still moves the focus itself.
void TOrderForm::focusOk()
{
    Timer->start();
}

}  // namespace kv
