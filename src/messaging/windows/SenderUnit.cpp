/*
 * Sends one letter to the recipients ticked in a grid of clients or performers. The Load methods
 * fill the grids, and copying and sending read ticks, addresses and IDs back from the cells of the
 * grid shown. A template supplies subject, text and blank, and a debt template also ticks the
 * debtors of the chosen firm. Sending runs in the GUI thread and lets events through as it reports
 * progress. So m_sending holds off a second run, a template reload, a takeover by other recipients
 * and closing, while m_stop asks the run to end.
 */
#include "messaging/windows/SenderUnit.h"

#include "clients/ContactLinks.h"
#include "messaging/MailTemplates.h"
#include "messaging/windows/MailTemplateManagerUnit.h"
#include "performers/windows/SelectTagUnit.h"
#include "platform/office/BlankLocator.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/UFileCatcher.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// Put first in the filter lists. The load methods test for index 0 and not for this text, and then
// pass an empty filter.
const QString kAll = QStringLiteral("(Все)");
const QString kNoTemplate = QStringLiteral("(Не выбран)");
const QString kMassSendError = QStringLiteral("Ошибка отправки");
const QString kCaption = QStringLiteral("E-Mail рассылка");

// The order has to match the headings set in makeGrid. OwnerId is a hidden column that keeps the
// record's ID with its row.
enum RecipientColumn { Tick, Recipient, Address, OwnerId };

QTableWidget* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(0, 4, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({QStringLiteral("Отправка"), QStringLiteral("Получатель"), QStringLiteral("E-Mail"),
                                  QStringLiteral("ID")});
    g->setColumnHidden(OwnerId, true);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not take ownership of its delegates, so the grid is also given as the parent and
    // deletes it.
    g->setItemDelegateForColumn(Recipient, new ui::THtmlDelegate(g));
    g->horizontalHeader()->setSectionResizeMode(Tick, QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(Recipient, QHeaderView::Stretch);
    return g;
}

// Keeps positive whole numbers and drops the rest: "3, x, 0,,12" gives 3 and 12. A number too
// large for int fails to convert and is dropped too.
QList<int> idList(const QString& text)
{
    QList<int> out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0)
            out << id;
    }
    return out;
}

}  // namespace

// Both pages are built before anything is connected, as the connections below use their widgets.
// Tab 0 is the clients and tab 1 the performers; the other methods rely on these numbers. No
// recipients are loaded here, that is left to the Open methods.
TSenderForm::TSenderForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(kCaption);
    // These are the names under which OpenTagPicker opens its two windows, so they have to be
    // changed in both places.
    DependentWindows = {QStringLiteral("SenderSelectWorkerTagForm"), QStringLiteral("SenderSelectAutoTagForm")};
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(buildClientPage(), QStringLiteral("Клиенты"));
    Pages->addTab(buildWorkerPage(), QStringLiteral("Исполнители"));
    root->addWidget(Pages, 3);

    auto* tools = new QHBoxLayout;
    SelectAllBtn = new QCheckBox(QStringLiteral("Отметить все"), this);
    SelectAllBtn->setObjectName(QStringLiteral("SelectAllBtn"));
    OnlyUnique = new QCheckBox(QStringLiteral("Без повторов"), this);
    OnlyUnique->setObjectName(QStringLiteral("OnlyUnique"));
    OnlyUnique->setToolTip(QStringLiteral("Исключить одинаковые адреса электронной почты"));
    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setPlaceholderText(QStringLiteral("Найти"));
    // eventFilter then sees the focus changes and Ctrl+Backspace of this field.
    Search->installEventFilter(this);
    tools->addWidget(SelectAllBtn);
    tools->addWidget(OnlyUnique);
    tools->addStretch(1);
    tools->addWidget(Search);
    root->addLayout(tools);

    auto* form = new QFormLayout;
    auto* who = new QHBoxLayout;
    RecipientsLabel = new QLabel(QStringLiteral("Получатели: отмеченные в списке"), this);
    FirmLabel = new QLabel(QStringLiteral("Фирма:"), this);
    Firm = new QComboBox(this);
    Firm->setObjectName(QStringLiteral("Firm"));
    who->addWidget(RecipientsLabel);
    who->addWidget(FirmLabel);
    who->addWidget(Firm, 1);
    // Takes the place of RecipientsLabel only while a debt template is chosen; showDebtMode does
    // the swap. SendBtnClick takes the visible Firm as the sign to use the firm chosen there.
    FirmLabel->hide();
    Firm->hide();
    form->addRow(who);
    auto* templ = new QHBoxLayout;
    TemplateList = new QComboBox(this);
    TemplateList->setObjectName(QStringLiteral("TemplateList"));
    TemplatesLink = new ui::TLinkLabel(QStringLiteral("Шаблоны"), this);
    TemplatesLink->setObjectName(QStringLiteral("TemplatesLink"));
    templ->addWidget(TemplateList, 1);
    templ->addWidget(TemplatesLink);
    form->addRow(QStringLiteral("Шаблон письма:"), templ);
    CurSubject = new QLineEdit(this);
    CurSubject->setObjectName(QStringLiteral("CurSubject"));
    ui::LimitToColumn(CurSubject, QStringLiteral("Отправленные"), QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Тема:"), CurSubject);
    root->addLayout(form);
    CurMessage = new QPlainTextEdit(this);
    CurMessage->setObjectName(QStringLiteral("CurMessage"));
    ui::RefuseIllFormedText(CurMessage);
    root->addWidget(CurMessage, 2);
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Файлы:"), this), 0, 0, Qt::AlignTop);
    // The label is also where the blank's name is kept: blankPath and refreshFiles read it from
    // its text.
    BlankFile = new QLabel(this);
    BlankFile->setObjectName(QStringLiteral("BlankFile"));
    BlankFile->hide();
    files->addWidget(BlankFile, 0, 1);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setFlow(QListView::LeftToRight);
    FileList->setWrapping(true);
    FileList->setMaximumHeight(fontMetrics().height() * 3);
    FileList->setToolTip(QStringLiteral("Щелчок открывает файл, правая кнопка убирает его из письма"));
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    files->addWidget(FileList, 1, 1);
    AddFileLink = new ui::TLinkLabel(QStringLiteral("Добавить"), this);
    AddFileLink->setObjectName(QStringLiteral("AddFileLink"));
    AddFileLink->setToolTip(QStringLiteral("Добавить файл"));
    files->addWidget(AddFileLink, 1, 2, Qt::AlignTop);
    files->setColumnStretch(1, 1);
    root->addLayout(files);

    WarningPanel = new QFrame(this);
    WarningPanel->setObjectName(QStringLiteral("WarningPanel"));
    WarningPanel->setFrameShape(QFrame::StyledPanel);
    auto* warn = new QHBoxLayout(WarningPanel);
    auto* warnText = new QLabel(
        QStringLiteral("<B>Внимание!</B><br><br>Данный инструмент <B>не предназначен</B> для нежелательных рассылок в "
                       "рекламных целях.<br>При отправке писем рекомендуется указывать умеренное количество получателей."
                       "<br><br>Письма, отправленные многим адресатам, почтовые службы могут принять за спам и "
                       "заблокировать ваш почтовый ящик. Администрация программы не несет ответственности за "
                       "последствия рассылки: вы проводите ее под свою ответственность."),
        WarningPanel);
    warnText->setWordWrap(true);
    AcceptBtn = new QPushButton(QStringLiteral("Принимаю"), WarningPanel);
    AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    warn->addWidget(warnText, 1);
    warn->addWidget(AcceptBtn, 0, Qt::AlignBottom);
    // Shown by SendBtnClick when there are many recipients, and hidden again by AcceptBtnClick.
    WarningPanel->hide();
    root->addWidget(WarningPanel);

    auto* buttons = new QHBoxLayout;
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->hide();
    CopyBtn = new QPushButton(QStringLiteral("Скопировать E-mail"), this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    SendBtn = new QPushButton(QStringLiteral("Отправить"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(CopyBtn);
    buttons->addStretch(1);
    buttons->addWidget(Progress, 1);
    buttons->addWidget(SendBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // The firms of the program; the main window's choice first.
    const ReferenceCaches& caches = ctx.caches();
    Firm->addItems(caches.Firms.FirmList);
    // The main window's firm counts if one is chosen there, otherwise the default firm.
    QString firm = caches.Firms.CurrentFirmID != 0 ? caches.Firms.CurrentFirm : caches.Firms.DefaultFirm;
    const int at = Firm->findText(firm);
    // A name that is not in the list falls back to the first firm, and an empty list to -1, no
    // choice.
    Firm->setCurrentIndex(at >= 0 ? at : (Firm->count() > 0 ? 0 : -1));

    // activated comes only from the user. The code that fills these lists therefore has to load
    // the grids itself.
    connect(ClientGroup, &QComboBox::activated, this, ui::Guard([this] {
                LoadCLT();
                Grid->setFocus();
            }));
    for (QComboBox* box : {AutoType, WorkerGroup}) {
        connect(box, &QComboBox::activated, this, ui::Guard([this] {
                    LoadWRK();
                    WGrid->setFocus();
                }));
    }
    for (QCheckBox* box : {EveryWorkerTag, EveryAutoTag})
        connect(box, &QCheckBox::clicked, this, ui::Guard([this] { LoadWRK(); }));
    connect(OnlyUnique, &QCheckBox::clicked, this, ui::Guard([this] {
                // LoadCLT would replace the CRM contacts in the grid with ordinary clients.
                if (CRMMode)
                    return;
                LoadCLT();
                LoadWRK();
            }));
    connect(SelectWorkerTag, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(false); }));
    connect(SelectAutoTag, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(true); }));
    connect(SelectAllBtn, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        // Takes every row of the shown grid, those hidden by the search included. The other tab is
        // left as it is.
        QTableWidget* g = ShownGrid();
        for (int r = 0; r < g->rowCount(); ++r)
            g->item(r, Tick)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }));
    connect(Search, &QLineEdit::textChanged, this, &TSenderForm::ApplySearch);
    connect(TemplateList, &QComboBox::activated, this, ui::Guard([this] { TemplateChange(); }));
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] {
                // The ID has to be set first, because FindDebtors reads Firm_ID.
                Firm_ID = MassMailLists(this->ctx()).FirmID(Firm->currentText());
                FindDebtors();
            }));
    connect(TemplatesLink, &ui::TLinkLabel::clicked, this, [this] {
        if (TChildWindowHost* h = host())
            ui::RunGuarded([h] { TMailTemplateManagerForm::Open(*h); });
    });
    // Templates made, changed or deleted anywhere come into the list.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // During a run the list stays as it is, since events get through while mails are going
        // out. Outside a run only the list is refreshed; the subject and text being edited are not
        // touched.
        if (c.table == u"SMS" && !m_sending)
            ui::RunGuarded([this] { LoadData(true); });
    });
    connect(AddFileLink, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { AddFiles(QFileDialog::getOpenFileNames(this, QStringLiteral("Добавить файл"))); }));
    connect(FileList, &QListWidget::itemClicked, this, ui::Guard([this](QListWidgetItem* item) {
        // The filler line of an empty list carries no path, so a click on it opens nothing.
        const QString path = item->data(Qt::UserRole).toString();
        if (!path.isEmpty())
            this->ctx().opener().open(path);
    }));
    connect(FileList, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& p) {
        // refreshFiles adds the lines in the order of m_files, so a line's row is also its index
        // there.
        if (QListWidgetItem* item = FileList->itemAt(p))
            RemoveFile(FileList->row(item));
    }));
    connect(CopyBtn, &QPushButton::clicked, this, ui::Guard(this, &TSenderForm::CopyBtnClick));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    connect(AcceptBtn, &QPushButton::clicked, this, ui::Guard(this, &TSenderForm::AcceptBtnClick));
    // During a run "Остановить" stops it before the next recipient.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        // The click arrives through processEvents while SendBtnClick is still running. It
        // therefore only sets a flag, which the run asks for through Stopped.
        if (m_sending)
            m_stop = true;
        else
            CloseWindow();
    }));
    for (QTableWidget* g : {Grid, WGrid}) {
        connect(g, &QTableWidget::itemChanged, this, [this, g](QTableWidgetItem* item) {
            // Two cases have to be kept out. While fillGrid works, the row's address cell may not
            // exist yet. And setFont and setForeground below emit itemChanged again, this time for
            // the Address column, which would otherwise go round in circles.
            if (m_loading || item->column() != Tick)
                return;
            // Remembers the last row whose tick changed, on or off, so that eventFilter can scroll
            // back to it after a search.
            m_lastTicked = item->row();
            // A ticked row's address is a link to the mail program.
            QTableWidgetItem* address = g->item(item->row(), Address);
            QFont f = address->font();
            f.setUnderline(item->checkState() == Qt::Checked);
            address->setFont(f);
            address->setForeground(item->checkState() == Qt::Checked ? palette().link() : palette().text());
        });
        connect(g, &QTableWidget::cellClicked, this, ui::Guard([this, g](int row, int column) {
            // Only an address shown as a link acts as one, and that needs the tick.
            if (column != Address || g->item(row, Tick)->checkState() != Qt::Checked)
                return;
            const QString body = QStringLiteral("Здравствуйте!\r\r\r\r\r\rС уважением,\r") + this->ctx().session().UserFullName;
            // The address encoded as one: what it holds adds no recipient.
            this->ctx().opener().open(MailToUrl({g->item(row, Address)->text()}, QStringLiteral("Сообщение"))
                                      + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)));
        }));
    }
    // Dropped files take the same way as picked ones, so AddFiles leaves out repeats here too.
    new ui::TFileDropTarget(this, [this](ui::TFileCatcher& drop) {
        QStringList dropped;
        for (int i = 0; i < drop.GetDroppedCount(); ++i)
            dropped << drop.GetFile(i);
        AddFiles(dropped);
    });
    // Brings up the "(нет)" line, as no file has been added yet.
    refreshFiles();
    ui::SetDesignedSize(this, {760, 720});
}

// ClientGroup is left empty here; LoadData or LoadCRM fills it, depending on how the window is
// opened.
QWidget* TSenderForm::buildClientPage()
{
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    auto* filter = new QHBoxLayout;
    ClientGroup = new QComboBox(page);
    ClientGroup->setObjectName(QStringLiteral("ClientGroup"));
    filter->addWidget(new QLabel(QStringLiteral("Категория:"), page));
    filter->addWidget(ClientGroup, 1);
    col->addLayout(filter);
    Grid = makeGrid(page, "Grid");
    col->addWidget(Grid, 1);
    return page;
}

// Both tag rows have the same make-up, so one lambda builds them.
QWidget* TSenderForm::buildWorkerPage()
{
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    auto* filter = new QGridLayout;
    AutoType = new QComboBox(page);
    AutoType->setObjectName(QStringLiteral("AutoType"));
    WorkerGroup = new QComboBox(page);
    WorkerGroup->setObjectName(QStringLiteral("WorkerGroup"));
    filter->addWidget(new QLabel(QStringLiteral("Тип транспорта:"), page), 0, 0);
    filter->addWidget(AutoType, 0, 1);
    filter->addWidget(new QLabel(QStringLiteral("Категория:"), page), 0, 2);
    filter->addWidget(WorkerGroup, 0, 3, 1, 2);
    // The widgets are passed as references to pointers, so the lambda sets the form's own members.
    // Object names are derived from one word: "AutoTag" also gives SelectAutoTag and EveryAutoTag.
    const auto tagRow = [&](int row, const QString& caption, const char* name, QLineEdit*& field, ui::TLinkLabel*& link,
                            QCheckBox*& every, const QString& hint) {
        field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(name));
        // Read-only because the text is only the names of the tags; their IDs sit in the tooltip,
        // and SetTags has to set both together. A double click reaches OpenTagPicker through the
        // event filter below.
        field->setReadOnly(true);
        field->installEventFilter(this);
        link = new ui::TLinkLabel(QStringLiteral("Выбрать"), page);
        link->setObjectName(QStringLiteral("Select") + QString::fromLatin1(name));
        every = new QCheckBox(QStringLiteral("Все метки"), page);
        every->setObjectName(QStringLiteral("Every") + QString::fromLatin1(name));
        every->setToolTip(hint);
        filter->addWidget(new QLabel(caption, page), row, 0);
        filter->addWidget(field, row, 1, 1, 2);
        filter->addWidget(link, row, 3);
        filter->addWidget(every, row, 4);
    };
    tagRow(1, QStringLiteral("Метки исполнителя:"), "WorkerTag", WorkerTag, SelectWorkerTag, EveryWorkerTag,
           QStringLiteral("Учитывать присутствие всех указанных меток у исполнителя"));
    tagRow(2, QStringLiteral("Метки транспорта:"), "AutoTag", AutoTag, SelectAutoTag, EveryAutoTag,
           QStringLiteral("Учитывать присутствие всех указанных меток у транспорта"));
    filter->setColumnStretch(1, 1);
    filter->setColumnStretch(3, 1);
    col->addLayout(filter);
    WGrid = makeGrid(page, "WGrid");
    col->addWidget(WGrid, 1);
    return page;
}

// Opens the window for all clients and performers. LoadData(false) has to come first, because
// LoadCLT and LoadWRK read the filters it fills.
TSenderForm* TSenderForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TSenderForm>(host, {.name = QStringLiteral("SenderForm"), .single = true, .command = command},
                                        {.load = [](TSenderForm& w) {
                                            for (QPushButton* b : {w.CopyBtn, w.SendBtn, w.CancelBtn})
                                                b->setEnabled(false);
                                            // The buttons come back to life even when one of the
                                            // loads throws.
                                            const auto enable = qScopeGuard([&w] {
                                                for (QPushButton* b : {w.CopyBtn, w.SendBtn, w.CancelBtn})
                                                    b->setEnabled(true);
                                            });
                                            w.LoadData(false);
                                            w.LoadCLT();
                                            w.LoadWRK();
                                        }});
}

TSenderForm* TSenderForm::OpenCrm(TChildWindowHost& host, int contactType)
{
    // An open window is taken over for these contacts, unless it is sending.
    const auto load = [contactType](TSenderForm& w) {
        // Menu commands can still arrive during a run, and a new list must not replace the one
        // being mailed.
        if (w.Sending())
            return;
        // Templates only: the group list is replaced by LoadCRM, and the performers' tab is hidden
        // there.
        w.LoadData(true);
        w.LoadCRM(contactType);
    };
    return OpenChildWindow<TSenderForm>(host, {.name = QStringLiteral("SenderForm"), .single = true},
                                        {.load = load, .reactivated = load});
}

// Shows the given performers only. The steps depend on their order: LeaveCRM restores the tabs and
// the filter, LoadData refills the lists, and LoadWRK then reads both the filters and Cond.
TSenderForm* TSenderForm::OpenWorkers(TChildWindowHost& host, const QList<int>& workers)
{
    // An open window is reused for the new performers, unless it is sending.
    const auto load = [workers](TSenderForm& w) {
        if (w.Sending())
            return;
        // Stays with the window: LoadWRK passes Cond at every load, so a filter changed later
        // still works within these performers.
        w.Cond = workers;
        w.LeaveCRM();
        w.LoadData(false);
        w.Pages->setTabVisible(0, false);
        // Needed in a window taken over, where a debt template may have hidden this tab.
        w.Pages->setTabVisible(1, true);
        w.LoadWRK();
        w.Pages->setCurrentIndex(1);
        w.SendBtn->setFocus();
    };
    return OpenChildWindow<TSenderForm>(host, {.name = QStringLiteral("SenderForm"), .single = true},
                                        {.load = load, .reactivated = load});
}

void TSenderForm::LoadData(bool onlyTemplates)
{
    MassMailLists lists(ctx());
    // The choice is kept by name, because positions shift as templates come and go. A template
    // that is gone is not found, and the -1 is raised to 0, "(Не выбран)".
    const QString chosen = TemplateList->currentText();
    TemplateList->clear();
    TemplateList->addItem(kNoTemplate);
    TemplateList->addItems(lists.TemplateNames());
    // A list reloaded after the templates changed keeps the choice it can.
    TemplateList->setCurrentIndex(qMax(0, TemplateList->findText(chosen)));
    if (onlyTemplates)
        return;
    // Sets each filter back to "(Все)". This gives no activated signal, so the grids keep their
    // old rows until the caller loads them.
    const auto fill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItem(kAll);
        box->addItems(items);
        box->setCurrentIndex(0);
    };
    fill(ClientGroup, lists.Groups());
    fill(WorkerGroup, lists.Categories());
    fill(AutoType, lists.AutoTypes());
}

// Replaces all rows of a grid and leaves them unticked. Both the clients and the performers go
// through here, so the layout of the columns is the same in both.
void TSenderForm::fillGrid(QTableWidget* grid, const QList<MassMailRow>& rows)
{
    // Silences the itemChanged handler, which expects complete rows. The scope guard clears the
    // flag on an exception too; otherwise ticks would no longer be followed.
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    // Going through zero drops the old rows completely, and with them their ticks and whether the
    // search had hidden them.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        grid->setItem(r, Tick, tick);
        auto* who = new QTableWidgetItem(rows[r].Html());
        // The cell shows markup, so the plain text is kept beside it for the search. Typing "b"
        // then does not match a tag.
        who->setData(Qt::UserRole, rows[r].Text());
        grid->setItem(r, Recipient, who);
        grid->setItem(r, Address, new QTableWidgetItem(rows[r].EMail));
        grid->setItem(r, OwnerId, new QTableWidgetItem(QString::number(rows[r].ID)));
    }
    grid->resizeColumnToContents(Address);
    // A long address may take at most half the grid, so that the recipient stays readable: in a
    // view 700 wide, a column of 500 is cut to 350.
    grid->setColumnWidth(Address, qMin(grid->columnWidth(Address), grid->viewport()->width() / 2));
    // New rows start out visible, so the text still in the search field has to be applied again.
    ApplySearch(Search->text());
}

void TSenderForm::LoadCLT()
{
    setWindowTitle(kCaption + QStringLiteral(" — Загрузка клиентов"));
    // Puts the plain caption back when the method ends, also when the query throws.
    const auto title = qScopeGuard([this] { setWindowTitle(kCaption); });
    // Index 0 is "(Все)" and -1 an empty list; both mean no limit by group.
    const QString group = ClientGroup->currentIndex() > 0 ? ClientGroup->currentText() : QString();
    m_clients = MassMailLists(ctx()).Clients(group, OnlyUnique->isChecked());
    fillGrid(Grid, m_clients);
}

// Gathers the whole filter from the widgets at each call, so a handler only has to change its
// widget and call this.
void TSenderForm::LoadWRK()
{
    setWindowTitle(kCaption + QStringLiteral(" — Загрузка исполнителей"));
    const auto title = qScopeGuard([this] { setWindowTitle(kCaption); });
    WorkerListFilter f;
    f.Only = Cond;
    f.Category = WorkerGroup->currentIndex() > 0 ? WorkerGroup->currentText() : QString();
    f.AutoType = AutoType->currentIndex() > 0 ? AutoType->currentText() : QString();
    // The tooltip holds the IDs that SetTags stored, while the field itself has only the names.
    f.WorkerTags = idList(WorkerTag->toolTip());
    f.EveryWorkerTag = EveryWorkerTag->isChecked();
    f.AutoTags = idList(AutoTag->toolTip());
    f.EveryAutoTag = EveryAutoTag->isChecked();
    m_workers = MassMailLists(ctx()).Workers(f, OnlyUnique->isChecked());
    fillGrid(WGrid, m_workers);
}

// Turns the clients' page into one for contacts. CRMMode changes what other methods do: debt
// templates tick nobody, and SendBtnClick sends no client IDs.
void TSenderForm::LoadCRM(int contactType)
{
    CRMMode = true;
    Pages->setTabVisible(0, true);  // hidden in a window taken over from a list of performers
    Pages->setTabVisible(1, false);
    Pages->setTabText(0, QStringLiteral("CRM контакты"));
    Pages->setCurrentIndex(0);
    // The filter box serves only as a caption here: it gets a single line and is disabled.
    // LeaveCRM enables it again but does not refill it.
    ClientGroup->clear();
    ClientGroup->addItem(contactType == 1 ? QStringLiteral("Потенциальные клиенты") : QStringLiteral("Прочие контакты"));
    ClientGroup->setEnabled(false);
    // Crm takes no such option, so the box would have no effect.
    OnlyUnique->hide();
    setWindowTitle(kCaption + QStringLiteral(" — Загрузка контактов"));
    const auto title = qScopeGuard([this] { setWindowTitle(kCaption); });
    m_clients = MassMailLists(ctx()).Crm(contactType);
    fillGrid(Grid, m_clients);
}

// Undoes the page changes of LoadCRM. ClientGroup still holds the contacts' caption afterwards, so
// LoadData(false) has to follow before the clients' filter is used.
void TSenderForm::LeaveCRM()
{
    if (!CRMMode)
        return;
    CRMMode = false;
    Pages->setTabText(0, QStringLiteral("Клиенты"));
    Pages->setTabVisible(1, true);
    ClientGroup->setEnabled(true);
    OnlyUnique->show();
}

// Sets every tick in the clients' grid anew, so ticks made by hand are lost. A client with several
// addresses has several rows, and only the first is ticked: with rows of IDs 5, 5, 8 and debtor 5,
// the first row alone gets the tick, and the debtor one mail.
void TSenderForm::FindDebtors()
{
    const QSet<int> debtors = MassMailLists(ctx()).Debtors(Firm_ID);
    QSet<int> ticked;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const int id = Grid->item(r, OwnerId)->text().toInt();
        const bool tick = debtors.contains(id) && !ticked.contains(id);
        if (tick)
            ticked.insert(id);
        Grid->item(r, Tick)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

// Debtors are clients, so the performers' tab is hidden meanwhile. For CRM contacts that tab is
// hidden anyway and must not be brought back here.
void TSenderForm::showDebtMode(bool debt)
{
    RecipientsLabel->setVisible(!debt);
    FirmLabel->setVisible(debt);
    Firm->setVisible(debt);
    if (!CRMMode)
        Pages->setTabVisible(1, !debt);
    if (debt)
        Pages->setCurrentIndex(0);
}

void TSenderForm::TemplateChange()
{
    // Without a template the text, the blank and the debt mode go, but the ticks in the grid stay
    // as they are.
    if (TemplateList->currentIndex() <= 0) {
        CurSubject->clear();
        CurMessage->clear();
        BlankFile->clear();
        showDebtMode(false);
        refreshFiles();
        return;
    }
    // A template may have been deleted since the list was filled. Then the subject and text
    // already in the form are left untouched.
    const auto t = MailTemplateStore(ctx()).LoadByName(TemplateList->currentText());
    if (!t)
        return;
    CurSubject->setText(t->Subject);
    CurMessage->setPlainText(t->Body);
    BlankFile->setText(t->Blank.isEmpty() ? QString() : t->Blank + QStringLiteral(".doc"));
    // CRM contacts are no clients, so their IDs must not be matched with those of debtors.
    if (!CRMMode) {
        showDebtMode(t->IsDebt());
        if (t->IsDebt()) {
            Firm_ID = MassMailLists(ctx()).FirmID(Firm->currentText());
            FindDebtors();
        }
    }
    // Has to come after the blank's name is set, as that text decides whether the label is shown.
    refreshFiles();
}

// Searching, copying, sending and "Отметить все" all ask here, so they agree on the grid they work
// on.
QTableWidget* TSenderForm::ShownGrid() const
{
    return Pages->currentIndex() == 1 ? WGrid : Grid;
}

// Only hides rows. A ticked row that is hidden keeps its tick, and is copied and mailed like the
// others. An empty text shows all rows again.
void TSenderForm::ApplySearch(const QString& text)
{
    QTableWidget* g = ShownGrid();
    for (int r = 0; r < g->rowCount(); ++r) {
        const QString who = g->item(r, Recipient)->data(Qt::UserRole).toString();
        g->setRowHidden(r, !text.isEmpty() && !who.contains(text, Qt::CaseInsensitive));
    }
}

// Puts one address on each line. Nothing is filtered here: an address ticked in two rows is copied
// twice.
void TSenderForm::CopyBtnClick()
{
    QTableWidget* g = ShownGrid();
    QStringList addresses;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->item(r, Tick)->checkState() == Qt::Checked)
            addresses << g->item(r, Address)->text();
    }
    if (addresses.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Нет отмеченных E-Mail."));
        return;
    }
    QApplication::clipboard()->setText(addresses.join(u'\n'));
    ctx().messages().ShowInformation(QStringLiteral("Уведомление"),
                                     QStringLiteral("Отмеченные E-Mail <b>успешно скопированы</b> в буфер обмена."));
}

void TSenderForm::AcceptBtnClick()
{
    // Nothing sets this back, so the warning is accepted once for the life of the window. The
    // sending is not started from here; the user has to press the button again.
    m_warned = true;
    WarningPanel->hide();
    CopyBtn->show();
    SendBtn->show();
}

// Gives an empty path when there is no blank, when PlainBlankName turns the name down, or when no
// such file exists. A folder of that name does not count as a file.
QString TSenderForm::blankPath() const
{
    const QString label = BlankFile->text();
    if (label.isEmpty() || !PlainBlankName(label))
        return {};
    const QString path = office::BlankLocator(ctx().env().ProgramDir + QStringLiteral("Бланки")).existing(label);
    return QFileInfo(path).isFile() ? path : QString();
}

// Checks everything first and sends last. Each refusal returns before m_sending is set, so the
// form stays ready for a correction. The recipients, text and files are copied into m, and the run
// works from that copy.
void TSenderForm::SendBtnClick()
{
    if (m_sending)
        return;
    ctx().CheckConnection();
    UserMessages& say = ctx().messages();
    if (CurSubject->text().trimmed().isEmpty()) {
        say.ShowInformation(kMassSendError, QStringLiteral("Не указана <b>тема письма</b>."));
        return;
    }
    if (CurMessage->toPlainText().trimmed().isEmpty()) {
        say.ShowInformation(kMassSendError, QStringLiteral("Не заполнен <b>текст письма</b>."));
        return;
    }
    MassMailing m;
    const bool workers = ShownGrid() == WGrid;
    QTableWidget* g = ShownGrid();
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->item(r, Tick)->checkState() != Qt::Checked)
            continue;
        m.Addresses << g->item(r, Address)->text();
        // A CRM contact is no client: the client's placeholders stay empty.
        m.IDs << (CRMMode ? 0 : g->item(r, OwnerId)->text().toInt());
    }
    if (m.Addresses.isEmpty()) {
        say.ShowInformation(kMassSendError, QStringLiteral("Не отмечен ни один получатель."));
        return;
    }
    // Five recipients go through, the sixth brings up the warning. Both buttons are hidden, which
    // leaves "Принимаю" as the way on.
    if (m.Addresses.size() >= 6 && !m_warned) {
        WarningPanel->show();
        CopyBtn->hide();
        SendBtn->hide();
        return;
    }
    // The firm has to be settled before the mail settings are loaded, since those depend on it.
    // With a debt template it is the firm whose debtors were ticked.
    if (Firm->isVisible()) {
        m.Firm_ID = Firm_ID;
    } else {
        const ReferenceCaches& caches = ctx().caches();
        MassMailLists lists(ctx());
        m.Firm_ID = lists.FirmID(caches.Firms.CurrentFirmID != 0 ? caches.Firms.CurrentFirm : caches.Firms.DefaultFirm);
        // 0 means the name was not found; the first firm then stands in, if there is one.
        if (m.Firm_ID == 0 && !caches.Firms.firms.isEmpty())
            m.Firm_ID = caches.Firms.firms.first().id;
    }
    MailSettings settings = LoadMailSettings(ctx(), ctx().session().UserID, m.Firm_ID, MailPassword::AskWhenMissing);
    settings.CaFile = CaFile;
    // Incomplete settings end it here, before any question about files and before the window
    // changes to sending.
    if (!settings.Complete()) {
        say.ShowInformation(kMassSendError, QStringLiteral("Отсутствуют <b>настройки почты</b>. Отправка невозможна."));
        return;
    }
    // Plain SMTP only by hand: asked for this firm's server and this run.
    if (settings.Plain()) {
        if (!say.AskQuestion(QStringLiteral("Подтверждение"), PlainMailQuestion(settings)))
            return;
        m.PlainConfirmed = true;
    }
    // Only a letter made from a template gets a mode: 1 for clients, 2 for performers. Otherwise
    // mode and blank keep their initial values.
    if (TemplateList->currentIndex() > 0) {
        m.SendMode = workers ? 2 : 1;
        m.BlankFile = blankPath();
    }
    m.Subject = CurSubject->text();
    m.Body = CurMessage->toPlainText().trimmed();
    QStringList missing;
    // Files are checked now and not when added, as they may have been moved or deleted since. The
    // missing ones are named to the user, and a "no" ends it with nothing sent.
    for (const QString& f : m_files) {
        if (QFileInfo(f).isFile())
            m.Files << f;
        else
            missing << QFileInfo(f).fileName();
    }
    if (!missing.isEmpty()
        && !say.AskQuestion(QStringLiteral("Подтверждение"),
                            QStringLiteral("Не найдены файлы <b>") + missing.join(QStringLiteral(", ")).toHtmlEscaped()
                                + QStringLiteral("</b>.<br><br>Отправить письма без них?")))
        return;

    m_sending = true;
    // Cleared at each start; a stop left over from the previous run would end this one at once.
    m_stop = false;
    Progress->setRange(0, int(m.Addresses.size()));
    Progress->setValue(0);
    Progress->show();
    SendBtn->hide();
    CancelBtn->setText(QStringLiteral("Остановить"));
    Pages->setEnabled(false);
    // Takes back every change made just above, on a normal end, a stop or an exception. Without it
    // the window could no longer be closed, because FormCloseQuery looks at m_sending.
    const auto idle = qScopeGuard([this] {
        m_sending = false;
        Progress->hide();
        SendBtn->show();
        CancelBtn->setText(QStringLiteral("Отмена"));
        Pages->setEnabled(true);
    });
    MassMailRun run(ctx());
    run.Progress = [this](int done, int) {
        Progress->setValue(done);
        // Send occupies the GUI thread, so this is what repaints the bar and lets the click on
        // "Остановить" in.
        QCoreApplication::processEvents();
    };
    run.Stopped = [this] { return m_stop; };
    m_lastRun = run.Send(m, settings);
    // Comes before the guard has run, so the form still counts as sending until this call returns.
    say.ShowInformation(QStringLiteral("Рассылка завершена"), MassMailSummary(m_lastRun));
}

// Skips a path that is already in the list, compared exactly as written. A cancelled file dialog
// gives an empty list and changes nothing.
void TSenderForm::AddFiles(const QStringList& files)
{
    for (const QString& f : files) {
        if (!f.isEmpty() && !m_files.contains(f))
            m_files << f;
    }
    refreshFiles();
}

void TSenderForm::RemoveFile(int row)
{
    // An empty list still shows one filler line at row 0; with no files, 0 >= 0 holds and the
    // click is ignored.
    if (row < 0 || row >= m_files.size())
        return;
    const QString name = QFileInfo(m_files[row]).fileName();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите удалить файл <b>") + name.toHtmlEscaped()
                                          + QStringLiteral("</b>?")))
        return;
    // Takes the file out of the letter only; nothing on the disk is deleted.
    m_files.removeAt(row);
    refreshFiles();
}

// m_files is the real list and the widget is rebuilt from it, so every change of m_files has to be
// followed by this call.
void TSenderForm::refreshFiles()
{
    FileList->clear();
    BlankFile->setVisible(!BlankFile->text().isEmpty());
    if (m_files.isEmpty()) {
        // "(нет)" would be untrue beside a blank that is shown, so in that case the filler line is
        // empty.
        FileList->addItem(BlankFile->text().isEmpty() ? QStringLiteral("(нет)") : QString());
        return;
    }
    for (const QString& f : m_files) {
        // The item adds itself to FileList through its parent. Its text is a bare name with a
        // semicolon for the eye, so the full path is kept in UserRole for opening.
        auto* item = new QListWidgetItem(QFileInfo(f).fileName() + u';', FileList);
        item->setData(Qt::UserRole, f);
        item->setToolTip(f);
    }
}

// The IDs have to be in the tooltip before LoadWRK runs, as it takes them from there.
void TSenderForm::SetTags(QLineEdit* field, const QString& names, const QString& ids)
{
    field->setText(names);
    field->setToolTip(ids);
    LoadWRK();
}

void TSenderForm::OpenTagPicker(bool vehicles)
{
    TChildWindowHost* h = host();
    // The picker opens as a window of the host, so without a host there is nowhere to show it.
    if (!h)
        return;
    ui::TLinkLabel* link = vehicles ? SelectAutoTag : SelectWorkerTag;
    QLineEdit* field = vehicles ? AutoTag : WorkerTag;
    link->setEnabled(false);
    // Active again however the opening ends, an exception included.
    const auto enable = qScopeGuard([link] { link->setEnabled(true); });
    // The callback may come after this form is gone, so it checks the pointer. The field is a
    // child of the form and lives as long as it does, so one check covers both.
    QPointer<TSenderForm> self(this);
    ui::RunGuarded([&] {
        TSelectTagForm::Open(*h,
                             vehicles ? QStringLiteral("SenderSelectAutoTagForm") : QStringLiteral("SenderSelectWorkerTagForm"),
                             vehicles ? QStringLiteral("Выбор меток транспорта") : QStringLiteral("Выбор меток исполнителя"),
                             vehicles ? 12 : 11, field->text(), [self, field](const QString& names, const QString& ids) {
                                 if (self)
                                     ui::RunGuarded([&] { self->SetTags(field, names, ids); });
                             });
    });
}

// A form closed during a run would be gone while SendBtnClick still uses its members.
bool TSenderForm::FormCloseQuery()
{
    return !m_sending;
}

bool TSenderForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Search) {
        if (e->type() == QEvent::FocusIn) {
            // Entering the field starts a new search. Clearing also emits textChanged, so all rows
            // are visible again.
            Search->clear();
        } else if (e->type() == QEvent::FocusOut) {
            // In the half second the click that took the focus still meets the filtered list, and
            // the row does not move away under the mouse. If the user is back in the field by
            // then, the new search is left alone. With the form as context, the timer does nothing
            // once the form is destroyed.
            QTimer::singleShot(500, this, ui::Guard([this] {
                if (Search->hasFocus())
                    return;
                Search->clear();
                QTableWidget* g = ShownGrid();
                // The row number may be from the other tab or from before a reload, so it is
                // checked against the grid shown now.
                if (m_lastTicked >= 0 && m_lastTicked < g->rowCount())
                    g->scrollToItem(g->item(m_lastTicked, Recipient), QAbstractItemView::PositionAtCenter);
            }));
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Clears the whole field. Returning true keeps the key from the line edit, which would
            // delete only a word.
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                Search->clear();
                return true;
            }
        }
    } else if ((watched == WorkerTag || watched == AutoTag) && e->type() == QEvent::MouseButtonDblClick) {
        // The comparison picks the kind: true for vehicle tags, false for those of the performer.
        OpenTagPicker(watched == AutoTag);
        return true;
    }
    return TChildForm::eventFilter(watched, e);
}

void TSenderForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("rassylka_pisem.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
