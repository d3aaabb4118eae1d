// SPDX-License-Identifier: GPL-3.0-or-later
// Which port qtx-cli opens: --port, else com.ini as qtx-tool saved it, else
// the first USB serial adapter.
#include <gtest/gtest.h>

#include "cli/PortChoice.h"
#include "link/ComIni.h"
#include "tests/cli/CliTestSupport.h"

// Each case hands ChoosePort an option, what the com.ini reader returns and what the port lister
// returns. It then checks the chosen name, the note saying how the port was taken, and how often
// each reader was called.
TEST(CliPortChoice, OptionThenComIniThenTheFirstUsbAdapter)
{
    // ttyS0 carries no description and no USB id. The cases only ever take ttyUSB1 or ttyUSB2, and
    // "nothing to take" gives an empty name when ttyS0 is all that is listed.
    const QList<SerialPortEntry> ports = {
        {"ttyS0", "/dev/ttyS0", "", "", "", ""},
        {"ttyUSB1", "/dev/ttyUSB1", "Q-TX CAN dongle", "", "", "0403:6001"},
        {"ttyUSB2", "/dev/ttyUSB2", "", "", "", "0403:6015"},
    };
    // The cases cut this file to 21 and to 20 bytes. At 21 bytes it still yields ttyUSB7; at 20
    // bytes the choice falls back to the adapter list.
    const QByteArray comIni = BuildComIni(QStringLiteral("ttyUSB7"));
    const struct {
        const char* name;
        QString option;
        std::optional<QByteArray> comIni;
        QList<SerialPortEntry> ports;
        QString port;
        QString note;
    } cases[] = {
        {"--port wins", "COM4", comIni, ports, "COM4", ""},
        {"com.ini", "", comIni, ports, "ttyUSB7", ""},
        // Record 0 is whole: the name counts, as in the window.
        {"com.ini of one record", "", comIni.left(21), ports, "ttyUSB7", ""},
        {"no com.ini", "", std::nullopt, ports, "ttyUSB1",
         "no port saved in com.ini: taking the USB adapter ttyUSB1 (Q-TX CAN dongle)"},
        {"com.ini too short", "", comIni.left(20), ports.mid(2), "ttyUSB2",
         "no port saved in com.ini: taking the USB adapter ttyUSB2 (0403:6015)"},
        {"an empty name in com.ini", "", BuildComIni(QString()), ports.mid(1), "ttyUSB1",
         "no port saved in com.ini: taking the USB adapter ttyUSB1 (Q-TX CAN dongle)"},
        {"nothing to take", "", std::nullopt, ports.mid(0, 1), "", ""},
    };
    // The counters are set afresh for each case, so the counts checked below belong to that case
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int comIniRead = 0;
        int listed = 0;
        // ChoosePort gets the two sources as callables, not as values, so the counters show which
        // sources it asked at all.
        const PortChoice choice = ChoosePort(
            c.option,
            [&] {
                ++comIniRead;
                return c.comIni;
            },
            [&] {
                ++listed;
                return c.ports;
            });
        EXPECT_EQ(choice.name, c.port);
        EXPECT_EQ(choice.note, c.note);
        // A name starting with ttyUSB7 can only have come from com.ini. For example, "--port wins"
        // expects 0 listings, "com.ini" expects 0, and "no com.ini" expects 1.
        EXPECT_EQ(listed, c.option.isEmpty() && !c.port.startsWith("ttyUSB7") ? 1 : 0)
            << "the system's ports are listed only when neither --port nor com.ini names one";
        EXPECT_EQ(comIniRead, c.option.isEmpty() ? 1 : 0) << "com.ini is read only when --port names no port";
    }
}

// Text from '#' to the end of a line is dropped, along with surrounding blanks and a trailing
// carriage return. A line that is then empty adds nothing: "  ttyUSB1  # left\r" gives ttyUSB1,
// and "#ttyUSB2" gives nothing.
TEST(CliPortChoice, APortsFileNamesOnePortALine)
{
    EXPECT_EQ(ParsePortsFile("# the bench\n/dev/ttyUSB0\n\n  ttyUSB1  # left\r\n\t\n#ttyUSB2\nCOM3"),
              (QStringList{"/dev/ttyUSB0", "ttyUSB1", "COM3"}));
    EXPECT_EQ(ParsePortsFile(""), QStringList());
}

// The expected names add "_" and the port's last path part before the file name's final extension,
// e.g. "/dev/pts/4" gives "_4". A dot in the folder ("out.d") or a leading dot (".hidden") is no
// extension, and a space in the port becomes "_".
TEST(CliPortChoice, ReadOnSeveralPortsNamesEachMapFileByItsPort)
{
    const struct {
        QString file, port, expected;
    } cases[] = {
        {"day.Qtx", "/dev/ttyUSB0", "day_ttyUSB0.Qtx"},
        {"out/day.Qtx", "ttyUSB1", "out/day_ttyUSB1.Qtx"},
        {"out.d/day", "COM3", "out.d/day_COM3"},
        {"/tmp/.hidden", "/dev/pts/4", "/tmp/.hidden_4"},
        {"a.b.Qtx", "/dev/serial/by-id/usb-Maker_CAN 1-if00", "a.b_usb-Maker_CAN_1-if00.Qtx"},
        // Whatever the name holds, the file stays in the folder given.
        {"day.Qtx", "..\\..\\x", "day_x.Qtx"},
        {"day.Qtx", "../", "day_.._.Qtx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortFileName(c.file, c.port), c.expected) << c.port.toStdString();
}

TEST(CliPortChoice, EachPortOnceAndEachReadIntoAFileOfItsOwn)
{
    // A duplicate is a repeated string, so "/dev/ttyUSB0" and "ttyUSB0" differ here. Given a map
    // file "d.Qtx", both become d_ttyUSB0.Qtx, and that clash is reported.
    EXPECT_EQ(PortsProblem({"A", "B", "C"}), QString());
    EXPECT_EQ(PortsProblem({"A", "B", "A"}), "the port A is given twice");
    EXPECT_EQ(PortsProblem({"/dev/ttyUSB0", "ttyUSB0"}), QString());
    EXPECT_EQ(PortsProblem({"/dev/ttyUSB0", "ttyUSB0"}, "d.Qtx"),
              "the ports /dev/ttyUSB0 and ttyUSB0 would both be read into d_ttyUSB0.Qtx");
    EXPECT_EQ(PortsProblem({"/dev/ttyUSB0"}, "d.Qtx"), QString());
}
