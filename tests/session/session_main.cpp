// SPDX-License-Identifier: GPL-3.0-or-later
// The session's tests run with a QCoreApplication only: no display, no
// widgets. A widget created anywhere in the session would abort them.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
