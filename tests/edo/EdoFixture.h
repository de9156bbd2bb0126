// The electronic document tests' fixture: the own firm with its operator
// identifier and clients whose documents of March 2023 are issued at a rate.
#pragma once

#include "documents/DocumentsFixture.h"

#include "documents/OrderPayDocs.h"
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

namespace kv::test {

class EdoFixture : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        ctx.rights().ACCESS_PD_CLT_DOC = true;
        ctx.settings().SaveConstantValue(QStringLiteral("DocExchange_1"), QStringLiteral("2BM-7701234567-770101001"));
    }
    // A client with two orders of March (6 000,00 and 3 333,33) and its
    // document of the kind at the rate (-1 without VAT).
    int issue(int kind, int rate, QList<std::int64_t> amounts = {600000, 333333}, bool details = true)
    {
        const int client = addClient(QStringLiteral("АО «Клиент %1»").arg(++m_clients));
        update(QStringLiteral("Клиенты"), client, {{QStringLiteral("DocExchange"), QStringLiteral("2BM-7712345678-771201001")}});
        lastClient = client;
        for (std::int64_t k : amounts) {
            OrderPlan p;
            p.client = client;
            p.kopecks = k;
            addOrder(p);
        }
        TPDForm pd(ctx);
        prepare(pd, client);
        pd.UseDetails = details;
        pd.WithoutNDS = rate < 0;
        pd.NDS = rate < 0 ? 20 : rate;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 20));
        EXPECT_TRUE(r.issued);
        return r.document.ID;
    }
    int m_clients = 0;
    int lastClient = 0;
};

}  // namespace kv::test
