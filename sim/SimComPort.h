// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port wired to the simulated dongle and controller: written bytes
// go to the device at once, its answer chunks come back through the clock
// after their delay (virtual time in tests, real time in the program's
// built-in simulator).
#include <QHash>
#include <QSet>
#include <QStringList>

#include "platform/ComPort.h"

class Clock;
namespace sim {
class Device;
}

class SimComPort : public ComPort {
public:
    SimComPort(Clock& clock, sim::Device& device);
    ~SimComPort() override;
    SimComPort(const SimComPort&) = delete;
    SimComPort& operator=(const SimComPort&) = delete;

    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    void purgeInput() override { rx_.clear(); }
    void purgeOutput() override {} // writes reach the device at once
    void setParity(Parity p) override { parity_ = p; }
    Parity parity() const override { return parity_; }
    bool write(const QByteArray& bytes) override;
    int bytesAvailable() const override { return int(rx_.size()); }
    QByteArray read(int count) override;
    QString errorString() const override { return error_; }
    PortOpenFailure openFailure() const override { return openFailure_; }

    // Names that open; an empty list lets every name open.
    void setAvailablePorts(const QStringList& names) { available_ = names; }
    // Bytes as if the device had sent them now (tests of the receive side).
    void inject(const QByteArray& bytes);

    // Successful opens and writes since construction.
    int opens() const { return opens_; }
    int writes() const { return writes_; }
    // Answer chunks scheduled and not yet delivered.
    int inFlight() const { return int(inFlight_.size()); }
    // Requests whose answer is on its way and has not begun to arrive.
    int answersNotBegun() const;

    // The line as a watcher sees it: each request written (before its answer
    // is scheduled, so inFlight() and answersNotBegun() count only earlier
    // answers), and each answer chunk delivered with the request that
    // brought it.
    std::function<void(const QByteArray& request)> onWrite;
    std::function<void(const QByteArray& request, const QByteArray& chunk)> onDeliver;

    // Like a driver's receive buffer: bytes beyond this are lost.
    static constexpr int kRxLimit = 65536;

private:
    void deliver(int id, int write, const QByteArray& request, const QByteArray& bytes);
    void cancelInFlight();
    void vanished();

    Clock& clock_;
    sim::Device& device_;
    bool open_ = false;
    Parity parity_ = Parity::Space;
    QByteArray rx_;
    QHash<int, int> inFlight_; // chunk event -> the write that brought it
    QSet<int> begun_;          // writes whose answer has begun to arrive
    int writeSeq_ = 0;
    int readErrorEvent_ = 0;
    QStringList available_;
    QString error_;
    PortOpenFailure openFailure_;
    int opens_ = 0;
    int writes_ = 0;
};
