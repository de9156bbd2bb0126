/*
 * Turns free text about companies and people into the pieces that documents need, by looking for
 * marker words and letter patterns instead of parsing a grammar. The public functions work on
 * their arguments alone; the fixed tables are built at first use and not changed after. Where
 * nothing matches, the result is an empty text, the input itself or a general default, not an
 * error. Order matters: the last matching region rule or address segment wins, while in GetCutBack
 * and in the choice of a post the first match decides.
 */
#include "shell/NamesAddresses.h"

#include "shell/Requisites.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace kv {

namespace {

// Accepts the word only where no letter touches it on either side; digits, signs and the ends of
// the text count as borders. In "тип ип" the match at index 1 follows a letter and is passed over,
// and the one at index 4 is accepted.
bool containsWord(const QString& text, const QString& word)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype p = text.indexOf(word, from);
        if (p < 0)
            return false;
        const bool before = p > 0 && text[p - 1].isLetter();
        const qsizetype e = p + word.size();
        const bool after = e < text.size() && text[e].isLetter();
        if (!before && !after)
            return true;
        from = p + 1;
    }
}

bool containsAny(const QString& s, const QStringList& markers)
{
    for (const QString& m : markers) {
        if (s.contains(m))
            return true;
    }
    return false;
}

bool startsWithAny(const QString& s, const QStringList& starts)
{
    for (const QString& m : starts) {
        if (s.startsWith(m))
            return true;
    }
    return false;
}

QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// One rule of the region codes: the stems (any of them) as a pattern on the
// lower-cased address, and a text whose presence cancels the rule.
struct RegionRule {
    QRegularExpression pattern;
    QString code;
    QString unless;
};

// The words are escaped, so they match literally, and become alternatives of one pattern. Matching
// is case-sensitive and also hits inside longer words, so stems must be lower case and written
// with "е" for "ё", as GetRegionCode prepares the address.
RegionRule stems(std::initializer_list<const char*> words, const char* code, const char* unless = "")
{
    QStringList parts;
    for (const char* w : words)
        parts << QRegularExpression::escape(QString::fromUtf8(w));
    return {QRegularExpression(parts.join(u'|'), QRegularExpression::UseUnicodePropertiesOption),
            QString::fromUtf8(code), QString::fromUtf8(unless)};
}

RegionRule pattern(const char* re, const char* code)
{
    return {QRegularExpression(QString::fromUtf8(re), QRegularExpression::UseUnicodePropertiesOption),
            QString::fromUtf8(code), {}};
}

// In the order they are tested: the last rule that holds gives the code.
const QList<RegionRule>& regionRules()
{
    // A stem may also hit inside another region's name, so the narrower rule has to stand later.
    // "томск" matches "омск" first and gets 55, then its own rule sets 70; "ямало-ненецкий" gets
    // 83 and then 89. Moving or sorting rows can therefore change results.
    static const QList<RegionRule> rules = {
        stems({"адыгея"}, "01"),
        stems({"башкортостан"}, "02"),
        stems({"бурятия"}, "03"),
        stems({"дагестан"}, "05"),
        stems({"ингушетия"}, "06"),
        stems({"кабардино"}, "07"),
        stems({"калмыкия"}, "08"),
        stems({"карачаево"}, "09"),
        stems({"карелия"}, "10"),
        stems({"коми"}, "11"),
        stems({"марий"}, "12"),
        stems({"мордовия"}, "13"),
        stems({"якутия", "республика саха"}, "14"),
        stems({"осетия"}, "15"),
        stems({"татарстан"}, "16"),
        stems({"тыва"}, "17"),
        stems({"удмуртская"}, "18"),
        stems({"хакасия"}, "19"),
        stems({"чувашская"}, "21"),
        stems({"алтай"}, "22"),
        // The Republic of Altai is not the Altai territory.
        pattern("республика\\s+алтай|респ\\.?\\s*алтай|алтай\\s+респ|горно-алтайск", "04"),
        stems({"краснодар"}, "23"),
        stems({"красноярс"}, "24"),
        stems({"приморский"}, "25"),
        stems({"ставрополь"}, "26"),
        stems({"хабаровс"}, "27"),
        stems({"амурская"}, "28"),
        stems({"архангельс"}, "29"),
        stems({"астрахан"}, "30"),
        stems({"белгород"}, "31"),
        stems({"брянск"}, "32"),
        stems({"владимир"}, "33"),
        stems({"волгоград"}, "34"),
        stems({"волог"}, "35"),
        stems({"воронеж"}, "36"),
        stems({"иванов"}, "37"),
        stems({"иркутск"}, "38"),
        stems({"калининград"}, "39"),
        stems({"калуж"}, "40"),
        stems({"камчат"}, "41"),
        stems({"кемеро"}, "42"),
        stems({"киров"}, "43"),
        stems({"костром"}, "44"),
        stems({"курган"}, "45"),
        stems({"курск"}, "46"),
        stems({"ленинград"}, "47"),
        stems({"липецк"}, "48"),
        stems({"магадан"}, "49"),
        stems({"московская"}, "50"),
        stems({"мурманск"}, "51"),
        stems({"нижегород"}, "52"),
        // Novgorod the Great; Nizhny Novgorod belongs to 52.
        pattern("(?<!нижний )(?<!нижнем )(?<!нижнего )(?<!н\\.)(?<!н\\. )новгород", "53"),
        pattern("нижн(ий|ем|его)\\s+новгород|н\\.\\s*новгород", "52"),
        stems({"новосибирс"}, "54"),
        stems({"омск"}, "55"),
        stems({"оренбург"}, "56"),
        stems({"орловс", "орел"}, "57", "горел"),
        stems({"пензен", "пенза"}, "58"),
        stems({"пермск", "пермь"}, "59"),
        stems({"псков"}, "60"),
        stems({"ростов"}, "61"),
        stems({"рязан"}, "62"),
        stems({"самар"}, "63"),
        stems({"саратов"}, "64"),
        stems({"сахалин"}, "65"),
        stems({"свердлов"}, "66"),
        stems({"смоленск"}, "67"),
        stems({"тамбов"}, "68"),
        stems({"твер"}, "69"),
        stems({"томск"}, "70"),
        stems({"тульская", "тула"}, "71"),
        stems({"тюмен"}, "72"),
        stems({"ульяновск"}, "73"),
        stems({"челябинск"}, "74"),
        stems({"забайкальск"}, "75"),
        stems({"ярослав"}, "76"),
        stems({"москва"}, "77"),
        stems({"петербург"}, "78"),
        stems({"еврей"}, "79"),
        stems({"крым"}, "82"),
        stems({"ненецкий"}, "83"),
        stems({"ханты"}, "86"),
        stems({"чукотский"}, "87"),
        stems({"ямало"}, "89"),
        stems({"севастополь"}, "92"),
        stems({"чеченская"}, "95"),
    };
    return rules;
}

}  // namespace

QString GetShortName(const QString& FullName)
{
    // Blanks around the name and runs of them between its words are one
    // blank: neither an empty surname nor a blank as an initial.
    const QString name = FullName.simplified();
    QString prefix;
    QString rest = name;
    if (name.left(3) == u"ИП ") {
        prefix = name.left(3);
        rest = name.mid(3);
    }
    if (rest.contains(u'.'))
        return rest;
    // Collects the first character of each word: rest[0], then whatever follows a blank. This
    // relies on simplified() having left single blanks, so that the next character starts a word.
    QString initials;
    if (!rest.isEmpty())
        initials += rest[0];
    for (qsizetype i = 0; i + 1 < rest.size(); ++i) {
        if (rest[i] == u' ')
            initials += rest[i + 1];
    }
    const qsizetype blank = rest.indexOf(u' ');
    const QString surname = blank < 0 ? rest.left(1) : rest.left(blank);
    QString shortName;
    // initials[0] belongs to the surname, so the printed ones begin at index 1. "ИП Иванов Иван
    // Петрович" collects "ИИП" and gives "ИП Иванов И.П."; words after the third are ignored. A
    // single word or an empty text falls to the last branch unchanged.
    if (initials.size() >= 3)
        shortName = surname + u' ' + initials[1] + u'.' + initials[2] + u'.';
    else if (initials.size() == 2)
        shortName = surname + u' ' + initials[1] + u'.';
    else
        shortName = rest;
    return prefix + shortName;
}

// Swaps by the first rule whose left side begins the name and then returns, so a form just written
// out is not shortened again by a later row. Comparison is case-sensitive and includes the blank
// after the form; a name that fits no row comes back as it was.
QString GetCutBack(const QString& CurName)
{
    static const QList<QPair<QString, QString>> rules = {
        {QStringLiteral("ООО "), QStringLiteral("Общество с ограниченной ответственностью ")},
        {QStringLiteral("ПАО "), QStringLiteral("Публичное акционерное общество ")},
        {QStringLiteral("АО "), QStringLiteral("Акционерное общество ")},
        {QStringLiteral("ИП "), QStringLiteral("Индивидуальный предприниматель ")},
        {QStringLiteral("Общество с ограниченной ответственностью "), QStringLiteral("ООО ")},
        {QStringLiteral("Публичное акционерное общество "), QStringLiteral("ПАО ")},
        {QStringLiteral("Акционерное общество "), QStringLiteral("АО ")},
        {QStringLiteral("Индивидуальный предприниматель "), QStringLiteral("ИП ")},
    };
    for (const auto& [from, to] : rules) {
        if (!CurName.startsWith(from))
            continue;
        // Every occurrence that stands as a word: the same letters ending a
        // word of the name ("АО \"РАО ...\"", "ИП ТИП ...") are the name's own.
        QString r;
        qsizetype done = 0;
        for (qsizetype p = CurName.indexOf(from); p >= 0; p = CurName.indexOf(from, p + from.size())) {
            if (p > 0 && CurName[p - 1].isLetter())
                continue;
            // Copies what lies between the last swap and this one. Skipped matches do not move
            // done, so their letters are copied later: "АО РАО Свет" becomes "Акционерное общество
            // РАО Свет".
            r += QStringView(CurName).sliced(done, p - done);
            r += to;
            done = p + from.size();
        }
        return r + QStringView(CurName).sliced(done);
    }
    return CurName;
}

namespace {

// "ип" counts as a word only: "Типография" is no sole trader.
QString bossPost(const QString& title, const QString& director, const QString& soleTrader)
{
    const QString t = title.toLower();
    const QString d = director.toLower();
    // A title that names a company wins over the sole-trader words: "ООО Предприниматель" goes on
    // to the director's text below.
    if ((containsWord(t, QStringLiteral("ип")) || t.contains(QStringLiteral("предприниматель")))
        && !t.contains(QStringLiteral("ооо")) && !t.contains(QStringLiteral("общество")))
        return soleTrader;
    // Tested before "дирек", since "генеральный директор" holds both stems and would otherwise
    // give plain "Директор".
    if (d.contains(QStringLiteral("генер")))
        return QStringLiteral("Генеральный директор");
    if (d.contains(QStringLiteral("дирек")))
        return QStringLiteral("Директор");
    if (d.contains(QStringLiteral("управ")) && d.contains(QStringLiteral(" ип")))
        return QStringLiteral("Управляющий ИП");
    return QStringLiteral("Руководитель");
}

}  // namespace

QString GetBossPost(const QString& FirmTitle, const QString& ClientDirector)
{
    return bossPost(FirmTitle, ClientDirector, QStringLiteral("Индивидуальный предприниматель"));
}

QString GetClientBossPost(const QString& ClientTitle, const QString& DirName)
{
    return bossPost(ClientTitle, DirName, QStringLiteral("Предприниматель"));
}

// Blanks and full stops become line breaks, so "иванов и.о." yields "Иванов", "И" and "О". value()
// gives an empty text for a missing part, and parts after the third are dropped.
SeparateName GetSeparateName(const QString& s)
{
    QString t = s;
    t.replace(u' ', u'\n').replace(u'.', u'\n');
    const QStringList lines = SplitLines(t);
    return {capitalised(lines.value(0)), capitalised(lines.value(1)), capitalised(lines.value(2))};
}

// Cuts the address at commas and tests each segment against all seven kinds of marker. The tests
// are independent: "пер. Садовый д. 3" without a comma is stored whole as both street and house.
// When two segments fit one field, the later replaces the earlier, and a segment without a marker
// is left out.
SeparateAddress GerSeparateAddress(const QString& s)
{
    // Matching is case-sensitive, so each spelling to be recognised needs its own entry; blanks
    // and full stops inside an entry are part of the match.
    static const QStringList area = {"район", "р-н", "РАЙОН", "Р-Н"};
    static const QStringList city = {"г.", "город", "Г.", "Город", "ГОРОД", "Г ", "г "};
    static const QStringList locality = {"пгт", "с.", "село", "С.", "СЕЛО", "С ", "c ", "пос.", "поселок", "дер.",
                                         "деревня"};
    static const QStringList street = {
        "ул.", "улица", "Ул.", "УЛИЦА", "УЛ.", "ул ", "УЛ ", "проспект", "пр-т", "Проспект", "Пр-т", "ПРОСПЕКТ",
        "ПР-Т", "ПР-КТ", "пр-кт", "проезд", "пр-д", "Проезд", "ПРОЕЗД", "ПР ", "пр ", "бульвар", "шоссе", "тер.",
        "ш.", "переулок", "Ш.", "Переулок", "Ш ", "ш ", "ШОССЕ", "Шоссе", "тупик", "ТУПИК", "набережная",
        "Набережная", "НАБ.", "наб.", "НАБ ", "наб ", "участок", "УЧАСТОК", "пер."};
    static const QStringList streetStarts = {" тер ", " ТУП", " туп", " пер"};
    static const QStringList house = {"д.", "дом", "Дом", " Д.", " д ", " Д ", "ДОМ", "здание", "ЗДАНИЕ", "зд.",
                                      "ЗД."};
    static const QStringList building = {"корп.", "корпус", "КОРП.", "КОРПУС.", "Корп.", "Корпус.", "корп ",
                                         "КОРП ", "литер", "лит.", "Литер", "Лит.", "ЛИТЕР", "ЛИТ.", "строение",
                                         "стр.", "Строение", "Стр.", "СТРОЕНИЕ", "СТР."};
    static const QStringList room = {
        "кв.", "квартира", "Кв.", "Квартира", "КВ.", "КВАРТИРА", "офис", "оф.", "Офис", "Оф.", "ОФИС", "ОФ.",
        "комната", "к.", "Комната", "К.", "ком.", "пом.", "Ком.", "Пом.", "КОМ.", "ПОМ.", "КОМ ", "ком ",
        "помещение", "Помещение", "ПОМЕЩЕНИЕ", "помещ ", "ПОМЕЩ ", "помещ.", "ПОМЕЩ.", "ПОМ/", "пом/", "каб.",
        "кабинет", "Каб.", "Кабинет", "КАБ.", "КАБИНЕТ"};
    static const QStringList roomStarts = {" п."};

    SeparateAddress a;
    QString t = s;
    t.replace(u',', u'\n');
    for (const QString& segment : SplitLines(t)) {
        // Only the stored value is trimmed. The tests read the untrimmed segment, because entries
        // such as " Д." or " п." need the blank that follows a comma.
        const QString v = segment.trimmed();
        if (containsAny(segment, area))
            a.CurArea = v;
        // "городской округ" contains "город", so such a segment would otherwise land in the city
        // field.
        if (containsAny(segment, city) && !segment.contains(QStringLiteral("округ"))
            && !segment.contains(QStringLiteral("ОКРУГ")))
            a.CurCity = v;
        if (containsAny(segment, locality))
            a.CurLocality = v;
        if (containsAny(segment, street) || startsWithAny(segment, streetStarts))
            a.CurStreet = v;
        if (containsAny(segment, house))
            a.CurHouse = v;
        if (containsAny(segment, building))
            a.CurBuilding = v;
        if (containsAny(segment, room) || startsWithAny(segment, roomStarts))
            a.CurRoom = v;
    }
    return a;
}

QString GetRegionCode(const QString& AddressValue)
{
    // "ё" as "е": the register writes "Орёл", the stems "орел".
    const QString t = AddressValue.toLower().replace(u'ё', u'е');
    QString code;
    for (const RegionRule& r : regionRules()) {
        // The cancelling text counts anywhere in the address: in "ул. Горелова, Псков" the stem
        // "орел" matches, "горел" cancels 57, and 60 follows from "псков".
        if (r.pattern.match(t).hasMatch() && (r.unless.isEmpty() || !t.contains(r.unless)))
            code = r.code;
    }
    return code;
}

// An empty setting means the same as "1". Values other than "0", "1" and empty, not just "2", give
// Auto.
PhoneFormat PhoneFormatOf(const QString& setting)
{
    const QString v = setting.trimmed();
    if (v.isEmpty() || v == u"1")
        return PhoneFormat::Offer;
    if (v == u"0")
        return PhoneFormat::Keep;
    return PhoneFormat::Auto;
}

// Works part by part, so a number may be written with brackets, blanks and dashes: "8 (900)
// 000-00-01; +7 900 000-00-02" gives "79000000001, 79000000002". Length is not checked.
QString StandardPhoneNumber(const QString& s)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList numbers;
    for (const QString& part : s.split(separators)) {
        QString digits;
        for (const QChar c : part) {
            if (c >= u'0' && c <= u'9')
                digits += c;
        }
        // Parts without digits are dropped, so the empty piece between a carriage return and its
        // line feed adds no stray ", ".
        if (digits.isEmpty())
            continue;
        if (digits.startsWith(u'8'))
            digits[0] = u'7';
        numbers << digits;
    }
    return numbers.join(QStringLiteral(", "));
}

QString GetCodeType(int Code)
{
    if (Code == 1)
        return QStringLiteral("УНП");
    if (Code == 2)
        return QStringLiteral("БИН");
    return QStringLiteral("ИНН");
}

// Nothing takes the place of a break, so "12" and "34" on two lines become "1234".
QString JoinLines(const QString& text)
{
    QString t = text;
    t.remove(u'\r').remove(u'\n');
    return t;
}

QPair<QString, QString> SplitInnKpp(const QString& stored)
{
    const qsizetype slash = stored.indexOf(u'/');
    if (slash < 0)
        return {stored, {}};
    // Later slashes stay in the second part: "123/456/7" gives "123" and "456/7".
    return {stored.left(slash), stored.mid(slash + 1, 255)};
}

}  // namespace kv
