// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real serial port: QSerialPort at 921600 baud, 8 data bits, 1 stop bit,
// no flow control, DTR and RTS held inactive, Space or Mark parity.
#include <QObject>
#include <QSerialPort>

#include <optional>

#include "platform/ComPort.h"
#include "platform/LineCounters.h"

class SerialComPort : public QObject, public ComPort {
    Q_OBJECT
public:
    explicit SerialComPort(QObject* parent = nullptr);
    ~SerialComPort() override;

    static constexpr qint32 kBaudRate = 921600;
    // Bytes kept for the link to read. While it reads nothing (the link is
    // stopped) a device that keeps sending would otherwise grow the program
    // without bound; no answer is longer than 34 bytes, so only the newest
    // bytes can matter and older ones are dropped, as a driver would.
    static constexpr qint64 kReadLimit = 4096;

    bool open() override;
    void close() override;
    // A port whose device went away is closed: the next connection opens
    // it again.
    bool isOpen() const override { return serial_.isOpen(); }
    void purgeInput() override;
    void purgeOutput() override;
    void beginUpdate() override { updating_ = true; }
    void endUpdate() override;
    void setParity(Parity p) override;
    Parity parity() const override { return parity_; }
    bool write(const QByteArray& bytes) override;
    int bytesAvailable() const override { return int(serial_.bytesAvailable()); }
    QByteArray read(int count) override;
    QString errorString() const override { return error_; }
    PortOpenFailure openFailure() const override { return openFailure_; }
    // Bytes dropped unread since construction.
    qint64 discarded() const { return discarded_; }

private:
    void received();
    void checkLineCounters();
    void applyParity();
    void handleError(QSerialPort::SerialPortError e);
    PortOpenFailure describeOpenFailure() const;

    QSerialPort serial_;
    Parity parity_ = Parity::Space;
    bool updating_ = false;
    QString error_;
    PortOpenFailure openFailure_;
    bool lost_ = false;
    std::optional<LineCounters> counters_;
    qint64 discarded_ = 0;
};
