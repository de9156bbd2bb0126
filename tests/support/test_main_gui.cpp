#include "startup/CurrentSchema.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The stores and editors keep to the lengths of the program's schema, as
    // the program does.
    kv::UseCurrentSchemaLengths();
    return RUN_ALL_TESTS();
}
