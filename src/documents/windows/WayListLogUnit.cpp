/*
 * Lists the way lists that match the firm, period, performer and form filters, and opens, deletes
 * or exports them. LoadLog turns the filter widgets into a WayListLogFilter, keeps the result in
 * m_rows and shows it in the table; a selection is led back to m_rows by index, so table and rows
 * must be renewed together. It runs when the window opens, after a deletion, on a change notice
 * for the table and after a performer search. While m_filling is set, changes in the filters come
 * from the code and not from the user.
 */
#include "documents/windows/WayListLogUnit.h"

#include "documents/PDUnit.h"
#include "documents/WayList.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order must match both the captions given to makeTable and the cells built in LoadLog, seven
// of each. A column added in one place has to be added in all three.
enum Column { LogColId, LogColDate, LogColNumber, LogColForm, LogColDriver, LogColVehicle, LogColSpare };

}  // namespace

TWayListLogForm::TWayListLogForm(AppContext& ctx) : TPeriodLogForm(ctx, QStringLiteral("zhurnal_putevykh_listov.html")), m_log(ctx)
{
    setWindowTitle(QStringLiteral("Журнал путевых листов"));
    auto* root = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    root->addLayout(filters);

    filters->addWidget(new QLabel(QStringLiteral("Фирма:"), this), 0, 0);
    filters->addWidget(makeFirmBox(), 0, 1);
    auto* periodRow = new QHBoxLayout;
    makePeriodRow(periodRow);
    filters->addLayout(periodRow, 0, 2);

    filters->addWidget(new QLabel(QStringLiteral("Исполнитель:"), this), 1, 0);
    auto* workerRow = new QHBoxLayout;
    WorkerName = new QComboBox(this);
    WorkerName->setObjectName(QStringLiteral("WorkerName"));
    WorkerName->setMinimumContentsLength(24);
    WorkerName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    WorkerSearch = new QLineEdit(this);
    WorkerSearch->setObjectName(QStringLiteral("WorkerSearch"));
    ui::LimitToFormat(WorkerSearch, 60);
    WorkerSearch->setPlaceholderText(QStringLiteral(" Найти"));
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->hide();
    ui::FollowSearchFocus(WorkerSearch, NextSearch);
    workerRow->addWidget(WorkerName, 1);
    workerRow->addWidget(WorkerSearch);
    workerRow->addWidget(NextSearch);
    filters->addLayout(workerRow, 1, 1);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Фильтр:"), this));
    DocType = new QComboBox(this);
    DocType->setObjectName(QStringLiteral("DocType"));
    DocType->addItem(QStringLiteral("(Все)"));
    // The position in the box is the form code: item 0 stands for all forms and items 1 to 8 for
    // codes 1 to 8. LoadLog passes the index on as it is, so the items must not be sorted or have
    // others put between them.
    for (int code = 1; code <= 8; ++code)
        DocType->addItem(WayListLog::FormCaption(code));
    kindRow->addWidget(DocType);
    kindRow->addStretch(1);
    DocMenuBtn = new ui::TLinkLabel(QStringLiteral("Документ"), this);
    DocMenuBtn->setObjectName(QStringLiteral("DocMenuBtn"));
    ReportSubMenu = new ui::TLinkLabel(QStringLiteral("Отчеты"), this);
    ReportSubMenu->setObjectName(QStringLiteral("ReportSubMenu"));
    kindRow->addWidget(DocMenuBtn);
    kindRow->addWidget(ReportSubMenu);
    filters->addLayout(kindRow, 1, 2);
    filters->setColumnStretch(2, 1);

    makeTable({QString(), QStringLiteral("Дата"), QStringLiteral("№ документа"), QStringLiteral("Форма"), QStringLiteral("Водитель"),
               QStringLiteral("Транспорт"), QString()},
              LogColVehicle);
    Actions->setColumnHidden(LogColSpare, true);
    root->addWidget(Actions, 1);

    auto* buttons = new QHBoxLayout;
    OpenBtn = new QPushButton(QStringLiteral("Открыть"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(OpenBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    PDListPopupMenu = new QMenu(this);
    WayListDeleteBtn = PDListPopupMenu->addAction(QStringLiteral("Удалить"));
    WayListDeleteBtn->setObjectName(QStringLiteral("WayListDeleteBtn"));
    DocReportMenu = new QMenu(this);
    WayListExportReportBtn = DocReportMenu->addAction(QStringLiteral("Экспорт журнал в Excel"));
    WayListExportReportBtn->setObjectName(QStringLiteral("WayListExportReportBtn"));

    // Puts off the load after a performer is found by typing. A further hit within the second
    // starts the wait anew, so quick typing leads to one query instead of one per letter.
    m_goLoad = new QTimer(this);
    m_goLoad->setSingleShot(true);
    m_goLoad->setInterval(1000);

    // The starting filters: the working firm, every performer, the last week.
    WorkerName->addItem(QStringLiteral("(Все)"), 0);
    // Stands before the connections below, so setting the first values does not set off their
    // handlers. The first load is made by Open.
    startFilters();
    // The menu behind this link holds nothing but the deletion, so the link goes with the right to
    // delete.
    DocMenuBtn->setVisible(ctx.rights().ACCESS_DOC_WAYLIST_DEL);

    auto reload = [this] { reloadOnFilter(); };
    connect(Firm, &QComboBox::currentIndexChanged, this, reload);
    connect(WorkerName, &QComboBox::currentIndexChanged, this, reload);
    connect(DocType, &QComboBox::currentIndexChanged, this, reload);
    // Qt emits activated for a user's choice alone, so a selection set by the code reloads or not
    // through the handlers above but does not move the focus.
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] { focusOpen(); }));
    connect(DocType, &QComboBox::activated, this, ui::Guard([this] { focusOpen(); }));
    // Leaves the focus in the search field if it is there, so that typing can go on.
    connect(WorkerName, &QComboBox::activated, this, ui::Guard([this] {
        if (!WorkerSearch->hasFocus())
            focusOpen();
    }));
    // Unlike the boxes, a date edit has one signal for changes by the user and by the code. The
    // m_filling test therefore has to guard the move of the focus as well as the reload.
    for (QDateEdit* e : {DateFrom, DateTo})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (m_filling)
                return;
            reloadOnFilter();
            focusOpen();
        });
    connectPeriodLinks();
    connect(DocMenuBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PDListPopupMenu->popup(QCursor::pos()); }));
    connect(ReportSubMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] { DocReportMenu->popup(QCursor::pos()); }));
    // For a scroll area the point comes in viewport coordinates, hence the mapping through the
    // viewport. The form's ctx() is called through this because the constructor's parameter of the
    // same name hides it.
    connect(Actions, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        if (!m_rows.isEmpty() && this->ctx().rights().ACCESS_DOC_WAYLIST_DEL)
            PDListPopupMenu->popup(Actions->viewport()->mapToGlobal(at));
    }));
    connect(WayListDeleteBtn, &QAction::triggered, this, ui::Guard([this] { PDDelete(); }));
    connect(WayListExportReportBtn, &QAction::triggered, this, ui::Guard([this] { DocExport(); }));
    connect(WorkerSearch, &QLineEdit::textEdited, this, ui::Guard([this] { searchWorker(false); }));
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { searchWorker(true); }));
    // Loads if the text is still as long as at the last hit. After a hit on three letters, a
    // fourth that matches nothing does not restart the timer; it fires with 4 against 3 and the
    // load is left out.
    connect(m_goLoad, &QTimer::timeout, this, [this] {
        if (WorkerSearch->text().size() == m_searchLength)
            ui::RunGuarded([this] { LoadLog(); });
    });
    connect(OpenBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(); }));
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Keeps the list in step with changes to way lists announced elsewhere in the program. With
    // the form as context, the connection ends when the form is destroyed.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == QStringLiteral("Путевые"))
            ui::RunGuarded([this] { LoadLog(); });
    });
    resize(760, 420);
}

// Waits for the event loop, so the widget that was just used finishes its own handling before it
// loses the focus. The timer is tied to the form and does not fire once that is gone.
void TWayListLogForm::focusOpen()
{
    QTimer::singleShot(1, this, ui::Guard([this] { OpenBtn->setFocus(); }));
}

// Refills the performer box under m_filling, because clearing it and adding the first item change
// the current index. The IDs are kept as item data, with 0 for all performers, and the selection
// goes back to that item.
void TWayListLogForm::LoadData()
{
    m_filling = true;
    WorkerName->setEnabled(false);
    WorkerName->clear();
    WorkerName->addItem(QStringLiteral("(Все)"), 0);
    for (const auto& [id, name] : m_log.Performers())
        WorkerName->addItem(name, id);
    WorkerName->setCurrentIndex(0);
    WorkerName->setEnabled(true);
    m_filling = false;
}

void TWayListLogForm::LoadLog()
{
    ctx().CheckConnection();
    WayListLogFilter f;
    f.firmId = Firm->currentData().toInt();
    f.from = DateFrom->date();
    f.to = DateTo->date();
    f.performerId = WorkerName->currentData().toInt();
    // A box with no current item gives -1, which is raised to 0 and so means all forms.
    f.form = std::max(0, DocType->currentIndex());
    // Row n of the table is m_rows[n] from here on; SelectedRows relies on the cells being built
    // in this same order.
    m_rows = m_log.Load(f);
    QList<QStringList> cells;
    // The vehicle cell stays empty if both brand and plate are missing. Brand "X" with plate "12"
    // gives "X [12]", and a plate alone still gets its brackets.
    for (const WayListLogRow& d : m_rows)
        cells << QStringList{QString::number(d.id),
                             d.date.toString(QStringLiteral("dd.MM.yyyy")),
                             d.number,
                             WayListLog::FormCaption(d.form),
                             d.driver,
                             d.brand.isEmpty() && d.plate.isEmpty() ? QString() : d.brand + QStringLiteral(" [") + d.plate + u']',
                             QString()};
    showCells(cells, {LogColNumber}, {LogColDate, LogColNumber, LogColForm});
}

QPair<QDate, QDate> TWayListLogForm::allDates()
{
    // The bounds depend on the performer and the firm chosen; the form filter has no part in them.
    return m_log.AllDates(WorkerName->currentData().toInt(), Firm->currentData().toInt());
}

QList<WayListLogRow> TWayListLogForm::SelectedRows() const
{
    // Hands out copies, so a caller's list stays valid when LoadLog replaces m_rows.
    QList<WayListLogRow> out;
    for (const int r : selectedIndexes())
        out << m_rows[r];
    return out;
}

void TWayListLogForm::PDDelete()
{
    const QList<WayListLogRow> chosen = SelectedRows();
    // The right is tested here as well as at the menu, since the action exists whether or not the
    // user may delete.
    if (chosen.isEmpty() || !ctx().rights().ACCESS_DOC_WAYLIST_DEL)
        return;
    ctx().CheckConnection();
    const QString text = chosen.size() == 1 ? QStringLiteral("Вы действительно хотите <b>удалить путевой лист?</b>")
                                            : QStringLiteral("Вы действительно хотите <b>удалить выделенные путевые листы?</b>");
    // The rows were copied before the question. If a change notice reloads the list while it is
    // open, the answer still applies to the way lists that were selected, not to whatever stands
    // in their places.
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"), text))
        return;
    m_log.Delete(chosen);
    LoadLog();
}

QString TWayListLogForm::DocExport()
{
    // The export takes all the rows loaded under the current filters, whatever is selected. An
    // empty log gives an empty file name, with no document and no entry in the program's log.
    if (m_rows.isEmpty())
        return {};
    ctx().CheckConnection();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QString file;
    try {
        // The override cursor holds for the whole application, so it is taken off on failure too
        // before the error goes on to the caller. The log entry below is then skipped.
        file = ShowDocument(ctx(), WayListLog::Register(m_rows), QStringLiteral("Журнал учета путевых листов"));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    ctx().SaveToLog(QStringLiteral("Экспорт журнала учета путевых листов"));
    return file;
}

QStringList TWayListLogForm::OpenBtnClick()
{
    QStringList files;
    const QList<WayListLogRow> chosen = SelectedRows();
    ui::RunGuarded([&] {
        for (const WayListLogRow& r : chosen) {
            ctx().CheckConnection();
            const std::optional<StoredWayList> s = m_log.Stored(r.id);
            // A way list removed since the log was loaded has no stored data; it is passed over
            // and the others are still opened.
            if (!s)
                continue;
            waylist::Input in;
            in.form = s->form;
            in.number = s->number;
            in.docDate = s->docDate;
            in.firmId = s->firmId;
            in.workerId = s->performerId;
            in.autoId = s->vehicleId;
            in.driverId = s->driverId;
            in.beginDate = s->beginDate;
            in.endDate = s->endDate;
            in.addCond = s->addCond;  // read back by the builder, never run
            try {
                files << waylist::Build(ctx(), in, false).file;
            } catch (const DocumentError& e) {
                ctx().messages().ShowInformation(e.title(), e.html());
                // Leaves the lambda and with it the whole run, not just this way list. If the
                // second of three fails, the message is shown, the third is not tried and the
                // first one's file is returned.
                return;
            }
        }
    });
    return files;
}

// Looks for the text anywhere in a performer's name, ignoring case. Typing searches from the top,
// and the link goes on from the item after the current one without wrapping round, so on the last
// item it finds nothing. Without a match the selection stays as it was.
void TWayListLogForm::searchWorker(bool next)
{
    const QString text = WorkerSearch->text().toLower();
    if (text.isEmpty())
        return;
    const int from = next ? WorkerName->currentIndex() + 1 : 0;
    for (int i = from; i < WorkerName->count(); ++i) {
        if (!WorkerName->itemText(i).toLower().contains(text))
            continue;
        // Marks the new index as set by the code, because the load is arranged below: at once for
        // the link, after a pause for typing.
        m_filling = true;
        WorkerName->setCurrentIndex(i);
        m_filling = false;
        if (next) {
            ui::RunGuarded([this] { LoadLog(); });
        } else {
            // Remembered for the timer's handler, which compares it with the length of the text
            // when the pause is over.
            m_searchLength = int(WorkerSearch->text().size());
            m_goLoad->start();  // typing on puts the load off
        }
        return;
    }
}

TWayListLogForm* TWayListLogForm::Open(TChildWindowHost& host, QAction* command)
{
    if (!HostContext(host).rights().ACCESS_DOC_WAYLIST)
        return nullptr;
    return OpenChildWindow<TWayListLogForm>(host, {.name = QStringLiteral("WayListLogForm"), .command = command},
                                            {.prepare = [](TWayListLogForm& w) {
                                                 // The performers come first: LoadLog takes the
                                                 // performer's ID from the box that LoadData fills
                                                 // and resets.
                                                 w.LoadData();
                                                 w.LoadLog();
                                             },
                                             .load = [](TWayListLogForm& w) { w.Actions->setFocus(); }});
}

}  // namespace kv
