// The read-back switch in the user's options file.
#include <gtest/gtest.h>

#include "app/ReadBackOption.h"

TEST(ReadBackOption, IsOnUnlessTheFileTurnsItOffAndKeepsTheFilesOtherLines)
{
    const struct {
        QByteArray file;
        bool on;
        QByteArray turnedOff;
    } cases[] = {
        {"", true, "ReadBackAfterDownload=0\n"},
        {"Other=1\n", true, "Other=1\nReadBackAfterDownload=0\n"},
        {"Other=1\nReadBackAfterDownload=0\nMore=2", false, "Other=1\nReadBackAfterDownload=0\nMore=2\n"},
        {" ReadBackAfterDownload = 0\r\n", false, "ReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownloadX=0\n", true, "ReadBackAfterDownloadX=0\nReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownload=0 \r\n", false, "ReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownload=1\n", true, "ReadBackAfterDownload=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(ReadBackOptionIn(c.file), c.on);
        EXPECT_EQ(WithReadBackOption(c.file, false), c.turnedOff);
        EXPECT_TRUE(ReadBackOptionIn(WithReadBackOption(c.file, true)));
        EXPECT_FALSE(ReadBackOptionIn(WithReadBackOption(c.file, false)));
    }
}
