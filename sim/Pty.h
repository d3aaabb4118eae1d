// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Serves a sim::Device on a pseudo-terminal, so that a program opening the
// slave side as a serial port talks to the simulated dongle and controller.
// The parity of received bytes is read back from the slave's termios.
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "platform/ComPort.h"

class Clock;
class QSocketNotifier;
class QTimer;
namespace sim {
class Device;
}

namespace sim {

class PtyServer : public QObject {
    Q_OBJECT
public:
    PtyServer(Clock& clock, Device& device, QObject* parent = nullptr);
    ~PtyServer() override;

    // Creates the pseudo-terminal; false with errorString() on failure.
    bool start();
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

    // One line per complete request: "<ms> <S|M> <hex bytes>", the time
    // with three decimals.
    bool setLogFile(const QString& path);
    // After this many answers the device goes silent (0: never).
    void setSilentAfter(int answers) { silentAfter_ = answers; }
    // When the device vanishes the pseudo-terminal hangs up, as an unplugged
    // adapter does: the client's reads fail and the slave's path is gone.
    // Our own slave descriptor stays open until the server ends, so that no
    // other process's terminal can take the path while a client may still
    // try it.
    std::function<void()> onHangUp;
    // Line noise: `bytes` random bytes (0: without end) at about
    // `bytesPerSecond`, besides the answers. `done` runs with the number of
    // bytes the line took once all are sent.
    void startFlood(qint64 bytes, int bytesPerSecond, std::function<void(qint64)> done);

    // Parity a client has set on the slave: CMSPAR with PARODD is Mark,
    // anything else counts as Space. PARENB is not looked at: the Linux pty
    // driver clears it.
    static Parity parityOf(unsigned cflag);

private:
    void readMaster();
    void writeMaster(int id, const QByteArray& bytes);
    void writeLog(double readAtMs);
    void floodStep();
    void hangUp();

    Clock& clock_;
    Device& device_;
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString error_;
    QSocketNotifier* notifier_ = nullptr;
    QSet<int> inFlight_;
    QFile log_;
    int silentAfter_ = 0;
    int answers_ = 0;
    QTimer* flood_ = nullptr;
    qint64 floodLeft_ = 0; // < 0: without end
    qint64 floodSent_ = 0;
    int floodStepBytes_ = 0;
    quint64 noise_ = 0x9E3779B97F4A7C15ull;
    std::function<void(qint64)> floodDone_;
};

} // namespace sim
