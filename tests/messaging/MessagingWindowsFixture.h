// The main window of a run on the file database (a suite that overrides
// backend() runs on its own) with the mail settings of user 1 pointing at a
// mail sink on 127.0.0.1, every right granted, and the e-mail commands bound.
#pragma once

#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/Rights.h"
#include "shell/ServiceSecrets.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/FakeMailAndFileServers.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Deferred deletions are sent explicitly because processEvents() does not deliver them outside a
// running event loop. The round is repeated since a destructor or handler may post further events,
// or delete further objects later.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Member order matters here: cert is issued by ca, sink keeps a pointer to cert, and caFile is
// written into the folder of program, so each must stay below what it uses. desk is declared after
// ctx, which it was built on.
class MessagingWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // backend() is asked here and not in a constructor, where a suite's override would not yet
        // take effect.
        m_db = std::make_unique<test::TestDatabase>(backend());
        // The start-up finds the file database in its folder; the server's
        // scratch database is opened as it is.
        if (backend() == db::Backend::SQLite)
            test::StartContext(ctx, *m_db);
        else
            ctx.db().open(m_db->params());
        ctx.env().ProgramDir = program.path();
        ctx.session().UserID = 1;
        ctx.session().UserFullName = QStringLiteral("Иванов Иван");
        ctx.setMessages(messages);
        ctx.setClock(clock);
        test::GrantAllRights(ctx.rights());
        ctx.setSecretStore(std::make_shared<test::MemorySecretStore>());
        // The mail keys end in "_1" to match the UserID of 1 set above; a different user number
        // needs a different suffix.
        const QString suffix = QStringLiteral("_1");
        SettingsStore& s = ctx.settings();
        s.SaveConstantValue("SENDER" + suffix, "Отдел логистики");
        s.SaveConstantValue("EMAIL" + suffix, "office@kalvaro.test");
        s.SaveConstantValue("MAIL_LOGIN" + suffix, "почта");
        ctx.secrets().Write("MAIL_PASS" + suffix, "секрет");
        s.SaveConstantValue("SMTP" + suffix, "127.0.0.1");
        s.SaveConstantValue("PORT" + suffix, QString::number(sink.port()));
        desk = std::make_unique<TDesktopForm>(ctx);
        // Commands are bound and rights granted before the window hides unavailable commands and
        // applies rights, so both passes see the final state.
        BindMessagingCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1400, 900);
        desk->show();
        QCoreApplication::processEvents();
        // The sink's certificate is issued by the test authority, so the composer is given that
        // authority's file to check it against.
        Composer(*desk).CaFile = caFile;
    }
    void TearDown() override
    {
        // The window goes first, and its deferred deletions run while ctx and the database still
        // exist.
        desk.reset();
        settle();
    }
    virtual db::Backend backend() const { return db::Backend::SQLite; }
    db::Database& db() { return m_db->db(); }
    QVariant yes() { return db().dialect().GetBool(true); }
    // Columns and placeholders grow in one pass, so the n-th column pairs with :Pn; two values
    // give "(a,b) values (:P0,:P1)". Values are bound, but table and column names enter the text
    // as they are. Returns the new row's ID.
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    template <class T>
    T* window(const QString& name) const
    {
        // Gives null both when no child window has this name and when it is of another type, so
        // tests assert the result before using it.
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }

    test::TempDir program;
    test::TestCertificateAuthority ca;
    test::ServerCertificate cert = ca.issueServer();
    // Login and password must equal the MAIL_LOGIN and MAIL_PASS that SetUp stores.
    test::FakeSmtpServer sink{test::FakeSmtpServer::Mode::StartTls, &cert, QStringLiteral("почта"), QStringLiteral("секрет")};
    QString caFile = ca.writeCertificate(program.path());
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    // Expected file names and titles carry this date, 11.06.2025.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(12, 0)));
    std::unique_ptr<TDesktopForm> desk;
};

