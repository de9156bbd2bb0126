#include "shell/DesktopUnit.h"
#include "shell/InputBoxUnit.h"
#include "shell/LongMessageInformationUnit.h"
#include "shell/MessageInformationUnit.h"
#include "shell/MessageQuestionUnit.h"
#include "startup/Entry.h"
#include "startup/SplashUnit.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SharedWindows, CreatedInOrderWithASplashStepEach)
{
    TDesktopForm desktop;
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
    splash->close();
}
