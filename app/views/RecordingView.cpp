// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/RecordingView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

#include "app/PlotLibrary.h"
#include "app/views/ViewKit.h"
#include "live/LiveLog.h"
#include "platform/Clock.h"
#include "session/Session.h"

namespace {
// The dot's colours: red while the file grows, amber while it waits for data.
constexpr auto kRecordingRed = "#ff2a2a";
constexpr auto kPausedAmber = "#ffb020";

QString ElapsedText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

void RecordingControls::setupControls(QWidget* form)
{
    // Above the dashboard (at 536), left of the comm errors.
    label(NAMED(Label_recording), form, QString(), 9, 510, 670, 24);
    Label_recording->setTextFormat(Qt::RichText);
    // Larger and bolder than the window's 12 px: seen at a glance.
    QFont font = Label_recording->font();
    font.setPixelSize(14);
    font.setBold(true);
    Label_recording->setFont(font);
    Label_recording->setVisible(false);
}

RecordingView::RecordingView(Session& session, RecordingSurroundings surroundings, QWidget* form)
    : QObject(form),
      session_(session),
      surroundings_(std::move(surroundings)),
      recorder_(*surroundings_.clock),
      indicatorTimer_(*surroundings_.clock, QStringLiteral("recording indicator"), 1000,
                      [this] { ShowRecordingState(); }),
      quietTimer_(*surroundings_.clock, QStringLiteral("recording quiet"), kQuietMs,
                  [this] {
                      quietTimer_.setEnabled(false);
                      ShowRecordingState();
                  }),
      savedTimer_(*surroundings_.clock, QStringLiteral("recording saved"), kSavedShownMs,
                  [this] {
                      savedTimer_.setEnabled(false);
                      saved_ = false;
                      ShowRecordingState();
                  })
{
    setupControls(form);
    Label_recording->installEventFilter(this);
    connect(&session_, &Session::liveData, this, &RecordingView::RecordLiveData);
    // On- or offline, what comes next is new: back online, the link may wait
    // for an upload or a download before it polls again.
    connect(&session_, &Session::onlineChanged, this, [this] {
        lastLiveMs_ = -1;
        ShowRecordingState();
    });
    connect(&recorder_, &Recorder::failed, this, [this](const QString& message) {
        saved_ = false; // the message names the file and what went wrong
        ShowRecordingState();
        surroundings_.box(MsgIcon::Error, message);
    });
    plotStartTime_ = QDateTime::currentDateTime();
    plotStartMs_ = surroundings_.clock->nowMs();
}

RecordingView::~RecordingView() { delete plotWidget_; }

void RecordingView::RecordLiveData(const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput)
{
    lastLiveMs_ = surroundings_.clock->nowMs();
    if (!recorder_.recording() && !plotWidget_)
        return;
    const LiveValues values = LiveValuesFromAnswer(answer, testOutput, commErrorsBefore);
    recorder_.append(values);
    if (recorder_.recording()) {
        quietTimer_.restart();
        if (!shownLive_)
            ShowRecordingState(); // paused no longer
    }
    if (plotWidget_)
        plot_->append(plotStartTime_.addMSecs(surroundings_.clock->nowMs() - plotStartMs_), values);
}

void RecordingView::sBitBtn_record_F8Click()
{
    if (recorder_.recording()) {
        StopRecording();
        return;
    }
    // The folder may not exist yet on a fresh account; a failure to make it
    // is the recorder's to report.
    const QString folder = surroundings_.folder();
    QDir().mkpath(folder);
    saved_ = false;
    savedTimer_.setEnabled(false);
    if (recorder_.start(folder, session_.serialNumber(), QDateTime::currentDateTime()) && Live())
        quietTimer_.restart();
    ShowRecordingState();
}

void RecordingView::StopRecording()
{
    if (!recorder_.recording())
        return;
    quietTimer_.setEnabled(false);
    // A last write that fails clears it again, through failed().
    saved_ = true;
    recorder_.stop();
    if (saved_)
        savedTimer_.restart();
    ShowRecordingState();
}

bool RecordingView::Live() const
{
    return session_.online() && lastLiveMs_ >= 0 && surroundings_.clock->nowMs() - lastLiveMs_ < kQuietMs;
}

void RecordingView::ShowRecordingState()
{
    const bool on = recorder_.recording();
    indicatorTimer_.setEnabled(on);
    emit recordingChanged(on);
    shownLive_ = on && Live();
    Label_recording->setVisible(on || saved_);
    const QString path = QDir::toNativeSeparators(recorder_.filePath());
    const QString name = recorder_.fileName().toHtmlEscaped();
    if (on) {
        // While nothing is written the time stands at what the file holds;
        // it runs on with the first line after.
        const QString state = shownLive_ ? QStringLiteral("REC")
                              : session_.online() ? QStringLiteral("REC paused (no live data)")
                                                  : QStringLiteral("REC paused (offline)");
        Label_recording->setText(QStringLiteral("<span style=\"color:%1; font-size:large\">\u25CF</span>&nbsp;"
                                                "<span style=\"color:%2\">%3&nbsp;&nbsp;%4&nbsp;&nbsp;%5</span>")
                                     .arg(QLatin1String(shownLive_ ? kRecordingRed : kPausedAmber),
                                          QLatin1String(shownLive_ ? "#ffffff" : "#c8c8c8"), state,
                                          ElapsedText(shownLive_ ? recorder_.elapsedMs() : recorder_.recordedMs()),
                                          name));
        Label_recording->setToolTip(path);
        Label_recording->unsetCursor();
    } else if (saved_) {
        Label_recording->setText(QStringLiteral("Saved: <span style=\"color:#ffa040; text-decoration:underline\">"
                                                "%1</span>")
                                     .arg(name));
        Label_recording->setToolTip(path + QStringLiteral("\nClick to open its folder."));
        Label_recording->setCursor(Qt::PointingHandCursor);
    }
}

bool RecordingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label_recording && event->type() == QEvent::MouseButtonRelease && saved_) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && Label_recording->rect().contains(me->position().toPoint()))
            surroundings_.openDocument(QFileInfo(recorder_.filePath()).absolutePath());
    }
    return QObject::eventFilter(watched, event);
}

void RecordingView::sBitBtn_plot_F9Click()
{
    if (!plotWidget_) {
        PlotPlatform p;
        p.clock = surroundings_.clock;
        p.boxes = surroundings_.boxes;
        p.chooseRecording = surroundings_.chooseRecording;
        p.recordingsFolder = surroundings_.folder();
        QString error;
        plot_ = NewPlotWindow(PlotLibraryFolders(QCoreApplication::applicationDirPath()), p, nullptr, &error);
        if (!plot_) {
            surroundings_.box(MsgIcon::Error, QStringLiteral("The plot window cannot be opened:\r\n%1").arg(error));
            return;
        }
        plotWidget_ = plot_->widget();
        // Closing it ends it, and with it the feeding.
        plotWidget_->setAttribute(Qt::WA_DeleteOnClose);
        surroundings_.placeWindow(plotWidget_);
    }
    plotWidget_->show();
    plotWidget_->raise();
    plotWidget_->activateWindow();
}
