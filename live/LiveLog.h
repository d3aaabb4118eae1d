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

class QIODevice;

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
    QList<int> badLines;  // 1-based numbers of lines skipped (a line cut short by a crash)
};
// Reads a recording line by line, handing every good line to `onRow`.
LiveLogReadResult ReadLiveLog(QIODevice& in, const std::function<void(const LiveLogRow&)>& onRow);
