// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The far side of the serial line: the USB CAN dongle and the fuel pump
// controller behind it. A pure model: bytes in (with the parity they were
// sent in and the time), answer chunks out (with their delay). No clock, no
// I/O, so the same model serves the tests, the in-process simulator and the
// pseudo-terminal tool.
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <limits>
#include <vector>

#include "platform/ComPort.h"
#include "sim/Replay.h"

namespace sim {

// Noise (garbage, long tails, late strays, floods) never contains a byte
// an answer may begin with where it could be taken for one: the line has no
// framing, so noise that happens to form a valid answer cannot be told from
// one by any program.
enum class Fault {
    DropAnswer,         // no answer
    BadChecksum,        // last byte of an answer with content is wrong
    Split,              // answer delivered in 2-4 chunks a few ms apart
    StrayByte,          // one extra byte after the answer, same chunk
    WrongLetter,        // first byte replaced by 'N'
    Delay,              // answer 600 ms late; later answers queue behind it
    Silent,             // no answers at all until clearFaults()
    Vanish,             // the port is gone
    ForeignDongle,      // dongle identifies as model Q03
    NewerController,    // controller identifies as "QTXABA001"
    ForeignController,  // controller identifies as "XYZAAC001"
    LateStrayByte,      // one noise byte, its own chunk, 20 ms after the answer
    PassingLetter,      // first byte another answer letter: 'Y', or 'D' where a 'Y' was due
    ShortAnswer,        // an answer with content cut short
    LongAnswer,         // 2-8 noise bytes after the answer, same chunk, the last no checksum
    LongValidAnswer,    // an answer of "N bytes or more" with 1-6 more bytes, checksum right
    GarbagePrefix,      // 1-8 noise bytes before the answer, same chunk
    ByteByByte,         // each byte its own chunk, 1-2 ms apart
    Flood,              // 256-4096 noise bytes after the answer, at line speed
    SilentAfterRestart, // the controller answers the next restart, then nothing until clearFaults()
};

// Names as qtx-sim's --fault and the soak's log give them ("late-stray").
QString FaultName(Fault f);
// The fault of that name, if any.
std::optional<Fault> FaultByName(const QString& name);
// Every name, for help texts.
QStringList FaultNames();

struct Chunk {
    int delayMs; // counted from the request's arrival
    QByteArray bytes;
};

struct LogEntry {
    qint64 timeMs;
    Parity parity;
    QByteArray request;
};

class Device {
public:
    explicit Device(quint32 seed = 1);

    // Bytes the PC wrote, with the parity in force on the line; returns the
    // answer chunks to deliver. Like a real dongle the device answers
    // strictly in order: a request that arrives while an answer is still
    // owed is taken up once that answer is out, so no chunk is ever due
    // before one returned earlier.
    std::vector<Chunk> receive(const QByteArray& bytes, Parity parity, qint64 nowMs);

    // Fault applied to the next `count` answers not yet produced. Identity
    // faults wait for the matching identification answer; BadChecksum,
    // ShortAnswer and Split for an answer of two bytes or more;
    // LongValidAnswer for one of "N bytes or more" (not a page);
    // SilentAfterRestart for the restart's answer. Silent stands until
    // clearFaults(); Vanish takes effect at once.
    void next(Fault f, int count = 1);
    // The same, armed when request number `request` arrives (counting every
    // complete request from 1, as qtx-sim's log lists them), before it is
    // answered: Vanish there takes that request and answers nothing more.
    void at(int request, Fault f, int count = 1);
    // Complete requests received so far.
    int requests() const { return requests_; }
    // Ends every fault, armed ones included; the controller listens again.
    void clearFaults();
    // Standing behaviour for "slow line" runs: every answer split into
    // chunks and/or a stray byte added, and delayed by extraDelayMs more.
    void setSlowLine(bool split, bool stray, int extraDelayMs);
    bool vanished() const { return vanished_; }
    // When the last byte owed so far goes out.
    qint64 busyUntilMs() const { return lineFreeAtMs_; }
    // The port is back; the dongle has lost its set-up (it was unplugged).
    void reappear();
    // Called once when the device vanishes (the port backend reports a line
    // error from it).
    std::function<void()> onVanish;

    // State, public so tests can set and read it.
    QByteArray dongleId = "Q02CAN105";
    QByteArray controllerId = "QTXAAC001";
    QByteArray serialNumber = "QT240117";
    std::array<quint16, 32> words;
    quint16 testOutput = 0;  // word 254
    quint16 accessWord = 1;
    QByteArray password = "QTX0000000";
    bool refuseAccessWrite = false, refusePasswordChange = false, locked = false;
    // The dongle answers, the controller behind it never does (unplugged
    // from the CAN bus, or without power).
    bool controllerSilent = false;
    // A write to this settings word is acknowledged but stored with its
    // lowest bit flipped, as a faulty controller would; -1 for none.
    int misstoredWord = -1;
    int latencyMs = 2;
    bool dongleConfigured = false; // the dongle has echoed the 0x84 set-up frame
    bool powerInterrupted = true;  // status bit 3, cleared by the first restart 'R'
    // Live data from a recording in place of the simulated values; its time
    // starts with the first live-data request. Once a replay with `once` is
    // over, live-data requests go unanswered (everything else is answered).
    std::optional<Replay> replay;

    // Bytes of a request still waiting for the rest of it.
    int partialSize() const { return int(partial_.size()); }
    const std::vector<LogEntry>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // The settings image the device starts with.
    static std::array<quint16, 32> initialWords();
    // Longest request frame; no buffer of the device holds more.
    static constexpr int kMaxFrame = 16;
    // A partial frame older than this is dropped.
    static constexpr int kFrameTimeoutMs = 50;
    static constexpr int kDelayFaultMs = 600;
    static constexpr int kLateStrayMs = 20;
    // Request length from its first byte; 0 for a byte that starts no request.
    static int frameLength(quint8 first);

private:
    QByteArray answerFor(const QByteArray& frame, Parity parity, qint64 nowMs);
    QByteArray dongleAnswer(const QByteArray& frame);
    QByteArray controllerAnswer(const QByteArray& frame, qint64 nowMs);
    QByteArray liveData(qint64 nowMs) const;
    // When the pump test last wrote the test output.
    qint64 testOutputWrittenMs_ = std::numeric_limits<qint64>::min() / 2;
    QByteArray replayedLiveData(qint64 nowMs);
    std::vector<Chunk> deliver(QByteArray answer, qint64 nowMs);
    bool take(Fault f);
    quint32 random();
    char noise();

    quint32 seed_;
    quint64 rngState_;
    QByteArray partial_;
    qint64 partialSince_ = 0;
    Parity partialParity_ = Parity::Space;
    std::map<Fault, int> pending_;
    std::multimap<int, std::pair<Fault, int>> armed_; // by request number
    int requests_ = 0;
    // One request at a time, one wire: when the last answer's last byte, and
    // the last byte of anything, goes out.
    qint64 answeredAtMs_ = 0;
    qint64 lineFreeAtMs_ = 0;
    bool silent_ = false;
    bool mutedAfterRestart_ = false;
    bool vanished_ = false;
    std::optional<qint64> replayStartMs_;
    bool slowSplit_ = false, slowStray_ = false;
    int slowExtraMs_ = 0;
    std::vector<LogEntry> log_;
};

// Low 8 bits of the sum of all bytes.
quint8 checksum(const QByteArray& bytes);

} // namespace sim
