// One QApplication for the whole test run, on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/Skin.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ApplySkin(app); // as the program does at start: tests see what a user sees
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
