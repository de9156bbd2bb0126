/*
 * Runs the window for one mission: creating it, showing and changing a stored one, running its
 * commands and reading or writing its message feed. OpenNew and OpenStored are the ways in; an
 * empty Mission_ID marks a mission that is not stored yet. LoadMission copies the stored mission
 * into m_loaded and the widgets, showCommands derives from m_loaded what this user may do, and
 * edited() joins m_loaded with the widgets again for saving. The store answers a refused request
 * with a Refusal, which is shown while the card stays open. Changes that go through are passed on
 * to the owner's list before the card closes or refreshes.
 */
#include "missions/windows/MissionEditUnit.h"

#include "admin/windows/UserGroupUnit.h"
#include "missions/windows/MissionInfoUnit.h"
#include "missions/windows/MissionJournalUnit.h"
#include "missions/windows/MissionsCommands.h"
#include "missions/windows/SelectUserUnit.h"
#include "performers/CounterpartyFiles.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/Opener.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

using namespace mission;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// For attachment lists Qt::UserRole holds the local path of a file the user has just picked. Files
// already stored with the mission have no path there, so an empty result means "stored", and the
// methods below branch on it. A null item also gives an empty string.
QString fileOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// A name of the list, or -1.
int rowOf(const QListWidget* list, const QString& name)
{
    // The match is exact and case-sensitive, and the first hit wins.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name)
            return i;
    return -1;
}

// The sizes offered in the PageSize box. The size kept in properties.ini is looked up among these,
// so a number removed here makes cards that remembered it fall back to the first entry.
const int kPageSizes[] = {10, 20, 30, 50, 100};

}  // namespace

TMissionEditForm::TMissionEditForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    MissionsHelpOnF1(*this);
    setObjectName(QStringLiteral("MissionEditForm"));
    // The first two names are those under which openWorkerPicker and openWorkGroup open their
    // windows, so they have to be changed together.
    DependentWindows = {QStringLiteral("SelectUserForm"), QStringLiteral("MissionUserGroupForm"),
                        QStringLiteral("UserInfoForm")};
    build();
    // The two dialogs are held as replaceable functions. Callers test them before the call, and an
    // unset one acts like a dialog the user cancelled: an empty list or an empty path.
    PickFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Прикрепить файл"), QString(), QStringLiteral("Все файлы (*)"));
    };
    PickSavePath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как"), proposed);
    };
    // Without this Qt delivers no drag events to the form, and dragEnterEvent and dropEvent would
    // not be called.
    setAcceptDrops(true);
    ui::SetDesignedSize(this, {640, 600});
}

TMissionEditForm::~TMissionEditForm() = default;

// Creates the widgets in their most restricted state: command and edit buttons hidden, title and
// description read-only, feed tab hidden. PrepareNew or showCommands then opens up what the user
// may use, so a card whose loading is refused offers little more than closing it. The signals of
// the page controls are connected at the end, when the widgets their handlers touch exist.
void TMissionEditForm::build()
{
    auto* root = new QVBoxLayout(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setTextFormat(Qt::RichText);
    StatusLabel->hide();
    root->addWidget(StatusLabel, 0, Qt::AlignRight);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    // "Суть поручения"
    auto* main = new QWidget(Pager);
    auto* form = new QGridLayout(main);
    // r is the current grid row; the last widget placed in a row moves it on with r++.
    int r = 0;
    Creator = new QLabel(main);
    Creator->setObjectName(QStringLiteral("Creator"));
    // A user's name is shown literally, so characters such as < in it are not read as markup.
    Creator->setTextFormat(Qt::PlainText);
    form->addWidget(new QLabel(QStringLiteral("От кого:"), main), r, 0);
    form->addWidget(Creator, r++, 1, 1, 2);
    CreatedLabel = new QLabel(QStringLiteral("Поручено:"), main);
    Created = new QLabel(main);
    Created->setObjectName(QStringLiteral("Created"));
    form->addWidget(CreatedLabel, r, 0);
    form->addWidget(Created, r++, 1, 1, 2);
    MissionTitle = new QLineEdit(main);
    MissionTitle->setObjectName(QStringLiteral("MissionTitle"));
    ui::LimitToColumn(MissionTitle, QStringLiteral("MISSION"), QStringLiteral("TITLE"));
    form->addWidget(new QLabel(QStringLiteral("Заголовок:<font color=\"red\">*</font>"), main), r, 0);
    form->addWidget(MissionTitle, r++, 1, 1, 2);
    MissionDescription = new QPlainTextEdit(main);
    MissionDescription->setObjectName(QStringLiteral("MissionDescription"));
    form->addWidget(new QLabel(QStringLiteral("Описание:"), main), r, 0, Qt::AlignTop);
    form->addWidget(MissionDescription, r++, 1, 1, 2);
    Worker = new QLineEdit(main);
    Worker->setObjectName(QStringLiteral("Worker"));
    // The name can't be typed: it comes from the picker or from the stored mission, which keeps it
    // in step with the id in WorkerTag. It is the id that identifies the worker when saving.
    Worker->setReadOnly(true);
    SelectWorkerBtn = button(main, "SelectWorkerBtn", QStringLiteral("Выбрать"));
    form->addWidget(new QLabel(QStringLiteral("Кому:<font color=\"red\">*</font>"), main), r, 0);
    form->addWidget(Worker, r, 1);
    form->addWidget(SelectWorkerBtn, r++, 2);

    // The check box and the label carry the same caption and share one grid cell. The box is for a
    // user who may change the deadline, the label for one who may just read it; showCommands shows
    // one of the two.
    FinishDateTime = new QCheckBox(QStringLiteral("Окончание:"), main);
    FinishDateTime->setObjectName(QStringLiteral("FinishDateTime"));
    FinishLabel = new QLabel(QStringLiteral("Окончание:"), main);
    FinishLabel->setObjectName(QStringLiteral("FinishLabel"));
    FinishLabel->hide();
    auto* finishCaption = new QHBoxLayout;
    finishCaption->addWidget(FinishDateTime);
    finishCaption->addWidget(FinishLabel);
    FinishPanel = new QWidget(main);
    FinishPanel->setObjectName(QStringLiteral("FinishPanel"));
    auto* fp = new QHBoxLayout(FinishPanel);
    fp->setContentsMargins(0, 0, 0, 0);
    FinishNeedDate = new QDateEdit(FinishPanel);
    FinishNeedDate->setObjectName(QStringLiteral("FinishNeedDate"));
    FinishNeedDate->setCalendarPopup(true);
    FinishNeedDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    FinishNeedTime_h = new QComboBox(FinishPanel);
    FinishNeedTime_h->setObjectName(QStringLiteral("FinishNeedTime_h"));
    // The hour is kept as item data, apart from the index: hour 8 is index 0 and hour 14 is index
    // 6. Look hours up with findData and read them with currentData.
    for (int h = 8; h <= 23; ++h)
        FinishNeedTime_h->addItem(QString::number(h), h);
    FinishNeedTime_m = new QComboBox(FinishPanel);
    FinishNeedTime_m->setObjectName(QStringLiteral("FinishNeedTime_m"));
    // Minutes go in steps of ten, shown with two digits (00, 10 ... 50) and kept as plain numbers
    // in the item data.
    for (int m = 0; m < 60; m += 10)
        FinishNeedTime_m->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
    fp->addWidget(new QLabel(QStringLiteral("Дата:"), FinishPanel));
    fp->addWidget(FinishNeedDate);
    fp->addWidget(new QLabel(QStringLiteral("Время:"), FinishPanel));
    fp->addWidget(FinishNeedTime_h);
    fp->addWidget(new QLabel(QStringLiteral("часов"), FinishPanel));
    fp->addWidget(FinishNeedTime_m);
    fp->addWidget(new QLabel(QStringLiteral("минут"), FinishPanel));
    fp->addStretch();
    NoFinishLabel = new QLabel(QStringLiteral("Нет"), main);
    NoFinishLabel->setObjectName(QStringLiteral("NoFinishLabel"));
    FinishPanel->hide();
    auto* finishValue = new QHBoxLayout;
    finishValue->addWidget(FinishPanel);
    finishValue->addWidget(NoFinishLabel);
    form->addLayout(finishCaption, r, 0);
    form->addLayout(finishValue, r++, 1, 1, 2);
    // No hour is chosen until a deadline is: the first date chosen brings
    // the time 12:00 with it.
    FinishNeedTime_h->setCurrentIndex(-1);
    // Index -1 in the hour box is the mark for "no time chosen yet" that the two handlers below
    // test.
    FinishNeedTime_m->setCurrentIndex(-1);
    // Leaves a chosen time alone, so changing the date later keeps the hour. Otherwise it selects
    // 12:00 by value, which is index 4 of the hours and index 0 of the minutes.
    const auto noonWhenNoHour = [this] {
        if (FinishNeedTime_h->currentIndex() >= 0)
            return;
        FinishNeedTime_h->setCurrentIndex(FinishNeedTime_h->findData(12));
        FinishNeedTime_m->setCurrentIndex(FinishNeedTime_m->findData(0));
    };
    connect(FinishNeedDate, &QDateEdit::dateChanged, this, noonWhenNoHour);
    // Ticking the box for the first time proposes today at 12:00. After that the hour is set, so
    // unticking and ticking again brings back the date and time the user had. noonWhenNoHour is
    // called directly as well, because setDate emits dateChanged only when the date really differs
    // from the one shown.
    connect(FinishDateTime, &QCheckBox::toggled, this, [this, noonWhenNoHour](bool on) {
        FinishPanel->setVisible(on);
        NoFinishLabel->setVisible(!on);
        if (on && FinishNeedTime_h->currentIndex() < 0) {
            FinishNeedDate->setDate(ctx().clock().today());
            noonWhenNoHour();
            FinishNeedDate->setFocus();
        }
    });

    // Here Qt::UserRole holds the user's id, unlike the attachment lists, where it holds a path.
    WorkGroup = new QListWidget(main);
    WorkGroup->setObjectName(QStringLiteral("WorkGroup"));
    WorkGroupManagerBtn = button(main, "WorkGroupManagerBtn", QStringLiteral("Изменить"));
    form->addWidget(new QLabel(QStringLiteral("Рабочая группа:"), main), r, 0, Qt::AlignTop);
    form->addWidget(WorkGroup, r, 1);
    form->addWidget(WorkGroupManagerBtn, r++, 2, Qt::AlignTop);
    MissionAttachment = new QListWidget(main);
    MissionAttachment->setObjectName(QStringLiteral("MissionAttachment"));
    AddFileBtn = button(main, "AddFileBtn", QStringLiteral("Добавить"));
    DeleteFileBtn = button(main, "DeleteFileBtn", QStringLiteral("Удалить"));
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(AddFileBtn);
    fileButtons->addWidget(DeleteFileBtn);
    fileButtons->addStretch();
    form->addWidget(new QLabel(QStringLiteral("Привязанные файлы:"), main), r, 0, Qt::AlignTop);
    form->addWidget(MissionAttachment, r, 1);
    form->addLayout(fileButtons, r++, 2);
    form->setColumnStretch(1, 1);
    Pager->addTab(main, QStringLiteral("Суть поручения"));

    // "Действия"
    ActionPage = new QWidget(Pager);
    ActionPage->setObjectName(QStringLiteral("ActionPage"));
    auto* feed = new QVBoxLayout(ActionPage);
    EditorPanel = new QWidget(ActionPage);
    EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
    auto* ep = new QGridLayout(EditorPanel);
    ep->setContentsMargins(0, 0, 0, 0);
    Editor = new QPlainTextEdit(EditorPanel);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setMaximumHeight(90);
    ActionAttachment = new QListWidget(EditorPanel);
    ActionAttachment->setObjectName(QStringLiteral("ActionAttachment"));
    ActionAttachment->setMaximumHeight(60);
    AddActionAttachmentBtn = button(EditorPanel, "AddActionAttachmentBtn", QStringLiteral("Добавить"));
    DeleteActionAttachmentBtn = button(EditorPanel, "DeleteActionAttachmentBtn", QStringLiteral("Удалить"));
    SaveActionBtn = button(EditorPanel, "SaveActionBtn", QStringLiteral("Отправить"));
    ep->addWidget(new QLabel(QStringLiteral("Новое сообщение:<font color=\"red\">*</font>"), EditorPanel), 0, 0, 1, 2);
    ep->addWidget(Editor, 1, 0, 1, 2);
    ep->addWidget(new QLabel(QStringLiteral("Привязанные файлы:"), EditorPanel), 2, 0, Qt::AlignTop);
    // The list spans rows 2 and 3, which is why the buttons go to row 4.
    ep->addWidget(ActionAttachment, 2, 1, 2, 1);
    auto* eb = new QHBoxLayout;
    eb->addWidget(AddActionAttachmentBtn);
    eb->addWidget(DeleteActionAttachmentBtn);
    eb->addStretch();
    eb->addWidget(SaveActionBtn);
    ep->addLayout(eb, 4, 0, 1, 2);
    ep->setColumnStretch(1, 1);
    feed->addWidget(EditorPanel);
    feed->addWidget(new QLabel(QStringLiteral("Действия по поручению:"), ActionPage));
    Grid = new QTableWidget(0, 5, ActionPage);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Дата/время"), QStringLiteral("Автор"), QStringLiteral("Сообщение"),
                                     QStringLiteral("Файлы"), QStringLiteral("ID")});
    // The entry's id travels with its row in a column the user does not see.
    Grid->setColumnHidden(4, true);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    feed->addWidget(Grid, 1);
    auto* paging = new QHBoxLayout;
    Page = new QLabel(ActionPage);
    Page->setObjectName(QStringLiteral("Page"));
    // Rich text is needed because the page numbers are links, handled through linkActivated.
    Page->setTextFormat(Qt::RichText);
    GoPrevPageBtn = button(ActionPage, "GoPrevPageBtn", QStringLiteral("Назад"));
    GoNextPageBtn = button(ActionPage, "GoNextPageBtn", QStringLiteral("Далее"));
    RefreshBtn = button(ActionPage, "RefreshBtn", QStringLiteral("Обновить"));
    PageSize = new QComboBox(ActionPage);
    PageSize->setObjectName(QStringLiteral("PageSize"));
    for (int n : kPageSizes)
        PageSize->addItem(QStringLiteral("%1 действий").arg(n), n);
    paging->addWidget(Page, 1);
    paging->addWidget(PageSize);
    paging->addWidget(GoPrevPageBtn);
    paging->addWidget(GoNextPageBtn);
    paging->addWidget(RefreshBtn);
    feed->addLayout(paging);
    Pager->addTab(ActionPage, QStringLiteral("Действия"));
    // Shown by LoadMission once the status is past New, or by RunCommand after an accept. A
    // mission being created has no id and so no feed to show.
    Pager->setTabVisible(1, false);

    auto* buttons = new QHBoxLayout;
    AcceptBtn = button(this, "AcceptBtn", QStringLiteral("Принять"));
    FinishBtn = button(this, "FinishBtn", QStringLiteral("Завершить"));
    ReturnBtn = button(this, "ReturnBtn", QStringLiteral("На исполнение"));
    DiscardBtn = button(this, "DiscardBtn", QStringLiteral("Отклонить"));
    ShelveBtn = button(this, "ShelveBtn", QStringLiteral("В архив"));
    OKBtn = button(this, "OKBtn", QStringLiteral("Создать"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Закрыть"));
    CancelBtn->setShortcut(Qt::Key_Escape);
    // OKBtn is hidden with the rest but left out of the next loop, as it belongs to the right of
    // the stretch, beside CancelBtn.
    for (QPushButton* b : {AcceptBtn, FinishBtn, ReturnBtn, DiscardBtn, ShelveBtn, OKBtn}) {
        b->hide();
    }
    for (QPushButton* b : {AcceptBtn, FinishBtn, ReturnBtn, DiscardBtn, ShelveBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // The casts give the braced list a single element type; the buttons and the check box have
    // different classes, and the list could not be deduced without them.
    for (QWidget* w : {static_cast<QWidget*>(AddFileBtn), static_cast<QWidget*>(DeleteFileBtn),
                       static_cast<QWidget*>(SelectWorkerBtn), static_cast<QWidget*>(WorkGroupManagerBtn),
                       static_cast<QWidget*>(FinishDateTime)})
        w->hide();
    MissionTitle->setReadOnly(true);
    MissionDescription->setReadOnly(true);

    // Created idle. LoadMission starts it when an open mission has a deadline, and FormClose stops
    // it.
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, ui::Guard([this] { refreshCountdown(); }));

    // The page size of the feed, kept for every card of the data folder.
    {
        // The file name is appended directly, so WorkDir has to end with a separator.
        IniFile ini(ctx().env().WorkDir + QStringLiteral("properties.ini"));
        int size = ini.readInteger(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"), 10);
        // A size that is not offered falls back to the first entry: 30 gives index 2, while 25
        // gives -1 and so index 0, which is 10 entries.
        const int index = PageSize->findData(size);
        PageSize->setCurrentIndex(index < 0 ? 0 : index);
    }

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(AcceptBtn, &QPushButton::clicked, this, ui::Guard([this] { RunCommand(Command::Accept); }));
    connect(DiscardBtn, &QPushButton::clicked, this, ui::Guard([this] { RunCommand(Command::Discard); }));
    connect(FinishBtn, &QPushButton::clicked, this, ui::Guard([this] { RunCommand(Command::Finish); }));
    connect(ShelveBtn, &QPushButton::clicked, this, ui::Guard([this] { RunCommand(Command::Shelve); }));
    connect(ReturnBtn, &QPushButton::clicked, this, ui::Guard([this] { RunCommand(Command::Return); }));
    connect(SelectWorkerBtn, &QPushButton::clicked, this, ui::Guard([this] { openWorkerPicker(); }));
    connect(WorkGroupManagerBtn, &QPushButton::clicked, this, ui::Guard([this] { openWorkGroup(); }));
    connect(AddFileBtn, &QPushButton::clicked, this, ui::Guard([this] { AddFiles(PickFiles ? PickFiles() : QStringList()); }));
    connect(DeleteFileBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteMissionAttachment(MissionAttachment->currentRow()); }));
    connect(MissionAttachment, &QListWidget::itemDoubleClicked, this,
            ui::Guard([this](QListWidgetItem* item) { OpenMissionAttachment(MissionAttachment->row(item)); }));
    // popup() returns at once, so the actions can't be given a row when the menu opens. They read
    // m_menuRow when triggered, and ShowMissionFilesMenu sets it just before the popup.
    MissionAttachmentsMenu = new QMenu(this);
    MissionAttachmentsMenu->setObjectName(QStringLiteral("MissionAttachmentsMenu"));
    MissionOpenFileBtn = MissionAttachmentsMenu->addAction(QStringLiteral("Открыть"), this,
                                                          ui::Guard([this] { OpenMissionAttachment(m_menuRow); }));
    MissionSaveFileBtn = MissionAttachmentsMenu->addAction(QStringLiteral("Сохранить как"), this,
                                                          ui::Guard([this] { SaveMissionAttachment(m_menuRow); }));
    MissionAttachmentsMenu->addSeparator();
    MissionDeleteFileBtn = MissionAttachmentsMenu->addAction(QStringLiteral("Удалить"), this,
                                                            ui::Guard([this] { DeleteMissionAttachment(m_menuRow); }));
    MissionAttachment->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on empty space has no item, so the row is -1 and ShowMissionFilesMenu returns
    // without a menu. The position comes in the coordinates of the list's viewport, hence the
    // mapping through viewport() and not through the list itself.
    connect(MissionAttachment, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        ShowMissionFilesMenu(MissionAttachment->row(MissionAttachment->itemAt(pos)), MissionAttachment->viewport()->mapToGlobal(pos));
    }));
    MissionActionFileMenu = new QMenu(this);
    MissionActionFileMenu->setObjectName(QStringLiteral("MissionActionFileMenu"));
    // One label can hold links to several files, and the menu belongs to the label as a whole. The
    // file meant is the link last hovered, provided it is among the files of the entry the menu
    // was opened for. With a.pdf and b.pdf in the menu, a hovered b.pdf gives b.pdf, while a c.txt
    // hovered earlier in another row gives a.pdf, the first.
    const auto remembered = [this] {
        return m_menuNames.contains(m_hoveredActionFile) ? m_hoveredActionFile : m_menuNames.value(0);
    };
    MissionActionOpenFileBtn = MissionActionFileMenu->addAction(QStringLiteral("Открыть"), this, ui::Guard([this, remembered] {
        OpenActionFile(m_menuAction, remembered());
    }));
    MissionActionSaveFileBtn = MissionActionFileMenu->addAction(QStringLiteral("Сохранить как"), this, ui::Guard([this, remembered] {
        SaveActionFile(m_menuAction, remembered());
    }));
    connect(AddActionAttachmentBtn, &QPushButton::clicked, this,
            ui::Guard([this] { addActionFiles(PickFiles ? PickFiles() : QStringList()); }));
    connect(DeleteActionAttachmentBtn, &QPushButton::clicked, this, ui::Guard([this] {
        const int row = ActionAttachment->currentRow();
        if (row < 0)
            return;
        // Deleting removes the entry from the draft message; the user's file on disk is not
        // touched. takeItem hands ownership to the caller, so the item has to be deleted here. The
        // name is escaped because the question is written as markup.
        if (ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                         QStringLiteral("Вы действительно хотите <b>удалить файл</b> — ")
                                             + ActionAttachment->item(row)->text().toHtmlEscaped() + u'?'))
            delete ActionAttachment->takeItem(row);
    }));
    // Files of a message not yet sent all carry a local path, so nothing has to be fetched from
    // the store.
    connect(ActionAttachment, &QListWidget::itemDoubleClicked, this,
            ui::Guard([this](QListWidgetItem* item) { ctx().opener().open(OpenableCopy(ctx(), fileOf(item))); }));
    connect(SaveActionBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveActionBtnClick(); }));
    // The paging handlers just choose CurrentPage; LoadActions counts the entries afresh and
    // clamps it again.
    connect(GoPrevPageBtn, &QPushButton::clicked, this, [this] {
        CurrentPage = qMax(1, CurrentPage - 1);
        ui::RunGuarded([this] { LoadActions(); });
    });
    // With an empty feed PageCount is 0 and this gives 0, which LoadActions brings back to 1.
    connect(GoNextPageBtn, &QPushButton::clicked, this, [this] {
        CurrentPage = qMin(PageCount, CurrentPage + 1);
        ui::RunGuarded([this] { LoadActions(); });
    });
    connect(RefreshBtn, &QPushButton::clicked, this, [this] {
        CurrentPage = 1;
        ui::RunGuarded([this] { LoadActions(); });
    });
    // The link target is the page number written by LoadActions. A target that is not a number
    // reads as 0 and is raised to page 1.
    connect(Page, &QLabel::linkActivated, this, [this](const QString& link) {
        CurrentPage = qBound(1, link.toInt(), qMax(1, PageCount));
        ui::RunGuarded([this] { LoadActions(); });
    });
    // activated is emitted for the user's choice and not for setCurrentIndex, so SetPostCount can
    // select an entry without setting off this handler again.
    connect(PageSize, &QComboBox::activated, this, ui::Guard([this] { SetPostCount(PageSize->currentData().toInt()); }));
    // The "offered" property records whether this user may save at all, while visibility also
    // depends on the tab. Keeping them apart lets the button return when the user comes back to
    // the first tab. An unset property reads as false. Adding the first tab emits currentChanged
    // too, so connecting has to wait until OKBtn exists.
    connect(Pager, &QTabWidget::currentChanged, this, [this](int page) {
        OKBtn->setVisible(page == 0 && OKBtn->property("offered").toBool());
    });
}

// Opens an empty card for a new mission. An empty baseName takes the usual window name; owner may
// be null, in which case no list is refreshed after saving.
TMissionEditForm* TMissionEditForm::OpenNew(TChildWindowHost& host, TMissionForm* owner, const QString& baseName)
{
    return OpenChildWindow<TMissionEditForm>(
        host, {.name = baseName.isEmpty() ? QStringLiteral("MissionEditForm") : baseName},
        {.prepare =
             [owner](TMissionEditForm& w) {
                 w.OwnerForm = owner;
                 w.PrepareNew();
             },
         .load = [](TMissionEditForm& w) {
             w.Pager->setCurrentIndex(0);
             w.MissionTitle->setFocus();
         }});
}

TMissionEditForm* TMissionEditForm::OpenStored(TChildWindowHost& host, int id, TMissionForm* owner)
{
    return OpenChildWindow<TMissionEditForm>(
        host, {.name = QStringLiteral("MissionEditForm")},
        {.prepare =
             [id, owner](TMissionEditForm& w) {
                 w.OwnerForm = owner;
                 // LoadMission reads the id from Mission_ID, so it has to be set first. A filled
                 // Mission_ID also makes OKBtnClick save and not create.
                 w.Mission_ID = QString::number(id);
                 w.OKBtn->setText(QStringLiteral("Сохранить"));
                 w.LoadMission();
             },
         .load = [](TMissionEditForm& w) {
             w.Pager->setCurrentIndex(0);
             w.CancelBtn->setFocus();
         }});
}

// Opens the editing controls to the user, who becomes the shown creator. Mission_ID is left empty
// on purpose: OKBtnClick takes that as the sign to create. The creation date is hidden, as there
// is none until the mission is stored.
void TMissionEditForm::PrepareNew()
{
    setWindowTitle(QStringLiteral("Создание поручения"));
    Creator->setText(ctx().session().UserFullName);
    CreatedLabel->hide();
    Created->hide();
    OKBtn->setText(QStringLiteral("Создать"));
    // Set together with show(), so that the button survives a change of tab.
    OKBtn->setProperty("offered", true);
    OKBtn->show();
    MissionTitle->setReadOnly(false);
    MissionDescription->setReadOnly(false);
    for (QWidget* w : {static_cast<QWidget*>(AddFileBtn), static_cast<QWidget*>(DeleteFileBtn),
                       static_cast<QWidget*>(SelectWorkerBtn), static_cast<QWidget*>(WorkGroupManagerBtn),
                       static_cast<QWidget*>(FinishDateTime)})
        w->show();
}

// Fills the card from the store. It also runs on a card already in use, after the Return command,
// which is why the lists are cleared before filling and unsaved changes to the title, description,
// worker and lists are replaced.
void TMissionEditForm::LoadMission()
{
    Mission m;
    // On a refusal m_loaded and the fields stay untouched. On first opening that leaves a blank,
    // read-only card.
    if (Refusal r = m_store.Load(Mission_ID.toInt(), &m)) {
        ctx().messages().ShowInformation(r.title, r.html);
        setWindowTitle(QStringLiteral("Поручение"));
        return;
    }
    // Kept as the baseline: edited() starts from it, Save receives it next to the changed mission,
    // and showCommands takes status and roles from it.
    m_loaded = m;
    const bool creator = m.creatorId == m_store.userId();
    const QDateTime now = ctx().clock().now();
    // Being overdue takes precedence over the caption of the status.
    setWindowTitle(Overdue(m.deadline, now) ? QStringLiteral("Просроченное поручение") : StatusCaption(m.status, creator));
    MissionTitle->setText(m.title);
    MissionDescription->setPlainText(m.description);
    Worker->setText(m.workerName);
    WorkerTag = m.workerId;
    Creator->setText(m.creatorName);
    Created->setText(m.created.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
    CreatedLabel->show();
    Created->show();
    // The order matters. setDate may fire noonWhenNoHour and put 12:00 into the empty boxes, which
    // the next two lines overwrite with the stored time. The check box comes last, when an hour is
    // chosen, so its handler neither proposes today nor takes the focus. A deadline at 14:30
    // selects hour index 6 and minute index 3; qMax turns a value not found (-1) into the first
    // entry.
    if (m.deadline.isValid()) {
        FinishNeedDate->setDate(m.deadline.date());
        FinishNeedTime_h->setCurrentIndex(qMax(0, FinishNeedTime_h->findData(m.deadline.time().hour())));
        FinishNeedTime_m->setCurrentIndex(qMax(0, FinishNeedTime_m->findData(m.deadline.time().minute())));
        FinishDateTime->setChecked(true);
        FinishPanel->show();
        NoFinishLabel->hide();
        // Statuses are compared by their order in the enum, here and below, so a new or moved
        // value changes which missions count as open. The countdown is drawn once by hand because
        // the timer first fires after a full second.
        if (m.status <= Discarded) {
            refreshCountdown();
            StatusLabel->show();
            m_countdown->start();
        }
    }
    // Someone other than the creator sees the deadline but can't change it. showCommands, called
    // further down, decides this again with the status included, so the creator of a closed
    // mission gets the label too.
    if (!creator) {
        FinishDateTime->hide();
        FinishLabel->show();
        FinishPanel->setEnabled(false);
    }
    WorkGroup->clear();
    for (const MissionUser& u : m.workGroup) {
        auto* item = new QListWidgetItem(u.name, WorkGroup);
        item->setData(Qt::UserRole, u.id);
    }
    MissionAttachment->clear();
    // No path is set on these items, which marks them as files the store already has.
    for (const MissionFile& f : m.files)
        new QListWidgetItem(f.name, MissionAttachment);
    showCommands();
    // Together these two lines give three stages: no feed while the mission is New, a feed with
    // the message editor up to Accepted, and a feed for reading after that.
    Pager->setTabVisible(1, m.status > New);
    EditorPanel->setVisible(m.status <= Accepted);
    CurrentPage = 1;
    LoadActions();
}

// Sets buttons and fields by status, role and rights. It takes the status from m_loaded, so
// whoever changes the status has to store it there before calling this.
void TMissionEditForm::showCommands()
{
    const Mission& m = m_loaded;
    const bool creator = m.creatorId == m_store.userId();
    const bool worker = m.workerId == m_store.userId();
    const Rights& r = ctx().rights();
    const QList<QPair<QPushButton*, Command>> commands = {{AcceptBtn, Command::Accept}, {DiscardBtn, Command::Discard},
                                                          {FinishBtn, Command::Finish}, {ShelveBtn, Command::Shelve},
                                                          {ReturnBtn, Command::Return}};
    for (const auto& [b, c] : commands) {
        // A command has three outcomes: allowed shows an enabled button, ShownDisabled alone shows
        // a greyed one, and neither hides it.
        const bool may = MayRun(c, m.status, creator, worker, r);
        const bool disabled = ShownDisabled(c, m.status, creator, worker, r);
        b->setVisible(may || disabled);
        b->setEnabled(may);
    }
    const bool open = m.status <= Discarded;
    // Creator and worker can both save an open mission and change its work group. Title,
    // description, files, worker and deadline are left to the creator, as the conditions below
    // show.
    const bool edit = open && (creator || worker);
    OKBtn->setProperty("offered", edit);
    OKBtn->setVisible(edit && Pager->currentIndex() == 0);
    WorkGroupManagerBtn->setVisible(edit);
    MissionTitle->setReadOnly(!(open && creator));
    MissionDescription->setReadOnly(!(open && creator));
    for (QWidget* w : {static_cast<QWidget*>(AddFileBtn), static_cast<QWidget*>(DeleteFileBtn),
                       static_cast<QWidget*>(SelectWorkerBtn)})
        w->setVisible(open && creator);
    FinishDateTime->setVisible(open && creator);
    FinishLabel->setVisible(!(open && creator));
    FinishPanel->setEnabled(open && creator);
}

// Counts to the deadline as loaded, not to the one being edited, so a date changed on the card has
// no effect on the label before it is saved.
void TMissionEditForm::refreshCountdown()
{
    if (!m_loaded.deadline.isValid())
        return;
    StatusLabel->setText(Countdown(m_loaded.deadline, ctx().clock().now()));
}

// Starts from a copy of m_loaded so that what has no editable widget, such as the creator and the
// status, goes back unchanged. For a new mission Mission_ID is empty and the id becomes 0.
Mission TMissionEditForm::edited() const
{
    Mission m = m_loaded;
    m.id = Mission_ID.toInt();
    m.title = MissionTitle->text();
    m.description = MissionDescription->toPlainText();
    m.workerId = WorkerTag;
    m.workerName = Worker->text();
    // An unticked box gives an invalid QDateTime, which stands for "no deadline" throughout this
    // form.
    m.deadline = FinishDateTime->isChecked()
                     ? QDateTime(FinishNeedDate->date(), QTime(FinishNeedTime_h->currentData().toInt(),
                                                               FinishNeedTime_m->currentData().toInt()))
                     : QDateTime();
    m.workGroup.clear();
    for (int i = 0; i < WorkGroup->count(); ++i)
        m.workGroup.append({WorkGroup->item(i)->data(Qt::UserRole).toInt(), WorkGroup->item(i)->text()});
    // Each file goes out as name and source path. A stored plan.docx becomes {"plan.docx", ""}, a
    // newly picked one {"plan.docx", "/home/user/plan.docx"}; the empty path tells them apart. A
    // file the user deleted is simply absent from the list.
    m.files.clear();
    for (int i = 0; i < MissionAttachment->count(); ++i)
        m.files.append({MissionAttachment->item(i)->text(), fileOf(MissionAttachment->item(i))});
    return m;
}

// A card opened without an owner has no list to refresh.
void TMissionEditForm::ownerUpdate()
{
    if (OwnerForm)
        OwnerForm->ListUpdate();
}

// Creates or saves depending on Mission_ID. A refusal leaves the card open with the user's input,
// so it can be corrected and sent again. Closing comes last, after the owner's list has been
// refreshed.
void TMissionEditForm::OKBtnClick()
{
    Mission m = edited();
    Refusal r = Mission_ID.isEmpty() ? m_store.Create(&m) : m_store.Save(m, m_loaded);
    if (r) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    ownerUpdate();
    CloseWindow();
}

// Asks, runs the command in the store, then brings the card up to date. Accept changes the card in
// place, Return loads it afresh, and the other commands close it. The owner's list is refreshed in
// all these cases, but not after a "no" or a refusal.
void TMissionEditForm::RunCommand(Command c)
{
    ui::RunGuarded([&] {
        // An empty title means the command needs no confirmation and runs straight away.
        const auto [title, question] = Question(c);
        if (!title.isEmpty() && !ctx().messages().AskQuestion(title, question))
            return;
        if (Refusal r = m_store.Run(Mission_ID.toInt(), c)) {
            ctx().messages().ShowInformation(r.title, r.html);
            return;
        }
        ownerUpdate();
        if (c == Command::Accept) {
            // The card stays as the user left it (a work group picked and not
            // yet saved included): only the status, its commands and the feed
            // change.
            m_loaded.status = Accepted;
            const bool creator = m_loaded.creatorId == m_store.userId();
            setWindowTitle(Overdue(m_loaded.deadline, ctx().clock().now()) ? QStringLiteral("Просроченное поручение")
                                                                           : StatusCaption(Accepted, creator));
            // Comes after the new status is in m_loaded, from which the buttons are worked out.
            // Here m_loaded still holds the other values as they were loaded, so a later Save
            // compares against the right baseline.
            showCommands();
            Pager->setTabVisible(1, true);
            EditorPanel->setVisible(true);
            CurrentPage = 1;
            LoadActions();
            return;
        }
        // Loads everything again, so edits not yet saved on the card give way to the stored
        // values.
        if (c == Command::Return) {
            LoadMission();
            return;
        }
        CloseWindow();
    });
}

// Puts the picked files on the list without reading them; the path is kept with the item and
// reaches the store through edited(). A refused file is reported and the rest still go in.
void TMissionEditForm::AddFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Attachments are told apart by name alone, stored and new ones together. After
        // /a/plan.docx, the file /b/plan.docx is refused although it lies in another folder.
        if (rowOf(MissionAttachment, name) >= 0 || !IsStorableFileName(name)) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка добавления"),
                                             QStringLiteral("Файл ") + name.toHtmlEscaped()
                                                 + QStringLiteral(" — <b>уже существует</b>."));
            continue;
        }
        auto* item = new QListWidgetItem(name, MissionAttachment);
        item->setData(Qt::UserRole, path);
    }
}

// The counterpart of AddFiles for the message being written. Its list is separate, so a name
// attached to the mission can be used again in a message.
void TMissionEditForm::addActionFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (rowOf(ActionAttachment, name) >= 0) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка добавления"),
                                             QStringLiteral("Файл ") + name.toHtmlEscaped()
                                                 + QStringLiteral(" — <b>уже существует</b>."));
            continue;
        }
        auto* item = new QListWidgetItem(name, ActionAttachment);
        item->setData(Qt::UserRole, path);
    }
}

// A file just picked is opened from its local path; a stored one is first fetched by mission id
// and name. A row outside the list has no item and does nothing.
void TMissionEditForm::OpenMissionAttachment(int row)
{
    QListWidgetItem* item = MissionAttachment->item(row);
    if (!item)
        return;
    ui::RunGuarded([&] {
        const QString path = item->data(Qt::UserRole).toString().isEmpty()
                                 ? m_store.FetchMissionFile(Mission_ID.toInt(), item->text())
                                 : item->data(Qt::UserRole).toString();
        if (path.isEmpty())
            return;
        // Shown with the desktop's program for its type, never run.
        const QString shown = OpenableCopy(ctx(), path);
        // An empty result at either step ends the attempt without passing anything to the opener.
        if (!shown.isEmpty())
            ctx().opener().open(shown);
    });
}

void TMissionEditForm::SaveMissionAttachment(int row)
{
    QListWidgetItem* item = MissionAttachment->item(row);
    // A file with a local path is one the user has just picked from disk, so there is no stored
    // copy to save yet.
    if (!item || !fileOf(item).isEmpty())
        return;
    ui::RunGuarded([&] { saveCopy(item->text(), m_store.FetchMissionFile(Mission_ID.toInt(), item->text())); });
}

void TMissionEditForm::SaveActionFile(int actionId, const QString& name)
{
    if (name.isEmpty())
        return;
    ui::RunGuarded([&] { saveCopy(name, m_store.FetchActionFile(actionId, name)); });
}

// The stored file, fetched to path, copied where the user says; the save
// dialog has asked before replacing a file.
void TMissionEditForm::saveCopy(const QString& name, const QString& path)
{
    // Nothing was fetched, so the user is not asked for a place to save it.
    if (path.isEmpty())
        return;
    const QString target = PickSavePath ? PickSavePath(name) : QString();
    if (target.isEmpty())
        return;
    // SaveFileCopy returns the reason of a failure, and an empty string means the copy was made.
    // Name and reason are escaped because the message is markup.
    if (const QString why = SaveFileCopy(path, target); !why.isEmpty())
        ctx().messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                         QStringLiteral("Файл ") + name.toHtmlEscaped() +
                                             QStringLiteral(" <b>не сохранен</b>: ") + why.toHtmlEscaped());
}

// Offers the menu just where attachments may be changed, for which the state of AddFileBtn stands.
// isHidden() looks at the button's own flag, whereas isVisible() would also depend on its parents
// being shown.
void TMissionEditForm::ShowMissionFilesMenu(int row, const QPoint& at)
{
    QListWidgetItem* item = MissionAttachment->item(row);
    if (!item || item->text().isEmpty() || AddFileBtn->isHidden())
        return;
    m_menuRow = row;
    // "Save as" makes sense for stored files alone, matching the check in SaveMissionAttachment.
    MissionSaveFileBtn->setVisible(fileOf(item).isEmpty());
    MissionAttachmentsMenu->popup(at);
}

// Remembers the entry and its files for the menu's actions, which run after this method has
// returned. An empty list is refused, so the choice of the first file as a fallback has one to
// take.
void TMissionEditForm::ShowActionFilesMenu(int actionId, const QStringList& names, const QPoint& at)
{
    if (names.isEmpty())
        return;
    m_menuAction = actionId;
    m_menuNames = names;
    MissionActionFileMenu->popup(at);
}

void TMissionEditForm::DeleteMissionAttachment(int row)
{
    QListWidgetItem* item = MissionAttachment->item(row);
    if (!item)
        return;
    // Confirming takes the file off the card's list only; the stored mission changes when the card
    // is saved and edited() leaves the file out.
    if (ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                     QStringLiteral("Вы действительно хотите <b>удалить файл</b> — ")
                                         + item->text().toHtmlEscaped() + u'?'))
        delete MissionAttachment->takeItem(row);
}

// Replaces the whole work group with the users named in a comma-separated list of ids. Blanks and
// empty parts are tolerated: "4, 17," gives 4 and 17. The names are taken from the store, since
// the string carries ids alone.
void TMissionEditForm::LoadWorkGroup(const QString& ids)
{
    QList<int> list;
    for (const QString& s : ids.split(u',', Qt::SkipEmptyParts))
        list << s.trimmed().toInt();
    WorkGroup->clear();
    for (const MissionUser& u : m_store.ActiveUsers(list, true)) {
        auto* item = new QListWidgetItem(u.name, WorkGroup);
        item->setData(Qt::UserRole, u.id);
    }
}

void TMissionEditForm::openWorkerPicker()
{
    // The picker's callback can come after this card has been closed. The QPointer is then null
    // and the choice is dropped, where a plain this would dangle.
    QPointer<TMissionEditForm> self(this);
    TSelectUserForm::Open(*host(), QStringLiteral("SelectUserForm"), QStringLiteral("Поручение: "),
                          [self](int id, const QString& name) {
                              if (!self)
                                  return;
                              // Text and id are set together; edited() reads both.
                              self->Worker->setText(name);
                              self->WorkerTag = id;
                          });
}

void TMissionEditForm::openWorkGroup()
{
    // Guards OnDone in the same way as in openWorkerPicker, in case the group window outlives the
    // card.
    QPointer<TMissionEditForm> self(this);
    QStringList current;
    for (int i = 0; i < WorkGroup->count(); ++i)
        current << QString::number(WorkGroup->item(i)->data(Qt::UserRole).toInt());
    // Creator and worker are handed over as exceptions, since they already have a part in the
    // mission. A creatorId of 0, as on a card not yet stored, is replaced by the current user, and
    // a WorkerTag of 0 means that no worker has been chosen.
    QList<int> except = {m_loaded.creatorId ? m_loaded.creatorId : m_store.userId()};
    if (WorkerTag)
        except << WorkerTag;
    OpenChildWindow<TUserGroupForm>(
        *host(), {.name = QStringLiteral("MissionUserGroupForm"), .buttonCaption = QStringLiteral("Поручение: Рабочая группа")},
        {.prepare =
             [=](TUserGroupForm& w) {
                 // The lambda holds copies of the lists and the QPointer, so it does not depend on
                 // this method's locals. The group goes over as text, for example "4,17", and
                 // comes back through OnDone in the form LoadWorkGroup reads.
                 w.setWindowTitle(QStringLiteral("Рабочая группа"));
                 w.GroupType = UserGroupKind::WorkGroup;
                 w.CurGroupData = current.join(u',');
                 w.Except = except;
                 w.OnDone = [self](const QString& list) {
                     if (self)
                         self->LoadWorkGroup(list);
                 };
             },
         .load = [](TUserGroupForm& w) { w.LoadData(); }});
}

// Goes back to page 1 because a page number points at other entries once the size changes: page 3
// holds entries 21 to 30 at size 10, but 41 to 60 at size 20. A size that is not offered leaves
// the selection as it was.
void TMissionEditForm::SetPostCount(int c)
{
    const int index = PageSize->findData(c);
    if (index >= 0)
        PageSize->setCurrentIndex(index);
    CurrentPage = 1;
    ui::RunGuarded([this] { LoadActions(); });
}

// Rebuilds the grid and the page links for CurrentPage. The count is read afresh on each call, so
// the pages follow messages added in the meantime. A card without an id is left with an empty
// grid.
void TMissionEditForm::LoadActions()
{
    Grid->setRowCount(0);
    const int id = Mission_ID.toInt();
    if (id == 0)
        return;
    // The lower bound of 1 keeps the division below from dividing by zero.
    const int size = qMax(1, PageSize->currentData().toInt());
    const int count = m_store.PostCount(id);
    // Division rounded up: with size 10, 20 entries give 29 / 10 = 2 pages, 21 give 3, and none
    // give 0.
    PageCount = (count + size - 1) / size;
    // Page 5 of a feed that now has 3 pages becomes 3. The inner qMax keeps the upper bound from
    // dropping below the lower one when the feed is empty, and the page is then 1.
    CurrentPage = qBound(1, CurrentPage, qMax(1, PageCount));
    const QDate today = ctx().clock().today();
    for (const FeedEntry& e : m_store.Page(id, size, CurrentPage)) {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        Grid->setItem(row, 0, new QTableWidgetItem(FeedDate(e.at, today)));
        // The author's parts of the name on lines of their own, a link to
        // his user card.
        auto* author = new QLabel(Grid);
        author->setObjectName(QStringLiteral("ActionAuthor%1").arg(e.id));
        author->setTextFormat(Qt::RichText);
        // The name is escaped before its spaces become line breaks; the other way round the <br>
        // tags would be escaped too. It is also the last value put in, so a % sign in a name is
        // not taken for a placeholder.
        author->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(e.userId)
                            .arg(e.author.toHtmlEscaped().replace(u' ', QStringLiteral("<br>"))));
        connect(author, &QLabel::linkActivated, this, [this](const QString& link) {
            // The link target is the author's user id.
            ui::RunGuarded([&] {
                ctx().CheckConnection();
                TUserInfoForm::Open(*host(), link.toInt());
            });
        });
        Grid->setCellWidget(row, 1, author);
        auto* text = new QLabel(Grid);
        text->setWordWrap(true);
        if (e.event()) {
            // Events are written by the program, with the names in them
            // escaped; messages are the users' own text.
            text->setTextFormat(Qt::RichText);
            text->setText(QStringLiteral("<font color=\"#666666\">") + e.text.trimmed() + QStringLiteral("</font>"));
        } else {
            text->setTextFormat(Qt::PlainText);
            text->setText(e.text);
        }
        Grid->setCellWidget(row, 2, text);
        // An entry without files leaves the cell empty, with no label and no menu.
        if (!e.files.isEmpty()) {
            auto* files = new QLabel(Grid);
            files->setObjectName(QStringLiteral("ActionFiles%1").arg(e.id));
            files->setTextFormat(Qt::RichText);
            QStringList links;
            // Links point to the file's index and not its name, so quotes or other special
            // characters in a name can't break the link.
            for (int i = 0; i < e.files.size(); ++i)
                links << QStringLiteral("<a href=\"%1\">%2</a>").arg(i).arg(e.files[i].toHtmlEscaped());
            files->setText(links.join(QStringLiteral("<br>")));
            // Copies for the handlers below, which run long after the loop variable e is gone.
            const int action = e.id;
            const QStringList names = e.files;
            connect(files, &QLabel::linkActivated, this,
                    ui::Guard([this, action, names](const QString& link) { OpenActionFile(action, names.value(link.toInt())); }));
            // Qt sends an empty link when the pointer leaves one. It is ignored so that the last
            // file stays remembered while the pointer moves to the context menu.
            connect(files, &QLabel::linkHovered, this, [this, names](const QString& link) {
                if (!link.isEmpty())
                    m_hoveredActionFile = names.value(link.toInt());
            });
            files->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(files, &QWidget::customContextMenuRequested, this, ui::Guard([this, files, action, names](const QPoint& pos) {
                ShowActionFilesMenu(action, names, files->mapToGlobal(pos));
            }));
            Grid->setCellWidget(row, 3, files);
        }
        Grid->setItem(row, 4, new QTableWidgetItem(QString::number(e.id)));
    }
    // Done after the rows are filled, because the heights depend on the wrapped text and the
    // labels in the cells.
    Grid->resizeRowsToContents();
    QStringList pages;
    // The current page is bold text and the others are links whose target is the page number;
    // arg() fills both places of %1 at once.
    for (int p = 1; p <= PageCount; ++p)
        pages << (p == CurrentPage ? QStringLiteral("<b>%1</b>").arg(p) : QStringLiteral("<a href=\"%1\">%1</a>").arg(p));
    Page->setText(PageCount == 0 ? QString() : QStringLiteral("Страницы: ") + pages.join(u' '));
    GoPrevPageBtn->setEnabled(PageCount > 0 && CurrentPage > 1);
    GoNextPageBtn->setEnabled(PageCount > 0 && CurrentPage < PageCount);
}

void TMissionEditForm::OpenActionFile(int actionId, const QString& name)
{
    ui::RunGuarded([&] {
        const QString path = m_store.FetchActionFile(actionId, name);
        if (path.isEmpty())
            return;
        const QString shown = OpenableCopy(ctx(), path);
        if (!shown.isEmpty())
            ctx().opener().open(shown);
    });
}

// Sends the text with the local paths of the attached files. On a refusal text and files stay in
// the editor for another try; once posted, both are cleared and the feed is shown from its first
// page.
void TMissionEditForm::SaveActionBtnClick()
{
    QStringList sources;
    for (int i = 0; i < ActionAttachment->count(); ++i)
        sources << fileOf(ActionAttachment->item(i));
    if (Refusal r = m_store.Post(Mission_ID.toInt(), Editor->toPlainText(), sources)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    Editor->clear();
    ActionAttachment->clear();
    CurrentPage = 1;
    LoadActions();
}

// Stops the ticking and stores the page size. Section and key have to match those read in build(),
// or the next card would not find the value.
void TMissionEditForm::FormClose()
{
    m_countdown->stop();
    IniFile ini(ctx().env().WorkDir + QStringLiteral("properties.ini"));
    ini.writeInteger(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"), PageSize->currentData().toInt());
}

// Takes any drag that carries URLs; which of them are usable is sorted out on the drop.
void TMissionEditForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

// Keeps the local files and passes over other URLs, such as a link dragged from a browser. The
// open tab decides the target: the mission's attachments on the first, the draft message on the
// second.
void TMissionEditForm::dropEvent(QDropEvent* e)
{
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (Pager->currentIndex() == 0) {
        // The same conditions that show the controls apply to dropping: files are taken by the
        // mission when the user may add them by button, and by a message when the editor is shown.
        // Otherwise the drop has no effect.
        if (AddFileBtn->isVisible())
            AddFiles(paths);
    } else if (EditorPanel->isVisible()) {
        addActionFiles(paths);
    }
}

}  // namespace kv
