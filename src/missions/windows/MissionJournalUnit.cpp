#include "missions/windows/MissionJournalUnit.h"

#include "missions/Missions.h"
#include "missions/windows/MissionEditUnit.h"
#include "missions/windows/MissionInfoUnit.h"
#include "missions/windows/MissionSearchUnit.h"
#include "missions/windows/MissionsCommands.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

using namespace mission;

namespace {

QLabel* panel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::RichText);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMargin(6);
    return l;
}

}  // namespace

TMissionForm::TMissionForm(AppContext& ctx) : TChildForm(ctx)
{
    MissionsHelpOnF1(*this);
    setWindowTitle(QStringLiteral("Поручения"));
    DependentWindows = {QStringLiteral("MissionEditForm"), QStringLiteral("MissionInfoForm"),
                        QStringLiteral("MissionSearchForm")};
    auto* root = new QHBoxLayout(this);
    auto* folders = new QVBoxLayout;
    NewMissionPanel = panel(this, "NewMissionPanel");
    NewMissionPanel->setText(QStringLiteral("<b>Поручение</b><br><a href=\"NewMission\">Создать</a><br><a href=\"FindMission\">Найти</a>"));
    NewMissionPanel->setVisible(ctx.rights().ACCESS_MISSON_CREATE);
    MyMissionPanel = panel(this, "MyMissionPanel");
    FromMeMissionPanel = panel(this, "FromMeMissionPanel");
    ArchiveMissionPanel = panel(this, "ArchiveMissionPanel");
    ArchiveMissionPanel->setVisible(ctx.rights().ACCESS_MISSON_ARCHIVE);
    for (QLabel* p : {NewMissionPanel, MyMissionPanel, FromMeMissionPanel, ArchiveMissionPanel}) {
        folders->addWidget(p);
        connect(p, &QLabel::linkActivated, this, [this](const QString& a) { ui::RunGuarded([&] { linkActivated(a); }); });
    }
    folders->addStretch();
    root->addLayout(folders);

    auto* right = new QVBoxLayout;
    MissionStatusLabel = new QLabel(this);
    MissionStatusLabel->setObjectName(QStringLiteral("MissionStatusLabel"));
    MissionStatusLabel->setTextFormat(Qt::RichText);
    right->addWidget(MissionStatusLabel);
    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Заголовок"), QStringLiteral("От кого"),
                                     QStringLiteral("Поручено"), QStringLiteral("Кому"), QStringLiteral("Окончание")});
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->setColumnHidden(0, true);
    Grid->setColumnHidden(3, true);
    Grid->setColumnHidden(4, true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(Grid, 1);
    NoResult = new QLabel(QStringLiteral("Нет поручений"), this);
    NoResult->setObjectName(QStringLiteral("NoResult"));
    NoResult->setAlignment(Qt::AlignCenter);
    NoResult->hide();
    right->addWidget(NoResult, 1);
    auto* bottom = new QHBoxLayout;
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    OpenBtn = new QPushButton(QStringLiteral("Открыть"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    OpenBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setShortcut(Qt::Key_Escape);
    bottom->addWidget(OrderCountLabel, 1);
    bottom->addWidget(OpenBtn);
    bottom->addWidget(CloseBtn);
    right->addLayout(bottom);
    root->addLayout(right, 1);

    MissionGridPopupMenu = new QMenu(this);
    MissionGridPopupMenu->setObjectName(QStringLiteral("MissionGridPopupMenu"));
    const auto item = [this](const char* name, const QString& text, void (TMissionForm::*handler)()) {
        QAction* a = MissionGridPopupMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { ui::RunGuarded([&] { (this->*handler)(); }); });
    };
    item("OpenMissionBtn", QStringLiteral("Открыть"), &TMissionForm::OpenBtnClick);
    MissionGridPopupMenu->addSeparator();
    item("MissionMakeReadBtn", QStringLiteral("Поместить как прочитанное"), &TMissionForm::MakeRead);
    item("MissionMakeUnReadBtn", QStringLiteral("Поместить как непрочитанное"), &TMissionForm::MakeUnRead);
    MissionGridPopupMenu->addSeparator();
    item("MissionMakeUnReadForWorkerBtn", QStringLiteral("Напомнить ответственному исполнителю"),
         &TMissionForm::MakeUnReadForWorker);
    item("MissionMakeUnReadForCreatorBtn", QStringLiteral("Напомнить автору"), &TMissionForm::MakeUnReadForCreator);
    MissionGridPopupMenu->addSeparator();
    item("MissionPropertiesBtn", QStringLiteral("Свойства"), &TMissionForm::OpenInfo);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_rows.isEmpty() && Grid->rowAt(pos.y()) >= 0) {
            Grid->selectRow(Grid->rowAt(pos.y()));
            MissionGridPopupMenu->popup(Grid->viewport()->mapToGlobal(pos));
        }
    });
    connect(OpenBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { OpenBtnClick(); }); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { ui::RunGuarded([this] { OpenBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    ui::SetDesignedSize(this, {860, 520});
}

TMissionForm* TMissionForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TMissionForm>(host, {.name = QStringLiteral("MissionForm"), .command = command},
                                         {.load = [](TMissionForm& w) {
                                             w.StartModule();
                                             w.Grid->setFocus();
                                         }});
}

void TMissionForm::StartModule()
{
    ShowCounters();
    OpenFolder(1);
}

void TMissionForm::ShowCounters()
{
    const QList<int> unread = FolderReader(ctx()).Unread();
    for (const Folder& f : Folders())
        Counters[f.code] = unread.value(f.code - 1);
    const auto links = [this](const QString& caption, int from, int to) -> QString {
        QStringList lines;
        for (int code = from; code <= to; ++code) {
            const Folder* f = FolderByCode(code);
            QString line = QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromLatin1(f->anchor), QString::fromUtf8(f->link));
            if (Counters[code] > 0)
                line += QStringLiteral("<font color=\"#0080FF\"> (%1)</font>").arg(Counters[code]);
            lines << line;
        }
        return QStringLiteral("<b>") + caption + QStringLiteral("</b><br>") + lines.join(QStringLiteral("<br>"));
    };
    MyMissionPanel->setText(links(QStringLiteral("Поручения мне"), 1, 3));
    FromMeMissionPanel->setText(links(QStringLiteral("Поручения от меня"), 4, 8));
    ArchiveMissionPanel->setText(links(QStringLiteral("Архив поручений"), 9, 10));
}

void TMissionForm::linkActivated(const QString& anchor)
{
    if (anchor == u"NewMission") {
        CreateMission();
        return;
    }
    if (anchor == u"FindMission") {
        OpenSearch();
        return;
    }
    for (const Folder& f : Folders())
        if (anchor == QString::fromLatin1(f.anchor)) {
            // The archive needs its right where it is read too.
            if (f.code >= 9 && !ctx().rights().ACCESS_MISSON_ARCHIVE)
                return;
            OpenFolder(f.code);
        }
}

void TMissionForm::OpenFolder(int code)
{
    const Folder* f = FolderByCode(code);
    if (!f)
        return;
    MissionFolderCode = code;
    MissionStatusLabel->setText(QString::fromUtf8(f->header));
    ListUpdate();
}

void TMissionForm::OpenSearch()
{
    if (!ctx().rights().ACCESS_MISSON_CREATE)
        return;
    ctx().CheckConnection();
    TMissionSearchForm::Open(*host(), this);
}

void TMissionForm::ApplyFilter(const BoundSql& condition, bool fromMe)
{
    MissionFolderCode = 0;
    m_search = condition;
    m_searchFromMe = fromMe;
    MissionStatusLabel->setText(QStringLiteral("<b>Результаты поиска</b>"));
    ListUpdate();
}

void TMissionForm::ListUpdate()
{
    const Folder* f = FolderByCode(MissionFolderCode);
    if (!f && MissionFolderCode != 0)
        return;
    m_rows = f ? FolderReader(ctx()).List(MissionFolderCode) : FolderReader(ctx()).Search(m_search, m_searchFromMe);
    Grid->setRowCount(0);
    for (const ListedMission& m : std::as_const(m_rows)) {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        const QStringList cells = {QString::number(m.id), m.title, m.creator,
                                   m.created.toString(QStringLiteral("dd.MM.yyyy  HH:mm")), m.worker,
                                   m.deadline.isValid() ? m.deadline.toString(QStringLiteral("dd.MM.yyyy  HH:mm")) : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 3 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (m.overdue)
                item->setForeground(QColor(225, 0, 0));
            Grid->setItem(row, c, item);
        }
        setBold(row, m.unread);
    }
    const bool empty = m_rows.isEmpty();
    Grid->setVisible(!empty);
    NoResult->setVisible(empty);
    OrderCountLabel->setText(empty ? (f ? QString::fromUtf8(f->empty) : QStringLiteral("Не найдены поручения"))
                                   : QStringLiteral("Всего поручений в списке:  %1").arg(m_rows.size()));
    if (!empty)
        Grid->selectRow(0);
}

void TMissionForm::setBold(int row, bool bold)
{
    for (int c = 1; c < Grid->columnCount(); ++c)
        if (QTableWidgetItem* item = Grid->item(row, c)) {
            QFont f = item->font();
            f.setBold(bold || c == 3 || c == 5);
            item->setFont(f);
        }
    if (row >= 0 && row < m_rows.size())
        m_rows[row].unread = bold;
}

int TMissionForm::SelectedMission() const
{
    const int row = Grid->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

void TMissionForm::OpenBtnClick()
{
    const int id = SelectedMission();
    if (id == 0)
        return;
    ctx().CheckConnection();
    if (m_rows[Grid->currentRow()].unread)
        MakeRead();
    TMissionEditForm::OpenStored(*host(), id, this);
}

void TMissionForm::OpenInfo()
{
    const int id = SelectedMission();
    if (id == 0)
        return;
    ctx().CheckConnection();
    TMissionInfoForm::Open(*host(), id);
}

void TMissionForm::CreateMission()
{
    if (!ctx().rights().ACCESS_MISSON_CREATE)
        return;
    TMissionEditForm::OpenNew(*host(), this);
}

void TMissionForm::MakeRead()
{
    const int id = SelectedMission();
    if (id == 0 || !m_rows[Grid->currentRow()].unread)
        return;
    MissionStore(ctx()).MarkRead(id);
    ShowCounters();
    setBold(Grid->currentRow(), false);
}

void TMissionForm::MakeUnRead()
{
    const int id = SelectedMission();
    if (id == 0 || m_rows[Grid->currentRow()].unread)
        return;
    MissionStore(ctx()).MarkUnread(id);
    ShowCounters();
    setBold(Grid->currentRow(), true);
}

void TMissionForm::MakeUnReadForWorker()
{
    const int id = SelectedMission();
    if (id == 0 || m_rows[Grid->currentRow()].unread)
        return;
    MissionStore store(ctx());
    store.RemindWorker(id);
    ShowCounters();
    const Folder* f = FolderByCode(MissionFolderCode);
    setBold(Grid->currentRow(), store.IsUnread(id, f ? f->fromMe : m_searchFromMe));
}

void TMissionForm::MakeUnReadForCreator()
{
    const int id = SelectedMission();
    if (id == 0 || m_rows[Grid->currentRow()].unread)
        return;
    MissionStore store(ctx());
    store.RemindCreator(id);
    ShowCounters();
    const Folder* f = FolderByCode(MissionFolderCode);
    setBold(Grid->currentRow(), store.IsUnread(id, f ? f->fromMe : m_searchFromMe));
}

}  // namespace kv
