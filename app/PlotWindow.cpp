// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlotWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"

namespace {
// Object-name stems of the series check boxes, after the dashboard's labels.
const std::array<const char*, kLiveChannelCount> kChannelKeys = {
    "InputVoltage", "PumpRPM", "DriverTemp", "InputPin_load", "InputPin_Freq", "RpmCan",  "InjCan",
    "EnablePin",    "PumpOn",  "Error",      "PowerInterrupted", "TestOutput", "CommErrors",
};
const std::array<QRgb, kLiveChannelCount> kColours = {
    0x1f77b4, 0xff7f0e, 0x8c564b, 0x2ca02c, 0x9467bd, 0xbcbd22, 0xe377c2,
    0x006400, 0x17becf, 0xd62728, 0x7f7f7f, 0x000080, 0x000000,
};
constexpr std::array<qint64, 3> kSpanMs = {60'000, 5 * 60'000, 15 * 60'000};
// Every value scale has this many round steps over its values, so the grid
// lines of all scales meet; with lamps shown, kLampSteps more below the
// values leave the bottom of the plot to the lamps, one band each.
constexpr int kValueSteps = 4;
constexpr int kLampSteps = 2;

// The round step (1, 2, 2.5 or 5 times a power of ten) at or above `rough`.
double RoundStep(double rough)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
        if (m * magnitude >= rough * (1 - 1e-9))
            return m * magnitude;
    }
    return 10 * magnitude;
}

bool IsLamp(int channel) { return ChannelInfo(channel).onOff; }

QString Title(int channel)
{
    const LiveChannelInfo& c = ChannelInfo(channel);
    return c.unit.isEmpty() || c.onOff ? c.name : c.name + QStringLiteral(" [") + c.unit + QLatin1Char(']');
}

QString Duration(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

// A recording on its way in: the file, what is read of it so far, and the
// history it makes, which replaces the window's once all is in.
struct PlotWindow::RecordingRead {
    static constexpr qint64 kChunk = 64 * 1024;

    QString path;
    QFile file;
    qint64 size = 0;
    qint64 done = 0;
    QByteArray buffer{kChunk, Qt::Uninitialized};
    PlotHistory loaded;
    LiveLogReader reader{[this](const LiveLogRow& row) { loaded.append(row.time.toMSecsSinceEpoch(), row.values); }};
};

PlotWindow::PlotWindow(PlotPlatform platform, QWidget* parent)
    : QWidget(parent),
      platform_(std::move(platform)),
      refreshTimer_(*platform_.clock, QStringLiteral("plot refresh"), kRefreshMs, [this] { onRefreshTick(); }),
      // Each slice is due at once: the clock lets the loop go round in between.
      readTimer_(*platform_.clock, QStringLiteral("recording read"), 0,
                 [this] {
                     if (!readSlice())
                         close();
                 })
{
    setObjectName(QStringLiteral("PlotWindow"));
    setWindowTitle(QStringLiteral("Live plot"));
    resize(1000, 640);

    ComboBox_time_window = new QComboBox(this);
    ComboBox_time_window->setObjectName(QStringLiteral("ComboBox_time_window"));
    ComboBox_time_window->addItems({QStringLiteral("1 min"), QStringLiteral("5 min"), QStringLiteral("15 min"),
                                    QStringLiteral("All")});
    ComboBox_time_window->setCurrentIndex(span_);
    connect(ComboBox_time_window, &QComboBox::activated, this, [this](int i) { setSpan(Span(i)); });

    Button_pause = new QPushButton(QStringLiteral("Pause"), this);
    Button_pause->setObjectName(QStringLiteral("Button_pause"));
    Button_pause->setCheckable(true);
    connect(Button_pause, &QPushButton::clicked, this, [this](bool on) { setPaused(on); });

    Button_reset_zoom = new QPushButton(QStringLiteral("Reset zoom"), this);
    Button_reset_zoom->setObjectName(QStringLiteral("Button_reset_zoom"));
    Button_reset_zoom->setEnabled(false);
    connect(Button_reset_zoom, &QPushButton::clicked, this, &PlotWindow::resetZoom);

    Button_open_recording = new QPushButton(QStringLiteral("Open recording..."), this);
    Button_open_recording->setObjectName(QStringLiteral("Button_open_recording"));
    connect(Button_open_recording, &QPushButton::clicked, this, [this] {
        if (PlotWindow* w = openRecordingWindow())
            w->show();
    });

    Label_status = new QLabel(this);
    Label_status->setObjectName(QStringLiteral("Label_status"));

    ProgressBar_reading = new QProgressBar(this);
    ProgressBar_reading->setObjectName(QStringLiteral("ProgressBar_reading"));
    ProgressBar_reading->setRange(0, 100);
    ProgressBar_reading->hide();
    Button_cancel_reading = new QPushButton(QStringLiteral("Cancel"), this);
    Button_cancel_reading->setObjectName(QStringLiteral("Button_cancel_reading"));
    Button_cancel_reading->hide();
    connect(Button_cancel_reading, &QPushButton::clicked, this, &PlotWindow::cancelReading);

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    auto* valuesLayout = new QVBoxLayout(values);
    for (int c = 0; c < kLiveChannelCount; ++c) {
        auto* box = new QCheckBox(ChannelInfo(c).name, values);
        box->setObjectName(QStringLiteral("CheckBox_%1").arg(QLatin1String(kChannelKeys[size_t(c)])));
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, QColor(kColours[size_t(c)]));
        box->setPalette(p);
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) { setChannelShown(LiveChannel(c), on); });
        valuesLayout->addWidget(box);
        CheckBox_channel[size_t(c)] = box;
    }
    valuesLayout->addStretch();

    buildChart();

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Time window"), this));
    bar->addWidget(ComboBox_time_window);
    bar->addWidget(Button_pause);
    bar->addWidget(Button_reset_zoom);
    bar->addWidget(Button_open_recording);
    bar->addStretch();
    bar->addWidget(Label_status);
    bar->addWidget(ProgressBar_reading);
    bar->addWidget(Button_cancel_reading);
    auto* body = new QHBoxLayout;
    body->addWidget(values);
    body->addWidget(ChartView_plot, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    for (LiveChannel c : {LiveChannel::InputVoltage, LiveChannel::PumpRpm, LiveChannel::InputLoad,
                          LiveChannel::PumpOutput, LiveChannel::EnablePin, LiveChannel::PumpOn, LiveChannel::Error})
        CheckBox_channel[size_t(c)]->setChecked(true);
    updateStatus();
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::buildChart()
{
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis(chart_);
    timeAxis_->setTickCount(7);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, [this](const QDateTime& min, const QDateTime& max) {
        if (!settingAxes_)
            onUserRangeChange(min.toMSecsSinceEpoch(), max.toMSecsSinceEpoch());
    });
    for (int c = 0; c < kLiveChannelCount; ++c) {
        // Value scales label their own steps only, none in the lamps' band.
        QValueAxis* axis = IsLamp(c) ? new QValueAxis(chart_) : new QCategoryAxis(chart_);
        if (auto* steps = qobject_cast<QCategoryAxis*>(axis))
            steps->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setTitleText(Title(c));
        const QColor colour(kColours[size_t(c)]);
        axis->setLinePenColor(colour);
        axis->setLabelsColor(colour);
        axis->setTitleBrush(colour);
        axis->setGridLineVisible(false);
        axis->setVisible(false); // a lamp's band needs no scale; the others come with values
        valueAxes_[size_t(c)] = axis;
    }
    ChartView_plot = new QChartView(chart_, this);
    ChartView_plot->setObjectName(QStringLiteral("ChartView_plot"));
    ChartView_plot->setRubberBand(QChartView::HorizontalRubberBand);
    ChartView_plot->setMinimumSize(400, 300);
}

QList<QLineSeries*> PlotWindow::channelSeries(LiveChannel channel) const
{
    QList<QLineSeries*> list;
    for (QLineSeries* s : lines_[size_t(channel)])
        if (s->count() > 0)
            list << s;
    return list;
}

int PlotWindow::plotWidth() const
{
    const int width = int(chart_->plotArea().width());
    return width > 0 ? width : 800; // not laid out yet
}

int PlotWindow::columns() const { return std::max(1, plotWidth() / kPixelsPerColumn); }

qint64 PlotWindow::redrawIntervalMs() const
{
    // Redrawn when the newest values would have moved the plot by two pixels:
    // a long view over hours changes seldom and costs little.
    return std::max<qint64>(kRefreshMs, 2 * (viewToMs_ - viewFromMs_) / plotWidth());
}

void PlotWindow::onRefreshTick()
{
    if (!dirty_)
        return;
    if (paused_ || zoomed_) {
        dirty_ = false; // the view stays: only the count of samples moves on
        updateStatus();
        return;
    }
    if (platform_.clock->nowMs() - lastRedrawMs_ >= redrawIntervalMs())
        refresh();
}

void PlotWindow::append(const QDateTime& time, const LiveValues& values)
{
    if (showsFile_)
        return;
    history_.append(time.toMSecsSinceEpoch(), values);
    dirty_ = true;
}

bool PlotWindow::openRecording(const QString& path)
{
    stopReading();
    auto read = std::make_unique<RecordingRead>();
    QString reason;
    // Never a blocking open: a FIFO would hold the window until a writer came.
    if (!OpenRegularFile(path, QIODevice::ReadOnly, read->file, &reason)) {
        showReadError(path, reason);
        return false;
    }
    read->path = path;
    read->size = read->file.size();
    read_ = std::move(read);
    // The first slice holds the first line, which tells whether this is a
    // recording at all; a short one is read whole.
    if (!readSlice())
        return false;
    showsFile_ = true; // live values are no longer this window's
    const QString name = QFileInfo(path).fileName();
    setWindowTitle(QStringLiteral("Recording %1").arg(name));
    Button_pause->setEnabled(false);
    if (reading()) {
        fileSummary_ = QStringLiteral("Reading %1").arg(name);
        ProgressBar_reading->show();
        Button_cancel_reading->show();
        readTimer_.setEnabled(true);
    }
    updateStatus();
    return true;
}

bool PlotWindow::readSlice()
{
    RecordingRead& r = *read_;
    QElapsedTimer spent;
    spent.start();
    bool atEnd = false;
    for (qint64 bytes = 0; !atEnd && bytes < kReadSliceBytes && spent.nsecsElapsed() < kReadSliceMs * 1'000'000;) {
        const qint64 n = r.file.read(r.buffer.data(), r.buffer.size());
        if (n < 0) {
            const QString path = r.path, reason = r.file.errorString();
            stopReading();
            showReadError(path, reason);
            return false;
        }
        if (n > 0) {
            r.reader.feed(r.buffer.constData(), n);
            bytes += n;
            r.done += n;
        } else {
            r.reader.finish();
            atEnd = true;
        }
        if ((r.reader.headerSeen() || atEnd) && !r.reader.result().isLog) {
            const QString path = r.path;
            stopReading();
            showReadError(path, QStringLiteral("This is not a recording."));
            return false;
        }
    }
    if (atEnd)
        endReading();
    else // a file that grows meanwhile (a recording under way) is read to its end
        ProgressBar_reading->setValue(int(std::min<qint64>(100, r.done * 100 / std::max<qint64>(r.size, 1))));
    return true;
}

void PlotWindow::endReading()
{
    const LiveLogReadResult read = read_->reader.result();
    history_ = std::move(read_->loaded);
    fileSummary_ = QStringLiteral("%1: %2 lines").arg(QFileInfo(read_->path).fileName()).arg(read.rows);
    if (!read.badLines.isEmpty())
        fileSummary_ += QStringLiteral(", %1 skipped (line %2)").arg(read.badLines.size()).arg(read.badLines.first());
    stopReading();
    zoomed_ = paused_ = pausedByZoom_ = false;
    setSpan(All);
}

void PlotWindow::stopReading()
{
    read_.reset();
    readTimer_.setEnabled(false);
    ProgressBar_reading->hide();
    ProgressBar_reading->setValue(0);
    Button_cancel_reading->hide();
}

void PlotWindow::cancelReading()
{
    stopReading();
    close();
}

void PlotWindow::showReadError(const QString& path, const QString& reason)
{
    const QPoint boxAt = pos() + QPoint(200, 200); // as every box of the program
    platform_.boxes->show(MsgIcon::Error,
                          QStringLiteral("Error on reading file\r\r\n%1\r\r\n%2").arg(QDir::toNativeSeparators(path), reason),
                          MsgOk, boxAt);
}

PlotWindow* PlotWindow::openRecordingWindow()
{
    const QString path = platform_.chooseRecording ? platform_.chooseRecording(platform_.recordingsFolder) : QString();
    if (path.isEmpty())
        return nullptr;
    auto* w = new PlotWindow(platform_, this);
    w->setWindowFlag(Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->openRecording(path)) {
        delete w;
        return nullptr;
    }
    return w;
}

void PlotWindow::setSpan(Span span)
{
    span_ = span;
    ComboBox_time_window->setCurrentIndex(span);
    zoomed_ = false;
    Button_reset_zoom->setEnabled(false);
    refresh();
}

void PlotWindow::setPaused(bool paused)
{
    paused_ = paused;
    pausedByZoom_ = false;
    pausedAtMs_ = history_.lastMs();
    Button_pause->setChecked(paused);
    if (!paused && zoomed_) {
        zoomed_ = false;
        Button_reset_zoom->setEnabled(false);
    }
    refresh();
}

void PlotWindow::setChannelShown(LiveChannel channel, bool shown)
{
    QCheckBox* box = CheckBox_channel[size_t(channel)];
    if (box->isChecked() != shown) {
        box->setChecked(shown); // toggled() comes back here
        return;
    }
    shown_[size_t(channel)] = shown;
    arrangeAxes();
    refresh();
}

void PlotWindow::zoomTo(qint64 fromMs, qint64 toMs)
{
    if (toMs <= fromMs)
        return;
    if (!paused_ && !showsFile_) {
        paused_ = pausedByZoom_ = true;
        pausedAtMs_ = history_.lastMs();
        Button_pause->setChecked(true);
    }
    zoomed_ = true;
    zoomFromMs_ = fromMs;
    zoomToMs_ = toMs;
    rescale_.fill(true); // Qt's zoom has moved the value scales too
    Button_reset_zoom->setEnabled(true);
    refresh();
}

void PlotWindow::resetZoom()
{
    zoomed_ = false;
    Button_reset_zoom->setEnabled(false);
    if (pausedByZoom_)
        setPaused(false);
    else
        refresh();
}

void PlotWindow::onUserRangeChange(qint64 fromMs, qint64 toMs)
{
    // Qt's own zoom (a drag, a right click) moved the axis; draw that range
    // in its own detail once Qt is done with it.
    QMetaObject::invokeMethod(this, [this, fromMs, toMs] { zoomTo(fromMs, toMs); }, Qt::QueuedConnection);
}

void PlotWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshTimer_.setEnabled(true);
    refresh();
}

void PlotWindow::hideEvent(QHideEvent* event)
{
    refreshTimer_.setEnabled(false);
    QWidget::hideEvent(event);
}

void PlotWindow::arrangeAxes()
{
    // An axis keeps the side it was added on, so all are taken off and the
    // shown ones added again, alternating left and right.
    const bool wasSetting = std::exchange(settingAxes_, true);
    for (int c = 0; c < kLiveChannelCount; ++c) {
        for (QLineSeries* s : lines_[size_t(c)])
            if (chart_->series().contains(s))
                chart_->removeSeries(s);
        if (chart_->axes().contains(valueAxes_[size_t(c)]))
            chart_->removeAxis(valueAxes_[size_t(c)]);
        valueAxes_[size_t(c)]->setParent(this);
        for (QLineSeries* s : lines_[size_t(c)])
            s->setParent(this);
    }
    if (const int lampSteps = shownLamps() > 0 ? kLampSteps : 0; lampSteps != lampSteps_) {
        lampSteps_ = lampSteps;
        rescale_.fill(true);
    }
    int valueAxes = 0;
    for (int c = 0; c < kLiveChannelCount; ++c) {
        if (!shown_[size_t(c)])
            continue;
        QValueAxis* axis = valueAxes_[size_t(c)];
        if (IsLamp(c)) {
            chart_->addAxis(axis, Qt::AlignLeft);
        } else {
            axis->setGridLineVisible(valueAxes == 0); // the scales' steps meet: one grid will do
            chart_->addAxis(axis, valueAxes++ % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        }
        for (QLineSeries* s : lines_[size_t(c)]) {
            chart_->addSeries(s);
            s->attachAxis(timeAxis_);
            s->attachAxis(axis);
        }
        // Only the first stretch of each channel is named in the legend.
        for (size_t i = 0; i < lines_[size_t(c)].size(); ++i)
            for (QLegendMarker* m : chart_->legend()->markers(lines_[size_t(c)][i]))
                m->setVisible(i == 0);
    }
    settingAxes_ = wasSetting;
}

int PlotWindow::shownLamps() const
{
    int lamps = 0;
    for (int c = 0; c < kLiveChannelCount; ++c)
        lamps += shown_[size_t(c)] && IsLamp(c);
    return lamps;
}

void PlotWindow::placeLamps()
{
    // A band of the bottom part each, the first lamp on top; 0 and 1 fill the
    // middle 70 % of the band. Set at every redraw: Qt's zoom moves them too.
    const int lamps = shownLamps();
    int lamp = 0;
    for (int c = 0; c < kLiveChannelCount; ++c) {
        if (!shown_[size_t(c)] || !IsLamp(c))
            continue;
        const double band = double(kLampSteps) / (kLampSteps + kValueSteps) / lamps;
        const double y0 = band * (lamps - 1 - lamp++) + 0.15 * band, y1 = y0 + 0.7 * band;
        valueAxes_[size_t(c)]->setRange(-y0 / (y1 - y0), (1 - y0) / (y1 - y0));
    }
}

void PlotWindow::updateView()
{
    if (zoomed_) {
        viewFromMs_ = zoomFromMs_;
        viewToMs_ = zoomToMs_;
        return;
    }
    viewToMs_ = paused_ ? pausedAtMs_ : history_.lastMs();
    viewFromMs_ = span_ == All ? history_.firstMs() : viewToMs_ - kSpanMs[size_t(span_)];
    if (viewToMs_ - viewFromMs_ < 1000)
        viewToMs_ = viewFromMs_ + 1000;
}

void PlotWindow::refresh()
{
    dirty_ = false;
    ++redraws_;
    lastRedrawMs_ = platform_.clock->nowMs();
    updateView();
    std::array<QList<PlotHistory::Line>, kLiveChannelCount> traces;
    for (int c = 0; c < kLiveChannelCount; ++c) {
        if (!shown_[size_t(c)])
            continue;
        QList<PlotHistory::Line>& lines = traces[size_t(c)];
        lines = history_.trace(c, viewFromMs_, viewToMs_, columns(), IsLamp(c));
        // Too many breaks to draw each: the oldest stretches are joined.
        while (lines.size() > kMaxLinesPerChannel) {
            lines[1] = lines[0] + lines[1];
            lines.removeFirst();
        }
        provideLines(c, int(lines.size()));
    }
    // Qt Charts works out a line's whole outline again whenever an axis
    // moves. Emptied first, each line is worked out once, with its new points.
    const bool wasSetting = std::exchange(settingAxes_, true);
    for (int c = 0; c < kLiveChannelCount; ++c)
        for (QLineSeries* s : lines_[size_t(c)])
            if (s->count() > 0)
                s->clear();
    QString format = viewToMs_ - viewFromMs_ < 20'000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    if (history_.lastMs() - history_.firstMs() > kDayMs)
        format = QStringLiteral("yyyy-MM-dd'<br>'") + format; // the same times come again each day
    timeAxis_->setFormat(format);
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(viewFromMs_), QDateTime::fromMSecsSinceEpoch(viewToMs_));
    timeAxis_->setLabelsVisible(!history_.isEmpty()); // no times before there are any
    for (int c = 0; c < kLiveChannelCount; ++c) // nor scales, which have nothing to lay them out by
        valueAxes_[size_t(c)]->setVisible(!IsLamp(c) && !history_.isEmpty());
    placeLamps();
    for (int c = 0; c < kLiveChannelCount; ++c)
        if (shown_[size_t(c)] && !IsLamp(c))
            scaleValueAxis(c, traces[size_t(c)]);
    for (int c = 0; c < kLiveChannelCount; ++c)
        for (qsizetype i = 0; i < traces[size_t(c)].size(); ++i)
            lines_[size_t(c)][size_t(i)]->replace(traces[size_t(c)][i]);
    settingAxes_ = wasSetting;
    updateStatus();
}

void PlotWindow::provideLines(int channel, int count)
{
    auto& pool = lines_[size_t(channel)];
    if (pool.size() >= size_t(std::max(count, 1)))
        return;
    while (pool.size() < size_t(std::max(count, 1))) {
        auto* s = new QLineSeries(this);
        s->setName(ChannelInfo(channel).name);
        // A one-pixel cosmetic pen takes the painter's fast line drawing.
        QPen pen(QColor(kColours[size_t(channel)]), 0);
        pen.setCosmetic(true);
        s->setPen(pen);
        pool.push_back(s);
    }
    arrangeAxes();
}

void PlotWindow::scaleValueAxis(int channel, const QList<PlotHistory::Line>& lines)
{
    // The range of what is in view; the neighbours beyond the edges do not count.
    double lo = INFINITY, hi = -INFINITY;
    for (const PlotHistory::Line& line : lines) {
        for (const QPointF& p : line) {
            if (p.x() < double(viewFromMs_) || p.x() > double(viewToMs_))
                continue;
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    if (lo > hi)
        return;
    // The scale stays while the values fit it and fill a fair part of it:
    // no jumping labels, and no new layout of the whole chart.
    QValueAxis* axis = valueAxes_[size_t(channel)];
    const double oldStep = (axis->max() - axis->min()) / (kValueSteps + lampSteps_);
    const double valuesFrom = axis->min() + lampSteps_ * oldStep;
    if (!rescale_[size_t(channel)] && lo >= valuesFrom && hi <= axis->max()
        && hi - lo >= 0.4 * (axis->max() - valuesFrom))
        return;
    rescale_[size_t(channel)] = false;
    if (hi - lo < 1e-9)
        lo -= 1, hi += 1;
    double step = RoundStep((hi - lo) / kValueSteps);
    double from = std::floor(lo / step + 1e-9) * step;
    while (from + kValueSteps * step < hi - 1e-9 * step) {
        step = RoundStep(step * 1.01);
        from = std::floor(lo / step + 1e-9) * step;
    }
    auto* steps = static_cast<QCategoryAxis*>(axis);
    for (const QString& label : steps->categoriesLabels())
        steps->remove(label);
    steps->setRange(from - lampSteps_ * step, from + kValueSteps * step);
    steps->setStartValue(steps->min());
    for (int i = 0; i <= kValueSteps; ++i) {
        const double v = from + i * step;
        steps->append(QString::number(std::abs(v) < 1e-9 * step ? 0.0 : v, 'g', 6), v);
    }
}

void PlotWindow::updateStatus()
{
    if (showsFile_) {
        Label_status->setText(fileSummary_);
        return;
    }
    if (history_.isEmpty()) {
        Label_status->setText(QStringLiteral("Waiting for live data"));
        return;
    }
    Label_status->setText(QStringLiteral("%1 samples over %2%3")
                              .arg(history_.sampleCount())
                              .arg(Duration(history_.lastMs() - history_.firstMs()))
                              .arg(paused_ ? QStringLiteral(" (paused)") : QString()));
}

// The library's one way in, found by NewPlotWindow (app/PlotLibrary.h).
extern "C" Q_DECL_EXPORT LivePlotWindow* qtxNewPlotWindow(const PlotPlatform* platform, QWidget* parent)
{
    return new PlotWindow(*platform, parent);
}
