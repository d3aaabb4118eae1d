#pragma once
// The protocol has no sequence numbers: an answer that comes after its
// request was re-sent or abandoned looks like the answer to whatever request
// is pending when it arrives (a late 'Y' acknowledges the next word, a late
// dongle identification passes for the controller's). So every request sent
// owes one answer, and a different request goes out only when no answer is
// owed any more; bytes arriving while it waits answer nothing and are
// dropped. The same request again need not wait: whichever of its answers
// comes is as good as the other.
//
// An answer pays the oldest debt: the first bytes after each send count for
// one answer (the rest of a split answer or a stray byte do not pay again).
// Which send they belong to cannot be known, so the debt left is taken to be
// the newest one, the one that makes the request wait longest.
//
// How long a debt stands: an answer is given up after the 500 ms response
// time-out. One that comes later still is taken for late up to
// kLateAnswerMs after its request, twice the time-out, which covers an
// answer delayed by as much again as the whole time-out (the late-answer
// fault of the simulator is 600 ms). A fault-free exchange never waits:
// every request there is answered before the next one goes out; after a
// missing answer the next different request waits at most kLateAnswerMs
// from the last send.
#include <QByteArray>
#include <QtGlobal>
#include <deque>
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

    // Writes `frame` (request tag `tag`) now, or holds it until no answer is
    // owed; a held request is replaced by the next one. False only when the
    // write failed.
    bool send(quint8 tag, const QByteArray& frame);
    // Bytes came from the port, read or not.
    void bytesArrived();
    // The held request is abandoned (the link was stopped).
    void dropHeld();

    bool holding() const { return heldEvent_ != 0; }
    // Earliest time a request may go out.
    qint64 releaseAt(quint8 tag, const QByteArray& frame);

private:
    void expire();
    bool writeNow(quint8 tag, const QByteArray& frame, bool held);

    Clock& clock_;
    Write write_;
    quint8 lastTag_ = 0;
    QByteArray lastFrame_;
    std::deque<qint64> owed_; // send times, oldest first
    bool paidSinceSend_ = true;
    quint8 heldTag_ = 0;
    QByteArray held_;
    int heldEvent_ = 0;
};
