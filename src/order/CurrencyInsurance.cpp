/*
 * Finds the exchange rate for a payment day, converts amounts with it, and works out and looks up
 * an order's cargo insurance. ConvertCurrency leads the first part: it asks the Валюты row for a
 * rate, and only when that has none for the day does it call the fetcher, check the quote, store
 * the unit rate and multiply. The HTTP fetcher downloads the daily XML list and picks one currency
 * from it. The insurance functions are separate from this and share only the database.
 */
#include "order/CurrencyInsurance.h"

#include "order/OrderLookups.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/UserMessages.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <cmath>

namespace kv {

using db::Query;

namespace {

// The answer as text: windows-1251 unless its declaration names UTF-8; the
// declaration itself is dropped, so that the reader takes the text as it is.
QString decodeAnswer(const QByteArray& xml)
{
    // Only the first 200 bytes are searched, in lower case, so the spelling of the encoding's name
    // does not matter.
    const QByteArray head = xml.left(200).toLower();
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QString text = head.contains("utf-8") ? QString::fromUtf8(xml) : fromWindows1251(xml);
    text.remove(decl);
    return text;
}

// A decimal number with a comma (or a point), blanks allowed.
std::optional<double> readDecimal(QString t)
{
    // "1 234,5678" becomes "1234.5678". The no-break space is removed too, since it may serve as a
    // thousands separator.
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The daily list is three elements deep (the list, a currency, its fields);
// an answer nested much deeper is no list of rates.
constexpr int kMaxAnswerDepth = 32;

// The text of the element the reader has just entered, its children's text
// included, read without recursion; nothing when the answer is broken or
// nests deeper than the limit allows (depth: that of the element entered).
std::optional<QString> elementText(QXmlStreamReader& r, int depth)
{
    QString text;
    // The loop ends when the depth falls below that of the element entered. Entered at 3, a child
    // raises it to 4 and its end brings it back to 3; the element's own end makes it 2, and the
    // reader stands there, ready for the next sibling.
    const int start = depth;
    while (depth >= start && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxAnswerDepth)
                return std::nullopt;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += r.text();
            break;
        default:
            break;
        }
    }
    // A broken answer also ends the loop, and the text gathered up to then must not pass for a
    // whole field.
    if (r.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

double CurrencyQuote::unitRate() const
{
    if (nominal == 0)
        return 0;
    // In whole ten-thousandths: the bank's value has four decimals, and a
    // unit rate on a half of the fourth decimal (820,8235 for 10) must not
    // fall a hair below it in binary and be rounded down.
    const double tenThousandths = std::round(value * 10000.0);
    // For 820,8235 per 10 units: 8208235 / 10 = 820823.5, which rounds up to 820824 and gives
    // 82.0824.
    return std::round(tenThousandths / nominal) / 10000.0;
}

bool SaneUnitRate(double rate)
{
    // Both limits are themselves accepted.
    return std::isfinite(rate) && rate >= kLeastUnitRate && rate <= kGreatestUnitRate;
}

bool SaneQuote(const CurrencyQuote& quote)
{
    // The nominal is checked first because unitRate divides by it. The limits are then applied to
    // the rounded unit rate, the number that is stored and multiplied with.
    if (quote.nominal < 1 || quote.nominal > 1000000 || !std::isfinite(quote.value) || quote.value <= 0)
        return false;
    return SaneUnitRate(quote.unitRate());
}

// Fields are found by position, not by element name: the second is the code, the third the
// nominal, the fifth the value. An entry with fewer than five is passed over. The first entry with
// the code decides: if its numbers are unusable, the result is nothing and the search does not go
// on.
std::optional<CurrencyQuote> ParseDailyRates(const QByteArray& xml, const QString& code)
{
    QXmlStreamReader r(decodeAnswer(xml));
    if (!r.readNextStartElement())
        return std::nullopt;
    // The root's children in order; of each, the texts of its children.
    while (r.readNextStartElement()) {
        QStringList fields;
        while (r.readNextStartElement()) {
            // The root is at depth 1, a currency at 2 and its fields at 3.
            const std::optional<QString> text = elementText(r, 3);
            if (!text)
                return std::nullopt;
            fields << text->trimmed();
        }
        // readNextStartElement returns false both at the end of the currency and on broken XML;
        // only this test tells them apart.
        if (r.hasError())
            return std::nullopt;
        if (fields.size() >= 5 && fields[1] == code) {
            bool ok = false;
            const int nominal = fields[2].toInt(&ok);
            const std::optional<double> value = readDecimal(fields[4]);
            if (!ok || nominal <= 0 || !value || !SaneQuote(CurrencyQuote{nominal, *value}))
                return std::nullopt;
            return CurrencyQuote{nominal, *value};
        }
    }
    return std::nullopt;
}

CurrencyRateSource CurrencyRateSource::FromOptions(const SystemOptions& options)
{
    CurrencyRateSource s;
    const QString base = options.CurrencyRateSource.trimmed();
    // A blank option leaves the default address of the source in place.
    if (!base.isEmpty())
        s.baseUrl = base;
    return s;
}

QString CurrencyRateSource::url(const QDate& date) const
{
    QString base = baseUrl.trimmed();
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    // The path added below starts with a slash of its own, so those at the end of the base are cut
    // off.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/scripts/XML_daily.asp?date_req=") + date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A missing code, an invalid date, a failed request and an unusable list all give the same empty
// result; the caller is not told which it was.
std::optional<CurrencyQuote> LoadCurrate(const CurrencyRateSource& source, const QString& code, const QDate& date)
{
    if (code.isEmpty() || !date.isValid())
        return std::nullopt;
    const net::HttpClient client(source.options);
    const net::HttpResult res = client.get(source.url(date));
    if (!res.ok)
        return std::nullopt;
    return ParseDailyRates(res.body, code);
}

RateFetcher HttpRateFetcher(CurrencyRateSource source)
{
    // The source is moved into the function returned, which can therefore outlive the caller's
    // copy.
    return [source = std::move(source)](const QString& code, const QDate& date) {
        return LoadCurrate(source, code, date);
    };
}

// Has three outcomes: 1.0 for a currency with no code or no row, which needs no conversion; the
// stored rate when it is for payDay; nothing when a rate has to be fetched. The code is handed out
// in each case, since the fetch needs it.
std::optional<double> KnownCurrencyRate(db::Database& db, const QString& currency, const QDate& payDay, QString* code)
{
    QString c;
    double cached = 0;
    QDate cachedDay;
    Query q(db);
    q.add(QStringLiteral("select Код, Курс, Обновлено from Валюты where Валюта=:Валюта"));
    q.bind(QStringLiteral("Валюта"), currency).open();
    if (!q.eof()) {
        c = q.str(QStringLiteral("Код")).trimmed();
        cached = q.number(QStringLiteral("Курс"));
        cachedDay = q.dateTime(QStringLiteral("Обновлено")).date();
    }
    if (code)
        *code = c;
    if (c.isEmpty())
        return 1.0;
    // Two empty dates compare equal, so without the validity test a row never updated would match
    // an empty payment day.
    if (cachedDay.isValid() && cachedDay == payDay)
        return cached;
    return std::nullopt;
}

// Each currency keeps one rate, so a rate for another day replaces it. The date stored is the
// payment day, not today, because KnownCurrencyRate compares with that. A currency without a row
// is not added.
void StoreCurrencyRate(db::Database& db, const QString& currency, const QDate& payDay, double rate)
{
    Query u(db, QStringLiteral("update Валюты set Обновлено=:Обновлено, Курс=:Курс where Валюта=:Валюта"));
    u.bind(QStringLiteral("Обновлено"), QDateTime(payDay, QTime(0, 0)))
        .bind(QStringLiteral("Курс"), rate)
        .bind(QStringLiteral("Валюта"), currency)
        .exec();
}

Money ConvertedAmount(double amount, double rate)
{
    // The rate has four decimals and the amount two: the product is rounded
    // to the kopeck once.
    return Money::fromDouble(amount * rate);
}

std::optional<Money> ConvertCurrency(db::Database& db, const QString& currency, double amount, const QDate& payDay,
                                     const RateFetcher& fetch, UserMessages& messages)
{
    QString code;
    std::optional<double> rate = KnownCurrencyRate(db, currency, payDay, &code);
    if (!rate) {
        // Without a fetcher the result is the same as a failed fetch: the message is shown and
        // nothing is stored.
        const std::optional<CurrencyQuote> quote = fetch ? fetch(code, payDay) : std::nullopt;
        if (!quote) {
            messages.ShowInformation(kRateFailedTitle, kRateFailedText);
            return std::nullopt;
        }
        // The fetcher comes from the caller, so its quote is checked here whatever it did itself.
        // This has to come before storing: a stored rate is used for the same day without another
        // check.
        if (!SaneQuote(*quote)) {
            messages.ShowInformation(kRateFailedTitle, kRateFailedText);
            return std::nullopt;
        }
        rate = quote->unitRate();
        StoreCurrencyRate(db, currency, payDay, *rate);
    }
    return ConvertedAmount(amount, *rate);
}

// ---- Cargo insurance ------------------------------------------------------------

Money InsuranceSum(Money cargoCost, double clientPercent, const QString& defaultPercent)
{
    // A client percent of 0 means the default applies. A default that is not a number counts as 0
    // and makes the premium 0.
    double percent = clientPercent;
    if (percent == 0) {
        QString t = defaultPercent.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        percent = ok && std::isfinite(v) ? v : 0;
    }
    // The first division by 100 applies the percent, the second turns kopecks into roubles. For a
    // cargo of 1000000.00 at 0.15 percent: 100000000 * 0.15 / 100 = 150000 kopecks, or 1500.00.
    return Money::fromDouble(double(cargoCost.kopecks()) * percent / 100.0 / 100.0);
}

// Finds the order with the highest ID that has the same client, vehicle type and cargo text and
// holds a cargo value or a premium above 0. An order with neither is passed over in favour of an
// earlier one.
std::optional<PreviousInsurance> FindPreviousInsurance(db::Database& db, const QString& clientName,
                                                       const QString& autoType, const QString& cargo)
{
    if (clientName.isEmpty() || autoType.isEmpty())
        return std::nullopt;
    const QString active = QStringLiteral("Активно");
    const int clientId = orderdb::FindByName(db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), clientName,
                                             active, false);
    const int typeId =
        orderdb::FindByName(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), autoType, active, false);
    Query q(db);
    q.add(QStringLiteral("select Оплата.CargoCost, Оплата.Insurance, Оплата.Insurer from Заказы, Оплата"));
    q.add(QStringLiteral("where Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID=:Клиент and Заказы.ТипТС_ID=:Тип"));
    q.add(QStringLiteral("and Заказы.Груз=:Груз"));
    q.add(QStringLiteral("and (") + db::Dialect::compareMoney(QStringLiteral("Оплата.CargoCost"), QStringLiteral(">"),
                                                               QStringLiteral("0")) +
          QStringLiteral(" or ") +
          db::Dialect::compareMoney(QStringLiteral("Оплата.Insurance"), QStringLiteral(">"), QStringLiteral("0")) +
          QStringLiteral(")"));
    q.add(QStringLiteral("order by Заказы.ID desc") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Клиент"), clientId).bind(QStringLiteral("Тип"), typeId).bind(QStringLiteral("Груз"), cargo);
    q.open();
    if (q.eof())
        return std::nullopt;
    // Every stored insurer number except 2 sets the flag; LoadInsuranceInfo reads it the same way.
    return PreviousInsurance{q.money(QStringLiteral("CargoCost")), q.money(QStringLiteral("Insurance")),
                             q.integer(QStringLiteral("Insurer")) != 2};
}

QString PrevInsuranceQuestion()
{
    return QStringLiteral("Подставить ли <b>данные о страховании груза</b> из предыдущего заказа<br>"
                          "от данного клиента, с таким же грузом и типом транспорта?<br>"
                          "— <b>Заполнить поля</b> в этом заказе?");
}

// For a duplicate, the application and the premium of the source order are left out, while its
// cargo value and insurer are carried over.
InsuranceInfo LoadInsuranceInfo(db::Database& db, int orderId, bool duplicate)
{
    InsuranceInfo info;
    if (!duplicate) {
        Query q(db);
        q.add(QStringLiteral("select ClaimNumber, CreationDate, StatusName, CargoCost from Полисы"));
        q.add(QStringLiteral("where Order_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        if (!q.isEmpty()) {
            // Rows come in order of ID, so the last one is the newest application.
            q.setRecNo(q.recordCount() - 1);
            QString number = q.str(QStringLiteral("ClaimNumber"));
            if (number.isEmpty())
                number = QStringLiteral("Черновик");
            const QString status = q.str(QStringLiteral("StatusName"));
            const QDateTime created = q.dateTime(QStringLiteral("CreationDate"));
            // Number and status are escaped because they are placed inside HTML.
            info.ClaimInfo = QStringLiteral("<B>Оформлена анкета:</B><br><A href=\"1\">") + number.toHtmlEscaped() +
                             QStringLiteral("</A><br>от ") + created.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) +
                             QStringLiteral("<br><br><A href=\"1\">") + status.toHtmlEscaped() + QStringLiteral("</A>");
            // Kept apart from CargoCost, which the payment row read below fills, and applied last.
            // With 500000 in the application and 300000 in the payment row the result is 500000;
            // with 0 in the application it is 300000.
            info.ClaimCargoCost = q.money(QStringLiteral("CargoCost"));
            info.CargoInsuranceBtnShown = status == u"Аннулирована" || status == u"Требует изменений" ||
                                          status == u"Отклонена";
        }
    }
    Query p(db, QStringLiteral("select CargoCost, Insurance, Insurer from Оплата where Заказ_ID=:ID"));
    p.bind(QStringLiteral("ID"), orderId).open();
    if (!p.eof()) {
        info.CargoCost = p.money(QStringLiteral("CargoCost"));
        if (!duplicate)
            info.Insurance = p.money(QStringLiteral("Insurance"));
        info.Insurer1 = p.integer(QStringLiteral("Insurer")) != 2;
    }
    // The application's cargo value stands unless it is 0.
    if (info.ClaimCargoCost && *info.ClaimCargoCost != Money())
        info.CargoCost = *info.ClaimCargoCost;
    return info;
}

}  // namespace kv
