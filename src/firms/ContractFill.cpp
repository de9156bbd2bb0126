/*
 * Turns a stored contract into a filled document or a PDF. ContractPdf calls FilledContract, which
 * finds and opens the blank, collects the values through ContractPlaceholders and has FillContract
 * put them in. The values are an ordered list of pairs built from the own firm, the counterparty,
 * the manager and, for a performer, the vehicles. Missing database rows give empty or default
 * values instead of stopping the fill, whereas a failure to open the blank or make the PDF is
 * thrown to the caller. Spacing is shared between blanks and values: some values carry their own
 * space, and FillContract tidies what is left before commas.
 */
#include "firms/ContractFill.h"

#include "clients/Clients.h"
#include "firms/Firms.h"
#include "performers/BankAccounts.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"

#include <QDir>
#include <QFile>

namespace kv {

namespace {

using db::Query;

// Underscores that stand in for an empty value: 13 for the firm's phone or fax, 17 for either
// side's signature name.
const QString kLine13 = QString(13, u'_');
const QString kLine17 = QString(17, u'_');

// Codes other than 1 and 2 fall through to "ИНН", including the 0 used when the counterparty's row
// is not found.
QString kindLabel(int code)
{
    return code == 1 ? QStringLiteral("УНП") : code == 2 ? QStringLiteral("БИН") : QStringLiteral("ИНН");
}

// The requisites block: each line whose setting is on and whose value is
// not empty, a line break after every line.
struct Requisite {
    // The value -1 marks the place of the passport text, which depends on no setting.
    int setting;   // 0..13, ContractData1..14
    QString text;  // "" leaves the line out
};

// Lines print in the order of the list, not of the setting numbers: callers put 13, the e-mail,
// between 8 and 9. The setting is used as an index without a check, so apart from -1 it must stay
// within 0 to 13.
QString block(const std::array<bool, 14>& on, const QList<Requisite>& lines, const QString& passport = {})
{
    QString out;
    for (const Requisite& r : lines) {
        if (r.setting == -1) {
            if (!passport.isEmpty())
                out += QStringLiteral("Паспортные данные:\n") + passport + u'\n';
            continue;
        }
        if (on[r.setting] && !r.text.isEmpty())
            out += r.text + u'\n';
    }
    return out;
}

// The counterparty's two numbers share one column, split at the first slash: "123/456" with code 0
// gives "ИНН 123 КПП 456", and "123" gives "ИНН 123".
QString innLine(int code, const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const qsizetype slash = stored.indexOf(u'/');
    if (slash >= 0)
        return kindLabel(code) + u' ' + stored.left(slash) + QStringLiteral(" КПП ") + stored.mid(slash + 1);
    return kindLabel(code) + u' ' + stored;
}

// An empty value loses its prefix too, so that block() drops the line instead of printing a bare
// label.
QString prefixed(const QString& prefix, const QString& value)
{
    return value.isEmpty() ? QString() : prefix + value;
}

// Joins the stored lines in the order first, third, second, fourth: "A\nB\nC\nD" becomes "A, выдан
// C, B, код подразделения D". Carriage returns go first so that Windows line ends do not stay in
// the text. The padding to four lines makes the indexes below valid for shorter texts.
QString passportText(const QString& stored)
{
    QStringList l = QString(stored).remove(u'\r').split(u'\n');
    while (l.size() < 4)
        l << QString();
    // A fourth line on its own does not count as passport data; the empty result makes block()
    // leave out the heading as well.
    if (l[0].trimmed().isEmpty() && l[1].trimmed().isEmpty() && l[2].trimmed().isEmpty())
        return {};
    QString s = QString(l[0]).replace(QStringLiteral("  "), QStringLiteral(" "));
    if (!l[2].isEmpty())
        s += QStringLiteral(", выдан ") + l[2];
    if (!l[1].isEmpty())
        s += QStringLiteral(", ") + l[1];
    if (!l[3].isEmpty())
        s += QStringLiteral(", код подразделения ") + l[3];
    return s;
}

}  // namespace

QString ContractDateText(const QDate& d)
{
    static const char* months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                   "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // This has to precede the month lookup: month() of an invalid date is 0, which would index the
    // table at -1.
    if (!d.isValid())
        return {};
    return QStringLiteral("«%1»  %2  %3 г.").arg(d.day(), 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(months[d.month() - 1])).arg(d.year());
}

QList<QPair<QString, QString>> ContractPlaceholders(AppContext& ctx, ContractSide side, const Contract& c)
{
    db::Database& db = ctx.db();
    const SystemOptions& o = ctx.options().system;
    QList<QPair<QString, QString>> v;
    v << QPair<QString, QString>{QStringLiteral("$NUMBER$"), c.NumberText()};
    v << QPair<QString, QString>{QStringLiteral("$DATE$"), ContractDateText(c.Date)};
    v << QPair<QString, QString>{QStringLiteral("$EXPIRATION$"), c.Expiration.isValid() ? c.Expiration.toString(QStringLiteral("dd.MM.yyyy")) : QString()};

    // A firm that cannot be loaded becomes a default Firm, so the fill goes on with its default
    // fields.
    Firm f = FirmStore(ctx).Load(c.FirmID).value_or(Firm{});
    // The firm's default further account replaces the main one.
    for (const BankListRow& r : BankAccountStore(ctx, BankOwner::Firm, c.FirmID).List()) {
        // The four bank fields are replaced together, so the account number never ends up beside
        // another bank's name or БИК. If the further account cannot be loaded, the main one stays.
        if (r.isDefault && r.id != kMainBankAccount) {
            if (const std::optional<BankAccount> a = BankAccountStore(ctx, BankOwner::Firm, c.FirmID).Load(r.id)) {
                f.BankAccount = a->Account;
                f.BankName = a->BankName;
                f.CorAccount = a->CorAccount;
                f.BIK = a->BIK;
            }
        }
    }
    // The firm keeps its ИНН and КПП in separate fields, so there is no slash to split as in
    // innLine.
    QString firmInn = kindLabel(f.Code) + u' ' + f.INN;
    if (!f.KPP.isEmpty())
        firmInn += QStringLiteral(" КПП ") + f.KPP;
    const QString firmInfo = block(o.ContractData, {{0, firmInn},
                                                    {1, prefixed(QStringLiteral("ОГРН "), f.OGRN)},
                                                    {2, prefixed(QStringLiteral("ОКТМО "), f.OKATO)},
                                                    {3, prefixed(QStringLiteral("ОКПО "), f.OKPO)},
                                                    {4, prefixed(QStringLiteral("Юр. адрес: "), f.Address)},
                                                    {5, prefixed(QStringLiteral("Факт. адрес: "), f.FaktAddress)},
                                                    {6, prefixed(QStringLiteral("Почт. адрес: "), f.PostAddress)},
                                                    {7, prefixed(QStringLiteral("Тел.: "), f.Phone)},
                                                    {8, prefixed(QStringLiteral("Факс: "), f.Fax)},
                                                    {13, prefixed(QStringLiteral("E-mail: "), f.EMAIL)},
                                                    {9, prefixed(QStringLiteral("р/с "), f.BankAccount)},
                                                    {10, prefixed(QStringLiteral("Банк: "), f.BankName)},
                                                    {11, prefixed(QStringLiteral("к/с "), f.CorAccount)},
                                                    {12, prefixed(QStringLiteral("БИК "), f.BIK)}});
    v << QPair<QString, QString>{QStringLiteral("$CITY$"), f.City};
    // Before a comma the trailing space is taken out again by FillContract: "$FIRM$, в лице" first
    // becomes "X , в лице" and then "X, в лице".
    v << QPair<QString, QString>{QStringLiteral("$FIRM$"), f.FullName + u' '};
    // The leading space belongs to the value because the blank has "в лице$FIRM_BOSS$" with none.
    // An empty director gives "в лице ,", which FillContract closes up to "в лице,".
    v << QPair<QString, QString>{QStringLiteral("$FIRM_BOSS$"), u' ' + f.ClientDirector};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_BASIS$"), u' ' + f.ClientBasis};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_TEL$"), f.Phone.isEmpty() ? kLine13 : f.Phone};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_FAX$"), f.Fax.isEmpty() ? kLine13 : f.Fax};
    v << QPair<QString, QString>{QStringLiteral("$FIRM$"), f.FullName};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_EMAIL$"), f.EMAIL};
    // Entered twice so that a blank can carry the requisites block in two places, since a value of
    // several lines fills one occurrence a pass.
    v << QPair<QString, QString>{QStringLiteral("$FIRM_INFO$"), firmInfo};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_INFO$"), firmInfo};
    v << QPair<QString, QString>{QStringLiteral("$FIRM_BOSS_MARK$"), f.DirMark.isEmpty() ? kLine17 : f.DirMark};

    const bool client = side == ContractSide::Client;
    Query q(db, client ? QStringLiteral("select * from Клиенты where ID=:ID") : QStringLiteral("select * from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), c.CounterpartyID).open();
    // Reads the query's current row, and gives an empty string when the counterparty was not
    // found, so the lists below need no check of their own.
    auto col = [&q](const char* name) { return q.isEmpty() ? QString() : q.str(QString::fromUtf8(name)); };
    // A stored 0 means no term of its own: 0 takes the program's default, 10 stays 10. DayForPay,
    // MaxDebt and Код have the same names in both tables, so they are read before the sides part.
    const int payLimit = q.isEmpty() || q.integer(QStringLiteral("DayForPay")) == 0 ? o.DayForPay() : q.integer(QStringLiteral("DayForPay"));
    // Fifteen significant digits keep large sums out of exponent form, and trailing zeros are
    // dropped: 1500.50 prints as "1500,5" and 1000000 as "1000000".
    const QString maxDebt = q.isEmpty() ? QStringLiteral("0") : QString::number(q.number(QStringLiteral("MaxDebt")), 'g', 15).replace(u'.', u',');
    const int code = q.isEmpty() ? 0 : q.integer(QStringLiteral("Код"));
    if (client) {
        // A private person's block leaves out ОГРН, ОКТМО and ОКПО, labels the addresses as
        // registration and residence, and adds the passport text at the -1 entry. A missing row
        // counts as an organisation.
        const bool person = !q.isEmpty() && q.integer(QStringLiteral("FaceType")) == 1;
        const QString info = block(o.ContractData, {{0, innLine(code, col("ИННКПП"))},
                                                    {1, person ? QString() : prefixed(QStringLiteral("ОГРН "), col("ОГРН"))},
                                                    {2, person ? QString() : prefixed(QStringLiteral("ОКТМО "), col("ОКАТО"))},
                                                    {3, person ? QString() : prefixed(QStringLiteral("ОКПО "), col("ОКПО"))},
                                                    {-1, {}},
                                                    {4, prefixed(person ? QStringLiteral("Адрес прописки: ") : QStringLiteral("Юр. адрес: "), col("Адрес"))},
                                                    {5, prefixed(person ? QStringLiteral("Адрес проживания: ") : QStringLiteral("Факт. адрес: "), col("ФактАдрес"))},
                                                    {6, prefixed(QStringLiteral("Почт. адрес: "), col("ПочтАдрес"))},
                                                    {7, prefixed(QStringLiteral("Тел.: "), col("КлтТел"))},
                                                    {8, prefixed(QStringLiteral("Факс: "), col("КлтФакс"))},
                                                    {13, prefixed(QStringLiteral("E-mail: "), col("EMAIL"))},
                                                    {9, prefixed(QStringLiteral("р/с: "), col("РС"))},
                                                    {10, prefixed(QStringLiteral("Банк: "), col("Банк"))},
                                                    {11, prefixed(QStringLiteral("к/с: "), col("КС"))},
                                                    {12, prefixed(QStringLiteral("БИК: "), col("БИК"))}},
                                   person ? passportText(col("Passport")) : QString());
        v << QPair<QString, QString>{QStringLiteral("$CLIENT$"), col("ПолноеНаим")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_BOSS$"), u' ' + col("ВЛице")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_BASIS$"), u' ' + col("НаОсновании")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_TEL$"), u' ' + col("КлтТел")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_FAX$"), u' ' + col("КлтФакс")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_BOSS_MARK$"), col("Подпись").isEmpty() ? kLine17 : col("Подпись")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT$"), col("ПолноеНаим")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_EMAIL$"), col("EMAIL")};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_PAY_LIMIT$"), QString::number(payLimit)};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_MAX_CREDIT$"), maxDebt};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_INFO$"), info};
        v << QPair<QString, QString>{QStringLiteral("$CLIENT_INFO$"), info};
    } else {
        // The same order of lines as for a client, but without the private person's variant, so
        // there is no passport entry here.
        const QString info = block(o.ContractData, {{0, innLine(code, col("ИспИННКПП"))},
                                                    {1, prefixed(QStringLiteral("ОГРН "), col("ИспОГРН"))},
                                                    {2, prefixed(QStringLiteral("ОКТМО "), col("ИспОКАТО"))},
                                                    {3, prefixed(QStringLiteral("ОКПО "), col("ИспОКПО"))},
                                                    {4, prefixed(QStringLiteral("Юр. адрес: "), col("ИспАдрес"))},
                                                    {5, prefixed(QStringLiteral("Факт. адрес: "), col("ИспФактАдрес"))},
                                                    {6, prefixed(QStringLiteral("Почт. адрес: "), col("ИспПочтАдрес"))},
                                                    {7, prefixed(QStringLiteral("Тел.: "), col("ИспТел"))},
                                                    {8, prefixed(QStringLiteral("Факс: "), col("ИспФакс"))},
                                                    {13, prefixed(QStringLiteral("E-mail: "), col("ИспEMAIL"))},
                                                    {9, prefixed(QStringLiteral("р/с: "), col("ИспРС"))},
                                                    {10, prefixed(QStringLiteral("Банк: "), col("ИспБанк"))},
                                                    {11, prefixed(QStringLiteral("к/с: "), col("ИспКС"))},
                                                    {12, prefixed(QStringLiteral("БИК: "), col("ИспБИК"))}});
        v << QPair<QString, QString>{QStringLiteral("$WORKER$"), col("ИспПолнНаим")};
        // The name from the Исполнитель column, while $WORKER$ takes the full one from
        // ИспПолнНаим.
        v << QPair<QString, QString>{QStringLiteral("$WRK$"), col("Исполнитель")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_BOSS$"), u' ' + col("ИспВЛице")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_BASIS$"), u' ' + col("ИспНаОсновании")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_TEL$"), u' ' + col("ИспТел")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_FAX$"), u' ' + col("ИспФакс")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_BOSS_MARK$"), col("ИспПодпись").isEmpty() ? kLine17 : col("ИспПодпись")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER$"), col("ИспПолнНаим")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_EMAIL$"), col("ИспEMAIL")};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_PAY_LIMIT$"), QString::number(payLimit)};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_MAX_CREDIT$"), maxDebt};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_INFO$"), info};
        v << QPair<QString, QString>{QStringLiteral("$WORKER_INFO$"), info};
    }
    // The manager is the user recorded in the contract, not the one who is printing it; if that
    // user is gone, both values are empty.
    Query u(db, QStringLiteral("select ФИО, UserContact from Пользователи where ID=:ID"));
    u.bind(QStringLiteral("ID"), c.UserID).open();
    v << QPair<QString, QString>{QStringLiteral("$МЕНЕДЖЕР$"), u.isEmpty() ? QString() : u.str(QStringLiteral("ФИО"))};
    v << QPair<QString, QString>{QStringLiteral("$КОНТАКТЫ$"), u.isEmpty() ? QString() : u.str(QStringLiteral("UserContact"))};
    if (!client) {
        QStringList vehicles;
        // The fixed order by make and number keeps the list the same from one printing to the
        // next.
        Query a(db, QStringLiteral("select ID, Марка, Номер from Авто where Исполнитель_ID=:W and Активно=:A order by Марка, Номер"));
        a.bind(QStringLiteral("W"), c.CounterpartyID).bind(QStringLiteral("A"), db.dialect().GetBool(true));
        for (a.open(); !a.eof(); a.next()) {
            // One line per vehicle, with its trailers after "п/п": make M, number 1 with trailers
            // T 2 and U 3 gives "M [1] п/п T [2], U [3]".
            QString line = a.str(QStringLiteral("Марка")) + QStringLiteral(" [") + a.str(QStringLiteral("Номер")) + u']';
            // A deleted trailer keeps the vehicle it was attached to, but no
            // vehicle pulls it any more.
            Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where Auto_ID=:ID and Активно=:A"));
            // A separate query object is used because the vehicle query is still being stepped
            // through; the trailers are read anew for each vehicle.
            t.bind(QStringLiteral("ID"), a.integer(QStringLiteral("ID"))).bind(QStringLiteral("A"), db.dialect().GetBool(true)).open();
            QStringList trailers;
            for (; !t.eof(); t.next())
                trailers << t.str(QStringLiteral("ПрицепМарка")) + QStringLiteral(" [") + t.str(QStringLiteral("ПрицепНомер")) + u']';
            if (!trailers.isEmpty())
                line += QStringLiteral(" п/п ") + trailers.join(QStringLiteral(", "));
            vehicles << line;
        }
        v << QPair<QString, QString>{QStringLiteral("$ТРАНСПОРТ$"), vehicles.join(u'\n')};
    }
    return v;
}

// Tidying must come after the fill, as the stray spaces come from the values. It goes by the text
// alone, so a " ," typed into the blank itself is closed up as well.
void FillContract(office::WordDocument& doc, const QList<QPair<QString, QString>>& values, bool headerData)
{
    office::FillBlank(doc, values,
                      headerData ? QStringList{QStringLiteral("$NUMBER$"), QStringLiteral("$DATE$")} : QStringList(), true);
    // What an empty value leaves before a comma ("на основании , с одной
    // стороны") is tidied once the blank is filled.
    doc.replaceAll(QStringLiteral(" ,"), QStringLiteral(","));
}

QString ContractFileName(const QString& numberText)
{
    QString s;
    // Replacing the separators keeps the name in one folder: "12/5" becomes "12_5" instead of a
    // file "5" in a folder "12".
    for (const QChar ch : numberText)
        s += (ch.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(ch)) ? QChar(u'_') : ch;
    // Trimming comes before the dot checks so that a dot hidden behind a space is caught: " .5"
    // becomes ".5" and then "_5".
    s = s.trimmed();
    while (s.startsWith(u'.'))
        s[0] = u'_';
    while (s.endsWith(u'.'))
        s[s.size() - 1] = u'_';
    // A contract without a number still gets a usable name.
    if (s.isEmpty())
        s = QStringLiteral("_");
    // With "Договор " and ".pdf" added by ContractPdf, the file name stays within 8 + 100 + 4 =
    // 112 characters.
    return s.left(100);
}

QString ContractBlankPath(AppContext& ctx, ContractSide side, const Contract& c, bool signedBlank)
{
    QString base = side == ContractSide::Client ? QStringLiteral("Договор_Клт") : QStringLiteral("Договор_Исп");
    // The blank named by the contract's type replaces the side's default; a type without one keeps
    // the default. The name is held without an extension, as ".docx" is appended below.
    for (const ContractKind& k : ContractKinds(ctx.db(), side))
        if (k.code == c.Type && !k.blank.isEmpty())
            base = k.blank;
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    return blanks.find({.blank = base + QStringLiteral(".docx"), .signedFirst = signedBlank, .firmId = c.FirmID});
}

office::WordDocument FilledContract(AppContext& ctx, ContractSide side, const Contract& c, bool signedBlank)
{
    ctx.CheckConnection();
    // The blank is opened and filled as a document object and returned unsaved, so writing it out
    // is up to the caller.
    office::WordDocument doc = office::WordDocument::open(ContractBlankPath(ctx, side, c, signedBlank));
    FillContract(doc, ContractPlaceholders(ctx, side, c), ctx.options().system.HeaderData);
    return doc;
}

QString ContractPdf(AppContext& ctx, ContractSide side, const Contract& c)
{
    // A contract for sending asks for the signed blank first.
    const office::WordDocument doc = FilledContract(ctx, side, c, true);
    // The workstation's own folder: the file stays attached in the composer
    // until the letter goes, and the same number is as often another firm's
    // contract (or another year's) on the next workstation.
    const QString folder = IssuedDocumentFolder(ctx, side == ContractSide::Client ? QStringLiteral("Договоры_Клт")
                                                                                  : QStringLiteral("Договоры_Исп"));
    const QString file = QDir(folder).filePath(QStringLiteral("Договор ") + ContractFileName(c.NumberText()) + QStringLiteral(".pdf"));
    // An earlier PDF of the same name has to go before the export, or the check at the end could
    // take it for the new one.
    QFile::remove(file);
    try {
        SaveDocumentAsPdf(ctx, doc, file);
    } catch (...) {
        // Whatever the failed export left behind is removed, and the original exception goes on to
        // the caller unchanged.
        QFile::remove(file);
        throw;
    }
    // Catches an export that ends without an exception yet leaves no file or an empty one, so a
    // returned path points to a file with content.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        QFile::remove(file);
        throw office::OfficeError(QStringLiteral("Не удалось сохранить договор в PDF."));
    }
    return file;
}

}  // namespace kv
