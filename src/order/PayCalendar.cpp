/*
 * Collects unpaid sums by due date for the calendar and builds the journal filter that goes with a
 * chosen day. Load fills one PayCalendarDay per date through add, and Hint turns such a day into
 * text. Load and JournalCondition spell out the same rule separately: not marked paid, due date
 * switched on, due moment within the day's last second. A change to that rule has to be made in
 * both, or the journal will list other orders than the calendar counts.
 */
#include "order/PayCalendar.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

// Keeps total equal to the sum of the lines. Adding A 100, B 50 and A 20 gives the lines A 120 and
// B 50 and the total 170.
void PayCalendarDay::add(const QString& name, Money amount)
{
    total += amount;
    for (auto& line : lines) {
        if (line.first == name) {
            line.second += amount;
            return;
        }
    }
    lines.append({name, amount});
}

PayCalendar::PayCalendar(AppContext& ctx) : m_ctx(ctx) {}

// The performers' queries do not join Клиенты, so the user's condition is wrapped in a subselect;
// the clients' query joins that table and takes the condition as it is. The condition must begin
// with its own "and", since it follows "Клиенты.ID>0". An empty one means no restriction.
QString PayCalendar::scopeLine() const
{
    // The orders of the clients the user sees.
    const QString cond = m_ctx.session().UserCond.trimmed();
    if (cond.isEmpty())
        return {};
    return QStringLiteral("and Заказы.Клиент_ID in (select Клиенты.ID from Клиенты where Клиенты.ID>0 ") + cond + u')';
}

// A paid mark never written (orders brought by the accounting exchange) is
// not paid, here and in the journal's condition.
QMap<QDate, PayCalendarDay> PayCalendar::Load(bool performers, const QDate& lastShown)
{
    QMap<QDate, PayCalendarDay> days;
    db::Database& db = m_ctx.db();
    const QVariant yes = db.dialect().GetBool(true), no = db.dialect().GetBool(false);
    // A due moment may carry a time, so the bound is the last second of the day and not its
    // midnight.
    const QDateTime last(lastShown, QTime(23, 59, 59));
    const int firm = m_ctx.caches().Firms.CurrentFirmID;
    Query q(db);
    if (!performers) {
        q.add(QStringLiteral("select Заказы.ID, Клиенты.Организация as Имя, Оплата.СуммаКлиенту as Сумма, Оплата.КлтСрокДата as Срок,"));
        // Summed in a subselect to keep one row per order: a join would repeat the order's sum for
        // each part payment.
        q.add(QStringLiteral("(select sum(ЧастОплСум) from ЧастОпл where ЧастОпл.Заказ_ID=Заказы.ID) as Оплачено"));
        q.add(QStringLiteral("from Заказы, Клиенты, Оплата where Клиенты.ID=Заказы.Клиент_ID and Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null) and Оплата.КлтСрок=:Да and Оплата.КлтСрокДата<=:По"));
        q.add(m_ctx.session().UserCond);
    } else {
        q.add(QStringLiteral("select Заказы.ID, Исполнители.Исполнитель as Имя, Оплата.СуммаИсполнителю as Сумма, Оплата.ИспСрокДата as Срок,"));
        q.add(QStringLiteral("(select sum(ВодЧастОплСум) from ВодЧастОпл where ВодЧастОпл.Заказ_ID=Заказы.ID) as Оплачено"));
        q.add(QStringLiteral("from Заказы, Исполнители, Оплата where Исполнители.ID=Заказы.Исполнитель_ID and Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null) and Заказы.Клиент_ID>0"
                              " and Оплата.ИспСрок=:Да and Оплата.ИспСрокДата<=:По"));
        q.add(scopeLine());
    }
    // Firm 0 stands for no choice of firm and adds no condition.
    if (firm != 0)
        q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), firm);
    // Sorting by name also sets the order of a day's lines, because add keeps names as first met.
    q.add(QStringLiteral("order by Имя, Заказы.ID"));
    q.bind(QStringLiteral("Да"), yes).bind(QStringLiteral("Нет"), no).bind(QStringLiteral("По"), last).open();
    for (; !q.eof(); q.next()) {
        const QDate due = q.dateTime(QStringLiteral("Срок")).date();
        // What is left to pay counts: 1000 with 300 already paid adds 700. The day's entry is
        // created on first use.
        if (due.isValid())
            days[due].add(q.str(QStringLiteral("Имя")), q.money(QStringLiteral("Сумма")) - q.money(QStringLiteral("Оплачено")));
    }
    // Stages go into the same days after the orders, so a performer owed 700 for an order and 300
    // for a stage on one date shows one line of 1000.
    if (performers) {
        Query s(db);
        s.add(QStringLiteral("select Исполнители.Исполнитель as Имя, Привлечены.ИспСум as Сумма, Привлечены.ИспСрокДата as Срок"));
        s.add(QStringLiteral("from Привлечены, Заказы, Исполнители where Заказы.ID=Привлечены.Заказ_ID"));
        s.add(QStringLiteral("and Исполнители.ID=Привлечены.Исполнитель_ID and Заказы.Клиент_ID>0"));
        s.add(QStringLiteral("and (Привлечены.ИспОпл=:Нет or Привлечены.ИспОпл is null) and Привлечены.ИспСрок=:Да and Привлечены.ИспСрокДата<=:По"));
        s.add(scopeLine());
        s.add(QStringLiteral("order by Имя, Привлечены.ID"));
        s.bind(QStringLiteral("Да"), yes).bind(QStringLiteral("Нет"), no).bind(QStringLiteral("По"), last).open();
        for (; !s.eof(); s.next()) {
            const QDate due = s.dateTime(QStringLiteral("Срок")).date();
            if (due.isValid())
                days[due].add(s.str(QStringLiteral("Имя")), s.money(QStringLiteral("Сумма")));
        }
    }
    return days;
}

QString PayCalendar::Hint(const PayCalendarDay& day, const QString& currency)
{
    if (day.lines.isEmpty())
        return {};
    // Each line ends with a break and the total starts with another, which leaves an empty line
    // between them. The currency is attached directly, so any space before it must be part of it.
    QString text;
    for (const auto& [name, amount] : day.lines)
        text += name + QStringLiteral(" = ") + MoneyToStr(amount) + currency + u'\n';
    return text + QStringLiteral("\n= ") + MoneyToStr(day.total) + currency;
}

SqlCondition PayCalendar::JournalCondition(bool performers, const QDate& date, bool plusBefore, const QDate& lastShown) const
{
    const db::Dialect& d = m_ctx.dialect();
    // A day is the whole day: up to its last second, or within it.
    auto dueOn = [&](const QString& column, const QDate& day, bool upTo) {
        // With upTo there is no lower bound, so everything overdue before the day comes in too.
        SqlCondition c;
        if (upTo) {
            c.add(column + QStringLiteral("<=")).addValue(QStringLiteral("По"), QDateTime(day, QTime(23, 59, 59)));
        } else {
            c.add(column + QStringLiteral(">=")).addValue(QStringLiteral("С"), QDateTime(day, QTime(0, 0)));
            c.add(QStringLiteral(" and ") + column + QStringLiteral("<=")).addValue(QStringLiteral("По"), QDateTime(day, QTime(23, 59, 59)));
        }
        return c;
    };
    if (!performers) {
        SqlCondition c;
        // The brackets keep "or" to the paid mark: without them "a or b and c" would let a null
        // mark through whatever its due date.
        c.add(QStringLiteral("(Оплата.ОплатаКлиента is null or Оплата.ОплатаКлиента=")).addValue(QStringLiteral("Нет"), d.GetBool(false));
        c.add(QStringLiteral(")"));
        c.add(QStringLiteral(" and Оплата.КлтСрок=")).addValue(QStringLiteral("Да"), d.GetBool(true));
        c.add(QStringLiteral(" and ")).add(dueOn(QStringLiteral("Оплата.КлтСрокДата"), date, plusBefore));
        return c;
    }
    SqlCondition orders;
    orders.add(QStringLiteral("(Оплата.ОплатаИсполнителю is null or Оплата.ОплатаИсполнителю=")).addValue(QStringLiteral("Нет"), d.GetBool(false));
    orders.add(QStringLiteral(")"));
    orders.add(QStringLiteral(" and Оплата.ИспСрок=")).addValue(QStringLiteral("Да"), d.GetBool(true));
    orders.add(QStringLiteral(" and ")).add(dueOn(QStringLiteral("Оплата.ИспСрокДата"), date, plusBefore));
    // The stages: the same on both databases, up to the last shown day, or
    // within the last shown day without "Плюс все до этого".
    SqlCondition stages;
    // A subselect rather than a join, so an order with several due stages is not repeated. The
    // bracket opened after "in" is closed by the last add below.
    stages.add(QStringLiteral("Заказы.ID in (select Привлечены.Заказ_ID from Привлечены where (Привлечены.ИспОпл is null or Привлечены.ИспОпл="))
        .addValue(QStringLiteral("Нет"), d.GetBool(false));
    stages.add(QStringLiteral(")"));
    stages.add(QStringLiteral(" and Привлечены.ИспСрок=")).addValue(QStringLiteral("Да"), d.GetBool(true));
    stages.add(QStringLiteral(" and ")).add(dueOn(QStringLiteral("Привлечены.ИспСрокДата"), lastShown, plusBefore));
    stages.add(QStringLiteral(")"));
    // Either part is enough: an order whose own performer is paid still shows while one of its
    // stages is due.
    return SqlCondition::anyOf({orders, stages});
}

}  // namespace kv
