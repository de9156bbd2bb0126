/*
 * Keeps a table of the program's windows, where an entry pairs a name with a callable that opens
 * that window with sample arguments, and signs a test desktop in as a user. The table is built on
 * the first call of ProgramWindows and then stays in place, so FindProgramWindow can hand out
 * pointers into it. Building it opens nothing: a window comes into being when a caller runs its
 * entry's callable against a desktop. SignInAsTheProgramDoes works separately from the table, on
 * the desktop it is given: it places the word file, binds the commands, fills the session and then
 * runs the authorization.
 */
#include "support/ProgramWindows.h"

#include "support/ProgramWindowsParts.h"

namespace kv::test {

// Builds the entries for the directories, fleet, contracts, contacts, e-mail and tools. Most go
// through child, whose callable takes the window host. Entries that need the desktop itself go
// through dialog or are written out as a ProgramWindow. The callables run long after this function
// has returned, so whatever they use must be captured by value or made inside them.
QList<ProgramWindow> DirectoryWindows()
{
    // Sample tariff for the TarifEditForm entry. That lambda captures it by value, so the list
    // carries its own copy; a capture by reference would dangle as soon as this function returns.
    Tariff tariff;
    tariff.Name = QStringLiteral("Почасовой");
    // The name is the key of an entry, not the class: one class may stand here several times with
    // different arguments. TSelectWorkerForm has three entries, told apart by a suffix after a
    // space ("SelectWorkerForm envelope"), and TPotentClientEditForm has four. A new entry needs a
    // name of its own, because a search stops at the first match.
    return {
        // The client directory.
        child("ClientManagerForm", [](TChildWindowHost& h) { return TClientManagerForm::Open(h); }),
        child("ClientEditForm", [](TChildWindowHost& h) { return TClientEditForm::Open(h, {}); }),
        child("CustomerEditForm",
              [](TChildWindowHost& h) {
                  // The request is made afresh inside the lambda, so a change the form might make
                  // to it cannot carry over to the next opening. Fields not set here keep the
                  // defaults of OpenRequest.
                  TCustomerEditForm::OpenRequest r;
                  r.clientName = QStringLiteral("ООО «Северный ветер»");
                  return TCustomerEditForm::Open(h, r);
              }),
        child("ClientFilterForm",
              [](TChildWindowHost& h) {
                  // This form takes its name as an argument, so the literal stands twice, once as
                  // the key of the entry and once for the form. The entries for ManagerForm,
                  // InfoBaseForm and SelectTransportForm do the same; when renaming one of them,
                  // change both places.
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
                  // The last argument is a callback that receives the filter settings. It does
                  // nothing here, so settings the form passes to it are dropped and no list is
                  // filtered by them.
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
                  // The kind of owner goes in as a plain int, hence the cast from FileOwner. The
                  // last argument repeats the key of the entry as the name given to the form.
                  return TContragentDocForm::Open(h, int(FileOwner::Worker), 0,
                                                  QStringLiteral("Константинопольский А. В."),
                                                  QStringLiteral("WorkerDocForm"));
              }),
        ProgramWindow{QStringLiteral("KladrForm"), Kind::Child,
                      [](TDesktopForm& desk) -> QWidget* {
                          // The address form is opened for an edit field, so one is made for it.
                          // The desktop is its parent and deletes it in the end; opening this
                          // entry again on the same desktop adds another field. The explicit hide
                          // matters because Qt would otherwise show a child made before its parent
                          // is first shown, and the stray field would appear on the desktop.
                          auto* field = new QLineEdit(&desk);
                          field->hide();
                          // The name given to the form, WorkerKladrForm, differs from the key of
                          // the entry, KladrForm; FindProgramWindow knows the latter. The host is
                          // taken from desk.Host() because this callable receives the desktop,
                          // which it also needs as the parent of the field.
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
                  // The day is a fixed one, in the order year, month, day, and not the current
                  // date, so this argument is the same on whatever day the tests run.
                  // SetLongStatusForm below is given the same day.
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
                  // The same class as the FreeAutoEditForm entry just above, which passes an empty
                  // request. Here the request carries a base name and sets drivers, so the two
                  // entries open the form in two different states; making the requests equal would
                  // lose one of them.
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
                  // A minimal order for the route window: one loading address and one unloading
                  // address, with the other fields of the record left at their defaults. The order
                  // and the way of opening travel separately, the first in r and the caption and
                  // base name in o.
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
                  // The kind of past points agrees with the caption, which speaks of a loading
                  // point. Change the two together if the entry is to open for another kind.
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
                   // PostaSettings returns a reference, so this entry passes on the address of
                   // that form instead of making one with an Open call as the child entries do.
                   // LoadData runs first, so the caller receives the form with its data already
                   // loaded.
                   TPostaSettingsForm& s = PostaSettings(desk);
                   s.LoadData();
                   return &s;
               }),
        dialog("OrderToWordForm",
               [](TDesktopForm& desk) -> QWidget* {
                   TOrderToWordForm& c = Composer(desk);
                   // The order counts: clearing comes first, since it would wipe the label,
                   // recipient and subject if it ran after them. It also keeps the fields of an
                   // earlier use out of this one. The default message is asked for last, once the
                   // sample recipient and subject are in place.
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
    };
}

// The whole table, by reference to a single list. Callers may keep pointers to its entries, as the
// list is const and is not rebuilt.
const QList<ProgramWindow>& ProgramWindows()
{
    // A static local is initialised once, on the first call, and C++ guards that step when threads
    // arrive together. The directory entries come before those of WorkWindows, so if both held the
    // same name, a search would give the directory one.
    static const QList<ProgramWindow> windows = DirectoryWindows() + WorkWindows();
    return windows;
}

// Looks an entry up by its exact name, case included, walking the table from the start. The result
// points into the static list: the caller does not own it and must not delete it.
const ProgramWindow* FindProgramWindow(const QString& name)
{
    // Taking the address of w is sound because ProgramWindows returns a reference and the loop
    // variable is one too. With a copy in either place the returned pointer would dangle.
    for (const ProgramWindow& w : ProgramWindows())
        if (w.name == name)
            return &w;
    // An unknown name gives a null pointer, so check the result before using it.
    return nullptr;
}

// Brings a desktop to the state after a sign-in, without asking for a user or password. The steps
// depend on each other: the word file before the commands, the life object before the startup
// commands that take it, and the session before the authorization.
void SignInAsTheProgramDoes(TDesktopForm& desktop)
{
    AppContext& ctx = desktop.ctx();
    // The reminder centre, made with the commands, reads its words from the
    // program folder, as the program's own folder has them.
    const QString words = QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Russian.lng"));
    // A file already in the folder is kept as it is, so a test can put its own words there
    // beforehand, and a second sign-in on the same folder copies nothing.
    if (!QFile::exists(words)) {
        // The environment variable, when set, takes precedence over the folder compiled in as
        // KV_PROGRAM_BIN_DIR, so the tests can be pointed at another program folder without a
        // rebuild.
        const QString bin = qEnvironmentVariable("KV_PROGRAM_DIR", QStringLiteral(KV_PROGRAM_BIN_DIR));
        QFile::copy(QDir(bin).filePath(QStringLiteral("Russian.lng")), words);
    }
    auto* life = new TDesktopLife(desktop);
    desktop.InstallSharedDialogs();
    // Both groups of commands are bound between beginUpdate and endUpdate, so the menu takes them
    // as one update. Keep any further binding inside the pair, and keep the pair balanced.
    desktop.MainMenu->beginUpdate();
    BindStartupCommands(desktop, *life);
    BindProgramCommands(desktop);
    desktop.MainMenu->endUpdate();
    // The status and full name come from the row of user 1 in the test's own database. The id is
    // written twice, in this condition and in the session below; change both together, or the
    // session would mix one user's id with another's status and name.
    db::Query u(ctx.db(), QStringLiteral("select ID, Status_ID, ФИО from Пользователи where ID=1"));
    u.open();
    ctx.session().UserID = 1;
    ctx.session().Status_ID = u.integer(QStringLiteral("Status_ID"));
    ctx.session().UserFullName = u.str(QStringLiteral("ФИО"));
    // Runs last because the user's id, status and name must already be in the session, and the
    // commands bound, when the authorization starts.
    life->UserAuthorization();
}

}  // namespace kv::test
