// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Replay.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "live/LiveLog.h"
#include "platform/Files.h"

namespace sim {

namespace {

// The file is read in 64 KiB pieces (1 << 16 = 65536 bytes), so reading can stop at the first
// refused line without going through the rest of the file.
constexpr qint64 kReadPiece = 1 << 16;

// How each value travels in the answer: its word's unit and range.
struct WordForm {
    LiveChannel channel;
    // For example, an input voltage of 12.34 with perUnit 100 travels as 1234.
    int perUnit; // answer units per value unit
    int min, max;
};
// The order here is the order of the words in LiveWords: WordsOf fills words 0 to 6 from this
// table and puts the status word in word 7.
constexpr WordForm kWordForms[] = {
    {LiveChannel::InputVoltage, 100, 0, 65535},  {LiveChannel::PumpRpm, 1, 0, 65535},
    {LiveChannel::DriverTemp, 1, -32768, 32767}, {LiveChannel::InputLoad, 1, 0, 65535},
    {LiveChannel::PumpOutput, 1, 0, 65535},      {LiveChannel::CanRpm, 1, 0, 65535},
    {LiveChannel::CanInjTime, 1000, 0, 65535},
};
// The status word's bits 0 to 3.
constexpr LiveChannel kStatusBits[] = {LiveChannel::EnablePin, LiveChannel::PumpOn, LiveChannel::Error,
                                       LiveChannel::PowerInterrupted};

// Used in refusal messages, e.g. "name [unit]", or the bare name for a channel without a unit.
QString Title(LiveChannel c)
{
    const LiveChannelInfo& info = ChannelInfo(c);
    return info.unit.isEmpty() ? info.name : QStringLiteral("%1 [%2]").arg(info.name, info.unit);
}

// Twelve significant digits, without trailing zeros.
QString Number(double v) { return QString::number(v, 'g', 12); }

// The row's values as the answer carries them, or why they cannot be. The
// test output and the count of comm errors were the poller's, not the
// controller's: they are not part of it.
std::optional<LiveWords> WordsOf(const LiveValues& values, QString* why)
{
    LiveWords words{};
    size_t i = 0;
    for (const WordForm& f : kWordForms) {
        const double v = At(values, f.channel);
        // The value is rounded to the nearest answer unit before the range check, so a value that
        // rounds into the range is accepted.
        const qint64 w = std::llround(v * f.perUnit);
        if (w < f.min || w > f.max) {
            *why = QStringLiteral("%1 %2 does not fit the live-data answer (%3 to %4)")
                       .arg(Title(f.channel), Number(v), Number(double(f.min) / f.perUnit),
                            Number(double(f.max) / f.perUnit));
            return std::nullopt;
        }
        words[i++] = quint16(w); // a negative temperature as its two's complement
    }
    quint16 status = 0;
    for (int bit = 0; bit < 4; ++bit) {
        const double v = At(values, kStatusBits[bit]);
        // A status channel must be exactly 0 or 1; anything else cannot be carried as a bit.
        if (v != 0 && v != 1) {
            *why = QStringLiteral("%1 is %2, not 0 or 1").arg(Title(kStatusBits[bit]), Number(v));
            return std::nullopt;
        }
        // For example, PumpOn 1 and PowerInterrupted 1, with the other two bits 0, give 0b1010 =
        // 10.
        status |= quint16(v == 1) << bit;
    }
    words[i] = status;
    return words;
}

QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000, 'f', 3); }

} // namespace

std::optional<Replay> Replay::read(QIODevice& file, QString* error)
{
    Replay replay;
    qint64 firstMs = 0, lastMs = 0;
    int refusedLine = 0; // the first line the rows themselves refuse
    QString refusal;
    // Emplaced rather than constructed directly, so the callback can ask the reader that calls it
    // for the current line number.
    std::optional<LiveLogReader> reader;
    reader.emplace([&](const LiveLogRow& row) {
        // Only the first refusal is kept; later rows are skipped.
        if (refusedLine)
            return;
        QString why;
        const std::optional<LiveWords> words = WordsOf(row.values, &why);
        // Equal times pass, so offsetsMs_ never decreases, which at() relies on for its binary
        // search.
        if (!replay.words_.empty() && row.elapsedMs < lastMs)
            why = QStringLiteral("the time goes back, to %1 s after %2 s").arg(Seconds(row.elapsedMs), Seconds(lastMs));
        if (!why.isEmpty()) {
            refusedLine = reader->lineNumber();
            refusal = why;
            return;
        }
        // The first accepted row fixes the zero point, so offsetsMs_ starts at 0.
        if (replay.words_.empty())
            firstMs = row.elapsedMs;
        lastMs = row.elapsedMs;
        replay.offsetsMs_.push_back(row.elapsedMs - firstMs);
        replay.words_.push_back(*words);
    });

    QByteArray piece;
    for (;;) {
        piece.resize(kReadPiece);
        const qint64 n = file.read(piece.data(), kReadPiece);
        if (n < 0) {
            *error = file.errorString();
            return std::nullopt;
        }
        if (n == 0)
            break;
        reader->feed(piece.constData(), n);
        // The first bad line ends the reading: the rest cannot make the file good.
        if (refusedLine || !reader->result().badLines.isEmpty() || (reader->headerSeen() && !reader->result().isLog))
            break;
    }
    reader->finish();

    const LiveLogReadResult& result = reader->result();
    if (!result.isLog) {
        *error = QStringLiteral("line 1: not a recording: its first line is not the header of one");
        return std::nullopt;
    }
    // The reader's own bad line wins only if it comes before the row refusal, so the error names
    // the earliest bad line.
    if (!result.badLines.isEmpty() && (!refusedLine || result.badLines.first() < refusedLine)) {
        refusedLine = result.badLines.first();
        refusal = result.firstBadReason;
    }
    if (refusedLine) {
        *error = QStringLiteral("line %1: %2").arg(refusedLine).arg(refusal);
        return std::nullopt;
    }
    if (replay.words_.empty()) {
        *error = QStringLiteral("no recorded values after the header");
        return std::nullopt;
    }
    const qint64 span = replay.offsetsMs_.back();
    // Rows at 0, 100 and 250 ms give a span of 250 and a hold of 125, so the length is 375. A
    // single row, or rows that all share one time, give a hold of 0, so kPollMs is used and the
    // length is 100.
    const qint64 hold = replay.rows() > 1 ? span / (replay.rows() - 1) : 0;
    replay.lengthMs_ = span + (hold > 0 ? hold : kPollMs);
    return replay;
}

std::optional<Replay> Replay::load(const QString& path, QString* error)
{
    QFile file;
    if (!OpenRegularFile(path, QIODevice::ReadOnly, file, error))
        return std::nullopt;
    return read(file, error);
}

const LiveWords* Replay::at(qint64 elapsedMs) const
{
    // A time before the start counts as the start.
    qint64 t = std::max<qint64>(elapsedMs, 0);
    if (t >= lengthMs_) {
        if (once)
            return nullptr;
        // With a length of 375, t = 400 wraps to 25.
        t %= lengthMs_;
    }
    // offsetsMs_ starts at 0, so some row is current.
    const auto next = std::upper_bound(offsetsMs_.begin(), offsetsMs_.end(), t);
    // With offsets 0, 100 and 250: t = 99 selects row 0, and t = 250 gets end() back from
    // upper_bound and so selects the last row.
    return &words_[size_t(next - offsetsMs_.begin()) - 1];
}

} // namespace sim
