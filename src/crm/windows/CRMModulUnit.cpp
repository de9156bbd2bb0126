/*
 * Runs the CRM window: one grid of contacts, refilled for whichever tab is active, and the
 * commands that act on its selected row. Tab changes, field and scope boxes, filters and stored
 * changes end in FindBtnClick, which builds a CrmQuery, has CrmStore search it and keeps the rows
 * in m_rows; fill draws them as HTML cells. Commands read the key back through CurrentID, then
 * open another window or call the store. Signals raised while the controls are built are ignored
 * until m_building is cleared, so the first search comes from Open.
 */
#include "crm/windows/CRMModulUnit.h"

#include "clients/Clients.h"
#include "clients/windows/ClientFilterUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "crm/windows/PerformerUnit.h"
#include "crm/windows/PotentClientEditUnit.h"
#include "crm/windows/ReminderUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/WorkerFilterUnit.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// Keeps the program's CRM mailing under the window host.
class CrmMailerHolder : public QObject {
public:
    // The class has no Q_OBJECT, so findChild tells it from the host's other children by its
    // object name alone. The name here must match both lookups below and be used by no other
    // direct child of the host.
    explicit CrmMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("CrmMailer")); }
    CrmMailer mailer;
};

}  // namespace

// Reuses the holder of an earlier call, so a second call replaces the mailing and does not add
// another holder. A new holder is a child of the host and is destroyed with it.
void SetCrmMailer(TChildWindowHost& host, CrmMailer mailer)
{
    auto* h = host.findChild<CrmMailerHolder*>(QStringLiteral("CrmMailer"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new CrmMailerHolder(&host);
    h->mailer = std::move(mailer);
}

// Returns a copy of the stored function. A null host or a host without a holder gives an empty
// function, so callers test the result before calling it.
CrmMailer FindCrmMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<CrmMailerHolder*>(QStringLiteral("CrmMailer"), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : CrmMailer{};
}

namespace {

const QString kHelpPage = QStringLiteral("crm___upravlenie_vzaimootnosheniyami_s_klientami.html");

// An invalid time gives an empty text, which leaves the call column blank for a contact without a
// planned call.
QString callText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

}  // namespace

// m_store is initialised before the body because buildControls already asks it which tabs are
// allowed. m_building stays true until the last line, so the first tab selected during building
// starts no search.
TCRMModulForm::TCRMModulForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("CRM — Система управления взаимоотношениями с контрагентами"));
    // The names under which this window's commands open their windows. "ManagerForm",
    // "CRMClientFilterForm" and "CRMWorkerFilterForm" are repeated in ManagerBtnClick and
    // FilterBtnClick; a name changed there must change here too.
    DependentWindows = {QStringLiteral("PotentClientEditForm"), QStringLiteral("CRMClientEditForm"),
                        QStringLiteral("CRMWorkerEditForm"),    QStringLiteral("RelationHistoryForm"),
                        QStringLiteral("ManagerForm"),          QStringLiteral("PerformerForm"),
                        QStringLiteral("CRMClientFilterForm"),  QStringLiteral("CRMWorkerFilterForm")};
    buildControls();
    m_users = m_store.UserNames();
    // With `this` as the context object the connection ends when the window is destroyed, so no
    // notice reaches a dead window.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) { changed(c); });
    ui::SetDesignedSize(this, {820, 520});
    m_building = false;
}

void TCRMModulForm::buildControls()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    PageSheets = new QTabBar(this);
    PageSheets->setObjectName(QStringLiteral("PageSheets"));
    PageSheets->setExpanding(false);
    const struct {
        const char* caption;
        int type;
        bool allowed;
    } tabs[] = {{"Наши клиенты", crm::Client, m_store.TabAllowed(crm::Client)},
                {"Потенциальные клиенты", crm::Potential, m_store.TabAllowed(crm::Potential)},
                {"Прочие контакты", crm::Other, m_store.TabAllowed(crm::Other)},
                {"Исполнители", crm::Performer, m_store.TabAllowed(crm::Performer)}};
    // All four tabs are added and the forbidden ones only hidden. The kind travels as tab data, so
    // the rest of the code depends on neither a tab's position nor its caption.
    for (const auto& t : tabs) {
        const int i = PageSheets->addTab(QString::fromUtf8(t.caption));
        PageSheets->setTabData(i, t.type);
        PageSheets->setTabVisible(i, t.allowed);
    }
    left->addWidget(PageSheets);

    auto* search = new QGridLayout;
    KeyWord = new QLineEdit(this);
    KeyWord->setObjectName(QStringLiteral("KeyWord"));
    ui::LimitToFormat(KeyWord, 50);
    KeyWord->installEventFilter(this);
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setDefault(true);
    search->addWidget(new QLabel(QStringLiteral("Ключевое слово:"), this), 0, 0);
    search->addWidget(KeyWord, 0, 1);
    search->addWidget(FindBtn, 0, 2);
    auto* fields = new QHBoxLayout;
    auto box = [this](const char* caption, const char* name, bool on) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(on);
        return b;
    };
    ClientField = box("Контакт", "ClientField", true);
    PhoneField = box("Телефон", "PhoneField", true);
    MailField = box("E-mail", "MailField", true);
    AddressField = box("Адрес", "AddressField", false);
    CommentField = box("Заметки", "CommentField", false);
    fields->addWidget(new QLabel(QStringLiteral("Искать в:"), this));
    for (QCheckBox* b : {ClientField, PhoneField, MailField, AddressField, CommentField}) {
        fields->addWidget(b);
        // Each tick or untick searches again at once, keeping the selected row where it is still
        // found.
        connect(b, &QCheckBox::toggled, this, [this] {
            if (!m_building)
                ui::RunGuarded([this] { FindBtnClick(); });
        });
    }
    fields->addStretch(1);
    search->addLayout(fields, 1, 0, 1, 3);
    auto* scope = new QHBoxLayout;
    AllContacts = box("Все", "AllContacts", true);
    CommonContacts = box("Общие", "CommonContacts", false);
    MyContacts = box("Личные", "MyContacts", false);
    // The exclusive group makes the three check boxes act as radio buttons: ticking one unticks
    // the others.
    auto* scopes = new QButtonGroup(this);
    scopes->setExclusive(true);
    scope->addWidget(new QLabel(QStringLiteral("Контакты:"), this));
    for (QCheckBox* b : {AllContacts, CommonContacts, MyContacts}) {
        scopes->addButton(b);
        scope->addWidget(b);
        // Uses clicked, not toggled: switching from one scope to another toggles two boxes, which
        // would search twice, while clicked comes once, from the box the user pressed.
        connect(b, &QCheckBox::clicked, this, ui::Guard([this] { FindBtnClick(); }));
    }
    scope->addStretch(1);
    search->addLayout(scope, 2, 0, 1, 3);
    search->setColumnStretch(1, 1);
    left->addLayout(search);

    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Контакт"), QStringLiteral("Адрес"),
                                     QStringLiteral("Телефон"), QStringLiteral("Менеджер"),
                                     QStringLiteral("Позвонить")});
    // The cells hold HTML, which this delegate draws; text put into a cell must therefore be
    // escaped or marked first, as fill does. The view does not own its delegate, so the grid is
    // passed as its parent.
    Grid->setItemDelegate(new ui::THtmlDelegate(Grid));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionsClickable(true);
    QFont header = Grid->horizontalHeader()->font();
    header.setBold(true);
    Grid->horizontalHeader()->setFont(header);
    Grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(244, 244, 244); }"));
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in the coordinates of its viewport, not of the whole
    // widget, so it is mapped through the viewport; mapping through Grid would be off by the
    // header's height.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            ui::Guard([this](const QPoint& p) { showPopup(Grid->viewport()->mapToGlobal(p)); }));
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int c) { sortBy(c); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { RelationBtnClick(); }));
    NoResult = new QLabel(QStringLiteral("Не найдено соответствий"), this);
    NoResult->setObjectName(QStringLiteral("NoResult"));
    NoResult->setAlignment(Qt::AlignCenter);
    m_results = new QStackedWidget(this);
    m_results->addWidget(Grid);
    m_results->addWidget(NoResult);
    left->addWidget(m_results, 1);

    auto* side = new QVBoxLayout;
    top->addLayout(side);
    auto button = [this, side](const char* caption, const char* name, auto handler) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        connect(b, &QPushButton::clicked, this, ui::Guard(handler));
        return b;
    };
    RelationBtn = button("Взаимоотношения", "RelationBtn", [this] { RelationBtnClick(); });
    RemindBtn = button("Напоминания", "RemindBtn", [this] { RemindBtnClick(); });
    side->addSpacing(12);
    NewBtn = button("Создать", "NewBtn", [this] { NewBtnClick(); });
    EditBtn = button("Редактировать", "EditBtn", [this] { EditBtnClick(); });
    ManagerBtn = button("Менеджер", "ManagerBtn", [this] { ManagerBtnClick(); });
    FilterBtn = button("Фильтр", "FilterBtn", [this] { FilterBtnClick(); });
    ExportBtn = button("Экспорт в Excel", "ExportBtn", [this] { ExportBtnClick(); });
    // The right, the mailing and the tab are looked up again at the moment of the click, so a
    // mailing replaced since the tab was shown is the one that runs.
    SendBtn = button("E-Mail рассылка", "SendBtn", [this] {
        if (!ctx().rights().ACCESS_CONTROL_MAIL)
            return;
        if (const CrmMailer mail = FindCrmMailer(host()); mail && ContactType() != 0)
            mail(ContactType());
    });
    DelBtn = button("Удалить", "DelBtn", [this] { DelBtnClick(); });
    side->addStretch(1);
    CancelBtn = button("Закрыть", "CancelBtn", [this] { CloseWindow(); });
    SendBtn->hide();  // shown on a tab once the program's mailing is known, with its right
    connect(FindBtn, &QPushButton::clicked, this, ui::Guard([this] { FindBtnClick(true); }));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto item = [this](const char* caption, const char* name, auto handler) {
        QAction* a = PopupMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, ui::Guard(handler));
        return a;
    };
    ToNewRemBtn = item("Создать напоминание", "ToNewRemBtn", [this] { ToNewRem(); });
    ToRelationHistoryBtn = item("История взаимоотношений", "ToRelationHistoryBtn", [this] { RelationBtnClick(); });
    PopupMenu->addSeparator();
    ToEditContactBtn = item("Редактировать", "ToEditContactBtn", [this] { EditBtnClick(); });
    ToContactManagerBtn = item("Менеджер клиента", "ToContactManagerBtn", [this] { ManagerBtnClick(); });

    // Connected after the tabs are added. The setCurrentIndex below can still raise this signal,
    // and m_building holds it back.
    connect(PageSheets, &QTabBar::currentChanged, this, [this] {
        if (!m_building)
            ui::RunGuarded([this] { PageSheetsChange(); });
    });
    // The first allowed tab in the order clients, potential, other, performers.
    int first = -1;
    for (int i = 0; i < PageSheets->count() && first < 0; ++i)
        if (PageSheets->isTabVisible(i))
            first = i;
    if (first >= 0) {
        PageSheets->setCurrentIndex(first);
    } else {
        // With no allowed tab the controls that need a contact kind are disabled. RemindBtn and
        // CancelBtn are left out of the list, because reminders and closing work without one.
        for (QWidget* w : std::initializer_list<QWidget*>{KeyWord, ClientField, PhoneField, MailField, AddressField,
                                                          CommentField, AllContacts, CommonContacts, MyContacts,
                                                          FindBtn, RelationBtn, NewBtn, EditBtn, ManagerBtn,
                                                          FilterBtn, ExportBtn, SendBtn, DelBtn})
            w->setEnabled(false);
    }
}

// The load step makes the first search through PageSheetsChange, which also sets the buttons for
// the tab and needs the host for the mailing. The focus then goes to the grid, so the arrow keys
// move through the rows at once.
TCRMModulForm* TCRMModulForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TCRMModulForm>(host, {.name = QStringLiteral("CRMModulForm"), .command = command},
                                          {.load =
                                               [](TCRMModulForm& w) {
                                                   w.PageSheetsChange();
                                                   w.Grid->setFocus();
                                               }});
}

// The visibility test matters when no tab is allowed: the bar may still have a current index that
// points at a hidden tab, and its kind must not be used. Callers treat 0 as "do nothing".
int TCRMModulForm::ContactType() const
{
    const int i = PageSheets->currentIndex();
    return i >= 0 && PageSheets->isTabVisible(i) ? PageSheets->tabData(i).toInt() : 0;
}

// A kind that is hidden or unknown leaves the active tab as it is. A real change of tab raises
// currentChanged and so runs the search; choosing the tab already active does not.
void TCRMModulForm::SetTab(int type)
{
    for (int i = 0; i < PageSheets->count(); ++i)
        if (PageSheets->tabData(i).toInt() == type && PageSheets->isTabVisible(i))
            PageSheets->setCurrentIndex(i);
}

// Fits the commands to the rights of the new kind and then searches. Buttons are hidden rather
// than disabled, and DelBtnClick relies on that state as its check of the right.
void TCRMModulForm::PageSheetsChange()
{
    const int type = ContactType();
    if (type == 0)
        return;
    const bool contacts = type == crm::Potential || type == crm::Other;
    FilterBtn->setVisible(type == crm::Client || type == crm::Performer);
    SendBtn->setVisible(bool(FindCrmMailer(host())) && ctx().rights().ACCESS_CONTROL_MAIL);
    ExportBtn->setVisible(m_store.MayExport(type));
    NewBtn->setVisible(m_store.MayCreate(type));
    EditBtn->setVisible(m_store.MayEdit(type));
    ToEditContactBtn->setVisible(m_store.MayEdit(type));
    DelBtn->setVisible(m_store.MayDelete(type));
    ManagerBtn->setVisible(m_store.MayChangeManager(type));
    ToContactManagerBtn->setVisible(m_store.MayChangeManager(type));
    // Common and personal apply to potential and other contacts only; on the other two tabs the
    // boxes are greyed but keep their ticks for the return.
    for (QCheckBox* b : {AllContacts, CommonContacts, MyContacts})
        b->setEnabled(contacts);
    Grid->setColumnHidden(4, type == crm::Performer);
    // Forgets the sorted column, so the first header click on the new tab sorts ascending whatever
    // was clicked before.
    m_sortColumn = -1;
    FindBtnClick();
}

// ---- Search -------------------------------------------------------------------------------

void TCRMModulForm::FindBtnClick(bool fromTop)
{
    const int type = ContactType();
    if (type == 0)
        return;
    // A search needs at least one field. If the user unticks the last one, say E-mail, the name
    // field is ticked in its place; the blocker keeps that tick from raising toggled, which would
    // start a second search inside this one.
    if (!ClientField->isChecked() && !PhoneField->isChecked() && !MailField->isChecked()
        && !AddressField->isChecked() && !CommentField->isChecked()) {
        const QSignalBlocker quiet(ClientField);
        ClientField->setChecked(true);
    }
    // The key and the scroll position must be read before fill replaces the rows. From the top
    // both are 0, and since 0 stands for "no row", fill then selects the first row.
    const int keepId = fromTop ? 0 : CurrentID();
    const int topRow = fromTop ? 0 : Grid->verticalScrollBar()->value();
    CrmQuery q;
    q.type = type;
    q.keyword = KeyWord->text();
    q.byName = ClientField->isChecked();
    q.byPhone = PhoneField->isChecked();
    q.byMail = MailField->isChecked();
    q.byAddress = AddressField->isChecked();
    q.byNotes = CommentField->isChecked();
    // Personal is tested first, then common; anything else means all. The scope and both filters
    // are put into the query whatever the kind is.
    q.scope = MyContacts->isChecked()       ? crm::Scope::Personal
              : CommonContacts->isChecked() ? crm::Scope::Common
                                            : crm::Scope::All;
    q.clientFilter = ClientFilter.condition(ctx().dialect());
    q.workerFilter = WorkerFilter.WorkerFilter;
    // The rows go into a local first: if the search throws, m_rows and the grid still hold the
    // previous result together.
    const QList<CrmRow> rows = m_store.Search(q);
    // A user created after the window opened has a name too.
    for (const CrmRow& r : rows)
        if (r.ManagerID > 0 && !m_users.contains(r.ManagerID)) {
            // One reload brings the names of all users, so the loop stops there. A manager still
            // unknown afterwards gets an empty cell, and the names are read again on the next
            // search.
            m_users = m_store.UserNames();
            break;
        }
    m_rows = rows;
    fill(rows, keepId, topRow);
}

// Redraws the whole grid from the rows given, for a new search as well as for a new order. keepId
// is the key to select again and topRow the scroll value to restore with it; if the key is gone,
// the first row is selected and the list goes to its top.
void TCRMModulForm::fill(const QList<CrmRow>& rows, int keepId, int topRow)
{
    const QString kw = KeyWord->text();
    const bool markName = ClientField->isChecked(), markAddress = AddressField->isChecked(),
               markPhone = PhoneField->isChecked();
    // Keyword marks go only into the fields that were searched; the others are escaped, so a name
    // such as "A<B" shows as typed. The call time passes `true` and is marked whatever boxes are
    // ticked.
    auto mark = [&kw](const QString& text, bool on) { return on ? MarkKeyword(text, kw) : text.toHtmlEscaped(); };
    Grid->setSortingEnabled(false);
    Grid->clearContents();
    Grid->setRowCount(int(rows.size()));
    int keepRow = -1;
    for (int row = 0; row < rows.size(); ++row) {
        const CrmRow& r = rows[row];
        const QString cells[6] = {
            QString::number(r.ID),
            QStringLiteral("<b>") + mark(r.Name, markName) + QStringLiteral("</b>"),
            mark(r.Address, markAddress),
            r.PhoneHidden ? QString(8, QChar(0x25CF))
                          : QStringLiteral("<b>") + mark(r.Phone, markPhone) + QStringLiteral("</b>"),
            r.ManagerID > 0 ? m_users.value(r.ManagerID).toHtmlEscaped() : QString(),
            mark(callText(r.CallTime), true),
        };
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The hidden first column carries the key as an integer; CurrentID reads it from there
            // and not from the text.
            if (c == 0)
                item->setData(Qt::UserRole, r.ID);
            Grid->setItem(row, c, item);
        }
        if (r.ID == keepId)
            keepRow = row;
    }
    m_results->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(NoResult) : Grid);
    if (rows.isEmpty())
        return;
    // Columns 2 to 5 fit their contents plus 10 pixels, so a column fitted to 90 becomes 100 wide.
    // Column 1 stretches over whatever is left.
    for (int c = 2; c < 6; ++c)
        Grid->resizeColumnToContents(c);
    for (int c = 2; c < 6; ++c)
        Grid->setColumnWidth(c, Grid->columnWidth(c) + 10);
    if (keepRow >= 0) {
        Grid->selectRow(keepRow);
        Grid->verticalScrollBar()->setValue(topRow);
    } else {
        Grid->selectRow(0);
        Grid->scrollToTop();
    }
}

// Sorts m_rows and redraws them instead of letting the grid sort, because the cells hold HTML with
// marks. Clicking column 3 twice gives ascending, then descending; a click on column 2 after that
// starts ascending again.
void TCRMModulForm::sortBy(int column)
{
    if (m_rows.size() < 2 || column < 1)
        return;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    auto text = [this, column](const CrmRow& r) {
        switch (column) {
        case 1:
            return r.Name;
        case 2:
            return r.Address;
        case 3:
            return r.Phone;
        default:
            return r.ManagerID > 0 ? m_users.value(r.ManagerID) : QString();
        }
    };
    // The sort is stable: rows that compare equal keep their order, so sorting by name and then by
    // manager leaves the names in order within each manager. Equal rows give false in both
    // directions, as std::stable_sort requires.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const CrmRow& a, const CrmRow& b) {
        int c = 0;
        // Call times are compared as times. As day-first text, 02.05 would come before 10.04
        // although it is later.
        if (column == 5)
            c = a.CallTime < b.CallTime ? -1 : (b.CallTime < a.CallTime ? 1 : 0);
        else
            c = text(a).compare(text(b), Qt::CaseInsensitive);
        return m_sortAscending ? c < 0 : c > 0;
    });
    // CurrentID is evaluated before fill clears the cells, so the selection follows its contact to
    // the new position.
    fill(m_rows, CurrentID(), 0);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    Grid->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// While the "nothing found" label is shown there is no selection, whatever the grid behind it
// holds. Every command on a row starts from this 0 test.
int TCRMModulForm::CurrentID() const
{
    const int row = Grid->currentRow();
    if (row < 0 || m_results->currentWidget() != Grid || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->data(Qt::UserRole).toInt();
}

// The cell text contains bold tags and keyword marks, so it is reduced to plain text before it is
// handed to other windows. A nonzero CurrentID guarantees that `row` is valid.
QString TCRMModulForm::CurrentName() const
{
    const int row = Grid->currentRow();
    return CurrentID() != 0 && Grid->item(row, 1) ? ui::PlainCellText(Grid->item(row, 1)->text()) : QString();
}

int TCRMModulForm::RowCount() const
{
    return m_results->currentWidget() == Grid ? Grid->rowCount() : 0;
}

// Notices about tables the list does not show are ignored.
void TCRMModulForm::changed(const Change& c)
{
    static const QStringList shown = {QStringLiteral("Клиенты"), QStringLiteral("CRM_контакты"),
                                      QStringLiteral("Исполнители"), QStringLiteral("Пользователи")};
    if (!shown.contains(c.table) || m_refreshQueued)
        return;
    // Several notices of one store refresh the list once.
    m_refreshQueued = true;
    // The refresh waits for the event loop, so three notices sent in a row lead to one search. The
    // flag is cleared before the search, so a notice that arrives during it queues another.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        ui::RunGuarded([this] {
            // A change in the users' table may rename a manager already shown, which the check in
            // FindBtnClick would not notice because the ID is known.
            m_users = m_store.UserNames();
            FindBtnClick();
        });
    });
}

// Shows the reason when the store or the export turned the action down and returns true; an empty
// refusal shows nothing.
bool TCRMModulForm::refuse(const Refusal& r)
{
    if (!r)
        return false;
    ShowInformation(r.title, r.html);
    return true;
}

// ---- Commands -------------------------------------------------------------------------------

void TCRMModulForm::NewBtnClick()
{
    const int type = ContactType();
    if (type == 0 || !m_store.MayCreate(type))
        return;
    NewBtn->setEnabled(false);
    TPotentClientEditForm::Open(*host(), type, 0);
    NewBtn->setEnabled(true);
}

void TCRMModulForm::EditBtnClick()
{
    const int id = CurrentID();
    if (id == 0)
        return;
    EditBtn->setEnabled(false);
    TPotentClientEditForm::Open(*host(), ContactType(), id);
    EditBtn->setEnabled(true);
}

void TCRMModulForm::DelBtnClick()
{
    const int id = CurrentID();
    const int type = ContactType();
    // The Delete key comes here without the button, so the hidden button stands for the missing
    // right. isHidden is true only for a widget hidden itself, not for one whose window is not on
    // screen.
    if (id == 0 || DelBtn->isHidden())
        return;
    const QString question = type == crm::Client      ? QStringLiteral("Вы действительно хотите <b>удалить клиента?</b>")
                             : type == crm::Performer ? QStringLiteral("Вы действительно хотите <b>удалить исполнителя?</b>")
                                                      : QStringLiteral("Вы действительно хотите <b>удалить контакт?</b>");
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), question))
        return;
    ctx().CheckConnection();
    // The list is not refreshed here; the row disappears when the change notice brings a new
    // search.
    refuse(m_store.Delete(type, id));
}

void TCRMModulForm::ManagerBtnClick()
{
    const int id = CurrentID();
    const int type = ContactType();
    if (id == 0 || !m_store.MayChangeManager(type))
        return;
    ctx().CheckConnection();
    const QString name = CurrentName();
    // Clients and the other kinds keep their manager in different stores and have different
    // dialogs. Either way the present manager is read from the store, not from the grid, which
    // shows only a name.
    if (type == crm::Client) {
        TManagerForm::OpenClientManager(*host(), QStringLiteral("ManagerForm"), id, ClientStore(ctx()).ManagerOf(id),
                                        QStringLiteral(": ") + name);
        return;
    }
    const std::optional<int> manager = m_store.ContactManager(id);
    // No value means there is nothing to change, and no dialog opens; this differs from a value
    // that names no manager.
    if (manager)
        TPerformerForm::Open(*host(), id, *manager, name);
}

void TCRMModulForm::FilterBtnClick()
{
    const int type = ContactType();
    ctx().CheckConnection();
    // The filter dialog may call back after this window is closed. The QPointer becomes null when
    // the window is destroyed, and the callbacks then do nothing.
    QPointer<TCRMModulForm> self = this;
    if (type == crm::Client) {
        TClientFilterForm::Open(*host(), QStringLiteral("CRMClientFilterForm"), 3, ClientFilter,
                                [self](const ClientFilterState& state) {
                                    if (!self)
                                        return;
                                    self->ClientFilter = state;
                                    self->FindBtnClick();
                                });
    } else if (type == crm::Performer) {
        TWorkerFilterForm::Open(
            *host(), 3, WorkerFilter,
            [self](const WorkerFilterSettings& s) {
                if (!self)
                    return;
                self->WorkerFilter = s;
                self->FindBtnClick();
            },
            QStringLiteral("CRMWorkerFilterForm"), FilterBtn);
    }
}

void TCRMModulForm::ExportBtnClick()
{
    const int type = ContactType();
    if (!m_store.MayExport(type))
        return;
    ExportBtn->setEnabled(false);
    // Guarded separately so that a failed export still reaches the next line and the button is
    // enabled again.
    const bool done = ui::RunGuarded([&] { refuse(ExportContacts(ctx(), type)); });
    ExportBtn->setEnabled(true);
    (void)done;
}

void TCRMModulForm::RelationBtnClick()
{
    const int id = CurrentID();
    if (id == 0)
        return;
    RelationBtn->setEnabled(false);
    // Open can return null; the focus moves to the action list only when there is a window.
    if (auto* w = TRelationHistoryForm::Open(*host(), ContactType(), id, CurrentName()))
        w->Actions->setFocus();
    RelationBtn->setEnabled(true);
}

void TCRMModulForm::RemindBtnClick()
{
    if (TRemForm* rem = TRemForm::Of(host()->frame(), ctx()))
        rem->ShowModal();
}

void TCRMModulForm::ToNewRem()
{
    if (CurrentID() == 0)
        return;
    TRemForm* rem = TRemForm::Of(host()->frame(), ctx());
    if (!rem)
        return;
    rem->Tag = 1;
    // The new reminder is given the contact's name, an empty string and the present time of the
    // program's clock; it is prepared before ShowModal, which shows it.
    rem->NewRem(CurrentName(), QString(), ctx().clock().now());
    rem->ShowModal();
}

void TCRMModulForm::showPopup(const QPoint& global)
{
    // Every menu item works on the selected row, so an empty result gets no menu.
    if (RowCount() == 0)
        return;
    host()->ShowChild(this);
    PopupMenu->popup(global);
}

// ---- Keys and closing ----------------------------------------------------------------------

void TCRMModulForm::FormClose()
{
    // Should a search still follow, FindBtnClick reads the names again as soon as a row has a
    // manager.
    m_users.clear();
}

bool TCRMModulForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == KeyWord && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl+Backspace empties the keyword.
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
            KeyWord->clear();
            return true;
        }
        // Enter in the keyword searches from the top. Returning true ends the key here, so it does
        // not travel on to keyPressEvent, where Enter would search a second time.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FindBtn->click();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TCRMModulForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), kHelpPage);
        return;
    case Qt::Key_F2:
        ui::RunGuarded([this] { EditBtnClick(); });
        return;
    case Qt::Key_Delete:
        // In the keyword Delete belongs to text editing, so it must not offer to delete the
        // selected contact.
        if (focusWidget() != KeyWord) {
            ui::RunGuarded([this] { DelBtnClick(); });
            return;
        }
        break;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus; only when the focus is elsewhere, for
        // example in the grid, does it search.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        FindBtn->click();
        return;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
