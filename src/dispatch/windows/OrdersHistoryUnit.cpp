/*
 * Finds past orders by route, period, volume, weight, vehicle and performer, and lists them for
 * export or for mailings to their performers. Lists and dates reload the grid as soon as they
 * change, while the text fields wait for applyClicked. Every reload goes through LoadData, which
 * does nothing while m_ready is false; methods that change several fields clear that flag, restore
 * it and then load once. Open must therefore fill the lists, set the flag and load, in that order.
 * Export and mailings read the grid's cells and not Rows, so hidden columns and displayed formats
 * matter to them.
 */
#include "dispatch/windows/OrdersHistoryUnit.h"
#include "ui/TextLimits.h"

#include "dispatch/Preorders.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/DropSearch.h"
#include "ui/FieldTint.h"
#include "ui/LinkLabel.h"
#include "ui/SearchField.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The first entry of all four lists. LoadData takes index 0 as no restriction, so this text is not
// passed to the search.
const QString kAny = QStringLiteral("(все)");

// Holds one title for each of the 15 grid columns. The first and last are empty because columns 0
// and 14 are hidden and hold the order's and the performer's id. The export takes entries 1 to 13,
// so a new column has to be matched there and in LoadData.
const QStringList& historyTitles()
{
    static const QStringList t = {
        QString(),          QStringLiteral(" №"),          QStringLiteral(" Начало заказа"), QStringLiteral(" Загрузка"),
        QStringLiteral(" Разгрузка"), QStringLiteral(" Тип транспорта"), QStringLiteral(" Объем"), QStringLiteral(" Вес"),
        QStringLiteral(" Исполнитель"), QStringLiteral(" Исполнителю"), QStringLiteral(" Расчет Исп"),
        QStringLiteral(" Водитель"), QStringLiteral(" Марка а/м"), QStringLiteral(" Номер а/м"), QString()};
    return t;
}

// Builds one end of the volume and weight ranges. The content stays text and goes to the search as
// typed; a value that cannot be used is reported through the error of the search result, if at
// all.
QLineEdit* boundEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToFormat(e, kHistoryBoundLength);
    e->setMaximumWidth(90);
    return e;
}

}  // namespace

// Returns a reference to one function shared by all windows of this type, so assigning to the
// result installs the mailing. It is empty until then, and the button's handler tests it before
// the call.
std::function<void(TDesktopForm&, const QList<qlonglong>&)>& TOrdersHistoryForm::MailPerformers()
{
    static std::function<void(TDesktopForm&, const QList<qlonglong>&)> f;
    return f;
}
// The SMS counterpart of MailPerformers, kept as a separate function so that either can be
// installed alone.
std::function<void(TDesktopForm&, const QList<qlonglong>&)>& TOrdersHistoryForm::SmsPerformers()
{
    static std::function<void(TDesktopForm&, const QList<qlonglong>&)> f;
    return f;
}

// Builds both condition pages, the grid and the buttons, then sets the first period and connects
// the signals. The lists stay empty here: LoadFields fills them when Open loads the window.
TOrdersHistoryForm::TOrdersHistoryForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("История заказов"));
    resize(1100, 560);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    auto* conditions = new QWidget(Pages);
    auto* cf = new QGridLayout(conditions);
    Load = new QLineEdit(conditions);
    Load->setObjectName(QStringLiteral("Load"));
    ui::LimitToFormat(Load, 255);
    Unload = new QLineEdit(conditions);
    Unload->setObjectName(QStringLiteral("Unload"));
    ui::LimitToFormat(Unload, 255);
    DateFrom = new QDateEdit(conditions);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateTo = new QDateEdit(conditions);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    for (QDateEdit* d : {DateFrom, DateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    HalfYearBtn = new ui::TLinkLabel(QStringLiteral("Полгода"), conditions);
    YearBtn = new ui::TLinkLabel(QStringLiteral("Год"), conditions);
    AllBtn = new ui::TLinkLabel(QStringLiteral("Все"), conditions);
    VOLFrom = boundEdit(conditions, "VOLFrom");
    VOLTo = boundEdit(conditions, "VOLTo");
    GPFrom = boundEdit(conditions, "GPFrom");
    GPTo = boundEdit(conditions, "GPTo");
    cf->addWidget(new QLabel(QStringLiteral("Загрузка:"), conditions), 0, 0);
    cf->addWidget(Load, 0, 1, 1, 5);
    cf->addWidget(new QLabel(QStringLiteral("Разгрузка:"), conditions), 1, 0);
    cf->addWidget(Unload, 1, 1, 1, 5);
    cf->addWidget(new QLabel(QStringLiteral("Период:"), conditions), 2, 0);
    cf->addWidget(DateFrom, 2, 1);
    cf->addWidget(new QLabel(QStringLiteral("—"), conditions), 2, 2);
    cf->addWidget(DateTo, 2, 3);
    auto* links = new QHBoxLayout;
    links->addWidget(HalfYearBtn);
    links->addWidget(YearBtn);
    links->addWidget(AllBtn);
    cf->addLayout(links, 2, 4, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("Объем, м3:"), conditions), 3, 0);
    cf->addWidget(VOLFrom, 3, 1);
    cf->addWidget(new QLabel(QStringLiteral("—"), conditions), 3, 2);
    cf->addWidget(VOLTo, 3, 3);
    cf->addWidget(new QLabel(QStringLiteral("Вес:"), conditions), 4, 0);
    cf->addWidget(GPFrom, 4, 1);
    cf->addWidget(new QLabel(QStringLiteral("—"), conditions), 4, 2);
    cf->addWidget(GPTo, 4, 3);
    cf->setColumnStretch(5, 1);
    Pages->addTab(conditions, QStringLiteral("Условия"));

    auto* performer = new QWidget(Pages);
    auto* pf = new QFormLayout(performer);
    // Takes the member pointer by reference, so the call both creates the list and stores it in
    // the form. The size policy keeps a long name from stretching the page.
    const auto list = [performer](QComboBox*& box, const char* name) {
        box = new QComboBox(performer);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(20);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    };
    list(AutoType, "AutoType");
    list(WorkerPayType, "WorkerPayType");
    list(Worker, "Worker");
    list(AutoCombo, "AutoCombo");
    pf->addRow(QStringLiteral("Тип транспорта:"), AutoType);
    pf->addRow(QStringLiteral("Расчет Исп:"), WorkerPayType);
    const auto searchBox = [performer](QLineEdit*& e, const char* name) {
        e = new QLineEdit(performer);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(ui::TDropSearch::kPlaceholder);
        ui::LimitToFormat(e, 60);
    };
    searchBox(WorkerSearch, "WorkerSearch");
    auto* workerRow = new QHBoxLayout;
    workerRow->addWidget(Worker, 1);
    workerRow->addWidget(WorkerSearch);
    pf->addRow(QStringLiteral("Исполнитель:"), workerRow);
    // The search box gets its rows from this callback, which reads the performers from the
    // database whenever it is called. The context is reached as this->ctx() because the
    // constructor's parameter hides the method of the same name.
    m_workerSearch = new ui::TDropSearch(WorkerSearch, Worker, [this] {
        QList<ui::TDropSearch::Row> rows;
        for (const HistoryPerformerRow& r : LoadHistoryPerformerRows(this->ctx()))
            rows.append({r.name, r.hidden});
        return rows;
    });
    // The next members point to widgets that the search object made itself. They are published
    // here under the form's own names, so the tinting below and other code can reach them.
    WorkerNext = m_workerSearch->NextSearch;
    WorkerNext->setObjectName(QStringLiteral("WorkerNext"));
    workerRow->addWidget(WorkerNext);
    WorkerSearchPanel = m_workerSearch->Panel;
    WorkerSearchPanel->setObjectName(QStringLiteral("WorkerSearchPanel"));
    WorkerGrid = m_workerSearch->Grid;
    WorkerGrid->setObjectName(QStringLiteral("WorkerGrid"));
    NoWorkerSearchBtn = m_workerSearch->NoSearchBtn;
    NoWorkerSearchBtn->setObjectName(QStringLiteral("NoWorkerSearchBtn"));

    searchBox(AutoSearch, "AutoSearch");
    // The make search has no drop-down panel of its own: typing and this link both go through
    // ChooseMake, which moves the choice in the list itself.
    AutoNext = new ui::TLinkLabel(QStringLiteral("далее"), performer);
    AutoNext->setObjectName(QStringLiteral("AutoNext"));
    AutoNext->hide();
    auto* makeRow = new QHBoxLayout;
    makeRow->addWidget(AutoCombo, 1);
    makeRow->addWidget(AutoSearch);
    makeRow->addWidget(AutoNext);
    pf->addRow(QStringLiteral("Марка:"), makeRow);
    Pages->addTab(performer, QStringLiteral("Исполнитель"));
    top->addWidget(Pages, 1);

    auto* side = new QVBoxLayout;
    ApplyBtn = new QPushButton(QStringLiteral("Применить"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    ApplyBtn->setDefault(true);
    ResetBtn = new ui::TLinkLabel(QStringLiteral("Сброс"), this);
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    ResetBtn->setToolTip(QStringLiteral("Сброс условий"));
    side->addWidget(ApplyBtn);
    side->addWidget(ResetBtn, 0, Qt::AlignHCenter);
    side->addStretch(1);
    top->addLayout(side);
    root->addLayout(top);

    Actions = new QTableWidget(0, 15, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels(historyTitles());
    // Hidden but filled: column 14 is where FoundPerformers later reads the ids.
    Actions->setColumnHidden(0, true);
    Actions->setColumnHidden(14, true);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->verticalHeader()->hide();
    QFont titles = Actions->horizontalHeader()->font();
    titles.setBold(true);
    Actions->horizontalHeader()->setFont(titles);
    root->addWidget(Actions, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this](QPushButton*& b, const QString& caption, const char* name) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
    };
    button(ExportBtn, QStringLiteral("Экспорт в Excel"), "ExportBtn");
    button(SMSSenderBtn, QStringLiteral("SMS-рассылка"), "SMSSenderBtn");
    button(MailSenderBtn, QStringLiteral("E-mail рассылка"), "MailSenderBtn");
    button(CloseBtn, QStringLiteral("Закрыть"), "CloseBtn");
    buttons->addWidget(ExportBtn);
    buttons->addWidget(SMSSenderBtn);
    buttons->addWidget(MailSenderBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    if (ctx.options().personal.ColorFields) {
        const auto tint = [](QWidget* w, int r, int g, int b) { ui::TintField(w, QColor(r, g, b)); };
        tint(AutoType, 243, 238, 249);
        // The casts give the braced list a single element type; with a mix of QComboBox and other
        // widget types it could not be deduced.
        for (QWidget* w : {static_cast<QWidget*>(Worker), static_cast<QWidget*>(AutoCombo),
                           static_cast<QWidget*>(WorkerPayType)})
            tint(w, 240, 255, 240);
        for (QWidget* w : {VOLFrom, VOLTo, GPFrom, GPTo})
            tint(w, 242, 242, 242);
        for (QWidget* w : {static_cast<QWidget*>(Load), static_cast<QWidget*>(DateFrom), static_cast<QWidget*>(DateTo)})
            tint(w, 255, 255, 230);
        tint(Unload, 255, 255, 191);
        tint(WorkerGrid, 248, 248, 248);
    }

    // Runs before the signals are connected, so setting the two dates does not call LoadData
    // through dateChanged.
    SetPeriod(12);
    connect(HalfYearBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SetPeriod(6); }));
    connect(YearBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SetPeriod(12); }));
    connect(AllBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SetPeriod(0); }));
    connect(ResetBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TOrdersHistoryForm::Reset));
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard(this, &TOrdersHistoryForm::applyClicked));
    // A performer picked in the search is chosen in the list, which reloads.
    connect(m_workerSearch, &ui::TDropSearch::picked, this, ui::Guard([this](const QString& name) {
        const int i = Worker->findText(name);
        if (i >= 0)
            Worker->setCurrentIndex(i);
    }));
    connect(m_workerSearch, &ui::TDropSearch::cancelled, this, ui::Guard([this] { ApplyBtn->setFocus(); }));
    ui::FollowSearchFocus(AutoSearch, AutoNext);
    // Typing starts again from the first make, while the link goes on below the current one. The
    // signal textEdited reports only the user's typing and not text set by code.
    connect(AutoSearch, &QLineEdit::textEdited, this, ui::Guard([this](const QString& t) { ChooseMake(t, 0); }));
    connect(AutoNext, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { ChooseMake(AutoSearch->text(), AutoCombo->currentIndex()); }));
    // A choice in a list or a new date reloads the grid at once. The places, volumes and weights
    // have no such connection, as a search on every typed character would run with half-finished
    // values.
    for (QComboBox* b : {Worker, AutoType, AutoCombo, WorkerPayType})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { LoadData(); });
    for (QDateEdit* d : {DateFrom, DateTo})
        connect(d, &QDateEdit::dateChanged, this, [this] { LoadData(); });
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard(this, &TOrdersHistoryForm::ExportBtnClick));
    // The mailings are offered to the users who may run them.
    MailSenderBtn->setVisible(this->ctx().rights().ACCESS_CONTROL_MAIL);
    SMSSenderBtn->setVisible(this->ctx().rights().ACCESS_CONTROL_SMS_LIST);
    // The mailing goes to the performers of the rows now in the grid. It starts only with a
    // desktop, at least one row, an installed function and the user's right, which is tested again
    // here besides hiding the button.
    connect(MailSenderBtn, &QPushButton::clicked, this, ui::Guard([this] {
        const QList<qlonglong> ids = FoundPerformers();
        if (TDesktopForm* d = desk(); d && !ids.isEmpty() && MailPerformers() && this->ctx().rights().ACCESS_CONTROL_MAIL) {
            MailSenderBtn->setEnabled(false);
            MailPerformers()(*d, ids);
            MailSenderBtn->setEnabled(true);
        }
    }));
    connect(SMSSenderBtn, &QPushButton::clicked, this, ui::Guard([this] {
        const QList<qlonglong> ids = FoundPerformers();
        if (TDesktopForm* d = desk(); d && !ids.isEmpty() && SmsPerformers() && this->ctx().rights().ACCESS_CONTROL_SMS_LIST) {
            SMSSenderBtn->setEnabled(false);
            SmsPerformers()(*d, ids);
            SMSSenderBtn->setEnabled(true);
        }
    }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Export goes through this replaceable function, so the workbook can be sent elsewhere by
    // assigning another one. The title is read at the time of the call.
    ShowWorkbook = [this](const office::Workbook& book) { ShowDocument(this->ctx(), book, windowTitle()); };
}

// Gives null when the window has no host or the host's frame is not a TDesktopForm, so callers
// must test the result.
TDesktopForm* TOrdersHistoryForm::desk() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// Refills the four lists and puts each back to the entry for no restriction. Clearing and filling
// change the current index and would trigger a search each time, so m_ready is off meanwhile and
// gets its former value at the end. No search is run here; the caller does that.
void TOrdersHistoryForm::LoadFields()
{
    const bool ready = std::exchange(m_ready, false);
    const OrdersHistoryLists l = LoadOrdersHistoryLists(ctx());
    const auto fill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItem(kAny);
        box->addItems(items);
        box->setCurrentIndex(0);
    };
    fill(Worker, l.workers);
    fill(AutoType, l.vehicleTypes);
    fill(AutoCombo, l.makes);
    // The pay types keep the order of the cache, because LoadData turns the chosen index back into
    // a position in it.
    fill(WorkerPayType, ctx().caches().PAY_TYPE);
    m_ready = ready;
}

// Sets the period to end today and start the given number of months earlier; 0 means from the
// earliest order. The flag is off while both dates change, so one search runs instead of up to
// three. Six months back from 31 August gives the last day of February, since addMonths moves a
// day that does not exist to the month's end.
void TOrdersHistoryForm::SetPeriod(int months)
{
    const bool ready = std::exchange(m_ready, false);
    const QDate today = ctx().clock().now().date();
    DateTo->setDate(today);
    // The earliest date is asked for only when the window was ready; before that, a period of 0
    // falls back to one year.
    DateFrom->setDate(months > 0 ? today.addMonths(-months) : (ready ? EarliestOrderDate(ctx()) : today.addYears(-1)));
    m_ready = ready;
    LoadData();
}

// Clears the texts and lists but leaves the period as it is. With the flag off, changing four
// lists costs a single search at the end.
void TOrdersHistoryForm::Reset()
{
    const bool ready = std::exchange(m_ready, false);
    for (QLineEdit* e : {Load, Unload, VOLFrom, VOLTo, GPFrom, GPTo})
        e->clear();
    for (QComboBox* b : {Worker, AutoType, AutoCombo, WorkerPayType})
        b->setCurrentIndex(0);
    m_ready = ready;
    LoadData();
}

// Collects the conditions, runs the search and rebuilds the grid with row i showing Rows[i]. While
// m_ready is false it returns at once, which is how the other methods hold back searches during
// their changes.
void TOrdersHistoryForm::LoadData()
{
    if (!m_ready)
        return;
    OrdersHistoryRequest r;
    r.from = DateFrom->date();
    r.to = DateTo->date();
    r.load = Load->text();
    r.unload = Unload->text();
    r.volumeFrom = VOLFrom->text();
    r.volumeTo = VOLTo->text();
    r.weightFrom = GPFrom->text();
    r.weightTo = GPTo->text();
    // Index 0 is the entry for no restriction and -1 an empty list; both give an empty string.
    const auto chosen = [](QComboBox* b) { return b->currentIndex() > 0 ? b->currentText() : QString(); };
    r.worker = chosen(Worker);
    r.vehicleType = chosen(AutoType);
    r.make = chosen(AutoCombo);
    // The list has one extra entry in front of the cached pay types, hence the minus 1: index 1
    // stands for cached type 0. With nothing chosen the request keeps its default.
    if (WorkerPayType->currentIndex() > 0)
        r.payType = GetPayTypeForBase(WorkerPayType->currentIndex() - 1);
    const OrdersHistoryResult found = SearchOrdersHistory(ctx(), r);
    // On an error the method stops before touching Rows or the grid, so the previous result stays
    // on screen and can still be exported.
    if (!found.error.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), found.error);
        return;
    }
    Rows = found.rows;
    const PersonalOptions& o = ctx().options().personal;
    const QStringList& payTypes = ctx().caches().PAY_TYPE;
    Actions->clearContents();
    Actions->setRowCount(int(Rows.size()));
    // When the session hides contacts, the hints with phones, notes and passport data are left
    // out, while the names themselves are still shown.
    const bool hidden = ctx().session().HideContacts;
    for (int i = 0; i < Rows.size(); ++i) {
        const OrdersHistoryRow& h = Rows[i];
        // Fills one cell of row i. An empty hint sets no tooltip, and right alignment is asked for
        // by the number, volume, weight and sum columns.
        const auto cell = [&](int c, const QString& text, const QString& hint = {}, bool right = false) {
            auto* item = new QTableWidgetItem(text);
            if (!hint.isEmpty())
                item->setToolTip(hint);
            if (right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Actions->setItem(i, c, item);
        };
        cell(0, QString::number(h.orderId));
        cell(1, h.number, {}, true);
        cell(2, h.start.toString(o.HideTime ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy  hh:mm")));
        cell(3, TrimAddressList(h.load), AddressListHint(h.load));
        cell(4, TrimAddressList(h.unload), AddressListHint(h.unload));
        cell(5, h.vehicleType);
        cell(6, h.volume, {}, true);
        cell(7, h.weight, {}, true);
        // Phone and note are joined by a line break, and trimmed removes it when one of them is
        // empty. If both are empty, the hint is empty too and no tooltip is set.
        cell(8, h.worker, hidden ? QString() : QString(h.workerPhone + u'\n' + h.workerNote).trimmed());
        // With HideZeros the sum is rounded to whole units, not just shortened: 1500.75 is shown
        // as 1501 and otherwise as 1500.75. The export takes this text as shown.
        cell(9, QString::number(h.workerSum, 'f', o.HideZeros ? 0 : 2), {}, true);
        cell(10, PayTypeName(payTypes, h.payType));
        QString driverHint;
        // The hint is built around the phone: the passport is only added below one, so a driver
        // without a phone gets no hint.
        if (!hidden && !h.driverPhone.isEmpty()) {
            driverHint = h.driverPhone;
            if (!h.passport.isEmpty())
                driverHint += QStringLiteral("\n\nПаспорт\n") + h.passport;
        }
        cell(11, h.driver, driverHint.trimmed());
        cell(12, h.make);
        cell(13, h.plate);
        // FoundPerformers reads this hidden cell back, so it has to stay a plain number.
        cell(14, QString::number(h.workerId));
    }
    Actions->horizontalHeader()->setVisible(!Rows.isEmpty());
    // The fixed widths come after the fitting to contents, which would otherwise replace them.
    Actions->resizeColumnsToContents();
    Actions->setColumnWidth(2, 180);
    Actions->setColumnWidth(3, 180);
}

// Lists the performer id of each grid row from top to bottom, without merging: a performer with
// three orders in the result appears three times. An empty grid gives an empty list, and the
// mailing handlers then do nothing.
QList<qlonglong> TOrdersHistoryForm::FoundPerformers() const
{
    QList<qlonglong> ids;
    for (int r = 0; r < Actions->rowCount(); ++r)
        if (const QTableWidgetItem* item = Actions->item(r, 14))
            ids << item->text().toLongLong();
    return ids;
}

// Turns the grid into a workbook and hands it to ShowWorkbook. It copies the cells' text, so the
// file shows what the screen shows, with shortened addresses and with times and decimals as the
// options set them. An empty grid ends it at once.
void TOrdersHistoryForm::ExportBtnClick()
{
    if (Actions->rowCount() == 0)
        return;
    ctx().CheckConnection();
    QList<QStringList> rows;
    for (int r = 0; r < Actions->rowCount(); ++r) {
        QStringList cells;
        // Columns 1 to 13 leave out the two hidden ids and must match the titles taken by mid(1,
        // 13) below. A cell without an item becomes an empty string, which keeps the later cells
        // under their own titles.
        for (int c = 1; c <= 13; ++c)
            cells << (Actions->item(r, c) ? Actions->item(r, c)->text() : QString());
        rows << cells;
    }
    const office::Workbook book = OrdersHistoryWorkbook(windowTitle(), DateFrom->date(), DateTo->date(),
                                                        historyTitles().mid(1, 13), rows, 9);
    // An office error is shown to the user and ends the method, so the log gets no entry for that
    // export. Other exceptions are not caught here and pass to the caller.
    try {
        if (ShowWorkbook)
            ShowWorkbook(book);
    } catch (const office::OfficeError& e) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Экспорт истории заказов"));
}

// Gets the keys that the focused widget did not take. Enter does the same as the apply button,
// including the pick from an open performer search.
void TOrdersHistoryForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("istoriya_zakazov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        applyClicked();
        return;
    }
    TChildForm::keyPressEvent(e);
}

void TOrdersHistoryForm::applyClicked()
{
    // While the performer search is open, "Применить" first picks the
    // highlighted performer (whose choice reloads the grid).
    if (m_workerSearch->isOpen())
        m_workerSearch->Pick();
    // Needed after a pick as well: choosing the performer already set changes no index and so
    // reloads nothing, and the text fields take effect only here.
    LoadData();
}

// Chooses the next make below position after whose name contains the text, whatever its case.
// Changing the list's index then reloads the grid through its signal. The search does not wrap
// round: with no match further down, or with an empty text, the choice stays as it was.
void TOrdersHistoryForm::ChooseMake(const QString& text, int after)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return;
    // The first item is "(Все)": a make is searched after it.
    for (int i = std::max(after, 0) + 1; i < AutoCombo->count(); ++i)
        if (AutoCombo->itemText(i).toLower().contains(t)) {
            // With after 0 the search starts at entry 1, and with after 3 at entry 4. An empty
            // list reports -1, which max raises to 0.
            AutoCombo->setCurrentIndex(i);
            return;
        }
}

// Opens the window and loads it in a fixed order. LoadFields puts m_ready back to what it was, so
// the flag is set after it, and only then can LoadData run the first search with all lists filled.
TOrdersHistoryForm* TOrdersHistoryForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TOrdersHistoryForm>(host, {.name = QStringLiteral("OrdersHistoryForm"), .command = command},
                                               {.load =
                                                    [](TOrdersHistoryForm& w) {
                                                        w.LoadFields();
                                                        w.m_ready = true;
                                                        w.LoadData();
                                                        w.Actions->setFocus();
                                                    }});
}

}  // namespace kv
