#include "link/LateAnswers.h"

#include "platform/Clock.h"

#include <utility>

LateAnswerGuard::LateAnswerGuard(Clock& clock, Write write) : clock_(clock), write_(std::move(write)) {}

LateAnswerGuard::~LateAnswerGuard() { dropHeld(); }

void LateAnswerGuard::expire()
{
    const qint64 now = clock_.nowMs();
    while (!owed_.empty() && owed_.front() + kLateAnswerMs <= now)
        owed_.pop_front();
}

qint64 LateAnswerGuard::releaseAt(quint8 tag, const QByteArray& frame)
{
    expire();
    const qint64 now = clock_.nowMs();
    if (owed_.empty() || (tag == lastTag_ && frame == lastFrame_))
        return now;
    return owed_.back() + kLateAnswerMs;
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
    expire();
    owed_.push_back(clock_.nowMs());
    paidSinceSend_ = false;
    lastTag_ = tag;
    lastFrame_ = frame;
    return write_(frame, held);
}

void LateAnswerGuard::bytesArrived()
{
    if (paidSinceSend_)
        return;
    paidSinceSend_ = true;
    expire();
    if (!owed_.empty())
        owed_.pop_front();
}

void LateAnswerGuard::dropHeld()
{
    if (heldEvent_)
        clock_.cancel(heldEvent_);
    heldEvent_ = 0;
    held_.clear();
}
