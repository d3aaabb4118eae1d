// SPDX-License-Identifier: GPL-3.0-or-later
// What qtx-cli prints: info, the watch lines, the port list and messages.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include "cli/CliOutput.h"
#include "sim/Device.h"
#include "tests/cli/CliTestSupport.h"

namespace {
// A live-data answer: the seven words and the status word, 12 spare bytes, checksum.
QByteArray LiveAnswer(std::initializer_list<int> words)
{
    // The answer starts with 'D'. Each word follows as two bytes, high byte first, so 1234
    // (0x04D2) becomes 0x04 then 0xD2.
    QByteArray a(1, 'D');
    for (int w : words)
        a.append(char((w >> 8) & 0xFF)).append(char(w & 0xFF));
    // Twelve 0x55 bytes fill the spare part of the answer.
    a.append(QByteArray(12, '\x55'));
    // The checksum is computed over every byte before it and appended last.
    a.append(char(sim::checksum(a)));
    return a;
}
} // namespace

TEST(CliOutput, InfoNamesBothIdentificationsTheSerialNumberAndTheAccessLevelInTheWindowsWords)
{
    // The fields are the dongle identification, the controller identification, the serial number
    // and the access word. Access word 1 is named in full on the last line.
    ControllerInfo info{"Q02CAN105", "QTXAAC001", "QT240117", 1};
    EXPECT_EQ(InfoText(info), "Dongle:        Q02CAN105\n"
                              "Controller:    QTXAAC001\n"
                              "Serial number: QT240117\n"
                              "Access level:  Motor + system diagnostics visible (access word 1)\n");
    // Each access word is unpacked into levels and named. The names are comma-separated, highest
    // level first, as 3 shows with "resetable" before "visible". Zero is named as full access.
    const struct {
        int word;
        QString words;
    } levels[] = {
        {0, "none (full access)"},
        {16, "No Access to ECU"},
        {12, "Display dashboard only, ECU settings Readonly"},
        {3, "Motor + system diagnostics resetable, Motor + system diagnostics visible"},
        // The controller's own rule: 32 and more set every level.
        {40, "No Access to ECU, Display dashboard only, ECU settings Readonly, Motor + system diagnostics "
             "resetable, Motor + system diagnostics visible"},
    };
    for (const auto& l : levels)
        EXPECT_EQ(AccessLevelWords(UnpackAccessWord(l.word)), l.words) << l.word;
    // Bytes from the device never reach the terminal as control characters.
    info.serialNumber = QByteArray("QT\x1b[2J\x01", 7);
    // Control bytes from the serial number are written out as backslash-x hex text, so ESC becomes
    // the four characters \x1b.
    EXPECT_TRUE(InfoText(info).contains("Serial number: QT\\x1b[2J\\x01\n")) << InfoText(info).toStdString();
}

TEST(CliOutput, WatchLineShowsEveryValueAsTheDashboardWithADotWhateverTheLocale)
{
    // A fixed time with a +01:00 offset. Its 45 milliseconds show as ".045" in the line.
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone(3600));
    // Traced through the first row: the voltage word 1234 is shown in hundredths rounded to one
    // decimal (12.3 V), and 999 gives 10.0. The temperature 0xFFF6 is signed, giving -10, and
    // 0x8000 gives -32768. Both RPM values are unsigned, so 65535 stays 65535. The injection time
    // 1500 becomes 1.500 ms. Status bit 0 is Enable pin, bit 1 Pump and bit 2 Error, and bit 3
    // adds the power-interrupted message. 0xFFF0 sets none of these, so no lamps are shown.
    const struct {
        QByteArray answer;
        QString line;
    } cases[] = {
        {LiveAnswer({1234, 3000, 0xFFF6, 40, 55, 2500, 1500, 0x0003}),
         "2024-03-05T14:07:09.045+01:00 | Input voltage 12.3 V | Pump RPM 3000 RPM | Driver temp. -10 °C | "
         "Input load 40 % | Pump output 55 % | CAN RPM 2500 RPM | CAN Inj. time 1.500 ms | lamps: Enable pin, Pump\n"},
        {LiveAnswer({999, 0, 25, 0, 0, 0, 65535, 0x000C}),
         "2024-03-05T14:07:09.045+01:00 | Input voltage 10.0 V | Pump RPM 0 RPM | Driver temp. 25 °C | "
         "Input load 0 % | Pump output 0 % | CAN RPM 0 RPM | CAN Inj. time 65.535 ms | lamps: Error | "
         "Power to the System was interruped !!!\n"},
        {LiveAnswer({0, 65535, 0x8000, 100, 100, 65535, 0, 0xFFF0}),
         "2024-03-05T14:07:09.045+01:00 | Input voltage 0.0 V | Pump RPM 65535 RPM | Driver temp. -32768 °C | "
         "Input load 100 % | Pump output 100 % | CAN RPM 65535 RPM | CAN Inj. time 0.000 ms | lamps: none\n"},
    };
    // Runs every case under the C locale and under German, whose decimal separator is a comma. The
    // line must keep a dot either way. The default is restored afterwards so later tests are not
    // affected.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases)
            EXPECT_EQ(WatchLine(time, c.answer), c.line) << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST(CliOutput, WatchJsonHoldsEachValueWithItsUnitTheLampsAsBooleansAndTheErrorCount)
{
    // The JSON is built under the German locale, and the locale is restored before the checks so
    // that a failed check cannot leave it set.
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone(3600));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Status 0x000D sets bits 0, 2 and 3: enable pin and error are true, pump is false, and
    // power_interrupted is true. The third argument, 2, becomes comm_errors.
    const QString line = WatchJson(time, LiveAnswer({1234, 3000, 0xFFF6, 40, 55, 2500, 1500, 0x000D}), 2);
    QLocale::setDefault(before);
    EXPECT_EQ(line, "{\"time\":\"2024-03-05T14:07:09.045+01:00\","
                    "\"input_voltage\":{\"value\":12.3,\"unit\":\"V\"},"
                    "\"pump_rpm\":{\"value\":3000,\"unit\":\"RPM\"},"
                    "\"driver_temp\":{\"value\":-10,\"unit\":\"°C\"},"
                    "\"input_load\":{\"value\":40,\"unit\":\"%\"},"
                    "\"pump_output\":{\"value\":55,\"unit\":\"%\"},"
                    "\"can_rpm\":{\"value\":2500,\"unit\":\"RPM\"},"
                    "\"can_inj_time\":{\"value\":1.500,\"unit\":\"ms\"},"
                    "\"lamps\":{\"enable_pin\":true,\"pump\":false,\"error\":true},"
                    "\"power_interrupted\":true,\"comm_errors\":2}\n");
    // Parses the line back to show it is valid JSON. The number written as 1.500 reads as 1.5.
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(o["can_inj_time"].toObject()["value"].toDouble(), 1.5);
    EXPECT_EQ(o["lamps"].toObject()["error"].toBool(), true);
}

TEST(CliOutput, PortsListUsbAdaptersFirstInColumns)
{
    EXPECT_EQ(PortsText({}), "No serial ports found\n");
    // The two entries with a USB id come first in their given order, followed by the rest in their
    // given order. Empty fields show as "-". Each column but the last is padded to its widest
    // entry plus two spaces, for example "ttyUSB0" (7) to 9.
    const QList<SerialPortEntry> ports = {
        {"ttyS0", "/dev/ttyS0", "", "", "", ""},
        {"ttyUSB0", "/dev/ttyUSB0", "Q-TX CAN dongle", "Quorvel", "A1B2", "0403:6001"},
        {"ttyS1", "/dev/ttyS1", "", "", "", ""},
        {"ttyACM0", "/dev/ttyACM0", "USB serial", "", "", "2341:0043"},
    };
    EXPECT_EQ(PortsText(ports), "Port     Device        Description      Manufacturer  Serial number  USB id\n"
                                "ttyUSB0  /dev/ttyUSB0  Q-TX CAN dongle  Quorvel       A1B2           0403:6001\n"
                                "ttyACM0  /dev/ttyACM0  USB serial       -             -              2341:0043\n"
                                "ttyS0    /dev/ttyS0    -                -             -              -\n"
                                "ttyS1    /dev/ttyS1    -                -             -              -\n");
}

TEST(CliOutput, MessagesKeepTheWindowsLinesUnderTheProgramName)
{
    // Each message gets the "qtx-cli: " prefix. Every break, whether "\n\r", "\r\n" or "\r\r\n",
    // becomes one newline, with spaces before it dropped. Following lines are indented nine spaces
    // so they line up under the text after the prefix, and the result always ends with a newline.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"COM port not available or USB cable not connected",
         "qtx-cli: COM port not available or USB cable not connected\n"},
        {"ECU is newer then the PC software\n\rplease download newer PC software",
         "qtx-cli: ECU is newer then the PC software\n         please download newer PC software\n"},
        {"This version nr : QTXAAD001 with serialnumber : QT1\r\r\nis not supported by this software \r\r\n"
         "Call your software supplier for information !!!",
         "qtx-cli: This version nr : QTXAAD001 with serialnumber : QT1\n"
         "         is not supported by this software\n"
         "         Call your software supplier for information !!!\n"},
        {"No COM port or connection is found\r\nplease check", "qtx-cli: No COM port or connection is found\n"
                                                               "         please check\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText(c.text), c.shown);
}
