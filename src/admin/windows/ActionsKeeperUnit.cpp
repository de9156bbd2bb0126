/*
 * Shows the action log in a grid that reads it in pages. The filter widgets are gathered by
 * Filter(), LoadData hands the result to the model, and Reload reads the first page; scrolling
 * then makes the view call canFetchMore and fetchMore, which continue from the last row held.
 * Signals of the widgets reload the grid only once m_ready is set, which Open does after choosing
 * the user. The export bypasses the model and reads the log itself.
 */
#include "admin/windows/ActionsKeeperUnit.h"

#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The first item of the user list. Filter() recognises it by its index 0, not by this text.
const QString kAll = QStringLiteral("(Все)");

}  // namespace

// ---- The rows ---------------------------------------------------------------

ActionLogModel::ActionLogModel(AppContext& ctx, QObject* parent) : QAbstractTableModel(parent), m_ctx(ctx) {}

// Keeps a copy of the filter, so that later pages belong to the same query as the first, whatever
// the widgets show by then. The 0 stands in place of a last row's ID: nothing has been read yet.
void ActionLogModel::Reload(const ActionLogFilter& filter)
{
    beginResetModel();
    m_filter = filter;
    m_rows = ActionLogReader(m_ctx).Page(filter, 0, kPage);
    // A page that is not full is the last: 199 rows end the log, 200 leave it open. If the log
    // holds exactly 200, the next fetch reads none and ends it then.
    m_end = m_rows.size() < kPage;
    endResetModel();
}

int ActionLogModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ActionLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ActionLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ActionLogRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return ActionTimeText(r.at);
        case 1: return r.user;
        default: return r.action;
        }
    case Qt::ToolTipRole:
        // The same condition as for the blue colour below, so that exactly the coloured actions
        // have a note; change both together.
        if (index.column() == 2 && !r.description.isEmpty())
            return QString(QStringLiteral("<FONT size=\"10\" face=\"Arial\">") + FormatActionDescription(r.description)
                           + QStringLiteral("</FONT>"));
        return {};
    case Qt::ForegroundRole:
        if (index.column() == 2 && !r.description.isEmpty())
            return QColor(0, 0, 255);
        return {};
    default:
        return {};
    }
}

QVariant ActionLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList heads = {QStringLiteral("Дата/время"), QStringLiteral("Пользователь"),
                                      QStringLiteral("Действие")};
    // value() gives an empty text for a section out of range, where an index would fail.
    return heads.value(section);
}

bool ActionLogModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_end;
}

// Continues after the ID of the last row held instead of after a number of rows, so entries
// written to the log meanwhile do not shift the page.
void ActionLogModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_end || m_rows.isEmpty())
        return;
    QList<ActionLogRow> more;
    ui::RunGuarded([&] { more = ActionLogReader(m_ctx).Page(m_filter, m_rows.last().ID, kPage); });
    // If the read fails and leaves the list empty, this also marks the end, so scrolling does not
    // repeat the failing read; the next Reload starts afresh.
    m_end = more.size() < kPage;
    if (more.isEmpty())
        return;
    // The range is inclusive and must be announced before m_rows grows: with 200 rows held and 50
    // read, it is 200 to 249.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows += more;
    endInsertRows();
}

// ---- The window -------------------------------------------------------------

TActionsKeeperForm::TActionsKeeperForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Журнал действий пользователей"));
    auto* col = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Имя пользователя:"), this));
    Username = new QComboBox(this);
    Username->setObjectName(QStringLiteral("Username"));
    Username->setMaxVisibleItems(10);
    filters->addWidget(Username, 1);
    BeginLabel = new QLabel(QStringLiteral("c"), this);
    filters->addWidget(BeginLabel);
    BeginDate = new QDateEdit(this);
    BeginDate->setObjectName(QStringLiteral("BeginDate"));
    BeginDate->setCalendarPopup(true);
    filters->addWidget(BeginDate);
    EndLabel = new QLabel(QStringLiteral("по"), this);
    filters->addWidget(EndLabel);
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setCalendarPopup(true);
    filters->addWidget(EndDate);
    AllPeriod = new QCheckBox(QStringLiteral("За весь период"), this);
    AllPeriod->setObjectName(QStringLiteral("AllPeriod"));
    filters->addWidget(AllPeriod);
    col->addLayout(filters);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    ActionSearch = new QLineEdit(this);
    ActionSearch->setObjectName(QStringLiteral("ActionSearch"));
    ui::LimitToFormat(ActionSearch, 60);
    search->addWidget(ActionSearch, 1);
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setDefault(true);
    search->addWidget(FindBtn);
    col->addLayout(search);
    col->addWidget(new QLabel(QStringLiteral("Журнал действий:"), this));
    Actions = new QTableView(this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Model = new ActionLogModel(ctx, this);
    Actions->setModel(Model);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->verticalHeader()->hide();
    Actions->verticalHeader()->setDefaultSectionSize(22);
    QFont bold = Actions->horizontalHeader()->font();
    bold.setBold(true);
    Actions->horizontalHeader()->setFont(bold);
    // 130 pixels, or what the caption needs at a larger font.
    for (int c = 0; c < 2; ++c) {
        // Measured in the bold font that the header was just given; the normal one would come out
        // too narrow.
        const QString caption = Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A caption 90 pixels wide needs 114 and gets 130; one of 150 gets 174. The third column
        // takes the rest through the stretched last section.
        Actions->horizontalHeader()->resizeSection(c, qMax(130, QFontMetrics(bold).horizontalAdvance(caption) + 24));
    }
    Actions->horizontalHeader()->setStretchLastSection(true);
    col->addWidget(Actions, 1);
    auto* buttons = new QHBoxLayout;
    RefreshBtn = new QPushButton(QStringLiteral("Обновить журнал"), this);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    ExportReportBtn = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    ExportReportBtn->setObjectName(QStringLiteral("ExportReportBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(RefreshBtn);
    buttons->addWidget(ExportReportBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);

    // The dates and the user names are filled in before any signal is connected, so none of this
    // starts a read.
    const QDate today = ctx.clock().today();
    BeginDate->setDate(today);
    EndDate->setDate(today);
    Username->addItem(kAll);
    Username->addItems(ActionLogReader(ctx).UserNames());

    // Does nothing until Open has set m_ready. Choosing the user there emits currentIndexChanged,
    // which would otherwise read the log once for the choice and again for the load.
    const auto reload = [this] {
        if (m_ready)
            ui::RunGuarded([this] { LoadData(); });
    };
    connect(FindBtn, &QPushButton::clicked, this, reload);
    connect(RefreshBtn, &QPushButton::clicked, this, reload);
    // Typing alone reads nothing; the search text takes effect on Enter, with the button, or when
    // another filter reloads.
    connect(ActionSearch, &QLineEdit::returnPressed, this, reload);
    connect(Username, &QComboBox::currentIndexChanged, this, reload);
    // activated comes only from the user's own choice, not from setCurrentIndex. The short timer
    // moves the focus after the combo box has finished with the event, and is dropped if the grid
    // is destroyed first.
    connect(Username, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, Actions, qOverload<>(&QWidget::setFocus)); }));
    connect(BeginDate, &QDateEdit::dateChanged, this, reload);
    connect(EndDate, &QDateEdit::dateChanged, this, reload);
    // Hidden dates keep their values, so clearing the box brings back the period chosen before.
    connect(AllPeriod, &QCheckBox::toggled, this, [this, reload](bool all) {
        for (QWidget* w : std::initializer_list<QWidget*>{BeginLabel, BeginDate, EndLabel, EndDate})
            w->setVisible(!all);
        reload();
    });
    connect(ExportReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportReportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {760, 500});
}

TActionsKeeperForm* TActionsKeeperForm::Open(TChildWindowHost& host, const QString& userName, QAction* command)
{
    // The user is chosen in prepare, while m_ready is still false; load then sets the flag and
    // reads the log once with that choice.
    return OpenChildWindow<TActionsKeeperForm>(
        host, {.name = QStringLiteral("ActionsKeeperForm"), .command = command,
               .buttonCaption = QStringLiteral("Журнал действий пользователей")},
        {.prepare =
             [userName](TActionsKeeperForm& w) {
                 // A user no longer in the list: every user.
                 const int at = userName.isEmpty() ? -1 : w.Username->findText(userName);
                 w.Username->setCurrentIndex(at < 0 ? 0 : at);
             },
         .load =
             [](TActionsKeeperForm& w) {
                 w.m_ready = true;
                 w.LoadData();
             }});
}

ActionLogFilter TActionsKeeperForm::Filter() const
{
    ActionLogFilter f;
    f.allPeriod = AllPeriod->isChecked();
    f.from = BeginDate->date();
    f.to = EndDate->date();
    // At index 0 userName stays empty, which stands for every user.
    if (Username->currentIndex() > 0)
        f.userName = Username->currentText();
    f.search = ActionSearch->text();
    return f;
}

void TActionsKeeperForm::LoadData()
{
    Model->Reload(Filter());
}

QString TActionsKeeperForm::ExportReportBtnClick()
{
    // "No" does not cancel: it exports all the actions.
    const bool orders = ctx().messages().AskQuestion(
        QStringLiteral("Экспорт журнала действий"),
        QStringLiteral("Включить в отчет <b>только изменения по заказам</b>?<br><br><b>Нет</b> — все действия."));
    ActionLogFilter f = Filter();
    // Of the window's filter only the period is kept; the chosen user and the search text do not
    // narrow the report.
    f.userName.clear();
    f.search.clear();
    f.onlyOrderEdits = orders;
    // Reads the log anew, so the workbook does not depend on how far the grid has been scrolled.
    const office::Workbook book = ActionLogReader(ctx()).Export(f);
    return ShowDocument(ctx(), book, QStringLiteral("Журнал действий"));
}

// Gets the keys that the focused widget left unhandled. Escape and F1 end here; the rest go on to
// the base class.
void TActionsKeeperForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zhurnal_deystviy.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
