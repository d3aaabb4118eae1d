// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UnixSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Written by the handler, which may do no more than that; read by the event loop.
int signalPipe[2] = {-1, -1};

void OnSignal(int signalNumber)
{
    const char c = char(signalNumber);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[0], &c, 1);
}
} // namespace

UnixSignals::UnixSignals(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        if (::read(signalPipe[1], &c, 1) == 1)
            emit received(int(c));
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : signalNumbers) {
        struct sigaction before {};
        if (sigaction(s, &sa, &before) == 0)
            earlier_.append({s, before});
    }
}

UnixSignals::~UnixSignals()
{
    if (!notifier_)
        return;
    for (const auto& [s, before] : std::as_const(earlier_))
        sigaction(s, &before, nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

#else

// Without Unix signals the program keeps the platform's own handling.
UnixSignals::UnixSignals(std::initializer_list<int>, QObject* parent) : QObject(parent) {}
UnixSignals::~UnixSignals() = default;

#endif
