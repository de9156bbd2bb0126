/*
 * Turns the exchange's requests into XML bytes and its answers into plain structures, with a tree
 * of XmlElement as the form between the two. A request is built from the inside out: the fields go
 * into structure(), the structure into request(), and WriteXml writes the finished tree. An answer
 * goes the other way: ParseXml reads the whole document first, and the Read functions then pick
 * elements out of the tree by name. Nothing is kept from one call to the next.
 */
#include "crmexchange/CrmProtocol.h"

#include <QDate>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace kv::crmexchange {

// The pointer goes into children, so it holds only while this element lives and its list is not
// changed.
const XmlElement* XmlElement::child(const QString& childName) const
{
    for (const XmlElement& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

XmlElement XmlElement::field(const QString& name, const QString& text)
{
    XmlElement e;
    e.name = name;
    e.text = text;
    return e;
}

// Keeps the open elements on a stack: a start tag pushes, text goes to the top element, an end tag
// pops the element into its parent, or into root when the stack runs empty. With an element a that
// holds b, b is popped into a's children first, then a becomes the root.
std::optional<XmlElement> ParseXml(const QByteArray& bytes, QString* error, const ReplyLimits& limits)
{
    const auto fail = [error](const QString& why) -> std::optional<XmlElement> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() > limits.maxBytes)
        return fail(QStringLiteral("ответ слишком велик"));
    QXmlStreamReader r(bytes);
    // The stack of open elements; the root is its first.
    QList<XmlElement> stack;
    std::optional<XmlElement> root;
    int elements = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // Without a document type an answer cannot declare entities of its own; the predefined
        // ones, such as the escaped ampersand, arrive as Characters.
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("объявление типа документа не принимается"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("ссылка на сущность не принимается"));
        case QXmlStreamReader::StartElement: {
            if (root)
                return fail(QStringLiteral("второй корневой элемент"));
            if (++elements > limits.maxElements)
                return fail(QStringLiteral("слишком много элементов"));
            // The stack holds the ancestors only: with maxDepth 12 a twelfth level passes (11
            // open) and a thirteenth is refused (12 open).
            if (stack.size() >= limits.maxDepth)
                return fail(QStringLiteral("слишком глубокая вложенность"));
            XmlElement e;
            e.name = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may hand over one text in pieces, so the limit is checked against the
            // sum. Line breaks and indents between child elements gather in the parent's text too.
            if (!stack.isEmpty()) {
                QString& text = stack.last().text;
                if (text.size() + r.text().size() > limits.maxText)
                    return fail(QStringLiteral("слишком длинный текст элемента"));
                text += r.text();
            }
            break;
        case QXmlStreamReader::EndElement: {
            XmlElement done = stack.takeLast();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().children.append(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // A document cut short ends here: the reader reports an error, and the elements already read
    // are dropped with the stack.
    if (r.hasError())
        return fail(r.errorString());
    if (!root)
        return fail(QStringLiteral("пустой ответ"));
    return root;
}

namespace {

void writeElement(QXmlStreamWriter& w, const XmlElement& e)
{
    // The attributes must follow the start tag at once, as QXmlStreamWriter takes them only there;
    // it also escapes the values and the text.
    w.writeStartElement(e.name);
    for (const auto& [name, value] : e.attributes)
        w.writeAttribute(name, value);
    if (!e.text.isEmpty())
        w.writeCharacters(e.text);
    for (const XmlElement& c : e.children)
        writeElement(w, c);
    w.writeEndElement();
}

// request / action type=... / content
QByteArray request(const QString& type, QList<XmlElement> content)
{
    XmlElement action;
    action.name = QStringLiteral("action");
    action.attributes = {{QStringLiteral("type"), type}};
    action.children = std::move(content);
    XmlElement root;
    root.name = QStringLiteral("request");
    root.children = {std::move(action)};
    return WriteXml(root);
}

XmlElement structure(const QString& name, const QList<QPair<QString, QString>>& attributes, QList<XmlElement> fields)
{
    XmlElement f;
    f.name = QStringLiteral("fields");
    f.children = std::move(fields);
    XmlElement s;
    s.name = QStringLiteral("structure");
    s.attributes = {{QStringLiteral("name"), name}};
    s.attributes += attributes;
    s.children = {std::move(f)};
    return s;
}

// "response" / "action" of a readable answer; nothing when the answer cannot
// be read; an empty element when there is no action.
std::optional<XmlElement> actionOf(const QByteArray& bytes)
{
    std::optional<XmlElement> doc = ParseXml(bytes);
    if (!doc || doc->name != u"response")
        return std::nullopt;
    // Returned as a copy, since doc and all that child() points into end with this function.
    if (const XmlElement* a = doc->child(QStringLiteral("action")))
        return *a;
    return XmlElement{};
}

}  // namespace

QByteArray WriteXml(const XmlElement& root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    writeElement(w, root);
    w.writeEndDocument();
    return out;
}

QByteArray AuthRequest(const QString& login, const QString& password)
{
    return request(QStringLiteral("auth"), {XmlElement::field(QStringLiteral("login"), login),
                                           XmlElement::field(QStringLiteral("password"), password)});
}

QByteArray ListRequest(const QString& structureName, const QStringList& fields)
{
    QList<XmlElement> wanted;
    for (const QString& f : fields)
        wanted.append(XmlElement::field(f, {}));
    return request(QStringLiteral("list"), {structure(structureName, {}, std::move(wanted))});
}

QByteArray ChangeRequest(bool add, const QString& structureName, const QList<QPair<QString, QString>>& attributes,
                         const QList<XmlElement>& fields)
{
    return request(add ? QStringLiteral("add") : QStringLiteral("edit"), {structure(structureName, attributes, fields)});
}

std::optional<AuthAnswer> ReadAuthAnswer(const QByteArray& bytes)
{
    const std::optional<XmlElement> action = actionOf(bytes);
    if (!action)
        return std::nullopt;
    AuthAnswer a;
    // sess_id is looked for first, so an answer with an error beside it still counts as a session.
    // With neither, kind stays Nothing.
    if (const XmlElement* s = action->child(QStringLiteral("sess_id"))) {
        a.kind = AuthAnswer::Session;
        a.text = s->text;
    } else if (const XmlElement* e = action->child(QStringLiteral("error"))) {
        a.kind = e->text == u"Authorization error code 2" ? AuthAnswer::AlreadyKnown : AuthAnswer::Refused;
        a.text = e->text;
    }
    return a;
}

ListAnswer ReadListAnswer(const QByteArray& bytes, const QStringList& fields)
{
    ListAnswer out;
    // An empty body is a list without records, not a broken answer; ParseXml would refuse it.
    if (bytes.trimmed().isEmpty())
        return out;
    QString why;
    const std::optional<XmlElement> doc = ParseXml(bytes, &why);
    if (!doc) {
        out.broken = true;
        out.why = why;
        return out;
    }
    if (doc->name != u"response") {
        out.broken = true;
        out.why = QStringLiteral("корневой элемент <%1>").arg(doc->name);
        return out;
    }
    const XmlElement* action = doc->child(QStringLiteral("action"));
    if (!action)
        return out;
    for (const XmlElement& record : action->children) {
        const XmlElement* f = record.child(QStringLiteral("fields"));
        if (!f) {
            out.broken = true;
            out.why = QStringLiteral("запись <%1> без полей").arg(record.name);
            return out;
        }
        QStringList values;
        values.reserve(fields.size());
        // Goes by the wanted names, not by the document's order, so values[i] belongs to
        // fields[i]. An empty element gives an empty text; a missing one ends the reading.
        for (const QString& name : fields) {
            const XmlElement* v = f->child(name);
            if (!v) {
                out.broken = true;
                out.why = QStringLiteral("запись <%1> без поля %2").arg(record.name, name);
                return out;
            }
            values.append(v->text);
        }
        out.records.append(std::move(values));
    }
    return out;
}

AddAnswer ReadAddAnswer(const QByteArray& bytes)
{
    const std::optional<XmlElement> action = actionOf(bytes);
    AddAnswer a;
    if (!action)
        return a;
    const XmlElement* id = action->child(QStringLiteral("id"));
    // An answer without an action lands here too, as actionOf then gives an empty element.
    if (!id) {
        a.kind = AddAnswer::NoId;
        return a;
    }
    bool ok = false;
    // " 42 " gives 42; "0", "abc" and "3000000000" (above 2147483647) leave kind at Unreadable.
    const qint64 v = id->text.trimmed().toLongLong(&ok);
    // The link columns are integers.
    if (!ok || v <= 0 || v > std::numeric_limits<int>::max())
        return a;
    a.kind = AddAnswer::Added;
    a.id = v;
    return a;
}

EditAnswer ReadEditAnswer(const QByteArray& bytes)
{
    const std::optional<XmlElement> action = actionOf(bytes);
    if (!action)
        return EditAnswer::Unreadable;
    const XmlElement* s = action->child(QStringLiteral("structure"));
    if (!s)
        return EditAnswer::Unreadable;
    // Only the presence of status counts; its text is not looked at.
    return s->child(QStringLiteral("status")) ? EditAnswer::Done : EditAnswer::Refused;
}

QString CommaToPoint(const QString& text)
{
    QString t = text;
    return t.replace(u',', u'.');
}

QString RBSDateToText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10)
        return {};
    // "2024-03-05 10:20" is cut into "05", "03" and "2024" and gives "05.03.2024"; QDate then
    // turns away texts such as "0000-00-00".
    const QString candidate = t.mid(8, 2) + u'.' + t.mid(5, 2) + u'.' + t.left(4);
    const QDate d = QDate::fromString(candidate, QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? candidate : QString();
}

QString CollapseSpaces(const QString& text)
{
    QString t = text.trimmed();
    // One pass shortens a run without always ending it: five spaces become three, then two, then
    // one.
    while (t.contains(QStringLiteral("  ")))
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t;
}

}  // namespace kv::crmexchange
