/*
 * Two windows that change many orders at once, and the functions that open them for the journal's
 * selected orders. An opener takes the ids, lets the window show only the pages the user's rights
 * allow, and gives it a sender for mail events. On OK a window turns its widgets into a plain
 * description of the change (BulkStatus or BulkMarks), passes it with the ids to the function that
 * stores it, then reports a refusal or sends the resulting events and closes. TMultiSetForm builds
 * its pages from uniform groups kept by name, and its run can be stopped between parts.
 */
#include "order/windows/BulkOrderForms.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderOpen.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

QString countText(int n)
{
    return QStringLiteral("Количество заказов:  ") + QString::number(n);
}

// With no address for the help service the key does nothing.
void helpKey(AppContext& ctx, const QString& page)
{
    const QString url = ctx.env().Settings.serviceUrl(QStringLiteral("/help/") + page);
    if (!url.isEmpty())
        ctx.opener().open(url);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The events to the order windows' notification sender, when it is there.
std::function<void(const QList<BulkMailEvent>&)> eventSender(TDesktopForm& desktop)
{
    return [&desktop](const QList<BulkMailEvent>& events) {
        TOrderCommands* c = TOrderCommands::Of(desktop);
        if (!c || events.isEmpty())
            return;
        if (events.size() == 1) {
            c->SendMailNotification(events[0].event, events[0].orderId, events[0].byOrders);
            return;
        }
        // The events of one run are asked about once, not one by one, and
        // then go without a composer per event.
        if (!desktop.ctx().messages().AskQuestion(QStringLiteral("Уведомления"),
                                                  QStringLiteral("Событий для E-mail уведомлений: <b>%1</b>. "
                                                                 "<b>Отправить уведомления</b>?")
                                                      .arg(events.size())))
            return;
        QList<KeptMailEvent> run;
        for (const BulkMailEvent& e : events)
            run.append({e.event, e.orderId, e.byOrders});
        c->SendMailNotifications(run);
    };
}

// Narrows the journal's 64-bit ids to the int keys used by the bulk functions.
QList<int> selectedOrders(TDesktopForm& desktop)
{
    QList<int> ids;
    for (const qint64 id : JournalSelectedOrders(desktop))
        ids << int(id);
    return ids;
}

}  // namespace

// ---- TSetStatusForm -------------------------------------------------------

TSetStatusForm::TSetStatusForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Присвоение статуса"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Присвоить выбранным заказам:"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    column->addWidget(Pager, 1);

    StateSheet = new QWidget(Pager);
    StateSheet->setObjectName(QStringLiteral("StateSheet"));
    auto* state = new QVBoxLayout(StateSheet);
    OrderState = new QComboBox(StateSheet);
    OrderState->setObjectName(QStringLiteral("OrderState"));
    state->addWidget(OrderState);
    NoStatusBtn = new ui::TLinkLabel(QStringLiteral("Без статуса"), StateSheet);
    NoStatusBtn->setObjectName(QStringLiteral("NoStatusBtn"));
    state->addWidget(NoStatusBtn);
    state->addStretch(1);
    // Index -1 is how the window says "no status": OKBtnClick turns it into an empty status name.
    connect(NoStatusBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OrderState->setCurrentIndex(-1); }));
    // The signal comes only from a choice by the user, not from setCurrentIndex, so filling the
    // list moves no focus. The short timer lets the list finish closing before the focus goes.
    // OKBtn is created further down, which is all right because the lambda reads it only when it
    // runs.
    connect(OrderState, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));

    // Both buttons get the page as parent, which makes them exclusive within that page only. The
    // first is the starting choice and is the one OKBtnClick stores as "on": hide in the archive,
    // or close for editing.
    auto pair = [](QWidget* page, QRadioButton*& a, const char* an, const QString& at, QRadioButton*& b,
                   const char* bn, const QString& bt) {
        auto* l = new QVBoxLayout(page);
        a = new QRadioButton(at, page);
        a->setObjectName(QString::fromLatin1(an));
        a->setChecked(true);
        b = new QRadioButton(bt, page);
        b->setObjectName(QString::fromLatin1(bn));
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch(1);
    };
    ArchiveSheet = new QWidget(Pager);
    ArchiveSheet->setObjectName(QStringLiteral("ArchiveSheet"));
    pair(ArchiveSheet, Status1, "Status1", QStringLiteral("Скрыть в архив"), Status2, "Status2",
         QStringLiteral("Восстановить из архива"));
    CloseOrderSheet = new QWidget(Pager);
    CloseOrderSheet->setObjectName(QStringLiteral("CloseOrderSheet"));
    pair(CloseOrderSheet, CloseOrder, "CloseOrder", QStringLiteral("Закрыть — запретить редактирование"), OpenOrder,
         "OpenOrder", QStringLiteral("Открыть — разрешить редактирование"));

    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OrderCountLabel, 1);
    OKBtn = button(this, QStringLiteral("OKBtn"), QStringLiteral("Присвоить"));
    // A status chosen moves the focus here: Enter then applies at once.
    OKBtn->setDefault(true);
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("Отмена"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TChildForm::CloseWindow));
    ui::SetDesignedSize(this, {400, 250});
}

// Adds the tabs the user may use; the status tab also needs order states to be in use. Call it
// once for a window, before it is shown, since the status list is added to and not cleared first.
// Only active statuses are offered, and the first is preselected.
void TSetStatusForm::Setup(bool useOrderState)
{
    const Rights& r = ctx().rights();
    Pager->clear();
    if (useOrderState && r.FIELD_STATE.Change) {
        db::Query q(ctx().db(), QStringLiteral("select Состояние from Состояния where Активно=:A order by Состояние"));
        q.bind(QStringLiteral("A"), true);
        for (q.open(); !q.eof(); q.next())
            OrderState->addItem(q.str(QStringLiteral("Состояние")));
        OrderState->setCurrentIndex(OrderState->count() > 0 ? 0 : -1);
        Pager->addTab(StateSheet, QStringLiteral("Статус"));
    }
    if (r.ACCESS_ORDER_HIDE)
        Pager->addTab(ArchiveSheet, QStringLiteral("Актуальность"));
    if (r.ACCESS_ORDER_CLOSE)
        Pager->addTab(CloseOrderSheet, QStringLiteral("Блокировка"));
    // A page that did not become a tab is still a child of Pager and would be drawn over it, so it
    // is hidden.
    for (QWidget* page : {StateSheet, ArchiveSheet, CloseOrderSheet})
        if (Pager->indexOf(page) < 0)
            page->hide();
    // With no tab at all the pager is hidden, and OKBtnClick then just closes the window.
    Pager->setVisible(Pager->count() > 0);
    Pager->setCurrentIndex(0);
}

void TSetStatusForm::SetOrders(const QList<int>& ids)
{
    IDList = ids;
    OrderCountLabel->setText(countText(int(ids.size())));
}

// Takes the change from the tab in front only; choices made on the other tabs are ignored. A
// refusal leaves the window open so that another choice can be made, while a success sends the
// events, shows any formula faults and closes.
void TSetStatusForm::OKBtnClick()
{
    QWidget* page = Pager->isVisible() ? Pager->currentWidget() : nullptr;
    if (!page) {
        CloseWindow();
        return;
    }
    BulkStatus change;
    if (page == StateSheet) {
        change.page = BulkStatus::Page::Status;
        // No selection gives an empty name, which stands for "without status".
        change.statusName = OrderState->currentIndex() < 0 ? QString() : OrderState->currentText();
    } else if (page == ArchiveSheet) {
        change.page = BulkStatus::Page::Archive;
        change.on = Status1->isChecked();
    } else {
        change.page = BulkStatus::Page::Lock;
        change.on = CloseOrder->isChecked();
    }
    ctx().CheckConnection();
    const BulkOutcome out = ApplyBulkStatus(ctx(), IDList, change);
    if (!out.ok()) {
        ctx().messages().ShowInformation(out.refusal->title, out.refusal->text);
        return;
    }
    if (SendEvents)
        SendEvents(out.events);
    // The profit was stored all the same, with no correction.
    if (!out.formulaFaults.isEmpty())
        ctx().messages().ShowInformation(QStringLiteral("Ошибка расчета"), out.formulaFaults.join(QStringLiteral("<br><br>")));
    CloseWindow();
}

void TSetStatusForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        QWidget* page = Pager->currentWidget();
        // The order of the tests matters when there are no tabs: currentWidget is then null and
        // the last page is the one opened.
        helpKey(ctx(), page == StateSheet     ? QStringLiteral("status_zakaza.html")
                       : page == ArchiveSheet ? QStringLiteral("skrytie_zakaza_v_arkhiv.html")
                                              : QStringLiteral("blokirovka_zakaza.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// ---- TMultiSetForm --------------------------------------------------------

TMultiSetForm::TMultiSetForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Установить признаки"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Установить выбранным заказам следующие признаки:"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    column->addWidget(Pager, 1);
    auto page = [&](const char* name, const QString& caption) {
        auto* w = new QWidget(Pager);
        w->setObjectName(QString::fromLatin1(name));
        // addGroup and the search row cast the page's layout to QVBoxLayout, so each page must get
        // this one.
        new QVBoxLayout(w);
        Pager->addTab(w, caption);
        m_pages.insert(QString::fromLatin1(name), w);
        return w;
    };
    // The order of the two items carries meaning: index 0 is read by Marks as "set", and index 1
    // makes groupChanged hide the date and text. New lists must keep the positive item first.
    const QStringList paid = {QStringLiteral("Оплачено"), QStringLiteral("Не оплачено")};
    const QStringList limit = {QStringLiteral("Задан"), QStringLiteral("Не задан")};
    const QStringList docs = {QStringLiteral("Получены"), QStringLiteral("Не получены")};
    const QStringList mark = {QStringLiteral("Есть"), QStringLiteral("Нет")};
    const QString order = QStringLiteral("Платежное поручение:");
    QWidget* pay = page("PaySheet", QStringLiteral("Оплата"));
    addGroup(pay, QStringLiteral("CLT"), QStringLiteral("Клиент"), QStringLiteral("ClientPayment"), paid,
             QStringLiteral("ClientPayDate"), QStringLiteral("ClientPaymentOrder"), QStringLiteral("Платежи.PaymentOrder"), order,
             QStringLiteral("ClientClearPrepay"));
    addGroup(pay, QStringLiteral("WRK"), QStringLiteral("Исполнитель"), QStringLiteral("WorkerPayment"), paid,
             QStringLiteral("WorkerPayDate"), QStringLiteral("WorkerPaymentOrder"), QStringLiteral("ИспПлатежи.PaymentOrder"), order,
             QStringLiteral("WorkerClearPrepay"));
    addGroup(pay, QStringLiteral("DSP"), QStringLiteral("Диспетчер"), QStringLiteral("DispPayment"), paid,
             QStringLiteral("DispPayDate"), {}, {}, {}, QStringLiteral("DispClearPrepay"));
    addGroup(pay, QStringLiteral("BON"), QStringLiteral("Бонус"), QStringLiteral("BonusPayment"), paid,
             QStringLiteral("BonusPayDate"));
    QWidget* lim = page("LimitSheet", QStringLiteral("Срок оплаты"));
    addGroup(lim, QStringLiteral("CLT_LIM"), QStringLiteral("Клиент"), QStringLiteral("ClientPaymentLimit"), limit,
             QStringLiteral("ClientPaymentLimitDate"));
    addGroup(lim, QStringLiteral("WRK_LIM"), QStringLiteral("Исполнитель"), QStringLiteral("WorkerPaymentLimit"), limit,
             QStringLiteral("WorkerPaymentLimitDate"));
    QWidget* doc = page("DocSheet", QStringLiteral("Документы"));
    addGroup(doc, QStringLiteral("CLT_DOC"), QStringLiteral("Клиент"), QStringLiteral("ClientDocsPass"), docs,
             QStringLiteral("ClientDocsPassDate"), QStringLiteral("ClientDocsPassInfo"), QStringLiteral("Оплата.КлтДокИнфо"));
    addGroup(doc, QStringLiteral("WRK_DOC"), QStringLiteral("Исполнитель"), QStringLiteral("WorkerDocsPass"), docs,
             QStringLiteral("WorkerDocsPassDate"), QStringLiteral("WorkerDocsPassInfo"), QStringLiteral("Оплата.ИспДокИнфо"));
    QWidget* pd = page("PDSheet", QStringLiteral("Оригиналы ПД"));
    addGroup(pd, QStringLiteral("ScanAction"), QStringLiteral("Скан-копия"), QStringLiteral("Scan"), mark,
             QStringLiteral("ScanDate"));
    addGroup(pd, QStringLiteral("SentAction"), QStringLiteral("Оригинал отправлен"), QStringLiteral("Sent"), mark,
             QStringLiteral("SentDate"));
    addGroup(pd, QStringLiteral("OrigAction"), QStringLiteral("Оригинал получен"), QStringLiteral("Orig"), mark,
             QStringLiteral("OrigDate"));
    QWidget* data = page("DataSheet", QStringLiteral("Поля данных"));
    // No items yet: LoadData fills the performers, and Setup fills the two lists of firms.
    addGroup(data, QStringLiteral("ChangeWorker"), QStringLiteral("Исполнитель"), QStringLiteral("Worker"), {}, {});
    {
        // The performer search beside its list.
        auto* row = new QHBoxLayout;
        WorkerSearch = new QLineEdit(data);
        WorkerSearch->setObjectName(QStringLiteral("WorkerSearch"));
        WorkerSearch->setPlaceholderText(QStringLiteral(" Найти"));
        ui::LimitToFormat(WorkerSearch, 60);
        WorkerNext = new ui::TLinkLabel(QStringLiteral("далее"), data);
        WorkerNext->setObjectName(QStringLiteral("WorkerNext"));
        row->addWidget(WorkerSearch, 1);
        row->addWidget(WorkerNext);
        static_cast<QVBoxLayout*>(data->layout())->addLayout(row);
        connect(WorkerSearch, &QLineEdit::textEdited, this, ui::Guard(this, &TMultiSetForm::WorkerSearchChange));
        connect(WorkerNext, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TMultiSetForm::WorkerNextClick));
    }
    addGroup(data, QStringLiteral("ChangeCLT_Firm"), QStringLiteral("Фирма для клиента"), QStringLiteral("CLT_Firm"), {},
             {});
    addGroup(data, QStringLiteral("ChangeWRK_Firm"), QStringLiteral("Фирма для исполнителя"), QStringLiteral("WRK_Firm"),
             {}, {});
    addGroup(data, QStringLiteral("RecalculateProfit"), QStringLiteral("Пересчитать прибыль"), QStringLiteral("ProfitOption"),
             {QStringLiteral("С учетом формул корректировки"), QStringLiteral("Без учета формул")}, {});
    // Comes after all groups are added, so that the free space stays below them.
    for (QWidget* p : m_pages)
        static_cast<QVBoxLayout*>(p->layout())->addStretch(1);

    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OrderCountLabel, 1);
    buttons->addWidget(Progress, 1);
    OKBtn = button(this, QStringLiteral("OKBtn"), QStringLiteral("Установить"));
    // A value chosen moves the focus here: Enter then applies at once.
    OKBtn->setDefault(true);
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("Отмена"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    // While the marks are stored, "Остановить" stops them after the part
    // under way.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (m_running)
            m_stop = true;
        else
            CloseWindow();
    }));
    ui::SetDesignedSize(this, {520, 330});
}

// Builds one group: a tick, a list of choices and, where a name is given for them, a date, a text
// and the prepayment tick. Each widget is entered in m_fields under its object name, and the group
// in m_groups under the name of its tick. The widgets sit in a box of their own, so the whole
// group can be shown or hidden through the tick's parent.
void TMultiSetForm::addGroup(QWidget* page, const QString& tick, const QString& tickCaption, const QString& choice,
                             const QStringList& items, const QString& date, const QString& text,
                             const QString& textColumn, const QString& textCaption, const QString& clear)
{
    auto* box = new QWidget(page);
    box->setObjectName(tick + QStringLiteral("Group"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 4);
    Group g;
    g.tick = new QCheckBox(tickCaption, box);
    g.tick->setObjectName(tick);
    g.tick->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(g.tick, 0, 0, 1, 3);
    g.choice = new QComboBox(box);
    g.choice->setObjectName(choice);
    g.choice->addItems(items);
    grid->addWidget(g.choice, 1, 0);
    grid->setColumnStretch(0, 1);
    m_fields.insert(tick, g.tick);
    m_fields.insert(choice, g.choice);
    if (!date.isEmpty()) {
        // Starts at today by the application's clock, not the system's.
        auto* d = new QDateEdit(ctx().clock().today(), box);
        d->setObjectName(date);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        grid->addWidget(d, 1, 1);
        g.shownWhenOn << d;
        m_fields.insert(date, d);
    }
    int row = 2;
    if (!text.isEmpty()) {
        auto* caption = textCaption.isEmpty() ? nullptr : new QLabel(textCaption, box);
        auto* e = new QLineEdit(box);
        e->setObjectName(text);
        // As long as the column it is stored in ("Таблица.Столбец").
        const qsizetype dot = textColumn.indexOf(u'.');
        ui::LimitToColumn(e, textColumn.left(dot), textColumn.mid(dot + 1));
        ui::RefuseIllFormedText(e);
        if (caption) {
            grid->addWidget(caption, row, 0);
            grid->addWidget(e, row, 1, 1, 2);
            g.shownWhenOn << caption;
        } else {
            grid->addWidget(e, row, 0, 1, 3);
        }
        g.shownWhenOn << e;
        m_fields.insert(text, e);
        ++row;
    }
    if (!clear.isEmpty()) {
        g.clearPrepay = new QCheckBox(QStringLiteral("Удалить предоплату"), box);
        g.clearPrepay->setObjectName(clear);
        // Starts ticked but hidden, because the list starts on its first item; groupChanged shows
        // it for the second. Its grid row depends on the text field: row 3 for CLT, which has one,
        // and row 2 for DSP, which has none.
        g.clearPrepay->setChecked(true);
        g.clearPrepay->hide();
        grid->addWidget(g.clearPrepay, row, 0, 1, 3);
        m_fields.insert(clear, g.clearPrepay);
    }
    static_cast<QVBoxLayout*>(page->layout())->addWidget(box);
    m_groups.insert(tick, g);
    // Connected after addItems, since filling an empty list selects its first item and would tick
    // the group at once.
    connect(g.choice, &QComboBox::currentIndexChanged, this, [this, tick] { groupChanged(tick); });
    connect(g.choice, &QComboBox::activated, this, ui::Guard([this] {
        QTimer::singleShot(1, this, ui::Guard([this] {
            // The focus stays in the performer search while the user is typing there.
            if (!WorkerSearch->hasFocus())
                OKBtn->setFocus();
        }));
    }));
}

// Runs when the index of a group's list changes, whether by the user or by code, and ticks the
// group. Code that fills a list must therefore block its signals or clear the tick afterwards.
void TMultiSetForm::groupChanged(const QString& tick)
{
    const Group& g = m_groups[tick];
    g.tick->setChecked(true);
    // The second item ("Не оплачено", "Не задан"...) hides the date and text.
    const bool on = g.choice->currentIndex() != 1 || g.choice->count() != 2;
    for (QWidget* w : g.shownWhenOn)
        w->setVisible(on);
    if (g.clearPrepay)
        g.clearPrepay->setVisible(!on);
}

// Shows the groups by the user's rights and the second-firm option, hides the tabs left without a
// group and fills the firms. Call it once, before the window is used: tabs hidden here are not
// brought back, and the firms are added to the lists without clearing them. Groups not named in
// the table are left as addGroup made them.
void TMultiSetForm::Setup(bool enableSecondFirm, const QStringList& firms)
{
    const Rights& r = ctx().rights();
    const std::pair<const char*, bool> shown[] = {
        {"CLT", r.FIELD_CLT_PAY.Change},       {"WRK", r.FIELD_WRK_PAY.Change},         {"DSP", r.FIELD_DSP_PAY.Change},
        {"BON", r.FIELD_BNS_PAY.Change},       {"CLT_LIM", r.FIELD_CLT_LIMIT.Change},   {"WRK_LIM", r.FIELD_WRK_LIMIT.Change},
        {"CLT_DOC", r.FIELD_CLT_DOC.Change},   {"WRK_DOC", r.FIELD_WRK_DOC.Change},     {"ScanAction", r.ACCESS_PD_CLT_DOC},
        {"SentAction", r.ACCESS_PD_CLT_DOC},
        {"OrigAction", r.ACCESS_PD_CLT_DOC},   {"ChangeWRK_Firm", enableSecondFirm},
    };
    for (const auto& [tick, on] : shown) {
        const QString name = QString::fromLatin1(tick);
        // The names must be ones given to addGroup: operator[] would make a new, empty group for
        // an unknown name, and its tick is used here unchecked.
        m_groups[name].tick->parentWidget()->setVisible(on);
        if (!on)
            m_groups[name].tick->setChecked(false);
    }
    // A page without a shown group goes.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        bool any = false;
        // The tick's parent is the group's box, and the box's parent is the page. isVisible would
        // not do here, as it is also false for a group whose page is merely not in front.
        for (const Group& g : m_groups)
            if (g.tick->parentWidget()->parentWidget() == it.value() && !g.tick->parentWidget()->isHidden())
                any = true;
        if (!any)
            Pager->setTabVisible(Pager->indexOf(it.value()), false);
    }
    for (const char* name : {"CLT_Firm", "WRK_Firm"}) {
        QComboBox* c = Field<QComboBox>(QString::fromLatin1(name));
        // Blocked so that filling the list does not run groupChanged. Index -1 leaves no firm
        // chosen, so the first of the list is not taken by default.
        c->blockSignals(true);
        c->addItems(firms);
        c->setCurrentIndex(-1);
        c->blockSignals(false);
    }
    // Choosing a value ticks the group: the start values do not.
    for (Group& g : m_groups)
        g.tick->setChecked(false);
}

// Fills the performers with the active ones only. The list is cleared first, so this may be
// repeated to refresh it; each time the choice and the group's tick are reset.
void TMultiSetForm::LoadData()
{
    QComboBox* w = Field<QComboBox>(QStringLiteral("Worker"));
    w->blockSignals(true);
    w->clear();
    db::Query q(ctx().db(), QStringLiteral("select Исполнитель from Исполнители where Активно=:A order by Исполнитель"));
    q.bind(QStringLiteral("A"), true);
    for (q.open(); !q.eof(); q.next())
        w->addItem(q.str(QStringLiteral("Исполнитель")));
    w->setCurrentIndex(-1);
    w->blockSignals(false);
    m_groups[QStringLiteral("ChangeWorker")].tick->setChecked(false);
}

// Keeps the ids for the run and also joins them with commas in Cond: 12, 15 and 18 give
// "12,15,18", and no ids give an empty string.
void TMultiSetForm::SetOrders(const QList<int>& ids)
{
    IDList = ids;
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    Cond = parts.join(u',');
    OrderCountLabel->setText(countText(int(ids.size())));
}

// Selects the first performer whose name contains the typed text, in any letter case. Without a
// match the earlier choice stays as it was.
void TMultiSetForm::WorkerSearchChange(const QString& text)
{
    QComboBox* w = Field<QComboBox>(QStringLiteral("Worker"));
    const QString part = text.toLower();
    for (int i = 0; i < w->count(); ++i) {
        if (w->itemText(i).toLower().contains(part)) {
            w->setCurrentIndex(i);
            // Needed besides groupChanged: when the match is already the current item, the index
            // does not change and no signal comes to tick the group.
            m_groups[QStringLiteral("ChangeWorker")].tick->setChecked(true);
            return;
        }
    }
}

// Goes on from the item after the current one and does not wrap round. With matches at 2 and 7 and
// the list on 2, a click moves to 7 and a further one leaves it there. With nothing chosen the
// index is -1 and the search starts at 0.
void TMultiSetForm::WorkerNextClick()
{
    QComboBox* w = Field<QComboBox>(QStringLiteral("Worker"));
    const QString part = WorkerSearch->text().toLower();
    for (int i = w->currentIndex() + 1; i < w->count(); ++i) {
        if (w->itemText(i).toLower().contains(part)) {
            w->setCurrentIndex(i);
            return;
        }
    }
}

// Reads the widgets into a BulkMarks without changing anything. A group that is not ticked leaves
// its member as BulkMarks starts it, which is how OKBtnClick can tell that there is nothing to
// store.
BulkMarks TMultiSetForm::Marks() const
{
    BulkMarks m;
    // Returns the group's list when the group counts, otherwise null. A group hidden by Setup does
    // not count even if ticked. The test is isHidden because isVisible is false for groups on the
    // tabs behind, whose ticks must count too.
    auto ticked = [&](const char* tick) {
        const Group g = m_groups.value(QString::fromLatin1(tick));
        return g.tick && g.tick->isChecked() && !g.tick->parentWidget()->isHidden() ? g.choice : nullptr;
    };
    auto date = [&](const char* name) { return Field<QDateEdit>(QString::fromLatin1(name))->date(); };
    auto text = [&](const char* name) { return Field<QLineEdit>(QString::fromLatin1(name))->text(); };
    auto clear = [&](const char* name) { return Field<QCheckBox>(QString::fromLatin1(name))->isChecked(); };
    // With "Не оплачено" chosen, index 1 gives a false flag and an empty payment order, even if a
    // number was typed before the field was hidden. The date is passed on either way.
    if (QComboBox* c = ticked("CLT"))
        m.clientPayment = PaymentMark{c->currentIndex() == 0, date("ClientPayDate"),
                                      c->currentIndex() == 0 ? text("ClientPaymentOrder") : QString(), clear("ClientClearPrepay")};
    if (QComboBox* c = ticked("WRK"))
        m.workerPayment = PaymentMark{c->currentIndex() == 0, date("WorkerPayDate"),
                                      c->currentIndex() == 0 ? text("WorkerPaymentOrder") : QString(), clear("WorkerClearPrepay")};
    if (QComboBox* c = ticked("DSP"))
        m.dispPayment = PaymentMark{c->currentIndex() == 0, date("DispPayDate"), {}, clear("DispClearPrepay")};
    if (QComboBox* c = ticked("BON"))
        m.bonusPayment = PaymentMark{c->currentIndex() == 0, date("BonusPayDate"), {}, false};
    if (QComboBox* c = ticked("CLT_LIM"))
        m.clientLimit = FlagMark{c->currentIndex() == 0, date("ClientPaymentLimitDate")};
    if (QComboBox* c = ticked("WRK_LIM"))
        m.workerLimit = FlagMark{c->currentIndex() == 0, date("WorkerPaymentLimitDate")};
    // Unlike the payment order, the note on the documents is passed on with both choices.
    if (QComboBox* c = ticked("CLT_DOC"))
        m.clientDocs = DocsMark{c->currentIndex() == 0, date("ClientDocsPassDate"), text("ClientDocsPassInfo")};
    if (QComboBox* c = ticked("WRK_DOC"))
        m.workerDocs = DocsMark{c->currentIndex() == 0, date("WorkerDocsPassDate"), text("WorkerDocsPassInfo")};
    if (QComboBox* c = ticked("ScanAction"))
        m.scan = FlagMark{c->currentIndex() == 0, date("ScanDate")};
    if (QComboBox* c = ticked("SentAction"))
        m.sent = FlagMark{c->currentIndex() == 0, date("SentDate")};
    if (QComboBox* c = ticked("OrigAction"))
        m.orig = FlagMark{c->currentIndex() == 0, date("OrigDate")};
    if (QComboBox* c = ticked("ChangeWorker"))
        m.performer = c->currentText();
    if (QComboBox* c = ticked("ChangeCLT_Firm"))
        m.clientFirm = c->currentText();
    if (QComboBox* c = ticked("ChangeWRK_Firm"))
        m.workerFirm = c->currentText();
    if (QComboBox* c = ticked("RecalculateProfit"))
        m.recalculateProfit = c->currentIndex() == 0;
    return m;
}

// Answers no during a run, because the run still works with the widgets of this window and puts
// them back at its end.
bool TMultiSetForm::FormCloseQuery()
{
    return !m_running;
}

// Stores the ticked marks for all orders of IDList. The marks are read once at the start, so
// nothing done in the window during the run alters them. With nothing ticked it simply returns and
// the window stays. The m_running test keeps a second run from starting inside the first, which is
// possible because the progress callback handles window events.
void TMultiSetForm::OKBtnClick()
{
    const BulkMarks m = Marks();
    if (m.empty() || m_running)
        return;
    ctx().CheckConnection();
    // The run shows its progress and keeps the window answering; the
    // orders are stored part by part, and a stop ends the run after the
    // part under way.
    m_running = true;
    m_stop = false;
    OKBtn->setEnabled(false);
    Pager->setEnabled(false);
    CancelBtn->setText(QStringLiteral("Остановить"));
    OrderCountLabel->hide();
    Progress->setRange(0, int(IDList.size()));
    Progress->setValue(0);
    Progress->show();
    // Handling events during the run can end with this window destroyed. The pointer then turns
    // null, and it is checked before each use of the window.
    QPointer<TMultiSetForm> self(this);
    BulkOutcome out;
    try {
        out = ApplyBulkMarks(ctx(), IDList, m, [self](int done, int total) {
            if (!self)
                return false;
            self->Progress->setRange(0, total);
            self->Progress->setValue(done);
            // Lets the stop button, Escape and repainting work. The window may be gone when this
            // returns, so self is tested again before m_stop is read; false asks for the run to
            // end.
            QCoreApplication::processEvents();
            return self && !self->m_stop;
        });
    } catch (...) {
        // Without this a failed run would leave m_running set, with the pages disabled and the
        // window refusing to close. The error then goes on to the caller.
        if (self)
            endRun();
        throw;
    }
    // The window is gone, so none of its members may be touched from here on.
    if (!self)
        return;
    endRun();
    // The buttons are already back by now, so after a refusal the user can change the marks and
    // try again.
    if (!out.ok()) {
        ctx().messages().ShowInformation(out.refusal->title, out.refusal->text);
        return;
    }
    // Also done after a stopped run, since the orders handled before the stop are stored and have
    // their events.
    if (SendEvents)
        SendEvents(out.events);
    // Stopped after 40 of 100 orders, the message gives 40 and 100, and the window closes just as
    // after a full run.
    if (out.stopped)
        ctx().messages().ShowInformation(QStringLiteral("Установка признаков"),
                                         QStringLiteral("Установка признаков <b>остановлена</b>: обработано заказов "
                                                        "<b>%1</b> из <b>%2</b>, остальные не изменены.")
                                             .arg(out.done)
                                             .arg(IDList.size()));
    // The profit was stored all the same, with no correction.
    if (!out.formulaFaults.isEmpty())
        ctx().messages().ShowInformation(QStringLiteral("Ошибка расчета"), out.formulaFaults.join(QStringLiteral("<br><br>")));
    CloseWindow();
}

// Brings the window back to its state before the run, on success, refusal, stop or error alike.
// Clearing m_running lets the cancel button close the window again; m_stop is left as it is, since
// the next run resets it.
void TMultiSetForm::endRun()
{
    m_running = false;
    OKBtn->setEnabled(true);
    Pager->setEnabled(true);
    CancelBtn->setText(QStringLiteral("Отмена"));
    Progress->hide();
    OrderCountLabel->show();
}

void TMultiSetForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        helpKey(ctx(), QStringLiteral("ustanovka_priznakov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Goes through the button rather than closing directly, so that during a run Escape means
        // stop.
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// ---- Openers --------------------------------------------------------------

void OpenSetStatus(TDesktopForm& desktop)
{
    const QList<int> ids = selectedOrders(desktop);
    if (ids.isEmpty())
        return;
    TOrdersListForm* journal = OrdersJournalOf(desktop);
    // An open journal's own setting decides about the status tab; the system option serves only
    // when there is no journal.
    const bool states = journal ? journal->Journal().settings().UseOrderState : desktop.ctx().options().system.UseOrderState;
    OpenChildWindow<TSetStatusForm>(desktop, {.name = QStringLiteral("SetStatusForm"), .command = desktop.Command(cmd::SetStatusBtn)},
                                    {.prepare =
                                         [&](TSetStatusForm& w) {
                                             w.Setup(states);
                                             w.SetOrders(ids);
                                             w.SendEvents = eventSender(desktop);
                                         },
                                     .load = [](TSetStatusForm& w) { w.OKBtn->setFocus(); }});
}

// Like OpenSetStatus, but the lists are filled in two steps: the firms in prepare, through Setup,
// and the performers in load.
void OpenMultiSet(TDesktopForm& desktop)
{
    const QList<int> ids = selectedOrders(desktop);
    if (ids.isEmpty())
        return;
    // The own firms the user may work with, as the order window offers them.
    const QStringList firms = LoadedOwnFirms(desktop.ctx()).FirmList;
    const bool second = desktop.ctx().options().system.EnableSecondFirm;
    OpenChildWindow<TMultiSetForm>(desktop, {.name = QStringLiteral("MultiSetForm"), .command = desktop.Command(cmd::SetPaymentBtn)},
                                   {.prepare =
                                        [&](TMultiSetForm& w) {
                                            w.Setup(second, firms);
                                            w.SetOrders(ids);
                                            w.SendEvents = eventSender(desktop);
                                        },
                                    .load =
                                        [](TMultiSetForm& w) {
                                            w.LoadData();
                                            // The focus starts on the cancel button and moves to
                                            // OKBtn once the user has chosen a value in a group.
                                            w.CancelBtn->setFocus();
                                        }});
}

}  // namespace kv
