// SPDX-License-Identifier: GPL-3.0-or-later
// F2 and F3: map files (*.Qtx) holding one complete settings set together
// with the identification of the controller it came from.
#include "app/TForm1.h"
#include "app/views/TransferMenu.h"
#include "platform/Files.h"
#include "settings/MapFile.h"
#include "settings/SettingsCatalogue.h"
#include "app/views/OptionsView.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMapFiles, "qtx.app")
const QString kDefaultName = QStringLiteral("noname.Qtx");
constexpr int kReadBackRecords = 73; // records 6 to 72 are read back after a save
} // namespace

void TForm1::sBitBtn_savefile_F3Click()
{
    if (optionsView_->RefuseTypedListText())
        return;
    // Propose the last file saved, never the one just opened: saving over it
    // by accident would lose what the file held.
    const QFileInfo saved(SavedMapFileName);
    const QString path =
        SavedMapFileName.isEmpty()
            ? platform_.chooseFile(true, ProgramDirectory, kDefaultName)
            : platform_.chooseFile(true, saved.absolutePath() + QLatin1Char('/'), saved.fileName());
    if (path.isEmpty())
        return;
    settings_.setFileName(path);
    if (!SaveMapFile())
        return;
    SavedMapFileName = path;
    // Prove the records can be read again.
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    for (int record = 6; ok && record < kReadBackRecords; ++record)
        ok = f.seek(2 * record) && f.read(2).size() == 2;
    if (!ok)
        Box(MsgIcon::Error, QStringLiteral("Error on calculating Bcc data"));
}

bool TForm1::SaveMapFile()
{
    if (session_.checkIdentification().newer) {
        const int answer = Box(MsgIcon::Information,
                               QStringLiteral("ECU is newer then the PC software\n\rplease download newer PC software"),
                               MsgCancel | MsgIgnore);
        if (answer == MsgCancel)
            return false;
    }
    // Written beside the old file and moved into place only when complete, so
    // a failed save never destroys what the user had.
    if (!WriteFileAtomically(settings_.fileName(), settings_.mapFileBytes())) {
        Box(MsgIcon::Error, QStringLiteral("Error on saving data"));
        return false;
    }
    settings_.markKept();
    return true;
}

void TForm1::sBitBtn_openfile_F2Click()
{
    const QString path = platform_.chooseFile(false, ProgramDirectory, QString());
    if (!path.isEmpty())
        OpenMapFileAndOfferDownload(path);
}

void TForm1::OpenMapFileAndOfferDownload(const QString& path)
{
    settings_.setFileName(path);
    {
        const SettingsHistory::Step step(history_,
                                         QStringLiteral("Map file %1 opened").arg(QFileInfo(path).fileName()));
        OpenMapFile();
    }

    session_.goOffline();
    EnableFunctionKeys(false);
    transferMenu_->offer(false);
}

void TForm1::OpenMapFile()
{
    // Only what the format holds is used; one byte more tells a longer file.
    const QString path = settings_.fileName();
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMapFileSize + 1);
    bool ok = bytes.has_value();
    const QByteArray identification = ok ? MapFileIdentification(*bytes, &ok) : QByteArray();
    if (!ok) {
        Box(MsgIcon::Error, QStringLiteral("Error on reading file"));
        return;
    }
    if (session_.takeSettingsIdentification(identification).newer) {
        Box(MsgIcon::Information,
            QStringLiteral("The file is newer then the PC software\n\rplease download newer PC software"));
        return;
    }
    // All four pages or none: a file cut short leaves the settings as they were.
    const std::optional<MapFileContents> contents = ParseMapFile(*bytes);
    if (!contents) {
        Box(MsgIcon::Error, QStringLiteral("Error on reading file"));
        return;
    }
    settings_.setWords(contents->words);
    settings_.markKept();
    qCInfo(lcMapFiles).noquote() << "map file opened:" << path;
    WarnOfUnusualMapFile(bytes->size(), contents->words);
}

void TForm1::WarnOfUnusualMapFile(qint64 bytesRead, const SettingsWords& words)
{
    QStringList warnings;
    if (bytesRead != kMapFileSize)
        warnings << QStringLiteral("The file is %1 bytes long, not the %2 of a map file")
                        .arg(QFileInfo(settings_.fileName()).size())
                        .arg(kMapFileSize);
    // The document has put the values outside their range at its nearest
    // end, or, for a list, keeps them with no item selected: say which.
    const std::vector<SettingOutOfRange> outside = SettingsOutOfRange(words);
    if (!outside.empty()) {
        QStringList lines{QStringLiteral("Settings outside their range:")};
        for (const SettingOutOfRange& o : outside)
            lines << DescribeOutOfRange(o) +
                         (o.list ? QStringLiteral(", no item selected")
                                 : QStringLiteral(", shown as %1").arg(qBound(o.minimum, o.value, o.maximum)));
        warnings << lines.join(QStringLiteral("\r\n"));
    }
    if (!warnings.isEmpty())
        Box(MsgIcon::Warning,
            warnings.join(QStringLiteral("\r\r\n")) + QStringLiteral("\r\r\nCheck the settings before downloading !!!"));
}
