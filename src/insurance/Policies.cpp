/*
 * Keeps the cargo insurance claims of table Полисы, from the order that fills a new claim to the
 * insurer's answers written back into it. LoadOrderPrefill gathers the starting values,
 * StorePolicy saves the form, MarkAccepted records the insurer's claim id, and ApplyStatus and
 * ApplyConfirmation then write what the insurer answers through writeStatus. The status text is
 * what steers this path: the small predicates on it decide whether a claim may be edited, replaced
 * or deleted. The functions that change a claim post a change notice for its row, and those that
 * touch its order also call OrderChanged. LoadJournal and Totals read the same rows back for a
 * period and sum the premiums.
 */
#include "insurance/Policies.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/OrderVersions.h"
#include "shell/Session.h"

namespace kv::insurance {

using db::Query;

namespace {

const QString kTable = QStringLiteral("Полисы");

// Cuts a text to the declared length of its column in Полисы, so that a long value is shortened
// before it is bound. A length of zero or less is taken as no limit and the text goes through
// whole.
QString fit(const QString& column, const QString& text)
{
    const int n = db::TextColumnLength(kTable, column);
    return n > 0 ? db::LeftText(text, n) : text;
}

// Midnight of the date, or an empty value when the date is invalid, so that a date left blank is
// stored as null. LoadJournal's period bounds are midnights too and compare directly with a
// CreationDate written this way.
QVariant day(const QDate& d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// Counterpart of splitLines: a list goes into one text column with CR LF between the entries. An
// entry must not hold a line break itself, or it comes back as two.
QString joinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Accepts both CR LF and a bare LF: "a\r\nb" and "a\nb" both give a, b. The empty text is caught
// apart because split() would turn it into a list of one empty string, and a claim without
// vehicles would then load with one blank vehicle.
QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// Makes a field fit for the stored lines, where '|' parts the fields and a line break parts the
// rows. The change is not undone on loading: "A|B" is stored, and read back, as "A/B".
QString oneLine(const QString& s)
{
    QString t = s;
    t.replace(u'|', u'/');
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

QString dateText(const QDateTime& d)
{
    return d.isValid() ? d.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Sets one information value of an order, found by its code. The code is first resolved to a
// position ID, and a code unknown to ИнфоПозиции leaves everything as it is. The order's row for
// that position is then updated, or inserted if it has none yet.
void infoWriteBack(AppContext& ctx, int orderId, const QString& code, const QString& value)
{
    db::Database& d = ctx.db();
    Query pos(d, QStringLiteral("select ID from ИнфоПозиции where ИнфоКод=:Code"));
    pos.bind(QStringLiteral("Code"), code).open();
    if (pos.eof())
        return;
    const int position = pos.integer(QStringLiteral("ID"));
    Query row(d, QStringLiteral("select ID from Инфо where Заказ_ID=:Order and Позиция_ID=:Pos"));
    row.bind(QStringLiteral("Order"), orderId).bind(QStringLiteral("Pos"), position).open();
    Query w(d);
    if (!row.eof())
        w.sql(QStringLiteral("update Инфо set ПозИнфо=:ПозИнфо where Заказ_ID=:Заказ_ID and Позиция_ID=:Позиция_ID"));
    else
        w.sql(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:Заказ_ID, :Позиция_ID, :ПозИнфо)"));
    w.bind(QStringLiteral("Заказ_ID"), orderId).bind(QStringLiteral("Позиция_ID"), position)
        .bind(QStringLiteral("ПозИнфо"), value)
        .exec();
}

// One column of an order as text. An absent order and an empty column both give "", so StorePolicy
// asks for ID when it needs to know whether the order still exists. The column name becomes part
// of the statement and so must be a fixed name from the code, not input.
QString orderText(AppContext& ctx, int orderId, const QString& column)
{
    Query q(ctx.db(), QStringLiteral("select %1 from Заказы where ID=:ID").arg(column));
    q.bind(QStringLiteral("ID"), orderId).open();
    return q.eof() ? QString() : q.str(column);
}

}  // namespace

// StorePolicy checks the stored status against this rule before it overwrites a claim, so a status
// added here also opens such claims to being saved again.
bool Editable(const QString& status)
{
    return status == kDrafting || status == kNeedsChanges;
}

// Whether an order whose latest claim has this status may get another one. "Требует изменений" is
// both here and in Editable: such a claim can be corrected, or a new one can be made beside it.
bool NewClaimAllowed(const QString& status)
{
    return status == kAnnulled || status == kNeedsChanges || status == kRejected;
}

// Names the statuses that forbid deletion, so any other text, an empty one included, allows it.
bool DeleteAllowed(const QString& status)
{
    return status != kUnderReview && status != kConfirmed;
}

// Lists the statuses that are settled; a draft, a claim under review and a status the program does
// not name all count as still to be refreshed.
bool Refreshed(const QString& status)
{
    return status != kConfirmed && status != kAnnulled && status != kRejected && status != kNeedsChanges;
}

// Rejected and annulled claims share one colour, and a status not named here falls through to the
// last one.
std::array<int, 3> StatusColor(const QString& status)
{
    if (status == kDrafting)
        return {153, 217, 234};
    if (status == kUnderReview)
        return {255, 171, 0};
    if (status == kConfirmed)
        return {74, 232, 58};
    if (status == kNeedsChanges)
        return {70, 111, 213};
    if (status == kRejected || status == kAnnulled)
        return {253, 63, 73};
    return {192, 192, 192};
}

// Looks among active firms only; 0 stands for no such firm.
int FirmIdByName(AppContext& ctx, const QString& firm)
{
    Query q(ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Active"));
    q.bind(QStringLiteral("Firm"), firm).bind(QStringLiteral("Active"), ctx.dialect().GetBool(true)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Saves the form in one transaction: the refusals come first, then a bare insert for a new claim,
// the full update, the values going back to the order, and the notice. An empty Refusal means
// stored. For a new claim p itself is changed, receiving its ID and CreationDate, so saving the
// same p again updates the row instead of adding another.
Refusal StorePolicy(AppContext& ctx, Policy& p, const OrderWriteBack& back)
{
    db::Database& d = ctx.db();
    db::Transaction t(d);
    // Has to come before the update, which would match no row for a deleted claim and lose the
    // user's input without a word.
    if (p.ID != 0)
        if (const Refusal gone = catalogue::Gone(d, kTable, p.ID, QStringLiteral("Полис <b>удален</b> другим пользователем.")))
            return gone;
    if (p.ID != 0) {
        // Sent, confirmed or closed meanwhile (another window or workstation):
        // the insurer's claim is not turned back into a draft here.
        Query st(d, QStringLiteral("select StatusName from Полисы where ID=:ID"));
        st.bind(QStringLiteral("ID"), p.ID).open();
        const QString stored = st.eof() ? QString() : st.str(QStringLiteral("StatusName"));
        // The status in the database decides, not p.StatusName, which may date from when the form
        // was opened. A row without a status passes as editable.
        if (!st.eof() && !stored.isEmpty() && !Editable(stored))
            return {QStringLiteral("Ошибка сохранения"), QStringLiteral("<b>Невозможно изменить</b> анкету со статусом <b>") +
                                                            stored.toHtmlEscaped() + QStringLiteral("</b>.")};
    }
    if (p.ID == 0 && p.Order_ID != 0) {
        // Another form of the order (here or on another workstation) stored
        // its claim first: the order is not insured twice. The order's row
        // is held first, so that a claim of it being stored elsewhere at
        // this moment is waited for and seen.
        Query(d, QStringLiteral("select ID from Заказы where ID=:ID") + d.dialect().forUpdate())
            .bind(QStringLiteral("ID"), p.Order_ID)
            .open();
        // Only the newest claim counts: after one annulled and a later one under review the order
        // is refused, while after one under review and a later one annulled it is allowed. The
        // query must stay behind the locking select, otherwise a claim being stored at the same
        // moment could be missed.
        if (const std::optional<OrderClaim> last = LatestClaimOfOrder(ctx, p.Order_ID);
            last && !NewClaimAllowed(last->StatusName))
            return {QStringLiteral("Страхование груза по заказу — ") + OrderNumberText(ctx, p.Order_ID),
                    QStringLiteral("По данному заказу <b>уже существует</b> анкета на страхование груза.<br>"
                                   "Текущий статус анкеты — <b>") +
                        last->StatusName.toHtmlEscaped() +
                        QStringLiteral("</b>.<br>Для оформления нового полиса необходимо <b>аннулировать</b> существующую анкету.")};
    }
    // Inserts just the creation date and the creator to obtain the key; the update below fills the
    // remaining columns for new and old claims alike. Neither of the two is in that update, so a
    // later save keeps who created the claim and when.
    if (p.ID == 0) {
        Query ins(d, QStringLiteral("insert into Полисы (CreationDate, Creator_ID) values (:CreationDate, :Creator_ID)"));
        ins.bind(QStringLiteral("CreationDate"), day(ctx.clock().today()))
            .bind(QStringLiteral("Creator_ID"), ctx.session().UserID)
            .exec();
        p.ID = int(ins.lastInsertId());
        p.CreationDate = QDateTime(ctx.clock().today(), QTime(0, 0));
    }
    // Each vehicle becomes a line "brand|number|trailer" and each driver a line of eight fields.
    // LoadPolicy reads the fields by position, so their order here and there must change together.
    // A vehicle without a trailer gives "brand|A123|", with the last field empty.
    QStringList transport, drivers;
    for (const Vehicle& v : p.Transport)
        transport << oneLine(v.brand) + u'|' + oneLine(v.number) + u'|' + oneLine(v.trailer);
    for (const Driver& r : p.Drivers)
        drivers << QStringList{oneLine(r.family), oneLine(r.name), oneLine(r.surname), oneLine(r.birthDate),
                               oneLine(r.docSeria), oneLine(r.docNumber), oneLine(r.giveoutDate),
                               oneLine(r.giveoutWho)}
                       .join(u'|');
    // ClaimID, ClaimNumber, the insurance sum, premium, rate, franchise and ClaimAddInfo are left
    // out on purpose of the split: they hold the insurer's data, written by MarkAccepted and
    // writeStatus, and saving the form must not overwrite them with what it loaded earlier.
    Query u(d);
    u.add(QStringLiteral("update Полисы set StatusName=:StatusName, AddInfo=:AddInfo, RiskName=:RiskName,"));
    u.add(QStringLiteral("Firm_ID=:Firm_ID, Client_ID=:Client_ID, Order_ID=:Order_ID, Contract=:Contract,"));
    u.add(QStringLiteral("Product=:Product, OneHundredTen=:OneHundredTen, CargoName=:CargoName, CargoCost=:CargoCost,"));
    u.add(QStringLiteral("CargoCurrency=:CargoCurrency, StartDate=:StartDate, CargoSender=:CargoSender,"));
    u.add(QStringLiteral("CargoDeparturePoint=:CargoDeparturePoint, EndDate=:EndDate, CargoReceiver=:CargoReceiver,"));
    u.add(QStringLiteral("CargoArrivalPoint=:CargoArrivalPoint, Transport=:Transport, Drivers=:Drivers,"));
    u.add(QStringLiteral("WaybillNumber=:WaybillNumber, WaybillDate=:WaybillDate, CargoForwarder=:CargoForwarder,"));
    u.add(QStringLiteral("Mixed_Auto=:Mixed_Auto, ContainerNumber=:ContainerNumber, ShipName=:ShipName,"));
    u.add(QStringLiteral("ShipYear=:ShipYear, TransOperName=:TransOperName, TransDocNumber=:TransDocNumber,"));
    u.add(QStringLiteral("TransDoctDate=:TransDoctDate, EmailPolicyList=:EmailPolicyList where ID=:ID"));
    // With fit the column is named twice, once as the parameter and once for its length; the two
    // must agree, or the text is cut to another column's length.
    u.bind(QStringLiteral("StatusName"), fit(QStringLiteral("StatusName"), p.StatusName))
        .bind(QStringLiteral("AddInfo"), p.AddInfo)
        .bind(QStringLiteral("RiskName"), joinLines(p.RiskNames))
        .bind(QStringLiteral("Firm_ID"), p.Firm_ID)
        .bind(QStringLiteral("Client_ID"), p.Client_ID)
        .bind(QStringLiteral("Order_ID"), p.Order_ID)
        .bind(QStringLiteral("Contract"), fit(QStringLiteral("Contract"), p.Contract))
        .bind(QStringLiteral("Product"), fit(QStringLiteral("Product"), p.Product))
        .bind(QStringLiteral("OneHundredTen"), p.OneHundredTen ? 1 : 0)
        .bind(QStringLiteral("CargoName"), fit(QStringLiteral("CargoName"), p.CargoName))
        .bind(QStringLiteral("CargoCost"), p.CargoCost)
        .bind(QStringLiteral("CargoCurrency"), fit(QStringLiteral("CargoCurrency"), p.CargoCurrency))
        .bind(QStringLiteral("StartDate"), day(p.StartDate))
        .bind(QStringLiteral("CargoSender"), p.CargoSender)
        .bind(QStringLiteral("CargoDeparturePoint"), p.CargoDeparturePoint)
        .bind(QStringLiteral("EndDate"), day(p.EndDate))
        .bind(QStringLiteral("CargoReceiver"), p.CargoReceiver)
        .bind(QStringLiteral("CargoArrivalPoint"), p.CargoArrivalPoint)
        .bind(QStringLiteral("Transport"), joinLines(transport))
        .bind(QStringLiteral("Drivers"), joinLines(drivers))
        .bind(QStringLiteral("WaybillNumber"), fit(QStringLiteral("WaybillNumber"), p.WaybillNumber))
        .bind(QStringLiteral("WaybillDate"), day(p.WaybillDate))
        .bind(QStringLiteral("CargoForwarder"), fit(QStringLiteral("CargoForwarder"), p.CargoForwarder))
        .bind(QStringLiteral("Mixed_Auto"), p.Mixed_Auto)
        .bind(QStringLiteral("ContainerNumber"), fit(QStringLiteral("ContainerNumber"), p.ContainerNumber))
        .bind(QStringLiteral("ShipName"), fit(QStringLiteral("ShipName"), p.ShipName))
        .bind(QStringLiteral("ShipYear"), fit(QStringLiteral("ShipYear"), p.ShipYear))
        .bind(QStringLiteral("TransOperName"), fit(QStringLiteral("TransOperName"), p.TransOperName))
        .bind(QStringLiteral("TransDocNumber"), fit(QStringLiteral("TransDocNumber"), p.TransDocNumber))
        .bind(QStringLiteral("TransDoctDate"), day(p.TransDoctDate))
        .bind(QStringLiteral("EmailPolicyList"), joinLines(p.EmailPolicyList))
        .bind(QStringLiteral("ID"), p.ID)
        .exec();
    // A claim outlives its order deleted for good: nothing goes back then.
    if (p.Order_ID != 0 && (back.loading || back.unloading || back.sender || back.receiver)
        && !orderText(ctx, p.Order_ID, QStringLiteral("ID")).isEmpty()) {
        // Repeats the cutting of fit because fit looks up lengths in Полисы, while these columns
        // belong to Заказы.
        const auto setOrder = [&](const QString& column, const QString& value) {
            Query w(d, QStringLiteral("update Заказы set %1=:V where ID=:ID").arg(column));
            const int n = db::TextColumnLength(QStringLiteral("Заказы"), column);
            w.bind(QStringLiteral("V"), n > 0 ? db::LeftText(value, n) : value).bind(QStringLiteral("ID"), p.Order_ID).exec();
        };
        if (back.loading)
            setOrder(QStringLiteral("Загрузка"), p.CargoDeparturePoint);
        if (back.unloading)
            setOrder(QStringLiteral("Разгрузка"), p.CargoArrivalPoint);
        // Sender and receiver are not columns of the order but information values under these
        // codes. LoadOrderPrefill reads the same two codes, so the next claim of the order starts
        // with what is written here.
        if (back.sender)
            infoWriteBack(ctx, p.Order_ID, QStringLiteral("$ГО$"), p.CargoSender);
        if (back.receiver)
            infoWriteBack(ctx, p.Order_ID, QStringLiteral("$ГП$"), p.CargoReceiver);
        // Called once after all the values are in, however many of the four were chosen.
        OrderChanged(ctx, p.Order_ID);
    }
    // Stands after the insert, so for a new claim p.ID is already the real key.
    ctx.notices().post({kTable, p.ID, Change::Kind::Changed});
    t.commit();
    return {};
}

// Reads a claim by its ID. The firm is joined by equality, so a claim whose Firm_ID matches no
// firm is not found either. firmName may be null, and it is written only when the claim is found.
std::optional<Policy> LoadPolicy(AppContext& ctx, int id, QString* firmName)
{
    Query q(ctx.db(), QStringLiteral("select Полисы.*, Фирмы.Firm as FirmName from Полисы, Фирмы "
                                     "where Полисы.ID=:ID and Фирмы.ID=Полисы.Firm_ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    if (firmName)
        *firmName = q.str(QStringLiteral("FirmName"));
    Policy p;
    p.ID = id;
    const auto s = [&q](const char* c) { return q.str(QString::fromUtf8(c)); };
    const auto date = [&q](const char* c) { return q.dateTime(QString::fromUtf8(c)).date(); };
    // A null and a stored 0 both mean that the insurer has given no id, and both become the empty
    // string, so callers have one case to test.
    p.ClaimID = q.isNull(QStringLiteral("ClaimID")) ? QString() : s("ClaimID");
    if (p.ClaimID == u"0")
        p.ClaimID.clear();
    p.ClaimNumber = s("ClaimNumber");
    p.StatusName = s("StatusName");
    p.CreationDate = q.dateTime(QStringLiteral("CreationDate"));
    p.AddInfo = s("AddInfo");
    p.RiskNames = splitLines(s("RiskName"));
    p.InsuranceSum = s("InsuranceSum");
    p.InsurancePremium = s("InsurancePremium");
    p.RiskRate = s("RiskRate");
    p.Franchise = s("Franchise");
    p.ClaimAddInfo = s("ClaimAddInfo");
    p.Firm_ID = q.integer(QStringLiteral("Firm_ID"));
    p.Client_ID = q.integer(QStringLiteral("Client_ID"));
    p.Order_ID = q.integer(QStringLiteral("Order_ID"));
    p.Contract = s("Contract");
    p.Product = s("Product");
    // StorePolicy writes 1 or 0 here; any value but 1 reads as off.
    p.OneHundredTen = q.integer(QStringLiteral("OneHundredTen")) == 1;
    p.CargoName = s("CargoName");
    p.CargoCost = q.money(QStringLiteral("CargoCost"));
    p.CargoCurrency = s("CargoCurrency");
    p.StartDate = date("StartDate");
    p.EndDate = date("EndDate");
    p.CargoSender = s("CargoSender");
    p.CargoDeparturePoint = s("CargoDeparturePoint");
    p.CargoReceiver = s("CargoReceiver");
    p.CargoArrivalPoint = s("CargoArrivalPoint");
    // value() yields an empty string past the end of the list, so a line with fewer fields still
    // loads: "brand|A123" gives a vehicle with an empty trailer.
    for (const QString& line : splitLines(s("Transport"))) {
        const QStringList c = line.split(u'|');
        p.Transport << Vehicle{c.value(0), c.value(1), c.value(2)};
    }
    // The positions follow the order of Driver's members, from family to giveoutWho, as
    // StorePolicy joins them.
    for (const QString& line : splitLines(s("Drivers"))) {
        const QStringList c = line.split(u'|');
        p.Drivers << Driver{c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6), c.value(7)};
    }
    p.WaybillNumber = s("WaybillNumber");
    p.WaybillDate = date("WaybillDate");
    p.CargoForwarder = s("CargoForwarder");
    p.Mixed_Auto = s("Mixed_Auto");
    p.ContainerNumber = s("ContainerNumber");
    p.ShipName = s("ShipName");
    p.ShipYear = s("ShipYear");
    p.TransOperName = s("TransOperName");
    p.TransDocNumber = s("TransDocNumber");
    p.TransDoctDate = date("TransDoctDate");
    p.EmailPolicyList = splitLines(s("EmailPolicyList"));
    return p;
}

// Records that the insurer took the claim. The status becomes "На рассмотрении", which neither
// Editable nor DeleteAllowed accepts, so from here on the claim can be neither saved from the form
// nor deleted until its status changes.
void MarkAccepted(AppContext& ctx, int id, const QString& claimId, const QString& claimNumber)
{
    Query q(ctx.db(), QStringLiteral("update Полисы set ClaimID=:ClaimID, ClaimNumber=:ClaimNumber, "
                                     "StatusName=:StatusName where ID=:ID"));
    bool ok = false;
    const qlonglong numeric = claimId.toLongLong(&ok);
    // ClaimID is bound as a number: "12345" goes in as 12345. Text that does not convert is bound
    // as null, which LoadPolicy reads as no claim id.
    q.bind(QStringLiteral("ClaimID"), ok ? QVariant(numeric) : QVariant())
        .bind(QStringLiteral("ClaimNumber"), fit(QStringLiteral("ClaimNumber"), claimNumber))
        .bind(QStringLiteral("StatusName"), kUnderReview)
        .bind(QStringLiteral("ID"), id)
        .exec();
    ctx.notices().post({kTable, id, Change::Kind::Changed});
}

namespace {

// Writes a status answer into the claim; with a claim id, only while the
// claim still bears it.
void writeStatus(AppContext& ctx, int id, const QString& status, const std::optional<QString>& number,
                 const StatusAnswer& a, const std::optional<QString>& claimId = std::nullopt)
{
    Query q(ctx.db());
    q.add(QStringLiteral("update Полисы set StatusName=:StatusName, ClaimAddInfo=:ClaimAddInfo,"));
    // Without a number the column is not mentioned at all, so the stored one stays; binding an
    // empty text instead would wipe it. The same condition guards the bind further down, since
    // statement and parameters must match.
    if (number)
        q.add(QStringLiteral("ClaimNumber=:ClaimNumber,"));
    q.add(QStringLiteral("InsuranceSum=:InsuranceSum, InsurancePremium=:InsurancePremium, RiskRate=:RiskRate,"));
    q.add(QStringLiteral("Franchise=:Franchise where ID=:ID"));
    // Puts the claim id into the where clause as well. If the claim is sent again between the
    // check in ApplyStatus and this update, the ids differ, no row matches and the newer claim
    // keeps its status. An id that is no number ends the call before anything is written.
    if (claimId) {
        bool ok = false;
        const qlonglong numeric = claimId->toLongLong(&ok);
        if (!ok)
            return;
        q.add(QStringLiteral("and ClaimID=:ClaimID")).bind(QStringLiteral("ClaimID"), numeric);
    }
    q.bind(QStringLiteral("StatusName"), fit(QStringLiteral("StatusName"), status))
        .bind(QStringLiteral("ClaimAddInfo"), a.addInfo)
        .bind(QStringLiteral("InsuranceSum"), fit(QStringLiteral("InsuranceSum"), a.insuranceSum))
        .bind(QStringLiteral("InsurancePremium"), fit(QStringLiteral("InsurancePremium"), a.insurancePremium))
        .bind(QStringLiteral("RiskRate"), fit(QStringLiteral("RiskRate"), a.riskRate))
        .bind(QStringLiteral("Franchise"),
              a.franchise ? QVariant(fit(QStringLiteral("Franchise"), *a.franchise)) : QVariant())
        .bind(QStringLiteral("ID"), id);
    if (number)
        q.bind(QStringLiteral("ClaimNumber"), fit(QStringLiteral("ClaimNumber"), *number));
    q.exec();
}

}  // namespace

// Writes a polled status into the claim it was asked for. False means that the answer was not
// applied: it was empty or named no status, the claim is gone, or it bears no claim id or a
// different one.
bool ApplyStatus(AppContext& ctx, int id, const QString& claimId, const StatusAnswer& a)
{
    // An answer that names no status (an error the service wrote as an
    // answer) tells nothing of the claim; one without a number leaves the
    // number the claim was given. A claim sent again meanwhile (another
    // claim id) is not the one the answer speaks of.
    if (a.empty || a.statusName.isEmpty())
        return false;
    Query c(ctx.db(), QStringLiteral("select ClaimID from Полисы where ID=:ID"));
    c.bind(QStringLiteral("ID"), id).open();
    // The ids are compared as text, so claimId must be in the form read from the column: for a
    // stored 12345, "12345" matches and "012345" does not.
    if (c.eof() || c.integer(QStringLiteral("ClaimID")) == 0 || c.str(QStringLiteral("ClaimID")) != claimId)
        return false;
    writeStatus(ctx, id, a.statusName, a.claimNumber.isEmpty() ? std::nullopt : std::optional<QString>(a.claimNumber),
                a, claimId);
    ctx.notices().post({kTable, id, Change::Kind::Changed});
    return true;
}

// Marks the claim confirmed whatever status name the answer holds, and carries the premium over to
// the order's costs. Claim and order change in one transaction, so neither is committed without
// the other. The claim number is not touched, and an empty answer changes nothing.
void ApplyConfirmation(AppContext& ctx, int id, const StatusAnswer& a)
{
    if (a.empty)
        return;
    db::Transaction t(ctx.db());
    writeStatus(ctx, id, kConfirmed, std::nullopt, a);
    Query o(ctx.db(), QStringLiteral("select Order_ID from Полисы where ID=:ID"));
    o.bind(QStringLiteral("ID"), id).open();
    // A missing claim and a claim made without an order both give 0, and the order part is then
    // skipped.
    const int orderId = o.eof() ? 0 : o.integer(QStringLiteral("Order_ID"));
    if (orderId != 0) {
        // A premium that is no number leaves the insurance cost already in Оплата as it was,
        // rather than setting it to zero.
        if (const std::optional<Money> premium = PremiumAmount(a.premium)) {
            Query p(ctx.db(), QStringLiteral("update Оплата set Insurance=:Insurance where Заказ_ID=:ID"));
            p.bind(QStringLiteral("Insurance"), *premium).bind(QStringLiteral("ID"), orderId).exec();
        }
        OrderChanged(ctx, orderId);
    }
    ctx.notices().post({kTable, id, Change::Kind::Changed});
    t.commit();
}

// Deletes a claim and logs it in the same transaction. False means that nothing was deleted,
// because the claim is gone already or its status forbids it.
bool DeletePolicy(AppContext& ctx, int id)
{
    Query q(ctx.db(), QStringLiteral("select Order_ID, ClaimID, StatusName from Полисы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof() || !DeleteAllowed(q.str(QStringLiteral("StatusName"))))
        return false;
    // The order and the claim id are read before the delete, as the log text and the order's
    // notice need them afterwards.
    const int orderId = q.integer(QStringLiteral("Order_ID"));
    const QString claimId = q.integer(QStringLiteral("ClaimID")) != 0 ? q.str(QStringLiteral("ClaimID")) : QString();
    db::Transaction t(ctx.db());
    Query(ctx.db(), QStringLiteral("delete from Полисы where ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    // The log names the claim by the best it has: the order if there is one, else the insurer's
    // claim id, else it was a draft. The order appears by its ID and not its OrderNum, so order ID
    // 57 gives "Удаление полиса по заказу № 57".
    QString action;
    if (orderId != 0)
        action = QStringLiteral("Удаление полиса по заказу № ") + QString::number(orderId);
    else if (!claimId.isEmpty())
        action = QStringLiteral("Удаление полиса № ") + claimId;
    else
        action = QStringLiteral("Удаление черновика полиса");
    SaveToLog(ctx.db(), ctx.session(), action);
    if (orderId != 0)
        OrderChanged(ctx, orderId);
    ctx.notices().post({kTable, id, Change::Kind::Deleted});
    t.commit();
    return true;
}

// The claim with the highest ID is taken as the latest, whatever its date or status; StorePolicy
// judges by it whether the order may be insured again.
std::optional<OrderClaim> LatestClaimOfOrder(AppContext& ctx, int orderId)
{
    Query q(ctx.db(), QStringLiteral("select ID, StatusName from Полисы where Order_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.isEmpty())
        return std::nullopt;
    // Records count from zero, so of three claims this moves to record 2. The check for an empty
    // result must come first, or the position would be -1.
    q.setRecNo(q.recordCount() - 1);
    return OrderClaim{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("StatusName"))};
}

// The order's number for messages; an order without one is shown by its ID, so the text is not
// blank.
QString OrderNumberText(AppContext& ctx, int orderId)
{
    const QString number = orderText(ctx, orderId, QStringLiteral("OrderNum"));
    return number.isEmpty() ? QString::number(orderId) : number;
}

// A firm's claims created from the first day through the last, both included. The left joins keep
// claims that have no client or no order.
QList<JournalRow> LoadJournal(AppContext& ctx, int firmId, const QDate& from, const QDate& to)
{
    db::Database& d = ctx.db();
    Query q(d);
    q.add(QStringLiteral("select Полисы.ID, ClaimID, CreationDate, Client_ID, CargoName, CargoCost, Order_ID,"));
    q.add(QStringLiteral("ClaimNumber, InsurancePremium, StatusName, Клиенты.Организация as Client, Заказы.OrderNum"));
    q.add(QStringLiteral("from (Полисы left join Клиенты on Клиенты.ID=Полисы.Client_ID)"));
    q.add(QStringLiteral("left join Заказы on Заказы.ID=Полисы.Order_ID"));
    q.add(QStringLiteral("where CreationDate>=:From and CreationDate<:To and Firm_ID=:Firm"));
    q.add(QStringLiteral("order by CreationDate, Полисы.ID"));
    // The upper bound is the midnight after the last day and is itself excluded: for 1 to 31 March
    // the range runs from 1 March 00:00 to just before 1 April 00:00, so a claim stamped later on
    // the 31st is still found.
    q.bind(QStringLiteral("From"), QDateTime(from, QTime(0, 0)))
        .bind(QStringLiteral("To"), QDateTime(to.addDays(1), QTime(0, 0)))
        .bind(QStringLiteral("Firm"), firmId)
        .open();
    QList<JournalRow> rows;
    for (; !q.eof(); q.next()) {
        JournalRow r;
        r.ID = q.integer(QStringLiteral("ID"));
        r.StatusName = q.str(QStringLiteral("StatusName"));
        r.Client = q.integer(QStringLiteral("Client_ID")) != 0 ? q.str(QStringLiteral("Client")) : QString();
        r.CargoName = q.str(QStringLiteral("CargoName"));
        r.CargoCost = q.money(QStringLiteral("CargoCost"));
        r.ClaimNumber = q.str(QStringLiteral("ClaimNumber"));
        r.InsurancePremium = q.str(QStringLiteral("InsurancePremium"));
        r.CreationDate = q.dateTime(QStringLiteral("CreationDate")).date();
        // The same fallback as OrderNumberText, but taken from the joined row, which spares a
        // query for each line of the journal.
        const int order = q.integer(QStringLiteral("Order_ID"));
        if (order != 0) {
            r.OrderNumber = q.str(QStringLiteral("OrderNum"));
            if (r.OrderNumber.isEmpty())
                r.OrderNumber = QString::number(order);
        }
        r.ClaimID = q.integer(QStringLiteral("ClaimID")) != 0 ? q.str(QStringLiteral("ClaimID")) : QString();
        rows << r;
    }
    return rows;
}

// Only claims with a number from the insurer are counted. One whose premium is in another
// currency, or is no number, is counted but adds nothing: numbered claims of "1500 RUB" and "200
// USD" and an unnumbered one of "300 RUB" give a count of 2 and a sum of 1500.
JournalTotals Totals(const QList<JournalRow>& rows)
{
    JournalTotals t;
    for (const JournalRow& r : rows) {
        if (r.ClaimNumber.isEmpty())
            continue;
        ++t.count;
        if (const std::optional<Money> m = JournalPremium(r.InsurancePremium))
            t.sum += *m;
    }
    return t;
}

// A vehicle with its trailer as the claim lists it. IDs up to 1 stand for none chosen, for vehicle
// and trailer alike. Without a vehicle there is no result at all, while a missing trailer only
// leaves its field empty. Numbers are stripped to letters and digits, so "А 123 ВС" becomes
// "А123ВС".
std::optional<Vehicle> VehicleRow(AppContext& ctx, int autoId, int trailerId)
{
    if (autoId <= 1)
        return std::nullopt;
    Query a(ctx.db(), QStringLiteral("select Марка, Номер from Авто where ID=:ID"));
    a.bind(QStringLiteral("ID"), autoId).open();
    if (a.eof())
        return std::nullopt;
    Vehicle v{a.str(QStringLiteral("Марка")), CleanNumber(a.str(QStringLiteral("Номер"))), {}};
    if (trailerId > 1) {
        Query t(ctx.db(), QStringLiteral("select ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), trailerId).open();
        if (!t.eof())
            v.trailer = CleanNumber(t.str(QStringLiteral("ПрицепНомер")));
    }
    return v;
}

// As with vehicles, an ID up to 1 means no driver.
std::optional<Driver> DriverRow(AppContext& ctx, int driverId)
{
    if (driverId <= 1)
        return std::nullopt;
    Query q(ctx.db(), QStringLiteral("select Водитель, ДР, Паспорт from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), driverId).open();
    if (q.eof())
        return std::nullopt;
    const QStringList name = SplitDriverName(q.str(QStringLiteral("Водитель")));
    const QStringList passport = SplitPassport(q.str(QStringLiteral("Паспорт")));
    // The indexes rely on SplitDriverName giving three words, with "-" for missing ones, and on
    // SplitPassport giving its four parts. They are placed in the order of Driver's members.
    return Driver{name[0], name[1], name[2], dateText(q.dateTime(QStringLiteral("ДР"))),
                  passport[0], passport[1], passport[2], passport[3]};
}

// Collects from an order what a new claim can start with. The caller must look at found first:
// when the order is not found, the result may still carry a waybill, because that is read before
// the order.
OrderPrefill LoadOrderPrefill(AppContext& ctx, int orderId)
{
    db::Database& d = ctx.db();
    OrderPrefill f;
    Query w(d);
    w.add(QStringLiteral("select НомерДокумента, Доставлен, ДатаДоставки from Доставлены, ВидыДокументов"));
    w.add(QStringLiteral("where Заказ_ID=:ID and ВидыДокументов.ID=ВидДок_ID and ВидыДокументов.Активно=:A"));
    w.add(QStringLiteral("and (ВидДока=:Kind1 or ВидДока=:Kind2) order by Доставлены.ID"));
    w.bind(QStringLiteral("ID"), orderId)
        .bind(QStringLiteral("A"), ctx.dialect().GetBool(true))
        .bind(QStringLiteral("Kind1"), QStringLiteral("Транспортная накладная"))
        .bind(QStringLiteral("Kind2"), QStringLiteral("ТН"))
        .open();
    // Of several matching documents the one with the lowest ID is used. Its date counts only when
    // the document is marked delivered; otherwise the waybill number stands without a date.
    if (!w.eof()) {
        f.WaybillNumber = w.str(QStringLiteral("НомерДокумента"));
        if (w.boolean(QStringLiteral("Доставлен")))
            f.WaybillDate = w.dateTime(QStringLiteral("ДатаДоставки")).date();
    }
    Query q(d);
    q.add(QStringLiteral("select OrderNum, НачалоЗаказа, ОкончаниеЗаказа, Создано, Загрузка, Разгрузка, Груз,"));
    q.add(QStringLiteral("Клиент_ID, CargoCost, Автомобиль_ID, Прицеп_ID, Водитель_ID, ИспПолнНаим"));
    q.add(QStringLiteral("from Заказы, Оплата, Исполнители where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // The order is joined with its payment and its carrier by equality, so an order lacking either
    // row also counts as not found.
    if (q.eof())
        return f;
    f.found = true;
    f.Client_ID = q.integer(QStringLiteral("Клиент_ID"));
    f.OrderNumber = q.str(QStringLiteral("OrderNum"));
    f.CargoName = q.str(QStringLiteral("Груз"));
    f.CargoCost = q.money(QStringLiteral("CargoCost"));
    f.Start = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
    f.End = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
    f.Loading = q.str(QStringLiteral("Загрузка"));
    f.Unloading = q.str(QStringLiteral("Разгрузка"));
    // With no waybill number the order stands in for it: order number 123 gives "заказ #123", or
    // the ID is used if the order has no number. The date is replaced together with the number, so
    // a date taken from a document without a number does not remain beside the order's text.
    if (f.WaybillNumber.isEmpty()) {
        f.WaybillNumber = QStringLiteral("заказ #") + (f.OrderNumber.isEmpty() ? QString::number(orderId) : f.OrderNumber);
        f.WaybillDate = q.dateTime(QStringLiteral("Создано")).date();
    }
    f.Forwarder = q.str(QStringLiteral("ИспПолнНаим"));
    // The order's own vehicle and driver go in first; those added from Привлечены follow, so the
    // main ones lead both lists.
    if (auto v = VehicleRow(ctx, q.integer(QStringLiteral("Автомобиль_ID")), q.integer(QStringLiteral("Прицеп_ID"))))
        f.Vehicles << *v;
    if (auto r = DriverRow(ctx, q.integer(QStringLiteral("Водитель_ID"))))
        f.Drivers << *r;
    // Reads the values that infoWriteBack writes; a value the order does not have gives an empty
    // string.
    const auto info = [&](const QString& code) {
        Query i(d, QStringLiteral("select ПозИнфо from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and ИнфоПозиции.ID=Позиция_ID and ИнфоКод=:Code"));
        i.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Code"), code).open();
        return i.eof() ? QString() : i.str(QStringLiteral("ПозИнфо")).trimmed();
    };
    f.Sender = info(QStringLiteral("$ГО$"));
    f.Receiver = info(QStringLiteral("$ГП$"));
    Query more(d, QStringLiteral("select Авто_ID, Водитель_ID from Привлечены where Заказ_ID=:ID order by ID"));
    more.bind(QStringLiteral("ID"), orderId).open();
    for (; !more.eof(); more.next()) {
        // These rows name no trailer, hence the 0, which VehicleRow takes as none. A row may add a
        // vehicle, a driver, both or neither, so the two lists can differ in length and must not
        // be paired by index.
        if (auto v = VehicleRow(ctx, more.integer(QStringLiteral("Авто_ID")), 0))
            f.Vehicles << *v;
        if (auto r = DriverRow(ctx, more.integer(QStringLiteral("Водитель_ID"))))
            f.Drivers << *r;
    }
    return f;
}

// The client's own address comes first, then those of its active contacts in order of address.
// Nothing removes repeats: an address held by both the client and a contact appears twice.
QStringList ClientEmails(AppContext& ctx, int clientId)
{
    QStringList out;
    Query c(ctx.db(), QStringLiteral("select EMAIL from Клиенты where ID=:ID"));
    c.bind(QStringLiteral("ID"), clientId).open();
    if (!c.eof() && !c.str(QStringLiteral("EMAIL")).trimmed().isEmpty())
        out << c.str(QStringLiteral("EMAIL")).trimmed();
    Query p(ctx.db(), QStringLiteral("select ContactMail from Заказчики where Клиент_ID=:ID and Активно=:A "
                                     "and ContactMail<>'' order by ContactMail"));
    p.bind(QStringLiteral("ID"), clientId).bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).open();
    for (; !p.eof(); p.next())
        out << p.str(QStringLiteral("ContactMail")).trimmed();
    return out;
}

}  // namespace kv::insurance
