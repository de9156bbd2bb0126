#include "SmsMailingFixture.h"

#include "messaging/SmsMailing.h"

#include <gtest/gtest.h>

using namespace kv;

class SmsMailing : public test::SmsMailingFixture {
protected:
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
    EXPECT_EQ(texts(lists.Clients("Обычные")), QStringList{"Дельта O'Brien 100%_ 79161000001"});
    for (const QString& injected : {QStringLiteral("' or 1=1 --"), QStringLiteral("%"), QStringLiteral("VIP' or 'a'='a")}) {
        EXPECT_TRUE(lists.Clients(injected).isEmpty()) << injected.toStdString();
        EXPECT_TRUE(lists.Contacts(injected).isEmpty()) << injected.toStdString();
    }
    // The user's data scope holds.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(clientD);
    EXPECT_EQ(texts(lists.Clients({})), QStringList{"Дельта O'Brien 100%_ 79161000001"});
    EXPECT_EQ(texts(lists.Contacts({})), QStringList{"Дельта O'Brien 100%_ — Анна 79161000003"});
    EXPECT_TRUE(lists.Groups().contains("VIP"));
}

TEST_P(SmsMailing, PerformersWithContactsAndDriversByCategoryTypeAndPerformers)
{
    SmsMailingLists lists(ctx);
    const QStringList workers = texts(lists.Workers("Межгород-тест"));
    EXPECT_EQ(workers, (QStringList{"Перевозчик 1 79162000001", "Перевозчик 1 — Агент 79162000002"}));
    EXPECT_EQ(texts(lists.Workers({}, {worker2})), QStringList{"Перевозчик 2 79162000003"});
    EXPECT_TRUE(lists.Workers("' or ''='").isEmpty());
    EXPECT_EQ(texts(lists.Drivers({}, "Фура-тест")), QStringList{"Водитель 1 79163000001"});
    EXPECT_EQ(texts(lists.Drivers("Город-тест", {})), QStringList{"Водитель 2 79163000002"});
    EXPECT_EQ(texts(lists.Drivers({}, {}, {worker1})), QStringList{"Водитель 1 79163000001"});
    const QStringList all = texts(lists.Drivers({}, {}));
    EXPECT_TRUE(all.contains("Водитель 2 79163000002"));
    EXPECT_FALSE(all.join(',').contains("79163000003"));  // inactive
    EXPECT_TRUE(lists.VehicleTypes().contains("Фура-тест"));
    EXPECT_TRUE(lists.Categories().contains("Город-тест"));
}
