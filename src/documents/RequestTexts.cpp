/*
 * Builds the text pieces that an order request prints: money notes and sums in words, a party's
 * requisites block, passport, ownership and dimension texts, tariff and time terms, and the route.
 * The functions keep no data between calls; settings, caches and the loaded firm come through the
 * AppContext they are given. Empty input mostly gives an empty string, so a caller can join or
 * drop pieces without testing them first, while a sum that cannot be worded is reported by a
 * DocumentError. Route data goes through RouteFromAddresses, then SetRoutePoint for the details of
 * single points, then RouteTableRows. Settlement texts form a chain as well: NumberedAddresses
 * numbers the addresses, AddressSettlements cuts each one down, and ShortSettlements takes the
 * numbers off again.
 */
#include "documents/RequestTexts.h"

#include "documents/DocumentMoney.h"
#include "documents/InWord.h"
#include "documents/PDUnit.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"
#include "shell/VatRates.h"

#include <QRegularExpression>

#include <cmath>

#include <array>

namespace kv {

namespace {

// One line of a requisites block: its box of "Реквизиты в заявке" (-1
// always) and its text.
struct Requisite {
    // Used directly as an index into the fourteen boxes, so it must be -1 or 0 to 13.
    int box;
    QString line;
};

// Keeps an empty value empty instead of leaving a bare label, which is what lets block() drop the
// line.
QString prefixed(const QString& prefix, const QString& value)
{
    return value.isEmpty() ? QString() : prefix + value;
}

// Joins the lines whose box is ticked, or that have no box, and skips empty ones so the block has
// no blank rows.
QString block(const std::array<bool, 14>& boxes, const QList<Requisite>& lines)
{
    QStringList out;
    for (const Requisite& r : lines)
        if ((r.box < 0 || boxes[std::size_t(r.box)]) && !r.line.isEmpty())
            out << r.line;
    return out.join(u'\n');
}

// Returns either one merged line or exactly three in the order legal, actual, postal.
// PartyRequisitesBlock tells the two cases apart by the size and relabels by position, so keep
// both the count and the order.
QList<Requisite> addresses(const std::array<bool, 14>& boxes, const QString& legal, const QString& actual, const QString& postal)
{
    // The three are merged only when all of their boxes are ticked; otherwise the single line
    // would stand for an address the settings leave out. It carries box -1 because the boxes have
    // already been tested here.
    if (!legal.isEmpty() && legal == actual && legal == postal && boxes[4] && boxes[5] && boxes[6])
        return {{-1, QStringLiteral("Адрес: ") + legal}};
    return {{4, prefixed(QStringLiteral("Юр. адрес: "), legal)},
            {5, prefixed(QStringLiteral("Факт. адрес: "), actual)},
            {6, prefixed(QStringLiteral("Почт. адрес: "), postal)}};
}

const QRegularExpression& lineBreaks()
{
    // The two-character break comes first in the pattern, so a Windows line end counts as one
    // break and does not yield an extra empty line. Being static, the pattern is built once.
    static const QRegularExpression re(QStringLiteral("\r\n|\n|\r"));
    return re;
}

}  // namespace

// ---- money ----------------------------------------------------------------

RequestMoney RequestMoneyTexts(AppContext& ctx, Money sum, int payKind, const QDateTime& start, Money untaxed)
{
    // The rate is filled in for every kind of payment, but vat, net and withVat are set only for
    // kind 1. The other kinds get at most a name and a note.
    RequestMoney m;
    // An order without a valid start passes a null date, together with the rate from the settings.
    m.rate = VatRateOn(start.isValid() ? start.date() : QDate(), ctx.env().NDS);
    switch (payKind) {
    case 0: m.payName = QStringLiteral("Наличный расчет"); break;
    case 1:
    case 2: m.payName = QStringLiteral("Безналичный расчет"); break;
    case 3: m.payName = QStringLiteral("Банковская карта"); break;
    default: m.payName = payKind > 0 ? ctx.caches().PAY_TYPE.value(payKind) : QString();
    }
    if (payKind == 1) {
        // The VAT inside the sum by the money routine of every document, at
        // the rate of the order's day.
        PaymentDocument doc;
        // The sum is split in two: the part that bears VAT goes in first, then the untaxed part,
        // if any, as an amount without VAT. Both must be added before FinishDocumentMoney works
        // out the tax.
        AddDocumentAmount(doc, sum - untaxed, true, -1);
        if (untaxed != Money())
            AddDocumentAmount(doc, untaxed, false, -1);
        FinishDocumentMoney(doc, VatTerms{.rate = m.rate, .rule = NdsInside});
        m.vat = doc.Vat;
        // The net is the whole sum less the VAT, so it still includes the untaxed part.
        m.net = sum - doc.Vat;
        m.withVat = true;
        m.vatNote = QStringLiteral(", в т.ч. НДС ") + PlainAmount(m.vat);
    } else if (payKind == 2) {
        // The notes begin with a comma because they are meant to follow other text directly.
        m.vatNote = QStringLiteral(", без НДС");
    } else if (payKind > 3 && (m.payName.contains(QStringLiteral("НДС0")) || m.payName.contains(QStringLiteral("НДС 0")))) {
        // A further kind whose name mentions zero VAT is shown as an ordinary cashless payment,
        // with the zero rate moved to the note. Kinds 0 to 3 never reach this test of the name.
        m.payName = QStringLiteral("Безналичный расчет");
        m.vatNote = QStringLiteral(", НДС 0%");
    }
    return m;
}

// Writes kopecks as a decimal with a comma and no trailing zeros: 150000 gives "1500", 150050
// gives "1500,5", 150005 gives "1500,05" and -5 gives "-0,05".
QString PlainAmount(Money value)
{
    const std::int64_t k = value.kopecks();
    // Adding one before the negation and again after it keeps the most negative 64-bit value from
    // overflowing.
    const std::uint64_t a = k < 0 ? std::uint64_t(-(k + 1)) + 1 : std::uint64_t(k);
    QString s = (k < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100);
    const int cents = int(a % 100);
    if (cents != 0) {
        s += u',' + QString::number(cents / 10);
        if (cents % 10 != 0)
            s += QString::number(cents % 10);
    }
    return s;
}

// Words the sum by the currency's language file. A sum below zero or above kMaxKopecks is worded
// as zero here; AmountInWordsOrFail refuses such a sum instead.
QString AmountInWords(AppContext& ctx, Money sum, const QString& languageFile)
{
    TInWord words;
    const QString file = languageFile.trimmed();
    // The built-in words are roubles: good for the roubles' file only. The
    // sum of another currency is never worded in roubles.
    const bool roubles = file.compare(QStringLiteral("Ruble.lng"), Qt::CaseInsensitive) == 0;
    if (file.isEmpty())
        throw DocumentError(QStringLiteral("Сумма прописью"), QStringLiteral("Для валюты не указан файл суммы прописью."));
    // A refused name throws the same error as an unreadable file. Since it cannot equal the
    // roubles' file name, it always ends in the DocumentError below, never in the built-in words.
    try {
        // Only a plain file name of the program folder is read.
        if (file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.'))
            throw InWordError(QStringLiteral("Файл %1 не найден!").arg(file));
        // The name is appended as it is, so ProgramDir has to end with a separator.
        words.LoadFromFile(ctx.env().ProgramDir + file);
    } catch (const InWordError& e) {
        // For the roubles' file the failure is dropped and the built-in words serve; for another
        // currency it is reported, with the file name and the message escaped for HTML.
        if (!roubles)
            throw DocumentError(QStringLiteral("Сумма прописью"),
                                QStringLiteral("Не удалось прочитать файл суммы прописью <b>%1</b>:<br>%2")
                                    .arg(file.toHtmlEscaped(), e.message().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    }
    words.setTarget([](const QString&) {});
    if (sum.kopecks() >= 0 && sum.kopecks() <= TInWord::kMaxKopecks)
        return words.GetInWord(sum);
    return words.GetInWord(Money());
}

QString AmountInWordsOrFail(AppContext& ctx, Money sum, const QString& languageFile)
{
    // The range is tested before the file is touched, so an impossible sum is reported as such
    // even when the language file is also missing.
    if (sum.kopecks() < 0 || sum.kopecks() > TInWord::kMaxKopecks)
        throw DocumentError(QStringLiteral("Сумма прописью"),
                            QStringLiteral("Сумму <b>%1</b> нельзя написать прописью.").arg(PlainAmount(sum).toHtmlEscaped()));
    return AmountInWords(ctx, sum, languageFile);
}

// ---- requisites -----------------------------------------------------------

QString TaxNumbersLine(int codeKind, const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const auto [inn, kpp] = SplitInnKpp(stored);
    // The slash in the stored text decides whether the КПП part is added, not whether kpp came out
    // empty.
    return GetCodeType(codeKind) + u' ' + inn + (stored.contains(u'/') ? QStringLiteral(" КПП ") + kpp : QString());
}

// Collects the lines in printing order and leaves the choice by boxes to block(). A private person
// gets passport data in place of the registration codes, and those lines depend on no box.
QString PartyRequisitesBlock(AppContext& ctx, const PartyRequisites& p)
{
    const std::array<bool, 14>& boxes = ctx.options().system.OrderData;
    QList<Requisite> r = {{-1, p.name}, {0, p.innLine}};
    if (!p.privatePerson) {
        r << Requisite{1, prefixed(QStringLiteral("ОГРН "), p.ogrn)} << Requisite{2, prefixed(QStringLiteral("ОКТМО "), p.okato)}
          << Requisite{3, prefixed(QStringLiteral("ОКПО "), p.okpo)};
    } else if (!p.passport.isEmpty()) {
        r << Requisite{-1, QStringLiteral("Паспортные данные:")} << Requisite{-1, p.passport};
    }
    QList<Requisite> places = addresses(boxes, p.legal, p.actual, p.postal);
    // Three entries mean the addresses were not merged, so the first two can take the labels used
    // for a person. A merged one keeps its plain "Адрес:" label.
    if (p.privatePerson && places.size() == 3) {
        places[0].line = prefixed(QStringLiteral("Адрес прописки: "), p.legal);
        places[1].line = prefixed(QStringLiteral("Адрес проживания: "), p.actual);
    }
    r << places;
    r << Requisite{7, p.phone.isEmpty() ? QString() : QStringLiteral("Тел.: ") + GetShowPhone(p.phone)};
    r << Requisite{8, p.fax.isEmpty() ? QString() : QStringLiteral("Факс: ") + GetShowPhone(p.fax)};
    r << Requisite{13, prefixed(QStringLiteral("E-mail: "), p.mail)};
    // With bankLinesByFirstBox set, an unticked box 9 removes all four bank lines. When it is
    // ticked, or the flag is off, each line still obeys its own box.
    if (!p.bankLinesByFirstBox || boxes[9]) {
        r << Requisite{9, prefixed(QStringLiteral("р/с "), p.account)};
        r << Requisite{10, p.bank};
        r << Requisite{11, prefixed(QStringLiteral("к/с "), p.cor)};
        r << Requisite{12, prefixed(QStringLiteral("БИК "), p.bik)};
    }
    return block(boxes, r);
}

QString LoadedFirmRequisites(AppContext& ctx)
{
    const ExtractData& firm = ctx.extractData();
    QString inn = GetCodeType(firm.NumberCode) + u' ' + firm.INN;
    if (!firm.KPP.isEmpty())
        inn += QStringLiteral(" КПП ") + firm.KPP;
    // The initialisers must follow the order of the struct's declaration. privatePerson, passport
    // and bankLinesByFirstBox are not named and so keep their defaults.
    return PartyRequisitesBlock(ctx, {.name = firm.FirmFullName,
                                      .innLine = inn,
                                      .ogrn = firm.OGRN,
                                      .okato = firm.OKATO,
                                      .okpo = firm.OKPO,
                                      .legal = firm.Address,
                                      .actual = firm.FaktAddress,
                                      .postal = firm.PostAddress,
                                      .phone = firm.Phone,
                                      .fax = firm.Fax,
                                      .mail = firm.EMail,
                                      .account = firm.BankAccount,
                                      .bank = firm.BankName,
                                      .cor = firm.CorAccount,
                                      .bik = firm.BIK});
}

QStringList RequestHeaderNames(AppContext& ctx)
{
    if (!ctx.options().system.HeaderData)
        return {};
    return {QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$"), QStringLiteral("$КЛТ_N$")};
}

// ---- people and vehicles --------------------------------------------------

QString PassportLine(const QString& passport)
{
    // The stored text is read by line position and printed in another order: lines A, B, C, D
    // become "A, выдан C, B, код подразделения D". Lines past the fourth are ignored.
    QStringList lines = passport.split(lineBreaks());
    for (QString& l : lines)
        l = l.trimmed();
    // Padding to four lines makes the fixed indexes below valid for a shorter text.
    while (lines.size() < 4)
        lines << QString();
    // The fourth line alone is not enough to print anything.
    if (lines[0].isEmpty() && lines[2].isEmpty() && lines[1].isEmpty())
        return {};
    QString first = lines[0];
    // One pass only halves a run of spaces (four become two), so it repeats until no pair is left.
    while (first.contains(QStringLiteral("  ")))
        first.replace(QStringLiteral("  "), QStringLiteral(" "));
    QString out = first;
    if (!lines[2].isEmpty())
        out += QStringLiteral(", выдан ") + lines[2];
    if (!lines[1].isEmpty())
        out += QStringLiteral(", ") + lines[1];
    if (!lines[3].isEmpty())
        out += QStringLiteral(", код подразделения ") + lines[3];
    return out;
}

QString ContactLinks(const QString& mail, const QString& skype, const QString& icq)
{
    QStringList out;
    if (!mail.isEmpty())
        out << QStringLiteral("E-mail: ") + mail;
    if (!skype.isEmpty())
        out << QStringLiteral("Skype: ") + skype;
    if (!icq.isEmpty())
        out << QStringLiteral("ICQ: ") + icq;
    return out.join(u'\n');
}

// Returns the code and the code with its text. The numbering changes on the boundary day, which
// itself counts as new, as does an invalid start: stored 2 gives "3 - аренда" from then on and "2
// - аренда" before. Stored 4 and 5 have no code before it and give an empty pair.
QPair<QString, QString> OwnershipTexts(int ownership, const QDateTime& start)
{
    const bool after = !start.isValid() || start >= QDateTime(QDate(2022, 3, 1), QTime(0, 0));
    auto pair = [](const char* code, const char* text) { return QPair<QString, QString>(QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral(" - ") + QString::fromUtf8(text)); };
    switch (ownership) {
    case 1: return pair("1", "собственность");
    case 2: return after ? pair("3", "аренда") : pair("2", "аренда");
    case 3: return after ? pair("4", "лизинг") : pair("3", "лизинг");
    case 4: return after ? pair("2", "совместная собственность супругов") : QPair<QString, QString>();
    case 5: return after ? pair("5", "безвозмездное пользование") : QPair<QString, QString>();
    default: return {};
    }
}

QString LineBreaksAsCommas(const QString& s)
{
    QString t = s;
    // The pair goes first; replacing the single characters first would turn one Windows line end
    // into two commas.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    t.replace(u'\n', QStringLiteral(", "));
    t.replace(u'\r', QStringLiteral(", "));
    return t;
}

QString RequestDate(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Fifteen significant digits hide binary rounding noise, and this format drops trailing zeros:
// 12.50 gives "12,5".
QString GeneralNumber(double v)
{
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// Gives the sizes and, when all three parse as numbers, the volume: "13,6", "2,45" and "2,7" end
// in " (89,964 м3)". A size that is not a number leaves only the volume out.
QString DimensionsText(const QString& length, const QString& width, const QString& height)
{
    if (length == u"0" || length.isEmpty() || width.isEmpty() || height.isEmpty())
        return {};
    QString out = length + QStringLiteral(" x ") + width + QStringLiteral(" x ") + height;
    bool ok1 = false, ok2 = false, ok3 = false;
    auto number = [](const QString& s, bool* ok) { return QString(s).replace(u',', u'.').toDouble(ok); };
    const double volume = number(length, &ok1) * number(width, &ok2) * number(height, &ok3);
    // Rounding to nine decimals removes the noise of the multiplication before the number is
    // printed.
    if (ok1 && ok2 && ok3)
        out += QStringLiteral(" (") + GeneralNumber(std::round(volume * 1e9) / 1e9) + QStringLiteral(" м3)");
    return out;
}

// ---- tariff and time ------------------------------------------------------

QString HoursMinutes(int minutes)
{
    // 125 minutes give "2:05"; hours are not wrapped at a day, so 1500 gives "25:00".
    const int h = minutes / 60;
    const int r = minutes - 60 * h;
    return QString::number(h) + u':' + (r < 10 && r >= 0 ? QStringLiteral("0") : QString()) + QString::number(r);
}

QString TimeTerms(int minimal, int feed, int total, bool forwarding)
{
    QStringList parts;
    if (minimal != 0)
        parts << QStringLiteral("Минимальное: ") + HoursMinutes(minimal);
    if (feed != 0)
        parts << QStringLiteral("Время подачи: ") + HoursMinutes(feed);
    // The total is printed even when it is zero, unlike the two parts above, and forwarding adds
    // an hour to it: 480 gives "9:00".
    parts << QStringLiteral("Общее время: ") + HoursMinutes(total + (forwarding ? 60 : 0));
    return parts.join(QStringLiteral(" / "));
}

// The places in the array are fixed: hour, kilometre, first unit, second unit. Zero rates are
// skipped, so {500, 0, 20, 0} gives two items joined by a slash.
QString TariffItems(const double (&rates)[4], const QString& firstUnit, const QString& secondUnit, const QString& currency)
{
    const QString unit = u' ' + currency.trimmed();
    const QString heads[4] = {QStringLiteral("1 ч = "), QStringLiteral("1 км = "), QStringLiteral("1 ") + firstUnit + QStringLiteral(" = "),
                              QStringLiteral("1 ") + secondUnit + QStringLiteral(" = ")};
    QStringList items;
    for (int i = 0; i < 4; ++i)
        if (rates[i] != 0)
            items << heads[i] + GeneralNumber(rates[i]) + unit;
    return items.join(QStringLiteral(" / "));
}

// ---- route ----------------------------------------------------------------

QStringList AddressLines(const QString& route)
{
    // Splitting an empty string would yield one empty address, hence the early return. The
    // separator includes the space, so a semicolon without one stays inside its address.
    if (route.isEmpty())
        return {};
    return route.split(QStringLiteral("; "));
}

// Fills in the addresses only, which fixes the number of points on each side; the other details
// come later through SetRoutePoint.
RouteSides RouteFromAddresses(const QString& loading, const QString& unloading)
{
    RouteSides r;
    for (const QString& a : AddressLines(loading))
        r.load << RoutePoint{.address = a};
    for (const QString& a : AddressLines(unloading))
        r.unload << RoutePoint{.address = a};
    return r;
}

// Side 1 is loading and 2 unloading, and points count from 1. Any other side or a point outside
// the list returns false and leaves the route unchanged.
bool SetRoutePoint(RouteSides& route, int side, int point, const RoutePoint& data)
{
    QList<RoutePoint>* points = side == 1 ? &route.load : side == 2 ? &route.unload : nullptr;
    if (!points || point < 1 || point > points->size())
        return false;
    RoutePoint& p = (*points)[point - 1];
    // The address is saved across the assignment, so the one in data is ignored and the route's
    // own always stays.
    const QString address = p.address;
    p = data;
    p.address = address;
    return true;
}

QList<RouteTableRow> RouteTableRows(const RouteSides& route)
{
    QList<RouteTableRow> rows;
    auto add = [&rows](const RoutePoint& p, bool load) {
        // An address of one character or none counts as no point and gives no rows.
        if (p.address.size() <= 1)
            return;
        rows << RouteTableRow{load ? QStringLiteral("Место загрузки:") : QStringLiteral("Место разгрузки:"), p.address, true};
        // A time of midnight after two spaces means that no time was given, so only the date is
        // left.
        rows << RouteTableRow{QStringLiteral("Дата и время:"), QString(p.when).remove(QStringLiteral("  00:00")), false};
        QStringList contact;
        for (const QString& s : {p.organisation.trimmed(), p.requisites.trimmed(), p.person.trimmed()})
            if (!s.isEmpty())
                contact << s;
        if (!p.phone.trimmed().isEmpty())
            contact << QStringLiteral("тел. ") + p.phone.trimmed();
        rows << RouteTableRow{QStringLiteral("Контактное лицо:"), contact.join(QStringLiteral(", ")), false};
    };
    const qsizetype n = std::max(route.load.size(), route.unload.size());
    // Loading and unloading points alternate by position, and the longer side runs on alone: two
    // loadings and one unloading give first loading, unloading, second loading.
    for (qsizetype i = 0; i < n; ++i) {
        if (i < route.load.size())
            add(route.load[i], true);
        if (i < route.unload.size())
            add(route.unload[i], false);
    }
    return rows;
}

// Turns "A; B" into "1. A" and "2. B" on separate lines. A single address gets no number, which
// ShortSettlements relies on.
QString NumberedAddresses(const QString& route)
{
    const QString text = QString(route).replace(QStringLiteral("; "), QStringLiteral("\n")).trimmed();
    const QStringList lines = text.split(lineBreaks());
    if (lines.size() <= 1)
        return QString(route).replace(QStringLiteral("; "), QStringLiteral("\n"));
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        out << QString::number(i + 1) + QStringLiteral(". ") + lines[i];
    return out.join(u'\n');
}

// Keeps what stands before the first comma of each line, the number included: "1. Тула, ул. Мира"
// gives "1. Тула". A line without a comma stays whole.
QString AddressSettlements(const QString& numbered)
{
    QStringList out;
    for (QString l : numbered.trimmed().split(lineBreaks())) {
        l = l.trimmed();
        const qsizetype comma = l.indexOf(u',');
        out << (comma >= 0 ? l.left(comma) : l);
    }
    return out.join(u'\n');
}

QString ShortSettlements(const QString& settlements)
{
    QStringList lines = settlements.trimmed().split(lineBreaks());
    // Only a text of several lines is taken as numbered. A single line is left alone, so the dot
    // in "г. Тула" does not cost it its beginning.
    if (lines.size() > 1) {
        for (QString& l : lines) {
            const qsizetype dot = l.indexOf(u'.');
            // Skips the dot and the space after it, so "1. Тула" gives "Тула"; the rest is cut at
            // 255 characters.
            if (dot >= 0)
                l = l.mid(dot + 2, 255);
        }
    }
    return lines.join(QStringLiteral("; "));
}

}  // namespace kv
