/*
 * Turns the text answer of a lookup service into fields of a Requisites record. CleanServiceAnswer
 * strips the page down to lines, and the two Apply functions read such lines purely by position,
 * so the order of lines is the whole format. Both check the line count before reading and return
 * false when it does not fit.
 */
#include "shell/CompanyLookup.h"

#include "shell/NamesAddresses.h"
#include "shell/Requisites.h"

namespace kv {

QStringList CleanServiceAnswer(const QString& page)
{
    QString t = page;
    // "</head>" has 7 characters, so 8 also takes the one after it.
    const qsizetype head = t.indexOf(QStringLiteral("</head>"));
    // Everything up to and including the character after "</head>".
    t.remove(0, head >= 0 ? head + 8 : 7);
    if (const qsizetype end = t.indexOf(QStringLiteral("</html>")); end >= 0)
        t.remove(end, 7);
    t.remove(QStringLiteral("<br>"));
    t = TrimControls(t);
    t.replace(QStringLiteral("ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ"),
              QStringLiteral("Общество с ограниченной ответственностью"));
    t.replace(QStringLiteral("ИНДИВИДУАЛЬНЫЙ ПРЕДПРИНИМАТЕЛЬ"), QStringLiteral("Индивидуальный предприниматель"));
    t.replace(QStringLiteral("АКЦИОНЕРНОЕ ОБЩЕСТВО"), QStringLiteral("Акционерное общество"));
    return SplitLines(t);
}

bool ApplyCompanyAnswer(const QStringList& lines, Requisites& rec, bool EGRYL)
{
    // Exactly 11 lines are needed, as indexes 0 to 10 are read. On failure an empty Firm marks the
    // miss and the other fields keep their values.
    if (lines.size() != 11) {
        rec.Firm.clear();
        return false;
    }
    const auto quoted = [](QString s) { return s.replace(QStringLiteral("''"), QStringLiteral("\"")); };
    rec.Firm = quoted(lines[0]);
    rec.FullName = quoted(lines[1]);
    rec.INN = lines[2];
    rec.KPP = lines[3];
    rec.OGRN = lines[4];
    rec.OKPO = lines[5];
    rec.OKATO = lines[6];
    const QString& director = lines[7];
    const QString& post = lines[8];
    // Director and post must both be present; otherwise the record gets the wording for an
    // individual entrepreneur.
    if (!director.isEmpty() && !post.isEmpty()) {
        rec.ClientDirector = (post.toLower().contains(QStringLiteral("генер")) ? QStringLiteral("Генерального директора ")
                                                                              : QStringLiteral("Директора "))
                             + director;
        rec.DirMark = GetShortName(director);
        rec.ClientBasis = QStringLiteral("Устава");
    } else {
        rec.ClientBasis = QStringLiteral("листа записи Единого государственного реестра индивидуальных "
                                         "предпринимателей от ");
        if (rec.Firm.contains(QStringLiteral("ИП")))
            rec.DirMark = GetShortName(rec.Firm.mid(3, 255));
    }
    rec.Address = EGRYL ? lines[10] : lines[9];
    return true;
}

bool ApplyBankAnswer(const QStringList& lines, Requisites& rec)
{
    // Lines beyond the third are ignored.
    if (lines.size() < 3) {
        rec.Bank.clear();
        rec.CorAccount.clear();
        return false;
    }
    QString city = lines[0];
    // "г Москва" becomes "г. Москва" before it is joined to the bank's name.
    if (city.startsWith(QStringLiteral("г ")))
        city.replace(QStringLiteral("г "), QStringLiteral("г. "));
    rec.Bank = lines[1] + u' ' + city;
    rec.CorAccount = lines[2];
    return true;
}

}  // namespace kv
