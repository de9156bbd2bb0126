/*
 * Builds the main window over a fresh SQLite file database and checks its start state, its boolean
 * conversions, a log call and one stored constant.
 */
#include "shell/windows/DesktopUnit.h"
#include "support/TestDatabase.h"

#include <QMdiArea>

#include <gtest/gtest.h>

using namespace kv;

TEST(DesktopWindow, OpensOnANewFileDatabase)
{
    test::TestDatabase t(db::Backend::SQLite);
    AppContext ctx;
    // The form takes its context when it is built, so the database is attached first.
    test::StartContext(ctx, t);
    TDesktopForm form(ctx);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Kalvaro");
    EXPECT_NE(form.mdiArea(), nullptr);
    EXPECT_FALSE(form.env().InternetServer);
    EXPECT_EQ(form.env().WorkBase, t.dir().path() + "DataBASE.KV");
    EXPECT_EQ(form.GetBool(true), QVariant(true));
    EXPECT_TRUE(form.GetBoolValue(1));
    form.session().UserID = 1;
    form.SaveToLog("Проверка");
    EXPECT_EQ(form.LoadConstantValue("Ver_DB"), "3.0");
}
