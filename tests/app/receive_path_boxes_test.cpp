// SPDX-License-Identifier: GPL-3.0-or-later
// No box opens inside the serial port's receive handler: on a real port the
// handler must return before the port reports any more bytes, so a box open
// inside it would starve the link. Boxes that answers bring are shown once
// the handler has returned, in virtual time against the simulated device.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>

#include "harness/Harness.h"
#include "app/views/AccessView.h"
#include "app/views/OptionsView.h"

namespace {


} // namespace

TEST(ReceivePathBoxes, BoxesThatAnswersBringOpenAfterTheReceiveHandlerReturned)
{
    const struct {
        const char* what;
        std::function<void(Harness&)> act;
        QString box;
    } cases[] = {
        {"the read-back after a download",
         [](Harness& h) { h.form().session().download(); },
         "Download verified: all 22 settings words match"},
        {"a wrong password",
         [](Harness& h) {
             TForm1& f = h.form();
             f.sBitBtn_options_F4Click();
             f.optionsView().Button_Change_User_Access_levelClick();
             f.accessView().MaskEdit_Password->setText("WRONG");
             f.accessView().Button_Change_password_OKClick();
         },
         "Password is not correct !!!\r\r\nPlease try again"},
        {"a newer controller found by an upload",
         [](Harness& h) {
             h.device().controllerId = "QTXABA001";
             h.form().session().upload();
         },
         "ECU is newer then the PC software\n\rplease download newer PC software"},
        {"a file for another system",
         [](Harness& h) {
             h.form().session().setSettingsIdentification("QTXBAC001"); // newer too: Ignore that question
             h.boxes().answer(MsgIgnore);
             h.boxes().answer(MsgCancel);
             h.form().session().download();
         },
         "The file does not match the current system!!!\r\r\nFile version nr  : QTXBAC001\r\r\nSystem version nr: "
         "QTXAAC001"},
        {"the device gone",
         [](Harness& h) { h.device().next(sim::Fault::Vanish); },
         "Comm Error test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
        QStringList insideTheHandler;
        h.boxes().onShow = [&](const RecordingMessageBoxes::Box& box) {
            if (h.form().session().inReceivePath())
                insideTheHandler << box.text;
        };
        c.act(h);
        h.run(8000);
        EXPECT_TRUE(h.boxes().texts().contains(c.box)) << h.boxes().texts().join(" | ").toStdString();
        EXPECT_EQ(insideTheHandler, QStringList());
    }
}

TEST(ReceivePathBoxes, AFileMismatchAnsweredIgnoreGoesOnWithTheDownload)
{
    // The question is asked after the handler returned; its answer still
    // decides: Ignore writes the words, after the advice to upload.
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    f.session().setSettingsIdentification("QTXBAC001");
    h.boxes().answer(MsgIgnore); // newer
    h.boxes().answer(MsgIgnore); // does not match
    h.clearWire();
    ASSERT_TRUE(f.session().download());
    ASSERT_TRUE(h.runUntil([&] { return h.wire().count("R") == 1; }, 10000)) << h.wire().join(" | ").toStdString();
    int writes = 0;
    for (const QString& r : h.wire())
        writes += r.startsWith("43 ");
    EXPECT_EQ(writes, 22);
    EXPECT_TRUE(h.boxes().texts().contains(
        "After downloading, upload data (System -> PC)\r\r\nand check all settings for correct values!!!"));
}
