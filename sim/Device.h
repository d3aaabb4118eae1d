#pragma once
// The far side of the serial line: the USB CAN dongle and the fuel pump
// controller behind it. A pure model: bytes in (with the parity they were
// sent in and the time), answer chunks out (with their delay). No clock, no
// I/O, so the same model serves the tests, the in-process simulator and the
// pseudo-terminal tool.
#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "platform/ComPort.h"

namespace sim {

enum class Fault {
    DropAnswer,        // no answer
    BadChecksum,       // last byte of an answer with content is wrong
    Split,             // answer delivered in 2-4 chunks a few ms apart
    StrayByte,         // one extra byte after the answer, same chunk
    WrongLetter,       // first byte replaced by 'N'
    Delay,             // answer 600 ms late
    Silent,            // no answers at all until clearFaults()
    Vanish,            // the port is gone
    ForeignDongle,     // dongle identifies as model Q03
    NewerController,   // controller identifies as "QTXABA001"
    ForeignController, // controller identifies as "XYZAAC001"
};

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
    // answer chunks to deliver.
    std::vector<Chunk> receive(const QByteArray& bytes, Parity parity, qint64 nowMs);

    // Fault applied to the next `count` answers not yet produced. Identity
    // faults wait for the matching identification answer, BadChecksum for an
    // answer that carries a checksum. Silent stands until clearFaults();
    // Vanish takes effect at once.
    void next(Fault f, int count = 1);
    void clearFaults();
    // Standing behaviour for "slow line" runs: every answer split into
    // chunks and/or a stray byte added, and delayed by extraDelayMs more.
    void setSlowLine(bool split, bool stray, int extraDelayMs);
    bool vanished() const { return vanished_; }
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
    // Request length from its first byte; 0 for a byte that starts no request.
    static int frameLength(quint8 first);

private:
    QByteArray answerFor(const QByteArray& frame, Parity parity, qint64 nowMs);
    QByteArray dongleAnswer(const QByteArray& frame);
    QByteArray controllerAnswer(const QByteArray& frame, qint64 nowMs);
    QByteArray liveData(qint64 nowMs) const;
    std::vector<Chunk> deliver(QByteArray answer);
    bool take(Fault f);
    quint32 random();

    quint32 seed_;
    quint64 rngState_;
    QByteArray partial_;
    qint64 partialSince_ = 0;
    Parity partialParity_ = Parity::Space;
    std::map<Fault, int> pending_;
    bool silent_ = false;
    bool vanished_ = false;
    bool slowSplit_ = false, slowStray_ = false;
    int slowExtraMs_ = 0;
    std::vector<LogEntry> log_;
};

// Low 8 bits of the sum of all bytes.
quint8 checksum(const QByteArray& bytes);

} // namespace sim
