// "Журнал платежных документов": the client payment documents of a period,
// a client, an own firm, a kind and a payment state, each opened again as it
// was issued. In order mode ("Платежные документы по заказу — N") exactly
// the documents of one order, with the kind and payment filters only.
// Opened from the ribbon ("Журнал ПД", "Журнал ПД по заказу"), the order
// window and the client documents dialog. The journal of the documents
// received from performers (TWorkerPDLogForm) is the same window over
// ИспПлатежи.
#pragma once

#include "documents/PDLog.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TPDLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPDLogForm(AppContext& ctx);

    // The journal of a period (the last week), "PDLogForm".
    static TPDLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // The documents of one order: linked to it or issued for it alone. When
    // it has none, the notice and no window. byNumber: the caption carries
    // the order's own number where free numbers are on ("Журнал ПД по
    // заказу"), else its ID.
    static TPDLogForm* OpenForOrder(TChildWindowHost& host, int orderId, bool byNumber, QAction* command = nullptr);
    // Only the documents issued for the order alone, those between the
    // order's own firms ("Журнал ПД" of the order window's firm panel).
    static TPDLogForm* OpenFirmDocsForOrder(TChildWindowHost& host, int orderId);

    QLabel* ClientLabel = nullptr;
    QComboBox* ClientName = nullptr;
    QLineEdit* ClientSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QLabel* FirmLabel = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;  // "По всем фирмам" (performer invoices to pay only)
    QLabel* DateFromLabel = nullptr;
    QDateEdit* DateFrom = nullptr;
    QLabel* DateToLabel = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* YesterdayBtn = nullptr;
    ui::TLinkLabel* TodayBtn = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Еще"
    QComboBox* PaymentFilter = nullptr;
    QComboBox* DocType = nullptr;
    ui::TLinkLabel* DocMenuBtn = nullptr;  // "Документ"
    QMenu* PeriodMenu = nullptr;
    QMenu* DocMenu = nullptr;
    QAction* PDEditBtn = nullptr;        // "Редактировать"
    QAction* PDChangeBtn = nullptr;      // "Изменить данные"
    QAction* PDBankChangeBtn = nullptr;  // "Сменить банк" (performer documents)
    QAction* PDOrigBtn = nullptr;        // "Оригиналы документов"
    QAction* PDExportXMLBtn = nullptr;   // "ЭДО" (client documents)
    QAction* PDLogRefreshBtn = nullptr;  // "Обновить журнал"
    QAction* PDSearchBtn = nullptr;      // "Найти по номеру"
    QAction* PDDeleteBtn = nullptr;      // "Удалить"
    ui::TLinkLabel* ImportBtn = nullptr;  // "Выписка" (with the exchange right)
    ui::TLinkLabel* ReportBtn = nullptr;  // "Отчеты"
    QMenu* ReportMenu = nullptr;
    QAction* GetInvoiceReestrBtn = nullptr;          // "Счет-реестр"
    QAction* PDClientDetailInfoReportBtn = nullptr;  // "Детализация оказания услуг"
    QAction* PDActDetailedBtn = nullptr;             // "Акт-реестр (подробный)"
    QAction* PDInvoiceReportBtn = nullptr;           // "Ведомость по счетам" (hidden: not built)
    QAction* PDDocumentListReportBtn = nullptr;      // "Реестр документов для клиента"
    QAction* PDExportBtn = nullptr;                  // "Экспорт журнала в Excel"
    QAction* PDTotalBtn = nullptr;                   // "Итого по журналу ПД"
    QTableWidget* Actions = nullptr;
    QPushButton* InvoicePaymentBtn = nullptr;  // "Провести оплату"
    QFrame* PaymentPanel = nullptr;            // its hover panel
    QDateEdit* InvoicePaymentDate = nullptr;
    QLineEdit* PaymentOrder = nullptr;
    // "Оплатить по б/н" (performer documents): payment orders for the bank's
    // program, with its hover panel.
    QPushButton* PayBtn = nullptr;
    QFrame* PayPanel = nullptr;
    QDateEdit* PayDate = nullptr;
    QLineEdit* PayPaymentOrder = nullptr;  // the start number
    QCheckBox* Unpaid = nullptr;           // "Неоплаченные"
    QCheckBox* JoinPayments = nullptr;     // "Объединять п/п"
    QCheckBox* MakePayment = nullptr;      // "Провести оплату"
    QPushButton* ExportXMLBtn = nullptr;       // "Выгрузить в ЭДО" (client documents)
    QPushButton* OpenBtn = nullptr;
    QPushButton* SignedBtn = nullptr;          // "Уже подписанные"
    QPushButton* SendBtn = nullptr;            // "Отправить @"
    QPushButton* PrintBtn = nullptr;           // "Печатать"
    QFrame* PrintPanel = nullptr;              // its hover panel
    QLineEdit* PDCopy1 = nullptr;
    QLineEdit* PDCopy2 = nullptr;
    QLineEdit* PDCopy3 = nullptr;
    QLineEdit* PDCopy4 = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The documents shown, in the grid's order.
    const QList<PDLogRow>& Rows() const { return m_rows; }
    bool OrderMode() const { return m_filter.orderMode; }
    // The documents received from performers.
    bool Workers() const { return m_log.workers(); }
    // The performer invoices to pay (after SetOrderMode): only those not
    // paid in full, the kind filter hidden, the firm's caption
    // "Плательщик:" and "По всем фирмам" shown.
    void SetPayMode();
    bool PayMode() const { return m_toPay; }

    // Fills the client filter.
    void LoadData();
    // Reloads the grid with the current filters.
    void LoadLog();
    // Exactly these documents, without client, firm and period.
    void SetOrderMode(const QList<int>& ids);
    // The period presets: 1 week, 2 month, 3..6 quarters, 7 year, 8 all.
    void SetPeriod(int p);
    // Refreshes the row of one document in place.
    void UpdatePD(int id);
    // Many rows in place at once (those not shown are left).
    void UpdatePDs(const QList<int>& ids);
    // "Найти по номеру": asks a number, then FindNumber.
    void SearchDoc();
    // The documents of any date, client and firm with that number or
    // postfix, for one load.
    void FindNumber(const QString& number);
    // How the output buttons put the chosen documents out.
    enum class Output { Open, Signed, Print, Send };
    // "Открыть", "Уже подписанные", "Печатать", "Отправить @": the selected
    // documents again from their blanks; false when one could not be.
    bool OpenBtnClick(Output how = Output::Open);

    // The documents chosen: the selected rows in grid order, else the
    // current row.
    QList<int> SelectedIds() const;
    int CurrentId() const;

    // The commands of the buttons and menus (each checks its right).
    void InvoicePaymentBtnClick();
    // "Оплатить по б/н": the chosen invoices as payment orders in one file
    // of the bank exchange format, then, with "Провести оплату", paid.
    void PayBtnClick();
    // The save dialog of the payment-order file, given the proposed name
    // ("" cancelled); tests answer it.
    std::function<QString(const QString&)> AskPaymentOrderFile;
    // The start number and the check boxes of the payment orders kept for
    // the chosen firm (properties.ini).
    void ReadPayOptions();
    // "ЭДО", "Выгрузить в ЭДО": the export dialog for one document; the
    // chosen documents at once into a folder.
    void ExportXML();
    // The folder of a batch export, given the dialog's title ("" cancelled);
    // tests answer it.
    std::function<QString(const QString&)> AskExportFolder;
    // "Выписка": a bank statement file opened in its import window.
    void ImportBtnClick();
    // The open dialog of the statement file ("" cancelled); tests answer it.
    std::function<QString()> AskStatementFile;
    // "Редактировать" and "Удалить" (also the ribbon's while the journal is
    // the active window).
    Q_INVOKABLE void PDEdit();
    void PDChange();
    // "Сменить банк": our account the chosen performer documents are paid from.
    void PDBankChange();
    void PDOrig();
    Q_INVOKABLE void PDDelete();
    void PDInvoiceRegister();
    void PDClientDetailInfoReport();
    // "Акт-реестр (подробный)" of the chosen documents of one client, shown.
    void PDActDetailed();
    void PDDocumentListReport();
    // The journal as it stands into a workbook, shown (or saved to path).
    void PDExport(const QString& path = {});
    // "Итого по журналу ПД" (also the ribbon's "Итого по журналу" while the
    // journal is the active window).
    Q_INVOKABLE void PDTotal();
    // The document menu's items by the user's rights.
    void ApplyMenuRights();
    // The copy counts of the four kinds from properties.ini (the firm's
    // section or "PD_FIRM"); written back by the output buttons.
    void ReadCopies();
    void WriteCopies(int firmId);

protected:
    TPDLogForm(AppContext& ctx, bool workers);
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommands();
    void buildPayOrders();
    // The settings key of a kind's copy count ("CLT_PD1_Copy", "WRK_PD1_Copy").
    QString copyKey(int i) const;
    void fillRow(int row, const PDLogRow& d);
    void reloadOnFilter();
    void searchClient(bool next);
    PDLogFilter currentFilter() const;
    void doubleClicked(int row, int column);
    void popupDocMenu(const QPoint& at);
    // The selected documents of the first selected one's client (the
    // reports of several documents).
    QList<PDLogRow> firstClientRows() const;

    PDLog m_log;
    PDLogFilter m_filter;
    QList<PDLogClient> m_clients;
    QList<PDLogRow> m_rows;
    QString m_findNumber;
    QTimer* m_goLoad = nullptr;
    bool m_filling = false;
    bool m_toPay = false;
};

}  // namespace kv
