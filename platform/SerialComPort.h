#pragma once
// The real serial port: QSerialPort at 921600 baud, 8 data bits, 1 stop bit,
// no flow control, DTR and RTS held inactive, Space or Mark parity.
#include <QObject>
#include <QSerialPort>

#include "platform/ComPort.h"

class SerialComPort : public QObject, public ComPort {
    Q_OBJECT
public:
    explicit SerialComPort(QObject* parent = nullptr);
    ~SerialComPort() override;

    static constexpr qint32 kBaudRate = 921600;

    bool open() override;
    void close() override;
    // A port whose device went away stays "open" until closed: the link
    // finds out at its next write and goes offline the way it always does.
    bool isOpen() const override { return serial_.isOpen() || lost_; }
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

private:
    void applyParity();
    void handleError(QSerialPort::SerialPortError e);

    QSerialPort serial_;
    Parity parity_ = Parity::Space;
    bool updating_ = false;
    QString error_;
    bool lost_ = false;
};
