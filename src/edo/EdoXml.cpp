/*
 * Turns an EdoDocument into the bytes of its exchange file in windows-1251, and makes the
 * identifier that names the file. BuildEdoXml creates the root, lets invoice (PD_type 1) or
 * transfer (other types) fill a tree of Node elements, and hands it to serialise, which writes the
 * tree recursively and converts the text. Escaping is left to that last step, so the builders
 * store plain values. A document with one line takes its amounts from the dialog's text fields,
 * one with several lines from the figures of each line. The document is only read; EdoFileId runs
 * before BuildEdoXml, which receives the identifier as an argument.
 */
#include "edo/EdoXml.h"

#include "edo/EdoDocument.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"

#include <QHash>

#include <vector>

namespace kv::edo {

namespace {

// An element of the file: its attributes in the order written, its text or
// its children.
struct Node {
    // Written to the file unescaped, as attribute names are, so both must be valid XML names; only
    // values and text pass through escaped.
    QString name;
    QList<QPair<QString, QString>> attrs;
    // Written only when the element has no children; write ignores it otherwise.
    QString text;
    std::vector<Node> children;

    explicit Node(QString n) : name(std::move(n)) {}
    // The returned reference points into the children vector, and the next add on the same parent
    // may move its elements. Finish a child, with everything below it, before adding its sibling;
    // the builders below keep to this order.
    Node& add(const QString& child)
    {
        children.emplace_back(child);
        return children.back();
    }
    Node& set(const QString& attr, const QString& value)
    {
        // Setting an attribute a second time replaces its value but leaves it at its first place,
        // so an element never carries the same attribute twice, which XML forbids.
        for (auto& a : attrs)
            if (a.first == attr) {
                a.second = value;
                return *this;
            }
        attrs.append({attr, value});
        return *this;
    }
    Node& setIf(bool when, const QString& attr, const QString& value)
    {
        // The value is an ordinary argument, so it is computed even when the condition is false
        // and must be harmless to compute then.
        return when ? set(attr, value) : *this;
    }
    // An attribute the format leaves out rather than write it empty.
    Node& setFilled(const QString& attr, const QString& value)
    {
        // Trimming serves the test only: a value of blanks is left out, while a filled one is
        // written with its outer blanks.
        return setIf(!value.trimmed().isEmpty(), attr, value);
    }
};

// Escaped for an attribute or a text; the characters the code page lacks
// as references.
QString escaped(const QString& raw)
{
    // Remembers between calls, for each code point outside ASCII, whether it can be written
    // directly, so the trial conversion runs once per character and not once per occurrence.
    static QHash<char32_t, bool> encodable;
    const QString s = db::WithoutControlCharacters(raw, false);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); continue;
        case u'<': out += QStringLiteral("&lt;"); continue;
        case u'>': out += QStringLiteral("&gt;"); continue;
        case u'"': out += QStringLiteral("&quot;"); continue;
        // A literal tab in an attribute would be read back as a space by an XML parser; the
        // reference keeps it a tab.
        case u'\t': out += QStringLiteral("&#9;"); continue;
        default: break;
        }
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // A surrogate pair is joined into one code point, since a reference must name the whole
        // character: D83D DE00 becomes 1F600 and is written as &#128512;.
        char32_t code = c.unicode();
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, s.at(i + 1));
            len = 2;
        }
        auto it = encodable.find(code);
        if (it == encodable.end()) {
            bool ok = true;
            toWindows1251(QStringView(s).mid(i, len), &ok);
            // A pair is never marked as encodable, because the direct branch below appends a
            // single QChar and would drop the second half.
            it = encodable.insert(code, ok && len == 1);
        }
        if (*it)
            out += c;
        else
            out += QStringLiteral("&#%1;").arg(quint32(code));
        // Steps over the low half of a pair, which has already been written as part of the
        // reference.
        i += len - 1;
    }
    return out;
}

// Writes an element and, by recursion, its children, one tab deeper per level. There are three
// forms: self-closed when there is neither child nor text, on one line when there is text, and
// opened and closed on separate lines around children.
void write(const Node& n, int level, QString& out)
{
    out += QString(level, u'\t') + u'<' + n.name;
    for (const auto& [attr, value] : n.attrs)
        out += u' ' + attr + QStringLiteral("=\"") + escaped(value) + u'"';
    if (n.children.empty() && n.text.isEmpty()) {
        out += QStringLiteral("/>\n");
        return;
    }
    // Text stays on the line of its tags, so no indentation or line break becomes part of the
    // value.
    if (n.children.empty()) {
        out += u'>' + escaped(n.text) + QStringLiteral("</") + n.name + QStringLiteral(">\n");
        return;
    }
    out += QStringLiteral(">\n");
    for (const Node& c : n.children)
        write(c, level + 1, out);
    out += QString(level, u'\t') + QStringLiteral("</") + n.name + QStringLiteral(">\n");
}

QByteArray serialise(const Node& root)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n");
    write(root, 0, out);
    // The conversion must match the encoding named in the declaration. Values lose nothing here,
    // as escaped has already turned what the code page lacks into ASCII references.
    return toWindows1251(out);
}

// Takes its argument by value, so the field itself stays as typed. " 2,5 " gives "2.5"; blanks
// inside the text are kept.
QString dottedText(QString s)
{
    return s.replace(u',', u'.').trimmed();
}

// A money text of a field read as a number (either separator).
Money readMoney(const QString& text)
{
    Money m;
    // The text with a point is tried first, so "1200,50" is read as 1200.50; only if that fails is
    // the text tried as typed.
    if (!Money::parse(dottedText(text), &m))
        Money::parse(text.trimmed(), &m);
    return m;
}

// Flags count from 1, so flag 5 is the character at index 4. A ShowRequisites too short to hold
// the flag gives an empty string here and so counts as off.
bool flagOn(const EdoDocument& d, int flag)
{
    return d.ShowRequisites.mid(flag - 1, 1) == u"1";
}

// A dash alone stands for "no code" in these fields, so it is refused like an empty one.
bool usableCode(const QString& code)
{
    return !code.trimmed().isEmpty() && code.trimmed() != u"—";
}

// Blank parts are dropped before joining, so a missing patronymic leaves no double or trailing
// space.
QString joinName(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(u' ');
}

// ---- Invoice ("ЭДОСч" 3.01) ------------------------------------------------

void invoice(const EdoDocument& d, const QString& fileId, Node& file)
{
    file.set(QStringLiteral("Имя"), fileId).set(QStringLiteral("ВерсияФормата"), QStringLiteral("3.01"))
        .set(QStringLiteral("Формат"), QStringLiteral("ЭДОСч"));
    Node& doc = file.add(QStringLiteral("Документ"));
    doc.set(QStringLiteral("Название"), QStringLiteral("Счет"))
        .set(QStringLiteral("Дата"), d.DocDate.toString(QStringLiteral("dd.MM.yyyy")))
        .set(QStringLiteral("Номер"), d.DocNumber);

    Node& from = doc.add(QStringLiteral("Отправитель"));
    from.set(QStringLiteral("Роль"), QStringLiteral("Отправитель")).set(QStringLiteral("Название"), d.FirmShort);
    Node& fromAddr = from.add(QStringLiteral("Адрес"));
    fromAddr.set(QStringLiteral("АдрТекст"), d.FirmAddress);
    fromAddr.add(QStringLiteral("АдрИно")).set(QStringLiteral("КодСтр"), QStringLiteral("643")).set(QStringLiteral("АдрТекст"), d.FirmAddress);
    from.add(QStringLiteral("БанкРекв"))
        .set(QStringLiteral("НаимБанк"), d.Sender.BankName)
        .set(QStringLiteral("БИК"), d.Sender.BankBik)
        .set(QStringLiteral("КСчет"), d.Sender.BankKS)
        .set(QStringLiteral("РСчет"), d.Sender.BankAccount);
    // The contact needs both its display flag and a number, so no element is left with an empty
    // phone.
    if (flagOn(d, 1) && !d.Sender.Phone.trimmed().isEmpty())
        from.add(QStringLiteral("Контакт")).set(QStringLiteral("Телефон"), d.Sender.Phone);
    // An entrepreneur is written in this element too, but without КПП, because Code holds the OGRN
    // for that kind.
    from.add(QStringLiteral("СвЮЛ"))
        .set(QStringLiteral("Название"), d.FirmFull)
        .set(QStringLiteral("ИНН"), d.Sender.INN)
        .setIf(d.Sender.Type != kPartyIP, QStringLiteral("КПП"), d.Sender.Code);

    const EdoParty& r = d.Recipient;
    Node& to = doc.add(QStringLiteral("Получатель"));
    to.set(QStringLiteral("Роль"), QStringLiteral("Получатель")).set(QStringLiteral("Название"), r.Name);
    Node& toAddr = to.add(QStringLiteral("Адрес"));
    toAddr.set(QStringLiteral("АдрТекст"), r.Address).set(QStringLiteral("Тип"), QStringLiteral("Юридический"));
    // Only the region has a condition here: "77" is left out. The other parts are written even
    // when empty, unlike the setFilled attributes of the transfer document.
    toAddr.add(QStringLiteral("АдрРФ"))
        .set(QStringLiteral("Индекс"), r.AddrIndex)
        .setIf(r.AddrReg != u"77", QStringLiteral("КодРегион"), r.AddrReg)
        .set(QStringLiteral("Город"), r.AddrCity)
        .set(QStringLiteral("Улица"), r.AddrStreet)
        .set(QStringLiteral("Дом"), r.AddrHouse)
        .set(QStringLiteral("Кварт"), r.AddrBuilding);
    // Stays an empty element: the recipient's bank details held in the document are not carried
    // into an invoice.
    to.add(QStringLiteral("БанкРекв"));
    if (flagOn(d, 2) && !r.Phone.trimmed().isEmpty())
        to.add(QStringLiteral("Контакт")).set(QStringLiteral("Телефон"), r.Phone);
    to.add(QStringLiteral("СвЮЛ"))
        .set(QStringLiteral("Название"), r.Name)
        .set(QStringLiteral("ИНН"), r.INN)
        .setIf(r.Type != kPartyIP, QStringLiteral("КПП"), r.Code);

    Node& table = doc.add(QStringLiteral("ТаблДок"));
    // Filled completely before the first row is added, because a later add on the table may move
    // this node and leave the reference dangling.
    Node& total = table.add(QStringLiteral("ИтогТабл"));
    // Кол_во counts the table's rows, not the units in them: two rows of 5 units each give 2.
    total.set(QStringLiteral("Кол_во"), QString::number(d.lines.size()))
        .set(QStringLiteral("Сумма"), d.GoodCost)
        .set(QStringLiteral("СуммаБезНал"), EdoMoney(d.Total - d.Vat));
    total.add(QStringLiteral("НДС")).set(QStringLiteral("Сумма"), EdoMoney(d.Vat));
    // The dialog has one set of goods fields, so they can describe the table only when it has a
    // single row.
    const bool one = d.lines.size() == 1;
    for (int i = 0; i < d.lines.size(); ++i) {
        const EdoLine& l = d.lines[i];
        Node& row = table.add(QStringLiteral("СтрТабл"));
        // Quantity and price are taken from the fields only together and only with UsePriceCount
        // on; the amounts of a single row come from the fields either way.
        const bool fromFields = one && d.UsePriceCount;
        QString quantity = fromFields ? dottedText(d.GoodCount) : l.quantity;
        QString price = fromFields ? dottedText(d.GoodPrice) : l.price;
        // Covers a service counted as a whole as well as a blank dialog field: the quantity
        // becomes 1, and an empty price becomes the line's amount with VAT.
        if (quantity.isEmpty())
            quantity = QStringLiteral("1");
        if (price.isEmpty())
            price = EdoMoney(l.gross);
        // Attributes without a source here are still written, as empty strings; set does not drop
        // empty values.
        row.set(QStringLiteral("Название"), l.name)
            .set(QStringLiteral("Код"), QString())
            .set(QStringLiteral("Артикул"), QString())
            .set(QStringLiteral("Кол_во"), quantity)
            .set(QStringLiteral("Цена"), price)
            .set(QStringLiteral("ЕдИзм"), l.unit.isEmpty() ? QStringLiteral("услуга") : l.unit)
            .set(QStringLiteral("ОКЕИ"), usableCode(l.unitCode) ? l.unitCode : QString())
            .set(QStringLiteral("Идентификатор"), QString())
            .set(QStringLiteral("ПорНомер"), QString::number(i + 1))
            .set(QStringLiteral("СуммаБезНал"), one ? d.GoodWoNDS : EdoMoney(l.gross - l.vat))
            .set(QStringLiteral("Сумма"), one ? d.GoodCost : EdoMoney(l.gross));
        row.add(QStringLiteral("Параметр")).set(QStringLiteral("Имя"), QStringLiteral("НомерГТД"));
    }
}

// ---- Transfer document (5.01) ------------------------------------------------

// The longest line name the format holds.
constexpr qsizetype kMaxLineName = 1000;

// The transfer document's party; an identifier, a code, an address or a bank
// detail left empty is left out (the format has no empty values).
void party(Node& n, const EdoParty& p, bool phoneAllowed)
{
    Node& id = n.add(QStringLiteral("ИдСв"));
    // The kind decides which element is written and what Code means in it: the registration number
    // for an entrepreneur, the КПП for an organisation. The remaining kinds carry a name only, so
    // their INN and Code are not written.
    if (p.Type == kPartyIP) {
        Node& ip = id.add(QStringLiteral("СвИП"));
        ip.setFilled(QStringLiteral("ИННФЛ"), p.INN).setFilled(QStringLiteral("СвГосРегИП"), p.Code);
        ip.add(QStringLiteral("ФИО"))
            .set(QStringLiteral("Фамилия"), p.IPFamily)
            .set(QStringLiteral("Имя"), p.IPName)
            .setIf(!p.IPLastname.trimmed().isEmpty(), QStringLiteral("Отчество"), p.IPLastname);
    } else if (p.Type == kPartyOrg) {
        id.add(QStringLiteral("СвЮЛУч"))
            .set(QStringLiteral("НаимОрг"), p.Name)
            .setFilled(QStringLiteral("ИННЮЛ"), p.INN)
            .setFilled(QStringLiteral("КПП"), p.Code);
    } else {
        // Both kinds without tax registration: the format's one element of a
        // party not registered, by its name.
        id.add(QStringLiteral("СвИнНеУч")).set(QStringLiteral("НаимОрг"), p.Name);
    }
    if (!p.Address.trimmed().isEmpty())
        n.add(QStringLiteral("Адрес")).add(QStringLiteral("АдрИнф"))
            .set(QStringLiteral("КодСтр"), QStringLiteral("643"))
            .set(QStringLiteral("АдрТекст"), p.Address);
    // The display flag governs the phone alone; a filled e-mail is written whatever the flag says.
    const bool phone = phoneAllowed && !p.Phone.trimmed().isEmpty();
    const bool mail = !p.EMail.trimmed().isEmpty();
    if (phone || mail)
        n.add(QStringLiteral("Контакт"))
            .setIf(phone, QStringLiteral("Тлф"), p.Phone)
            .setIf(mail, QStringLiteral("ЭлПочта"), p.EMail);
    // This element and СвБанк inside it are added even when every bank field is blank; only their
    // attributes disappear.
    Node& bank = n.add(QStringLiteral("БанкРекв"));
    bank.setFilled(QStringLiteral("НомерСчета"), p.BankAccount);
    bank.add(QStringLiteral("СвБанк"))
        .setFilled(QStringLiteral("НаимБанк"), p.BankName)
        .setFilled(QStringLiteral("БИК"), p.BankBik)
        .setFilled(QStringLiteral("КорСчет"), p.BankKS);
}

// Fills the root for every type except the invoice. The blocks are added in the order the format
// expects, and the writer keeps that order, so moving a block here moves it in the file.
void transfer(const EdoDocument& d, const QString& fileId, const QDateTime& now, Node& file)
{
    file.set(QStringLiteral("ИдФайл"), fileId).set(QStringLiteral("ВерсФорм"), QStringLiteral("5.01"))
        .set(QStringLiteral("ВерсПрог"), QStringLiteral("Kalvaro 3.2"));
    Node& who = file.add(QStringLiteral("СвУчДокОбор"));
    who.set(QStringLiteral("ИдОтпр"), d.Sender.ID).set(QStringLiteral("ИдПол"), d.Recipient.ID);
    who.add(QStringLiteral("СвОЭДОтпр"))
        .set(QStringLiteral("НаимОрг"), d.EDOName)
        .set(QStringLiteral("ИННЮЛ"), d.EDOINN)
        .set(QStringLiteral("ИдЭДО"), d.SenderEDO);

    // One comparison with the dialog's rate text decides the function code, the rate and VAT
    // element of every row, and the VAT total, so they cannot disagree.
    const bool withoutVat = d.GoodNDS == kWithoutVat;
    Node& doc = file.add(QStringLiteral("Документ"));
    // КПП is named only for a party that has one; for an entrepreneur Code is the OGRN and must
    // not appear after that label.
    const QString subject = d.Sender.Type != kPartyIP && !d.Sender.Code.trimmed().isEmpty()
                                ? QString(d.Sender.Name + QStringLiteral(", ИНН/КПП ") + d.Sender.INN + u'/' + d.Sender.Code)
                                : QString(d.Sender.Name + QStringLiteral(", ИНН ") + d.Sender.INN);
    // Type 4 at "20%" gives СЧФДОП. An act (type 3) gives ДОП at any rate, and so does any type
    // without VAT.
    doc.set(QStringLiteral("КНД"), QStringLiteral("1115131"))
        .set(QStringLiteral("Функция"), d.PD_type != 3 && !withoutVat ? QStringLiteral("СЧФДОП") : QStringLiteral("ДОП"))
        .set(QStringLiteral("ПоФактХЖ"),
             QStringLiteral("Документ об отгрузке товаров (выполнении работ), передаче имущественных прав (документ об оказании услуг)"))
        .set(QStringLiteral("НаимДокОпр"),
             QStringLiteral("Счет-фактура и документ об отгрузке товаров (выполнении работ), передаче имущественных прав (документ об оказании услуг)"))
        .set(QStringLiteral("ДатаИнфПр"), now.date().toString(QStringLiteral("dd.MM.yyyy")))
        .set(QStringLiteral("ВремИнфПр"), now.time().toString(QStringLiteral("HH.mm.ss")))
        .set(QStringLiteral("НаимЭконСубСост"), subject);

    const QString docDate = d.DocDate.toString(QStringLiteral("dd.MM.yyyy"));
    Node& inv = doc.add(QStringLiteral("СвСчФакт"));
    inv.set(QStringLiteral("НомерСчФ"), d.DocNumber).set(QStringLiteral("ДатаСчФ"), docDate).set(QStringLiteral("КодОКВ"), QStringLiteral("643"));
    inv.add(QStringLiteral("ИспрСчФ")).set(QStringLiteral("ДефНомИспрСчФ"), QStringLiteral("-")).set(QStringLiteral("ДефДатаИспрСчФ"), QStringLiteral("-"));
    // Flag 5 rules the seller's phone and flag 7 the recipient's, both as consignee and as buyer
    // below, so those two blocks always show the same details.
    party(inv.add(QStringLiteral("СвПрод")), d.Sender, flagOn(d, 5));
    if (d.UseGO)
        inv.add(QStringLiteral("ГрузОт")).add(QStringLiteral("ОнЖе")).text = QStringLiteral("он же");
    // The consignee comes before the payment order in the format.
    if (d.UseGP)
        party(inv.add(QStringLiteral("ГрузПолуч")), d.Recipient, flagOn(d, 7));
    if (!d.PaymentOrder.trimmed().isEmpty())
        inv.add(QStringLiteral("СвПРД")).set(QStringLiteral("НомерПРД"), d.PaymentOrder).set(QStringLiteral("ДатаПРД"), d.PayDate);
    party(inv.add(QStringLiteral("СвПокуп")), d.Recipient, flagOn(d, 7));
    inv.add(QStringLiteral("ДопСвФХЖ1")).set(QStringLiteral("НаимОКВ"), QStringLiteral("Российский рубль"));
    // From this date on, the document names itself as the proof of shipment, with its own number
    // and date. One line gives "№ п/п 1:", three lines give "№ п/п 1-3:".
    if (d.DocDate >= QDate(2021, 7, 1)) {
        QString name = QStringLiteral("№ п/п 1");
        if (d.lines.size() > 1)
            name += u'-' + QString::number(d.lines.size());
        inv.add(QStringLiteral("ДокПодтвОтгр"))
            .set(QStringLiteral("НаимДокОтгр"), name + u':')
            .set(QStringLiteral("НомДокОтгр"), d.DocNumber)
            .set(QStringLiteral("ДатаДокОтгр"), docDate);
    }
    // The seller's entry depends on the kind of signer, not on Sender.Type, and its name comes
    // from the signer's fields; the buyer's entry uses the recipient's kind and name.
    const bool signIP = d.SignType == kSignIP;
    const bool buyerIP = d.Recipient.Type == kPartyIP;
    // Tested before adding, so that the block is not left empty when neither side is an
    // entrepreneur.
    if (signIP || buyerIP) {
        Node& info = inv.add(QStringLiteral("ИнфПолФХЖ1"));
        if (signIP)
            info.add(QStringLiteral("ТекстИнф"))
                .set(QStringLiteral("Идентиф"), QStringLiteral("НаимПост"))
                .set(QStringLiteral("Значен"), QStringLiteral("ИП ") + joinName({d.SignFamily, d.SignName, d.SignLastname}));
        if (buyerIP)
            info.add(QStringLiteral("ТекстИнф"))
                .set(QStringLiteral("Идентиф"), QStringLiteral("НаимПокуп"))
                .set(QStringLiteral("Значен"),
                     QStringLiteral("ИП ") + joinName({d.Recipient.IPFamily, d.Recipient.IPName, d.Recipient.IPLastname}));
    }

    Node& table = doc.add(QStringLiteral("ТаблСчФакт"));
    const bool one = d.lines.size() == 1;
    for (int i = 0; i < d.lines.size(); ++i) {
        const EdoLine& l = d.lines[i];
        Node& row = table.add(QStringLiteral("СведТов"));
        // Control characters go before the cut, so they use up none of the 1000 places. Escaping
        // comes later, so "&" counts as one character and not as the five of its reference.
        const QString name = db::LeftText(db::WithoutControlCharacters(l.name, false), kMaxLineName);
        row.set(QStringLiteral("НомСтр"), QString::number(i + 1)).setIf(!name.isEmpty(), QStringLiteral("НаимТов"), name);
        // The dialog's code fills in only for a single row whose own code is blank or a dash. If
        // that is unusable too, the row gets the dash attribute instead of the code.
        QString unitCode = one && !usableCode(l.unitCode) ? d.GoodOKEI : l.unitCode;
        if (usableCode(unitCode))
            row.set(QStringLiteral("ОКЕИ_Тов"), unitCode.trimmed());
        else
            row.set(QStringLiteral("ДефОКЕИ_Тов"), QStringLiteral("-"));
        // Unlike in the invoice, a filled count is enough to replace the quantity; the price also
        // needs UsePriceCount. With count "2,5" and the option off, the row gets quantity 2.5 and
        // the line's own price.
        const QString quantity = one && !d.GoodCount.trimmed().isEmpty() ? dottedText(d.GoodCount) : l.quantity;
        const QString price = one && !d.GoodCount.trimmed().isEmpty() && d.UsePriceCount ? dottedText(d.GoodPrice) : l.price;
        if (!quantity.isEmpty())
            row.set(QStringLiteral("КолТов"), quantity);
        // A price is per unit, so it is left out when the row has no quantity.
        if (!quantity.isEmpty() && !price.isEmpty())
            row.set(QStringLiteral("ЦенаТов"), price);
        // A single line may be free of VAT in a document that has it: at "20%" a vatFree row says
        // "без НДС" while its neighbours keep the rate.
        const bool lineFree = withoutVat || l.vatFree;
        row.set(QStringLiteral("СтТовБезНДС"), one ? dottedText(d.GoodWoNDS) : EdoMoney(l.gross - l.vat))
            .set(QStringLiteral("НалСт"), lineFree ? kWithoutVat : d.GoodNDS)
            .set(QStringLiteral("СтТовУчНал"), one ? dottedText(d.GoodCost) : EdoMoney(l.gross));
        row.add(QStringLiteral("Акциз")).add(QStringLiteral("БезАкциз")).text = QStringLiteral("без акциза");
        // For a single row the VAT is the difference of the two dialog amounts, so that net and
        // VAT add up to the gross as typed: "1200,00" less "1000,00" gives 200. Several rows take
        // the VAT of each line.
        Node& vat = row.add(QStringLiteral("СумНал"));
        if (lineFree)
            vat.add(QStringLiteral("БезНДС")).text = kWithoutVat;
        else
            vat.add(QStringLiteral("СумНал")).text =
                one ? EdoMoney(readMoney(d.GoodCost) - readMoney(d.GoodWoNDS)) : EdoMoney(l.vat);
        // The code is the place in GoodTypes counted from 1, so "Услуга", third in the list, gives
        // 3; reordering that list changes the file. A text not found gives -1, and the attribute
        // is left out.
        const int kind = GoodTypes().indexOf(d.GoodType);
        Node& more = row.add(QStringLiteral("ДопСведТов"));
        more.setIf(kind >= 0, QStringLiteral("ПрТовРаб"), QString::number(kind + 1))
            .setIf(!d.GoodCode.trimmed().isEmpty() && usableCode(d.GoodCode), QStringLiteral("КодТов"), d.GoodCode.trimmed())
            .setIf(!l.unit.isEmpty(), QStringLiteral("НаимЕдИзм"), l.unit);
    }
    // The totals come from the dialog fields even with several rows, whose amounts come from the
    // lines. The two agree only while the fields are kept in step with the lines.
    Node& all = table.add(QStringLiteral("ВсегоОпл"));
    all.set(QStringLiteral("СтТовБезНДСВсего"), dottedText(d.GoodWoNDS)).set(QStringLiteral("СтТовУчНалВсего"), dottedText(d.GoodCost));
    Node& allVat = all.add(QStringLiteral("СумНалВсего"));
    if (withoutVat)
        allVat.add(QStringLiteral("БезНДС")).text = kWithoutVat;
    else
        allVat.add(QStringLiteral("СумНал")).text = EdoMoney(readMoney(d.GoodCost) - readMoney(d.GoodWoNDS));

    Node& pass = doc.add(QStringLiteral("СвПродПер")).add(QStringLiteral("СвПер"));
    pass.set(QStringLiteral("СодОпер"), QStringLiteral("Товары переданы, работы сданы, услуги оказаны"));
    Node& basis = pass.add(QStringLiteral("ОснПер"));
    // A contract counts only with both number and date. A number without a date falls through to
    // the order, which needs just its number, and then to the text for no basis at all.
    if (!d.ContractNumber.trimmed().isEmpty() && !d.ContractDate.trimmed().isEmpty())
        basis.set(QStringLiteral("НаимОсн"), QStringLiteral("Договор"))
            .set(QStringLiteral("НомОсн"), d.ContractNumber)
            .set(QStringLiteral("ДатаОсн"), d.ContractDate);
    else if (!d.OrderBasisNumber.isEmpty())
        basis.set(QStringLiteral("НаимОсн"), QStringLiteral("Договор-заявка"))
            .set(QStringLiteral("НомОсн"), d.OrderBasisNumber)
            .setFilled(QStringLiteral("ДатаОсн"), d.OrderBasisDate);
    else
        basis.set(QStringLiteral("НаимОсн"), QStringLiteral("Без документа-основания"));

    Node& sign = doc.add(QStringLiteral("Подписант"));
    sign.set(QStringLiteral("ОблПолн"), d.SignTerms).set(QStringLiteral("Статус"), d.SignStatus)
        .set(QStringLiteral("ОснПолн"), d.SignFoundation);
    // Points to whichever element the signer's kind selects, so the name can be added once below.
    // It stays valid because nothing more is added to sign after it.
    Node* who2 = nullptr;
    if (d.SignType == kSignPerson) {
        who2 = &sign.add(QStringLiteral("ФЛ"));
        who2->setIf(!d.SignINN.trimmed().isEmpty(), QStringLiteral("ИННФЛ"), d.SignINN);
    } else if (d.SignType == kSignIP) {
        who2 = &sign.add(QStringLiteral("ИП"));
        who2->setFilled(QStringLiteral("ИННФЛ"), d.SignINN);
    } else {
        // Any SignType other than the two tested above ends here. The INN and post are written
        // even when empty; the organisation's name is left out then.
        who2 = &sign.add(QStringLiteral("ЮЛ"));
        who2->set(QStringLiteral("ИННЮЛ"), d.SignINN).setFilled(QStringLiteral("НаимОрг"), d.SignOrg).set(QStringLiteral("Должн"), d.SignPost);
    }
    who2->add(QStringLiteral("ФИО"))
        .set(QStringLiteral("Фамилия"), d.SignFamily)
        .set(QStringLiteral("Имя"), d.SignName)
        .setIf(!d.SignLastname.trimmed().isEmpty(), QStringLiteral("Отчество"), d.SignLastname);
}

}  // namespace

// Makes an identifier usable inside a file name: Latin letters, digits, "-", "." and "@" stay, and
// any other character becomes "_", Cyrillic letters included. "2AB/34 c" gives "2AB_34_c"; an
// empty identifier stays empty.
QString FileNamePart(const QString& id)
{
    QString out;
    for (const QChar c : id.trimmed()) {
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-' ||
                        c == u'.' || c == u'@';
        out += ok ? c : u'_';
    }
    // ".." alone would name a folder.
    if (out == u"." || out == u"..")
        out.fill(u'_');
    return out;
}

// Joins prefix, recipient, sender, date and GUID, the recipient coming first. For a transfer
// document from S1 to R1 on 5 March 2024 this gives ON_NSCHFDOPPR_R1_S1_20240305_ and the GUID in
// capitals.
QString EdoFileId(const EdoDocument& d, const QDate& today, const QString& guid)
{
    return (d.PD_type == 1 ? QStringLiteral("ON_SCHET_") : QStringLiteral("ON_NSCHFDOPPR_")) + FileNamePart(d.Recipient.ID) +
           u'_' + FileNamePart(d.Sender.ID) + u'_' + today.toString(QStringLiteral("yyyyMMdd")) + u'_' +
           FileNamePart(guid.toUpper());
}

// The test of PD_type must stay the same as in EdoFileId, or the prefix of the identifier would
// not match the content. The time goes into the transfer document only; an invoice does not use
// it.
QByteArray BuildEdoXml(const EdoDocument& d, const QString& fileId, const QDateTime& now)
{
    Node file(QStringLiteral("Файл"));
    if (d.PD_type == 1)
        invoice(d, fileId, file);
    else
        transfer(d, fileId, now, file);
    return serialise(file);
}

}  // namespace kv::edo
