#include "missions/windows/MissionJournalUnit.h"

#include "missions/Missions.h"
#include "missions/windows/MissionEditUnit.h"
#include "missions/windows/MissionInfoUnit.h"
#include "missions/windows/MissionSearchUnit.h"
#include "missions/windows/MissionsCommands.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QAction>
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
    NewMissionPanel->setVisible(ctx.rights().ACCESS_MISSON_CREATE);
    MyMissionPanel = panel(this, "MyMissionPanel");
    FromMeMissionPanel = panel(this, "FromMeMissionPanel");
    ArchiveMissionPanel = panel(this, "ArchiveMissionPanel");
    ArchiveMissionPanel->setVisible(ctx.rights().ACCESS_MISSON_ARCHIVE);
    // The settings of the data folder: folded panels and shown columns.
    const IniFile ini(ctx.env().WorkDir + kPropertiesFile);
    const QString section = QStringLiteral("TMissionForm");
    // With coloured accents a strip of the accent's colour stands left of
    // each panel.
    const QString strip = ctx.options().personal.ColorFields
                              ? ui::ToQColor(AccentColors(ctx.options().personal.Accent).Super).name()
                              : QString();
    for (QLabel* p : {NewMissionPanel, MyMissionPanel, FromMeMissionPanel, ArchiveMissionPanel}) {
        folders->addWidget(p);
        m_collapsed[p] = ini.readBool(section, p->objectName(), false);
        if (!strip.isEmpty()) {
            p->setFrameShape(QFrame::NoFrame);
            p->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #C8C8C8; border-left: 4px solid %1; }").arg(strip));
        }
        connect(p, &QLabel::linkActivated, this, [this, p](const QString& a) {
            ui::RunGuarded([&] {
                if (a == u"#fold")
                    TogglePanel(p);
                else
                    linkActivated(a);
            });
        });
    }
    setPanelText(NewMissionPanel, QStringLiteral("Поручение"),
                 QStringLiteral("<a href=\"NewMission\">Создать</a><br><a href=\"FindMission\">Найти</a>"));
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
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    MissionGridColumnsMenu = new QMenu(this);
    MissionGridColumnsMenu->setObjectName(QStringLiteral("MissionGridColumnsMenu"));
    static const bool kShown[6] = {false, true, true, false, false, true};
    for (int c = 0; c < 6; ++c) {
        QAction* a = MissionGridColumnsMenu->addAction(Grid->horizontalHeaderItem(c)->text());
        a->setObjectName(QStringLiteral("MissionCol%1").arg(c));
        a->setCheckable(true);
        a->setChecked(c == 1 || ini.readBool(section, QStringLiteral("Column%1").arg(c), kShown[c]));
        a->setEnabled(c != 1);
        MissionCol[c] = a;
        connect(a, &QAction::toggled, this, [this, c] { MissionColumn(c); });
        MissionColumn(c);
    }
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        MissionGridColumnsMenu->popup(Grid->horizontalHeader()->mapToGlobal(pos));
    }));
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
        connect(a, &QAction::triggered, this, ui::Guard([this, handler] { (this->*handler)(); }));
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
    connect(Grid, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        if (!m_rows.isEmpty() && Grid->rowAt(pos.y()) >= 0) {
            Grid->selectRow(Grid->rowAt(pos.y()));
            MissionGridPopupMenu->popup(Grid->viewport()->mapToGlobal(pos));
        }
    }));
    connect(OpenBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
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
    const auto links = [this](int from, int to) -> QString {
        QStringList lines;
        for (int code = from; code <= to; ++code) {
            const Folder* f = FolderByCode(code);
            QString line = QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromLatin1(f->anchor), QString::fromUtf8(f->link));
            if (Counters[code] > 0)
                line += QStringLiteral("<font color=\"#0080FF\"> (%1)</font>").arg(Counters[code]);
            lines << line;
        }
        return lines.join(QStringLiteral("<br>"));
    };
    setPanelText(MyMissionPanel, QStringLiteral("Поручения мне"), links(1, 3));
    setPanelText(FromMeMissionPanel, QStringLiteral("Поручения от меня"), links(4, 8));
    setPanelText(ArchiveMissionPanel, QStringLiteral("Архив поручений"), links(9, 10));
}

void TMissionForm::setPanelText(QLabel* panel, const QString& caption, const QString& links)
{
    m_panelTexts[panel] = {caption, links};
    // The caption is a plain black link: a click folds or unfolds.
    QString text = QStringLiteral("<a href=\"#fold\" style=\"color:black; text-decoration:none\"><b>%1 %2</b></a>")
                       .arg(m_collapsed.value(panel) ? QStringLiteral("▸") : QStringLiteral("▾"), caption);
    if (!m_collapsed.value(panel))
        text += QStringLiteral("<br>") + links;
    panel->setText(text);
}

void TMissionForm::TogglePanel(QLabel* panel)
{
    m_collapsed[panel] = !m_collapsed.value(panel);
    const auto [caption, links] = m_panelTexts.value(panel);
    setPanelText(panel, caption, links);
}

void TMissionForm::MissionColumn(int column)
{
    if (column < 0 || column >= 6 || !MissionCol[column])
        return;
    Grid->setColumnHidden(column, !MissionCol[column]->isChecked());
}

void TMissionForm::FormClose()
{
    IniFile ini(ctx().env().WorkDir + kPropertiesFile);
    const QString section = QStringLiteral("TMissionForm");
    for (int c : {0, 2, 3, 4, 5})
        ini.writeBool(section, QStringLiteral("Column%1").arg(c), MissionCol[c]->isChecked());
    for (QLabel* p : {NewMissionPanel, MyMissionPanel, FromMeMissionPanel, ArchiveMissionPanel})
        ini.writeBool(section, p->objectName(), m_collapsed.value(p));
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
