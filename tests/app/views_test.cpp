// SPDX-License-Identifier: GPL-3.0-or-later
// Function keys, overlay views and the keyboard map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "app/AuxWindows.h"
#include "app/CompareView.h"
#include "app/ReadBackOption.h"
#include "harness/Harness.h"
#include "link/Identification.h"
#include "platform/UserFiles.h"
#include "app/views/PumpTestView.h"
#include "app/views/AccessView.h"
#include "app/views/DashboardView.h"
#include "app/views/PortView.h"
#include "app/views/ScalingView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

namespace {
// The three access levels the tests set; setLevel turns each into the two flags that Session
// reads.
enum Level { Unrestricted, DashboardOnly, NoAccess };

// The levels as the controller's access word gives them.
void setLevel(TForm1& f, Level l)
{
    // Starts from what UnpackAccessWord gives for the word 1 and then overwrites only the two
    // flags, so Unrestricted clears both and every other field keeps that word's value.
    AccessLevels levels = UnpackAccessWord(1);
    levels.dashboardOnly = l == DashboardOnly;
    levels.noAccess = l == NoAccess;
    // Takes effect at once on the session, but the function keys only follow once
    // EnableFunctionKeys runs again, so callers set the level before enabling the keys.
    f.session().setLevels(levels);
}

} // namespace

// Each expected string has one digit per key in the order F2 F3 F4 F5 F7, '1' for enabled; for
// example Unrestricted with the port closed gives "11101", so F5 alone needs the port open, and
// DashboardOnly or NoAccess leave only F4 on.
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
        // A fresh harness per case, so neither the port nor the level of one case carries into the
        // next.
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        // Order matters: online state, port and level are set first, and EnableFunctionKeys
        // applies the rule to that state last.
        f.SetOnlineState(true);
        if (c.portOpen) {
            ASSERT_TRUE(f.session().openSelectedPort());
        }
        setLevel(f, c.level);
        // With request false every key is off whatever the level or port, as the two "00000" rows
        // show.
        f.EnableFunctionKeys(c.request);
        EXPECT_EQ(h.functionKeys(), c.expected) << int(c.level) << c.request << c.portOpen;
    }
    // Port open but link offline: this separates F5's second condition from the open port the
    // table already covers.
    Harness h({"-O", "-C"});
    ASSERT_TRUE(h.form().session().openSelectedPort());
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
        f.optionsView().ShowOptionsButtons(true);
        QString s;
        for (QPushButton* b : {f.optionsView().Button_Scaling, f.optionsView().Button_ok_Options_menu, f.optionsView().Button_Cancel_Options_menu})
            s += b->isHidden() ? '0' : '1';
        EXPECT_EQ(s, c.expected) << int(c.level);
    }
}

TEST(OptionsView, OkCaptionAndOfflineOk)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    // Online, OK sends the settings and is captioned so; offline it only closes the view.
    f.SetOnlineState(true);
    f.sBitBtn_options_F4Click();
    EXPECT_TRUE(f.optionsView().Panel_Options->isVisibleTo(&f));
    EXPECT_EQ(f.optionsView().Button_ok_Options_menu->text(), "&Send to ECU");
    // F4 stays disabled while its own view is open, so a second press cannot open it twice.
    EXPECT_FALSE(f.ui.sBitBtn_options_F4->isEnabled());
    f.optionsView().Button_Cancel_Options_menuClick();
    f.SetOnlineState(false);
    f.sBitBtn_options_F4Click();
    EXPECT_EQ(f.optionsView().Button_ok_Options_menu->text(), "&Ok");
    f.optionsView().Button_ok_Options_menuClick();
    EXPECT_FALSE(f.optionsView().Panel_Options->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
    // Closing by Ok while offline must put nothing on the wire.
    EXPECT_TRUE(h.wire().isEmpty());
}

TEST(OptionsView, CancelLeavesTheScalingGroupFirst)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    // Hiding the option buttons and showing the scaling group puts the view in the state the
    // Scaling button leaves it in.
    f.optionsView().ShowOptionsButtons(false);
    f.scalingView().sGroupBox_Scaling->setVisible(true);
    // The first Cancel only leaves the scaling group and keeps the options panel; the second
    // closes the panel.
    f.optionsView().Button_Cancel_Options_menuClick();
    EXPECT_FALSE(f.scalingView().sGroupBox_Scaling->isVisibleTo(&f));
    EXPECT_TRUE(f.optionsView().Panel_Options->isVisibleTo(&f));
    f.optionsView().Button_Cancel_Options_menuClick();
    EXPECT_FALSE(f.optionsView().Panel_Options->isVisibleTo(&f));
}

TEST(OnlineCommand, DashboardClickAndF10)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.SetOnlineState(true);
    // The options panel is opened directly so the test can see that going online again replaces it
    // with the transfer menu.
    f.optionsView().Panel_Options->setVisible(true);
    // A dashboard click toggles the link: first offline, then online with the transfer menu
    // offering Stay offline but no Cancel.
    f.Panel_dashbordClick();
    EXPECT_FALSE(f.IsOnline());
    f.Panel_dashbordClick();
    EXPECT_TRUE(f.IsOnline());
    EXPECT_FALSE(f.optionsView().Panel_Options->isVisibleTo(&f));
    EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.transferMenu().Button_stay_offline->isVisibleTo(&f));
    EXPECT_FALSE(f.transferMenu().Button_cancel_Up_download_menu->isVisibleTo(&f));
    // Going online this way shows the menu without opening the port.
    EXPECT_FALSE(f.port().isOpen());

    f.transferMenu().Button_stay_offlineClick();
    EXPECT_FALSE(f.IsOnline());
    // Stay offline leaves the link offline and says so on the dashboard panel.
    EXPECT_EQ(f.dashboardView().Panel_dashbord->captionText(), "Communication is offline");
    EXPECT_FALSE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));

    f.FormKeyDown(121, false); // F10 online again, views stay as they are
    EXPECT_TRUE(f.IsOnline());
    // At NoAccess neither F10 nor the dashboard changes the online state, which stays as the
    // previous F10 left it.
    setLevel(f, NoAccess);
    f.FormKeyDown(121, false);
    EXPECT_TRUE(f.IsOnline()) << "no access: F10 does nothing";
    f.Panel_dashbordClick();
    EXPECT_TRUE(f.IsOnline()) << "no access: the dashboard does nothing";
}

TEST(Dashboard, SaysReplayWhileConnectedToAReplayOnly)
{
    Harness::Options replaying;
    // The dongle reports the replay identification from the start; the mark must wait for that
    // answer.
    replaying.before = [](Harness& h) { h.device().dongleId = kReplayDongleId; };
    Harness h(replaying);
    TForm1& f = h.form();
    QLabel* mark = f.dashboardView().Label_replay;
    EXPECT_FALSE(mark->isVisibleTo(&f)) << "before the dongle has said so";
    // Runs the simulated session up to 5 s until the dongle's identification shows the mark.
    ASSERT_TRUE(h.runUntil([&] { return mark->isVisibleTo(&f); }, 5000));
    EXPECT_EQ(mark->text(), "Replay");
    EXPECT_TRUE(f.IsOnline());

    // Going offline clears the mark together with the live values.
    f.Panel_dashbordClick(); // offline: the mark goes with the values
    ASSERT_FALSE(f.IsOnline());
    EXPECT_FALSE(mark->isVisibleTo(&f));

    // Connected to a real dongle next, no mark at any time.
    h.device().dongleId = "Q02CAN105";
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(h.runUntil(
        [&] {
            // Checked on every evaluation of the predicate, so the mark may not show even briefly
            // while reconnecting, until polling starts.
            EXPECT_FALSE(mark->isVisibleTo(&f));
            return f.session().link().pollTimer().enabled();
        },
        5000));
    EXPECT_EQ(f.session().link().dongleIdentification(), "Q02CAN105");
    EXPECT_FALSE(mark->isVisibleTo(&f));
}

TEST(Keyboard, MapActsUnderItsConditions)
{
    const struct {
        int key;
        bool alt;
        Level level;
        bool keysEnabled;
        // The key is the raw code FormKeyDown takes; effect is what the window shows afterwards,
        // with "none" when nothing changed.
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
        // Every case starts online with the port open, so "offline" means the key took the link
        // offline.
        f.SetOnlineState(true); // online, as after a start that connected
        ASSERT_TRUE(f.session().openSelectedPort());
        setLevel(f, c.level);
        // keysEnabled is the same flag as the function-key buttons use; several rows show keys
        // without Alt doing nothing while it is false.
        f.EnableFunctionKeys(c.keysEnabled);
        f.FormKeyDown(c.key, c.alt);
        const Link& link = f.session().link();
        QString effect = "none";
        // The effects are tested in a fixed order and the first match wins, so a key that opens a
        // view and also leaves the link offline is reported by the view; "offline" is reached only
        // when nothing else shows.
        if (f.transferMenu().GroupBox_gauge_up_down_loading->title() == "Down_loading")
            effect = "download";
        else if (link.nextAction() == LinkAction::Connect && link.linkActionTimer().enabled())
            effect = "upload";
        else if (link.nextAction() == LinkAction::Lock)
            effect = "lock";
        else if (f.aux_.form5 && f.aux_.form5->isVisible())
            effect = "shortcuts";
        else if (f.optionsView().Panel_Options->isVisibleTo(&f))
            effect = "options";
        else if (f.pumpTestView().sGroupBox_Pump_test->isVisibleTo(&f))
            effect = "pump test";
        else if (f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f))
            effect = "menu";
        else if (!f.IsOnline())
            effect = "offline";
        EXPECT_EQ(effect, c.effect) << c.key << " alt " << c.alt << " level " << int(c.level);
        // form5 exists only after a key created it, hence the null check.
        if (f.aux_.form5)
            f.aux_.form5->hide();
    }
}

TEST(Keyboard, F7WorksWhileItsButtonIsHidden)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    // Offline the F7 button is hidden, yet the key still opens the menu.
    f.SetOnlineState(false);
    f.EnableFunctionKeys(true);
    ASSERT_FALSE(f.ui.sBitBtn_up_download_F7->isVisibleTo(&f));
    f.FormKeyDown(118, false);
    EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.transferMenu().Button_cancel_Up_download_menu->isVisibleTo(&f));
    // Opened offline, the menu offers Cancel instead of Stay offline, unlike the menu shown on
    // going online.
    EXPECT_FALSE(f.transferMenu().Button_stay_offline->isVisibleTo(&f));
    f.transferMenu().Button_cancel_Up_download_menuClick();
    EXPECT_FALSE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    // Cancelling the menu re-enables the function keys.
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
}

TEST(AccessBoxes, DashboardOnlyTicksReadonlyToo)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.accessView().CheckBox_Display_dashboard_only->click();
    // Ticking dashboard only also ticks readonly, but unticking it leaves readonly ticked.
    EXPECT_TRUE(f.accessView().CheckBox_ECU_readonly->isChecked());
    f.accessView().CheckBox_Display_dashboard_only->click();
    EXPECT_TRUE(f.accessView().CheckBox_ECU_readonly->isChecked()) << "unticking leaves readonly as it is";
}

TEST(CommErrors, AClickOnTheLabelOpensThePortView)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    QLabel* label = f.ui.Label_comm_errors;
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // Press and release at the label's centre are sent straight to it, so the click does not
    // depend on where the window is on screen.
    const QPointF inside(label->width() / 2.0, label->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
    EXPECT_TRUE(f.portView().GroupBox_set_communicationport->isVisibleTo(&f));
    // Visibility is checked relative to Panel_Options, so the OK button must be hidden on the
    // panel itself, as the port button leaves it.
    EXPECT_FALSE(f.optionsView().Button_ok_Options_menu->isVisibleTo(f.optionsView().Panel_Options)) << "as the port button does";
}

TEST(OnlineCommand, F10OverAnOpenViewShowsTheMenuOnTop)
{
    const struct {
        const char* view;
        std::function<void(TForm1&)> open;
    } cases[] = {
        {"options", [](TForm1& f) { f.sBitBtn_options_F4Click(); }},
        {"communication port", [](TForm1& f) { f.sBitBtn_comportClick(); }},
        {"access levels", [](TForm1& f) {
             f.sBitBtn_options_F4Click();
             f.optionsView().Button_Change_User_Access_levelClick();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        // Offline first, so F10 takes the link online and shows the transfer menu over whichever
        // view the case opened.
        f.SetOnlineState(false);
        c.open(f);
        f.FormKeyDown(121, false);
        QGroupBox* menu = f.transferMenu().GroupBox_up_download_menu;
        ASSERT_TRUE(menu->isVisibleTo(&f));
        EXPECT_TRUE(f.transferMenu().Button_stay_offline->isVisibleTo(&f));
        // What the user sees at the menu's buttons is the menu.
        for (QWidget* w : {static_cast<QWidget*>(f.transferMenu().Button_stay_offline), static_cast<QWidget*>(f.transferMenu().sBitBtn_Upload),
                           static_cast<QWidget*>(f.transferMenu().sBitBtn_Download)}) {
            // mapTo gives the button's centre in form coordinates and childAt returns the topmost
            // widget there, or null when there is none.
            const QWidget* top = f.childAt(w->mapTo(&f, w->rect().center()));
            // A child of the button, such as its label, counts as the button; a null top fails
            // here and is reported as "nothing".
            EXPECT_TRUE(top == w || w->isAncestorOf(top)) << w->objectName().toStdString() << " is covered by "
                                                          << (top ? top->objectName().toStdString() : "nothing");
        }
    }
}

TEST(PowerPanel, GivesWayToAnOpenViewAndComesBack)
{
    // The simulated controller reports a power interruption until its first restart.
    const struct {
        const char* view;
        std::function<void(TForm1&)> open;
        std::function<void(TForm1&)> close;
    } cases[] = {
        {"Up/Down load menu", [](TForm1& f) { f.sBitBtn_up_download_F7Click(); },
         [](TForm1& f) { f.transferMenu().Button_cancel_Up_download_menuClick(); }},
        {"communication port", [](TForm1& f) { f.sBitBtn_comportClick(); },
         [](TForm1& f) { f.portView().Button_Cancel_set_communicationportClick(); }},
        {"options", [](TForm1& f) { f.sBitBtn_options_F4Click(); },
         [](TForm1& f) { f.optionsView().Button_Cancel_Options_menuClick(); }},
        {"pump test", [](TForm1& f) { f.sBitBtn_Pump_test_F5Click(); }, [](TForm1& f) { f.pumpTestView().sButton2Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // Without arguments the harness connects to the simulated controller and polls it, which
        // the panel needs.
        Harness h;
        TForm1& f = h.form();
        QWidget* panel = f.ui.Panel_power_to_system_was_interrupted;
        ASSERT_TRUE(h.runUntil([&] { return panel->isVisibleTo(&f); }, 5000));
        c.open(f);
        // The second of polling makes sure the panel is hidden by the open view and not merely
        // because no poll came.
        h.run(1000); // polls go on and still report the interruption
        EXPECT_FALSE(panel->isVisibleTo(&f));
        c.close(f);
        // After closing, the panel must return within one poll interval, here 1 s.
        EXPECT_TRUE(h.runUntil([&] { return panel->isVisibleTo(&f); }, 1000)) << "back with the next poll";
    }
}

TEST(OptionsView, TheCanSettingsBoxStandsInForThePumpSettings)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.optionsView().sButton1Click();
    ASSERT_TRUE(f.optionsView().GroupBox_CAN_settings->isVisibleTo(&f));
    // Nothing else of the options view shows through or beside the box's title.
    for (QWidget* w : f.optionsView().Panel_Options->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != f.optionsView().GroupBox_CAN_settings && w->isVisibleTo(&f)) {
            EXPECT_FALSE(w->geometry().intersects(f.optionsView().GroupBox_CAN_settings->geometry()))
                << w->objectName().toStdString();
        }
    }
    f.optionsView().Button_CAN_settings_OkClick();
    EXPECT_TRUE(f.optionsView().GroupBox_Pump_settings->isVisibleTo(&f));
    EXPECT_FALSE(f.optionsView().GroupBox_CAN_settings->isVisibleTo(&f));

    // Closed with the box open, the options view opens again at the pump settings.
    f.optionsView().sButton1Click();
    f.optionsView().Button_Cancel_Options_menuClick();
    f.sBitBtn_options_F4Click();
    EXPECT_TRUE(f.optionsView().GroupBox_Pump_settings->isVisibleTo(&f));
    EXPECT_FALSE(f.optionsView().GroupBox_CAN_settings->isVisibleTo(&f));
}

TEST(OptionsView, VerifyDownloadIsKeptOnOkOnly)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    const UserFiles files = UserFiles::ForProgramIn(f.ProgramDirectory);
    f.EnableFunctionKeys(true);
    // The option is on by default before any file has turned it off.
    ASSERT_TRUE(f.optionsView().CheckBox_read_back->isChecked()) << "on unless turned off";

    f.sBitBtn_options_F4Click();
    f.optionsView().CheckBox_read_back->click();
    // Cancel undoes the untick in the box, in the session and in the stored option file alike.
    f.optionsView().Button_Cancel_Options_menuClick();
    EXPECT_TRUE(f.optionsView().CheckBox_read_back->isChecked());
    EXPECT_TRUE(f.session().readBackAfterDownload());
    EXPECT_TRUE(ReadReadBackOption(files));

    f.sBitBtn_options_F4Click();
    f.optionsView().CheckBox_read_back->click();
    // Only Ok keeps the change, in the session and in the user files.
    f.optionsView().Button_ok_Options_menuClick();
    EXPECT_FALSE(f.session().readBackAfterDownload());
    EXPECT_FALSE(ReadReadBackOption(files));

    // Whatever closed the view last, it opens with the option in force.
    f.sBitBtn_options_F4Click();
    f.optionsView().CheckBox_read_back->click();
    // Hiding the panel directly closes the view by neither Ok nor Cancel, leaving the box ticked
    // against the stored option.
    f.optionsView().Panel_Options->setVisible(false);
    // Needed because F4 stays disabled while the view was open and hiding the panel directly does
    // not enable it again.
    f.EnableFunctionKeys(true);
    f.sBitBtn_options_F4Click();
    // Reopening shows the option in force, off, not the box's last unsaved tick.
    EXPECT_FALSE(f.optionsView().CheckBox_read_back->isChecked());
}

// Esc closes the compare and mode information windows, as it closes the
// views; the manual port selection has a Cancel that keeps the port.
TEST(Windows, EscapeClosesTheCompareAndModeInformationWindows)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    // Creates the compare window from the current settings' words; it does not exist before this
    // call.
    f.ShowComparison(f.settings().words(), QStringLiteral("file.Qtx"));
    QWidget* compare = f.compareWindow();
    ASSERT_NE(compare, nullptr);
    // A click on the status indicator creates the mode information window.
    f.AdvSmoothStatusIndicator1Click();
    QWidget* info = &f.ModeInformationWindow();
    for (QWidget* window : {compare, info}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        window->activateWindow();
        // Esc goes to the active window, so each must be active before the key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(PortView, TheManualSelectionCancelsAndTheSimulatedControllerIsNoPort)
{
    {
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        PortView& v = f.portView();
        f.sBitBtn_comportClick();
        const QString before = v.Edit_commport->text();
        v.Button_Manual_select_Com_portClick();
        // A port chosen but not confirmed; Cancel must not carry it into Edit_commport.
        v.ComboBox_Manual_select_comport->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
        v.Button_Cancel_manual_select_Com_portClick();
        EXPECT_FALSE(v.Panel_manual_select_Com_port->isVisibleTo(&f));
        EXPECT_EQ(v.Edit_commport->text(), before);
        EXPECT_TRUE(v.GroupBox_set_communicationport->isVisibleTo(&f)) << "the port view stays";
    }
    Harness::Options o;
    o.args = {"-O", "-C"};
    // With the simulated controller the port button names no port and says so in its tooltip.
    o.simulated = true;
    Harness h(o);
    EXPECT_EQ(h.form().ui.sBitBtn_comport->text(), "Sim");
    EXPECT_TRUE(h.form().ui.sBitBtn_comport->toolTip().contains("Simulated controller"));
}
