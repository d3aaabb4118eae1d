// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated serial port in virtual time.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "sim/SimComPort.h"
#include "sim/Device.h"

namespace {

// The eleven bytes the simulated device answers to "V". The tests compare reads against the whole
// of it, and against its first four bytes and the rest.
const QByteArray kDongleId = QByteArray::fromHex("56 51 30 32 43 41 4E 31 30 35 71");

// The rig joins one virtual clock, a simulated device and a port built on both, so nothing reaches
// the port until a test advances the clock. events keeps the count passed to each onRxChar call,
// in order, and readErrors counts onReadError calls.
struct PortRig {
    VirtualClock clock;
    sim::Device device;
    SimComPort port{clock, device};
    std::vector<int> events;   // onRxChar counts
    int readErrors = 0;

    PortRig()
    {
        port.onRxChar = [this](int n) { events.push_back(n); };
        port.onReadError = [this] { ++readErrors; };
        // With 5 ms latency, an answer to a write at t = 100 lands at t = 105, as the next test
        // checks one millisecond either side.
        device.latencyMs = 5;
    }
};

} // namespace

TEST(SimComPort, AnswersArriveAfterTheirDelay)
{
    PortRig r;
    ASSERT_TRUE(r.port.open());
    // The clock is moved first so the device log can show the write time, 100, apart from the
    // delivery time, 105.
    r.clock.advance(100);
    ASSERT_TRUE(r.port.write("V"));
    r.clock.advance(4);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.port.bytesAvailable(), 0);
    r.clock.advance(1);
    EXPECT_EQ(r.events, std::vector<int>{11});
    // A partial read leaves the rest waiting. read(100) then returns only the 7 bytes left, and
    // nothing stays available.
    EXPECT_EQ(r.port.read(4), kDongleId.left(4));
    EXPECT_EQ(r.port.read(100), kDongleId.mid(4));
    EXPECT_EQ(r.port.bytesAvailable(), 0);
    ASSERT_EQ(r.device.log().size(), 1u);
    EXPECT_EQ(r.device.log()[0].timeMs, 100);
    EXPECT_EQ(r.port.writes(), 1);
}

TEST(SimComPort, SplitAnswerGivesOneEventPerChunkWithTheBytesWaiting)
{
    PortRig r;
    ASSERT_TRUE(r.port.open());
    r.device.next(sim::Fault::Split);
    ASSERT_TRUE(r.port.write("V"));
    r.clock.advance(50);
    ASSERT_GE(r.events.size(), 2u);
    // Each event carries the total bytes waiting, not the chunk size, so with no reads between
    // chunks the counts rise strictly and end at 11.
    for (size_t i = 1; i < r.events.size(); ++i)
        EXPECT_GT(r.events[i], r.events[i - 1]) << "nothing was read, so the count grows";
    EXPECT_EQ(r.events.back(), 11);
    EXPECT_EQ(r.port.read(11), kDongleId);
}

TEST(SimComPort, ParityGoesWithTheBytes)
{
    PortRig r;
    ASSERT_TRUE(r.port.open());
    r.port.write("V");
    r.port.setParity(Parity::Mark);
    EXPECT_EQ(r.port.parity(), Parity::Mark);
    r.port.write("V");
    r.clock.advance(50);
    ASSERT_EQ(r.device.log().size(), 2u);
    // The first write went out before setParity was called, so the log shows the port's starting
    // parity, Space.
    EXPECT_EQ(r.device.log()[0].parity, Parity::Space);
    EXPECT_EQ(r.device.log()[1].parity, Parity::Mark);
    EXPECT_EQ(r.port.bytesAvailable(), 11) << "the controller is not set up: only the dongle answered";
}

TEST(SimComPort, PurgeAndClose)
{
    {
        PortRig r;
        ASSERT_TRUE(r.port.open());
        r.port.write("V");
        r.clock.advance(5);
        r.port.write("V");
        // At t = 5 the first answer has landed, and the second, written at 5, lands at 10. Purging
        // drops only bytes already received.
        r.port.purgeInput(); // the first answer goes, the second is still on its way
        EXPECT_EQ(r.port.bytesAvailable(), 0);
        r.clock.advance(5);
        EXPECT_EQ(r.port.bytesAvailable(), 11);
    }
    {
        PortRig r;
        ASSERT_TRUE(r.port.open());
        r.device.next(sim::Fault::Split);
        r.port.write("V");
        r.clock.advance(5); // first chunk in, the rest in flight
        ASSERT_GT(r.port.bytesAvailable(), 0);
        ASSERT_GT(r.port.inFlight(), 0);
        // Closing drops both the received bytes and the chunks still in flight. The reopened port
        // gets no late events from the old answer.
        r.port.close();
        EXPECT_EQ(r.port.bytesAvailable(), 0);
        EXPECT_EQ(r.port.inFlight(), 0);
        ASSERT_TRUE(r.port.open());
        const size_t before = r.events.size();
        r.clock.advance(100);
        EXPECT_EQ(r.events.size(), before) << "nothing of the old answer arrives";
        EXPECT_EQ(r.port.bytesAvailable(), 0);
        EXPECT_EQ(r.port.opens(), 2);
    }
}

TEST(SimComPort, WriteAndOpenFailures)
{
    PortRig r;
    EXPECT_FALSE(r.port.write("V")) << "not open";
    EXPECT_TRUE(r.device.log().empty());
    // Only a name in the available list opens. A failed open must leave a non-empty error string.
    r.port.setAvailablePorts({"ttyUSB0"});
    r.port.setPortName("ttyUSB1");
    EXPECT_FALSE(r.port.open());
    EXPECT_FALSE(r.port.errorString().isEmpty());
    r.port.setPortName("ttyUSB0");
    EXPECT_TRUE(r.port.open());
    EXPECT_EQ(r.port.opens(), 1);
    // inject feeds bytes straight to the receive side without the device, giving one event with
    // count 3, and only while the port is open.
    r.port.inject("abc");
    EXPECT_EQ(r.events, std::vector<int>{3});
    r.port.close();
    r.port.inject("abc");
    EXPECT_EQ(r.events.size(), 1u) << "a closed port receives nothing";
}

TEST(SimComPort, VanishWhileOpen)
{
    PortRig r;
    ASSERT_TRUE(r.port.open());
    r.port.write("V");
    r.device.next(sim::Fault::Vanish);
    // After Vanish a write fails at once, but the port closes and reports its read error only when
    // the clock runs.
    EXPECT_FALSE(r.port.write("V"));
    EXPECT_EQ(r.port.errorString(), "device vanished");
    EXPECT_TRUE(r.port.isOpen()) << "until the driver has told";
    r.clock.advance(100);
    EXPECT_EQ(r.readErrors, 1);
    EXPECT_FALSE(r.port.isOpen()) << "a lost port is closed";
    EXPECT_TRUE(r.events.empty()) << "the answer on its way is lost with the port";
    EXPECT_FALSE(r.port.open());
    EXPECT_EQ(r.port.errorString(), "device vanished");
    // Until reappear, open keeps failing. Afterwards, a full answer arrives and the read error
    // count stays at 1.
    r.device.reappear();
    EXPECT_TRUE(r.port.open());
    EXPECT_TRUE(r.port.write("V"));
    r.clock.advance(100);
    EXPECT_EQ(r.port.bytesAvailable(), 11);
    EXPECT_EQ(r.readErrors, 1);
}

TEST(SimComPort, VanishWhileClosedGivesNoReadError)
{
    PortRig r;
    r.device.next(sim::Fault::Vanish);
    r.clock.advance(100);
    EXPECT_EQ(r.readErrors, 0);
    EXPECT_FALSE(r.port.open());
}

TEST(SimComPort, ReceiveBufferIsBounded)
{
    PortRig r;
    ASSERT_TRUE(r.port.open());
    // 40 blocks of 4096 bytes is 163840 bytes in all, and the receive buffer keeps no more than
    // kRxLimit of them.
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 40; ++i)
        r.port.inject(block);
    EXPECT_EQ(r.port.bytesAvailable(), SimComPort::kRxLimit);
}
