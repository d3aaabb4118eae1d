// SPDX-License-Identifier: GPL-3.0-or-later
// The write preview: what a download changes in the controller, asked first.
#include "app/TForm1.h"
#include "app/WritePreviewDialog.h"
#include "app/views/OptionsView.h"
#include "widgets/SkinScaling.h"

void TForm1::KeepControllerSettings(const SettingsWords& words)
{
    controllerSettings_ = words;
    controllerSettingsSerial_ = session_.serialNumber();
}

bool TForm1::ShowWritePreview(const std::optional<SettingsWords>& controller)
{
    const std::vector<SettingChange> changes =
        controller ? ChangesBetween(RecordFromWords(*controller), settings_.record(), optionsView_->PresetNames())
                   : std::vector<SettingChange>{};
    WritePreviewDialog preview(changes, controller.has_value(), this);
    ScaleWindow(&preview, CurrentScale);
    preview.move(MessageBoxLeft(), MessageBoxTop());
    return platform_.execModal && platform_.execModal(&preview) == QDialog::Accepted;
}

void TForm1::ConfirmWrite(std::function<void()> write, std::function<void()> cancelled)
{
    const auto answer = [this, write, cancelled](const std::optional<SettingsWords>& controller) {
        if (ShowWritePreview(controller))
            write();
        else if (cancelled)
            cancelled();
    };
    // Another controller may be behind the port now: its settings were not read.
    if (controllerSettings_ && controllerSettingsSerial_ == session_.serialNumber()) {
        answer(controllerSettings_);
        return;
    }
    if (session_.readControllerSettings()) {
        writeAfterRead_ = PendingWrite{std::move(write), std::move(cancelled)};
        return; // the preview comes with the settings read
    }
    answer(std::nullopt);
}
