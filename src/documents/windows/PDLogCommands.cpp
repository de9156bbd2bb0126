// The commands of the client payment-document journal: the documents put
// out again (shown, on the signed blank, printed, e-mailed), invoices paid,
// a document's card, its requisites and marks, deletion, the reports of the
// chosen documents, the export and the totals.
#include "documents/windows/PDLogUnit.h"

#include "documents/ActRegister.h"
#include "shell/SettingsStore.h"
#include "documents/windows/RequisitesCard.h"
#include "bank/windows/ImportBankUnit.h"

#include "documents/OrderPayDocs.h"
#include "finance/PDJournal.h"
#include "finance/PaymentBooking.h"
#include "finance/windows/FinanceCard.h"
#include "finance/windows/PDEditUnit.h"
#include "finance/windows/PDRequisitesUnit.h"
#include "finance/windows/PDTotalUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "finance/windows/WorkerPDEditUnit.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/office/OfficeError.h"
#include "reports/ClientDetailReport.h"
#include "reports/DocumentListReport.h"
#include "reports/InvoiceStatement.h"
#include "documents/InvoiceRegister.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "edo/windows/ExportXMLUnit.h"
#include "shell/CommandRights.h"
#include "shell/DocumentOutput.h"
#include "shell/UserMessages.h"
#include "shell/ValueHelpers.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>

namespace kv {

using db::Query;

namespace {

// The grid's columns the commands read (as the window lays them out).
enum LogColumn { LogDate = 1, LogNumber = 2, LogPaid = 6, LogPayDate = 7, LogMarks = 9, LogTaxText = 11 };

// The entry's index is the document kind minus one: kind 1 reads Счет_ID, kind 3 reads Акт_ID. The
// strings go into the SQL text as column names of Заказы, so the order here must follow the kind
// numbers.
const char* const kDocLinks[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
// The same order of kinds for the performer's documents. documentsOrders takes one table or the
// other by its workers flag, so an entry moved in one must be moved in both.
const char* const kWorkerDocLinks[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};

// The parent passed in owns the button, so nothing has to delete it. The object name equals the
// member's name and lets the button be found by name.
QPushButton* logButton(QWidget* parent, const char* name, const QString& caption, bool bold = false)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

// The validator takes no digits, one or two, so an empty field is acceptable input and
// editingFinished still fires for it. That signal is what puts the "1" back; a pattern that
// demanded a digit would keep it from firing.
QLineEdit* copyField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToFormat(e, 2);
    e->setAlignment(Qt::AlignRight);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), e));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // A field left empty counts one copy.
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("1"));
    });
    return e;
}

// Asked twice for a report: when buildCommands decides whether its menu item is visible, and again
// at the start of PDInvoiceRegister and PDClientDetailInfoReport.
bool reportAllowed(AppContext& ctx, CommandId item)
{
    return !HiddenByRights(item, ctx.rights(), {});
}

// The orders of each document: the one it was issued for, or those linked
// to it (by ID, in order), a statement per kind whatever their number (a
// document issued for several orders at once, ByOrderID -1, names none). A
// performer document also counts the order of the subcontracted vehicle it
// was issued for.
QHash<int, QList<int>> documentsOrders(AppContext& ctx, const QList<PDLogRow>& rows, bool workers = false)
{
    // Keyed by document ID. A document for which no order was found gets no entry, so the callers
    // read with value(), which gives an empty list for a missing key and adds nothing to the hash.
    QHash<int, QList<int>> orders;
    QList<int> byKind[4];
    QList<int> all;
    for (const PDLogRow& r : rows) {
        // A client document with its own order needs no query: byOrder 512 gives {512} at once.
        // With 0 or -1 it goes on to the link columns. Performer documents take that way whatever
        // their byOrder. A kind outside 1 to 4 has no link column and is dropped.
        if (!workers && r.byOrder > 0)
            orders[r.id] = {r.byOrder};
        else if (r.kind >= 1 && r.kind <= 4) {
            byKind[r.kind - 1] << r.id;
            all << r.id;
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (byKind[k].isEmpty())
            continue;
        // The link column differs by kind, so the documents of one kind share one statement: at
        // most four run, however many rows were passed. The name comes from the constant tables
        // above, while the IDs are bound.
        const QString link = QString::fromUtf8(workers ? kWorkerDocLinks[k] : kDocLinks[k]);
        Query q(ctx.db());
        q.sql(QStringLiteral("select ID, %1 as DocID from Заказы where %1 in (").arg(link) + q.bindList(QStringLiteral("Док"), byKind[k])
              + QStringLiteral(") order by ID"));
        // One row comes back per order, so a document linked to three orders is met three times
        // and its list grows by one each time, in the order of the IDs.
        for (q.open(); !q.eof(); q.next())
            orders[q.integer(QStringLiteral("DocID"))] << q.integer(QStringLiteral("ID"));
    }
    // Second source, for performer documents: the order is reached through the Привлечены row that
    // the document's Sub_ID names. The list of IDs holds the four kinds together, because this
    // path does not depend on a link column.
    if (workers && !all.isEmpty()) {
        Query q(ctx.db());
        q.sql(QStringLiteral("select Привлечены.Заказ_ID as ID, ИспПлатежи.ID as DocID from Привлечены, ИспПлатежи where ИспПлатежи.ID in (")
              + q.bindList(QStringLiteral("Исп"), all)
              + QStringLiteral(") and ИспПлатежи.Sub_ID>0 and Привлечены.ID=ИспПлатежи.Sub_ID"));
        for (q.open(); !q.eof(); q.next()) {
            QList<int>& list = orders[q.integer(QStringLiteral("DocID"))];
            const int order = q.integer(QStringLiteral("ID"));
            // The same order may already have come through the link column; without this test it
            // would stand in the list twice.
            if (!list.contains(order))
                list << order;
        }
        // The orders just added stand at the end of their lists. Sorting brings back the order by
        // ID: {40, 55} with 47 added becomes {40, 47, 55}.
        for (QList<int>& list : orders)
            std::sort(list.begin(), list.end());
    }
    return orders;
}

// The first and the last start of the documents' orders; both invalid
// without orders.
std::pair<QDate, QDate> orderSpan(AppContext& ctx, const QList<PDLogRow>& rows)
{
    // The span is put together kind by kind, each with its own minimum and maximum. If the
    // invoices give 3 to 10 May and the acts 1 to 8 May, the result is 1 to 10 May. It reads the
    // client link columns, so it serves client documents.
    QDate first, last;
    QList<int> byKind[4];
    for (const PDLogRow& r : rows)
        if (r.kind >= 1 && r.kind <= 4)
            byKind[r.kind - 1] << r.id;
    for (int k = 0; k < 4; ++k) {
        if (byKind[k].isEmpty())
            continue;
        Query q(ctx.db());
        q.sql(QStringLiteral("select min(НачалоЗаказа) as Первый, max(НачалоЗаказа) as Последний from Заказы where %1 in (")
                  .arg(QString::fromUtf8(kDocLinks[k]))
              + q.bindList(QStringLiteral("Док"), byKind[k]) + u')');
        // A select of min and max without grouping returns one row even when no order matches, so
        // eof() is not asked. The dates are then empty, and the isValid tests below keep them out
        // of the span.
        q.open();
        const QDate a = q.dateTime(QStringLiteral("Первый")).date(), b = q.dateTime(QStringLiteral("Последний")).date();
        if (a.isValid() && (!first.isValid() || a < first))
            first = a;
        if (b.isValid() && (!last.isValid() || b > last))
            last = b;
    }
    return {first, last};
}

}  // namespace

// Makes the buttons, the two hover panels and both menus first, then sets what the rights and the
// client or performer side allow, and connects the signals last. Firm and ImportBtn are used but
// not created here, so they must exist before this runs.
void TPDLogForm::buildCommands()
{
    InvoicePaymentBtn = logButton(this, "InvoicePaymentBtn", QStringLiteral("Провести оплату"), true);
    ExportXMLBtn = logButton(this, "ExportXMLBtn", QStringLiteral("Выгрузить в ЭДО"));
    OpenBtn = logButton(this, "OpenBtn", QStringLiteral("Открыть"), true);
    SignedBtn = logButton(this, "SignedBtn", QStringLiteral("Уже подписанные"));
    SendBtn = logButton(this, "SendBtn", QStringLiteral("Отправить @"));
    PrintBtn = logButton(this, "PrintBtn", QStringLiteral("Печатать"));
    CloseBtn = logButton(this, "CloseBtn", QStringLiteral("Закрыть"));
    // Electronic document flow takes client documents.
    ExportXMLBtn->setVisible(!Workers());
    SendBtn->hide();

    // The hover panel of the payment: its date and payment order.
    PaymentPanel = new QFrame(this);
    PaymentPanel->setObjectName(QStringLiteral("PaymentPanel"));
    PaymentPanel->setFrameShape(QFrame::StyledPanel);
    auto* pay = new QHBoxLayout(PaymentPanel);
    InvoicePaymentDate = new QDateEdit(PaymentPanel);
    InvoicePaymentDate->setObjectName(QStringLiteral("InvoicePaymentDate"));
    InvoicePaymentDate->setCalendarPopup(true);
    InvoicePaymentDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The day comes from the context's clock, not from QDate::currentDate(), as it does for the
    // invoice statement below.
    InvoicePaymentDate->setDate(ctx().clock().now().date());
    PaymentOrder = new QLineEdit(PaymentPanel);
    PaymentOrder->setObjectName(QStringLiteral("PaymentOrder"));
    PaymentOrder->setMaxLength(20);
    ui::LimitToColumn(PaymentOrder, QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"));
    pay->addWidget(new QLabel(QStringLiteral("Дата оплаты:"), PaymentPanel));
    pay->addWidget(InvoicePaymentDate);
    pay->addWidget(new QLabel(QStringLiteral("Плат. поручение:"), PaymentPanel));
    pay->addWidget(PaymentOrder);
    pay->addStretch(1);
    PaymentPanel->hide();

    // The hover panel of printing: the copies of each kind.
    PrintPanel = new QFrame(this);
    PrintPanel->setObjectName(QStringLiteral("PrintPanel"));
    PrintPanel->setFrameShape(QFrame::StyledPanel);
    auto* print = new QHBoxLayout(PrintPanel);
    print->addWidget(new QLabel(QStringLiteral("Количество копий:"), PrintPanel));
    PDCopy1 = copyField(PrintPanel, "PDCopy1");
    PDCopy2 = copyField(PrintPanel, "PDCopy2");
    PDCopy3 = copyField(PrintPanel, "PDCopy3");
    PDCopy4 = copyField(PrintPanel, "PDCopy4");
    // The captions and the fields run in parallel, and their index is the kind minus one.
    // ReadCopies, WriteCopies and OpenBtnClick rely on the same order of the four fields.
    const QStringList kinds = {QStringLiteral("Счет"), QStringLiteral("Сч-ф"), QStringLiteral("Акт"), QStringLiteral("УПД")};
    const QList<QLineEdit*> copies = {PDCopy1, PDCopy2, PDCopy3, PDCopy4};
    for (int i = 0; i < 4; ++i) {
        print->addWidget(new QLabel(kinds[i], PrintPanel));
        print->addWidget(copies[i]);
    }
    print->addStretch(1);
    PrintPanel->hide();
    // The filter is what opens the panels: eventFilter gets the Enter event of these buttons and
    // shows the panel that belongs to the one entered.
    for (QPushButton* b : {InvoicePaymentBtn, PrintBtn})
        b->installEventFilter(this);

    // The document menu.
    DocMenu = new QMenu(this);
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PDEditBtn = item(DocMenu, "PDEditBtn", QStringLiteral("Редактировать"));
    PDChangeBtn = item(DocMenu, "PDChangeBtn", QStringLiteral("Изменить данные"));
    PDBankChangeBtn = item(DocMenu, "PDBankChangeBtn", QStringLiteral("Сменить банк"));
    // Set once here by the side of the journal. ApplyMenuRights sets it again, together with the
    // right, each time the menu opens.
    PDBankChangeBtn->setVisible(Workers());
    DocMenu->addSeparator();
    PDOrigBtn = item(DocMenu, "PDOrigBtn", QStringLiteral("Оригиналы документов"));
    PDExportXMLBtn = item(DocMenu, "PDExportXMLBtn", QStringLiteral("ЭДО"));
    PDExportXMLBtn->setVisible(!Workers());
    DocMenu->addSeparator();
    PDLogRefreshBtn = item(DocMenu, "PDLogRefreshBtn", QStringLiteral("Обновить журнал"));
    PDSearchBtn = item(DocMenu, "PDSearchBtn", QStringLiteral("Найти по номеру"));
    PDDeleteBtn = item(DocMenu, "PDDeleteBtn", QStringLiteral("Удалить"));

    // The report menu.
    ReportMenu = new QMenu(this);
    GetInvoiceReestrBtn = item(ReportMenu, "GetInvoiceReestrBtn", QStringLiteral("Счет-реестр"));
    PDClientDetailInfoReportBtn = item(ReportMenu, "PDClientDetailInfoReportBtn", QStringLiteral("Детализация оказания услуг"));
    PDActDetailedBtn = item(ReportMenu, "PDActDetailedBtn", QStringLiteral("Акт-реестр (подробный)"));
    ReportMenu->addSeparator();
    PDInvoiceReportBtn = item(ReportMenu, "PDInvoiceReportBtn", QStringLiteral("Ведомость по счетам"));
    PDDocumentListReportBtn = item(ReportMenu, "PDDocumentListReportBtn", QStringLiteral("Реестр документов для клиента"));
    PDExportBtn = item(ReportMenu, "PDExportBtn", QStringLiteral("Экспорт журнала в Excel"));
    ReportMenu->addSeparator();
    PDTotalBtn = item(ReportMenu, "PDTotalBtn", QStringLiteral("Итого по журналу ПД"));
    // Hiding the item is one half; the handler below tests the granted right again before it
    // builds the statement.
    PDInvoiceReportBtn->setVisible(!Workers() && reportAllowed(ctx(), cmd::TPDLogForm::PDInvoiceReportBtn));
    PDActDetailedBtn->setVisible(!Workers());
    GetInvoiceReestrBtn->setVisible(!Workers() && reportAllowed(ctx(), cmd::TPDLogForm::GetInvoiceReestrBtn));
    PDClientDetailInfoReportBtn->setVisible(!Workers() && reportAllowed(ctx(), cmd::TPDLogForm::PDClientDetailInfoReportBtn));
    // The client's reports and the signed blanks belong to client documents.
    PDDocumentListReportBtn->setVisible(!Workers());
    if (Workers())
        SignedBtn->hide();

    // The bank statement import books payments: only with the exchange right.
    ImportBtn->setVisible(ctx().rights().ACCESS_1C);
    // Kept as a function member so that the question can be replaced without touching
    // ImportBtnClick. Whatever is put here must return an empty string for a cancelled choice,
    // which the import takes as nothing to do.
    AskStatementFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Открыть банковскую выписку"), QString(),
                           QStringLiteral("1C Client-Bank Exchange (*.txt)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, true);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };

    // A disabled payment button also keeps its panel closed, since eventFilter tests isEnabled()
    // before it shows it. InvoicePaymentBtnClick checks the right once more.
    const Rights& r = ctx().rights();
    const bool mayPay = Workers() ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT;
    InvoicePaymentBtn->setEnabled(mayPay);
    InvoicePaymentDate->setEnabled(mayPay);
    // The first limit was taken from the column in Платежи. A performer's payment order belongs to
    // ИспПлатежи, so the limit is asked for again from that table.
    if (Workers())
        ui::LimitToColumn(PaymentOrder, QStringLiteral("ИспПлатежи"), QStringLiteral("PaymentOrder"));

    // Four buttons share one method and differ in the Output value alone, so a change in
    // OpenBtnClick reaches opening, signed blanks, printing and sending together.
    connect(OpenBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(Output::Open); }));
    connect(SignedBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(Output::Signed); }));
    connect(PrintBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(Output::Print); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenBtnClick(Output::Send); }));
    connect(InvoicePaymentBtn, &QPushButton::clicked, this, ui::Guard([this] { InvoicePaymentBtnClick(); }));
    connect(ImportBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ImportBtnClick(); }));
    connect(PDEditBtn, &QAction::triggered, this, ui::Guard([this] { PDEdit(); }));
    connect(PDChangeBtn, &QAction::triggered, this, ui::Guard([this] { PDChange(); }));
    connect(PDBankChangeBtn, &QAction::triggered, this, ui::Guard([this] { PDBankChange(); }));
    connect(PDOrigBtn, &QAction::triggered, this, ui::Guard([this] { PDOrig(); }));
    connect(PDExportXMLBtn, &QAction::triggered, this, ui::Guard([this] { ExportXML(); }));
    connect(ExportXMLBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportXML(); }));
    // Replaceable like AskStatementFile. getExistingDirectory returns an empty string on cancel,
    // and ExportXML stops on that.
    AskExportFolder = [this](const QString& title) { return QFileDialog::getExistingDirectory(this, title); };
    connect(PDDeleteBtn, &QAction::triggered, this, ui::Guard([this] { PDDelete(); }));
    connect(PDLogRefreshBtn, &QAction::triggered, this, ui::Guard([this] { LoadLog(); }));
    connect(PDSearchBtn, &QAction::triggered, this, ui::Guard([this] { SearchDoc(); }));
    connect(GetInvoiceReestrBtn, &QAction::triggered, this, ui::Guard([this] { PDInvoiceRegister(); }));
    connect(PDClientDetailInfoReportBtn, &QAction::triggered, this, ui::Guard([this] { PDClientDetailInfoReport(); }));
    connect(PDActDetailedBtn, &QAction::triggered, this, ui::Guard([this] { PDActDetailed(); }));
    connect(PDDocumentListReportBtn, &QAction::triggered, this, ui::Guard([this] { PDDocumentListReport(); }));
    // "Ведомость по счетам": the invoices of the journal's firm (or all), of
    // every client, from its earliest to its latest document, today within.
    connect(PDInvoiceReportBtn, &QAction::triggered, this, ui::Guard([this] {
        if (!ctx().rights().granted(QStringLiteral("ACCESS_REPORT_INVOICE")))
            return;
        report::InvoiceStatementRequest r;
        // The filter holds 0 when no firm is chosen, while the statement is given -1 in that case.
        const int firm = Firm->currentData().toInt();
        r.firmId = firm != 0 ? firm : -1;
        // Both ends start at today and are only moved outwards. Documents of 3 to 20 February seen
        // on 10 April give 3 February to 10 April. Rows without a valid date leave the span as it
        // is, and an empty journal gives today alone.
        r.begin = r.end = ctx().clock().now().date();
        for (const PDLogRow& row : m_rows) {
            if (row.date.isValid() && row.date < r.begin)
                r.begin = row.date;
            if (row.date.isValid() && row.date > r.end)
                r.end = row.date;
        }
        try {
            report::InvoiceStatement(ctx(), r);
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    }));
    connect(PDExportBtn, &QAction::triggered, this, ui::Guard([this] { PDExport(); }));
    connect(PDTotalBtn, &QAction::triggered, this, ui::Guard([this] { PDTotal(); }));
    // The firm filter chooses the copies' section.
    connect(Firm, &QComboBox::currentIndexChanged, this, ui::Guard([this] { ReadCopies(); }));
    buildPayOrders();
}

// ---- Selection -------------------------------------------------------------------------------------

QList<int> TPDLogForm::SelectedIds() const
{
    // Grid row r and m_rows[r] must be the same document. The rows are matched by index alone, so
    // reordering the grid without reordering m_rows would make the commands act on other
    // documents.
    QList<int> ids;
    // Column 0 stands for the whole row: a row counts as chosen when that cell is selected. The
    // IDs come out in the order of the grid, which decides which document is the first for the
    // reports.
    for (int r = 0; r < m_rows.size(); ++r)
        if (Actions->item(r, 0) && Actions->item(r, 0)->isSelected())
            ids << m_rows[r].id;
    // Without a selection the current row stands in. So the list is empty only when CurrentId() is
    // 0 too, and a command that has checked CurrentId() can count on at least one ID.
    if (ids.isEmpty() && CurrentId() != 0)
        ids << CurrentId();
    return ids;
}

// 0 means no document. currentRow() is -1 when the grid has no current cell, and the upper bound
// covers a grid row that m_rows does not hold.
int TPDLogForm::CurrentId() const
{
    const int r = Actions->currentRow();
    return r >= 0 && r < m_rows.size() ? m_rows[r].id : 0;
}

QList<PDLogRow> TPDLogForm::firstClientRows() const
{
    // The first chosen document found in the journal fixes the client, compared by ID. Of
    // documents with clients 7, 7, 9, 7 the first, second and fourth are returned. The reports
    // then take the client, firm or tax from the first row for the whole list.
    const QList<int> ids = SelectedIds();
    QList<PDLogRow> rows;
    int client = 0;
    for (int id : ids) {
        const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const PDLogRow& r) { return r.id == id; });
        // An ID that the journal no longer holds is skipped and does not fix the client.
        if (it == m_rows.cend())
            continue;
        if (rows.isEmpty())
            client = it->clientId;
        // Documents of other clients are passed over, also of one that
        // bears the same name.
        if (it->clientId == client)
            rows << *it;
    }
    return rows;
}

// ---- Menus, keys and the mouse ----------------------------------------------------------------------

void TPDLogForm::ApplyMenuRights()
{
    // Visibility only. The handlers test their rights again, because PDEdit and PDChange are also
    // reached by a double click, which does not pass through the menu.
    const Rights& r = ctx().rights();
    const bool w = Workers();
    PDEditBtn->setVisible(w ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT);
    PDChangeBtn->setVisible(w ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT);
    PDBankChangeBtn->setVisible(w && r.ACCESS_PD_WRK_EDIT);
    PDDeleteBtn->setVisible(w ? r.ACCESS_PD_WRK_DEL : r.ACCESS_PD_CLT_DEL);
    PDOrigBtn->setVisible(w ? r.ACCESS_PD_WRK_DOC : r.ACCESS_PD_CLT_DOC);
}

// The rights are applied on each opening, so a menu shown later follows the rights as they stand
// then.
void TPDLogForm::popupDocMenu(const QPoint& at)
{
    ApplyMenuRights();
    raise();
    DocMenu->popup(at);
}

// The return in a clever-mode branch leaves the lambda and so skips the opening. A column outside
// those listed, or the mode switched off, ends in OpenBtnClick as the "Открыть" button does. A row
// outside m_rows is ignored.
void TPDLogForm::doubleClicked(int row, int column)
{
    if (row < 0 || row >= m_rows.size())
        return;
    ui::RunGuarded([&] {
        if (ctx().options().personal.CleverMode) {
            if (column == LogDate || column == LogNumber || column == LogPaid || column == LogPayDate || column == LogMarks) {
                PDEdit();
                return;
            }
            if (column == LogTaxText) {
                PDChange();
                return;
            }
        }
        OpenBtnClick(Output::Open);
    });
}

// Showing one panel hides the other two, so at most one is open. The event is passed on to the
// base class and not swallowed, so the button still gets its own hover handling.
bool TPDLogForm::eventFilter(QObject* watched, QEvent* event)
{
    // The hover panels: onto a button, its panel shows.
    if (event->type() == QEvent::Enter) {
        // A disabled button leaves the panels as they are. Printing has no such test because
        // buildCommands does not tie its button to a right.
        if (watched == InvoicePaymentBtn && InvoicePaymentBtn->isEnabled()) {
            PrintPanel->hide();
            PayPanel->hide();
            PaymentPanel->show();
        } else if (watched == PayBtn && PayBtn->isEnabled()) {
            PrintPanel->hide();
            PaymentPanel->hide();
            PayPanel->show();
        } else if (watched == PrintBtn) {
            PaymentPanel->hide();
            PayPanel->hide();
            PrintPanel->show();
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// A panel does not close when the pointer leaves its button, so its fields can be reached; it
// closes here. Qt sends moves without a pressed mouse button only to a widget with mouse tracking
// on, and this closing depends on that.
void TPDLogForm::mouseMoveEvent(QMouseEvent* e)
{
    // Over the window's free area the panels go.
    PaymentPanel->hide();
    PayPanel->hide();
    PrintPanel->hide();
    TChildForm::mouseMoveEvent(e);
}

// ---- Copies ------------------------------------------------------------------------------------------

QString TPDLogForm::copyKey(int i) const
{
    // The index counts from 0 and the key from 1: index 0 of the client journal gives
    // CLT_PD1_Copy, index 3 of the performers' gives WRK_PD4_Copy. Reading and writing both go
    // through here, so their keys cannot drift apart.
    return (Workers() ? QStringLiteral("WRK_PD%1_Copy") : QStringLiteral("CLT_PD%1_Copy")).arg(i + 1);
}

void TPDLogForm::ReadCopies()
{
    const IniFile ini(ctx().env().WorkDir + kPropertiesFile);
    const int firm = Firm->currentData().toInt();
    // Firm 5 reads section PD_FIRM_5; with no firm chosen the common section PD_FIRM is read.
    // Counts typed in but not yet saved by WriteCopies are replaced when the firm filter changes.
    const QString section = firm != 0 ? QStringLiteral("PD_FIRM_") + QString::number(firm) : QStringLiteral("PD_FIRM");
    // Used when the settings have no value: one copy of the invoice and of the second kind, two of
    // the act and of the УПД.
    const char* defaults[] = {"1", "1", "2", "2"};
    const QList<QLineEdit*> copies = {PDCopy1, PDCopy2, PDCopy3, PDCopy4};
    for (int i = 0; i < 4; ++i)
        copies[i]->setText(ini.readString(section, copyKey(i), QString::fromLatin1(defaults[i])));
}

void TPDLogForm::WriteCopies(int firmId)
{
    // The filter decides whether a firm's section is written, and the argument supplies its
    // number. With no firm chosen the argument is not used and the counts go to the common
    // section, the one ReadCopies reads in that state.
    const QString section = Firm->currentData().toInt() != 0 ? QStringLiteral("PD_FIRM_") + QString::number(firmId) : QStringLiteral("PD_FIRM");
    QList<QPair<QString, QString>> values;
    const QList<QLineEdit*> copies = {PDCopy1, PDCopy2, PDCopy3, PDCopy4};
    for (int i = 0; i < 4; ++i) {
        // Text set by the program does not fire editingFinished, and a field still being edited
        // has not fired it yet, so the rule for an empty field is applied again before saving.
        if (copies[i]->text().trimmed().isEmpty())
            copies[i]->setText(QStringLiteral("1"));
        values.append({copyKey(i), copies[i]->text()});
    }
    try {
        IniFile(ctx().env().WorkDir + kPropertiesFile).writeStrings(section, values);
    } catch (const IniError&) {
        // The counts are a convenience: a settings file that cannot be
        // written does not stop the documents.
    }
}

// ---- Output -------------------------------------------------------------------------------------------

bool TPDLogForm::OpenBtnClick(Output how)
{
    // Returns true only if the whole run went through and each chosen document reported itself
    // issued. An empty choice returns false before anything is touched, the saved counts included.
    const QList<int> chosen = SelectedIds();
    if (chosen.isEmpty())
        return false;
    RebuildOutput out;
    // A letter takes the documents on the signed blank, so Send sets this flag as well as its own.
    out.signedBlank = how == Output::Signed || how == Output::Send;
    const bool workers = Workers();
    out.print = how == Output::Print;
    out.send = how == Output::Send;
    const QList<QLineEdit*> copies = {PDCopy1, PDCopy2, PDCopy3, PDCopy4};
    // The index is again the kind minus one, so out.copies[3] holds the count for УПД.
    for (int i = 0; i < 4; ++i)
        out.copies[std::size_t(i)] = std::max(0, copies[i]->text().toInt());
    bool ok = true;
    int lastFirm = 0, lastClient = 0, firstOrder = 0;
    QStringList files, descriptions, orders;
    QList<PDLogRow> sent;
    // An error the database or the office throws is shown here; the
    // documents then did not all come out, and no letter goes without them.
    const bool ran = ui::RunGuarded([&] {
        // Asked once before the loop; if it throws, no document is rebuilt and ran becomes false.
        ctx().CheckConnection();
        for (int id : chosen) {
            // The row is wanted only for the firm, the description and the letter. A document no
            // longer in the journal is still rebuilt by its ID, and the test after the output
            // skips the rest for it.
            const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const PDLogRow& r) { return r.id == id; });
            try {
                const IssuedDocument doc = workers ? RebuildWorkerDocument(ctx(), id, out) : RebuildClientDocument(ctx(), id, out);
                // Neither message ends the loop. What counts for the result is doc.issued below:
                // once one document is not issued, ok stays false, though the following ones are
                // still put out.
                if (!doc.outputError.isEmpty())
                    ctx().messages().ShowInformation(QStringLiteral("Ошибка"), doc.outputError);
                if (!doc.notice.isEmpty())
                    ctx().messages().ShowInformation(QStringLiteral("Информация"), doc.notice);
                ok = ok && doc.issued;
                if (row == m_rows.cend())
                    continue;
                // Overwritten by each document, so after the loop it holds the firm of the last
                // one found. That firm goes into the letter and names the settings section in
                // WriteCopies.
                lastFirm = row->firmId;
                if (how == Output::Send) {
                    // A document that gave no file adds no attachment but is still named in the
                    // description.
                    if (!doc.file.isEmpty())
                        files << doc.file;
                    // A document without a number of its own goes by its
                    // postfix alone, as the journal shows it.
                    descriptions << PDLog::KindName(row->kind) + QStringLiteral(" № ")
                                        + (workers ? row->numberText : DocumentNumberText(row->number, row->postfix));
                    sent << *row;
                }
            } catch (const DocumentError& e) {
                // A DocumentError ends the run: the return leaves the lambda, and the remaining
                // documents are not put out. As the error was caught here, RunGuarded sees an
                // ordinary end, so ok has to be cleared by hand or the letter would still go.
                ctx().messages().ShowInformation(e.title(), e.html());
                // The card that lacks a requisite opens to fill it.
                if (host())
                    OpenRequisitesCard(*host(), e.card());
                ok = false;
                return;
            }
        }
        // The orders of the documents sent, read at once.
        const QHash<int, QList<int>> linked = documentsOrders(ctx(), sent, workers);
        // firstOrder becomes the first order of the first sent document that has one. The list
        // keeps an order once: documents with orders {12, 15} and {15, 18} give "12,15,18".
        // Outside Send the list sent is empty and nothing is collected.
        for (const PDLogRow& r : sent)
            for (int o : linked.value(r.id)) {
                if (firstOrder == 0)
                    firstOrder = o;
                if (!orders.contains(QString::number(o)))
                    orders << QString::number(o);
            }
    });
    // Two kinds of failure meet here: ok covers what was caught or reported inside the loop, ran
    // covers an error that left the lambda.
    ok = ok && ran;
    // The counts as used go back to the settings, whichever button it was.
    WriteCopies(lastFirm);
    if (how == Output::Send && ok) {
        // Both statements name their column Кто, so one read below serves clients and performers.
        // The counterparty is taken from the last chosen document, as the firm is.
        Query c(ctx().db(), workers ? QStringLiteral("select Исполнитель_ID as Кто from ИспПлатежи where ID=:ID")
                                    : QStringLiteral("select Клиент_ID as Кто from Платежи where ID=:ID"));
        c.bind(QStringLiteral("ID"), chosen.last()).open();
        lastClient = c.integer(QStringLiteral("Кто"));
        // Without a mailer no letter is made and the result stays true, since the documents
        // themselves came out.
        if (const PayDocsMailer mailer = FindPayDocsMailer(host())) {
            PayDocsMail mail;
            mail.client = !workers;
            mail.counterpartyId = lastClient;
            mail.firmId = lastFirm;
            mail.orderId = firstOrder;
            mail.files = files;
            mail.description = descriptions.join(QStringLiteral("; "));
            mail.byOrders = orders.join(u',');
            mail.subject = QStringLiteral("Счет за услуги");
            mail.text = QStringLiteral("Высылаю платежные документы.");
            // Guarded on its own: an error while the letter is prepared is handled here and does
            // not change the result.
            ui::RunGuarded([&] { mailer(mail); });
        }
    }
    return ok;
}

// ---- Payment -----------------------------------------------------------------------------------------

void TPDLogForm::InvoicePaymentBtnClick()
{
    // Works in two rounds. The first pays the chosen invoices, with the paid ones confirmed
    // beforehand; the second pays those that turned out to be paid meanwhile, if the user agrees.
    // Both go through the pay lambda with the same date and payment order.
    if (!(Workers() ? ctx().rights().ACCESS_PD_WRK_EDIT : ctx().rights().ACCESS_PD_CLT_EDIT) || !InvoicePaymentBtn->isEnabled())
        return;
    const QList<int> chosen = SelectedIds();
    if (chosen.isEmpty())
        return;
    ctx().CheckConnection();
    // Paid already: asked first; "Нет" passes it over.
    auto askAgain = [this](const PDLogRow& row) {
        return ctx().messages().AskQuestion(QStringLiteral("Уже оплачен"),
                                            QStringLiteral("<b>Счет № %1 — уже оплачен</b>.<br><br><b>Провести оплату</b> повторно с указанной датой?")
                                                .arg(row.numberText.toHtmlEscaped()));
    };
    // invoices holds what is to be paid; unasked is the part of it that the journal showed as not
    // fully paid, so no question was put. The booking needs the second list to know which invoices
    // it may pass over.
    QList<int> invoices, unasked;
    for (int id : chosen) {
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const PDLogRow& r) { return r.id == id; });
        // Kind 1 is the invoice; acts and the other kinds in the selection are passed over without
        // a message.
        if (row == m_rows.cend() || row->kind != 1)
            continue;
        // With a sum of 1000, a paid amount of 1000 or more brings the question, while 600 goes
        // straight to unasked. A sum of 0 counts as paid.
        if (row->paid >= row->sum) {
            if (!askAgain(*row))
                continue;
        } else {
            unasked << id;
        }
        invoices << id;
    }
    // Both values are copied before the first round, because a successful round clears the
    // PaymentOrder field and the second round must book with the same text.
    const QDate day = InvoicePaymentDate->date();
    const QString paymentOrder = PaymentOrder->text();
    // An invoice shown unpaid may have been paid on another workstation
    // since the journal was read: the booking passes it over, and it is
    // asked about as the journal asks of a paid one.
    QList<int> paidMeanwhile;
    // The first round may reload m_rows, and under a payment filter an invoice just found paid may
    // drop out of it. The second question therefore looks in this copy, taken before anything was
    // booked.
    const QList<PDLogRow> shown = m_rows;
    const auto pay = [&](const QList<int>& ids, const QList<int>& unaskedIds) {
        // An empty list is not a success: the first call then ends the command, and the second
        // simply does nothing.
        if (ids.isEmpty())
            return false;
        Booking b;
        bool done = false;
        {
            // The journal's own rows follow below; a refusal of the database
            // leaves the filters working all the same.
            const QScopedValueRollback<bool> quiet(m_filling, true);
            // The result b is filled inside the command and used only after done is true. The side
            // chosen here decides whether client or performer documents are booked.
            done = RunBookingCommand(ctx(), [&] {
                b = PaymentBooking(ctx(), Workers() ? BookSide::Worker : BookSide::Client)
                        .PayInvoices(ids, day, paymentOrder, unaskedIds, &paidMeanwhile);
            });
        }
        // On a refusal the date, the payment order and the panel stay as they were, so the user
        // can try again without typing them anew.
        if (!done)
            return false;
        // The rows follow in place, unless a payment state filters the journal.
        if (PaymentFilter->currentIndex() != 0)
            LoadLog();
        else
            UpdatePDs(ids);
        // The notices go out after the rows are up to date, and only for a booking that was
        // carried out.
        SendBookingNotices(host(), b);
        PaymentOrder->clear();
        PaymentPanel->hide();
        return true;
    };
    // If the first round was refused or had nothing to pay, the question about invoices paid
    // meanwhile is not put.
    if (!pay(invoices, unasked))
        return;
    QList<int> again;
    for (int id : std::as_const(paidMeanwhile)) {
        const auto row = std::find_if(shown.cbegin(), shown.cend(), [id](const PDLogRow& r) { return r.id == id; });
        if (row != shown.cend() && askAgain(*row))
            again << id;
    }
    // The second list is empty because these invoices have now been asked about, so there are none
    // left to pass over. There is no third round.
    pay(again, {});
}

// ---- Card, requisites, marks, deletion ------------------------------------------------------------

void TPDLogForm::PDEdit()
{
    // The card is for one document, so it opens for the current row even when several are
    // selected. PDChange hands the whole selection over.
    const Rights& r = ctx().rights();
    if (!(Workers() ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT) || !host() || CurrentId() == 0)
        return;
    if (Workers())
        TWorkerPDEditForm::Open(*host(), CurrentId(), this);
    else
        TPDEditForm::Open(*host(), CurrentId(), this, true);
}

void TPDLogForm::PDChange()
{
    const Rights& r = ctx().rights();
    if (!(Workers() ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT) || !host() || CurrentId() == 0)
        return;
    // The side is passed as a number, 2 for performers here, while TSetOrigForm in PDOrig gets 3
    // for them. The two must not be merged into one constant.
    TPDRequisitesForm::Open(*host(), Workers() ? 2 : 1, SelectedIds(), this);
}

void TPDLogForm::PDBankChange()
{
    // Performer journal only. The CurrentId() test also ensures that SelectedIds() gives the form
    // at least one document.
    if (!Workers() || !ctx().rights().ACCESS_PD_WRK_EDIT || !host() || CurrentId() == 0)
        return;
    ctx().CheckConnection();
    TPDBankChangeForm::Open(*host(), SelectedIds(), this);
}

void TPDLogForm::PDOrig()
{
    // Marks have their own right, apart from the editing right that PDEdit and PDChange ask for.
    const Rights& r = ctx().rights();
    if (!(Workers() ? r.ACCESS_PD_WRK_DOC : r.ACCESS_PD_CLT_DOC) || !host() || CurrentId() == 0)
        return;
    TSetOrigForm::Open(*host(), Workers() ? 3 : 1, SelectedIds(), this);
}

void TPDLogForm::ExportXML()
{
    if (Workers() || !host() || CurrentId() == 0)
        return;
    const QList<int> ids = SelectedIds();
    // The export form may call reload after the journal has been closed. QPointer turns null when
    // the window is destroyed, and the callback then does nothing.
    QPointer<TPDLogForm> self(this);
    const auto reload = [self] {
        if (self)
            self->LoadLog();
    };
    // One document opens the export form; two or more are written to a folder without it, and one
    // message at the end gives the counts.
    if (ids.size() <= 1) {
        TExportXMLForm::Open(*host(), CurrentId(), reload);
        return;
    }
    const int n = int(ids.size());
    const int tail = n % 10;
    QString word;
    // The Russian word form follows the number: 11 and 25 take "документов", 21 takes "документ",
    // 23 takes "документа". The test for 5 to 20 comes first because 11 to 14 end in 1 to 4 but do
    // not follow them. Above 100 the word stays empty and the title shows the bare number.
    if (n <= 100)
        word = (n % 100 >= 5 && n % 100 <= 20) || tail == 0 || tail >= 5 ? QStringLiteral(" документов")
               : tail == 1                                              ? QStringLiteral(" документ")
                                                                        : QStringLiteral(" документа");
    // An unset AskExportFolder counts as a cancelled choice.
    const QString folder = AskExportFolder ? AskExportFolder(QStringLiteral("Выгрузка XML для ЭДО (") + QString::number(n) + word + u')')
                                           : QString();
    if (folder.isEmpty())
        return;
    ctx().CheckConnection();
    const TExportXMLForm::BatchResult r = TExportXMLForm::ExportBatch(ctx(), ids, folder, reload);
    QString text = QStringLiteral("Выгружено документов:  <b>") + QString::number(r.exported) + QStringLiteral("</b>");
    // What was not exported is reported as refused: 8 chosen and 6 exported give 2. The line is
    // left out when the batch went through whole.
    if (r.exported < n)
        text += QStringLiteral("<br><br>Отказано документов:  <b>") + QString::number(n - r.exported) + QStringLiteral("</b>");
    ctx().messages().ShowInformation(QStringLiteral("Выполнено"), text);
}

void TPDLogForm::PDDelete()
{
    if (!(Workers() ? ctx().rights().ACCESS_PD_WRK_DEL : ctx().rights().ACCESS_PD_CLT_DEL))
        return;
    const QList<int> chosen = SelectedIds();
    if (chosen.isEmpty())
        return;
    ctx().CheckConnection();
    // The general wording stays for several documents, and also for a single one that the journal
    // no longer holds. Otherwise the question names the kind and the number, escaped because the
    // message is HTML.
    QString question = QStringLiteral("Вы действительно хотите <b>удалить выделенные документы?</b>");
    if (chosen.size() == 1) {
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const PDLogRow& r) { return r.id == chosen.first(); });
        if (row != m_rows.cend())
            question = QStringLiteral("Вы действительно хотите <b>удалить %1 № %2?</b>")
                           .arg(PDLog::KindName(row->kind), row->numberText.toHtmlEscaped());
    }
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"), question))
        return;
    {
        // m_filling is set for the time of the deletion and restored at the end of the block, also
        // when an exception leaves it. The block closes before LoadLog, which thus runs with the
        // former value.
        const QScopedValueRollback<bool> quiet(m_filling, true);
        RunBookingCommand(ctx(), [&] {
            if (Workers())
                DeleteWorkerDocuments(ctx(), chosen);
            else
                DeleteClientDocuments(ctx(), chosen);
        });
    }
    // The journal is read again whether or not the deletion went through, so it shows what the
    // database holds after a refusal too.
    LoadLog();
}

// ---- Reports ------------------------------------------------------------------------------------------

void TPDLogForm::PDInvoiceRegister()
{
    if (!reportAllowed(ctx(), cmd::TPDLogForm::GetInvoiceReestrBtn))
        return;
    const QList<PDLogRow> rows = firstClientRows();
    if (rows.isEmpty())
        return;
    ctx().CheckConnection();
    // The orders of the documents in the order of the rows, each once, since an invoice and its
    // act usually link to the same order.
    QList<int> orders;
    const QHash<int, QList<int>> linked = documentsOrders(ctx(), rows);
    for (const PDLogRow& r : rows)
        for (int o : linked.value(r.id))
            if (!orders.contains(o))
                orders << o;
    if (orders.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не найдены заказы</b> для формирования счета-реестра."));
        return;
    }
    try {
        // The first document decides the VAT: none, or its own rate and
        // rule (one issued before the rule was stored: the settings' rule).
        const int tax = rows.first().tax;
        // A tax of -1 means a document without VAT, and no rate is passed then. A tax of 20 is
        // passed as the rate 20.
        CreateInvoiceRegister(ctx(), orders, tax == -1, false, tax == -1 ? std::nullopt : std::optional<int>(tax),
                              DocumentVatRule(ctx(), rows.first().id));
    } catch (const DocumentError& e) {
        ctx().messages().ShowInformation(e.title(), e.html());
    }
}

void TPDLogForm::PDActDetailed()
{
    const QList<PDLogRow> rows = firstClientRows();
    if (rows.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Уточнение"), QStringLiteral("Необходимо <b>выбрать заказ</b>."));
        return;
    }
    ctx().CheckConnection();
    ActRegisterRequest r;
    // Client, firm and tax are read from the database for the first document, and the register is
    // made for all the rows with them. firstClientRows makes sure that they share the client.
    Query first(ctx().db(), QStringLiteral("select Клиент_ID, Налог, Фир_ID from Платежи where ID=:ID"));
    first.bind(QStringLiteral("ID"), rows.first().id).open();
    r.clientId = first.integer(QStringLiteral("Клиент_ID"));
    r.firmId = first.integer(QStringLiteral("Фир_ID"));
    const int tax = first.integer(QStringLiteral("Налог"));
    // With tax -1 both the rate and the rule are 0; with tax 20 the rate is 20 and the rule is
    // looked up.
    r.withoutNds = tax == -1;
    r.rate = r.withoutNds ? 0 : tax;
    // The rule the first document was issued with (one issued before the
    // rule was stored: the settings' rule), as the act itself is issued again.
    r.rule = r.withoutNds ? 0
                          : DocumentVatRule(ctx(), rows.first().id)
                                .value_or(ctx().settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt());
    // The title is set only for a single act, kind 3, as number and date. For several documents or
    // another kind it stays as the request has it by default.
    if (rows.size() == 1 && rows.first().kind == 3)
        r.docTitle = rows.first().numberText + QStringLiteral(" от ") + rows.first().date.toString(QStringLiteral("dd.MM.yyyy"));
    const QHash<int, QList<int>> linked = documentsOrders(ctx(), rows);
    for (const PDLogRow& d : rows)
        for (int o : linked.value(d.id))
            if (!r.orders.contains(o))
                r.orders << o;
    if (r.orders.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не найдены заказы</b> для формирования подробного акта."));
        return;
    }
    // The period is taken from the collected orders themselves and not through orderSpan, so an
    // order known only from byOrder counts as well. The time of day is kept.
    Query span(ctx().db());
    span.add(QStringLiteral("select min(НачалоЗаказа) as Первый, max(НачалоЗаказа) as Последний from Заказы where ID in (%1)")
                 .arg(span.bindList(QStringLiteral("Заказы"), r.orders)));
    span.open();
    r.begin = span.dateTime(QStringLiteral("Первый"));
    r.end = span.dateTime(QStringLiteral("Последний"));
    try {
        ActRegister(ctx(), r);
    } catch (const DocumentError& e) {
        ctx().messages().ShowInformation(e.title(), e.html());
    }
}

void TPDLogForm::PDClientDetailInfoReport()
{
    if (!reportAllowed(ctx(), cmd::TPDLogForm::PDClientDetailInfoReportBtn))
        return;
    const QList<PDLogRow> rows = firstClientRows();
    if (rows.isEmpty())
        return;
    ctx().CheckConnection();
    report::DetailRequest r;
    const QHash<int, QList<int>> linked = documentsOrders(ctx(), rows);
    // A document goes in with byOrder 0 and at least one linked order. One with byOrder 512 or -1
    // is left out, and if none remain the message below is shown.
    for (const PDLogRow& d : rows)
        if (d.byOrder == 0 && !linked.value(d.id).isEmpty())
            r.documents.append({d.kind, d.id});
    if (r.documents.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Не найдены заказы</b> для формирования детализации оказания услуг."));
        return;
    }
    Query c(ctx().db(), QStringLiteral("select Клиент_ID from Платежи where ID=:ID"));
    c.bind(QStringLiteral("ID"), rows.first().id).open();
    // r.documents is not empty here, so at least one order is linked through a column that
    // orderSpan reads.
    const auto [first, last] = orderSpan(ctx(), rows);
    r.base.firmId = rows.first().firmId;
    r.base.clientId = c.integer(QStringLiteral("Клиент_ID"));
    r.base.begin = first;
    r.base.end = last;
    try {
        report::ClientDetailReport(ctx(), r);
    } catch (const DocumentError& e) {
        ctx().messages().ShowInformation(e.title(), e.html());
    }
}

void TPDLogForm::PDDocumentListReport()
{
    // Built for the current row alone; other selected rows have no part in it.
    const int id = CurrentId();
    if (id == 0) {
        ctx().messages().ShowInformation(QStringLiteral("Уточнение"), QStringLiteral("Необходимо <b>выбрать заказ</b>."));
        return;
    }
    ctx().CheckConnection();
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const PDLogRow& r) { return r.id == id; });
    if (row == m_rows.cend())
        return;
    Query c(ctx().db(), QStringLiteral("select Клиент_ID from Платежи where ID=:ID"));
    c.bind(QStringLiteral("ID"), id).open();
    // The one-row list gives the span of this document's orders. If none are linked, both dates
    // are invalid and go into the request as they are.
    const auto [first, last] = orderSpan(ctx(), {*row});
    report::DocumentListRequest r;
    r.base.firmId = row->firmId;
    r.base.clientId = c.integer(QStringLiteral("Клиент_ID"));
    r.base.begin = first;
    r.base.end = last;
    r.pdId = id;
    try {
        report::DocumentListForClient(ctx(), r);
    } catch (const DocumentError& e) {
        ctx().messages().ShowInformation(e.title(), e.html());
    }
}

// Without a path, as the menu calls it, the workbook is shown; with one it is saved there. An
// empty journal does nothing and leaves no log entry.
void TPDLogForm::PDExport(const QString& path)
{
    if (m_rows.isEmpty())
        return;
    ctx().CheckConnection();
    PDLogExport e;
    // The rows as the journal holds them now, not the selection. The firm and dates are read from
    // the filter fields, and an empty firm name stands for no firm chosen.
    e.rows = m_rows;
    e.firm = Firm->currentData().toInt() != 0 ? Firm->currentText() : QString();
    e.from = DateFrom->date();
    e.to = DateTo->date();
    e.workers = Workers();
    const office::Workbook book = BuildPDLogWorkbook(ctx(), e);
    try {
        if (path.isEmpty())
            ShowDocument(ctx(), book, QStringLiteral("Журнал ПД"));
        else
            book.save(path);
    } catch (const office::OfficeError& err) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Журнал <b>не выгружен</b>:<br>") + err.message());
        // Leaves before SaveToLog, so the log records only exports that succeeded.
        return;
    }
    ctx().SaveToLog(Workers() ? QStringLiteral("Экспорт журнала ПД от исполнителя в Excel") : QStringLiteral("Экспорт журнала ПД в Excel"));
}

void TPDLogForm::PDTotal()
{
    if (!host())
        return;
    // The totals form gets the whole journal plus the set of selected IDs. With nothing selected
    // the current row is in the set, because SelectedIds falls back to it.
    QSet<int> selected;
    for (int id : SelectedIds())
        selected.insert(id);
    TPDTotalForm::Open(*host(), TotalOfInvoices(m_rows, selected));
}

}  // namespace kv

namespace kv {

void TPDLogForm::ImportBtnClick()
{
    // The right is checked again although the link is hidden without it. A journal in order mode
    // does not import.
    if (!ctx().rights().ACCESS_1C || OrderMode() || !host())
        return;
    // The import works for one firm.
    if (Firm->currentIndex() <= 0 && Firm->count() > 1)
        Firm->setCurrentIndex(1);
    // Asked after the firm has been settled, because switching the filter above also runs its
    // change handlers, ReadCopies among them. On cancel the switched firm stays.
    const QString file = AskStatementFile ? AskStatementFile() : QString();
    if (file.isEmpty())
        return;
    QPointer<TPDLogForm> self(this);
    // The firm is read from the filter at this moment, so it is the one set above. The callback
    // reloads the journal only if the window still exists, and the last argument sets whose
    // payments are booked.
    TImportBankForm::Open(*host(), file, Firm->currentData().toInt(), this, [self] {
        if (self)
            self->LoadLog();
    }, Workers() ? bank::Side::Worker : bank::Side::Client);
}

}  // namespace kv
