#pragma once
// Serves a sim::Device on a pseudo-terminal, so that a program opening the
// slave side as a serial port talks to the simulated dongle and controller.
// The parity of received bytes is read back from the slave's termios.
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>

#include "platform/ComPort.h"

class Clock;
class QSocketNotifier;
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

    // One line per complete request: "<ms> <S|M> <hex bytes>".
    bool setLogFile(const QString& path);
    // After this many answers the device goes silent (0: never).
    void setSilentAfter(int answers) { silentAfter_ = answers; }

    // Parity a client has set on the slave: CMSPAR with PARODD is Mark,
    // anything else counts as Space. PARENB is not looked at: the Linux pty
    // driver clears it.
    static Parity parityOf(unsigned cflag);

private:
    void readMaster();
    void writeMaster(int id, const QByteArray& bytes);
    void writeLog();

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
};

} // namespace sim
