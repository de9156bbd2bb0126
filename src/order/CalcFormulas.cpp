/*
 * Turns the rows of Формулы into the rules that pricing and the editor use, and writes edited
 * rules back. CalcFormulaTable reads all rows at once and answers each lookup by falling back from
 * the firm's key to the common key to a default. CalcFormulaStore builds an editable set from such
 * a table, together with a snapshot of what was read, and on saving compares the two so that
 * untouched keys are left alone. LoadProfitRules resolves every pair of payment types in advance
 * and puts the results into the shared caches. The key functions serve both reading and writing,
 * so a change to them cuts the link to rows already stored.
 */
#include "order/CalcFormulas.h"

#include "clients/FormulUtil.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QSet>

#include <optional>

namespace kv {

namespace {

const QString kFormulas = QStringLiteral("Формулы");
const QString kSumWord = QStringLiteral("Сумма");

// Formula uses this to pick the default: a missing client formula must leave the sum as it is,
// while the other missing formulas are empty.
bool isClientFormula(const QString& key)
{
    return key == CalcFormulaKey(CalcFormula::ClientCash) || key == CalcFormulaKey(CalcFormula::ClientCashless);
}

// A payment type is known by its position in this list, and blank lines take no position: "A", an
// empty line and "B" give A at 0 and B at 1.
QStringList payTypeLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : QString(text).remove(u'\r').split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            lines << name;
    }
    return lines;
}

}  // namespace

const QList<CalcFormula>& AllCalcFormulas()
{
    static const QList<CalcFormula> all = {
        CalcFormula::OurWorkerCash, CalcFormula::OurWorkerCashless, CalcFormula::OtherWorkerCash,
        CalcFormula::OtherWorkerCashless, CalcFormula::DispCash, CalcFormula::DispCashless,
        CalcFormula::ClientCash, CalcFormula::ClientCashless,
    };
    return all;
}

QString CalcFormulaKey(CalcFormula f)
{
    switch (f) {
    case CalcFormula::OurWorkerCash: return QStringLiteral("Our_Worker_Cash");
    case CalcFormula::OurWorkerCashless: return QStringLiteral("Our_Worker_Cashless");
    case CalcFormula::OtherWorkerCash: return QStringLiteral("Other_Worker_Cash");
    case CalcFormula::OtherWorkerCashless: return QStringLiteral("Other_Worker_Cashless");
    case CalcFormula::DispCash: return QStringLiteral("Disp_Cash");
    case CalcFormula::DispCashless: return QStringLiteral("Disp_Cashless");
    case CalcFormula::ClientCash: return QStringLiteral("Client_Cash");
    case CalcFormula::ClientCashless: return QStringLiteral("Client_Cashless");
    }
    return {};
}

QStringList CalcFormulaWords(CalcFormula f)
{
    // The dispatcher's formulas may also refer to the performer's sum and the profit; the other
    // six know the order's sum alone.
    switch (f) {
    case CalcFormula::DispCash:
    case CalcFormula::DispCashless:
        return {kSumWord, QStringLiteral("Исп"), QStringLiteral("Прибыль")};
    default:
        return {kSumWord};
    }
}

QStringList ProfitFormulaWords()
{
    // "РасходСНДС" and "РасходБезНДС" before "Расход", each keeping its value.
    return {kSumWord,
            QStringLiteral("Исп"),
            QStringLiteral("Прибыль"),
            QStringLiteral("Дисп"),
            QStringLiteral("Субподряд"),
            QStringLiteral("Бонус"),
            QStringLiteral("РасходСНДС"),
            QStringLiteral("РасходБезНДС"),
            QStringLiteral("Расход")};
}

// Replaces each word by a bracketed 1 of equal length, so a position the evaluator reports fits
// the text as typed. "Исп" becomes "(1)", "Дисп" becomes "(1.)" and "Сумма" becomes "(1.0)". A
// word needs at least three letters to hold the brackets and the digit. Matching is
// case-sensitive, so "Исп" does not touch the end of "Дисп", but a word that contains another must
// come before it in the list.
QString CheckCalcFormula(const QString& text, const QStringList& words)
{
    QString sample = text;
    for (const QString& w : words) {
        // "(1)", "(1.)", "(1.0)", "(1.00)"...: the word's own length.
        QString one = QStringLiteral("(1");
        if (w.size() > 3)
            one += u'.' + QString(w.size() - 4, u'0');
        sample.replace(w, one.left(w.size() - 1) + u')');
    }
    TFormula f;
    f.setText(sample);
    if (f.MistakeCode() == 0)
        return f.IsBoolean() ? QStringLiteral("формула должна давать число, а не условие") : QString();
    const QString what = FormulaMistakeText(f.MistakeCode());
    // Both values go into one arg call, so a percent sign in the mistake text is not taken for a
    // placeholder.
    return f.MistakePosition() > 0 ? QStringLiteral("%1 (символ %2)").arg(what, QString::number(f.MistakePosition())) : what;
}

QString LegacyProfitKey(int client, int worker)
{
    return QStringLiteral("Profit_%1%2").arg(client).arg(worker);
}

QString ProfitKey(int client, int worker)
{
    // Below 10 both forms are the same key, which Profit relies on to skip a second lookup.
    if (client < 10 && worker < 10)
        return LegacyProfitKey(client, worker);
    return QStringLiteral("Profit_%1-%2").arg(client).arg(worker);
}

QString FirmSuffix(int firmId)
{
    return firmId != 0 ? QStringLiteral("_%1").arg(firmId) : QString();
}

// ---- The table -----------------------------------------------------------------

CalcFormulaTable CalcFormulaTable::Read(db::Database& db)
{
    // The table is a snapshot: later lookups use these rows and do not go back to the database.
    QHash<QString, QString> rows;
    db::Query q(db, QStringLiteral("select ID, Formula from Формулы"));
    for (q.open(); !q.eof(); q.next())
        rows.insert(q.str(QStringLiteral("ID")), q.str(QStringLiteral("Formula")));
    return CalcFormulaTable(std::move(rows));
}

std::optional<QString> CalcFormulaTable::text(const QString& key) const
{
    const auto it = m_rows.constFind(key);
    // A row holding only blanks counts as missing, so clearing a firm's formula brings back the
    // common one.
    if (it == m_rows.constEnd() || it->trimmed().isEmpty())
        return std::nullopt;
    return it->trimmed();
}

bool CalcFormulaTable::CommonRules() const
{
    return text(kCommonRulesKey).value_or(QString()) != u"0";
}

QString CalcFormulaTable::Formula(const QString& key, int firmId) const
{
    // The switch CommonRules is not looked at here; whoever wants the common rules passes firm 0,
    // as Load does.
    if (firmId != 0)
        if (const auto own = text(key + FirmSuffix(firmId)))
            return *own;
    if (const auto common = text(key))
        return *common;
    return isClientFormula(key) ? kSumWord : QString();
}

bool CalcFormulaTable::UseWorkerSummFormula(int firmId) const
{
    // Only "1" turns it on, so with nothing stored it is off. A firm's own "0" is a text like any
    // other and wins over a common "1".
    return Formula(kUseWorkerSummFormulaKey, firmId) == u"1";
}

// Tries the firm's keys before the common ones, and at each level the new key before the old. For
// client 1, performer 11 and firm 5 the order is "Profit_1-11_5", "Profit_111_5", "Profit_1-11",
// "Profit_111", then "0".
QString CalcFormulaTable::Profit(int client, int worker, int firmId) const
{
    const QString key = ProfitKey(client, worker);
    const QString legacy = LegacyProfitKey(client, worker);
    QList<int> firms;
    if (firmId != 0)
        firms << firmId;
    firms << 0;
    for (int firm : firms) {
        if (const auto t = text(key + FirmSuffix(firm)))
            return *t;
        if (legacy != key)
            if (const auto t = text(legacy + FirmSuffix(firm)))
                return *t;
    }
    return QStringLiteral("0");
}

// ---- The editor's store ----------------------------------------------------------

QList<OwnFirm> CalcFormulaStore::Firms()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Firm, MainFirm from Фирмы where Active=:Active order by Firm"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true));
    QList<qlonglong> allowed;
    // An empty list of firms sets no limit: the test below then lets every active firm through.
    for (const QString& id : m_ctx.session().UserFirmList.split(u',', Qt::SkipEmptyParts))
        allowed << id.trimmed().toLongLong();
    QList<OwnFirm> firms;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        if (!allowed.isEmpty() && !allowed.contains(id))
            continue;
        firms.append({id, q.str(QStringLiteral("Firm")), q.boolean(QStringLiteral("MainFirm"))});
    }
    return firms;
}

CalcFormulaSet CalcFormulaStore::Load(bool commonRules, int firmId, int payTypes)
{
    m_ctx.CheckConnection();
    const CalcFormulaTable table = CalcFormulaTable::Read(m_ctx.db());
    // Common rules are read and stored under firm 0, whatever firm the caller passed.
    const int firm = commonRules ? 0 : firmId;
    CalcFormulaSet set;
    set.CommonRules = commonRules;
    set.FirmID = firm;
    for (CalcFormula f : AllCalcFormulas())
        set.Formulas.insert(f, table.Formula(f, firm));
    set.UseWorkerSummFormula = table.UseWorkerSummFormula(firm);
    const int n = qBound(0, payTypes, kMaxPayTypes);
    for (int c = 0; c < n; ++c) {
        QStringList row;
        for (int w = 0; w < n; ++w)
            row << table.Profit(c, w, firm);
        set.Profit << row;
    }
    // Copied before set.Read is assigned, so the snapshot has no snapshot of its own. Its switch
    // is the stored one, not the argument: if "0" is stored and the common rules are loaded, Store
    // sees "1" against "0" and writes the switch.
    CalcFormulaSet read = set;
    read.CommonRules = table.CommonRules();
    set.Read = std::make_shared<const CalcFormulaSet>(std::move(read));
    return set;
}

// Both refusals come before the first write, so a refused set changes nothing. Then the stored
// keys are read again and compared with the snapshot, and the differences are written in one
// transaction.
Refusal CalcFormulaStore::Store(const CalcFormulaSet& set)
{
    if (!set.CommonRules && set.FirmID <= 0)
        return {QStringLiteral("Ошибка сохранения"),
                QStringLiteral("Не выбрана <b>фирма</b>, для которой записываются формулы.")};
    QStringList texts = set.Formulas.values();
    for (const QStringList& row : set.Profit)
        texts += row;
    // A text of exactly kFormulaLength characters still passes.
    for (const QString& t : texts)
        if (t.size() > kFormulaLength)
            return {QStringLiteral("Ошибка сохранения"),
                    QStringLiteral("Формула длиннее <b>%1 символов</b>.").arg(kFormulaLength)};

    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QString suffix = set.CommonRules ? QString() : FirmSuffix(set.FirmID);
    const QString upsert = db.dialect().upsert(kFormulas, {QStringLiteral("ID")}, {QStringLiteral("Formula")});
    auto write = [&](const QString& key, const QString& formula) {
        db::Query q(db, upsert);
        q.bind(QStringLiteral("ID"), key).bind(QStringLiteral("Formula"), formula).exec();
    };

    db::Transaction tr(db);
    // What the set leaves as it was read is not written over what another
    // workstation stored since, unless the key holds no text (a firm shown
    // the common rules gets its own rows with the texts shown).
    const CalcFormulaSet* read = set.Read && set.Read->FirmID == set.FirmID ? set.Read.get() : nullptr;
    // Uses the same test as CalcFormulaTable::text: a key with a blank text does not count as
    // stored.
    QSet<QString> stored;
    if (read) {
        db::Query q(db, QStringLiteral("select ID, Formula from Формулы"));
        for (q.open(); !q.eof(); q.next())
            if (!q.str(QStringLiteral("Formula")).trimmed().isEmpty())
                stored.insert(q.str(QStringLiteral("ID")));
    }
    // Skips a key only if its text equals the one read and the key still holds a text. Say
    // "Сумма*0.9" was read and another workstation has since stored "Сумма*0.8": left untouched
    // here, the key keeps 0.8; edited here, it gets the new text.
    auto put = [&](const QString& key, const QString& formula, const std::optional<QString>& wasRead) {
        if (read && wasRead && *wasRead == formula && stored.contains(key))
            return;
        write(key, formula);
    };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    put(kCommonRulesKey, flag(set.CommonRules), read ? std::optional(flag(read->CommonRules)) : std::nullopt);
    for (CalcFormula f : AllCalcFormulas())
        put(CalcFormulaKey(f) + suffix, set.Formulas.value(f),
            read && read->Formulas.contains(f) ? std::optional(read->Formulas.value(f)) : std::nullopt);
    put(kUseWorkerSummFormulaKey + suffix, flag(set.UseWorkerSummFormula),
        read ? std::optional(flag(read->UseWorkerSummFormula)) : std::nullopt);
    // Writing always uses the new key form. A pair such as 1 and 11 whose text came from the old
    // key has no row under "Profit_1-11" yet, so it is written there even if unchanged. A pair
    // outside the snapshot has nothing to compare with and is written too.
    for (int c = 0; c < set.Profit.size() && c < kMaxPayTypes; ++c)
        for (int w = 0; w < set.Profit[c].size() && w < kMaxPayTypes; ++w)
            put(ProfitKey(c, w) + suffix, set.Profit[c][w],
                read && c < read->Profit.size() && w < read->Profit[c].size() ? std::optional(read->Profit[c][w])
                                                                               : std::nullopt);
    m_ctx.SaveToLog(QStringLiteral("Редактирование формул расчета"));
    m_ctx.notices().post({kFormulas, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

void LoadProfitRules(db::Database& db, ReferenceCaches& caches)
{
    db::Query pt(db, QStringLiteral("select CLT_MSG from SMS where ServiceLogin=:ServiceLogin"));
    pt.bind(QStringLiteral("ServiceLogin"), QStringLiteral("PAY_TYPE")).open();
    // With no row or only blank lines, the list already in the caches stays.
    if (!pt.isEmpty()) {
        const QStringList names = payTypeLines(pt.str(QStringLiteral("CLT_MSG")));
        if (!names.isEmpty())
            caches.PAY_TYPE = names;
    }

    const CalcFormulaTable table = CalcFormulaTable::Read(db);
    ProfitRules& rules = caches.ProfitRule;
    rules.clear();
    rules.CommonRules = table.CommonRules();
    // Firm 0 stands for the common rules. Unlike Firms, this query takes inactive firms as well.
    QList<int> firms{0};
    db::Query f(db, QStringLiteral("select ID from Фирмы"));
    for (f.open(); !f.eof(); f.next())
        firms << f.integer(QStringLiteral("ID"));
    // Counted after the list of payment types is refreshed above, since its length decides which
    // pairs are filled.
    const int n = qMin(int(caches.PAY_TYPE.size()), kMaxPayTypes);
    // Each firm gets every pair with the fallbacks already applied: two firms and 4 payment types
    // make 3 * 16 = 48 entries.
    for (int firm : firms)
        for (int c = 0; c < n; ++c)
            for (int w = 0; w < n; ++w)
                rules.set(c, w, firm, table.Profit(c, w, firm));
}

}  // namespace kv
