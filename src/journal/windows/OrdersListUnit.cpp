#include "journal/windows/OrdersListUnit.h"

#include "journal/JournalHints.h"
#include "journal/JournalPeriods.h"
#include "journal/JournalSearches.h"
#include "journal/windows/FlowSearch.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/TotalUnit.h"
#include "platform/db/DbError.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kv {

namespace {

const QString kOrdersTable = QStringLiteral("Заказы");

QColor paletteColor(TColor c)
{
    return QColor(TColorRed(c), TColorGreen(c), TColorBlue(c));
}

// A corner notice: 211 x 65, its own background.
QWidget* notice(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedSize(211, 65);
    w->setAutoFillBackground(true);
    w->hide();
    return w;
}

QTimer* hidingTimer(QObject* parent, int ms, QWidget* panel)
{
    auto* t = new QTimer(parent);
    t->setInterval(ms);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, panel, &QWidget::hide);
    return t;
}

QLabel* closeLabel(QWidget* parent, const QString& hint)
{
    auto* x = new QLabel(QStringLiteral("x"), parent);
    x->setToolTip(hint);
    x->setCursor(Qt::PointingHandCursor);
    return x;
}

// The keys of the number search field: of the typed characters only the
// digits go through, and of the control characters Backspace and Ctrl+V.
// A paste is taken as it is; a text that is not a number is then ignored
// by the search. Keys that type nothing (arrows, Delete, Enter) are left.
class NumberKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Paste))
            return false;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (k->key() == Qt::Key_Backspace)
            return ctrl;  // Ctrl+Backspace is a character of its own
        if (ctrl)
            return k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z;  // Ctrl+letter types a control character
        const QString t = k->text();
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        return !(t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9');
    }
};

}  // namespace

TOrdersListForm::TOrdersListForm(AppContext& ctx)
    : TChildForm(ctx), m_journal(ctx), m_hints(std::make_unique<JournalHints>(ctx.db(), m_journal.settings()))
{
    setWindowTitle(QStringLiteral("Журнал заказов"));
    buildGrid();
    buildPages();
    buildNotices();
    buildMenus();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SelectionToolPanel = new TFlowSearchBar(ctx, this);
    SelectionToolPanel->Apply = [this](const SqlCondition& any) {
        if (any.isEmpty()) {
            DeleteFilter();
            return;
        }
        m_journal.FilterType = QuickSelection;
        m_journal.FilterData = any;
        LoadData();
        Grid->setFocus();
    };
    layout->addWidget(SelectionToolPanel, 0, 0);
    layout->addWidget(Grid, 1, 0);
    layout->addWidget(NewsPanel, 1, 0, Qt::AlignBottom);
    layout->addWidget(m_corner, 1, 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(PagesPanel, 2, 0);

    m_saveWidths = new QTimer(this);
    m_saveWidths->setSingleShot(true);
    m_saveWidths->setInterval(1000);
    connect(m_saveWidths, &QTimer::timeout, this, [this] {
        const QList<int> positions = std::exchange(m_changedWidths, {});
        ui::RunGuarded([&] {
            for (int p : positions)
                m_journal.columns().SaveWidth(this->ctx().settings(), p);
        });
    });
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) { changed(c); });
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (TDesktopForm* desk = desktop(); desk && desk->StatusBar)
            desk->StatusBar->setPanelText(1, JournalSelectedText(int(Grid->SelectedRows().size())));
    });
    ArrangeNotices();
}

TOrdersListForm::~TOrdersListForm()
{
    if (!m_changedWidths.isEmpty()) {
        try {
            for (int p : m_changedWidths)
                m_journal.columns().SaveWidth(ctx().settings(), p);
        } catch (const db::DbError&) {
            // The widths are only a convenience; the exit goes on.
        }
    }
}

TDesktopForm* TOrdersListForm::desktop() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// ---- Building -----------------------------------------------------------------

void TOrdersListForm::buildGrid()
{
    Grid = new TJournalGrid(m_journal, this);
    Grid->Model()->hints = m_hints.get();
    Grid->installEventFilter(this);
    Grid->DblClickCell = [this](int row, int column) { GridDblClickCell(row, column); };
    Grid->RightClickCell = [this](int row, int column, const QPoint& pos) { GridRightClickCell(row, column, pos); };
    Grid->RightClickHeader = [this](int column, const QPoint& pos) {
        AutoSizeColPopupMenu->setProperty("Tag", column);
        AutoSizeColPopupMenu->popup(pos);
    };
    Grid->ClickHeader = [this](int column) {
        // Click-to-sort is offered with the sort mode "алфавит", the quick
        // filter with "быстрый фильтр".
        if (m_journal.settings().SortType == 2) {
            ui::RunGuarded([&] { GridClickHeader(column); });
            return;
        }
        if (m_journal.settings().SortType != 1)
            return;
        const bool desc = Grid->horizontalHeader()->sortIndicatorSection() == column
                          && Grid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
        Grid->Model()->beginReload();
        m_journal.rows.sortBy(column, desc);
        Grid->Model()->endReload();
        Grid->horizontalHeader()->setSortIndicator(column, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    };
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { GridUpdateColumnSize(column, width); });
}

void TOrdersListForm::buildPages()
{
    PagesPanel = new QWidget(this);
    PagesPanel->setObjectName(QStringLiteral("PagesPanel"));
    auto* row = new QHBoxLayout(PagesPanel);
    row->setContentsMargins(8, 3, 8, 3);
    auto* title = new QLabel(QStringLiteral("Страницы:"), PagesPanel);
    title->setObjectName(QStringLiteral("PageLabel"));
    Page = new ui::THtmlLabel(PagesPanel);
    Page->setObjectName(QStringLiteral("Page"));
    Page->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    GoPrevPageBtn = new ui::TLinkLabel(QStringLiteral("Назад"), PagesPanel);
    GoPrevPageBtn->setObjectName(QStringLiteral("GoPrevPageBtn"));
    GoPrevPageBtn->setToolTip(QStringLiteral("Перейти к предыдущей странице журнала заказов"));
    GoNextPageBtn = new ui::TLinkLabel(QStringLiteral("Далее"), PagesPanel);
    GoNextPageBtn->setObjectName(QStringLiteral("GoNextPageBtn"));
    GoNextPageBtn->setToolTip(QStringLiteral("Перейти к следующей странице журнала заказов"));
    row->addWidget(title);
    row->addWidget(Page, 1);
    row->addWidget(GoPrevPageBtn);
    row->addSpacing(12);
    row->addWidget(GoNextPageBtn);
    connect(Page, &QLabel::linkActivated, this, [this](const QString& a) { PageAnchorClick(a); });
    connect(GoPrevPageBtn, &ui::TLinkLabel::clicked, this, [this] {
        if (GoPrevPageBtn->isEnabled())
            goPage(m_journal.Page - 1);
    });
    connect(GoNextPageBtn, &ui::TLinkLabel::clicked, this, [this] {
        if (GoNextPageBtn->isEnabled())
            goPage(m_journal.Page + 1);
    });
    // A right click anywhere on the bar offers the page sizes.
    for (QWidget* w : {PagesPanel, static_cast<QWidget*>(title), static_cast<QWidget*>(Page),
                       static_cast<QWidget*>(GoPrevPageBtn), static_cast<QWidget*>(GoNextPageBtn)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { PageOrderCountMenu->popup(w->mapToGlobal(pos)); });
    }
    PagesPanel->hide();
}

void TOrdersListForm::buildNotices()
{
    // The news strip at the bottom.
    NewsPanel = new QWidget(this);
    NewsPanel->setObjectName(QStringLiteral("NewsPanel"));
    NewsPanel->setFixedHeight(65);
    NewsPanel->setAutoFillBackground(true);
    NewsPanel->hide();
    auto* newsRow = new QHBoxLayout(NewsPanel);
    News = new ui::THtmlLabel(NewsPanel);
    News->setObjectName(QStringLiteral("News"));
    News->setWordWrap(true);
    News->setOpenExternalLinks(false);
    connect(News, &QLabel::linkActivated, this, [this](const QString& link) { this->ctx().opener().open(link); });
    QLabel* hideNews = closeLabel(NewsPanel, QStringLiteral("Скрыть новость"));
    hideNews->setObjectName(QStringLiteral("HideNewsBtn"));
    hideNews->installEventFilter(this);
    newsRow->addWidget(News, 1);
    newsRow->addWidget(hideNews, 0, Qt::AlignTop);
    NewsShowTime = hidingTimer(this, 60000, NewsPanel);

    // The corner notices share one place; the one shown last is on top.
    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("NoticeCorner"));
    auto* corner = new QGridLayout(m_corner);
    corner->setSpacing(0);

    ProgressBarPanelWidget = notice(m_corner, "ProgressBarPanel");
    auto* pb = new QVBoxLayout(ProgressBarPanelWidget);
    PBLabelWidget = new QLabel(QStringLiteral("Идет формирование:"), ProgressBarPanelWidget);
    PBLabelWidget->setObjectName(QStringLiteral("PBLabel"));
    PBWidget = new QProgressBar(ProgressBarPanelWidget);
    PBWidget->setObjectName(QStringLiteral("PB"));
    PBWidget->setTextVisible(false);
    pb->addWidget(PBLabelWidget);
    pb->addWidget(PBWidget);

    UpdatePanel = notice(m_corner, "UpdatePanel");
    auto* up = new QVBoxLayout(UpdatePanel);
    up->addWidget(new QLabel(QStringLiteral("Загрузка обновления:"), UpdatePanel));
    UpdateProgressBar = new QProgressBar(UpdatePanel);
    UpdateProgressBar->setObjectName(QStringLiteral("UpdateProgressBar"));
    UpdateProgressBar->setTextVisible(false);
    up->addWidget(UpdateProgressBar);

    NewVersionPanel = notice(m_corner, "NewVersionPanel");
    NewVersionPanel->setCursor(Qt::PointingHandCursor);
    NewVersionPanel->installEventFilter(this);
    auto* nv = new QHBoxLayout(NewVersionPanel);
    auto* newVersion = new QLabel(QStringLiteral("<b>Доступна новая версия</b>"), NewVersionPanel);
    newVersion->setObjectName(QStringLiteral("NewVersion"));
    nv->addWidget(newVersion);
    NewVersionTimer = hidingTimer(this, 7000, NewVersionPanel);

    MissionAlert = notice(m_corner, "MissionAlert");
    MissionAlert->setCursor(Qt::PointingHandCursor);
    MissionAlert->setToolTip(QStringLiteral("Открыть Поручения"));
    MissionAlert->installEventFilter(this);
    auto* ma = new QGridLayout(MissionAlert);
    auto* accent = new QWidget(MissionAlert);
    accent->setObjectName(QStringLiteral("MissionAlertAccent"));
    accent->setFixedWidth(4);
    accent->setAutoFillBackground(true);
    ma->addWidget(accent, 0, 0, 2, 1);
    ma->addWidget(new QLabel(QStringLiteral("<b>Поручения</b>"), MissionAlert), 0, 1);
    QLabel* hideMission = closeLabel(MissionAlert, QStringLiteral("Скрыть"));
    hideMission->setObjectName(QStringLiteral("HideMissionAlertBtn"));
    hideMission->installEventFilter(this);
    ma->addWidget(hideMission, 0, 2, Qt::AlignTop | Qt::AlignRight);
    auto* events = new QHBoxLayout;
    events->addWidget(new QLabel(QStringLiteral("Новые события:"), MissionAlert));
    MissionNewAction = new QLabel(QStringLiteral("(0)"), MissionAlert);
    MissionNewAction->setObjectName(QStringLiteral("MissionNewAction"));
    events->addWidget(MissionNewAction);
    events->addStretch(1);
    ma->addLayout(events, 1, 1, 1, 2);

    CallPanelWidget = notice(m_corner, "CallPanel");
    auto* call = new QHBoxLayout(CallPanelWidget);
    CallNumberWidget = new QLabel(CallPanelWidget);
    CallNumberWidget->setObjectName(QStringLiteral("CallNumber"));
    QFont big = CallNumberWidget->font();
    big.setPixelSize(16);
    big.setBold(true);
    CallNumberWidget->setFont(big);
    call->addWidget(CallNumberWidget);
    CallPanelTimerWidget = hidingTimer(this, 7000, CallPanelWidget);

    for (QWidget* w : {ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget}) {
        corner->addWidget(w, 0, 0);
        w->installEventFilter(this);
    }
    NewsPanel->installEventFilter(this);
    m_corner->hide();
}

void TOrdersListForm::buildMenus()
{
    // The order menu: the main window's commands on the journal's orders,
    // as far as they exist (a command not bound stays hidden).
    OrderPopupMenu = new QMenu(this);
    OrderPopupMenu->setObjectName(QStringLiteral("OrderPopupMenu"));

    // The number search: the number and what it is the number of.
    NumberSearchMenu = new QMenu(this);
    NumberSearchMenu->setObjectName(QStringLiteral("NumberSearchMenu"));
    SearchNumberEdit = new QLineEdit(NumberSearchMenu);
    SearchNumberEdit->setObjectName(QStringLiteral("SearchNumberEdit"));
    SearchNumberEdit->setPlaceholderText(QStringLiteral("Номер"));
    SearchNumberEdit->installEventFilter(new NumberKeys(SearchNumberEdit));
    auto* numberAction = new QWidgetAction(NumberSearchMenu);
    numberAction->setDefaultWidget(SearchNumberEdit);
    NumberSearchMenu->addAction(numberAction);
    auto* modes = new QActionGroup(NumberSearchMenu);
    const char* const modeCaptions[] = {"Заказ", "Счет", "Счет от Исп"};
    for (int m = 1; m <= 3; ++m) {
        QAction* a = NumberSearchMenu->addAction(QString::fromUtf8(modeCaptions[m - 1]));
        a->setObjectName(QStringLiteral("NumberSearchMode%1").arg(m));
        a->setCheckable(true);
        a->setChecked(m == 1);
        a->setData(m);
        modes->addAction(a);
    }
    connect(SearchNumberEdit, &QLineEdit::returnPressed, this, [this, modes] {
        const int mode = modes->checkedAction() ? modes->checkedAction()->data().toInt() : 1;
        NumberSearchMenu->close();
        ui::RunGuarded([&] { NumberSearch(SearchNumberEdit->text(), mode); });
    });

    AutoSizeColPopupMenu = new QMenu(this);
    AutoSizeColPopupMenu->setObjectName(QStringLiteral("AutoSizeColPopupMenu"));
    QAction* one = AutoSizeColPopupMenu->addAction(QStringLiteral("Автоширина столбца"));
    one->setObjectName(CommandName(cmd::TOrdersListForm::AutoSizeColBtn));
    connect(one, &QAction::triggered, this, [this] {
        const int column = AutoSizeColPopupMenu->property("Tag").toInt();
        if (column > 0) {
            Grid->resizeColumnToContents(column);
            GridUpdateColumnSize(column, Grid->columnWidth(column));
        }
    });
    QAction* all = AutoSizeColPopupMenu->addAction(QStringLiteral("Автоширина всех столбцов"));
    all->setObjectName(CommandName(cmd::TOrdersListForm::AutoSizeAllCols1Btn));
    connect(all, &QAction::triggered, this, [this] {
        for (int p = 1; p <= kJournalKindCount; ++p) {
            if (!m_journal.columns().ColShow[std::size_t(p)])
                continue;
            Grid->resizeColumnToContents(p);
            GridUpdateColumnSize(p, Grid->columnWidth(p));
        }
    });
    AutoSizeColPopupMenu->addSeparator();
    QAction* find = AutoSizeColPopupMenu->addAction(QStringLiteral("Найти в этом столбце"));
    find->setObjectName(CommandName(cmd::TOrdersListForm::SearchFieldBtn));
    connect(find, &QAction::triggered, this, [this] {
        const int column = AutoSizeColPopupMenu->property("Tag").toInt();
        TDesktopForm* desk = desktop();
        if (column < 1 || !desk)
            return;
        const int kind = m_journal.columns().ColType[std::size_t(column)];
        ui::RunGuarded([&] { OpenSearchByKeyword(*desk, GetColumnTitle(kind, m_journal.settings().titles)); });
    });
    // The main window's column commands; each shows while the user's rights
    // let it run.
    AutoSizeColPopupMenu->addSeparator();
    auto columnCommand = [this](const QString& caption, CommandId id, void (TDesktopForm::*handler)()) {
        QAction* a = AutoSizeColPopupMenu->addAction(caption);
        a->setObjectName(CommandName(id));
        connect(a, &QAction::triggered, this, [this, id, handler] {
            if (TDesktopForm* desk = desktop(); desk && desk->CommandAllowed(id))
                ui::RunGuarded([desk, handler] { (desk->*handler)(); });
        });
    };
    columnCommand(QStringLiteral("По умолчанию"), cmd::TOrdersListForm::OrderListDefaultBtn,
                  &TDesktopForm::OrderListDefaultBtnClick);
    columnCommand(QStringLiteral("Настроить столбцы"), cmd::TOrdersListForm::OrdersListSettingsBtn,
                  &TDesktopForm::OrdersListSettingsBtnClick);
    connect(AutoSizeColPopupMenu, &QMenu::aboutToShow, this, [this] {
        TDesktopForm* desk = desktop();
        for (CommandId id : {cmd::TOrdersListForm::OrderListDefaultBtn, cmd::TOrdersListForm::OrdersListSettingsBtn})
            if (auto* a = AutoSizeColPopupMenu->findChild<QAction*>(CommandName(id), Qt::FindDirectChildrenOnly))
                a->setVisible(desk && desk->CommandAllowed(id));
    });

    PeriodPopupMenu = new QMenu(this);
    PeriodPopupMenu->setObjectName(QStringLiteral("PeriodPopupMenu"));
    auto item = [this](QMenu* menu, int tag, CommandId id) {
        QAction* a = menu->addAction(JournalPeriodCaption(tag));
        a->setObjectName(CommandName(id));
        connect(a, &QAction::triggered, this, [this, tag] { ui::RunGuarded([&] { M1BtnClick(tag); }); });
    };
    item(PeriodPopupMenu, 21, cmd::TOrdersListForm::TomorrowBtn);
    item(PeriodPopupMenu, 22, cmd::TOrdersListForm::TodayBtn);
    item(PeriodPopupMenu, 23, cmd::TOrdersListForm::YesterdayBtn);
    PeriodPopupMenu->addSeparator();
    const CommandId months[] = {cmd::TOrdersListForm::M1Btn,  cmd::TOrdersListForm::M2Btn,  cmd::TOrdersListForm::M3Btn,
                                cmd::TOrdersListForm::M4Btn,  cmd::TOrdersListForm::M5Btn,  cmd::TOrdersListForm::M6Btn,
                                cmd::TOrdersListForm::M7Btn,  cmd::TOrdersListForm::M8Btn,  cmd::TOrdersListForm::M9Btn,
                                cmd::TOrdersListForm::M10Btn, cmd::TOrdersListForm::M11Btn, cmd::TOrdersListForm::M12Btn};
    for (int m = 1; m <= 12; ++m)
        item(PeriodPopupMenu, m, months[m - 1]);
    QMenu* quarters = PeriodPopupMenu->addMenu(QStringLiteral("Кварталы ..."));
    quarters->menuAction()->setObjectName(CommandName(cmd::TOrdersListForm::QuarterShowBtn));
    const CommandId q[] = {cmd::TOrdersListForm::Q1Btn, cmd::TOrdersListForm::Q2Btn, cmd::TOrdersListForm::Q3Btn,
                           cmd::TOrdersListForm::Q4Btn};
    for (int i = 0; i < 4; ++i)
        item(quarters, 31 + i, q[i]);
    PeriodPopupMenu->addSeparator();
    auto* yearBox = new QWidget(PeriodPopupMenu);
    auto* yearRow = new QHBoxLayout(yearBox);
    yearRow->setContentsMargins(24, 2, 8, 2);
    yearRow->addWidget(new QLabel(QStringLiteral("Год:"), yearBox));
    YYY = new QLineEdit(yearBox);
    YYY->setObjectName(CommandName(cmd::TOrdersListForm::YYY));
    YYY->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), YYY));
    YYY->setText(QString::number(ctx().clock().today().year()));
    YYY->setMaximumWidth(60);
    yearRow->addWidget(YYY);
    auto* yearAction = new QWidgetAction(PeriodPopupMenu);
    yearAction->setDefaultWidget(yearBox);
    PeriodPopupMenu->addAction(yearAction);

    PageOrderCountMenu = new QMenu(this);
    PageOrderCountMenu->setObjectName(QStringLiteral("PageOrderCountMenu"));
    const struct {
        CommandId id;
        int size;
        const char* caption;
    } sizes[] = {{cmd::TOrdersListForm::PageOrderCount1, 100, "100 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount2, 500, "500 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount3, 1000, "1000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount4, 1500, "1500 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount5, 2000, "2000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount6, 3000, "3000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount0, 0, "Все заказы"}};
    for (const auto& s : sizes) {
        QAction* a = PageOrderCountMenu->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(CommandName(s.id));
        a->setCheckable(true);
        const int size = s.size;
        connect(a, &QAction::triggered, this, [this, size] {
            ui::RunGuarded([&] {
                ctx().settings().SaveParamValue(QStringLiteral("PageOrderCount"), size);
                SetPostCount(size);
            });
        });
    }
    connect(PageOrderCountMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : PageOrderCountMenu->actions())
            a->setChecked(a->text() == (m_journal.PageSize == 0 ? QStringLiteral("Все заказы")
                                                                : QStringLiteral("%1 заказов").arg(m_journal.PageSize)));
    });
}

// ---- Settings and look ----------------------------------------------------------

void TOrdersListForm::LoadSettings()
{
    m_journal.LoadSettings();
    applyLook();
}

void TOrdersListForm::applyLook()
{
    const JournalSettings& s = m_journal.settings();
    // The fonts the standard widths were made for (where the desktop lacks
    // them, the nearest it has).
    QFont f;
    int rowHeight = 22;
    switch (s.GridFontSize) {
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
    Grid->setFont(f);
    Grid->verticalHeader()->setDefaultSectionSize(qMax(rowHeight, QFontMetrics(f).height() + 6));
    Grid->horizontalHeader()->setVisible(!s.HideHeaders);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(s.SortType == 1);
}

void TOrdersListForm::ApplyColorScheme(const CurrentColors& colors, TColor background)
{
    QPalette p = Grid->palette();
    p.setColor(QPalette::Base, paletteColor(background));
    p.setColor(QPalette::Highlight, paletteColor(colors.Hot));
    Grid->setPalette(p);
    Grid->Model()->FirstColor = m_journal.FirstColor = colors.FirstBand;
    Grid->Model()->SecondColor = m_journal.SecondColor = colors.SecondBand;
    for (QWidget* w : {NewsPanel, ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget}) {
        QPalette wp = w->palette();
        wp.setColor(QPalette::Window, paletteColor(colors.Lite));
        w->setPalette(wp);
    }
    if (auto* accent = MissionAlert->findChild<QWidget*>(QStringLiteral("MissionAlertAccent"))) {
        QPalette ap = accent->palette();
        ap.setColor(QPalette::Window, paletteColor(colors.Super));
        accent->setPalette(ap);
    }
    for (QProgressBar* bar : {PBWidget, UpdateProgressBar}) {
        QPalette bp = bar->palette();
        bp.setColor(QPalette::Highlight, paletteColor(colors.Down));
        bar->setPalette(bp);
    }
    Grid->viewport()->update();
}

// ---- Loading ----------------------------------------------------------------------

void TOrdersListForm::setCaption(bool loading)
{
    TDesktopForm* desk = desktop();
    if (!desk)
        return;
    const QString firm = desk->StatusBar ? desk->StatusBar->panelText(5) : QString();
    QString caption = QStringLiteral("Kalvaro");
    if (!firm.isEmpty())
        caption += QStringLiteral(" — ") + firm;
    if (loading)
        caption += QStringLiteral(" — Загрузка");
    desk->setWindowTitle(caption);
}

void TOrdersListForm::showProgress(int done, int expected)
{
    PBLabelWidget->setText(done > 0 ? QStringLiteral("Загрузка журнала: %1").arg(done)
                                    : QStringLiteral("Загрузка журнала..."));
    if (expected > 0) {
        PBWidget->setMaximum(expected);
        PBWidget->setValue(qMin(done, expected));
    }
    if (!ProgressBarPanelWidget->isVisible()) {
        ProgressBarPanelWidget->show();
        ProgressBarPanelWidget->raise();
    }
    // Painted now: the load keeps the interface thread busy, and no other
    // events may run in between.
    m_corner->repaint();
}

void TOrdersListForm::LoadData()
{
    setCaption(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool first = m_journal.FirstLoad;
    const int oldRow = Grid->CurrentRow();
    const int oldTop = Grid->verticalScrollBar()->value();
    const int oldLeft = Grid->horizontalScrollBar()->value();

    // The progress notice, shown once the load runs long enough to count.
    const QString oldLabel = PBLabelWidget->text();
    const int oldMax = PBWidget->maximum(), oldValue = PBWidget->value();
    const bool progressShown = ProgressBarPanelWidget->isVisible();
    PBWidget->setRange(0, 0);

    QString failure;
    Grid->Model()->beginReload();
    try {
        m_journal.LoadData([this](int done, int expected) { showProgress(done, expected); });
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    Grid->Model()->endReload();
    if (!progressShown)
        ProgressBarPanelWidget->hide();
    PBLabelWidget->setText(oldLabel);
    PBWidget->setRange(0, oldMax);
    PBWidget->setValue(oldValue);

    // Columns: each position its width and visibility.
    m_layingOut = true;
    const JournalColumnSet& cols = m_journal.columns();
    for (int p = 1; p <= kJournalKindCount; ++p) {
        const bool shown = cols.ColShow[std::size_t(p)];
        Grid->setColumnHidden(p, !shown);
        if (!shown)
            continue;
        if (cols.ColSize[std::size_t(p)] > 0)
            Grid->setColumnWidth(p, cols.ColSize[std::size_t(p)]);
        else
            Grid->resizeColumnToContents(p);
    }
    m_layingOut = false;

    const int rows = Grid->RowCount();
    if (m_journal.FilterType == QuickSelection || m_journal.FilterType == TitledSelection)
        Grid->ClearSelection();
    if (rows > 0) {
        if (first) {
            Grid->ClearSelection();
            const int row = m_journal.settings().OrderPriorityDesc ? 0 : rows - 1;
            Grid->SelectRow(row);
            Grid->scrollTo(Grid->Model()->index(row, 1), QAbstractItemView::PositionAtCenter);
        } else {
            const int row = oldRow >= 0 && oldRow < rows ? oldRow : 0;
            Grid->selectionModel()->setCurrentIndex(Grid->Model()->index(row, 1), QItemSelectionModel::NoUpdate);
            Grid->verticalScrollBar()->setValue(oldTop);
            Grid->horizontalScrollBar()->setValue(oldLeft);
        }
    }
    showOrderCounts();
    showFilterStatus();
    showPages();
    setCaption(false);
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"),
                        QStringLiteral("<b>Журнал заказов не загружен</b>:<br>") + failure.toHtmlEscaped());
    }
}

void TOrdersListForm::SetPostCount(int c)
{
    m_journal.PageSize = c;
    m_journal.Page = 1;
    m_journal.FirstLoad = true;
    LoadData();
    m_journal.FirstLoad = false;
}

void TOrdersListForm::DeleteFilter()
{
    if (SelectionToolPanel->isVisible())
        SelectionToolPanel->CloseFlowSearch();
    m_journal.FilterType = NoFilter;
    m_journal.FilterData = {};
    m_journal.FilterHint.clear();
    m_journal.PeriodFilter = {};
    m_journal.FirstLoad = true;
    LoadData();
    m_journal.FirstLoad = false;
}

void TOrdersListForm::M1BtnClick(int tag)
{
    ctx().CheckConnection();
    const QDate today = ctx().clock().today();
    const std::optional<OrdersPeriod> period = JournalPeriodOf(tag, JournalPeriodYear(YYY->text(), today), today);
    if (!period)
        return;
    m_journal.FilterType = TitledSelection;
    m_journal.FilterHint = JournalPeriodCaption(tag);
    m_journal.PeriodFilter = period->condition(ctx().env().InternetServer);
    LoadData();
}

void TOrdersListForm::TotalCalc()
{
    TDesktopForm* desk = desktop();
    if (!desk)
        return;
    const JournalTotals t =
        SumJournal(m_journal.rows, m_journal.columns(), TotalsRows(Grid->RowCount(), Grid->SelectedRows()));
    ShowTotals(*desk, t, m_journal.settings());
}

void TOrdersListForm::UpdateRow(int n)
{
    if (m_journal.UpdateRow(n))
        Grid->Model()->rowChanged(n);
    showOrderCounts();
}

void TOrdersListForm::UpdateOrder(int id)
{
    const int row = m_journal.UpdateOrder(id);
    if (row >= 0)
        Grid->Model()->rowChanged(row);
    showOrderCounts();
}

void TOrdersListForm::changed(const Change& change)
{
    if (change.table != kOrdersTable)
        return;
    ui::RunGuarded([&] {
        switch (change.kind) {
        case Change::Kind::Created: {
            if (m_journal.rows.rowCount() == 0) {
                LoadData();
                return;
            }
            TJournalModel* model = Grid->Model();
            OrdersJournal::RowsNotice notice;
            notice.aboutToInsert = [model](int r) { model->aboutToInsert(r); };
            notice.inserted = [model](int) { model->inserted(); };
            notice.aboutToRemove = [model](int r) { model->aboutToRemove(r); };
            notice.removed = [model](int) { model->removed(); };
            const int row = m_journal.AddNewOrder(change.id, notice);
            if (row >= 0) {
                Grid->ClearSelection();
                Grid->SelectRow(row);
                Grid->scrollTo(Grid->Model()->index(row, 1));
            }
            showOrderCounts();
            return;
        }
        case Change::Kind::Changed:
        case Change::Kind::Deleted:
            UpdateOrder(change.id);
            return;
        case Change::Kind::Reloaded:
            LoadData();
            return;
        }
    });
}

// ---- Status bar and pages -----------------------------------------------------------

void TOrdersListForm::showOrderCounts()
{
    TDesktopForm* desk = desktop();
    if (!desk || !desk->StatusBar)
        return;
    desk->StatusBar->setPanelText(0, m_journal.OrderCountText());
    desk->StatusBar->setPanelText(1, JournalSelectedText(int(Grid->SelectedRows().size())));
}

void TOrdersListForm::showFilterStatus()
{
    TDesktopForm* desk = desktop();
    if (!desk || !desk->StatusBar)
        return;
    desk->StatusBar->setPanelText(2, m_journal.FilterStatusText());
    desk->StatusBar->setPanelBold(2, m_journal.FilterType != NoFilter);
}

void TOrdersListForm::showPages()
{
    const bool paged = m_journal.Paged();
    PagesPanel->setVisible(paged);
    if (!paged)
        return;
    Page->setHTMLText(m_journal.PageLinks());
    GoPrevPageBtn->setEnabled(m_journal.PageCount > 0 && m_journal.Page > 1);
    GoNextPageBtn->setEnabled(m_journal.PageCount > 0 && m_journal.Page < m_journal.PageCount);
}

void TOrdersListForm::goPage(int page)
{
    m_journal.Page = qMax(1, page);
    ui::RunGuarded([this] { LoadData(); });
}

void TOrdersListForm::PageAnchorClick(const QString& anchor)
{
    bool ok = false;
    const int page = anchor.toInt(&ok);
    if (ok)
        goPage(page);
}

// ---- Grid events -----------------------------------------------------------------------

void TOrdersListForm::GridDblClickCell(int row, int column)
{
    TDesktopForm* desk = desktop();
    const int kind = column >= 1 && column <= kJournalKindCount ? m_journal.columns().ColType[std::size_t(column)] : 0;
    const int mode = DoubleClickMode(kind, m_journal.settings().CleverMode);
    if (!desk || !desk->MainMenu->isEnabled() || !ctx().rights().ACCESS_ORDER_EDIT || !LoadOrder)
        return;
    const qint64 id = row >= 0 && row < m_journal.rows.rowCount() ? m_journal.rows.id(row) : 0;
    if (id != 0)
        ui::RunGuarded([&] { LoadOrder(id, mode); });
}

void TOrdersListForm::GridRightClickCell(int row, int column, const QPoint& globalPos)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (OrderPopupMenu->isEmpty()) {
        if (TDesktopForm* desk = desktop()) {
            const QList<QList<CommandId>> groups = {
                {cmd::OrderEditBtn, cmd::OrderPaymentBtn, cmd::OrderDublicateBtn, cmd::PreorderCopyBtn},
                {cmd::ATIOrderGruzBtn, cmd::MissionBtn},
                {cmd::PDBySelOrdersBtn, cmd::PDManagerByOrderBtn, cmd::WorkerPDBySelOrdersBtn,
                 cmd::WorkerPDLogByOrderBtn},
                {cmd::FindBtn, cmd::RefreshBtn, cmd::TotalCalcBtn, cmd::SetStatusBtn, cmd::OrderPropertiesBtn},
            };
            for (const QList<CommandId>& group : groups) {
                OrderPopupMenu->addSeparator();
                for (CommandId id : group) {
                    if (QAction* a = desk->Command(id))
                        OrderPopupMenu->addAction(a);
                }
            }
        }
    }
    if (!OrderPopupMenu->isEmpty())
        OrderPopupMenu->popup(globalPos);
}

void TOrdersListForm::GridUpdateColumnSize(int column, int width)
{
    if (m_layingOut || column < 1 || column > kJournalKindCount)
        return;
    m_journal.columns().ColSize[std::size_t(column)] = width;
    if (!m_changedWidths.contains(column))
        m_changedWidths << column;
    m_saveWidths->start();
}

void TOrdersListForm::PopupPeriodMenu(const QPoint& globalPos)
{
    PeriodPopupMenu->popup(globalPos);
}

void TOrdersListForm::Reload(bool fromFirstPage)
{
    if (fromFirstPage)
        m_journal.Page = 1;
    LoadData();
}

// ---- Column set ------------------------------------------------------------------------

void TOrdersListForm::LoadColumnList(ColumnList& list)
{
    list.LoadColumnList(m_journal.columns());
}

void TOrdersListForm::StoreColumnList(const ColumnList& list)
{
    list.StoreColumnList(m_journal.columns());
}

void TOrdersListForm::SetDefaultColumns()
{
    m_journal.columns().SetDefaultUserSettings();
}

void TOrdersListForm::SaveColumnSet()
{
    m_journal.columns().Save(ctx().settings());
}

ColumnKindTexts TOrdersListForm::ColumnTexts() const
{
    // The unit names and captions as the settings pages hold them now.
    const SystemOptions& o = ctx().options().system;
    ColumnTitleTexts texts;
    texts.FirstTarif = o.FirstTarif;
    texts.SecondTarif = o.SecondTarif;
    texts.ShowDocTitle1 = o.ShowDoc[0].chosen() ? o.ShowDoc[0].title : QString();
    texts.ShowDocTitle2 = o.ShowDoc[1].chosen() ? o.ShowDoc[1].title : QString();
    return {[texts](int kind) { return GetColumnTitle(kind, texts); }, [](int kind) { return GetColumnHint(kind); },
            [texts](int kind) { return GetColumnNote(kind, texts); }};
}

// ---- Notices ---------------------------------------------------------------------------

void TOrdersListForm::ArrangeNotices()
{
    const int bottom = 30 + (!NewsPanel->isHidden() ? NewsPanel->height() : 0);
    m_corner->layout()->setContentsMargins(0, 0, 35, bottom);
    bool any = false;
    for (QWidget* w : {ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget})
        any = any || !w->isHidden();
    m_corner->setVisible(any);
    // Placed now, for the senders that paint the notice at once.
    m_corner->layout()->activate();
    m_corner->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
}

bool TOrdersListForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (watched == NewsPanel || (watched != m_corner && static_cast<QWidget*>(watched)->parentWidget() == m_corner)) {
            if (event->type() == QEvent::ShowToParent && watched != NewsPanel)
                static_cast<QWidget*>(watched)->raise();
            ArrangeNotices();
        }
        break;
    case QEvent::MouseButtonRelease: {
        const QString name = watched->objectName();
        if (name == u"HideNewsBtn") {
            NewsPanel->hide();
            return true;
        }
        if (name == u"HideMissionAlertBtn") {
            MissionAlert->hide();
            return true;
        }
        if (watched == NewVersionPanel) {
            if (TDesktopForm* desk = desktop())
                desk->RunCommand(cmd::CheckUpdateBtn);
            return true;
        }
        if (watched == MissionAlert) {
            MissionAlert->hide();
            if (TDesktopForm* desk = desktop())
                desk->RunCommand(cmd::MissionBtn);
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (watched == Grid) {
            auto* k = static_cast<QKeyEvent*>(event);
            TDesktopForm* desk = desktop();
            const bool mayEdit = ctx().rights().ACCESS_ORDER_EDIT;
            switch (k->key()) {
            case Qt::Key_F2:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (desk && mayEdit)
                    desk->RunCommand(cmd::OrderEditBtn);
                return true;
            case Qt::Key_F3:
                if (desk && mayEdit)
                    desk->RunCommand(cmd::OrderPaymentBtn);
                return true;
            case Qt::Key_Escape:
                if (m_journal.FilterType != NoFilter)
                    ui::RunGuarded([this] { DeleteFilter(); });
                return true;
            case Qt::Key_F1: {
                const QString url = ctx().env().Settings.serviceUrl(QStringLiteral("/help/zhurnal_zakazov.html"));
                if (!url.isEmpty())
                    ctx().opener().open(url);
                return true;
            }
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return TChildForm::eventFilter(watched, event);
}

// ---- Opening -----------------------------------------------------------------------------

TOrdersListForm* OrdersJournalOf(TDesktopForm& desktop)
{
    return qobject_cast<TOrdersListForm*>(desktop.MDI_OrdersListForm.data());
}

TOrdersListForm* OpenOrdersJournal(TDesktopForm& desktop)
{
    return OpenChildWindow<TOrdersListForm>(
        desktop, {.name = QStringLiteral("OrdersListForm"), .single = true},
        {.prepare =
             [&desktop](TOrdersListForm& w) {
                 desktop.MDI_OrdersListForm = &w;
                 if (QMdiSubWindow* sub = w.SubWindow())
                     sub->setWindowFlags(Qt::FramelessWindowHint);
                 w.LoadSettings();
             },
         .load = [&desktop](TOrdersListForm&) { desktop.ApplyColorScheme(); },
         .after =
             [](TOrdersListForm& w) {
                 w.Journal().FirstLoad = true;
                 w.LoadData();
                 w.Journal().FirstLoad = false;
             }});
}

}  // namespace kv

namespace kv {

void TOrdersListForm::GridClickHeader(int column)
{
    ctx().CheckConnection();
    const int kind = m_journal.columns().ColType[std::size_t(column)];
    if (kind == 1) {
        NumberSearchMenu->popup(QCursor::pos());
        SearchNumberEdit->setFocus();
        return;
    }
    if (kind == 2) {
        PeriodPopupMenu->popup(QCursor::pos());
        return;
    }
    const int row = Grid->CurrentRow();
    if (row < 0 || row >= m_journal.rows.rowCount())
        return;
    const QString value = PlainCellText(m_journal.rows.text(row, column));
    const int docKind = kind == 74 ? m_journal.settings().ShowDoc1 : (kind == 75 ? m_journal.settings().ShowDoc2 : 0);
    const std::optional<SqlCondition> condition = QuickFilterCondition(kind, value, m_journal.rows.id(row), docKind);
    if (!condition)
        return;
    bool same = true;
    for (int r = 0; r < m_journal.rows.rowCount() && same; ++r)
        same = PlainCellText(m_journal.rows.text(r, column)) == value;
    if (same) {
        // Every row holds the value already: the quick filter is lifted.
        if (SelectionToolPanel->isVisible() && SelectionToolPanel->ChipCount() > 0) {
            SelectionToolPanel->ApplyFlowSearch();
        } else {
            m_journal.FilterType = NoFilter;
            m_journal.FilterData = {};
            m_journal.PeriodFilter = {};
            m_journal.FirstLoad = true;
            LoadData();
            m_journal.FirstLoad = false;
        }
        return;
    }
    m_journal.FilterType = QuickSelection;
    m_journal.FilterData = *condition;
    LoadData();
}

void TOrdersListForm::NumberSearch(const QString& text, int mode)
{
    const std::optional<SqlCondition> condition = NumberSearchCondition(NumberSearchMode(mode), text);
    if (!condition)
        return;
    ctx().CheckConnection();
    m_journal.FilterType = SearchResult;
    m_journal.FilterData = *condition;
    LoadData();
}

void TOrdersListForm::ToggleSelectionTool()
{
    if (SelectionToolPanel->isVisible())
        SelectionToolPanel->CloseFlowSearch();
    else
        SelectionToolPanel->Open();
}

}  // namespace kv
