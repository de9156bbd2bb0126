// The order window TOrderForm: the card of one order or preorder (a new one,
// a stored one, a duplicate, a preorder made from an order). It shows the
// record of its OrderWindowModel and hands every change to the model, which
// recomputes the money, keeps the locks and the rights, and stores.
//
// Its pages: "Заказ" (client, vehicle type and tariff, period, route,
// performer, source, cargo, notes; the preorder panel in preorder mode),
// "Инфо", "Услуги", "Персонал", "Этапы", "Расходы", "Страховка",
// "Документы", "Комментарии" and "Оплата" (the payment panel). The pages'
// own grids and pickers belong to other parts of the program: until they
// exist their controls are shown read-only.
//
// It is opened by the commands of OrderOpen.h; "Создать"/"Сохранить" stores
// and closes, "Записать" stores and stays, "Отмена" and Esc close (a new
// order with a client asks first).
#pragma once

#include "order/OrderSlots.h"
#include "order/OrderWindowModel.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTimer;
class QToolButton;

namespace kv {

class OrderCommentsPage;
class OrderDocumentsPage;
class OrderExpensesPage;
class OrderFileStore;
class OrderServicesPage;
class OrderStaffPage;
class OrderStagesPage;

namespace ui {
class THtmlLabel;
class TLinkLabel;
class TMoneyEdit;
}  // namespace ui

// Where the window hands what a save leaves to others: the e-mail events of
// the marks that became set (kept until the messaging of the program sends
// them) and the refresh of the preorder journals.
class OrderEventSink {
public:
    virtual ~OrderEventSink() = default;
    virtual void SendMailNotification(const QString& event, int orderId, const QString& byOrders) = 0;
    virtual void UpdatePreorderList() {}
    // Offers the SMS dialog of the stored order.
    virtual void SendSMS(int /*orderId*/) {}
};

class TOrderForm : public TChildForm, public OrderSlotTarget {
    Q_OBJECT

public:
    TOrderForm(AppContext& ctx);
    ~TOrderForm() override;

    // The model is made when the opener knows the mode.
    void Start(OrderWindowMode mode);
    OrderWindowModel& Model() { return *m_model; }
    const OrderWindowModel& Model() const { return *m_model; }
    // The window's mode marker: 0 not stored, 1 stored, -1 view only.
    int OkTag() const;
    // Shows the model's record in every control, sets the controls up by the
    // rules, the captions by the mode; the opener's last step.
    void ShowRecord();
    // The order ID the window edits ("" while it is not stored): a duplicate
    // or a preorder made from an order never names its source.
    QString Order_ID() const;
    // Stores ("Создать"/"Сохранить" closes, "Записать" stays). True when the
    // database holds the record (or nothing needed storing).
    bool OKBtnClick(bool keepOpen = false);
    // Before a command that issues papers of the order: a new or changed
    // order is stored ("Записать"); a window that only views a stored order
    // has nothing to store. True when the database holds the order.
    bool StoredForPapers();
    // The debt labels of the payment panel.
    void CheckForMust();
    // Refreshes the payment marks from the database after another window
    // changed them (the journal's refresh of an open order).
    void UpdateOptions();
    // Takes the results cards and pickers left in the window's exchange
    // slots (on every activation).
    void TakeOrderSlotsNow();
    // The stages again, after their documents were issued elsewhere.
    Q_INVOKABLE void ReloadWorkerList();

    // Services the window uses, set by the opener.
    OrderEventSink* Events = nullptr;
    std::shared_ptr<OrderFileStore> Files;
    // Fetches the central bank's rate of a day (code, day) -> one unit's rate;
    // run off the window's thread. Replaced by tests.
    std::function<std::optional<double>(const QString& code, const QDate& day)> FetchRate;
    // Opens the journal of the order's payment documents (set by the
    // program; the links to it are hidden while it is unset).
    std::function<void(int orderId)> OpenPayDocs;
    // Opens the order's cargo insurance claim (set by the program; the
    // insurance links are hidden while it is unset): checkExists true starts
    // a new claim where the latest one allows it.
    std::function<void(int orderId, bool checkExists)> OpenInsurance;
    // "Оформить страхование" and the main window's insurance command: the
    // order is stored as by "Записать", then its claim opens; an order that
    // could not be stored is told.
    void InsureCargo();
    // The order's latest claim on the insurance page.
    void ShowInsuranceInfo();
    // "Журнал ПД" (the expenses page and the panel "ФИРМЕ"): a new order is
    // stored first; a stored one opens its payment documents.
    void SubFirmPDLogFastBtnClick();

    // Public fields read by other windows.
    bool StopClose = false;
    bool UpdateOrdersList = false;

    // ---- Heading ---------------------------------------------------------
    QComboBox* CLT_Firm = nullptr;
    QWidget* WRK_Firm_Panel = nullptr;
    QComboBox* WRK_Firm = nullptr;
    QLabel* OrderNumberLabel = nullptr;
    QLineEdit* OrderNumber = nullptr;
    QLabel* ClientOrderLabel = nullptr;
    QLineEdit* ClientOrder = nullptr;
    QLabel* OrderStateLabel = nullptr;
    QComboBox* OrderState = nullptr;
    QCheckBox* GoToDone = nullptr;
    QCheckBox* CloseOrder = nullptr;
    ui::TLinkLabel* ManagerBtn = nullptr;
    QLabel* ManagerNameLabel = nullptr;
    QTabWidget* Pager = nullptr;

    // ---- Pages -------------------------------------------------------------
    QWidget* OrderPage = nullptr;
    QWidget* InfoPage = nullptr;
    QWidget* ServicePage = nullptr;
    QWidget* StaffPage = nullptr;
    QWidget* MultiModalPage = nullptr;
    QWidget* ExpensesPage = nullptr;
    QWidget* InsurancePage = nullptr;
    QWidget* DocPage = nullptr;
    QWidget* CommentPage = nullptr;
    QWidget* PaymentPage = nullptr;

    // ---- Order page ----------------------------------------------------------
    QComboBox* ClientName = nullptr;
    QLineEdit* ClientSearch = nullptr;
    QToolButton* NextSearch = nullptr;  // "далее", seen while the search box has the focus
    QComboBox* ClientFaceCombo = nullptr;
    ui::THtmlLabel* CltContract = nullptr;
    QComboBox* AutoType = nullptr;
    QComboBox* TarifName = nullptr;
    QCheckBox* FixTarif = nullptr;
    ui::TLinkLabel* TarifChangeBtn = nullptr;
    QDateEdit* StartDate = nullptr;
    QTimeEdit* StartTime = nullptr;
    QDateEdit* EndDate = nullptr;
    QTimeEdit* EndTime = nullptr;
    ui::TLinkLabel* ShowTimePeriodBtn = nullptr;  // ">>": the time range shown
    ui::TLinkLabel* HideTimePeriodBtn = nullptr;  // "<<": hidden again
    // ">>": an end of the range still at 00:00 starts from its time; the
    // range is shown.
    void ShowTimePeriodBtnClick();
    void HideTimePeriodBtnClick();
    QWidget* TimePeriodPanel = nullptr;
    QTimeEdit* StartTimeTo = nullptr;
    QTimeEdit* EndTimeTo = nullptr;
    QLabel* TimeCondLabel = nullptr;
    QLabel* MinTime = nullptr;
    QLabel* ComingTimeLabel = nullptr;
    QLabel* ComingTime = nullptr;
    QLabel* TotalTime = nullptr;
    QLabel* AddTimeLabel = nullptr;
    QTimeEdit* AddTime = nullptr;
    QCheckBox* Freight = nullptr;
    QLineEdit* Load = nullptr;
    QLineEdit* Unload = nullptr;
    QLabel* RouteMore = nullptr;  // "+N" more points of the route
    ui::TLinkLabel* RouteEditBtn = nullptr;  // the route window
    // Opens the route window of the order; its "Готово" puts the points back.
    void RouteEditBtnClick();
    QComboBox* WorkerName = nullptr;
    QLineEdit* WorkerSearch = nullptr;
    QToolButton* NextWorkerSearch = nullptr;
    QComboBox* AgentCombo = nullptr;
    ui::THtmlLabel* WrkContract = nullptr;
    QComboBox* AutoCombo = nullptr;
    QCheckBox* ALLTC = nullptr;
    QLabel* TrailerLabel = nullptr;
    QComboBox* DriverCombo = nullptr;
    QComboBox* OrderSourceCombo = nullptr;
    QLabel* SpecLabel = nullptr;
    QComboBox* SpecCombo = nullptr;
    QLineEdit* Gruz = nullptr;
    QLineEdit* GruzCnt = nullptr;
    QLineEdit* GruzMass = nullptr;
    QLineEdit* GruzVol = nullptr;
    QLineEdit* GruzComplect = nullptr;
    QLineEdit* GruzCond = nullptr;
    QLineEdit* GruzLoad = nullptr;
    QLineEdit* GruzUnload = nullptr;
    QPlainTextEdit* Comment = nullptr;
    QWidget* DraftPanel = nullptr;
    QLineEdit* LoadFace = nullptr;
    QLineEdit* LoadFacePhone = nullptr;
    QLineEdit* UnloadFace = nullptr;
    QLineEdit* UnloadFacePhone = nullptr;
    ui::TMoneyEdit* DraftSumm = nullptr;
    QLineEdit* DraftKM = nullptr;

    // ---- Payment page --------------------------------------------------------
    QWidget* MileagePanel = nullptr;
    QLabel* TNLabel = nullptr;
    QLabel* KBLabel = nullptr;
    QLineEdit* KM = nullptr;
    QLineEdit* TN = nullptr;
    QLineEdit* KB = nullptr;
    ui::TMoneyEdit* Mileage = nullptr;
    ui::TMoneyEdit* TonnSumm = nullptr;
    ui::TMoneyEdit* KubSumm = nullptr;
    ui::TMoneyEdit* WRK_Mileage = nullptr;
    ui::TMoneyEdit* WRK_TonnSumm = nullptr;
    ui::TMoneyEdit* WRK_KubSumm = nullptr;
    ui::THtmlLabel* CLT_HTML = nullptr;
    ui::THtmlLabel* WRK_HTML = nullptr;
    QGroupBox* SummPanel = nullptr;
    ui::TMoneyEdit* Summ = nullptr;
    QComboBox* CurrencyType = nullptr;
    QLineEdit* ClientCurrency = nullptr;
    QLabel* ClientCalcBtn = nullptr;
    QComboBox* ClientPayType = nullptr;
    QComboBox* ClientPayCond = nullptr;
    QCheckBox* ClientPaymentLimit = nullptr;
    QDateEdit* ClientPaymentLimitDate = nullptr;
    ui::TLinkLabel* ClientLimitPlusBtn = nullptr;
    QCheckBox* ClientPayment = nullptr;
    QDateEdit* ClientPayDate = nullptr;
    QCheckBox* ClientDocsPass = nullptr;
    QDateEdit* ClientDocsPassDate = nullptr;
    QLineEdit* ClientDocsPassInfo = nullptr;
    ui::TLinkLabel* PiecePaymentBtn = nullptr;
    ui::THtmlLabel* PiecePaymentLabel = nullptr;
    QLabel* ClientPaymentLabel = nullptr;
    QGroupBox* ClientSummPanel = nullptr;
    ui::TMoneyEdit* ClientSumm = nullptr;
    QLabel* ClientSummCalcBtn = nullptr;
    QGroupBox* WorkerPanel = nullptr;
    ui::TMoneyEdit* WorkerMoney = nullptr;
    QLineEdit* WorkerCurrency = nullptr;
    QLabel* WorkerCalcBtn = nullptr;
    QComboBox* WorkerPayType = nullptr;
    QComboBox* WorkerPayCond = nullptr;
    QCheckBox* WorkerPaymentLimit = nullptr;
    QDateEdit* WorkerPaymentLimitDate = nullptr;
    ui::TLinkLabel* WorkerLimitPlusBtn = nullptr;
    QCheckBox* WorkerPayment = nullptr;
    QDateEdit* WorkerPayDate = nullptr;
    QCheckBox* DocsPass = nullptr;
    QDateEdit* DocsPassDate = nullptr;
    QLineEdit* DocsPassInfo = nullptr;
    QLabel* DriverMustLabel = nullptr;
    ui::TMoneyEdit* DriverMust = nullptr;
    ui::TLinkLabel* WorkPiecePaymentBtn = nullptr;
    ui::THtmlLabel* WorkPiecePaymentLabel = nullptr;
    QLabel* WorkerPaymentLabel = nullptr;
    QGroupBox* DispPanel = nullptr;
    ui::TMoneyEdit* DispMoney = nullptr;
    QLabel* DispCalcBtn = nullptr;
    QCheckBox* DispPayment = nullptr;
    QDateEdit* DispPayDate = nullptr;
    ui::TLinkLabel* DispPiecePaymentBtn = nullptr;
    ui::THtmlLabel* DispPiecePaymentLabel = nullptr;
    QLabel* DispPaymentLabel = nullptr;
    ui::TLinkLabel* BonusBtn = nullptr;
    QGroupBox* BonusPanel = nullptr;
    ui::TMoneyEdit* BonusSum = nullptr;
    QCheckBox* BonusPayment = nullptr;
    QDateEdit* BonusPayDate = nullptr;
    ui::TLinkLabel* DispBtn = nullptr;
    QGroupBox* ProfitPanel = nullptr;
    QLabel* ProfitCaption = nullptr;
    ui::TMoneyEdit* Profit = nullptr;
    QLabel* Profitability = nullptr;
    QGroupBox* SubFirmPanel = nullptr;
    ui::TLinkLabel* SubFirmPDLogFastBtn = nullptr;
    ui::TMoneyEdit* SubSum = nullptr;
    // "Счет от фирмы": the documents between the two own firms.
    ui::TLinkLabel* SubFirmPDFastBtn = nullptr;
    void SubFirmPDFastBtnClick();
    // "Частичная оплата" of the client's and the dispatcher's panels: the
    // order stored first, then its part payments.
    void PiecePaymentBtnClick();
    void DispPiecePaymentBtnClick();
    void WorkPiecePaymentBtnClick();
    // A part payment stored by this window's own list: the marks read
    // again, and the order's version taken over when nothing else changed
    // it meanwhile (so that this window's next save is not refused).
    void PiecePaymentStored();
    // A new order is stored first for the part-payment lists; false while it is not.
    bool storedForPartPayments();
    // "Печатная заявка": the order stored first, then the request of the
    // order's firm to the performing firm shown.
    ui::TLinkLabel* SubFirmPrintOrderFastBtn = nullptr;
    // "Редактировать" of the page "Инфо": the information positions.
    ui::TLinkLabel* InfoPositionsBtn = nullptr;
    void InfoPositionsBtnClick();
    void SubFirmPrintOrderFastBtnClick();
    ui::TLinkLabel* CalcSubMenu = nullptr;
    ui::TLinkLabel* CondSubMenu = nullptr;
    // "Платежные документы" of the payment page: the client documents of the
    // stored order.
    ui::TLinkLabel* PDBtn = nullptr;
    void PDBtnClick();
    QMenu* CalcMenu = nullptr;
    QMenu* CondMenu = nullptr;
    QFrame* CheckPanel = nullptr;
    ui::THtmlLabel* CheckText = nullptr;

    // ---- Insurance page --------------------------------------------------------
    ui::TMoneyEdit* CargoCost = nullptr;
    ui::TMoneyEdit* Insurance = nullptr;
    QCheckBox* Insurer1 = nullptr;
    QCheckBox* Insurer2 = nullptr;
    ui::TLinkLabel* CopyInsuranceSumBtn = nullptr;
    ui::THtmlLabel* ClaimInfo = nullptr;
    ui::TLinkLabel* CargoInsuranceBtn = nullptr;

    // ---- Other pages ------------------------------------------------------------
    QTableWidget* InfoGrid = nullptr;
    QTableWidget* ServiceGrid = nullptr;
    QTableWidget* StaffGrid = nullptr;
    QTableWidget* SubWorkerList = nullptr;
    QPushButton* AddSubWorkerBtn = nullptr;
    QPushButton* EditSubWorkerBtn = nullptr;
    // The subcontractors of the stored order into SubWorkerList.
    void LoadWorkerList();
    void AddSubWorkerBtnClick();
    void EditSubWorkerBtnClick();
    QTableWidget* Grid = nullptr;  // expenses
    QTableWidget* DocGrid = nullptr;
    QTableWidget* Attachments = nullptr;
    QTableWidget* Comments = nullptr;
    // The pages of their own (OrderExpensesPage.h, OrderDocumentsPage.h,
    // OrderCommentsPage.h).
    OrderExpensesPage* ExpensesPageUnit = nullptr;
    OrderDocumentsPage* DocPageUnit = nullptr;
    OrderCommentsPage* CommentPageUnit = nullptr;
    OrderStagesPage* StagesPageUnit = nullptr;
    OrderStaffPage* StaffPageUnit = nullptr;
    OrderServicesPage* ServicesPageUnit = nullptr;

    // ---- Buttons ------------------------------------------------------------------
    QProgressBar* PB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;  // moves the focus to OKBtn once

    // ---- OrderSlotTarget ------------------------------------------------------------
    bool enabled(List l) const override;
    void reloadList(List l) override;
    QString current(List l) const override;
    bool select(List l, const QString& name) override;
    void addAndSelect(List l, const QString& name) override;
    void changed(List l) override;
    void clearClient() override;
    void clearPerformerBlock() override;
    void setTrailer(const QString& label, bool checkDocuments) override;
    void clearSpecHint() override;
    void reloadServices() override;
    void focusOk() override;

    // ---- Handlers ----------------------------------------------------------------------
    void ClientNameChange();
    void AutoTypeChange();
    void TarifNameChange();
    void FixTarifClick();
    void WorkerNameChange();
    void AutoComboChange();
    void DriverComboChange();
    void OrderSourceComboChange();
    void SpecComboChange();
    void TarifChangeBtnClick();
    void CalcSubMenuClick();
    void CondSubMenuClick();
    // The pay-condition list's last item "( ... )": the conditions window.
    void PayCondChosen(PaySide side);
    // The payment lists of the conditions as the caches hold them now.
    void LoadPayCond(int t);
    // The calculator of a money field.
    void OpenCalculator(ui::TMoneyEdit* field);
    // Files dropped on the window (their full paths).
    void DropFiles(const QStringList& paths);
    // ---- Main page: searches, contact panel, information (OrderUnitMain.cpp)
    QPushButton* FillInfoBtn = nullptr;  // "Заполнить все"
    ui::TLinkLabel* InfoFindBtn = nullptr;  // "Найти": earlier values of the current row's position
    QGroupBox* ContactPanel = nullptr;
    QLabel* GOGPLabel = nullptr;
    QLineEdit* GOGP = nullptr;
    QLineEdit* GOGPData = nullptr;
    QLineEdit* ContactFace = nullptr;
    QLineEdit* ContactPhone = nullptr;
    ui::TLinkLabel* HideContactBtn = nullptr;  // "Скрыть"
    ui::TLinkLabel* FindContactBtn = nullptr;  // "Найти"
    // The client and the performer whose payment types the order settled
    // last (the stored ones when a stored order opens).
    QString CurCLT;
    QString CurWRK;
    // "Еще" beside the client: "Создать" (a new client's card) and
    // "Карточка клиента"; the card hands the client back through slot 7.
    ui::TLinkLabel* OpenClientMenu = nullptr;
    QMenu* ClientMenu = nullptr;
    QAction* NewClientItem = nullptr;
    QAction* ClientCardItem = nullptr;
    QAction* ClientDocItem = nullptr;  // "Документы": the client's files
    void NewClient();
    void ClientCard();
    // "Документы" of the client menu: the chosen client's files.
    void ClientDocBtnClick();
    // "Документы" of the performer, vehicle and driver menus: the files of
    // the one chosen (OrderUnitCommandMenus.cpp).
    QAction* WorkerDocItem = nullptr;
    QAction* TransportDocItem = nullptr;
    QAction* DriverDocItem = nullptr;
    void WorkerDocBtnClick();
    void TransportDocBtnClick();
    void DriverDocBtnClick();
    // The right-click menus of the status ("Отменить") and of the two dates
    // ("Сегодня", "Завтра").
    QMenu* OrderStateMenu = nullptr;
    QMenu* StartDateMenu = nullptr;
    QMenu* EndDateMenu = nullptr;
    // The contract-type links: the client's (1) or the performer's (2)
    // contract journal, whose "Выбрать" sets the order's contract type.
    void ContractAnchorClick(int side);
    // The packing ("коробки", "палеты", "ящики") and the loading type
    // ("верхняя", "боковая", "задняя") offered under the cargo fields.
    QMenu* ComplectMenu = nullptr;
    QMenu* LoadTypeMenu = nullptr;
    // Pops the menu of the cargo field up at the point (global); its choice
    // is written into that field.
    void PopupCargoMenu(QLineEdit* field, const QPoint& at);
    // The pick lists of the order page's fields (OrderUnitPick.cpp): 1 the
    // loading points, 2 the unloading points, 3 the cargo names, 4 the cargo
    // kinds, 5 and 6 the loading and unloading kinds, 7 the packing kinds,
    // 8 and 9 the client's and the performer's contract kind. The choice is
    // written into the field as if typed.
    void OpenRouteBase(int routeType);
    // The right-click menus of the loading and unloading points and of the
    // cargo ("Поиск адреса", "Поиск наименования груза", "Классификатор грузов").
    QMenu* GruzMenu = nullptr;
    QAction* CltContractBtn = nullptr;  // "Выбрать договор" of the client's menu
    // The search of a performer with vehicle and driver (1 "Поиск
    // исполнителя", 2 "Поиск транспорта", 3 "Поиск водителя"); its choice
    // comes back through slots 17 to 19. Offered by the right-click menus of
    // the performer, the vehicle and the driver.
    void SearchWorker(int fieldType);
    // The occupancy board as a picker (1 "Подбор исполнителя", 2 "Подбор
    // транспорта", 3 "Подбор водителя"); its choice comes back through
    // slots 35 to 37.
    void RunBusyList(int busyType);
    QAction* WrkContractBtn = nullptr;  // "Выбрать договор" of the performer's menu
    // Selects the client and contact person that own the phone; false (and
    // nothing changed) when no client the user may see has it.
    bool SetClient(const QString& phone);
    void ClientSearchChange(const QString& text);
    void WorkerSearchChange(const QString& text);
    // F3, Down or Page Down in a quick search: the next client (performer)
    // after the chosen one whose name holds the searched text; none after
    // it, nothing changes.
    void NextSearchClick();
    void NextWorkerSearchClick();
    void FillInfoBtnClick();
    // The earlier values of the information position of the grid's row.
    void OpenInfoBase(int row);
    // The contact panel of the loading (1) or unloading (2) side.
    void ShowContactPanel(int side);
    void HideContactPanel();
    // The value of an information position by its code, into the record and
    // the grid.
    void SetInfoValue(const QString& code, const QString& value);

    // ---- Menus of the order page's fields (OrderUnitMenus.cpp) ------------------
    // "Еще" beside a field, or a right click on it, pops its menu up: the
    // cards, pickers and catalogues of the field, and "Отменить". What they
    // choose comes back through the window's exchange slots.
    ui::TLinkLabel* OpenClientFaceMenu = nullptr;
    ui::TLinkLabel* OpenAutoTypeMenu = nullptr;
    ui::TLinkLabel* OpenWorkerMenu = nullptr;
    ui::TLinkLabel* OpenAgentMenu = nullptr;
    ui::TLinkLabel* OpenAutoMenu = nullptr;
    ui::TLinkLabel* OpenTrailerMenu = nullptr;
    ui::TLinkLabel* OpenDriverMenu = nullptr;
    ui::TLinkLabel* OpenGruzMenu = nullptr;  // the cargo's menu
    QMenu* ClientFaceMenu = nullptr;
    QMenu* AutoTypeMenu = nullptr;
    QMenu* WorkerMenu = nullptr;
    QMenu* AgentMenu = nullptr;
    QMenu* AutoMenu = nullptr;
    QMenu* TrailerMenu = nullptr;
    QMenu* DriverMenu = nullptr;
    // The item of a menu by its caption (nullptr when there is none).
    static QAction* MenuItem(QMenu* menu, const QString& caption);
    // Enables the menu's items as the order and the user's rights allow now
    // and pops it up at the point (global).
    void PopupFieldMenu(QMenu* menu, const QPoint& at);
    void SearchClient(int fieldType);
    void ClearClient();
    void NewCustomer();
    void CustomerCard();
    void ClearCustomer();
    void NewAutoType();
    void AutoTypeCard();
    void ClearAutoType();
    void NewWorker();
    void WorkerCard();
    void SelectWorker();
    void ClearWorker();
    void NewAgent();
    void AgentCard();
    void ClearAgent();
    void NewTransport();
    void TransportCard();
    void SelectTransport();
    void ClearTransport();
    void NewTrailer();
    void TrailerCard();
    void SelectTrailer();
    void ClearTrailer();
    void NewDriver();
    void DriverCard();
    void SelectDriver();
    void ClearDriver();
    // The menus of the loading and unloading addresses: "Ввод адреса" (the
    // address dialog) and "Сложный маршрут" (the route window, offered while
    // the route has at most one point a side).
    ui::TLinkLabel* OpenLoadMenu = nullptr;
    ui::TLinkLabel* OpenUploadMenu = nullptr;
    QMenu* LoadMenu = nullptr;
    QMenu* UploadMenu = nullptr;
    QAction* LoadRouteItem = nullptr;
    QAction* UploadRouteItem = nullptr;
    // The address dialog of the loading (1) or unloading (2) address.
    void EnterAddress(int routeType);
    // The preorder panel's contacts: "Еще" beside them offers "Найти" (the
    // earlier values of the side's contact) and "Заполнить все" (the four
    // contacts of the client's best-matching earlier order); a double click
    // on an empty contact finds too.
    ui::TLinkLabel* OpenLoadFaceMenu = nullptr;
    ui::TLinkLabel* OpenUnloadFaceMenu = nullptr;
    QMenu* DraftPopupMenu = nullptr;
    void OpenDraftInfoBase(int side);
    // The date part under a click on a date field is selected.
    void SelectDatePartAt(QWidget* dateEdit, const QPoint& pos);
    // With "Быстрое главное меню" a menu link rested on for a moment opens
    // its menu.
    QTimer* OpenTimer = nullptr;
    void OpenTimerTimer();
    // The order source's menu ("Справочник источников", "Отменить"), the
    // dispatcher's or advertising kind's ("Справочник диспетчеров" or
    // "Справочник видов рекламы" as the source asks, "Отменить") and the
    // tariff's ("Создать", "Карточка тарифа", "Только ставки клиента",
    // "Отменить").
    ui::TLinkLabel* OpenSourceMenu = nullptr;
    ui::TLinkLabel* OpenSpecMenu = nullptr;
    ui::TLinkLabel* OpenTarifMenu = nullptr;
    QMenu* SourceMenu = nullptr;
    QMenu* SpecMenu = nullptr;
    QMenu* TarifMenu = nullptr;
    QAction* OnlyClientTarif = nullptr;
    void NewTarif();
    void TarifCard();
    // "Поиск ставки": the routes of earlier orders with their sums; the
    // chosen one becomes the order's route and sums.
    void TarifSearch();
    // The links to the order's payment documents at the top right of the
    // pages: "1" the client's documents of the order, "0" a performer's
    // document added to it.
    ui::THtmlLabel* AccountNumberLabel = nullptr;
    void ShowInvoice();
    void AccountNumberLabelAnchorClick(const QString& anchor);
    // "Добавить ПД от Исп": the wizard of the performer's documents for this
    // stored order with a performer; the kinds the order has are locked.
    void OpenWorkerPayDocs();

    // ---- More items of the field menus (OrderUnitMenusExtra.cpp) ----------------
    // "Сведения АТИ" of the client and the performer (the freight-exchange
    // card of the firm's INN; hidden while the program has no such card or the
    // exchange is not installed).
    QAction* ClientAtiInfoItem = nullptr;
    QAction* WorkerAtiInfoItem = nullptr;
    void AtiInfo(bool performer);
    // "Разместить груз  →  АТИ" of the cargo menu: the cargo as the window
    // holds it, in the freight exchange's posting window.
    QAction* ATISeparator = nullptr;
    QAction* ATIGruzItem = nullptr;
    void ATIGruz();
    // The invoice links again, from the order's stored links (a document
    // issued or removed elsewhere).
    void RefreshInvoice();

    // ---- Road distance and maps (OrderUnitWay.cpp) -------------------------------
    // "Еще" beside the kilometres ("Определить расстояние по маршруту") pops
    // WayMenu up: "Определить расстояние" asks the route helper for the road
    // distance into the kilometres, "Маршрут на карте" shows the route on its
    // map (without the helper, on the web service's map page). The address
    // menus offer both and "Адрес на карте" (the web map's search of the
    // address).
    ui::TLinkLabel* GetWayBtn = nullptr;
    QMenu* WayMenu = nullptr;
    void GetWayDistance();
    void ShowRouteOnMap();
    void ShowAddressOnMap(int routeType);
    // "Поменять" of the address menus: the loading and the unloading address
    // change places, and with the information page the parties of the two
    // ends too (the contact panel shows the exchanged ones); kept when the
    // order is saved.
    void ReverseBtnClick();
    // The pause between two looks for the helper's answer (51 pauses at most).
    int RouteWaitPauseMs = 100;
    // A request to the route helper is under way.
    bool WaitingForRoute() const;

    // A page changed the record's money, or the payment marks: they are shown
    // again.
    void PageMoneyChanged();
    void PageMarksChanged();
    // The conversion of a paid sum at the day's rate has ended.
    bool ConvertingCurrency() const { return m_converting > 0; }

Q_SIGNALS:
    // A conversion at the central bank's rate has ended (tests wait for it).
    void currencyConverted();

public:
    QSize sizeHint() const override;

protected:
    bool FormCloseQuery() override;
    void FormActivate() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Building (OrderUnitPages.cpp).
    void buildHeading(QGridLayout* top);
    QWidget* buildOrderPage();
    QWidget* buildPaymentPage();
    QWidget* buildInsurancePage();
    void buildOtherPages();
    void buildSubWorkerButtons();
    QGroupBox* buildSummPanel();
    QGroupBox* buildWorkerPanel();
    QGroupBox* buildDispPanel();
    QGroupBox* buildBonusPanel();
    void connectOrderPage();
    void connectPaymentPage();
    void buildMenus();
    void buildPickMenus();
    // Set-up (OrderUnitSetup.cpp).
    void applyRules();
    void applyColors();
    void showViewOnly();
    void layoutMoneyPanels();
    // Main page (OrderUnitMain.cpp).
    void buildMainPage();
    void buildFieldMenus();
    void buildDraftMenus();
    void buildSourceMenus();
    void buildCommandMenus();
    void buildExtraMenus();
    void buildSearchPictures();
    // A choice made in a look-up list moves the focus to the store button.
    void buildChoiceFocus();
public:
    // The "далее" pictures: seen while their search box has the focus.
    void ShowSearchPictures();
private:
    void buildWayMenus();
    bool wayEnds(QString& from, QString& to);
    // The field's list is off while its menu is open.
    void holdFieldWhileOpen(QMenu* menu, QWidget* field);
    void setDraftContacts(const QStringList& values, bool onlyFilled);
    QPointer<QWidget> m_hoverLink;
    // Whether the user may change the field's choice now.
    bool fieldFree(QWidget* field) const;
    QGroupBox* buildContactPanel(QWidget* page);
    void showInfoGrid();
    void contactEdited(int index);
    // The choice checks of a client, performer or driver; false when the
    // choice was undone.
    bool clientChoiceAllowed();
    bool performerChoiceAllowed();
    bool driverChoiceAllowed();
    // The payment type of the chosen client's or performer's card: taken at
    // once for another counterparty, asked for the order's own.
    void settlePayType(bool worker);
    // The own firm that served the client last, offered for this order.
    void offerUsualFirm();
    // The captions of the fields a save needs filled carry a red asterisk
    // (OrderUnitPanels.cpp); a refused save puts the focus on the first
    // field of its check that is empty.
    void markRequiredFields();
    void focusMissingField(int step);
    // Showing (OrderUnit.cpp).
    void showLists();
    void showOrderPage();
    void showMoney();
    // The client and performer sums read-only while frozen or without the
    // right to type them.
    void showFrozenSums();
    // A cell of one of the grids is being edited (its editor has the focus).
    bool cellBeingEdited() const;
    // The stored order read again into a window with nothing typed.
    void rereadStored();
    void showPaymentMarks();
    void showPages();
    void showContracts();
    void showCaption();
    // Money (OrderUnitMoney.cpp).
    void moneyTyped(ui::TMoneyEdit* field);
    void paymentClicked(PaySide side, bool on);
    void bonusPaymentClicked(bool on);
    void payDateChanged(PaySide side);
    void dueClicked(PaySide side, bool on);
    void addDueTerm(PaySide side);
    void convert(PaySide side, const QDate& day);
    void quantityChanged(char which);
    void periodChanged();
    void currencyChanged();
    // Reads the widget of a choice into the record.
    void takeChoice(List l);
    QComboBox* listBox(List l) const;
    void setItems(QComboBox* box, const QStringList& items, const QString& current, bool addMissing = true);

    std::unique_ptr<OrderWindowModel> m_model;
    // Set while the window shows the record: the change handlers wait.
    int m_filling = 0;
    int m_converting = 0;
    // The field the user is typing in: the showing leaves its text alone.
    QWidget* m_typing = nullptr;
};

// The window's filling guard.
class OrderFilling {
public:
    explicit OrderFilling(int& depth) : m_depth(depth) { ++m_depth; }
    ~OrderFilling() { --m_depth; }
    OrderFilling(const OrderFilling&) = delete;
    OrderFilling& operator=(const OrderFilling&) = delete;

private:
    int& m_depth;
};

}  // namespace kv
