/*
 * Shows the sent SMS in a table and brings their delivery states up to date from the gateway.
 * LoadLog fills the table for the two dates or for all time; each row keeps its gateway message id
 * in a hidden column. The refresh buttons and PrepareLog go through refreshState, which asks the
 * gateway, stores the answer and changes the row in place without a reload. Changing a date
 * reloads at once, except while setPeriod sets both.
 */
#include "messaging/windows/SmsLogUnit.h"

#include "messaging/SmsGateway.h"
#include "messaging/SmsLog.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

QString G(const char* utf8) { return QString::fromUtf8(utf8); }

// The header labels in the constructor follow this order. ColumnCount comes last and so equals the
// number of columns, 7; a new column goes before it and needs its label.
enum Column { ColId = 0, ColDate, ColPhone, ColText, ColResult, ColState, ColMesId, ColumnCount };

}  // namespace

TSMSLogForm::TSMSLogForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(G("Журнал отправленных SMS"));
    auto* col = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Both dates start at today by the application's clock, so the first load shows today's
        // messages. The signals are not connected yet, so nothing is loaded here.
        e->setDate(this->ctx().clock().today());
        return e;
    };
    DateFrom = dateEdit("DateFrom");
    DateTo = dateEdit("DateTo");
    period->addWidget(new QLabel(G("c"), this));
    period->addWidget(DateFrom);
    period->addWidget(new QLabel(G("по"), this));
    period->addWidget(DateTo);
    auto link = [this, period](const char* name, const char* caption) {
        auto* l = new ui::TLinkLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromUtf8(name));
        period->addWidget(l);
        return l;
    };
    auto* today = link("TodayBtn", "Сегодня");
    auto* yesterday = link("YesterdayBtn", "Вчера");
    auto* all = link("AllBtn", "Все");
    TodayBtn = today;
    YesterdayBtn = yesterday;
    AllBtn = all;
    period->addStretch(1);
    col->addLayout(period);

    col->addWidget(new QLabel(G("Журнал сообщений:"), this));
    Grid = new QTableWidget(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), G("Дата/время"), G("Телефон"), G("Сообщение"),
                                     G("Результат отправки"), G("Состояние доставки"), QString()});
    // Bold on the items, so that the columns are sized to the bold text.
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    for (int c = 0; c < ColumnCount; ++c)
        Grid->horizontalHeaderItem(c)->setFont(bold);
    // The two ids are kept for the code, not the reader. Hidden columns are also left out of the
    // Excel export.
    Grid->setColumnHidden(ColId, true);
    Grid->setColumnHidden(ColMesId, true);
    Grid->verticalHeader()->setVisible(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    col->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
        return b;
    };
    RefreshBtn = button("RefreshBtn", "Обновить");
    RefreshAllBtn = button("RefreshAllBtn", "Обновить все");
    CopyBtn = button("CopyBtn", "Скопировать");
    CopyBtn->setToolTip(G("Копировать сообщение"));
    ExportBtn = button("ExportBtn", "Экспорт в Excel");
    buttons->addStretch(1);
    CloseBtn = button("CloseBtn", "Закрыть");
    col->addLayout(buttons);

    auto reload = [this] {
        // Both date fields use this handler, and the flag silences it while the code itself
        // changes them.
        if (!m_settingPeriod)
            ui::RunGuarded([this] { LoadLog(false); });
    };
    connect(DateFrom, &QDateEdit::dateChanged, this, reload);
    connect(DateTo, &QDateEdit::dateChanged, this, reload);
    connect(today, &ui::TLinkLabel::clicked, this, [this] {
        const QDate d = this->ctx().clock().today();
        setPeriod(d, d);
        ui::RunGuarded([this] { LoadLog(false); });
    });
    connect(yesterday, &ui::TLinkLabel::clicked, this, [this] {
        const QDate d = this->ctx().clock().today().addDays(-1);
        setPeriod(d, d);
        ui::RunGuarded([this] { LoadLog(false); });
    });
    connect(all, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The span is there to fill the date fields. LoadLog(true) does not use them and reads the
        // log without a period.
        const auto [from, to] = SmsLog(this->ctx()).Span();
        setPeriod(from, to);
        LoadLog(true);
    }));
    connect(RefreshBtn, &QPushButton::clicked, this, ui::Guard([this] { RefreshBtnClick(); }));
    connect(RefreshAllBtn, &QPushButton::clicked, this, ui::Guard([this] { RefreshAllBtnClick(); }));
    connect(CopyBtn, &QPushButton::clicked, this, ui::Guard([this] { CopyBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    // Kept in a replaceable function, so the export can run without the file dialog. An empty
    // string means the user cancelled.
    ChooseExportFile = [this] {
        QFileDialog dialog(this, G("Экспорт в Excel"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(G("Книга Excel (*.xlsx)"));
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {860, 480});
}

// Writes the table as it is shown, so the export covers the loaded period, and line breaks in
// messages are already spaces.
void TSMSLogForm::ExportToExcel(const QString& path) const
{
    office::Workbook book = office::Workbook::create();
    office::Sheet& sheet = book.sheet(1);
    // Counted apart from the table's columns because hidden ones are skipped: ColId is hidden, so
    // ColDate, table column 1, goes to sheet column 1.
    int col = 1;
    for (int c = 0; c < Grid->columnCount(); ++c) {
        if (Grid->isColumnHidden(c))
            continue;
        sheet.set({1, col}, Grid->horizontalHeaderItem(c)->text());
        for (int r = 0; r < Grid->rowCount(); ++r) {
            const QTableWidgetItem* item = Grid->item(r, c);
            // Sheet rows start at 1 and the headings take the first, so table row 0 goes to sheet
            // row 2.
            sheet.set({r + 2, col}, item ? item->text() : QString());
        }
        ++col;
    }
    book.save(path);
}

void TSMSLogForm::ExportBtnClick()
{
    const QString path = ChooseExportFile ? ChooseExportFile() : QString();
    if (path.isEmpty())
        return;
    ExportToExcel(path);
}

TSMSLogForm* TSMSLogForm::Open(TChildWindowHost& host, QAction* command)
{
    // The load step fills the table from the log for the dates shown. The gateway requests of
    // PrepareLog are a separate step with a guard of their own.
    return OpenChildWindow<TSMSLogForm>(host, {.name = QStringLiteral("SMSLogForm"), .command = command},
                                        {.load =
                                             [](TSMSLogForm& w) {
                                                 w.LoadLog(false);
                                                 w.RefreshBtn->setFocus();
                                             },
                                         .after = [](TSMSLogForm& w) { ui::RunGuarded([&w] { w.PrepareLog(); }); }});
}

// Each setDate would otherwise start a load, the first with a half-set period: going from today to
// yesterday would first load yesterday to today. The callers load once themselves afterwards.
void TSMSLogForm::setPeriod(const QDate& from, const QDate& to)
{
    m_settingPeriod = true;
    DateFrom->setDate(from);
    DateTo->setDate(to);
    m_settingPeriod = false;
}

// With all set, the period stays empty and the dates on the form are ignored.
void TSMSLogForm::LoadLog(bool all)
{
    ctx().CheckConnection();
    std::optional<std::pair<QDate, QDate>> period;
    if (!all)
        period = std::pair{DateFrom->date(), DateTo->date()};
    const QList<SmsLogRow> rows = SmsLog(ctx()).Load(period);
    // The rows are read before the table is touched, so a failed read leaves the old ones on
    // screen. Going through zero rows then drops the old items.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const SmsLogRow& row = rows[r];
        auto set = [this, r](int column, const QString& text) { Grid->setItem(r, column, new QTableWidgetItem(text)); };
        set(ColId, QString::number(row.id));
        set(ColDate, row.sendDate.toString(QStringLiteral("dd.MM.yyyy  hh:mm")));
        set(ColPhone, row.phone);
        QString oneLine = row.text;
        // The pair "\r\n" is replaced first, so a Windows line break gives one space and not two.
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        set(ColText, oneLine);
        Grid->item(r, ColText)->setToolTip(row.text);
        // The cell shows the text on one line; the original with its line breaks is kept here for
        // CopyBtnClick.
        Grid->item(r, ColText)->setData(Qt::UserRole, row.text);
        set(ColResult, SmsSendResultText(row.result));
        set(ColState, SmsDeliveryStateText(row.state));
        set(ColMesId, row.messageId);
    }
}

// Asks the gateway about one message, stores the answer and shows it. A row without a message id
// cannot be asked about and is passed over.
void TSMSLogForm::refreshState(const QString& messageId)
{
    if (messageId.isEmpty())
        return;
    std::optional<SmsAccount> account = SmsAccountStore(ctx()).Load();
    // With no account stored, the gateway is made with a default one, so the request is still
    // tried.
    if (!account)
        account = SmsAccount{};
    SmsGateway gateway(ctx(), *account, httpOptions.value_or(SmsGateway::DefaultOptions()));
    const QString state = gateway.MessageState(messageId);
    // The table gets the state that StoreState returns, not the gateway's answer directly.
    ShowDeliveryState(messageId, SmsLog(ctx()).StoreState(messageId, state));
}

// Changes the first row with this id. A message outside the loaded period has no row, and then
// only the log holds its new state.
void TSMSLogForm::ShowDeliveryState(const QString& messageId, const QString& state)
{
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, ColMesId) && Grid->item(r, ColMesId)->text() == messageId) {
            Grid->item(r, ColState)->setText(SmsDeliveryStateText(state));
            return;
        }
    }
}

void TSMSLogForm::PrepareLog()
{
    // These ids come from the log and not from the table, so messages outside the shown dates are
    // updated too.
    const QStringList ids = SmsLog(ctx()).Pending();
    // The window can be closed and deleted during a request. The pointer then becomes null, and
    // the loop ends before it uses the form again.
    const QPointer<TSMSLogForm> alive(this);
    for (const QString& id : ids) {
        refreshState(id);
        if (!alive)
            return;  // closed while the gateway answered
    }
}

void TSMSLogForm::RefreshBtnClick()
{
    // With no row selected this is -1, and the button does nothing.
    const int r = Grid->currentRow();
    if (r >= 0 && Grid->item(r, ColMesId))
        refreshState(Grid->item(r, ColMesId)->text());
}

// Goes through the loaded rows one request after another, so the chosen period limits how many are
// made.
void TSMSLogForm::RefreshAllBtnClick()
{
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, ColMesId))
            refreshState(Grid->item(r, ColMesId)->text());
    }
}

void TSMSLogForm::CopyBtnClick()
{
    const int r = Grid->currentRow();
    // Takes the full text kept by LoadLog, with its line breaks, not the one-line text of the
    // cell.
    if (r >= 0 && Grid->item(r, ColText))
        QApplication::clipboard()->setText(Grid->item(r, ColText)->data(Qt::UserRole).toString());
}

void TSMSLogForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zhurnal_otpravlennykh_sms.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
