// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated dongle and controller: answers, parity, framing, faults.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <functional>

#include "sim/Device.h"

using sim::Chunk;
using sim::Device;
using sim::Fault;

namespace {

QByteArray H(const char* hex) { return QByteArray::fromHex(hex); }
std::string Spaced(const QByteArray& b) { return b.toHex(' ').toUpper().toStdString(); }

QByteArray joined(const std::vector<Chunk>& chunks)
{
    QByteArray out;
    for (const Chunk& c : chunks)
        out += c.bytes;
    return out;
}

const char* kSetup1 = "82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE";
const char* kSetup2 = "83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6";
const char* kSetup3 = "84 08 8C";

// A device and a clock that moves 10 ms per request.
struct Rig {
    Device d{7};
    qint64 now = 0;

    std::vector<Chunk> send(const QByteArray& bytes, Parity p = Parity::Mark)
    {
        now += 10;
        return d.receive(bytes, p, now);
    }
    QByteArray ask(const char* hex, Parity p = Parity::Mark) { return joined(send(H(hex), p)); }
    void setUp()
    {
        ask(kSetup1, Parity::Space);
        ask(kSetup2, Parity::Space);
        ask(kSetup3, Parity::Space);
    }
};

} // namespace

TEST(SimDevice, AnswersEveryRequest)
{
    const struct {
        const char* name;
        Parity parity;
        const char* request;
        const char* answer; // empty: no answer
        std::function<void(Device&)> prepare = {};
        std::function<void(const Device&)> check = {};
    } cases[] = {
        {"dongle id", Parity::Space, "56", "56 51 30 32 43 41 4E 31 30 35 71"},
        {"set-up 1", Parity::Space, kSetup1, "82"},
        {"set-up 2", Parity::Space, kSetup2, "83"},
        {"set-up 3", Parity::Space, kSetup3, "84"},
        {"set-up 1 with a wrong byte", Parity::Space, "82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 01 BF", ""},
        {"set-up 3 with a wrong checksum", Parity::Space, "84 08 8D", ""},
        {"controller id", Parity::Mark, "56", "56 51 54 58 41 41 43 30 30 31 A9"},
        {"serial number", Parity::Mark, "53", "53 51 54 32 34 30 31 31 37 27"},
        {"access word", Parity::Mark, "61 41 42 43 44 6B", "61 00 01 62"},
        {"access word, other letters", Parity::Mark, "61 41 42 43 45 6C", ""},
        {"page 1", Parity::Mark, "5A 00 00 00 10 6A",
         "5A 01 0A 5F 05 14 5A 02 01 03 3C 28 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A1"},
        {"page 2", Parity::Mark, "5A 00 10 00 06 70", "5A 00 00 02 80 01 10 10 04 08 04 00 00 0D"},
        {"page 3", Parity::Mark, "5A 00 16 00 05 75", "5A 03 80 02 18 10 01 00 01 00 00 09"},
        {"page 4", Parity::Mark, "5A 00 1B 00 05 7A", "5A 07 F0 04 07 01 01 00 08 03 00 69"},
        {"test output word", Parity::Mark, "5A 00 FE 00 01 59", "5A 12 34 A0",
         [](Device& d) { d.testOutput = 0x1234; }},
        {"block past the image", Parity::Mark, "5A 00 1F 00 02 7B", "5A 03 00 00 00 5D"},
        {"block of 33 words", Parity::Mark, "5A 00 00 00 21 7B", ""},
        {"block of 0 words", Parity::Mark, "5A 00 00 00 00 5A", ""},
        {"block at a negative address", Parity::Mark, "5A 80 01 00 01 DC", ""},
        {"block read, wrong checksum", Parity::Mark, "5A 00 00 00 10 6B", ""},
        {"word write", Parity::Mark, "43 00 02 0A 5A A9", "59", {},
         [](const Device& d) { EXPECT_EQ(d.words[2], 0x0A5A); }},
        {"a high byte of 128 or more is kept as sent", Parity::Mark, "43 00 05 81 2C F5", "59", {},
         [](const Device& d) { EXPECT_EQ(d.words[5], 0x812C); }},
        {"a misstored word is acknowledged and stored with its lowest bit flipped", Parity::Mark,
         "43 00 11 02 80 D6", "59", [](Device& d) { d.misstoredWord = 17; },
         [](const Device& d) { EXPECT_EQ(d.words[17], 0x0281); }},
        {"a word other than the misstored one is stored as sent", Parity::Mark, "43 00 02 0A 5A A9", "59",
         [](Device& d) { d.misstoredWord = 17; }, [](const Device& d) { EXPECT_EQ(d.words[2], 0x0A5A); }},
        {"test output write", Parity::Mark, "43 00 FE 00 37 78", "59", {},
         [](const Device& d) { EXPECT_EQ(d.testOutput, 55); }},
        {"write outside the image", Parity::Mark, "43 00 20 00 01 64", "4E", {},
         [](const Device& d) { EXPECT_EQ(d.words, Device::initialWords()); }},
        {"write to a negative address", Parity::Mark, "43 80 01 00 01 C5", "4E", {},
         [](const Device& d) { EXPECT_EQ(d.words, Device::initialWords()); }},
        {"write with a wrong checksum", Parity::Mark, "43 00 02 0A 5A AA", "4E", {},
         [](const Device& d) { EXPECT_EQ(d.words, Device::initialWords()); }},
        {"restart", Parity::Mark, "52", "52", {}, [](const Device& d) { EXPECT_FALSE(d.powerInterrupted); }},
        {"lock", Parity::Mark, "4C", "4C", {}, [](const Device& d) { EXPECT_TRUE(d.locked); }},
        {"access level", Parity::Mark, "41 00 0F 50", "41 4F 4B DB", {},
         [](const Device& d) { EXPECT_EQ(d.accessWord, 15); }},
        {"access level refused", Parity::Mark, "41 00 0F 50", "41 4E 4F DE",
         [](Device& d) { d.refuseAccessWrite = true; }, [](const Device& d) { EXPECT_EQ(d.accessWord, 1); }},
        {"access level, wrong checksum", Parity::Mark, "41 00 0F 51", "", {},
         [](const Device& d) { EXPECT_EQ(d.accessWord, 1); }},
        {"right password", Parity::Mark, "70 51 54 58 30 30 30 30 30 30 30 BD", "70 4F 4B 0A"},
        {"wrong password", Parity::Mark, "70 51 54 58 30 30 30 30 30 30 31 BE", "70 4E 4F 0D"},
        {"password change", Parity::Mark, "50 4E 45 57 31 30 30 30 30 30 30 8B", "50 4F 4B EA", {},
         [](const Device& d) { EXPECT_EQ(d.password, "NEW1000000"); }},
        {"password change refused", Parity::Mark, "50 4E 45 57 31 30 30 30 30 30 30 8B", "50 4E 4F ED",
         [](Device& d) { d.refusePasswordChange = true; }, [](const Device& d) { EXPECT_EQ(d.password, "QTX0000000"); }},
        {"password change, wrong checksum", Parity::Mark, "50 4E 45 57 31 30 30 30 30 30 30 8C", "", {},
         [](const Device& d) { EXPECT_EQ(d.password, "QTX0000000"); }},
        {"a silent controller: the dongle still answers", Parity::Space, "56", "56 51 30 32 43 41 4E 31 30 35 71",
         [](Device& d) { d.controllerSilent = true; }},
        {"a silent controller does not answer", Parity::Mark, "56", "",
         [](Device& d) { d.controllerSilent = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.setUp();
        if (c.prepare)
            c.prepare(r.d);
        const auto chunks = r.send(H(c.request), c.parity);
        EXPECT_EQ(Spaced(joined(chunks)), Spaced(H(c.answer)));
        if (!chunks.empty()) {
            EXPECT_EQ(chunks.size(), 1u);
            EXPECT_EQ(chunks[0].delayMs, r.d.latencyMs);
        }
        ASSERT_EQ(r.d.log().size(), 4u) << "every complete request is logged";
        EXPECT_EQ(Spaced(r.d.log().back().request), Spaced(H(c.request)));
        EXPECT_EQ(r.d.log().back().parity, c.parity);
        EXPECT_EQ(r.d.log().back().timeMs, r.now);
        if (c.check)
            c.check(r.d);
    }
}

TEST(SimDevice, EachSideAnswersOnlyInItsParity)
{
    // The controller's requests in Space and the dongle's set-up in Mark reach
    // nobody; the controller also stays mute until the dongle is set up.
    const char* controllerRequests[] = {"53", "44", "52", "4C", "61 41 42 43 44 6B", "5A 00 00 00 10 6A",
                                        "43 00 02 0A 5A A9", "41 00 0F 50", "70 51 54 58 30 30 30 30 30 30 30 BD",
                                        "50 4E 45 57 31 30 30 30 30 30 30 8B"};
    for (const char* req : controllerRequests) {
        SCOPED_TRACE(req);
        Rig r;
        EXPECT_TRUE(r.send(H(req), Parity::Mark).empty()) << "not set up";
        r.setUp();
        EXPECT_TRUE(r.send(H(req), Parity::Space).empty()) << "Space parity";
        EXPECT_EQ(r.d.words, Device::initialWords());
        EXPECT_FALSE(r.d.locked);
        EXPECT_TRUE(r.d.powerInterrupted);
        EXPECT_EQ(r.d.password, "QTX0000000");
        EXPECT_EQ(r.d.accessWord, 1);
        EXPECT_FALSE(r.send(H(req), Parity::Mark).empty()) << "answered once in Mark";
        EXPECT_EQ(r.d.log().size(), 6u);
    }
    Rig r;
    EXPECT_TRUE(r.send(H(kSetup3), Parity::Mark).empty());
    r.ask(kSetup1, Parity::Space);
    r.ask(kSetup2, Parity::Space);
    EXPECT_TRUE(r.send(H("56"), Parity::Mark).empty()) << "the controller waits for the third set-up frame";
    EXPECT_FALSE(r.d.dongleConfigured);
    r.setUp();
    EXPECT_TRUE(r.d.dongleConfigured);
    for (const char* setup : {kSetup1, kSetup2, kSetup3})
        EXPECT_TRUE(r.send(H(setup), Parity::Mark).empty());
    EXPECT_EQ(r.ask("56", Parity::Space).mid(1, 3), "Q02") << "the dongle still answers in Space";
    EXPECT_EQ(r.ask("56", Parity::Mark).mid(1, 3), "QTX");
}

TEST(SimDevice, RequestsSplitOverSeveralWrites)
{
    const QByteArray page = H("5A 00 10 00 06 70");
    const QByteArray answer = H("5A 00 00 02 80 01 10 10 04 08 04 00 00 0D");
    const struct {
        const char* name;
        std::vector<int> cuts;   // sizes of the pieces
        std::vector<int> gapsMs; // time before each piece after the first
        std::vector<Parity> parities;
        bool answered;
    } cases[] = {
        {"byte by byte", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {}, true},
        {"two halves within 50 ms", {3, 3}, {50}, {}, true},
        {"second half after 51 ms", {3, 3}, {51}, {}, false},
        {"parity changes inside the frame", {2, 4}, {1}, {Parity::Mark, Parity::Space}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.setUp();
        r.d.clearLog();
        QByteArray got;
        int from = 0;
        qint64 t = r.now;
        for (size_t i = 0; i < c.cuts.size(); ++i) {
            if (i > 0)
                t += c.gapsMs[i - 1];
            const Parity p = c.parities.empty() ? Parity::Mark : c.parities[i];
            got += joined(r.d.receive(page.mid(from, c.cuts[i]), p, t));
            from += c.cuts[i];
        }
        EXPECT_EQ(Spaced(got), c.answered ? Spaced(answer) : std::string());
        EXPECT_EQ(r.d.log().size(), c.answered ? 1u : 0u);
        // Whatever was left over, the next request is understood.
        EXPECT_EQ(Spaced(joined(r.d.receive(H("52"), Parity::Mark, t + 60))), "52");
    }
}

TEST(SimDevice, GarbageNeverCrashesNorGrowsBuffers)
{
    QRandomGenerator rng(4711);
    Rig r;
    r.setUp();
    const QByteArray starts("VSDRLaZCApP\x82\x83\x84");
    for (int stream = 0; stream < 300; ++stream) {
        QByteArray bytes;
        const int n = int(rng.bounded(1, stream % 50 == 0 ? 5000 : 40));
        for (int i = 0; i < n; ++i) {
            // Mostly bytes that start a request, so that many frames complete.
            bytes.append(rng.bounded(3) ? char(rng.bounded(256)) : starts[int(rng.bounded(starts.size()))]);
        }
        const Parity p = rng.bounded(2) ? Parity::Mark : Parity::Space;
        r.now += rng.bounded(0, 80);
        for (const Chunk& c : r.d.receive(bytes, p, r.now)) {
            ASSERT_LE(c.bytes.size(), 2 * 32 + 2);
            ASSERT_GE(c.delayMs, 0);
        }
        ASSERT_LE(r.d.partialSize(), Device::kMaxFrame);
        for (const auto& e : r.d.log())
            ASSERT_EQ(e.request.size(), Device::frameLength(quint8(e.request[0])));
        r.d.clearLog();
    }
    // Still a working controller afterwards (the stream may have re-set the
    // dongle up or not; set it up again in Space).
    r.now += 100;
    r.setUp();
    EXPECT_EQ(Spaced(r.ask("52")), "52");
}

// Bytes an answer may begin with: noise must never be one.
bool StartsAnswer(char c) { return QByteArray("ABCDLPRSVYZafp\x82\x83\x84").contains(c); }

TEST(SimDevice, Faults)
{
    const QByteArray serial = H("53 51 54 32 34 30 31 31 37 27");
    using Check = std::function<void(const std::vector<Chunk>&, int latency)>;
    auto noise = [](const QByteArray& b) {
        for (char c : b)
            EXPECT_FALSE(StartsAnswer(c)) << Spaced(b);
    };
    const struct {
        Fault fault;
        const char* request; // the answer spoiled
        Check check;
        // Waits for an answer it can spoil: a restart's single byte, or a
        // page (exact length), goes first untouched.
        const char* passedOver = nullptr;
    } cases[] = {
        {Fault::DropAnswer, "53", [](const std::vector<Chunk>& c, int) { EXPECT_TRUE(c.empty()); }},
        {Fault::BadChecksum, "53",
         [&](const std::vector<Chunk>& c, int) { EXPECT_EQ(Spaced(joined(c)), Spaced(H("53 51 54 32 34 30 31 31 37 28"))); },
         "52"},
        {Fault::WrongLetter, "53",
         [&](const std::vector<Chunk>& c, int) { EXPECT_EQ(Spaced(joined(c)), Spaced(H("4E 51 54 32 34 30 31 31 37 22"))); }},
        {Fault::PassingLetter, "53",
         [&](const std::vector<Chunk>& c, int) { EXPECT_EQ(Spaced(joined(c)), Spaced(H("59 51 54 32 34 30 31 31 37 2D"))); }},
        {Fault::PassingLetter, "43 00 02 0A 5A A9",
         [&](const std::vector<Chunk>& c, int) { EXPECT_EQ(Spaced(joined(c)), "44") << "not the 'Y' that was due"; }},
        {Fault::StrayByte, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             ASSERT_EQ(c.size(), 1u);
             EXPECT_EQ(c[0].delayMs, latency);
             ASSERT_EQ(c[0].bytes.size(), serial.size() + 1);
             EXPECT_EQ(Spaced(c[0].bytes.left(serial.size())), Spaced(serial));
             EXPECT_NE(quint8(c[0].bytes.back()), sim::checksum(serial)) << "never a valid longer answer";
         }},
        {Fault::LateStrayByte, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             ASSERT_EQ(c.size(), 2u);
             EXPECT_EQ(Spaced(c[0].bytes), Spaced(serial));
             EXPECT_EQ(c[0].delayMs, latency);
             ASSERT_EQ(c[1].bytes.size(), 1);
             EXPECT_EQ(c[1].delayMs, latency + Device::kLateStrayMs) << "a chunk of its own, later";
             noise(c[1].bytes);
         }},
        {Fault::ShortAnswer, "53",
         [&](const std::vector<Chunk>& c, int) {
             const QByteArray all = joined(c);
             EXPECT_GE(all.size(), 1);
             EXPECT_LT(all.size(), serial.size());
             EXPECT_EQ(Spaced(all), Spaced(serial.left(all.size())));
         },
         "52"},
        {Fault::LongAnswer, "53",
         [&](const std::vector<Chunk>& c, int) {
             ASSERT_EQ(c.size(), 1u);
             const QByteArray all = c[0].bytes;
             EXPECT_GE(all.size(), serial.size() + 2);
             EXPECT_LE(all.size(), serial.size() + 8);
             EXPECT_EQ(Spaced(all.left(serial.size())), Spaced(serial));
             noise(all.mid(serial.size()));
             EXPECT_NE(quint8(all.back()), sim::checksum(all.left(all.size() - 1))) << "no valid longer answer";
         }},
        {Fault::LongValidAnswer, "53",
         [&](const std::vector<Chunk>& c, int) {
             ASSERT_EQ(c.size(), 1u);
             const QByteArray all = c[0].bytes;
             EXPECT_GE(all.size(), serial.size() + 1);
             EXPECT_LE(all.size(), serial.size() + 6);
             EXPECT_EQ(Spaced(all.left(serial.size() - 1)), Spaced(serial.left(serial.size() - 1)));
             EXPECT_EQ(quint8(all.back()), sim::checksum(all.left(all.size() - 1))) << "valid over all of it";
         },
         "5A 00 16 00 05 75"},
        {Fault::GarbagePrefix, "53",
         [&](const std::vector<Chunk>& c, int) {
             ASSERT_EQ(c.size(), 1u);
             const QByteArray all = c[0].bytes;
             const qsizetype garbage = all.size() - serial.size();
             EXPECT_GE(garbage, 1);
             EXPECT_LE(garbage, 8);
             EXPECT_EQ(Spaced(all.mid(garbage)), Spaced(serial));
             noise(all.left(garbage));
         }},
        {Fault::Split, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             EXPECT_GE(c.size(), 2u);
             EXPECT_LE(c.size(), 4u);
             EXPECT_EQ(Spaced(joined(c)), Spaced(serial));
             EXPECT_EQ(c.front().delayMs, latency);
             for (size_t i = 1; i < c.size(); ++i) {
                 EXPECT_GT(c[i].delayMs, c[i - 1].delayMs);
                 EXPECT_LE(c[i].delayMs - c[i - 1].delayMs, 5);
             }
         },
         "52"},
        {Fault::ByteByByte, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             ASSERT_EQ(c.size(), size_t(serial.size()));
             EXPECT_EQ(Spaced(joined(c)), Spaced(serial));
             EXPECT_EQ(c.front().delayMs, latency);
             for (size_t i = 1; i < c.size(); ++i) {
                 EXPECT_GE(c[i].delayMs - c[i - 1].delayMs, 1);
                 EXPECT_LE(c[i].delayMs - c[i - 1].delayMs, 2);
             }
         },
         "52"},
        {Fault::Flood, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             ASSERT_GE(c.size(), 2u);
             EXPECT_EQ(Spaced(c[0].bytes), Spaced(serial));
             EXPECT_EQ(c[0].delayMs, latency);
             const QByteArray flood = joined(c).mid(serial.size());
             EXPECT_GE(flood.size(), 256);
             EXPECT_LE(flood.size(), 4096);
             noise(flood);
             for (size_t i = 1; i < c.size(); ++i)
                 EXPECT_GT(c[i].delayMs, c[i - 1].delayMs) << "at line speed, in order";
         }},
        {Fault::Delay, "53",
         [&](const std::vector<Chunk>& c, int latency) {
             ASSERT_EQ(c.size(), 1u);
             EXPECT_EQ(c[0].delayMs, latency + 600);
             EXPECT_EQ(Spaced(c[0].bytes), Spaced(serial));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::FaultName(c.fault).toStdString() + " on " + c.request);
        Rig r;
        r.setUp();
        r.d.latencyMs = 5;
        r.d.next(c.fault);
        if (c.passedOver) {
            const QByteArray untouched = r.d.receive(H(c.passedOver), Parity::Mark, r.now += 1000).at(0).bytes;
            const bool restart = QByteArray(c.passedOver) == "52";
            EXPECT_EQ(untouched.size(), restart ? 1 : 12);
            EXPECT_EQ(quint8(untouched.back()), restart ? 0x52 : sim::checksum(untouched.chopped(1)));
        }
        r.now += 1000;
        c.check(r.send(H(c.request)), 5);
        r.now += 1000;
        const QByteArray clean = c.request == QByteArray("53") ? serial : H("59");
        EXPECT_EQ(Spaced(r.ask(c.request)), Spaced(clean)) << "only the next answer";
    }
}

TEST(SimDevice, AnswersComeStrictlyInOrder)
{
    // Request times and the faults each answer gets; when each answer's
    // first byte goes out. An answer owed while the next request arrives is
    // sent first, and the next one takes its own processing time after it.
    const struct {
        const char* name;
        std::vector<qint64> sentAt;
        std::vector<std::vector<Fault>> faults;
        std::vector<qint64> firstByteAt;
    } cases[] = {
        {"a calm line", {0, 100, 200}, {{}, {}, {}}, {2, 102, 202}},
        {"one late answer: the next waits for it", {0, 100}, {{Fault::Delay}, {}}, {602, 604}},
        {"three late answers queue: the last comes 1.3 s after the last send",
         {0, 80, 500},
         {{Fault::Delay}, {Fault::Delay}, {Fault::Delay}},
         {602, 1204, 1806}},
        {"requests sent faster than answered pile up", {0, 1, 2, 3}, {{}, {}, {}, {}}, {2, 4, 6, 8}},
        {"a late stray byte comes before the next answer", {0, 5}, {{Fault::LateStrayByte}, {}}, {2, 22}},
        {"a dropped answer holds nothing up", {0, 100}, {{Fault::DropAnswer}, {}}, {-1, 102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.setUp();
        r.now = 10000;
        std::vector<qint64> lineTimes; // every chunk, in the order returned
        for (size_t i = 0; i < c.sentAt.size(); ++i) {
            for (Fault f : c.faults[i])
                r.d.next(f);
            const qint64 t = r.now + c.sentAt[i];
            const auto chunks = r.d.receive("S", Parity::Mark, t);
            if (c.firstByteAt[i] < 0) {
                EXPECT_TRUE(chunks.empty());
                continue;
            }
            ASSERT_FALSE(chunks.empty()) << i;
            EXPECT_EQ(t + chunks.front().delayMs - r.now, c.firstByteAt[i]) << i;
            for (const Chunk& ch : chunks)
                lineTimes.push_back(t + ch.delayMs);
        }
        EXPECT_TRUE(std::is_sorted(lineTimes.begin(), lineTimes.end())) << "no byte overtakes another";
    }
}

TEST(SimDevice, FaultsAtAChosenRequest)
{
    // Requests count from 1 over both sides, as qtx-sim's log lists them:
    // the three set-up frames are 1 to 3.
    {
        Rig r;
        int vanished = 0;
        r.d.onVanish = [&] { ++vanished; };
        r.d.at(6, Fault::Vanish);
        r.setUp();
        EXPECT_EQ(Spaced(r.ask("53")).substr(0, 2), "53");
        EXPECT_EQ(Spaced(r.ask("52")), "52");
        EXPECT_EQ(vanished, 0);
        EXPECT_TRUE(r.send(H("44")).empty()) << "request 6 is taken, not answered";
        EXPECT_EQ(vanished, 1);
        EXPECT_EQ(r.d.requests(), 6);
        EXPECT_EQ(r.d.log().size(), 6u);
        EXPECT_TRUE(r.send(H("53")).empty());
    }
    {
        Rig r;
        r.d.latencyMs = 5;
        r.d.at(5, Fault::Delay, 2);
        r.setUp();
        EXPECT_EQ(r.send(H("53")).at(0).delayMs, 5);
        EXPECT_EQ(r.send(H("53")).at(0).delayMs, 605);
        // Sent at 60, taken up when the one before is out at 655.
        EXPECT_EQ(r.send(H("53")).at(0).delayMs, 655 + 605 - 60);
        r.now += 2000;
        EXPECT_EQ(r.send(H("53")).at(0).delayMs, 5);
    }
    {
        // Cleared before it was due: nothing happens.
        Rig r;
        r.d.at(4, Fault::Silent);
        r.d.clearFaults();
        r.setUp();
        EXPECT_FALSE(r.send(H("53")).empty());
    }
    for (const QString& name : sim::FaultNames())
        EXPECT_EQ(sim::FaultName(*sim::FaultByName(name)), name);
    EXPECT_FALSE(sim::FaultByName("late").has_value());
}

TEST(SimDevice, SilentAfterTheRestart)
{
    Rig r;
    r.setUp();
    r.d.next(Fault::SilentAfterRestart);
    EXPECT_EQ(Spaced(r.ask("53")).substr(0, 2), "53") << "waits for the restart";
    EXPECT_EQ(Spaced(r.ask("52")), "52") << "the restart is answered";
    EXPECT_TRUE(r.send(H("44")).empty());
    EXPECT_TRUE(r.send(H("52")).empty());
    EXPECT_EQ(Spaced(r.ask("56", Parity::Space)).substr(0, 8), "56 51 30") << "the dongle still answers";
    r.d.clearFaults();
    EXPECT_EQ(r.ask("44").size(), 30);
}

TEST(SimDevice, FaultCountsAndCombinations)
{
    Rig r;
    r.setUp();
    r.d.next(Fault::DropAnswer, 2);
    EXPECT_TRUE(r.send(H("53")).empty());
    EXPECT_TRUE(r.send(H("53")).empty());
    EXPECT_FALSE(r.send(H("53")).empty());

    // Faults combine on one answer: bad checksum, then a stray byte after it.
    r.d.next(Fault::BadChecksum);
    r.d.next(Fault::StrayByte);
    EXPECT_EQ(Spaced(r.ask("53").left(10)), Spaced(H("53 51 54 32 34 30 31 31 37 28")));

    r.d.next(Fault::DropAnswer, 5);
    r.d.clearFaults();
    EXPECT_FALSE(r.send(H("53")).empty());
}

TEST(SimDevice, SilentUntilCleared)
{
    Rig r;
    r.setUp();
    r.d.next(Fault::Silent);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(r.send(H("43 00 02 0A 5A A9")).empty());
    EXPECT_EQ(r.d.words[2], Device::initialWords()[2]) << "a silent controller takes nothing in";
    EXPECT_EQ(r.d.log().size(), 3u + 5u) << "the requests are still seen on the line";
    r.d.clearFaults();
    EXPECT_EQ(Spaced(r.ask("43 00 02 0A 5A A9")), "59");
}

TEST(SimDevice, IdentityFaults)
{
    const struct {
        Fault fault;
        Parity parity;
        QByteArray id;
    } cases[] = {
        {Fault::ForeignDongle, Parity::Space, "Q03CAN105"},
        {Fault::NewerController, Parity::Mark, "QTXABA001"},
        {Fault::ForeignController, Parity::Mark, "XYZAAC001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        Rig r;
        r.d.next(c.fault);
        r.setUp();
        EXPECT_EQ(r.ask("53").size(), 10) << "other answers are not touched";
        const QByteArray a = r.ask("56", c.parity);
        EXPECT_EQ(a.mid(1, 9), c.id);
        EXPECT_EQ(quint8(a.back()), sim::checksum(a.left(10)));
        EXPECT_NE(r.ask("56", c.parity).mid(1, 9), c.id) << "only once";
    }
}

TEST(SimDevice, VanishAndReappear)
{
    Rig r;
    int calls = 0;
    r.d.onVanish = [&] { ++calls; };
    r.setUp();
    r.d.next(Fault::Vanish);
    r.d.next(Fault::Vanish);
    EXPECT_TRUE(r.d.vanished());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.send(H("53")).empty());
    EXPECT_TRUE(r.d.log().size() == 3u) << "nothing reaches a vanished device";
    r.d.reappear();
    EXPECT_FALSE(r.d.vanished());
    EXPECT_TRUE(r.send(H("53")).empty()) << "the re-plugged dongle needs its set-up again";
    r.setUp();
    EXPECT_FALSE(r.send(H("53")).empty());
}

TEST(SimDevice, SlowLine)
{
    Rig r;
    r.setUp();
    r.d.setSlowLine(true, true, 20);
    const QByteArray serial = H("53 51 54 32 34 30 31 31 37 27");
    for (int i = 0; i < 10; ++i) {
        r.now += 100; // each answer out before the next request
        const auto c = r.send(H("53"));
        ASSERT_GE(c.size(), 2u);
        EXPECT_EQ(c.front().delayMs, r.d.latencyMs + 20);
        const QByteArray all = joined(c);
        EXPECT_EQ(Spaced(all.left(serial.size())), Spaced(serial));
        EXPECT_EQ(all.size(), serial.size() + 1);
    }
    // Many answers: a stray byte never happens to be the valid checksum.
    for (int i = 0; i < 2000; ++i) {
        const QByteArray all = joined(r.send(H("53")));
        ASSERT_NE(quint8(all.back()), sim::checksum(all.left(all.size() - 1))) << i;
    }
    r.d.setSlowLine(false, false, 0);
    EXPECT_EQ(Spaced(r.ask("53")), Spaced(serial));
}

TEST(SimDevice, LiveData)
{
    Rig r;
    r.setUp();
    auto at = [&](qint64 t) {
        r.now = t;
        return joined(r.d.receive("D", Parity::Mark, t));
    };
    auto word = [](const QByteArray& b, int i) { return quint8(b[i]) * 256 + quint8(b[i + 1]); };
    QSet<int> voltages, temperatures;
    for (qint64 t = 1000; t < 600000; t += 7000) {
        const QByteArray d = at(t);
        ASSERT_EQ(d.size(), 30);
        EXPECT_EQ(d[0], 'D');
        EXPECT_EQ(quint8(d[29]), sim::checksum(d.left(29)));
        const int volts = word(d, 1);
        EXPECT_GE(volts, 1330);
        EXPECT_LE(volts, 1370);
        EXPECT_EQ(word(d, 3), 0) << "pump at rest without a test output";
        const int temp = qint16(word(d, 5));
        EXPECT_GE(temp, 0);
        EXPECT_LE(temp, 60);
        EXPECT_LE(word(d, 7), 100);
        EXPECT_EQ(word(d, 15), 0x0009) << "enable pin, power was interrupted";
        voltages << volts;
        temperatures << temp;
    }
    EXPECT_GT(voltages.size(), 5) << "the voltage moves";
    EXPECT_GT(temperatures.size(), 5) << "the temperature drifts";

    // A pump test writes the output again and again; the pump runs while it does.
    r.now = 699800;
    ASSERT_EQ(Spaced(r.ask("43 00 FE 00 3C 7D")), "59");
    QByteArray d = at(700000);
    EXPECT_GE(word(d, 3), 60 * 45);
    EXPECT_LT(word(d, 3), 61 * 45);
    EXPECT_EQ(word(d, 9), 60) << "pump output";
    EXPECT_EQ(word(d, 15), 0x000B) << "pump bit with the pump running";
    // The test ended: no more writes, and a second later the pump stops.
    d = at(700800);
    EXPECT_EQ(word(d, 9), 0) << "pump output once the writes stop";
    EXPECT_EQ(word(d, 3), 0);
    EXPECT_EQ(word(d, 15), 0x0009) << "no pump bit";

    EXPECT_EQ(Spaced(r.ask("52")), "52");
    d = at(800000);
    EXPECT_EQ(word(d, 15) & 0x0008, 0) << "the restart clears the power-interrupted bit";
}

TEST(SimDevice, SameSeedSameRun)
{
    auto run = [](quint32 seed) {
        Device d(seed);
        QByteArray all;
        qint64 t = 0;
        auto put = [&](const QByteArray& b, Parity p) {
            t += 37;
            for (const Chunk& c : d.receive(b, p, t))
                all += QByteArray::number(c.delayMs) + ':' + c.bytes.toHex() + ' ';
        };
        put(H(kSetup1), Parity::Space);
        put(H(kSetup2), Parity::Space);
        put(H(kSetup3), Parity::Space);
        d.setSlowLine(true, true, 0);
        for (int i = 0; i < 40; ++i)
            put("D", Parity::Mark);
        return all;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}
