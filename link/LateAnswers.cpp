#include "link/LateAnswers.h"

#include "platform/Clock.h"

#include <utility>

LateAnswerGuard::LateAnswerGuard(Clock& clock, Write write)
    : clock_(clock), write_(std::move(write))
{
}

LateAnswerGuard::~LateAnswerGuard() { dropHeld(); }

void LateAnswerGuard::lateFrom(qint64 sentMs)
{
    quietUntil_ = qMax(quietUntil_, sentMs + kLateAnswerMs);
}

qint64 LateAnswerGuard::releaseAt(quint8 tag, const QByteArray& frame) const
{
    const qint64 now = clock_.nowMs();
    if (tag == lastTag_ && frame == lastFrame_)
        return now;
    return qMax(now, quietUntil_);
}

bool LateAnswerGuard::send(quint8 tag, const QByteArray& frame)
{
    dropHeld();
    const qint64 at = releaseAt(tag, frame);
    if (at <= clock_.nowMs())
        return writeNow(tag, frame, false);
    heldTag_ = tag;
    held_ = frame;
    heldEvent_ = clock_.schedule(at, [this] {
        heldEvent_ = 0;
        writeNow(heldTag_, std::exchange(held_, QByteArray()), true);
    });
    return true;
}

bool LateAnswerGuard::writeNow(quint8 tag, const QByteArray& frame, bool held)
{
    // A request superseded before any byte of its answer came may still be
    // answered, late.
    if (lastSentMs_ >= 0 && !answered_)
        lateFrom(lastSentMs_);
    lastTag_ = tag;
    lastFrame_ = frame;
    lastSentMs_ = clock_.nowMs();
    answered_ = false;
    return write_(frame, held);
}

void LateAnswerGuard::retried()
{
    if (lastSentMs_ >= 0)
        lateFrom(lastSentMs_);
}

void LateAnswerGuard::dropHeld()
{
    if (heldEvent_)
        clock_.cancel(heldEvent_);
    heldEvent_ = 0;
    held_.clear();
}
