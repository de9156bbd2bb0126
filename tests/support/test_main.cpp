#include "startup/CurrentSchema.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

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
    // The stores and editors keep to the lengths of the program's schema, as
    // the program does.
    kv::UseCurrentSchemaLengths();
    return RUN_ALL_TESTS();
}
