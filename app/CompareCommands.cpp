// SPDX-License-Identifier: GPL-3.0-or-later
// F6: the settings on screen beside a map file or beside the controller.
#include "app/CompareView.h"
#include "app/TForm1.h"
#include "platform/Files.h"
#include "settings/MapFile.h"

#include <QFileInfo>

namespace {
const QString kOnScreen = QStringLiteral("On screen");
}

SettingsWords TForm1::OnScreenWords() const
{
    SettingsWords words{};
    for (int n = 0; n < kSettingsWords; ++n)
        words[n] = PackSettingsWord(n) & 0xFFFF;
    return words;
}

void TForm1::sBitBtn_compare_F6Click()
{
    // The controller is offered while it is connected; else a map file.
    if (IsOnline() && !NoAccess() && !DashboardOnly()) {
        const int answer = Box(MsgIcon::Question,
                               QStringLiteral("Compare the settings on screen with the ECU ?\r\r\n"
                                              "Yes: read the settings of the ECU\r\nNo: choose a map file"),
                               MsgYes | MsgNo | MsgCancel);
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
    bool ok = bytes.has_value();
    SettingsWords fileWords{};
    for (int page = 1; ok && page <= kSettingsPages; ++page)
        ok = PutPageWords(fileWords, page, MapFilePage(*bytes, page, &ok)) && ok;
    if (!ok) {
        Box(MsgIcon::Error, QStringLiteral("Error on reading file"));
        return;
    }
    ShowComparison(fileWords, QFileInfo(path).fileName());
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
    compareView_->setSettings(OnScreenWords(), kOnScreen, other, otherCaption, PresetNames());
    compareView_->show();
    compareView_->raise();
}
