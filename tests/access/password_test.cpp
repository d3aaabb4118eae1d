// Login, password change and level change against the simulated controller.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/Password.h"
#include "harness/Harness.h"

#include <QRegularExpression>

namespace {
void startUp(Harness& h)
{
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() >= 2 && h.wire().last() == "D" &&
                                        h.wire()[h.wire().size() - 2] == "D"; }, 5000));
}

void type(Harness& h, const QString& text)
{
    h.form().ui.MaskEdit_Password->setText(text);
    h.form().Button_Change_password_OKClick();
    h.run(300);
}

bool visible(TForm1& f, QWidget* w) { return w->isVisibleTo(&f); }
} // namespace

TEST(Password, BytesOnTheWire)
{
    EXPECT_EQ(PasswordToBytes("abc"), QByteArray("ABC0000000"));
    EXPECT_EQ(PasswordToBytes("ABCDEFGHIJ"), QByteArray("ABCDEFGHIJ"));
    EXPECT_EQ(PasswordToBytes("ABCDEFGHIJKL"), QByteArray("ABCDEFGHIJ"));
}

TEST(Password, LoginRightAndWrong)
{
    Harness h;
    startUp(h);
    TForm1& f = h.form();
    h.device().password = "SECRET0000";
    f.sBitBtn_options_F4Click();
    f.Button_Change_User_Access_levelClick();
    ASSERT_TRUE(visible(f, f.ui.GroupBox_Change_password));
    EXPECT_EQ(f.ui.GroupBox_Change_password->title(), "Password");
    EXPECT_EQ(f.ui.Label_custompassword_txt->text(), "Enter Password :");
    EXPECT_EQ(f.ui.MaskEdit_Password->echoMode(), QLineEdit::Password) << "never shown in clear";

    type(h, "");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password can't be empty\r\r\nplease try again"});
    h.boxes().clear();
    h.clearWire();
    type(h, "wrong");
    EXPECT_EQ(h.wire().first(), "70 57 52 4F 4E 47 30 30 30 30 30 ED");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password is not correct !!!\r\r\nPlease try again"});
    EXPECT_TRUE(f.ui.MaskEdit_Password->text().isEmpty());
    EXPECT_FALSE(f.Timer1.enabled()) << "a refused password stops the polls";
    h.boxes().clear();
    type(h, "secret");
    EXPECT_TRUE(h.boxes().shown().isEmpty());
    EXPECT_FALSE(visible(f, f.ui.GroupBox_Change_password));
    EXPECT_TRUE(visible(f, f.ui.GroupBox_Settings));
}

TEST(Password, NoPollOvertakesThePasswordCheck)
{
    Harness h;
    startUp(h);
    TForm1& f = h.form();
    h.device().latencyMs = 250; // a slow answer, while the poll clock keeps ticking
    f.sBitBtn_options_F4Click();
    f.Button_Change_User_Access_levelClick();
    h.clearWire();
    f.ui.MaskEdit_Password->setText(QString::fromLatin1(h.device().password.left(3)));
    f.Button_Change_password_OKClick();
    h.run(400);
    ASSERT_FALSE(h.wire().isEmpty());
    EXPECT_EQ(h.wire().first().left(2), "70");
    // Polling goes on once the answer has been handled, not before.
    const auto& log = h.device().log();
    for (const auto& e : log) {
        if (e.request == "D") {
            EXPECT_GE(e.timeMs, log.front().timeMs + 250) << h.wire().join('|').toStdString();
        }
    }
}

TEST(Password, ChangeWithMismatchThenSuccess)
{
    Harness h;
    startUp(h);
    TForm1& f = h.form();
    const QString old = QString::fromLatin1(h.device().password).remove(QRegularExpression("0+$"));
    f.sBitBtn_options_F4Click();
    f.Button_Change_User_Access_levelClick();
    type(h, old);
    ASSERT_TRUE(visible(f, f.ui.GroupBox_Settings));
    f.Button_Change_passwordClick();
    EXPECT_EQ(f.ui.GroupBox_Change_password->title(), "Change Password");
    EXPECT_EQ(f.ui.Label_custompassword_txt->text(), "Enter Old Password :");
    type(h, old);
    EXPECT_EQ(f.ui.Label_custompassword_txt->text(), "Enter New Password :");
    type(h, "NEW1");
    EXPECT_EQ(f.ui.Label_custompassword_txt->text(), "Re-enter New Password :");
    h.clearWire();
    type(h, "NEW2");
    EXPECT_EQ(h.boxes().texts(), QStringList{"New password is not correct !!!\r\r\nplease try again"});
    EXPECT_EQ(f.ui.Label_custompassword_txt->text(), "Enter New Password :");
    EXPECT_TRUE(f.PendingNewPassword.isEmpty()) << "an abandoned new password is not kept";
    for (const QString& r : h.wire())
        EXPECT_NE(r.left(2), "50") << "nothing sent on a mismatch";
    type(h, "NEW1");
    type(h, "NEW1");
    EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
    EXPECT_TRUE(f.PendingNewPassword.isEmpty());
    EXPECT_TRUE(f.ui.MaskEdit_Password->text().isEmpty()) << "no password is kept once accepted";
    EXPECT_FALSE(visible(f, f.ui.GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.ui.Panel_Options));

    // A refused change.
    h.boxes().clear();
    h.device().refusePasswordChange = true;
    f.sBitBtn_options_F4Click();
    f.Button_Change_User_Access_levelClick();
    type(h, "NEW1");
    f.Button_Change_passwordClick();
    type(h, "NEW1");
    type(h, "X");
    type(h, "X");
    EXPECT_EQ(h.boxes().texts(), QStringList{"Password is transmitted not correctly !!!\r\r\nPlease try again"});
    EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
}

TEST(AccessLevels, SendingTheLevels)
{
    const struct {
        bool visible, resetable, dashboard;
        const char* sent; // empty: refused on the PC
        bool readonlyAfter;
    } cases[] = {
        {true, true, true, "41 00 0F 50", true},
        {false, true, true, "", false},
        {false, false, false, "41 00 00 41", false},
    };
    for (const auto& c : cases) {
        Harness h;
        startUp(h);
        TForm1& f = h.form();
        f.ui.CheckBox_Motor_en_ECU_diagnostics_visible->setChecked(c.visible);
        f.ui.CheckBox_Motor_en_ECU_diagnostics_resetable->setChecked(c.resetable);
        f.ui.CheckBox_Display_dashboard_only->setChecked(c.dashboard);
        f.ui.CheckBox_ECU_readonly->setChecked(false);
        f.ui.CheckBox_No_access_to_ECU->setChecked(false);
        h.clearWire();
        f.Button_Send_to_ECUClick();
        h.run(20);
        if (*c.sent) {
            ASSERT_FALSE(h.wire().isEmpty());
            EXPECT_EQ(h.wire().first(), c.sent);
        } else {
            EXPECT_EQ(h.boxes().texts(), QStringList{"This combination is not possible !!!"});
            EXPECT_TRUE(h.wire().isEmpty() || !h.wire().first().startsWith("41"));
        }
        EXPECT_EQ(f.ui.CheckBox_ECU_readonly->isChecked(), c.readonlyAfter);
    }
}

TEST(AccessLevels, RefusedAndAcceptedChange)
{
    Harness h;
    startUp(h);
    TForm1& f = h.form();
    h.device().refuseAccessWrite = true;
    f.Button_Send_to_ECUClick();
    h.run(300);
    EXPECT_EQ(h.boxes().texts(), QStringList{"Changing settings is not possible !!!"});
    EXPECT_FALSE(f.Timer1.enabled());

    // Accepted "display dashboard only": the dashboard stays live.
    h.device().refuseAccessWrite = false;
    h.boxes().clear();
    f.ui.CheckBox_Display_dashboard_only->setChecked(true);
    f.Button_Send_to_ECUClick();
    h.run(1000);
    EXPECT_EQ(h.device().accessWord & 0x0C, 0x0C);
    EXPECT_FALSE(f.ui.sBitBtn_openfile_F2->isEnabled());
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
    h.clearWire();
    h.run(500);
    EXPECT_TRUE(h.wire().contains("D"));
}

TEST(AccessLevels, OfflineLoginShowsTheLevelsWithoutSending)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.SetOnlineState(false);
    f.sBitBtn_options_F4Click();
    f.Button_Change_User_Access_levelClick();
    EXPECT_TRUE(visible(f, f.ui.GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.ui.GroupBox_Change_password));
    EXPECT_FALSE(f.ui.Button_Send_to_ECU->isEnabled());
    f.Button_Change_password_CancelClick();
    EXPECT_FALSE(visible(f, f.ui.GroupBox_Settings));
    EXPECT_FALSE(visible(f, f.ui.Panel_Options));
}
