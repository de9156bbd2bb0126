#include "shell/Requisites.h"

#include "platform/db/TextColumns.h"
#include "shell/NamesAddresses.h"

#include <QList>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace kv {

namespace {

struct Label {
    QString text;
    // Short abbreviations ("ао", "фио", "инн") count only as whole words, so
    // that they do not hit inside "Заокская" or "Инна".
    bool word = false;
    bool atStart = false;  // only at the beginning of the line
    QString prefix;        // the legal form this label stands for
    // Counts only where no letter stands before it: "р/счет" is no label
    // inside "корр/счет".
    bool wordStart = false;
    // Counts only outside a quoted name: "банк" is no label inside
    // "в АО «Альфа-Банк»".
    bool outsideQuotes = false;
};

Label L(const char* text)
{
    return {QString::fromUtf8(text), false, false, {}};
}

Label W(const char* text, const char* prefix = "")
{
    return {QString::fromUtf8(text), true, false, QString::fromUtf8(prefix)};
}

Label S(const char* text)
{
    return {QString::fromUtf8(text), false, false, {}, true};
}

// A word label that counts only outside quotes.
Label Q(const char* text)
{
    return {QString::fromUtf8(text), true, false, {}, false, true};
}

// Whether the position stands inside a quoted name: after an opening « not
// yet closed, after an opening „ or “ not yet closed by “ or ”, or after an
// odd number of straight quotes.
bool insideQuotes(const QString& line, qsizetype pos)
{
    int guillemets = 0;
    int curly = 0;  // „…“, “…” (and “…“)
    bool straight = false;
    for (qsizetype i = 0; i < pos && i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c == 0x00AB)
            ++guillemets;
        else if (c == 0x00BB)
            guillemets = qMax(0, guillemets - 1);
        else if (c == 0x201E)
            ++curly;
        else if (c == 0x201C)
            curly = curly > 0 ? curly - 1 : 1;
        else if (c == 0x201D)
            curly = qMax(0, curly - 1);
        else if (c == u'"')
            straight = !straight;
    }
    return guillemets > 0 || curly > 0 || straight;
}

bool isWordChar(const QString& s, qsizetype i)
{
    return i >= 0 && i < s.size() && s[i].isLetter();
}

// Where the label stands in the (trimmed) line, compared without regard to
// case; -1 when it does not.
qsizetype findLabel(const QString& line, const Label& l)
{
    if (l.atStart) {
        if (!line.startsWith(l.text, Qt::CaseInsensitive))
            return -1;
        return l.word && isWordChar(line, l.text.size()) ? -1 : 0;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype p = line.indexOf(l.text, from, Qt::CaseInsensitive);
        if (p < 0)
            return -1;
        const bool startOk = !(l.word || l.wordStart) || !isWordChar(line, p - 1);
        const bool endOk = !l.word || !isWordChar(line, p + l.text.size());
        if (startOk && endOk && !(l.outsideQuotes && insideQuotes(line, p)))
            return p;
        from = p + 1;
    }
}

// A line as the labels are looked for in it: the non-breaking blanks of a
// text copied from a document or a web page ("ИНН 7701...", digits grouped
// "4070 2810 ...") and the tabs between the cells of a copied table
// ("ИНН:<tab>7701...") are blanks, trimmed and removed as the blank is.
QString plainBlanks(QString line)
{
    for (QChar& c : line) {
        if (c == u'\t' || c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F))
            c = u' ';
    }
    return line;
}

struct Hit {
    qsizetype line;
    Label label;
    QString value;  // the trimmed line after the label
};

// The first line with one of the labels (tested in their order on each
// line); `accept` can refuse a line.
std::optional<Hit> search(const QStringList& lines, const QList<Label>& labels,
                          const std::function<bool(const QString& line, const Label&)>& accept = {})
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = TrimControls(plainBlanks(lines[i]));
        for (const Label& l : labels) {
            const qsizetype p = findLabel(line, l);
            if (p < 0)
                continue;
            if (accept && !accept(line, l))
                continue;
            return Hit{i, l, line.mid(p + l.text.size())};
        }
    }
    return std::nullopt;
}

// The value without the rest of the label's word: "Телефоны:" and
// "директора" are read by "телефон" and "директор", and their endings are
// no part of the number or the name.
QString withoutLabelEnding(const Hit& h)
{
    if (h.label.text.isEmpty() || !h.label.text.back().isLetter())
        return h.value;
    qsizetype i = 0;
    while (i < h.value.size() && h.value[i].isLetter())
        ++i;
    return h.value.mid(i);
}

QString removeAll(QString s, const QStringList& what)
{
    for (const QString& w : what)
        s.remove(w);
    return s;
}

// The quotes a name is written in besides the straight one: « », “ ”, „.
const QChar kNameQuotes[] = {QChar(0x00AB), QChar(0x00BB), QChar(0x201C), QChar(0x201D), QChar(0x201E)};

// Deletes the first occurrence of what and everything after it.
QString dropFrom(const QString& s, const QString& what, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const qsizetype p = s.indexOf(what, 0, cs);
    return p < 0 ? s : s.left(p);
}

QString afterSlash(const QString& s)
{
    const qsizetype p = s.indexOf(u'/');
    return p < 0 ? s : s.mid(p + 1);
}

// The groups of digits of a value ("7701234567 770101001").
QStringList digitGroups(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("\\d+"));
    QStringList out;
    for (auto it = re.globalMatch(s); it.hasNext();)
        out << it.next().captured();
    return out;
}

bool allDigits(const QString& s)
{
    for (const QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return !s.isEmpty();
}

QString phoneTail(QString v)
{
    v.replace(u';', u',');
    if (v.endsWith(u','))
        v.chop(1);
    if (v.startsWith(u'-'))
        v.remove(0, 1);
    if (v.startsWith(u'+'))
        v.remove(0, 1);
    return TrimControls(v);
}

QString accountValue(const QString& v, int length)
{
    QString s = TrimControls(removeAll(v, {QStringLiteral(":"), QStringLiteral("."), QStringLiteral(","),
                                           QStringLiteral("-"), QStringLiteral("№"), QStringLiteral(" ")}));
    // The rest of a label written longer ("к/сч" read by "к/с") is no part
    // of the number.
    qsizetype first = 0;
    while (first < s.size() && s[first].isLetter())
        ++first;
    return s.mid(first).left(length);
}

// The first group of digits of one of the lengths; failing that, the first
// number written in groups parted by blanks ("7701 234 567") whose digits
// make one of the lengths; "" when there is neither.
QString groupOfLength(const QString& value, std::initializer_list<int> lengths)
{
    const auto ofLength = [&](const QString& g) {
        for (const int n : lengths) {
            if (g.size() == n)
                return true;
        }
        return false;
    };
    for (const QString& g : digitGroups(value)) {
        if (ofLength(g))
            return g;
    }
    static const QRegularExpression grouped(QStringLiteral("\\d+(?: \\d+)+"));
    for (auto it = grouped.globalMatch(value); it.hasNext();) {
        const QString g = it.next().captured().remove(u' ');
        if (ofLength(g))
            return g;
    }
    return {};
}

// The length of the rest of a short-name label before the name: words up to
// a colon ("наименование:", "наименование организации:"), or the word
// "наименование" alone; 0 when the value starts with the name.
qsizetype labelRestLength(const QString& v)
{
    static const QRegularExpression words(QStringLiteral("^[\\p{L}\\s.]*:"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression legalForm(QStringLiteral("\\b(ООО|ОАО|ЗАО|ПАО|АО|ИП)\\b"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression word(QStringLiteral("^\\s*наименование\\b"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    if (const auto m = words.match(v); m.hasMatch() && !legalForm.match(m.captured()).hasMatch())
        return m.capturedLength();
    if (const auto m = word.match(v); m.hasMatch())
        return m.capturedLength();
    return 0;
}

}  // namespace

void Requisites::ClearFields()
{
    for (QString* f : {&Firm, &FullName, &INN, &KPP, &OGRN, &OKPO, &OKATO, &Address, &FaktAddress, &PostAddress,
                       &Phone, &Fax, &EMail, &BankAccount, &CorAccount, &Bank, &BIK, &Boss, &Buh, &ClientDirector,
                       &ClientBasis, &DirMark})
        f->clear();
}

QString TrimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QStringList SplitLines(const QString& text)
{
    // Pasted or answered text: its control characters never go further.
    QString t = db::WithoutControlCharacters(text, true);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (t.isEmpty())
        return {};
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

QString GetFirstColumn(const QString& value, const QString& key)
{
    const qsizetype p = value.indexOf(QStringLiteral("    "));
    if (p < 0)
        return {};
    if (value.mid(p).toLower().contains(key))
        return value;
    return TrimControls(value.left(p));
}

void ExtractRequisites(QStringList& lines, Requisites& rec)
{
    const QString colon = QStringLiteral(":");
    const QString blank = QStringLiteral(" ");
    const QString dash = QStringLiteral("-");
    const QString number = QStringLiteral("№");

    // 1. Short name; its line is then out of every other search.
    if (const auto h = search(lines, {L("сокращенное")})) {
        QString v = h->value;
        // The rest of the label ("наименование:") is no part of the name.
        v = v.mid(labelRestLength(v));
        v = TrimControls(v.remove(colon));
        // The quotes of a name: «…», and “…” or „…“ of a letter or a web page.
        for (const QChar q : kNameQuotes)
            v.replace(q, u'"');
        rec.Firm = v;
        lines[h->line].clear();
    }

    // 2. Name with its legal form.
    const QList<Label> forms = {
        W("ооо", "ООО"),
        {QStringLiteral("общество с ограниченной ответственностью"), false, false, QStringLiteral("ООО")},
        {QStringLiteral("общества с ограниченной ответственностью"), false, false, QStringLiteral("ООО")},
        {QStringLiteral("публичное акционерное общество"), false, false, QStringLiteral("ПАО")},
        W("пао", "ПАО"),
        {QStringLiteral("открытое акционерное общество"), false, false, QStringLiteral("ОАО")},
        {QStringLiteral("акционерное общество"), false, false, QStringLiteral("АО")},
        W("ао", "АО"),
        {QStringLiteral("ип"), true, true, QStringLiteral("ИП")},
        {QStringLiteral("индивидуальный предприниматель"), false, false, QStringLiteral("ИП")},
        {QStringLiteral("полное"), false, false, QStringLiteral("ИП")},
        W("фио", "ИП"),
    };
    if (const auto h = search(lines, forms)) {
        QString v = TrimControls(h->value);
        v = TrimControls(removeAll(v, {QStringLiteral("\""), QStringLiteral("?"), colon, QStringLiteral("'"),
                                       QStringLiteral("&quot;")}));
        for (const QChar q : kNameQuotes)
            v.remove(q);
        const QString name = h->label.prefix == u"ИП" ? QString(QStringLiteral("ИП ") + v)
                                                       : QString(h->label.prefix + QStringLiteral(" \"") + v + u'"');
        rec.FullName = GetCutBack(name);
        if (rec.Firm.isEmpty())
            rec.Firm = name;
    }

    // 3. Taxpayer number. Written without "/" before the reason code, the
    // number ends where the reason code's label begins.
    if (const auto h = search(lines, {L("инн/кпп"), L("инн / кпп"), W("инн"),
                                      L("идентификационный номер налогоплательщика")})) {
        QString v = dropFrom(TrimControls(h->value), QStringLiteral("/"));
        v = dropFrom(v, QStringLiteral("кпп"), Qt::CaseInsensitive);
        QString inn = removeAll(v, {colon, dash, number, QStringLiteral("КПП"), blank});
        if (!(allDigits(inn) && (inn.size() == 10 || inn.size() == 12))) {
            const QString g = groupOfLength(v, {10, 12});
            if (!g.isEmpty())
                inn = g;
        }
        rec.INN = inn;
    }

    // 4. Reason code.
    if (const auto h = search(lines, {W("кпп"), L("код причины постановки на учёт"),
                                      L("код причины постановки на учет")})) {
        const QString v = afterSlash(TrimControls(h->value));
        QString kpp = removeAll(v, {colon, dash, number, QStringLiteral("ИНН"), blank});
        // "ИНН/КПП 7701234567 770101001": the nine digits, not all nineteen.
        // Looked for on the whole line after the label: a "/" further on
        // ("р/с") parts nothing of the reason code.
        if (kpp.size() > 9) {
            const QString g = groupOfLength(h->value, {9});
            if (!g.isEmpty())
                kpp = g;
        }
        rec.KPP = kpp;
    }

    const auto registrationValue = [&](const QString& v) {
        return removeAll(afterSlash(TrimControls(v)), {colon, dash, number, blank});
    };

    // 5. Registration number: 13 digits, 15 for a sole trader. Followed on
    // its line by other numbers or the date of its record, it is the first
    // group of digits of that length.
    if (const auto h = search(lines, {L("огрнип"), L("огрн"), L("основной государственный регистрационный номер")})) {
        QString ogrn = registrationValue(h->value);
        if (!(allDigits(ogrn) && (ogrn.size() == 13 || ogrn.size() == 15))) {
            const QString g = groupOfLength(h->value, {13, 15});
            if (!g.isEmpty())
                ogrn = g;
        }
        rec.OGRN = ogrn;
    }

    // 6, 7. The two classifier codes.
    const auto classifier = [&](const QString& value, int limit, const QString& key) {
        QString v = TrimControls(value);
        // The colon after the label does not count in the code's length.
        if (v.startsWith(u':'))
            v = TrimControls(v.mid(1));
        if (v.size() > limit)
            v = GetFirstColumn(v, key);
        return registrationValue(v);
    };
    if (const auto h = search(lines, {L("окпо"), L("общероссийский классификатор предприятий и организаций")}))
        rec.OKPO = classifier(h->value, 10, QStringLiteral("окпо"));
    if (const auto h = search(lines, {L("окато"), L("общероссийский классификатор объектов "
                                                    "административно-территориального деления")}))
        rec.OKATO = classifier(h->value, 11, QStringLiteral("окато"));

    // 8 to 10. Addresses.
    const auto address = [&](const QString& v) { return TrimControls(QString(v).remove(colon)); };
    if (const auto h = search(lines, {L("юридический адрес"), L("юр. адрес"), L("юр.адрес"), L("юрид. адрес"),
                                      L("юрид.адрес")})) {
        rec.Address = address(h->value);
    } else if (const auto h = search(lines, {L("адрес")}, [](const QString& line, const Label&) {
                   const QString t = line.toLower();
                   return !t.contains(QStringLiteral("почт")) && !t.contains(QStringLiteral("юр"))
                          && !t.contains(QStringLiteral("факт"));
               })) {
        rec.Address = address(h->value);
    }
    if (const auto h = search(lines, {L("фактический адрес"), L("факт. адрес"), L("факт.адрес"), L("фактич. адрес"),
                                      L("фактич.адрес")}))
        rec.FaktAddress = address(h->value);
    if (const auto h = search(lines, {L("почтовый адрес"), L("почт. адрес"), L("почт.адрес")}))
        rec.PostAddress = address(h->value);

    // 11, 12. Phone and fax.
    if (const auto h = search(lines, {L("телефон/факс"), L("тел./факс"), L("тел/факс"), L("тел / факс"),
                                      L("тел./ факс"), L("телефон"), L("тел."), L("тел:"), W("тлф")})) {
        QString v = TrimControls(removeAll(withoutLabelEnding(*h), {colon, QStringLiteral(".")}));
        v = dropFrom(v, QStringLiteral("тел"), Qt::CaseInsensitive);
        v = TrimControls(dropFrom(v, QStringLiteral("факс"), Qt::CaseInsensitive));
        v = phoneTail(v);
        if (!v.contains(QStringLiteral("mail"), Qt::CaseInsensitive))
            rec.Phone = v;
    }
    if (const auto h = search(lines, {L("факс")})) {
        QString v = TrimControls(removeAll(withoutLabelEnding(*h), {colon, QStringLiteral(".")}));
        v = TrimControls(dropFrom(v, QStringLiteral("тел"), Qt::CaseInsensitive));
        rec.Fax = phoneTail(v);
    }

    // 13, 14. Accounts. The short settlement labels end the correspondent
    // ones ("корр/счет", "кор/счет"), so they count only at a word's start.
    if (const auto h = search(lines, {L("расчетный счет"), L("расчётный счет"), L("расчетный счёт"),
                                      L("расчётный счёт"), S("р/счет"), S("р/счёт"), S("р/сч"), S("р/с"), S("р/c"),
                                      S("p/c"), L("рас/счет")}))
        rec.BankAccount = accountValue(h->value, 20);
    if (const auto h = search(lines, {L("корреспондентский счёт"), L("корреспондентский счет"), L("к/счет"),
                                      L("к/счёт"), L("к/с"), L("к/c"), L("кор/счет"), L("корр/счет")}))
        rec.CorAccount = accountValue(h->value, 20);

    // 15, 16. Bank and its code. "банк" is a word of its own, not the end
    // of "Сбербанк" nor the start of "Банковский", and not a word of the
    // bank's quoted name on the account line ("в АО «Альфа-Банк»").
    if (const auto h = search(lines, {L("в банке"), L("в филиале банка"), L("в филиале"), Q("банк")})) {
        QString v = TrimControls(dropFrom(h->value, QStringLiteral("БИК")));
        // The colon after the label, and the label's own words before it
        // ("Банк получателя:"), are no part of the name; words in capitals
        // ("ПАО Сбербанк:") are the name's.
        static const QRegularExpression labelWords(QStringLiteral("^\\s*(?:\\p{L}\\p{Ll}*(?:\\s+|(?=:)))*:"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        if (const auto m = labelWords.match(v); m.hasMatch())
            v = TrimControls(v.mid(m.capturedLength()));
        if (v.endsWith(u','))
            v.chop(1);
        rec.Bank = TrimControls(v);
    }
    if (const auto h = search(lines, {L("банковский идентификационный код"), W("бик")}))
        rec.BIK = accountValue(h->value, 9);

    // 17. E-mail: a line longer than its label, with an "@".
    if (const auto h = search(lines, {L("электронная почта"), L("электронный адрес"), L("электропочта"), L("email"),
                                      L("e-mail")},
                              [](const QString& line, const Label& l) {
                                  return line.size() > l.text.size() && line.contains(u'@');
                              }))
        rec.EMail = removeAll(h->value, {colon, QStringLiteral(","), blank});

    // 18, 19. Director and accountant.
    if (const auto h = search(lines, {L("директор"), L("генеральный директор"), L("ген. директор"),
                                      L("ген.директор"), L("ген.дир."), L("ген. дир.")})) {
        QString v = removeAll(withoutLabelEnding(*h), {colon, QStringLiteral(".")});
        if (const qsizetype p = v.indexOf(u'('); p >= 0)
            v.remove(p, 255);
        rec.Boss = TrimControls(v);
    }
    if (const auto h = search(lines, {L("бухгалтер"), L("главный бухгалтер"), L("глав. бухгалтер"),
                                      L("глав.бухгалтер"), L("глав. бух."), L("глав.бух.")}))
        rec.Buh = TrimControls(removeAll(withoutLabelEnding(*h), {colon, QStringLiteral(".")}));
}

}  // namespace kv
