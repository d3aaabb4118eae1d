// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor for the benchmarks: one Qt Widgets window with a few
// labels, one of them updated by a repeating 100 ms timer as the dashboard is
// by live data. Prints "shown" once the window is shown, for start-up timing.
// Keeps the times of its last ticks and prints them, one "tick <ms>" line
// each (CLOCK_MONOTONIC), whenever a line arrives on standard input: the
// toolkit's and the system's own timing jitter.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// A fixed ring, so that keeping the ticks grows nothing.
constexpr int kTicksKept = 4096;
double tickMs[kTicksKept];
long long ticks = 0;

// Where the window counts as shown; a function of its own, so that a
// profiler can stop there (qtx-bench --callgrind).
extern "C" [[gnu::noinline]] void qtxWindowShown()
{
    std::printf("shown\n");
    std::fflush(stdout);
}

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const char* caption : {"Input voltage", "Pump RPM", "Driver temp."})
        layout->addWidget(new QLabel(QString::fromLatin1(caption), &window));
    auto* value = new QLabel(QStringLiteral("0"), &window);
    layout->addWidget(value);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, value, [value] {
        tickMs[ticks % kTicksKept] = monotonicMs();
        value->setText(QString::number(++ticks));
    });
    timer.start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input] {
        char buf[256];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            input.setEnabled(false); // no one at the other end
            return;
        }
        for (long long i = ticks > kTicksKept ? ticks - kTicksKept : 0; i < ticks; ++i)
            std::printf("tick %.3f\n", tickMs[i % kTicksKept]);
        std::printf("ticks done\n");
        std::fflush(stdout);
    });

    window.show();
    qtxWindowShown();
    return app.exec();
}
