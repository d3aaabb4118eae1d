// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording the live data to a file (F8) and the live plot (F9), both fed by
// every accepted live-data answer of the session. The view is the line that
// shows a running recording, the recorder and the plot window.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "live/Recorder.h"
#include "platform/MessageBoxes.h"
#include "platform/Timer.h"

class Clock;
class LivePlotWindow;
class QEvent;
class QLabel;
class QWidget;
class Session;

struct RecordingControls {
    // What the recording does: running (the time the file reaches and its
    // name), paused while no live data comes, or where the file just went.
    QLabel* Label_recording = nullptr;

    void setupControls(QWidget* form);
};

// What the view needs of the window around it.
struct RecordingSurroundings {
    Clock* clock = nullptr;
    MessageBoxes* boxes = nullptr; // for the plot window's own questions
    // The window's message box.
    std::function<int(MsgIcon, const QString&)> box;
    // Where recordings go.
    std::function<QString()> folder;
    // Asks for a recording to open in the plot, starting in a folder.
    std::function<QString(const QString& folder)> chooseRecording;
    // Sizes and places a window of the program's own over the main window.
    std::function<void(QWidget*)> placeWindow;
    // Opens a file or folder with the desktop, or says why it cannot.
    std::function<void(const QString& path)> openDocument;
};

class RecordingView : public QObject, public RecordingControls {
    Q_OBJECT

public:
    RecordingView(Session& session, RecordingSurroundings surroundings, QWidget* form);
    ~RecordingView() override;

    Recorder& recorder() { return recorder_; }
    // The open plot window, or nullptr.
    QWidget* plotWindow() const { return plotWidget_; }

    // F8: starts a recording, or stops the running one.
    void sBitBtn_record_F8Click();
    // F9: opens the plot window, or brings it to the front.
    void sBitBtn_plot_F9Click();
    // Stops the running recording; the indicator says where it went.
    void StopRecording();

    // No live data for this long (offline, the link retrying, a transfer):
    // the indicator says the recording is paused.
    static constexpr int kQuietMs = 1000;
    // How long a stopped recording's file stays named.
    static constexpr int kSavedShownMs = 60 * 1000;

signals:
    // Recording started or stopped: the F8 key's hint follows.
    void recordingChanged(bool recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RecordLiveData(const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput);
    void ShowRecordingState();
    // Live data has come lately on the link that is online now.
    bool Live() const;

    Session& session_;
    RecordingSurroundings surroundings_;
    Recorder recorder_;
    Timer indicatorTimer_; // ticks the elapsed time shown
    Timer quietTimer_;     // restarted by every answer while recording: runs out when they stop
    Timer savedTimer_;     // clears the name of a stopped recording's file
    qint64 lastLiveMs_ = -1; // the clock at the last live data since going on- or offline
    bool shownLive_ = false; // the indicator shows a running (not paused) recording
    bool saved_ = false;     // the indicator names the file of the recording just stopped
    // The open plot window, from the plot library; it deletes itself when
    // closed, which clears plotWidget_.
    LivePlotWindow* plot_ = nullptr;
    QPointer<QWidget> plotWidget_;
    // The plot's time line: wall-clock time at a clock reading, so that
    // times follow the clock steadily.
    QDateTime plotStartTime_;
    qint64 plotStartMs_ = 0;
};
