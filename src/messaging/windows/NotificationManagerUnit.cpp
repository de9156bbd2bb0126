/*
 * Sends one SMS text to the ticked recipients of the current page, one after another, and puts the
 * result of each on the clipboard. Four pages (0 to 3) each have a grid and a list in m_lists;
 * load() fills both from the page's filters, so a grid row number is also an index into the list.
 * Cond narrows pages 2 and 3 to given performers. During a run m_running blocks closing, a second
 * run and the tag pickers, while events handled between sends let the user set m_stop.
 */
#include "messaging/windows/NotificationManagerUnit.h"

#include "messaging/SmsGateway.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "performers/windows/SelectTagUnit.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace notification {

QString nmText(const char* utf8) { return QString::fromUtf8(utf8); }

// Indexed by page number, so the order must match the tabs and the cases of load().
const char* const kLoading[4] = {" — Загрузка клиентов", " — Загрузка заказчиков", " — Загрузка исполнителей",
                                 " — Загрузка водителей"};

// The chosen item of a filter, "" for "(Все)".
QString chosen(const QComboBox* c) { return c->currentIndex() <= 0 ? QString() : c->currentText(); }

// Window names of the tag pickers, also entered in DependentWindows. Both performer tag fields
// share the first name; only the vehicle field uses the second.
const char* const kWorkerTagPicker = "NotificationSelectWorkerTagForm";
const char* const kAutoTagPicker = "NotificationSelectAutoTagForm";

// The search field at rest shows " Найти" on grey, white while in use (its
// own sheet, above the window's colours).
void setIdle(QLineEdit* e, bool idle)
{
    e->setStyleSheet(idle ? QStringLiteral("QLineEdit { background: #f8f8f8; }")
                          : QStringLiteral("QLineEdit { background: #ffffff; }"));
}

// The IDs a tag field keeps in its hint.
SmsTagFilter tagFilter(const QLineEdit* field, const QCheckBox* every)
{
    // The hint holds comma-separated IDs. Spaces are trimmed and entries that are not numbers are
    // skipped: "12, 7,x" gives 12 and 7. An empty hint gives no IDs.
    SmsTagFilter f;
    for (const QString& id : field->toolTip().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong v = id.trimmed().toLongLong(&ok);
        if (ok)
            f.ids << v;
    }
    f.every = every->isChecked();
    return f;
}

// Puts "(Все)" at index 0, which chosen() turns into an empty string, and selects it, so an
// earlier choice is dropped.
void fillFilter(QComboBox* c, const QStringList& items)
{
    // Without the blocker, refilling would emit currentIndexChanged and reload a recipient list
    // for each filter. Callers load the lists themselves afterwards.
    const QSignalBlocker block(c);
    c->clear();
    c->addItem(nmText("(Все)"));
    c->addItems(items);
    c->setCurrentIndex(0);
}

}  // namespace notification

using namespace notification;

// The order of the page() calls below fixes the page numbers that grid(), load() and m_lists use.
// Pages is created first because the page widgets need it as parent, but it enters the layout
// below the message and the search row.
TNotificationManagerForm::TNotificationManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(nmText("SMS-рассылка"));
    DependentWindows = {QString::fromLatin1(kWorkerTagPicker), QString::fromLatin1(kAutoTagPicker)};
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Builds one tab: a row of filters above a grid with tick, recipient and phone columns. The
    // filters come as addresses of the member pointers, since the combo boxes are created here.
    auto page = [this](const char* caption, const char* gridName, std::initializer_list<std::pair<const char*, QComboBox**>> filters) {
        auto* w = new QWidget(Pages);
        auto* l = new QVBoxLayout(w);
        auto* row = new QHBoxLayout;
        for (const auto& [label, combo] : filters) {
            row->addWidget(new QLabel(nmText(label), w));
            *combo = new QComboBox(w);
            (*combo)->setMinimumContentsLength(16);
            row->addWidget(*combo);
        }
        row->addStretch();
        l->addLayout(row);
        auto* g = new QTableWidget(0, 3, w);
        g->setObjectName(QString::fromLatin1(gridName));
        g->setHorizontalHeaderLabels({nmText("Отправка"), nmText("Получатель"), nmText("Телефон")});
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        l->addWidget(g, 1);
        Pages->addTab(w, nmText(caption));
        return g;
    };
    ClientGrid = page("Клиенты", "ClientGrid", {{"Категория:", &ClientGroup}});
    CLTGrid = page("Заказчики", "CLTGrid", {{"Категория:", &CLTGroup}});
    WorkerGrid = page("Исполнители", "WorkerGrid", {{"Категория:", &WorkerCategory}});
    WRKGrid = page("Водители", "WRKGrid", {{"Категория:", &WRKCategory}, {"Тип транспорта:", &WRKVehicleType}});
    ClientGroup->setObjectName(QStringLiteral("ClientGroup"));
    CLTGroup->setObjectName(QStringLiteral("CLTGroup"));
    WorkerCategory->setObjectName(QStringLiteral("WorkerCategory"));
    WRKCategory->setObjectName(QStringLiteral("WRKCategory"));
    WRKVehicleType->setObjectName(QStringLiteral("WRKVehicleType"));
    // The tag rows under the filters of "Исполнители" and "Водители".
    const auto tagRows = [this](QTableWidget* g, std::initializer_list<std::tuple<const char*, const char*, QLineEdit**,
                                                                                  ui::TLinkLabel**, QCheckBox**>> rows) {
        auto* grid = new QGridLayout;
        QWidget* page = g->parentWidget();
        int row = 0;
        for (const auto& [caption, name, field, link, every] : rows) {
            *field = new QLineEdit(page);
            (*field)->setObjectName(QString::fromLatin1(name));
            (*field)->setReadOnly(true);
            (*field)->installEventFilter(this);
            *link = new ui::TLinkLabel(nmText("Выбрать"), page);
            (*link)->setObjectName(QStringLiteral("Select") + QString::fromLatin1(name));
            *every = new QCheckBox(nmText("Все метки"), page);
            (*every)->setObjectName(QStringLiteral("Every") + QString::fromLatin1(name));
            grid->addWidget(new QLabel(nmText(caption), page), row, 0);
            grid->addWidget(*field, row, 1);
            grid->addWidget(*link, row, 2);
            grid->addWidget(*every, row, 3);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        // Index 1 puts the tag rows between the filter row and the grid. The cast holds because
        // page() gives each tab a QVBoxLayout.
        static_cast<QVBoxLayout*>(page->layout())->insertLayout(1, grid);
    };
    tagRows(WorkerGrid, {{"Метки исполнителя:", "WorkerTag", &WorkerTag, &SelectWorkerTag, &EveryWorkerTag}});
    tagRows(WRKGrid, {{"Метки исполнителя:", "WRKWorkerTag", &WRKWorkerTag, &SelectWRKWorkerTag, &EveryWRKWorkerTag},
                      {"Метки транспорта:", "WRKAutoTag", &WRKAutoTag, &SelectWRKAutoTag, &EveryWRKAutoTag}});
    for (QCheckBox* every : {EveryWorkerTag, EveryWRKWorkerTag, EveryWRKAutoTag})
        every->setToolTip(nmText(every == EveryWRKAutoTag ? "Учитывать присутствие всех указанных меток у транспорта"
                                                          : "Учитывать присутствие всех указанных меток у исполнителя"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(nmText("Сообщение:"), this), 0, 0, Qt::AlignTop);
    Msg = new QPlainTextEdit(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setMaximumHeight(Msg->fontMetrics().lineSpacing() * 5 + 12);
    ui::LimitPlainText(Msg, kSmsMailingTextLength);
    top->addWidget(Msg, 0, 1);
    root->addLayout(top);
    auto* recipients = new QHBoxLayout;
    recipients->addWidget(new QLabel(nmText("Получатели:"), this));
    recipients->addStretch();
    CheckAll = new QCheckBox(nmText("Отметить все"), this);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    recipients->addWidget(CheckAll);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(nmText(" Найти"));
    ui::LimitToFormat(SearchEdit, 60);
    SearchEdit->installEventFilter(this);
    setIdle(SearchEdit, true);
    recipients->addWidget(SearchEdit);
    root->addLayout(recipients);
    root->addWidget(Pages, 1);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->hide();
    root->addWidget(Progress);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* caption, const char* name) {
        auto* b = new QPushButton(nmText(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    CopyBtn = button("Скопировать номера", "CopyBtn");
    buttons->addStretch();
    SendBtn = button("Отправить", "SendBtn");
    CancelBtn = button("Отмена", "CancelBtn");
    root->addLayout(buttons);

    // The filters are connected after the widgets exist; a change reloads just the page the filter
    // belongs to.
    connect(ClientGroup, &QComboBox::currentIndexChanged, this, [this] { LoadClient(); ClientGrid->setFocus(); });
    connect(CLTGroup, &QComboBox::currentIndexChanged, this, [this] { LoadCLT(); CLTGrid->setFocus(); });
    connect(WorkerCategory, &QComboBox::currentIndexChanged, this, [this] { LoadWorker(); WorkerGrid->setFocus(); });
    connect(WRKCategory, &QComboBox::currentIndexChanged, this, [this] { LoadWRK(); WRKGrid->setFocus(); });
    connect(WRKVehicleType, &QComboBox::currentIndexChanged, this, [this] { LoadWRK(); WRKGrid->setFocus(); });
    connect(EveryWorkerTag, &QCheckBox::clicked, this, ui::Guard([this] { LoadWorker(); }));
    for (QCheckBox* every : {EveryWRKWorkerTag, EveryWRKAutoTag})
        connect(every, &QCheckBox::clicked, this, ui::Guard([this] { LoadWRK(); }));
    connect(SelectWorkerTag, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(WorkerTag); }));
    connect(SelectWRKWorkerTag, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(WRKWorkerTag); }));
    connect(SelectWRKAutoTag, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(WRKAutoTag); }));
    // clicked comes from the user's action and not from setChecked, so load() can clear this box
    // without unticking rows through CheckAllClick.
    connect(CheckAll, &QCheckBox::clicked, this, ui::Guard([this] { CheckAllClick(); }));
    connect(SearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { Search(t); });
    // Rows are hidden per grid, so the search text has to be applied again to the page that comes
    // to the front.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { Search(SearchEdit->text()); });
    connect(CopyBtn, &QPushButton::clicked, this, ui::Guard([this] { CopyBtnClick(); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    // During a run "Остановить" stops it before the next recipient.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (m_running)
            m_stop = true;
        else
            CloseWindow();
    }));
    for (QTableWidget* g : {ClientGrid, CLTGrid, WorkerGrid, WRKGrid}) {
        // Keeps the last changed row for showSearchIdle and shows the phone of a ticked row in
        // green. Unticking counts as a change too, and gives the phone its default colour back.
        connect(g, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            // Colouring the phone below emits itemChanged again for column 2; this test ends that
            // second call.
            if (item->column() != 0)
                return;
            m_lastTicked = item->row();
            m_lastTickedGrid = item->tableWidget();
            QTableWidgetItem* phone = item->tableWidget()->item(item->row(), 2);
            if (phone)
                phone->setForeground(item->checkState() == Qt::Checked ? QColor(0x22, 0xB1, 0x4C) : QBrush());
        });
    }
}

// The buttons stay disabled until all four lists are in place, so nothing can be copied or sent
// from a half-filled window.
TNotificationManagerForm* TNotificationManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TNotificationManagerForm>(
        host, {.name = QStringLiteral("NotificationManagerForm"), .single = true, .command = command},
        {.load = [](TNotificationManagerForm& w) {
            for (QPushButton* b : {w.CopyBtn, w.SendBtn, w.CancelBtn})
                b->setEnabled(false);
            w.LoadData();
            w.LoadCLT();
            w.LoadClient();
            w.LoadWorker();
            w.LoadWRK();
            for (QPushButton* b : {w.CopyBtn, w.SendBtn, w.CancelBtn})
                b->setEnabled(true);
            w.Msg->setFocus();
        }});
}

// Opens the same single window for a given set of performers. The loader is passed for
// reactivation as well, so a window that is already open switches to the new set.
TNotificationManagerForm* TNotificationManagerForm::OpenForPerformers(TChildWindowHost& host, QAction* command,
                                                                     const QList<qlonglong>& performers)
{
    const auto load = [performers](TNotificationManagerForm& w) {
        // During a run the window keeps its pages and lists; the new performers are then ignored.
        if (!w.running())
            w.loadForPerformers(performers);
    };
    return OpenChildWindow<TNotificationManagerForm>(
        host, {.name = QStringLiteral("NotificationManagerForm"), .single = true, .command = command},
        {.load = load, .reactivated = load});
}

void TNotificationManagerForm::loadForPerformers(const QList<qlonglong>& performers)
{
    for (QPushButton* b : {CopyBtn, SendBtn, CancelBtn})
        b->setEnabled(false);
    // The guard enables the buttons again even when one of the loads throws.
    const auto enable = qScopeGuard([this] {
        for (QPushButton* b : {CopyBtn, SendBtn, CancelBtn})
            b->setEnabled(true);
    });
    // Cond limits performers and drivers only, so the two client pages are hidden and their lists
    // are not read.
    Pages->setTabVisible(0, false);
    Pages->setTabVisible(1, false);
    // Must be set before LoadWorker and LoadWRK, which pass it to their queries.
    Cond = performers;
    LoadData();
    LoadWorker();
    LoadWRK();
    Pages->setCurrentIndex(2);
    SendBtn->setFocus();
}

// The text replaces whatever the message field held. If no window was opened, nothing happens.
void OpenSmsMailing(TChildWindowHost& host, QAction* command, const QString& text)
{
    if (TNotificationManagerForm* w = TNotificationManagerForm::Open(host, command))
        w->SetMessage(text);
}

// Fills the filter boxes only and resets them to "(Все)". The signals are blocked there, so the
// recipient lists must be loaded by separate calls after it.
void TNotificationManagerForm::LoadData()
{
    SmsMailingLists lists(ctx());
    const QStringList groups = lists.Groups();
    const QStringList categories = lists.Categories();
    fillFilter(ClientGroup, groups);
    fillFilter(CLTGroup, groups);
    fillFilter(WorkerCategory, categories);
    fillFilter(WRKCategory, categories);
    fillFilter(WRKVehicleType, lists.VehicleTypes());
}

// Gives null for a number outside 0 to 3, such as the -1 a tab widget reports when it has no
// current page.
QTableWidget* TNotificationManagerForm::grid(int page) const
{
    QTableWidget* grids[] = {ClientGrid, CLTGrid, WorkerGrid, WRKGrid};
    return page >= 0 && page < 4 ? grids[page] : nullptr;
}

QTableWidget* TNotificationManagerForm::activeGrid() const { return grid(Pages->currentIndex()); }

// Rebuilds the grid in the order of the list, one row per entry. Earlier ticks are lost with the
// old rows.
void TNotificationManagerForm::fill(QTableWidget* g, const QList<SmsRecipient>& list)
{
    // Stops itemChanged while the rows are built, or the new boxes would be recorded as the last
    // ticked row. The model's own signals still reach the view, so the grid repaints.
    const QSignalBlocker block(g);
    g->setRowCount(0);
    g->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        box->setCheckState(Qt::Unchecked);
        g->setItem(i, 0, box);
        auto* who = new QTableWidgetItem(list[i].text());
        QFont f = who->font();
        // Entries without a person are shown in bold, which sets them apart from entries that name
        // one.
        f.setBold(list[i].person.isEmpty());
        who->setFont(f);
        g->setItem(i, 1, who);
        g->setItem(i, 2, new QTableWidgetItem(list[i].phone));
    }
    g->resizeColumnToContents(0);
    g->resizeColumnToContents(2);
}

// Reads the list of one page with its current filters and shows it. The window title names the
// list being read and returns to the plain caption at the end.
void TNotificationManagerForm::load(int page)
{
    ctx().CheckConnection();
    const QString caption = nmText("SMS-рассылка");
    setWindowTitle(caption + nmText(kLoading[page]));
    SmsMailingLists lists(ctx());
    switch (page) {
    case 0: m_lists[0] = lists.Clients(chosen(ClientGroup)); break;
    case 1: m_lists[1] = lists.Contacts(chosen(CLTGroup)); break;
    case 2:
        // Cond and the tag filter are passed together with the category, so each reload keeps the
        // limit to the given performers.
        m_lists[2] = lists.Workers(chosen(WorkerCategory), Cond, tagFilter(WorkerTag, EveryWorkerTag));
        break;
    default:
        m_lists[3] = lists.Drivers(chosen(WRKCategory), chosen(WRKVehicleType), Cond,
                                   tagFilter(WRKWorkerTag, EveryWRKWorkerTag), tagFilter(WRKAutoTag, EveryWRKAutoTag));
        break;
    }
    // The grid is filled from the stored list and never sorted here. SendBtnClick depends on this
    // when it turns a ticked row number into a recipient.
    fill(grid(page), m_lists[page]);
    // The remembered row number referred to the old list and would point at someone else in the
    // new one.
    m_lastTicked = -1;
    if (page == 1 || page == 3)
        CheckAll->setChecked(false);
    setWindowTitle(caption);
}

void TNotificationManagerForm::LoadClient() { load(0); }
void TNotificationManagerForm::LoadCLT() { load(1); }
void TNotificationManagerForm::LoadWorker() { load(2); }
void TNotificationManagerForm::LoadWRK() { load(3); }

// Works on the whole current page, including rows the search has hidden. Each box that changes
// passes through the itemChanged handler, which also colours the phone.
void TNotificationManagerForm::CheckAllClick()
{
    QTableWidget* g = activeGrid();
    for (int r = 0; r < g->rowCount(); ++r)
        g->item(r, 0)->setCheckState(CheckAll->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Hides the rows whose recipient text does not contain the key, ignoring case and outer spaces: "
// Иван " also finds "иванов". An empty key shows all rows. Ticks are not touched, so a ticked row
// that is hidden is still copied and sent to.
void TNotificationManagerForm::Search(const QString& text)
{
    QTableWidget* g = activeGrid();
    const QString key = text.trimmed().toLower();
    for (int r = 0; r < g->rowCount(); ++r)
        g->setRowHidden(r, !key.isEmpty() && !g->item(r, 1)->text().toLower().contains(key));
}

// Ends a search after the field has lost the focus: the full list returns, and the row ticked last
// on this page is scrolled to the middle, so the user sees where the found recipient stands.
void TNotificationManagerForm::showSearchIdle()
{
    // The call comes from a timer; if the user has returned to the field meanwhile, the new search
    // must not be wiped.
    if (SearchEdit->hasFocus())
        return;
    SearchEdit->clear();
    // Called directly because clear() emits no textChanged when the field is already empty.
    Search(QString());
    setIdle(SearchEdit, true);
    QTableWidget* g = activeGrid();
    // The row number means something only in the grid it was taken from, and only while that grid
    // still has such a row.
    if (g == m_lastTickedGrid && m_lastTicked >= 0 && m_lastTicked < g->rowCount())
        g->scrollToItem(g->item(m_lastTicked, 1), QAbstractItemView::PositionAtCenter);
}

// Handles the search field and the double click on the tag fields. Focus events are passed on
// after the extra work, since the field needs them itself.
bool TNotificationManagerForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SearchEdit) {
        if (e->type() == QEvent::FocusIn) {
            SearchEdit->clear();
            setIdle(SearchEdit, false);
        } else if (e->type() == QEvent::FocusOut) {
            // The half-second delay lets the click that took the focus away land on the filtered
            // row before the full list comes back. With the form as context, the timer does
            // nothing once the form is destroyed.
            QTimer::singleShot(500, this, ui::Guard([this] { showSearchIdle(); }));
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl+Backspace empties the whole field. Returning true keeps the line edit from also
            // handling the key.
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                SearchEdit->clear();
                return true;
            }
        }
    } else if ((watched == WorkerTag || watched == WRKWorkerTag || watched == WRKAutoTag)
               && e->type() == QEvent::MouseButtonDblClick) {
        OpenTagPicker(static_cast<QLineEdit*>(watched));
        return true;
    }
    return TChildForm::eventFilter(watched, e);
}

// Opens the picker with the field's present names and takes the answer later through the callback.
// Nothing opens during a run or without a host.
void TNotificationManagerForm::OpenTagPicker(QLineEdit* field)
{
    TChildWindowHost* h = host();
    if (!h || m_running)
        return;
    const bool vehicles = field == WRKAutoTag;
    // The two performer fields share a picker window name but differ in mode, so the field decides
    // it: 21 for WorkerTag, 31 for WRKWorkerTag, and 32 for the vehicle tags.
    const int mode = field == WorkerTag ? 21 : (vehicles ? 32 : 31);
    // The picker may answer after this form is gone; the callback tests this pointer before
    // touching the field.
    QPointer<TNotificationManagerForm> self(this);
    ui::RunGuarded([&] {
        TSelectTagForm::Open(*h, QString::fromLatin1(vehicles ? kAutoTagPicker : kWorkerTagPicker),
                             nmText(vehicles ? "Выбор меток транспорта" : "Выбор меток исполнителя"), mode, field->text(),
                             [self, field](const QString& names, const QString& ids) {
                                 if (self)
                                     ui::RunGuarded([&] { self->SetTags(field, names, ids); });
                             });
    });
}

void TNotificationManagerForm::SetTags(QLineEdit* field, const QString& names, const QString& ids)
{
    field->setText(names);
    // The IDs must be in the hint before the reload, because tagFilter() reads them from there.
    // The visible names play no part in the query.
    field->setToolTip(ids);
    // WorkerTag belongs to page 2; both other tag fields filter the drivers on page 3.
    if (field == WorkerTag)
        LoadWorker();
    else
        LoadWRK();
}

void TNotificationManagerForm::SetMessage(const QString& text)
{
    Msg->setPlainText(text);
}

// Copies the phones ticked on the current page, one per line. With nothing ticked the clipboard
// keeps its content.
void TNotificationManagerForm::CopyBtnClick()
{
    QTableWidget* g = activeGrid();
    QStringList numbers;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->item(r, 0)->checkState() == Qt::Checked)
            numbers << g->item(r, 2)->text();
    }
    if (numbers.isEmpty()) {
        ctx().messages().ShowInformation(nmText("Ошибка"), nmText("Нет отмеченных номеров телефонов."));
        return;
    }
    QApplication::clipboard()->setText(numbers.join(u'\n'));
    ctx().messages().ShowInformation(nmText("Уведомление"),
                                     nmText("Отмеченные номера телефонов <b>успешно скопированы</b> в буфер обмена."));
}

// Checks the text, the ticks and the SMS settings in turn, each with its own message, and changes
// no state until all are present. Then it sends to the recipients one by one and reports at the
// end.
void TNotificationManagerForm::SendBtnClick()
{
    // The loop below handles events, so this method could be entered again while a run is going
    // on.
    if (m_running)
        return;
    ctx().CheckConnection();
    // Taken once, so typing during the run does not change what later recipients get. Trimming
    // serves only the emptiness test; the text is sent as typed.
    const QString text = Msg->toPlainText();
    if (text.trimmed().isEmpty()) {
        ctx().messages().ShowInformation(nmText("Ошибка отправки"), nmText("Не заполнено <b>сообщение</b> для рассылки."));
        return;
    }
    const int page = Pages->currentIndex();
    QTableWidget* g = grid(page);
    QList<int> rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->item(r, 0)->checkState() == Qt::Checked)
            rows << r;
    }
    if (rows.isEmpty()) {
        ctx().messages().ShowInformation(nmText("Ошибка отправки"), nmText("Не отмечен ни один получатель."));
        return;
    }
    const std::optional<SmsAccount> account = SmsAccountStore(ctx()).Load(true);
    if (!account) {
        ctx().messages().ShowInformation(nmText("Ошибка отправки"), nmText("Не заданы <b>SMS-настройки</b>."));
        return;
    }
    // httpOptions, when set, takes the place of the gateway's default options.
    SmsGateway gateway(ctx(), *account, httpOptions.value_or(SmsGateway::DefaultOptions()));
    // The recipients as ticked now: a list reloaded during the run (a tag
    // picker answered) does not change whom the run sends to.
    QList<SmsRecipient> recipients;
    for (const int r : rows)
        recipients << m_lists[page].value(r);
    m_results.clear();
    m_running = true;
    // Clears a stop left from an earlier run, which would otherwise end this one before its first
    // message.
    m_stop = false;
    Progress->setRange(0, int(rows.size()));
    Progress->setValue(0);
    Progress->show();
    SendBtn->hide();
    CancelBtn->setText(nmText("Остановить"));
    // Locks the filters, ticks and tabs for the run; the stop button lies outside Pages and stays
    // usable.
    Pages->setEnabled(false);
    QPointer<TNotificationManagerForm> self(this);
    // Puts the buttons and pages back on each way out, an exception included. It holds the guarded
    // pointer because the window may be destroyed while the loop handles events.
    const auto idle = qScopeGuard([self] {
        if (!self)
            return;
        self->m_running = false;
        self->CancelBtn->setText(nmText("Отмена"));
        self->SendBtn->show();
        self->Progress->hide();
        self->Pages->setEnabled(true);
    });
    int done = 0;
    int notSent = 0;
    for (const SmsRecipient& who : recipients) {
        // Stopped: what was sent stays sent; the rest is listed as not sent.
        if (m_stop) {
            m_results << SmsMailingResultLine(who, nmText("Не отправлено: рассылка остановлена"));
            ++notSent;
            // The loop goes on instead of breaking, so each remaining recipient gets a line. With
            // five ticked and a stop during the second send, two lines hold answers, three say not
            // sent, and notSent is 3.
            continue;
        }
        // Each send waits for its answer (or the time limit) with the
        // window painting; a refusal still moves on to the next one.
        const SmsSendResult res = gateway.Send(who.phone, text, SmsKind::Free);
        QString answer = res.accepted ? nmText("Сообщение отправлено") : res.result;
        // Blank lines inside an answer become spaces, since the results are joined with line
        // breaks on the clipboard.
        answer.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
        m_results << SmsMailingResultLine(who, answer);
        Progress->setValue(++done);
        // A send waits with the user's input held back: "Остановить" is
        // taken here, between two sends.
        QCoreApplication::processEvents();
        // Handling events may have destroyed the form; from here on its members may be used only
        // if it still exists.
        if (!self)
            return;
    }
    // Cleared before the closing message, so FormCloseQuery no longer refuses and the cancel
    // button closes the window. The guard restores the remaining controls after the message
    // returns.
    m_running = false;
    // Replaces the clipboard content with one line per recipient, in the order of the grid, for
    // stopped and completed runs alike.
    QApplication::clipboard()->setText(m_results.join(u'\n'));
    Progress->setValue(Progress->maximum());
    if (notSent > 0)
        ctx().messages().ShowInformation(nmText("Рассылка остановлена"),
                                         nmText("Рассылка <b>остановлена</b>: не отправлено сообщений: <b>%1</b>.<br>"
                                                "<b>Результаты отправки</b> скопированы в буфер обмена.")
                                             .arg(notSent));
    else
        ctx().messages().ShowInformation(nmText("Рассылка завершена"),
                                         nmText("<b>Результаты отправки</b> скопированы в буфер обмена."));
}

void TNotificationManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("sms_rassylka.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The window cannot close during a run, because SendBtnClick is still working with it. The user
// first stops the run, which takes effect before the next recipient.
bool TNotificationManagerForm::FormCloseQuery() { return !m_running; }

}  // namespace kv
