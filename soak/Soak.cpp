// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak/Soak.h"

#include <QSet>
#include <array>

#include "link/Password.h"
#include "link/Frames.h"
#include "soak/CliSoak.h"
#include "soak/SessionDriver.h"

namespace {

const QString kNotCompleted = QStringLiteral("Download is not completed !!!\r\r\n");
// Far beyond a download whose every answer comes late and is asked again.
constexpr qint64 kDownloadLimitMs = 120000;

int addressOf(const QByteArray& writeFrame) { return WordAt(writeFrame, 1); }

bool isWordWrite(const QByteArray& frame) { return frame.size() == 6 && frame[0] == 'C'; }

class SoakSession {
public:
    SoakSession(quint32 seed, const SoakOptions& options, SoakLog& log)
        : rng_(seed), d_({seed, {QStringLiteral("-O")}}), log_(log),
          faults_(d_.clock(), d_.device(), rng_, options.faults, log)
    {
        log_.setClock(&d_.clock());
        d_.port().onWrite = [this](const QByteArray& r) { written(r); };
        d_.port().onDeliver = [this](const QByteArray& r, const QByteArray& c) { delivered(r, c); };
        d_.onUploaded = [this](const SettingsWords& words) {
            ++uploads_;
            expectHeld(QStringLiteral("upload"), words, AllAddresses());
        };
        d_.onReadBack = [this](const SettingsWords& words) {
            ++readBacks_;
            expectHeld(QStringLiteral("read-back"), words, AllAddresses());
        };
        d_.onDownloadCompleted = [this](const SettingsWords& written) {
            ++downloadsCompleted_;
            expectHeld(QStringLiteral("completed download"), written, DownloadAddresses());
        };
    }

    SoakSession(const SoakSession&) = delete;
    SoakSession& operator=(const SoakSession&) = delete;

    QStringList run()
    {
        faults_.start();
        startUp();
        if (check("start-up"))
            pollAWhile();
        if (check("polling"))
            download(QStringLiteral("download"));
        if (check("download"))
            pumpTest();
        if (check("pump test"))
            accessDialogue();
        if (check("password and levels"))
            calmDown();
        check("end");
        // What the user was told, for a replayed seed's log.
        for (QString t : d_.boxes().texts())
            log_.note(QStringLiteral("box: ") + t.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                                                     .replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        return failures_;
    }

    const QStringList& secrets() const { return secrets_; }

private:
    void fail(const QString& why)
    {
        if (failures_.size() < 5)
            failures_ << QStringLiteral("at %1 ms: %2").arg(d_.clock().nowMs()).arg(why);
        log_.note(QStringLiteral("FAILED: ") + why);
    }

    // An image the session reported as read or written against the
    // controller's words.
    void expectHeld(const QString& what, const SettingsWords& words, const QList<int>& addresses)
    {
        const QString wrong = WordDifferences(words, HeldWords(d_.device()), addresses);
        if (!wrong.isEmpty())
            fail(what + QStringLiteral(" reported, but ") + wrong);
    }

    // Invariants that hold whenever the link has settled.
    bool check(const QString& step)
    {
        if (d_.online() && !d_.linkScheduled())
            fail(step + QStringLiteral(": online with nothing scheduled"));
        for (const QString& t : d_.boxes().texts()) {
            for (const QString& secret : secrets_) {
                if (t.contains(secret))
                    fail(QStringLiteral("a password is shown in a box"));
            }
        }
        return failures_.isEmpty();
    }

    void written(const QByteArray& request)
    {
        log_.line(QStringLiteral("> %1 %2")
                      .arg(d_.port().parity() == Parity::Mark ? 'M' : 'S')
                      .arg(ShownRequest(request)));
        const quint8 tag = d_.pendingTag();
        // Another request while a whole answer is still on the line: that
        // answer would arrive for this one. The same request again is no
        // other one. (The rest of an answer that has begun to arrive, or a
        // stray byte after it, is judged by the answer lengths instead.)
        if (d_.port().answersNotBegun() > 0 && !(tag == lastTag_ && request == lastRequest_))
            fail(QStringLiteral("two requests outstanding: %1 sent while the answer to %2 is on its way (the line "
                                "quiet for %3 ms)")
                     .arg(ShownRequest(request), ShownRequest(lastRequest_))
                     .arg(d_.clock().nowMs() - lastByteAt_));
        // The dongle takes no word write: one in its dialogue comes from a
        // step left over from an earlier transfer.
        if (isWordWrite(request) && d_.port().parity() == Parity::Space)
            fail(QStringLiteral("a word write in the dongle's dialogue: ") + ShownRequest(request));
        // The dongle takes no word write: one in its dialogue comes from a
        // step left over from an earlier transfer.
        if (isWordWrite(request) && d_.port().parity() == Parity::Space)
            fail(QStringLiteral("a word write in the dongle's dialogue: ") + ShownRequest(request));
        lastTag_ = tag;
        lastRequest_ = request;
    }

    void delivered(const QByteArray& request, const QByteArray& chunk)
    {
        // A flood is shown by its size.
        const QString bytes = chunk.size() > 40 ? QStringLiteral("(%1 bytes)").arg(chunk.size())
                                                : QString::fromLatin1(chunk.toHex(' ').toUpper());
        log_.line(QStringLiteral("< %1   (to %2)").arg(bytes, ShownRequest(request).left(17)));
        lastByteAt_ = d_.clock().nowMs();
        if (downloading_ && isWordWrite(request) && chunk.startsWith('Y')) {
            const int a = addressOf(request);
            if (a >= 0 && a < 32)
                acknowledged_.insert(a);
        }
    }

    bool polling() { return d_.online() && d_.pendingTag() == Tag::LiveData && !d_.downloadRunning(); }

    void startUp()
    {
        log_.note(QStringLiteral("start-up"));
        d_.runUntil([this] { return polling(); }, 12000);
        if (!d_.online()) {
            log_.note(QStringLiteral("upload"));
            d_.upload();
            d_.runUntil([this] { return polling(); }, 12000);
        }
    }

    // Runs a download to its end: the restart answered, or given up. The
    // controller first holds other values, so that a word that never
    // arrives shows. False when it never ended.
    bool download(const QString& what)
    {
        log_.note(what);
        for (int a : DownloadAddresses())
            d_.device().words[a] = quint16(~d_.settingsWord(a));
        const int boxesBefore = int(d_.boxes().shown().size());
        acknowledged_.clear();
        downloading_ = true;
        d_.download();
        d_.runUntil([this] { return !d_.downloadRunning() && d_.transferStep() == 0 && (polling() || !d_.online()); },
                    kDownloadLimitMs);
        downloading_ = false;
        if (d_.downloadRunning()) {
            fail(QStringLiteral("the download neither ended nor gave up in %1 s").arg(kDownloadLimitMs / 1000));
            return false;
        }
        const QStringList boxes = d_.boxes().texts().mid(boxesBefore);
        for (const QString& b : boxes) {
            if (!b.startsWith(kNotCompleted))
                continue;
            const int said = b.mid(kNotCompleted.size()).section(QLatin1Char(' '), 0, 0).toInt();
            log_.note(QStringLiteral("download not completed, %1 written").arg(said));
            // Never more than the controller acknowledged; one fewer where the
            // answer to the word in flight came behind bytes the link had
            // already rejected, and the link gave up before a re-send was
            // answered.
            if (said > acknowledged_.size() || said + 1 < acknowledged_.size())
                fail(QStringLiteral("\"not completed\" says %1 words, the controller acknowledged %2")
                         .arg(said)
                         .arg(acknowledged_.size()));
        }
        return true;
    }

    void pollAWhile() { d_.run(rng_.between(200, 3000)); }

    void pumpTest()
    {
        if (!polling())
            return;
        log_.note(QStringLiteral("pump test"));
        d_.startPumpTest(rng_.between(0, 100));
        d_.run(rng_.between(500, 4000));
        d_.stopPumpTest();
        d_.run(rng_.between(100, 1000));
    }

    static QString randomPassword(Random& rng)
    {
        const QByteArray chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
        // A letter first: a password of digits only could pass for a time
        // in the log.
        QString p(QLatin1Char(chars[rng.between(0, 25)]));
        for (int i = rng.between(3, 9); i > 0; --i)
            p += QLatin1Char(chars[rng.between(0, int(chars.size()) - 1)]);
        return p;
    }

    void accessDialogue()
    {
        if (!polling())
            return;
        log_.note(QStringLiteral("login"));
        d_.openLogin();
        d_.enterPassword(password_);
        d_.runUntil([this] { return d_.accessViewShown() || !d_.online(); }, 5000);
        if (!d_.accessViewShown()) {
            d_.closeAccessViews();
            return;
        }
        if (rng_.chance(50)) {
            const QString next = randomPassword(rng_);
            secrets_ << next << QString::fromLatin1(PasswordToBytes(next).toHex(' ').toUpper());
            log_.note(QStringLiteral("password change"));
            d_.startPasswordChange();
            d_.enterPassword(password_);
            d_.runUntil([this] { return d_.passwordPrompt() == QStringLiteral("Enter New Password :") || !d_.online(); },
                        5000);
            if (d_.passwordPrompt() == QStringLiteral("Enter New Password :")) {
                d_.enterPassword(next);
                d_.enterPassword(next);
                d_.runUntil([this] { return !d_.accessViewShown() || !d_.online(); }, 5000);
            }
            if (d_.device().password == PasswordToBytes(next))
                password_ = next;
        } else {
            log_.note(QStringLiteral("levels"));
            d_.sendLevels(rng_.chance(50) ? 1 : 3);
            d_.runUntil([this] { return (!d_.accessViewShown() && polling()) || !d_.online(); }, 15000);
        }
        if (d_.accessViewShown())
            d_.closeAccessViews();
        d_.run(200);
    }

    // On a calm line everything succeeds: an upload reads what the
    // controller holds, a download of other values writes all 22 words and
    // the restart, the read-back finds them, and polling goes on.
    void calmDown()
    {
        faults_.calm();
        // Whatever the faults' requests were still owed has come out.
        d_.runUntil([this] { return d_.clock().nowMs() > d_.device().busyUntilMs(); }, 30000);
        d_.run(3000);
        log_.note(QStringLiteral("calm upload"));
        const int uploadsBefore = uploads_;
        d_.upload();
        if (!d_.runUntil([&] { return uploads_ > uploadsBefore && polling(); }, 15000)) {
            fail(QStringLiteral("no upload and polling on a calm line"));
            return;
        }
        const SettingsWords words = RandomSettingsWords(rng_);
        d_.setSettingsWords(words);
        const int completedBefore = downloadsCompleted_;
        const int boxesBefore = int(d_.boxes().shown().size());
        const int readBacksBefore = readBacks_;
        if (!download(QStringLiteral("calm download")))
            return;
        if (downloadsCompleted_ == completedBefore || acknowledged_.size() != 22)
            fail(QStringLiteral("a download on a calm line did not complete: %1 of 22 words acknowledged")
                     .arg(acknowledged_.size()));
        expectHeld(QStringLiteral("calm download"), words, DownloadAddresses());
        if (!d_.runUntil([&] { return polling() && readBacks_ > readBacksBefore; }, 5000))
            fail(QStringLiteral("no read-back and polling after a download on a calm line"));
        const QStringList said = d_.boxes().texts().mid(boxesBefore);
        if (!said.isEmpty())
            fail(QStringLiteral("a download on a calm line said: ") + said.join(QStringLiteral(" | ")));
    }

    Random rng_;
    SessionDriver d_;
    SoakLog& log_;
    FaultInjector faults_;
    QStringList failures_;
    quint8 lastTag_ = 0;
    QByteArray lastRequest_;
    qint64 lastByteAt_ = 0;
    bool downloading_ = false;
    QSet<int> acknowledged_;
    int uploads_ = 0;
    int readBacks_ = 0;
    int downloadsCompleted_ = 0;
    QString password_ = QStringLiteral("QTX");
    QStringList secrets_ = {QStringLiteral("QTX0000000"), QStringLiteral("51 54 58 30 30 30 30 30 30 30")};
};

} // namespace

SoakResult RunSoakSession(quint32 seed, const SoakOptions& options)
{
    SoakLog log;
    SoakResult r;
    QStringList secrets;
    {
        SoakSession s(seed, options, log);
        r.failures = s.run();
        secrets = s.secrets();
    }
    log.setClock(nullptr); // that run's clock is gone
    if (options.cli && r.failures.isEmpty())
        r.failures = RunCliSoak(seed, options, log);
    for (const QString& secret : std::as_const(secrets)) {
        const int at = int(log.text().indexOf(secret));
        if (at >= 0)
            r.failures << QStringLiteral("a password is in log line %1")
                              .arg(log.text().left(at).count(QLatin1Char('\n')) + 1);
    }
    r.log = log.text();
    return r;
}
