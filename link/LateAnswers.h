// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol has no sequence numbers: an answer that comes after its
// request was re-sent or abandoned looks like the answer to whatever request
// is pending when it arrives (a late 'Y' acknowledges the next word, a late
// page answer passes for the next page). A real dongle answers strictly in
// order, so answers owed to re-sent or abandoned requests queue up behind
// each other and may come more than a second after the last send.
//
// So every request sent owes one answer, and a different request goes out
// only when every owed answer has arrived, or when the line has been quiet
// long enough that none can still come; then the owed answers are written
// off and the port's input purged. The same request again need not wait:
// whichever of its answers comes is as good as the other.
//
// Answers are counted in the bytes that arrive: an owed answer begins with
// the byte its request is answered with and is as long as that answer's
// least length; bytes that begin no owed answer (a stray byte, noise) pay
// nothing. A fault-free exchange never waits: every request there is
// answered before the next one goes out.
#include <QByteArray>
#include <QtGlobal>
#include <deque>
#include <functional>

class Clock;

class LateAnswerGuard {
public:
    // How long the line must have been quiet (no byte, no send) before an
    // owed answer is written off: twice the response time-out, so that an
    // answer queued behind another one delayed by more than a time-out (the
    // simulator's late answers come 600 ms after the one before) still
    // counts as owed.
    static constexpr int kQuietMs = 1000;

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
    // Bytes came from the port: `read` are those read now (empty when they
    // were left in the port).
    void bytesArrived(const QByteArray& read);
    // Bytes that arrived earlier (told by bytesArrived) but were left
    // unread until now: they pay owed answers all the same.
    void countUnread(const QByteArray& bytes) { scan(bytes); }
    // The held request is abandoned (the link was stopped).
    void dropHeld();
    // Nothing is owed any more: the port was closed.
    void forget();

    bool holding() const { return heldEvent_ != 0; }
    // Answers owed to requests sent.
    int owed() const { return int(owed_.size()); }

private:
    struct Owed {
        quint8 first;
        int length;
    };
    void scan(const QByteArray& bytes);
    void armRelease();
    void release();
    bool writeNow(quint8 tag, const QByteArray& frame, bool held);

    Clock& clock_;
    Write write_;
    quint8 lastTag_ = 0;
    QByteArray lastFrame_;
    std::deque<Owed> owed_; // oldest first
    int answerLeft_ = 0;    // bytes still to come of the owed answer begun
    qint64 lastActivityMs_ = 0;
    quint8 heldTag_ = 0;
    QByteArray held_;
    int heldEvent_ = 0;
};
