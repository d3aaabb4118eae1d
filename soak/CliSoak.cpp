// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak/CliSoak.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <optional>

#include "cli/CliRunner.h"
#include "cli/SessionFactory.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "sim/SimComPort.h"
#include "settings/MapFile.h"

namespace {

// Far beyond what any command takes while the link retries and gives up.
constexpr qint64 kFaultedLimitMs = 120000;
constexpr qint64 kCalmLimitMs = 60000;

std::optional<SettingsWords> MapFileWords(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMapFileSize);
    if (!bytes)
        return std::nullopt;
    SettingsWords words{};
    for (int page = 1; page <= kSettingsPages; ++page) {
        bool ok = false;
        const QByteArray pageBytes = MapFilePage(*bytes, page, &ok);
        if (!ok || !PutPageWords(words, page, pageBytes))
            return std::nullopt;
    }
    return words;
}

class CliSoak {
public:
    CliSoak(quint32 seed, const SoakOptions& options, SoakLog& log)
        : rng_(~seed), device_(seed), port_(clock_, device_), log_(log),
          faults_(clock_, device_, rng_, options.faults, log)
    {
        log_.setClock(&clock_);
        port_.onWrite = [this](const QByteArray& r) {
            log_.line(QStringLiteral("> %1 %2").arg(port_.parity() == Parity::Mark ? 'M' : 'S').arg(ShownRequest(r)));
        };
        port_.onDeliver = [this](const QByteArray&, const QByteArray& c) {
            log_.line(QStringLiteral("< ") + (c.size() > 40 ? QStringLiteral("(%1 bytes)").arg(c.size())
                                                            : QString::fromLatin1(c.toHex(' ').toUpper())));
        };
    }

    QStringList run()
    {
        if (!dir_.isValid())
            return {QStringLiteral("no scratch folder for qtx-cli's files")};
        faults_.start();
        runCommand(pickCommand(), false);
        faults_.calm();
        // Whatever the faults' requests were still owed has come out.
        clock_.advance(qMax<qint64>(device_.busyUntilMs() - clock_.nowMs(), 0) + 1000);
        runCommand(pickCommand(), true);
        return failures_;
    }

private:
    CliCommand pickCommand()
    {
        const CliCommand commands[] = {CliCommand::Read, CliCommand::Write, CliCommand::Watch, CliCommand::Lock};
        return commands[rng_.between(0, 3)];
    }

    void fail(const QString& why)
    {
        failures_ << QStringLiteral("at %1 ms: %2").arg(clock_.nowMs()).arg(why);
        log_.note(QStringLiteral("FAILED: ") + why);
    }

    void runCommand(CliCommand command, bool calm)
    {
        CliOptions o;
        o.command = command;
        SettingsWords fileWords{};
        const QString name = CommandName(command) + (calm ? QStringLiteral(" on a calm line") : QString());
        switch (command) {
        case CliCommand::Read:
            o.file = dir_.filePath(QStringLiteral("read.Qtx"));
            QFile::remove(o.file);
            break;
        case CliCommand::Write: {
            fileWords = RandomSettingsWords(rng_);
            std::array<int, kSettingsWords> w{};
            std::copy(fileWords.begin(), fileWords.end(), w.begin());
            o.file = dir_.filePath(QStringLiteral("write.Qtx"));
            if (!WriteFileAtomically(o.file, BuildMapFile(device_.controllerId, w), nullptr)) {
                fail(QStringLiteral("cannot write ") + o.file);
                return;
            }
            o.verify = rng_.chance(80);
            // With a backup the controller is read before it is written.
            o.backup = rng_.chance(50);
            // The controller holds other values, so that a word never written shows.
            for (int a : DownloadAddresses())
                device_.words[a] = quint16(~fileWords[a]);
            break;
        }
        case CliCommand::Watch: o.seconds = rng_.between(1, 4); break;
        case CliCommand::Lock: device_.locked = false; break;
        default: break;
        }
        log_.note(QStringLiteral("qtx-cli %1%2%3").arg(CommandName(command),
                                                       o.verify ? QString() : QStringLiteral(" --no-verify"),
                                                       o.backup ? QString() : QStringLiteral(" --no-backup")) +
                  (calm ? QStringLiteral(", on a calm line") : QString()));

        QString out, err;
        std::optional<ExitCode> code;
        auto session = CreateCliSession(clock_, port_, QStringLiteral("COM1"));
        auto runner = std::make_unique<CliRunner>(
            o, *session, clock_,
            CliStreams{[&out](const QString& t) { out += t; }, [&err](const QString& t) { err += t; }},
            [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(0)); });
        runner->backupFolder = dir_.filePath(QStringLiteral("backups"));
        runner->onDone = [&code](ExitCode c) { code = c; };
        runner->start();
        clock_.runUntil([&] { return code.has_value(); }, calm ? kCalmLimitMs : kFaultedLimitMs);
        // The command's session goes before the next one opens the port.
        runner.reset();
        session.reset();
        QDir(dir_.filePath(QStringLiteral("backups"))).removeRecursively();
        for (const QString& l : (out + err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            log_.line(QStringLiteral("qtx-cli: ") + l);
        if (!code) {
            fail(QStringLiteral("qtx-cli %1 never ended in %2 s")
                     .arg(name)
                     .arg((calm ? kCalmLimitMs : kFaultedLimitMs) / 1000));
            return;
        }
        log_.note(QStringLiteral("qtx-cli %1: exit %2").arg(name).arg(ToInt(*code)));
        const QString ended = QStringLiteral("qtx-cli %1 ended with %2").arg(name).arg(ToInt(*code));
        if (*code != ExitCode::Success) {
            if (calm || !mayEndWith(*code, command, fileWords))
                fail(ended + QStringLiteral(": ") + err.trimmed().replace(QLatin1Char('\n'), QStringLiteral(" / ")));
            return;
        }
        switch (command) {
        case CliCommand::Read: {
            // What the controller holds, as the program saves it (the
            // reserved words as 0, every setting as the controls hold it).
            const SettingsWords held = PackSettingsWords(RecordFromWords(HeldWords(device_)));
            const std::optional<SettingsWords> saved = MapFileWords(o.file);
            if (!saved)
                fail(ended + QStringLiteral(", but its file cannot be read"));
            else if (const QString wrong = WordDifferences(*saved, held, AllAddresses()); !wrong.isEmpty())
                fail(ended + QStringLiteral(", but in the file ") + wrong);
            break;
        }
        case CliCommand::Write:
            if (const QString wrong = WordDifferences(fileWords, HeldWords(device_), DownloadAddresses());
                !wrong.isEmpty())
                fail(ended + QStringLiteral(", but written ") + wrong);
            if (o.verify && !out.contains(QStringLiteral("verified, all 22 settings words match")))
                fail(ended + QStringLiteral(" without the read-back"));
            break;
        case CliCommand::Watch: {
            // On a calm line a value about every 100 ms.
            const int lines = int(out.count(QLatin1Char('\n')));
            if (lines < (calm ? *o.seconds * 5 : 1))
                fail(ended + QStringLiteral(" after %1 values in %2 s").arg(lines).arg(*o.seconds));
            break;
        }
        case CliCommand::Lock:
            if (!device_.locked)
                fail(ended + QStringLiteral(", but the controller was never locked"));
            break;
        default: break;
        }
    }

    // The ends a faulted line may bring.
    bool mayEndWith(ExitCode code, CliCommand command, const SettingsWords& fileWords) const
    {
        switch (code) {
        case ExitCode::Dongle:
        case ExitCode::Controller: return true;
        case ExitCode::Port: return faults_.vanishedOnce() || device_.vanished();
        // Only when the controller does not hold what was written.
        case ExitCode::Verify:
            return command == CliCommand::Write &&
                   !WordDifferences(fileWords, HeldWords(device_), DownloadAddresses()).isEmpty();
        default: return false;
        }
    }

    Random rng_;
    VirtualClock clock_;
    sim::Device device_;
    SimComPort port_;
    SoakLog& log_;
    FaultInjector faults_;
    QTemporaryDir dir_;
    QStringList failures_;
};

} // namespace

QStringList RunCliSoak(quint32 seed, const SoakOptions& options, SoakLog& log)
{
    CliSoak s(seed, options, log);
    return s.run();
}
