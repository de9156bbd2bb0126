/*
 * Gathers the addresses of orders as map points, posts them as JSON to a map service and keeps the
 * returned page as an HTML file. Two functions read points from the database, one for chosen
 * orders and one for orders under way; the caller hands their list to MakeOrderMap, which
 * serialises it with MapPointsJson. Line breaks inside a comment travel as the two characters
 * backslash and "n" from the query code to the JSON, because real control characters are turned
 * into spaces there.
 */
#include "order/OrderMaps.h"

#include "platform/db/Query.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/ProgramSettings.h"
#include "shell/Session.h"

#include <QDir>

#include <algorithm>
#include <QSaveFile>
#include <QStringList>

namespace kv {

namespace {

QString jsonString(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"')
            out += QStringLiteral("\\\"");
        // The two characters backslash and "n" are the service's line break;
        // any other backslash is one of the text ("корп. 1\2"), which left
        // alone would end the string or begin an escape.
        else if (c == u'\\' && (i + 1 >= s.size() || s[i + 1] != u'n'))
            out += QStringLiteral("\\\\");
        else if (c.unicode() < 0x20)
            out += u' ';  // a raw control character is no JSON
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString noQuotes(QString s)
{
    return s.remove(u'"');
}

}  // namespace

QByteArray MapPointsJson(const QList<MapPoint>& points)
{
    QString out = QStringLiteral("[");
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += u',';
        out += QStringLiteral("{\"Unload\":") + jsonString(points[i].Unload) + QStringLiteral(",\"Comments\":") +
               jsonString(points[i].Comments) + u'}';
    }
    out += u']';
    return out.toUtf8();
}

// An empty selection returns before the query, since "in ()" with nothing between the brackets is
// no valid SQL. The select has no "order by", so the points follow the rows as the database
// returns them, not the sequence of `orders`.
QList<MapPoint> RouteMapPoints(AppContext& ctx, const QList<qint64>& orders)
{
    QList<MapPoint> points;
    if (orders.isEmpty())
        return points;
    QList<int> ids;
    for (qint64 id : orders)
        ids << int(id);
    db::Query q(ctx.db());
    q.sql(QStringLiteral("select Загрузка, Разгрузка from Заказы where ID in (") + q.bindList(QStringLiteral("З"), ids) + u')');
    q.open();
    QStringList seen;
    // `seen` lives outside the lambda, so an address shared by two orders gives one point. "A; B"
    // followed by a line "a" yields A and B; a semicolon without a space after it does not split.
    // Trimming also drops the carriage return of a Windows line end.
    const auto add = [&](QString text) {
        text.replace(QStringLiteral("; "), QStringLiteral("\n"));
        for (QString line : text.split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty() || seen.contains(line, Qt::CaseInsensitive))
                continue;
            seen << line;
            points << MapPoint{noQuotes(line), noQuotes(line)};
        }
    };
    for (; !q.eof(); q.next()) {
        add(q.str(QStringLiteral("Загрузка")));
        add(q.str(QStringLiteral("Разгрузка")));
    }
    return points;
}

// The tables are joined by equality, so an order lacking its row in one of them gives no point.
// Both time bounds are strict: an order that starts or ends exactly now is left out.
QList<MapPoint> CurrentOrderMapPoints(AppContext& ctx)
{
    db::Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.Разгрузка, Заказы.ОкончаниеЗаказа, ТС.Наименование, Авто.ГП, ИспКонтакты.ФИО,"));
    q.add(QStringLiteral("ИспКонтакты.Телефон, Исполнители.ИспТел"));
    q.add(QStringLiteral("from Заказы, ТС, Авто, ИспКонтакты, Исполнители, Клиенты"));
    q.add(QStringLiteral("where Заказы.НачалоЗаказа<:Сейчас and Заказы.ОкончаниеЗаказа>:Сейчас and Заказы.Разгрузка<>''"));
    q.add(QStringLiteral("and ТС.ID=Заказы.ТипТС_ID and Авто.ID=Заказы.Автомобиль_ID and ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID and Клиенты.ID=Заказы.Клиент_ID"));
    // Stands right after the last condition and before "order by", so its text has to continue the
    // where clause or be empty.
    q.add(ctx.session().UserCond);
    q.add(QStringLiteral("order by Заказы.ОкончаниеЗаказа"));
    q.bind(QStringLiteral("Сейчас"), ctx.clock().now());
    q.open();
    QList<MapPoint> points;
    for (; !q.eof(); q.next()) {
        // Builds a comment such as "05.03.2025\nТент, 20 т\nФИО, телефон", where each \n is two
        // characters that jsonString lets through. A payload of 0 is omitted.
        QString c = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\\n") +
                    q.str(QStringLiteral("Наименование"));
        if (q.number(QStringLiteral("ГП")) != 0)
            c += QStringLiteral(", ") + q.str(QStringLiteral("ГП")) + QStringLiteral(" т");
        // The performer's own phone is only the fallback for an order without a contact name; a
        // named contact without a phone does not bring it in.
        if (!q.str(QStringLiteral("ФИО")).isEmpty()) {
            c += QStringLiteral("\\n") + q.str(QStringLiteral("ФИО"));
            if (!q.str(QStringLiteral("Телефон")).isEmpty())
                c += QStringLiteral(", ") + QString(q.str(QStringLiteral("Телефон"))).remove(u'\r').replace(u'\n', QStringLiteral(", "));
        } else if (!q.str(QStringLiteral("ИспТел")).isEmpty()) {
            c += QStringLiteral("\\n") + q.str(QStringLiteral("ИспТел"));
        }
        // Unlike the route's points, the address stays whole, even when it names several places.
        points << MapPoint{noQuotes(q.str(QStringLiteral("Разгрузка"))), c};
    }
    return points;
}

MapResult MakeOrderMap(AppContext& ctx, MapKind kind, const QList<MapPoint>& points, const net::HttpOptions& options)
{
    const bool route = kind == MapKind::Route;
    const QString url = ctx.env().Settings.serviceUrl(route ? QStringLiteral("/route/") : QStringLiteral("/unloads/map.php"));
    MapResult r;
    QByteArray page;
    // Without a URL nothing is sent, yet the code below still writes a file, with an empty page.
    if (!url.isEmpty()) {
        net::HttpOptions o = options;
        // Caps the limit at 16 MiB (16777216 bytes); a smaller one set by the caller stays.
        o.maxBytes = std::min<qint64>(o.maxBytes, 16 * 1024 * 1024);
        const QByteArray body = MapPointsJson(points);
        const net::HttpResult answer = net::Waiting<net::HttpResult>(
            [&] { return net::HttpClient(o).send(net::HttpRequest::PostJson(url, body)); });
        r.sent = answer.ok;
        if (answer.ok)
            page = answer.body;
    }
    const QDir program(ctx.env().ProgramDir);
    const QString folder = program.filePath(route ? QStringLiteral("Маршруты") : QStringLiteral("Карты"));
    if (!QDir().mkpath(folder))
        return r;
    // The name is exact to the minute, so a second map of the same kind within that minute
    // replaces the first.
    const QString file =
        QDir(folder).filePath(ctx.clock().now().toString(QStringLiteral("dd-MM-yyyy__HH-mm")) + QStringLiteral(".html"));
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a short write
    // leaves no partial page under the final name. The path is reported only after the commit; an
    // empty page passes too, as 0 bytes written equals its size.
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly) && f.write(page) == page.size() && f.commit())
        r.file = file;
    return r;
}

}  // namespace kv
