/*
 * Shows the powers of attorney of one firm and period in a table and rebuilds, prints, mails or
 * withdraws the selected ones. LoadLog() reads them into m_rows and builds one table row from each
 * entry in the same order; SelectedRows() turns the table selection back into entries through that
 * list. A changed filter or a change notice for "Заказы" leads to a reload, while the buttons, the
 * double click and the menu work on copies of the selected entries. Documents are made anew from
 * the order as it is stored at that moment, not from the text in the table.
 */
#include "documents/windows/ProxyListLogUnit.h"

#include "documents/PDUnit.h"
#include "documents/ProxyDocument.h"
#include "documents/WayListLog.h"
#include "documents/windows/DoverUnit.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "shell/windows/FirmBox.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order must match both the headings given to makeTable() and the cells built in LoadLog().
// ProxyColId carries the order's id, and its heading is empty.
enum ProxyColumn { ProxyColId, ProxyColDate, ProxyColNumber, ProxyColClient, ProxyColDriver, ProxyColVehicle, ProxyColOrder };

}  // namespace

TProxyListLogForm::TProxyListLogForm(AppContext& ctx) : TPeriodLogForm(ctx, QStringLiteral("doverennost.html")), m_log(ctx)
{
    setWindowTitle(QStringLiteral("Журнал доверенностей"));
    auto* root = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    root->addLayout(filters);
    filters->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    filters->addWidget(makeFirmBox());
    makePeriodRow(filters);

    makeTable({QString(), QStringLiteral("Дата"), QStringLiteral("№ документа"), QStringLiteral("Клиент"), QStringLiteral("Водитель"),
               QStringLiteral("Транспорт"), QStringLiteral("№ заказа")},
              ProxyColClient);
    root->addWidget(Actions, 1);

    auto* buttons = new QHBoxLayout;
    OpenBtn = new QPushButton(QStringLiteral("Открыть"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    PrintBtn = new QPushButton(QStringLiteral("Печатать"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SignedReportBtn = new QPushButton(QStringLiteral("Уже подписанные"), this);
    SignedReportBtn->setObjectName(QStringLiteral("SignedReportBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // The four buttons share one handler, which tells them apart by the pointer it is given; a
    // button added here needs its own case in OpenBtnClick().
    for (QPushButton* b : {OpenBtn, PrintBtn, SendBtn, SignedReportBtn}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, ui::Guard([this, b] { OpenBtnClick(b); }));
    }
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    ProxyPopupMenu = new QMenu(this);
    DeleteProxyBtn = ProxyPopupMenu->addAction(QStringLiteral("Удалить"));
    DeleteProxyBtn->setObjectName(QStringLiteral("DeleteProxyBtn"));

    // Runs before the filter signals are connected, so values it sets in the filters do not start
    // a reload through the handlers below. The first load comes from Open().
    startFilters();

    const auto reload = [this] { reloadOnFilter(); };
    connect(Firm, &QComboBox::currentIndexChanged, this, reload);
    connect(DateFrom, &QDateEdit::dateChanged, this, reload);
    connect(DateTo, &QDateEdit::dateChanged, this, reload);
    connectPeriodLinks();
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the table, whose header would shift the menu.
    connect(Actions, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        if (!m_rows.isEmpty() && this->ctx().rights().ACCESS_DOC_PROXY)
            ProxyPopupMenu->popup(Actions->viewport()->mapToGlobal(at));
    }));
    connect(DeleteProxyBtn, &QAction::triggered, this, ui::Guard([this] { ProxyDelete(); }));
    // A double click passes OpenBtn, so it gives the unsigned document without printing or mailing
    // it.
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenBtnClick(OpenBtn); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == QStringLiteral("Заказы"))
            ui::RunGuarded([this] { LoadLog(); });
    });
    resize(760, 420);
}

// Replaces m_rows and the table together; filling one without the other would make a selection
// point at the wrong entry.
void TProxyListLogForm::LoadLog()
{
    ctx().CheckConnection();
    m_rows = m_log.Load(Firm->currentData().toInt(), DateFrom->date(), DateTo->date());
    QList<QStringList> cells;
    for (const ProxyLogRow& d : m_rows) {
        // The vehicle is shown only when both parts are known: brand "MAN" with plate "A1" gives
        // "MAN [A1]", while either one alone leaves the cell empty.
        const QString vehicle = !d.brand.isEmpty() && !d.plate.isEmpty() ? d.brand + QStringLiteral(" [") + d.plate + u']' : QString();
        cells << QStringList{QString::number(d.orderId), d.date.toString(QStringLiteral("dd.MM.yyyy")), QString::number(d.number),
                             d.client, d.driver, vehicle, d.orderNum};
    }
    showCells(cells, {ProxyColNumber, ProxyColOrder}, {ProxyColDate, ProxyColNumber});
}

// Depends on the chosen firm only; the dates now in the filter do not narrow the range.
QPair<QDate, QDate> TProxyListLogForm::allDates()
{
    return m_log.AllDates(Firm->currentData().toInt());
}

// Returns copies, so a reload that replaces m_rows does not disturb a caller still working through
// the list. Each selected index must be a valid position in m_rows.
QList<ProxyLogRow> TProxyListLogForm::SelectedRows() const
{
    QList<ProxyLogRow> out;
    for (const int r : selectedIndexes())
        out << m_rows[r];
    return out;
}

// The right is checked here as well as before the menu opens, because deleteChosen() also leads
// here. The entries are taken before the question, so a reload while it is open does not change
// what gets withdrawn.
void TProxyListLogForm::ProxyDelete()
{
    const QList<ProxyLogRow> chosen = SelectedRows();
    if (chosen.isEmpty() || !ctx().rights().ACCESS_DOC_PROXY)
        return;
    ctx().CheckConnection();
    const QString text = chosen.size() == 1 ? QStringLiteral("Вы действительно хотите <b>удалить доверенность?</b>")
                                            : QStringLiteral("Вы действительно хотите <b>удалить выделенные доверенности?</b>");
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"), text))
        return;
    m_log.Withdraw(chosen);
    // Reads the log again so that the table does not go on showing the state before the
    // withdrawal.
    LoadLog();
}

// Returns the files made, in the order of the selection; the list is empty without a selection or
// the right, and shorter than the selection when orders are skipped or a document fails.
QStringList TProxyListLogForm::OpenBtnClick(QPushButton* sender)
{
    QStringList files;
    const QList<ProxyLogRow> chosen = SelectedRows();
    if (chosen.isEmpty() || !ctx().rights().ACCESS_DOC_PROXY)
        return files;
    // The options the power of attorney dialog kept last.
    const IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    const QString section = QStringLiteral("ProxyDocument");
    // The file keeps a zero-based choice and ProxyParty counts from 1: a stored 2 becomes 3, and a
    // value outside 0 to 2, such as 7, falls back to 1.
    const auto party = [](int i) { return ProxyParty(i >= 0 && i <= 2 ? i + 1 : 1); };
    ProxyRequest base;
    base.consumer = party(ini.readInteger(section, QStringLiteral("ConsumerType"), 0));
    base.payer = party(ini.readInteger(section, QStringLiteral("PayerType"), 0));
    // Only a stored 2 turns this off; a missing key reads as 1 and leaves it on.
    base.tonnage = ini.readInteger(section, QStringLiteral("ProxyMode"), 1) != 2;
    base.showAuto = ini.readBool(section, QStringLiteral("ShowAuto"), true);
    base.showOrder = ini.readBool(section, QStringLiteral("ShowOrder"), false);
    // Mailed documents are signed ones.
    const bool send = sender == SendBtn;
    // The mailer is looked up before anything is built, so without one no file is written that
    // could not be sent.
    const PayDocsMailer mailer = send ? FindPayDocsMailer(host()) : PayDocsMailer();
    if (send && !mailer)
        return files;
    base.signedBlank = sender == SignedReportBtn || send;
    base.firmId = Firm->currentData().toInt();
    ui::RunGuarded([&] {
        for (const ProxyLogRow& row : chosen) {
            ctx().CheckConnection();
            ProxyOrder order;
            // The order is read again because the table may be out of date. One that cannot be
            // loaded, or whose number is now 0, is passed over silently and the run goes on.
            if (!LoadProxyOrder(ctx().db(), row.orderId, order) || order.number == 0)
                continue;
            // A fresh copy for each order keeps the shared options and lets no number or date
            // carry over from the order before.
            ProxyRequest r = base;
            r.orderId = row.orderId;
            r.number = order.number;
            r.date = order.start;
            r.period = order.end;
            try {
                if (send) {
                    const ProxyMail mail = SaveProxyForMail(ctx(), r);
                    // Listed before the message is handed over, since the file exists by then.
                    files << mail.file;
                    mailer(ProxyMailMessage(mail, r.orderId, mail.number));
                } else {
                    files << CreateProxyDocument(ctx(), r, sender == PrintBtn);
                }
            } catch (const DocumentError& e) {
                // Unlike a skipped order, a document error ends the whole run: the return leaves
                // the lambda, and files already made stay in the result.
                ctx().messages().ShowInformation(e.title(), e.html());
                return;
            }
        }
    });
    return files;
}

// Gives nullptr without the right, before a window is created.
TProxyListLogForm* TProxyListLogForm::Open(TChildWindowHost& host, QAction* command)
{
    if (!HostContext(host).rights().ACCESS_DOC_PROXY)
        return nullptr;
    return OpenChildWindow<TProxyListLogForm>(host, {.name = QStringLiteral("ProxyListLogForm"), .command = command},
                                              {.prepare = [](TProxyListLogForm& w) { w.LoadLog(); },
                                               .load =
                                                   [](TProxyListLogForm& w) {
                                                       // Uses the same lookup as OpenBtnClick(), so the
                                                       // button is offered only where a mailer can be
                                                       // found.
                                                       w.SendBtn->setVisible(bool(FindPayDocsMailer(w.host())));
                                                       w.Actions->setFocus();
                                                   }});
}

}  // namespace kv
