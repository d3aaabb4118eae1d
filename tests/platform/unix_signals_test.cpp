// SPDX-License-Identifier: GPL-3.0-or-later
// Signals reach the program through its event loop, one report per signal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>

#include "platform/UnixSignals.h"

TEST(UnixSignals, EachSignalIsReportedByTheEventLoopNotInTheHandler)
{
    QList<int> received;
    std::signal(SIGUSR1, SIG_IGN);
    {
        UnixSignals unixSignals({SIGUSR1, SIGUSR2});
        ASSERT_TRUE(unixSignals.isValid());
        QObject::connect(&unixSignals, &UnixSignals::received, [&](int s) { received << s; });
        ::raise(SIGUSR2);
        ::raise(SIGUSR1);
        EXPECT_TRUE(received.isEmpty()) << "reported inside the handler";
        // The bytes are waiting already; the event loop takes them without waiting.
        for (int i = 0; i < 10 && received.size() < 2; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(received, (QList<int>{SIGUSR2, SIGUSR1}));
    }
    // Afterwards each is handled as it was before.
    struct sigaction now {};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    std::signal(SIGUSR1, SIG_DFL);
}
