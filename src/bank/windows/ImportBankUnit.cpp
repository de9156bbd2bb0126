/*
 * Shows the payments of one bank statement file in a grid, lets the user correct whom and which
 * invoices each belongs to, books the ticked ones and then turns the same window into a list of
 * the results. Open creates the window for clients or performers and runs LoadFile, which has
 * StatementImport read, filter and match the payments into m_rows. Grid only mirrors m_rows: edits
 * change the rows first or are copied back at once, and booking reads the rows alone. The picker
 * windows answer later through SetClient and SetAccount, carrying the row index and the
 * m_rowsStamp they were opened with, so an answer meant for replaced rows is refused.
 * ImportBtnClick hands the rows to Book as one transaction.
 */
#include "bank/windows/ImportBankUnit.h"

#include "bank/windows/StatementPickersUnit.h"
#include "finance/windows/FinanceCard.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Red marks a payment without a matched counterparty, green the sum of an invoice that is still
// only partly paid.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 179, 0);

// The order must stay that of the header captions, and ColInn to ColNumbers must stay adjacent
// because one loop sets their widths. ColCount stays last, as it gives the number of columns.
enum Col { ColOn, ColName, ColInn, ColSum, ColDate, ColNumbers, ColIds, ColOrder, ColPurpose, ColCount };

// The cell lacks the editable flag, so its text changes only through code. It has no owner until
// setItem hands it to a table.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align, bool bold = false)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(align | Qt::AlignVCenter);
    if (bold) {
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
    return it;
}

// A column of the designed width, never narrower than its caption.
void fitColumn(QTableWidget* grid, int column, int width)
{
    // A column without a header item counts as having an empty caption, so callers set the header
    // labels first.
    const QString caption = grid->horizontalHeaderItem(column) ? grid->horizontalHeaderItem(column)->text() : QString();
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    // The caption is measured in bold with 16 pixels to spare: a designed width of 30 with a
    // caption 24 pixels wide gives 40, while one of 120 stays 120.
    grid->setColumnWidth(column, qMax(width, QFontMetrics(bold).horizontalAdvance(caption) + 16));
}

// Formats the parsed amount, not the text of the file, so all rows look alike: 1200 shows as
// 1200.00 in every locale.
QString shownSum(const bank::ImportRow& r)
{
    return QString::number(r.amount.toDouble(), 'f', 2);
}

}  // namespace

TImportBankForm::TImportBankForm(AppContext& ctx, bank::Side side) : TChildForm(ctx), m_side(side)
{
    const bool client = side == bank::Side::Client;
    setWindowTitle(QStringLiteral("Импорт выписки"));
    setObjectName(client ? QStringLiteral("TImportBankForm") : QStringLiteral("TImportWrkBankForm"));
    // These are the names under which ChooseClient and ChooseAccount open their pickers; a name
    // changed in one place must be changed in the other.
    DependentWindows = client ? QStringList{QStringLiteral("UniSearchForm"), QStringLiteral("SelectPDForm")}
                              : QStringList{QStringLiteral("WorkerUniSearchForm"), QStringLiteral("SelectWorkerPDForm")};

    GridLabel = new QLabel(QStringLiteral("Выписка содержит следующие платежи:"), this);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(ColCount);
    // The captions follow Col; the two empty ones belong to the hidden columns for invoice ids and
    // the payment order.
    Grid->setHorizontalHeaderLabels({QStringLiteral("Вкл"), client ? QStringLiteral("Плательщик") : QStringLiteral("Получатель"),
                                     QStringLiteral("ИНН"), QStringLiteral("Сумма"), QStringLiteral("Дата оплаты"),
                                     QStringLiteral("№ счета"), QString(), QString(), QStringLiteral("Назначение платежа")});
    Grid->setColumnHidden(ColIds, true);
    Grid->setColumnHidden(ColOrder, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(21);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    fitColumn(Grid, ColOn, 30);
    for (int c = ColInn; c <= ColNumbers; ++c)
        fitColumn(Grid, c, 120);
    fitColumn(Grid, ColName, 200);
    // Without mouse tracking Qt sends cellEntered only while a button is held, and the hints and
    // cursor shapes set below would not follow the pointer.
    Grid->setMouseTracking(true);

    Info = new QTableWidget(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setColumnCount(4);
    Info->setHorizontalHeaderLabels({client ? QStringLiteral("Клиент") : QStringLiteral("Исполнитель"), QStringLiteral("№ счета"),
                                     QStringLiteral("Сумма"), QStringLiteral("Дата оплаты")});
    Info->verticalHeader()->hide();
    Info->verticalHeader()->setDefaultSectionSize(21);
    Info->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Info->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 3; ++c)
        fitColumn(Info, c, 100);
    // Info takes the place of Grid after booking; its being visible is also what tells cellClicked
    // that the rows are no longer open to change.
    Info->hide();

    SelectAll = new QCheckBox(QStringLiteral("Отметить все"), this);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    SelectAll->setChecked(true);
    UseOwnPay = new QCheckBox(client ? QStringLiteral("Наши платежи") : QStringLiteral("Платежи нам"), this);
    UseOwnPay->setObjectName(QStringLiteral("UseOwnPay"));
    OnlyNew = new QCheckBox(QStringLiteral("Только новые"), this);
    OnlyNew->setObjectName(QStringLiteral("OnlyNew"));
    OnlyNew->setChecked(true);
    UpdateBtn = new QPushButton(QStringLiteral("Обновить данные"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->hide();
    ImportBtn = new QPushButton(QStringLiteral("Провести"), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    // Stays off until LoadFile has found at least one row to book.
    ImportBtn->setEnabled(false);
    CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SelectAll);
    buttons->addWidget(UseOwnPay);
    buttons->addWidget(OnlyNew);
    buttons->addWidget(UpdateBtn);
    buttons->addStretch(1);
    buttons->addWidget(PB);
    buttons->addWidget(ImportBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridLabel);
    layout->addWidget(Grid, 1);
    layout->addWidget(Info, 1);
    layout->addLayout(buttons);
    resize(980, 520);

    // Made for firm 0 until Open replaces it with one for the real firm. The handlers reach it
    // through m_import at the time of the click, so none may keep a pointer to this first object.
    m_import = std::make_unique<bank::StatementImport>(ctx, side, 0);

    // LoadFile returns false when the user declines a repeated import or the file cannot be read;
    // a reload then closes the window just as the first load does.
    auto reload = ui::Guard([this] {
        if (!LoadFile())
            CloseWindow();
    });
    connect(UpdateBtn, &QPushButton::clicked, this, reload);
    connect(UseOwnPay, &QCheckBox::clicked, this, reload);
    connect(OnlyNew, &QCheckBox::clicked, this, reload);
    // Setting a tick also fires itemChanged, which writes the same value into the row again, so
    // the two handlers agree.
    connect(SelectAll, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        for (int r = 0; r < m_rows.size(); ++r) {
            m_rows[r].on = on;
            Grid->item(r, ColOn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }));
    // click() both turns the check box over and sends clicked; setChecked would change the box
    // without running the handler that ticks the rows.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int section) {
        if (section == ColOn)
            SelectAll->click();
    }));
    // Carries a tick made by the user back into the row, since Book looks at the row and not at
    // the grid. Filling the grid blocks this signal.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == ColOn && it->row() < m_rows.size())
            m_rows[it->row()].on = it->checkState() == Qt::Checked;
    });
    // Qt sends cellClicked before cellDoubleClicked, so a double click passes through cellClicked
    // twice, the second time with the flag set.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int r, int c) { ui::RunGuarded([=, this] { cellClicked(r, c, false); }); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { ui::RunGuarded([=, this] { cellClicked(r, c, true); }); });
    // The hand and the hint follow the single-click rule of cellClicked: they appear only where
    // something is still to be chosen. Invoices cannot be picked before the counterparty is known,
    // hence the forbidden cursor.
    connect(Grid, &QTableWidget::cellEntered, this, [this](int r, int c) {
        const bool matched = r < m_rows.size() && m_rows[r].counterparty > 0;
        QString hint;
        Qt::CursorShape shape = Qt::ArrowCursor;
        if ((c == ColName || c == ColInn) && !matched) {
            hint = m_side == bank::Side::Client ? QStringLiteral("Выбрать плательщика") : QStringLiteral("Выбрать получателя");
            shape = Qt::PointingHandCursor;
        } else if (c == ColNumbers && matched && m_rows[r].invoiceNumbers.isEmpty()) {
            hint = QStringLiteral("Выбрать счет");
            shape = Qt::PointingHandCursor;
        } else if (c == ColNumbers && !matched)
            shape = Qt::ForbiddenCursor;
        Grid->viewport()->setCursor(shape);
        Grid->setToolTip(hint);
    });
    connect(ImportBtn, &QPushButton::clicked, this, ui::Guard([this] { ImportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

TImportBankForm::~TImportBankForm() = default;

TImportBankForm* TImportBankForm::Open(TChildWindowHost& host, const QString& fileName, int firmId, QWidget* owner,
                                       std::function<void()> ownerReload, bank::Side side)
{
    auto prepare = [=](TImportBankForm& w) {
        w.FileName = fileName;
        w.Firm_ID = firmId;
        w.OwnerForm = owner;
        w.OwnerReload = ownerReload;
        // StatementImport takes its side and firm only in the constructor, so a new one is made
        // here, before load reads the file through it.
        w.m_import = std::make_unique<bank::StatementImport>(w.ctx(), side, firmId);
        w.setWindowTitle(QStringLiteral("Импорт выписки: ") + QFileInfo(fileName).fileName());
    };
    // load writes this through a reference to the local variable, so it has to run before Open
    // returns; the check after opening relies on that.
    bool keep = true;
    // After painting is released: the load may ask whether to book the statement again.
    auto load = [&keep](TImportBankForm& w) {
        keep = w.LoadFile();
        w.CloseBtn->setFocus();
    };
    TImportBankForm* w = nullptr;
    // The performers' window is a type of its own, so its branch wraps the shared steps in lambdas
    // that accept that type.
    if (side == bank::Side::Client)
        w = OpenChildWindow<TImportBankForm>(host, {.name = QStringLiteral("ImportBankForm")}, {.prepare = prepare, .after = load});
    else
        w = OpenChildWindow<TImportWrkBankForm>(host, {.name = QStringLiteral("ImportWrkBankForm")},
                                                {.prepare = [prepare](TImportWrkBankForm& f) { prepare(f); },
                                                 .after = [load](TImportWrkBankForm& f) { load(f); }});
    // The window is already open when the load is refused or fails, so it is closed here and the
    // caller gets a null pointer.
    if (w && !keep) {
        w->CloseWindow();
        return nullptr;
    }
    return w;
}

// Returns false when the window should close. True does not promise rows: the grid may be empty
// with the booking button off.
bool TImportBankForm::LoadFile()
{
    // Comes before Rows, which compares payers with the own INNs and matches them against the
    // counterparties read here. Reading again on each reload picks up counterparties added
    // meanwhile.
    m_import->LoadLists();
    m_statement = bank::Statement();
    m_rows.clear();
    // Raised as soon as the old rows are gone, so a picker still open for one of them cannot write
    // into whichever payment gets its index next.
    ++m_rowsStamp;
    // Empties the grid first, so that no rows of the earlier load stand behind a question or an
    // error message.
    fillGrid();
    ImportBtn->setEnabled(false);
    bank::Statement st;
    try {
        st = bank::ReadStatementFile(FileName, m_side);
        m_statement = st;
        // A file that is not a statement is no error here: the window stays open, empty and unable
        // to book.
        if (!st.isStatement)
            return true;
        // Agreeing does not book known payments twice: Rows drops those it finds booked while
        // OnlyNew is ticked, and Book skips them in either case. They are recognised by
        // counterparty, payment order number and day.
        if (m_import->AlreadyImported(st)
            && !ctx().messages().AskQuestion(QStringLiteral("Уже проведено"),
                                             QStringLiteral("Платежи на основании этого файла выписки <b> — уже проводились</b>.<br><br>"
                                                            "<b>Провести платежи</b> повторно?")))
            return false;
        // For clients the first row decides for the whole statement: if it has no name, no row is
        // matched, even if later ones have names. Such rows stay red and Book passes over them
        // until a payer is chosen.
        const bool match = m_side == bank::Side::Worker || (!st.rows.isEmpty() && !st.rows.first().name.isEmpty());
        m_rows = m_import->Rows(st, UseOwnPay->isChecked(), OnlyNew->isChecked(), match);
    } catch (const bank::StatementError& e) {
        m_statement = bank::Statement();
        m_rows.clear();
        // A line number of zero or less means the error belongs to no single line. The error text
        // is escaped because the message is shown as HTML and may quote the file.
        ctx().messages().ShowInformation(QStringLiteral("Ошибка файла выписки"),
                                         e.line() > 0 ? QStringLiteral("<b>Файл выписки не прочитан</b>: строка %1.<br><br>%2")
                                                            .arg(e.line())
                                                            .arg(e.text().toHtmlEscaped())
                                                      : QStringLiteral("<b>Файл выписки не прочитан</b>.<br><br>%1").arg(e.text().toHtmlEscaped()));
        fillGrid();
        return false;
    }
    fillGrid();
    ImportBtn->setEnabled(!m_rows.isEmpty());
    return true;
}

void TImportBankForm::fillGrid()
{
    // Filling the check cells would otherwise fire itemChanged for each row.
    const QSignalBlocker block(Grid);
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        showRow(r);
    Grid->horizontalHeader()->setVisible(!m_rows.isEmpty());
    // The column grows to its longest name, and fitColumn then keeps it from ending up narrower
    // than its caption.
    Grid->resizeColumnToContents(ColName);
    fitColumn(Grid, ColName, Grid->columnWidth(ColName));
}

// Builds the whole row anew from m_rows. setItem deletes the item it replaces, so no pointer to a
// cell may be kept across this call.
void TImportBankForm::showRow(int r)
{
    // Nested inside fillGrid this changes nothing, as a blocker restores the state it found; it
    // matters when a single row is redrawn.
    const QSignalBlocker block(Grid);
    const bank::ImportRow& row = m_rows[r];
    auto* on = new QTableWidgetItem;
    on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    on->setCheckState(row.on ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, ColOn, on);
    Grid->setItem(r, ColName, cell(row.name, Qt::AlignLeft));
    Grid->setItem(r, ColInn, cell(row.inn, Qt::AlignRight));
    Grid->setItem(r, ColSum, cell(shownSum(row), Qt::AlignRight, true));
    Grid->setItem(r, ColDate, cell(row.date, Qt::AlignRight));
    Grid->setItem(r, ColNumbers, cell(row.invoiceNumbers, Qt::AlignRight, true));
    Grid->setItem(r, ColIds, cell(row.invoiceIds, Qt::AlignLeft));
    Grid->setItem(r, ColOrder, cell(row.paymentOrder, Qt::AlignLeft));
    Grid->setItem(r, ColPurpose, cell(row.purpose, Qt::AlignLeft));
    const QColor colour = row.counterparty > 0 ? palette().color(QPalette::Text) : kRed;
    Grid->item(r, ColName)->setForeground(colour);
    Grid->item(r, ColInn)->setForeground(colour);
}

void TImportBankForm::MatchRow(int row, bool byName)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // If nobody matches, the row gets counterparty 0 but keeps its tick and invoices; Book skips
    // it because of the 0.
    m_import->MatchRow(m_rows[row], byName);
    showRow(row);
}

void TImportBankForm::cellClicked(int r, int c, bool twice)
{
    // Clicks are ignored while booking runs, and after it, when the rows still exist but have been
    // dealt with.
    if (r < 0 || r >= m_rows.size() || m_busy || Info->isVisible())
        return;
    const bool matched = m_rows[r].counterparty > 0;
    // One click fills a missing choice, while replacing an existing one takes a double click, so a
    // stray click does not open a picker over a good match.
    if ((c == ColName || c == ColInn) && (twice || !matched))
        ChooseClient(r);
    else if (c == ColNumbers && matched && (twice || m_rows[r].invoiceNumbers.isEmpty()))
        ChooseAccount(r);
}

void TImportBankForm::ChooseClient(int row)
{
    if (m_opening || !host() || row < 0 || row >= m_rows.size())
        return;
    // Keeps a second click from entering here while the first is still opening the picker. It is
    // cleared on an exception too, or payers could not be chosen again in this window.
    m_opening = true;
    const bool client = m_side == bank::Side::Client;
    const QString name = m_rows[row].name;
    auto prepare = [this, row, client](TUniSearchForm& w) {
        w.Temp = m_import->Names();
        w.CurRow = row;
        // The index alone does not identify the payment: after a reload without OnlyNew, row 3 may
        // be a different one. The stamp sent along lets SetClient notice.
        w.RowsStamp = m_rowsStamp;
        w.OwnerForm = this;
        if (!client) {
            w.setWindowTitle(QStringLiteral("Выбор получателя"));
            w.PageLabel->setText(QStringLiteral("Получатель >"));
            w.GridLabel->setText(QStringLiteral("Выберите получателя:"));
        }
        w.LoadData();
    };
    auto load = [name](TUniSearchForm& w) {
        w.SearchField->setFocus();
        // The search starts from the name in the statement, with the cursor at its end for the
        // user to shorten or extend it.
        w.SearchField->setText(name);
        w.SearchField->setCursorPosition(int(name.size()));
    };
    try {
        OpenChildWindow<TUniSearchForm>(*host(), {.name = client ? QStringLiteral("UniSearchForm") : QStringLiteral("WorkerUniSearchForm")},
                                        {.prepare = prepare, .load = load});
    } catch (...) {
        m_opening = false;
        throw;
    }
    m_opening = false;
}

void TImportBankForm::ChooseAccount(int row)
{
    if (!host() || row < 0 || row >= m_rows.size())
        return;
    // The counterparty the row is matched to: its name may be a namesake's too.
    const int id = m_rows[row].counterparty;
    if (id <= 0)
        return;
    const QString payer = m_rows[row].name;
    auto prepare = [this, row, id, payer](TSelectPDForm& w) {
        w.Firm_ID = Firm_ID;
        w.CLT_ID = id;
        w.CurRow = row;
        w.RowsStamp = m_rowsStamp;
        w.OwnerForm = this;
        w.LoadLog();
        // The payer's name goes into the title because the picker is a separate window and would
        // not otherwise show whose row it serves.
        w.setWindowTitle(w.windowTitle() + QStringLiteral(": ") + payer);
    };
    auto load = [](TSelectPDForm& w) { w.Actions->setFocus(); };
    if (m_side == bank::Side::Client)
        OpenChildWindow<TSelectPDForm>(*host(), {.name = QStringLiteral("SelectPDForm")}, {.prepare = prepare, .load = load});
    else
        OpenChildWindow<TSelectWorkerPDForm>(*host(), {.name = QStringLiteral("SelectWorkerPDForm")},
                                             {.prepare = [prepare](TSelectWorkerPDForm& w) { prepare(w); },
                                              .load = [load](TSelectWorkerPDForm& w) { load(w); }});
}

// Returns true, after telling the user to choose again, when the rows have changed since the
// picker was opened.
bool TImportBankForm::staleChoice(int stamp)
{
    if (stamp == m_rowsStamp)
        return false;
    ctx().messages().ShowInformation(QStringLiteral("Информация"),
                                     QStringLiteral("Строки выписки <b>изменились</b> после открытия окна выбора.<br>"
                                                    "Выберите снова."));
    return true;
}

void TImportBankForm::SetClient(const QString& name, int row, int stamp)
{
    // The index is tested first, so an answer for a row that no longer exists is dropped without a
    // message.
    if (row < 0 || row >= m_rows.size() || staleChoice(stamp))
        return;
    // An invoice picker may still be open for the former counterparty; the new stamp keeps its
    // invoices from landing on this one. Pickers open for other rows become stale as well.
    ++m_rowsStamp;
    // Matching goes by name alone and chooses invoices anew. Without one of exactly the payment's
    // sum, invoices chosen earlier are cleared and the row is unticked. A row that had none takes
    // the oldest: a payment of 1000 against rests of 700 and 500 takes both.
    m_import->SetCounterparty(m_rows[row], name);
    showRow(row);
    Grid->resizeColumnToContents(ColName);
    fitColumn(Grid, ColName, Grid->columnWidth(ColName));
}

// Leaves the stamp alone, since the counterparty stays the same. Numbers and ids must list the
// invoices in the same order, because Book pairs them by position.
void TImportBankForm::SetAccount(const QString& numbers, const QString& ids, int row, int stamp)
{
    if (row < 0 || row >= m_rows.size() || staleChoice(stamp))
        return;
    m_rows[row].invoiceNumbers = numbers;
    QString plain = ids;
    // The ids are kept without spaces, so "12, 13" becomes "12,13". remove works in place, hence
    // the copy.
    m_rows[row].invoiceIds = plain.remove(u' ');
    m_rows[row].on = true;
    showRow(row);
}

void TImportBankForm::ImportBtnClick()
{
    if (m_busy || m_rows.isEmpty())
        return;
    ImportBtn->setEnabled(false);
    ImportBtn->hide();
    PB->setRange(0, int(m_rows.size()));
    PB->setValue(0);
    PB->show();
    // Blocks a second booking and clicks in the grid until the outcome is known; each way out
    // below has to clear it.
    m_busy = true;
    QList<bank::ImportResult> results;
    Booking booking;
    bool stored = false;
    try {
        stored = RunBookingCommand(ctx(), [&] {
            // Progress is reported before each row, so with 5 rows the bar last shows 4 and is
            // then hidden. Rows that are skipped count too.
            results = m_import->Book(m_rows, m_statement, &booking, [this](int i) { PB->setValue(i); });
        });
    } catch (...) {
        // Nothing was booked (one transaction); the window may be closed again.
        m_busy = false;
        PB->hide();
        ImportBtn->show();
        ImportBtn->setEnabled(true);
        throw;
    }
    m_busy = false;
    PB->hide();
    ImportBtn->show();
    // With nothing stored the rows remain as they were, and the user can start the booking again.
    if (!stored) {
        ImportBtn->setEnabled(true);
        return;
    }
    // Sent only after the booking was stored, so nobody is told of a payment that was rolled back.
    SendBookingNotices(host(), booking);

    // One line per invoice, not per payment: a payment spread over two invoices gives two lines.
    Info->setRowCount(int(results.size()));
    for (int r = 0; r < results.size(); ++r) {
        const bank::ImportResult& res = results[r];
        Info->setItem(r, 0, cell(res.who, Qt::AlignLeft));
        Info->setItem(r, 1, cell(res.number, Qt::AlignRight, true));
        // This is all that has been paid on the invoice, not the share of this payment: 500 paid
        // before and 1000 now show as 1500.00.
        Info->setItem(r, 2, cell(QString::number(res.paid.toDouble(), 'f', 2), Qt::AlignRight, true));
        if (res.part)
            Info->item(r, 2)->setForeground(kGreen);
        Info->setItem(r, 3, cell(res.date, Qt::AlignRight));
    }
    // The owner is reloaded only when something was booked; ticked rows may all have been skipped
    // as booked before.
    if (results.isEmpty())
        ctx().messages().ShowInformation(QStringLiteral("Результат импорта"), QStringLiteral("<b>Нет данных</b> для проведения платежей."));
    else if (OwnerReload)
        ui::RunGuarded([this] { OwnerReload(); });
    // Money that the chosen invoices did not take is booked nowhere: the user
    // is told which payments it is, to book it by hand.
    if (!m_import->Unbooked().isEmpty()) {
        // A payment of 1000 whose invoices lacked only 800 gives a line with 200. The texts come
        // from the statement or the database and are escaped for the HTML message.
        QStringList lines;
        for (const bank::UnbookedRest& u : m_import->Unbooked())
            lines << QStringLiteral("%1, п/п № %2 от %3: <b>%4</b>")
                         .arg(u.who.toHtmlEscaped(), u.paymentOrder.toHtmlEscaped(), u.date.toHtmlEscaped(),
                              MoneyToStr(u.amount));
        ctx().messages().ShowInformation(QStringLiteral("Результат импорта"),
                                         QStringLiteral("Счета оплачены полностью, <b>остаток платежа не проведен</b>:<br><br>")
                                             + lines.join(QStringLiteral("<br>")));
    }
    // From here the window only shows results, even if there were none. The controls that could
    // reload or book are hidden or off, so another import needs a new window.
    Grid->hide();
    Info->show();
    GridLabel->setText(QStringLiteral("Проведены следующие платежи:"));
    SelectAll->hide();
    UseOwnPay->hide();
    OnlyNew->hide();
    UpdateBtn->hide();
    ImportBtn->setEnabled(false);
    CloseBtn->setText(QStringLiteral("Закрыть"));
}

void TImportBankForm::keyPressEvent(QKeyEvent* e)
{
    // Escape and F1 end here and do not reach the base class, which gets the other keys.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zagruzka_bankovskoj_vypiski.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
