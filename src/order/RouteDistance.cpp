#include "order/RouteDistance.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace kv {

QString RouteDestination(const QStringList& loads, const QStringList& unloads)
{
    QStringList points;
    QString last;
    const auto add = [&points, &last](const QString& point) {
        if (point.trimmed().isEmpty() || point.trimmed() == last.trimmed())
            return;
        points << point;
        last = point;
    };
    // Row 1: its unloading point only; its loading point is the origin.
    if (!unloads.isEmpty() && !unloads.first().trimmed().isEmpty()) {
        points << unloads.first();
        last = unloads.first();
    }
    const qsizetype rows = std::max(loads.size(), unloads.size());
    for (qsizetype i = 1; i < rows; ++i) {
        if (i < loads.size())
            add(loads[i]);
        if (i < unloads.size())
            add(unloads[i]);
    }
    return points.join(QLatin1Char('|'));
}

RouteHelper::RouteHelper(const QString& programDir)
    : m_folder(QDir(programDir).filePath(QStringLiteral("Route")) + QLatin1Char('/'))
{
}

QString RouteHelper::program() const
{
    return m_folder + QStringLiteral("route");
}

QString RouteHelper::requestFile() const
{
    return m_folder + QStringLiteral("Route.ini");
}

QString RouteHelper::answerFile() const
{
    return m_folder + QStringLiteral("Output.ini");
}

bool RouteHelper::installed() const
{
    const QFileInfo f(program());
    return f.isFile() && f.isExecutable();
}

void RouteHelper::clearAnswer(const QString& from, const QString& to) const
{
    if (readAnswer(from, to))
        QFile::remove(answerFile());
}

void RouteHelper::writeRequest(const QString& from, const QString& to) const
{
    QDir().mkpath(m_folder);
    IniFile(requestFile()).writeStrings(QStringLiteral("Route"),
                                        {{QStringLiteral("From"), from}, {QStringLiteral("To"), to}});
}

bool RouteHelper::start(bool show) const
{
    const QStringList arguments = show ? QStringList{QStringLiteral("show")} : QStringList{};
    return QProcess::startDetached(program(), arguments, m_folder);
}

std::optional<QString> RouteHelper::readAnswer() const
{
    const IniFile answer(answerFile());
    if (!answer.exists())
        return std::nullopt;
    return answer.readString(QStringLiteral("Route"), QStringLiteral("Way"), QStringLiteral("0"));
}

std::optional<QString> RouteHelper::readAnswer(const QString& from, const QString& to) const
{
    const IniFile answer(answerFile());
    if (!answer.exists())
        return std::nullopt;
    // One reading of the file: an answer another caller replaces with its
    // own, or removes once read, while this one looks is never taken in
    // part (its route checked in one file, its distance read in the next).
    const QList<IniSection> sections = answer.readAll();
    const auto route = std::find_if(sections.cbegin(), sections.cend(), [](const IniSection& s) {
        return s.name.compare(QStringLiteral("Route"), Qt::CaseInsensitive) == 0;
    });
    // None read: the file was removed (and perhaps written anew) meanwhile;
    // the helper's answer always holds its section.
    if (route == sections.cend())
        return std::nullopt;
    // The helper writes back the request it took; an answer without it is
    // taken as it is.
    const auto names = [&route](const QString& key, const QString& asked) {
        return !route->has(key) || route->value(key) == asked;
    };
    if (!names(QStringLiteral("From"), from) || !names(QStringLiteral("To"), to))
        return std::nullopt;
    return route->value(QStringLiteral("Way"), QStringLiteral("0"));
}

namespace {

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString RouteMapQuery(const QString& from, const QString& to, bool visible)
{
    QString query = QStringLiteral("from=") + encoded(from) + QStringLiteral("&to=") + encoded(to);
    if (visible)
        query += QStringLiteral("&visible=1");
    return query;
}

QString AddressMapQuery(const QString& address)
{
    return QStringLiteral("text=") + encoded(address);
}

}  // namespace kv
