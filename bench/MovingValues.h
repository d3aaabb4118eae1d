// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Live values that move like the simulator's: a voltage that wanders, a pump
// speed following a slow load, lamps switching now and then. For the
// benchmarks' recordings and plots.
#include <cmath>

#include "live/LiveLog.h"

namespace bench {

inline LiveValues MovingValues(qint64 n)
{
    LiveValues v{};
    At(v, LiveChannel::InputVoltage) = 13.3 + double(n % 5) / 10;
    At(v, LiveChannel::PumpRpm) = 2000 + (n % 300) * 5;
    At(v, LiveChannel::DriverTemp) = 30 + (n / 600) % 20;
    At(v, LiveChannel::InputLoad) = (n % 200) / 2;
    At(v, LiveChannel::PumpOutput) = (n % 200) / 2;
    At(v, LiveChannel::CanRpm) = 800 + (n % 300) * 7;
    At(v, LiveChannel::CanInjTime) = 1.5 + double(n % 300) / 100;
    At(v, LiveChannel::EnablePin) = 1;
    At(v, LiveChannel::PumpOn) = (n / 150) % 2;
    At(v, LiveChannel::Error) = n % 997 == 0;
    At(v, LiveChannel::PowerInterrupted) = 0;
    At(v, LiveChannel::TestOutput) = NAN;
    At(v, LiveChannel::CommErrors) = 0;
    return v;
}

} // namespace bench
