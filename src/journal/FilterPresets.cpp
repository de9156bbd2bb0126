/*
 * Keeps the conditions of an orders filter as named rows of the table Фильтр and reads them back.
 * One table, kColumns, ties each column to a condition and to the part of it the column holds; the
 * update, the select and the length check all walk it, so a column is described in one place.
 * Creating and saving check the lengths first, then find the row by name and fill it inside a
 * transaction. Loading depends on the order of kColumns, since some columns are read in the light
 * of earlier ones of the same condition.
 */
#include "journal/FilterPresets.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kv {

namespace {

using FF = FilterField;

// What a column of Фильтр holds of a condition.
enum class Holds {
    // Tick is the condition's on switch, Text and Text2 its two texts. Entry is a chosen entry by
    // number, where -1 stands for a null column and 0 is a real choice.
    Tick, Text, Text2, Entry, Entry2,
    NumFrom, NumTo,
    SumFrom, SumTo,
    From, To,              // a moment, or a day
    FromTime, ToTime,      // the same moment again: its time of day is read from here
    DocFrom, DocTo,        // the days of received documents: only with the tick and entry 0
};

// Several columns share one field, and each fills its own part of that condition. Within a field
// the order matters to readInto: the tick and the entry go before the document days, and a date
// goes before its time. A width of 0 marks a column that is no text and has no length to check.
struct PresetColumn {
    const char* name;
    FF field;
    Holds holds;
    int width = 0;  // the characters a text column holds
};

// The width of the texts of a preset, as the database's structure makes
// its columns (the name of the preset too).
constexpr int kTextWidth = 255;

// Every column of a preset but its name.
const PresetColumn kColumns[] = {
    {"IDFilter", FF::OrderNumber, Holds::Tick}, {"Begin_ID", FF::OrderNumber, Holds::NumFrom},
    {"End_ID", FF::OrderNumber, Holds::NumTo},
    {"RegPeriodFilter", FF::OrderCreate, Holds::Tick}, {"BeginRegDate", FF::OrderCreate, Holds::From},
    {"BeginRegTime", FF::OrderCreate, Holds::FromTime}, {"EndRegDate", FF::OrderCreate, Holds::To},
    {"EndRegTime", FF::OrderCreate, Holds::ToTime},
    {"StartFilter", FF::OrderStart, Holds::Tick}, {"BeginStartDate", FF::OrderStart, Holds::From},
    {"BeginStartTime", FF::OrderStart, Holds::FromTime}, {"EndStartDate", FF::OrderStart, Holds::To},
    {"EndStartTime", FF::OrderStart, Holds::ToTime},
    {"OrderEndFilter", FF::OrderEnd, Holds::Tick}, {"OrderEndDateFrom", FF::OrderEnd, Holds::From},
    {"OrderEndTimeFrom", FF::OrderEnd, Holds::FromTime}, {"OrderEndDateTo", FF::OrderEnd, Holds::To},
    {"OrderEndTimeTo", FF::OrderEnd, Holds::ToTime},
    {"OrderStateFilter", FF::OrderState, Holds::Tick}, {"OrderState", FF::OrderState, Holds::Entry},
    {"StatusFilter", FF::OrderUserState, Holds::Tick}, {"Status", FF::OrderUserState, Holds::Entry},
    {"GruzFilter", FF::Gruz, Holds::Tick}, {"Gruz", FF::Gruz, Holds::Text, kTextWidth},
    {"ComplectFilter", FF::Complect, Holds::Tick}, {"Complect", FF::Complect, Holds::Text, kTextWidth},
    {"LoadFilter", FF::Load, Holds::Tick}, {"Load", FF::Load, Holds::Text, kTextWidth},
    {"UnloadFilter", FF::Unload, Holds::Tick}, {"Unload", FF::Unload, Holds::Text, kTextWidth},
    {"GruzMassFilter", FF::GruzMass, Holds::Tick}, {"GruzMass", FF::GruzMass, Holds::Text, 10},
    {"GruzVolFilter", FF::GruzVol, Holds::Tick}, {"GruzVol", FF::GruzVol, Holds::Text, 10},
    {"GruzLoadFilter", FF::GruzLoad, Holds::Tick}, {"GruzLoad", FF::GruzLoad, Holds::Text, 10},
    {"GruzUnloadFilter", FF::GruzUnload, Holds::Tick}, {"GruzUnload", FF::GruzUnload, Holds::Text, 10},
    {"SourceFilter", FF::Source, Holds::Tick}, {"Source", FF::Source, Holds::Text, kTextWidth},
    {"AdvertFilter", FF::Advert, Holds::Tick}, {"Advert", FF::Advert, Holds::Text, kTextWidth},
    {"DispFilter", FF::Disp, Holds::Tick}, {"Disp", FF::Disp, Holds::Text, kTextWidth},
    {"ManagerFilter", FF::Manager, Holds::Tick}, {"Manager", FF::Manager, Holds::Text, kTextWidth},
    {"DepartmentFilter", FF::Department, Holds::Tick}, {"Department", FF::Department, Holds::Text, kTextWidth},
    {"FirmWorkerFilter", FF::FirmWorker, Holds::Tick}, {"FirmWorker", FF::FirmWorker, Holds::Text, kTextWidth},
    {"AutoTypeFilter", FF::AutoType, Holds::Tick}, {"AutoType", FF::AutoType, Holds::Text, kTextWidth},
    {"AutoNameFilter", FF::AutoName, Holds::Tick}, {"AutoName", FF::AutoName, Holds::Text, kTextWidth},
    {"AutoNumberFilter", FF::AutoNumber, Holds::Tick}, {"AutoNumber", FF::AutoNumber, Holds::Text, kTextWidth},
    {"TrailerNameFilter", FF::TrailerName, Holds::Tick}, {"TrailerName", FF::TrailerName, Holds::Text, kTextWidth},
    {"TrailerNumberFilter", FF::TrailerNumber, Holds::Tick}, {"TrailerNumber", FF::TrailerNumber, Holds::Text, kTextWidth},
    {"ClientGroupFilter", FF::ClientGroup, Holds::Tick}, {"ClientGroup", FF::ClientGroup, Holds::Text, kTextWidth},
    {"ClientFilter", FF::Client, Holds::Tick}, {"Client", FF::Client, Holds::Text, kTextWidth},
    {"CustomerFilter", FF::Customer, Holds::Tick}, {"Customer", FF::Customer, Holds::Text, kTextWidth},
    {"ClientManagerFilter", FF::ClientManager, Holds::Tick}, {"ClientManager", FF::ClientManager, Holds::Text, 60},
    {"CLT_DOC_Filter", FF::ClientDocuments, Holds::Tick}, {"CLT_DOC_Fact", FF::ClientDocuments, Holds::Entry},
    {"CLT_DOC_From", FF::ClientDocuments, Holds::DocFrom}, {"CLT_DOC_To", FF::ClientDocuments, Holds::DocTo},
    {"CompanyGroupFilter", FF::CompanyGroup, Holds::Tick}, {"CompanyGroup", FF::CompanyGroup, Holds::Text, kTextWidth},
    {"WorkerGroupFilter", FF::WorkerGroup, Holds::Tick}, {"WorkerGroup", FF::WorkerGroup, Holds::Text, 30},
    {"WorkerTypeFilter", FF::WorkerType, Holds::Tick}, {"WorkerType", FF::WorkerType, Holds::Entry},
    {"WorkerFilter", FF::Worker, Holds::Tick}, {"Worker", FF::Worker, Holds::Text, kTextWidth},
    {"DriverFilter", FF::Driver, Holds::Tick}, {"Driver", FF::Driver, Holds::Text, kTextWidth},
    {"WRK_DOC_Filter", FF::WorkerDocuments, Holds::Tick}, {"WRK_DOC_Fact", FF::WorkerDocuments, Holds::Entry},
    {"WRK_DOC_From", FF::WorkerDocuments, Holds::DocFrom}, {"WRK_DOC_To", FF::WorkerDocuments, Holds::DocTo},
    {"AgentFilter", FF::Agent, Holds::Tick}, {"Agent", FF::Agent, Holds::Text, kTextWidth},
    {"SummFilter", FF::Summ, Holds::Tick}, {"SummFrom", FF::Summ, Holds::SumFrom}, {"SummTo", FF::Summ, Holds::SumTo},
    {"ClientSummFilter", FF::ClientSumm, Holds::Tick}, {"ClientSummFrom", FF::ClientSumm, Holds::SumFrom},
    {"ClientSummTo", FF::ClientSumm, Holds::SumTo},
    {"WorkerSummFilter", FF::WorkerSumm, Holds::Tick}, {"WorkerSummFrom", FF::WorkerSumm, Holds::SumFrom},
    {"WorkerSummTo", FF::WorkerSumm, Holds::SumTo},
    {"DispSummFilter", FF::DispSumm, Holds::Tick}, {"DispSummFrom", FF::DispSumm, Holds::SumFrom},
    {"DispSummTo", FF::DispSumm, Holds::SumTo},
    {"ProfitFilter", FF::Profit, Holds::Tick}, {"ProfitFrom", FF::Profit, Holds::SumFrom},
    {"ProfitTo", FF::Profit, Holds::SumTo},
    {"TarifTypeFilter", FF::TarifType, Holds::Tick}, {"TarifType", FF::TarifType, Holds::Entry},
    {"TarifName", FF::TarifType, Holds::Text2, kTextWidth},
    {"NalFilter", FF::PaymentType, Holds::Tick}, {"Nal", FF::PaymentType, Holds::Entry},
    {"WorkerPaymentTypeFilter", FF::WorkerPaymentType, Holds::Tick},
    {"WorkerPaymentType", FF::WorkerPaymentType, Holds::Entry},
    {"AccountExistFilter", FF::PD, Holds::Tick}, {"AccountExist", FF::PD, Holds::Entry},
    {"AccountNumber", FF::PD, Holds::Text2, kTextWidth},
    {"ClientPaymentFilter", FF::ClientPayment, Holds::Tick}, {"ClientPayment", FF::ClientPayment, Holds::Entry},
    {"WorkerPaymentFilter", FF::WorkerPayment, Holds::Tick}, {"WorkerPayment", FF::WorkerPayment, Holds::Entry},
    {"DispPaymentFilter", FF::DispPayment, Holds::Tick}, {"DispPayment", FF::DispPayment, Holds::Entry},
    {"BonusPaymentFilter", FF::BonusPayment, Holds::Tick}, {"BonusPayment", FF::BonusPayment, Holds::Entry},
    {"ClientPayLimitFilter", FF::ClientPaymentLimit, Holds::Tick},
    {"ClientPayLimitFrom", FF::ClientPaymentLimit, Holds::From}, {"ClientPayLimitTo", FF::ClientPaymentLimit, Holds::To},
    {"WorkertPayLimitFilter", FF::WorkerPaymentLimit, Holds::Tick},
    {"WorkertPayLimitFrom", FF::WorkerPaymentLimit, Holds::From}, {"WorkertPayLimitTo", FF::WorkerPaymentLimit, Holds::To},
    {"ClientPayDateFilter", FF::ClientPaymentDate, Holds::Tick}, {"ClientPayFrom", FF::ClientPaymentDate, Holds::From},
    {"ClientPayTo", FF::ClientPaymentDate, Holds::To},
    {"WorkerPayDateFilter", FF::WorkerPaymentDate, Holds::Tick}, {"WorkerPayFrom", FF::WorkerPaymentDate, Holds::From},
    {"WorkerPayTo", FF::WorkerPaymentDate, Holds::To},
    {"DispPayDateFilter", FF::DispPaymentDate, Holds::Tick}, {"DispPayFrom", FF::DispPaymentDate, Holds::From},
    {"DispPayTo", FF::DispPaymentDate, Holds::To},
    {"BonusPaymentDateFilter", FF::BonusPaymentDate, Holds::Tick},
    {"BonusPaymentDateFrom", FF::BonusPaymentDate, Holds::From}, {"BonusPaymentDateTo", FF::BonusPaymentDate, Holds::To},
    {"InvoiceCreateFilter", FF::InvoiceCreate, Holds::Tick}, {"InvoiceCreateDateFrom", FF::InvoiceCreate, Holds::From},
    {"InvoiceCreateDateTo", FF::InvoiceCreate, Holds::To},
    {"ActCreateFilter", FF::ActCreate, Holds::Tick}, {"ActCreateDateFrom", FF::ActCreate, Holds::From},
    {"ActCreateDateTo", FF::ActCreate, Holds::To},
    {"ActOrigFilter", FF::ActOrig, Holds::Tick}, {"ActOrigDateFrom", FF::ActOrig, Holds::From},
    {"ActOrigDateTo", FF::ActOrig, Holds::To},
    {"InfoFilter", FF::Info, Holds::Tick}, {"InfoPos", FF::Info, Holds::Text, 50}, {"InfoValue", FF::Info, Holds::Text2, kTextWidth},
};

// Parameters are named p0, p1... after the column's place: some column names
// are words the server reserves.
QString param(std::size_t i)
{
    // Place 0 gives p0 for IDFilter and place 1 gives p1 for Begin_ID. The statement and the
    // binding must therefore count over the same table in the same order.
    return QStringLiteral("p") + QString::number(i);
}

// An unset moment becomes an empty QVariant instead of one that wraps an invalid QDateTime.
QVariant moment(const QDateTime& dt)
{
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// The counterpart of readInto: a new kind in Holds needs a case in both, or the value is lost on
// one of the two ways. The tick goes through the dialect's GetBool, while the other parts are
// handed over in their own types.
QVariant valueOf(const db::Dialect& d, const FilterCondition& c, Holds h)
{
    switch (h) {
    case Holds::Tick: return d.GetBool(c.on);
    case Holds::Text: return c.text;
    case Holds::Text2: return c.text2;
    case Holds::Entry: return c.entry;
    case Holds::Entry2: return c.entry2;
    case Holds::NumFrom: return c.numFrom;
    case Holds::NumTo: return c.numTo;
    case Holds::SumFrom: return QVariant::fromValue(c.sumFrom);
    case Holds::SumTo: return QVariant::fromValue(c.sumTo);
    // The date column and the time column both get the whole moment; they are told apart only on
    // reading.
    case Holds::From:
    case Holds::FromTime: return moment(c.from);
    case Holds::To:
    case Holds::ToTime: return moment(c.to);
    // Days left over in a condition that does not use them are not stored: with the tick on and
    // entry 1, both document columns get an empty value even if from and to are set.
    case Holds::DocFrom: return c.on && c.entry == 0 ? moment(c.from) : QVariant();
    case Holds::DocTo: return c.on && c.entry == 0 ? moment(c.to) : QVariant();
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can point
    // out a kind that was left out.
    return {};
}

// Changes only the part of the condition that the column holds, so a condition is built up over
// several calls. The later calls rely on what the earlier ones have put into c.
void readInto(const db::Query& q, const QString& column, FilterCondition& c, Holds h)
{
    switch (h) {
    case Holds::Tick: c.on = q.boolean(column); break;
    case Holds::Text: c.text = q.str(column); break;
    case Holds::Text2: c.text2 = q.str(column); break;
    // Null has to stay apart from 0, because 0 is an entry of its own: for the documents it is the
    // one that brings the days into use.
    case Holds::Entry: c.entry = q.isNull(column) ? -1 : q.integer(column); break;
    case Holds::Entry2: c.entry2 = q.isNull(column) ? -1 : q.integer(column); break;
    case Holds::NumFrom: c.numFrom = q.int64(column); break;
    case Holds::NumTo: c.numTo = q.int64(column); break;
    case Holds::SumFrom: c.sumFrom = q.money(column); break;
    case Holds::SumTo: c.sumTo = q.money(column); break;
    case Holds::From: c.from = q.dateTime(column); break;
    case Holds::To: c.to = q.dateTime(column); break;
    // A date column with the 5th at 00:00 and a time column with 14:30 give the 5th at 14:30. If
    // the time is null, the moment stays as the date column gave it; if the date is null, a time
    // alone sets nothing.
    case Holds::FromTime:
        // The day from the date column, the time of day from this one.
        if (const QDateTime t = q.dateTime(column); t.isValid() && c.from.isValid())
            c.from = QDateTime(c.from.date(), t.time());
        break;
    case Holds::ToTime:
        if (const QDateTime t = q.dateTime(column); t.isValid() && c.to.isValid())
            c.to = QDateTime(c.to.date(), t.time());
        break;
    // The tick and the entry tested here are those of the row being read, not the ones the filter
    // had before. When the test fails, from and to keep their earlier values.
    case Holds::DocFrom:
    case Holds::DocTo:
        // Read after the tick and the entry, which come first in the table.
        if (c.on && c.entry == 0)
            (h == Holds::DocFrom ? c.from : c.to) = q.dateTime(column);
        break;
    }
}

// Returns 0 when no row has the name. If several rows share it, the lowest ID is taken, so
// repeated calls settle on the same row.
qlonglong presetId(db::Database& db, const QString& name)
{
    db::Query q(db, QStringLiteral("select ID from Фильтр where Фильтр=:Имя order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).open();
    return q.eof() ? 0 : q.int64(QStringLiteral("ID"));
}

// Sets every column in kColumns, those of unticked conditions too, so nothing of the preset's
// former content remains there. The name is left alone. It opens no transaction itself; both
// callers hold one.
void writePreset(db::Database& db, qlonglong id, const OrdersFilter& f)
{
    const db::Dialect& d = db.dialect();
    QStringList sets;
    // Column names are quoted for the dialect, and the placeholder carries the place instead of
    // the name, so the first piece is the quoted IDFilter followed by "=:p0".
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        sets << d.quoteName(QString::fromUtf8(kColumns[i].name)) + QStringLiteral("=:") + param(i);
    db::Query q(db, QStringLiteral("update Фильтр set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where ID=:ID"));
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        q.bind(param(i), valueOf(d, f[kColumns[i].field], kColumns[i].holds));
    q.bind(QStringLiteral("ID"), id).exec();
}

// Anything but Text2 yields the first text, so it is meant for text columns only; the caller makes
// sure of that by testing the width first. The result refers into c and must not outlive it.
const QString& textOf(const FilterCondition& c, Holds h)
{
    return h == Holds::Text2 ? c.text2 : c.text;
}

}  // namespace

// Looks at the first text only: Info gives 50, the width of InfoPos, and not the 255 of InfoValue.
// Conditions without a first text give 0, among them TarifType and PD, whose text is a Text2. A 0
// therefore means that there is no such column, not that no characters fit.
int FilterPresetTextWidth(FilterField f)
{
    for (const PresetColumn& c : kColumns) {
        if (c.field == f && c.holds == Holds::Text)
            return c.width;
    }
    return 0;
}

// Reports the first problem found: the name, then the texts in the order of kColumns. Texts of
// unticked conditions count as well, because writePreset stores them too. An empty result means
// that everything fits, and the callers test it as a condition.
FilterProblem FilterPresetProblem(const QString& name, const OrdersFilter& f)
{
    // FF::Count stands in for a field here, as the name belongs to no condition.
    if (name.size() > kTextWidth)
        return {FF::Count, QStringLiteral("Название шаблона <b>длиннее %1 символов</b>.").arg(kTextWidth)};
    for (const PresetColumn& c : kColumns) {
        // The %1 stays open in the returned text. That is why the width is joined on with + here:
        // an arg call would put the number into that place.
        if (c.width > 0 && textOf(f[c.field], c.holds).size() > c.width)
            return {c.field, QStringLiteral("Текст условия <b>«%1»</b> длиннее ") + QString::number(c.width)
                                 + QStringLiteral(" символов: в шаблоне он не помещается.")};
    }
    return {};
}

QStringList FilterPresetNames(db::Database& db)
{
    // Rows that share a name show up as one entry, and the server does the sorting.
    db::Query q(db, QStringLiteral("select distinct Фильтр from Фильтр order by Фильтр"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.str(QStringLiteral("Фильтр"));
    return names;
}

bool FilterPresetExists(db::Database& db, const QString& name)
{
    return presetId(db, name) != 0;
}

// Refuses a name that is already in use and leaves that preset as it was; overwriting is left to
// SaveFilterPreset.
PresetWrite CreateFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f)
{
    if (FilterPresetProblem(name, f))
        return PresetWrite::TooLong;
    // The lookup, the insert and the filling belong to one transaction, because between the last
    // two the row has nothing but its name. The commit comes only once all columns are written.
    db::Transaction t(db);
    if (presetId(db, name) != 0)
        return PresetWrite::NameTaken;
    // The row starts with its name alone. Its new ID is then taken from this same query, and
    // writePreset fills the rest, so creating and saving share one way of writing the columns.
    db::Query q(db, QStringLiteral("insert into Фильтр (Фильтр) values (:Имя)"));
    q.bind(QStringLiteral("Имя"), name).exec();
    writePreset(db, q.lastInsertId(), f);
    t.commit();
    return PresetWrite::Done;
}

// Writes only to a preset that exists. If its row has been removed in the meantime, the answer is
// Gone and no new row is made.
PresetWrite SaveFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f)
{
    if (FilterPresetProblem(name, f))
        return PresetWrite::TooLong;
    db::Transaction t(db);
    const qlonglong id = presetId(db, name);
    if (id == 0)
        return PresetWrite::Gone;
    writePreset(db, id, f);
    t.commit();
    return PresetWrite::Done;
}

bool LoadFilterPreset(db::Database& db, const QString& name, OrdersFilter& f)
{
    const db::Dialect& d = db.dialect();
    QStringList cols;
    for (const PresetColumn& c : kColumns)
        cols << d.quoteName(QString::fromUtf8(c.name));
    // Uses the same order and limit as presetId, so among rows with one name this reads the one
    // that saving writes to.
    db::Query q(db, QStringLiteral("select ") + cols.join(QStringLiteral(", "))
                        + QStringLiteral(" from Фильтр where Фильтр=:Имя order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).open();
    // Leaves before anything is assigned, so the caller's filter is unchanged when the name is not
    // found.
    if (q.eof())
        return false;
    // Must run in the order of kColumns, for example CLT_DOC_Fact before CLT_DOC_From. The filter
    // is not cleared first: what no column supplies keeps the caller's value.
    for (const PresetColumn& c : kColumns)
        readInto(q, QString::fromUtf8(c.name), f[c.field], c.holds);
    return true;
}

void RemoveFilterPreset(db::Database& db, const QString& name)
{
    // Removes all rows with the name, where loading and saving deal with one. A name that is not
    // there deletes nothing and is not reported.
    db::Query q(db, QStringLiteral("delete from Фильтр where Фильтр=:Имя"));
    q.bind(QStringLiteral("Имя"), name).exec();
}

}  // namespace kv
