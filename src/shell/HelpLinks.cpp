/*
 * Builds the web and mail addresses as strings and opens none itself. Web addresses go through
 * ProgramSettings::serviceUrl, while param encodes each query value before the pieces are joined,
 * so the "&" and "=" left raw are the real delimiters. The mail functions take their host from the
 * service's home address, so one setting steers both kinds.
 */
#include "shell/HelpLinks.h"

#include <QUrl>

namespace kv {

namespace {

// One query parameter: its value percent-encoded, nothing left for the
// reader to take as a delimiter.
QString param(const QString& name, const QString& value)
{
    // Only the value is encoded, so name must be plain ASCII without delimiters. The encoded bytes
    // are ASCII, which makes fromLatin1 lossless: "R&D" becomes "R%26D".
    return name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString HelpPageUrl(const ProgramSettings& settings, HelpPage page)
{
    switch (page) {
    case HelpPage::Home: return settings.serviceUrl(QStringLiteral("/"));
    case HelpPage::HelpSearch: return settings.serviceUrl(QStringLiteral("/help/"));
    case HelpPage::Video: return settings.serviceUrl(QStringLiteral("/video/"));
    case HelpPage::VK: return settings.serviceUrl(QStringLiteral("/social/vk/"));
    case HelpPage::Facebook: return settings.serviceUrl(QStringLiteral("/social/facebook/"));
    case HelpPage::Instagram: return settings.serviceUrl(QStringLiteral("/social/instagram/"));
    case HelpPage::BlanksArchive: return settings.serviceUrl(QStringLiteral("/cloud/kv-blanks.zip"));
    }
    // Reached only for a value outside the enumeration; without a default case a compiler can warn
    // when a new page is not handled.
    return {};
}

QString SupportPageUrl(const ProgramSettings& settings, const SupportRequest& request)
{
    QStringList query = {param(QStringLiteral("firm"), request.firm)};
    if (!request.contactMail.isEmpty())
        query.append(param(QStringLiteral("contactmail"), request.contactMail));
    query.append(param(QStringLiteral("about"), request.version + QStringLiteral(" (") + request.systemName + u')'));
    return settings.serviceUrl(QStringLiteral("/support/"), query.join(u'&'));
}

QString FailureSupportUrl(const ProgramSettings& settings, const QString& about)
{
    return settings.serviceUrl(QStringLiteral("/support/"), param(QStringLiteral("about"), about));
}

QString SupportMailAddress(const ProgramSettings& settings)
{
    const QString home = settings.serviceUrl(QStringLiteral("/"));
    if (home.isEmpty())
        return {};
    // host() drops the scheme, port and path of the home address.
    return QStringLiteral("support@") + QUrl(home).host();
}

QString OnlineQuestionMailto(const ProgramSettings& settings, const QString& question,
                             const SupportRequest& request, const QString& userFullName)
{
    const QString to = SupportMailAddress(settings);
    if (question.trimmed().isEmpty() || to.isEmpty())
        return {};
    const QString firm = QString(request.firm).remove(u'"');
    // Line breaks in a mailto body are CR LF, which param turns into %0D%0A.
    const QString br = QStringLiteral("\r\n");
    const QString body = QStringLiteral("Здравствуйте, служба поддержки!") + br + br + question + br + br
                         + request.version + QStringLiteral(" (") + request.systemName + u')' + br + br
                         + QStringLiteral("С уважением, ") + userFullName + br + firm;
    return QStringLiteral("mailto:") + to + u'?' + param(QStringLiteral("subject"), QStringLiteral("Kalvaro — Онлайн помощь"))
           + u'&' + param(QStringLiteral("body"), body);
}

}  // namespace kv
