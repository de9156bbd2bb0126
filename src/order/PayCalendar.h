// The payment calendar: the unpaid sums that clients must pay, or that the
// company must pay performers and subcontracted stages, by their due dates,
// within the user's data scope; and the journal condition of a chosen day.
#pragma once

#include "platform/db/Money.h"
#include "platform/db/SqlCondition.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace kv {

class AppContext;

struct PayCalendarDay {
    // Each counterparty once, in the order first met, with what is due.
    QList<std::pair<QString, Money>> lines;
    Money total;

    void add(const QString& name, Money amount);
};

class PayCalendar {
public:
    explicit PayCalendar(AppContext& ctx);

    // Every unpaid due payment up to lastShown (the last day the calendar
    // shows), by its due date. Performers: the orders and the stages.
    QMap<QDate, PayCalendarDay> Load(bool performers, const QDate& lastShown);

    // The hint of a day: "name = amount руб." lines, then "= total".
    static QString Hint(const PayCalendarDay& day, const QString& currency);

    // The journal's condition for the orders due on the date (or up to it,
    // plusBefore); the stages due up to the last shown day (or on the date).
    SqlCondition JournalCondition(bool performers, const QDate& date, bool plusBefore, const QDate& lastShown) const;

private:
    QString scopeLine() const;

    AppContext& m_ctx;
};

}  // namespace kv
