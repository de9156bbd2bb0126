// The profit corrections of the calculation formulas as the run keeps them:
// one formula text per pair of payment methods (the client's and the
// performer's, as positions in the list of payment types), common to every
// own firm or a firm's own. Read at sign-in and whenever the formulas are
// stored (the order library reads them from the table of formulas).
#pragma once

#include <QHash>
#include <QString>

namespace kv {

struct ProfitRules {
    // One set of formulas serves every own firm.
    bool CommonRules = true;

    // The correction for a pair: the firm's own (firmId not 0), else the
    // common one, else "0" (no correction).
    QString Rule(int client, int worker, int firmId = 0) const
    {
        if (firmId != 0) {
            const auto own = m_rules.constFind(key(client, worker, firmId));
            if (own != m_rules.constEnd())
                return *own;
        }
        return m_rules.value(key(client, worker, 0), QStringLiteral("0"));
    }
    void set(int client, int worker, int firmId, const QString& formula)
    {
        m_rules.insert(key(client, worker, firmId), formula);
    }
    void clear() { m_rules.clear(); }

private:
    static quint64 key(int client, int worker, int firmId)
    {
        return (quint64(quint16(client)) << 48) | (quint64(quint16(worker)) << 32) | quint32(firmId);
    }
    QHash<quint64, QString> m_rules;
};

}  // namespace kv
