/*
 * Checks which recipients SmsMailingLists returns for clients, contact persons, performers and
 * drivers, given the rows the fixture has inserted. Each test builds the lists on ctx, calls them
 * with different filters and mostly compares the whole result, flattened by texts(), so order and
 * count matter as well as content. The tag test adds its own tags and marks before it asks for the
 * lists.
 */
#include "SmsMailingFixture.h"

#include "messaging/SmsMailing.h"

#include <gtest/gtest.h>

using namespace kv;

class SmsMailing : public test::SmsMailingFixture {
protected:
    // Joins each recipient's text and phone with a blank, so that one string comparison covers
    // both, as in "Альфа 79161000001".
    static QStringList texts(const QList<SmsRecipient>& list)
    {
        QStringList out;
        for (const SmsRecipient& r : list)
            out << r.text() + " " + r.phone;
        return out;
    }
};
KV_INSTANTIATE_DB_TEST(SmsMailing);

TEST_P(SmsMailing, ClientsAndContactsAreActiveMobileAndListedOnce)
{
    SmsMailingLists lists(ctx);
    // Бета is inactive, Гамма has a fixed line, O'Brien repeats Альфа's number.
    EXPECT_EQ(texts(lists.Clients({})), QStringList{"Альфа 79161000001"});
    EXPECT_EQ(texts(lists.Contacts({})), QStringList{"Альфа — Иван 79161000003"});
    EXPECT_EQ(texts(lists.Clients("VIP")), QStringList{"Альфа 79161000001"});
    // Repeats are dropped only among the rows that pass the filter: Альфа is not in this group, so
    // Дельта now keeps the shared number.
    EXPECT_EQ(texts(lists.Clients("Обычные")), QStringList{"Дельта O'Brien 100%_ 79161000001"});
    // None of these is the name of a group, so the lists must be empty. Pasted into the SQL text
    // or used as a pattern, they could match every client instead.
    for (const QString& injected : {QStringLiteral("' or 1=1 --"), QStringLiteral("%"), QStringLiteral("VIP' or 'a'='a")}) {
        EXPECT_TRUE(lists.Clients(injected).isEmpty()) << injected.toStdString();
        EXPECT_TRUE(lists.Contacts(injected).isEmpty()) << injected.toStdString();
    }
    // The user's data scope holds.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(clientD);
    // The scope was set after lists had been built, so it has to be applied at the time of the
    // call. With Альфа out of scope, Дельта is no longer a repeat.
    EXPECT_EQ(texts(lists.Clients({})), QStringList{"Дельта O'Brien 100%_ 79161000001"});
    EXPECT_EQ(texts(lists.Contacts({})), QStringList{"Дельта O'Brien 100%_ — Анна 79161000003"});
    EXPECT_TRUE(lists.Groups().contains("VIP"));
}

TEST_P(SmsMailing, PerformersWithContactsAndDriversByCategoryTypeAndPerformers)
{
    SmsMailingLists lists(ctx);
    const QStringList workers = texts(lists.Workers("Межгород-тест"));
    // A contact person follows the performer as a separate recipient, under both names.
    EXPECT_EQ(workers, (QStringList{"Перевозчик 1 79162000001", "Перевозчик 1 — Агент 79162000002"}));
    EXPECT_EQ(texts(lists.Workers({}, {worker2})), QStringList{"Перевозчик 2 79162000003"});
    EXPECT_TRUE(lists.Workers("' or ''='").isEmpty());
    EXPECT_EQ(texts(lists.Drivers({}, "Фура-тест")), QStringList{"Водитель 1 79163000001"});
    // A driver's category is that of the performer who owns the vehicle: Водитель 2 drives car2,
    // which belongs to worker2 in "Город-тест".
    EXPECT_EQ(texts(lists.Drivers("Город-тест", {})), QStringList{"Водитель 2 79163000002"});
    EXPECT_EQ(texts(lists.Drivers({}, {}, {worker1})), QStringList{"Водитель 1 79163000001"});
    const QStringList all = texts(lists.Drivers({}, {}));
    EXPECT_TRUE(all.contains("Водитель 2 79163000002"));
    // Joining the lines finds the number under whatever name it might be listed.
    EXPECT_FALSE(all.join(',').contains("79163000003"));  // inactive
    EXPECT_TRUE(lists.VehicleTypes().contains("Фура-тест"));
    EXPECT_TRUE(lists.Categories().contains("Город-тест"));
}

// Performer tags (Контр 1) and vehicle tags (Контр 2): any chosen tag, or
// every one of them.
TEST_P(SmsMailing, TagsNarrowThePerformersAndDriversByAnyOrEveryTag)
{
    const auto tag = [this](int type, const QString& name) { return insert("Метки", {{"Тип", type}, {"Метка", name}}); };
    const auto mark = [this](int kind, int owner, int t) {
        insert("Отметки", {{"Контр", kind}, {"Контр_ID", owner}, {"Метка_ID", t}});
    };
    const int reliable = tag(1, "Надежный");
    const int night = tag(1, "Ночью");
    const int fridge = tag(2, "Рефрижератор");
    mark(1, worker1, reliable);
    mark(1, worker1, night);
    mark(1, worker2, reliable);
    mark(2, car2, fridge);
    SmsMailingLists lists(ctx);
    // The flag after the IDs asks for every tag when true and for at least one when false. worker1
    // has both tags and worker2 only the first, so "any" gives three lines and "every" two.
    const SmsTagFilter any{{reliable, night}, false};
    const SmsTagFilter every{{reliable, night}, true};
    EXPECT_EQ(texts(lists.Workers({}, {}, any)),
              (QStringList{"Перевозчик 1 79162000001", "Перевозчик 1 — Агент 79162000002", "Перевозчик 2 79162000003"}));
    EXPECT_EQ(texts(lists.Workers({}, {}, every)),
              (QStringList{"Перевозчик 1 79162000001", "Перевозчик 1 — Агент 79162000002"}));
    EXPECT_EQ(texts(lists.Workers({}, {}, {{night}, false})), texts(lists.Workers({}, {}, every)));
    EXPECT_TRUE(lists.Workers({}, {}, {{fridge}, false}).isEmpty());  // a vehicle's tag is no performer's
    // Category and tags must both hold: worker1 has the tags too, but belongs to the other
    // category.
    EXPECT_EQ(texts(lists.Workers("Город-тест", {}, any)), QStringList{"Перевозчик 2 79162000003"});

    EXPECT_EQ(texts(lists.Drivers({}, {}, {}, every)), QStringList{"Водитель 1 79163000001"});
    EXPECT_EQ(texts(lists.Drivers({}, {}, {}, any)), (QStringList{"Водитель 1 79163000001", "Водитель 2 79163000002"}));
    EXPECT_EQ(texts(lists.Drivers({}, {}, {}, {}, {{fridge}, false})), QStringList{"Водитель 2 79163000002"});
    EXPECT_EQ(texts(lists.Drivers({}, {}, {}, {}, {{fridge}, true})), QStringList{"Водитель 2 79163000002"});
    // The two tag filters are combined: "Ночью" leads to worker1 and so to car1, the refrigerator
    // tag sits on car2, and no driver satisfies both.
    EXPECT_TRUE(lists.Drivers({}, {}, {}, {{night}, false}, {{fridge}, false}).isEmpty());
    EXPECT_TRUE(lists.Drivers({}, {}, {worker1}, {}, {{fridge}, false}).isEmpty());
}
