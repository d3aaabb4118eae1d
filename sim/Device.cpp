// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Device.h"

#include <algorithm>

namespace sim {

namespace {

// The three dongle set-up frames, checksum included; anything else starting
// with 0x82..0x84 is ignored by the dongle.
const QByteArray kSetup1 = QByteArray::fromHex("82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE");
const QByteArray kSetup2 = QByteArray::fromHex("83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6");
const QByteArray kSetup3 = QByteArray::fromHex("84 08 8C");

constexpr int kTestOutputAddress = 254;
// How long the pump keeps a test output after the last test write (a test
// writes it about every 200 ms).
constexpr qint64 kTestOutputHoldMs = 600;
// The longest block a page read may ask for: the whole image.
constexpr int kMaxBlock = 32;
// Keeps a long-running simulator from growing its request log forever.
constexpr size_t kLogLimit = 200000;

quint64 splitmix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

quint8 byteAt(const QByteArray& b, int i) { return quint8(b.at(i)); }

// Request parameters are sign and magnitude, high byte first.
int decodeWord(const QByteArray& b, int i)
{
    const int magnitude = (byteAt(b, i) & 0x7F) * 256 + byteAt(b, i + 1);
    return (byteAt(b, i) & 0x80) ? -magnitude : magnitude;
}

void appendWord(QByteArray& b, quint16 w)
{
    b.append(char(w >> 8));
    b.append(char(w & 0xFF));
}

QByteArray withChecksum(QByteArray b)
{
    b.append(char(checksum(b)));
    return b;
}

bool checksumOk(const QByteArray& frame)
{
    return frame.size() >= 2 && checksum(frame.left(frame.size() - 1)) == byteAt(frame, frame.size() - 1);
}

// Bytes an answer on this line may begin with (the PC's first-byte filter).
bool startsAnswer(quint8 b)
{
    static const QByteArray letters("ABCDLPRSVYZafp\x82\x83\x84");
    return letters.contains(char(b));
}

const std::pair<Fault, const char*> kFaultNames[] = {
    {Fault::DropAnswer, "drop"},
    {Fault::BadChecksum, "bad-checksum"},
    {Fault::Split, "split"},
    {Fault::StrayByte, "stray"},
    {Fault::WrongLetter, "wrong-letter"},
    {Fault::Delay, "delay"},
    {Fault::Silent, "silent"},
    {Fault::Vanish, "vanish"},
    {Fault::ForeignDongle, "foreign-dongle"},
    {Fault::NewerController, "newer-controller"},
    {Fault::ForeignController, "foreign-controller"},
    {Fault::LateStrayByte, "late-stray"},
    {Fault::PassingLetter, "passing-letter"},
    {Fault::ShortAnswer, "short"},
    {Fault::LongAnswer, "long"},
    {Fault::LongValidAnswer, "long-valid"},
    {Fault::GarbagePrefix, "garbage"},
    {Fault::ByteByByte, "byte-by-byte"},
    {Fault::Flood, "flood"},
    {Fault::SilentAfterRestart, "silent-after-restart"},
};

// 'D', the eight words, the 12 bytes the PC does not read, the checksum.
QByteArray LiveAnswer(const LiveWords& words, const QByteArray& spare)
{
    QByteArray d(1, 'D');
    for (quint16 w : words)
        appendWord(d, w);
    return withChecksum(d + spare);
}

// A value that rises from 0 to `amplitude` and falls back over `periodMs`.
int triangle(qint64 t, qint64 periodMs, int amplitude)
{
    const qint64 p = ((t % periodMs) + periodMs) % periodMs;
    const qint64 half = periodMs / 2;
    const qint64 rising = p < half ? p : periodMs - p;
    return int(rising * amplitude / half);
}

} // namespace

QString FaultName(Fault f)
{
    for (const auto& [fault, name] : kFaultNames) {
        if (fault == f)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<Fault> FaultByName(const QString& name)
{
    for (const auto& [fault, n] : kFaultNames) {
        if (name == QLatin1String(n))
            return fault;
    }
    return std::nullopt;
}

QStringList FaultNames()
{
    QStringList out;
    for (const auto& entry : kFaultNames)
        out << QString::fromLatin1(entry.second);
    return out;
}

quint8 checksum(const QByteArray& bytes)
{
    quint32 sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum & 0xFF);
}

std::array<quint16, 32> Device::initialWords()
{
    std::array<quint16, 32> w{};
    w[0] = 0x010A;  // load input "Injector", min pump current at 10 %
    w[1] = 0x5F05;  // max pump current at 95 %, decrease 5 %
    w[2] = 0x145A;  // pump min 20 %, pump max 90 %
    w[3] = 0x0201;  // activate "Enable pin high (open)", prime puls "CAN pump relay"
    w[4] = 0x033C;  // prime puls 3 s at 60 %
    w[5] = 0x2800;  // 40 % when the load input is lost
    w[16] = 0x0000; // preset 0
    w[17] = 0x0280; // RPM: id 0x280
    w[18] = 0x0110; //   Intel, start bit 16
    w[19] = 0x1004; //   16 bits, factor 4
    w[20] = 0x0804; //   mode start bit 8, mode length 4
    w[21] = 0x0000;
    w[22] = 0x0380; // injection time: id 0x380
    w[23] = 0x0218; //   signed, start bit 24
    w[24] = 0x1001; //   16 bits, factor 1
    w[25] = 0x0001; //   mode length 1
    w[26] = 0x0000;
    w[27] = 0x07F0; // pump relay: id 0x7F0
    w[28] = 0x0407; //   mode "M=", start bit 7
    w[29] = 0x0101; //   1 bit, factor 1
    w[30] = 0x0008; //   mode start bit 0, mode length 8
    w[31] = 0x0300; //   mode number 3
    return w;
}

Device::Device(quint32 seed) : words(initialWords()), seed_(seed), rngState_(splitmix(seed)) {}

int Device::frameLength(quint8 first)
{
    switch (first) {
    case 'V':
    case 'S':
    case 'D':
    case 'R':
    case 'L':
        return 1;
    case 0x82:
    case 0x83:
        return 16;
    case 0x84:
        return 3;
    case 'a':
    case 'Z':
    case 'C':
        return 6;
    case 'A':
        return 4;
    case 'p':
    case 'P':
        return 12;
    default:
        return 0;
    }
}

quint32 Device::random()
{
    rngState_ = splitmix(rngState_);
    return quint32(rngState_ >> 32);
}

char Device::noise()
{
    for (;;) {
        const quint8 b = quint8(random());
        if (!startsAnswer(b))
            return char(b);
    }
}

void Device::next(Fault f, int count)
{
    if (f == Fault::Vanish) {
        if (vanished_)
            return;
        vanished_ = true;
        partial_.clear();
        if (onVanish)
            onVanish();
        return;
    }
    if (f == Fault::Silent) {
        silent_ = true;
        return;
    }
    if (count > 0)
        pending_[f] += count;
}

void Device::at(int request, Fault f, int count)
{
    if (request <= requests_)
        next(f, count);
    else
        armed_.insert({request, {f, count}});
}

void Device::clearFaults()
{
    pending_.clear();
    armed_.clear();
    silent_ = false;
    mutedAfterRestart_ = false;
}

void Device::setSlowLine(bool split, bool stray, int extraDelayMs)
{
    slowSplit_ = split;
    slowStray_ = stray;
    slowExtraMs_ = qMax(0, extraDelayMs);
}

void Device::reappear()
{
    vanished_ = false;
    dongleConfigured = false;
    partial_.clear();
    // A re-plugged dongle owes nothing.
    answeredAtMs_ = lineFreeAtMs_ = 0;
}

bool Device::take(Fault f)
{
    auto it = pending_.find(f);
    if (it == pending_.end())
        return false;
    if (--it->second <= 0)
        pending_.erase(it);
    return true;
}

std::vector<Chunk> Device::receive(const QByteArray& bytes, Parity parity, qint64 nowMs)
{
    std::vector<Chunk> out;
    if (vanished_)
        return out;
    // A frame left unfinished for too long, or continued in the other parity,
    // is line noise: start over.
    if (!partial_.isEmpty() && (nowMs - partialSince_ > kFrameTimeoutMs || parity != partialParity_))
        partial_.clear();
    for (char c : bytes) {
        if (partial_.isEmpty()) {
            if (frameLength(quint8(c)) == 0)
                continue; // not the start of a request: resynchronise
            partialSince_ = nowMs;
            partialParity_ = parity;
        }
        partial_.append(c);
        if (partial_.size() < frameLength(byteAt(partial_, 0)))
            continue;
        const QByteArray frame = partial_;
        partial_.clear();
        if (log_.size() >= kLogLimit)
            log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
        log_.push_back({nowMs, parity, frame});
        ++requests_;
        for (auto [it, end] = armed_.equal_range(requests_); it != end; it = armed_.erase(it))
            next(it->second.first, it->second.second);
        if (vanished_)
            return out;
        for (Chunk& ch : deliver(answerFor(frame, parity, nowMs), nowMs))
            out.push_back(std::move(ch));
    }
    return out;
}

QByteArray Device::answerFor(const QByteArray& frame, Parity parity, qint64 nowMs)
{
    // A silent device takes nothing in (as if switched off).
    if (silent_)
        return QByteArray();
    // The dongle talks in Space parity, the controller behind it in Mark.
    if (parity == Parity::Space)
        return dongleAnswer(frame);
    if (!dongleConfigured || controllerSilent || mutedAfterRestart_)
        return QByteArray();
    return controllerAnswer(frame, nowMs);
}

QByteArray Device::dongleAnswer(const QByteArray& frame)
{
    const quint8 first = byteAt(frame, 0);
    if (first == 'V') {
        QByteArray id = dongleId;
        if (take(Fault::ForeignDongle))
            id = "Q03" + dongleId.mid(3);
        return withChecksum('V' + id);
    }
    if (frame == kSetup1 || frame == kSetup2 || frame == kSetup3) {
        if (first == 0x84)
            dongleConfigured = true;
        return QByteArray(1, char(first));
    }
    return QByteArray();
}

QByteArray Device::controllerAnswer(const QByteArray& frame, qint64 nowMs)
{
    const quint8 first = byteAt(frame, 0);
    switch (first) {
    case 'V': {
        QByteArray id = controllerId;
        if (take(Fault::NewerController))
            id = "QTXABA001";
        if (take(Fault::ForeignController))
            id = "XYZAAC001";
        return withChecksum('V' + id);
    }
    case 'S':
        return withChecksum('S' + serialNumber);
    case 'D':
        return replay ? replayedLiveData(nowMs) : liveData(nowMs);
    case 'R':
        powerInterrupted = false;
        if (take(Fault::SilentAfterRestart))
            mutedAfterRestart_ = true;
        return "R";
    case 'L':
        locked = true;
        return "L";
    case 'a': {
        if (!checksumOk(frame) || frame.mid(1, 4) != "ABCD")
            return QByteArray();
        QByteArray a(1, 'a');
        appendWord(a, accessWord);
        return withChecksum(a);
    }
    case 'Z': {
        if (!checksumOk(frame))
            return QByteArray();
        const int start = decodeWord(frame, 1);
        const int count = decodeWord(frame, 3);
        if (start < 0 || count < 1 || count > kMaxBlock)
            return QByteArray();
        QByteArray z(1, 'Z');
        for (int a = start; a < start + count; ++a) {
            quint16 w = 0;
            if (a < int(words.size()))
                w = words[a];
            else if (a == kTestOutputAddress)
                w = testOutput;
            appendWord(z, w);
        }
        return withChecksum(z);
    }
    case 'C': {
        if (!checksumOk(frame))
            return "N";
        const int address = decodeWord(frame, 1);
        // A settings word is two byte-sized settings: the controller keeps the
        // 16 bits as they come (a high byte of 128 or more is a setting, not a sign).
        const quint16 value = quint16(byteAt(frame, 3) * 256 + byteAt(frame, 4));
        if (address >= 0 && address < int(words.size()))
            words[address] = address == misstoredWord ? quint16(value ^ 1) : value;
        else if (address == kTestOutputAddress) {
            testOutput = value;
            testOutputWrittenMs_ = nowMs;
        }
        else
            return "N";
        return "Y";
    }
    case 'A': {
        if (!checksumOk(frame))
            return QByteArray();
        if (refuseAccessWrite)
            return withChecksum("ANO");
        accessWord = quint16(decodeWord(frame, 1));
        return withChecksum("AOK");
    }
    case 'p':
        if (!checksumOk(frame))
            return QByteArray();
        return withChecksum(frame.mid(1, 10) == password ? "pOK" : "pNO");
    case 'P':
        if (!checksumOk(frame))
            return QByteArray();
        if (refusePasswordChange)
            return withChecksum("PNO");
        password = frame.mid(1, 10);
        return withChecksum("POK");
    default:
        return QByteArray();
    }
}

QByteArray Device::liveData(qint64 nowMs) const
{
    // Values move with time only (100 ms steps), so a run is the same for a
    // given seed whatever the order of the requests.
    const qint64 step = nowMs / 100;
    const qint64 phase = qint64(seed_ % 1000) * 97;
    auto noise = [&](int k, int range) {
        return int(splitmix((quint64(seed_) << 32) ^ (quint64(step) << 4) ^ quint64(k)) % quint64(range));
    };
    // The PC never ends a test by a write: the pump runs only while test
    // writes keep coming, as the controller's own watch on them stops it.
    const bool testRunning = nowMs - testOutputWrittenMs_ <= kTestOutputHoldMs;
    const int pumpOutput = testRunning ? qMin<int>(testOutput, 100) : 0;
    const int voltage = 1330 + noise(1, 41);                                    // 13.30 .. 13.70 V
    const int rpm = pumpOutput > 0 ? pumpOutput * 45 + noise(2, 30) : 0;       // follows the test output
    const int temperature = 22 + triangle(nowMs + phase, 240000, 18) + noise(3, 2); // slow drift
    const int load = triangle(nowMs + phase, 20000, 100);
    const int canRpm = 800 + triangle(nowMs + phase, 30000, 2200);
    const int canInj = 1500 + triangle(nowMs + phase, 30000, 3000);  // 0.001 ms units
    quint16 status = 0x0001;                                         // enable pin active
    if (rpm > 0)
        status |= 0x0002;
    if (powerInterrupted)
        status |= 0x0008;

    const LiveWords words{quint16(voltage),    quint16(rpm),    quint16(qint16(temperature)), quint16(load),
                          quint16(pumpOutput), quint16(canRpm), quint16(canInj),              status};
    QByteArray spare;
    for (int i = 0; i < 12; ++i) // bytes the PC does not read
        spare.append(char(noise(10 + i, 256)));
    return LiveAnswer(words, spare);
}

QByteArray Device::replayedLiveData(qint64 nowMs)
{
    if (!replayStartMs_)
        replayStartMs_ = nowMs;
    const LiveWords* words = replay->at(nowMs - *replayStartMs_);
    return words ? LiveAnswer(*words, QByteArray(12, '\0')) : QByteArray();
}

std::vector<Chunk> Device::deliver(QByteArray answer, qint64 nowMs)
{
    std::vector<Chunk> out;
    if (answer.isEmpty())
        return out;
    if (take(Fault::DropAnswer))
        return out;
    auto fixChecksum = [&answer] { answer[answer.size() - 1] = char(checksum(answer.left(answer.size() - 1))); };
    // Single-byte acknowledgements carry no checksum; a page is exactly as
    // long as asked, every other answer with content "N bytes or more".
    const bool hasChecksum = answer.size() > 1;
    const bool openLength = hasChecksum && answer[0] != 'Z';
    if (take(Fault::WrongLetter)) {
        answer[0] = 'N';
        if (hasChecksum)
            fixChecksum();
    }
    if (take(Fault::PassingLetter)) {
        answer[0] = answer[0] == 'Y' ? 'D' : 'Y';
        if (hasChecksum)
            fixChecksum();
    }
    if (openLength && take(Fault::LongValidAnswer)) {
        QByteArray more;
        for (int n = 1 + int(random() % 6); n > 0; --n)
            more.append(char(' ' + random() % 95)); // printable: texts stay texts
        answer.insert(answer.size() - 1, more);
        fixChecksum();
    }
    if (hasChecksum && take(Fault::BadChecksum))
        answer[answer.size() - 1] = char(byteAt(answer, answer.size() - 1) + 1);
    if (hasChecksum && take(Fault::ShortAnswer))
        answer.truncate(1 + int(random() % quint32(answer.size() - 1)));
    if (take(Fault::LongAnswer)) {
        for (int n = 2 + int(random() % 7); n > 0; --n)
            answer.append(noise());
        while (byteAt(answer, answer.size() - 1) == checksum(answer.left(answer.size() - 1)))
            answer[answer.size() - 1] = noise();
    }
    if (take(Fault::StrayByte) || slowStray_) {
        // Never the byte that would make the longer answer look valid.
        quint8 extra = quint8(random());
        if (extra == checksum(answer))
            ++extra;
        answer.append(char(extra));
    }
    if (take(Fault::GarbagePrefix)) {
        QByteArray garbage;
        for (int n = 1 + int(random() % 8); n > 0; --n)
            garbage.append(noise());
        answer.prepend(garbage);
    }

    int processing = latencyMs + slowExtraMs_;
    if (take(Fault::Delay))
        processing += kDelayFaultMs;
    // Taken up once the answer before is out, and never before bytes already
    // on the wire.
    qint64 at = qMax(qMax(nowMs, answeredAtMs_) + processing, lineFreeAtMs_);
    auto put = [&](const QByteArray& bytes) { out.push_back({int(at - nowMs), bytes}); };

    if (answer.size() >= 2 && take(Fault::ByteByByte)) {
        for (qsizetype i = 0; i < answer.size(); ++i) {
            if (i > 0)
                at += 1 + int(random() % 2);
            put(answer.mid(i, 1));
        }
    } else if (answer.size() >= 2 && (take(Fault::Split) || slowSplit_)) {
        // A single byte cannot be split: the fault waits for a longer answer.
        const int pieces = qMin<int>(2 + int(random() % 3), int(answer.size()));
        std::vector<int> cuts;
        while (int(cuts.size()) < pieces - 1) {
            const int cut = 1 + int(random() % quint32(answer.size() - 1));
            if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end())
                cuts.push_back(cut);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(int(answer.size()));
        int from = 0;
        for (int cut : cuts) {
            if (from > 0)
                at += 1 + int(random() % 3);
            put(answer.mid(from, cut - from));
            from = cut;
        }
    } else {
        put(answer);
    }
    answeredAtMs_ = at;

    if (take(Fault::LateStrayByte)) {
        at += kLateStrayMs;
        put(QByteArray(1, noise()));
    }
    if (take(Fault::Flood)) {
        // About 92 bytes a millisecond at 921600 baud.
        for (int left = 256 + int(random() % 3841); left > 0;) {
            const int n = qMin(left, 64 + int(random() % 449));
            QByteArray chunk(n, Qt::Uninitialized);
            for (char& c : chunk)
                c = noise();
            at += 1 + n / 92;
            put(chunk);
            left -= n;
        }
    }
    lineFreeAtMs_ = at;
    return out;
}

} // namespace sim
