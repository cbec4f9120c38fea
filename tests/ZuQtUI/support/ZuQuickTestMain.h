#pragma once

#include <QApplication>
#include <QtTest>

// QTEST_MAIN for QML tests: a QApplication (Controls menus need widgets) on the offscreen
// platform with Qt Quick's software renderer, unless the environment chose otherwise.
#define ZU_QUICK_TEST_MAIN(TestObject)                                                 \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                   \
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))                           \
            qputenv("QT_QUICK_BACKEND", "software");                                   \
        QApplication app(argc, argv);                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                       \
        TestObject test;                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                     \
        return QTest::qExec(&test, argc, argv);                                        \
    }
