/*
 * Runs the journal window of payment documents, of clients or of performers: the filter widgets
 * are gathered into one PDLogFilter, PDLog answers it with rows, and these fill m_rows and the
 * grid together. Grid row r is filled from m_rows[r], so the refreshes in place replace both at
 * once. Filter signals go through reloadOnFilter, which m_filling silences while code sets several
 * widgets; such code has to see to the load itself. The constructor loads nothing: an opener sets
 * the mode first, then calls LoadData and LoadLog, and change notices keep the rows current from
 * then on.
 */
#include "documents/windows/PDLogUnit.h"
#include "documents/windows/PeriodLogForm.h"
#include "documents/windows/RequisitesCard.h"

#include "documents/OrderPayDocs.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MarkIcons.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

// The order here is a contract with two positional lists: the captions given to MakeLogTable and
// the cells built in fillRow. A new column goes into all three at the same place, before ColCount,
// which serves as the loop limit.
enum Column { ColId, ColDate, ColNumber, ColKind, ColClient, ColSum, ColPaid, ColPayDate, ColByOrder, ColMarks, ColTax, ColTaxText, ColCount };

// The first three colour the client's name by how far the document has got on paper, the other two
// the paid sum of an invoice; fillRow chooses among them.
const QColor kSent(0x22, 0xB1, 0x4C), kScan(0x58, 0x80, 0xB4), kNone(0xE1, 0x00, 0x00);
const QColor kUnpaid(0xFF, 0x00, 0x00), kPartly(0x00, 0xB3, 0x00);

// One right of the three is enough, taken from the performer or the client set by the kind of
// journal. It decides whether the document menu can be reached at all, from the link or by right
// click.
bool anyDocRight(const Rights& r, bool workers)
{
    if (workers)
        return r.ACCESS_PD_WRK_EDIT || r.ACCESS_PD_WRK_DEL || r.ACCESS_PD_WRK_DOC;
    return r.ACCESS_PD_CLT_EDIT || r.ACCESS_PD_CLT_DEL || r.ACCESS_PD_CLT_DOC;
}

}  // namespace

TPDLogForm::TPDLogForm(AppContext& ctx) : TPDLogForm(ctx, false) {}

// The order inside matters: widgets first, then the commands, then the starting filters, and the
// reload connections last, so that setting the starting values does not set off a load of a
// half-built window.
TPDLogForm::TPDLogForm(AppContext& ctx, bool workers) : TChildForm(ctx), m_log(ctx, workers)
{
    setWindowTitle(workers ? QStringLiteral("Журнал платежных документов от исполнителя")
                           : QStringLiteral("Журнал платежных документов"));
    auto* root = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    root->addLayout(filters);

    ClientLabel = new QLabel(workers ? QStringLiteral("Исполнитель:") : QStringLiteral("Клиент:"), this);
    ClientName = new QComboBox(this);
    ClientName->setObjectName(workers ? QStringLiteral("WorkerName") : QStringLiteral("ClientName"));
    ClientName->setMinimumContentsLength(24);
    ClientName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ClientSearch = new QLineEdit(this);
    ClientSearch->setObjectName(workers ? QStringLiteral("WorkerSearch") : QStringLiteral("ClientSearch"));
    ui::LimitToFormat(ClientSearch, 60);
    ClientSearch->setPlaceholderText(QStringLiteral(" Найти"));
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->hide();
    // The condition keeps "далее" from coming back on focus in a journal of an order, where
    // SetOrderMode has hidden the whole client search.
    ui::FollowSearchFocus(ClientSearch, NextSearch, [this] { return !m_filter.orderMode; });
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(ClientName, 1);
    clientRow->addWidget(ClientSearch);
    clientRow->addWidget(NextSearch);
    filters->addWidget(ClientLabel, 0, 0);
    filters->addLayout(clientRow, 0, 1, 1, 3);

    FirmLabel = new QLabel(QStringLiteral("Фирма:"), this);
    Firm = new QComboBox(this);
    Firm->setObjectName(QStringLiteral("Firm"));
    AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), this);
    AllFirms->setObjectName(QStringLiteral("AllFirms"));
    AllFirms->hide();
    auto* firmRow = new QHBoxLayout;
    firmRow->addWidget(Firm, 1);
    firmRow->addWidget(AllFirms);
    filters->addWidget(FirmLabel, 1, 0);
    filters->addLayout(firmRow, 1, 1);

    auto* periodRow = new QHBoxLayout;
    DateFromLabel = new QLabel(QStringLiteral("c"), this);
    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateToLabel = new QLabel(QStringLiteral("по"), this);
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    for (QDateEdit* e : {DateFrom, DateTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    YesterdayBtn = new ui::TLinkLabel(QStringLiteral("Вчера"), this);
    TodayBtn = new ui::TLinkLabel(QStringLiteral("Сегодня"), this);
    PeriodBtn = new ui::TLinkLabel(QStringLiteral("Еще"), this);
    // The list names its element type because labels, date fields and links are different classes,
    // and no common type would be deduced from them.
    for (QWidget* w : std::initializer_list<QWidget*>{DateFromLabel, DateFrom, DateToLabel, DateTo, YesterdayBtn, TodayBtn, PeriodBtn})
        periodRow->addWidget(w);
    periodRow->addStretch();
    filters->addLayout(periodRow, 1, 2, 1, 2);

    auto* kindRow = new QHBoxLayout;
    PaymentFilter = new QComboBox(this);
    PaymentFilter->setObjectName(QStringLiteral("PaymentFilter"));
    // The position is the value: currentFilter casts the index straight to PDPayment, so the items
    // must keep the order of that enumeration.
    PaymentFilter->addItems({QStringLiteral("(Все)"), QStringLiteral("Неоплаченные"), QStringLiteral("Частично опл."),
                             QStringLiteral("Оплаченные")});
    DocType = new QComboBox(this);
    DocType->setObjectName(QStringLiteral("DocType"));
    // The index goes into the filter as the document kind, 0 meaning no restriction. "Счет" must
    // stay at 1, the kind fillRow treats as an invoice and the one the payment filter switches to.
    DocType->addItems({QStringLiteral("(Все)"), QStringLiteral("Счет"), QStringLiteral("Сч-ф"), QStringLiteral("Акт"),
                       QStringLiteral("УПД")});
    DocMenuBtn = new ui::TLinkLabel(QStringLiteral("Документ"), this);
    DocMenuBtn->setObjectName(QStringLiteral("DocMenuBtn"));
    ImportBtn = new ui::TLinkLabel(QStringLiteral("Выписка"), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setToolTip(QStringLiteral("Загрузить банковскую выписку"));
    ReportBtn = new ui::TLinkLabel(QStringLiteral("Отчеты"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    kindRow->addWidget(new QLabel(QStringLiteral("Оплата:"), this));
    kindRow->addWidget(PaymentFilter);
    auto* docTypeLabel = new QLabel(QStringLiteral("Фильтр:"), this);
    // SetPayMode finds this label by its object name to hide it, since no member points to it.
    docTypeLabel->setObjectName(QStringLiteral("DocTypeLabel"));
    kindRow->addWidget(docTypeLabel);
    kindRow->addWidget(DocType);
    kindRow->addStretch();
    kindRow->addWidget(ImportBtn);
    kindRow->addWidget(DocMenuBtn);
    kindRow->addWidget(ReportBtn);
    filters->addLayout(kindRow, 2, 0, 1, 4);
    filters->setColumnStretch(3, 1);

    Actions = MakeLogTable(this,
                           {QString(), QStringLiteral("Дата"), QStringLiteral("№ документа"), QStringLiteral("Документ"),
                            workers ? QStringLiteral("Исполнитель") : QStringLiteral("Клиент"), QStringLiteral("Сумма"),
                            QStringLiteral("Оплачено"), QStringLiteral("Дата оплаты"), QString(), QStringLiteral("Есть"),
                            QString(), QStringLiteral("НДС")},
                           ColClient);
    // These two hold raw numbers for the code; the tax is shown to the user as words in ColTaxText
    // instead.
    for (int c : {ColByOrder, ColTax})
        Actions->setColumnHidden(c, true);
    root->addWidget(Actions, 1);

    // Has to come before the layout below, which takes the panels and buttons as already made.
    buildCommands();
    root->addWidget(PaymentPanel);
    root->addWidget(PayPanel);
    root->addWidget(PrintPanel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {InvoicePaymentBtn, PayBtn, ExportXMLBtn, OpenBtn, SignedBtn, SendBtn, PrintBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    PeriodMenu = ui::MakePeriodPresetMenu(this, [this](int code) { SetPeriod(code); });

    // Puts off the load after typing in the client search: each start() begins the second anew, so
    // a quickly typed name costs one load, not one per letter.
    m_goLoad = new QTimer(this);
    m_goLoad->setSingleShot(true);
    m_goLoad->setInterval(1000);

    // The starting filters: the working firm, the last week.
    m_filling = true;
    // The entry for all firms carries 0 as its data, the same value currentFilter then passes as
    // firmId.
    Firm->addItem(QStringLiteral("(Все)"), 0);
    for (const OwnFirms::Firm& f : ctx.caches().Firms.firms)
        Firm->addItem(f.name, f.id);
    // With no current firm the index is 0, "(Все)". findData gives -1 for a firm that is not in
    // the list, and the next line turns that into 0 as well, so the box never stands without a
    // choice.
    const int firm = ctx.caches().Firms.CurrentFirmID != 0 ? Firm->findData(ctx.caches().Firms.CurrentFirmID) : 0;
    Firm->setCurrentIndex(firm < 0 ? 0 : firm);
    const QDate today = ctx.clock().now().date();
    DateFrom->setDate(today.addDays(-7));
    DateTo->setDate(today);
    m_filling = false;
    DocMenuBtn->setVisible(anyDocRight(ctx.rights(), workers));

    auto reload = [this] { reloadOnFilter(); };
    connect(ClientName, &QComboBox::currentIndexChanged, this, reload);
    connect(Firm, &QComboBox::currentIndexChanged, this, reload);
    connect(AllFirms, &QCheckBox::toggled, this, reload);
    connect(DocType, &QComboBox::currentIndexChanged, this, reload);
    // Payment states have a meaning for invoices only, so choosing one also switches the kind to
    // "Счет". That switch is made under m_filling, otherwise it would load once by its own signal
    // and again by the call below. The former flag is put back rather than cleared, in case the
    // change came from code that was itself filling.
    connect(PaymentFilter, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i > 0 && DocType->currentIndex() != 1) {
            const bool was = m_filling;
            m_filling = true;
            DocType->setCurrentIndex(1);
            m_filling = was;
        }
        reloadOnFilter();
    });
    connect(DateFrom, &QDateEdit::dateChanged, this, reload);
    connect(DateTo, &QDateEdit::dateChanged, this, reload);
    // Both ends of the period are set to one day, back days before today: 1 for "Вчера", 0 for
    // "Сегодня". Without m_filling the two date signals would each load, the first with a period
    // made of one new and one old date.
    auto setDay = [this](int back) {
        const QDate day = this->ctx().clock().now().date().addDays(-back);
        m_filling = true;
        DateFrom->setDate(day);
        DateTo->setDate(day);
        m_filling = false;
        ui::RunGuarded([this] { LoadLog(); });
    };
    connect(YesterdayBtn, &ui::TLinkLabel::clicked, this, ui::Guard([setDay] { setDay(1); }));
    connect(TodayBtn, &ui::TLinkLabel::clicked, this, ui::Guard([setDay] { setDay(0); }));
    connect(PeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PeriodMenu->popup(QCursor::pos()); }));
    connect(DocMenuBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (!m_rows.isEmpty())
            popupDocMenu(QCursor::pos());
    }));
    // The rights are asked again here because hiding the "Документ" link does not stop a right
    // click on the grid.
    connect(Actions, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        if (!m_rows.isEmpty() && anyDocRight(this->ctx().rights(), Workers()))
            popupDocMenu(Actions->viewport()->mapToGlobal(at));
    }));
    connect(ReportBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ReportMenu->popup(QCursor::pos()); }));
    connect(ClientSearch, &QLineEdit::textEdited, this, ui::Guard([this] { searchClient(false); }));
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { searchClient(true); }));
    connect(m_goLoad, &QTimer::timeout, this, ui::Guard([this] { LoadLog(); }));
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this](int row, int column) { doubleClicked(row, column); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Only the table of this journal's own kind counts, so a client payment does not disturb the
    // performer journal. A notice that arrives while filters are being filled is dropped.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table != (Workers() ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи")) || m_filling)
            return;
        // One listed document changed while no payment state filters the
        // journal: its row in place; anything else reloads.
        const bool listed = std::any_of(m_rows.cbegin(), m_rows.cend(), [&c](const PDLogRow& r) { return r.id == c.id; });
        // With a payment state chosen, a changed sum may take the document out of the list, which
        // a refresh in place would not show; added, deleted or unlisted documents also alter the
        // set of rows. A full load covers these cases but moves the selection back to the first
        // row.
        if (c.kind == Change::Kind::Changed && listed && PaymentFilter->currentIndex() == 0)
            ui::RunGuarded([this, id = c.id] { UpdatePD(id); });
        else
            ui::RunGuarded([this] { LoadLog(); });
    });
    if (workers)
        DependentWindows << QStringLiteral("WorkerPDEditForm") << QStringLiteral("PDTotalForm") << QStringLiteral("PDRequisitesForm")
                         << QStringLiteral("SetWorkerOrigForm") << QStringLiteral("PDBankChangeForm");
    else
        DependentWindows << QStringLiteral("PDEditForm") << QStringLiteral("PDTotalForm") << QStringLiteral("PDRequisitesForm")
                         << QStringLiteral("SetOrigForm");
    setMouseTracking(true);
    resize(900, 460);
}

// Fills the client list and returns it to "(Все)". Item 0 is that extra entry, so client i of
// m_clients stands at index i + 1, which searchClient relies on. Clearing and adding change the
// current index, hence the guard, and the caller must follow with LoadLog.
void TPDLogForm::LoadData()
{
    // "Отправить @" goes with the program's mail composer.
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
    // Restores the former value on leaving, also when reading the clients throws; a flag left on
    // would silence the filters for good.
    const QScopedValueRollback<bool> filling(m_filling, true);
    ClientName->clear();
    ClientName->addItem(QStringLiteral("(Все)"), 0);
    m_clients = m_log.Clients();
    for (const PDLogClient& c : m_clients)
        ClientName->addItem(c.name, c.id);
    ClientName->setCurrentIndex(0);
}

// Starts from m_filter, which holds the order mode and its ids, and lays the present state of the
// widgets over it. Hidden widgets are read too, so their values still reach PDLog in the order
// mode.
PDLogFilter TPDLogForm::currentFilter() const
{
    PDLogFilter f = m_filter;
    f.from = DateFrom->date();
    f.to = DateTo->date();
    f.clientId = ClientName->currentData().toInt();
    f.firmId = Firm->currentData().toInt();
    f.kind = DocType->currentIndex();
    // A combo box with no current item reports -1; this takes it as 0, "(Все)".
    f.payment = PDPayment(std::max(0, PaymentFilter->currentIndex()));
    f.findNumber = m_findNumber;
    f.toPay = m_toPay;
    // The documents of an order, whatever their firm; the invoices to pay
    // of the firm chosen unless "По всем фирмам".
    f.allFirms = m_filter.orderMode && (!m_toPay || AllFirms->isChecked());
    return f;
}

// The common end of the filter signals. It runs the load guarded, since a signal handler has no
// caller to take an exception.
void TPDLogForm::reloadOnFilter()
{
    if (m_filling)
        return;
    ui::RunGuarded([this] { LoadLog(); });
}

void TPDLogForm::LoadLog()
{
    ctx().CheckConnection();
    const PDLogFilter f = currentFilter();
    // The filter above already has its copy, so the number sought holds for this one load; the
    // next change of a filter loads by the widgets alone.
    m_findNumber.clear();
    m_rows = m_log.Load(f);
    Actions->setRowCount(0);
    // Going through zero rows first drops the old items with their colours and icons, so nothing
    // of the previous load remains in a row.
    Actions->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        fillRow(r, m_rows[r]);
    Actions->resizeColumnsToContents();
    // Columns fitted to their contents may only grow here: one of 80 pixels becomes 100, one of
    // 130 stays.
    for (int c : {ColDate, ColNumber, ColKind, ColSum, ColPaid, ColPayDate})
        Actions->setColumnWidth(c, std::max(100, Actions->columnWidth(c)));
    Actions->setColumnWidth(ColTaxText, std::max(50, Actions->columnWidth(ColTaxText)));
    // Each caption shows whole at any font size.
    QHeaderView* header = Actions->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || header->sectionResizeMode(c) == QHeaderView::Stretch)
            continue;
        // Column width against the caption plus 16 pixels: a caption of 95 needs 111, so a column
        // just set to 100 is widened to 111. Hidden and stretching columns are passed over above,
        // as their width is not ours to set.
        const int needs = header->fontMetrics().horizontalAdvance(Actions->horizontalHeaderItem(c) ? Actions->horizontalHeaderItem(c)->text() : QString()) + 16;
        if (Actions->columnWidth(c) < needs)
            Actions->setColumnWidth(c, needs);
    }
    // The grid keeps room for every column and the whole caption of the
    // stretching one, however few filters stand above it.
    int room = header->fontMetrics().horizontalAdvance(Actions->horizontalHeaderItem(ColClient)->text()) + 16;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && c != ColClient)
            room += Actions->columnWidth(c);
    Actions->setMinimumWidth(room + 2 * Actions->frameWidth() + 24);
    if (!m_rows.isEmpty())
        Actions->selectRow(0);
    ReadCopies();
    // Runs after each load, so the payment panel shows what is kept for the firm now chosen. In
    // the client journal it returns at once.
    ReadPayOptions();
}

// Writes one row from scratch. setItem deletes the item that stood in the cell, so the refreshes
// can call this on a filled row and no old colour or icon survives.
void TPDLogForm::fillRow(int row, const PDLogRow& d)
{
    const QLocale locale;
    // For 1234.5 the plain form is 1234.50; with the user's separator option the default locale
    // decides the grouping and the decimal sign.
    auto money = [&](const Money& m) {
        return ctx().options().personal.ThousandSeparate ? locale.toString(m.toDouble(), 'f', 2) : QString::number(m.toDouble(), 'f', 2);
    };
    const bool invoice = d.kind == 1;
    // The marks are pictures; the cell's text is for sorting and copying.
    QStringList markWords;
    if (d.scan)
        markWords << QStringLiteral("скан");
    // The original outranks the sending: a document with both gets only "оригинал" in the tooltip.
    // The scan is independent and may stand beside either.
    if (d.orig)
        markWords << QStringLiteral("оригинал");
    else if (d.sent)
        markWords << QStringLiteral("отправлен");
    // Positional, one text for each value of Column in its order. Payment columns are meant for
    // invoices: other kinds get a dash for the paid sum and no payment date.
    const QStringList cells = {QString::number(d.id),
                               d.date.toString(QStringLiteral("dd.MM.yyyy")),
                               d.numberText,
                               PDLog::KindName(d.kind),
                               d.client,
                               money(d.sum),
                               invoice ? money(d.paid) : QStringLiteral("—"),
                               invoice && d.payDate.isValid() ? d.payDate.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                               QString::number(d.byOrder),
                               QString(),
                               QString::number(d.tax),
                               PDLog::TaxText(d.tax)};
    for (int c = 0; c < ColCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == ColNumber || c == ColSum || c == ColPaid || c == ColPayDate || c == ColTaxText)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c == ColDate || c == ColNumber || c == ColSum || c == ColPaid || c == ColPayDate) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        Actions->setItem(row, c, item);
    }
    // A client with electronic document flow: the flow's mark in words
    // (received, sent or neither) in place of the pictures.
    if (d.edo) {
        Actions->item(row, ColMarks)->setText(d.orig ? QStringLiteral("✔ ЭДО") : d.sent ? QStringLiteral("► ЭДО") : QStringLiteral("ЭДО"));
    } else {
        const QPixmap icons = ui::MarkIcons(d.scan, d.orig, d.sent, 16);
        if (!icons.isNull())
            Actions->item(row, ColMarks)->setData(Qt::DecorationRole, icons);
    }
    Actions->item(row, ColMarks)->setToolTip(markWords.join(QStringLiteral(", ")));
    // A name keeps the normal colour once the original is there. Before that the first match wins:
    // sent, then scan, then neither, so a document both scanned and sent has the colour of a sent
    // one.
    if (!d.orig)
        Actions->item(row, ColClient)->setForeground(d.sent ? kSent : d.scan ? kScan : kNone);
    // For an invoice of 1000, nothing paid gives kUnpaid, 400 gives kPartly, and 1000 or more
    // leaves the normal colour. The zero test comes first, so an invoice with a zero sum and no
    // payment also counts as unpaid.
    if (invoice && d.paid == Money())
        Actions->item(row, ColPaid)->setForeground(kUnpaid);
    else if (invoice && d.paid < d.sum)
        Actions->item(row, ColPaid)->setForeground(kPartly);
}

// Turns the window into a list of the given documents. Call it before LoadLog, which reads the
// mode through currentFilter, and before SetPayMode, which shows again some of what is hidden
// here.
void TPDLogForm::SetOrderMode(const QList<int>& ids)
{
    m_filter.orderMode = true;
    m_filter.ids = ids;
    for (QWidget* w : std::initializer_list<QWidget*>{ClientLabel, ClientName, ClientSearch, NextSearch, FirmLabel, Firm,
                                                      DateFromLabel, DateFrom, DateToLabel, DateTo, YesterdayBtn, TodayBtn, PeriodBtn})
        w->hide();
    // The statement of a firm belongs to the journal of a period, and so
    // do the payment orders of a firm (but for the invoices to pay).
    ImportBtn->hide();
    PayBtn->hide();
}

// Offers the invoices of an order for payment: the firm box returns as the payer, and "По всем
// фирмам" starts checked, so the payer does not narrow the list until the user clears it. No load
// happens here; the caller does it after.
void TPDLogForm::SetPayMode()
{
    m_toPay = true;
    const bool was = m_filling;
    m_filling = true;
    DocType->hide();
    if (auto* label = findChild<QLabel*>(QStringLiteral("DocTypeLabel")))
        label->hide();
    DocType->setCurrentIndex(0);
    FirmLabel->setText(QStringLiteral("Плательщик:"));
    FirmLabel->show();
    Firm->show();
    AllFirms->setChecked(true);
    AllFirms->show();
    PayBtn->setVisible(Workers());
    m_filling = was;
}

// Code 8 asks PDLog for the dates of the chosen client and firm; other codes are counted from
// today by PresetDays. A code it does not know leaves the period and the rows untouched.
void TPDLogForm::SetPeriod(int p)
{
    ctx().CheckConnection();
    QDate from, to;
    if (p == 8) {
        std::tie(from, to) = m_log.AllDates(ClientName->currentData().toInt(), Firm->currentData().toInt());
    } else if (!PDLog::PresetDays(p, ctx().clock().now().date(), &from, &to)) {
        return;
    }
    m_filling = true;
    DateFrom->setDate(from);
    DateTo->setDate(to);
    m_filling = false;
    // Called directly, because the date signals were silenced while both ends were being set.
    LoadLog();
}

// Rereads one document and leaves the selection and the other rows alone. An id not in the journal
// changes nothing, and if PDLog returns no row the old one stays. The filters are not applied
// again here.
void TPDLogForm::UpdatePD(int id)
{
    ctx().CheckConnection();
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].id != id)
            continue;
        if (const std::optional<PDLogRow> d = m_log.Row(id)) {
            m_rows[r] = *d;
            fillRow(r, *d);
        }
        return;
    }
}

// The same refresh for several documents with one request to PDLog. It walks the rows rather than
// the ids, so ids that are not listed are ignored and listed ones without a fresh row keep their
// old content.
void TPDLogForm::UpdatePDs(const QList<int>& ids)
{
    ctx().CheckConnection();
    const QHash<int, PDLogRow> fresh = m_log.Rows(ids);
    for (int r = 0; r < m_rows.size(); ++r) {
        const auto it = fresh.constFind(m_rows[r].id);
        if (it == fresh.cend())
            continue;
        m_rows[r] = *it;
        fillRow(r, *it);
    }
}

// Asks for a number in the program's shared input box, or in a temporary one when there is none;
// own deletes the latter on return.
void TPDLogForm::SearchDoc()
{
    std::unique_ptr<TInputBoxForm> own;
    TInputBoxForm* box = InputBoxForm;
    if (!box) {
        own = std::make_unique<TInputBoxForm>();
        box = own.get();
    }
    box->setWindowTitle(QStringLiteral("Поиск документа"));
    box->InputLabel->setText(QStringLiteral("№ документа:"));
    box->SetMaxLength(10);
    box->InputText->clear();
    box->OKBtn->setText(QStringLiteral("Найти"));
    box->exec();
    // The text is taken before the limit of the box is changed back. The caption and the limit of
    // 50 are restored whether or not the user confirmed, because the shared box serves other
    // questions too.
    const QString text = box->InputText->text().trimmed();
    const bool confirmed = box->Tag == 1;
    box->OKBtn->setText(QStringLiteral("OK"));
    box->SetMaxLength(50);
    if (confirmed && !text.isEmpty())
        FindNumber(text);
}

// Leaves the number for the next currentFilter and loads at once. An empty number makes this an
// ordinary load.
void TPDLogForm::FindNumber(const QString& number)
{
    m_findNumber = number.trimmed();
    LoadLog();
}

// Looks for the text in the client's name or tax number, ignoring case. Typing searches from the
// top, "далее" from the item after the current one: at index 4 it starts with 5, which is
// m_clients[4]. There is no return to the top, and without a match the choice stays.
void TPDLogForm::searchClient(bool next)
{
    const QString text = ClientSearch->text().toLower();
    if (text.isEmpty())
        return;
    const int from = next ? ClientName->currentIndex() + 1 : 0;
    for (int i = from; i < ClientName->count(); ++i) {
        // Item 0, "(Все)", has no client behind it, so only its caption can match.
        const QString inn = i == 0 ? QString() : m_clients.value(i - 1).inn;
        if (!ClientName->itemText(i).toLower().contains(text) && !inn.toLower().contains(text))
            continue;
        // The guard stops the index change from loading at once; the load follows below,
        // immediately for "далее" and after the pause for typing.
        m_filling = true;
        ClientName->setCurrentIndex(i);
        m_filling = false;
        if (next)
            ui::RunGuarded([this] { LoadLog(); });
        else
            m_goLoad->start();  // typing on puts the load off
        return;
    }
}

// A key handled here returns without reaching the base class. The commands run guarded, so an
// error in one is reported and does not escape into Qt's event loop.
void TPDLogForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), Workers() ? QStringLiteral("platezhnye_dokumenty_ot_ispolnitelya.html")
                                      : QStringLiteral("zhurnal_platezhnykh_dokumentov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F2) {
        ui::RunGuarded([this] { PDEdit(); });
        return;
    }
    if (e->key() == Qt::Key_F3) {
        ui::RunGuarded([this] { PDOrig(); });
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        ui::RunGuarded([this] { PDDelete(); });
        return;
    }
    TChildForm::keyPressEvent(e);
}

// Gives null without the right to the client journal, so callers must check the result.
TPDLogForm* TPDLogForm::Open(TChildWindowHost& host, QAction* command)
{
    if (!HostContext(host).rights().ACCESS_PD_CLT_LOG)
        return nullptr;
    return OpenChildWindow<TPDLogForm>(host, {.name = QStringLiteral("PDLogForm"), .command = command},
                                       {.prepare = [](TPDLogForm& w) {
                                            // LoadData comes first because it resets the client
                                            // without loading; LoadLog then reads the filters in
                                            // their final state.
                                            w.LoadData();
                                            w.LoadLog();
                                        },
                                        .load = [](TPDLogForm& w) { w.Actions->setFocus(); }});
}

namespace {

// Shared by both ways of opening an order's documents. The title is set in prepare to replace the
// one the constructor gave.
TPDLogForm* openOrderJournal(TChildWindowHost& host, const QString& name, const QList<int>& ids, const QString& caption,
                             QAction* command)
{
    return OpenChildWindow<TPDLogForm>(host, {.name = name, .command = command, .buttonCaption = caption},
                                       {.prepare = [ids, caption](TPDLogForm& w) {
                                            w.SetOrderMode(ids);
                                            w.LoadData();
                                            w.LoadLog();
                                            w.setWindowTitle(caption);
                                        },
                                        .load = [](TPDLogForm& w) { w.Actions->setFocus(); }});
}

}  // namespace

// Null means a bad order id, no right, or an order without documents; in the last case the user is
// told and no empty window opens. By number the window takes the name that Open also uses,
// otherwise "OrderPDForm".
TPDLogForm* TPDLogForm::OpenForOrder(TChildWindowHost& host, int orderId, bool byNumber, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orderId <= 0 || !ctx.rights().ACCESS_PD_CLT_LOG)
        return nullptr;
    const QList<int> ids = PDLog(ctx).OrderDocumentIds(orderId);
    if (ids.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"), QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
        return nullptr;
    }
    const QString caption = byNumber ? OrderPayDocsCaption(ctx, orderId)
                                     : QStringLiteral("Платежные документы по заказу — ") + QString::number(orderId);
    return openOrderJournal(host, byNumber ? QStringLiteral("PDLogForm") : QStringLiteral("OrderPDForm"), ids, caption, command);
}

// Like OpenForOrder, but over the narrower choice of DirectDocumentIds and with a message of its
// own. For order 125 the caption ends in "— 125".
TPDLogForm* TPDLogForm::OpenFirmDocsForOrder(TChildWindowHost& host, int orderId)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orderId <= 0 || !ctx.rights().ACCESS_PD_CLT_LOG)
        return nullptr;
    const QList<int> ids = PDLog(ctx).DirectDocumentIds(orderId);
    if (ids.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"),
                                       QStringLiteral("<b>Нет платежных документов от фирмы</b> по данному заказу."));
        return nullptr;
    }
    return openOrderJournal(host, QStringLiteral("OrderPDForm"), ids,
                            QStringLiteral("Платежные документы по заказу — ") + QString::number(orderId), nullptr);
}

}  // namespace kv
