/*
 * Builds a window of five criteria for preorders, each behind its own check box, and turns the
 * ticked ones into a condition for the journal it was opened from. Open stores the journal and
 * calls LoadData to fill the lists; editing a field then ticks its box through handlers wired in
 * the constructor. OKBtnClick gathers the ticked fields with Criteria, puts the condition into the
 * journal's FilterData, has the journal reload and closes the window. The flag m_ready is shared
 * by the constructor, LoadData and those handlers, so that filling the fields from code ticks
 * nothing.
 */
#include "dispatch/windows/PreorderFilterUnit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <algorithm>

#include "dispatch/windows/PreorderUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/LinkLabel.h"
#include "ui/DropSearch.h"
#include "ui/FieldTint.h"
#include "ui/SearchField.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kPlaceholder = QStringLiteral(" Найти");

void tint(QWidget* w, int r, int g, int b)
{
    ui::TintField(w, QColor(r, g, b));
}

// Shared by the client, contact and cargo rows, so that their search boxes get the same
// placeholder and the same limit of 60.
QLineEdit* searchBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(kPlaceholder);
    ui::LimitToFormat(e, 60);
    return e;
}

}  // namespace

// Lays the rows out first, then sets the starting values, and connects the signals last. The lists
// of clients, contacts and cargo stay empty here; LoadData fills them.
TPreorderFilterForm::TPreorderFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр предзаказов"));
    setMinimumSize(745, 453);

    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Takes the member pointer by reference, because the box is created here and the member must
    // end up pointing at it. Placing it in the grid is left to the caller.
    const auto tick = [this](QCheckBox*& box, const QString& caption, const char* name) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
    };
    // NoInsert keeps text typed into an editable box from being added to its list on Enter. The
    // size policy takes the width from 24 characters instead of the longest item, so a long client
    // name does not widen the window.
    const auto combo = [this](QComboBox*& box, const char* name, bool editable) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(24);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    };

    tick(OrderStateFilter, QStringLiteral("Актуальность:"), "OrderStateFilter");
    combo(OrderState, "OrderState", false);
    OrderState->addItems({QStringLiteral("Все"), QStringLiteral("Активные"), QStringLiteral("Архив")});
    // Adding items to an empty combo box makes the first one current, so the choice is cleared
    // again to show that no state has been picked yet.
    OrderState->setCurrentIndex(-1);
    grid->addWidget(OrderStateFilter, row, 0);
    // The increment sits on the last widget of a row: the check box and its field share one row
    // number, and the next criterion starts on the following one.
    grid->addWidget(OrderState, row++, 1);

    tick(OrderStartFilter, QStringLiteral("Дата/время | Начала заказа:"), "OrderStartFilter");
    auto* period = new QHBoxLayout;
    OrderStartDateFrom = new QDateEdit(this);
    OrderStartDateFrom->setObjectName(QStringLiteral("OrderStartDateFrom"));
    OrderStartTimeFrom = new QTimeEdit(this);
    OrderStartTimeFrom->setObjectName(QStringLiteral("OrderStartTimeFrom"));
    OrderStartDateTo = new QDateEdit(this);
    OrderStartDateTo->setObjectName(QStringLiteral("OrderStartDateTo"));
    OrderStartTimeTo = new QTimeEdit(this);
    OrderStartTimeTo->setObjectName(QStringLiteral("OrderStartTimeTo"));
    for (QDateEdit* d : {OrderStartDateFrom, OrderStartDateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    for (QTimeEdit* t : {OrderStartTimeFrom, OrderStartTimeTo})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    period->addWidget(new QLabel(QStringLiteral("с"), this));
    period->addWidget(OrderStartDateFrom);
    period->addWidget(OrderStartTimeFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(OrderStartDateTo);
    period->addWidget(OrderStartTimeTo);
    period->addStretch(1);
    grid->addWidget(OrderStartFilter, row, 0);
    grid->addLayout(period, row++, 1, 1, 3);

    tick(ClientFilter, QStringLiteral("Клиент:"), "ClientFilter");
    combo(Client, "Client", true);
    ClientInfo = new ui::TLinkLabel(QStringLiteral("="), this);
    ClientInfo->setObjectName(QStringLiteral("ClientInfo"));
    m_clientMode = new QLabel(QStringLiteral("Равно"), this);
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(Client, 1);
    clientRow->addWidget(ClientInfo);
    clientRow->addWidget(m_clientMode);
    ClientSearch = searchBox(this, "ClientSearch");
    // The client list drops down over the rows below, as a list under its
    // search box: shown at the focus, it moves nothing.
    m_clientSearch = new ui::TDropSearch(ClientSearch, Client, [this] {
        QList<ui::TDropSearch::Row> rows;
        // Goes through this->ctx() because the plain name would mean the constructor's parameter,
        // which the lambda does not capture and which is gone once the constructor returns.
        for (const PreorderClientRow& r : LoadPreorderClientRows(this->ctx()))
            rows.append({r.name, r.hidden});
        return rows;
    });
    // The link, panel, grid and cancel link belong to the drop search; the form's members only
    // point at the same widgets and can be set only after it is constructed.
    NextSearch = m_clientSearch->NextSearch;
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    ClientSearchPanel = m_clientSearch->Panel;
    ClientSearchPanel->setObjectName(QStringLiteral("ClientSearchPanel"));
    Grid = m_clientSearch->Grid;
    Grid->setObjectName(QStringLiteral("Grid"));
    NoSearchBtn = m_clientSearch->NoSearchBtn;
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    clientRow->addWidget(ClientSearch);
    clientRow->addWidget(NextSearch);
    grid->addWidget(ClientFilter, row, 0);
    grid->addLayout(clientRow, row++, 1, 1, 3);

    tick(CustomerFilter, QStringLiteral("Контактное лицо:"), "CustomerFilter");
    combo(Customer, "Customer", true);
    CustomerSearch = searchBox(this, "CustomerSearch");
    CustomerNext = new ui::TLinkLabel(QStringLiteral("далее"), this);
    CustomerNext->setObjectName(QStringLiteral("CustomerNext"));
    ui::KeepRoomWhenHidden(CustomerNext);
    CustomerNext->hide();
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(Customer, 1);
    customerRow->addWidget(CustomerSearch);
    customerRow->addWidget(CustomerNext);
    grid->addWidget(CustomerFilter, row, 0);
    grid->addLayout(customerRow, row++, 1, 1, 3);

    tick(GruzFilter, QStringLiteral("Груз:"), "GruzFilter");
    combo(Gruz, "Gruz", true);
    GruzInfo = new ui::TLinkLabel(QStringLiteral("="), this);
    GruzInfo->setObjectName(QStringLiteral("GruzInfo"));
    m_gruzMode = new QLabel(QStringLiteral("Равно"), this);
    GruzSearch = searchBox(this, "GruzSearch");
    GruzNext = new ui::TLinkLabel(QStringLiteral("далее"), this);
    GruzNext->setObjectName(QStringLiteral("GruzNext"));
    ui::KeepRoomWhenHidden(GruzNext);
    GruzNext->hide();
    auto* gruzRow = new QHBoxLayout;
    gruzRow->addWidget(Gruz, 1);
    gruzRow->addWidget(GruzInfo);
    gruzRow->addWidget(m_gruzMode);
    gruzRow->addWidget(GruzSearch);
    gruzRow->addWidget(GruzNext);
    grid->addWidget(GruzFilter, row, 0);
    grid->addLayout(gruzRow, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // The five criteria fill rows 0 to 4, so row is 5 here: an empty row that takes up the spare
    // height and keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    root->addLayout(grid, 1);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // The starting values tick nothing.
    const QDate today = ctx.clock().now().date();
    // The starting period runs from today 00:00:00 to today 23:59:59. The HH:mm format shows the
    // end as 23:59, without its seconds.
    OrderStartDateFrom->setDate(today);
    OrderStartDateTo->setDate(today);
    OrderStartTimeFrom->setTime(QTime(0, 0, 0));
    OrderStartTimeTo->setTime(QTime(23, 59, 59));
    if (ctx.options().personal.ColorFields) {
        tint(OrderStartDateFrom, 255, 255, 230);
        tint(OrderStartTimeFrom, 255, 255, 230);
        tint(OrderStartDateTo, 255, 255, 191);
        tint(OrderStartTimeTo, 255, 255, 191);
        tint(OrderState, 255, 255, 234);
        tint(Gruz, 242, 242, 242);
        tint(Client, 255, 239, 230);
        tint(Customer, 255, 239, 230);
        tint(Grid, 255, 239, 230);
    }

    // Makes a slot that ticks the given box. m_ready is read when the signal arrives, not when the
    // slot is made, so the changes made by LoadData are passed over. It only ever ticks: emptying
    // a field leaves its criterion on.
    const auto tickOn = [this](QCheckBox* box) {
        return [this, box] {
            if (m_ready)
                box->setChecked(true);
        };
    };
    for (QDateEdit* d : {OrderStartDateFrom, OrderStartDateTo})
        connect(d, &QDateEdit::dateChanged, this, tickOn(OrderStartFilter));
    for (QTimeEdit* t : {OrderStartTimeFrom, OrderStartTimeTo})
        connect(t, &QTimeEdit::timeChanged, this, tickOn(OrderStartFilter));
    connect(OrderState, &QComboBox::currentIndexChanged, this, tickOn(OrderStateFilter));
    for (auto [box, tickBox] : {std::pair{Client, ClientFilter}, {Customer, CustomerFilter}, {Gruz, GruzFilter}}) {
        connect(box, &QComboBox::currentTextChanged, this, tickOn(tickBox));
        // activated comes from the user's own choice, not from setCurrentIndex. The focus moves a
        // moment later, after the combo box has finished with the pick, and with OKBtn as the
        // timer's context the call is dropped if the button is destroyed first.
        connect(box, &QComboBox::activated, this, ui::Guard([this] {
            if (m_ready && OKBtn->isEnabled())
                QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); }));
        }));
    }
    connect(OrderState, &QComboBox::activated, this,
            ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    // Ticking the state by hand with nothing chosen selects index 0, "Все", so the field shows
    // what will be applied. The index change ticks the box once more, which has no effect as it is
    // already on.
    connect(OrderStateFilter, &QCheckBox::toggled, this, [this](bool on) {
        if (on && OrderState->currentIndex() < 0)
            OrderState->setCurrentIndex(0);
    });
    connect(ClientInfo, &ui::TLinkLabel::clicked, this, ui::Guard([this] { toggle(ClientInfo, m_clientMode); }));
    connect(GruzInfo, &ui::TLinkLabel::clicked, this, ui::Guard([this] { toggle(GruzInfo, m_gruzMode); }));

    // The client search: a pick ticks the client.
    connect(m_clientSearch, &ui::TDropSearch::picked, this, ui::Guard([this](const QString& name) {
        Client->setCurrentText(name);
        // Ticked explicitly, since picking the name already shown changes no text and so would
        // raise no signal to tick the box.
        ClientFilter->setChecked(true);
    }));
    connect(m_clientSearch, &ui::TDropSearch::cancelled, this, ui::Guard([this] { ClientFilter->setFocus(); }));
    // The contact and cargo searches choose the first item containing the text.
    ui::FollowSearchFocus(CustomerSearch, CustomerNext);
    ui::FollowSearchFocus(GruzSearch, GruzNext);
    // textEdited fires for typing only, not for text set by code. Each keystroke searches from the
    // top (-1), while the "далее" link continues after the current item.
    connect(CustomerSearch, &QLineEdit::textEdited, this,
            ui::Guard([this](const QString& t) { chooseContaining(Customer, CustomerFilter, t, -1); }));
    connect(CustomerNext, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { chooseContaining(Customer, CustomerFilter, CustomerSearch->text(), Customer->currentIndex()); }));
    connect(GruzSearch, &QLineEdit::textEdited, this,
            ui::Guard([this](const QString& t) { chooseContaining(Gruz, GruzFilter, t, -1); }));
    connect(GruzNext, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { chooseContaining(Gruz, GruzFilter, GruzSearch->text(), Gruz->currentIndex()); }));

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TPreorderFilterForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    m_ready = true;
}

// The link's own text is the stored mode: "=" for an exact match, "~" for containing. Criteria
// reads that text back, so the two signs must stay the same in both places; the caption is only
// for the user. One click on "=" gives "~" and "Содержит".
void TPreorderFilterForm::toggle(ui::TLinkLabel* info, QLabel* caption)
{
    const bool contains = info->text() == u"=";
    info->setText(contains ? QStringLiteral("~") : QStringLiteral("="));
    caption->setText(contains ? QStringLiteral("Содержит") : QStringLiteral("Равно"));
}

void TPreorderFilterForm::LoadData()
{
    // Read before anything is touched: if the loading throws, the old lists stay and m_ready is
    // not left false, which would stop the automatic ticking.
    const PreorderFilterLists lists = LoadPreorderFilterLists(ctx());
    m_ready = false;
    Gruz->clear();
    Gruz->addItems(lists.cargo);
    Client->clear();
    Client->addItems(lists.clients);
    Customer->clear();
    Customer->addItems(lists.contacts);
    // Filling an empty combo box selects its first item, so the choice is removed while m_ready is
    // still false. Otherwise the first client would appear as if chosen.
    for (QComboBox* b : {Gruz, Client, Customer})
        b->setCurrentIndex(-1);
    m_ready = true;
}

// Copies only the ticked criteria; the others keep the defaults of PreorderFilter, whatever their
// fields show.
PreorderFilter TPreorderFilterForm::Criteria() const
{
    PreorderFilter f;
    if (OrderStartFilter->isChecked())
        f.start = std::pair{QDateTime(OrderStartDateFrom->date(), OrderStartTimeFrom->time()),
                            QDateTime(OrderStartDateTo->date(), OrderStartTimeTo->time())};
    if (OrderStateFilter->isChecked())
        f.state = PreorderFilter::State(std::max(0, OrderState->currentIndex()));
    if (GruzFilter->isChecked()) {
        // Takes the visible text, not the selected index, so text typed by hand counts even when
        // no item of the list matches it.
        f.cargo = Gruz->currentText();
        f.cargoContains = GruzInfo->text() == u"~";
    }
    if (ClientFilter->isChecked()) {
        f.client = Client->currentText();
        f.clientContains = ClientInfo->text() == u"~";
    }
    if (CustomerFilter->isChecked())
        f.contact = Customer->currentText();
    return f;
}

// Runs for the button and for the Enter key alike, which is why it first has to tell a pick in the
// client search from applying the filter.
void TPreorderFilterForm::OKBtnClick()
{
    // While the client search is in use, the click picks the highlighted client.
    if (ClientSearch->hasFocus() || Grid->hasFocus()) {
        m_clientSearch->Pick();
        return;
    }
    ctx().CheckConnection();
    const PreorderFilter f = Criteria();
    // With no criterion to apply the window stays open and the journal keeps the condition it had.
    if (f.empty())
        return;
    if (OwnerForm) {
        // The condition is stored before the reload, so that it is already in place when the
        // journal loads its rows. Without a journal the window just closes.
        OwnerForm->FilterData = f.condition(ctx().db());
        OwnerForm->LoadData();
    }
    CloseWindow();
}

// Selects the first item after position `after` that contains the text, ignoring case. With the
// items "Кирпич", "Песок", "Песок мытый" and the text "пес", -1 finds item 1, and a further call
// with 1 finds item 2. A call with 2 finds nothing and keeps the choice: the search does not wrap
// round.
void TPreorderFilterForm::chooseContaining(QComboBox* box, QCheckBox* tickBox, const QString& text, int after)
{
    const QString t = text.toLower();
    // Every item contains an empty string, so without this check clearing the search box would
    // select the first item.
    if (t.isEmpty())
        return;
    for (int i = after + 1; i < box->count(); ++i) {
        if (box->itemText(i).toLower().contains(t)) {
            // The choice does not move the focus away from the search box.
            OKBtn->setEnabled(false);
            box->setCurrentIndex(i);
            // Needed when the match is already the current item: setting the same index raises no
            // signal, and the box would stay unticked.
            tickBox->setChecked(true);
            OKBtn->setEnabled(true);
            return;
        }
    }
}

// Escape closes without touching the journal's filter. Both the main Return key and the keypad's
// Enter act as the apply button, so inside the client search they pick the highlighted client.
void TPreorderFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("predzakazy.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OKBtnClick();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TPreorderFilterForm* TPreorderFilterForm::Open(TChildWindowHost& host, TPreorderForm* journal)
{
    return OpenChildWindow<TPreorderFilterForm>(host, {.name = QStringLiteral("PreorderFilterForm")},
                                                {.load =
                                                     [journal](TPreorderFilterForm& w) {
                                                         // The journal is set before the window can be used,
                                                         // because OKBtnClick delivers the condition through
                                                         // OwnerForm and skips the delivery when it is null.
                                                         w.OwnerForm = journal;
                                                         w.LoadData();
                                                         w.CancelBtn->setFocus();
                                                     }});
}

}  // namespace kv
