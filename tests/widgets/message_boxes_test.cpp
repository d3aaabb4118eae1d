// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box: Enter presses the default button the caller marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "widgets/QtMessageBoxes.h"

namespace {
// Shows a box and presses Enter in it once it is up.
int answeredByEnter(int buttons)
{
    QtMessageBoxes boxes;
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    return boxes.show(MsgIcon::Warning, QStringLiteral("Close anyway ?"), buttons, QPoint(200, 200));
}
} // namespace

TEST(MessageBoxes, EnterPressesTheMarkedDefaultButton)
{
    EXPECT_EQ(answeredByEnter(MsgYes | MsgNo | MsgDefault(MsgNo)), MsgNo);
    EXPECT_EQ(answeredByEnter(MsgCancel | MsgIgnore | MsgDefault(MsgCancel)), MsgCancel);
}

TEST(MessageBoxes, TheStandInAnswersTheDefaultButtonWhenNotScripted)
{
    RecordingMessageBoxes boxes;
    EXPECT_EQ(boxes.show(MsgIcon::Warning, "?", MsgYes | MsgNo | MsgDefault(MsgNo), {}), MsgNo);
    EXPECT_EQ(boxes.show(MsgIcon::Warning, "?", MsgYes | MsgNo, {}), MsgYes);
    boxes.answer(MsgYes);
    EXPECT_EQ(boxes.show(MsgIcon::Warning, "?", MsgYes | MsgNo | MsgDefault(MsgNo), {}), MsgYes);
}
