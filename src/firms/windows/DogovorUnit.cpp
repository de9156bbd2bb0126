/*
 * Joins the counterparties of one side with their contracts for the chosen firm and type, and lets
 * the user act on the selected line. The grid doubles as the state: a hidden column holds the
 * counterparty key and an empty number cell means no contract, so LoadData must fill it before any
 * button handler can work. Handlers take the key from the grid but read the contract again from
 * the store before they open, edit or send it. LoadData ends in GridClick, which also follows
 * selection changes and adapts the buttons to the line and the user's rights. The contract mailer
 * lives apart, in a child object of the window host.
 */
#include "firms/windows/DogovorUnit.h"

#include "firms/ContractExport.h"
#include "firms/ContractFill.h"
#include "firms/Firms.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/DocumentOutput.h"
#include "firms/windows/DogovorEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/CaptionHeader.h"
#include "ui/MarkIcons.h"
#include "ui/RibbonIcons.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QPointer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Colours the counterparty's name by the furthest mark, so the order of the tests matters:
// original, then sent, then scan, then none. A contract both scanned and sent comes out green, not
// blue. An original gives an invalid colour, which LoadData takes as "leave the default text
// colour".
QColor nameColor(const Contract& c)
{
    if (c.Orig)
        return {};
    if (c.Sent)
        return QColor(34, 177, 76);
    if (c.Scan)
        return QColor(88, 129, 180);
    return QColor(225, 0, 0);
}

// Words for the tooltip of the last column. "Отправлен" is dropped once the original is there,
// while the scan is told independently: scan, sent and original together give "скан, оригинал".
QString marks(const Contract& c)
{
    QStringList m;
    if (c.Scan)
        m << QStringLiteral("скан");
    if (c.Orig)
        m << QStringLiteral("оригинал");
    else if (c.Sent)
        m << QStringLiteral("отправлен");
    return m.join(QStringLiteral(", "));
}

QPixmap markIcons(const Contract& c, int side)
{
    return ui::MarkIcons(c.Scan, c.Orig, c.Sent, side);
}

// Shortens a full name to the first word and up to two initials: "Фамилия Имя Отчество" becomes
// "Фамилия И.О.", two words give "Фамилия И." and one word stays as it is. Further words are
// ignored. An empty name, as for a user missing from m_users, gives an empty text.
QString shortName(const QString& full)
{
    const QStringList parts = full.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString s = parts[0];
    if (parts.size() > 1)
        s += u' ' + parts[1].left(1) + u'.';
    if (parts.size() > 2)
        s += parts[2].left(1) + u'.';
    return s;
}

// Keeps the program's contract mailer under the window host.
class ContractMailerHolder : public QObject {
public:
    // The object name is the key by which both functions below find the holder, so it must stay
    // the same in all three places.
    explicit ContractMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ContractMailer")); }
    ContractMailer mailer;
};

}  // namespace

// Creates the holder on the first call and only replaces its mailer later, so a host has one
// holder at most. The host is its parent and deletes it. Journals already open notice the change
// at their next GridClick, which shows or hides the send button.
void SetContractMailer(TChildWindowHost& host, ContractMailer mailer)
{
    auto* h = host.findChild<ContractMailerHolder*>(QStringLiteral("ContractMailer"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new ContractMailerHolder(&host);
    h->mailer = std::move(mailer);
}

// Returns a copy, so a caller may go on using it even if the mailer is replaced meanwhile. The
// result is empty without a host, without a holder or when an empty mailer was set; test it before
// calling.
ContractMailer FindContractMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<ContractMailerHolder*>(QStringLiteral("ContractMailer"), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : ContractMailer{};
}

// Builds the window and fills the two lists but loads no contracts: Open does that after it has
// set Counterparty_ID, and SelectFor loads again for its type. The side decides captions, object
// names and rights here, and the store used later.
TDogovorForm::TDogovorForm(AppContext& ctx, ContractSide side) : TChildForm(ctx), m_side(side)
{
    const bool client = side == ContractSide::Client;
    setWindowTitle(client ? QStringLiteral("Договоры с клиентами") : QStringLiteral("Договоры с исполнителями"));
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    ContractType = new QComboBox(this);
    ContractType->setObjectName(QStringLiteral("ContractType"));
    GridLabel = new QLabel(QStringLiteral("Журнал договоров:"), this);
    Grid = new QTableWidget(0, 7, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    ui::TCaptionHeader* header = ui::TCaptionHeader::Install(Grid);
    Grid->setHorizontalHeaderLabels({QString(), client ? QStringLiteral("Клиент") : QStringLiteral("Исполнитель"),
                                     QStringLiteral("№ договора"), QStringLiteral("Дата договора"), QStringLiteral("Окончание"),
                                     QStringLiteral("Менеджер"), QStringLiteral("Есть")});
    // Column 0 carries the counterparty key as text. It is hidden from the user, but
    // CurrentCounterparty and the export read it, so it must remain the first column.
    Grid->setColumnHidden(0, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < 7; ++c)
        Grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Room for every caption, the stretched name column's too.
    Grid->setMinimumWidth(header->CaptionsWidth() + 2 * Grid->frameWidth() + Grid->verticalScrollBar()->sizeHint().width());
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Search = new QLineEdit(this);
    Search->setObjectName(client ? QStringLiteral("ClientSearch") : QStringLiteral("WorkerSearch"));
    ui::LimitToFormat(Search, 60);
    NextSearch = new QToolButton(this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->setAutoRaise(true);
    // The button must not take the focus: when the search field loses it, eventFilter clears the
    // text and hides this button, and a click would have nothing left to search for.
    NextSearch->setFocusPolicy(Qt::NoFocus);
    ui::KeepRoomWhenHidden(NextSearch);
    NextSearch->hide();
    ActionBtn = new QPushButton(QStringLiteral("Создать"), this);
    ActionBtn->setObjectName(QStringLiteral("ActionBtn"));
    SignedOpenBtn = new QPushButton(QStringLiteral("Уже подписанный"), this);
    SignedOpenBtn->setObjectName(QStringLiteral("SignedOpenBtn"));
    EditBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    ExportBtn = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->hide();
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->hide();
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->hide();
    // In a dialog an auto-default button can be pressed by Enter from another field. None of these
    // may be, as they create and delete contracts.
    for (QPushButton* b : {ActionBtn, SignedOpenBtn, EditBtn, ExportBtn, SendBtn, DeleteBtn, SelectBtn, CloseBtn})
        b->setAutoDefault(false);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Фирма:"), CLT_Firm);
    top->addRow(QStringLiteral("Тип договора:"), ContractType);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ActionBtn);
    buttons->addWidget(SignedOpenBtn);
    buttons->addWidget(EditBtn);
    buttons->addWidget(ExportBtn);
    buttons->addWidget(PB);
    buttons->addWidget(SendBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CloseBtn);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(GridLabel);
    left->addWidget(Grid, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Найти"), this));
    searchRow->addWidget(Search, 1);
    searchRow->addWidget(NextSearch);
    left->addLayout(searchRow);
    body->addLayout(left, 1);
    body->addLayout(buttons);
    auto* col = new QVBoxLayout(this);
    col->addLayout(body);

    connect(ActionBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::ActionBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::EditBtnClick));
    connect(SignedOpenBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenContract(true); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::ExportBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::DeleteBtnClick));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::SendBtnClick));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard(this, &TDogovorForm::SelectBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { GridClick(); });
    // A double click follows the visibility of ActionBtn, which GridClick sets from the line and
    // the rights. A line with a contract goes to the card for editing, not to the printed document
    // that the button itself would open; a line without one starts a new contract.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] {
        if (!ActionBtn->isVisible())
            return;
        if (CurrentHasContract())
            EditBtnClick();
        else
            ActionBtnClick();
    }));
    // Each change of the text searches from the top again, so a longer text can move back to an
    // earlier line; only the "next" search goes on from the selected one.
    connect(Search, &QLineEdit::textChanged, this, [this] { FindLine(false); });
    connect(NextSearch, &QToolButton::clicked, this, ui::Guard([this] { FindLine(true); }));
    Search->installEventFilter(this);
    // The activated signal comes only from a choice by the user. Setting an index in code, as
    // fillLists and SelectFor do, does not reload the grid.
    connect(CLT_Firm, &QComboBox::activated, this, ui::Guard([this] { LoadData(); }));
    connect(ContractType, &QComboBox::activated, this, ui::Guard([this] { LoadData(); }));
    // These rights are read once, when the window is built. EditBtnClick and DeleteBtnClick test
    // the visibility of their buttons again, because keys reach them without a click.
    const ContractStore s = store();
    EditBtn->setVisible(s.MayEdit());
    SignedOpenBtn->setVisible(client ? ctx.rights().ACCESS_CONTRACT_CLT_SIGNED : ctx.rights().ACCESS_CONTRACT_WRK_SIGNED);
    DeleteBtn->setVisible(s.MayDelete());
    DependentWindows = {client ? QStringLiteral("DogovorEditForm") : QStringLiteral("WorkerDogovorEditForm")};
    fillLists();
    ui::SetDesignedSize(this, {820, 480});
    ui::KeepFrameAround(this);
}

// Chooses the current firm, or the default one when no current firm is set (CurrentFirmID is 0).
// The match goes by name, and a name not in the list falls back to the first firm. With no firms
// at all nothing is selected and FirmID gives 0.
void TDogovorForm::fillLists()
{
    const ReferenceCaches& c = ctx().caches();
    CLT_Firm->clear();
    for (const FirmRow& f : FirmStore(ctx()).List())
        CLT_Firm->addItem(f.name, f.id);
    QString chosen = c.Firms.CurrentFirmID != 0 ? c.Firms.CurrentFirm : c.Firms.DefaultFirm;
    const int at = CLT_Firm->findText(chosen);
    CLT_Firm->setCurrentIndex(at >= 0 ? at : 0);
    m_kinds = ContractKinds(ctx().db(), m_side);
    ContractType->clear();
    for (const ContractKind& k : m_kinds)
        ContractType->addItem(k.name, k.code);
    ContractType->setCurrentIndex(0);
}

// Opens the journal for everyone when counterpartyId is 0, or for one counterparty, whose name
// then goes into the window title and the button caption. The load step relies on prepare having
// set Counterparty_ID, since LoadData passes it to the store as the filter.
TDogovorForm* TDogovorForm::Open(TChildWindowHost& host, ContractSide side, int counterpartyId, const QString& name, QAction* command)
{
    const bool client = side == ContractSide::Client;
    ChildWindowOptions o{.name = client ? QStringLiteral("DogovorForm") : QStringLiteral("WorkerDogovorForm"), .command = command};
    QString caption;
    if (counterpartyId != 0) {
        caption = (client ? QStringLiteral("Договоры с клиентом — ") : QStringLiteral("Договоры с исполнителем — ")) + name;
        o.buttonCaption = QStringLiteral("Договор — ") + name;
    }
    auto prepare = [&](TDogovorForm& w) {
        w.Counterparty_ID = counterpartyId;
        if (!caption.isEmpty())
            w.setWindowTitle(caption);
    };
    auto load = [](TDogovorForm& w) {
        w.LoadData();
        w.Grid->setFocus();
    };
    if (client)
        return OpenChildWindow<TDogovorForm>(host, o, {.prepare = prepare, .load = load});
    // The worker journal is opened as its own class, so the shared steps are wrapped in lambdas
    // that take that type.
    return OpenChildWindow<TWorkerDogovorForm>(host, o, {.prepare = [&](TWorkerDogovorForm& w) { prepare(w); },
                                                         .load = [&](TWorkerDogovorForm& w) { load(w); }});
}

int TDogovorForm::FirmID() const
{
    return CLT_Firm->currentIndex() >= 0 ? CLT_Firm->currentData().toInt() : 0;
}

// With no type selected the main contract type stands in, so queries still have a code; FirmID has
// no such substitute and gives 0.
int TDogovorForm::TypeCode() const
{
    return ContractType->currentIndex() >= 0 ? ContractType->currentData().toInt() : kMainContractType;
}

int TDogovorForm::CurrentCounterparty() const
{
    const int r = Grid->currentRow();
    return r >= 0 && Grid->item(r, 0) ? Grid->item(r, 0)->text().toInt() : 0;
}

// The number cell decides whether a line has a contract. LoadData fills it only for counterparties
// found in the contract list, so the cell must keep that meaning if the columns change.
bool TDogovorForm::CurrentHasContract() const
{
    const int r = Grid->currentRow();
    return r >= 0 && Grid->item(r, 2) && !Grid->item(r, 2)->text().isEmpty();
}

// Rebuilds the whole grid from two lists: the counterparties give the lines, the contracts of the
// chosen firm and type fill them in. Called on opening, on a change of firm or type, and after a
// card is stored or a contract deleted.
void TDogovorForm::LoadData()
{
    ContractStore s = store();
    m_users = s.UserNames();
    // The selected key must be read before the rows are dropped below, as it exists only in the
    // grid.
    const int keep = CurrentCounterparty();
    if (Counterparty_ID != 0)
        GridLabel->setText(QStringLiteral("Договор:"));
    const QList<QPair<int, QString>> people = s.Counterparties(Counterparty_ID);
    QHash<int, Contract> contracts;
    // One line shows one contract: if the list holds several for a counterparty, the first one
    // stays and the later ones are passed over.
    for (const Contract& c : s.List(FirmID(), TypeCode()))
        if (!contracts.contains(c.CounterpartyID))
            contracts.insert(c.CounterpartyID, c);
    // Going through zero rows drops the old items with their fonts, colours and icons, so nothing
    // of the previous contents remains.
    Grid->setRowCount(0);
    Grid->setRowCount(int(people.size()));
    for (int r = 0; r < people.size(); ++r) {
        const auto& [id, name] = people[r];
        // One text per grid column, in the order of the captions. The last stays empty, since the
        // marks are shown there as an icon.
        QStringList cells = {QString::number(id), name, {}, {}, {}, {}, {}};
        const auto it = contracts.constFind(id);
        if (it != contracts.constEnd()) {
            cells[2] = it->NumberText();
            cells[3] = it->Date.toString(QStringLiteral("dd.MM.yyyy"));
            cells[4] = it->Expiration.isValid() ? it->Expiration.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            cells[5] = shortName(m_users.value(it->UserID));
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
        if (it != contracts.constEnd()) {
            if (const QColor color = nameColor(*it); color.isValid())
                Grid->item(r, 1)->setForeground(color);
            QFont bold = Grid->item(r, 2)->font();
            bold.setBold(true);
            bold.setUnderline(!it->Comment.isEmpty());
            Grid->item(r, 2)->setFont(bold);
            // Escaping comes before the line breaks are replaced; the other way round the inserted
            // tags would be escaped too and shown as text.
            Grid->item(r, 2)->setToolTip(it->Comment.toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>")));
            // Leaves a small margin in the row: with the section size of 22 set in the constructor
            // the icon side is 16.
            const int side = Grid->verticalHeader()->defaultSectionSize() - 6;
            Grid->item(r, 6)->setData(Qt::DecorationRole, markIcons(*it, side));
            Grid->item(r, 6)->setToolTip(marks(*it));
        }
        // The line is selected only after all its items are set, because the selection change
        // calls GridClick, which reads the key and number cells.
        if (id == keep)
            Grid->setCurrentCell(r, 1);
    }
    // When the earlier counterparty is no longer listed, or there was none, the first line is
    // taken. An empty grid keeps no selection.
    if (Grid->currentRow() < 0 && Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 1);
    // Called directly as well, since an empty grid may bring no selection signal and the buttons
    // must still be brought up to date.
    GridClick();
}

bool TDogovorForm::mayPrint() const
{
    return m_side == ContractSide::Client ? ctx().rights().ACCESS_CONTRACT_CLT_PRINT : ctx().rights().ACCESS_CONTRACT_WRK_PRINT;
}

// One button serves two actions, each with its own right: with a contract it opens the document
// and needs the print right, without one it creates and needs the create right. It is hidden when
// no line is selected. ActionBtnClick and the double click rely on this visibility as their check.
void TDogovorForm::GridClick()
{
    const bool has = CurrentHasContract();
    ActionBtn->setText(has ? QStringLiteral("Открыть") : QStringLiteral("Создать"));
    ActionBtn->setVisible(CurrentCounterparty() != 0 && (has ? mayPrint() : store().MayCreate()));
    SendBtn->setVisible(bool(FindContractMailer(host())));
}

void TDogovorForm::OpenContract(bool signedBlank)
{
    const int id = CurrentCounterparty();
    if (id == 0 || !CurrentHasContract())
        return;
    // The grid may be older than the database, so the contract is read again; if it has been
    // deleted since, nothing opens.
    const std::optional<Contract> c = store().Find(id, FirmID(), TypeCode());
    if (!c)
        return;
    QPushButton* b = signedBlank ? SignedOpenBtn : ActionBtn;
    b->setEnabled(false);
    // The destructor enables the button again on every way out, an exception included. Until then
    // a second click cannot start the same document twice.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{b};
    showContract(*c, signedBlank);
}

// Takes the contract itself rather than the selected line, so ActionBtnClick's callback can show a
// contract just stored even if the selection has moved. Only office errors are reported here;
// others pass on to the caller.
void TDogovorForm::showContract(const Contract& c, bool signedBlank)
{
    try {
        const office::WordDocument doc = FilledContract(ctx(), m_side, c, signedBlank);
        ShowDocument(ctx(), doc, QStringLiteral("Договор ") + ContractFileName(c.NumberText()));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось заполнить договор.<br>") + e.message());
    }
}

// Exports the lines of the grid that have a contract, in grid order. The names come from the grid,
// the contracts are read again one by one, and a contract deleted meanwhile is left out.
void TDogovorForm::ExportBtnClick()
{
    ctx().CheckConnection();
    const std::optional<Firm> firm = FirmStore(ctx()).Load(FirmID());
    ContractStore s = store();
    // The bar stands in the button's place until the workbook is shown or
    // the export fails.
    struct Progress {
        TDogovorForm* w;
        // Runs on success, on failure and on an exception, so the window cannot stay with its
        // button hidden or the application with the busy cursor. It pairs with the
        // setOverrideCursor that follows at once; keep nothing that can return between them.
        ~Progress()
        {
            w->PB->hide();
            w->ExportBtn->show();
            QApplication::restoreOverrideCursor();
        }
    } progress{this};
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // One step for each line and one more for building the workbook: with 10 lines the maximum is
    // 11, the loop ends at 10 and the finished book sets 11.
    PB->setRange(0, Grid->rowCount() + 1);
    PB->setValue(0);
    ExportBtn->hide();
    PB->show();
    QList<ContractExportRow> rows;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        PB->setValue(r + 1);
        // The loop does not return to the event loop, so the bar is painted at once to show each
        // step.
        PB->repaint();
        if (Grid->item(r, 2)->text().isEmpty())
            continue;
        if (const std::optional<Contract> c = s.Find(Grid->item(r, 0)->text().toInt(), FirmID(), TypeCode()))
            rows.append({Grid->item(r, 1)->text(), *c});
    }
    const bool client = m_side == ContractSide::Client;
    try {
        const office::Workbook book = ContractJournalBook(m_side, firm ? firm->FullName : QString(), ContractType->currentText(), rows, s.UserNames());
        PB->setValue(PB->maximum());
        ShowDocument(ctx(), book, client ? QStringLiteral("Договоры с клиентами") : QStringLiteral("Договоры с исполнителями"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    // Reached only when the workbook was shown; the failure branch above returns first, so failed
    // exports are not logged.
    ctx().SaveToLog(client ? QStringLiteral("Экспорт договоров с клиентами в Excel") : QStringLiteral("Экспорт договоров с исполнителями в Excel"));
}

// Called by the opener after the window exists. An unknown code falls back to the first type, and
// an empty taker hides the button again. The load is explicit because setting the index in code
// does not trigger one.
void TDogovorForm::SelectFor(int typeCode, std::function<void(int typeCode)> taker)
{
    Selected = std::move(taker);
    const int at = ContractType->findData(typeCode);
    ContractType->setCurrentIndex(at >= 0 ? at : 0);
    SelectBtn->setVisible(bool(Selected));
    LoadData();
}

void TDogovorForm::SelectBtnClick()
{
    if (!Selected || !SelectBtn->isVisible())
        return;
    // The taker and the code are copied first, because closing may destroy this window together
    // with its members. After CloseWindow only these local copies may be used.
    const auto taker = Selected;
    const int code = TypeCode();
    CloseWindow();
    taker(code);
}

// Needs a mailer, a selected line and a contract that still exists in the store. The PDF is made
// first, and the mailer gets its path only if that succeeded.
void TDogovorForm::SendBtnClick()
{
    const int id = CurrentCounterparty();
    const ContractMailer mailer = FindContractMailer(host());
    if (!mailer || id == 0 || !CurrentHasContract())
        return;
    ctx().CheckConnection();
    const std::optional<Contract> c = store().Find(id, FirmID(), TypeCode());
    if (!c)
        return;
    QString file;
    try {
        file = ContractPdf(ctx(), m_side, *c);
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось подготовить договор к отправке.<br>") + e.message());
        return;
    }
    // Stands outside the try block, so an error in the mailer itself is not reported as a failure
    // to prepare the contract.
    mailer({m_side, id, FirmID(), file, c->NumberText()});
}

// Opens the document when the line has a contract; otherwise prepares a new one and hands it to
// the card. Nothing is stored here: the journal hears of the new contract only through the card's
// Stored callback.
void TDogovorForm::ActionBtnClick()
{
    const int id = CurrentCounterparty();
    if (id == 0 || !ActionBtn->isVisible())
        return;
    if (CurrentHasContract()) {
        OpenContract(false);
        return;
    }
    ctx().CheckConnection();
    Contract c;
    c.CounterpartyID = id;
    c.FirmID = FirmID();
    c.Type = TypeCode();
    c.Date = ctx().clock().today();
    // Firm, type and date must be set before this call, since the proposed number depends on them.
    c.Number = store().ProposeNumber(c.FirmID, c.Type, c.Date);
    c.UserID = ctx().session().UserID;
    ActionBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{ActionBtn};
    TDogovorEditForm* card = TDogovorEditForm::Open(*host(), m_side, c, Grid->item(Grid->currentRow(), 1)->text());
    QPointer<TDogovorForm> self(this);
    // The card can outlive the journal, so the callback holds guarded pointers and does nothing
    // once the journal is gone. The checkbox is guarded separately because it belongs to the card.
    if (card)
        card->Stored = [self, open = QPointer<QCheckBox>(card->OpenOption)](const Contract& stored) {
            if (!self)
                return;
            self->LoadData();
            // The new contract opens filled from its blank when the card asks:
            // the contract stored, whichever firm the journal shows by now.
            if (open && open->isChecked() && self->mayPrint())
                self->showContract(stored, false);
        };
}

// Also reached by F2 and by a double click, hence the visibility test that stands for the right to
// edit. After a save the journal only reloads; the document is not opened as it may be for a new
// contract.
void TDogovorForm::EditBtnClick()
{
    const int id = CurrentCounterparty();
    if (!EditBtn->isVisible() || id == 0 || !CurrentHasContract())
        return;
    const std::optional<Contract> c = store().Find(id, FirmID(), TypeCode());
    if (!c)
        return;
    TDogovorEditForm* card = TDogovorEditForm::Open(*host(), m_side, *c, Grid->item(Grid->currentRow(), 1)->text());
    QPointer<TDogovorForm> self(this);
    if (card) {
        // With the focus on Cancel, keys typed right after opening do not land in a field of the
        // stored contract.
        card->CancelBtn->setFocus();
        card->Stored = [self](const Contract&) {
            if (self)
                self->LoadData();
        };
    }
}

// Also reached by the Delete key, so it tests the button's visibility as the right to delete and
// asks before acting. The store may still refuse; its reason is then shown and the grid stays as
// it was.
void TDogovorForm::DeleteBtnClick()
{
    const int id = CurrentCounterparty();
    if (!DeleteBtn->isVisible() || id == 0 || !CurrentHasContract())
        return;
    ctx().CheckConnection();
    const bool client = m_side == ContractSide::Client;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     client ? QStringLiteral("Вы действительно хотите <b>удалить договор</b> с клиентом?")
                            : QStringLiteral("Вы действительно хотите <b>удалить договор</b> с исполнителем?")))
        return;
    const Refusal r = store().Delete(id, FirmID(), TypeCode(), Grid->item(Grid->currentRow(), 1)->text());
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
}

bool TDogovorForm::FindLine(bool next)
{
    const QString text = Search->text();
    // An empty text would be contained in every line and move the selection to the first one.
    // Clearing the field therefore leaves the selection alone.
    if (text.isEmpty())
        return false;
    for (int r = next ? Grid->currentRow() + 1 : 0; r < Grid->rowCount(); ++r) {
        for (int c : {1, 2}) {
            const QTableWidgetItem* it = Grid->item(r, c);
            if (it && it->text().contains(text, Qt::CaseInsensitive)) {
                Grid->setCurrentCell(r, 1);
                Grid->scrollToItem(Grid->item(r, 1), QAbstractItemView::PositionAtCenter);
                return true;
            }
        }
    }
    return false;
}

// Handles the focus and the keys of the search field. Returning true consumes a key, so the field
// does not act on it too; everything else goes to the base class.
bool TDogovorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Search) {
        if (e->type() == QEvent::FocusIn) {
            NextSearch->show();
        } else if (e->type() == QEvent::FocusOut) {
            NextSearch->hide();
            // Clearing emits textChanged, but FindLine returns at once on the empty text, so the
            // line found stays selected when the user moves on to the grid or a button.
            Search->clear();
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl+Backspace empties the whole field, where the line edit would by itself remove
            // only a word.
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                Search->clear();
                return true;
            }
            if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) {
                FindLine(true);
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, e);
}

// Sees only the keys that the focused widget did not take. The search field uses Home and Delete
// for its own text, so pressing Delete there does not reach the deletion of a contract.
void TDogovorForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("dogovory.html"));
        return;
    case Qt::Key_F2:
        ui::RunGuarded([this] { EditBtnClick(); });
        return;
    case Qt::Key_Home:
        // Brings the selection to the first line from outside the grid. When the grid has the
        // focus, or is empty, the key goes on to the base class.
        if (!Grid->hasFocus() && Grid->rowCount() > 0) {
            Grid->setCurrentCell(0, 1);
            Grid->scrollToItem(Grid->item(0, 1));
            return;
        }
        break;
    case Qt::Key_Delete:
        ui::RunGuarded([this] { DeleteBtnClick(); });
        return;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
