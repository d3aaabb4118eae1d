// SPDX-License-Identifier: GPL-3.0-or-later
// F6: the settings on screen beside a map file or beside the controller.
#include "app/CompareView.h"
#include "app/TForm1.h"
#include "platform/Files.h"
#include "settings/MapFile.h"
#include "settings/SettingsDocument.h"
#include "app/views/OptionsView.h"

#include <QFileInfo>

namespace {
const QString kOnScreen = QStringLiteral("On screen");
}

void TForm1::sBitBtn_compare_F6Click()
{
    // The controller is offered while it is connected; else a map file.
    if (IsOnline() && !NoAccess() && !DashboardOnly()) {
        const int answer = Box(MsgIcon::Question,
                               QStringLiteral("Compare the settings on screen with those of the ECU, or with a "
                                              "map file ?"),
                               MsgYes | MsgNo | MsgCancel,
                               {{MsgYes, QStringLiteral("Read the &ECU")},
                                {MsgNo, QStringLiteral("Choose a &map file")}});
        if (answer == MsgCancel)
            return;
        if (answer == MsgYes) {
            if (!session_.readControllerSettings())
                Box(MsgIcon::Information, QStringLiteral("The ECU is busy, please try again"));
            return;
        }
    }
    const QString path = platform_.chooseFile(false, ProgramDirectory, QString());
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMapFileSize);
    const std::optional<MapFileContents> file = bytes ? ParseMapFile(*bytes) : std::nullopt;
    if (!file) {
        Box(MsgIcon::Error, QStringLiteral("Error on reading file"));
        return;
    }
    ShowComparison(file->words, QFileInfo(path).fileName());
}

void TForm1::ShowComparison(const SettingsWords& other, const QString& otherCaption)
{
    if (!compareView_) {
        compareView_ = new CompareView(this);
        compareView_->setWindowFlag(Qt::Window);
        compareView_->setWindowTitle(QStringLiteral("Compare settings"));
        compareView_->resize(620, 560);
        PlaceOwnWindow(compareView_);
    }
    compareView_->setSettings(settings_.words(), kOnScreen, other, otherCaption, optionsView_->PresetNames());
    compareView_->show();
    compareView_->raise();
}
