// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording (what the window's F8 and qtx-cli watch --csv write) as the
// simulated controller replays it: each row's values as the words of a
// live-data answer, at the time the row was recorded. Reading refuses a file
// at its first line that is not a recording's, or that an answer cannot
// carry, so a replay never shows something other than what was recorded.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

class QIODevice;

namespace sim {

// The eight words of a live-data answer after its letter: input voltage,
// pump RPM, driver temperature, input load, pump output, CAN RPM, CAN
// injection time, status word.
using LiveWords = std::array<quint16, 8>;

class Replay {
public:
    // The recording in `file`, or nothing with *error saying why: "line N:
    // ..." for a line that is not a recording's (the earliest one), or that
    // the file holds no rows.
    static std::optional<Replay> read(QIODevice& file, QString* error);
    // The same from a regular file (nothing else is opened).
    static std::optional<Replay> load(const QString& path, QString* error);

    // The words of the row current `elapsedMs` after the replay started: the
    // last one recorded at most that long after the first row. One pass
    // lasts lengthMs(); then it starts over, or with `once` there is none.
    const LiveWords* at(qint64 elapsedMs) const;
    bool once = false;

    // From the first row to the last, and the last held for the mean time
    // between rows (one poll cycle where there is no such time).
    qint64 lengthMs() const { return lengthMs_; }
    int rows() const { return int(words_.size()); }

    // What a row holds for when no time between rows says it.
    static constexpr qint64 kPollMs = 100;

private:
    Replay() = default;

    std::vector<qint64> offsetsMs_; // since the first row, never decreasing
    std::vector<LiveWords> words_;
    qint64 lengthMs_ = 0;
};

} // namespace sim
