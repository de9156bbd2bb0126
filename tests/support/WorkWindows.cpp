// The windows of the daily work and how a test opens each on a signed-in
// main window.
#include "support/ProgramWindowsParts.h"

namespace kv::test {

namespace {

// A page of the settings view, the view open on it.
ProgramWindow page(const QString& name)
{
    // The name is captured by value, because the function is kept in the list and runs long after
    // this call has returned. The sheet SystemConfigSheet, for example, is listed as
    // settings-SystemConfigSheet, while the view itself is asked for the bare sheet name.
    return {QStringLiteral("settings-") + name, Kind::SettingsPage, [name](TDesktopForm& desk) -> QWidget* {
                // The pages are built first, so that the one named can be made current and looked
                // up below. The page is chosen before the view opens, so the view comes up on it.
                desk.BuildSettingsPages();
                desk.RibbonBackstageView->setCurrentPage(name);
                desk.MainMenuApplicationMenuClick();
                return desk.RibbonBackstageView->page(name);
            }};
}

QString longText()
{
    // An error text with bold markup, long enough to wrap. With the six lines added below it takes
    // at least seven lines, which shows whether the message window grows with its text.
    QString text = QStringLiteral("Не удалось сохранить заказ <b>№ 15</b>: клиент <b>ООО «Северный ветер»</b> "
                                  "не найден в справочнике клиентов, а исполнитель не назначен.");
    for (int i = 1; i <= 6; ++i)
        text += QStringLiteral("<br>Строка %1 пояснения.").arg(i);
    return text;
}

// A stored order of sample rows (clients, performers, vehicles, drivers,
// services...), made at the first call; the windows of an order open on it.
int sampleOrder(TDesktopForm& desk)
{
    AppContext& ctx = desk.ctx();
    // An aggregate without grouping returns one row even when the table is empty, with a null in
    // it. The presence of a row therefore proves nothing, and the ID itself is checked to be above
    // zero. With orders 5 and 9 stored, the answer is 5, whoever made them.
    db::Query stored(ctx.db(), QStringLiteral("select min(ID) as ID from Заказы"));
    stored.open();
    if (!stored.eof() && stored.integer(QStringLiteral("ID")) > 0)
        return stored.integer(QStringLiteral("ID"));
    // The reference rows go in before the generator is made over the same database, since an order
    // names clients, performers and vehicles that have to be there.
    ordergen::AddSampleReferences(ctx.db());
    const ordergen::SampleOrders samples(ctx.db());
    // The order is dated tomorrow at 09:00, counted from the day of the run, so it lies ahead
    // whenever the tests are run.
    OrderRecord r = samples.order(1, QDateTime(QDate::currentDate().addDays(1), QTime(9, 0)));
    r.OrderNumberShown = false;
    // The save gets its answers and its file store as arguments, so it can run here without a
    // dialog that would wait for a user.
    FixedAnswers yes(true);
    DiskOrderFileStore files(QDir(ctx.env().WorkDir).filePath(QStringLiteral("Файлы")) + u'/');
    SaveOrder(ctx, r, LoadOrderOptions(ctx), {yes, files});
    // The references were written straight into the database, past the main window, so its firm
    // list is read again. The preorder entry below takes its firm from the caches of the same
    // context.
    desk.LoadFirmList();
    return r.ID;
}

// The order window opened by its command on the sample order: mode 1 the
// order, 2 its payment page.
QWidget* orderWindow(TDesktopForm& desk, int mode)
{
    // The order has to be stored before the command is asked to load it. At the first call on a
    // new database this line writes rows; later calls find the order and just return its ID.
    const int id = sampleOrder(desk);
    return TOrderCommands::Of(desk)->LoadOrder(id, mode);
}

// A payment document card's data as its windows show it.
PDCardData sampleCard()
{
    // The card is filled from constants and a fixed day, 4 March 2024, so its pictures do not
    // change from one run to the next. The client's and the performer's payment document windows
    // both take it, and a change here shows in both.
    PDCardData d;
    d.id = 1;
    d.number = QStringLiteral("1024");
    d.postfix = QStringLiteral("/МСК");
    d.date = QDate(2024, 3, 4);
    // The amount is given in kopecks: 12345678 is 123 456.78 roubles, long enough to show a
    // thousands separator and both decimals.
    d.sum = Money::fromKopecks(12345678);
    d.payDate = d.date;
    return d;
}

}  // namespace

QList<ProgramWindow> WorkWindows()
{
    // Nothing is opened while the list is built: an entry holds a function that runs when its
    // window is asked for. The functions given to child() receive the window host, those given to
    // dialog() the main window. An entry that needs the main window and yet is a child window is
    // written out as a ProgramWindow. Where one form is listed in several states, a word after a
    // space tells them apart, as in "OrderForm stored" and "OrderForm payment".
    return {
        // The journal of client payment documents and its windows.
        child("PDLogForm", [](TChildWindowHost& h) { return TPDLogForm::Open(h); }),
        child("PDEditForm",
              [](TChildWindowHost& h) {
                  // The sample card goes in through the prepare callback handed to
                  // OpenChildWindow, so the number, the sum and the dates do not have to come from
                  // a stored payment document.
                  return OpenChildWindow<TPDEditForm>(h, {.name = QStringLiteral("PDEditForm")}, {.prepare = [](TPDEditForm& w) {
                      w.LoadCard(sampleCard(), true);
                  }});
              }),
        child("PiecePaymentForm",
              [](TChildWindowHost& h) {
                  // Two names are in play: a test asks for PiecePaymentForm, while the window is
                  // given the name PiecePaymentForm1. The order 1024 is simply a number passed in;
                  // no order is stored for it here, and the same number is written into the title
                  // by hand.
                  return TPiecePaymentForm::OpenForOrder(
                      h, {QStringLiteral("PiecePaymentForm1"), QStringLiteral("Платежи клиента по заказу — 1024"), 1024, {}}, nullptr);
              }),
        child("DispPiecePaymentForm",
              [](TChildWindowHost& h) {
                  // The dispatcher's payments are opened in the same way as the client's above,
                  // with a window name and a title of their own. A change of the number 1024 has
                  // to be made in the title too.
                  return TDispPiecePaymentForm::OpenForOrder(
                      h, {QStringLiteral("DispPiecePaymentForm1"), QStringLiteral("Платежи диспетчеру по заказу — 1024"), 1024, {}}, nullptr);
              }),
        child("PieceEditForm", [](TChildWindowHost& h) { return OpenChildWindow<TPieceEditForm>(h, {.name = QStringLiteral("PieceEditForm")}); }),
        child("WorkerPDLogForm", [](TChildWindowHost& h) { return TWorkerPDLogForm::Open(h); }),
        child("WorkerPDEditForm",
              [](TChildWindowHost& h) {
                  // The performer's card differs from the client's in its form class and name, not
                  // in its data: both show what sampleCard() returns.
                  return OpenChildWindow<TWorkerPDEditForm>(h, {.name = QStringLiteral("WorkerPDEditForm")}, {.prepare = [](TWorkerPDEditForm& w) {
                      w.LoadCard(sampleCard(), true);
                  }});
              }),
        child("WorkPiecePaymentForm",
              [](TChildWindowHost& h) {
                  // The third of the payment windows, for the performer's side. Like the other two
                  // it does not call sampleOrder(), so opening it adds no order to the database.
                  return TWorkPiecePaymentForm::OpenForOrder(
                      h, {QStringLiteral("WorkPiecePaymentForm1"), QStringLiteral("Платежи исполнителю по заказу — 1024"), 1024, {}}, nullptr);
              }),
        child("WorkPieceEditForm", [](TChildWindowHost& h) { return OpenChildWindow<TWorkPieceEditForm>(h, {.name = QStringLiteral("WorkPieceEditForm")}); }),
        child("AddPayDocsForm", [](TChildWindowHost& h) { return OpenChildWindow<TAddPayDocsForm>(h, {.name = QStringLiteral("AddPayDocsForm1")}); }),
        child("PDTotalForm", [](TChildWindowHost& h) { return TPDTotalForm::Open(h, {Money::fromKopecks(123456789), Money::fromKopecks(100000), 12}); }),
        child("PDRequisitesForm", [](TChildWindowHost& h) { return TPDRequisitesForm::Open(h, 1, {1, 2}, nullptr); }),
        child("SelectOrderForm", [](TChildWindowHost& h) { return OpenChildWindow<TSelectOrderForm>(h, {.name = QStringLiteral("SelectOrderForm")}); }),
        child("SetOrigForm", [](TChildWindowHost& h) { return TSetOrigForm::Open(h, 1, {1, 2, 3}, nullptr); }),
        child("ImportBankForm", [](TChildWindowHost& h) { return OpenChildWindow<TImportBankForm>(h, {.name = QStringLiteral("ImportBankForm")}); }),
        child("ImportWrkBankForm", [](TChildWindowHost& h) { return OpenChildWindow<TImportWrkBankForm>(h, {.name = QStringLiteral("ImportWrkBankForm")}); }),
        child("Exchange1CForm", [](TChildWindowHost& h) { return TExchange1CForm::Open(h, nullptr); }),
        child("ExportXMLForm", [](TChildWindowHost& h) { return OpenChildWindow<TExportXMLForm>(h, {.name = QStringLiteral("ExportXMLForm")}); }),
        child("RBSForm", [](TChildWindowHost& h) { return TRBSForm::Open(h, nullptr); }),
        child("AddGruzForm",
              [](TChildWindowHost& h) {
                  freight::CargoPosting p;
                  // One call to currentDate() serves both ends of the period. Two calls could fall
                  // on either side of midnight and give two different days.
                  p.dateFrom = p.dateTo = QDate::currentDate();
                  // The towns, the cargo and the body type are long words on purpose of layout: a
                  // field too narrow for them shows it at once.
                  p.load = QStringLiteral("Санкт-Петербург");
                  p.unload = QStringLiteral("Екатеринбург");
                  p.cargo = QStringLiteral("Оборудование промышленное");
                  p.carType = QStringLiteral("рефрижератор");
                  return TAddGruzForm::Open(h, p, QStringLiteral("AddGruzForm"));
              }),
        child("AtiBaseForm", [](TChildWindowHost& h) { return TAtiBaseForm::Open(h, nullptr, freight::kLoadCity); }),
        child("ATICardForm",
              [](TChildWindowHost& h) {
                  // The firm's summary is filled in here and handed to the card, rather than
                  // fetched from the freight exchange, so the entry asks for no account there.
                  freight::FirmSummary f;
                  f.atiId = QStringLiteral("4242");
                  // A full legal name with quotation marks is about as long as such names get in
                  // daily use, and tries the wrapping of the card's heading.
                  f.fullName = QStringLiteral("Общество с ограниченной ответственностью \"Константинопольские перевозки\"");
                  f.firmType = QStringLiteral("Перевозчик, экспедитор");
                  return TATICardForm::Open(h, f);
              }),
        dialog("AtiForm", [](TDesktopForm& desk) -> QWidget* { return &AtiDialog(desk.Host()); }),
        child("WialonSettingsForm", [](TChildWindowHost& h) { return TWialonSettingsForm::Open(h); }),
        child("InsuranceListForm", [](TChildWindowHost& h) { return TInsuranceListForm::Open(h, nullptr); }),
        child("InsuranceEditForm", [](TChildWindowHost& h) { return TInsuranceEditForm::OpenNew(h, QString(), nullptr); }),
        child("InsuranceSettingsForm", [](TChildWindowHost& h) { return TInsuranceSettingsForm::Open(h, nullptr, {}); }),
        child("UniSearchForm", [](TChildWindowHost& h) { return OpenChildWindow<TUniSearchForm>(h, {.name = QStringLiteral("UniSearchForm")}); }),
        child("SelectPDForm", [](TChildWindowHost& h) { return OpenChildWindow<TSelectPDForm>(h, {.name = QStringLiteral("SelectPDForm")}); }),
        child("SelectWorkerPDForm", [](TChildWindowHost& h) { return OpenChildWindow<TSelectWorkerPDForm>(h, {.name = QStringLiteral("SelectWorkerPDForm")}); }),
        child("PDBankChangeForm", [](TChildWindowHost& h) { return TPDBankChangeForm::Open(h, {1}, nullptr); }),
        child("WorkerPayDocsForm", [](TChildWindowHost& h) { return TWorkerPayDocsForm::Open(h); }),
        child("SelectClientForm", [](TChildWindowHost& h) { return TSelectClientForm::OpenRegister(h); }),
        child("ActForPaymentsForm", [](TChildWindowHost& h) { return TActForPaymentsForm::Open(h); }),
        child("SelectPeriodForm", [](TChildWindowHost& h) { return TSelectPeriodForm::Open(h, 1); }),
        child("SelectPeriodForm transport", [](TChildWindowHost& h) { return TSelectPeriodForm::Open(h, 13); }),
        child("CommonReportForm", [](TChildWindowHost& h) { return OpenColumnReport(h, 1, {1, 2, 3}); }),
        child("FinancialReportForm", [](TChildWindowHost& h) { return OpenColumnReport(h, 2, {1, 2, 3}); }),
        child("ReportConstructorForm", [](TChildWindowHost& h) { return OpenReportConstructor(h, {1, 2, 3}); }),
        child("ReportEditForm", [](TChildWindowHost& h) { return OpenReportEditor(h, nullptr, 0); }),
        child("AddFieldForm", [](TChildWindowHost& h) { return OpenAddField(h, nullptr); }),
        child("ImportToolForm", [](TChildWindowHost& h) { return OpenImportTool(h); }),
        child("DataImportForm", [](TChildWindowHost& h) { return OpenDataImport(h); }),
        child("ImportTemplateManagerForm",
              [](TChildWindowHost& h) -> QWidget* {
                  // The template manager is opened from an import tool, so the tool comes first
                  // and is passed by reference. If it does not open, the entry returns null
                  // instead of dereferencing a null pointer.
                  TImportToolForm* tool = OpenImportTool(h);
                  return tool ? OpenImportTemplateManager(*tool, 11) : nullptr;
              }),
        child("ImportTemplateEditForm",
              [](TChildWindowHost& h) -> QWidget* {
                  // One step deeper than the entry above: tool, manager, editor. A window that
                  // does not open makes the rest of the chain null, and the null is what the
                  // caller gets.
                  TImportToolForm* tool = OpenImportTool(h);
                  TImportTemplateManagerForm* list = tool ? OpenImportTemplateManager(*tool, 11) : nullptr;
                  return list ? list->OpenEditor(0) : nullptr;
              }),
        child("AddTemplateFieldForm",
              [](TChildWindowHost& h) -> QWidget* {
                  // The longest chain: tool, manager, editor and then the picker of fields. The
                  // windows before the last are opened on the way and not closed here, so a test
                  // finds them on the main window too, while the returned pointer is the picker's.
                  TImportToolForm* tool = OpenImportTool(h);
                  TImportTemplateManagerForm* list = tool ? OpenImportTemplateManager(*tool, 14) : nullptr;
                  TImportTemplateEditForm* editor = list ? list->OpenEditor(0) : nullptr;
                  return editor ? editor->OpenPicker() : nullptr;
              }),
        child("SelectPeriodForm users", [](TChildWindowHost& h) { return TSelectPeriodForm::Open(h, 16); }),
        child("SelectManagerForm", [](TChildWindowHost& h) { return TSelectManagerForm::Open(h); }),
        child("UserStatisticForm", [](TChildWindowHost& h) { return TUserStatisticForm::Open(h); }),
        child("DayNightWorkForm", [](TChildWindowHost& h) { return TDayNightWorkForm::Open(h); }),
        child("BookReportForm", [](TChildWindowHost& h) { return TBookReportForm::Open(h); }),
        child("ClientDinamicReportForm", [](TChildWindowHost& h) { return TClientDinamicReportForm::Open(h, 1); }),
        child("SelectDispForm", [](TChildWindowHost& h) { return TSelectDispForm::Open(h, 1); }),
        child("InvoiceReportForm", [](TChildWindowHost& h) { return TInvoiceReportForm::Open(h); }),
        child("ProfitabilityReportForm", [](TChildWindowHost& h) { return TProfitabilityReportForm::Open(h); }),
        child("ClientPieceSetForm", [](TChildWindowHost& h) { return TPieceSetForm::Open(h, PieceSide::Client); }),
        child("WorkerPieceSetForm", [](TChildWindowHost& h) { return TPieceSetForm::Open(h, PieceSide::Worker); }),
        child("PayCalendarForm", [](TChildWindowHost& h) { return TPayCalendarForm::Open(h); }),
        child("DebetReportForm", [](TChildWindowHost& h) { return TDebtReportForm::Open(h, DebtSide::Debtor); }),
        child("CreditReportForm", [](TChildWindowHost& h) { return TDebtReportForm::Open(h, DebtSide::Creditor); }),
        child("PDFirmGroupForm",
              [](TChildWindowHost& h) -> QWidget* {
                  // This window is reached through the payment document settings: the handler of
                  // their button is called directly and returns the window it opened. The settings
                  // window may be null, hence the check.
                  TPDSettingsForm* settings = TPDSettingsForm::Open(h);
                  return settings ? settings->NumerationEditBtnClick() : nullptr;
              }),
        // Administration.
        child("UserManagerForm", [](TChildWindowHost& h) { return TUserManagerForm::Open(h); }),
        child("UserEditForm", [](TChildWindowHost& h) { return TUserEditForm::Open(h, 1); }),
        child("UserGroupForm", [](TChildWindowHost& h) { return TUserEditForm::Open(h, 1)->UserGroupEditBtnClick(); }),
        child("UserFirmGroupForm", [](TChildWindowHost& h) { return TUserEditForm::Open(h, 1)->UserFirmListEditBtnClick(); }),
        child("UserClientLimitForm", [](TChildWindowHost& h) { return TUserEditForm::Open(h, 1)->ClientLimitEditBtnClick(); }),
        child("DepartmentManagerForm", [](TChildWindowHost& h) { return TDepartmentManagerForm::Open(h); }),
        child("SalaryForm", [](TChildWindowHost& h) { return TSalaryForm::Open(h, 1, QStringLiteral("Администратор — Администратор")); }),
        child("StatusManagerForm", [](TChildWindowHost& h) { return TStatusManagerForm::Open(h); }),
        child("StatusEditForm", [](TChildWindowHost& h) { return TStatusEditForm::Open(h, 1); }),
        child("ActionsKeeperForm", [](TChildWindowHost& h) { return TActionsKeeperForm::Open(h); }),
        child("DataBaseConfigForm", [](TChildWindowHost& h) { return TDataBaseConfigForm::Open(h, {}); }),
        child("DataUserGroupForm", [](TChildWindowHost& h) { return TDataBaseConfigForm::Open(h, {})->UserGroupBtnClick(); }),
        // Missions.
        child("MissionForm", [](TChildWindowHost& h) { return TMissionForm::Open(h, nullptr); }),
        child("MissionEditForm", [](TChildWindowHost& h) { return TMissionEditForm::OpenNew(h, nullptr); }),
        child("MissionSearchForm", [](TChildWindowHost& h) { return TMissionSearchForm::Open(h, nullptr); }),
        child("MissionInfoForm",
              [](TChildWindowHost& h) -> QWidget* {
                  Mission m;
                  m.title = QStringLiteral("Подготовить сводку по заказам недели");
                  // The performer of the mission is the user that the store itself reports, so the
                  // ID does not have to be written here as a number.
                  m.workerId = MissionStore(h.app()).userId();
                  // A true result means here that the mission was not stored, the reverse of what
                  // many functions return; the entry then gives null. On success the mission has
                  // its ID, which the next line opens. A new mission is stored at every opening,
                  // so a test that counts missions has to allow for it.
                  if (MissionStore(h.app()).Create(&m))
                      return nullptr;
                  return TMissionInfoForm::Open(h, m.id);
              }),
        child("UserInfoForm", [](TChildWindowHost& h) { return TUserInfoForm::Open(h, 1); }),
        child("SelectUserForm", [](TChildWindowHost& h) { return TSelectUserForm::Open(h, QStringLiteral("SelectUserForm"), {}, {}); }),
        // The orders journal and its search windows.
        ProgramWindow{QStringLiteral("OrdersListForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The opening function's own result is not used: the journal is read
                          // afterwards from the main window's pointer to it, so the order of the
                          // two lines matters.
                          OpenJournalAfterSignIn(desk);
                          return desk.MDI_OrdersListForm.data();
                      }},
        ProgramWindow{QStringLiteral("FilterForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return OpenFilterWindow(desk); }},
        ProgramWindow{QStringLiteral("SearchByDocForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return OpenSearchByDoc(desk); }},
        ProgramWindow{QStringLiteral("SearchByKeywordForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return OpenSearchByKeyword(desk); }},
        // The windows on the journal's selected orders.
        child("SetStatusForm",
              [](TChildWindowHost& h) -> QWidget* {
                  return OpenChildWindow<TSetStatusForm>(h, {.name = QStringLiteral("SetStatusForm")},
                                                         {.prepare = [](TSetStatusForm& w) {
                                                             // The window is set up before it gets its orders.
                                                             // The IDs 1, 2 and 3 are passed as they stand,
                                                             // without sampleOrder(), so rows with these IDs need
                                                             // not exist when the window opens.
                                                             w.Setup(true);
                                                             w.SetOrders({1, 2, 3});
                                                         }});
              }),
        child("MultiSetForm",
              [](TChildWindowHost& h) -> QWidget* {
                  return OpenChildWindow<TMultiSetForm>(
                      h, {.name = QStringLiteral("MultiSetForm")},
                      {.prepare =
                           [](TMultiSetForm& w) {
                               // Three steps in a fixed order: the setup with the client's name,
                               // then the orders, then the reading of the data, which comes last
                               // so that the window already knows what it was opened for.
                               w.Setup(true, {QStringLiteral("ООО «Грузоперевозки Константинополь»")});
                               w.SetOrders({1, 2, 3});
                               w.LoadData();
                           }});
              }),
        child("PropertiesForm",
              [](TChildWindowHost& h) -> QWidget* {
                  // The data are read in the load callback, where the two windows above fill
                  // themselves in prepare. OpenChildWindow takes the two as separate options, so a
                  // step should stay in the one it was given to.
                  return OpenChildWindow<TPropertiesForm>(h, {.name = QStringLiteral("PropertiesForm")},
                                                          {.load = [](TPropertiesForm& w) { w.LoadData(1); }});
              }),
        child("DocApplyForm",
              [](TChildWindowHost& h) -> QWidget* {
                  return OpenChildWindow<TDocApplyForm>(h, {.name = QStringLiteral("DocApplyForm")},
                                                        {.load = [](TDocApplyForm& w) {
                                                            // The window gets a document first and the orders it
                                                            // applies to second, here document 1 and a list with
                                                            // the single order 1.
                                                            w.LoadDocData(1);
                                                            w.LoadOrderList({1});
                                                        }});
              }),
        // The windows of the start and the shared dialogs.
        dialog("login",
               [](TDesktopForm& desk) -> QWidget* {
                   AppContext& ctx = desk.ctx();
                   // The login window goes on using the service after this function has returned,
                   // so the service cannot be a local object. The static pointer keeps it until
                   // the entry is opened again.
                   static SignInService* service = nullptr;
                   // At the first call the pointer is null and the delete does nothing. Later it
                   // frees the service of the opening before, so an earlier login window must be
                   // closed before the entry is opened again.
                   delete service;
                   service = new SignInService(ctx.db(), false, false, Workstation::current(), nullptr, {});
                   auto* login = new TLoginForm(*service, ctx.settings(), ctx.session(), nullptr);
                   // The window is made without a parent, so no other object would delete it; with
                   // this attribute closing it does.
                   login->setAttribute(Qt::WA_DeleteOnClose);
                   // Called by hand before the window is handed over, so that its preparation is
                   // done when the caller looks at it.
                   login->FormShow();
                   return login;
               }),
        dialog("splash",
               [](TDesktopForm&) -> QWidget* {
                   auto* splash = new TSplashForm;
                   splash->setAttribute(Qt::WA_DeleteOnClose);
                   // Five steps move the progress on from its starting state, so the picture shows
                   // a start under way.
                   for (int i = 0; i < 5; ++i)
                       splash->UpPB();
                   // The text is set directly and no connection is attempted, so the address in it
                   // need not answer.
                   splash->StatusText->setText(QStringLiteral("Подключение к серверу 127.0.0.1:3306…"));
                   return splash;
               }),
        // SMS: the gateway settings and the templates.
        child("SMSTemplateManagerForm", [](TChildWindowHost& h) { return TSMSTemplateManagerForm::Open(h); }),
        child("SMSTemplateForm", [](TChildWindowHost& h) { return TSMSTemplateForm::Open(h, 0, nullptr); }),
        child("SMSLogForm", [](TChildWindowHost& h) { return TSMSLogForm::Open(h); }),
        child("NotificationManagerForm", [](TChildWindowHost& h) { return TNotificationManagerForm::Open(h); }),
        // The dispatcher's desk: preorders, statuses, the counterparty search and filter.
        child("PreorderForm", [](TChildWindowHost& h) { return TPreorderForm::Open(h); }),
        child("PreorderFilterForm", [](TChildWindowHost& h) { return TPreorderFilterForm::Open(h, nullptr); }),
        child("StateManagerForm", [](TChildWindowHost& h) { return TStateManagerForm::Open(h); }),
        child("GlobalSearchForm", [](TChildWindowHost& h) { return TGlobalSearchForm::Open(h); }),
        child("FastFilterForm", [](TChildWindowHost& h) { return TFastFilterForm::Open(h); }),
        child("OrdersHistoryForm", [](TChildWindowHost& h) { return TOrdersHistoryForm::Open(h); }),
        dialog("SMSConfirmForm",
               [](TDesktopForm& desk) -> QWidget* {
                   // The main window is passed as the parent and the dialog also deletes itself
                   // when closed, so it does not outlive either. Every opening makes a new dialog,
                   // and a pointer kept from an earlier one must not be used after its close.
                   auto* f = new TSMSConfirmForm(desk.ctx(), &desk);
                   f->setAttribute(Qt::WA_DeleteOnClose);
                   // The label and the two fields are written directly, without an order or a
                   // client behind them; nothing is sent by opening the dialog here.
                   f->TitleBackLabel->setText(QStringLiteral("По заказу № 12345"));
                   f->CLT_Phone->setText(QStringLiteral("79161234567"));
                   f->CLT_Name->setText(QStringLiteral("Иванова Анна Сергеевна"));
                   return f;
               }),
        dialog("CallSettingsForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* f = new TCallSettingsForm(desk.ctx(), &desk);
                   f->setAttribute(Qt::WA_DeleteOnClose);
                   // Run before the dialog is returned, so that it is seen with its values and not
                   // with empty fields.
                   f->LoadData();
                   return f;
               }),
        dialog("IncomeCallForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* f = new TIncomeCallForm(&desk);
                   f->setAttribute(Qt::WA_DeleteOnClose);
                   return f;
               }),
        dialog("SMSServiceManagerForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* sms = new TSMSServiceManagerForm(desk.ctx(), &desk);
                   sms->setAttribute(Qt::WA_DeleteOnClose);
                   // The host is a member of the form and not an argument of its constructor, so
                   // it has to be set by hand. It is set before LoadData(), so that the form has
                   // it from its first work on.
                   sms->host = &desk.Host();
                   sms->LoadData(true);
                   return sms;
               }),
        dialog("about",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* about = new TAboutForm(QStringLiteral("https://kalvaro.example/"), &desk);
                   about->setAttribute(Qt::WA_DeleteOnClose);
                   // A fixed version number keeps the picture the same when the program's own
                   // version goes up.
                   about->Version->setText(QStringLiteral("3.0.0.128"));
                   return about;
               }),
        dialog("innovations",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* notes = new TInnovationsForm(&desk);
                   notes->setAttribute(Qt::WA_DeleteOnClose);
                   notes->Innovations->setPlainText(BuiltInReleaseNotes());
                   // The formatting works on the text that the field already holds, so it has to
                   // follow setPlainText().
                   notes->GetFormat();
                   return notes;
               }),
        dialog("TipsForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* tips = new TTipsForm(&desk);
                   tips->setAttribute(Qt::WA_DeleteOnClose);
                   return tips;
               }),
        dialog("LicenseForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* license = new TLicenseForm(&desk);
                   license->setAttribute(Qt::WA_DeleteOnClose);
                   return license;
               }),
        dialog("question",
               [](TDesktopForm&) -> QWidget* {
                   // This is the shared question dialog, which exists before the entry is opened;
                   // SignInAsTheProgramDoes() installs the shared dialogs. It must not get the
                   // attribute that deletes it on close, as the others here do, because the shared
                   // pointer would then lead to a deleted window.
                   MessageQuestion->setWindowTitle(QStringLiteral("Подтверждение действия"));
                   // The colour in the markup is clRed, a name from the VCL and not from HTML, so
                   // the text also shows how the label deals with the program's older markup.
                   MessageQuestion->Message->setHTMLText(
                       QStringLiteral("Удалить клиента <b>ООО «Северный ветер»</b>?<br>"
                                      "<FONT color=\"clRed\">Действие нельзя будет отменить.</FONT>"));
                   return MessageQuestion;
               }),
        dialog("information",
               [](TDesktopForm&) -> QWidget* {
                   // The title and the text stay in the shared dialog after this entry, until its
                   // next user sets them; a test that reads them has to open its own message
                   // first.
                   MessageInformation->setWindowTitle(QStringLiteral("Ошибка заполнения"));
                   MessageInformation->Message->setHTMLText(longText());
                   return MessageInformation;
               }),
        dialog("long-information",
               [](TDesktopForm&) -> QWidget* {
                   QString notes;
                   // Gives eight lines, from 3.0.1 to 3.0.8, each ended by a line break, enough to
                   // show how the window lays out a list of changes.
                   for (int i = 1; i <= 8; ++i)
                       notes += QStringLiteral("<b>3.0.%1</b> — исправлены ошибки печати документов заказа.<br>")
                                    .arg(i);
                   LongMessageInformation->setWindowTitle(QStringLiteral("Список изменений"));
                   LongMessageInformation->LongMessage->setHTMLText(notes);
                   return LongMessageInformation;
               }),
        dialog("request-number",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* confirm = new TPrintOrderConfirmForm(&desk);
                   confirm->setAttribute(Qt::WA_DeleteOnClose);
                   confirm->setWindowTitle(QStringLiteral("Печатная форма заявки Исполнителю"));
                   confirm->OKBtn->setText(QStringLiteral("Сформировать"));
                   // setChecked() emits toggled() but not clicked(), so a handler of the click
                   // does not run by itself. It is called below, after the number is filled in, to
                   // bring the rest of the dialog in line with the box.
                   confirm->WithoutNumber->setChecked(false);
                   confirm->OrderNum->setText(QStringLiteral("125"));
                   confirm->WithoutNumberClick();
                   return confirm;
               }),
        dialog("print-requests",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* confirm = new TPrintConfirmForm(&desk);
                   confirm->setAttribute(Qt::WA_DeleteOnClose);
                   // The label receives its complete text, count included, so the number 12 here
                   // is not tied to any selected orders.
                   confirm->OrderCountLabel->setText(QStringLiteral("Количество заказов:  12"));
                   return confirm;
               }),
        dialog("input",
               [](TDesktopForm&) -> QWidget* {
                   // The input box is shared as well, so its title, label, value and button text
                   // are all set here; what is left out would keep the words of its last use.
                   InputBoxForm->setWindowTitle(QStringLiteral("Новая группа"));
                   InputBoxForm->InputLabel->setText(
                       QStringLiteral("Название группы клиентов для отчетов и рассылок:"));
                   InputBoxForm->InputText->setText(QStringLiteral("Постоянные клиенты"));
                   InputBoxForm->OKBtn->setText(QStringLiteral("Сохранить"));
                   return InputBoxForm;
               }),
        dialog("reminders",
               [](TDesktopForm& desk) -> QWidget* {
                   // Of() returns the reminders window that goes with this main window, so the
                   // entry does not create one itself and sets no deletion on close. The three
                   // reminder entries work on it, and a new reminder begun here may still be open
                   // when the next one runs.
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   rem->show();
                   rem->NewReminder(rem::Yearly);
                   return rem;
               }),
        dialog("reminder-find",
               [](TDesktopForm& desk) -> QWidget* {
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   // Triggering the action runs its connected code before the next line, so the
                   // dialog can be looked up at once. That holds while the dialog is opened
                   // modeless; one run with exec() would keep trigger() waiting until it was
                   // closed.
                   rem->ReplaceBtn->trigger();
                   // The dialog is found by its object name among the children of the reminders
                   // window. If the name changes, the search gives null and the entry returns no
                   // window.
                   return rem->findChild<QDialog*>(QStringLiteral("FindDialog"));
               }),
        dialog("reminder-alert",
               [](TDesktopForm& desk) -> QWidget* {
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   // The reminder lives just in this function: it is turned into an alert and is
                   // not stored, so the list of reminders stays as it was.
                   Reminder r;
                   r.Title = QStringLiteral("Позвонить клиенту");
                   r.Text = QStringLiteral("ООО «Северный ветер»: договор на перевозку до конца месяца");
                   r.RemType = rem::Yearly;
                   // The month and the day are kept as text, so the numbers are given as strings;
                   // 2 and 15 make it 15 February of each year.
                   r.Month = QStringLiteral("2");
                   r.DayOfMonth = QStringLiteral("15");
                   // The time comes from the context's clock and not from the system's, so a test
                   // that sets that clock decides what the alert counts from.
                   rem->AlertWnd->AddAlert(
                       BuildReminderAlert(r, {3, false}, desk.ctx().clock().now(), rem->Language()));
                   // What is returned is the alert window that the reminders window holds, not the
                   // reminders window itself.
                   return rem->AlertWnd;
               }),
        // Windows of other kinds and of an order (on the sample order).
        child("DispCreditReportForm", [](TChildWindowHost& h) { return TDispCreditReportForm::Open(h); }),
        child("DispPieceSetForm", [](TChildWindowHost& h) { return TPieceSetForm::Open(h, PieceSide::Disp); }),
        child("ExpensesManagerForm", [](TChildWindowHost& h) { return TExpensesManagerForm::Open(h); }),
        child("ExpenseEditForm", [](TChildWindowHost& h) { return TExpenseEditForm::Open(h, 0, ExpenseSort::Office); }),
        child("PDLogForm", [](TChildWindowHost& h) { return TPDLogForm::Open(h); }),
        child("ProxyListLogForm", [](TChildWindowHost& h) { return TProxyListLogForm::Open(h); }),
        child("WayListLogForm", [](TChildWindowHost& h) { return TWayListLogForm::Open(h); }),
        child("SenderForm", [](TChildWindowHost& h) { return TSenderForm::Open(h); }),
        child("SendingForm",
              [](TChildWindowHost& h) -> QWidget* {
                  MailTemplateStore store(h.app());
                  const QList<MailTemplate> all = store.List();
                  // The first stored template is used when there is one. The value 0 means that
                  // none was found and one has to be made.
                  int id = all.isEmpty() ? 0 : all.first().ID;
                  if (id == 0) {
                      MailTemplate t;
                      t.Name = QStringLiteral("Счет клиенту");
                      t.Subject = QStringLiteral("Счет по заказу");
                      store.Save(t);
                      // Read after Save(), which has given the new template its ID. The next
                      // opening finds this template in the list and does not store a second one.
                      id = t.ID;
                  }
                  return TSendingForm::Open(h, id);
              }),
        child("SelectTagForm",
              [](TChildWindowHost& h) {
                  // The callback for the choice is empty: the window can be used and closed, but
                  // the tags picked in it go nowhere.
                  return TSelectTagForm::Open(h, QStringLiteral("SelectTagForm"), QStringLiteral("Метки исполнителей"), 1,
                                              {}, [](const QString&, const QString&) {});
              }),
        child("SelectStaffForm",
              [](TChildWindowHost& h) {
                  // As with the tags, the choice is received by an empty function, so no contact
                  // person is taken over anywhere.
                  return TSelectStaffForm::Open(h, QStringLiteral("SelectStaffForm"), {}, [](const StaffChoice&) {});
              }),
        child("WorkerSearchForm", [](TChildWindowHost& h) { return TWorkerSearchForm::Open(h, {}); }),
        ProgramWindow{QStringLiteral("TotalForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The totals and the settings keep their default values instead of being
                          // counted from the journal, so the window opens without any orders.
                          JournalTotals t;
                          return ShowTotals(desk, t, JournalSettings{});
                      }},
        dialog("OrderNotesForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* notes = new TOrderNotesForm(&desk);
                   notes->setAttribute(Qt::WA_DeleteOnClose);
                   notes->setWindowTitle(QStringLiteral("Заметки по заказу № 1024"));
                   // The note is put into the field directly, so the order 1024 named in the title
                   // does not have to be stored.
                   notes->Notes->setPlainText(QStringLiteral("Позвонить за час до подачи."));
                   return notes;
               }),
        ProgramWindow{QStringLiteral("OrderForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TOrderCommands::Of(desk)->OrderCreateBtnClick(); }},
        ProgramWindow{QStringLiteral("OrderForm stored"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return orderWindow(desk, 1); }},
        ProgramWindow{QStringLiteral("OrderForm payment"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return orderWindow(desk, 2); }},
        ProgramWindow{QStringLiteral("OrderForm preorder"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // If the list has nothing at this place, value(0) gives a default value,
                          // where the index operator would fail. The entry can therefore be opened
                          // before any firm is known, with an empty firm passed on.
                          return TOrderCommands::Of(desk)->NewPreorder(desk.ctx().caches().Firms.FirmList.value(0));
                      }},
        ProgramWindow{QStringLiteral("DoverForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TDoverForm::Open(desk.Host(), sampleOrder(desk)); }},
        ProgramWindow{QStringLiteral("WayBillForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TWayBillForm::Open(desk.Host(), sampleOrder(desk)); }},
        ProgramWindow{QStringLiteral("WayListForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The way list belongs to an order, so the sample order is made or found
                          // as part of the call. The two entries above it do the same.
                          return TWayListForm::OpenForOrder(desk.Host(), sampleOrder(desk));
                      }},
        ProgramWindow{QStringLiteral("WorkerPDLogForm order"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The performer's invoice of the sample order.
                          const int id = sampleOrder(desk);
                          db::Database& db = desk.ctx().db();
                          db::Query has(db, QStringLiteral("select ИспСчет_ID from Заказы where ID=:ID"));
                          has.bind(QStringLiteral("ID"), id).open();
                          // Zero means that the order has no performer's invoice yet. The document
                          // is inserted and linked in that case alone, so opening the entry again
                          // reuses the first invoice instead of adding another.
                          if (has.integer(QStringLiteral("ИспСчет_ID")) == 0) {
                              db::Query doc(db, QStringLiteral("insert into ИспПлатежи (ДатаДок, НомерДок, Постфикс, "
                                                               "ПлатДок, Фир_ID, СуммаДок) values (:D, 7, '', 1, 1, 100)"));
                              // The date column gets today at midnight, a date and time without a
                              // time of day; the number 7 and the sum of 100 are written in the
                              // statement itself.
                              doc.bind(QStringLiteral("D"), QDateTime(QDate::currentDate(), QTime(0, 0))).exec();
                              db::Query link(db, QStringLiteral("update Заказы set ИспСчет_ID=:Doc where ID=:ID"));
                              // The new document's ID is taken from the query that inserted it,
                              // after its exec(). Storing it in the order closes the link, so the
                              // check above gives a value other than zero at the next opening.
                              link.bind(QStringLiteral("Doc"), int(doc.lastInsertId())).bind(QStringLiteral("ID"), id).exec();
                          }
                          // Opened last, when the order and its invoice are both in the database,
                          // since the journal is asked for by the order's ID.
                          return TWorkerPDLogForm::OpenForOrder(desk.Host(), id, false);
                      }},
        // The settings view.
        page(QStringLiteral("OrderListColumnsSheet")),
        page(QStringLiteral("OrderListSettingsSheet")),
        page(kViewSheetName),
        page(QStringLiteral("SystemConfigSheet")),
        page(QStringLiteral("ReportSettingsSheet")),
        page(QStringLiteral("AdditionalSheet")),
    };
}

}  // namespace kv::test
