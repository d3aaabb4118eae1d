// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port as the link uses it: 921600 baud, 8 data bits, 1 stop bit,
// no flow control, Space or Mark parity switched while open. Events arrive on
// the UI thread through the callbacks.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/PortOpenFailure.h"

enum class Parity { Space, Mark };

class ComPort {
public:
    virtual ~ComPort() = default;

    void setPortName(const QString& name) { portName_ = name; }
    const QString& portName() const { return portName_; }

    // Opens the port named by portName(); false (with errorString()) when it
    // cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void purgeInput() = 0;
    virtual void purgeOutput() = 0;
    // Settings changes between beginUpdate and endUpdate are applied at once
    // at endUpdate.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    virtual void setParity(Parity p) = 0;
    virtual Parity parity() const = 0;
    // Writes all bytes; false (with errorString()) on a write error.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual int bytesAvailable() const = 0;
    virtual QByteArray read(int count) = 0;
    virtual QString errorString() const = 0;
    // Why the last open that failed did so, in the system's words; a port
    // that cannot tell says nothing.
    virtual PortOpenFailure openFailure() const { return {}; }

    // Number of bytes waiting (at least 1).
    std::function<void(int)> onRxChar;
    std::function<void()> onBreak;
    // Framing, parity or overrun error on the line.
    std::function<void()> onLineError;
    // Reading failed: the device is gone and the port has closed itself.
    std::function<void()> onReadError;

protected:
    QString portName_ = QStringLiteral("COM1");
};
