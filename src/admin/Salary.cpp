/*
 * Loads and stores the salary settings kept in the user's own row of Пользователи, and converts
 * percentages between numbers and the text typed with a decimal comma. The ten percentages are
 * handled by index: the enum value picks both the array slot and the column name. Load and Save
 * both check the head against Heads, so a head who is no longer eligible turns into none either
 * way.
 */
#include "admin/Salary.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QLocale>

#include <cmath>
#include <QRegularExpression>

namespace kv {

namespace {

// Indexed by SalaryPercent, so the order here must match the enum. A new percentage needs an entry
// in both at the same position, before Count.
const char* const kPercentColumns[] = {"Percentage",        "ProfitPercent",      "NoPlanPercentage",
                                       "NoPlanProfitPercent", "M1_Percentage",    "M1_ProfitPercent",
                                       "M2_Percentage",     "M2_ProfitPercent",   "ManagerProfitPercent",
                                       "DirectorProfitPercent"};

}  // namespace

QString SalaryPercentColumn(SalaryPercent p)
{
    return QString::fromLatin1(kPercentColumns[int(p)]);
}

QString SalaryPercentText(double value)
{
    // Also catches negative zero, which would otherwise be shown with a minus sign.
    if (value == 0)
        return QStringLiteral("0");
    // The shortest digits that read back as the same number, never an exponent.
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    t.replace(u'.', u',');
    return t;
}

std::optional<double> ParseSalaryPercent(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Accepts "2,5", ",5" and "3,". A sign, a dot, an exponent, an inner space, a second comma or
    // a comma alone matches no form.
    static const QRegularExpression form(QStringLiteral("^[0-9]+(,[0-9]+)?$|^,[0-9]+$|^[0-9]+,$"));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    QString dotted = t;
    dotted.replace(u',', u'.');
    // Completes the short forms after the comma became a dot: ",5" goes on as "0.5" and "3," as
    // "3".
    if (dotted.startsWith(u'.'))
        dotted.prepend(u'0');
    if (dotted.endsWith(u'.'))
        dotted.chop(1);
    bool ok = false;
    const double v = dotted.toDouble(&ok);
    // A digit string too long for a double passes the pattern but is refused here.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

SalarySettings SalaryStore::Load(int userId)
{
    SalarySettings s;
    // Without the right, and likewise for a missing user, the default settings come back: zeros
    // and no head.
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return s;
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select * from Пользователи where ID=:ID"));
    q.bind(QStringLiteral("ID"), userId).open();
    if (q.isEmpty())
        return s;
    s.SalarySum = q.money(QStringLiteral("SalarySum"));
    s.Plan = q.money(QStringLiteral("Plan"));
    s.OverPlan = q.boolean(QStringLiteral("OverPlan"));
    for (int i = 0; i < int(SalaryPercent::Count); ++i)
        s.Percents[size_t(i)] = q.number(SalaryPercentColumn(SalaryPercent(i)));
    const int head = q.integer(QStringLiteral("Director_ID"));
    // A stored head who was deactivated, or who is the user himself, is not in the list and reads
    // as 0.
    for (const NamedId& h : Heads(userId))
        if (h.ID == head)
            s.Director_ID = head;
    return s;
}

QList<NamedId> SalaryStore::Heads(int userId)
{
    db::Query q(m_ctx.db(), QStringLiteral("select ID, ФИО from Пользователи where Active=:Active and ID<>:ID "
                                           "order by ФИО, ID"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("ID"), userId).open();
    QList<NamedId> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО"))});
    return list;
}

Refusal SalaryStore::Save(int userId, SalarySettings s)
{
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Settings of a user another workstation deactivated meanwhile would
    // land where no list shows them: the window stays open instead.
    if (const Refusal gone = UserStore::GoneOrInactive(db, userId))
        return gone;
    // Checked again at the save, since the chosen head may have been deactivated while the window
    // was open.
    bool headKnown = false;
    for (const NamedId& h : Heads(userId))
        headKnown = headKnown || h.ID == s.Director_ID;
    if (!headKnown)
        s.Director_ID = 0;
    db::Query q(db);
    q.add(QStringLiteral("update Пользователи set SalarySum=:SalarySum, Plan=:Plan, OverPlan=:OverPlan,"));
    q.add(QStringLiteral("Director_ID=:Director_ID"));
    for (int i = 0; i < int(SalaryPercent::Count); ++i) {
        const QString c = SalaryPercentColumn(SalaryPercent(i));
        // The column name doubles as the parameter name, giving ", M1_Percentage=:M1_Percentage".
        // The leading comma continues the list after Director_ID.
        q.add(QStringLiteral(", %1=:%1").arg(c));
        q.bind(c, s.Percents[size_t(i)]);
    }
    q.add(QStringLiteral("where ID=:ID"));
    // The columns are floating-point numbers in both databases.
    q.bind(QStringLiteral("SalarySum"), s.SalarySum.toDouble())
        .bind(QStringLiteral("Plan"), s.Plan.toDouble())
        .bind(QStringLiteral("OverPlan"), db.dialect().GetBool(s.OverPlan))
        .bind(QStringLiteral("Director_ID"), s.Director_ID)
        .bind(QStringLiteral("ID"), userId);
    q.exec();
    m_ctx.notices().post({QStringLiteral("Пользователи"), userId, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
