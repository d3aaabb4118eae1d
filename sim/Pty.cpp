// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Pty.h"

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "platform/Clock.h"
#include "sim/Device.h"

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace sim {

PtyServer::PtyServer(Clock& clock, Device& device, QObject* parent)
    : QObject(parent), clock_(clock), device_(device)
{
    device_.onVanish = [this] { hangUp(); };
}

PtyServer::~PtyServer()
{
    device_.onVanish = nullptr;
    for (int id : std::as_const(inFlight_))
        clock_.cancel(id);
    delete notifier_;
#if defined(Q_OS_UNIX)
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
#endif
}

Parity PtyServer::parityOf(unsigned cflag)
{
#if defined(Q_OS_UNIX) && defined(CMSPAR)
    // The Linux pty driver clears PARENB whatever the client sets, but keeps
    // CMSPAR and PARODD: those two tell Mark from Space.
    if ((cflag & CMSPAR) && (cflag & PARODD))
        return Parity::Mark;
#else
    Q_UNUSED(cflag);
#endif
    return Parity::Space;
}

bool PtyServer::setLogFile(const QString& path)
{
    log_.setFileName(path);
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error_ = log_.errorString();
        return false;
    }
    return true;
}

#if defined(Q_OS_UNIX)

bool PtyServer::start()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // Our own descriptor of the slave keeps the master from seeing end of
    // file when a client closes the port, and lets us read its termios.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw until a client sets its own mode: no echo of our answers, no line
    // editing of the requests. A client restores this mode when it closes.
    termios t{};
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readMaster(); });
    return true;
}

void PtyServer::readMaster()
{
    char buf[512];
    while (master_ >= 0) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        // The client sets the parity before it writes, so the slave's
        // termios now is the parity these bytes were sent in.
        termios t{};
        const Parity parity = ::tcgetattr(slave_, &t) == 0 ? parityOf(unsigned(t.c_cflag)) : Parity::Space;
        const double readAtMs = clock_.preciseNowMs();
        const qint64 now = qint64(readAtMs);
        // Byte by byte: each call completes at most one request, so answers
        // can be counted for --silent-after.
        for (ssize_t i = 0; i < n; ++i) {
            const std::vector<Chunk> chunks = device_.receive(QByteArray(1, buf[i]), parity, now);
            for (const Chunk& c : chunks) {
                auto id = std::make_shared<int>(0);
                *id = clock_.schedule(now + c.delayMs, [this, id, bytes = c.bytes] { writeMaster(*id, bytes); });
                inFlight_.insert(*id);
            }
            if (!chunks.empty() && silentAfter_ > 0 && ++answers_ == silentAfter_)
                device_.next(Fault::Silent);
        }
        writeLog(readAtMs);
    }
}

void PtyServer::writeMaster(int id, const QByteArray& bytes)
{
    inFlight_.remove(id);
    if (master_ < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            // The slave's input is full (nobody reads it): the bytes are lost,
            // as on a real line; never block the simulator.
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
}

void PtyServer::hangUp()
{
    if (master_ < 0)
        return;
    for (int id : std::as_const(inFlight_))
        clock_.cancel(id);
    inFlight_.clear();
    if (flood_)
        flood_->stop();
    // Called from within the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    ::close(master_);
    master_ = -1;
    if (onHangUp)
        onHangUp();
}

#else

bool PtyServer::start()
{
    error_ = QStringLiteral("pseudo-terminals are not available on this system");
    return false;
}

void PtyServer::readMaster() {}
void PtyServer::writeMaster(int, const QByteArray&) {}
void PtyServer::hangUp() {}

#endif

void PtyServer::startFlood(qint64 bytes, int bytesPerSecond, std::function<void(qint64)> done)
{
    constexpr int kStepMs = 5;
    floodLeft_ = bytes > 0 ? bytes : -1;
    floodSent_ = 0;
    floodStepBytes_ = qMax(1, bytesPerSecond * kStepMs / 1000);
    floodDone_ = std::move(done);
    if (!flood_) {
        flood_ = new QTimer(this);
        connect(flood_, &QTimer::timeout, this, [this] { floodStep(); });
    }
    flood_->start(kStepMs);
}

void PtyServer::floodStep()
{
    qint64 n = floodStepBytes_;
    if (floodLeft_ >= 0)
        n = qMin(n, floodLeft_);
    QByteArray chunk(int(n), Qt::Uninitialized);
    for (char& c : chunk) {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 7;
        noise_ ^= noise_ << 17;
        c = char(noise_);
    }
#if defined(Q_OS_UNIX)
    // What the line does not take (nobody reads the other side) is lost.
    const ssize_t w = master_ < 0 ? 0 : ::write(master_, chunk.constData(), size_t(chunk.size()));
    if (w > 0)
        floodSent_ += w;
#endif
    if (floodLeft_ >= 0)
        floodLeft_ -= n;
    if (floodLeft_ == 0) {
        flood_->stop();
        if (floodDone_)
            floodDone_(floodSent_);
    }
}

void PtyServer::writeLog(double readAtMs)
{
    // The device keeps every request; a long run hands them to the file and
    // lets the device forget them.
    if (log_.isOpen()) {
        for (const LogEntry& e : device_.log()) {
            QByteArray hex = e.request.toHex(' ').toUpper();
            // A password check or change carries a password: it never goes
            // into a file, only its frame shape does.
            if (e.request.size() == 12 && (e.request[0] == 'p' || e.request[0] == 'P'))
                hex = hex.left(2) + QByteArray(" **").repeated(11);
            // The read's time to the microsecond: benchmarks measure the
            // poll cadence by it.
            const QByteArray line = QByteArray::number(readAtMs, 'f', 3) + ' ' + (e.parity == Parity::Mark ? 'M' : 'S') + ' '
                                    + hex + '\n';
            log_.write(line);
            log_.flush();
        }
    }
    device_.clearLog();
}

} // namespace sim
