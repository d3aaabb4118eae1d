#include "soak/Soak.h"

#include <QLoggingCategory>
#include <QSet>
#include <array>

#include "access/Password.h"
#include "link/Frames.h"
#include "soak/SessionDriver.h"

namespace {

const int kDownloadAddresses[] = {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
const QString kNotCompleted = QStringLiteral("Download is not completed !!!\r\r\n");

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Random {
public:
    explicit Random(quint32 seed) : state_(mix(quint64(seed) << 1 | 1)) {}
    int between(int lo, int hi) // inclusive
    {
        state_ = mix(state_);
        return lo + int(state_ % quint64(hi - lo + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    quint64 state_;
};

int addressOf(const QByteArray& writeFrame) { return WordAt(writeFrame, 1); }

bool isWordWrite(const QByteArray& frame) { return frame.size() == 6 && frame[0] == 'C'; }

// A request as the log shows it: a password never appears.
QString shown(const QByteArray& bytes)
{
    if (bytes.size() == 12 && (bytes[0] == 'p' || bytes[0] == 'P'))
        return QString::fromLatin1(bytes.left(1).toHex().toUpper()) + QStringLiteral(" **").repeated(11);
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

class SoakSession;
// The session whose diagnostics log is being written (one at a time).
SoakSession* logging = nullptr;

class SoakSession {
public:
    explicit SoakSession(quint32 seed) : rng_(seed), d_({seed, {QStringLiteral("-O")}})
    {
        d_.port().onWrite = [this](const QByteArray& r) { written(r); };
        d_.port().onDeliver = [this](const QByteArray& r, const QByteArray& c) { delivered(r, c); };
        // The session's diagnostics, request bytes included, go into the
        // log too: no password may be in them either.
        QLoggingCategory::setFilterRules(QStringLiteral("qtx.*.debug=true"));
        logging = this;
        previousHandler_ = qInstallMessageHandler(&SoakSession::diagnostic);
    }

    ~SoakSession()
    {
        qInstallMessageHandler(previousHandler_);
        logging = nullptr;
    }

    SoakSession(const SoakSession&) = delete;
    SoakSession& operator=(const SoakSession&) = delete;

    SoakResult run()
    {
        injectFaults();
        startUp();
        if (check("start-up"))
            pollAWhile();
        if (check("polling"))
            downloadOnce();
        if (check("download"))
            pumpTest();
        if (check("pump test"))
            accessDialogue();
        if (check("password and levels"))
            calmDown();
        check("end");
        // What the user was told, for a replayed seed's log.
        for (QString t : d_.boxes().texts())
            note(QStringLiteral("box: ") +
                 t.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        SoakResult r;
        r.failures = failures_;
        for (const QString& secret : secrets_) {
            const int at = int(log_.indexOf(secret));
            if (at >= 0)
                r.failures << QStringLiteral("a password is in log line %1").arg(log_.left(at).count(QLatin1Char('\n')) + 1);
        }
        r.log = log_;
        return r;
    }

private:
    void note(const QString& what) { log_ += QStringLiteral("%1 # %2\n").arg(d_.clock().nowMs()).arg(what); }

    static void diagnostic(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (logging)
            logging->log_ += QStringLiteral("%1 %2: %3\n")
                                 .arg(logging->d_.clock().nowMs())
                                 .arg(QLatin1String(context.category), message);
    }

    void fail(const QString& why)
    {
        if (failures_.size() < 5)
            failures_ << QStringLiteral("at %1 ms: %2").arg(d_.clock().nowMs()).arg(why);
        note(QStringLiteral("FAILED: ") + why);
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
        log_ += QStringLiteral("%1 > %2 %3\n")
                    .arg(d_.clock().nowMs())
                    .arg(d_.port().parity() == Parity::Mark ? 'M' : 'S')
                    .arg(shown(request));
        const quint8 tag = d_.pendingTag();
        // Another request while a whole answer is still on the line: that
        // answer would arrive for this one. The same request again is no
        // other one. (The rest of an answer that has begun to arrive, or a
        // stray byte after it, is judged by the answer lengths instead.)
        if (d_.port().answersNotBegun() > 0 && !(tag == lastTag_ && request == lastRequest_))
            fail(QStringLiteral("two requests outstanding: %1 sent while the answer to %2 is on its way")
                     .arg(shown(request), shown(lastRequest_)));
        lastTag_ = tag;
        lastRequest_ = request;
        if (downloading_ && request == "R")
            restartSent_ = true;
    }

    void delivered(const QByteArray& request, const QByteArray& chunk)
    {
        log_ += QStringLiteral("%1 < %2   (to %3)\n")
                    .arg(d_.clock().nowMs())
                    .arg(QString::fromLatin1(chunk.toHex(' ').toUpper()), shown(request).left(17));
        if (downloading_ && isWordWrite(request) && chunk.startsWith('Y')) {
            const int a = addressOf(request);
            if (a >= 0 && a < 32)
                acknowledged_.insert(a);
        }
    }

    // Faults at random moments for as long as the session runs: lost, late,
    // split, spoiled or foreign answers, a silent controller, the device gone
    // and back.
    void injectFaults()
    {
        using sim::Fault;
        d_.clock().schedule(d_.clock().nowMs() + rng_.between(50, 1500), [this] {
            if (calm_)
                return;
            const int pick = rng_.between(1, 100);
            sim::Device& dev = d_.device();
            if (pick <= 25) {
                dev.next(Fault::Delay);
                note(QStringLiteral("fault: next answer 600 ms late"));
            } else if (pick <= 40) {
                dev.next(Fault::DropAnswer);
                note(QStringLiteral("fault: next answer lost"));
            } else if (pick <= 52) {
                dev.next(Fault::Split);
                note(QStringLiteral("fault: next answer split"));
            } else if (pick <= 62) {
                dev.next(Fault::BadChecksum);
                note(QStringLiteral("fault: next checksum wrong"));
            } else if (pick <= 72) {
                dev.next(Fault::StrayByte);
                note(QStringLiteral("fault: a stray byte after the next answer"));
            } else if (pick <= 82) {
                dev.next(Fault::WrongLetter);
                note(QStringLiteral("fault: next answer with a wrong letter"));
            } else if (pick <= 95) {
                const int ms = rng_.between(200, 3500);
                dev.next(Fault::Silent);
                note(QStringLiteral("fault: silent for %1 ms").arg(ms));
                d_.clock().schedule(d_.clock().nowMs() + ms, [this] { d_.device().clearFaults(); });
            } else if (!dev.vanished()) {
                const int ms = rng_.between(300, 4000);
                dev.next(Fault::Vanish);
                note(QStringLiteral("fault: the device gone for %1 ms").arg(ms));
                d_.clock().schedule(d_.clock().nowMs() + ms, [this] {
                    if (d_.device().vanished())
                        d_.device().reappear();
                });
            }
            injectFaults();
        });
    }

    bool polling()
    {
        return d_.online() && d_.pendingTag() == Tag::LiveData && !d_.downloadRunning();
    }

    void startUp()
    {
        note(QStringLiteral("start-up"));
        d_.runUntil([this] { return polling(); }, 12000);
        if (!d_.online()) {
            note(QStringLiteral("upload"));
            d_.upload();
            d_.runUntil([this] { return polling(); }, 12000);
        }
    }

    void downloadOnce()
    {
        // The controller holds other values, so a word that never arrives
        // shows; what the download must write is what the window shows now.
        std::array<quint16, 32> expected{};
        for (int a : kDownloadAddresses) {
            expected[a] = d_.settingsWord(a);
            d_.device().words[a] = quint16(~expected[a]);
        }
        const int boxesBefore = int(d_.boxes().shown().size());
        note(QStringLiteral("download"));
        acknowledged_.clear();
        downloading_ = true;
        restartSent_ = false;
        d_.download();
        d_.runUntil([this] { return !d_.downloadRunning() && d_.transferStep() == 0 && (polling() || !d_.online()); },
                    40000);
        downloading_ = false;
        if (d_.downloadRunning()) {
            fail(QStringLiteral("the download neither ended nor gave up in 40 s"));
            return;
        }
        const QStringList boxes = d_.boxes().texts().mid(boxesBefore);
        QString notCompleted;
        for (const QString& b : boxes) {
            if (b.startsWith(kNotCompleted))
                notCompleted = b;
        }
        if (!notCompleted.isEmpty()) {
            const int said = notCompleted.mid(kNotCompleted.size()).section(QLatin1Char(' '), 0, 0).toInt();
            note(QStringLiteral("download not completed, %1 written").arg(said));
            if (said != acknowledged_.size())
                fail(QStringLiteral("\"not completed\" says %1 words, the controller acknowledged %2")
                         .arg(said)
                         .arg(acknowledged_.size()));
            return;
        }
        if (restartSent_ && d_.transferStep() == 0 && d_.online()) {
            note(QStringLiteral("download complete"));
            for (int a : kDownloadAddresses) {
                if (d_.device().words[a] != expected[a])
                    fail(QStringLiteral("download reported complete, but word %1 holds %2, not %3")
                             .arg(a)
                             .arg(d_.device().words[a])
                             .arg(expected[a]));
            }
        }
    }

    void pollAWhile()
    {
        d_.run(rng_.between(200, 3000));
    }

    void pumpTest()
    {
        if (!polling())
            return;
        note(QStringLiteral("pump test"));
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
        note(QStringLiteral("login"));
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
            note(QStringLiteral("password change"));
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
            note(QStringLiteral("levels"));
            d_.sendLevels(rng_.chance(50) ? 1 : 3);
            d_.runUntil([this] { return (!d_.accessViewShown() && polling()) || !d_.online(); }, 15000);
        }
        if (d_.accessViewShown())
            d_.closeAccessViews();
        d_.run(200);
    }

    void calmDown()
    {
        calm_ = true;
        note(QStringLiteral("faults end"));
        d_.device().clearFaults();
        if (d_.device().vanished())
            d_.device().reappear();
        d_.run(3000);
        if (!d_.online()) {
            note(QStringLiteral("upload"));
            d_.upload();
        }
        if (!d_.runUntil([this] { return polling(); }, 15000))
            fail(QStringLiteral("no polling on a calm line"));
    }

    Random rng_;
    SessionDriver d_;
    QString log_;
    QStringList failures_;
    quint8 lastTag_ = 0;
    QByteArray lastRequest_;
    bool downloading_ = false;
    bool restartSent_ = false;
    QSet<int> acknowledged_;
    bool calm_ = false;
    QString password_ = QStringLiteral("QTX");
    QStringList secrets_ = {QStringLiteral("QTX0000000"), QStringLiteral("51 54 58 30 30 30 30 30 30 30")};
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace

SoakResult RunSoakSession(quint32 seed)
{
    SoakSession s(seed);
    return s.run();
}
