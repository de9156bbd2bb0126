#include "support/ProgramWindows.h"

#include "admin/windows/ActionsKeeperUnit.h"
#include "admin/windows/DataBaseConfigUnit.h"
#include "admin/windows/DepartmentManagerUnit.h"
#include "admin/windows/SalaryUnit.h"
#include "admin/windows/StatusEditUnit.h"
#include "admin/windows/StatusManagerUnit.h"
#include "admin/windows/UserEditUnit.h"
#include "admin/windows/UserFirmGroupUnit.h"
#include "admin/windows/UserManagerUnit.h"
#include "missions/Missions.h"
#include "missions/windows/MissionEditUnit.h"
#include "missions/windows/MissionInfoUnit.h"
#include "missions/windows/MissionJournalUnit.h"
#include "missions/windows/MissionSearchUnit.h"
#include "missions/windows/SelectUserUnit.h"
#include "app/ProgramCommands.h"
#include "clients/windows/AutoTypeEditUnit.h"
#include "clients/windows/AutoTypeManagerUnit.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientFilterUnit.h"
#include "clients/windows/ClientManagerUnit.h"
#include "clients/windows/ClientSearchUnit.h"
#include "clients/windows/CompanyGroupUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "clients/windows/DocumentEditUnit.h"
#include "clients/windows/DocumentManagerUnit.h"
#include "clients/windows/FixTarifEditUnit.h"
#include "clients/windows/FixTarifManagerUnit.h"
#include "clients/windows/InfoBaseUnit.h"
#include "clients/windows/InfoPosEditUnit.h"
#include "clients/windows/InfoPositionsManagerUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "clients/windows/ServiceEditUnit.h"
#include "clients/windows/ServiceManagerUnit.h"
#include "clients/windows/TarifBaseUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "clients/windows/TarificationUnit.h"
#include "crm/windows/CRMModulUnit.h"
#include "crm/windows/PerformerUnit.h"
#include "crm/windows/PotentClientEditUnit.h"
#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderUnit.h"
#include "messaging/windows/CallSettingsUnit.h"
#include "messaging/windows/IncomeCallUnit.h"
#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsConfirmUnit.h"
#include "messaging/windows/SmsLogUnit.h"
#include "messaging/windows/SmsServiceManagerUnit.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/PDLogUnit.h"
#include "finance/windows/PDEditUnit.h"
#include "finance/windows/PDRequisitesUnit.h"
#include "finance/windows/PDTotalUnit.h"
#include "finance/windows/PiecePaymentUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "bank/windows/ImportBankUnit.h"
#include "edo/windows/ExportXMLUnit.h"
#include "exchange1c/windows/Exchange1CUnit.h"
#include "crmexchange/windows/RBSUnit.h"
#include "insurance/windows/InsuranceEditUnit.h"
#include "insurance/windows/InsuranceListUnit.h"
#include "insurance/windows/InsuranceSettingsUnit.h"
#include "bank/windows/StatementPickersUnit.h"
#include "documents/windows/PDSettingsUnit.h"
#include "documents/windows/SelectClientUnit.h"
#include "documents/windows/ActForPaymentsUnit.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "messaging/windows/MailTemplateManagerUnit.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "messaging/windows/PartnerUnit.h"
#include "messaging/windows/PostaSettingsUnit.h"
#include "messaging/windows/SentLogUnit.h"
#include "firms/windows/ClientPriceUnit.h"
#include "firms/windows/DogovorEditUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "firms/windows/EdoInfoUnit.h"
#include "firms/windows/FirmManagerUnit.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "firms/windows/PersonalDataUnit.h"
#include "firms/windows/StaffEditUnit.h"
#include "firms/windows/StaffPriceUnit.h"
#include "firms/windows/WorkerPriceUnit.h"
#include "expenses/windows/ExpenBookUnit.h"
#include "expenses/windows/ExpenEditUnit.h"
#include "expenses/windows/ExpenUnit.h"
#include "expenses/windows/TransExpenFilterUnit.h"
#include "expenses/windows/TransExpenseEditUnit.h"
#include "expenses/windows/TransportExpensesUnit.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "fleet/windows/AdditionalUnit.h"
#include "fleet/windows/AutoCondUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/DriverManagerUnit.h"
#include "fleet/windows/DriverTarifUnit.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "fleet/windows/JoinWorkerUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTrailerUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "fleet/windows/WialonDataUnit.h"
#include "fleet/windows/WialonSettingsUnit.h"
#include "freight/AtiAnswers.h"
#include "freight/AtiDictionary.h"
#include "freight/windows/ATICardUnit.h"
#include "freight/windows/AddGruzUnit.h"
#include "freight/windows/AtiUnit.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "desk/windows/WorkerSearchUnit.h"
#include "documents/windows/DoverUnit.h"
#include "documents/windows/PDLogUnit.h"
#include "documents/windows/ProxyListLogUnit.h"
#include "documents/windows/WayBillUnit.h"
#include "documents/windows/WayListLogUnit.h"
#include "documents/windows/WayListUnit.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "finance/windows/WorkerPDEditUnit.h"
#include "finance/windows/AddPayDocsUnit.h"
#include "finance/windows/ExpenseEditUnit.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "fleet/windows/SelectStaffUnit.h"
#include "journal/windows/TotalUnit.h"
#include "messaging/MailTemplates.h"
#include "messaging/windows/SenderUnit.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "order/OrderWindowModel.h"
#include "order/windows/DispCreditReportUnit.h"
#include "order/windows/OrderNotesUnit.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "performers/windows/SelectTagUnit.h"
#include "OrderGenerator.h"
#include "desk/windows/BlankTypeManagerUnit.h"
#include "reports/windows/SelectPeriodUnit.h"
#include "reports/windows/BookReportUnit.h"
#include "reports/windows/DayNightWorkUnit.h"
#include "reports/windows/ClientDinamicReportUnit.h"
#include "reports/windows/SelectManagerUnit.h"
#include "reports/windows/UserStatisticUnit.h"
#include "reports/windows/SelectDispUnit.h"
#include "reports/windows/InvoiceReportUnit.h"
#include "reports/windows/ProfitabilityReportUnit.h"
#include "colreports/windows/ColumnReportUnit.h"
#include "constructor/windows/ReportConstructorUnit.h"
#include "constructor/windows/ReportEditUnit.h"
#include "imports/windows/DataImportUnit.h"
#include "imports/windows/ImportTemplateUnit.h"
#include "imports/windows/ImportToolUnit.h"
#include "desk/windows/ExportRouteUnit.h"
#include "desk/windows/FavoritesUnit.h"
#include "desk/windows/PayTypeManagerUnit.h"
#include "dispatch/windows/FastFilterUnit.h"
#include "dispatch/windows/GlobalSearchUnit.h"
#include "dispatch/windows/OrdersHistoryUnit.h"
#include "dispatch/windows/PreorderFilterUnit.h"
#include "dispatch/windows/PreorderUnit.h"
#include "dispatch/windows/StateManagerUnit.h"
#include "desk/windows/WorkerListUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "order/windows/RouteBaseUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "fleet/windows/TrailerManagerUnit.h"
#include "fleet/windows/TransportManagerUnit.h"
#include "journal/windows/FilterUnit.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/SearchByDocUnit.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "order/windows/DebtReportUnit.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/DocApplyUnit.h"
#include "order/windows/PropertiesUnit.h"
#include "order/windows/DispEditUnit.h"
#include "order/windows/DispManagerUnit.h"
#include "order/windows/FormulaUnit.h"
#include "order/windows/PayCalendarUnit.h"
#include "order/windows/PieceSetUnit.h"
#include "order/windows/ReferenceListUnits.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/BankEditUnit.h"
#include "performers/windows/BankManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/KladrUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "performers/windows/WorkerFilterUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "startup/DesktopStartup.h"
#include "startup/SignIn.h"
#include "startup/windows/AboutUnit.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/DesktopShow.h"
#include "startup/windows/InnovationsUnit.h"
#include "startup/windows/TipsUnit.h"
#include "startup/windows/LoginUnit.h"
#include "startup/windows/SplashUnit.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace kv::test {

namespace {

using Kind = ProgramWindow::Kind;

QWidget* shown(QWidget* w)
{
    if (w)
        w->show();
    return w;
}

// A page of the settings view, the view open on it.
ProgramWindow page(const QString& name)
{
    return {QStringLiteral("settings-") + name, Kind::SettingsPage, [name](TDesktopForm& desk) -> QWidget* {
                desk.BuildSettingsPages();
                desk.RibbonBackstageView->setCurrentPage(name);
                desk.MainMenuApplicationMenuClick();
                return desk.RibbonBackstageView->page(name);
            }};
}

QString longText()
{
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
    db::Query stored(ctx.db(), QStringLiteral("select min(ID) as ID from Заказы"));
    stored.open();
    if (!stored.eof() && stored.integer(QStringLiteral("ID")) > 0)
        return stored.integer(QStringLiteral("ID"));
    ordergen::AddSampleReferences(ctx.db());
    const ordergen::SampleOrders samples(ctx.db());
    OrderRecord r = samples.order(1, QDateTime(QDate::currentDate().addDays(1), QTime(9, 0)));
    r.OrderNumberShown = false;
    FixedAnswers yes(true);
    DiskOrderFileStore files(QDir(ctx.env().WorkDir).filePath(QStringLiteral("Файлы")) + u'/');
    SaveOrder(ctx, r, LoadOrderOptions(ctx), {yes, files});
    desk.LoadFirmList();
    return r.ID;
}

// The order window opened by its command on the sample order: mode 1 the
// order, 2 its payment page.
QWidget* orderWindow(TDesktopForm& desk, int mode)
{
    const int id = sampleOrder(desk);
    return TOrderCommands::Of(desk)->LoadOrder(id, mode);
}

QList<ProgramWindow> makeWindows()
{
    const auto child = [](const char* name, std::function<QWidget*(TChildWindowHost&)> open) {
        return ProgramWindow{QString::fromLatin1(name), Kind::Child,
                             [open](TDesktopForm& desk) { return open(desk.Host()); }};
    };
    const auto dialog = [](const char* name, std::function<QWidget*(TDesktopForm&)> open) {
        return ProgramWindow{QString::fromLatin1(name), Kind::Dialog,
                             [open](TDesktopForm& desk) { return shown(open(desk)); }};
    };
    Tariff tariff;
    tariff.Name = QStringLiteral("Почасовой");
    return {
        // The client directory.
        child("ClientManagerForm", [](TChildWindowHost& h) { return TClientManagerForm::Open(h); }),
        child("ClientEditForm", [](TChildWindowHost& h) { return TClientEditForm::Open(h, {}); }),
        child("CustomerEditForm",
              [](TChildWindowHost& h) {
                  TCustomerEditForm::OpenRequest r;
                  r.clientName = QStringLiteral("ООО «Северный ветер»");
                  return TCustomerEditForm::Open(h, r);
              }),
        child("ClientFilterForm",
              [](TChildWindowHost& h) {
                  return TClientFilterForm::Open(h, QStringLiteral("ClientFilterForm"), 1, {}, {});
              }),
        child("ClientSearchForm", [](TChildWindowHost& h) { return TClientSearchForm::Open(h, {}, false); }),
        child("CompanyGroupForm", [](TChildWindowHost& h) { return TCompanyGroupForm::Open(h); }),
        child("CompanyGroupEditForm", [](TChildWindowHost& h) { return TCompanyGroupEditForm::Open(h, 0); }),
        child("ManagerForm",
              [](TChildWindowHost& h) {
                  return TManagerForm::OpenClientManager(h, QStringLiteral("ManagerForm"), 0, 0, {});
              }),
        // The performers.
        child("WorkerManagerForm", [](TChildWindowHost& h) { return TWorkerManagerForm::Open(h); }),
        child("WorkerEditForm", [](TChildWindowHost& h) { return TWorkerEditForm::Open(h, 0); }),
        child("WorkerFilterForm",
              [](TChildWindowHost& h) {
                  return TWorkerFilterForm::Open(h, 1, {}, [](const WorkerFilterSettings&) {});
              }),
        child("AgentEditForm",
              [](TChildWindowHost& h) {
                  return TAgentEditForm::Open(h, 0, 0, QStringLiteral("Константинопольский А. В."), {}, 0);
              }),
        child("BankManagerForm",
              [](TChildWindowHost& h) {
                  return TBankManagerForm::Open(h, BankOwner::Worker, 0, QStringLiteral("Константинопольский А. В."));
              }),
        child("BankEditForm", [](TChildWindowHost& h) { return TBankEditForm::Open(h, BankOwner::Worker, 0, 0); }),
        child("RelationHistoryForm",
              [](TChildWindowHost& h) {
                  return TRelationHistoryForm::Open(h, 4, 0, QStringLiteral("Константинопольский А. В."));
              }),
        child("WorkerDocForm",
              [](TChildWindowHost& h) {
                  return TContragentDocForm::Open(h, int(FileOwner::Worker), 0,
                                                  QStringLiteral("Константинопольский А. В."),
                                                  QStringLiteral("WorkerDocForm"));
              }),
        ProgramWindow{QStringLiteral("KladrForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          auto* field = new QLineEdit(&desk);
                          field->hide();
                          return TKladrForm::Open(desk.Host(), 6, QStringLiteral("Адрес регистрации: Иванов И. И."),
                                                  field, QStringLiteral("WorkerKladrForm"));
                      }},
        // The catalogues and their cards.
        child("AutoTypeManagerForm", [](TChildWindowHost& h) { return TAutoTypeManagerForm::Open(h); }),
        child("AutoTypeEditForm", [](TChildWindowHost& h) { return TAutoTypeEditForm::Open(h, 0); }),
        child("TarifEditForm",
              [tariff](TChildWindowHost& h) { return TTarifEditForm::Open(h, tariff, QStringLiteral("Газель")); }),
        child("TarificationForm",
              [](TChildWindowHost& h) { return TTarificationForm::Open(h, 0, 0, QStringLiteral("Газель")); }),
        child("TarifBaseForm",
              [](TChildWindowHost& h) { return TTarifBaseForm::Open(h, QStringLiteral("TarifBaseForm"), 0, {}); }),
        child("FixTarifManagerForm", [](TChildWindowHost& h) { return TFixTarifManagerForm::Open(h); }),
        child("FixTarifEditForm", [](TChildWindowHost& h) { return TFixTarifEditForm::Open(h, 0); }),
        child("ServiceTypeManagerForm", [](TChildWindowHost& h) { return TServiceManagerForm::Open(h); }),
        child("ServiceEditForm", [](TChildWindowHost& h) { return TServiceEditForm::Open(h, 0); }),
        child("InfoPositionsManagerForm", [](TChildWindowHost& h) { return TInfoPositionsManagerForm::Open(h); }),
        child("InfoPosEditForm", [](TChildWindowHost& h) { return TInfoPosEditForm::Open(h, 0); }),
        child("InfoBaseForm",
              [](TChildWindowHost& h) {
                  return TInfoBaseForm::Open(h, QStringLiteral("InfoBaseForm"), 0, 0, 0, {}, {});
              }),
        child("DocumentManagerForm", [](TChildWindowHost& h) { return TDocumentManagerForm::Open(h); }),
        child("DocumentEditForm", [](TChildWindowHost& h) { return TDocumentEditForm::Open(h, 0); }),
        child("DispManagerForm", [](TChildWindowHost& h) { return TDispManagerForm::Open(h); }),
        child("DispEditForm", [](TChildWindowHost& h) { return TDispEditForm::Open(h, 0); }),
        child("SourceManagerForm", [](TChildWindowHost& h) { return TSourceManagerForm::Open(h); }),
        child("AdvManagerForm", [](TChildWindowHost& h) { return TAdvManagerForm::Open(h); }),
        child("GroupManagerForm", [](TChildWindowHost& h) { return TGroupManagerForm::Open(h); }),
        // The fleet: drivers, vehicles, trailers and their links.
        child("DriverManagerForm", [](TChildWindowHost& h) { return TDriverManagerForm::Open(h); }),
        child("DriverEditForm", [](TChildWindowHost& h) { return TDriverEditForm::Open(h, {}); }),
        child("DriverTarifForm",
              [](TChildWindowHost& h) { return TDriverTarifForm::Open(h, 0, QStringLiteral("Константинопольский А. В.")); }),
        child("JoinTransportForm",
              [](TChildWindowHost& h) {
                  return TJoinTransportForm::OpenForDriver(h, 0, QStringLiteral("Константинопольский А. В."));
              }),
        child("AdditionalForm",
              [](TChildWindowHost& h) {
                  return TAdditionalForm::Open(h, 0, 0, QStringLiteral("Константинопольский А. В."));
              }),
        child("WorkerBusyInfoForm",
              [](TChildWindowHost& h) {
                  return TWorkerBusyInfoForm::Open(h, 0, QStringLiteral("Константинопольский А. В."),
                                                   QDate(2024, 3, 4), true, 50,
                                                   QStringLiteral("В рейсе до вечера"));
              }),
        child("SetLongStatusForm",
              [](TChildWindowHost& h) {
                  return TSetLongStatusForm::Open(h, 0, QStringLiteral("Константинопольский А. В."),
                                                  QDate(2024, 3, 4));
              }),
        child("SelectDriverForm", [](TChildWindowHost& h) { return TSelectDriverForm::Open(h, {}); }),
        child("TransportManagerForm", [](TChildWindowHost& h) { return TTransportManagerForm::Open(h); }),
        child("AutoCondForm", [](TChildWindowHost& h) { return TAutoCondForm::Open(h, 0, QStringLiteral("Газель А 123 ВС 77")); }),
        child("ExpensesManagerForm", [](TChildWindowHost& h) { return TExpensesManagerForm::Open(h); }),
        child("TransportExpensesForm", [](TChildWindowHost& h) { return TTransportExpensesForm::Open(h); }),
        child("TransExpenseEditForm", [](TChildWindowHost& h) { return TTransExpenseEditForm::Open(h, {}, false, nullptr); }),
        child("TransExpenFilterForm", [](TChildWindowHost& h) { return TTransExpenFilterForm::Open(h, nullptr); }),
        child("ExpenForm", [](TChildWindowHost& h) { return TExpenForm::Open(h); }),
        child("ExpenBookForm",
              [](TChildWindowHost& h) {
                  return TExpenBookForm::Open(h, 0, QStringLiteral("Сентябрь 2026 — Аренда офиса"),
                                              QStringLiteral("Аренда офиса (Сентябрь 2026)"), QStringLiteral("Альфа"));
              }),
        child("ExpenEditForm",
              [](TChildWindowHost& h) { return TExpenEditForm::Open(h, {}, QStringLiteral("Аренда офиса (Сентябрь 2026)"), nullptr); }),
        child("ExpenDetailForm", [](TChildWindowHost& h) { return TExpenDetailForm::Open(h, {}, nullptr); }),
        child("FreeAutoEditForm", [](TChildWindowHost& h) { return TAutoEditForm::Open(h, {}); }),
        child("AutoEditForm",
              [](TChildWindowHost& h) {
                  TAutoEditForm::OpenRequest r;
                  r.baseName = QStringLiteral("AutoEditForm");
                  r.drivers = true;
                  return TAutoEditForm::Open(h, r);
              }),
        child("JoinWorkerForm",
              [](TChildWindowHost& h) { return TJoinWorkerForm::Open(h, 0, QStringLiteral("Газель [А 123 ВС 77]")); }),
        child("SelectTransportForm",
              [](TChildWindowHost& h) {
                  return TSelectTransportForm::Open(h, QStringLiteral("SelectTransportForm"), {}, 0);
              }),
        child("WialonDataForm",
              [](TChildWindowHost& h) { return TWialonDataForm::Open(h, 0, QStringLiteral("Газель [А 123 ВС 77]")); }),
        child("WorkerListForm", [](TChildWindowHost& h) { return TWorkerListForm::Open(h); }),
        child("ExportRouteForm", [](TChildWindowHost& h) { return TExportRouteForm::Open(h, {}); }),
        child("PayTypeManagerForm", [](TChildWindowHost& h) { return TPayTypeManagerForm::Open(h); }),
        child("BlankTypeManagerForm", [](TChildWindowHost& h) { return TBlankTypeManagerForm::Open(h, 2); }),
        ProgramWindow{QStringLiteral("PartnerForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TPartnerForm::Open(desk); }},
        ProgramWindow{QStringLiteral("FavoritesForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TFavoritesForm::Open(desk); }},
        child("BlankTypeEditForm", [](TChildWindowHost& h) { return TBlankTypeEditForm::Open(h, 2, -1, nullptr); }),
        child("SelectWorkerForm",
              [](TChildWindowHost& h) { return TSelectWorkerForm::Open(h, QStringLiteral("SelectWorkerForm"), {}); }),
        child("SelectWorkerForm envelope", [](TChildWindowHost& h) { return TSelectWorkerForm::OpenEnvelope(h); }),
        child("SelectWorkerForm service detail", [](TChildWindowHost& h) { return TSelectWorkerForm::OpenReport(h, 2); }),
        child("RouteEditForm",
              [](TChildWindowHost& h) {
                  OrderRecord r;
                  r.Load = {QStringLiteral("Москва, ул. Тверская, д. 1")};
                  r.Unload = {QStringLiteral("Тверь, пр. Ленина, д. 5")};
                  TRouteEditForm::Opening o;
                  o.caption = QStringLiteral("Маршрут по заказу — 12");
                  o.baseName = QStringLiteral("RouteEditForm");
                  return TRouteEditForm::Open(h, r, o);
              }),
        child("RouteBaseForm",
              [](TChildWindowHost& h) {
                  TRouteBaseForm::Opening o;
                  o.baseName = QStringLiteral("RouteBaseForm");
                  o.caption = QStringLiteral("Поиск пункта загрузки");
                  o.past = PastList::Loading;
                  o.canHide = true;
                  return TRouteBaseForm::Open(h, o);
              }),
        child("OrderWorkerForm",
              [](TChildWindowHost& h) { return TOrderWorkerForm::Open(h, QStringLiteral("OrderWorkerForm"), 0, 0, {}); }),
        child("TrailerManagerForm", [](TChildWindowHost& h) { return TTrailerManagerForm::Open(h); }),
        child("TrailerEditForm", [](TChildWindowHost& h) { return TTrailerEditForm::Open(h, {}); }),
        child("JoinAutoForm",
              [](TChildWindowHost& h) {
                  return TJoinTransportForm::OpenForTrailer(h, 0, QStringLiteral("Шмитц SKO 24 [АА 1234 77]"));
              }),
        child("SelectTrailerForm", [](TChildWindowHost& h) { return TSelectTrailerForm::Open(h, {}); }),
        // The firms, the terms of payment and the contracts.
        child("FirmManagerForm", [](TChildWindowHost& h) { return TFirmManagerForm::Open(h); }),
        child("PersonalDataForm", [](TChildWindowHost& h) { return TPersonalDataForm::Open(h, 0); }),
        child("EdoInfoForm", [](TChildWindowHost& h) { return TEdoInfoForm::Open(h, 0, QStringLiteral("Наша фирма")); }),
        child("ClientPayCondForm", [](TChildWindowHost& h) { return TPayCondManagerForm::Open(h, 21); }),
        child("WorkerPayCondForm", [](TChildWindowHost& h) { return TPayCondManagerForm::Open(h, 22); }),
        child("ClientPriceForm",
              [](TChildWindowHost& h) { return TClientPriceForm::Open(h, 0, QStringLiteral("ООО «Северный ветер»")); }),
        child("WorkerPriceForm",
              [](TChildWindowHost& h) {
                  return TWorkerPriceForm::Open(h, 0, QStringLiteral("Константинопольский А. В."));
              }),
        child("StaffEditForm",
              [](TChildWindowHost& h) {
                  return TStaffEditForm::Open(h, 0, QStringLiteral("Константинопольский А. В."), 0);
              }),
        child("StaffPriceForm",
              [](TChildWindowHost& h) { return TStaffPriceForm::Open(h, 0, QStringLiteral("Иванов И. И.")); }),
        child("DogovorForm", [](TChildWindowHost& h) { return TDogovorForm::Open(h, ContractSide::Client); }),
        child("WorkerDogovorForm", [](TChildWindowHost& h) { return TDogovorForm::Open(h, ContractSide::Worker); }),
        child("DogovorEditForm",
              [](TChildWindowHost& h) {
                  return TDogovorEditForm::Open(h, ContractSide::Client, {}, QStringLiteral("ООО «Северный ветер»"));
              }),
        child("WorkerDogovorEditForm",
              [](TChildWindowHost& h) {
                  return TDogovorEditForm::Open(h, ContractSide::Worker, {},
                                                QStringLiteral("Константинопольский А. В."));
              }),
        // The contacts (CRM) and the reminders.
        child("CRMModulForm", [](TChildWindowHost& h) { return TCRMModulForm::Open(h); }),
        child("PotentClientEditForm",
              [](TChildWindowHost& h) { return TPotentClientEditForm::Open(h, crm::Potential, 0); }),
        child("ClientContactEditForm",
              [](TChildWindowHost& h) { return TPotentClientEditForm::Open(h, crm::Client, 0); }),
        child("OtherContactEditForm",
              [](TChildWindowHost& h) { return TPotentClientEditForm::Open(h, crm::Other, 0); }),
        child("PerformerContactEditForm",
              [](TChildWindowHost& h) { return TPotentClientEditForm::Open(h, crm::Performer, 0); }),
        child("PerformerForm",
              [](TChildWindowHost& h) { return TPerformerForm::Open(h, 0, 0, QStringLiteral("Константинопольский А. В.")); }),
        // E-mail.
        child("SentLogForm", [](TChildWindowHost& h) { return TSentLogForm::Open(h); }),
        child("MailTemplateManagerForm", [](TChildWindowHost& h) { return TMailTemplateManagerForm::Open(h); }),
        child("MailTemplateForm", [](TChildWindowHost& h) { return TMailTemplateForm::Open(h, 0); }),
        dialog("PostaSettingsForm",
               [](TDesktopForm& desk) -> QWidget* {
                   TPostaSettingsForm& s = PostaSettings(desk);
                   s.LoadData();
                   return &s;
               }),
        dialog("OrderToWordForm",
               [](TDesktopForm& desk) -> QWidget* {
                   TOrderToWordForm& c = Composer(desk);
                   c.ClearFields();
                   c.ClientNameLabel->setText(QStringLiteral("По заказу № 1024"));
                   c.AddRecipient(QStringLiteral("Клиент — ООО «Северный ветер»"), QStringLiteral("office@veter.example"));
                   c.Subj = QStringLiteral("Сообщение по заказу № 1024");
                   c.GetDefaultMessage();
                   return &c;
               }),
        // The tools.
        child("FormulaForm", [](TChildWindowHost& h) { return TFormulaForm::Open(h); }),
        child("PDSettingsForm", [](TChildWindowHost& h) { return TPDSettingsForm::Open(h); }),
        child("ClientPayDocsForm", [](TChildWindowHost& h) { return TClientPayDocsForm::Open(h); }),
        // The journal of client payment documents and its windows.
        child("PDLogForm", [](TChildWindowHost& h) { return TPDLogForm::Open(h); }),
        child("PDEditForm",
              [](TChildWindowHost& h) {
                  return OpenChildWindow<TPDEditForm>(h, {.name = QStringLiteral("PDEditForm")}, {.prepare = [](TPDEditForm& w) {
                      PDCardData d;
                      d.id = 1;
                      d.number = QStringLiteral("1024");
                      d.postfix = QStringLiteral("/МСК");
                      d.date = QDate(2024, 3, 4);
                      d.sum = Money::fromKopecks(12345678);
                      d.payDate = d.date;
                      w.LoadCard(d, true);
                  }});
              }),
        child("PiecePaymentForm",
              [](TChildWindowHost& h) {
                  return TPiecePaymentForm::OpenForOrder(
                      h, {QStringLiteral("PiecePaymentForm1"), QStringLiteral("Платежи клиента по заказу — 1024"), 1024, {}}, nullptr);
              }),
        child("DispPiecePaymentForm",
              [](TChildWindowHost& h) {
                  return TDispPiecePaymentForm::OpenForOrder(
                      h, {QStringLiteral("DispPiecePaymentForm1"), QStringLiteral("Платежи диспетчеру по заказу — 1024"), 1024, {}}, nullptr);
              }),
        child("PieceEditForm", [](TChildWindowHost& h) { return OpenChildWindow<TPieceEditForm>(h, {.name = QStringLiteral("PieceEditForm")}); }),
        child("WorkerPDLogForm", [](TChildWindowHost& h) { return TWorkerPDLogForm::Open(h); }),
        child("WorkerPDEditForm",
              [](TChildWindowHost& h) {
                  return OpenChildWindow<TWorkerPDEditForm>(h, {.name = QStringLiteral("WorkerPDEditForm")}, {.prepare = [](TWorkerPDEditForm& w) {
                      PDCardData d;
                      d.id = 1;
                      d.number = QStringLiteral("1024");
                      d.postfix = QStringLiteral("/МСК");
                      d.date = QDate(2024, 3, 4);
                      d.sum = Money::fromKopecks(12345678);
                      d.payDate = d.date;
                      w.LoadCard(d, true);
                  }});
              }),
        child("WorkPiecePaymentForm",
              [](TChildWindowHost& h) {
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
                  p.dateFrom = p.dateTo = QDate::currentDate();
                  p.load = QStringLiteral("Санкт-Петербург");
                  p.unload = QStringLiteral("Екатеринбург");
                  p.cargo = QStringLiteral("Оборудование промышленное");
                  p.carType = QStringLiteral("рефрижератор");
                  return TAddGruzForm::Open(h, p, QStringLiteral("AddGruzForm"));
              }),
        child("AtiBaseForm", [](TChildWindowHost& h) { return TAtiBaseForm::Open(h, nullptr, freight::kLoadCity); }),
        child("ATICardForm",
              [](TChildWindowHost& h) {
                  freight::FirmSummary f;
                  f.atiId = QStringLiteral("4242");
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
                  TImportToolForm* tool = OpenImportTool(h);
                  return tool ? OpenImportTemplateManager(*tool, 11) : nullptr;
              }),
        child("ImportTemplateEditForm",
              [](TChildWindowHost& h) -> QWidget* {
                  TImportToolForm* tool = OpenImportTool(h);
                  TImportTemplateManagerForm* list = tool ? OpenImportTemplateManager(*tool, 11) : nullptr;
                  return list ? list->OpenEditor(0) : nullptr;
              }),
        child("AddTemplateFieldForm",
              [](TChildWindowHost& h) -> QWidget* {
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
                  m.workerId = MissionStore(h.app()).userId();
                  if (MissionStore(h.app()).Create(&m))
                      return nullptr;
                  return TMissionInfoForm::Open(h, m.id);
              }),
        child("UserInfoForm", [](TChildWindowHost& h) { return TUserInfoForm::Open(h, 1); }),
        child("SelectUserForm", [](TChildWindowHost& h) { return TSelectUserForm::Open(h, QStringLiteral("SelectUserForm"), {}, {}); }),
        // The orders journal and its search windows.
        ProgramWindow{QStringLiteral("OrdersListForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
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
                               w.Setup(true, {QStringLiteral("ООО «Грузоперевозки Константинополь»")});
                               w.SetOrders({1, 2, 3});
                               w.LoadData();
                           }});
              }),
        child("PropertiesForm",
              [](TChildWindowHost& h) -> QWidget* {
                  return OpenChildWindow<TPropertiesForm>(h, {.name = QStringLiteral("PropertiesForm")},
                                                          {.load = [](TPropertiesForm& w) { w.LoadData(1); }});
              }),
        child("DocApplyForm",
              [](TChildWindowHost& h) -> QWidget* {
                  return OpenChildWindow<TDocApplyForm>(h, {.name = QStringLiteral("DocApplyForm")},
                                                        {.load = [](TDocApplyForm& w) {
                                                            w.LoadDocData(1);
                                                            w.LoadOrderList({1});
                                                        }});
              }),
        // The windows of the start and the shared dialogs.
        dialog("login",
               [](TDesktopForm& desk) -> QWidget* {
                   AppContext& ctx = desk.ctx();
                   static SignInService* service = nullptr;
                   delete service;
                   service = new SignInService(ctx.db(), false, false, Workstation::current(), nullptr, {});
                   auto* login = new TLoginForm(*service, ctx.settings(), ctx.session(), nullptr);
                   login->setAttribute(Qt::WA_DeleteOnClose);
                   login->FormShow();
                   return login;
               }),
        dialog("splash",
               [](TDesktopForm&) -> QWidget* {
                   auto* splash = new TSplashForm;
                   splash->setAttribute(Qt::WA_DeleteOnClose);
                   for (int i = 0; i < 5; ++i)
                       splash->UpPB();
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
                   auto* f = new TSMSConfirmForm(desk.ctx(), &desk);
                   f->setAttribute(Qt::WA_DeleteOnClose);
                   f->TitleBackLabel->setText(QStringLiteral("По заказу № 12345"));
                   f->CLT_Phone->setText(QStringLiteral("79161234567"));
                   f->CLT_Name->setText(QStringLiteral("Иванова Анна Сергеевна"));
                   return f;
               }),
        dialog("CallSettingsForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* f = new TCallSettingsForm(desk.ctx(), &desk);
                   f->setAttribute(Qt::WA_DeleteOnClose);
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
                   sms->host = &desk.Host();
                   sms->LoadData(true);
                   return sms;
               }),
        dialog("about",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* about = new TAboutForm(QStringLiteral("https://kalvaro.example/"), &desk);
                   about->setAttribute(Qt::WA_DeleteOnClose);
                   about->Version->setText(QStringLiteral("3.0.0.128"));
                   return about;
               }),
        dialog("innovations",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* notes = new TInnovationsForm(&desk);
                   notes->setAttribute(Qt::WA_DeleteOnClose);
                   notes->Innovations->setPlainText(BuiltInReleaseNotes());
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
                   MessageQuestion->setWindowTitle(QStringLiteral("Подтверждение действия"));
                   MessageQuestion->Message->setHTMLText(
                       QStringLiteral("Удалить клиента <b>ООО «Северный ветер»</b>?<br>"
                                      "<FONT color=\"clRed\">Действие нельзя будет отменить.</FONT>"));
                   return MessageQuestion;
               }),
        dialog("information",
               [](TDesktopForm&) -> QWidget* {
                   MessageInformation->setWindowTitle(QStringLiteral("Ошибка заполнения"));
                   MessageInformation->Message->setHTMLText(longText());
                   return MessageInformation;
               }),
        dialog("long-information",
               [](TDesktopForm&) -> QWidget* {
                   QString notes;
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
                   confirm->WithoutNumber->setChecked(false);
                   confirm->OrderNum->setText(QStringLiteral("125"));
                   confirm->WithoutNumberClick();
                   return confirm;
               }),
        dialog("print-requests",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* confirm = new TPrintConfirmForm(&desk);
                   confirm->setAttribute(Qt::WA_DeleteOnClose);
                   confirm->OrderCountLabel->setText(QStringLiteral("Количество заказов:  12"));
                   return confirm;
               }),
        dialog("input",
               [](TDesktopForm&) -> QWidget* {
                   InputBoxForm->setWindowTitle(QStringLiteral("Новая группа"));
                   InputBoxForm->InputLabel->setText(
                       QStringLiteral("Название группы клиентов для отчетов и рассылок:"));
                   InputBoxForm->InputText->setText(QStringLiteral("Постоянные клиенты"));
                   InputBoxForm->OKBtn->setText(QStringLiteral("Сохранить"));
                   return InputBoxForm;
               }),
        dialog("reminders",
               [](TDesktopForm& desk) -> QWidget* {
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   rem->show();
                   rem->NewReminder(rem::Yearly);
                   return rem;
               }),
        dialog("reminder-find",
               [](TDesktopForm& desk) -> QWidget* {
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   rem->ReplaceBtn->trigger();
                   return rem->findChild<QDialog*>(QStringLiteral("FindDialog"));
               }),
        dialog("reminder-alert",
               [](TDesktopForm& desk) -> QWidget* {
                   TRemForm* rem = TRemForm::Of(&desk, desk.ctx());
                   Reminder r;
                   r.Title = QStringLiteral("Позвонить клиенту");
                   r.Text = QStringLiteral("ООО «Северный ветер»: договор на перевозку до конца месяца");
                   r.RemType = rem::Yearly;
                   r.Month = QStringLiteral("2");
                   r.DayOfMonth = QStringLiteral("15");
                   rem->AlertWnd->AddAlert(
                       BuildReminderAlert(r, {3, false}, desk.ctx().clock().now(), rem->Language()));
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
                  int id = all.isEmpty() ? 0 : all.first().ID;
                  if (id == 0) {
                      MailTemplate t;
                      t.Name = QStringLiteral("Счет клиенту");
                      t.Subject = QStringLiteral("Счет по заказу");
                      store.Save(t);
                      id = t.ID;
                  }
                  return TSendingForm::Open(h, id);
              }),
        child("SelectTagForm",
              [](TChildWindowHost& h) {
                  return TSelectTagForm::Open(h, QStringLiteral("SelectTagForm"), QStringLiteral("Метки исполнителей"), 1,
                                              {}, [](const QString&, const QString&) {});
              }),
        child("SelectStaffForm",
              [](TChildWindowHost& h) {
                  return TSelectStaffForm::Open(h, QStringLiteral("SelectStaffForm"), {}, [](const StaffChoice&) {});
              }),
        child("WorkerSearchForm", [](TChildWindowHost& h) { return TWorkerSearchForm::Open(h, {}); }),
        ProgramWindow{QStringLiteral("TotalForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          JournalTotals t;
                          return ShowTotals(desk, t, JournalSettings{});
                      }},
        dialog("OrderNotesForm",
               [](TDesktopForm& desk) -> QWidget* {
                   auto* notes = new TOrderNotesForm(&desk);
                   notes->setAttribute(Qt::WA_DeleteOnClose);
                   notes->setWindowTitle(QStringLiteral("Заметки по заказу № 1024"));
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
                          return TOrderCommands::Of(desk)->NewPreorder(desk.ctx().caches().Firms.FirmList.value(0));
                      }},
        ProgramWindow{QStringLiteral("DoverForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TDoverForm::Open(desk.Host(), sampleOrder(desk)); }},
        ProgramWindow{QStringLiteral("WayBillForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* { return TWayBillForm::Open(desk.Host(), sampleOrder(desk)); }},
        ProgramWindow{QStringLiteral("WayListForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          return TWayListForm::OpenForOrder(desk.Host(), sampleOrder(desk));
                      }},
        ProgramWindow{QStringLiteral("WorkerPDLogForm order"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The performer's invoice of the sample order.
                          const int id = sampleOrder(desk);
                          db::Database& db = desk.ctx().db();
                          db::Query has(db, QStringLiteral("select ИспСчет_ID from Заказы where ID=:ID"));
                          has.bind(QStringLiteral("ID"), id).open();
                          if (has.integer(QStringLiteral("ИспСчет_ID")) == 0) {
                              db::Query doc(db, QStringLiteral("insert into ИспПлатежи (ДатаДок, НомерДок, Постфикс, "
                                                               "ПлатДок, Фир_ID, СуммаДок) values (:D, 7, '', 1, 1, 100)"));
                              doc.bind(QStringLiteral("D"), QDateTime(QDate::currentDate(), QTime(0, 0))).exec();
                              db::Query link(db, QStringLiteral("update Заказы set ИспСчет_ID=:Doc where ID=:ID"));
                              link.bind(QStringLiteral("Doc"), int(doc.lastInsertId())).bind(QStringLiteral("ID"), id).exec();
                          }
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

}  // namespace

const QList<ProgramWindow>& ProgramWindows()
{
    static const QList<ProgramWindow> windows = makeWindows();
    return windows;
}

const ProgramWindow* FindProgramWindow(const QString& name)
{
    for (const ProgramWindow& w : ProgramWindows())
        if (w.name == name)
            return &w;
    return nullptr;
}

void SignInAsTheProgramDoes(TDesktopForm& desktop)
{
    AppContext& ctx = desktop.ctx();
    // The reminder centre, made with the commands, reads its words from the
    // program folder, as the program's own folder has them.
    const QString words = QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Russian.lng"));
    if (!QFile::exists(words)) {
        const QString bin = qEnvironmentVariable("KV_PROGRAM_DIR", QStringLiteral(KV_PROGRAM_BIN_DIR));
        QFile::copy(QDir(bin).filePath(QStringLiteral("Russian.lng")), words);
    }
    auto* life = new TDesktopLife(desktop);
    desktop.InstallSharedDialogs();
    desktop.MainMenu->beginUpdate();
    BindStartupCommands(desktop, *life);
    BindProgramCommands(desktop);
    desktop.MainMenu->endUpdate();
    db::Query u(ctx.db(), QStringLiteral("select ID, Status_ID, ФИО from Пользователи where ID=1"));
    u.open();
    ctx.session().UserID = 1;
    ctx.session().Status_ID = u.integer(QStringLiteral("Status_ID"));
    ctx.session().UserFullName = u.str(QStringLiteral("ФИО"));
    life->UserAuthorization();
}

}  // namespace kv::test
