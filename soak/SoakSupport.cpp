// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak/SoakSupport.h"

#include <QLoggingCategory>

#include "platform/Clock.h"
#include "settings/SettingsCatalogue.h"

namespace {

// Scrambles a 64-bit value: a constant is added, then each of three steps folds the high bits down
// by xor, and the first two also multiply. Both the seeding and each draw pass through it.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// How often each fault is drawn, against the others chosen.
struct Weighted {
    // The line fault itself.
    sim::Fault fault;
    // Its share of the draw; only the weights of the chosen faults count toward the total.
    int weight;
};
// The order of this table is also the order of SoakFaults() and of the walk in inject().
const Weighted kWeights[] = {
    {sim::Fault::Delay, 16},        {sim::Fault::DropAnswer, 10},      {sim::Fault::Split, 8},
    {sim::Fault::BadChecksum, 6},   {sim::Fault::StrayByte, 6},        {sim::Fault::WrongLetter, 6},
    {sim::Fault::LateStrayByte, 6}, {sim::Fault::PassingLetter, 6},    {sim::Fault::ShortAnswer, 5},
    {sim::Fault::LongAnswer, 5},    {sim::Fault::LongValidAnswer, 5},  {sim::Fault::GarbagePrefix, 5},
    {sim::Fault::ByteByByte, 6},    {sim::Fault::Flood, 3},            {sim::Fault::Silent, 8},
    {sim::Fault::SilentAfterRestart, 3}, {sim::Fault::Vanish, 4},
};

// The soak whose log takes the program's diagnostics (one at a time).
SoakLog* logging = nullptr;

} // namespace

// The seed is shifted up and its low bit set before mixing, so distinct 32-bit seeds start from
// distinct odd inputs: seed 0 gives 1, seed 1 gives 3.
Random::Random(quint32 seed) : state_(mix(quint64(seed) << 1 | 1)) {}

// Needs hi >= lo. Each draw advances the state and reduces it modulo the span: for lo 3 and hi 8
// the span is 6, and a state leaving 4 gives 7.
int Random::between(int lo, int hi)
{
    state_ = mix(state_);
    return lo + int(state_ % quint64(hi - lo + 1));
}

QList<sim::Fault> SoakFaults()
{
    QList<sim::Fault> out;
    for (const Weighted& w : kWeights)
        out << w.fault;
    return out;
}

// An empty or all-comma text yields an empty list and true; a repeated name is kept once.
bool ParseSoakFaults(const QString& text, QList<sim::Fault>* faults)
{
    if (text == QLatin1String("all")) {
        *faults = SoakFaults();
        return true;
    }
    // The list is cleared first, so on a false return it holds the names parsed before the unknown
    // one.
    faults->clear();
    for (const QString& name : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<sim::Fault> f = sim::FaultByName(name.trimmed());
        // A known fault outside the soak's table is refused like an unknown name.
        if (!f || !SoakFaults().contains(*f))
            return false;
        if (!faults->contains(*f))
            *faults << *f;
    }
    return true;
}

SoakLog::SoakLog()
{
    // The session's diagnostics, request bytes included, go into the log
    // too: no password may be in them either.
    QLoggingCategory::setFilterRules(QStringLiteral("qtx.*.debug=true"));
    // One log at a time: a second SoakLog would take over the handler, and either destructor
    // clears this pointer.
    logging = this;
    // The previous handler is kept so the destructor can restore it.
    previousHandler_ = qInstallMessageHandler(&SoakLog::diagnostic);
}

SoakLog::~SoakLog()
{
    qInstallMessageHandler(previousHandler_);
    logging = nullptr;
}

// Lines written with no clock set, such as after the session's clock is gone, carry time 0.
qint64 SoakLog::now() const { return clock_ ? clock_->nowMs() : 0; }

void SoakLog::note(const QString& what) { line(QStringLiteral("# ") + what); }

// Each line is the virtual time in ms, a space, then the text.
void SoakLog::line(const QString& text) { text_ += QStringLiteral("%1 %2\n").arg(now()).arg(text); }

void SoakLog::diagnostic(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // A diagnostic arriving when no log is alive is dropped; the message type is ignored.
    if (logging)
        logging->line(QLatin1String(context.category) + QStringLiteral(": ") + message);
}

QString ShownRequest(const QByteArray& bytes)
{
    // A 12-byte frame starting with p or P shows only its first byte in hex, followed by eleven
    // masked bytes.
    if (bytes.size() == 12 && (bytes[0] == 'p' || bytes[0] == 'P'))
        return QString::fromLatin1(bytes.left(1).toHex().toUpper()) + QStringLiteral(" **").repeated(11);
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

const QList<int>& AllAddresses()
{
    // Built once, on the first call: addresses 0 to kSettingsWords - 1.
    static const QList<int> all = [] {
        QList<int> out;
        for (int a = 0; a < kSettingsWords; ++a)
            out << a;
        return out;
    }();
    return all;
}

const QList<int>& DownloadAddresses()
{
    // 22 addresses; 6 through 15 are not written by a download.
    static const QList<int> written = {0,  1,  2,  3,  4,  5,  16, 17, 18, 19, 20,
                                       21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    return written;
}

SettingsWords HeldWords(const sim::Device& device)
{
    SettingsWords w{};
    std::copy(device.words.begin(), device.words.end(), w.begin());
    return w;
}

SettingsWords RandomSettingsWords(Random& rng)
{
    // Starts from a fresh device's words, so bits outside the catalogue keep those values.
    SettingsRecord record = RecordFromWords(HeldWords(sim::Device()));
    for (const SettingInfo& s : SettingsCatalogue()) {
        const int v = rng.between(s.minimum, s.maximum);
        if (s.flagBit < 0)
            record[s.slot] = v;
        else
            record[s.slot] = (record[s.slot] & ~(1 << s.flagBit)) | ((v & 1) << s.flagBit);
    }
    return PackSettingsWords(record);
}

QString WordDifferences(const SettingsWords& reported, const SettingsWords& held, const QList<int>& addresses)
{
    QStringList out;
    for (int a : addresses) {
        // Compared as 16-bit words, so equal bit patterns match whatever the signedness of the
        // stored type.
        if (quint16(reported[a]) != quint16(held[a]))
            out << QStringLiteral("word %1 is %2, the controller holds %3")
                       .arg(a)
                       .arg(quint16(reported[a]))
                       .arg(quint16(held[a]));
    }
    return out.join(QStringLiteral(", "));
}

FaultInjector::FaultInjector(VirtualClock& clock, sim::Device& device, Random& rng, QList<sim::Fault> faults,
                             SoakLog& log)
    : clock_(clock), device_(device), rng_(rng), faults_(std::move(faults)), log_(log)
{
}

FaultInjector::~FaultInjector()
{
    // Every event ever scheduled is cancelled, so no callback can reach this injector after it is
    // gone.
    for (int id : std::as_const(events_))
        clock_.cancel(id);
}

void FaultInjector::start()
{
    // Cleared before the first event is scheduled; later() skips any callback that fires while
    // calm_ is set.
    calm_ = false;
    scheduleNext();
}

void FaultInjector::calm()
{
    calm_ = true;
    log_.note(QStringLiteral("faults end"));
    device_.clearFaults();
    if (device_.vanished()) {
        // Counted as a vanishing even when the device is brought back here rather than by
        // inject().
        vanishedOnce_ = true;
        device_.reappear();
    }
}

void FaultInjector::later(int ms, std::function<void()> fn)
{
    // Once calm() is called, events still queued fire but do nothing, which also ends the
    // scheduleNext() chain.
    events_ << clock_.schedule(clock_.nowMs() + ms, [this, fn = std::move(fn)] {
        if (!calm_)
            fn();
    });
}

void FaultInjector::scheduleNext()
{
    // With no faults chosen, nothing is ever injected.
    if (faults_.isEmpty())
        return;
    later(rng_.between(50, 1500), [this] {
        inject();
        scheduleNext();
    });
}

void FaultInjector::inject()
{
    using sim::Fault;
    // A device gone (now, or at the request it was set to vanish at) comes
    // back a while later, as a re-plugged adapter does.
    if (device_.vanished() && !reappearing_) {
        vanishedOnce_ = reappearing_ = true;
        const int ms = rng_.between(300, 4000);
        log_.note(QStringLiteral("fault: the device back in %1 ms").arg(ms));
        later(ms, [this] {
            reappearing_ = false;
            if (device_.vanished())
                device_.reappear();
        });
    }
    int total = 0;
    for (const Weighted& w : kWeights)
        total += faults_.contains(w.fault) ? w.weight : 0;
    // Walks the chosen faults in table order, subtracting weights until pick reaches zero: with
    // only Delay (16) and Split (8), the total is 24; a pick of 16 gives Delay, and 17 leaves 1,
    // then -7, giving Split.
    int pick = rng_.between(1, total);
    Fault fault = faults_.first();
    for (const Weighted& w : kWeights) {
        if (!faults_.contains(w.fault))
            continue;
        pick -= w.weight;
        if (pick <= 0) {
            fault = w.fault;
            break;
        }
    }
    const QString name = sim::FaultName(fault);
    switch (fault) {
    case Fault::Delay: {
        // Several in a row queue behind each other.
        const int n = rng_.between(1, 3);
        device_.next(fault, n);
        log_.note(QStringLiteral("fault: delay x%1").arg(n));
        break;
    }
    case Fault::Silent:
    case Fault::SilentAfterRestart: {
        const int ms = fault == Fault::Silent ? rng_.between(200, 3500) : rng_.between(2000, 10000);
        device_.next(fault);
        log_.note(QStringLiteral("fault: %1 for %2 ms").arg(name).arg(ms));
        // Silence ends when clearFaults() runs, after the drawn time.
        later(ms, [this] { device_.clearFaults(); });
        break;
    }
    case Fault::Vanish: {
        // Never a second vanishing while the device is gone or its return is pending.
        if (device_.vanished() || reappearing_)
            break;
        if (rng_.chance(50)) {
            device_.next(fault);
            log_.note(QStringLiteral("fault: vanish"));
        } else {
            // The other half of the time, it vanishes at a request 1 to 40 beyond the count served
            // so far.
            const int request = device_.requests() + rng_.between(1, 40);
            device_.at(request, fault);
            log_.note(QStringLiteral("fault: vanish at request %1").arg(request));
        }
        break;
    }
    default:
        device_.next(fault);
        log_.note(QStringLiteral("fault: ") + name);
        break;
    }
}
