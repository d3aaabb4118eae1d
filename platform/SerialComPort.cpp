// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialComPort.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SerialComPort::SerialComPort(QObject* parent) : QObject(parent)
{
    connect(&serial_, &QSerialPort::readyRead, this, &SerialComPort::received);
    connect(&serial_, &QSerialPort::errorOccurred, this, &SerialComPort::handleError);
}

SerialComPort::~SerialComPort()
{
    // No events into a window that may be going away.
    serial_.disconnect(this);
    serial_.close();
}

bool SerialComPort::open()
{
    lost_ = false;
    if (serial_.isOpen())
        return true;
    serial_.setPortName(portName_);
    serial_.setBaudRate(kBaudRate);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    serial_.setParity(parity_ == Parity::Mark ? QSerialPort::MarkParity : QSerialPort::SpaceParity);
    if (!serial_.open(QIODevice::ReadWrite)) {
        error_ = serial_.errorString();
        openFailure_ = describeOpenFailure();
        serial_.clearError();
        return false;
    }
    // Some ports (a pseudo-terminal among them) have no modem lines; that is
    // not a failure of the port.
    serial_.setDataTerminalReady(false);
    serial_.setRequestToSend(false);
    serial_.clearError();
    error_.clear();
    // Where the driver counts line errors, what it has counted so far is no
    // event of ours.
    counters_ = ReadLineCounters(int(serial_.handle()));
    return true;
}

PortOpenFailure SerialComPort::describeOpenFailure() const
{
    PortOpenFailure f;
    f.port = portName_;
    f.reason = error_;
#ifdef Q_OS_UNIX
    // Whether this user may use the device at all, asked without opening it
    // (an open would raise the modem lines); the serial port's own error
    // does not tell a missing permission from a port locked by another
    // program.
    const QString location = portName_.startsWith(QLatin1Char('/')) || portName_.startsWith(QLatin1String("./"))
                                     || portName_.startsWith(QLatin1String("../"))
                                 ? portName_
                                 : QStringLiteral("/dev/") + portName_;
    const QByteArray path = QFile::encodeName(location);
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        f.systemError = errno;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (const group* g = ::getgrgid(st.st_gid))
            f.deviceGroup = QString::fromLocal8Bit(g->gr_name);
    }
    if (const passwd* user = ::getpwuid(::geteuid()))
        f.userName = QString::fromLocal8Bit(user->pw_name);
    // Held by another program: by a lock file that Qt would not take, or
    // open for that program alone (TIOCEXCL, which Qt sets too).
    if (serial_.error() == QSerialPort::PermissionError && f.systemError == 0) {
        f.heldBy = PortLockHolder(location, SerialLockFolders());
        f.inUse = !f.heldBy.isEmpty() || error_ == QString::fromLocal8Bit(std::strerror(EBUSY));
    }
#endif
    return f;
}

void SerialComPort::received()
{
    checkLineCounters();
    const qint64 excess = serial_.bytesAvailable() - kReadLimit;
    if (excess > 0)
        discarded_ += serial_.skip(excess);
    const int n = bytesAvailable();
    if (n > 0 && onRxChar)
        onRxChar(n);
}

void SerialComPort::checkLineCounters()
{
    if (!counters_ || !serial_.isOpen())
        return;
    const std::optional<LineCounters> now = ReadLineCounters(int(serial_.handle()));
    if (!now)
        return;
    const LineEvents e = CompareLineCounters(*counters_, *now);
    counters_ = now;
    if (e.lineBreak && onBreak)
        onBreak();
    if (e.lineError && onLineError)
        onLineError();
}

void SerialComPort::close()
{
    lost_ = false;
    if (serial_.isOpen())
        serial_.close();
}

void SerialComPort::purgeInput()
{
    if (serial_.isOpen())
        serial_.clear(QSerialPort::Input);
}

void SerialComPort::purgeOutput()
{
    if (serial_.isOpen())
        serial_.clear(QSerialPort::Output);
}

void SerialComPort::endUpdate()
{
    updating_ = false;
    applyParity();
}

void SerialComPort::setParity(Parity p)
{
    parity_ = p;
    if (!updating_)
        applyParity();
}

void SerialComPort::applyParity()
{
    if (!serial_.isOpen())
        return; // applied at the next open
    const auto want = parity_ == Parity::Mark ? QSerialPort::MarkParity : QSerialPort::SpaceParity;
    if (serial_.parity() != want && !serial_.setParity(want))
        error_ = serial_.errorString();
}

bool SerialComPort::write(const QByteArray& bytes)
{
    if (!serial_.isOpen()) {
        error_ = lost_ ? QStringLiteral("the device is gone") : QStringLiteral("port not open");
        return false;
    }
    const qint64 n = serial_.write(bytes);
    if (n != bytes.size()) {
        error_ = serial_.errorString();
        return false;
    }
    // Hand the bytes to the driver now rather than at the next event loop turn.
    serial_.flush();
    return true;
}

QByteArray SerialComPort::read(int count)
{
    if (count <= 0 || !serial_.isOpen())
        return QByteArray();
    return serial_.read(count);
}

void SerialComPort::handleError(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::ResourceError: // the device went away (USB unplugged)
    case QSerialPort::ReadError:
    case QSerialPort::WriteError: {
        error_ = serial_.errorString();
        serial_.clearError();
        const bool first = !lost_;
        if (serial_.isOpen())
            serial_.close();
        lost_ = true;
        // A failed read is the link's read error, reported once per loss.
        // A failed write is reported by the write that failed.
        if (first && e != QSerialPort::WriteError && onReadError)
            onReadError();
        break;
    }
    default:
        // Open failures are reported by open(); unsupported operations (modem
        // lines of a pseudo-terminal) and time-outs are not line errors.
        break;
    }
}
