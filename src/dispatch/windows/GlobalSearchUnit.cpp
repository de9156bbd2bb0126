/*
 * Looks up a typed text or a caller's number among counterparties and starts work on the chosen
 * result. FindBtnClick fills Hits and builds one grid row per hit in the same order, so Current
 * can turn the selected row into a hit by its index. The card, relation, journal and new-order
 * handlers start from Current and do nothing without a hit; the kind then decides which form or
 * preset applies. New orders leave the window through the replaceable functions NewOrder and
 * NewPreorder. Keys and mouse moves on the search field and the status panel pass through
 * eventFilter first.
 */
#include "dispatch/windows/GlobalSearchUnit.h"
#include "ui/TextLimits.h"

#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "fleet/windows/DriverEditUnit.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/DispEditUnit.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/HtmlDelegate.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The settings key of the last order-status choice: FilterBtnClick stores 0, 1 or 2 under it and
// the constructor reads it back.
const QString kFilterMode = QStringLiteral("GlobalSearchFilterMode");

QPushButton* searchButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// Returns a reference to one function shared by all windows of this type, so assigning to the
// result installs the handler. The static is built on the first call, which avoids any dependence
// on start-up order. It starts empty, and calling an empty std::function throws, hence the test in
// NewOrderBtnClick.
std::function<void(TDesktopForm&, const TGlobalSearchForm::NewOrderPresets&)>& TGlobalSearchForm::NewOrder()
{
    static std::function<void(TDesktopForm&, const NewOrderPresets&)> f;
    return f;
}
// Works like NewOrder but holds a separate function, so one can be installed while the other stays
// empty.
std::function<void(TDesktopForm&, const TGlobalSearchForm::NewOrderPresets&)>& TGlobalSearchForm::NewPreorder()
{
    static std::function<void(TDesktopForm&, const NewOrderPresets&)> f;
    return f;
}

TGlobalSearchForm::TGlobalSearchForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск контрагента"));
    resize(820, 460);
    // These are the base names under which CardBtnClick and RelationBtnClick open their windows,
    // so the names here and there must be changed together.
    DependentWindows << QStringLiteral("GlobalClientForm") << QStringLiteral("GlobalCustomerForm")
                     << QStringLiteral("GlobalWorkerForm") << QStringLiteral("GlobalAgentForm")
                     << QStringLiteral("GlobalDriverForm") << QStringLiteral("GlobalDispForm")
                     << QStringLiteral("GlobalRelationHistoryForm");

    auto* root = new QVBoxLayout(this);
    TabLabel = new QLabel(QStringLiteral("Глобальный запрос"), this);
    TabLabel->setObjectName(QStringLiteral("TabLabel"));
    QFont bold = TabLabel->font();
    bold.setBold(true);
    TabLabel->setFont(bold);
    root->addWidget(TabLabel);
    auto* top = new QHBoxLayout;
    KeyWordLabel = new QLabel(QStringLiteral("Поиск:"), this);
    KeyWord = new QLineEdit(this);
    KeyWord->setObjectName(QStringLiteral("KeyWord"));
    ui::LimitToFormat(KeyWord, kCounterpartySearchLength);
    KeyWordLabel->setBuddy(KeyWord);
    FindBtn = searchButton(this, QStringLiteral("Найти"), "FindBtn");
    top->addWidget(KeyWordLabel);
    top->addWidget(KeyWord, 1);
    top->addWidget(FindBtn);
    root->addLayout(top);

    auto* middle = new QGridLayout;
    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Контрагент"), QStringLiteral("Поле"),
                                     QStringLiteral("Соответствие")});
    // Columns 0 and 1 hold the hit's id and kind as text and stay hidden; the handlers take both
    // from Hits instead.
    Grid->setColumnHidden(0, true);
    Grid->setColumnHidden(1, true);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // FindBtnClick wraps the match in bold tags, so this column needs a delegate that draws HTML.
    // The view does not take ownership of a delegate, so the grid is given as its parent.
    Grid->setItemDelegateForColumn(4, new ui::THtmlDelegate(Grid));
    Grid->verticalHeader()->setDefaultSectionSize(22);
    QFont titles = Grid->horizontalHeader()->font();
    titles.setBold(true);
    Grid->horizontalHeader()->setFont(titles);
    middle->addWidget(Grid, 0, 0);
    NoResult = new QLabel(QStringLiteral("Не найдено соответствий"), this);
    NoResult->setObjectName(QStringLiteral("NoResult"));
    NoResult->setAlignment(Qt::AlignCenter);
    // The label shares layout cell 0, 0 with the table and so appears over it when a search finds
    // nothing.
    middle->addWidget(NoResult, 0, 0, Qt::AlignCenter);
    NoResult->hide();
    root->addLayout(middle, 1);

    // The panel itself is put in no layout: showFilterPanel sizes and places it by hand, so it can
    // float over the other widgets without moving them.
    FilterPanel = new QFrame(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    FilterPanel->setFrameShape(QFrame::Box);
    FilterPanel->setAutoFillBackground(true);
    auto* status = new QVBoxLayout(FilterPanel);
    OrderStatus0 = new QCheckBox(QStringLiteral("Все заказы"), FilterPanel);
    OrderStatus0->setObjectName(QStringLiteral("OrderStatus0"));
    OrderStatus1 = new QCheckBox(QStringLiteral("Активные"), FilterPanel);
    OrderStatus1->setObjectName(QStringLiteral("OrderStatus1"));
    OrderStatus2 = new QCheckBox(QStringLiteral("Архив"), FilterPanel);
    OrderStatus2->setObjectName(QStringLiteral("OrderStatus2"));
    auto* buttons = new QHBoxLayout;
    CardBtn = searchButton(this, QStringLiteral("Карточка"), "CardBtn");
    RelationBtn = searchButton(this, QStringLiteral("Взаимоотношения"), "RelationBtn");
    FilterBtn = searchButton(this, QStringLiteral("Показать заказы"), "FilterBtn");
    NewOrderBtn = searchButton(this, QStringLiteral("Новый заказ"), "NewOrderBtn");
    NewPreorderBtn = searchButton(this, QStringLiteral("Предзаказ"), "NewPreorderBtn");
    CancelBtn = searchButton(this, QStringLiteral("Закрыть"), "CancelBtn");
    buttons->addWidget(CardBtn);
    buttons->addWidget(RelationBtn);
    buttons->addWidget(FilterBtn);
    buttons->addWidget(NewOrderBtn);
    buttons->addWidget(NewPreorderBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    status->addWidget(OrderStatus0);
    status->addWidget(OrderStatus1);
    status->addWidget(OrderStatus2);
    FilterPanel->hide();
    root->addLayout(buttons);

    const QString mode = ctx.settings().LoadConstantValue(kFilterMode);
    // Only the stored values 1 and 2 select a narrower choice; an empty or unknown value falls
    // back to all orders.
    choose(mode == u"1" ? OrderStatus1 : mode == u"2" ? OrderStatus2 : OrderStatus0);
    // The signal is clicked and not toggled because setChecked inside choose emits toggled, which
    // would call the handler again. A click on the box already ticked unticks it first, and choose
    // ticks it again, so one box stays on.
    for (QCheckBox* b : {OrderStatus0, OrderStatus1, OrderStatus2})
        connect(b, &QCheckBox::clicked, this, ui::Guard([this, b] { choose(b); }));
    // The enabled state also serves as the permission: both handlers test isEnabled again, since
    // as public methods they can be called without a click.
    NewPreorderBtn->setEnabled(ctx.rights().ACCESS_ORDER_PREORDER);
    NewOrderBtn->setEnabled(ctx.rights().ACCESS_ORDER_NEW);

    connect(FindBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::FindBtnClick));
    connect(CardBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::CardBtnClick));
    connect(RelationBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::RelationBtnClick));
    connect(FilterBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::FilterBtnClick));
    connect(NewOrderBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::NewOrderBtnClick));
    connect(NewPreorderBtn, &QPushButton::clicked, this, ui::Guard(this, &TGlobalSearchForm::NewPreorderBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { CardBtnClick(); }));
    KeyWord->installEventFilter(this);
    FilterBtn->installEventFilter(this);
    FilterPanel->installEventFilter(this);
    // The check boxes are watched too, because focus leaving one of them must also be able to hide
    // the panel.
    for (QCheckBox* b : {OrderStatus0, OrderStatus1, OrderStatus2})
        b->installEventFilter(this);
    sizeColumns();
}

// Places the panel directly above the button with their left edges aligned. With the button at y
// 400 and a panel 80 high it goes to y 320; with the button at y 50 the result would be -30 and is
// held at 0.
void TGlobalSearchForm::showFilterPanel()
{
    // The position depends on the panel's height, so its size is settled first.
    FilterPanel->adjustSize();
    const QPoint at = FilterBtn->mapTo(this, QPoint(0, 0));
    FilterPanel->move(at.x(), std::max(0, at.y() - FilterPanel->height()));
    FilterPanel->show();
    FilterPanel->raise();
}

void TGlobalSearchForm::hideFilterPanelWhenLeft()
{
    // The mouse crosses the gap between the button and the panel: looked
    // at a moment later.
    QTimer::singleShot(150, FilterPanel, ui::Guard([this] {
        // Focus counts like the mouse, so a keyboard user can move from the button into the check
        // boxes without losing the panel. If no widget has the focus, the pointer is null and
        // isAncestorOf returns false.
        const bool focused = FilterBtn->hasFocus() || FilterPanel->isAncestorOf(QApplication::focusWidget());
        if (!FilterBtn->underMouse() && !FilterPanel->underMouse() && !focused)
            FilterPanel->hide();
    }));
}

// Gives null when the window has no host or the host's frame is not a TDesktopForm, so callers
// must test the result.
TDesktopForm* TGlobalSearchForm::desk() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// Makes the three check boxes exclusive, which they are not by themselves: each is ticked only if
// it is the given one.
void TGlobalSearchForm::choose(QCheckBox* box)
{
    for (QCheckBox* b : {OrderStatus0, OrderStatus1, OrderStatus2})
        b->setChecked(b == box);
}

// Reads the boxes back as the number that goes into the settings and into the journal condition.
// Zero is also the answer if no box is ticked.
int TGlobalSearchForm::StatusChoice() const
{
    return OrderStatus1->isChecked() ? 1 : OrderStatus2->isChecked() ? 2 : 0;
}

// Switches the window to searching by phone number; no method here sets Mode back to Global. It
// only prepares the mode, the texts and the field, so it has to run before the FindBtnClick that
// is to use them.
void TGlobalSearchForm::SetPhoneMode(const QString& number)
{
    Mode = CounterpartySearchMode::Phone;
    setWindowTitle(QStringLiteral("Входящий вызов"));
    TabLabel->setText(QStringLiteral("Поиск контрагента"));
    KeyWordLabel->setText(QStringLiteral("Номер телефона:"));
    KeyWord->setText(number.left(kCounterpartySearchLength));
}

// Runs the search in the current Mode and rebuilds the grid from its result. Hits is replaced as a
// whole, so a pointer obtained earlier from Current must not be used after this call.
void TGlobalSearchForm::FindBtnClick()
{
    Hits = SearchCounterparties(ctx(), KeyWord->text(), Mode);
    Grid->clearContents();
    Grid->setRowCount(int(Hits.size()));
    for (int r = 0; r < Hits.size(); ++r) {
        const CounterpartyHit& h = Hits[r];
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(h.id)));
        Grid->setItem(r, 1, new QTableWidgetItem(QString::number(h.kind)));
        Grid->setItem(r, 2, new QTableWidgetItem(h.name));
        Grid->setItem(r, 3, new QTableWidgetItem(h.field));
        auto* value = new QTableWidgetItem(QStringLiteral("<b>") + h.marked + QStringLiteral("</b>"));
        value->setToolTip(h.value);
        Grid->setItem(r, 4, value);
    }
    // An empty result shows the message and hides the column titles, which would otherwise stand
    // over nothing.
    NoResult->setVisible(Hits.isEmpty());
    Grid->horizontalHeader()->setVisible(!Hits.isEmpty());
    sizeColumns();
    // The first row is selected at once so that the action buttons have a hit to work on, while
    // the focus returns to the field for the next search.
    if (!Hits.isEmpty())
        Grid->selectRow(0);
    KeyWord->setFocus();
}

// Maps the selected row to its hit, or gives null. A row can be current without being selected, so
// both are checked, and the range test protects the index into Hits. The pointer refers into Hits
// and is good only until the next search.
const CounterpartyHit* TGlobalSearchForm::Current() const
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= Hits.size() || !Grid->selectionModel()->isRowSelected(row, {}))
        return nullptr;
    return &Hits[row];
}

// Opens the edit card that fits the hit's kind, on the button, a double click, Enter or F2.
// Customer and agent hits are contacts of a firm, and their forms need the firm's id too, so it is
// read from the database first. A kind without a case opens nothing.
void TGlobalSearchForm::CardBtnClick()
{
    const CounterpartyHit* h = Current();
    if (!h || !host())
        return;
    // The copy stays good even if Hits is replaced while a card is being opened.
    const CounterpartyHit hit = *h;
    CardBtn->setEnabled(false);
    TChildWindowHost& hst = *host();
    switch (hit.kind) {
    case KindClient: {
        TClientEditForm::OpenRequest r;
        r.id = hit.id;
        r.baseName = QStringLiteral("GlobalClientForm");
        TClientEditForm::Open(hst, r);
        break;
    }
    case KindCustomer: {
        // The contact's own record gives the id of its client; the client's name is already in the
        // hit's owner.
        db::Query q(ctx().db(), QStringLiteral("select Клиент_ID from Заказчики where ID=:ID"));
        q.bind(QStringLiteral("ID"), hit.id).open();
        TCustomerEditForm::OpenRequest r;
        r.clientId = q.integer(QStringLiteral("Клиент_ID"));
        r.clientName = hit.owner;
        r.contactId = hit.id;
        r.shownText = hit.name;
        r.baseName = QStringLiteral("GlobalCustomerForm");
        TCustomerEditForm::Open(hst, r);
        break;
    }
    case KindWorker:
        TWorkerEditForm::Open(hst, hit.id, {}, 0, QStringLiteral("GlobalWorkerForm"));
        break;
    case KindAgent: {
        db::Query q(ctx().db(), QStringLiteral("select Исп_ID from ИспКонтакты where ID=:ID"));
        q.bind(QStringLiteral("ID"), hit.id).open();
        TAgentEditForm::Open(hst, hit.id, q.integer(QStringLiteral("Исп_ID")), hit.owner, {}, 0,
                             QStringLiteral("GlobalAgentForm"));
        break;
    }
    case KindDriver: {
        TDriverEditForm::OpenRequest r;
        r.id = hit.id;
        r.baseName = QStringLiteral("GlobalDriverForm");
        TDriverEditForm::Open(hst, r);
        break;
    }
    case KindDisp:
        TDispEditForm::Open(hst, hit.id, {}, 0, QStringLiteral("GlobalDispForm"));
        break;
    default:
        break;
    }
    CardBtn->setEnabled(true);
}

// Opens the history for the firm behind the hit: a contact's id is swapped for that of its client
// or performer. Contact 15 of client 7 therefore opens with type 2 and subject 7, but under the
// contact's own name.
void TGlobalSearchForm::RelationBtnClick()
{
    const CounterpartyHit* h = Current();
    if (!h || !host())
        return;
    if (h->kind == KindDriver || h->kind == KindDisp) {
        ctx().messages().ShowInformation(QStringLiteral("Сообщение"),
                                         QStringLiteral("<b>История взаимоотношений</b> не предусмотрена."));
        return;
    }
    int subject = h->id;
    // KindDriver and KindDisp were turned away above. The comparison rests on the numeric order of
    // the kinds, so the value given to a new kind decides whether it gets 2 or 4.
    const int type = h->kind <= KindCustomer ? 2 : 4;
    if (h->kind == KindCustomer || h->kind == KindAgent) {
        // Both queries name their column S, so one read below serves either table.
        db::Query q(ctx().db(), h->kind == KindCustomer ? QStringLiteral("select Клиент_ID as S from Заказчики where ID=:ID")
                                                        : QStringLiteral("select Исп_ID as S from ИспКонтакты where ID=:ID"));
        q.bind(QStringLiteral("ID"), h->id).open();
        subject = q.integer(QStringLiteral("S"));
    }
    const QString name = h->name;
    RelationBtn->setEnabled(false);
    TRelationHistoryForm::Open(*host(), type, subject, name, QStringLiteral("GlobalRelationHistoryForm"));
    RelationBtn->setEnabled(true);
}

void TGlobalSearchForm::FilterBtnClick()
{
    const CounterpartyHit* h = Current();
    if (!h)
        return;
    const int status = StatusChoice();
    // Saved before the journal is opened, so the choice is remembered even if the method stops at
    // one of the next two tests.
    ctx().settings().SaveConstantValue(kFilterMode, QString::number(status));
    TDesktopForm* d = desk();
    if (!d)
        return;
    TOrdersListForm* journal = OpenOrdersJournal(*d);
    if (!journal)
        return;
    const db::Dialect& dl = ctx().db().dialect();
    // Type and condition are both set before LoadData, so the journal reloads with the complete
    // restriction. The condition takes its true and false values from the connection's dialect.
    journal->Journal().FilterType = QuickSelection;
    journal->Journal().FilterData = CounterpartyOrdersCondition(h->kind, h->id, status, dl.GetBool(true), dl.GetBool(false));
    journal->LoadData();
}

// Translates a hit into the fields of a new order. A contact fills two fields, the firm from owner
// and the contact from person; the other kinds fill one from name. For a preorder the worker,
// agent, driver and disp kinds leave everything empty, so only the client side is carried over.
TGlobalSearchForm::NewOrderPresets TGlobalSearchForm::presets(const CounterpartyHit& h, bool preorder) const
{
    NewOrderPresets p;
    switch (h.kind) {
    case KindClient:
        p.client = h.name;
        break;
    case KindCustomer:
        p.client = h.owner;
        p.customer = h.person;
        break;
    case KindWorker:
        if (!preorder)
            p.worker = h.name;
        break;
    case KindAgent:
        if (!preorder) {
            p.worker = h.owner;
            p.agent = h.person;
        }
        break;
    case KindDriver:
        if (!preorder)
            p.driver = h.name;
        break;
    case KindDisp:
        if (!preorder)
            p.disp = h.name;
        break;
    default:
        break;
    }
    return p;
}

void TGlobalSearchForm::NewOrderBtnClick()
{
    const CounterpartyHit* h = Current();
    if (!h || !NewOrderBtn->isEnabled())
        return;
    NewOrderPresets p = presets(*h, false);
    // The number goes along only when the hit is on the client side. It is read from the field as
    // it stands now, so a change typed after the search is included.
    if (Mode == CounterpartySearchMode::Phone && (h->kind == KindClient || h->kind == KindCustomer))
        p.phone = KeyWord->text();
    // The call needs both a desktop and an installed function; if either is lacking, the click has
    // no effect.
    if (TDesktopForm* d = desk(); d && NewOrder())
        NewOrder()(*d, p);
}

void TGlobalSearchForm::NewPreorderBtnClick()
{
    const CounterpartyHit* h = Current();
    if (!h || !NewPreorderBtn->isEnabled())
        return;
    if (TDesktopForm* d = desk(); d && NewPreorder())
        NewPreorder()(*d, presets(*h, true));
}

// Sees the events of the search field, the filter button, the panel and its boxes before they do.
// Returning true consumes an event; what is not consumed goes on to the base class.
bool TGlobalSearchForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == KeyWord && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Down) {
            Grid->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
            // Replaces the field's usual deletion of one word with clearing the whole text.
            KeyWord->clear();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Consumed here so that Enter in the field searches; passed on, it would reach
            // keyPressEvent and open a card.
            FindBtnClick();
            return true;
        }
    }
    const bool filterPart = watched == FilterBtn || watched == FilterPanel || watched == OrderStatus0
                            || watched == OrderStatus1 || watched == OrderStatus2;
    // The mouse entering any of these parts shows the panel, but focus does so only on the button.
    // Leaving any part merely schedules a check, since the mouse or focus may be on its way to
    // another part.
    if (filterPart) {
        if (e->type() == QEvent::Enter || (watched == FilterBtn && e->type() == QEvent::FocusIn))
            showFilterPanel();
        else if (e->type() == QEvent::Leave || e->type() == QEvent::FocusOut)
            hideFilterPanelWhenLeft();
    }
    return TChildForm::eventFilter(watched, e);
}

void TGlobalSearchForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("poisk_kontragenta.html"));
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CardBtnClick();
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    default:
        TChildForm::keyPressEvent(e);
    }
}

// Fits the columns to their contents first and then widens them, because resizeColumnsToContents
// would overwrite widths set earlier.
void TGlobalSearchForm::sizeColumns()
{
    Grid->resizeColumnsToContents();
    if (!Hits.isEmpty()) {
        Grid->setColumnWidth(3, 190);
        // The match column takes at least half of what remains after 180 pixels: in a grid 800
        // wide that is (800 - 180) / 2 = 310, or more if its content is wider.
        Grid->setColumnWidth(4, std::max(Grid->columnWidth(4), (Grid->width() - 180) / 2));
    }
    // Room for each bold title with the header's margins.
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margins = 2 * Grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Grid->horizontalHeader()) + 8;
    // Starts at 2 because the first two columns are hidden. Widths are only raised: a title of 60
    // pixels with margins of 16 widens a column of 50 to 76 and leaves one of 190 alone.
    for (int c = 2; c < 5; ++c) {
        const QString title = Grid->horizontalHeaderItem(c) ? Grid->horizontalHeaderItem(c)->text() : QString();
        Grid->setColumnWidth(c, std::max(Grid->columnWidth(c), metrics.horizontalAdvance(title) + margins));
    }
}

// Cell and title widths depend on the font, so they are measured again when it changes.
void TGlobalSearchForm::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        sizeColumns();
    TChildForm::changeEvent(e);
}

void TGlobalSearchForm::resizeEvent(QResizeEvent* e)
{
    TChildForm::resizeEvent(e);
    if (!Hits.isEmpty())
        Grid->setColumnWidth(4, std::max(120, (Grid->width() - 180) / 2));
    sizeColumns();
}

// Opens the window without running a search and puts the cursor in the field, ready for typing.
TGlobalSearchForm* TGlobalSearchForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TGlobalSearchForm>(host, {.name = QStringLiteral("GlobalSearchForm"), .command = command},
                                              {.load = [](TGlobalSearchForm& w) {
                                                   w.NoResult->hide();
                                                   w.KeyWord->setFocus();
                                               }});
}

// Opens the window for a caller: the number is first reduced by CallerSearchNumber, then
// SetPhoneMode enters it and the load step searches for it.
TGlobalSearchForm* TGlobalSearchForm::OpenForCall(TChildWindowHost& host, const QString& phone)
{
    const QString number = CallerSearchNumber(phone);
    return OpenChildWindow<TGlobalSearchForm>(host,
                                              {.name = QStringLiteral("GlobalSearchForm"),
                                               .buttonCaption = QStringLiteral("Входящий вызов")},
                                              {.prepare = [number](TGlobalSearchForm& w) { w.SetPhoneMode(number); },
                                               .load =
                                                   [](TGlobalSearchForm& w) {
                                                       w.FindBtnClick();
                                                       // FindBtnClick ends by focusing the search field,
                                                       // where Enter would search again. Moving the focus
                                                       // to the grid afterwards lets Enter open the card of
                                                       // the selected row.
                                                       w.Grid->setFocus();
                                                   }});
}

}  // namespace kv
