#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/Messages.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv;

TEST(SharedWindows, MadeWhenFirstUsedAsChildrenOfTheMainWindowInItsColours)
{
    AppContext ctx;
    {
        TDesktopForm desktop(ctx);
        desktop.InstallSharedDialogs();
        // Nothing is made at start.
        EXPECT_EQ(MessageQuestion.existing(), nullptr);
        EXPECT_EQ(MessageInformation.existing(), nullptr);
        EXPECT_EQ(LongMessageInformation.existing(), nullptr);
        EXPECT_EQ(InputBoxForm.existing(), nullptr);
        EXPECT_TRUE(desktop.findChildren<TSharedDialog*>().isEmpty());

        // The first question makes the question dialog, and only it.
        test::ModalAnswerer yes([](QDialog* d) {
            if (auto* q = qobject_cast<TMessageQuestion*>(d))
                q->YesBtn->click();
            else
                d->accept();
        });
        EXPECT_TRUE(AskQuestion("Подтверждение действия", "Удалить <b>заказ</b>?"));
        TMessageQuestion* question = MessageQuestion.existing();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->parent(), &desktop);
        EXPECT_EQ(desktop.findChildren<TSharedDialog*>().size(), 1);
        // Painted in the current colours, its glyph in the accent's.
        EXPECT_FALSE(question->styleSheet().isEmpty());
        EXPECT_EQ(question->MessageIcon->styleSheet(),
                  QString("color: %1;").arg(ui::ToQColor(desktop.CurDownColor).name()));
        // The same dialog serves the next question.
        EXPECT_TRUE(AskQuestion("Подтверждение действия", "Еще раз?"));
        EXPECT_EQ(MessageQuestion.existing(), question);

        ASSERT_NE(MessageInformation.get(), nullptr);
        ASSERT_NE(LongMessageInformation.get(), nullptr);
        // The long box is an information box too, but not the information box.
        EXPECT_NE(static_cast<TMessageInformation*>(LongMessageInformation.existing()),
                  MessageInformation.existing());
        // The input box hands its text to the run's exchange store.
        ASSERT_NE(InputBoxForm.get(), nullptr);
        EXPECT_EQ(InputBoxForm.existing()->Exchange, &ctx.exchange());
        EXPECT_EQ(InputBoxForm.existing()->parent(), &desktop);
    }
    // Gone with the main window, and not made again without it.
    EXPECT_EQ(MessageQuestion.existing(), nullptr);
    EXPECT_EQ(MessageQuestion.get(), nullptr);
    EXPECT_EQ(InputBoxForm.get(), nullptr);
}

// Before the sign-in has read the options an information box closes by
// itself (the messages of the sign-in must not wait for a click); from the
// sign-in on it follows the option "Автоматически скрывать уведомления".
TEST(SharedWindows, TheInformationBoxesFollowTheOptionFromTheSignInOn)
{
    test::TestDatabase tdb(db::Backend::SQLite);
    AppContext ctx;
    test::StartContext(ctx, tdb);
    TDesktopForm desktop(ctx);
    desktop.InstallSharedDialogs();
    ASSERT_NE(MessageInformation.get(), nullptr);
    EXPECT_TRUE(MessageInformation.existing()->AutoClose->isChecked());

    ctx.session().UserID = 1;
    desktop.LoadUserSetting();
    ASSERT_FALSE(ctx.options().system.AutoCloseMessage);
    EXPECT_FALSE(MessageInformation.existing()->AutoClose->isChecked());
    // One made after the sign-in as well.
    ASSERT_NE(LongMessageInformation.get(), nullptr);
    EXPECT_FALSE(LongMessageInformation.existing()->AutoClose->isChecked());
}
