// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>


#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include "sim/SimLog.h"

namespace bench {

namespace {
constexpr int kStartMs = 10000;
constexpr int kProbes = 5;
} // namespace

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    while (!pred()) {
        const double left = end - nowMs();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer slice;
        slice.setSingleShot(true);
        QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
        slice.start(int(std::min(left, 10.0)) + 1);
        loop.exec();
    }
    return true;
}

bool Sim::start(const QStringList& args)
{
    proc_.setProgram(QStringLiteral(QTX_SIM_PATH));
    proc_.setArguments(QStringList{QStringLiteral("--log"), logPath_} + args);
    proc_.start();
    if (!proc_.waitForStarted(kStartMs)) {
        why_ = proc_.errorString();
        return false;
    }
    QByteArray out;
    waitUntil(
        [&] {
            out += proc_.readAllStandardOutput();
            return out.contains('\n') || proc_.state() == QProcess::NotRunning;
        },
        kStartMs);
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT /")) {
        why_ = QStringLiteral("qtx-sim printed no port: ") + QString::fromLocal8Bit(proc_.readAllStandardError());
        return false;
    }
    port_ = QString::fromLocal8Bit(line.mid(5));
    return true;
}

bool Sim::sync()
{
    // A byte that starts and ends a request: the simulator logs it, and
    // neither the dongle nor the controller answers it in Space parity.
    const int fd = ::open(port_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why_ = QStringLiteral("cannot open %1: %2").arg(port_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int before = int(all().size());
    std::vector<double> sent;
    for (int i = 0; i < kProbes; ++i) {
        const double t = nowMs();
        if (::write(fd, "S", 1) != 1)
            break;
        sent.push_back(t);
        // One probe per read of the simulator, so each gets its own time.
        waitUntil([&] { return all().size() >= before + i + 1; }, 2000);
    }
    ::close(fd);
    const QList<Request> logged = all().mid(before);
    if (int(sent.size()) != kProbes || logged.size() != kProbes) {
        why_ = QStringLiteral("the simulator did not log the clock probes");
        return false;
    }
    // The simulator reads a little after we write: the largest difference
    // is the closest one.
    offsetMs_ = -1e300;
    for (int i = 0; i < kProbes; ++i)
        offsetMs_ = std::max(offsetMs_, sent[i] - double(logged[i].simMs));
    probes_ = before + kProbes;
    return true;
}

double Sim::roundTripMs(int samples)
{
    const int fd = ::open(port_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nan("");
    // 'V', nine characters of identification, checksum.
    constexpr int kAnswer = 11;
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const double t0 = nowMs();
        if (::write(fd, "V", 1) != 1)
            break;
        int got = 0;
        char buf[64];
        while (got < kAnswer) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got += int(n);
        }
        if (got < kAnswer)
            break;
        times.push_back(nowMs() - t0);
        // Apart, as the program's requests are.
        ::poll(nullptr, 0, 5);
    }
    ::close(fd);
    return median(times);
}

void Sim::stop()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    proc_.terminate();
    if (!proc_.waitForFinished(kStartMs))
        proc_.kill();
    proc_.waitForFinished(kStartMs);
}

QList<Request> Sim::all() const
{
    QList<Request> out;
    for (const sim::LoggedRequest& l : sim::ReadSimLog(logPath_))
        out << Request{l.preciseMs, l.preciseMs + offsetMs_, QString(QLatin1Char(l.parity)) + QLatin1Char(' ') + l.hex};
    return out;
}

QList<Request> Sim::requests() const
{
    return all().mid(probes_);
}

OpenWatch::OpenWatch(const QString& folder)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_OPEN);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

OpenWatch::~OpenWatch()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void OpenWatch::drain()
{
    // The event carries no time: it is taken as it is read, at once, since
    // the benchmark's own loop is idle while it waits.
    const double t = nowMs();
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->len > 0) {
                const QString name = QString::fromLocal8Bit(e->name);
                if (!opened_.contains(name))
                    opened_.insert(name, t);
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

CpuTime cpuTime(qint64 pid)
{
    CpuTime t;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QByteArray s = f.readAll();
    // The command name may hold spaces; the fields (utime is the 14th)
    // follow its ')'.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return t;
    const double hz = double(sysconf(_SC_CLK_TCK));
    t.user = double(fields[11].toLongLong()) / hz;
    t.system = double(fields[12].toLongLong()) / hz;
    qint64 ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!stat.open(QIODevice::ReadOnly))
            return t;
        ns += stat.readAll().split(' ').first().toLongLong();
    }
    t.onCpu = double(ns) / 1e9;
    return t;
}

FormPlatform InProcessPlatform(Clock& clock, ComPort& port, MessageBoxes& boxes, const QString& programDirectory)
{
    FormPlatform p;
    p.clock = &clock;
    p.port = &port;
    p.boxes = &boxes;
    p.execModal = [](QDialog*) { return 1; };
    p.programDirectory = programDirectory;
    p.args = {QStringLiteral("-O")};
    return p;
}

qint64 peakRssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? QString::fromLatin1(parts[0] + ' ' + parts[1] + ' ' + parts[2]) : QStringLiteral("?");
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 50);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}


} // namespace bench
