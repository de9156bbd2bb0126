/*
 * Prices an order for both sides, what the client pays and what the performer gets, by fixed rate
 * or by the hour. LoadConditions and then LoadPrice fill the rates from the tables, typed
 * quantities become amounts, and CalcSumm combines rates, time, expenses and services into the two
 * sums. The setters pass a changed sum on to SummChange, WorkerMoneyChange or ProfitCalc, so
 * StopCalc and StopProfit are raised while several inputs change together. CalcSumm also remembers
 * what it added to each sum, so that a later run can take it off again.
 */
#include "order/OrderPricing.h"

#include "clients/FixedRates.h"
#include "clients/FormulUtil.h"
#include "order/OrderLookups.h"
#include "order/OrderOwnRate.h"
#include "order/PaymentPanel.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"

#include <cmath>

namespace kv {

using db::Query;

namespace {

const QString kActive = QStringLiteral("Активно");

// An amount written as the ordinary float-to-text conversion of a Russian
// locale writes it: a decimal comma, no trailing zeros ("1234,5").
QString floatText(Money m)
{
    QString t = MoneyToStr(m);
    if (t.contains(u',')) {
        // Zeros are stripped only after a comma has been found; a whole amount such as "1200"
        // would otherwise shrink to "12".
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u','))
            t.chop(1);
    }
    return t;
}

// Fixed-point text with a decimal comma and no trailing zeros: 1.5 at two decimals goes "1.50",
// "1.5", "1,5".
QString numberText(double v, int decimals)
{
    QString t = QString::number(v, 'f', decimals);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    t.replace(u'.', u',');
    // A tiny negative value rounds to "-0.00" and is stripped to "-0", which is shown as a plain
    // zero.
    return t == u"-0" ? QStringLiteral("0") : t;
}

int findActive(db::Database& db, const QString& table, const QString& column, const QString& name)
{
    // An empty name gives 0, which callers such as LoadTarification treat as "no such record".
    if (name.isEmpty())
        return 0;
    return orderdb::FindByName(db, table, column, name, kActive, false);
}

// Returns an invalid QDateTime unless both parts parse. Callers test isValid() and put the current
// moment in its place, so a half-filled field never yields a date with a made-up time.
QDateTime parseMoment(const QString& date, const QString& time)
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("dd.MM.yyyy"));
    QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        t = QTime::fromString(time.trimmed(), QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// Whole minutes from a to b (b not before a).
int minutesBetween(const QDateTime& a, const QDateTime& b)
{
    // Integer division drops the odd seconds: 119 seconds is 1 minute.
    return int(a.secsTo(b) / 60);
}

// Copies the client's and the performer's rates from one row. It works for both Тарифы and ТС
// because both queries select kHourlyColumns; a column read here has to be in that list.
void readHourly(const Query& q, OrderRates& r)
{
    r.Rent = q.money(QStringLiteral("Аренда"));
    r.Tarif = q.money(QStringLiteral("Пробег"));
    r.WorkerPrice = q.money(QStringLiteral("СтавкаИсполнителя"));
    r.WorkerMilePrice = q.money(QStringLiteral("ПробегИсполнителя"));
    r.Tonn = q.money(QStringLiteral("Тонна"));
    r.Kub = q.money(QStringLiteral("Куб"));
    r.WorkerTonn = q.money(QStringLiteral("ТоннаИсполнителя"));
    r.WorkerKub = q.money(QStringLiteral("КубИсполнителя"));
}

// Shared by the Тарифы and ТС queries in LoadPrice. ID is included because the ТС branch takes the
// vehicle type's id from the same row.
const QString kHourlyColumns = QStringLiteral(
    "ID, Аренда, Пробег, СтавкаИсполнителя, ПробегИсполнителя, Тонна, Куб, ТоннаИсполнителя, КубИсполнителя");

}  // namespace

// ---- Helpers ------------------------------------------------------------------

PricingSettings LoadPricingSettings(AppContext& ctx)
{
    SettingsStore& st = ctx.settings();
    // A switch is on only when its stored text is exactly "1"; an empty value counts as off.
    auto on = [&](const char* key) { return st.LoadConstantValue(QString::fromUtf8(key)) == u"1"; };
    const ReferenceCaches& c = ctx.caches();
    PricingSettings s;
    s.RoundUpHour = on("RoundUpHour");
    s.EnableOrderHideZeros = on("EnableOrderHideZeros");
    s.EnableOrderHideCurrency = on("EnableOrderHideCurrency");
    s.TarificationService = on("TarificationService");
    // Checked while nothing is stored.
    const QString convert = st.LoadConstantValue(QStringLiteral("AutoConvertCurrency"));
    // The one switch that is on by default: empty text counts as checked, so it can't go through
    // the on() helper.
    s.AutoConvertCurrency = convert.isEmpty() || convert == u"1";
    s.Insure = st.LoadConstantValue(QStringLiteral("Insure"));
    s.CanReadValues = ctx.rights().FIELD_VALUE.View;
    s.UseTKM = c.UseTKM;
    s.Currency = c.Currency;
    s.CurFirstTarif = c.CurFirstTarif;
    s.CurSecondTarif = c.CurSecondTarif;
    s.DayForPay = c.DayForPay;
    s.PayTypes = c.PAY_TYPE;
    return s;
}

QString OrderTariffName(const QString& numberText)
{
    return kOrderTariffPrefix + numberText;
}

bool IsOrderTariffName(const QString& name)
{
    // The prefix is looked for anywhere in the name, not just at its start. LoadPrice and
    // LoadTarification use this test to tell a tariff belonging to one order from the shared ones.
    return name.contains(kOrderTariffPrefix);
}

QString HoursMinutesText(int minutes)
{
    const int h = minutes / 60;
    const int m = minutes % 60;
    // Minutes below ten get a leading zero: 65 gives "1:05".
    return QString::number(h) + (m < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(m);
}

QString NormTimeText(int minutes)
{
    // Exactly one day still prints as "24:00". Above that the text switches to days and hours with
    // one decimal: 1530 minutes is 1 day and 90 minutes, so "1 дн. 1,5 ч."
    if (minutes <= 1440)
        return HoursMinutesText(minutes);
    const int days = minutes / 1440;
    const double hours = std::round(double(minutes % 1440) / 60.0 * 10.0) / 10.0;
    return QString::number(days) + QStringLiteral(" дн. ") + QString::number(hours, 'f', 1).replace(u'.', u',') +
           QStringLiteral(" ч.");
}

Money CutKopecks(Money m, bool hideZeros)
{
    if (!hideZeros)
        return m;
    // Integer division truncates toward zero and does not round: 12.99 becomes 12.00 and -12.99
    // becomes -12.00.
    return Money::fromKopecks(m.kopecks() / 100 * 100);
}

std::optional<Money> ParseAmount(const QString& text)
{
    Money m;
    if (!Money::parse(text, &m))
        return std::nullopt;
    return m;
}

// Accepts a comma or a point and ignores ordinary and non-breaking spaces, so "1 234,5" is 1234.5.
// Empty, unreadable or non-finite text gives 0, which the pricing code reads as "no quantity".
double ParseQuantity(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return 0;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

Money MulMoney(Money rate, double quantity)
{
    // Multiplies in kopecks and divides by 100 to get back to whole units: 12.50 times 2.4 is 1250
    // * 2.4 / 100 = 30.00.
    return Money::fromDouble(double(rate.kopecks()) * quantity / 100.0);
}

// Computes m * num / den in integers, rounding halves away from zero. CalcSumm uses it for hourly
// rates: 100.00 an hour for 90 minutes is 10000 * 90 / 60 = 15000 kopecks, or 150.00. A zero
// divisor gives zero money.
Money MulDiv(Money m, std::int64_t num, std::int64_t den)
{
    if (den == 0)
        return Money();
    // The product is taken in 128 bits, since kopecks times a 64-bit factor can exceed 64 bits
    // before the division brings it down.
    const __int128 a = __int128(m.kopecks()) * num;
    __int128 b = den;
    __int128 x = a;
    // The sign is moved to the numerator so that the rounding below can rely on a positive
    // divisor.
    if (b < 0) {
        x = -x;
        b = -b;
    }
    // Adding half the divisor, with both parts doubled to stay in integers, rounds to nearest: 7 /
    // 2 is (14 + 2) / 4 = 4. A negative numerator is negated first, so -7 / 2 gives -4 and both
    // signs round alike.
    const __int128 q = x >= 0 ? (2 * x + b) / (2 * b) : -((-2 * x + b) / (2 * b));
    return Money::fromKopecks(std::int64_t(q));
}

// ---- The model ------------------------------------------------------------------

OrderPricing::OrderPricing(db::Database& db, PricingSettings s, CalcFormulaTable f, UserMessages& messages)
    : settings(std::move(s)), formulas(std::move(f)), now(QDateTime::currentDateTime()), m_db(db),
      m_messages(messages)
{
}

void OrderPricing::setSumm(Money m)
{
    // An unchanged value stops here, so writing the same sum again sets off no further
    // recalculation. The other setters have the same guard.
    if (m == m_summ)
        return;
    m_summ = m;
    SummChange();
}

void OrderPricing::setWorkerMoney(Money m)
{
    if (m == m_workerMoney)
        return;
    m_workerMoney = m;
    WorkerMoneyChange();
}

void OrderPricing::setDispMoney(Money m)
{
    if (m == m_dispMoney)
        return;
    m_dispMoney = m;
    ProfitCalc();
}

void OrderPricing::setBonusSum(Money m)
{
    if (m == m_bonusSum)
        return;
    m_bonusSum = m;
    ProfitCalc();
}

void OrderPricing::setClientSumm(Money m)
{
    if (m == ClientSumm)
        return;
    ClientSumm = m;
    // Runs the same handler as setSumm, so a change to either sum takes one path.
    SummChange();
}

bool OrderPricing::tariffItemZero() const
{
    // True when no real tariff is picked: an empty name or one of the two fixed list items. In
    // hourly mode LoadPrice then takes the rates from the vehicle type itself.
    return in.TarifName.isEmpty() || in.TarifName == kDefaultTariffItem || in.TarifName == kNoFixedRateItem;
}

// ---- Rates ------------------------------------------------------------------------

void OrderPricing::LoadConditions()
{
    // Has to run before LoadPrice, which overrides these times: with НормВремя in fixed mode, or
    // with those of a price list in hourly mode. Run afterwards, this reset would wipe what
    // LoadPrice had found.
    rates.MinTimeValue = rates.ComingTimeValue = rates.WorkerMinTimeValue = rates.WorkerComingTimeValue = 0;
    if (in.FixTarif) {
        labels.ComingTimeShown = false;
        labels.TimeCondLabel = QStringLiteral("Нормативное");
        labels.MileagePanelShown = false;
    } else {
        labels.ComingTimeShown = true;
        labels.TimeCondLabel = QStringLiteral("Минимальное");
        labels.MileagePanelShown = settings.CanReadValues;
        if (!in.AutoType.isEmpty()) {
            Query q(m_db);
            q.add(QStringLiteral("select Минимал, ВремяПодачи from ТС where Наименование=:Имя and Активно=:Активно"));
            q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Имя"), in.AutoType).bind(QStringLiteral("Активно"), m_db.dialect().GetBool(true));
            q.open();
            if (!q.eof()) {
                // Client and performer start from the same times of the vehicle type. They are
                // kept in separate fields because LoadPrice may replace each pair from a different
                // price list.
                rates.MinTimeValue = rates.WorkerMinTimeValue = q.integer(QStringLiteral("Минимал"));
                rates.ComingTimeValue = rates.WorkerComingTimeValue = q.integer(QStringLiteral("ВремяПодачи"));
            }
        }
    }
    ShowTimeConditions();
    LoadClientFormulas();
}

void OrderPricing::ShowTimeConditions()
{
    labels.MinTime = HoursMinutesText(rates.MinTimeValue);
    labels.ComingTime = HoursMinutesText(rates.ComingTimeValue);
}

void OrderPricing::LoadPrice()
{
    // Everything is cleared before the first return, so an empty tariff name or a row that isn't
    // found leaves zero rates and not those of the previous choice.
    rates.Rent = rates.Tarif = rates.WorkerPrice = rates.WorkerMilePrice = Money();
    rates.Tonn = rates.Kub = rates.WorkerTonn = rates.WorkerKub = Money();
    rates.Client_FixPrice = rates.Worker_FixPrice = Money();
    labels.CLT_HTML.clear();
    labels.WRK_HTML.clear();
    if (in.TarifName.isEmpty())
        return;
    const QVariant yes = m_db.dialect().GetBool(true);
    // A tariff made for this order is found by id, and no client, performer or driver price
    // replaces its rates.
    const bool own = IsOrderTariffName(in.TarifName);
    const QString cur = settings.CurCurrency();
    // The cut affects just the label text; the rates themselves keep their kopecks for the
    // calculation.
    auto amount = [&](Money m) -> QString { return floatText(CutKopecks(m, settings.EnableOrderHideZeros)) + cur; };

    if (in.FixTarif) {
        int rateId = 0;
        {
            Query q(m_db);
            q.add(QStringLiteral("select ID, КлнФиксЦена, ИспФиксЦена, НормВремя from ФиксТарифы"));
            if (own) {
                q.add(QStringLiteral("where ID=:ID"));
                q.bind(QStringLiteral("ID"), OrderOwnRateId(m_db, true, in.TarifName, in.TarifId, true));
            } else {
                q.add(QStringLiteral("where ФиксТариф=:Имя and Активно=:Активно order by ID") + db::Dialect::limit(1));
                q.bind(QStringLiteral("Имя"), in.TarifName).bind(QStringLiteral("Активно"), yes);
            }
            q.open();
            if (!q.eof()) {
                rateId = q.integer(QStringLiteral("ID"));
                rates.Client_FixPrice = q.money(QStringLiteral("КлнФиксЦена"));
                rates.Worker_FixPrice = q.money(QStringLiteral("ИспФиксЦена"));
                // In fixed mode the minimum time holds the norm time of the route, and the label
                // below shows it through NormTimeText.
                rates.MinTimeValue = q.integer(QStringLiteral("НормВремя"));
            } else {
                rates.MinTimeValue = 0;
            }
        }
        // Replaces the route's general price with the one agreed with this client or performer.
        // Without a row the general price stays; a row with a zero rate still replaces it.
        auto ownPrice = [&](const QString& table, const QString& who, int whoId, Money& target) {
            Query q(m_db);
            q.add(QStringLiteral("select Rate from %1 where %2=:Кто and T_ID=:Ставка").arg(table, who));
            q.bind(QStringLiteral("Кто"), whoId).bind(QStringLiteral("Ставка"), rateId).open();
            if (!q.eof())
                target = q.money(QStringLiteral("Rate"));
        };
        if (!own && !in.ClientName.isEmpty())
            ownPrice(QStringLiteral("ФиксКлт"), QStringLiteral("C_ID"),
                     findActive(m_db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), in.ClientName),
                     rates.Client_FixPrice);
        if (!own && !in.WorkerName.isEmpty())
            ownPrice(QStringLiteral("ФиксИсп"), QStringLiteral("W_ID"),
                     findActive(m_db, QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), in.WorkerName),
                     rates.Worker_FixPrice);
        labels.MinTime = NormTimeText(rates.MinTimeValue);
        labels.CLT_HTML = QStringLiteral("<b>1 рейс</b> = ") + amount(rates.Client_FixPrice);
        labels.WRK_HTML = QStringLiteral("<b>1 рейс</b> = ") + amount(rates.Worker_FixPrice);
        return;
    }

    // Hourly mode: the vehicle type's rates or a tariff's.
    int typeId = 0;
    if (!tariffItemZero()) {
        // The id is needed twice: to pick the tariff row of this vehicle type, since one tariff
        // name can have a row per type, and to pick the price-list rows further down.
        typeId = findActive(m_db, QStringLiteral("ТС"), QStringLiteral("Наименование"), in.AutoType);
        Query q(m_db);
        if (own) {
            q.add(QStringLiteral("select %1 from Тарифы where ID=:ID").arg(kHourlyColumns));
            q.bind(QStringLiteral("ID"), OrderOwnRateId(m_db, false, in.TarifName, in.TarifId, true));
        } else {
            q.add(QStringLiteral("select %1 from Тарифы where Тариф=:Имя").arg(kHourlyColumns));
            q.add(QStringLiteral("and Активно=:Активно and ТипТС_ID=:Тип order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Имя"), in.TarifName).bind(QStringLiteral("Активно"), yes).bind(QStringLiteral("Тип"), typeId);
        }
        q.open();
        if (!q.eof())
            readHourly(q, rates);
    } else {
        Query q(m_db);
        q.add(QStringLiteral("select %1 from ТС where Наименование=:Имя and Активно=:Активно").arg(kHourlyColumns));
        q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Имя"), in.AutoType).bind(QStringLiteral("Активно"), yes).open();
        if (!q.eof()) {
            typeId = q.integer(QStringLiteral("ID"));
            readHourly(q, rates);
        }
    }

    // Prices are laid over one another from general to specific: tariff or vehicle type, then the
    // client's or performer's price list, then the driver's own rates. The later source wins, so
    // the order of these blocks matters.
    if (!own) {
        // The client's price list: times only when set, rates even when 0.
        if (!in.ClientName.isEmpty()) {
            const int clientId = findActive(m_db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), in.ClientName);
            Query q(m_db);
            q.add(QStringLiteral("select ВремяПодачи, Минимал, Аренда, Пробег, Тонна, Куб from Прайс"));
            q.add(QStringLiteral("where Клиент_ID=:Кто and ТипТС_ID=:Тип order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Кто"), clientId).bind(QStringLiteral("Тип"), typeId).open();
            if (!q.eof()) {
                if (const int v = q.integer(QStringLiteral("ВремяПодачи")); v != 0)
                    rates.ComingTimeValue = v;
                if (const int v = q.integer(QStringLiteral("Минимал")); v != 0)
                    rates.MinTimeValue = v;
                rates.Rent = q.money(QStringLiteral("Аренда"));
                rates.Tarif = q.money(QStringLiteral("Пробег"));
                rates.Tonn = q.money(QStringLiteral("Тонна"));
                rates.Kub = q.money(QStringLiteral("Куб"));
                // The labels were filled from the vehicle type by LoadConditions and have to
                // follow the times just replaced.
                ShowTimeConditions();
            }
        }
        // The performer's price list: everything, zeros included.
        if (!in.WorkerName.isEmpty()) {
            const int workerId =
                findActive(m_db, QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), in.WorkerName);
            Query q(m_db);
            q.add(QStringLiteral("select ВремяПодачи, Минимал, Аренда, Пробег, Тонна, Куб from ИспПрайс"));
            q.add(QStringLiteral("where Исполнитель_ID=:Кто and ТипТС_ID=:Тип order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Кто"), workerId).bind(QStringLiteral("Тип"), typeId).open();
            if (!q.eof()) {
                // The performer's times are replaced even by 0, unlike the client's above. The
                // client's labels show none of this, so they need no refresh.
                rates.WorkerComingTimeValue = q.integer(QStringLiteral("ВремяПодачи"));
                rates.WorkerMinTimeValue = q.integer(QStringLiteral("Минимал"));
                rates.WorkerPrice = q.money(QStringLiteral("Аренда"));
                rates.WorkerMilePrice = q.money(QStringLiteral("Пробег"));
                rates.WorkerTonn = q.money(QStringLiteral("Тонна"));
                rates.WorkerKub = q.money(QStringLiteral("Куб"));
            }
        }
        // The driver's own rates, when he has any.
        if (!in.DriverCombo.isEmpty()) {
            Query q(m_db);
            q.add(QStringLiteral("select ЧасТариф, КмТариф, ТнТариф, КубТариф from Водители"));
            q.add(QStringLiteral("where Водитель=:Имя and Активно=:Активно order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Имя"), in.DriverCombo).bind(QStringLiteral("Активно"), yes).open();
            if (!q.eof()) {
                const Money h = q.money(QStringLiteral("ЧасТариф"));
                const Money km = q.money(QStringLiteral("КмТариф"));
                const Money t = q.money(QStringLiteral("ТнТариф"));
                const Money k = q.money(QStringLiteral("КубТариф"));
                // One rate that isn't zero is enough to take over all four. A driver with just an
                // hourly rate therefore gets zero for kilometres and both units, even if the
                // performer's price list had values there. The times stay as they were.
                if (h != Money() || km != Money() || t != Money() || k != Money()) {
                    rates.WorkerPrice = h;
                    rates.WorkerMilePrice = km;
                    rates.WorkerTonn = t;
                    rates.WorkerKub = k;
                }
            }
        }
    }

    auto lines = [&](Money hour, Money km, Money unit1, Money unit2) {
        QString s = QStringLiteral("<b>1 час</b> = ") + amount(hour);
        s += QStringLiteral("<br><b>1 км </b> = ") + amount(km);
        s += QStringLiteral("<br><b>1 ") + settings.CurFirstTarif + QStringLiteral(" </b> = ") + amount(unit1);
        // With ton-kilometres in use, the Kub rates are the price of one t·km, just as
        // tonKilometres applies them, so the last row changes its unit name and not its amount.
        if (settings.UseTKM)
            s += QStringLiteral("<br><b>1 т·км </b> = ") + amount(unit2);
        else
            s += QStringLiteral("<br><b>1 ") + settings.CurSecondTarif + QStringLiteral(" </b> = ") + amount(unit2);
        return s;
    };
    labels.CLT_HTML = lines(rates.Rent, rates.Tarif, rates.Tonn, rates.Kub);
    labels.WRK_HTML = lines(rates.WorkerPrice, rates.WorkerMilePrice, rates.WorkerTonn, rates.WorkerKub);
}

void OrderPricing::LoadTarification()
{
    // Leaves the service prices as they are when services are hidden or the type or tariff is
    // missing; the reset below runs only once there is something to look up.
    if (!in.ServicesShown || in.AutoType.isEmpty() || in.TarifName.isEmpty())
        return;
    // Prices are cleared first, so a service absent from the new tariff doesn't keep its price
    // from the old one.
    for (ServiceLine& s : services)
        s.clientPrice = s.workerPrice = Money();
    const int typeId = findActive(m_db, QStringLiteral("ТС"), QStringLiteral("Наименование"), in.AutoType);
    const int clientId = findActive(m_db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), in.ClientName);
    const int workerId = findActive(m_db, QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), in.WorkerName);
    // Stays 0 for fixed rates, for list items that are no real tariff and for the order's own
    // tariff. In those cases the vehicle type's service prices are used.
    int tariffId = 0;
    if (!in.FixTarif && !tariffItemZero() && !IsOrderTariffName(in.TarifName))
        tariffId = orderdb::FindID(m_db, QStringLiteral("Тарифы"), QStringLiteral("Тариф=:Имя and ТипТС_ID=:Тип"),
                                   {{QStringLiteral("Имя"), in.TarifName}, {QStringLiteral("Тип"), typeId}}, kActive,
                                   false);
    // Without a tariff, the vehicle type's prices. An order whose type is no
    // longer active (or that names none) has no type prices: the rows that
    // belong to no type are the tariffs' prices.
    if (tariffId != 0 || typeId != 0) {
        Query q(m_db);
        q.add(QStringLiteral("select Услуга_ID, ЦенаКлт, ЦенаИсп from Тарификация"));
        if (tariffId != 0)
            q.add(QStringLiteral("where Тариф_ID=:К")).bind(QStringLiteral("К"), tariffId);
        else
            q.add(QStringLiteral("where ТипТС_ID=:К")).bind(QStringLiteral("К"), typeId);
        q.add(QStringLiteral("order by ID"));
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("Услуга_ID"));
            // The loop doesn't stop at a match, so a service entered on several lines gets its
            // price on each. If the table holds several rows for a service, the one with the
            // highest ID wins.
            for (ServiceLine& s : services)
                if (s.serviceId == id) {
                    s.clientPrice = q.money(QStringLiteral("ЦенаКлт"));
                    s.workerPrice = q.money(QStringLiteral("ЦенаИсп"));
                }
        }
    }
    // Overlays the prices agreed with one client or performer on the general ones. The column
    // depends on the line: Ставка for a fixed price, ЦенаЧас for an hourly one. Services without a
    // row keep the general price.
    auto own = [&](const QString& column, int whoId, bool client) {
        Query q(m_db);
        q.add(QStringLiteral("select Услуга_ID, ЦенаЧас, Ставка from УслугиПрайс where %1=:Кто order by ID").arg(column));
        q.bind(QStringLiteral("Кто"), whoId);
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("Услуга_ID"));
            for (ServiceLine& s : services)
                if (s.serviceId == id)
                    (client ? s.clientPrice : s.workerPrice) =
                        q.money(s.fixPrice ? QStringLiteral("Ставка") : QStringLiteral("ЦенаЧас"));
        }
    };
    if (clientId != 0)
        own(QStringLiteral("Клт_ID"), clientId, true);
    if (workerId != 0)
        own(QStringLiteral("Исп_ID"), workerId, false);
}

void OrderPricing::LoadStaffTarifs()
{
    // Sets only the unit price of each staff line. Quantity and cost follow when CalcStaff runs,
    // so the cost is out of date until then.
    if (!settings.TarificationService)
        return;
    // Looked up once, outside the loop, because the route is the same for the whole order; 0 means
    // there is no route price to search for.
    int rateId = 0;
    if (in.FixTarif && !tariffItemZero())
        rateId = findActive(m_db, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"), in.TarifName);
    for (StaffLine& line : staff) {
        const bool s = line.fixPrice;
        const QString column = s ? QStringLiteral("Ставка") : QStringLiteral("ЦенаЧас");
        Money price;
        {
            Query q(m_db, QStringLiteral("select ЦенаЧас, Ставка from Персонал where ID=:ID"));
            q.bind(QStringLiteral("ID"), line.staffId).open();
            if (!q.eof())
                price = q.money(column);
        }
        // The price narrows step by step: the person's general rate, then the rate for this route,
        // which applies to fixed-price lines only, then the rate for the service. A later row wins
        // even when it holds zero.
        if (s && rateId != 0) {
            Query q(m_db, QStringLiteral("select Rate from ФиксПерс where P_ID=:Кто and T_ID=:Ставка"));
            q.bind(QStringLiteral("Кто"), line.staffId).bind(QStringLiteral("Ставка"), rateId).open();
            if (!q.eof())
                price = q.money(QStringLiteral("Rate"));
        }
        const int serviceId = findActive(m_db, QStringLiteral("Услуги"), QStringLiteral("Услуга"), line.service);
        if (serviceId != 0) {
            Query q(m_db);
            q.add(QStringLiteral("select ЦенаЧас, Ставка from УслугиПрайс where Услуга_ID=:Услуга and Пер_ID=:Кто"));
            q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Услуга"), serviceId).bind(QStringLiteral("Кто"), line.staffId).open();
            if (!q.eof())
                price = q.money(column);
        }
        line.price = price;
    }
}

void OrderPricing::TarifNameChange()
{
    if (in.FixTarif && !tariffItemZero()) {
        // A route name holds both places, split at the first dash, and they fill the loading and
        // unloading points. A part that ends in a full stop is not copied, and the field keeps its
        // previous value. The second part is limited to kRoutePlaceLength characters.
        const int dash = in.TarifName.indexOf(kRouteDash);
        if (dash >= 0) {
            const QString from = in.TarifName.left(dash);
            const QString to = in.TarifName.mid(dash + 1).left(kRoutePlaceLength);
            if (!from.endsWith(u'.'))
                in.Load = from;
            if (!to.endsWith(u'.'))
                in.Unload = to;
        }
    }
    // With StopCalc raised, the CalcSumm calls made inside PriceTypedUnits return at once. The
    // sums are worked out a single time below, when rates, services and unit amounts all belong to
    // the new tariff.
    StopCalc = StopProfit = true;
    LoadPrice();
    LoadTarification();
    CalcServiceTotals();
    // Called directly because CalcSumm returns before its own CalcTotal when CurrencyChosen is
    // set; the times are then still brought up to date.
    CalcTotal();
    // Needs the new rates, so it has to follow LoadPrice; the mileage and unit amounts are
    // products of rate and quantity and would otherwise stay at the old tariff.
    PriceTypedUnits();
    CalcServiceTotals();
    StopCalc = false;
    CalcSumm();
    StopProfit = false;
    ProfitCalc();
}

void OrderPricing::FixTarifClick()
{
    StopCalc = StopProfit = true;
    // The mode decides where the times come from, so the conditions are loaded again here, and
    // before LoadPrice, which may override them.
    LoadConditions();
    LoadPrice();
    LoadTarification();
    CalcServiceTotals();
    CalcTotal();
    StopCalc = false;
    CalcSumm();
    StopProfit = false;
    ProfitCalc();
}

bool OrderPricing::NeedsOrderFixTarif() const
{
    const Money z;
    // Looks for an order that has a sum on either side but no rate or amount behind it. The
    // client's unit prices are judged by their computed amounts, the performer's by the rates.
    const bool noRates = in.FixTarif
                             ? rates.Client_FixPrice == z && rates.Worker_FixPrice == z
                             : rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z &&
                                   rates.WorkerPrice == z && rates.WorkerMilePrice == z && rates.WorkerTonn == z &&
                                   rates.WorkerKub == z;
    return noRates && (m_summ != z || m_workerMoney != z);
}

// ---- Time and sums ------------------------------------------------------------------

void OrderPricing::CalcTotal()
{
    // Each end that can't be read falls back to the current moment on its own, so an order without
    // an end time is counted up to now.
    QDateTime start = now, end = now;
    if (const QDateTime s = parseMoment(in.StartDate, in.StartTime); s.isValid())
        start = s;
    if (const QDateTime e = parseMoment(in.EndDate, in.EndTime); e.isValid())
        end = e;
    // A start after the end collapses to zero length, and the minimum time then decides the total.
    if (start > end)
        start = end = now;
    int m = minutesBetween(start, end);
    // A duration one minute short of a multiple of ten is completed: 59 becomes 60 and 29 becomes
    // 30, while 58 stays. Without it, 59 minutes would be billed as just under the hour.
    if ((m + 1) % 10 == 0)
        m += 1;
    // Whole hours are left alone: 60 stays 60, 61 becomes 120.
    auto roundUp = [&](int p) { return settings.RoundUpHour && p % 60 != 0 ? p / 60 * 60 + 60 : p; };

    // The minimum applies to the working time, and the coming time is added on top before
    // rounding. With 60 minutes worked, a minimum of 120 and 30 for coming, the result is 150, or
    // 180 with rounding on.
    int p = roundUp(std::max(m, rates.MinTimeValue) + rates.ComingTimeValue);
    TotalTimeValue = p;
    AddTimeValue = in.AddTimeMinutes;
    // The freight hour goes into the displayed TotalTime but not into TotalTimeValue; CalcSumm and
    // ShowCalcDetails add it themselves, so including it in the field would bill it twice.
    if (in.Freight)
        p += 60;
    // Extra minutes are added after the rounding and are therefore billed exactly as entered.
    TotalTimeValue += AddTimeValue;
    p += AddTimeValue;
    TotalTime = HoursMinutesText(p);

    const int q = roundUp(std::max(m, rates.WorkerMinTimeValue) + rates.WorkerComingTimeValue);
    WorkerTotalTimeValue = q + AddTimeValue;
}

bool OrderPricing::nothingToPrice() const
{
    const Money z;
    if (in.FixTarif)
        return rates.Client_FixPrice == z && rates.Worker_FixPrice == z;
    // In hourly mode a formula alone is enough to price the order, even when no rate is set.
    return rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z && rates.WorkerPrice == z &&
           rates.WorkerMilePrice == z && rates.WorkerTonn == z && rates.WorkerKub == z && !UseFormula;
}

void OrderPricing::CalcSumm()
{
    if (StopCalc || in.CurrencyChosen)
        return;
    // The times are computed before the check below, so they stay current even when there is
    // nothing to price and the sums are left as typed.
    CalcTotal();
    if (nothingToPrice())
        return;
    const bool hide = settings.EnableOrderHideZeros;
    const Money z;
    // A side that is fixed or disabled is skipped throughout: its sum, its remembered addition
    // and, for the client, the correction stay untouched.
    const bool client = !FixClientMoney && SummEnabled;
    const bool worker = !FixWorkerMoney && WorkerMoneyEnabled;

    // Each side's sum before what is added to it: from the rates when the
    // side has any, else the sum as it stands (typed by the user, or left by
    // the last recalculation) less what that recalculation added. A sum
    // typed since the last recalculation is the user's: it holds what that
    // recalculation had added, and the client's correction applies to it
    // once more; one left as the last recalculation wrote it only follows
    // the change of what is added.
    std::optional<Money> clientBase, workerBase;
    bool clientTyped = false, clientRetyped = false;
    if (client) {
        if (in.FixTarif) {
            clientBase = CutKopecks(rates.Client_FixPrice, hide);
        } else if (!(rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z)) {
            const int t = TotalTimeValue + (in.Freight ? 60 : 0);
            // Minutes go through MulDiv: 600.00 an hour for 150 minutes is 1500.00. With 200.50
            // for mileage the base is 1700.50, or 1700.00 when kopecks are hidden.
            clientBase = CutKopecks(Mileage + MulDiv(rates.Rent, t, 60) + TonnSumm + KubSumm, hide);
        } else {
            clientTyped = true;
            clientRetyped = m_summ != m_clientSettled;
            // Example: the sum reads 1150 and the last run added 150, so the base is 1000. If
            // expenses have since grown to 200, the new sum is 1200 and not 1350.
            clientBase = m_summ - m_clientAdded;
        }
        setSumm(*clientBase);
    }
    if (worker) {
        if (in.FixTarif) {
            workerBase = CutKopecks(rates.Worker_FixPrice, hide);
        } else if (UseFormula) {
            // The order of these branches is the priority: fixed rate, formula, percentage, then
            // rates. CalcWorker and CalcDriverPercent leave their result in m_workerMoney, and it
            // is read from there. If CalcWorker returns false, the fallback below supplies the
            // base.
            if (CalcWorker())
                workerBase = m_workerMoney;
        } else if (WorkerPercent != 0) {
            CalcDriverPercent();
            workerBase = m_workerMoney;
        } else if (!(rates.WorkerPrice == z && rates.WorkerMilePrice == z && rates.WorkerTonn == z &&
                     rates.WorkerKub == z)) {
            const int t = WorkerTotalTimeValue + (in.Freight ? 60 : 0);
            workerBase = CutKopecks(WRK_Mileage + MulDiv(rates.WorkerPrice, t, 60) + WRK_TonnSumm + WRK_KubSumm, hide);
        }
        if (!workerBase)
            workerBase = m_workerMoney - m_workerAdded;
        setWorkerMoney(*workerBase);
    }

    // Expenses are added to a sum that is not 0; services to any.
    CalcExpenseSums();
    if (client) {
        Money added;
        if (*clientBase != z)
            added += CurExpenSum;
        if (in.ServicesShown)
            added += m_serviceClientTotal;
        setSumm(CutKopecks(*clientBase + added, hide));
        // Taken as the real difference, cut included, so that the base can be recovered exactly. A
        // base of 1000.60 plus 50.00 is cut to 1050.00, which records 49.40, and 1050.00 less
        // 49.40 is 1000.60 again.
        m_clientAdded = m_summ - *clientBase;
    }
    if (worker) {
        Money added;
        if (*workerBase != z)
            added += CurExpenWorkerSum;
        if (in.ServicesShown)
            added += m_serviceWorkerTotal;
        setWorkerMoney(CutKopecks(*workerBase + added, hide));
        m_workerAdded = m_workerMoney - *workerBase;
    }
    CalcDisp();
    // An untouched typed sum already contains the correction, because m_clientAdded doesn't cover
    // it. Applying it on each run would pile it up.
    if (client && (!clientTyped || clientRetyped))
        CorrectTotalSumm();
    // Recorded after the correction. The next run compares m_summ with this value to tell whether
    // the user has typed a new sum in the meantime.
    if (client)
        m_clientSettled = m_summ;
    if (NalToWorker)
        CalcWorkerMust();
}

void OrderPricing::RestoreSums(Money summ, Money workerMoney, Money dispMoney, Money bonusSum, Money profit)
{
    // Written straight to the fields and not through the setters, whose change handlers could
    // recalculate the stored values while the order is still being loaded.
    m_summ = summ;
    m_workerMoney = workerMoney;
    m_dispMoney = dispMoney;
    m_bonusSum = bonusSum;
    m_profit = profit;
    // What a recalculation would have added to the sums as they were stored:
    // a typed sum is not given its expenses and services a second time.
    CalcExpenseSums();
    CalcServiceTotals();
    const Money z;
    // CalcServiceTotals leaves the old totals in place when services are hidden, so they must not
    // be read without this check.
    const Money clientServices = in.ServicesShown ? m_serviceClientTotal : z;
    const Money workerServices = in.ServicesShown ? m_serviceWorkerTotal : z;
    // Example: a stored 1200 with 100 of expenses and 100 of services gives 200 added, and the
    // next CalcSumm starts from a base of 1000.
    m_clientAdded = summ - clientServices - CurExpenSum != z ? CurExpenSum + clientServices : clientServices;
    m_workerAdded =
        workerMoney - workerServices - CurExpenWorkerSum != z ? CurExpenWorkerSum + workerServices : workerServices;
    // Marks the stored sum as settled, so the first recalculation doesn't take it for one the user
    // has just typed.
    m_clientSettled = summ;
}

// Prices distance times weight as one quantity and returns true when it has done so; the caller
// then stops. False, with the feature off or either value zero, leaves the caller to price its own
// field.
bool OrderPricing::tonKilometres()
{
    if (!settings.UseTKM)
        return false;
    if (in.KM.isEmpty())
        in.KM = QStringLiteral("0");
    if (in.TN.isEmpty())
        in.TN = QStringLiteral("0");
    const double km = ParseQuantity(in.KM);
    const double t = ParseQuantity(in.TN);
    if (km == 0 || t == 0)
        return false;
    // The separate distance and weight amounts are cleared so the same haul isn't charged twice.
    // The product goes into the Kub amounts: 10 km with 2 t at a rate of 5.00 is 100.00.
    Mileage = WRK_Mileage = TonnSumm = WRK_TonnSumm = Money();
    KubSumm = MulMoney(rates.Kub, km * t);
    WRK_KubSumm = MulMoney(rates.WorkerKub, km * t);
    AmountsChanged();
    return true;
}

void OrderPricing::PriceTypedUnits()
{
    // Each handler starts from its own typed text, so repricing after a rate change needs no new
    // input; hidden fields start none.
    if (in.KMVisible)
        KMPropertiesChange();
    if (in.TNVisible)
        TNPropertiesChange();
    if (in.KBVisible)
        KBPropertiesChange();
}

void OrderPricing::KMPropertiesChange()
{
    if (in.KM.isEmpty())
        in.KM = QStringLiteral("0");
    if (tonKilometres())
        return;
    const double km = ParseQuantity(in.KM);
    Mileage = MulMoney(rates.Tarif, km);
    WRK_Mileage = MulMoney(rates.WorkerMilePrice, km);
    AmountsChanged();
}

void OrderPricing::TNPropertiesChange()
{
    if (in.TN.isEmpty())
        in.TN = QStringLiteral("0");
    if (tonKilometres())
        return;
    const double t = ParseQuantity(in.TN);
    TonnSumm = MulMoney(rates.Tonn, t);
    WRK_TonnSumm = MulMoney(rates.WorkerTonn, t);
    AmountsChanged();
}

void OrderPricing::KBPropertiesChange()
{
    if (in.KB.isEmpty())
        in.KB = QStringLiteral("0");
    const double m3 = ParseQuantity(in.KB);
    KubSumm = MulMoney(rates.Kub, m3);
    WRK_KubSumm = MulMoney(rates.WorkerKub, m3);
    AmountsChanged();
}

void OrderPricing::AmountsChanged()
{
    // The previous flag is saved and put back, not simply lowered: this also runs inside
    // TarifNameChange, which needs StopProfit to stay raised until its own end.
    const bool was = StopProfit;
    StopProfit = true;
    CalcSumm();
    StopProfit = was;
    ProfitCalc();
}

void OrderPricing::CalcExpenseSums()
{
    // Rebuilt from zero each time, so CalcSumm, RestoreSums and ShowCalcDetails can all call it
    // without amounts building up.
    CurExpenSum = CurExpenWorkerSum = CurExpenProfit = CurExpenWithNDS = CurExpenWithoutNDS = Money();
    const Money z;
    for (const ExpenseLine& e : expenses) {
        // With an insurance amount set on the order, a row whose name contains "страхов" is left
        // out of the sums, because Insurance is added after the loop. It still counts in the split
        // by tax, which ignores the mode too.
        const bool insuranceRow = Insurance != z && e.name.toLower().contains(QStringLiteral("страхов"));
        if (!insuranceRow) {
            // The mode says who carries the expense. With 500 for the client and 300 for the
            // worker, mode 0 adds 500 to the client's sum and 300 to the profit tally if OurWorker
            // is set, else to the worker's sum. Mode 1 adds to both sums, mode 2 subtracts from
            // both, and mode 3 puts 800 in the profit tally alone.
            switch (e.mode) {
            case 0:
                CurExpenSum += e.client;
                (OurWorker ? CurExpenProfit : CurExpenWorkerSum) += e.worker;
                break;
            case 1:
                CurExpenSum += e.client;
                CurExpenWorkerSum += e.worker;
                break;
            case 2:
                CurExpenSum -= e.client;
                CurExpenWorkerSum -= e.worker;
                break;
            case 3:
                CurExpenProfit += e.client + e.worker;
                break;
            default:
                break;
            }
        }
        (e.taxless ? CurExpenWithoutNDS : CurExpenWithNDS) += e.client + e.worker;
    }
    if (Insurance != z) {
        // The insurance enters the profit tally either way; only without Insurer1 is it charged to
        // the client as well.
        if (Insurer1) {
            CurExpenProfit += Insurance;
        } else {
            CurExpenSum += Insurance;
            CurExpenProfit += Insurance;
        }
    }
}

// Plain column totals, regardless of mode or insurance, so they can differ from the figures of
// CalcExpenseSums. No state is changed.
QPair<Money, Money> OrderPricing::CalcExpensesTotal() const
{
    Money c, w;
    for (const ExpenseLine& e : expenses) {
        c += e.client;
        w += e.worker;
    }
    return {CutKopecks(c, settings.EnableOrderHideZeros), CutKopecks(w, settings.EnableOrderHideZeros)};
}

void OrderPricing::CalcServiceTotals()
{
    if (!in.ServicesShown)
        return;
    Money c, w;
    for (ServiceLine& s : services) {
        s.clientCost = MulMoney(s.clientPrice, s.count);
        s.workerCost = MulMoney(s.workerPrice, s.count);
        c += s.clientCost;
        w += s.workerCost;
    }
    // The cut is applied to the total and not to the lines: two lines of 10.60 make 21.20 and then
    // 21.00, where cutting each first would give 20.00.
    m_serviceClientTotal = CutKopecks(c, settings.EnableOrderHideZeros);
    m_serviceWorkerTotal = CutKopecks(w, settings.EnableOrderHideZeros);
}

void OrderPricing::CalcStaff()
{
    for (StaffLine& line : staff) {
        if (line.fixPrice) {
            line.quantity = 1;
        } else if (!line.begin.trimmed().isEmpty() && !line.end.trimmed().isEmpty()) {
            auto cell = [&](const QString& text) {
                // The cell text holds a ten-character date, two separator characters and a
                // five-character time, hence the offsets.
                const QDateTime t = parseMoment(text.left(10), text.mid(12, 5));
                return t.isValid() ? t : now;
            };
            QDateTime b = cell(line.begin), e = cell(line.end);
            // Reversed times give zero hours, and so a zero cost, not a negative one.
            if (b > e)
                b = e = now;
            // Hours to one decimal, halves to even: minutes / 6 tenths.
            const qint64 minutes = b.secsTo(e) / 60;
            qint64 tenths = minutes / 6;
            const qint64 rest = minutes % 6;
            // Worked values: 76 minutes is 12 tenths with 4 left, so 1.3 hours. At exactly half,
            // 75 minutes leaves 3 over an even 12 and stays at 1.2, while 81 minutes leaves 3 over
            // an odd 13 and goes up to 1.4.
            if (rest > 3 || (rest == 3 && tenths % 2 != 0))
                ++tenths;
            line.quantity = double(tenths) / 10.0;
        }
        line.cost = MulMoney(line.price, line.quantity);
    }
    // The hours of the staff are summed into the service of the same name, where a fixed-price
    // line counts as 1. A service without staff hours keeps the count it had.
    for (ServiceLine& s : services) {
        double sum = 0;
        for (const StaffLine& line : staff)
            if (line.service == s.name && line.quantity != 0)
                sum += line.quantity;
        if (sum != 0)
            s.count = std::round(sum * 10.0) / 10.0;
    }
    const bool was = StopProfit;
    StopProfit = true;
    CalcServiceTotals();
    CalcSumm();
    StopProfit = was;
    ProfitCalc();
}

void OrderPricing::ShowCalcDetails()
{
    CheckText.clear();
    // Here n limits the breakdown to two rows, while a gathers the amounts, including those that
    // got no row, so the bold total covers them too. The text is built from the rates, not from
    // m_summ.
    int n = 0;
    Money a;
    const QString cur = settings.CurCurrency();
    const Money z;
    if (in.FixTarif) {
        if (rates.Client_FixPrice != z) {
            CheckText = QStringLiteral("1 рейс  х  ") + floatText(rates.Client_FixPrice) + cur + QStringLiteral("  =  ") +
                        floatText(rates.Client_FixPrice) + cur;
            a = rates.Client_FixPrice;
            n = 1;
        }
    } else {
        const int t = TotalTimeValue + (in.Freight ? 60 : 0);
        const double km = ParseQuantity(in.KM), tn = ParseQuantity(in.TN), kb = ParseQuantity(in.KB);
        if (rates.Rent != z && t != 0) {
            // The cost comes from exact minutes and not from the printed hours: 100 minutes at
            // 600.00 is 1000.00, though the row shows 1,67 hours.
            const Money cost = MulDiv(rates.Rent, t, 60);
            CheckText = numberText(t / 60.0, 2) + QStringLiteral(" ч  х  ") + floatText(rates.Rent) + cur +
                        QStringLiteral("  =  ") + floatText(cost) + cur;
            a = cost;
            n = 1;
        }
        if (rates.Tarif != z && km != 0) {
            const Money cost = MulMoney(rates.Tarif, km);
            if (n > 0)
                CheckText += QStringLiteral("<br>");
            CheckText += numberText(km, 10) + QStringLiteral(" км  х  ") + floatText(rates.Tarif) + cur +
                         QStringLiteral("  =  ") + floatText(cost) + cur;
            a += cost;
            n = n > 0 ? 2 : 1;
        }
        auto unit = [&](Money rate, double qty, const QString& name) {
            if (rate == z || qty == 0)
                return;
            const Money cost = MulMoney(rate, qty);
            a += cost;
            // Once two rows are used, a further unit adds to the total but not to the text.
            if (n < 2) {
                if (n == 1)
                    CheckText += QStringLiteral("<br>");
                CheckText += numberText(qty, 10) + u' ' + name + QStringLiteral("  х  ") + floatText(rate) + cur +
                             QStringLiteral("  =  ") + floatText(cost) + cur;
                ++n;
            }
        };
        unit(rates.Tonn, tn, settings.CurFirstTarif);
        unit(rates.Kub, kb, settings.CurSecondTarif);
    }
    const Money s = in.ServicesShown ? m_serviceClientTotal : Money();
    // Services get a row only when there is exactly one so far. If there are expenses too, that
    // row is then replaced by a joint one for both.
    if (s != z && n == 1) {
        CheckText += QStringLiteral("<br>Услуги  =  ") + floatText(s) + cur;
        n = 2;
    }
    a += s;
    // Refreshes CurExpenSum, since the expense lines may have changed since the last CalcSumm.
    CalcExpenseSums();
    if (CurExpenSum != z && n == 1) {
        CheckText += QStringLiteral("<br>Расходы  =  ") + floatText(CurExpenSum) + cur;
        ++n;
    }
    a += CurExpenSum;
    if (s != z && CurExpenSum != z && n == 2) {
        const int br = CheckText.lastIndexOf(QStringLiteral("<br>"));
        CheckText = CheckText.left(br) + QStringLiteral("<br>Услуги, расходы  =  ") + floatText(s + CurExpenSum) + cur;
    }
    if (a != z) {
        if (n == 1)
            CheckText += QStringLiteral("<br>");
        CheckText += QStringLiteral("<br><B>ИТОГО  =  ") + floatText(a) + cur + QStringLiteral("</B>");
    }
}

}  // namespace kv
