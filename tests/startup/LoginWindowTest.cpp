/*
 * Drives the real sign-in window over a test database, with key presses and direct handler calls,
 * and checks what it shows and whether a user ends up signed in. Each test builds the same chain:
 * database, session, settings, sign-in service, then the form, which holds on to the others and so
 * is declared after them. FormShow is called by hand, since filling the window is part of what is
 * tested. Messages and the sign-in notice go to recording lambdas where a test needs to count
 * them.
 */
#include "startup/windows/LoginUnit.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;

namespace {

Workstation here()
{
    // A fixed identity, with a callback that denies any other running instance, keeps the result
    // independent of the machine the tests run on.
    Workstation w;
    w.computerName = "PC-01";
    w.workstationId = "0123456789ABCDEF0123";
    w.otherInstanceRunning = [] { return false; };
    return w;
}

}  // namespace

TEST(LoginWindow, SignsInRefusesAndCloses)
{
    test::TestDatabase t(db::Backend::SQLite);
    Session session;
    SettingsStore settings(t.db(), session);
    SignInService service(t.db(), false, false, here(), nullptr, "db");
    TLoginForm form(service, settings, session, nullptr);
    QStringList shown;
    // Only titles are kept: an empty list means that no message was raised, whatever its text
    // would have been.
    form.info = [&](const QString& title, const QString&) { shown << title; };
    int authorized = 0;
    form.UserAuthorization = [&] { ++authorized; };
    form.show();
    form.FormShow();
    EXPECT_EQ(form.size(), QSize(324, 284));
    EXPECT_TRUE(form.LoginHint->isVisible());
    EXPECT_TRUE(form.SavePassword->isChecked());

    // Enter in the login with the password empty moves to the password.
    form.Login->setFocus();
    QTest::keyClicks(form.Login, test::kAdminLogin);
    QTest::keyClick(form.Login, Qt::Key_Return);
    EXPECT_TRUE(shown.isEmpty());
    QTest::keyClicks(form.Password, "wrong");
    QTest::keyClick(form.Password, Qt::Key_Return);
    // The refusal stands in the window, whole, until the user types again.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(form.signedIn());
    EXPECT_TRUE(form.RefusalLabel->isVisible());
    EXPECT_TRUE(form.RefusalLabel->text().contains("Неверный логин или пароль!"));
    // The refusal label has just appeared, so the layouts must settle before its geometry can be
    // measured. An empty list from TextFaults means no fault was found.
    test::SettleLayouts();
    EXPECT_EQ(test::TextFaults(&form), QStringList());

    // Ctrl+Backspace in the password empties it only.
    QTest::keyClick(form.Password, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(form.Password->text(), "");
    EXPECT_EQ(form.Login->text(), test::kAdminLogin);
    // Emptying the field is not typing: the refusal outlives Ctrl+Backspace and goes only with the
    // "x" typed next.
    EXPECT_TRUE(form.RefusalLabel->isVisible());
    QTest::keyClicks(form.Password, "x");
    EXPECT_FALSE(form.RefusalLabel->isVisible());

    // Replaces the "x" typed above. The login is still in its field from the first attempt, so the
    // same window goes from a refusal to a sign-in without being reopened.
    form.Password->setText(test::kAdminPassword);
    form.OKBtnClick();
    EXPECT_TRUE(form.signedIn());
    EXPECT_EQ(authorized, 1);
    EXPECT_EQ(session.UserID, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(LoginWindow, EscapeEndsWithoutSigningIn)
{
    test::TestDatabase t(db::Backend::SQLite);
    Session session;
    SettingsStore settings(t.db(), session);
    SignInService service(t.db(), false, false, here(), nullptr, "db");
    TLoginForm form(service, settings, session, nullptr);
    form.show();
    form.FormShow();
    // The key goes to the dialog itself, not to a field. QDialog answers Escape with reject(),
    // which gives the Rejected result.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.signedIn());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// A database error while the window fills itself (the server gone since
// the start, a table missing) is told in the window, which opens empty: the
// program does not end on it.
TEST(LoginWindow, APrefillThatFailsIsToldAndTheWindowOpensEmpty)
{
    for (const db::Backend backend : test::availableBackends()) {
        SCOPED_TRACE(backend == db::Backend::MariaDB ? "MariaDB" : "SQLite");
        test::TestDatabase t(backend);
        // Dropped before the form exists, so that the prefill in FormShow is what meets the
        // missing table. The label is later searched for this table's name.
        t.db().exec("drop table Автовход");
        Session session;
        SettingsStore settings(t.db(), session);
        SignInService service(t.db(), backend == db::Backend::MariaDB, false, here(), nullptr, "db");
        TLoginForm form(service, settings, session, nullptr);
        form.show();
        // The error has to be caught inside FormShow. If it came out here, the checks of the empty
        // fields and the label would have nothing to stand on.
        EXPECT_NO_THROW(form.FormShow());
        EXPECT_EQ(form.Login->text(), "");
        EXPECT_EQ(form.Password->text(), "");
        EXPECT_TRUE(form.SavePassword->isVisible());
        EXPECT_TRUE(form.RefusalLabel->isVisible());
        EXPECT_TRUE(form.RefusalLabel->text().contains("Автовход")) << form.RefusalLabel->text().toStdString();
        QTest::keyClicks(form.Login, "x");
        EXPECT_FALSE(form.RefusalLabel->isVisible());
    }
}

TEST(LoginWindow, TextsFitAtTheProgramsFontAndALargerOne)
{
    test::TestDatabase t(db::Backend::SQLite);
    Session session;
    SettingsStore settings(t.db(), session);
    SignInService service(t.db(), false, false, here(), nullptr, "db");
    for (const int points : {9, 12}) {
        // Declared before the form in the loop body, so the font size is in place when the form is
        // built and lasts until the form is destroyed.
        const test::AppFontSize font(points);
        TLoginForm form(service, settings, session, nullptr);
        form.FormShow();
        test::ShowLaidOut(&form);
        EXPECT_EQ(test::TextFaults(&form), QStringList()) << points;
        // The window keeps its size at 9 and at 12 points alike: the larger texts have to fit into
        // the same 324 by 284, not widen it.
        EXPECT_EQ(form.size(), QSize(324, 284)) << points;
    }
}

namespace {

// A desktop without a secret store: nothing can be remembered.
class NoStore : public SecretStore {
public:
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    // False reports that the password was not kept. The sign-in must still succeed, with the
    // failure told through the form's info callback.
    bool write(const QString&, const QString&) override { return false; }
    void remove(const QString&) override {}
};

}  // namespace

TEST(LoginWindow, APasswordThatCannotBeRememberedIsToldOnceAndASecondEnterDoesNothing)
{
    // Database and store are shared by both runs, while session, settings, service and form are
    // made anew in each. NoStore keeps nothing, so whatever the second run knows of the first
    // comes from the database.
    test::TestDatabase t(db::Backend::SQLite);
    NoStore store;
    for (int run = 1; run <= 2; ++run) {
        Session session;
        SettingsStore settings(t.db(), session);
        SignInService service(t.db(), false, true, here(), &store, "db");
        TLoginForm form(service, settings, session, nullptr);
        QStringList shown;
        form.info = [&](const QString& title, const QString&) { shown << title; };
        int authorized = 0;
        form.UserAuthorization = [&] { ++authorized; };
        form.show();
        form.FormShow();
        // Asked at the first sign-in; stored unticked, so not the second time.
        EXPECT_EQ(form.SavePassword->isChecked(), run == 1) << run;
        form.Login->setText(test::kAdminLogin);
        form.Password->setText(test::kAdminPassword);
        form.OKBtnClick();
        // Stands for a second Enter after the sign-in is done. The count of authorizations must
        // stay at 1, and the message must not come twice.
        form.OKBtnClick();
        EXPECT_TRUE(form.signedIn());
        EXPECT_EQ(authorized, 1) << run;
        // Run 1 starts ticked, fails to store the password and gives one title. Run 2 starts
        // unticked, stores nothing and gives an empty list.
        EXPECT_EQ(shown, run == 1 ? QStringList{"Вход в систему"} : QStringList{}) << run;
    }
}
