#pragma once
// The protocol has no sequence numbers: an answer that comes after its
// request was re-sent or abandoned looks like the answer to whatever request
// is pending when it arrives (a late 'Y' acknowledges the next word, a late
// dongle identification passes for the controller's). So every request whose
// answer may still be on its way is remembered, and a different request waits
// until that answer can no longer come; bytes arriving meanwhile answer
// nothing and are dropped. A fault-free exchange never waits: every request
// there is answered before the next one goes out.
//
// How long: an answer is given up after the 500 ms response time-out. One
// that comes later still is taken for late up to kLateAnswerMs after its
// request, twice the time-out, which covers an answer delayed by as much
// again as the whole time-out (the late-answer fault of the simulator is
// 600 ms). After a time-out the next different request therefore waits at
// most about one more time-out; only requests that had to be retried or went
// unanswered ever wait.
#include <QByteArray>
#include <QtGlobal>
#include <functional>

class Clock;

class LateAnswerGuard {
public:
    static constexpr int kLateAnswerMs = 1000;

    // `write` puts a request on the line once it may go out (`held`: it
    // had to wait); false when the port would not take it.
    using Write = std::function<bool(const QByteArray& frame, bool held)>;
    LateAnswerGuard(Clock& clock, Write write);
    ~LateAnswerGuard();
    LateAnswerGuard(const LateAnswerGuard&) = delete;
    LateAnswerGuard& operator=(const LateAnswerGuard&) = delete;

    // Writes `frame` (request tag `tag`) now, or holds it until the quiet
    // period is over; a held request is replaced by the next one. False
    // only when the write failed.
    bool send(quint8 tag, const QByteArray& frame);
    // Bytes came from the port, read or not.
    void bytesArrived() { answered_ = true; }
    // The last request is given up and sent again (time-out or rejected
    // answer): its first answer may still come.
    void retried();
    // The held request is abandoned (the link was stopped).
    void dropHeld();

    bool holding() const { return heldEvent_ != 0; }
    // Until when a different request must wait (0: it need not).
    qint64 quietUntil() const { return quietUntil_; }
    // Earliest time a request may go out: now for the request on the line
    // (its answer is as good as the earlier one's), else the quiet period's end.
    qint64 releaseAt(quint8 tag, const QByteArray& frame) const;

private:
    void lateFrom(qint64 sentMs);
    bool writeNow(quint8 tag, const QByteArray& frame, bool held);

    Clock& clock_;
    Write write_;
    quint8 lastTag_ = 0;
    QByteArray lastFrame_;
    qint64 lastSentMs_ = -1;
    bool answered_ = true;
    qint64 quietUntil_ = 0;
    quint8 heldTag_ = 0;
    QByteArray held_;
    int heldEvent_ = 0;
};
