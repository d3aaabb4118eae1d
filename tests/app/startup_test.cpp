// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, switches, the window and its online/offline look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "harness/Harness.h"
#include "link/Frames.h"
#include "app/views/TransferMenu.h"
#include "app/views/DashboardView.h"
#include "app/views/OptionsView.h"

TEST(Startup, SwitchesAreReadFromTheFirstThreeParameters)
{
    const struct {
        QStringList args;
        bool splash;
        bool autoConnect;
        bool testMode;
    } cases[] = {
        {{}, true, true, false},
        {{"-O"}, false, true, false},
        {{"-o"}, true, true, false}, // "-O" is exact
        {{"-O", "-C"}, false, false, false},
        {{"-O", "-c"}, false, false, false},
        {{"-O", "-t"}, false, true, true},
        {{"-T", "-C", "-O"}, false, false, true},
        {{"x", "y", "z", "-C"}, true, true, false}, // a fourth parameter counts for nothing
        {{"x", "y", "z", "-O"}, true, true, false},
    };
    for (const auto& c : cases) {
        Harness h(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(h.modalRuns, c.splash ? 1 : 0);
        EXPECT_EQ(h.form().AutoConnect, c.autoConnect);
        EXPECT_EQ(h.form().TestMode, c.testMode);
        EXPECT_EQ(h.form().optionsView().StaticText_version_info->text(), c.testMode ? "QTXAAB001" : "QTXAAC001");
        EXPECT_EQ(h.form().ui.Button_mmu_weergeven->isVisibleTo(&h.form()), c.testMode);
        EXPECT_EQ(h.form().session().link().linkActionTimer().enabled(), c.autoConnect);
    }
}

TEST(Startup, TheWindowAsDesigned)
{
    Harness h;
    TForm1& f = h.form();
    EXPECT_EQ(f.windowTitle(), "Quorvel Fuel pump controller Q-TX A1.05");
    EXPECT_EQ(f.size(), QSize(789, 754));
    EXPECT_EQ(f.ui.Label_comm_errors->text(), "Comm errors: 0");
    EXPECT_EQ(f.transferMenu().GroupBox_gauge_up_down_loading->title(), "Up_loading");
    EXPECT_TRUE(f.transferMenu().GroupBox_gauge_up_down_loading->isVisibleTo(&f));
    // The designed dashboard is the online look: the program starts online.
    EXPECT_TRUE(f.IsOnline());
    EXPECT_EQ(f.dashboardView().Panel_dashbord->captionText(), "");
    EXPECT_FALSE(f.ui.sBitBtn_options_F4->isEnabled());
    EXPECT_TRUE(f.ui.sBitBtn_Help_F1->isEnabled());
    Link& link = f.session().link();
    const PumpTest& test = f.session().pumpTest();
    const struct {
        const Timer& timer;
        int interval;
        bool running;
    } timers[] = {{link.pollTimer(), 100, false},
                  {link.responseTimeout(), 500, false},
                  {f.session().transfers().stepTimer(), 30, false},
                  {link.linkActionTimer(), 80, true},
                  {link.connectRetryTimer(), 500, false},
                  {test.flowTestEndTimer(), 60000, false},
                  {test.flowTestSecondTimer(), 1000, false}};
    for (const auto& t : timers) {
        EXPECT_EQ(t.timer.interval(), t.interval) << t.timer.name().toStdString();
        EXPECT_EQ(t.timer.enabled(), t.running) << t.timer.name().toStdString();
    }
}

TEST(Startup, WithoutAutoConnectNothingIsSent)
{
    Harness h({"-O", "-C"});
    h.run(3000);
    EXPECT_TRUE(h.wire().isEmpty());
    EXPECT_FALSE(h.port().isOpen());
}

// However the window comes to be offline, it looks offline, shows no
// transfer, and leaves the map files and the options to the user.
TEST(StatusLook, OfflineTheFileKeysAndTheOptionsWork)
{
    const struct {
        const char* name;
        QStringList args;
        bool silent;           // the controller never answers
        bool f10AfterStart;    // online and polling, then F10
    } cases[] = {
        {"started with -C", {"-O", "-C"}, false, false},
        {"given up on six errors at start", {"-O"}, true, false},
        {"F10 while polling", {"-O"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness::Options o;
        o.args = c.args;
        if (c.silent)
            o.before = [](Harness& h) { h.device().next(sim::Fault::Silent); };
        Harness h(o);
        TForm1& f = h.form();
        if (c.f10AfterStart) {
            ASSERT_TRUE(h.runUntil([&] { return Polling(h); }));
            f.FormKeyDown(121, false);
        }
        ASSERT_TRUE(h.runUntil([&] { return !f.IsOnline(); }, 20000));
        h.run(1000);
        EXPECT_EQ(f.dashboardView().Panel_dashbord->captionText(), "Communication is offline");
        EXPECT_FALSE(f.transferMenu().GroupBox_gauge_up_down_loading->isVisibleTo(&f));
        EXPECT_FALSE(f.ui.sBitBtn_up_download_F7->isVisibleTo(&f));
        EXPECT_EQ(h.functionKeys().left(4), "1110") << "F2, F3, F4 on; F5 needs the controller";
        f.FormKeyDown(115, false);
        EXPECT_TRUE(f.optionsView().isOpen()) << "F4 opens the options";
    }
}

TEST(StatusLook, OfflineAndOnline)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.dashboardView().Label_PumpRPM_waarde->setCaptionText("3000");
    f.port().setPortName("COM1");
    ASSERT_TRUE(f.port().open());

    f.SetOnlineState(false);
    EXPECT_FALSE(f.IsOnline());
    EXPECT_FALSE(f.port().isOpen());
    EXPECT_EQ(f.dashboardView().Panel_dashbord->color(), 4075260);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->colorTo(), 2105599);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->colorMirror(), 2105599);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->colorMirrorTo(), 4075260);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->captionText(), "Communication is offline");
    EXPECT_TRUE(f.dashboardView().Label_Panel_dashboard_offline->isVisibleTo(&f));
    EXPECT_EQ(f.dashboardView().Label_Panel_dashboard_offline->text(), "Press F10 for online");
    EXPECT_FALSE(f.transferMenu().GroupBox_gauge_up_down_loading->isVisibleTo(&f));
    for (GradientPanel* p : f.dashboardView().valueDisplays())
        EXPECT_EQ(p->captionText(), "0") << p->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(f.dashboardView().Panel_PumpRPM), static_cast<QWidget*>(f.dashboardView().Panel_Fuel_pump_led),
                       static_cast<QWidget*>(f.ui.sBitBtn_up_download_F7), static_cast<QWidget*>(f.dashboardView().Panel_inlettemp)})
        EXPECT_FALSE(w->isVisibleTo(&f)) << w->objectName().toStdString();

    f.SetOnlineState(true);
    EXPECT_TRUE(f.IsOnline());
    EXPECT_FALSE(f.port().isOpen()) << "going online does not open the port";
    EXPECT_EQ(f.dashboardView().Panel_dashbord->colorTo(), 3947580);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->colorMirrorTo(), 6447714);
    EXPECT_EQ(f.dashboardView().Panel_dashbord->captionText(), "");
    EXPECT_FALSE(f.dashboardView().Label_Panel_dashboard_offline->isVisibleTo(&f));
    EXPECT_TRUE(f.dashboardView().Panel_InjCan->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_up_download_F7->isVisibleTo(&f));
    EXPECT_FALSE(f.dashboardView().Panel_inlettemp->isVisibleTo(&f));
}

TEST(StatusLook, LiveAndStaleSchemes)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.dashboardView().SetDashboardActive(false);
    EXPECT_EQ(f.dashboardView().Label_InjCan_waarde->captionColorStart(), 2697513);
    EXPECT_EQ(f.dashboardView().Label_InjCan_waarde->captionColorEnd(), 8421504);
    EXPECT_EQ(f.dashboardView().Panel_diagnostic_Led->colorTo(), 12632256);
    EXPECT_FALSE(f.dashboardView().Label_InputVoltage_waarde->isEnabled());
    f.dashboardView().SetDashboardActive(true);
    EXPECT_EQ(f.dashboardView().Label_InjCan_waarde->captionColorStart(), 16777215);
    EXPECT_EQ(f.dashboardView().Panel_diagnostic_Led->borderColor(), 10066329);
    EXPECT_EQ(f.dashboardView().Panel_diagnostic_Led->color(), 0);
    EXPECT_TRUE(f.dashboardView().Label_InputVoltage_waarde->isEnabled());

    const struct {
        unsigned code;
        int fill[5];
    } schemes[] = {
        {0, {0, 12632256, 12632256, 0, 0}},
        {1, {0, 0, 0, 0, 10066329}},
        {2, {65280, 65280, 536870911, 536870911, 0}},
        {3, {255, 255, 536870911, 536870911, 0}},
    };
    for (const auto& s : schemes) {
        GradientPanel* p = f.dashboardView().Panel_Fuel_pump_led;
        f.dashboardView().ApplyPanelScheme(p, s.code);
        EXPECT_EQ((std::vector<int>{p->color(), p->colorTo(), p->colorMirror(), p->colorMirrorTo(), p->borderColor()}),
                  std::vector<int>(std::begin(s.fill), std::end(s.fill)))
            << s.code;
    }
}

TEST(StatusLook, BackOnlineTheValuesAndLampsLookStaleUntilTheFirstAnswer)
{
    Harness h;
    TForm1& f = h.form();
    DashboardView& d = f.dashboardView();
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }));
    h.run(500);
    EXPECT_EQ(d.Label_InjCan_waarde->captionColorStart(), 16777215) << "live";
    f.FormKeyDown(121, false); // offline: the port closes
    ASSERT_FALSE(f.IsOnline());
    f.FormKeyDown(121, false); // online again, the port still closed
    ASSERT_TRUE(f.IsOnline());
    ASSERT_FALSE(f.port().isOpen());
    EXPECT_EQ(d.Label_InjCan_waarde->captionColorStart(), 2697513) << "stale";
    for (GradientPanel* lamp : {d.Panel_Fuel_pump_led, d.Panel_Enable_pin_active_Led, d.Panel_diagnostic_Led})
        EXPECT_EQ(lamp->colorTo(), 12632256) << lamp->objectName().toStdString();
}

TEST(Startup, ClosingStopsTheLinkTimers)
{
    Harness h;
    h.run(200); // connecting
    h.form().close();
    Link& link = h.form().session().link();
    for (const Timer* t : {&link.pollTimer(), &link.responseTimeout(), &h.form().session().transfers().stepTimer(),
                           &link.linkActionTimer()})
        EXPECT_FALSE(t->enabled()) << t->name().toStdString();
    const int sent = h.wire().size();
    h.run(5000);
    EXPECT_EQ(h.wire().size(), sent) << "nothing is sent after closing";
}

TEST(Transmitter, PortClosedWritesNothingAndSaysSo)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    // Bytes that came while the port was open stay for the next request.
    ASSERT_TRUE(f.session().openSelectedPort());
    f.session().link().awaitAnswer(Tag::SerialNumber, 0);
    h.port().inject("SQT2");
    f.port().close();
    EXPECT_FALSE(f.session().link().sendRequest("D"));
    EXPECT_TRUE(h.wire().isEmpty());
    EXPECT_EQ(f.session().link().received(), "SQT2");
    ASSERT_EQ(h.boxes().shown().size(), 1);
    const auto& box = h.boxes().shown().first();
    EXPECT_EQ(box.text, "USB rrrrr communicatie error");
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.buttons, int(MsgOk));
    EXPECT_EQ(box.topLeft, QPoint(200, 200));
}

TEST(Transmitter, WriteErrorStopsTheLinkAndGoesOffline)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    Link& link = f.session().link();
    ASSERT_TRUE(link.openSelectedPort());
    link.startPolling();
    link.schedule(LinkAction::Resume);
    ASSERT_TRUE(link.pollTimer().enabled() && link.linkActionTimer().enabled());
    h.device().next(sim::Fault::Vanish);
    h.boxes().clear();
    EXPECT_FALSE(link.sendRequest("D"));
    EXPECT_FALSE(link.pollTimer().enabled());
    EXPECT_FALSE(link.responseTimeout().enabled());
    EXPECT_FALSE(link.linkActionTimer().enabled());
    EXPECT_FALSE(f.IsOnline());
    EXPECT_FALSE(f.port().isOpen());
    EXPECT_TRUE(h.boxes().texts().contains("USB communication error"));
}

TEST(MessageBoxes, PlacedBesideTheMainWindow)
{
    Harness h({"-O", "-C"});
    h.form().move(0, 0);
    h.form().Box(MsgIcon::Warning, "x");
    h.form().move(40, 30);
    h.form().Box(MsgIcon::Warning, "y");
    ASSERT_EQ(h.boxes().shown().size(), 2);
    EXPECT_EQ(h.boxes().shown()[0].topLeft, QPoint(200, 200));
    EXPECT_EQ(h.boxes().shown()[1].topLeft, QPoint(240, 230));
}

TEST(Startup, TheWindowIsMovedToTheCornerBeforeItsNativeWindowExists)
{
    // With and without the splash: a window manager places a window that
    // already exists as it likes, and the move to (0, 0) would be lost.
    for (const QStringList& args : {QStringList{"-C"}, QStringList{"-O", "-C"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        bool mainMadeBeforeMove = false;
        Harness::Options o;
        o.args = args;
        o.show = false;
        o.execModal = [&](QDialog* splash) {
            // Shown for real, as the program does.
            splash->show();
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "Form1" && w->testAttribute(Qt::WA_WState_Created))
                    mainMadeBeforeMove = true;
            }
            splash->accept();
            return 1;
        };
        Harness h(o);
        TForm1& f = h.form();
        EXPECT_FALSE(mainMadeBeforeMove);
        EXPECT_EQ(f.pos(), QPoint(0, 0));
        EXPECT_TRUE(f.testAttribute(Qt::WA_Moved)) << "a position of its own, for the window manager";
        h.show();
        EXPECT_EQ(f.pos(), QPoint(0, 0));
        f.Box(MsgIcon::Information, "x");
        EXPECT_EQ(h.boxes().shown().last().topLeft, QPoint(200, 200));
    }
}
