// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the client's parity back from a pseudo-terminal's flags.
#include <gtest/gtest.h>

#include "sim/Pty.h"

#if defined(Q_OS_LINUX)
#include <termios.h>

TEST(PtyServer, ParityFromTheSlaveFlags)
{
    const struct {
        unsigned cflag;
        Parity parity;
    } cases[] = {
        {CS8 | PARENB | CMSPAR | PARODD, Parity::Mark},
        {CS8 | CMSPAR | PARODD, Parity::Mark}, // as a pty reports it: PARENB dropped
        {CS8 | PARENB | CMSPAR, Parity::Space},
        {CS8 | CMSPAR, Parity::Space},
        {CS8 | PARENB | PARODD, Parity::Space}, // odd parity is not Mark
        {CS8, Parity::Space},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::PtyServer::parityOf(c.cflag), c.parity) << std::oct << c.cflag;
}
#endif
