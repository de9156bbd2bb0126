// The order statuses: names unique among the active ones (a deleted name
// free again, a name kept by its own row), the colour as the column keeps
// it, one default at most, and deleting that keeps the row for the orders.
#include "dispatch/OrderStates.h"
#include "shell/ColorScheme.h"
#include "support/ContextDbTest.h"

#include <latch>
#include <thread>

using namespace kv;
using kv::db::Query;

namespace {

// Runs the status store against a test database, and the colour conversions without one. The
// fixture gives two views of the same data: color() reads the raw column text past the store,
// while names() goes through List() and so sees what a user would see. Tests store a status first,
// since Store() writes the new id into the passed struct and the later edit, delete and default
// calls need that id. A second store or context on the same database stands for another
// workstation.
class OrderStatesDb : public kv::test::ContextDbTest {
protected:
    // Reads the cell itself, so a test can tell an empty colour text from a stored one; a status
    // read through List() carries a converted colour.
    QString color(int id) { return cell(QStringLiteral("Состояния"), QStringLiteral("StateColor"), id).toString(); }
    // The default status gets a "*" after its name, so filter("*") on the result picks out the
    // marked ones. None of the test names contains a star.
    QStringList names()
    {
        QStringList l;
        for (const OrderState& s : OrderStateStore(ctx).List())
            l << s.name + (s.isDefault ? QStringLiteral("*") : QString());
        return l;
    }
};
KV_INSTANTIATE_DB_TEST(OrderStatesDb);

}  // namespace

TEST_P(OrderStatesDb, NamesAreUniqueAmongTheActiveStatuses)
{
    OrderStateStore store(ctx);
    const QStringList seeded = names();
    EXPECT_TRUE(seeded.contains(QStringLiteral("Новый"))) << seeded.join(u',').toStdString();

    // Id 0 marks a status not stored yet. The apostrophe checks that the name reaches the database
    // as data and does not end a string literal.
    OrderState s{0, QStringLiteral("В пути O'Neil"), RgbToTColor(255, 0, 0)};
    EXPECT_FALSE(store.Store(s).refused());
    EXPECT_GT(s.id, 0);
    EXPECT_EQ(color(s.id), QStringLiteral("clRed"));

    // Differs from the stored name by letter case alone, in the Cyrillic and in the Latin part,
    // and still counts as the same name. The refused struct keeps id 0, so it can't be taken for a
    // stored one.
    OrderState twin{0, QStringLiteral("в пути o'neil"), clWhite};
    const Refusal dup = store.Store(twin);
    EXPECT_EQ(dup.title, QStringLiteral("Ошибка создания"));
    EXPECT_EQ(twin.id, 0);
    OrderState empty{0, QString(), clWhite};
    EXPECT_EQ(store.Store(empty).title, QStringLiteral("Ошибка заполнения"));
    OrderState tooLong{0, QString(51, u'я'), clWhite};
    EXPECT_EQ(store.Store(tooLong).title, QStringLiteral("Ошибка сохранения"));

    // Its own name again: accepted; white and never chosen: no colour.
    s.color = clWhite;
    // The id is set by now, so this is an edit. The uniqueness check has to skip the row being
    // edited, or no status could be saved without renaming it.
    EXPECT_FALSE(store.Store(s).refused());
    EXPECT_EQ(color(s.id), QString());
    // Deleted: the row stays, the name is free again.
    store.Remove(s.id);
    // Read from the table directly, because List() no longer shows the row. Orders that refer to
    // the status still find its name here.
    EXPECT_EQ(cell(QStringLiteral("Состояния"), QStringLiteral("Состояние"), s.id).toString(), s.name);
    EXPECT_FALSE(names().contains(s.name));
    OrderState again{0, s.name, clWhite};
    EXPECT_FALSE(store.Store(again).refused());
    // Reusing the name makes a new row and does not revive the deleted one.
    EXPECT_NE(again.id, s.id);
    // Four actions succeeded, so there are four lines; the three refused calls above left none.
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("Создание статуса В пути O'Neil"),
                                         QStringLiteral("Редактирование статуса В пути O'Neil"),
                                         QStringLiteral("Удаление статуса В пути O'Neil"),
                                         QStringLiteral("Создание статуса В пути O'Neil")}));
    EXPECT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back().table, QStringLiteral("Состояния"));
}

TEST_P(OrderStatesDb, OneDefaultAtMost)
{
    OrderStateStore store(ctx);
    OrderState a{0, QStringLiteral("А-статус"), clWhite};
    OrderState b{0, QStringLiteral("Б-статус"), clWhite};
    store.Store(a);
    store.Store(b);
    store.SetDefault(a.id);
    store.SetDefault(b.id);
    // The second choice took the mark from the first: one entry is left, not two.
    QStringList marked = names().filter(QStringLiteral("*"));
    EXPECT_EQ(marked, QStringList{QStringLiteral("Б-статус*")});
    store.ClearDefault();
    EXPECT_TRUE(names().filter(QStringLiteral("*")).isEmpty());
    // Marked again because ClearDefault() has just removed the mark; without this the check after
    // the removal would prove nothing.
    store.SetDefault(a.id);
    store.Remove(a.id);
    EXPECT_TRUE(names().filter(QStringLiteral("*")).isEmpty()) << "a deleted default no longer counts";
}

TEST_P(OrderStatesDb, AStatusDeletedElsewhereIsNotMadeTheDefault)
{
    OrderStateStore store(ctx);
    OrderState a{0, QStringLiteral("А-статус"), clWhite};
    OrderState b{0, QStringLiteral("Б-статус"), clWhite};
    store.Store(a);
    store.Store(b);
    // An assertion, since the last check needs this status to be the default before the refused
    // call.
    ASSERT_FALSE(store.SetDefault(a.id));
    // Another workstation deletes Б while the list still shows it.
    OrderStateStore(ctx).Remove(b.id);
    const Refusal r = store.SetDefault(b.id);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Статус <b>удален</b> другим пользователем.");
    // The refused choice must not cost the old default its mark: clearing the old one and then
    // finding the new one deleted would leave no default.
    EXPECT_EQ(names().filter(QStringLiteral("*")), QStringList{QStringLiteral("А-статус*")});
}

// Two workstations pressing "Вкл." on two statuses at one moment: one waits
// for the other, neither is told the database is busy, one default stays.
TEST_P(OrderStatesDb, TwoDefaultsChosenAtOnceBothStore)
{
    OrderStateStore store(ctx);
    OrderState a{0, QStringLiteral("А-статус"), clWhite};
    OrderState b{0, QStringLiteral("Б-статус"), clWhite};
    store.Store(a);
    store.Store(b);
    const int ids[2] = {a.id, b.id};
    // A clash depends on timing, so one pass could miss it; repeating raises the chance that the
    // two calls overlap.
    for (int round = 0; round < 20; ++round) {
        // A latch can't be reset, so each round makes its own. Both threads open their connection
        // first and wait here, which lets the two SetDefault() calls start close together.
        std::latch go(2);
        QString errors[2];
        // Each thread writes only its own element of errors, and the main thread reads them after
        // both joins, so no lock is needed.
        auto run = [&](int w) {
            AppContext other;
            other.db().open(tdb().params());
            go.arrive_and_wait();
            try {
                if (const Refusal r = OrderStateStore(other).SetDefault(ids[w]))
                    errors[w] = r.html;
            } catch (const std::exception& e) {
                // An exception leaving a std::thread would end the whole test program, so it is
                // kept as text and reported by the main thread.
                errors[w] = QString::fromUtf8(e.what());
            }
        };
        std::thread first(run, 0), second(run, 1);
        first.join();
        second.join();
        ASSERT_EQ(errors[0] + errors[1], QString()) << "round " << round;
        // Either status may win the race, so the number of marks is checked and not the name.
        ASSERT_EQ(names().filter(QStringLiteral("*")).size(), 1) << "round " << round;
    }
}

TEST_P(OrderStatesDb, AStatusDeletedElsewhereIsNotEditedAsIfStored)
{
    OrderStateStore store(ctx);
    OrderState s{0, QStringLiteral("В пути"), clWhite};
    ASSERT_FALSE(store.Store(s).refused());
    // Another workstation deletes it while its card is open here.
    OrderStateStore(ctx).Remove(s.id);
    s.name = QStringLiteral("В дороге");
    s.color = RgbToTColor(255, 0, 0);
    // The id is still set, so the store treats this as an edit of a row that is already marked
    // deleted, and must refuse it.
    const Refusal r = store.Store(s);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Статус <b>удален</b> другим пользователем.");
    // The row keeps its old name and empty colour, and no edit line is logged, so the refusal came
    // without a partial write.
    EXPECT_EQ(cell(QStringLiteral("Состояния"), QStringLiteral("Состояние"), s.id).toString(), QStringLiteral("В пути"));
    EXPECT_EQ(color(s.id), QString());
    EXPECT_FALSE(logActions().contains(QStringLiteral("Редактирование статуса В дороге")));
}

TEST(OrderStateColors, TheTextFitsTheColumn)
{
    EXPECT_EQ(OrderStateColorText(clWhite), QString());
    EXPECT_EQ(OrderStateColorText(RgbToTColor(255, 0, 0)), QStringLiteral("clRed"));
    // clMoneyGreen is longer than the column: written as a number.
    EXPECT_EQ(OrderStateColorText(0xC0DCC0), QStringLiteral("$00C0DCC0"));
    // Reading accepts both forms, the number and the name, even though writing this colour gives
    // the number.
    EXPECT_EQ(OrderStateColor(QStringLiteral("$00C0DCC0")), TColor(0xC0DCC0));
    EXPECT_EQ(OrderStateColor(QStringLiteral("clMoneyGreen")), TColor(0xC0DCC0));
    EXPECT_EQ(OrderStateColor(QString()), clWhite);
    // A TColor keeps red in the lowest byte, so red 1, green 2, blue 3 is written in the order 03,
    // 02, 01.
    EXPECT_EQ(OrderStateColorText(RgbToTColor(1, 2, 3)), QStringLiteral("$00030201"));
    // The generator returns the same number on every call, which makes the result repeatable; 0
    // and the largest 32-bit value cover the ends of its range.
    for (quint32 seed : {0u, 1u, 12345u, 0xFFFFFEu, 0xFFFFFFFFu}) {
        const TColor c = RandomLightColor([seed] { return seed; });
        const QString text = OrderStateColorText(c);
        // "$00" and six hex digits make nine characters. A tint is thus neither a colour name nor
        // the empty text that stands for white.
        EXPECT_EQ(text.size(), 9) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("$00"))) << text.toStdString();
        // Lightness as the mean of the strongest and weakest channel: 255 and 213 would give 468 /
        // 2 = 234. The tolerance of 2 leaves room for rounding to whole channel values.
        const int lightness = (std::max({TColorRed(c), TColorGreen(c), TColorBlue(c)})
                               + std::min({TColorRed(c), TColorGreen(c), TColorBlue(c)})) / 2;
        EXPECT_NEAR(lightness, 234, 2) << "a light tint";
    }
}
