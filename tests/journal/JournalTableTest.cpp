// The journal's rows sorted by a column (click-to-sort): by what the cells
// hold, not by their texts, and in one order whatever order they come in.
#include "journal/JournalTable.h"
#include "shell/PayTypes.h"
#include "shell/Rights.h"
#include "support/AllRights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kv;
using F = OrderField;

namespace {

// Orders given as their stored values, written through the cell rules of a
// kind into a table of one position.
class SortFixture {
public:
    explicit SortFixture(int kind) : m_kind(kind)
    {
        test::GrantAllRights(m_rights);
        m_look.currencies = {{1, QStringLiteral("р")}, {2, QStringLiteral("$")}, {3, QStringLiteral("€")}};
        m_context.settings = &settings;
        m_context.rights = &m_rights;
        m_context.lookups = &m_look;
        m_context.payTypes = PayTypeNames();
        m_context.now = {QDate(2024, 3, 10), QTime(12, 0)};
    }
    JournalSettings settings;

    // The rows of these orders, in this order; the IDs after the sort.
    QList<qint64> sorted(const QList<JournalOrderRow>& orders, bool descending)
    {
        JournalTable table;
        std::array<bool, kJournalKindCount + 1> written{};
        written[kPosition] = true;
        table.setLayout(written);
        const JournalCellRules rules(m_context);
        for (const JournalOrderRow& r : orders) {
            JournalTable::RowBuilder b = table.newRow(r.id(F::ID));
            b.set(kPosition, rules.Cell(m_kind, false, r));
            table.append(b);
        }
        table.sortBy(kPosition, descending);
        QList<qint64> ids;
        for (int row = 0; row < table.rowCount(); ++row)
            ids << table.id(row);
        return ids;
    }

    // The same, whatever order the rows come in.
    void expectOrder(QList<JournalOrderRow> orders, const QList<qint64>& ascending)
    {
        QList<qint64> descending = ascending;
        std::reverse(descending.begin(), descending.end());
        std::mt19937 random(7);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(sorted(orders, false), ascending);
            EXPECT_EQ(sorted(orders, true), descending);
            std::shuffle(orders.begin(), orders.end(), random);
        }
    }

private:
    static constexpr int kPosition = 5;
    int m_kind;
    Rights m_rights;
    JournalLookups m_look;
    JournalCellContext m_context;
};

JournalOrderRow order(qint64 id, std::initializer_list<std::pair<F, QVariant>> values)
{
    JournalOrderRow r;
    r.set(F::ID, id);
    for (const auto& [f, v] : values)
        r.set(f, v);
    return r;
}

}  // namespace

// "Сумма": rouble amounts by value, then the amounts of each other currency
// by value, one currency after the other; an amount never against a text.
TEST(JournalTableSort, SumsByTheStoredAmountAndItsCurrency)
{
    SortFixture f(33);
    auto rub = [](qint64 id, double sum) { return order(id, {{F::Сумма, sum}}); };
    auto other = [](qint64 id, int currency, double amount) {
        return order(id, {{F::Сумма, 0.0}, {F::Валюта_ID, currency}, {F::ВалютаКлт, amount}});
    };
    f.expectOrder({rub(1, 1500), other(2, 2, 100), rub(3, 200.5), other(4, 3, 50), other(5, 2, 7.5), rub(6, 99999),
                   other(7, 2, 1000), other(8, 3, 2000), rub(9, 20), rub(10, -5)},
                  {10, 9, 3, 1, 6, 5, 2, 7, 4, 8});
}

// Dates and times by the moment, not by the day of the month first.
TEST(JournalTableSort, DatesByTheirMoment)
{
    SortFixture f(65);
    auto start = [](qint64 id, const char* at) {
        return order(id, {{F::НачалоЗаказа, QDateTime::fromString(QString::fromLatin1(at), "dd.MM.yyyy HH:mm")}});
    };
    f.expectOrder({start(1, "05.03.2024 09:00"), start(2, "28.02.2024 10:00"), start(3, "05.03.2024 08:30"),
                   start(4, "01.04.2023 23:00"), order(5, {})},
                  {5, 4, 2, 3, 1});
    // The period of the order by its start.
    SortFixture period(2);
    period.expectOrder({order(1, {{F::НачалоЗаказа, QDateTime(QDate(2024, 3, 5), QTime(9, 0))},
                                  {F::ОкончаниеЗаказа, QDateTime(QDate(2024, 3, 5), QTime(10, 0))}}),
                        order(2, {{F::НачалоЗаказа, QDateTime(QDate(2024, 2, 28), QTime(9, 0))},
                                  {F::ОкончаниеЗаказа, QDateTime(QDate(2024, 3, 6), QTime(10, 0))}})},
                       {2, 1});
}

// Own order numbers: whole numbers by value together with the IDs of the
// orders without one, then the other numbers as texts.
TEST(JournalTableSort, NumbersWithOwnNumbers)
{
    SortFixture f(1);
    f.settings.ManualOrderNumber = true;
    f.expectOrder({order(15, {}), order(1, {{F::OrderNum, "7"}}), order(2, {{F::OrderNum, "К-3"}}),
                   order(3, {{F::OrderNum, "100"}}), order(8, {}), order(4, {{F::OrderNum, "а-1"}})},
                  {1, 8, 15, 3, 4, 2});
}

// A table of many rows keeps every row's cells as written, also past the
// store's first chunks (then large ones), and a row larger than a chunk.
TEST(JournalTableStore, ManyRowsKeepTheirCells)
{
    JournalTable table;
    std::array<bool, kJournalKindCount + 1> written{};
    for (int p : {1, 2, 3})
        written[std::size_t(p)] = true;
    table.setLayout(written);
    auto textOf = [](int row, int p) { return QStringLiteral("строка %1, столбец %2").arg(row).arg(p).repeated(p); };
    constexpr int rows = 20000;
    for (int row = 0; row < rows; ++row) {
        JournalTable::RowBuilder b = table.newRow(row + 1);
        for (int p : {1, 2, 3}) {
            JournalCell c;
            c.text = textOf(row, p);
            c.note = p == 3 ? QStringLiteral("заметка") : QString();
            b.set(p, c);
        }
        if (row == rows / 2) {
            // Three texts of the longest kept length: more than a chunk.
            for (int p : {1, 2, 3}) {
                JournalCell c;
                c.text = QString(0xFFFF, QChar(u'я'));
                c.note = QString(0xFFFF, QChar(u'ю'));
                b.set(p, c);
            }
        }
        table.append(b);
    }
    EXPECT_GT(table.memoryUse(), std::size_t(rows) * 100);
    for (int row = 0; row < rows; ++row) {
        ASSERT_EQ(table.id(row), row + 1);
        for (int p : {1, 2, 3}) {
            if (row == rows / 2) {
                ASSERT_EQ(table.text(row, p), QString(0xFFFF, QChar(u'я')));
                ASSERT_EQ(table.note(row, p), QString(0xFFFF, QChar(u'ю')));
                continue;
            }
            ASSERT_EQ(table.text(row, p), textOf(row, p)) << row;
            ASSERT_EQ(table.note(row, p), p == 3 ? QStringLiteral("заметка") : QString()) << row;
        }
    }
    table.clear();
    EXPECT_EQ(table.rowCount(), 0);
}
