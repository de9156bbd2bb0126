// Every command and item of a window that the program names in its tables:
// the ribbon's tabs, groups, drop-down menus and commands, the rights rules,
// the containers, the quick-access links, the trash view, the settings view,
// the print confirmation and the bindings. Each is declared once, with the
// window it belongs to, as X_MAIN(name) for the main window (TDesktopForm)
// or X_WINDOW(Window, name) for another window, under its object name. An
// item of a window still to be built stands here under that window's class
// so that the rules can name it now.
//
// Items shown in another window's menu belong to that window; the ribbon's,
// the quick-access bar's and the settings view's to the main window. Names
// may repeat across windows; the main window's are unique.
//
// CommandIds.h makes the ids from this list.
#pragma once

// Holds the list of items as a macro that takes two other macros and applies one of them to each
// entry. Expanding it with different arguments yields the enum of indexes, the typed id constants
// and the table of names, so those three cannot drift apart. By itself it declares nothing; a user
// defines the two macros, expands the list and undefines them again. X_MAIN receives only a name,
// and its expansion supplies the main window's class, while X_WINDOW receives the class as well.
#define KV_COMMANDS(X_MAIN, X_WINDOW) \
    /* The main window: the ribbon's tabs */                                \
    X_MAIN(OrdersTab)                                                       \
    X_MAIN(OperationsTab)                                                   \
    X_MAIN(EditorsTab)                                                      \
    X_MAIN(ManagementTab)                                                   \
    X_MAIN(AccountsTab)                                                     \
    X_MAIN(ReportsTab)                                                      \
    X_MAIN(DocumentsTab)                                                    \
    X_MAIN(HelpTab)                                                         \
    /* the ribbon's groups that the rights address (bars) */                \
    X_MAIN(InfoBar)                                                         \
    X_MAIN(PrintFormsBar)                                                   \
    X_MAIN(SendBar)                                                         \
    X_MAIN(OrderListBar)                                                    \
    X_MAIN(HoldingPaymentBar)                                               \
    X_MAIN(ExpencesBar)                                                     \
    X_MAIN(OverviewBar)                                                     \
    X_MAIN(ContractorsBar)                                                  \
    X_MAIN(TarifEditorsBar)                                                 \
    X_MAIN(EditorsBar)                                                      \
    X_MAIN(OrderSourceBar)                                                  \
    X_MAIN(AccessBar)                                                       \
    X_MAIN(AccountingBar)                                                   \
    X_MAIN(TelecomBar)                                                      \
    X_MAIN(DataBaseBar)                                                     \
    X_MAIN(PDClientBar)                                                     \
    X_MAIN(PDWorkerBar)                                                     \
    X_MAIN(PDServiceBar)                                                    \
    X_MAIN(MainReportsBar)                                                  \
    X_MAIN(RegisterReportsBar)                                              \
    X_MAIN(DocsPrintFormsBar)                                               \
    X_MAIN(DocsContractsBar)                                                \
    X_MAIN(DocsTransportBar)                                                \
    /* the ribbon's commands: ЗАКАЗЫ */                                     \
    X_MAIN(FindBtn)                                                         \
    X_MAIN(SearchDocumentBtn)                                               \
    X_MAIN(CRMBtn)                                                          \
    X_MAIN(WorkersBusyListBtn)                                              \
    X_MAIN(PreorderBtn)                                                     \
    X_MAIN(MissionBtn)                                                      \
    X_MAIN(CLT_OrderPrintFormBtn)                                           \
    X_MAIN(CLT_SendOrderPrintFormBtn)                                       \
    /* ОПЕРАЦИИ */                                                          \
    X_MAIN(DocumentsApplyBtn)                                               \
    X_MAIN(CLT_SetPiecePaymentBtn)                                          \
    X_MAIN(WRK_SetPiecePaymentBtn)                                          \
    X_MAIN(DSP_SetPiecePaymentBtn)                                          \
    X_MAIN(OfficeExpencesBtn)                                               \
    X_MAIN(TransportExpencesBtn)                                            \
    X_MAIN(ExportSub)                                                       \
    X_MAIN(RBSCRMBtn)                                                       \
    X_MAIN(MaxoptraBtn)                                                     \
    /* СПРАВОЧНИКИ */                                                       \
    X_MAIN(ClientManagerBtn)                                                \
    X_MAIN(WorkerManagerBtn)                                                \
    X_MAIN(TransportManagerBtn)                                             \
    X_MAIN(TrailerManagerBtn)                                               \
    X_MAIN(DriverManagerBtn)                                                \
    X_MAIN(AutoTypeManagerBtn)                                              \
    X_MAIN(FixTarifManagerBtn)                                              \
    X_MAIN(ExpensesManagerBtn)                                              \
    X_MAIN(DocumentManagerBtn)                                              \
    X_MAIN(InfoPositionsManagerBtn)                                         \
    X_MAIN(ServiceTypeManagerBtn)                                           \
    X_MAIN(GroupManagerBtn)                                                 \
    X_MAIN(SourceManagerBtn)                                                \
    X_MAIN(AdvManagerBtn)                                                   \
    X_MAIN(DispManagerBtn)                                                  \
    X_MAIN(StateManagerBtn)                                                 \
    /* УПРАВЛЕНИЕ */                                                        \
    X_MAIN(UserManagerBtn)                                                  \
    X_MAIN(StatusManagerBtn)                                                \
    X_MAIN(ProtocolBtn)                                                     \
    X_MAIN(FirmManagerBtn)                                                  \
    X_MAIN(FormulaBtn)                                                      \
    X_MAIN(SMSServiceManagerBtn)                                            \
    X_MAIN(NotificationManagerBtn)                                          \
    X_MAIN(SMSTemplateManagerBtn)                                           \
    X_MAIN(SMSLogFormBtn)                                                   \
    X_MAIN(PostaSettingsBtn)                                                \
    X_MAIN(MailSenderBtn)                                                   \
    X_MAIN(MailTemplateManagerBtn)                                          \
    X_MAIN(SentLogBtn)                                                      \
    X_MAIN(CallSettingsBtn)                                                 \
    X_MAIN(InsuranceListBtn)                                                \
    X_MAIN(AtiBtn)                                                          \
    X_MAIN(ImportToolBtn)                                                   \
    X_MAIN(DatabaseSub)                                                     \
    X_MAIN(ImportDataBtn)                                                   \
    X_MAIN(DatabaseConfigBtn)                                               \
    X_MAIN(CompactDatabaseBtn)                                              \
    X_MAIN(ReserveDatabaseBtn)                                              \
    X_MAIN(ServiceSecretsBtn)                                               \
    /* БУХГАЛТЕРИЯ */                                                       \
    X_MAIN(PDPackBtn)                                                       \
    X_MAIN(PD0Btn)                                                          \
    X_MAIN(PD2Btn)                                                          \
    X_MAIN(PD3Btn)                                                          \
    X_MAIN(PD4Btn)                                                          \
    X_MAIN(PD1Btn)                                                          \
    X_MAIN(PDManagerBtn)                                                    \
    X_MAIN(WRK_PDPackBtn)                                                   \
    X_MAIN(WRK_PDManagerBtn)                                                \
    X_MAIN(PayCalendarBtn)                                                  \
    X_MAIN(PD5Btn)                                                          \
    X_MAIN(PDSettingsBtn)                                                   \
    X_MAIN(Exchange1CBtn)                                                   \
    /* ОТЧЕТЫ */                                                            \
    X_MAIN(CashReportSub)                                                   \
    X_MAIN(CLT_CashReportBtn)                                               \
    X_MAIN(WRK_CashReportBtn)                                               \
    X_MAIN(DSP_CashReportBtn)                                               \
    X_MAIN(DetailInfoReportSub)                                             \
    X_MAIN(CLT_DetailInfoReportBtn)                                         \
    X_MAIN(WRK_DetailInfoReportBtn)                                         \
    X_MAIN(DebitCreditReportSub)                                            \
    X_MAIN(DebitSeparator)                                                  \
    X_MAIN(DebitReportBtn)                                                  \
    X_MAIN(CreditSeparator)                                                 \
    X_MAIN(CreditReportBtn)                                                 \
    X_MAIN(DispCreditReportBtn)                                             \
    X_MAIN(PeriodPaymentReportSub)                                          \
    X_MAIN(CLT_PeriodPaymentReportBtn)                                      \
    X_MAIN(WRK_PeriodPaymentReportBtn)                                      \
    X_MAIN(DSP_PeriodPaymentReportBtn)                                      \
    X_MAIN(PiecePaymentSub)                                                 \
    X_MAIN(CLT_PiecePaymentBtn)                                             \
    X_MAIN(WRK_PiecePaymentBtn)                                             \
    X_MAIN(DSP_PiecePaymentBtn)                                             \
    X_MAIN(ALLCLT_PiecePaymentBtn)                                          \
    X_MAIN(ALLWRK_PiecePaymentBtn)                                          \
    X_MAIN(ALLDSP_PiecePaymentBtn)                                          \
    X_MAIN(MyStatisticBtn)                                                  \
    X_MAIN(OrderInfoReportBtn)                                              \
    X_MAIN(FinanceOrderReportBtn)                                           \
    X_MAIN(SelectionReportSub)                                              \
    X_MAIN(ReportConstructorBtn)                                            \
    X_MAIN(CommonSelectionReportBtn)                                        \
    X_MAIN(FinancialSelectionReportBtn)                                     \
    X_MAIN(CommonAtiReportBtn)                                              \
    X_MAIN(DocumentsExistReportBtn)                                         \
    X_MAIN(DocumentsPassReportBtn)                                          \
    X_MAIN(DocumentDeliveryReportBtn)                                       \
    X_MAIN(CLT_DocumentListReportBtn)                                       \
    X_MAIN(AttachmentReportBtn)                                             \
    X_MAIN(TotalSelectionReportBtn)                                         \
    X_MAIN(SubworkersReportBtn)                                             \
    X_MAIN(StaffReportBtn)                                                  \
    X_MAIN(EmptyWayBtn)                                                     \
    X_MAIN(SelectAllBtn)                                                    \
    X_MAIN(ListReportSub)                                                   \
    X_MAIN(TotalMonthBookReportBtn)                                         \
    X_MAIN(DriverWorkSummReportBtn)                                         \
    X_MAIN(WeekProfitExpenseReportBtn)                                      \
    X_MAIN(ManagerSalaryReportBtn)                                          \
    X_MAIN(SalaryDetailReportBtn)                                           \
    X_MAIN(DailyProfitReportBtn)                                            \
    X_MAIN(ClientActivityReportBtn)                                         \
    X_MAIN(ClientDinamicReportBtn)                                          \
    X_MAIN(ClientActivityStatReportBtn)                                     \
    X_MAIN(WorkerDinamicReportBtn)                                          \
    X_MAIN(DriverStatisticReport)                                           \
    X_MAIN(PlanPaymentReportBtn)                                            \
    X_MAIN(UserPlanPaymentReportBtn)                                        \
    X_MAIN(PeriodPaymentsReportBtn)                                         \
    X_MAIN(InvoiceReportBtn)                                                \
    X_MAIN(OrdersHistoryBtn)                                                \
    X_MAIN(ExpenceReportSub)                                                \
    X_MAIN(CLT_ExpenceReportBtn)                                            \
    X_MAIN(WRK_ExpenceReportBtn)                                            \
    X_MAIN(FinanceTransportReportBtn)                                       \
    X_MAIN(ExpenceProfitabilityReportBtn)                                   \
    X_MAIN(DocumentReportSub)                                               \
    /* ДОКУМЕНТЫ */                                                         \
    X_MAIN(CLT_ContractBtn)                                                 \
    X_MAIN(WRK_ContractBtn)                                                 \
    X_MAIN(WayListBtn)                                                      \
    X_MAIN(WayListManagerBtn)                                               \
    X_MAIN(WayDocumentBtn)                                                  \
    X_MAIN(GoodsWayDocumentlBtn)                                            \
    X_MAIN(ProxyDocumentBtn)                                                \
    X_MAIN(ProxySplitter)                                                   \
    X_MAIN(ProxyListBtn)                                                    \
    X_MAIN(OtherDocumentSub)                                                \
    X_MAIN(FreightReceiptBtn)                                               \
    X_MAIN(CargoNoteBtn)                                                    \
    X_MAIN(CargoMissionBtn)                                                 \
    X_MAIN(TripOrderDocumentBtn)                                            \
    X_MAIN(TripTicketBtn)                                                   \
    X_MAIN(ServiceJobToTripBtn)                                             \
    X_MAIN(CLT_EnvelopeBtn)                                                 \
    X_MAIN(WRK_EnvelopeBtn)                                                 \
    /* СПРАВКА */                                                           \
    X_MAIN(TipsSub)                                                         \
    X_MAIN(TipsBtn)                                                         \
    X_MAIN(LicenseBtn)                                                      \
    X_MAIN(CheckUpdateBtn)                                                  \
    X_MAIN(AboutBtn)                                                        \
    X_MAIN(UserGuideBtn)                                                    \
    X_MAIN(HelpSearchBtn)                                                   \
    X_MAIN(PresentationBtn)                                                 \
    X_MAIN(HistoryBtn)                                                      \
    X_MAIN(SupportBtn)                                                      \
    X_MAIN(IdeaBtn)                                                         \
    X_MAIN(OnlineHelpBtn)                                                   \
    X_MAIN(WebSiteBtn)                                                      \
    X_MAIN(YouTubeBtn)                                                      \
    X_MAIN(VKBtn)                                                           \
    X_MAIN(FacebookBtn)                                                     \
    X_MAIN(InstagramBtn)                                                    \
    /* commands whose ribbon rows come with their windows */                \
    X_MAIN(OrderCreateBtn)                                                  \
    X_MAIN(OrderEditBtn)                                                    \
    X_MAIN(OrderPaymentBtn)                                                 \
    X_MAIN(OrderDublicateBtn)                                               \
    X_MAIN(PreorderCopyBtn)                                                 \
    X_MAIN(CreateOrderByPreorderBtn)                                        \
    X_MAIN(OrderPropertiesBtn)                                              \
    X_MAIN(OrderDeleteBtn)                                                  \
    X_MAIN(OrderDeleteMenu)                                                 \
    X_MAIN(TrashFilterBtn)                                                  \
    X_MAIN(RestoreOrderBtn)                                                 \
    X_MAIN(CleanTrashBtn)                                                   \
    X_MAIN(FilterBtn)                                                       \
    X_MAIN(DeleteFilterLBtn)                                                \
    X_MAIN(SelectionToolBtn)                                                \
    X_MAIN(RefreshBtn)                                                      \
    X_MAIN(UnloadsToMapBtn)                                                 \
    X_MAIN(RouteOnMapBtn)                                                   \
    X_MAIN(WRK_OrderPrintFormBtn)                                           \
    X_MAIN(OrderPrintBtn)                                                   \
    X_MAIN(WRK_SendOrderPrintFormBtn)                                       \
    X_MAIN(MailSendBtn)                                                     \
    X_MAIN(SMSSendBtn)                                                      \
    X_MAIN(CallBtn)                                                         \
    X_MAIN(TotalCalcBtn)                                                    \
    X_MAIN(SetPaymentBtn)                                                   \
    X_MAIN(SetStatusBtn)                                                    \
    X_MAIN(GlobalSearchBtn)                                                 \
    X_MAIN(ATIOrderGruzBtn)                                                 \
    X_MAIN(SendXMLDocBtn)                                                   \
    X_MAIN(SovcombankBtn)                                                   \
    X_MAIN(WialonBtn)                                                       \
    X_MAIN(PDBySelOrdersBtn)                                                \
    X_MAIN(PDManagerByOrderBtn)                                             \
    X_MAIN(WorkerPDBySelOrdersBtn)                                          \
    X_MAIN(WorkerPDLogByOrderBtn)                                           \
    X_MAIN(SubFirmPDBySelOrdersBtn)                                         \
    /* the period items: the active window's SetPeriod with their code */  \
    X_MAIN(PeriodSub)                                                       \
    X_MAIN(PeriodMonth1)                                                    \
    X_MAIN(PeriodMonth2)                                                    \
    X_MAIN(PeriodMonth3)                                                    \
    X_MAIN(PeriodMonth4)                                                    \
    X_MAIN(PeriodMonth5)                                                    \
    X_MAIN(PeriodMonth6)                                                    \
    X_MAIN(PeriodMonth7)                                                    \
    X_MAIN(PeriodMonth8)                                                    \
    X_MAIN(PeriodMonth9)                                                    \
    X_MAIN(PeriodMonth10)                                                   \
    X_MAIN(PeriodMonth11)                                                   \
    X_MAIN(PeriodMonth12)                                                   \
    X_MAIN(PeriodQ1Btn)                                                     \
    X_MAIN(PeriodQ2Btn)                                                     \
    X_MAIN(PeriodQ3Btn)                                                     \
    X_MAIN(PeriodQ4Btn)                                                     \
    X_MAIN(ThisYearBtn)                                                     \
    /* the quick-access bar's own links and the options for its links */    \
    X_MAIN(ContragentBtn)                                                   \
    X_MAIN(FavoriteSub)                                                     \
    X_MAIN(QuickOrderCreate)                                                \
    X_MAIN(QuickOrderDublicate)                                             \
    X_MAIN(QuickFilter)                                                     \
    X_MAIN(QuickContragent)                                                 \
    X_MAIN(QuickRefresh)                                                    \
    /* the settings view: its button, pages, separator and commands */      \
    X_MAIN(ApplicationButton)                                               \
    X_MAIN(OrderListColumnsSheet)                                           \
    X_MAIN(OrderListSettingsSheet)                                          \
    X_MAIN(SystemConfigSheet)                                               \
    X_MAIN(ReportSettingsSheet)                                             \
    X_MAIN(AdditionalSheet)                                                 \
    X_MAIN(OrdersListSeparator)                                             \
    X_MAIN(InfoSupportBtn)                                                  \
    X_MAIN(OpenUserHelpBtn)                                                 \
    X_MAIN(PartnerBtn)                                                      \
    X_MAIN(HomePageBtn)                                                     \
    X_MAIN(ExitBtn)                                                         \
    /* the settings pages' links and the favourites menu */                 \
    X_MAIN(QuickAccessFavoritesBtn)                                         \
    X_MAIN(PaymentTypeEditBtn)                                              \
    X_MAIN(PayCondManagerMenu)                                              \
    X_MAIN(ClientPayCondManagerBtn)                                         \
    X_MAIN(WorkerPayCondManagerBtn)                                         \
    X_MAIN(OrderTypeEditBtn)                                                \
    X_MAIN(ContractTypeEditBtn)                                             \
    X_MAIN(BlanksDownloadBtn)                                               \
    X_MAIN(FavoritesEditBtn)                                                \
    /* The orders journal: items of its menus */                            \
    X_WINDOW(TOrdersListForm, OrderDocumentsPopupBtn)                       \
    X_WINDOW(TOrdersListForm, WayListByOrderBtn)                            \
    X_WINDOW(TOrdersListForm, MissionByOrderBtn)                            \
    X_WINDOW(TOrdersListForm, InvoiceBySelOrdersBtn)                        \
    X_WINDOW(TOrdersListForm, InvoiceRegisterBySelOrdersBtn)                \
    X_WINDOW(TOrdersListForm, WorkerInvoiceBySelOrdersBtn)                  \
    X_WINDOW(TOrdersListForm, PDLogByOrderBtn)                              \
    X_WINDOW(TOrdersListForm, OrdersListSettingsBtn)                        \
    X_WINDOW(TOrdersListForm, OrderListDefaultBtn)                          \
    X_WINDOW(TOrdersListForm, VisualPropertiesBtn)                          \
    X_WINDOW(TOrdersListForm, AutoSizeColBtn)                               \
    X_WINDOW(TOrdersListForm, AutoSizeAllCols1Btn)                          \
    X_WINDOW(TOrdersListForm, AutoSizeAllCols2Btn)                          \
    X_WINDOW(TOrdersListForm, PeriodOrderStatus0)                           \
    X_WINDOW(TOrdersListForm, PeriodOrderStatus1)                           \
    X_WINDOW(TOrdersListForm, PeriodOrderStatus2)                           \
    X_WINDOW(TOrdersListForm, SearchFieldBtn)                               \
    X_WINDOW(TOrdersListForm, TomorrowBtn)                                  \
    X_WINDOW(TOrdersListForm, TodayBtn)                                     \
    X_WINDOW(TOrdersListForm, YesterdayBtn)                                 \
    X_WINDOW(TOrdersListForm, M1Btn)                                        \
    X_WINDOW(TOrdersListForm, M2Btn)                                        \
    X_WINDOW(TOrdersListForm, M3Btn)                                        \
    X_WINDOW(TOrdersListForm, M4Btn)                                        \
    X_WINDOW(TOrdersListForm, M5Btn)                                        \
    X_WINDOW(TOrdersListForm, M6Btn)                                        \
    X_WINDOW(TOrdersListForm, M7Btn)                                        \
    X_WINDOW(TOrdersListForm, M8Btn)                                        \
    X_WINDOW(TOrdersListForm, M9Btn)                                        \
    X_WINDOW(TOrdersListForm, M10Btn)                                       \
    X_WINDOW(TOrdersListForm, M11Btn)                                       \
    X_WINDOW(TOrdersListForm, M12Btn)                                       \
    X_WINDOW(TOrdersListForm, QuarterShowBtn)                               \
    X_WINDOW(TOrdersListForm, Q1Btn)                                        \
    X_WINDOW(TOrdersListForm, Q2Btn)                                        \
    X_WINDOW(TOrdersListForm, Q3Btn)                                        \
    X_WINDOW(TOrdersListForm, Q4Btn)                                        \
    X_WINDOW(TOrdersListForm, YYY)                                          \
    X_WINDOW(TOrdersListForm, PageOrderCount0)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount1)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount2)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount3)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount4)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount5)                              \
    X_WINDOW(TOrdersListForm, PageOrderCount6)                              \
    /* The order window: items of its menus */                              \
    X_WINDOW(TOrderForm, AddClientBtn)                                      \
    X_WINDOW(TOrderForm, ClientCardBtn)                                     \
    X_WINDOW(TOrderForm, RunClientManagerBtn)                               \
    X_WINDOW(TOrderForm, ClientAtiInfoBtn)                                  \
    X_WINDOW(TOrderForm, AddClientFaceBtn)                                  \
    X_WINDOW(TOrderForm, CustomerCardBtn)                                   \
    X_WINDOW(TOrderForm, AddWorkerBtn)                                      \
    X_WINDOW(TOrderForm, WorkerCardBtn)                                     \
    X_WINDOW(TOrderForm, RunWorkerManagerBtn)                               \
    X_WINDOW(TOrderForm, WorkerAtiInfoBtn)                                  \
    X_WINDOW(TOrderForm, AddAutoBtn)                                        \
    X_WINDOW(TOrderForm, AutoCardBtn)                                       \
    X_WINDOW(TOrderForm, RunTransportManagerBtn)                            \
    X_WINDOW(TOrderForm, AddDriverBtn)                                      \
    X_WINDOW(TOrderForm, DriverCardBtn)                                     \
    X_WINDOW(TOrderForm, RunDriverManagerBtn)                               \
    X_WINDOW(TOrderForm, AddTrailerBtn)                                     \
    X_WINDOW(TOrderForm, TrailerCardBtn)                                    \
    X_WINDOW(TOrderForm, RunTrailerManagerBtn)                              \
    X_WINDOW(TOrderForm, NewAutoTypeBtn)                                    \
    X_WINDOW(TOrderForm, AutoTypeCardBtn)                                   \
    X_WINDOW(TOrderForm, RunAutoTypeManagerBtn)                             \
    X_WINDOW(TOrderForm, AddTarifBtn)                                       \
    X_WINDOW(TOrderForm, TarifCardBtn)                                      \
    X_WINDOW(TOrderForm, TarifSearchBtn)                                    \
    X_WINDOW(TOrderForm, OnlyClientTarif)                                   \
    X_WINDOW(TOrderForm, RunSourceManagerBtn)                               \
    X_WINDOW(TOrderForm, ATISeparator)                                      \
    X_WINDOW(TOrderForm, ATIGruzBtn)                                        \
    /* The preorder journal: items of its menu */                           \
    X_WINDOW(TPreorderForm, NewPreorderBtn)                                 \
    X_WINDOW(TPreorderForm, EditPreorderBtn)                                \
    X_WINDOW(TPreorderForm, OfferWorkerBtn)                                 \
    X_WINDOW(TPreorderForm, ArchivePreorderBtn)                             \
    X_WINDOW(TPreorderForm, DeletePreorderBtn)                              \
    /* The transport expenses journal: items of its menu */                 \
    X_WINDOW(TTransportExpensesForm, NewTransExpenseBtn)                    \
    X_WINDOW(TTransportExpensesForm, EditTransExpenseBtn)                   \
    X_WINDOW(TTransportExpensesForm, DeleteTransExpenseBtn)                 \
    /* The journal of payment documents: items of its report menu */        \
    X_WINDOW(TPDLogForm, GetInvoiceReestrBtn)                               \
    X_WINDOW(TPDLogForm, PDClientDetailInfoReportBtn)                       \
    X_WINDOW(TPDLogForm, PDInvoiceReportBtn)                                \
    /* The payment-document settings: items of its preset menu */          \
    X_WINDOW(TPDSettingsForm, NewPDPresetBtn)                               \
    X_WINDOW(TPDSettingsForm, SavePDPresetBtn)                              \
    X_WINDOW(TPDSettingsForm, RemovePDPresetBtn)                            \
    /* The 1C exchange: items of its unload-mode menu */                    \
    X_WINDOW(TExchange1CForm, Mode4)                                        \
    X_WINDOW(TExchange1CForm, ByOrigDate)                                   \
    /* The print confirmation: its request boxes */                         \
    X_WINDOW(TPrintConfirmForm, CLT)                                        \
    X_WINDOW(TPrintConfirmForm, WRK)
