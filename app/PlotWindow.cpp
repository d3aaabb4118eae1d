// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlotWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "widgets/SkinScaling.h"

namespace {
// Object-name stems of the series check boxes and lanes, after the dashboard's labels.
const std::array<const char*, kLiveChannelCount> kChannelKeys = {
    "InputVoltage", "PumpRPM", "DriverTemp", "InputPin_load", "InputPin_Freq", "RpmCan",  "InjCan",
    "EnablePin",    "PumpOn",  "Error",      "PowerInterrupted", "TestOutput", "CommErrors",
};
// Bright enough to stand out on the dark lanes, and apart from each other.
const std::array<QRgb, kLiveChannelCount> kColours = {
    0x4fc3f7, 0xffa040, 0xf06292, 0x9ccc65, 0xba68c8, 0xdce775, 0x4db6ac,
    0x66bb6a, 0x29b6f6, 0xef5350, 0xffee58, 0x9575cd, 0xbdbdbd,
};
// The program's dark greys (widgets/Skin.cpp), its orange for what is marked.
constexpr QRgb kLaneBackground = 0x262626;
constexpr QRgb kPlotBackground = 0x1c1c1c;
constexpr QRgb kPlotBorder = 0x5a5a5a;
constexpr QRgb kGrid = 0x363636;
constexpr QRgb kLabelText = 0xc8c8c8;
constexpr QRgb kOrange = 0xff8000;
constexpr std::array<qint64, 3> kSpanMs = {60'000, 5 * 60'000, 15 * 60'000};
// The most round steps a value's scale is divided into; fewer where its
// lane is too low to label them all.
constexpr int kValueSteps = 4;
// A lamp's lane: on fills it, off leaves a strip at the bottom (a lane
// without values stays empty).
constexpr double kLampBottom = -0.12;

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

// Top to bottom: the values, then the lamps together above the time axis.
const std::array<int, kLiveChannelCount>& LaneOrder()
{
    static const std::array<int, kLiveChannelCount> order = [] {
        std::array<int, kLiveChannelCount> o{};
        std::iota(o.begin(), o.end(), 0);
        std::stable_partition(o.begin(), o.end(), [](int c) { return !IsLamp(c); });
        return o;
    }();
    return order;
}

QString Title(int channel)
{
    const LiveChannelInfo& c = ChannelInfo(channel);
    const bool named = c.unit.isEmpty() || c.onOff || c.name.endsWith(c.unit); // "Pump RPM"
    return named ? c.name : c.name + QStringLiteral(" [") + c.unit + QLatin1Char(']');
}

// What a lane says beside it: its name and the value at the cursor.
QString ReadoutText(int channel, const PlotHistory::Reading& r)
{
    const LiveChannelInfo& c = ChannelInfo(channel);
    if (c.onOff) {
        const QString state = !r.present                     ? QStringLiteral("\u2013")
                              : (r.lo >= 0.5f) == (r.hi >= 0.5f) ? (r.hi >= 0.5f ? QStringLiteral("on") : QStringLiteral("off"))
                                                             : QStringLiteral("off/on");
        return c.name + QStringLiteral(": ") + state;
    }
    const auto number = [&](float v) { return QString::number(double(v), 'f', c.decimals); };
    QString value = !r.present       ? QStringLiteral("\u2013")
                    : r.lo == r.hi ? number(r.lo)
                                   : number(r.lo) + QStringLiteral(" \u2026 ") + number(r.hi);
    if (!c.unit.isEmpty())
        value += QLatin1Char(' ') + c.unit;
    return Title(channel) + QLatin1Char('\n') + value;
}

QString Duration(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Where the time axis' step i is: as Qt Charts maps times, from the left
// edge of the plot area to its right edge.
int TimeStepX(const QRectF& area, int i) { return qRound(area.left() + area.width() * i / PlotWindow::kTimeSteps); }

QString TimeText(qint64 ms, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(format);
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

// A lane's chart: it tells the window where the mouse is, and keeps its
// plot area in line with the others when its size changes.
class PlotWindow::LaneView : public QChartView {
public:
    LaneView(QChart* chart, PlotWindow* window, QWidget* parent) : QChartView(chart, parent), window_(window)
    {
        setFrameShape(QFrame::NoFrame);
        setBackgroundBrush(QColor(kLaneBackground));
        setRubberBand(QChartView::HorizontalRubberBand);
        viewport()->setMouseTracking(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QChartView::resizeEvent(event);
        window_->alignPlotAreas();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QChartView::mouseMoveEvent(event);
        window_->onMouseOverLane(qRound(event->position().x()), this);
    }
    void leaveEvent(QEvent* event) override
    {
        QChartView::leaveEvent(event);
        window_->hideCursor();
    }

private:
    PlotWindow* window_;
};

// The time axis under the lanes, lined up with their plot areas, with the
// cursor's time on it.
class PlotWindow::TimeAxis : public QWidget {
public:
    TimeAxis(PlotWindow* window, QWidget* parent) : QWidget(parent), window_(window)
    {
        setObjectName(QStringLiteral("Widget_time_axis"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(kLaneBackground));
        const QList<int> steps = window_->timeAxisSteps();
        const QStringList labels = window_->timeAxisLabels();
        const int tick = fontMetrics().height() / 4;
        // Every step labelled where the labels fit side by side, else every
        // second, third or only the ends (kTimeSteps is 6).
        int widest = 0;
        for (const QString& label : labels)
            widest = std::max(widest, fontMetrics().size(0, label).width());
        int every = 1;
        const int spacing = steps.size() > 1 ? steps[1] - steps[0] : 0;
        while (every < kTimeSteps && every * spacing < widest + fontMetrics().height())
            every = every == 1 ? 2 : every == 2 ? 3 : kTimeSteps;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const int x = mapFrom(window_, QPoint(steps[i], 0)).x();
            p.setPen(QColor(kPlotBorder));
            p.drawLine(x, 0, x, tick);
            if (i < labels.size() && i % every == 0) {
                p.setPen(QColor(kLabelText));
                p.drawText(textBox(x, tick, labels[i]), Qt::AlignCenter, labels[i]);
            }
        }
        if (const std::optional<qint64> at = window_->cursorMs()) {
            const int x = mapFrom(window_, QPoint(window_->cursorX(), 0)).x();
            const QString text = TimeText(*at, window_->cursorFormat());
            const QRect box = textBox(x, tick, text).adjusted(-4, 0, 4, 0);
            p.fillRect(box, QColor(kOrange));
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, text);
        }
    }

private:
    // Centred under x, moved in from the edges.
    QRect textBox(int x, int top, const QString& text) const
    {
        const QSize size = fontMetrics().size(0, text);
        QRect r(x - size.width() / 2, top, size.width(), size.height());
        r.moveLeft(std::clamp(r.left(), 4, std::max(4, width() - r.width() - 4)));
        return r;
    }

    PlotWindow* window_;
};

// Everything of one lane.
struct PlotWindow::LaneParts {
    int channel = 0;
    QWidget* row = nullptr; // the chart and the readout beside it
    LaneView* view = nullptr;
    QChart* chart = nullptr;
    QDateTimeAxis* time = nullptr;
    QValueAxis* scale = nullptr;
    QLabel* readout = nullptr;
    QGraphicsLineItem* cursor = nullptr;
    std::vector<QLineSeries*> lines; // a lamp's are drawn by an area each, filled below
    // The plot area, its grid and the scale's labels (bottom up) are drawn
    // here, not by Qt Charts' axes, whose layout does not fit lanes this low.
    QGraphicsRectItem* frame = nullptr;
    std::vector<QGraphicsLineItem*> timeGrid, valueGrid;
    std::vector<QGraphicsSimpleTextItem*> labels;
    int steps = kValueSteps;         // of the scale now
    bool rescale = true;             // the scale is made anew at the next redraw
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
    // Pressed, Pause stays orange as every button of the program is while
    // pressed; the note beside it says so in words.
    setStyleSheet(QStringLiteral(
        "QPushButton#Button_pause:checked { background: #ff8000; color: #000000; border-color: #ffc080; }"
        " QLabel#Label_paused { background: #ff8000; color: #000000; border-radius: 3px; padding: 1px 6px; }"));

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

    Label_paused = new QLabel(this);
    Label_paused->setObjectName(QStringLiteral("Label_paused"));
    Label_paused->setToolTip(QStringLiteral("New values are still collected: Resume shows them."));
    Label_paused->hide();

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
        box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(QColor(kColours[size_t(c)]).name()));
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) { setChannelShown(LiveChannel(c), on); });
        valuesLayout->addWidget(box);
        CheckBox_channel[size_t(c)] = box;
    }
    valuesLayout->addStretch();

    // The lanes scroll where the window is too low for all of them; the time
    // axis stays in view below.
    auto* lanes = new QWidget;
    lanes->setObjectName(QStringLiteral("Widget_lanes"));
    lanes->setAutoFillBackground(true);
    QPalette dark = lanes->palette();
    dark.setColor(QPalette::Window, QColor(kLaneBackground));
    lanes->setPalette(dark);
    auto* lanesLayout = new QVBoxLayout(lanes);
    lanesLayout->setContentsMargins(0, 0, 0, 0);
    lanesLayout->setSpacing(0);
    for (int c = 0; c < kLiveChannelCount; ++c)
        buildLane(c, lanes);
    for (int c : LaneOrder())
        lanesLayout->addWidget(lanes_[size_t(c)]->row, IsLamp(c) ? 0 : 1);
    lanesLayout->addStretch(0); // below lamps alone
    ScrollArea_lanes = new QScrollArea(this);
    ScrollArea_lanes->setObjectName(QStringLiteral("ScrollArea_lanes"));
    ScrollArea_lanes->setFrameShape(QFrame::NoFrame);
    ScrollArea_lanes->setWidgetResizable(true);
    ScrollArea_lanes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollArea_lanes->setWidget(lanes);
    Widget_time_axis = new TimeAxis(this, this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Time window"), this));
    bar->addWidget(ComboBox_time_window);
    bar->addWidget(Button_pause);
    bar->addWidget(Button_reset_zoom);
    bar->addWidget(Button_open_recording);
    bar->addStretch();
    bar->addWidget(Label_paused);
    bar->addWidget(Label_status);
    bar->addWidget(ProgressBar_reading);
    bar->addWidget(Button_cancel_reading);
    auto* plot = new QVBoxLayout;
    plot->setSpacing(0);
    plot->addWidget(ScrollArea_lanes, 1);
    plot->addWidget(Widget_time_axis);
    auto* body = new QHBoxLayout;
    body->addWidget(values);
    body->addLayout(plot, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    applyFont();
    for (LiveChannel c : {LiveChannel::InputVoltage, LiveChannel::PumpRpm, LiveChannel::InputLoad,
                          LiveChannel::PumpOutput, LiveChannel::EnablePin, LiveChannel::PumpOn, LiveChannel::Error})
        CheckBox_channel[size_t(c)]->setChecked(true);
    showPausedState();
    updateStatus();
}

PlotWindow::~PlotWindow()
{
    // The lanes go first, while what they call back into is still here.
    delete ScrollArea_lanes;
}

void PlotWindow::buildLane(int channel, QWidget* parent)
{
    auto lane = std::make_unique<LaneParts>();
    LaneParts& l = *lane;
    l.channel = channel;
    const QColor colour(kColours[size_t(channel)]);
    const QString key = QLatin1String(kChannelKeys[size_t(channel)]);

    l.chart = new QChart;
    l.chart->legend()->hide();
    l.chart->setBackgroundRoundness(0);
    l.chart->setBackgroundBrush(QColor(kLaneBackground));
    l.chart->setBackgroundPen(Qt::NoPen);
    l.chart->setMargins(QMargins());
    l.chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Under the series (Qt Charts draws them at z 4), over the chart's background.
    l.frame = new QGraphicsRectItem(l.chart);
    l.frame->setBrush(QColor(kPlotBackground));
    l.frame->setPen(QPen(QColor(kPlotBorder), 0));
    l.frame->setZValue(0.5);
    const auto gridLine = [&] {
        auto* line = new QGraphicsLineItem(l.chart);
        line->setPen(QPen(QColor(kGrid), 0));
        line->setZValue(1);
        return line;
    };
    // A lamp's lane is too low for a grid.
    for (int i = 1; i < kTimeSteps && !IsLamp(channel); ++i)
        l.timeGrid.push_back(gridLine());
    for (int i = 1; i < kValueSteps && !IsLamp(channel); ++i)
        l.valueGrid.push_back(gridLine());

    // Every lane has the time axis and its scale, to map the values, both
    // hidden: the time axis widget labels the time once under all lanes.
    l.time = new QDateTimeAxis(l.chart);
    l.time->setVisible(false);
    l.chart->addAxis(l.time, Qt::AlignBottom);
    connect(l.time, &QDateTimeAxis::rangeChanged, this, [this](const QDateTime& min, const QDateTime& max) {
        if (!settingAxes_)
            onUserRangeChange(min.toMSecsSinceEpoch(), max.toMSecsSinceEpoch());
    });
    l.scale = new QValueAxis(l.chart);
    l.scale->setVisible(false);
    if (IsLamp(channel)) {
        // On and off need no scale: the lane's name says what it is.
        l.scale->setRange(kLampBottom, 1);
    } else {
        for (int i = 0; i <= kValueSteps; ++i) {
            auto* label = new QGraphicsSimpleTextItem(l.chart);
            label->setBrush(QColor(kLabelText));
            label->hide();
            l.labels.push_back(label);
        }
    }
    l.chart->addAxis(l.scale, Qt::AlignLeft);

    l.row = new QWidget(parent);
    l.row->setObjectName(QStringLiteral("Widget_lane_%1").arg(key));
    l.row->hide();
    l.view = new LaneView(l.chart, this, l.row);
    l.view->setObjectName(QStringLiteral("ChartView_%1").arg(key));
    l.readout = new QLabel(l.row);
    l.readout->setObjectName(QStringLiteral("Label_readout_%1").arg(key));
    l.readout->setStyleSheet(QStringLiteral("QLabel { color: %1; padding-left: 6px; }").arg(colour.name()));
    l.readout->setAlignment(Qt::AlignLeft | (IsLamp(channel) ? Qt::AlignVCenter : Qt::AlignTop));
    auto* rowLayout = new QHBoxLayout(l.row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(l.view, 1);
    rowLayout->addWidget(l.readout);

    l.cursor = new QGraphicsLineItem(l.chart);
    l.cursor->setPen(QPen(QColor(kOrange), 0));
    l.cursor->setZValue(100); // over the lines
    l.cursor->hide();
    l.readout->setText(ReadoutText(channel, {}));
    lanes_[size_t(channel)] = std::move(lane);
}

void PlotWindow::applyFont()
{
    // Everything here follows the window's font, which scaling sets.
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const int gap = ScaledLength(this, 4); // around a line of text, at the window's scale
    int readoutWidth = 0;
    for (int c = 0; c < kLiveChannelCount; ++c) {
        const LiveChannelInfo& info = ChannelInfo(c);
        // The widest a readout gets in a plain run: a range of values at the
        // cursor in an old part of the history.
        const QString widest = info.onOff ? info.name + QStringLiteral(": off/on")
                                          : QStringLiteral("-8888.888 \u2026 -8888.888 ") + info.unit;
        readoutWidth = std::max({readoutWidth, metrics.horizontalAdvance(Title(c)), metrics.horizontalAdvance(widest)});
    }
    for (const auto& l : lanes_) {
        l->readout->setFixedWidth(readoutWidth + line);
        if (IsLamp(l->channel)) {
            l->row->setMinimumHeight(line + gap);
            l->row->setMaximumHeight(line + gap);
        } else {
            l->row->setMinimumHeight(4 * line); // room for a scale of two steps
            l->row->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        for (QGraphicsSimpleTextItem* label : l->labels)
            label->setFont(font());
        l->rescale = true; // the steps that fit may change
    }
    const int lines = timeFormat_.contains(QLatin1Char('\n')) ? 2 : 1;
    Widget_time_axis->setFixedHeight(lines * line + line / 4 + gap);
    alignPlotAreas();
}

void PlotWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && Widget_time_axis) { // not while being built
        applyFont();
        refresh();
    }
}

void PlotWindow::alignPlotAreas()
{
    // Every plot area starts at the same x, after the widest scale label of
    // any lane (at least room for a few digits, so it seldom moves).
    const QFontMetrics metrics(font());
    int labels = metrics.horizontalAdvance(QStringLiteral("-8888"));
    for (const auto& l : lanes_) {
        if (shown_[size_t(l->channel)]) {
            for (const QGraphicsSimpleTextItem* label : l->labels)
                labels = std::max(labels, metrics.horizontalAdvance(label->text()));
        }
    }
    labelMargin_ = labels + metrics.height() / 2;
    const int half = metrics.height() / 2 + 1; // the top and bottom labels sit on the edges
    for (const auto& l : lanes_) {
        const QSizeF size = l->view->size();
        const int inset = IsLamp(l->channel) ? 2 : half;
        const QRectF area(labelMargin_, inset, std::max(1.0, size.width() - labelMargin_ - 8),
                          std::max(1.0, size.height() - 2 * inset));
        if (l->chart->plotArea() != area) {
            l->chart->setPlotArea(area);
            l->rescale = true;
        }
    }
    for (const auto& l : lanes_)
        placeGrid(*l);
    updateCursor();
    Widget_time_axis->update();
}

void PlotWindow::placeGrid(LaneParts& l)
{
    const QRectF area = l.chart->plotArea();
    l.frame->setRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
    for (int i = 0; i < int(l.timeGrid.size()); ++i) {
        const double x = TimeStepX(area, i + 1) + 0.5;
        l.timeGrid[size_t(i)]->setLine(x, area.top(), x, area.bottom());
    }
    for (int i = 0; i < int(l.valueGrid.size()); ++i) {
        const double y = std::round(area.bottom() - area.height() * (i + 1) / l.steps) + 0.5;
        l.valueGrid[size_t(i)]->setLine(area.left(), y, area.right(), y);
        l.valueGrid[size_t(i)]->setVisible(i + 1 < l.steps);
    }
    // The scale's labels right-aligned before the plot area, each beside its step.
    for (int i = 0; i < int(l.labels.size()); ++i) {
        QGraphicsSimpleTextItem* label = l.labels[size_t(i)];
        if (i > l.steps || label->text().isEmpty()) {
            label->hide();
            continue;
        }
        const QRectF box = label->boundingRect();
        const double y = area.bottom() - area.height() * i / l.steps;
        label->setPos(area.left() - box.width() - 4, std::round(y - box.height() / 2));
        label->show();
    }
}

QList<QLineSeries*> PlotWindow::channelSeries(LiveChannel channel) const
{
    QList<QLineSeries*> list;
    for (QLineSeries* s : lanes_[size_t(channel)]->lines)
        if (s->count() > 0)
            list << s;
    return list;
}

PlotWindow::Lane PlotWindow::lane(LiveChannel channel) const
{
    const LaneParts& l = *lanes_[size_t(channel)];
    return {l.view, l.scale, l.time, l.readout, l.cursor};
}

QList<LiveChannel> PlotWindow::shownLanes() const
{
    QList<LiveChannel> list;
    for (int c : LaneOrder())
        if (shown_[size_t(c)])
            list << LiveChannel(c);
    return list;
}

QRect PlotWindow::plotArea(LiveChannel channel) const
{
    const LaneParts& l = *lanes_[size_t(channel)];
    const QRect area = l.chart->plotArea().toAlignedRect();
    return QRect(l.view->mapTo(this, area.topLeft()), area.size());
}

int PlotWindow::plotWidth() const
{
    for (int c = 0; c < kLiveChannelCount; ++c) {
        if (shown_[size_t(c)] && lanes_[size_t(c)]->view->isVisible()) {
            const int width = int(lanes_[size_t(c)]->chart->plotArea().width());
            if (width > 1)
                return width;
        }
    }
    return 800; // not laid out yet
}

int PlotWindow::columns() const { return std::max(1, plotWidth() / kPixelsPerColumn); }

qint64 PlotWindow::redrawIntervalMs() const
{
    // Redrawn when the newest values would have moved the plot by two pixels:
    // a long view over hours changes seldom and costs little.
    return std::max<qint64>(kRefreshMs, 2 * (viewToMs_ - viewFromMs_) / plotWidth());
}

QList<int> PlotWindow::timeAxisSteps() const
{
    QList<int> xs;
    const QList<LiveChannel> shown = shownLanes();
    if (shown.isEmpty())
        return xs;
    const QRect area = plotArea(shown.first());
    for (int i = 0; i <= kTimeSteps; ++i)
        xs << TimeStepX(area, i);
    return xs;
}

QStringList PlotWindow::timeAxisLabels() const
{
    QStringList labels;
    if (history_.isEmpty())
        return labels; // no times before there are any
    for (int i = 0; i <= kTimeSteps; ++i)
        labels << TimeText(viewFromMs_ + (viewToMs_ - viewFromMs_) * i / kTimeSteps, timeFormat_);
    return labels;
}

std::optional<qint64> PlotWindow::cursorMs() const
{
    if (!cursorAt_)
        return std::nullopt;
    return viewFromMs_ + std::llround(*cursorAt_ * double(viewToMs_ - viewFromMs_));
}

int PlotWindow::cursorX() const
{
    const QList<LiveChannel> shown = shownLanes();
    if (!cursorAt_ || shown.isEmpty())
        return 0;
    const QRect area = plotArea(shown.first());
    return area.left() + qRound(*cursorAt_ * area.width());
}

QString PlotWindow::cursorFormat() const
{
    return history_.lastMs() - history_.firstMs() > kDayMs ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                             : QStringLiteral("HH:mm:ss.zzz");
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
    showPausedState();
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
    for (const auto& l : lanes_)
        l->rescale = true;
    showPausedState();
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
    // At this window's scale, a step down and right of it, within its screen.
    const int ppi = WindowPpi(this);
    if (ppi != 96)
        ScaleWindow(w, ppi);
    w->move(pos() + QPoint(40, 40) * ppi / 96);
    if (const QScreen* s = screen())
        w->placeWithin(s->availableGeometry());
    return w;
}

void PlotWindow::placeWithin(const QRect& available)
{
    // Room for the title bar and borders a window manager adds around it.
    const QRect room = available.marginsRemoved(QMargins(8, 32, 8, 8));
    if (!room.isValid())
        return;
    QRect r = geometry();
    r.setSize(r.size().boundedTo(room.size()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    setGeometry(r);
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
    if (!paused && zoomed_) {
        zoomed_ = false;
        Button_reset_zoom->setEnabled(false);
    }
    showPausedState();
    refresh();
}

void PlotWindow::setChannelShown(LiveChannel channel, bool shown)
{
    QCheckBox* box = CheckBox_channel[size_t(channel)];
    if (box->isChecked() != shown) {
        box->setChecked(shown); // toggled() comes back here
        return;
    }
    LaneParts& l = *lanes_[size_t(channel)];
    shown_[size_t(channel)] = shown;
    l.row->setVisible(shown);
    l.rescale = true;
    if (!shown) {
        // Nothing of it stays in memory while it is not drawn.
        for (QLineSeries* s : l.lines)
            s->clear();
    }
    refresh();
}

void PlotWindow::zoomTo(qint64 fromMs, qint64 toMs)
{
    if (toMs <= fromMs)
        return;
    if (!paused_ && !showsFile_) {
        paused_ = pausedByZoom_ = true;
        pausedAtMs_ = history_.lastMs();
    }
    zoomed_ = true;
    zoomFromMs_ = fromMs;
    zoomToMs_ = toMs;
    for (const auto& l : lanes_)
        l->rescale = true; // Qt's zoom has moved the value scales too
    Button_reset_zoom->setEnabled(true);
    showPausedState();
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

void PlotWindow::setCursorAt(qint64 timeMs)
{
    if (timeMs < viewFromMs_ || timeMs > viewToMs_ || viewToMs_ <= viewFromMs_) {
        hideCursor();
        return;
    }
    cursorAt_ = double(timeMs - viewFromMs_) / double(viewToMs_ - viewFromMs_);
    updateCursor();
    updateReadouts();
}

void PlotWindow::hideCursor()
{
    if (!cursorAt_)
        return;
    cursorAt_.reset();
    updateCursor();
    updateReadouts();
}

void PlotWindow::onMouseOverLane(int x, QWidget* lane)
{
    const QRectF area = static_cast<LaneView*>(lane)->chart()->plotArea();
    if (x < area.left() || x > area.right() || area.width() < 2) {
        hideCursor();
        return;
    }
    cursorAt_ = (x - area.left()) / area.width();
    updateCursor();
    updateReadouts();
}

void PlotWindow::onUserRangeChange(qint64 fromMs, qint64 toMs)
{
    // Qt's own zoom (a drag, a right click) moved the axis; draw that range
    // in its own detail once Qt is done with it. The rubber band leaves its
    // edges outside the plot area, where nothing else is drawn again.
    QMetaObject::invokeMethod(
        this,
        [this, fromMs, toMs] {
            zoomTo(fromMs, toMs);
            for (const auto& l : lanes_)
                l->view->viewport()->update();
        },
        Qt::QueuedConnection);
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
    // Adding series and moving the axes here is not the user's zoom.
    const bool wasSetting = std::exchange(settingAxes_, true);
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
    for (const auto& l : lanes_)
        for (QLineSeries* s : l->lines)
            if (s->count() > 0)
                s->clear();
    QString format = viewToMs_ - viewFromMs_ < 20'000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    if (history_.lastMs() - history_.firstMs() > kDayMs)
        format = QStringLiteral("yyyy-MM-dd\n") + format; // the same times come again each day
    if (std::exchange(timeFormat_, format).count(QLatin1Char('\n')) != format.count(QLatin1Char('\n')))
        applyFont(); // the time axis has another number of lines
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(viewFromMs_), to = QDateTime::fromMSecsSinceEpoch(viewToMs_);
    for (int c = 0; c < kLiveChannelCount; ++c) {
        if (!shown_[size_t(c)])
            continue;
        LaneParts& l = *lanes_[size_t(c)];
        l.time->setRange(from, to);
        if (IsLamp(c))
            l.scale->setRange(kLampBottom, 1); // Qt's zoom moves it too
        else
            scaleValueAxis(c, traces[size_t(c)]);
    }
    alignPlotAreas(); // the scales' labels may need more room, or less
    for (int c = 0; c < kLiveChannelCount; ++c)
        for (qsizetype i = 0; i < traces[size_t(c)].size(); ++i)
            lanes_[size_t(c)]->lines[size_t(i)]->replace(traces[size_t(c)][i]);
    settingAxes_ = wasSetting;
    updateReadouts();
    updateStatus();
}

void PlotWindow::provideLines(int channel, int count)
{
    LaneParts& l = *lanes_[size_t(channel)];
    const QColor colour(kColours[size_t(channel)]);
    while (l.lines.size() < size_t(std::max(count, 1))) {
        auto* s = new QLineSeries(this);
        s->setName(ChannelInfo(channel).name);
        // A one-pixel cosmetic pen takes the painter's fast line drawing.
        QPen pen(colour, 0);
        pen.setCosmetic(true);
        QAbstractSeries* drawn = s;
        if (IsLamp(channel)) {
            // A lamp's "on" is a filled bar: it reads at a glance in a thin lane.
            auto* area = new QAreaSeries(s); // a child of its line...
            area->setParent(this);
            s->setParent(area); // ...the other way round: the chart owns the area, and the area its line
            area->setPen(pen);
            QColor fill = colour;
            fill.setAlpha(150);
            area->setBrush(fill);
            drawn = area;
        } else {
            s->setPen(pen);
        }
        l.chart->addSeries(drawn);
        drawn->attachAxis(l.time);
        drawn->attachAxis(l.scale);
        l.lines.push_back(s);
    }
}

void PlotWindow::scaleValueAxis(int channel, const QList<PlotHistory::Line>& lines)
{
    LaneParts& l = *lanes_[size_t(channel)];
    // As many steps as the lane has room to label, up to kValueSteps; at
    // least two, so that a scale around 0 always reaches both signs.
    const int line = QFontMetrics(font()).height();
    const int steps = std::clamp(int(l.chart->plotArea().height() / (1.5 * line)), 2, kValueSteps);
    // The range of what is in view; the neighbours beyond the edges do not count.
    double lo = INFINITY, hi = -INFINITY;
    for (const PlotHistory::Line& points : lines) {
        for (const QPointF& p : points) {
            if (p.x() < double(viewFromMs_) || p.x() > double(viewToMs_))
                continue;
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    if (lo > hi)
        return;
    // The scale stays while the values fit it and fill a fair part of it:
    // no jumping labels, and no new layout of the lane.
    QValueAxis* axis = l.scale;
    if (!l.rescale && steps == l.steps && lo >= axis->min() && hi <= axis->max() &&
        hi - lo >= 0.4 * (axis->max() - axis->min()))
        return;
    l.rescale = false;
    l.steps = steps;
    if (hi - lo < 1e-9)
        lo -= 1, hi += 1;
    double step = RoundStep((hi - lo) / steps);
    double from = std::floor(lo / step + 1e-9) * step;
    while (from + steps * step < hi - 1e-9 * step) {
        step = RoundStep(step * 1.01);
        from = std::floor(lo / step + 1e-9) * step;
    }
    axis->setRange(from, from + steps * step);
    for (int i = 0; i < int(l.labels.size()); ++i) {
        const double v = from + i * step;
        l.labels[size_t(i)]->setText(i > steps ? QString()
                                               : QString::number(std::abs(v) < 1e-9 * step ? 0.0 : v, 'g', 6));
    }
    placeGrid(l);
}

void PlotWindow::updateCursor()
{
    const int x = cursorX();
    for (const auto& l : lanes_) {
        if (!cursorAt_ || !shown_[size_t(l->channel)]) {
            l->cursor->hide();
            continue;
        }
        // Over the lane's whole height: one line down the stack.
        const qreal at = l->view->mapFrom(this, QPoint(x, 0)).x() + 0.5;
        l->cursor->setLine(at, 0, at, l->view->height());
        l->cursor->show();
    }
    Widget_time_axis->update();
}

void PlotWindow::updateReadouts()
{
    // At the cursor, else at the right edge: the newest values while live.
    const qint64 at = cursorMs().value_or(viewToMs_);
    for (const auto& l : lanes_)
        if (shown_[size_t(l->channel)])
            l->readout->setText(ReadoutText(l->channel, history_.valueAt(l->channel, at)));
}

void PlotWindow::showPausedState()
{
    Button_pause->setChecked(paused_);
    Button_pause->setText(paused_ ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // A recording is not live: nothing to pause.
    Label_paused->setVisible(paused_ && !showsFile_);
    const QString at = TimeText(pausedAtMs_, QStringLiteral("HH:mm:ss"));
    Label_paused->setText(pausedByZoom_ ? QStringLiteral("Paused by the zoom at %1").arg(at)
                                        : QStringLiteral("Paused at %1").arg(at));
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
    Label_status->setText(QStringLiteral("%1 samples over %2")
                              .arg(history_.sampleCount())
                              .arg(Duration(history_.lastMs() - history_.firstMs())));
}

// The library's one way in, found by NewPlotWindow (app/PlotLibrary.h).
extern "C" Q_DECL_EXPORT LivePlotWindow* qtxNewPlotWindow(const PlotPlatform* platform, QWidget* parent)
{
    return new PlotWindow(*platform, parent);
}
