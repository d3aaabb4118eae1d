// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of qtx-cli share: a command's options, the simulated
// controller's settings, map files in a scratch folder.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <ostream>

#include "cli/CliCommandLine.h"
#include "settings/MapFile.h"
#include "settings/SettingsImage.h"
#include "sim/Device.h"
#include "harness/QtPrinting.h"


namespace clitest {

inline CliOptions Command(CliCommand command, const QString& file = QString(), bool force = false)
{
    CliOptions o;
    o.command = command;
    o.file = file;
    o.force = force;
    return o;
}

// The settings the simulated controller starts with.
inline SettingsWords SimWords()
{
    SettingsWords w{};
    const auto initial = sim::Device::initialWords();
    std::copy(initial.begin(), initial.end(), w.begin());
    return w;
}

// Map files in a scratch folder.
struct MapFileFolder {
    QString write(const QByteArray& identification, const SettingsWords& words)
    {
        std::array<int, 32> w{};
        std::copy(words.begin(), words.end(), w.begin());
        return writeBytes(BuildMapFile(identification, w));
    }
    QString writeBytes(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file%1.Qtx").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    QTemporaryDir dir;
    int n = 0;
};

} // namespace clitest
