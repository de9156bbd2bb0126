/*
 * Draws the preorders of one firm or of all firms as a sortable grid and turns clicks, menu
 * entries and keys into actions on the selected preorder. LoadData is the centre: the firm choice,
 * FilterData, archiving, deleting and change notices lead to it, and it replaces Rows and refills
 * the grid from them. Sorting moves grid rows but leaves Rows alone, so a preorder is found by the
 * ID in column 0 or by the loaded position in hidden column 12. Archiving and deleting happen here
 * after a question, while creating, editing, ordering, mailing and exporting go to static hooks.
 * Column widths live in GridColWidth, read at construction and written on close.
 */
#include "dispatch/windows/PreorderUnit.h"

#include "dispatch/windows/PreorderFilterUnit.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/ReferenceCaches.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Stands at index 0 of the firm list. LoadData recognises it by that index, not by its text.
const QString kAll = QStringLiteral("(Все)");

// A cell sorted by a value of its own (a number, a moment) rather than by its
// text: "1000.00" after "200.00", 15 January before 1 February.
constexpr int kSortRole = Qt::UserRole + 1;
class SortedCell : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override
    {
        // Of the cells made by fillRow, those in columns 0, 1 and 9 carry a value under kSortRole.
        // The others have none and fall through to the comparison by text.
        const QVariant a = data(kSortRole), b = other.data(kSortRole);
        if (a.isValid() && b.isValid())
            return QVariant::compare(a, b) == QPartialOrdering::Less;
        return QTableWidgetItem::operator<(other);
    }
};
// One section for every journal, so the widths of the journal closed last overwrite those of the
// others.
const QString kSection = QStringLiteral("TPreorderForm");

// The order must match the column numbers used in fillRow, and the count must match the 12
// elements of GridColWidth. Column 12 has no title because it stays hidden.
const QStringList& titles()
{
    static const QStringList t = {
        QStringLiteral("№"),          QStringLiteral(" Период предзаказа"), QStringLiteral(" Клиент"),
        QStringLiteral(" Контакт Клт"), QStringLiteral(" Тип транспорта"),    QStringLiteral(" Загрузка"),
        QStringLiteral(" Разгрузка"),  QStringLiteral(" Груз"),             QStringLiteral(" Заметки"),
        QStringLiteral(" Сумма"),      QStringLiteral(" Менеджер"),         QStringLiteral(" Фирма")};
    return t;
}

QString propertiesPath(AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

// This hook and the four below it are function-local statics, created empty on first use and
// shared by all journals. The reference lets outside code assign them; callers here test for an
// empty function before calling, since calling an empty std::function throws.
std::function<void(TDesktopForm&, const QString&)>& TPreorderForm::NewPreorder()
{
    static std::function<void(TDesktopForm&, const QString&)> f;
    return f;
}
std::function<void(TDesktopForm&, int)>& TPreorderForm::EditPreorder()
{
    static std::function<void(TDesktopForm&, int)> f;
    return f;
}
std::function<void(TDesktopForm&, int)>& TPreorderForm::CreateOrder()
{
    static std::function<void(TDesktopForm&, int)> f;
    return f;
}
// Takes the whole row instead of an ID, so OfferSelected has to look it up in Rows.
std::function<void(TDesktopForm&, const PreorderRow&)>& TPreorderForm::OfferWorker()
{
    static std::function<void(TDesktopForm&, const PreorderRow&)> f;
    return f;
}
std::function<void(TDesktopForm&, const QList<PreorderRow>&)>& TPreorderForm::ListReport()
{
    static std::function<void(TDesktopForm&, const QList<PreorderRow>&)> f;
    return f;
}

// Builds the widgets first, then the menu, the rights, the connections and the firm list. It loads
// no preorders: m_ready becomes true only at the end, and Open calls LoadData afterwards.
TPreorderForm::TPreorderForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Журнал предзаказов"));
    resize(1000, 520);
    DependentWindows << QStringLiteral("PreorderFilterForm");

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Журнал предварительных заказов:"), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    top->addWidget(label);
    top->addStretch(1);
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    CLT_Firm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(CLT_Firm);
    MenuBtn = new ui::TLinkLabel(QStringLiteral("Предзаказ"), this);
    MenuBtn->setObjectName(QStringLiteral("MenuBtn"));
    top->addWidget(MenuBtn);
    root->addLayout(top);

    Actions = new QTableWidget(0, 12, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels(titles());
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->setWordWrap(true);
    Actions->verticalHeader()->hide();
    Actions->setSortingEnabled(false);
    Actions->setContextMenuPolicy(Qt::CustomContextMenu);
    Actions->horizontalHeader()->setSectionsMovable(false);
    label->setBuddy(Actions);
    root->addWidget(Actions, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    NewBtn = button(QStringLiteral("Создать"), "NewBtn");
    HideBtn = button(QStringLiteral("В архив"), "HideBtn");
    CreateBtn = button(QStringLiteral("Оформить"), "CreateBtn");
    CloseBtn = button(QStringLiteral("Закрыть"), "CloseBtn");
    buttons->addWidget(NewBtn);
    buttons->addWidget(HideBtn);
    buttons->addStretch(1);
    buttons->addWidget(CreateBtn);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    // MenuBtn and the grid's context menu both pop up the menu made here.
    buildMenu();

    const Rights& r = ctx.rights();
    // Hiding a button is only half of the check. The handlers test the same rights again, because
    // the menu, a double click or a key can reach some of them without a button.
    NewBtn->setVisible(r.ACCESS_ORDER_PREORDER_NEW);
    HideBtn->setVisible(r.ACCESS_ORDER_PREORDER_HIDE);
    CreateBtn->setVisible(r.ACCESS_ORDER_NEW);

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard(this, &TPreorderForm::NewBtnClick));
    connect(HideBtn, &QPushButton::clicked, this, ui::Guard(this, &TPreorderForm::HideBtnClick));
    connect(CreateBtn, &QPushButton::clicked, this, ui::Guard(this, &TPreorderForm::CreateBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(MenuBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { PreorderPopupMenu->popup(MenuBtn->mapToGlobal(QPoint(0, MenuBtn->height()))); }));
    connect(Actions, &QTableWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& p) {
        // The row under the pointer is selected before the menu opens, so its commands, which go
        // through SelectedID, act on that row. A click below the last row gives -1 and leaves the
        // selection as it was. The point is in viewport coordinates, hence the mapping through
        // viewport().
        const int row = Actions->rowAt(p.y());
        if (row >= 0)
            Actions->selectRow(row);
        PreorderPopupMenu->popup(Actions->viewport()->mapToGlobal(p));
    }));
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditSelected(); }));
    // Remembers widths dragged by the user. Changes made by sizeColumns are skipped through
    // m_sizing, and the bound of 12 keeps the hidden order column from writing past the array.
    connect(Actions->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        if (!m_sizing && c >= 0 && c < 12)
            GridColWidth[size_t(c)] = w;
    });
    // A title click sorts by its column; the third restores the loaded order.
    Actions->horizontalHeader()->setSectionsClickable(true);
    connect(Actions->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int c) {
        // Repeated clicks on one title count up and another title starts again at 1. Clicks 1, 2,
        // 3 and 4 on the same title give ascending, descending, loaded order and ascending again.
        m_sortClicks = c == m_sortColumn ? m_sortClicks + 1 : 1;
        m_sortColumn = c;
        const int clicks = m_sortClicks;
        if (clicks % 3 == 0) {
            Actions->horizontalHeader()->setSortIndicatorShown(false);
            Actions->sortItems(12, Qt::AscendingOrder);
            return;
        }
        const Qt::SortOrder order = clicks % 3 == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
        Actions->horizontalHeader()->setSortIndicatorShown(true);
        Actions->horizontalHeader()->setSortIndicator(c, order);
        // Automatic sorting is off, so the indicator is only an arrow and this call is what moves
        // the rows.
        Actions->sortItems(c, order);
    }));

    // The firm list: the user's own firms after "(Все)", the working firm chosen.
    const ReferenceCaches& caches = ctx.caches();
    CLT_Firm->addItem(kAll);
    CLT_Firm->addItems(caches.Firms.FirmList);
    // If there is no working firm, or it is not in the user's list, the box stays at index 0 and
    // the journal covers all firms.
    if (caches.Firms.CurrentFirmID != 0 && caches.Firms.FirmList.contains(caches.Firms.CurrentFirm))
        CLT_Firm->setCurrentText(caches.Firms.CurrentFirm);
    // Connected after the initial choice above, so filling the box does not trigger a load.
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, [this] {
        LoadData();
        // The focus moves from the event loop, once the box has finished handling the choice.
        // CloseBtn is the timer's context, so nothing fires after the button is destroyed.
        QTimer::singleShot(1, CloseBtn, ui::Guard([this] { CloseBtn->setFocus(); }));
    });

    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) { noticed(c); });
    GetSettings();
    m_ready = true;
}

// Rights and hooks are read once, while the window is being built. A mailing or export hook set
// later does not bring its entry into a journal that is already open.
void TPreorderForm::buildMenu()
{
    PreorderPopupMenu = new QMenu(this);
    PreorderPopupMenu->setObjectName(QStringLiteral("PreorderPopupMenu"));
    const auto item = [this](QAction*& a, const QString& caption, const char* name, void (TPreorderForm::*handler)()) {
        a = PreorderPopupMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    const Rights& r = ctx().rights();
    item(NewPreorderBtn, QStringLiteral("Создать"), "NewPreorderBtn", &TPreorderForm::NewBtnClick);
    item(EditPreorderBtn, QStringLiteral("Редактировать"), "EditPreorderBtn", &TPreorderForm::EditSelected);
    PreorderPopupMenu->addSeparator();
    item(OfferWorkerBtn, QStringLiteral("Рассылка"), "OfferWorkerBtn", &TPreorderForm::OfferSelected);
    item(CreateOrderByPreorderBtn, QStringLiteral("Оформить"), "CreateOrderByPreorderBtn", &TPreorderForm::CreateBtnClick);
    PreorderPopupMenu->addSeparator();
    item(RefreshPreorderListBtn, QStringLiteral("Обновить журнал"), "RefreshPreorderListBtn", &TPreorderForm::LoadData);
    item(PreorderListReportBtn, QStringLiteral("Экспорт в Excel"), "PreorderListReportBtn", &TPreorderForm::ExportList);
    PreorderPopupMenu->addSeparator();
    item(FilterPreorderBtn, QStringLiteral("Фильтр"), "FilterPreorderBtn", &TPreorderForm::FilterPreorder);
    item(DeleteFilterPreorderBtn, QStringLiteral("Отменить фильтр"), "DeleteFilterPreorderBtn", &TPreorderForm::DeleteFilter);
    PreorderPopupMenu->addSeparator();
    item(ArchivePreorderBtn, QStringLiteral("В архив"), "ArchivePreorderBtn", &TPreorderForm::HideBtnClick);
    item(DeletePreorderBtn, QStringLiteral("Удалить"), "DeletePreorderBtn", &TPreorderForm::DeletePreorder);
    NewPreorderBtn->setVisible(r.ACCESS_ORDER_PREORDER_NEW);
    EditPreorderBtn->setVisible(r.ACCESS_ORDER_PREORDER_EDIT);
    OfferWorkerBtn->setVisible(r.ACCESS_CONTROL_MAIL && bool(OfferWorker()));
    CreateOrderByPreorderBtn->setVisible(r.ACCESS_ORDER_NEW);
    PreorderListReportBtn->setVisible(bool(ListReport()));
    ArchivePreorderBtn->setVisible(r.ACCESS_ORDER_PREORDER_HIDE);
    DeletePreorderBtn->setVisible(r.ACCESS_ORDER_PREORDER_DEL);
}

// Null when the window has no host or when the host's frame is not a TDesktopForm. Callers must
// test the result before using a hook.
TDesktopForm* TPreorderForm::desk() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// A width missing from the file reads as 0. A 0 in column 2 makes the first sizeColumns measure
// the contents instead of applying stored widths.
void TPreorderForm::GetSettings()
{
    const IniFile ini(propertiesPath(ctx()));
    for (int c = 0; c < 12; ++c)
        GridColWidth[size_t(c)] = ini.readInteger(kSection, QStringLiteral("ColWidth%1").arg(c), 0);
}

// Must run before the rows are filled, because fillRow derives its bold cells from the grid's
// font.
void TPreorderForm::applyLook()
{
    const PersonalOptions& o = ctx().options().personal;
    QFont f;
    int rowHeight = 22;
    switch (o.GridFontSize) {
    case 1:
        f = QFont(QStringLiteral("Tahoma"), 8);
        rowHeight = 21;
        break;
    case 3:
        f = QFont(QStringLiteral("Arial"), 12);
        rowHeight = 24;
        break;
    default:
        f = QFont(QStringLiteral("Arial"), 10);
        break;
    }
    Actions->setFont(f);
    // The fixed height is a minimum: with the default 22, a font 14 pixels high keeps 22, while
    // one 20 pixels high gets 26.
    Actions->verticalHeader()->setDefaultSectionSize(qMax(rowHeight, QFontMetrics(f).height() + 6));
    Actions->horizontalHeader()->setVisible(!o.HideHeaders);
    Actions->setShowGrid(o.HorizontalLines || o.VerticalLines);
    Actions->setAlternatingRowColors(o.BandsShow == 1);
    QFont titleFont = Actions->horizontalHeader()->font();
    titleFont.setBold(true);
    Actions->horizontalHeader()->setFont(titleFont);
}

// The whole list is fetched and drawn anew each time, in the order LoadPreorders returns it, so a
// sort chosen by a title click is dropped along with its arrow.
void TPreorderForm::LoadData()
{
    if (!m_ready)
        return;
    ctx().CheckConnection();
    PreorderListRequest request;
    // For "(Все)" firmId keeps its default, and the request names no firm.
    if (CLT_Firm->currentIndex() > 0)
        request.firmId = PreorderFirmId(ctx(), CLT_Firm->currentText());
    request.filter = FilterData;
    Rows = LoadPreorders(ctx(), request);

    applyLook();
    // With automatic sorting on, a row could move as soon as its sort cell is set, and the
    // remaining cells would land in another row.
    Actions->setSortingEnabled(false);
    Actions->horizontalHeader()->setSortIndicatorShown(false);
    Actions->clearContents();
    Actions->setRowCount(int(Rows.size()));
    for (int r = 0; r < Rows.size(); ++r)
        fillRow(r, Rows[r]);
    // An empty journal shows neither rows nor titles.
    Actions->horizontalHeader()->setVisible(!Rows.isEmpty() && !ctx().options().personal.HideHeaders);
    sizeColumns();
}

// Fills one grid row. Rows and grid positions agree only at this moment, so r is also stored in
// the row as its loaded position.
void TPreorderForm::fillRow(int r, const PreorderRow& p)
{
    const PersonalOptions& o = ctx().options().personal;
    // Hiding contacts removes the tooltips of the client and the contact; the names in the cells
    // remain.
    const bool hidden = ctx().session().HideContacts;
    const auto cell = [&](int c, const QString& text, const QString& hint = {}, bool bold = false) {
        auto* item = new SortedCell(text);
        if (!hint.isEmpty())
            item->setToolTip(hint);
        if (bold) {
            QFont f = Actions->font();
            f.setBold(true);
            item->setFont(f);
        }
        Actions->setItem(r, c, item);
        return item;
    };
    QTableWidgetItem* id = cell(0, QString::number(p.id));
    // SelectedID reads the number from here, which keeps it right after the row has been moved by
    // a sort.
    id->setData(Qt::UserRole, p.id);
    id->setData(kSortRole, p.id);
    // The visible period text depends on the options, but sorting goes by the start moment.
    cell(1, PreorderPeriodText(p.start, p.end, o.HideTime), {}, true)->setData(kSortRole, p.start);
    cell(2, p.client, hidden ? QString() : QString(p.clientPhone + u'\n' + p.clientContacts).trimmed(), true);
    cell(3, p.contact, hidden ? QString() : p.contactPhone);
    cell(4, p.vehicleType);
    cell(5, TrimAddressList(p.load), AddressListHint(p.load));
    cell(6, TrimAddressList(p.unload), AddressListHint(p.unload));
    cell(7, p.cargo,
         QStringLiteral("Мест: %1\nОбъем: %2\nВес: %3\nКомплектация: %4").arg(p.places, p.volume, p.weight, p.equipment));
    // Only the first line fits the cell and the tooltip has the full text: notes of "Gate 2\nCall
    // first" show "Gate 2".
    cell(8, p.notes.section(u'\n', 0, 0).trimmed(), p.notes);
    // With HideZeros a sum of 1500.25 is shown as "1500", otherwise as "1500.25". The sort value
    // below is the exact number in both cases.
    QTableWidgetItem* sum = cell(9, QString::number(p.sum, 'f', o.HideZeros ? 0 : 2), {}, true);
    sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sum->setData(kSortRole, p.sum);
    cell(10, p.manager);
    cell(11, p.firm);
    // The loaded order, for the third click on a title.
    Actions->setColumnCount(std::max(Actions->columnCount(), 13));
    auto* order = new QTableWidgetItem;
    // Stored as an integer, so the default comparison is numeric and row 10 comes after row 9, not
    // after row 1.
    order->setData(Qt::DisplayRole, r);
    Actions->setItem(r, 12, order);
    Actions->setColumnHidden(12, true);
}

// Either measures the columns and remembers the result, or applies the remembered widths. Column 2
// alone decides which.
void TPreorderForm::sizeColumns()
{
    m_sizing = true;
    if (GridColWidth[2] < 1) {
        Actions->resizeColumnsToContents();
        for (int c = 0; c < 12; ++c)
            GridColWidth[size_t(c)] = Actions->columnWidth(c);
    } else {
        // A width below 20 is widened on screen so that the column can still be seen and dragged.
        // m_sizing keeps the array unchanged, so a stored 5 shows as 20 and remains 5 until the
        // user resizes the column.
        for (int c = 0; c < 12; ++c)
            Actions->setColumnWidth(c, std::max(GridColWidth[size_t(c)], 20));
    }
    m_sizing = false;
}

int TPreorderForm::SelectedID() const
{
    // A table can have a current row that is not selected, so both are checked.
    const int row = Actions->currentRow();
    if (row < 0 || !Actions->selectionModel()->isRowSelected(row, {}))
        return 0;
    const QTableWidgetItem* item = Actions->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TPreorderForm::NewBtnClick()
{
    if (!ctx().rights().ACCESS_ORDER_PREORDER_NEW)
        return;
    // The hook receives the text of the firm box as it stands, which is "(Все)" when no single
    // firm is chosen.
    if (TDesktopForm* d = desk(); d && NewPreorder())
        NewPreorder()(*d, CLT_Firm->currentText());
}

// Reached from the menu, a double click and Enter in the grid. The last two have no command to
// hide, so the right must be tested here.
void TPreorderForm::EditSelected()
{
    const int id = SelectedID();
    if (id == 0 || !ctx().rights().ACCESS_ORDER_PREORDER_EDIT)
        return;
    if (TDesktopForm* d = desk(); d && EditPreorder())
        EditPreorder()(*d, id);
}

void TPreorderForm::CreateBtnClick()
{
    const int id = SelectedID();
    if (id == 0 || !ctx().rights().ACCESS_ORDER_NEW)
        return;
    if (TDesktopForm* d = desk(); d && CreateOrder())
        CreateOrder()(*d, id);
}

// Serves both the button and the menu entry. The reload afterwards takes in the changed archive
// state.
void TPreorderForm::HideBtnClick()
{
    const int id = SelectedID();
    if (id == 0 || !ctx().rights().ACCESS_ORDER_PREORDER_HIDE)
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение действия"),
                                      QStringLiteral("Вы действительно хотите <b>скрыть предзаказ в архив?</b>")))
        return;
    ArchivePreorder(ctx(), id);
    LoadData();
}

void TPreorderForm::DeletePreorder()
{
    const int id = SelectedID();
    if (id == 0 || !ctx().rights().ACCESS_ORDER_PREORDER_DEL)
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить предзаказ?</b>")))
        return;
    // The member function hides the free function of the same name, so the namespace must be
    // written out; without it the compiler would look only at the member.
    kv::DeletePreorder(ctx(), id);
    LoadData();
}

// The filter window gets this journal as its target, puts its condition into FilterData and
// reloads the list.
void TPreorderForm::FilterPreorder()
{
    if (host())
        TPreorderFilterForm::Open(*host(), this);
}

void TPreorderForm::DeleteFilter()
{
    // Clears only the filter's condition. The firm chosen in CLT_Firm still narrows the list.
    FilterData = {};
    LoadData();
}

void TPreorderForm::ExportList()
{
    if (Rows.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Нет предзаказов</b> для формирования отчета."));
        return;
    }
    // The rows in the order the grid shows them.
    QList<PreorderRow> shown;
    // Column 12 gives the index into Rows. If A, B, C were loaded and the grid now shows C, A, B,
    // the cells read 2, 0, 1 and the export gets C, A, B.
    for (int r = 0; r < Actions->rowCount(); ++r)
        if (const QTableWidgetItem* order = Actions->item(r, 12))
            shown << Rows.value(order->data(Qt::DisplayRole).toInt());
    if (TDesktopForm* d = desk(); d && ListReport())
        ListReport()(*d, shown);
}

void TPreorderForm::OfferSelected()
{
    const int id = SelectedID();
    if (id == 0)
        return;
    // Searched by ID because after a sort the grid row number is no longer an index into Rows.
    for (const PreorderRow& p : Rows)
        if (p.id == id)
            if (TDesktopForm* d = desk(); d && OfferWorker())
                OfferWorker()(*d, p);
}

// Clients and firms count as well, since their names appear in the rows. The zero timer puts the
// reload after the notifier's call has returned, and with this as its context it is dropped if the
// window is destroyed first.
void TPreorderForm::noticed(const Change& c)
{
    if (c.table == u"Предзаказы" || c.table == u"Клиенты" || c.table == u"Фирмы")
        QTimer::singleShot(0, this, ui::Guard([this] { LoadData(); }));
}

void TPreorderForm::FormActivate()
{
    CloseBtn->setDefault(false);
}

void TPreorderForm::FormClose()
{
    // A failed write must not stop the closing: the filter windows below still have to be closed.
    try {
        IniFile ini(propertiesPath(ctx()));
        for (int c = 0; c < 12; ++c)
            ini.writeInteger(kSection, QStringLiteral("ColWidth%1").arg(c), GridColWidth[size_t(c)]);
    } catch (const IniError&) {
        // The widths are only a convenience.
    }
    if (TDesktopForm* d = desk())
        d->CloseAllWindows(QStringLiteral("PreorderFilterForm"));
}

void TPreorderForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("predzakazy.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // Enter opens a preorder only while the grid has the focus; elsewhere it goes on to the base
    // class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Actions->hasFocus()) {
        EditSelected();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TPreorderForm* TPreorderForm::Open(TChildWindowHost& host, QAction* command)
{
    // The load hook does the first LoadData, since the constructor leaves the grid empty.
    return OpenChildWindow<TPreorderForm>(host, {.name = QStringLiteral("PreorderForm"), .command = command},
                                          {.load =
                                               [](TPreorderForm& w) {
                                                   w.LoadData();
                                                   w.Actions->setFocus();
                                               }});
}

}  // namespace kv
