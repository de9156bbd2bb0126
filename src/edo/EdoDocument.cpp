/*
 * Turns a stored payment document of a client into the data of an electronic document and checks
 * whether that data is complete. LoadEdoDocument reads the payment row first, then whatever hangs
 * on it: the basis, the number, the signatory, the two parties, the options and the operator. It
 * ends with RebuildEdoLines, which works out the amounts and lines from the fields already filled
 * in, so those have to be set before it runs. MissingEdoField then walks the finished EdoDocument
 * page by page and names the first required field left blank. Throughout, a negative VAT rate
 * means "without VAT", while 0 is a real rate.
 */
#include "edo/EdoDocument.h"

#include "documents/DocRoutines.h"
#include "documents/DocumentMoney.h"
#include "documents/OrderPayDocs.h"
#include "firms/EdoData.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/SettingsStore.h"
#include "shell/WindowProtocol.h"
#include "shell/ValueHelpers.h"

#include <QDir>

#include <cmath>

namespace kv::edo {

using db::Query;

namespace {

// The document lines use the dash as a unit meaning "none"; fromDocumentLine turns it into an
// empty unit.
const QString kDash = QStringLiteral("—");

// An invalid date, such as one never filled in, gives an empty text.
QString day(const QDateTime& at)
{
    return at.isValid() ? at.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The link column of the orders to a document of the kind.
QString linkColumn(int kind)
{
    // Kind 1 falls to the default. The result is pasted into SQL text, as a column name cannot be
    // bound, so it must stay one of these fixed names.
    switch (kind) {
    case 2: return QStringLiteral("СФ_ID");
    case 3: return QStringLiteral("Акт_ID");
    case 4: return QStringLiteral("УПД_ID");
    default: return QStringLiteral("Счет_ID");
    }
}

// The short form counts only at the start and with its space, so "Ипотека" is not taken for an
// entrepreneur; the long word counts anywhere. The answer picks the party type, the source of the
// name parts and whether Code is the ОГРН or the КПП.
bool isEntrepreneur(const QString& name)
{
    const QString n = name.toLower();
    return n.startsWith(QStringLiteral("ип ")) || n.contains(QStringLiteral("предприниматель"));
}

// The name parts of an entrepreneur out of a firm's or client's name.
SeparateName entrepreneurName(const QString& name)
{
    // The name is lowered first so that the removals below match any spelling of the prefix;
    // GetSeparateName therefore receives lower-case text without the legal form and the quotes.
    QString n = name.toLower();
    n.remove(QStringLiteral("индивидуальный предприниматель "));
    if (n.startsWith(QStringLiteral("ип ")))
        n = n.mid(3);
    n.remove(u'"');
    n.remove(u'«');
    n.remove(u'»');
    return GetSeparateName(n.trimmed());
}

// Keeps the address whole and also in parts. The index is taken only when a comma stands right
// after six characters, as in "123456, ..."; otherwise AddrIndex is left as it was. The size test
// keeps at(6) inside the text.
void splitAddress(EdoParty& p, const QString& address)
{
    p.Address = address;
    if (address.size() > 6 && address.at(6) == u',')
        p.AddrIndex = address.left(6);
    p.AddrReg = GetRegionCode(address);
    const SeparateAddress a = GerSeparateAddress(address);
    p.AddrArea = a.CurArea;
    p.AddrCity = a.CurCity;
    p.AddrLocality = a.CurLocality;
    p.AddrStreet = a.CurStreet;
    p.AddrHouse = a.CurHouse;
    p.AddrBuilding = a.CurBuilding;
    p.AddrRoom = a.CurRoom;
}

QString dotted(QString s)
{
    return s.replace(u',', u'.');
}

// vatBorne: the document bears VAT (its rate above 0); a document without it
// carries none in any line, as its totals carry none.
EdoLine fromDocumentLine(const DocumentLine& l, bool vatBorne)
{
    EdoLine e;
    e.name = l.text;
    e.unit = (l.unit == kDash) ? QString() : l.unit;
    e.unitCode = l.unitCode;
    e.gross = l.gross;
    // A line free of VAT inside a document that bears it gets zero too, so the net amount below
    // equals its gross.
    e.vat = l.vatFree || !vatBorne ? Money() : l.vat;
    e.vatFree = l.vatFree;
    // A line is counted when it has a numeric quantity, or when its unit is a real one: neither
    // "услуга" nor the dash, and the line not centred. For other lines quantity and price are not
    // filled in, and RebuildEdoLines tells them by the empty quantity.
    const bool counted = l.quantity.has_value() || (l.unit != u"услуга" && l.unit != kDash && !l.centred);
    if (counted) {
        double q = 1;
        if (l.quantity) {
            q = *l.quantity;
            e.quantity = EdoNumber(q);
        } else {
            // Without a number the printed text is used: it is passed on with a point, and parsed
            // only to work out the price. Text that is no number parses as 0.
            q = dotted(l.quantityText).toDouble();
            e.quantity = dotted(l.quantityText);
        }
        // The price is per unit and without VAT: gross 1200, VAT 200 and quantity 4 give 1000 / 4
        // = "250". A quantity of 0 or less cannot divide, so the whole net amount becomes the
        // price.
        const Money net = e.gross - e.vat;
        e.price = EdoMoney(q > 0 ? RoundToMoney(net.toDouble() / q) : net);
    }
    return e;
}

}  // namespace

QStringList SignTypes()
{
    return {kSignPerson, kSignIP, kSignOrg};
}

QStringList PartyTypes()
{
    return {kPartyIP, kPartyOrg, QStringLiteral("Юр. лицо без учета в НО"), QStringLiteral("Иностр. лицо без учета в НО")};
}

QStringList VatRates()
{
    return {QStringLiteral("0%"),     QStringLiteral("10%"),    QStringLiteral("18%"),
            QStringLiteral("20%"),    QStringLiteral("10/110"), QStringLiteral("18/118"),
            QStringLiteral("20/120"), kWithoutVat,              QStringLiteral("НДС исчисляется налоговым агентом")};
}

QStringList GoodTypes()
{
    return {QStringLiteral("Товар"), QStringLiteral("Работа"), QStringLiteral("Услуга"), QStringLiteral("Право"),
            QStringLiteral("Иное")};
}

// A rate of 20 gives "20%" and 0 gives "0%"; only a negative rate, which LoadEdoDocument sets for
// an empty tax column, gives the text for no VAT.
QString VatRateText(int rate)
{
    return rate < 0 ? kWithoutVat : QString::number(rate) + u'%';
}

QString EdoNumber(double value)
{
    // NaN and infinity would otherwise be written as words instead of digits.
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 comes out as "0.3", and the 'g'
    // format drops trailing zeros.
    return QString::number(value, 'g', 15);
}

// Works in whole kopecks to avoid rounding, and writes no needless zeros: 1200 gives "12", 1250
// gives "12.5", 1205 gives "12.05".
QString EdoMoney(Money value)
{
    const qint64 k = value.kopecks();
    // The sign is taken off and put back at the end, because -50 / 100 is 0 in whole numbers and
    // the minus of "-0.5" would be lost.
    const qint64 a = k < 0 ? -k : k;
    QString s = QString::number(a / 100);
    if (a % 100 != 0) {
        QString c = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        if (c.endsWith(u'0'))
            c.chop(1);
        s += u'.' + c;
    }
    return k < 0 ? u'-' + s : s;
}

// The organisation and the post are demanded of a firm's signatory only; an entrepreneur signs in
// his own name.
bool SignOrgRequired(const EdoDocument& d)
{
    return d.SignType == kSignOrg;
}

bool SignINNRequired(const EdoDocument& d)
{
    return d.SignType != kSignPerson;
}

// Recomputes the totals, the lines and the goods fields from PD_ID, NDS, UseDetails, TarifMode and
// the service fields of d. The old lines are dropped, so it can be run again after one of these
// changes.
void RebuildEdoLines(AppContext& ctx, EdoDocument& d)
{
    std::optional<PaymentDocument> doc = ClientDocumentMoney(ctx, d.PD_ID, d.UseDetails);
    if (!doc) {
        // A document of a firm for one amount (or one whose orders are
        // gone): its stored sum is its one amount.
        Query q(ctx.db(), QStringLiteral("select СуммаДок from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), d.PD_ID).open();
        // A document of one line is made up here, so that the code below handles it like one built
        // from orders.
        PaymentDocument one;
        one.lines << DocumentLine{};
        one.lines[0].kind = DocumentLine::Kind::Summary;
        one.lines[0].quantityText = QStringLiteral("1");
        one.lines[0].unit = QStringLiteral("услуга");
        // At 0 % the amount still bears the VAT (of 0), as it was printed;
        // only a document without VAT has none.
        AddDocumentAmount(one, q.eof() ? Money() : q.money(QStringLiteral("СуммаДок")), d.NDS >= 0, 0);
        VatTerms terms;
        // A rate of -1 becomes 0 with withoutVat set, while a true 0 stays 0 with withoutVat
        // clear; the flag alone tells the two apart.
        terms.rate = std::max(0, d.NDS);
        terms.withoutVat = d.NDS < 0;
        FinishDocumentMoney(one, terms);
        doc = one;
    }
    d.Total = doc->Total;
    d.Vat = d.NDS > 0 ? doc->Vat : Money();
    d.lines.clear();
    if (!d.UseDetails || doc->lines.size() == 1) {
        // One line: the service's name and the fields of the page.
        EdoLine l = doc->lines.isEmpty() ? EdoLine{} : fromDocumentLine(doc->lines.first(), d.NDS > 0);
        l.name = d.UseDetails && !doc->lines.isEmpty() ? doc->lines.first().text : d.ServiceTitle;
        // The line takes the document's totals, not its own sums. Without details there may be
        // many source lines and only the first was converted, so its amounts would not cover the
        // document.
        l.gross = d.Total;
        l.vat = d.Vat;
        // Without details the unit and code come from the goods page; with them the single line
        // keeps its own.
        if (!d.UseDetails) {
            l.unit = d.GoodUnits;
            l.unitCode = d.GoodCode;
        }
        d.lines << l;
    } else {
        for (const DocumentLine& l : doc->lines)
            d.lines << fromDocumentLine(l, d.NDS > 0);
    }
    d.GoodName = d.lines.size() == 1 ? d.lines.first().name : QStringLiteral("(несколько услуг)");
    // In tariff mode a single counted line shows its quantity, unit and unit price. In every other
    // case the price is the full amount, VAT included.
    if (d.lines.size() == 1 && d.TarifMode && !d.lines.first().quantity.isEmpty()) {
        d.GoodCount = d.lines.first().quantity;
        d.GoodUnits = d.lines.first().unit;
        d.GoodPrice = d.lines.first().price;
        d.GoodOKEI = d.lines.first().unitCode;
    } else {
        d.GoodPrice = EdoMoney(d.Total);
    }
    d.GoodCost = EdoMoney(d.Total);
    // With a total of 1200 and VAT of 200, the cost is "1200" and the amount without VAT "1000".
    d.GoodWoNDS = EdoMoney(d.Total - d.Vat);
}

// Gathers the whole document by its ID. Throws DocumentError when the row does not exist or its
// kind is not 1 to 4, before anything else is read.
EdoDocument LoadEdoDocument(AppContext& ctx, int pdId)
{
    db::Database& db = ctx.db();
    EdoDocument d;
    d.PD_ID = pdId;

    Query pd(db);
    pd.add(QStringLiteral("select НомерДок, ДатаДок, Постфикс, ПлатДок, СуммаДок, ПдрДок, Налог, TarifMode, Клиент_ID,"));
    pd.add(QStringLiteral("Фир_ID, ContractType, Bank_ID, PayerBank_ID from Платежи where ID=:ID"));
    pd.bind(QStringLiteral("ID"), pdId).open();
    if (pd.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не найден</b>: возможно, он удален."));
    d.CLT_ID = pd.integer(QStringLiteral("Клиент_ID"));
    d.PD_type = pd.integer(QStringLiteral("ПлатДок"));
    d.TarifMode = pd.boolean(QStringLiteral("TarifMode"));
    d.UsePriceCount = d.TarifMode;
    d.Firm_ID = pd.integer(QStringLiteral("Фир_ID"));
    d.UseDetails = pd.boolean(QStringLiteral("ПдрДок"));
    // An empty tax column means no VAT and becomes -1, so that it is not mistaken for a stored
    // rate of 0.
    d.NDS = pd.isNull(QStringLiteral("Налог")) ? -1 : pd.integer(QStringLiteral("Налог"));
    // The kind serves below as an index into the prefixes and picks the link column, so a value
    // outside 1 to 4 has to stop here.
    if (d.PD_type < 1 || d.PD_type > 4)
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Это <b>не документ клиенту</b>: его нельзя выгрузить для ЭДО."));

    // The contract, else the order as the basis.
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры where Клиент_ID=:К and Фирма_ID=:Ф and Тип=:Т"));
    // A contract type below 1 is looked up as type 1.
    c.bind(QStringLiteral("К"), d.CLT_ID).bind(QStringLiteral("Ф"), d.Firm_ID)
        .bind(QStringLiteral("Т"), std::max(1, pd.integer(QStringLiteral("ContractType")))).open();
    if (!c.eof()) {
        // The literal number, when there is one, takes precedence over Договор.
        d.ContractNumber = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        d.ContractDate = day(c.dateTime(QStringLiteral("ДатаДоговора")));
    }
    const QString link = linkColumn(d.PD_type);
    // An order serves as the basis only when no contract number was found and the option
    // PayDocByOrder is on.
    if (d.ContractNumber.isEmpty() && DocumentOptions::Load(ctx).PayDocByOrder) {
        Query o(db, QStringLiteral("select ID, OrderNum, CltNum, Создано from Заказы where ") + link + QStringLiteral("=:ID"));
        o.bind(QStringLiteral("ID"), pdId).open();
        // With several orders no single one can be named as the basis, so both order fields are
        // left alone.
        if (o.recordCount() == 1) {
            // The first number that is not blank wins: the client's own, then the order's, then
            // the ID.
            for (const QString& v : {o.str(QStringLiteral("CltNum")), o.str(QStringLiteral("OrderNum")), o.str(QStringLiteral("ID"))})
                if (!v.trimmed().isEmpty()) {
                    d.OrderBasisNumber = v.trimmed();
                    break;
                }
            d.OrderBasisDate = day(o.dateTime(QStringLiteral("Создано")));
        }
    }
    // The payment of the invoice of the orders (a VAT invoice and a transfer
    // document).
    if (d.PD_type == 2 || d.PD_type == 4) {
        Query p(db);
        // The payment is recorded on the invoice, so the way goes from this document to the orders
        // linked to it, and through their Счет_ID to the invoice row. If there are several
        // invoices, only the first row returned is used.
        p.add(QStringLiteral("select PaymentOrder, ДатаОплСч from Платежи where ID in"));
        p.add(QStringLiteral("(select Счет_ID from Заказы where ") + link + QStringLiteral("=:ID)"));
        p.bind(QStringLiteral("ID"), pdId).open();
        if (!p.eof() && p.dateTime(QStringLiteral("ДатаОплСч")).isValid()) {
            d.PaymentOrder = p.str(QStringLiteral("PaymentOrder"));
            d.PayDate = day(p.dateTime(QStringLiteral("ДатаОплСч")));
        }
    }
    d.DocDate = pd.dateTime(QStringLiteral("ДатаДок")).date();
    {
        Query f(db, QStringLiteral("select Prefix from Фирмы where ID=:ID"));
        f.bind(QStringLiteral("ID"), d.Firm_ID).open();
        QString prefixes = f.eof() ? QString() : f.str(QStringLiteral("Prefix"));
        // Prefix holds one line per kind. The carriage returns go first, else they would stay at
        // the ends of the pieces split by line feed.
        prefixes.remove(u'\r');
        // A document without a number (one entered from the accounting
        // exchange with a number that is no whole number) is its postfix,
        // as printed; the prefix as stored, as printed too.
        const int number = pd.integer(QStringLiteral("НомерДок"));
        // Kind 2 takes the second line, index 1. value() gives an empty prefix when the firm has
        // stored fewer lines, where plain indexing would run past the end.
        d.DocNumber = prefixes.split(u'\n').value(d.PD_type - 1) +
                      DocumentNumberText(number, pd.str(QStringLiteral("Постфикс")));
    }

    // The firm and its account of the document.
    ExtractData& ex = ctx.extractData();
    // The account is set before LoadData, so that the load can see which one the document names.
    // ex is a reference to the object ctx hands out, so this write reaches beyond this function.
    ex.Bank_ID = pd.integer(QStringLiteral("Bank_ID"));
    ex.LoadData(d.Firm_ID);
    d.FirmShort = ex.Firm;
    d.FirmFull = ex.FirmFullName;
    d.FirmAddress = ex.Address;
    const bool firmIP = isEntrepreneur(ex.Firm);
    d.SignType = firmIP ? kSignIP : kSignOrg;
    d.SignINN = ex.INN;
    d.SignFoundation = QStringLiteral("на основании ") + ex.ClientBasis;
    if (!firmIP) {
        d.SignOrg = ex.FirmFullName;
        d.SignPost = ex.BossPost;
        const SeparateName n = GetSeparateName(ex.DirMark);
        d.SignFamily = n.CurSurname;
        d.SignName = n.CurName;
        d.SignLastname = n.CurLastName;
    } else {
        // For an entrepreneur the signatory is the person in the firm's name. SignOrg and SignPost
        // are not filled in, in step with SignOrgRequired.
        const SeparateName n = entrepreneurName(ex.Firm);
        d.SignFamily = n.CurSurname;
        d.SignName = n.CurName;
        d.SignLastname = n.CurLastName;
    }
    {
        Query f(db, QStringLiteral("select ServiceTitle, MeasureName, MeasureCode, Requisites from Фирмы where ID=:ID"));
        f.bind(QStringLiteral("ID"), d.Firm_ID).open();
        if (!f.eof()) {
            // A blank title in the firm's row leaves ServiceTitle as it was.
            if (!f.str(QStringLiteral("ServiceTitle")).trimmed().isEmpty())
                d.ServiceTitle = f.str(QStringLiteral("ServiceTitle")).trimmed();
            d.GoodUnits = f.str(QStringLiteral("MeasureName"));
            d.GoodCode = f.str(QStringLiteral("MeasureCode"));
            QString r = f.str(QStringLiteral("Requisites")).trimmed();
            // The text is used by position: eight characters are extended with a ninth "1", and an
            // empty one becomes nine ones. Other lengths pass unchanged.
            if (r.size() == 8)
                r += u'1';
            d.ShowRequisites = r.isEmpty() ? QStringLiteral("111111111") : r;
        }
    }
    {
        // A preset of the client overrides the firm's unit, so this has to follow the firm's
        // query. A client without a preset gives no row, and the firm's values stay.
        Query p(db, QStringLiteral("select SMS.FromName from Клиенты, SMS where Клиенты.ID=:ID and SMS.ID=Клиенты.Preset_ID"));
        p.bind(QStringLiteral("ID"), d.CLT_ID).open();
        if (!p.eof() && !p.str(QStringLiteral("FromName")).isEmpty()) {
            // The first line is the unit and the second its code; with one line only, the code
            // read from the firm remains.
            const QStringList lines = SplitLines(p.str(QStringLiteral("FromName")));
            d.GoodUnits = lines.value(0);
            if (lines.size() > 1)
                d.GoodCode = lines.value(1);
        }
    }
    // "услуга" counts as no unit, the same as in fromDocumentLine. The test comes after both
    // sources, as either may supply the word.
    if (d.GoodUnits == u"услуга") {
        d.GoodUnits.clear();
        d.GoodCode.clear();
    }
    d.GoodNDS = VatRateText(d.NDS);

    // The sender: the firm.
    EdoParty& s = d.Sender;
    s.Type = firmIP ? kPartyIP : kPartyOrg;
    s.Name = ex.FirmFullName;
    s.INN = ex.INN;
    if (firmIP) {
        const SeparateName n = entrepreneurName(ex.Firm);
        s.IPFamily = n.CurSurname;
        s.IPName = n.CurName;
        s.IPLastname = n.CurLastName;
        // Code has two meanings: ОГРН for an entrepreneur, КПП for an organisation. The recipient
        // follows the same rule.
        s.Code = ex.OGRN;
    } else {
        s.Code = ex.KPP;
    }
    s.Phone = ex.Phone;
    s.EMail = ex.EMail;
    splitAddress(s, ex.Address);
    s.BankAccount = ex.BankAccount.trimmed();
    s.BankName = ex.BankName;
    s.BankBik = ex.BIK.trimmed();
    s.BankKS = ex.CorAccount.trimmed();

    // The recipient: the client.
    EdoParty& r = d.Recipient;
    Query k(db);
    k.add(QStringLiteral("select ПолноеНаим, ИННКПП, ОГРН, КлтТел, EMAIL, Адрес, РС, Банк, КС, БИК, DocExchange"));
    k.add(QStringLiteral("from Клиенты where ID=:ID"));
    k.bind(QStringLiteral("ID"), d.CLT_ID).open();
    if (!k.eof()) {
        r.ID = k.str(QStringLiteral("DocExchange"));
        // A second copy keeps the stored exchange ID even if Recipient.ID is changed later.
        d.RecipientStoredID = r.ID;
        r.Name = k.str(QStringLiteral("ПолноеНаим"));
        const bool ip = isEntrepreneur(r.Name);
        r.Type = ip ? kPartyIP : kPartyOrg;
        // The client's ИНН and КПП share one column, so they are split here; the second part is
        // used for an organisation only.
        const QPair<QString, QString> innKpp = SplitInnKpp(k.str(QStringLiteral("ИННКПП")));
        r.INN = innKpp.first.trimmed();
        if (ip) {
            const SeparateName n = entrepreneurName(r.Name);
            r.IPFamily = n.CurSurname;
            r.IPName = n.CurName;
            r.IPLastname = n.CurLastName;
            r.Code = k.str(QStringLiteral("ОГРН")).trimmed();
        } else {
            r.Code = innKpp.second.trimmed();
        }
        r.Phone = k.str(QStringLiteral("КлтТел"));
        r.EMail = k.str(QStringLiteral("EMAIL"));
        splitAddress(r, k.str(QStringLiteral("Адрес")));
        const int payerBank = pd.integer(QStringLiteral("PayerBank_ID"));
        // Without a payer account on the document the one in the client's own row is used. If the
        // chosen account no longer exists in Банки, the bank fields are not filled in, and
        // MissingEdoField will report them.
        if (payerBank < 1) {
            r.BankAccount = k.str(QStringLiteral("РС")).trimmed();
            r.BankName = k.str(QStringLiteral("Банк"));
            r.BankBik = k.str(QStringLiteral("БИК")).trimmed();
            r.BankKS = k.str(QStringLiteral("КС")).trimmed();
        } else {
            Query b(db, QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where ID=:ID"));
            b.bind(QStringLiteral("ID"), payerBank).open();
            if (!b.eof()) {
                r.BankAccount = b.str(QStringLiteral("BankAccount")).trimmed();
                r.BankName = b.str(QStringLiteral("BankName"));
                r.BankBik = b.str(QStringLiteral("BIK")).trimmed();
                r.BankKS = b.str(QStringLiteral("CorAccount")).trimmed();
            }
        }
    }

    // The dialog's own options.
    const IniFile ini(QDir(ctx.env().WorkDir).filePath(kPropertiesFile));
    d.UseGO = ini.readBool(QStringLiteral("TExportXMLForm"), QStringLiteral("UseGO"), false);
    d.UseGP = ini.readBool(QStringLiteral("TExportXMLForm"), QStringLiteral("UseGP"), false);
    // This replaces the flag taken from ПдрДок above: the dialog's saved choice, or true when none
    // is saved, is what RebuildEdoLines goes by.
    d.UseDetails = ini.readBool(QStringLiteral("TExportXMLForm"), QStringLiteral("UseDetails"), true);

    // The operator.
    const EdoData op = LoadEdoData(ctx.settings(), d.Firm_ID);
    d.Sender.ID = op.SenderID;
    d.EDOName = op.Name;
    d.EDOINN = op.INN;
    d.SenderEDO = op.Code;
    d.OperatorStored = op;

    // Comes last, as the lines depend on the rate, the details flag, the service title and the
    // units settled above.
    RebuildEdoLines(ctx, d);
    return d;
}

// Returns the page and field name of the first gap only, in the order document (0), sender (1),
// recipient (2), goods (3). An empty result means nothing required is blank. The order within each
// list decides which gap is reported first.
MissingField MissingEdoField(const EdoDocument& d)
{
    // A field holding only spaces counts as blank.
    const auto empty = [](const QString& s) { return s.trimmed().isEmpty(); };
    struct Check {
        int page;
        const char* field;
        bool missing;
    };
    // Both parties pass the same checks; the prefix makes the field's name, so "edSender" and
    // "INN" give "edSenderINN". Surname and first name are required of an entrepreneur only, and
    // his IPLastname is not checked, since not everyone has one.
    const auto partyChecks = [&](int page, const EdoParty& p, const char* prefix) {
        const QString pre = QString::fromLatin1(prefix);
        QList<QPair<QString, bool>> c = {
            {pre + QStringLiteral("Type"), empty(p.Type)},
            {pre + QStringLiteral("Name"), empty(p.Name)},
            {pre + QStringLiteral("IPFamily"), p.Type == kPartyIP && empty(p.IPFamily)},
            {pre + QStringLiteral("IPName"), p.Type == kPartyIP && empty(p.IPName)},
            {pre + QStringLiteral("ID"), empty(p.ID)},
            {pre + QStringLiteral("INN"), empty(p.INN)},
            {pre + QStringLiteral("Code"), empty(p.Code)},
            {pre + QStringLiteral("BankAccount"), empty(p.BankAccount)},
            {pre + QStringLiteral("BankName"), empty(p.BankName)},
            {pre + QStringLiteral("BankBik"), empty(p.BankBik)},
            {pre + QStringLiteral("BankKS"), empty(p.BankKS)},
        };
        for (const auto& [field, missing] : c)
            if (missing)
                return MissingField{page, field};
        return MissingField{};
    };
    // The conditions follow SignType: a person needs no INN, and only a signatory for an
    // organisation needs the organisation and post.
    const QList<Check> doc = {
        {0, "edDocNumber", empty(d.DocNumber)},
        {0, "edSignType", empty(d.SignType)},
        {0, "edSignTerms", empty(d.SignTerms)},
        {0, "edSignStatus", empty(d.SignStatus)},
        {0, "edSignINN", SignINNRequired(d) && empty(d.SignINN)},
        {0, "edSignOrg", SignOrgRequired(d) && empty(d.SignOrg)},
        {0, "edSignFoundation", empty(d.SignFoundation)},
        {0, "edSignPost", SignOrgRequired(d) && empty(d.SignPost)},
        {0, "edSignFamily", empty(d.SignFamily)},
        {0, "edSignName", empty(d.SignName)},
        {0, "edSenderEDO", empty(d.SenderEDO)},
    };
    for (const Check& c : doc)
        if (c.missing)
            return MissingField{c.page, QString::fromLatin1(c.field)};
    if (MissingField m = partyChecks(1, d.Sender, "edSender"); !m.isEmpty())
        return m;
    if (MissingField m = partyChecks(2, d.Recipient, "edRecipient"); !m.isEmpty())
        return m;
    // Quantity and unit are not required, because a plain service has neither.
    const QList<Check> goods = {
        {3, "edGoodName", empty(d.GoodName)},
        {3, "edGoodPrice", empty(d.GoodPrice)},
        {3, "edGoodCost", empty(d.GoodCost)},
        {3, "edGoodType", empty(d.GoodType)},
    };
    for (const Check& c : goods)
        if (c.missing)
            return MissingField{c.page, QString::fromLatin1(c.field)};
    return {};
}

}  // namespace kv::edo
