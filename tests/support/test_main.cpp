#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // A copy of the test program that only waits, for tests that look for
    // another running copy of a program.
    if (argc > 1 && QByteArray(argv[1]) == "--kv-idle") {
        QThread::sleep(10);
        return 0;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A CTest entry of a few tests of the program (kv_test SEPARATE) that
    // finds none of them has lost them.
    if (qEnvironmentVariableIsSet("KV_TEST_SEPARATE") && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fputs("No test matches the filter of this entry.\n", stderr);
        return 1;
    }
    return result;
}
