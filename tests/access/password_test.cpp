// SPDX-License-Identifier: GPL-3.0-or-later
// Login, password change and level change against the simulated controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "link/Password.h"
#include "harness/Harness.h"
#include "link/Frames.h"
#include "app/views/AccessView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Types the text into the password field and presses OK the way the user would. It then runs the
// harness for 300 ms so that the controller's answer and any message box are in before the caller
// looks.
void type(Harness& h, const QString& text)
{
    h.form().accessView().MaskEdit_Password->setText(text);
    h.form().accessView().Button_Change_password_OKClick();
    h.run(300);
}

// isVisibleTo the form asks whether the widget would show along with the form, so it gives the
// same answer whether or not the main window is on screen.
bool visible(TForm1& f, QWidget* w) { return w->isVisibleTo(&f); }

// The controller's password as typed.
QString devicePassword(const Harness& h)
{
    // The device keeps the password padded with '0' to ten bytes, as PasswordToBytes shows.
    // Stripping the trailing zeros turns "SECRET0000" back into "SECRET", the text a user would
    // type.
    return QString::fromLatin1(h.device().password).remove(QRegularExpression("0+$"));
}

// Logged in with the controller's password: the access-level view.
void logIn(Harness& h)
{
    TForm1& f = h.form();
    // The path a user takes: F4 opens the options view, whose access-level button opens the
    // password step, and the right password passes it.
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    type(h, devicePassword(h));
    ASSERT_TRUE(visible(f, f.accessView().GroupBox_Settings));
}

// Logged in, a password change started and the old password accepted: the
// dialogue asks for the new one.
void reachNewPasswordStep(Harness& h)
{
    TForm1& f = h.form();
    // Read before logging in, to be typed again as the old password that the change step asks for.
    const QString old = devicePassword(h);
    logIn(h);
    f.accessView().Button_Change_passwordClick();
    EXPECT_EQ(f.accessView().GroupBox_Change_password->title(), "Change Password");
    EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Enter Old Password :");
    type(h, old);
    EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Enter New Password :");
}
} // namespace

TEST(Password, BytesOnTheWire)
{
    // Passwords go out as exactly ten bytes: letters are raised to capitals, short ones are padded
    // with '0', and anything after the tenth character is dropped.
    EXPECT_EQ(PasswordToBytes("abc"), QByteArray("ABC0000000"));
    EXPECT_EQ(PasswordToBytes("ABCDEFGHIJ"), QByteArray("ABCDEFGHIJ"));
    EXPECT_EQ(PasswordToBytes("ABCDEFGHIJKL"), QByteArray("ABCDEFGHIJ"));
}

TEST(Password, LoginRightAndWrong)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    // Stored in its padded ten-byte form; the lower-case "secret" typed later still matches
    // because it is raised to capitals before sending.
    h.device().password = "SECRET0000";
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    ASSERT_TRUE(visible(f, f.accessView().GroupBox_Change_password));
    EXPECT_EQ(f.accessView().GroupBox_Change_password->title(), "Password");
    EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Enter Password :");
    EXPECT_EQ(f.accessView().MaskEdit_Password->echoMode(), QLineEdit::Password) << "never shown in clear";

    type(h, "");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password can't be empty\r\r\nplease try again"});
    h.boxes().clear();
    // Cleared so that first() is the request the wrong password causes.
    h.clearWire();
    type(h, "wrong");
    // Request 70 carries "wrong" raised to capitals and padded with 0x30, the character '0', to
    // ten bytes, then one more byte.
    EXPECT_EQ(h.wire().first(), "70 57 52 4F 4E 47 30 30 30 30 30 ED");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password is not correct !!!\r\r\nPlease try again"});
    // A refused password is wiped from the field, ready for the next try.
    EXPECT_TRUE(f.accessView().MaskEdit_Password->text().isEmpty());
    h.clearWire();
    // At least three 'D' polls must go out within 500 ms of the refusal.
    h.run(500);
    EXPECT_GE(h.wire().count("D"), 3) << "a refused password leaves the dashboard live";
    h.boxes().clear();
    // Lower case still logs in, since it is compared as "SECRET0000" after raising and padding.
    type(h, "secret");
    EXPECT_TRUE(h.boxes().shown().isEmpty());
    // Success swaps the password group for the levels group, with no box shown.
    EXPECT_FALSE(visible(f, f.accessView().GroupBox_Change_password));
    EXPECT_TRUE(visible(f, f.accessView().GroupBox_Settings));
    h.clearWire();
    h.run(500);
    EXPECT_GE(h.wire().count("D"), 3);
}

TEST(Password, NoPollOvertakesThePasswordCheck)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    h.device().latencyMs = 250; // a slow answer, while the poll clock keeps ticking
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    h.clearWire();
    // Any text will do, because the test checks the order of requests, not whether the password is
    // right.
    f.accessView().MaskEdit_Password->setText(QString::fromLatin1(h.device().password.left(3)));
    f.accessView().Button_Change_password_OKClick();
    h.run(400);
    ASSERT_FALSE(h.wire().isEmpty());
    // The first request after OK must be the password check, 70, and not a 'D' poll.
    EXPECT_EQ(h.wire().first().left(2), "70");
    // Polling goes on once the answer has been handled, not before.
    const auto& log = h.device().log();
    // Each 'D' in the device's log must come at least the 250 ms latency after the log's first
    // entry; the wire is printed on failure.
    for (const auto& e : log) {
        if (e.request == "D") {
            EXPECT_GE(e.timeMs, log.front().timeMs + 250) << h.wire().join('|').toStdString();
        }
    }
}

TEST(Password, ChangeWithMismatchThenSuccess)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    reachNewPasswordStep(h);
    // This is the first entry of the new password, after which the label asks for it again.
    type(h, "NEW1");
    EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Re-enter New Password :");
    h.clearWire();
    // A different second entry is a mismatch: a box appears, the dialogue goes back to the
    // first-entry step, and the first entry is dropped.
    type(h, "NEW2");
    EXPECT_EQ(h.boxes().texts(), QStringList{"New password is not correct !!!\r\r\nplease try again"});
    EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Enter New Password :");
    EXPECT_TRUE(!f.session().access().newPasswordPending()) << "an abandoned new password is not kept";
    // Only requests starting with 50 are ruled out here; polls may still appear on the wire.
    for (const QString& r : h.wire())
        EXPECT_NE(r.left(2), "50") << "nothing sent on a mismatch";
    // Two matching entries in a row complete the change, after which the device holds "NEW1"
    // padded to ten bytes.
    type(h, "NEW1");
    type(h, "NEW1");
    EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
    EXPECT_TRUE(!f.session().access().newPasswordPending());
    EXPECT_TRUE(f.accessView().MaskEdit_Password->text().isEmpty()) << "no password is kept once accepted";
    // An accepted change closes both the access view and the options panel.
    EXPECT_FALSE(visible(f, f.accessView().GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.optionsView().Panel_Options));
    EXPECT_EQ(h.functionKeys(), "11111") << "the views are closed: the function keys work again";

    // A refused change.
    h.boxes().clear();
    h.device().refusePasswordChange = true;
    // The refused-change path logs in with the new password, starts a change, gives "NEW1" as the
    // old password, then types "X" twice as the new one.
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    type(h, "NEW1");
    f.accessView().Button_Change_passwordClick();
    type(h, "NEW1");
    type(h, "X");
    type(h, "X");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password is transmitted not correctly !!!\r\r\nPlease try again"});
    // The device keeps the password it had before the refused change.
    EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
}

TEST(Password, ARefusedChangeKeepsTheNewPasswordAtItsStep)
{
    // After one refusal the same new password is typed again at
    // "Re-enter New Password :"; leaving the dialogue forgets it.
    const char* ways[] = {"retyped", "Cancel", "Change Password again"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        reachNewPasswordStep(h);
        type(h, "NEW1");
        // Set after the first entry, so that it is the send after the second, matching entry that
        // is refused.
        h.device().refusePasswordChange = true;
        type(h, "NEW1");
        ASSERT_EQ(h.boxes().texts(), QStringList{"Password is transmitted not correctly !!!\r\r\nPlease try again"});
        // After a refusal the dialogue stays at the re-enter step with "NEW1" still pending, so
        // one more entry retries the send.
        EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Re-enter New Password :");
        EXPECT_EQ(f.session().access().pendingNewPassword(), "NEW1");
        h.device().refusePasswordChange = false;
        h.boxes().clear();
        if (QString(way) == "retyped") {
            type(h, "NEW1");
            EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
            EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
            EXPECT_FALSE(visible(f, f.accessView().GroupBox_Change_password));
        } else if (QString(way) == "Cancel") {
            f.accessView().Button_Change_password_CancelClick();
        } else {
            f.accessView().Button_Change_passwordClick();
            EXPECT_EQ(f.accessView().Label_custompassword_txt->text(), "Enter Old Password :");
        }
        // Whichever way was taken, nothing stays pending: the password was accepted in the first
        // branch and forgotten in the other two.
        EXPECT_TRUE(!f.session().access().newPasswordPending());
    }
}

TEST(Password, TheFieldTakesOnlyCharactersOfOneByte)
{
    // Printable ASCII only, turned to capitals; typed one key at a time.
    const struct {
        // typed is what goes to the field, shown is what the field must hold afterwards, and sent
        // is the request that OK then makes.
        QString typed, shown;
        const char* sent;
    } cases[] = {
        {QString::fromUtf8("€ßab"), "AB", "70 41 42 30 30 30 30 30 30 30 30 73"},
        {"a b~", "A B~", "70 41 20 42 7E 30 30 30 30 30 30 B1"},
        {QString::fromUtf8("Ünï1"), "N1", "70 4E 31 30 30 30 30 30 30 30 30 6F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        // Each character goes as its own key press with the character as the event text, so the
        // field's filter judges it alone. In "€ßab" the euro sign and ß are dropped, and a and b
        // become "AB".
        for (QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f.accessView().MaskEdit_Password, &press);
        }
        EXPECT_EQ(f.accessView().MaskEdit_Password->text(), c.shown);
        // The text is selected first so that an accepted paste would replace all of it. Since the
        // text stays as it was, the mixed string was refused entirely rather than filtered down.
        f.accessView().MaskEdit_Password->selectAll();
        f.accessView().MaskEdit_Password->insert(c.typed); // pasted whole: refused whole
        EXPECT_EQ(f.accessView().MaskEdit_Password->text(), c.shown);
        h.clearWire();
        f.accessView().Button_Change_password_OKClick();
        h.run(20);
        ASSERT_FALSE(h.wire().isEmpty());
        EXPECT_EQ(h.wire().first(), c.sent);
    }
}

TEST(AccessLevels, SendingTheLevels)
{
    const struct {
        bool visible, resetable, dashboard;
        const char* sent; // empty: refused on the PC
        // readonlyAfter is the state of the ECU readonly box once sending has run; the box is
        // cleared before each send.
        bool readonlyAfter;
    } cases[] = {
        {true, true, true, "41 00 0F 50", true},
        {false, true, true, "", false},
        {false, false, false, "41 00 00 41", false},
    };
    for (const auto& c : cases) {
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        f.accessView().CheckBox_Motor_en_ECU_diagnostics_visible->setChecked(c.visible);
        f.accessView().CheckBox_Motor_en_ECU_diagnostics_resetable->setChecked(c.resetable);
        f.accessView().CheckBox_Display_dashboard_only->setChecked(c.dashboard);
        // ECU readonly is cleared in every case. The first case still sends 0F = 8+4+2+1, with
        // readonly's 4 included, so dashboard only brings readonly with it and ticks the box
        // again. Resetable without visible is the refused combination.
        f.accessView().CheckBox_ECU_readonly->setChecked(false);
        f.accessView().CheckBox_No_access_to_ECU->setChecked(false);
        h.clearWire();
        f.accessView().Button_Send_to_ECUClick();
        h.run(20);
        if (*c.sent) {
            ASSERT_FALSE(h.wire().isEmpty());
            EXPECT_EQ(h.wire().first(), c.sent);
        } else {
            EXPECT_EQ(h.boxes().texts(), QStringList{"This combination is not possible !!!"});
            // A poll may come first on the wire; only a 41 request would be wrong.
            EXPECT_TRUE(h.wire().isEmpty() || !h.wire().first().startsWith("41"));
        }
        EXPECT_EQ(f.accessView().CheckBox_ECU_readonly->isChecked(), c.readonlyAfter);
    }
}

TEST(AccessLevels, RefusedAndAcceptedChange)
{
    Harness h;
    StartUp(h);
    h.run(10); // the last poll's answer is in
    TForm1& f = h.form();
    h.device().refuseAccessWrite = true;
    f.accessView().Button_Send_to_ECUClick();
    h.run(300);
    EXPECT_EQ(h.boxes().texts(), QStringList{"Changing settings is not possible !!!"});
    h.clearWire();
    h.run(500);
    EXPECT_GE(h.wire().count("D"), 3) << "a refused level change leaves the dashboard live";

    // Accepted "display dashboard only": the dashboard stays live.
    h.device().refuseAccessWrite = false;
    h.boxes().clear();
    f.accessView().CheckBox_Display_dashboard_only->setChecked(true);
    f.accessView().Button_Send_to_ECUClick();
    h.run(1000);
    // 0x0C is 8+4: dashboard only brings ECU readonly with it, as in SendingTheLevels.
    EXPECT_EQ(h.device().accessWord & 0x0C, 0x0C);
    // Dashboard only disables opening a file (F2) but leaves F4 for the options.
    EXPECT_FALSE(f.ui.sBitBtn_openfile_F2->isEnabled());
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
    h.clearWire();
    h.run(500);
    EXPECT_TRUE(h.wire().contains("D"));
}

TEST(AccessLevels, OfflineLoginShowsTheLevelsWithoutSending)
{
    // The window gets -O and -C as its own switches, and SetOnlineState(false) then puts it
    // offline.
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.SetOnlineState(false);
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    // Offline, the login goes straight to the levels with no password step, and nothing can be
    // sent.
    EXPECT_TRUE(visible(f, f.accessView().GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.accessView().GroupBox_Change_password));
    EXPECT_FALSE(f.accessView().Button_Send_to_ECU->isEnabled());
    // Nor can a new password reach a dongle that was never set up.
    EXPECT_FALSE(f.accessView().Button_Change_password->isEnabled());
    // QAbstractButton::click does nothing while the button is disabled, so the password group
    // stays hidden.
    f.accessView().Button_Change_password->click();
    EXPECT_FALSE(visible(f, f.accessView().GroupBox_Change_password));
    // After five seconds offline there is no request at all and no communication error counted.
    h.run(5000);
    EXPECT_TRUE(h.wire().isEmpty());
    EXPECT_EQ(f.session().link().commErrors(), 0);
    f.accessView().Button_Change_password_CancelClick();
    EXPECT_FALSE(visible(f, f.accessView().GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.optionsView().Panel_Options));
}

TEST(AccessLevels, ChangePasswordIsOfferedOnceLoggedIn)
{
    Harness h;
    StartUp(h);
    logIn(h);
    TForm1& f = h.form();
    EXPECT_TRUE(f.accessView().Button_Change_password->isEnabled());
    EXPECT_TRUE(f.accessView().Button_Send_to_ECU->isEnabled());
}

TEST(AccessLevels, F4ShowsThePumpSettingsTheLevelAllows)
{
    // Opens the options with F4, checks that the panel is shown without the not-available note,
    // and returns whether the pump settings group is shown.
    auto pumpSettingsShown = [](TForm1& f) {
        f.sBitBtn_options_F4Click();
        EXPECT_TRUE(visible(f, f.optionsView().Panel_Options));
        EXPECT_FALSE(visible(f, f.optionsView().Label_settings_not_available));
        return visible(f, f.optionsView().GroupBox_Pump_settings);
    };
    {
        // The views closed with their Cancel.
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        f.SetOnlineState(false);
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        f.accessView().Button_Change_password_CancelClick();
        EXPECT_TRUE(pumpSettingsShown(f)) << "after Cancel in the access-level view";
    }
    {
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        f.accessView().Button_Change_password_CancelClick();
        EXPECT_TRUE(pumpSettingsShown(f)) << "after Cancel in the password view";
    }

    // New levels accepted by the controller, at each level.
    const struct {
        const char* level;
        bool dashboardOnly, noAccess;
    } levels[] = {{"unrestricted", false, false}, {"Display dashboard only", true, false}, {"No Access to ECU", false, true}};
    // For each level the controller accepts, the options panel closes. F4 then shows the pump
    // settings only when neither restriction was sent.
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        Harness h;
        StartUp(h);
        logIn(h);
        TForm1& f = h.form();
        f.accessView().CheckBox_Display_dashboard_only->setChecked(l.dashboardOnly);
        f.accessView().CheckBox_No_access_to_ECU->setChecked(l.noAccess);
        f.accessView().Button_Send_to_ECUClick();
        h.run(3000);
        ASSERT_FALSE(visible(f, f.optionsView().Panel_Options));
        ASSERT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
        const bool restricted = l.dashboardOnly || l.noAccess;
        f.sBitBtn_options_F4Click();
        EXPECT_EQ(visible(f, f.optionsView().GroupBox_Pump_settings), !restricted);
        // At a restricted level nothing was read: a note stands in their place.
        EXPECT_EQ(visible(f, f.optionsView().Label_settings_not_available), restricted);
        EXPECT_EQ(visible(f, f.optionsView().Button_ok_Options_menu), !restricted) << "nothing to send";
    }
}

TEST(AccessLevels, LevelsTickedButNotSentRestrictNothing)
{
    // Only what the controller holds restricts the window; boxes ticked and
    // then cancelled show the levels in force again.
    Harness h;
    StartUp(h);
    logIn(h);
    TForm1& f = h.form();
    f.accessView().CheckBox_No_access_to_ECU->setChecked(true);
    f.accessView().Button_Change_password_CancelClick();
    EXPECT_FALSE(f.accessView().CheckBox_No_access_to_ECU->isChecked());
    EXPECT_EQ(h.functionKeys(), "11111");
    // 121 is the Windows virtual-key code for F10; with no level in force it still takes the
    // window offline.
    f.FormKeyDown(121, false);
    EXPECT_FALSE(f.IsOnline()) << "F10 works as before";
}

TEST(Password, APasswordTypedAsTheReadBackBeginsWaitsForItAndClosingTheViewLeavesItAlone)
{
    // The poll whose answer starts a download's read-back also had the
    // password check waiting behind it. The check went out at once, in the
    // middle of the page reads: its answer was taken for a late one, the
    // dialogue never heard back, and closing it sent a poll in place of the
    // next page, leaving the read-back running for good.
    for (const bool closeMeanwhile : {false, true}) {
        SCOPED_TRACE(closeMeanwhile ? "closed during the read-back" : "left open");
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        Session& s = f.session();
        f.transferMenu().sBitBtn_DownloadClick();
        // Waits until the read-back has been started and a LiveData poll is out with its answer
        // timer running, so the password check is entered while that poll is outstanding.
        ASSERT_TRUE(h.runUntil(
                        [&] {
                            return std::as_const(s.transfers()).restartAnswered() &&
                                   s.link().pendingTag() == Tag::LiveData && s.link().responseTimeout().enabled();
                        },
                        10000))
            << h.wire().join(" | ").toStdString();
        h.clearWire();
        // The login is driven through the session's access dialogue directly, using the device's
        // password stripped of its padding.
        s.access().openLogin();
        s.access().enter(QString::fromLatin1(h.device().password).remove(QRegularExpression("0+$")));
        if (closeMeanwhile) {
            // Cancel only once a page read is outstanding, so that the close lands in the middle
            // of the read-back.
            ASSERT_TRUE(h.runUntil([&] { return f.session().link().pendingTag() == Tag::ReadBlock; }, 2000));
            s.access().cancel();
        }
        // The run is done once polling has resumed and no transfer is busy; 500 ms more lets any
        // late request appear.
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !s.transfers().busy(); }, 10000))
            << h.wire().join(" | ").toStdString();
        h.run(500);
        EXPECT_EQ(h.boxes().texts(), QStringList{"Download verified: all 22 settings words match"});
        const QStringList w = h.wire();
        // The index of the first 70 request, or the list's size when none was sent, since find_if
        // then returns end().
        const int password = int(std::find_if(w.begin(), w.end(), [](const QString& r) { return r.startsWith("70"); }) -
                                 w.begin());
        int lastPage = -1;
        for (int i = 0; i < w.size(); ++i) {
            if (w[i].startsWith("5A"))
                lastPage = i;
        }
        EXPECT_EQ(w.filter(QRegularExpression("^5A")).size(), 4) << "each page read once: " << w.join(" | ").toStdString();
        if (closeMeanwhile) {
            EXPECT_EQ(password, w.size()) << "a closed dialogue sends nothing";
            EXPECT_EQ(s.access().step(), AccessDialogue::Step::Closed);
        } else {
            // Left open, the password check goes out only after the last page read, and its answer
            // brings the levels step.
            EXPECT_GT(password, lastPage) << w.join(" | ").toStdString();
            EXPECT_EQ(s.access().step(), AccessDialogue::Step::Levels);
        }
    }
}
