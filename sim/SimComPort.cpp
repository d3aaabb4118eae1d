// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimComPort.h"

#include <cerrno>

#include <memory>

#include "platform/Clock.h"
#include "sim/Device.h"

SimComPort::SimComPort(Clock& clock, sim::Device& device) : clock_(clock), device_(device)
{
    // The destructor resets this callback, so the device never calls into a destroyed port.
    device_.onVanish = [this] { vanished(); };
}

SimComPort::~SimComPort()
{
    // Scheduled deliveries and a pending error event capture this, so they are cancelled before it
    // goes away.
    cancelInFlight();
    if (readErrorEvent_)
        clock_.cancel(readErrorEvent_);
    device_.onVanish = nullptr;
}

bool SimComPort::open()
{
    // A second open succeeds without clearing rx_ or counting in opens_.
    if (open_)
        return true;
    // As a serial device would fail: gone, or never there.
    auto fail = [this](const QString& reason, int systemError) {
        error_ = reason;
        openFailure_ = PortOpenFailure();
        openFailure_.port = portName_;
        openFailure_.reason = reason;
        openFailure_.systemError = systemError;
        return false;
    };
    if (device_.vanished())
        return fail(QStringLiteral("device vanished"), 0);
    // An empty available_ list lets any name open; otherwise the name must be listed.
    if (!available_.isEmpty() && !available_.contains(portName_))
        return fail(QStringLiteral("No such file or directory"), ENOENT);
    open_ = true;
    error_.clear();
    rx_.clear();
    ++opens_;
    return true;
}

void SimComPort::close()
{
    open_ = false;
    rx_.clear();
    // Answers not yet delivered are dropped with the port.
    cancelInFlight();
}

bool SimComPort::write(const QByteArray& bytes)
{
    if (!open_) {
        error_ = QStringLiteral("port not open");
        return false;
    }
    if (device_.vanished()) {
        error_ = QStringLiteral("device vanished");
        return false;
    }
    ++writes_;
    if (onWrite)
        onWrite(bytes);
    // Every chunk of one write's answer carries this number, so deliver() and answersNotBegun()
    // can group them.
    const int write = ++writeSeq_;
    const qint64 now = clock_.nowMs();
    for (const sim::Chunk& c : device_.receive(bytes, parity_, now)) {
        // The id is only known once scheduled; the callback looks it up then.
        auto id = std::make_shared<int>(0);
        *id = clock_.schedule(now + c.delayMs, [this, id, write, request = bytes, chunk = c.bytes] {
            deliver(*id, write, request, chunk);
        });
        inFlight_.insert(*id, write);
    }
    return true;
}

QByteArray SimComPort::read(int count)
{
    if (count <= 0)
        return QByteArray();
    // Returns fewer bytes than asked when rx_ holds fewer, and nothing when it is empty.
    const QByteArray out = rx_.left(count);
    rx_.remove(0, out.size());
    return out;
}

void SimComPort::inject(const QByteArray& bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    // Bytes beyond kRxLimit are dropped; onRxChar gets the total buffered, not just the new bytes.
    rx_.append(bytes.left(kRxLimit - rx_.size()));
    if (onRxChar && !rx_.isEmpty())
        onRxChar(int(rx_.size()));
}

void SimComPort::deliver(int id, int write, const QByteArray& request, const QByteArray& bytes)
{
    if (!inFlight_.remove(id) || device_.vanished())
        return;
    // If another chunk of this write is still scheduled, the answer has begun; its last chunk
    // removes the mark. For example, with a 3-chunk answer the first chunk marks the write and the
    // third unmarks it.
    if (inFlight_.key(write, 0))
        begun_.insert(write);
    else
        begun_.remove(write);
    if (onDeliver)
        onDeliver(request, bytes);
    inject(bytes);
}

int SimComPort::answersNotBegun() const
{
    QSet<int> waiting;
    // The set counts each write once, however many chunks it still has scheduled.
    for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it) {
        if (!begun_.contains(it.value()))
            waiting.insert(it.value());
    }
    return int(waiting.size());
}

void SimComPort::cancelInFlight()
{
    for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it)
        clock_.cancel(it.key());
    inFlight_.clear();
    begun_.clear();
}

void SimComPort::vanished()
{
    // Reported like a driver's error event: from the event loop, once, and
    // only to a port that is still open then, which it closes.
    if (!open_ || readErrorEvent_)
        return;
    // Scheduled for now rather than run directly, so the report comes from the event loop and not
    // from inside the device's receive call.
    readErrorEvent_ = clock_.schedule(clock_.nowMs(), [this] {
        readErrorEvent_ = 0;
        // If the port was closed in the meantime, nothing is reported.
        if (!open_)
            return;
        close();
        error_ = QStringLiteral("device vanished");
        if (onReadError)
            onReadError();
    });
}
