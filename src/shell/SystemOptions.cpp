/*
 * Moves the database-wide options between their stored texts and a typed SystemOptions value, and
 * applies the input rules for editing them. One table, kFlags, ties the key of a single box to its
 * member and page; reading, writing and the look-up by key go through it, and its row order
 * matters to both reading and writing. FromSettings builds a value from the store, SetText and
 * then FinishText change a text field while it is edited, and ToSettings turns one page back into
 * pairs of key and text. ToSettings only returns the pairs; storing them is left to the caller.
 */
#include "shell/SystemOptions.h"

#include "platform/db/Query.h"
#include "shell/SettingsStore.h"

#include <QRegularExpression>

namespace kv {

namespace {

// One single box: its stored key, the bool that holds it and the page it is written with. The
// member pointer belongs to no object, so one loop can set or read the box in whichever
// SystemOptions it is applied to. A new box needs a row here besides its field, or it is neither
// read nor written.
struct FlagRow {
    const char* key;
    bool SystemOptions::*member;
    SystemPage page;
};

// The single boxes in the order they are read and written.
const FlagRow kFlags[] = {
    {"NoSaveLogin", &SystemOptions::NoSaveLogin, SystemPage::System},
    {"NoSavePassword", &SystemOptions::NoSavePassword, SystemPage::System},
    {"CheckUpdate", &SystemOptions::CheckUpdate, SystemPage::System},
    {"ConfirmExit", &SystemOptions::ConfirmExit, SystemPage::System},
    {"UseOrderState", &SystemOptions::UseOrderState, SystemPage::System},
    {"ManualOrderNumber", &SystemOptions::ManualOrderNumber, SystemPage::System},
    {"SeparateNumber", &SystemOptions::SeparateNumber, SystemPage::System},
    {"ClientOrderNumber", &SystemOptions::ClientOrderNumber, SystemPage::System},
    {"SilentClientOrderNumber", &SystemOptions::SilentClientOrderNumber, SystemPage::System},
    {"EnableOrderNumberControl", &SystemOptions::EnableOrderNumberControl, SystemPage::System},
    {"EGRYL", &SystemOptions::EGRYL, SystemPage::System},
    {"EnableDuplicates", &SystemOptions::EnableDuplicates, SystemPage::System},
    {"EnableOrderHideZeros", &SystemOptions::EnableOrderHideZeros, SystemPage::System},
    {"EnableOrderHideCurrency", &SystemOptions::EnableOrderHideCurrency, SystemPage::System},
    {"RoundUpHour", &SystemOptions::RoundUpHour, SystemPage::System},
    {"EnableCheckDebt", &SystemOptions::EnableCheckDebt, SystemPage::System},
    {"EnableCheckWorkers", &SystemOptions::EnableCheckWorkers, SystemPage::System},
    {"ClientSumToPay", &SystemOptions::ClientSumToPay, SystemPage::System},
    {"DefaultFixTarif", &SystemOptions::DefaultFixTarif, SystemPage::System},
    {"CopyWithoutSum", &SystemOptions::CopyWithoutSum, SystemPage::System},
    {"ShowClientManager", &SystemOptions::ShowClientManager, SystemPage::System},
    {"OtherOrderManager", &SystemOptions::OtherOrderManager, SystemPage::System},
    {"AutoCloseMessage", &SystemOptions::AutoCloseMessage, SystemPage::System},
    {"RequiredPhone", &SystemOptions::RequiredPhone, SystemPage::System},
    {"RequiredMail", &SystemOptions::RequiredMail, SystemPage::System},
    {"RequiredPayCond", &SystemOptions::RequiredPayCond, SystemPage::System},
    {"RequiredOrderTime", &SystemOptions::RequiredOrderTime, SystemPage::System},
    {"HeaderData", &SystemOptions::HeaderData, SystemPage::Documents},
    {"ShowPaymentLimit", &SystemOptions::ShowPaymentLimit, SystemPage::Documents},
    {"ShowPaymentLimitWhenPaid", &SystemOptions::ShowPaymentLimitWhenPaid, SystemPage::Documents},
    {"AutoSaveOrderDoc", &SystemOptions::AutoSaveOrderDoc, SystemPage::Documents},
    {"EnableSecondFirm", &SystemOptions::EnableSecondFirm, SystemPage::Additional},
    {"MultySelection", &SystemOptions::MultySelection, SystemPage::Additional},
    {"InsuranceService", &SystemOptions::InsuranceService, SystemPage::Additional},
    {"CopyExpenses", &SystemOptions::CopyExpenses, SystemPage::Additional},
    {"SmsRequest", &SystemOptions::SmsRequest, SystemPage::Additional},
    {"AutoConvertCurrency", &SystemOptions::AutoConvertCurrency, SystemPage::Additional},
    {"DocTracking", &SystemOptions::DocTracking, SystemPage::Additional},
    {"OrderComments", &SystemOptions::OrderComments, SystemPage::Additional},
    {"UseTKM", &SystemOptions::UseTKM, SystemPage::Additional},
    {"TarificationService", &SystemOptions::TarificationService, SystemPage::Additional},
    {"ContractYearNum", &SystemOptions::ContractYearNum, SystemPage::Additional},
    {"PayDocByOrder", &SystemOptions::PayDocByOrder, SystemPage::Additional},
    {"SendToContactFace", &SystemOptions::SendToContactFace, SystemPage::Additional},
    {"MobileSending", &SystemOptions::MobileSending, SystemPage::Additional},
    {"CopyToMe", &SystemOptions::CopyToMe, SystemPage::Additional},
    {"CheckDriverBusy", &SystemOptions::CheckDriverBusy, SystemPage::Additional},
    {"ShowAllBusyList", &SystemOptions::ShowAllBusyList, SystemPage::Additional},
    {"UnloadBlockOrder", &SystemOptions::UnloadBlockOrder, SystemPage::Additional},
    {"UPDDoubleDocument", &SystemOptions::UPDDoubleDocument, SystemPage::Additional},
    {"MissionNotifications", &SystemOptions::MissionNotifications, SystemPage::Additional},
};

// Exact, case-sensitive search; null means the key is no single box. "CheckWorkerMode" gives null,
// for example, because it is a group with a number and has no row.
const FlagRow* findFlag(const QString& key)
{
    for (const FlagRow& row : kFlags)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

QString boxText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The reverse of readBoxes: one character per box, box 0 first, 14 in all. The default OrderData,
// where only boxes 1 to 3 are unchecked, gives "10001111111111".
QString boxesText(const std::array<bool, 14>& boxes)
{
    QString s;
    for (bool on : boxes)
        s += on ? u'1' : u'0';
    return s;
}

// Character n checks box n; boxes past the text keep their state, characters
// past the boxes are not read.
void readBoxes(const QString& text, std::array<bool, 14>& boxes)
{
    // The text "10" checks box 0, unchecks box 1 and leaves boxes 2 to 13 as they were; an empty
    // text changes nothing. A character other than 1 unchecks its box.
    for (qsizetype n = 0; n < text.size() && n < qsizetype(boxes.size()); ++n)
        boxes[size_t(n)] = text[n] == u'1';
}

// A group's stored number: empty gives the default, a number of the group its
// box, anything else no box (-1).
int readChoice(const QString& text, int last, int absent)
{
    if (text.isEmpty())
        return absent;
    bool ok = false;
    const int v = text.toInt(&ok);
    // The bound `last` is itself a valid choice. With last = 2 the text "2" gives 2, while "3",
    // "-1" and "x" give -1; toInt alone would let "3" and "-1" through.
    return ok && v >= 0 && v <= last ? v : -1;
}

// An empty text passes, which lets Accepts take a field that is being cleared. Callers that need a
// number also ask toInt, which fails on an empty text. Only the ASCII digits count, not those of
// other scripts.
bool onlyDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Returns 0 for "no usable size", so a real 0 and a bad text look the same to the caller. "12"
// gives 12; "", "0", "+12" and "99999999999" give 0: onlyDigits refuses the sign that toInt would
// take, and toInt refuses the overflow that onlyDigits cannot see.
int positiveNumber(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && onlyDigits(text) && v > 0 ? v : 0;
}

}  // namespace

// Works from the text each time, so it follows DayForPayValue without a second field to keep in
// step. "14" gives 14; an empty text, "-3" or a number too large for int gives 1.
int SystemOptions::DayForPay() const
{
    bool ok = false;
    const int v = DayForPayValue.toInt(&ok);
    return ok && onlyDigits(DayForPayValue) ? v : 1;
}

int SystemOptions::ReportMarginPoints() const
{
    // The choices count from 1 and the array from 0, hence the - 1: choice 3 reads index 2, which
    // is 43 points. A value outside 1 to 5 is replaced by 3 before the index is formed, so the
    // access stays inside the array.
    return kReportMarginPoints[(ReportMargin >= 1 && ReportMargin <= 5 ? ReportMargin : 3) - 1];
}

// The pointer leads into this object: writing through it changes the option at once, and it must
// not outlive the object.
bool* SystemOptions::flag(const QString& key)
{
    const FlagRow* row = findFlag(key);
    return row ? &(this->*(row->member)) : nullptr;
}

const bool* SystemOptions::flag(const QString& key) const
{
    const FlagRow* row = findFlag(key);
    return row ? &(this->*(row->member)) : nullptr;
}

// Built from kFlags on the first call and kept for the rest of the program, so the returned
// reference stays valid and the order is that of the table.
const QList<QString>& SystemOptions::FlagKeys()
{
    static const QList<QString> keys = [] {
        QList<QString> l;
        for (const FlagRow& row : kFlags)
            l.append(QString::fromLatin1(row.key));
        return l;
    }();
    return keys;
}

// Limits in UTF-16 units, as QString::size counts them. The switch has no default, so a compiler
// can warn when a new Field lacks a case; such a field would get 0, and Accepts would then take
// nothing but an empty text for it.
int SystemOptions::MaxLength(Field field)
{
    switch (field) {
    case Field::CurrencyValue: return 10;
    case Field::DayForPayValue: return 3;
    case Field::DocumentPassword: return 30;
    case Field::ReportFontSizeValue: return 2;
    case Field::Insure: return 10;
    case Field::FirstTarif:
    case Field::SecondTarif: return 5;
    case Field::DateColumnTitle: return 50;
    case Field::CurrencyRateSource: return 255;
    }
    return 0;
}

// Judges the whole text the field would hold, not a single keystroke, so half-typed states must
// pass too: an empty text is accepted for each field, and "12," is accepted as an insurance rate
// on the way to "12,5".
bool SystemOptions::Accepts(Field field, const QString& text)
{
    if (text.size() > MaxLength(field))
        return false;
    // Tabs and line breaks are control characters, but the Unicode line and paragraph separators
    // have categories of their own and must be named. This keeps the texts on one line.
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    switch (field) {
    case Field::DayForPayValue:
    case Field::ReportFontSizeValue:
        return onlyDigits(text);
    case Field::Insure: {
        // Digits with at most one comma: "12,5" and ",5" pass, "12.5" and "1,2,3" do not. The $
        // would also match before a final line feed, but the loop above has already refused one.
        static const QRegularExpression rate(QStringLiteral("^[0-9]*(,[0-9]*)?$"));
        return rate.match(text).hasMatch();
    }
    default:
        return true;
    }
}

// The one entry for typed text. `column` matters only for DateColumnTitle, where 0 and 1 are the
// two date columns; any other number returns false with nothing changed.
bool SystemOptions::SetText(Field field, const QString& text, int column)
{
    if (!Accepts(field, text))
        return false;
    switch (field) {
    case Field::CurrencyValue: CurrencyValue = text; break;
    case Field::DayForPayValue: DayForPayValue = text; break;
    case Field::DocumentPassword: DocumentPassword = text; break;
    case Field::ReportFontSizeValue:
        ReportFontSizeValue = text;
        // The text and the size in force may differ while typing: after 12, clearing the field
        // leaves ReportFontSizeValue empty and ReportFontSize at 12. FinishText relies on that
        // kept size to restore the text.
        if (const int size = positiveNumber(text))
            ReportFontSize = size;
        break;
    case Field::Insure: Insure = text.isEmpty() ? QStringLiteral("0") : text; break;
    case Field::FirstTarif: FirstTarif = text; break;
    case Field::SecondTarif: SecondTarif = text; break;
    case Field::CurrencyRateSource: CurrencyRateSource = text; break;
    case Field::DateColumnTitle:
        if (column < 0 || column > 1)
            return false;
        ShowDoc[size_t(column)].title = text;
        break;
    }
    return true;
}

// To be called after the last SetText for a field, not between keystrokes: it would put a value
// back into a field the user has just emptied in order to retype it. Fields without a rule here
// are left alone.
void SystemOptions::FinishText(Field field)
{
    if (field == Field::DayForPayValue && (DayForPayValue.isEmpty() || DayForPayValue == u"0"))
        DayForPayValue = QStringLiteral("1");
    // With ReportFontSize at 12, a text of "" or "0" becomes "12" again.
    if (field == Field::ReportFontSizeValue && positiveNumber(ReportFontSizeValue) == 0)
        ReportFontSizeValue = QString::number(ReportFontSize);
    if (field == Field::CurrencyRateSource) {
        CurrencyRateSource = CurrencyRateSource.trimmed();
        if (CurrencyRateSource.isEmpty())
            CurrencyRateSource = kDefaultCurrencyRateSource;
    }
}

// Starts from the member defaults and overlays what is stored. For most options an empty text
// means "not stored" and keeps the default, which is why the loop and the blocks below test for
// empty before they assign.
SystemOptions SystemOptions::FromSettings(SettingsStore& s, const QList<DateColumnKind>& kinds)
{
    SystemOptions o;
    auto read = [&s](const char* key) { return s.LoadConstantRecordValue(QString::fromLatin1(key)); };
    for (const FlagRow& row : kFlags) {
        const QString v = read(row.key);
        // An empty text must not count as unchecked, or boxes that are on by default, such as
        // CheckUpdate, would go off in a database that has no value for them. Once a text is
        // present, only "1" checks the box.
        if (!v.isEmpty())
            o.*(row.member) = v == u"1";
        else if (row.member == &SystemOptions::SeparateNumber)
            o.SeparateNumber = o.ManualOrderNumber;  // read just before
    }
    // Taken even when empty, since the default of this field is empty as well.
    o.CurrencyValue = read("CurrencyValue");
    if (const QString v = read("DayForPayValue"); !v.isEmpty())
        o.DayForPayValue = v;
    o.DocumentPassword = read("DocumentPassword");
    // The last argument is the choice for an empty text; a stored number outside 0 to 2 gives -1,
    // no box chosen.
    o.CheckWorkerMode = readChoice(read("CheckWorkerMode"), 2, 1);
    o.SameMode = readChoice(read("SameMode"), 2, 1);
    o.PhoneFormat = readChoice(read("PhoneFormat"), 2, 1);

    const QString font = read("ReportFontSize").trimmed();
    o.ReportFontSizeValue = font.isEmpty() || font == u"0" ? QStringLiteral("10") : font;
    // A text that is no size (only a hand-edited database holds one) leaves
    // the size in force.
    if (const int size = positiveNumber(o.ReportFontSizeValue))
        o.ReportFontSize = size;
    const QString margin = read("ReportMargin");
    o.ReportMargin = margin.isEmpty() ? 3 : readChoice(margin, 5, 3);
    // readChoice counts from 0 but the margins start at 1, so both its -1 and a stored "0" have to
    // be caught here. "0", "7" and "x" thus all end as 3.
    if (o.ReportMargin < 1)
        o.ReportMargin = 3;
    // An empty text leaves the defaults of the array, and a text shorter than 14 sets only the
    // leading boxes.
    readBoxes(read("OrderData"), o.OrderData);
    readBoxes(read("ContractData"), o.ContractData);

    const QString filter = read("FilterMode");
    o.FilterMode = filter == u"1" ? 1 : filter == u"2" ? 2 : 0;

    o.Insure = read("Insure");
    if (o.Insure.isEmpty())
        o.Insure = QStringLiteral("0");
    for (int c = 0; c < 2; ++c) {
        DocumentDateColumn& col = o.ShowDoc[size_t(c)];
        const QString number = QString::number(c + 1);
        bool ok = false;
        // The keys count the columns from 1, the array from 0: ShowDoc[0] is stored under
        // ShowDoc1_ID and ShowDoc1_Name.
        col.id = s.LoadConstantRecordValue(QStringLiteral("ShowDoc%1_ID").arg(number)).toInt(&ok);
        if (!ok)
            col.id = 0;
        // Only a kind in `kinds` gives the column its name. For an ID that is not in the list the
        // ID stays but kind remains empty, so chosen() is false and the title is not read. ID 0
        // means no kind and is never matched.
        for (const DateColumnKind& k : kinds)
            if (col.id != 0 && k.id == col.id)
                col.kind = k.name;
        // chosen() depends on the kind set by the loop above, so the title must be read after it.
        // A kind stored without a title shows its own name.
        if (col.chosen()) {
            col.title = s.LoadConstantRecordValue(QStringLiteral("ShowDoc%1_Name").arg(number));
            if (col.title.isEmpty())
                col.title = col.kind;
        }
    }
    if (const QString v = read("CurrencyRateSource").trimmed(); !v.isEmpty())
        o.CurrencyRateSource = v;
    if (const QString v = read("FirstTarif"); !v.isEmpty())
        o.FirstTarif = v;
    if (const QString v = read("SecondTarif"); !v.isEmpty())
        o.SecondTarif = v;
    return o;
}

// Builds the pairs in a fixed order in which runs of boxes alternate with texts and groups. Pages
// do not overlap, so the full set of options takes one call per page.
QList<QPair<QString, QString>> SystemOptions::ToSettings(SystemPage page) const
{
    QList<QPair<QString, QString>> out;
    // Appends the boxes of one page from key `from` to key `to`, both included, in table order.
    // The runs of a page meet end to end, so a row added between two ends is written without
    // further change, whereas one added after the page's last key, such as RequiredOrderTime, is
    // written only if the closing key of the last call moves with it.
    auto flags = [&](SystemPage p, const char* from, const char* to) {
        bool in = false;
        for (const FlagRow& row : kFlags) {
            if (row.page != p)
                continue;
            if (qstrcmp(row.key, from) == 0)
                in = true;
            if (in)
                out.append({QString::fromLatin1(row.key), boxText(this->*(row.member))});
            // Tested after the append so that the closing key is written too. With the same key at
            // both ends, as for "UseTKM", the run is exactly one box.
            if (qstrcmp(row.key, to) == 0)
                in = false;
        }
    };
    auto add = [&out](const char* key, const QString& value) { out.append({QString::fromLatin1(key), value}); };
    switch (page) {
    case SystemPage::System:
        flags(SystemPage::System, "NoSaveLogin", "ConfirmExit");
        add("CurrencyValue", CurrencyValue);
        add("DayForPayValue", DayForPayValue);
        add("DocumentPassword", DocumentPassword);
        flags(SystemPage::System, "UseOrderState", "EnableCheckWorkers");
        // The value -1, no box chosen, has no stored form of its own: here and for SameMode it is
        // written as 0, for PhoneFormat as 2.
        add("CheckWorkerMode", QString::number(CheckWorkerMode == 1 || CheckWorkerMode == 2 ? CheckWorkerMode : 0));
        flags(SystemPage::System, "ClientSumToPay", "RequiredOrderTime");
        add("SameMode", QString::number(SameMode == 1 || SameMode == 2 ? SameMode : 0));
        add("PhoneFormat", QString::number(PhoneFormat == 0 || PhoneFormat == 1 ? PhoneFormat : 2));
        add("FilterMode", QString::number(FilterMode));
        break;
    case SystemPage::Documents:
        // The size in force is written, not the typed text, so an empty field or one holding "0"
        // does not reach the store: with 12 in force, "12" is written.
        add("ReportFontSize", QString::number(ReportFontSize));
        add("ReportMargin", QString::number(ReportMargin));
        add("OrderData", boxesText(OrderData));
        add("ContractData", boxesText(ContractData));
        flags(SystemPage::Documents, "HeaderData", "AutoSaveOrderDoc");
        break;
    case SystemPage::Additional:
        flags(SystemPage::Additional, "EnableSecondFirm", "InsuranceService");
        add("Insure", Insure);
        flags(SystemPage::Additional, "CopyExpenses", "OrderComments");
        add("CurrencyRateSource", CurrencyRateSource);
        flags(SystemPage::Additional, "UseTKM", "UseTKM");
        add("FirstTarif", FirstTarif);
        add("SecondTarif", SecondTarif);
        flags(SystemPage::Additional, "TarificationService", "MissionNotifications");
        for (int c = 0; c < 2; ++c) {
            const DocumentDateColumn& col = ShowDoc[size_t(c)];
            // A column without a chosen kind writes both texts empty, which FromSettings reads
            // back as ID 0 and no title. Both keys are written in either case, so an earlier
            // choice does not linger in the store.
            out.append({QStringLiteral("ShowDoc%1_ID").arg(c + 1), col.chosen() ? QString::number(col.id) : QString()});
            out.append({QStringLiteral("ShowDoc%1_Name").arg(c + 1), col.chosen() ? col.title : QString()});
        }
        break;
    }
    return out;
}

// Sets ID, kind and title together so that they always describe the same kind. Names are compared
// exactly, and the first match wins; a column other than 0 or 1 is ignored.
void SystemOptions::ChooseDocumentKind(int column, const QString& name, const QList<DateColumnKind>& kinds)
{
    if (column < 0 || column > 1)
        return;
    DocumentDateColumn& col = ShowDoc[size_t(column)];
    for (const DateColumnKind& k : kinds) {
        if (k.name == name) {
            col.id = k.id;
            col.kind = k.name;
            // Choosing a kind replaces a title typed earlier, even when the same kind is chosen
            // again, so a custom title has to be set afterwards with SetText.
            col.title = k.name;
            return;
        }
    }
    col.id = 0;
    col.kind.clear();
    col.title.clear();
}

// The list, sorted by name, has the form FromSettings and ChooseDocumentKind take as `kinds`; it
// is empty when no kind is active.
QList<DateColumnKind> ActiveDateColumnKinds(db::Database& db)
{
    db::Query q(db);
    q.add(QStringLiteral("select ID, ВидДока from ВидыДокументов where Активно=:Активно"));
    q.add(QStringLiteral("order by ВидДока"));
    // The dialect supplies the value for true, which keeps the SQL text itself free of a
    // database's own way of writing booleans. The value is bound before open() runs the query.
    q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    q.open();
    QList<DateColumnKind> kinds;
    for (; !q.eof(); q.next())
        kinds.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ВидДока"))});
    return kinds;
}

}  // namespace kv
