/*
 * Turns counterparties, payment documents and purchases into XML bytes and reads such bytes back
 * into the same structures. The three Write functions push each item through one LineWriter, which
 * tracks nesting depth and lays out the lines. ReadExchangeBytes goes the other way: parseTree
 * builds a whole Node tree, the root's name picks the branch, and the check functions test dates,
 * sums and taxes while fields are copied as text. A failed check throws ExchangeFileError with the
 * element's position, so the caller gets a complete ExchangeFile or none. Element names tie the
 * two directions together and have to change on both sides at once.
 */
#include "exchange1c/ExchangeFiles.h"

#include "platform/db/TextColumns.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace kv::exchange1c {

namespace {

// These names are used for both writing and reading. The three root names also decide which kind
// of file the reader takes the bytes for.
const QString kCounterparties = QStringLiteral("Контрагенты");
const QString kClient = QStringLiteral("Клиент");
const QString kDocuments = QStringLiteral("ПлатежныеДокументы");
const QString kPurchases = QStringLiteral("Поступление");
const QString kSupply = QStringLiteral("Поставка");
const QString kLines = QStringLiteral("Пункты");

// The writer of one file: elements on lines of their own, one tab a level,
// CR LF; a value without the characters XML 1.0 forbids, its line breaks
// as character references.
class LineWriter {
public:
    LineWriter() : m_w(&m_bytes)
    {
        // Writes the XML declaration with no line break after it; the break comes from newLine()
        // ahead of the first element.
        m_w.writeStartDocument(QStringLiteral("1.0"));
    }
    void open(const QString& name)
    {
        newLine();
        m_w.writeStartElement(name);
        ++m_level;
    }
    // The level drops before the break is written, so the closing tag gets as many tabs as its
    // opening tag. Each open() needs one close(), in nested order.
    void close()
    {
        --m_level;
        newLine();
        m_w.writeEndElement();
    }
    // Leaves m_level alone, since the end tag follows on the same line. Plain runs go out through
    // writeCharacters, which escapes markup characters, and the breaks between them as references.
    // For "a", line feed, "b": at i = 1 the run "a" is written, then the reference to character
    // 10, from becomes 2, and the tail "b" follows the loop.
    void leaf(const QString& name, const QString& value)
    {
        newLine();
        m_w.writeStartElement(name);
        const QString clean = db::WithoutControlCharacters(value, true);
        qsizetype from = 0;
        for (qsizetype i = 0; i < clean.size(); ++i) {
            const QChar c = clean[i];
            // A raw CR would come back as a line feed, because XML parsers normalise line ends; a
            // character reference escapes that.
            if (c == u'\n' || c == u'\r' || c == u'\t') {
                // Skips the empty run when a break opens the value or two breaks stand together.
                if (i > from)
                    m_w.writeCharacters(clean.mid(from, i - from));
                m_w.writeEntityReference(c == u'\n' ? QStringLiteral("#10") : c == u'\r' ? QStringLiteral("#13")
                                                                                        : QStringLiteral("#9"));
                from = i + 1;
            }
        }
        if (from < clean.size())
            m_w.writeCharacters(clean.mid(from));
        m_w.writeEndElement();
    }
    // To be called once, after the last close(): a second call would append another CR LF.
    QByteArray finish()
    {
        // The elements are all closed; the writer's own end would add a bare
        // line feed.
        m_bytes.append("\r\n");
        return m_bytes;
    }

private:
    void newLine() { m_w.writeCharacters(QStringLiteral("\r\n") + QString(m_level, u'\t')); }

    // Declared ahead of m_w, because the writer is constructed on this array and has to be
    // destroyed before it.
    QByteArray m_bytes;
    QXmlStreamWriter m_w;
    int m_level = 0;
};

void writeLines(LineWriter& w, const QList<ExchangeLine>& lines)
{
    w.open(kLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ExchangeLine& l = lines[i];
        // Numbered from 1: N1, N2 and so on. readLines goes by position and does not look at these
        // names.
        w.open(QStringLiteral("N") + QString::number(i + 1));
        w.leaf(QStringLiteral("Услуга"), l.service);
        w.leaf(QStringLiteral("Описание"), l.description);
        w.leaf(QStringLiteral("Единица"), l.unit);
        w.leaf(QStringLiteral("Количество"), l.count);
        w.leaf(QStringLiteral("Цена"), l.price);
        w.leaf(QStringLiteral("Сумма"), l.sum);
        w.leaf(QStringLiteral("Налог"), l.tax);
        w.close();
    }
    w.close();
}

// Gives 0 for an element that is no document, which the reader skips. Kind 4 has no element name
// of its own; ReadExchangeBytes sets it from the УПД mark.
int kindOfElement(const QString& name)
{
    if (name == u"Счет")
        return 1;
    if (name == u"СчетФактура")
        return 2;
    if (name == u"Акт")
        return 3;
    return 0;
}

// The numeric part of a document number for the order of the list.
qint64 numericPart(const QString& number)
{
    QString digits;
    for (QChar c : number)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    // Eighteen digits fit a qint64 whatever they are, so a long number is cut and does not
    // overflow.
    const qint64 n = digits.left(18).toLongLong(&ok);
    return ok ? n : 0;
}

// The reader: a tree of elements with their texts, then the kind's rules.
struct Node {
    QString name;
    QString text;
    // Where the parser stood when it reported the start tag; error messages point here.
    qint64 line = 0, column = 0;
    QList<Node> children;
    // The first child of that name wins, and later ones of the same name are not seen. The pointer
    // leads into children and holds as long as that list is unchanged.
    const Node* child(const QString& n) const
    {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    // A missing element and an empty one both give an empty string; use child() where the
    // difference or the position matters.
    QString value(const QString& n) const
    {
        const Node* c = child(n);
        return c ? c->text : QString();
    }
};

// The text ends up as HTML in ExchangeFileError::html(), so callers escape whatever they quote
// from the file.
[[noreturn]] void refuse(const Node& at, const QString& text)
{
    throw ExchangeFileError(at.line, at.column, text);
}

// Checks without converting; the caller stores the text itself. An empty or blank date passes
// unless required, and a missing one is reported at the parent, as there is no element to point
// to.
void checkDate(const Node& parent, const QString& name, bool required)
{
    const Node* n = parent.child(name);
    const QString v = n ? n->text.trimmed() : QString();
    if (v.isEmpty()) {
        if (required)
            refuse(n ? *n : parent, QStringLiteral("нет даты <b>%1</b>").arg(name.toHtmlEscaped()));
        return;
    }
    // Ten characters are compared, so a time after the date is let through: "01.02.2024 10:30"
    // passes as 01.02.2024. A non-empty v means that n was found, so it can be dereferenced.
    if (!QDate::fromString(v.left(10), QStringLiteral("dd.MM.yyyy")).isValid())
        refuse(*n, QStringLiteral("<b>%1</b> «%2» — не дата").arg(name.toHtmlEscaped(), v.left(40).toHtmlEscaped()));
}

// An empty sum passes. The parsed amount is dropped, as the structures keep the text. The quoted
// value is cut to 40 characters before escaping, so no HTML entity is cut in half.
void checkMoney(const Node& n, const QString& v)
{
    Money m;
    if (!v.trimmed().isEmpty() && !ParseMoney(v, &m))
        refuse(n, QStringLiteral("<b>%1</b> «%2» — не сумма").arg(n.name.toHtmlEscaped(), v.left(40).toHtmlEscaped()));
}

// A tax as the files write it: "0" without VAT, "0%" the zero rate, else
// the rate as a whole number; a rate in any other form ("20%", words) would
// enter as the zero rate.
void checkTax(const Node& n, const QString& v)
{
    const QString t = v.trimmed();
    if (t.isEmpty() || t == u"0%")
        return;
    bool ok = false;
    // The digit test comes first because toInt would also take a sign, as in "+20". toInt then
    // fails for a number beyond int, such as 2147483648.
    if (std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        t.toInt(&ok);  // and a rate the tax column holds
    if (!ok)
        refuse(n, QStringLiteral("<b>%1</b> «%2» — не ставка НДС").arg(n.name.toHtmlEscaped(), v.left(40).toHtmlEscaped()));
}

// Takes each child of the list element as a line, whatever its name; without a list element the
// result is empty.
QList<ExchangeLine> readLines(const Node& parent)
{
    QList<ExchangeLine> out;
    const Node* lines = parent.child(kLines);
    if (!lines)
        return out;
    for (const Node& n : lines->children) {
        ExchangeLine l;
        l.service = n.value(QStringLiteral("Услуга"));
        l.description = n.value(QStringLiteral("Описание"));
        l.unit = n.value(QStringLiteral("Единица"));
        l.count = n.value(QStringLiteral("Количество"));
        l.price = n.value(QStringLiteral("Цена"));
        l.sum = n.value(QStringLiteral("Сумма"));
        l.tax = n.value(QStringLiteral("Налог"));
        // The child is looked up again because the check needs its position for the message.
        if (const Node* s = n.child(QStringLiteral("Сумма")))
            checkMoney(*s, l.sum);
        if (const Node* t = n.child(QStringLiteral("Налог")))
            checkTax(*t, l.tax);
        out << l;
    }
    return out;
}

// Keeps the open elements on a stack: a start tag pushes a node, text goes to the innermost one,
// and an end tag pops the node and hands it to its parent. The node popped last is the root.
Node parseTree(const QByteArray& bytes)
{
    QXmlStreamReader r(bytes);
    QList<Node> stack;
    Node root;
    bool haveRoot = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            Node n;
            n.name = r.name().toString();
            n.line = r.lineNumber();
            n.column = r.columnNumber();
            stack << n;
        } else if (t == QXmlStreamReader::Characters) {
            if (!stack.isEmpty())
                stack.last().text += r.text();
        } else if (t == QXmlStreamReader::EndElement) {
            Node n = stack.takeLast();
            // A value enters as the writer writes it: without the
            // characters no field keeps (a name of them alone is none).
            if (!n.children.isEmpty())
                n.text.clear();
            else
                n.text = db::WithoutControlCharacters(n.text, true);
            if (stack.isEmpty()) {
                root = std::move(n);
                haveRoot = true;
            } else {
                stack.last().children << std::move(n);
            }
        }
    }
    // Tested after the loop and before the root is returned, because the root may already be
    // complete when the parser meets stray content behind it.
    if (r.hasError())
        throw ExchangeFileError(r.lineNumber(), r.columnNumber(),
                                QStringLiteral("файл не читается как XML (%1)").arg(r.errorString().toHtmlEscaped()));
    if (!haveRoot)
        throw ExchangeFileError(1, 1, QStringLiteral("в файле нет данных"));
    return root;
}

}  // namespace

const QList<QString>& CounterpartyTags()
{
    // The order has to match CounterpartyField, since writer and reader pair tags[i] with field i:
    // C_KPP is 4 and tags[4] is "КПП". A new field needs its enum value and its tag at the same
    // place.
    static const QList<QString> tags = {
        QStringLiteral("Наименование"), QStringLiteral("ПолнНаименование"), QStringLiteral("Группа"),
        QStringLiteral("ИНН"), QStringLiteral("КПП"), QStringLiteral("ОГРН"), QStringLiteral("ОКПО"),
        QStringLiteral("ЮрАдрес"), QStringLiteral("ФактАдрес"), QStringLiteral("ПочтАдрес"),
        QStringLiteral("Телефон"), QStringLiteral("EMail"), QStringLiteral("РС"), QStringLiteral("Банк"),
        QStringLiteral("КС"), QStringLiteral("БИК")};
    return tags;
}

QString MoneyText(Money m)
{
    const std::int64_t k = m.kopecks();
    // Adding 1 before negating keeps the smallest int64 from overflowing. For -5 kopecks: -(-5 +
    // 1) + 1 = 5, then 5 / 100 = 0 and 5 % 100 padded to "05", giving "-0,05". The sign is written
    // separately because the 0 would lose it.
    const std::uint64_t a = k < 0 ? std::uint64_t(-(k + 1)) + 1 : std::uint64_t(k);
    return QStringLiteral("%1%2,%3").arg(k < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QChar(u'0'));
}

bool ParseMoney(const QString& text, Money* m)
{
    return Money::parse(text.trimmed(), m);
}

QString ExchangeFileError::html() const
{
    // The text is inserted last, so a "%1" inside it is not taken for a placeholder. It goes in
    // unescaped because it carries its own bold tags.
    return QStringLiteral("Строка %1, позиция %2: %3").arg(m_line).arg(m_column).arg(m_text);
}

QList<DocumentElement> DocumentElements(int kind, bool doubleTransfer, const QString& tax)
{
    switch (kind) {
    case 1:
        return {{QStringLiteral("Счет"), false}};
    case 2:
        return {{QStringLiteral("СчетФактура"), false}};
    case 3:
        return {{QStringLiteral("Акт"), false}};
    case 4:
        // The tax is compared as text, so "0%" and an empty tax also give the pair. With doubling
        // on, "20" gives СчетФактура and Акт, and "0" an Акт without the mark. Without УПД, those
        // elements read back as kinds 2 and 3, not 4.
        if (doubleTransfer && tax != u"0")
            return {{QStringLiteral("СчетФактура"), false}, {QStringLiteral("Акт"), false}};
        return {{QStringLiteral("Акт"), !doubleTransfer}};
    default:
        // An empty list makes WriteDocuments write nothing for a document of another kind.
        return {};
    }
}

QByteArray WriteCounterparties(const QList<Counterparty>& list)
{
    LineWriter w;
    w.open(kCounterparties);
    const QList<QString>& tags = CounterpartyTags();
    for (const Counterparty& c : list) {
        w.open(kClient);
        for (int i = 0; i < CounterpartyFieldCount; ++i)
            w.leaf(tags[i], i == C_KPP && c[i] == u"0" ? QString() : c[i]);
        w.close();
    }
    w.close();
    return w.finish();
}

QByteArray WriteDocuments(const QList<ExchangeDocument>& list, bool doubleTransfer)
{
    LineWriter w;
    w.open(kDocuments);
    for (const ExchangeDocument& d : list) {
        // The first line's tax stands for the whole document when deciding on the pair.
        const QString tax = d.lines.isEmpty() ? QString() : d.lines.first().tax;
        for (const DocumentElement& e : DocumentElements(d.kind, doubleTransfer, tax)) {
            w.open(e.name);
            if (e.transferMark)
                w.leaf(QStringLiteral("УПД"), QStringLiteral("1"));
            w.leaf(QStringLiteral("Номер"), d.number);
            w.leaf(QStringLiteral("Дата"), d.date);
            w.leaf(QStringLiteral("ИННПлательщика"), d.payerInn);
            if (!d.payerKpp.isEmpty())
                w.leaf(QStringLiteral("КПППлательщика"), d.payerKpp);
            w.leaf(QStringLiteral("ДоговорНомер"), d.contractNumber);
            w.leaf(QStringLiteral("ДоговорДата"), d.contractDate);
            w.leaf(QStringLiteral("Плательщик"), d.payer);
            w.leaf(QStringLiteral("Итого"), d.total);
            w.leaf(QStringLiteral("Ответственный"), d.responsible);
            // The test is on the document's kind, not on the element, so both halves of a doubled
            // transfer document name the invoice.
            if ((d.kind == 3 || d.kind == 4) && !d.byInvoice.isEmpty())
                w.leaf(QStringLiteral("ПоСчету"), d.byInvoice);
            writeLines(w, d.lines);
            w.close();
        }
    }
    w.close();
    return w.finish();
}

QByteArray WritePurchases(const QList<ExchangePurchase>& list)
{
    LineWriter w;
    w.open(kPurchases);
    for (const ExchangePurchase& p : list) {
        w.open(kSupply);
        w.leaf(QStringLiteral("Номер"), p.number);
        w.leaf(QStringLiteral("Дата"), p.date);
        w.leaf(QStringLiteral("ИННПоставщика"), p.supplierInn);
        if (!p.supplierKpp.isEmpty())
            w.leaf(QStringLiteral("КПППоставщика"), p.supplierKpp);
        w.leaf(QStringLiteral("Поставщик"), p.supplier);
        w.leaf(QStringLiteral("Итого"), p.total);
        w.leaf(QStringLiteral("Ответственный"), p.responsible);
        // In this block and the two below, the number decides for the pair: without it the date is
        // left out too.
        if (!p.vatInvoiceNumber.isEmpty()) {
            w.leaf(QStringLiteral("СчФИспНомер"), p.vatInvoiceNumber);
            w.leaf(QStringLiteral("СчФИспДата"), p.vatInvoiceDate);
        }
        if (!p.actNumber.isEmpty()) {
            w.leaf(QStringLiteral("АктИспНомер"), p.actNumber);
            w.leaf(QStringLiteral("АктИспДата"), p.actDate);
        }
        if (!p.invoiceNumber.isEmpty()) {
            w.leaf(QStringLiteral("СчетИспНомер"), p.invoiceNumber);
            w.leaf(QStringLiteral("СчетИспДата"), p.invoiceDate);
        }
        w.leaf(QStringLiteral("ДоговорНомер"), p.contractNumber);
        w.leaf(QStringLiteral("ДоговорДата"), p.contractDate);
        writeLines(w, p.lines);
        w.close();
    }
    w.close();
    return w.finish();
}

ExchangeFile ReadExchangeBytes(const QByteArray& bytes)
{
    const Node root = parseTree(bytes);
    ExchangeFile file;
    if (root.name == kCounterparties) {
        file.kind = FileKind::Counterparties;
        const QList<QString>& tags = CounterpartyTags();
        for (const Node& n : root.children) {
            if (n.name != kClient)
                continue;
            Counterparty c;
            for (int i = 0; i < CounterpartyFieldCount; ++i)
                c[i] = n.value(tags[i]).trimmed();
            // Values are trimmed first, so a name of spaces counts as missing.
            if (c[C_Name].isEmpty())
                refuse(n, QStringLiteral("у контрагента нет наименования"));
            file.counterparties << c;
        }
        return file;
    }
    if (root.name == kPurchases) {
        file.kind = FileKind::Purchases;
        for (const Node& n : root.children) {
            if (n.name != kSupply)
                continue;
            ExchangePurchase p;
            p.number = n.value(QStringLiteral("Номер"));
            p.date = n.value(QStringLiteral("Дата"));
            checkDate(n, QStringLiteral("Дата"), true);
            p.supplierInn = n.value(QStringLiteral("ИННПоставщика"));
            p.supplierKpp = n.value(QStringLiteral("КПППоставщика"));
            p.supplier = n.value(QStringLiteral("Поставщик"));
            p.total = n.value(QStringLiteral("Итого"));
            if (const Node* t = n.child(QStringLiteral("Итого")))
                checkMoney(*t, p.total);
            p.responsible = n.value(QStringLiteral("Ответственный"));
            p.vatInvoiceNumber = n.value(QStringLiteral("СчФИспНомер"));
            p.vatInvoiceDate = n.value(QStringLiteral("СчФИспДата"));
            p.actNumber = n.value(QStringLiteral("АктИспНомер"));
            p.actDate = n.value(QStringLiteral("АктИспДата"));
            p.invoiceNumber = n.value(QStringLiteral("СчетИспНомер"));
            p.invoiceDate = n.value(QStringLiteral("СчетИспДата"));
            p.contractNumber = n.value(QStringLiteral("ДоговорНомер"));
            p.contractDate = n.value(QStringLiteral("ДоговорДата"));
            p.lines = readLines(n);
            file.purchases << p;
        }
        return file;
    }
    if (root.name != kDocuments)
        refuse(root, QStringLiteral("это не обменный файл (корневой элемент <b>%1</b>)").arg(root.name.toHtmlEscaped()));

    file.kind = FileKind::Documents;
    QHash<QString, qsizetype> byKey;  // kind + "\n" + number -> index in documents
    for (const Node& n : root.children) {
        int kind = kindOfElement(n.name);
        if (kind == 0)
            continue;
        // The mark outranks the element name: any of the three document elements with УПД 1
        // becomes kind 4.
        if (n.value(QStringLiteral("УПД")).trimmed() == u"1")
            kind = 4;
        ExchangeDocument d;
        d.kind = kind;
        d.number = n.value(QStringLiteral("Номер")).trimmed();
        if (d.number.isEmpty())
            refuse(n, QStringLiteral("у документа нет номера"));
        // Trimmed and cut just as checkDate does it, so the stored text is the part that was
        // checked.
        d.date = n.value(QStringLiteral("Дата")).trimmed().left(10);
        checkDate(n, QStringLiteral("Дата"), true);
        d.payerInn = n.value(QStringLiteral("ИННПлательщика")).trimmed();
        d.payerKpp = n.value(QStringLiteral("КПППлательщика")).trimmed();
        d.contractNumber = n.value(QStringLiteral("ДоговорНомер")).trimmed();
        d.contractDate = n.value(QStringLiteral("ДоговорДата")).trimmed().left(10);
        checkDate(n, QStringLiteral("ДоговорДата"), false);
        d.payer = n.value(QStringLiteral("Плательщик")).trimmed();
        d.total = n.value(QStringLiteral("Итого")).trimmed();
        if (const Node* t = n.child(QStringLiteral("Итого")))
            checkMoney(*t, d.total);
        d.responsible = n.value(QStringLiteral("Ответственный"));
        d.byInvoice = n.value(QStringLiteral("ПоСчету"));
        d.lines = readLines(n);
        // Added before the merge below, so documents that repeat a kind and number stay separate
        // in this list.
        file.fullDocuments << d;

        ReadDocument r;
        r.kind = kind;
        r.number = d.number;
        r.date = d.date;
        r.payer = d.payer;
        // Both parts present give "ИНН/КПП". With either one empty the key is the ИНН alone, which
        // leaves it empty for a payer without ИНН.
        r.payerKey = d.payerInn.isEmpty() || d.payerKpp.isEmpty() ? d.payerInn : d.payerInn + u'/' + d.payerKpp;
        r.total = d.total;
        r.contractNumber = d.contractNumber;
        r.contractDate = d.contractDate;
        for (const ExchangeLine& l : d.lines) {
            r.sums << l.sum.trimmed();
            // Keeps looking while the tax is empty or "0", so the first real rate stands for the
            // document: lines with "0", "20", "10" give "20".
            if (r.tax.isEmpty() || r.tax == u"0")
                r.tax = l.tax.trimmed();
        }
        const QString key = QString::number(kind) + u'\n' + d.number;
        const auto it = byKey.constFind(key);
        if (it == byKey.cend()) {
            byKey.insert(key, file.documents.size());
            file.documents << r;
        } else {
            ReadDocument& was = file.documents[*it];
            // The joined sums are saved before the assignment overwrites them: "100" and then "50"
            // under one key give the list "100", "50". The merged entry keeps its place in
            // documents, so the index in byKey stays right.
            const QStringList sums = was.sums + r.sums;
            was = r;
            was.sums = sums;
        }
    }
    // Has to follow the loop, because sorting moves the entries that byKey points to by index.
    // Comparing numeric parts first puts "9" ahead of "10", which plain text order would reverse.
    std::stable_sort(file.documents.begin(), file.documents.end(), [](const ReadDocument& a, const ReadDocument& b) {
        const qint64 na = numericPart(a.number), nb = numericPart(b.number);
        if (na != nb)
            return na < nb;
        if (a.number != b.number)
            return a.number < b.number;
        return a.kind < b.kind;
    });
    return file;
}

}  // namespace kv::exchange1c
