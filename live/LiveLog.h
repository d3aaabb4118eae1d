// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording format: a header naming every column with its unit, then one
// CSV line per accepted live-data answer with the values as the dashboard
// shows them. A dot is the decimal separator and a comma separates fields,
// whatever the user's locale. Pure functions.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The values of one answer, in column order after the two time columns.
enum class LiveChannel {
    InputVoltage,
    PumpRpm,
    DriverTemp,
    InputLoad,
    PumpOutput,
    CanRpm,
    CanInjTime,
    EnablePin,
    PumpOn,
    Error,
    PowerInterrupted,
    TestOutput,
    CommErrors,
};
constexpr int kLiveChannelCount = 13;

struct LiveChannelInfo {
    QString name;
    QString unit;     // the dashboard's unit; "0/1" for lamps and flags; empty for a count
    int decimals = 0; // as the dashboard writes the value
    bool onOff = false;
};
const LiveChannelInfo& ChannelInfo(LiveChannel channel);
inline const LiveChannelInfo& ChannelInfo(int channel) { return ChannelInfo(LiveChannel(channel)); }

// Indexed by LiveChannel; NaN where there is no value (the test output while
// no pump test runs).
using LiveValues = std::array<double, kLiveChannelCount>;
inline double& At(LiveValues& v, LiveChannel c) { return v[size_t(c)]; }
inline double At(const LiveValues& v, LiveChannel c) { return v[size_t(c)]; }

// `answer` is the accepted 'D' answer. `testOutput` is the output the pump
// test writes while one runs. `commErrors` is the count of errors in a row
// that preceded this answer (what "Comm errors: " showed), since accepting
// the answer sets the link's own count back to 0.
LiveValues LiveValuesFromAnswer(const QByteArray& answer, std::optional<int> testOutput, int commErrors);

struct LiveLogRow {
    QDateTime time;       // wall clock
    qint64 elapsedMs = 0; // since the start of the recording
    LiveValues values{};
};

// Both end in "\n"; the text is UTF-8 (the unit "°C").
QString LiveLogHeader();
QString LiveLogLine(const LiveLogRow& row);

// "<serial>_<yyyy-MM-dd_HH-mm-ss>.csv" in the start's own time. The serial
// number comes from the controller: everything but letters, digits, '-' and
// '_' becomes '_', so it can never name another folder.
QString LiveLogFileName(const QString& serialNumber, const QDateTime& start);

struct LiveLogReadResult {
    bool isLog = false;   // the first line is our header
    int rows = 0;         // lines handed to the caller
    QList<int> badLines;  // 1-based numbers of lines skipped (cut short by a crash, or not ours)
    QString firstBadReason; // why the first of them was skipped
};

// The largest value a recording may hold, either sign: far beyond any value
// the controller sends, well inside what the plot's scales can draw. A line
// with a value beyond it (or inf, nan) is not a line of ours.
constexpr double kLiveLogMaxValue = 1e9;

// Reads a recording as it comes, in pieces of any size, handing every good
// line to `onRow`: the program reads a long one a slice at a time.
class LiveLogReader {
public:
    explicit LiveLogReader(std::function<void(const LiveLogRow&)> onRow);

    // The next bytes of the file.
    void feed(const char* data, qsizetype size);
    // The end of the file: a last line without its line end counts as well.
    void finish();
    // The first line has been seen, so result().isLog tells whether this is a recording.
    bool headerSeen() const { return lineNumber_ > 0; }
    // The 1-based number of the line read last (the one just handed to onRow).
    int lineNumber() const { return lineNumber_; }
    const LiveLogReadResult& result() const { return result_; }

private:
    void line(const char* begin, const char* end);
    void overlong(); // a line far too long to be ours
    void bad(const QString& reason);

    std::function<void(const LiveLogRow&)> onRow_;
    LiveLogReadResult result_;
    QByteArray partial_;  // a line whose end has not come yet
    bool tooLong_ = false; // the rest of a line that is far too long is skipped
    int lineNumber_ = 0;
    LiveLogRow row_;
};
