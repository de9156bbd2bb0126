#include "shell/DesktopUnit.h"
#include "support/TestDatabase.h"

#include <QMdiArea>

#include <gtest/gtest.h>

using namespace kv;

TEST(DesktopWindow, OpensOnANewFileDatabase)
{
    test::TestDatabase t(db::Backend::SQLite);
    TDesktopForm form;
    EXPECT_EQ(DesktopForm, &form);
    form.FormCreate(RunMode::Interactive, t.dir().path(), {});
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Kalvaro");
    EXPECT_NE(form.mdiArea(), nullptr);
    EXPECT_FALSE(form.InternetServer);
    EXPECT_EQ(form.WorkBase, t.dir().path() + "DataBASE.KV");
    EXPECT_EQ(form.GetBool(true), QVariant(true));
    EXPECT_TRUE(form.GetBoolValue(1));
    form.UserID = 1;
    form.SaveToLog("Проверка");
    EXPECT_EQ(form.LoadConstantValue("Ver_DB"), "3.0");
}
