// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-tool's command line: the program's own switches come out, the rest go
// to the window in order, and every switch nobody will look at is named.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QFile>
#include <QTemporaryDir>

#include "app/CommandLine.h"
#include "app/ProgramInfo.h"
#include "harness/ScopedEnv.h"

namespace {
ToolCommandLine parse(QStringList args)
{
    args.prepend(QStringLiteral("/usr/bin/qtx-tool"));
    return ParseToolCommandLine(args);
}
const QString kSeeHelp = QStringLiteral(" (see qtx-tool --help)");
} // namespace

TEST(CommandLine, OwnSwitchesOutWindowSwitchesInOrderUnusedOnesNamed)
{
    const struct {
        QStringList args;
        bool simulate;
        QString screenshot;
        int afterMs;
        QStringList windowArgs;
        QStringList problems;
    } cases[] = {
        {{}, false, "", 3000, {}, {}},
        {{"--simulate", "-O", "-C", "-T"}, true, "", 3000, {"-O", "-C", "-T"}, {}},
        // The program's switches do not take up any of the window's three places.
        {{"-O", "--screenshot", "a.png", "-c", "--screenshot-after", "500", "-t", "--simulate"},
         true, "a.png", 500, {"-O", "-c", "-t"}, {}},
        {{"--screenshot=b.png", "-screenshot-after", "0", "-3"}, false, "b.png", 0, {"-3"}, {}},
        // A mistyped switch reaches the window (which ignores it) and is named.
        {{"--simulat", "-O"}, false, "", 3000, {"--simulat", "-O"},
         {"qtx-tool: unknown switch '--simulat'" + kSeeHelp}},
        // "-O" is exact; "-o" does nothing.
        {{"-o"}, false, "", 3000, {"-o"}, {"qtx-tool: unknown switch '-o'" + kSeeHelp}},
        // A map file takes none of the window's places; a second one is named.
        {{"/home/anna/map.Qtx", "-O", "-C", "-T"}, false, "", 3000, {"-O", "-C", "-T"}, {}},
        {{"a.Qtx", "b.Qtx"}, false, "", 3000, {}, {"qtx-tool: only one map file is opened, not 'b.Qtx'" + kSeeHelp}},
        // Known switches beyond the places the window looks at.
        {{"-O", "-C", "-T", "-c"}, false, "", 3000, {"-O", "-C", "-T", "-c"},
         {"qtx-tool: -c has no effect as parameter 4: only the first three count" + kSeeHelp}},
        {{"-O", "-2", "-5"}, false, "", 3000, {"-O", "-2", "-5"},
         {"qtx-tool: -5 has no effect as parameter 3: only the first two count" + kSeeHelp}},
        // After "--" everything is the window's, even what looks like ours.
        {{"--", "--simulate"}, false, "", 3000, {"--simulate"},
         {"qtx-tool: unknown switch '--simulate'" + kSeeHelp}},
        {{"-O", "--screenshot"}, false, "", 3000, {"-O"}, {"qtx-tool: --screenshot needs a value" + kSeeHelp}},
        {{"--screenshot-after", "soon"}, false, "", 3000, {},
         {"qtx-tool: --screenshot-after takes milliseconds, not 'soon'" + kSeeHelp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolCommandLine cmd = parse(c.args);
        EXPECT_EQ(cmd.answer, QString());
        EXPECT_EQ(cmd.simulate, c.simulate);
        EXPECT_EQ(cmd.screenshot, c.screenshot);
        EXPECT_EQ(cmd.screenshotAfterMs, c.afterMs);
        EXPECT_EQ(cmd.windowArgs, c.windowArgs);
        EXPECT_EQ(cmd.problems, c.problems);
    }
    EXPECT_EQ(parse({"--screenshots", "shots", "-O"}).screenshots, "shots");
    EXPECT_EQ(parse({"-O", "/home/anna/map.Qtx"}).mapFile, "/home/anna/map.Qtx");
    EXPECT_EQ(parse({"a.Qtx", "b.Qtx"}).mapFile, "a.Qtx");
    EXPECT_EQ(parse({"--", "-O", "c.Qtx"}).mapFile, "c.Qtx");
    EXPECT_EQ(parse({"-O", "--screenshot", "a.png"}).mapFile, "") << "a switch's value is no map file";
    const ToolCommandLine debug = parse({"-O", "--debug", "-C"});
    EXPECT_TRUE(debug.debug);
    EXPECT_EQ(debug.windowArgs, (QStringList{"-O", "-C"})) << "--debug takes none of the window's places";
    EXPECT_FALSE(parse({"-O"}).debug);
}

TEST(CommandLine, HelpExplainsEverySwitchAndVersionNamesTheLabel)
{
    for (const QStringList& args : {QStringList{"--help"}, {"-h"}, {"-?"}, {"-O", "--simulat", "--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QString help = parse(args).answer;
        EXPECT_TRUE(help.startsWith("Usage: qtx-tool ")) << help.toStdString();
        for (const char* sw : {"--simulate", "-O ", "-C, -c", "-T, -t", "-1 ", "[FILE.Qtx]", "--screenshot <file>",
                               "--screenshot-after <ms>", "--screenshots <folder>", "--version", "--debug",
                               "\nFiles:\n", "\nEnvironment:\n", "\nExamples:\n"})
            EXPECT_TRUE(help.contains(sw)) << sw;
        EXPECT_TRUE(help.simplified().contains(
            "Use the Windows port name COM1 when com.ini cannot be read; -2 .. -9 pick COM2 .. COM9."));
    }
    // Where the program keeps what it writes.
    {
        QTemporaryDir home;
        ScopedEnv homeVar("HOME", QFile::encodeName(home.path()));
        ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        ScopedEnv state("XDG_STATE_HOME", "");
        ScopedEnv data("XDG_DATA_HOME", "");
        const QString help = parse({"--help"}).answer;
        for (const char* text : {"can be written, else in ~/.config/qtx-tool/.",
                                 "\n  ~/.local/state/qtx-tool/qtx-tool.log\n", "\n  ~/.local/share/qtx-tool/backups/\n"})
            EXPECT_TRUE(help.contains(text)) << text << "\n" << help.toStdString();
    }
    for (const QStringList& args : {QStringList{"--version"}, {"-C", "-v"}}) {
        const QString version = parse(args).answer;
        EXPECT_TRUE(version.startsWith("qtx-tool A1.05\nLicense GPL-3.0-or-later: ")) << version.toStdString();
    }
    // A file named like a switch is still a file.
    EXPECT_EQ(parse({"--screenshot", "--help"}).answer, QString());
}

TEST(ProgramIcon, TheBuiltInIconDrawsAtMenuAndTitleBarSizes)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 48, 256}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.width(), size);
        // Drawn, not blank: the middle is covered, the corner outside the rounded square is not.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}
