// A fake of the outside CRM on 127.0.0.1 over HTTPS (a certificate of the
// tests' own authority, which the connection is told to trust): it reads
// the form field "xml", keeps its session in a cookie, lists, adds and
// edits records of its structures, and keeps every request it received.
// A script may answer a request in its place (an error status, a broken
// document, a reply that never comes).
#pragma once

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmProtocol.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <optional>

namespace kv::test {

// One request as handle() took it apart. What could not be read stays empty, so a body without
// usable XML is still kept, with an empty type.
struct CrmRequest {
    QString type;       // auth, list, add, edit
    QString structure;  // its name attribute
    QList<QPair<QString, QString>> attributes;  // of the structure
    QList<QPair<QString, QString>> fields;      // name, text (nested elements as their name, "")
    QByteArray xml;
    QByteArray contentType;  // of the field "xml"
    bool withCookie = false;

    QString field(const QString& name) const
    {
        for (const auto& [n, v] : fields)
            if (n == name)
                return v;
        // Tells a field that was not sent from one sent empty, which gives "". With a repeated
        // name the first one wins.
        return QStringLiteral("<none>");
    }
    QString attribute(const QString& name) const
    {
        for (const auto& [n, v] : attributes)
            if (n == name)
                return v;
        return {};
    }
};

using CrmRecord = QHash<QString, QString>;

class FakeCrm {
public:
    // server takes its certificate from ca, so ca has to stay declared before it.
    // TrustedCertificates is static and shared by the whole process: a second fake alive at the
    // same time would replace the first one's path.
    FakeCrm() : server(ca.issueServer())
    {
        caFile = ca.writeCertificate(dir.path());
        crmexchange::CrmConnection::TrustedCertificates = caFile;
        server.setHandler([this](const FakeRequest& r) { return handle(r); });
    }
    ~FakeCrm()
    {
        // The handler captures this and uses m, script and records, which are declared after
        // server and so are destroyed before it. It is taken out first for that reason.
        server.setHandler({});
        crmexchange::CrmConnection::TrustedCertificates.clear();
    }

    QString url() const { return server.url(QStringLiteral("/api/")); }

    // Stores the record as given: no id is made up here, unlike for an "add" request.
    void add(const QString& structure, const CrmRecord& record)
    {
        QMutexLocker lock(&m);
        records[structure].append(record);
    }
    // Answers a request in the fake's place when it returns an answer.
    void setScript(std::function<std::optional<FakeAnswer>(const CrmRequest&)> s)
    {
        QMutexLocker lock(&m);
        script = std::move(s);
    }
    QList<CrmRequest> requests() const
    {
        QMutexLocker lock(&m);
        return received;
    }
    // Takes no lock itself: requests() locks m, which is not recursive, and hands back a copy to
    // walk through.
    QList<CrmRequest> requestsOf(const QString& type) const
    {
        QList<CrmRequest> out;
        for (const CrmRequest& r : requests())
            if (r.type == type)
                out << r;
        return out;
    }
    // Forgets the log only; records, script and nextId stay as they are.
    void clear()
    {
        QMutexLocker lock(&m);
        received.clear();
    }

    static FakeAnswer xml(const QByteArray& body, int status = 200)
    {
        FakeAnswer a;
        a.status = status;
        a.body = body;
        a.headers = {qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8"))};
        return a;
    }

    // handle() compares these without holding m, so a test that changes them does so before it
    // sends requests.
    QString login = QStringLiteral("manager");
    QString password = QStringLiteral("pa'ss<word>");
    // Id for the next "add" request: the first gets 5000, the second 5001.
    int nextId = 5000;

    TestCertificateAuthority ca;
    FakeHttpServer server;
    TempDir dir;
    QString caFile;

private:
    // Cuts the field "xml" out of a multipart body. Only the first part is looked at, so the field
    // has to come first. Returns empty when something does not match, and leaves contentType alone
    // when the part has no such header.
    static QByteArray fieldOf(const FakeRequest& r, QByteArray* contentType)
    {
        const QByteArray type = r.headers.value("content-type");
        const qsizetype b = type.indexOf("boundary=");
        if (b < 0)
            return {};
        // Everything after "boundary=" is taken, so it has to be the last parameter. A quoted
        // value loses its quotes: --"abc" has 7 characters, mid(3, 3) gives abc, and the result is
        // --abc.
        QByteArray boundary = "--" + type.mid(b + 9);
        if (boundary.startsWith("--\"") && boundary.endsWith('"'))
            boundary = "--" + boundary.mid(3, boundary.size() - 4);
        const qsizetype start = r.body.indexOf(boundary);
        const qsizetype headersEnd = r.body.indexOf("\r\n\r\n", start);
        // The line break before the closing boundary belongs to the delimiter, so it is searched
        // for along with it and stays out of the XML.
        const qsizetype end = r.body.indexOf(QByteArray(QByteArray("\r\n") + boundary), headersEnd);
        if (start < 0 || headersEnd < 0 || end < 0)
            return {};
        const QByteArray head = r.body.mid(start, headersEnd - start);
        if (!head.contains("name=\"xml\""))
            return {};
        const qsizetype ct = head.toLower().indexOf("content-type:");
        if (ct >= 0)
            *contentType = head.mid(ct + 13).split('\r').first().trimmed();
        // Skips the 4 bytes of the blank line: with headersEnd 60 and end 100 the text is the 36
        // bytes from 64.
        return r.body.mid(headersEnd + 4, end - headersEnd - 4);
    }

    // Parses and records the request, then offers it to the script, and only then answers by type.
    std::optional<FakeAnswer> handle(const FakeRequest& http)
    {
        CrmRequest q;
        q.xml = fieldOf(http, &q.contentType);
        // The session is one fixed value, so the cookie alone decides and no login is remembered.
        q.withCookie = http.headers.value("cookie").contains("CRMSESSION=s-42");
        const auto doc = crmexchange::ParseXml(q.xml);
        if (doc && doc->name == u"request" && doc->child(QStringLiteral("action"))) {
            const crmexchange::XmlElement& action = *doc->child(QStringLiteral("action"));
            for (const auto& [n, v] : action.attributes)
                if (n == u"type")
                    q.type = v;
            if (q.type == u"auth") {
                q.fields = {{QStringLiteral("login"), action.child(QStringLiteral("login")) ? action.child(QStringLiteral("login"))->text : QString()},
                            {QStringLiteral("password"), action.child(QStringLiteral("password")) ? action.child(QStringLiteral("password"))->text : QString()}};
            } else if (const auto* s = action.child(QStringLiteral("structure"))) {
                q.attributes = s->attributes;
                q.structure = q.attribute(QStringLiteral("name"));
                if (const auto* f = s->child(QStringLiteral("fields")))
                    for (const auto& c : f->children)
                        q.fields.append({c.name, c.children.isEmpty() ? c.text : QString()});
            }
        }
        std::function<std::optional<FakeAnswer>(const CrmRequest&)> s;
        {
            // The request is logged before the script runs, so the script finds it in requests().
            // The script is copied and called after the lock is released; otherwise its call to
            // requests() or setScript() would deadlock.
            QMutexLocker lock(&m);
            received.append(q);
            s = script;
        }
        if (s)
            if (std::optional<FakeAnswer> a = s(q))
                return a;
        // Handled before the cookie check, since a login has no session yet. A refused login still
        // has status 200, with the error in the document.
        if (q.type == u"auth") {
            if (q.field(QStringLiteral("login")) != login || q.field(QStringLiteral("password")) != password)
                return xml("<response><action><error>Authorization error code 1</error></action></response>");
            FakeAnswer a = xml("<response><action><sess_id>s-42</sess_id></action></response>");
            a.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("CRMSESSION=s-42; Path=/; Secure; HttpOnly")));
            return a;
        }
        if (!q.withCookie)
            return xml("<response><action><error>no session</error></action></response>", 401);
        // Held to the end, as the branches below use records and nextId.
        QMutexLocker lock(&m);
        if (q.type == u"list") {
            QByteArray body = "<response><action>";
            // Every record of the structure is returned, whatever attributes were sent; an unknown
            // structure gives an empty list.
            for (const CrmRecord& r : records.value(q.structure)) {
                body += "<item><fields>";
                // The requested fields decide what is returned: one the record lacks comes back
                // empty, and id appears only if asked for. Values are escaped, so a<b goes out as
                // a&lt;b.
                for (const auto& [name, _] : q.fields)
                    body += "<" + name.toUtf8() + ">" + r.value(name).toHtmlEscaped().toUtf8() + "</" + name.toUtf8() + ">";
                body += "</fields></item>";
            }
            return xml(body + "</action></response>");
        }
        if (q.type == u"add") {
            const int id = nextId++;
            CrmRecord r;
            for (const auto& [n, v] : q.fields)
                r.insert(n, v);
            // Set after the sent fields, so it replaces an id the client sent.
            r.insert(QStringLiteral("id"), QString::number(id));
            records[q.structure].append(r);
            return xml("<response><action><id>" + QByteArray::number(id) + "</id></action></response>");
        }
        // Only acknowledged, with records left unchanged; a test sees the edited values through
        // requestsOf().
        if (q.type == u"edit")
            return xml("<response><action><structure><status>1</status></structure></action></response>");
        return xml("", 400);
    }

    // Guards records, script, received and the counting of nextId; mutable because requests() is
    // const.
    mutable QMutex m;
    QHash<QString, QList<CrmRecord>> records;
    std::function<std::optional<FakeAnswer>(const CrmRequest&)> script;
    QList<CrmRequest> received;
};

}  // namespace kv::test
