// Function keys, overlay views and the keyboard map.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>

#include "app/AuxWindows.h"
#include "harness/Harness.h"

namespace {
enum Level { Unrestricted, DashboardOnly, NoAccess };

void setLevel(TForm1& f, Level l)
{
    f.ui.CheckBox_Display_dashboard_only->setChecked(l == DashboardOnly);
    f.ui.CheckBox_No_access_to_ECU->setChecked(l == NoAccess);
}

QString keys(const TForm1& f)
{
    QString s;
    for (const QPushButton* b : {f.ui.sBitBtn_openfile_F2, f.ui.sBitBtn_savefile_F3, f.ui.sBitBtn_options_F4,
                                 f.ui.sBitBtn_Pump_test_F5, f.ui.sBitBtn_up_download_F7})
        s += b->isEnabled() ? '1' : '0';
    return s;
}
} // namespace

TEST(FunctionKeys, EnablingRuleAtEachAccessLevel)
{
    // F2 F3 F4 F5 F7
    const struct {
        Level level;
        bool request;
        bool portOpen;
        const char* expected;
    } cases[] = {
        {Unrestricted, true, true, "11111"},  {Unrestricted, true, false, "11101"},
        {Unrestricted, false, true, "00000"}, {DashboardOnly, true, true, "00100"},
        {DashboardOnly, false, true, "00000"}, {NoAccess, true, true, "00100"},
    };
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        if (c.portOpen) {
            ASSERT_TRUE(f.OpenSelectedPort());
        }
        setLevel(f, c.level);
        f.EnableFunctionKeys(c.request);
        EXPECT_EQ(keys(f), c.expected) << int(c.level) << c.request << c.portOpen;
    }
    Harness h({"-O", "-C"});
    ASSERT_TRUE(h.form().OpenSelectedPort());
    h.form().SetOnlineState(false);
    h.form().EnableFunctionKeys(true);
    EXPECT_FALSE(h.form().ui.sBitBtn_Pump_test_F5->isEnabled()) << "F5 needs the link online";
}

TEST(OptionsView, ButtonsAtEachAccessLevel)
{
    // Scaling, OK, Cancel visible
    const struct {
        Level level;
        const char* expected;
    } cases[] = {{Unrestricted, "111"}, {DashboardOnly, "101"}, {NoAccess, "001"}};
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        setLevel(f, c.level);
        f.ShowOptionsButtons(true);
        QString s;
        for (QPushButton* b : {f.ui.Button_Scaling, f.ui.Button_ok_Options_menu, f.ui.Button_Cancel_Options_menu})
            s += b->isHidden() ? '0' : '1';
        EXPECT_EQ(s, c.expected) << int(c.level);
    }
}

TEST(OptionsView, OkCaptionAndOfflineOk)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    EXPECT_TRUE(f.ui.Panel_Options->isVisibleTo(&f));
    EXPECT_EQ(f.ui.Button_ok_Options_menu->text(), "&Send to ECU");
    EXPECT_FALSE(f.ui.sBitBtn_options_F4->isEnabled());
    f.Button_Cancel_Options_menuClick();
    f.SetOnlineState(false);
    f.sBitBtn_options_F4Click();
    EXPECT_EQ(f.ui.Button_ok_Options_menu->text(), "&Ok");
    f.Button_ok_Options_menuClick();
    EXPECT_FALSE(f.ui.Panel_Options->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
    EXPECT_TRUE(h.wire().isEmpty());
}

TEST(OptionsView, CancelLeavesTheScalingGroupFirst)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.ShowOptionsButtons(false);
    f.ui.sGroupBox_Scaling->setVisible(true);
    f.Button_Cancel_Options_menuClick();
    EXPECT_FALSE(f.ui.sGroupBox_Scaling->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.Panel_Options->isVisibleTo(&f));
    f.Button_Cancel_Options_menuClick();
    EXPECT_FALSE(f.ui.Panel_Options->isVisibleTo(&f));
}

TEST(OnlineCommand, DashboardClickAndF10)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.ui.Panel_Options->setVisible(true);
    f.Panel_dashbordClick();
    EXPECT_FALSE(f.IsOnline());
    f.Panel_dashbordClick();
    EXPECT_TRUE(f.IsOnline());
    EXPECT_FALSE(f.ui.Panel_Options->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.Button_stay_offline->isVisibleTo(&f));
    EXPECT_FALSE(f.ui.Button_cancel_Up_download_menu->isVisibleTo(&f));
    EXPECT_FALSE(f.port().isOpen());

    f.Button_stay_offlineClick();
    EXPECT_FALSE(f.IsOnline());
    EXPECT_EQ(f.ui.Panel_dashbord->captionText(), "Communication is offline");
    EXPECT_FALSE(f.ui.GroupBox_up_download_menu->isVisibleTo(&f));

    f.FormKeyDown(121, false); // F10 online again, views stay as they are
    EXPECT_TRUE(f.IsOnline());
    f.ui.CheckBox_No_access_to_ECU->setChecked(true);
    f.FormKeyDown(121, false);
    f.Panel_dashbordClick();
    EXPECT_TRUE(f.IsOnline()) << "no access: the dashboard and F10 do nothing";
}

TEST(Keyboard, MapActsUnderItsConditions)
{
    const struct {
        int key;
        bool alt;
        Level level;
        bool keysEnabled;
        const char* effect;
    } cases[] = {
        {83, true, Unrestricted, false, "upload"},   {83, false, Unrestricted, true, "none"},
        {83, true, NoAccess, true, "none"},          {80, true, Unrestricted, false, "download"},
        {76, true, Unrestricted, false, "lock"},     {76, true, NoAccess, false, "none"},
        {72, true, NoAccess, false, "shortcuts"},    {115, false, Unrestricted, true, "options"},
        {115, true, Unrestricted, true, "none"},     {115, false, Unrestricted, false, "none"},
        {116, false, Unrestricted, true, "pump test"}, {118, false, Unrestricted, true, "menu"},
        {118, true, Unrestricted, false, "none"},    {121, false, Unrestricted, false, "offline"},
        {121, false, NoAccess, false, "none"},       {119, false, Unrestricted, true, "none"},
    };
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        ASSERT_TRUE(f.OpenSelectedPort());
        setLevel(f, c.level);
        f.EnableFunctionKeys(c.keysEnabled);
        f.FormKeyDown(c.key, c.alt);
        QString effect = "none";
        if (f.ui.GroupBox_gauge_up_down_loading->title() == "Down_loading")
            effect = "download";
        else if (f.LinkAction == 0 && f.Timer4.enabled())
            effect = "upload";
        else if (f.LinkAction == 7)
            effect = "lock";
        else if (f.aux_.form5->isVisible())
            effect = "shortcuts";
        else if (f.ui.Panel_Options->isVisibleTo(&f))
            effect = "options";
        else if (f.ui.sGroupBox_Pump_test->isVisibleTo(&f))
            effect = "pump test";
        else if (f.ui.GroupBox_up_download_menu->isVisibleTo(&f))
            effect = "menu";
        else if (!f.IsOnline())
            effect = "offline";
        EXPECT_EQ(effect, c.effect) << c.key << " alt " << c.alt << " level " << int(c.level);
        f.aux_.form5->hide();
    }
}

TEST(Keyboard, F7WorksWhileItsButtonIsHidden)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.SetOnlineState(false);
    f.EnableFunctionKeys(true);
    ASSERT_FALSE(f.ui.sBitBtn_up_download_F7->isVisibleTo(&f));
    f.FormKeyDown(118, false);
    EXPECT_TRUE(f.ui.GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.Button_cancel_Up_download_menu->isVisibleTo(&f));
    EXPECT_FALSE(f.ui.Button_stay_offline->isVisibleTo(&f));
    f.Button_cancel_Up_download_menuClick();
    EXPECT_FALSE(f.ui.GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
}

TEST(AccessBoxes, DashboardOnlyTicksReadonlyToo)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.ui.CheckBox_Display_dashboard_only->click();
    EXPECT_TRUE(f.ui.CheckBox_ECU_readonly->isChecked());
    f.ui.CheckBox_Display_dashboard_only->click();
    EXPECT_TRUE(f.ui.CheckBox_ECU_readonly->isChecked()) << "unticking leaves readonly as it is";
}
