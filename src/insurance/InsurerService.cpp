/*
 * Builds the insurer's addresses, sends the requests and passes the answers to the parsers of
 * InsurerWire. Reads go through get(), which uses ExtractData's own request and its list of answer
 * lines; the POST, the PUT and the PDF download go through send(), which reports failures itself.
 * LoadPin comes first, because the access code is part of each address built here. A failed
 * request comes back as nullopt, an empty list, an empty string or an empty StatusAnswer,
 * depending on the call.
 */
#include "insurance/InsurerService.h"

#include "platform/net/HttpClient.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/ProgramSettings.h"
#include "shell/UserMessages.h"

#include <QUrl>

namespace kv::insurance {

namespace {

const QString kRequestError = QStringLiteral("Ошибка запроса");
const QString kFillError = QStringLiteral("Ошибка заполнения");

// Keeps characters with a meaning in an address from splitting a value: "a/b" becomes "a%2Fb".
QString enc(const QString& s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

}  // namespace

QString InsurerApiAddress(const AppContext& ctx)
{
    QString a = ctx.env().Settings.insurerApi.trimmed();
    if (a.isEmpty())
        a = kDefaultInsurerApi;
    if (!a.contains(QStringLiteral("://")))
        a.prepend(QStringLiteral("https://"));
    while (a.endsWith(u'/'))
        a.chop(1);
    return a;
}

bool InsurerService::LoadPin(const QString& firmName)
{
    ExtractData& x = m_ctx.extractData();
    x.GetSovComPin(firmName);
    Pin = x.Pin;
    AutoAccept = x.AutoAccept;
    return !Pin.isEmpty();
}

// Masks the access code both as it is and percent-encoded, since the addresses carry the encoded
// form and an error text may quote one.
QString InsurerService::secretFree(QString text) const
{
    if (Pin.size() >= 4) {
        text.replace(Pin, QStringLiteral("***"));
        text.replace(enc(Pin), QStringLiteral("***"));
    }
    return text;
}

// Requests about a claim carry the access code inside the path, unlike the contract requests,
// which pass it as a parameter.
QString InsurerService::pinPath() const
{
    return InsurerApiAddress(m_ctx) + QStringLiteral("/cargo-claim/") + enc(Pin);
}

// Gives a path without the host, which get() adds: "products" with contract 7 ends in
// "products?pin=...&contractId=7".
QString InsurerService::contractQuery(const char* path, const QString& contractId) const
{
    return QStringLiteral("/cargo-claim/") + QString::fromLatin1(path) + QStringLiteral("?pin=") + enc(Pin) +
           QStringLiteral("&contractId=") + enc(contractId);
}

std::optional<QByteArray> InsurerService::get(const QString& path)
{
    ExtractData& x = m_ctx.extractData();
    // The ExtractData object belongs to the context and may hold another firm's code, so this
    // service's own is set before each request.
    x.Pin = Pin;
    if (!x.GetSovComData(path.startsWith(u"http") ? path : InsurerApiAddress(m_ctx) + path))
        return std::nullopt;
    // The answer arrives split into lines. They are joined with line feeds, which JSON ignores
    // between values and FirstLineTrue needs to find the first line.
    QByteArray joined;
    for (const QString& line : std::as_const(x.InsurerAnswerList))
        joined += line.toUtf8() + '\n';
    return joined;
}

// Returns the body on success. A status outside 200-299 is shown under httpErrorTitle with the
// status line and at most 4096 bytes of the body; any other failure is shown with the client's
// error text under a title picked by method.
std::optional<QByteArray> InsurerService::send(const QByteArray& method, const QString& url, const QByteArray& body,
                                               const QString& httpErrorTitle, qint64 maxBytes)
{
    ExtractData& x = m_ctx.extractData();
    if (x.RefusedInsurerAddress(url))
        return std::nullopt;
    net::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray(method == "GET" ? "application/pdf, */*" : "application/json")));
    if (method != "GET")
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    const net::HttpResult r = net::Waiting<net::HttpResult>([&] {
        // A limit of its own gets a separate client with copied options, so the shared client
        // keeps its settings for the other requests.
        if (maxBytes > 0) {
            net::HttpOptions o = x.httpOptions;
            o.maxBytes = maxBytes;
            return net::HttpClient(o).send(request);
        }
        return x.IdHTTP1().send(request);
    });
    if (r.ok)
        return r.body;
    if (r.status > 0 && (r.status < 200 || r.status > 299)) {
        // The code is masked before the HTML escaping, which could alter its characters and hide
        // it from the search.
        m_ctx.messages().ShowInformation(
            httpErrorTitle, secretFree(r.statusLine + u'/' + QString::fromUtf8(r.body.left(4096))).toHtmlEscaped());
    } else {
        m_ctx.messages().ShowInformation(method == "POST" ? kFillError : kRequestError,
                                         secretFree(r.error).toHtmlEscaped());
    }
    return std::nullopt;
}

QList<Contract> InsurerService::Contracts()
{
    const auto a = get(QStringLiteral("/cargo-claim/contracts?pin=") + enc(Pin));
    return a ? ParseContracts(*a) : QList<Contract>();
}

// Keeps a failed request (nullopt) apart from an answered "no" (false).
std::optional<bool> InsurerService::yesNo(const char* path, const QString& contractId)
{
    const auto a = get(contractQuery(path, contractId));
    if (!a)
        return std::nullopt;
    return FirstLineTrue(*a);
}

std::optional<bool> InsurerService::OneHundredTen(const QString& contractId)
{
    return yesNo("is-one-hundred-ten-percents-contract", contractId);
}

std::optional<bool> InsurerService::Blocked(const QString& contractId)
{
    return yesNo("is-blocked", contractId);
}

std::optional<bool> InsurerService::MultiCurrency(const QString& contractId)
{
    return yesNo("is-multi-currency", contractId);
}

// An empty text stands for a failed request too, and AutoConfirms takes it as no automatic
// confirmation.
QString InsurerService::AcceptType(const QString& contractId)
{
    const auto a = get(contractQuery("auto-accept", contractId));
    return a ? ParseAcceptType(*a) : QString();
}

QList<NamedId> InsurerService::Products(const QString& contractId)
{
    const auto a = get(contractQuery("products", contractId));
    return a ? ParseProducts(*a) : QList<NamedId>();
}

QList<NamedId> InsurerService::Currencies(const QString& contractId)
{
    const auto a = get(contractQuery("currencyTypeList", contractId));
    return a ? ParseCurrencies(*a) : QList<NamedId>();
}

QList<NamedId> InsurerService::Risks(const QString& contractId)
{
    const auto a = get(contractQuery("getRiskByContract", contractId));
    return a ? ParseRisks(*a) : QList<NamedId>();
}

std::optional<CreateAnswer> InsurerService::CreateClaim(const QByteArray& body)
{
    const auto a = send("POST", pinPath() + QStringLiteral("/createClaim/"), body, kFillError);
    if (!a)
        return std::nullopt;
    return ParseCreateAnswer(*a);
}

std::optional<InsureAnswer> InsurerService::InsureClaim(const QString& claimId)
{
    const auto a = send("PUT", pinPath() + QStringLiteral("/insureClaim?claim_id=") + enc(claimId), {}, kRequestError);
    if (!a)
        return std::nullopt;
    return ParseInsureAnswer(*a);
}

// After a failed request the answer keeps its default state, which SendStoredClaim tests through
// the empty flag.
StatusAnswer InsurerService::Status(const QString& claimId)
{
    const auto a = get(pinPath() + QStringLiteral("/status?claim_id=") + enc(claimId));
    return a ? ParseStatusAnswer(*a) : StatusAnswer();
}

std::optional<QByteArray> InsurerService::PrintClaim(const QString& claimId)
{
    // A policy is a document of a few pages.
    const auto a = send("GET", pinPath() + QStringLiteral("/printClaim?claim_id=") + enc(claimId), {}, kRequestError,
                        32 * 1024 * 1024);
    if (!a)
        return std::nullopt;
    // What is no PDF document (an error written as an answer, or nothing)
    // is no policy to save.
    if (!a->left(1024).contains("%PDF-")) {
        QString text = QStringLiteral("<b>Невозможно получить полис</b>: ответ сервиса не является документом PDF.");
        if (!a->trimmed().isEmpty())
            text += QStringLiteral("<br>") + secretFree(QString::fromUtf8(a->left(4096))).toHtmlEscaped();
        m_ctx.messages().ShowInformation(kRequestError, text);
        return std::nullopt;
    }
    return a;
}

}  // namespace kv::insurance
