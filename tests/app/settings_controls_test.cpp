// SPDX-License-Identifier: GPL-3.0-or-later
// The settings controls and the settings document, bound both ways: what
// the window adds to the document.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QSpinBox>
#include <QTest>

#include "harness/Harness.h"
#include "widgets/Widgets.h"
#include "app/DbcSignalDialog.h"
#include "app/views/OptionsView.h"
#include "settings/DbcSignals.h"

TEST(SettingsControls, ShowTheDocumentAndEditIt)
{
    using CanList = SettingsDocument::CanList;
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    SettingsDocument& d = f.settings();

    // The document, shown.
    d.setValue(kSlotPumpMax, 61);
    d.setValue(kSlotPrimePuls, 1);
    d.setValue(kSlotPumpCan + kCanId, 0x123);
    d.setCanList(2, CanList::Mode, 1);
    EXPECT_EQ(f.optionsView().SpinEdit_Pump_max->value(), 61);
    EXPECT_EQ(f.optionsView().sComboBox_Prime_puls->currentIndex(), 1);
    EXPECT_EQ(f.optionsView().AdvSpinEdit_PumpCan_Id->value(), 0x123);
    EXPECT_EQ(f.optionsView().sComboBox_PumpCan_flag_Mode->currentIndex(), 1);
    EXPECT_TRUE(f.optionsView().sDecimalSpinEdit_PumpCan_Mode_Startbit->isEnabled()) << "the \"M=\" mode's fields";

    // The controls, edited.
    f.optionsView().SpinEdit_Pump_min->setValue(7);
    f.optionsView().sComboBox_Pump_activate_input->setCurrentIndex(1);
    f.optionsView().sComboBox_RpmCan_flag_Format->setCurrentIndex(1);
    EXPECT_EQ(d.value(kSlotPumpMin), 7);
    EXPECT_EQ(d.value(kSlotPumpActivateInput), 1);
    EXPECT_EQ(d.canList(0, CanList::Byteorder), 1);
    EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), d.record());

    // A value a list has no item for: no item shown, the value kept for the
    // controller or the file.
    d.setValue(kSlotLoadInput, 9);
    EXPECT_EQ(f.optionsView().ComboBox_Load_input->currentIndex(), -1);
    EXPECT_EQ(d.words()[0] >> 8, 9);
    EXPECT_FALSE(f.optionsView().RefuseTypedListText());
    EXPECT_TRUE(h.boxes().texts().isEmpty());

    // Text typed into a list is no setting: the document keeps its value and
    // a download is refused.
    f.optionsView().ComboBox_Load_input->setCurrentText(QStringLiteral("sometimes"));
    EXPECT_EQ(d.value(kSlotLoadInput), 9);
    EXPECT_TRUE(f.optionsView().RefuseTypedListText());
    EXPECT_EQ(h.boxes().texts(), QStringList{"Do not edit\r\nuse pulldown menu !!!"});
}

TEST(SettingsControls, ANumberTypedBeyondItsRangeIsHeldToItAndTheTypingIsLeftAlone)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    IntEdit* id = f.optionsView().AdvSpinEdit_RpmCan_Id;
    const int maximum = SettingRange(id->objectName()).second;
    id->setFocus();
    id->clear();
    QTest::keyClicks(id, QString::number(maximum + 1000));
    EXPECT_EQ(id->text(), QString::number(maximum + 1000)) << "the text is the user's while typing";
    EXPECT_EQ(f.settings().value(kSlotRpmCan + kCanId), maximum) << "what a download would write";
    id->clear();
    QTest::keyClicks(id, QStringLiteral("$2"));
    EXPECT_EQ(id->text(), QStringLiteral("$2"));
    EXPECT_EQ(f.settings().value(kSlotRpmCan + kCanId), 2);
}

TEST(SettingsControls, TheOptionsViewsCancelTakesTheDocumentBack)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    const SettingsRecord before = f.settings().record();
    f.sBitBtn_options_F4Click();
    f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 1);
    f.settings().setValue(kSlotRpmCan + kCanLength, 3);
    ASSERT_NE(f.settings().record(), before);
    f.optionsView().Button_Cancel_Options_menuClick();
    EXPECT_EQ(f.settings().record(), before);
    EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), before);
}

// The CAN settings box's DBC buttons: a signal chosen in the dialog fills the
// definition chosen; what the controller cannot take is named and changes
// nothing; an export imports back to the same definitions.
TEST(SettingsControls, TheCanSettingsBoxImportsAndExportsDbcFiles)
{
    struct Choice {
        QString message, signal;
        int definition = 0;
        bool accept = true;
    };
    Choice next;
    QStringList dialogs;
    Harness::Options o;
    o.args = {"-O", "-C"};
    o.execModal = [&](QDialog* d) {
        auto* dialog = qobject_cast<DbcSignalDialog*>(d);
        if (!dialog)
            return int(QDialog::Accepted);
        dialogs << dialog->windowTitle();
        if (!dialog->select(next.message, next.signal))
            return int(QDialog::Rejected);
        dialog->definitionList->setCurrentIndex(next.definition);
        return int(next.accept ? QDialog::Accepted : QDialog::Rejected);
    };
    Harness h(o);
    TForm1& f = h.form();
    OptionsView& v = f.optionsView();
    SettingsDocument& d = f.settings();

    const QString bus = h.dir() + QStringLiteral("bus.dbc");
    QFile file(bus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BO_ 1000 Engine: 8 ECU\n"
               " SG_ Speed : 16|16@1+ (1,0) [0|8000] \"rpm\" QTX\n"
               " SG_ Mux M : 0|8@1+ (1,0) [0|255] \"\" QTX\n"
               " SG_ Inj m3 : 24|16@0+ (0.002,0) [0|100] \"ms\" QTX\n"
               "BO_ 2147484672 Wide: 8 ECU\n"
               " SG_ Relay : 0|1@1+ (1,0) [0|1] \"\" QTX\n");
    file.close();
    h.nextFile = bus;

    // A plain signal into the RPM definition.
    next = {QStringLiteral("Engine"), QStringLiteral("Speed"), 0};
    v.Button_Import_DBCClick();
    EXPECT_EQ(d.value(kSlotRpmCan + kCanId), 1000);
    EXPECT_EQ(d.value(kSlotRpmCan + kCanStartbit), 16);
    EXPECT_EQ(v.AdvSpinEdit_RpmCan_Id->value(), 1000) << "the controls show what was imported";
    EXPECT_EQ(v.sDecimalSpinEdit_RpmCan_Length->value(), 16);

    // A multiplexed signal into the injection time: mode "M=" from its multiplexor.
    next = {QStringLiteral("Engine"), QStringLiteral("Inj"), 1};
    v.Button_Import_DBCClick();
    EXPECT_EQ(d.value(kSlotInjCan + kCanId), 1000);
    EXPECT_EQ(d.value(kSlotInjCan + kCanFactor), 2);
    EXPECT_EQ(d.value(kSlotInjCan + kCanModeNum), 3);
    EXPECT_EQ(v.sComboBox_InjCan_flag_Mode->currentIndex(), 1);
    EXPECT_TRUE(v.sDecimalSpinEdit_InjCan_Mode_Num->isVisibleTo(v.GroupBox_CAN_settings));
    EXPECT_TRUE(h.boxes().texts().isEmpty()) << h.boxes().texts().join(" | ").toStdString();

    // Refused: a 29-bit identifier. Cancelled: nothing asked, nothing changed.
    const SettingsRecord before = d.record();
    next = {QStringLiteral("Wide"), QStringLiteral("Relay"), 2};
    v.Button_Import_DBCClick();
    EXPECT_EQ(d.record(), before);
    ASSERT_EQ(h.boxes().texts().size(), 1);
    EXPECT_TRUE(h.boxes().texts()[0].startsWith("Wide.Relay cannot be taken:")) << h.boxes().texts()[0].toStdString();
    EXPECT_TRUE(h.boxes().texts()[0].contains("29-bit")) << h.boxes().texts()[0].toStdString();
    next = {QStringLiteral("Engine"), QStringLiteral("Speed"), 2, false};
    v.Button_Import_DBCClick();
    EXPECT_EQ(d.record(), before);
    EXPECT_EQ(h.boxes().texts().size(), 1);

    // Exported and imported back: the same three definitions.
    const QString exported = h.dir() + QStringLiteral("qtx.dbc");
    h.nextFile = exported;
    v.Button_Export_DBCClick();
    QString error;
    const std::optional<DbcFile> written = ReadDbcFile(exported, &error);
    ASSERT_TRUE(written) << error.toStdString();
    const DbcExport names = ExportDbc(before);
    d.setValue(kSlotRpmCan + kCanId, 7);
    d.setValue(kSlotInjCan + kCanFactor, 9);
    h.nextFile = exported;
    for (int definition = 0; definition < 3; ++definition) {
        const QStringList name = names.names[definition].split('.');
        ASSERT_EQ(name.size(), 2);
        next = {name[0], name[1], definition};
        v.Button_Import_DBCClick();
    }
    EXPECT_EQ(d.record(), before);
    EXPECT_EQ(dialogs.size(), 7);
    EXPECT_EQ(h.fileChoices.last().save, false);
    EXPECT_EQ(h.fileChoices[h.fileChoices.size() - 4].save, true) << "the export asked where to write";
}
