#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "startup/windows/Entry.h"
#include "startup/windows/SplashUnit.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SharedWindows, CreatedInOrderWithASplashStepEach)
{
    AppContext ctx;
    TDesktopForm desktop(ctx);
    auto* splash = new TSplashForm;
    splash->show();
    CreateSharedWindows(desktop, *splash);
    EXPECT_EQ(splash->position(), 4);

    ASSERT_NE(MessageQuestion, nullptr);
    ASSERT_NE(MessageInformation, nullptr);
    ASSERT_NE(LongMessageInformation, nullptr);
    ASSERT_NE(InputBoxForm, nullptr);
    // The long box is an information box too, but not the information box.
    EXPECT_NE(static_cast<TMessageInformation*>(LongMessageInformation), MessageInformation);

    QList<QObject*> order;
    for (QObject* o : desktop.children())
        if (qobject_cast<TSharedDialog*>(o))
            order.append(o);
    const QList<QObject*> expected{MessageQuestion, MessageInformation, LongMessageInformation, InputBoxForm};
    EXPECT_EQ(order, expected);
    // Painted in the current colours.
    EXPECT_FALSE(MessageQuestion->styleSheet().isEmpty());
    // The input box hands its text to the run's exchange store.
    EXPECT_EQ(InputBoxForm->Exchange, &ctx.exchange());
    splash->close();
}
