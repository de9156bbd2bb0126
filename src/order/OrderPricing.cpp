#include "order/OrderPricing.h"

#include "clients/FixedRates.h"
#include "clients/FormulUtil.h"
#include "order/OrderLookups.h"
#include "order/OrderPricingSupport.h"
#include "order/PaymentPanel.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"

#include <cmath>

namespace kv {

using db::Query;
using namespace pricing;

namespace {

const QString kActive = QStringLiteral("Активно");

int findActive(db::Database& db, const QString& table, const QString& column, const QString& name)
{
    if (name.isEmpty())
        return 0;
    return orderdb::FindByName(db, table, column, name, kActive, false);
}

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

const QString kHourlyColumns = QStringLiteral(
    "ID, Аренда, Пробег, СтавкаИсполнителя, ПробегИсполнителя, Тонна, Куб, ТоннаИсполнителя, КубИсполнителя");

}  // namespace

namespace pricing {

QString floatText(Money m)
{
    QString t = MoneyToStr(m);
    if (t.contains(u',')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u','))
            t.chop(1);
    }
    return t;
}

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
    return t == u"-0" ? QStringLiteral("0") : t;
}

Money percentOf(Money m, double percent)
{
    return Money::fromDouble(std::round(double(m.kopecks()) * percent / 100.0) / 100.0);
}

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

int minutesBetween(const QDateTime& a, const QDateTime& b)
{
    return int(a.secsTo(b) / 60);
}

}  // namespace pricing

// ---- Helpers ------------------------------------------------------------------

PricingSettings LoadPricingSettings(AppContext& ctx)
{
    SettingsStore& st = ctx.settings();
    auto on = [&](const char* key) { return st.LoadConstantValue(QString::fromUtf8(key)) == u"1"; };
    const ReferenceCaches& c = ctx.caches();
    PricingSettings s;
    s.RoundUpHour = on("RoundUpHour");
    s.EnableOrderHideZeros = on("EnableOrderHideZeros");
    s.EnableOrderHideCurrency = on("EnableOrderHideCurrency");
    s.TarificationService = on("TarificationService");
    // Checked while nothing is stored.
    const QString convert = st.LoadConstantValue(QStringLiteral("AutoConvertCurrency"));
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
    return name.contains(kOrderTariffPrefix);
}

QString HoursMinutesText(int minutes)
{
    const int h = minutes / 60;
    const int m = minutes % 60;
    return QString::number(h) + (m < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(m);
}

QString NormTimeText(int minutes)
{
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
    return Money::fromKopecks(m.kopecks() / 100 * 100);
}

std::optional<Money> ParseAmount(const QString& text)
{
    Money m;
    if (!Money::parse(text, &m))
        return std::nullopt;
    return m;
}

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
    const double k = std::round(double(rate.kopecks()) * quantity);
    if (!std::isfinite(k) || std::fabs(k) > 9.0e18)
        return Money::fromDouble(k / 100.0);
    return Money::fromKopecks(std::int64_t(k));
}

Money MulDiv(Money m, std::int64_t num, std::int64_t den)
{
    if (den == 0)
        return Money();
    const __int128 a = __int128(m.kopecks()) * num;
    __int128 b = den;
    __int128 x = a;
    if (b < 0) {
        x = -x;
        b = -b;
    }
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
    SummChange();
}

bool OrderPricing::tariffItemZero() const
{
    return in.TarifName.isEmpty() || in.TarifName == kDefaultTariffItem || in.TarifName == kNoFixedRateItem;
}

// ---- Rates ------------------------------------------------------------------------

void OrderPricing::LoadConditions()
{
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
    rates.Rent = rates.Tarif = rates.WorkerPrice = rates.WorkerMilePrice = Money();
    rates.Tonn = rates.Kub = rates.WorkerTonn = rates.WorkerKub = Money();
    rates.Client_FixPrice = rates.Worker_FixPrice = Money();
    labels.CLT_HTML.clear();
    labels.WRK_HTML.clear();
    if (in.TarifName.isEmpty())
        return;
    const QVariant yes = m_db.dialect().GetBool(true);
    const bool own = IsOrderTariffName(in.TarifName);
    const QString cur = settings.CurCurrency();
    auto amount = [&](Money m) -> QString { return floatText(CutKopecks(m, settings.EnableOrderHideZeros)) + cur; };

    if (in.FixTarif) {
        int rateId = 0;
        {
            Query q(m_db);
            q.add(QStringLiteral("select ID, КлнФиксЦена, ИспФиксЦена, НормВремя from ФиксТарифы"));
            q.add(QStringLiteral("where ФиксТариф=:Имя"));
            if (!own)
                q.add(QStringLiteral("and Активно=:Активно")).bind(QStringLiteral("Активно"), yes);
            q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Имя"), in.TarifName).open();
            if (!q.eof()) {
                rateId = q.integer(QStringLiteral("ID"));
                rates.Client_FixPrice = q.money(QStringLiteral("КлнФиксЦена"));
                rates.Worker_FixPrice = q.money(QStringLiteral("ИспФиксЦена"));
                rates.MinTimeValue = q.integer(QStringLiteral("НормВремя"));
            } else {
                rates.MinTimeValue = 0;
            }
        }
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
        typeId = findActive(m_db, QStringLiteral("ТС"), QStringLiteral("Наименование"), in.AutoType);
        Query q(m_db);
        q.add(QStringLiteral("select %1 from Тарифы where Тариф=:Имя").arg(kHourlyColumns));
        if (!own) {
            q.add(QStringLiteral("and Активно=:Активно")).bind(QStringLiteral("Активно"), yes);
            q.add(QStringLiteral("and ТипТС_ID=:Тип")).bind(QStringLiteral("Тип"), typeId);
        }
        q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Имя"), in.TarifName).open();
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
    if (!in.ServicesShown || in.AutoType.isEmpty() || in.TarifName.isEmpty())
        return;
    for (ServiceLine& s : services)
        s.clientPrice = s.workerPrice = Money();
    const int typeId = findActive(m_db, QStringLiteral("ТС"), QStringLiteral("Наименование"), in.AutoType);
    const int clientId = findActive(m_db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), in.ClientName);
    const int workerId = findActive(m_db, QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), in.WorkerName);
    int tariffId = 0;
    if (!in.FixTarif && !tariffItemZero() && !IsOrderTariffName(in.TarifName))
        tariffId = orderdb::FindID(m_db, QStringLiteral("Тарифы"), QStringLiteral("Тариф=:Имя and ТипТС_ID=:Тип"),
                                   {{QStringLiteral("Имя"), in.TarifName}, {QStringLiteral("Тип"), typeId}}, kActive,
                                   false);
    {
        Query q(m_db);
        q.add(QStringLiteral("select Услуга_ID, ЦенаКлт, ЦенаИсп from Тарификация"));
        if (tariffId != 0)
            q.add(QStringLiteral("where Тариф_ID=:К")).bind(QStringLiteral("К"), tariffId);
        else
            q.add(QStringLiteral("where ТипТС_ID=:К")).bind(QStringLiteral("К"), typeId);
        q.add(QStringLiteral("order by ID"));
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("Услуга_ID"));
            for (ServiceLine& s : services)
                if (s.serviceId == id) {
                    s.clientPrice = q.money(QStringLiteral("ЦенаКлт"));
                    s.workerPrice = q.money(QStringLiteral("ЦенаИсп"));
                }
        }
    }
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
    if (!settings.TarificationService)
        return;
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
    StopCalc = StopProfit = true;
    LoadPrice();
    LoadTarification();
    CalcServiceTotals();
    CalcTotal();
    if (in.KMVisible)
        KMPropertiesChange();
    if (in.TNVisible)
        TNPropertiesChange();
    if (in.KBVisible)
        KBPropertiesChange();
    CalcServiceTotals();
    StopCalc = false;
    CalcSumm();
    StopProfit = false;
    ProfitCalc();
}

void OrderPricing::FixTarifClick()
{
    StopCalc = StopProfit = true;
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
    const bool noRates = in.FixTarif
                             ? rates.Client_FixPrice == z && rates.Worker_FixPrice == z
                             : rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z &&
                                   rates.WorkerPrice == z && rates.WorkerMilePrice == z && rates.WorkerTonn == z &&
                                   rates.WorkerKub == z;
    return noRates && (m_summ != z || m_workerMoney != z);
}

}  // namespace kv
