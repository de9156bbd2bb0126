// The calculation formulas (Формулы): the company's pay and price rules as
// formula texts under named keys — what the performer and the dispatcher
// get, how the client's sum is corrected for cash or cashless payment, and
// what is deducted from the profit for each pair of payment methods. While
// "CommonRules" is off each own firm has its own rules, under the key
// followed by "_" and the firm's ID; a firm without a rule of its own uses
// the common one.
//
// Keys of the profit corrections: "Profit_" and the client's and the
// performer's payment method (positions in the list of payment types). Pairs
// of one-digit positions keep the old key without a separator
// ("Profit_12"); a pair with a position of 10 or more is stored with a
// dash ("Profit_1-11"), since without it 1 and 11 and 11 and 1 would share
// "Profit_111". The old key of such a pair is still read when the new one is
// missing.
#pragma once

#include "shell/Catalogue.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

class AppContext;
struct ReferenceCaches;
namespace db {
class Database;
}

// The eight formulas of a firm (or the common ones).
enum class CalcFormula {
    OurWorkerCash,
    OurWorkerCashless,
    OtherWorkerCash,
    OtherWorkerCashless,
    DispCash,
    DispCashless,
    ClientCash,
    ClientCashless,
};
const QList<CalcFormula>& AllCalcFormulas();
// "Our_Worker_Cash" ...
QString CalcFormulaKey(CalcFormula f);
// The variable words the order window writes the order's figures into
// before it evaluates the formula, in the order it replaces them.
QStringList CalcFormulaWords(CalcFormula f);
QStringList ProfitFormulaWords();

// The check of a formula as it is typed: the words are given a value of 1
// in a text of the same length, and the formula must give a number. "" when
// it does; otherwise what is wrong, with the position of the fault in the
// text as typed when the evaluator gives one.
QString CheckCalcFormula(const QString& text, const QStringList& words);

inline const QString kCommonRulesKey = QStringLiteral("CommonRules");
inline const QString kUseWorkerSummFormulaKey = QStringLiteral("UseWorkerSummFormula");
// The most characters of a formula.
inline constexpr int kFormulaLength = 255;
// The most payment methods the rules are kept for.
inline constexpr int kMaxPayTypes = 51;

// The key of the profit correction of a pair, and the old form of it.
QString ProfitKey(int client, int worker);
QString LegacyProfitKey(int client, int worker);
// "_" and the firm's ID; "" for 0.
QString FirmSuffix(int firmId);

// The rows of Формулы read at once, and the rules as pricing applies them.
class CalcFormulaTable {
public:
    CalcFormulaTable() = default;
    explicit CalcFormulaTable(QHash<QString, QString> rows) : m_rows(std::move(rows)) {}
    static CalcFormulaTable Read(db::Database& db);

    // True unless "CommonRules" holds "0".
    bool CommonRules() const;
    // The formula of a key for a firm (0: the common one): the firm's own
    // when it has a text, else the common one; "" when neither is stored.
    // The client's formulas are "Сумма" (the sum unchanged) when missing.
    QString Formula(const QString& key, int firmId) const;
    QString Formula(CalcFormula f, int firmId) const { return Formula(CalcFormulaKey(f), firmId); }
    // The performer's formulas apply by default.
    bool UseWorkerSummFormula(int firmId) const;
    // The profit correction of a pair; "0" (none) when missing.
    QString Profit(int client, int worker, int firmId) const;

private:
    // The text stored under a key, trimmed; nothing when there is no row or
    // the text is empty.
    std::optional<QString> text(const QString& key) const;

    QHash<QString, QString> m_rows;
};

// What the editor shows and stores: the rules of one firm or the common ones.
struct CalcFormulaSet {
    bool CommonRules = true;
    int FirmID = 0;  // whose rules they are while CommonRules is off
    QHash<CalcFormula, QString> Formulas;
    bool UseWorkerSummFormula = false;
    // Profit[client][worker] for every pair of payment methods.
    QList<QStringList> Profit;
    // The set as Load read it, with the switch CommonRules as it was
    // stored: a save writes only what was changed since (and the keys that
    // hold no text yet), so that what another workstation stored meanwhile
    // stays. Without it every key is written.
    std::shared_ptr<const CalcFormulaSet> Read;
};

// An own firm as the editor lists it.
struct OwnFirm {
    int ID = 0;
    QString Name;
    bool Main = false;
};

class CalcFormulaStore {
public:
    explicit CalcFormulaStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active own firms the signed-in user works with, by name.
    QList<OwnFirm> Firms();
    // The rules of firmId (the common ones when commonRules is on) for
    // payTypes payment methods, as they apply: a missing rule shows the
    // common one, a missing profit correction "0".
    CalcFormulaSet Load(bool commonRules, int firmId, int payTypes);
    // Stores the set under its keys, the switch CommonRules, logs it and
    // announces the change of Формулы; a key the set leaves as it was read
    // (Read) keeps what is stored under it. Refused for a firm's rules
    // without a firm and for a formula longer than kFormulaLength.
    Refusal Store(const CalcFormulaSet& set);

private:
    AppContext& m_ctx;
};

// Reads the list of payment types, the switch CommonRules and the profit
// corrections of every pair, common and per firm, into the run's caches.
void LoadProfitRules(db::Database& db, ReferenceCaches& caches);

}  // namespace kv
