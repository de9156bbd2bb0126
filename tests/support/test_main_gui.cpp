#include "startup/CurrentSchema.h"
#include "ui/GuardedApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // The program's own application object: its handlers are guarded as
    // the program's are.
    kv::ui::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The stores and editors keep to the lengths of the program's schema, as
    // the program does.
    kv::UseCurrentSchemaLengths();
    const int result = RUN_ALL_TESTS();
    // A CTest entry of a few tests of the program (kv_test SEPARATE) that
    // finds none of them has lost them.
    if (qEnvironmentVariableIsSet("KV_TEST_SEPARATE") && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fputs("No test matches the filter of this entry.\n", stderr);
        return 1;
    }
    return result;
}
