// "Настройки Wialon" against a fake tracking service on 127.0.0.1: the
// ribbon and the vehicle card open it, the user's token from the secret store
// signs in and lists the units with their vehicles; a vehicle chosen for a
// unit leaves the unit that showed it, "Записать" stores the bindings, an
// unbinding empties the vehicle's unit; a refused token leaves the list.
// Both databases.
#include "FleetWindowsFixture.h"
#include "fleet/TrackerBindings.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "fleet/windows/WialonSettingsUnit.h"
#include "shell/ExtractData.h"
#include "shell/ServiceSecrets.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/MemorySecretStore.h"
#include "support/ModalAnswerer.h"
#include "support/TestCertificates.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QUrlQuery>

using namespace kv;
using namespace kv::test;

namespace {

class TrackerSettings : public FleetWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    // Called from FleetWindows::SetUp, when the object is fully built, so the base already opens
    // the database of the test's parameter.
    db::Backend Backend() const override { return GetParam(); }

    void SetUp() override
    {
        // The base comes first: it opens the database and adds the truck type that addVehicle
        // needs below. The tracking settings may follow the desktop, since the tests open the
        // settings window later.
        FleetWindows::SetUp();
        ctx.setSecretStore(store);
        server = std::make_unique<FakeHttpServer>(ca.issueServer());
        // The answers depend on the request alone. A login whose params contain the known token
        // gets session-1, a search is answered just for that session, and the rest gets an error
        // object with status 200. The third item's id is no number, to check that such a unit is
        // left out.
        server->setHandler([](const FakeRequest& r) -> std::optional<FakeAnswer> {
            const QUrlQuery form(QString::fromUtf8(r.body));
            const QString svc = form.queryItemValue("svc", QUrl::FullyDecoded);
            if (svc == u"token/login")
                return form.queryItemValue("params", QUrl::FullyDecoded).contains("wialon-token-0001")
                           ? FakeAnswer{200, R"({"eid":"session-1","user":{"nm":"Диспетчерская"}})", {}, {}}
                           : FakeAnswer{200, R"({"error":4})", {}, {}};
            if (svc == u"core/search_items" && form.queryItemValue("sid") == u"session-1")
                return FakeAnswer{200, R"({"items":[{"id":101,"nm":"Газель 1"},{"id":102,"nm":"Фура <2>"},{"id":"x"}]})", {}, {}};
            return FakeAnswer{200, R"({"error":1})", {}, {}};
        });
        ctx.env().Settings.trackingHost = server->url();
        // The server's certificate is issued by the test's own authority, so the client must be
        // given that authority's certificate or the connection is refused. The short timeout keeps
        // a failed request from holding up the run.
        ctx.extractData().httpOptions.caFile = ca.writeCertificate(files.path());
        ctx.extractData().httpOptions.timeoutSeconds = 3;
        gazelle = addVehicle(QStringLiteral("ГАЗель"), QStringLiteral("А123АА"));
        man = addVehicle(QStringLiteral("MAN"), QStringLiteral("В456ВВ"));
        // Unit 101 starts on the first vehicle, written straight to the table; unit 102 starts
        // free.
        db::Query q(db(), QStringLiteral("update Авто set Wialon_ID='101' where ID=:ID"));
        q.bind("ID", gazelle).exec();
    }
    TWialonSettingsForm* open()
    {
        desk->Command(cmd::WialonBtn)->trigger();
        flushEvents();
        return window<TWialonSettingsForm>(QStringLiteral("WialonSettingsForm1"));
    }
    // A null column and an empty one both read as "", so the tests do not tell them apart.
    QString unitOf(int vehicle) { return cell("Авто", "Wialon_ID", vehicle).toString(); }

    // Declared before the server it issues the certificate for, and so destroyed after it.
    TestCertificateAuthority ca;
    std::unique_ptr<FakeHttpServer> server;
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    int gazelle = 0;
    int man = 0;
};
KV_INSTANTIATE_DB_TEST(TrackerSettings);

}  // namespace

TEST_P(TrackerSettings, BindsUnitsToVehicles)
{
    // Stored before the window opens, so that it signs in without anything being typed.
    ctx.secrets().Write(tracker::TokenKey(ctx), "wialon-token-0001");
    ASSERT_TRUE(desk->Command(cmd::WialonBtn)->isVisible());
    TWialonSettingsForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройки Wialon"));
    EXPECT_EQ(w->Token->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->SID->text(), QStringLiteral("Диспетчерская"));
    ASSERT_EQ(w->Grid->rowCount(), 2);  // a unit without a usable id is left out
    EXPECT_EQ(w->Grid->item(0, 1)->text(), QStringLiteral("Газель 1"));
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("<b>ГАЗель</b> [А123АА]"));
    EXPECT_EQ(w->Grid->item(1, 2)->text(), QStringLiteral("—"));
    EXPECT_EQ(w->Grid->item(1, 1)->foreground().color(), QColor(0, 179, 0));

    // The picker of the second unit; the vehicle of the first moves to it.
    Q_EMIT w->Grid->cellClicked(1, 1);
    flushEvents();
    auto* picker = window<TSelectTransportForm>(QStringLiteral("SelectWialonTransportForm1"));
    ASSERT_NE(picker, nullptr);
    // Deliver is the picker's way back to the window that opened it; it is checked first because
    // the next line calls it.
    ASSERT_TRUE(picker->Deliver);
    // The caption is passed plain, yet the grid has to show the make in bold, as it does for a
    // vehicle read from the database.
    picker->Deliver(gazelle, QStringLiteral("ГАЗель [А123АА]"));
    EXPECT_EQ(w->Grid->item(1, 2)->text(), QStringLiteral("<b>ГАЗель</b> [А123АА]"));
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("—"));
    // Stores and leaves the window open: w is used again below.
    w->ApplyBtn->click();
    flushEvents();
    EXPECT_EQ(unitOf(gazelle), "102");
    EXPECT_EQ(scalar("select count(*) from Авто where Wialon_ID='101'"), 0);
    EXPECT_EQ(store->service("WialonToken_1"), "wialon-token-0001");

    // Unbinding, asked first, then stored with "Сохранить".
    {
        // Must exist before Unbind, which waits for the answer to its question. The block ends its
        // life, so later dialogs are not answered by it.
        ModalAnswerer yes(answerYes);
        w->Unbind(1);
        flushEvents();
        EXPECT_EQ(yes.titles, QStringList({QStringLiteral("Подтверждение удаления")}));
    }
    // Column 3 carries the vehicle's id, with -1 for none.
    EXPECT_EQ(w->Grid->item(1, 3)->text(), "-1");
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
    }
    // Stores and closes, so w is not touched after this click.
    w->OKBtn->click();
    flushEvents();
    EXPECT_EQ(unitOf(gazelle), "");
    EXPECT_EQ(unitOf(man), "");
    EXPECT_EQ(window<TWialonSettingsForm>(QStringLiteral("WialonSettingsForm1")), nullptr);
}

TEST_P(TrackerSettings, ARefusedTokenLeavesTheList)
{
    ctx.secrets().Write(tracker::TokenKey(ctx), "wialon-token-0001");
    TWialonSettingsForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Grid->rowCount(), 2);
    // Changing the text is enough to try the new token: the user's name is expected to be gone
    // without a button pressed, while both rows stay.
    w->Token->setText("refused-token");
    EXPECT_EQ(w->SID->text(), "");
    EXPECT_EQ(w->Grid->rowCount(), 2);
    // The vehicle card's tracker menu opens the same settings.
    closeWindow(w);
    TAutoEditForm* card = TAutoEditForm::Open(desk->Host(), {.id = gazelle});
    ASSERT_NE(card, nullptr);
    // The settings window was closed above, so finding it again shows that the card's action
    // opened it.
    card->TrackerSettingsAction->trigger();
    flushEvents();
    EXPECT_NE(window<TWialonSettingsForm>(QStringLiteral("WialonSettingsForm1")), nullptr);
}
