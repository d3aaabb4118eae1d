// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/Files.h"
#include "platform/ShippedFiles.h"

namespace {
QString withSeparator(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString UserBaseFolder(UserBase base)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    static const struct {
        const char* variable;
        const char* underHome;
    } bases[] = {{"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"}};
    const auto& b = bases[int(base)];
    const QString folder = qEnvironmentVariable(b.variable);
    return QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QLatin1String(b.underHome));
#else
    return QStandardPaths::writableLocation(base == UserBase::Config ? QStandardPaths::GenericConfigLocation
                                                                     : QStandardPaths::GenericDataLocation);
#endif
}

QString FolderForDisplay(const QString& folder)
{
    const QString home = QDir::homePath() + QLatin1Char('/');
    const QString shown = folder.startsWith(home) ? QStringLiteral("~/") + folder.mid(home.size()) : folder;
    return QDir::toNativeSeparators(shown);
}

UserFiles::UserFiles(const QString& programFolder, const QString& configFolder)
    : programFolder_(withSeparator(programFolder)), configFolder_(withSeparator(configFolder))
{
}

UserFiles UserFiles::ForProgramIn(const QString& programFolder)
{
    return UserFiles(programFolder, DefaultConfigFolder());
}

QString UserFiles::DefaultConfigFolder()
{
    // Our own name rather than Qt's AppConfigLocation, which follows the
    // name of whichever program asks (qtx-cli too).
    return UserBaseFolder(UserBase::Config) + QStringLiteral("/qtx-tool/");
}

bool UserFiles::programFolderWritable() const
{
    if (programFolder_.isEmpty())
        return false;
    QTemporaryFile probe(programFolder_ + QStringLiteral(".qtx-write-test-XXXXXX"));
    return probe.open(); // removed again when the probe goes
}

bool UserFiles::settingsBesideProgram() const
{
    return QFileInfo(programFolder_ + kPresetFileName).isFile() && programFolderWritable();
}

QString UserFiles::writePath(const QString& name) const
{
    return (settingsBesideProgram() ? programFolder_ : configFolder_) + name;
}

QString UserFiles::readPath(const QString& name) const
{
    const bool besideProgram = settingsBesideProgram();
    const QString first = (besideProgram ? programFolder_ : configFolder_) + name;
    const QString second = (besideProgram ? configFolder_ : programFolder_) + name;
    return QFileInfo::exists(first) || !QFileInfo::exists(second) ? first : second;
}

std::optional<QByteArray> UserFiles::read(const QString& name, qint64 maxBytes) const
{
    return ReadRegularFile(readPath(name), maxBytes);
}

bool UserFiles::write(const QString& name, const QByteArray& bytes, QString* error) const
{
    const QString path = writePath(name);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Could not make the folder %1").arg(folder);
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}
