// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot window: the live values against time, each chosen series on a
// scale of its own in the dashboard's units, the lamps as steps along the
// bottom. A time window of 1, 5 or 15 minutes or everything, pause, and zoom
// (drag across the plot; a right click zooms out). It also opens a recording
// to look at it later, in a window of its own: read a slice at a time from
// the event loop, so the link and a running recording keep their turns.
//
// Appending only stores the sample. The plot is redrawn when the view would
// move by two pixels, at most every kRefreshMs, not at all while paused or
// zoomed. Memory stays bounded however long it runs (see PlotHistory).
//
// Built into the qtx-plot library with Qt Charts; the program opens it
// through NewPlotWindow (app/PlotLibrary.h).
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/PlotLibrary.h"
#include "live/LiveLog.h"
#include "live/PlotHistory.h"
#include "platform/Timer.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QValueAxis;

class PlotWindow : public QWidget, public LivePlotWindow {
    Q_OBJECT

public:
    enum Span { OneMinute, FiveMinutes, FifteenMinutes, All };
    // Redraws are at least this far apart, and further in a long view.
    static constexpr int kRefreshMs = 500;
    // Lines are thinned to a low and a high per column of this many pixels.
    static constexpr int kPixelsPerColumn = 2;
    // Beyond this many breaks in view, the oldest stretches are joined.
    static constexpr int kMaxLinesPerChannel = 32;
    // A recording is read in slices of at most this much, each one turn of
    // the event loop: an answer or a poll due meanwhile waits no longer.
    static constexpr qint64 kReadSliceBytes = 256 * 1024;
    static constexpr int kReadSliceMs = 2;
    // A history longer than this shows the date on the time axis too.
    static constexpr qint64 kDayMs = 24 * 3600 * 1000;

    explicit PlotWindow(PlotPlatform platform, QWidget* parent = nullptr);
    ~PlotWindow() override;

    QWidget* widget() override { return this; }
    // One accepted live-data answer. Ignored by a window that shows a file.
    void append(const QDateTime& time, const LiveValues& values) override;
    // Shows a recording in this window instead of live values. Its first
    // slice is read at once; false after a message when the file cannot be
    // opened (a FIFO, a folder, a device) or is not a recording. The rest is
    // read in slices, with a progress bar and Cancel, and drawn when all is in.
    bool openRecording(const QString& path) override;
    // "Open recording...": asks for a file and opens it in a new window
    // (owned by this one); nullptr when cancelled or refused.
    PlotWindow* openRecordingWindow();
    // A recording is being read.
    bool reading() const { return read_ != nullptr; }
    // Stops reading and closes the window: Cancel.
    void cancelReading();

    // Draws what is in view now.
    void refresh();
    void setSpan(Span span);
    void setPaused(bool paused);
    void setChannelShown(LiveChannel channel, bool shown);
    // Shows [fromMs, toMs] and pauses, as a drag across the plot does.
    void zoomTo(qint64 fromMs, qint64 toMs);
    void resetZoom();

    bool paused() const { return paused_; }
    bool zoomed() const { return zoomed_; }
    bool showsFile() const { return showsFile_; }
    const PlotHistory& history() const { return history_; }
    // The lines drawn now for a channel: one series per unbroken stretch.
    QList<QLineSeries*> channelSeries(LiveChannel channel) const;
    // The time range drawn now, in ms since the epoch.
    qint64 viewFromMs() const { return viewFromMs_; }
    qint64 viewToMs() const { return viewToMs_; }
    // Columns the lines are thinned to.
    int columns() const;
    // Time between redraws while live data comes.
    qint64 redrawIntervalMs() const;
    int redraws() const { return redraws_; }

    QComboBox* ComboBox_time_window;
    QPushButton* Button_pause;
    QPushButton* Button_reset_zoom;
    QPushButton* Button_open_recording;
    QProgressBar* ProgressBar_reading;
    QPushButton* Button_cancel_reading;
    std::array<QCheckBox*, kLiveChannelCount> CheckBox_channel{};
    QChartView* ChartView_plot;
    QLabel* Label_status;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct RecordingRead;

    void buildChart();
    // One slice of the recording; false when it ended in a message.
    bool readSlice();
    void endReading();
    void stopReading();
    void showReadError(const QString& path, const QString& reason);
    void onRefreshTick();
    int plotWidth() const;
    void arrangeAxes();
    int shownLamps() const;
    void placeLamps();
    void updateView();
    // Makes sure a channel has series for `count` lines.
    void provideLines(int channel, int count);
    void scaleValueAxis(int channel, const QList<PlotHistory::Line>& lines);
    void updateStatus();
    void onUserRangeChange(qint64 fromMs, qint64 toMs);

    PlotPlatform platform_;
    PlotHistory history_;
    Timer refreshTimer_;
    Timer readTimer_;
    std::unique_ptr<RecordingRead> read_;
    QChart* chart_;
    QDateTimeAxis* timeAxis_;
    std::array<QValueAxis*, kLiveChannelCount> valueAxes_{};
    std::array<std::vector<QLineSeries*>, kLiveChannelCount> lines_;
    std::array<bool, kLiveChannelCount> shown_{};
    std::array<bool, kLiveChannelCount> rescale_{}; // the scale is made anew at the next redraw
    int lampSteps_ = 0;                             // steps below the values, for the lamps
    Span span_ = FiveMinutes;
    bool paused_ = false;
    bool pausedByZoom_ = false;
    bool zoomed_ = false;
    bool showsFile_ = false;
    bool dirty_ = false;
    bool settingAxes_ = false; // our own range changes are not the user's zoom
    qint64 pausedAtMs_ = 0;
    qint64 zoomFromMs_ = 0, zoomToMs_ = 0;
    qint64 viewFromMs_ = 0, viewToMs_ = 0;
    qint64 lastRedrawMs_ = 0;
    int redraws_ = 0;
    QString fileSummary_;
};
