/*
 * Moves the settings between the database and plain structures, packing several values into single
 * text columns on the way. LoadData finds an active firm by name and unpacks its row, Save packs
 * the same fields back, and the static helpers at the end do both directions of each format.
 * Presets are rows of SMS told apart by a marker, their texts held as memo lines whose position
 * gives the meaning, so bindPreset and ApplyPreset must keep the same line order. The saving
 * methods report bad input by a filled Refusal before their first write and return an empty one on
 * success. Each of them changes the rows, logs and posts its notice before it commits.
 */
#include "documents/PDSettings.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// The mark in ServicePass that sets presets apart from the other rows of SMS. NewPreset writes it
// and the lookups by preset name filter on it, so changing the text would hide the presets already
// stored.
const QString kPreset = QStringLiteral("PD_PRESET");

// The lines of a memo (CR LF or LF); a missing line is "".
QStringList memoLines(QString text)
{
    // With CR gone both line endings split alike: "a", CR LF, "b" gives two lines. An empty text
    // gives one empty line, and a closing line break adds an empty line at the end.
    text.remove(u'\r');
    return text.split(u'\n');
}

QString lineOf(const QStringList& lines, int n)
{
    return n < lines.size() ? lines[n] : QString();
}

// Puts the break between lines and none after the last, unlike PrefixText, which ends every line
// with one.
QString crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

// Filters the active firms by the comma-separated IDs of the session's UserFirmList; the query's
// order by name is kept.
QStringList PDSettingsStore::FirmNames()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Firm from Фирмы where Active=:Active order by Firm"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true));
    // An empty list sets no limit, so every active firm passes. A part that is no number becomes 0
    // yet still makes the list non-empty, so the limit stays in force.
    QList<int> allowed;
    for (const QString& id : m_ctx.session().UserFirmList.split(u',', Qt::SkipEmptyParts))
        allowed << id.trimmed().toInt();
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        if (allowed.isEmpty() || allowed.contains(q.integer(QStringLiteral("ID"))))
            names << q.str(QStringLiteral("Firm"));
    return names;
}

// A main firm counts only when FirmNames lets the user see it. Otherwise the first visible firm is
// taken, and with no visible firm value(0) gives an empty name instead of failing on the index.
QString PDSettingsStore::InitialFirm()
{
    const QStringList names = FirmNames();
    Query q(m_ctx.db(), QStringLiteral("select Firm from Фирмы where Active=:Active and MainFirm=:Main order by Firm"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("Main"), m_ctx.dialect().GetBool(true));
    QString main;
    for (q.open(); !q.eof(); q.next())  // several main firms: the last by name, as the firm menu does
        if (names.contains(q.str(QStringLiteral("Firm"))))
            main = q.str(QStringLiteral("Firm"));
    return !main.isEmpty() ? main : names.value(0);
}

// Defaults are filled in for the caller alone and the row is left as it is; they reach the
// database when the caller hands them back to Save.
std::optional<PDFirmSettings> PDSettingsStore::LoadData(const QString& firmName)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, WithoutNDS, CLT_PD_1, CLT_PD_2, CLT_PD_3, WRK_PD_1, WRK_PD_2, WRK_PD_3,"));
    q.add(QStringLiteral("ServiceTitle, WorkerServiceTitle, MeasureName, MeasureCode, Requisites, Prefix,"));
    q.add(QStringLiteral("Numeration, SinglePayment, CommonPayment from Фирмы where Firm=:Firm and Active=:Active"));
    q.bind(QStringLiteral("Firm"), firmName).bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true)).open();
    if (q.eof())
        return std::nullopt;
    PDFirmSettings s;
    s.ID = q.integer(QStringLiteral("ID"));
    s.WithoutNDS = q.boolean(QStringLiteral("WithoutNDS"));
    PDWording& w = s.Wording;
    // The columns count from 1 and the arrays from 0: i = 0 reads CLT_PD_1 and WRK_PD_1. Save
    // binds by the same scheme.
    for (int i = 0; i < 3; ++i) {
        w.CLT_PD[i] = q.str(QStringLiteral("CLT_PD_%1").arg(i + 1));
        w.WRK_PD[i] = q.str(QStringLiteral("WRK_PD_%1").arg(i + 1));
    }
    w.SinglePayment = q.str(QStringLiteral("SinglePayment"));
    w.CommonPayment = q.str(QStringLiteral("CommonPayment"));
    w.ServiceTitle = q.str(QStringLiteral("ServiceTitle"));
    if (w.ServiceTitle.isEmpty())
        w.ServiceTitle = QStringLiteral("Транспортные услуги");
    w.WorkerServiceTitle = q.str(QStringLiteral("WorkerServiceTitle"));
    if (w.WorkerServiceTitle.isEmpty())
        w.WorkerServiceTitle = QStringLiteral("Аренда транспорта");
    w.MeasureName = q.str(QStringLiteral("MeasureName"));
    w.MeasureCode = q.str(QStringLiteral("MeasureCode"));
    // Name and code are replaced as a pair: a code stored under an empty name is dropped, while an
    // empty code under a filled name stays empty.
    if (w.MeasureName.isEmpty()) {
        w.MeasureName = QStringLiteral("услуга");
        w.MeasureCode = QStringLiteral("—");
    }
    s.Requisites = RequisiteSwitches(q.str(QStringLiteral("Requisites")));
    s.Prefix = Prefixes(q.str(QStringLiteral("Prefix")));
    // One column serves as both list and switch: "1,3" means shared numbering with those firms, an
    // empty text means it is off.
    s.FirmList = q.str(QStringLiteral("Numeration"));
    s.Numeration = !s.FirmList.isEmpty();
    return s;
}

VatSettings PDSettingsStore::LoadVat()
{
    VatSettings v;
    db::Database& db = m_ctx.db();
    // Tells a missing key (nullopt) from a stored empty value. The first keeps the default of
    // VatSettings; an empty НДС replaces the default "20" with "".
    const auto value = [&db](const char* key) -> std::optional<QString> {
        Query q(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
        q.bind(QStringLiteral("Ключ"), QString::fromUtf8(key)).open();
        return q.eof() ? std::nullopt : std::optional<QString>(q.str(QStringLiteral("Значение")));
    };
    if (const auto nds = value("НДС"))
        v.NDS = *nds;
    if (const auto rule = value("НДС_Правило")) {
        // toInt gives 0 for text that is no number, and a rule outside 0..2 also falls to 0: "2"
        // stays 2, "3" becomes 0.
        const int r = rule->trimmed().toInt();
        v.NDSRule = r >= 0 && r <= 2 ? r : 0;
    }
    if (const auto recount = value("НДС_Пересчет"))
        v.RecountNDS = recount->trimmed() == u"1";
    return v;
}

// The firm's part goes to the row of the named firm, the VAT part to constants shared by all
// firms, so saving one firm's settings changes the rate and rule for the others too. WithoutNDS
// and settings.ID are not used: the row is found by name.
Refusal PDSettingsStore::Save(const QString& firmName, const PDFirmSettings& settings, const VatSettings& vat)
{
    // The rate first: a save that cannot convert it writes nothing.
    const QString rate = vat.NDS.trimmed();
    // One or two characters, each from 0 to 9, so the rate lies in 0..99: "0" and "20" pass, while
    // "", "-1", "7.5" and "100" are refused. The toInt at the end relies on this.
    bool numeric = !rate.isEmpty() && rate.size() <= 2;
    for (const QChar c : rate)
        numeric = numeric && c >= u'0' && c <= u'9';
    if (!numeric)
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Укажите <b>ставку НДС</b> числом, в процентах.")};
    if (vat.NDSRule < 0 || vat.NDSRule > 2)
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Выберите <b>расчет НДС</b>.")};

    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // Opened before the firm is looked up, so the lookup and the writes that depend on its ID
    // belong to one transaction.
    db::Transaction tx(db);
    Query id(db, QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Active"));
    id.bind(QStringLiteral("Firm"), firmName).bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
    if (id.eof())
        return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Фирма <b>%1</b> не найдена.").arg(firmName.toHtmlEscaped())};
    const PDWording& w = settings.Wording;
    Query u(db);
    u.add(QStringLiteral("update Фирмы set CLT_PD_1=:CLT_PD_1, CLT_PD_2=:CLT_PD_2, CLT_PD_3=:CLT_PD_3,"));
    u.add(QStringLiteral("WRK_PD_1=:WRK_PD_1, WRK_PD_2=:WRK_PD_2, WRK_PD_3=:WRK_PD_3,"));
    u.add(QStringLiteral("ServiceTitle=:ServiceTitle, WorkerServiceTitle=:WorkerServiceTitle,"));
    u.add(QStringLiteral("MeasureName=:MeasureName, MeasureCode=:MeasureCode,"));
    u.add(QStringLiteral("Requisites=:Requisites, Prefix=:Prefix, Numeration=:Numeration,"));
    u.add(QStringLiteral("SinglePayment=:SinglePayment, CommonPayment=:CommonPayment where ID=:ID"));
    for (int i = 0; i < 3; ++i) {
        u.bind(QStringLiteral("CLT_PD_%1").arg(i + 1), w.CLT_PD[i]);
        u.bind(QStringLiteral("WRK_PD_%1").arg(i + 1), w.WRK_PD[i]);
    }
    // Numeration is stored as the list itself. When the switch is off an empty text is written, so
    // the former list is lost and LoadData reads the switch as off next time.
    u.bind(QStringLiteral("ServiceTitle"), w.ServiceTitle)
        .bind(QStringLiteral("WorkerServiceTitle"), w.WorkerServiceTitle)
        .bind(QStringLiteral("MeasureName"), w.MeasureName)
        .bind(QStringLiteral("MeasureCode"), w.MeasureCode)
        .bind(QStringLiteral("Requisites"), RequisitesText(settings.Requisites))
        .bind(QStringLiteral("Prefix"), PrefixText(settings.Prefix))
        .bind(QStringLiteral("Numeration"), settings.Numeration ? settings.FirmList : QString())
        .bind(QStringLiteral("SinglePayment"), w.SinglePayment)
        .bind(QStringLiteral("CommonPayment"), w.CommonPayment)
        .bind(QStringLiteral("ID"), id.integer(QStringLiteral("ID")));
    u.exec();
    SettingsStore& s = m_ctx.settings();
    // The trimmed rate is stored, not the text as typed, so it is the same value that was checked
    // above.
    s.SaveConstantValue(QStringLiteral("НДС"), rate);
    s.SaveConstantValue(QStringLiteral("НДС_Правило"), QString::number(vat.NDSRule));
    s.SaveConstantValue(QStringLiteral("НДС_Пересчет"), vat.RecountNDS ? QStringLiteral("1") : QStringLiteral("0"));
    m_ctx.SaveToLog(QStringLiteral("Изменение настроек ПД"));
    m_ctx.notices().post({QStringLiteral("Фирмы"), id.integer(QStringLiteral("ID")), Change::Kind::Changed});
    tx.commit();
    // The rate in memory changes after the commit, so an exception in any earlier step leaves the
    // program working with the old rate.
    m_ctx.env().NDS = rate.toInt();
    return {};
}

QStringList PDSettingsStore::PresetNames()
{
    Query q(m_ctx.db(), QStringLiteral("select ServiceLogin from SMS where ServicePass=:P order by ServiceLogin"));
    q.bind(QStringLiteral("P"), kPreset);
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("ServiceLogin"));
    return names;
}

// Unpacks the preset over a copy of the current wording: titles from ServiceAddress, the unit from
// FromName, client lines from CLT_MSG, performer lines and payment purposes from WRK_MSG. Nothing
// is written; the caller decides what to do with the result.
std::optional<PDWording> PDSettingsStore::ApplyPreset(const QString& name, const PDWording& current, const QString& firmName)
{
    db::Database& db = m_ctx.db();
    Query q(db, QStringLiteral("select * from SMS where ServicePass=:P and ServiceLogin=:Name order by ID"));
    q.bind(QStringLiteral("P"), kPreset).bind(QStringLiteral("Name"), name).open();
    if (q.eof())
        return std::nullopt;
    PDWording w = current;
    const QStringList titles = memoLines(q.str(QStringLiteral("ServiceAddress")));
    w.ServiceTitle = lineOf(titles, 0);
    // A memo of one line gives both titles the same text. A second line that is present but empty
    // is taken as it stands, so the performer title becomes empty.
    w.WorkerServiceTitle = titles.size() >= 2 ? titles[1] : lineOf(titles, 0);
    const QString unit = q.str(QStringLiteral("FromName"));
    // An empty column keeps the current unit. A filled one replaces both parts, so a single line
    // "шт" leaves the code empty.
    if (!unit.isEmpty()) {
        const QStringList u = memoLines(unit);
        w.MeasureName = lineOf(u, 0);
        w.MeasureCode = lineOf(u, 1);
    }
    const QStringList clt = memoLines(q.str(QStringLiteral("CLT_MSG")));
    const QStringList wrk = memoLines(q.str(QStringLiteral("WRK_MSG")));
    // Here missing lines do overwrite: a CLT_MSG of one line sets the invoice wording and empties
    // the other two.
    for (int i = 0; i < 3; ++i) {
        w.CLT_PD[i] = lineOf(clt, i);
        w.WRK_PD[i] = lineOf(wrk, i);
    }
    if (wrk.size() >= 5) {
        w.SinglePayment = wrk[3];
        w.CommonPayment = wrk[4];
    } else {
        Query f(db, QStringLiteral("select SinglePayment, CommonPayment from Фирмы where Firm=:Firm and Active=:Active"));
        f.bind(QStringLiteral("Firm"), firmName).bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
        if (!f.eof()) {
            w.SinglePayment = f.str(QStringLiteral("SinglePayment"));
            w.CommonPayment = f.str(QStringLiteral("CommonPayment"));
        }
    }
    return w;
}

namespace {

// The preset's columns from a wording.
void bindPreset(Query& q, const PDWording& w)
{
    // Shared by the insert and the update, so both store one format. The parameter names must
    // occur in the caller's statement, and the caller binds the name, mark or ID itself.
    q.bind(QStringLiteral("ServiceAddress"), crlf({w.ServiceTitle, w.WorkerServiceTitle}));
    // Each part is cut on its own, to 15 characters. Two empty parts still give a bare CR LF,
    // which ApplyPreset sees as a filled column and reads as an empty name and code.
    q.bind(QStringLiteral("FromName"), crlf({db::LeftText(w.MeasureName, PDSettingsStore::kMeasureLength),
                                             db::LeftText(w.MeasureCode, PDSettingsStore::kMeasureLength)}));
    q.bind(QStringLiteral("CLT_MSG"), crlf({w.CLT_PD[0], w.CLT_PD[1], w.CLT_PD[2]}));
    // The five lines are always written, even when empty, so ApplyPreset finds the payment
    // purposes at 3 and 4. Each text has to be a single line, since a break inside it would move
    // the following ones down.
    q.bind(QStringLiteral("WRK_MSG"), crlf({w.WRK_PD[0], w.WRK_PD[1], w.WRK_PD[2], w.SinglePayment, w.CommonPayment}));
}

}  // namespace

Refusal PDSettingsStore::NewPreset(const QString& name, const PDWording& wording)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return catalogue::RequiredFields();
    // Measured after trimming: 50 characters pass, 51 are refused rather than cut.
    if (n.size() > kPresetNameLength)
        return {QStringLiteral("Ошибка заполнения"),
                QStringLiteral("Название шаблона <b>длиннее %1 символов</b>.").arg(kPresetNameLength)};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // The name check and the insert share this transaction, the check being read with the
    // dialect's locking clause.
    db::Transaction tx(db);
    // The name is unique among every text block of SMS, whatever its kind.
    Query taken(db, QStringLiteral("select ID from SMS where ServiceLogin=:Name") + db.dialect().forUpdate());
    taken.bind(QStringLiteral("Name"), n).open();
    if (!taken.eof())
        return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Данное название <b>уже существует</b> в системе.")};
    Query ins(db);
    ins.add(QStringLiteral("insert into SMS (ServiceLogin, ServicePass, ServiceAddress, FromName, CLT_MSG, WRK_MSG)"));
    ins.add(QStringLiteral("values (:ServiceLogin, :ServicePass, :ServiceAddress, :FromName, :CLT_MSG, :WRK_MSG)"));
    ins.bind(QStringLiteral("ServiceLogin"), n).bind(QStringLiteral("ServicePass"), kPreset);
    bindPreset(ins, wording);
    ins.exec();
    m_ctx.SaveToLog(QStringLiteral("Создание шаблона настроек ПД ") + n);
    m_ctx.notices().post({QStringLiteral("SMS"), int(ins.lastInsertId()), Change::Kind::Created});
    tx.commit();
    return {};
}

// The name only finds the preset and is not changed or trimmed, so it must match the stored one.
// If it occurs twice the lowest ID is rewritten, the same row ApplyPreset reads.
Refusal PDSettingsStore::SavePreset(const QString& name, const PDWording& wording)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    Query id(db, QStringLiteral("select ID from SMS where ServicePass=:P and ServiceLogin=:Name order by ID"));
    id.bind(QStringLiteral("P"), kPreset).bind(QStringLiteral("Name"), name).open();
    if (id.eof())
        return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Шаблон <b>%1</b> не найден.").arg(name.toHtmlEscaped())};
    const int presetId = id.integer(QStringLiteral("ID"));
    Query u(db);
    u.add(QStringLiteral("update SMS set ServiceAddress=:ServiceAddress, FromName=:FromName,"));
    u.add(QStringLiteral("CLT_MSG=:CLT_MSG, WRK_MSG=:WRK_MSG where ID=:ID"));
    bindPreset(u, wording);
    u.bind(QStringLiteral("ID"), presetId).exec();
    m_ctx.SaveToLog(QStringLiteral("Редактирование шаблона настроек ПД ") + QString::number(presetId));
    m_ctx.notices().post({QStringLiteral("SMS"), presetId, Change::Kind::Changed});
    tx.commit();
    return {};
}

// Deletes every preset of that name; the mark keeps other SMS rows with the same name out of it. A
// name that is not found raises no refusal, and the notice carries ID 0 because no single row was
// looked up.
void PDSettingsStore::RemovePreset(const QString& name)
{
    m_ctx.CheckConnection();
    Query d(m_ctx.db(), QStringLiteral("delete from SMS where ServicePass=:P and ServiceLogin=:Name"));
    d.bind(QStringLiteral("P"), kPreset).bind(QStringLiteral("Name"), name).exec();
    m_ctx.notices().post({QStringLiteral("SMS"), 0, Change::Kind::Reloaded});
}

// The condition also drops rows whose code is NULL, since comparing NULL with '' is not true in
// SQL.
QStringList PDSettingsStore::InfoPositionNames()
{
    Query q(m_ctx.db(), QStringLiteral("select Наименование from ИнфоПозиции where ИнфоКод<>'' order by Наименование"));
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("Наименование"));
    return names;
}

// Names may repeat; the row with the lowest ID decides. An unknown name gives an empty string, the
// same as an empty code.
QString PDSettingsStore::InfoCode(const QString& name)
{
    Query q(m_ctx.db(), QStringLiteral("select ИнфоКод from ИнфоПозиции where Наименование=:Name order by ID"));
    q.bind(QStringLiteral("Name"), name).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ИнфоКод"));
}

QStringList PDSettingsStore::DocumentKindNames()
{
    Query q(m_ctx.db(), QStringLiteral("select ВидДока from ВидыДокументов where Активно=:A and ДокКод<>'' order by ВидДока"));
    q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true));
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("ВидДока"));
    return names;
}

// Looks among active kinds only, as DocumentKindNames does, so a kind switched off since the list
// was read gives an empty code.
QString PDSettingsStore::DocumentCode(const QString& name)
{
    Query q(m_ctx.db(), QStringLiteral("select ДокКод from ВидыДокументов where ВидДока=:Name and Активно=:A order by ID"));
    q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ДокКод"));
}

Refusal PDSettingsStore::TokenRefusal(PDField field, const QString& token)
{
    if (field != PDField::CommonPayment)
        return {};
    // Compared whole and case-sensitively, dollar signs included. Every other field has already
    // returned without a refusal.
    static const QStringList allowed = {QStringLiteral("$СЧЕТ$"), QStringLiteral("$ДОГОВОР$"), QStringLiteral("$АБЗАЦ$")};
    if (allowed.contains(token))
        return {};
    return {QStringLiteral("Подсказка"),
            QStringLiteral("Данная переменная <b>не может использоваться</b> в назначении платежа<br>"
                           "по нескольким заказам, так как относится к одному определенному заказу.")};
}

QString PDSettingsStore::PrefixText(const std::array<QString, 4>& prefixes)
{
    // Empty prefixes still take their line, because the position tells the kind: an "A" for the
    // invoice alone is stored as "A" and four line breaks. Without the flag four empty prefixes
    // would be stored as bare breaks instead of "".
    bool any = false;
    QString text;
    for (const QString& p : prefixes) {
        any = any || !p.isEmpty();
        text += db::LeftText(p, kPrefixLength) + QStringLiteral("\r\n");
    }
    return any ? text : QString();
}

// The break that closes the fourth line yields a fifth, empty piece, which is ignored.
std::array<QString, 4> PDSettingsStore::Prefixes(const QString& text)
{
    const QStringList lines = memoLines(text);
    return {lineOf(lines, 0), lineOf(lines, 1), lineOf(lines, 2), lineOf(lines, 3)};
}

QString PDSettingsStore::RequisitesText(const std::array<bool, 9>& switches)
{
    QString text;
    for (const bool on : switches)
        text += on ? u'1' : u'0';
    return text;
}

// Shorter texts other than the two special lengths leave the missing switches off: "1" turns on
// just the first. Characters past the ninth are ignored, and anything but '1' counts as off.
std::array<bool, 9> PDSettingsStore::RequisiteSwitches(const QString& text)
{
    QString t = text;
    if (t.isEmpty())
        t = QStringLiteral("111111111");
    else if (t.size() == 8)
        t += u'1';
    std::array<bool, 9> s{};
    for (int i = 0; i < 9; ++i)
        s[i] = i < t.size() && t[i] == u'1';
    return s;
}

}  // namespace kv
