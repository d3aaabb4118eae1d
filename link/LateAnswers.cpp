// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LateAnswers.h"

#include "link/Frames.h"
#include "platform/Clock.h"

#include <utility>

LateAnswerGuard::LateAnswerGuard(Clock& clock, Write write) : clock_(clock), write_(std::move(write)) {}

LateAnswerGuard::~LateAnswerGuard() { dropHeld(); }

bool LateAnswerGuard::send(quint8 tag, const QByteArray& frame)
{
    dropHeld();
    if (clock_.nowMs() >= lastActivityMs_ + kQuietMs)
        forget(); // quiet long enough: nothing owed will still come
    if (owed_.empty() || (tag == lastTag_ && frame == lastFrame_))
        return writeNow(tag, frame, false);
    heldTag_ = tag;
    held_ = frame;
    armRelease();
    return true;
}

bool LateAnswerGuard::writeNow(quint8 tag, const QByteArray& frame, bool held)
{
    const AnswerShape answer = ExpectedAnswer(tag, frame);
    if (answer.length > 0)
        owed_.push_back({answer.first, answer.length});
    lastActivityMs_ = clock_.nowMs();
    lastTag_ = tag;
    lastFrame_ = frame;
    return write_(frame, held);
}

void LateAnswerGuard::bytesArrived(const QByteArray& read)
{
    lastActivityMs_ = clock_.nowMs();
    scan(read);
    if (!holding())
        return;
    if (owed_.empty())
        release();
    else
        armRelease(); // the quiet time starts again
}

void LateAnswerGuard::scan(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (answerLeft_ > 0) {
            if (--answerLeft_ == 0 && !owed_.empty())
                owed_.pop_front();
            continue;
        }
        if (owed_.empty() || quint8(c) != owed_.front().first)
            continue; // begins no owed answer
        answerLeft_ = owed_.front().length - 1;
        if (answerLeft_ == 0)
            owed_.pop_front();
    }
}

void LateAnswerGuard::armRelease()
{
    if (heldEvent_)
        clock_.cancel(heldEvent_);
    heldEvent_ = clock_.schedule(lastActivityMs_ + kQuietMs, [this] {
        heldEvent_ = 0;
        release();
    });
}

void LateAnswerGuard::release()
{
    if (heldEvent_)
        clock_.cancel(heldEvent_);
    heldEvent_ = 0;
    // Whatever is still owed will not come, or comes after the port's
    // input was purged for this request.
    forget();
    writeNow(heldTag_, std::exchange(held_, QByteArray()), true);
}

void LateAnswerGuard::dropHeld()
{
    if (heldEvent_)
        clock_.cancel(heldEvent_);
    heldEvent_ = 0;
    held_.clear();
}

void LateAnswerGuard::forget()
{
    owed_.clear();
    answerLeft_ = 0;
}
