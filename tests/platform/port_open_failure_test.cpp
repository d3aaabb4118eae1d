// SPDX-License-Identifier: GPL-3.0-or-later
// What a failed connection adds to its box: the system's reason and, where
// this user may not use the port, how to get access; and the port that a
// first start uses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <QCoreApplication>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/PortOpenFailure.h"
#include "platform/SerialComPort.h"
#include "platform/SerialPorts.h"
#include "sim/SimComPort.h"
#include "sim/Device.h"

TEST(PortOpenFailure, AddsTheReasonAndHowToGetAccess)
{
    const QString access = "\r\r\nTo get access, add your user to the group %1 (sudo usermod -aG %1 %2), then log "
                           "out and log in again.";
    // The rule for the port names it when known.
    const QString rule = "\r\r\nOr let the user at the desktop use this adapter: qtx-cli udev-rule%1 | sudo tee "
                         "/etc/udev/rules.d/70-qtx-dongle.rules";
    const struct {
        PortOpenFailure failure;
        QString lines;
    } cases[] = {
        {{"ttyUSB0", "Permission denied", EACCES, "dialout", "anna", false, ""},
         "\r\r\nttyUSB0: Permission denied" + access.arg("dialout", "anna") + rule.arg(" --port ttyUSB0")},
        // Another system's group; who runs the program unknown.
        {{"ttyACM0", "Permission denied", EACCES, "uucp", "", false, ""},
         "\r\r\nttyACM0: Permission denied" + access.arg("uucp", "$USER") + rule.arg(" --port ttyACM0")},
        {{"ttyUSB0", "Operation not permitted", EPERM, "", "anna", false, ""},
         "\r\r\nttyUSB0: Operation not permitted" + access.arg("dialout", "anna") + rule.arg(" --port ttyUSB0")},
        {{"", "Permission denied", EACCES, "dialout", "anna", false, ""},
         "\r\r\nPermission denied" + access.arg("dialout", "anna") + rule.arg("")},
        // A device of root's own: no group to join.
        {{"ttyS0", "Permission denied", EACCES, "root", "anna", false, ""},
         "\r\r\nttyS0: Permission denied\r\r\nAsk the administrator of this computer for access to the port."},
        {{"ttyUSB3", "No such file or directory", ENOENT, "", "anna", false, ""}, "\r\r\nttyUSB3: No such file or directory"},
        // Held by another program: Qt's words for it would send the user
        // after a permission the user has.
        {{"ttyUSB0", "Permission error while locking the device", 0, "dialout", "anna", true, "qtx-cli, process 4711"},
         "\r\r\nttyUSB0: in use by another program (qtx-cli, process 4711)"},
        {{"ttyUSB0", "Device or resource busy", 0, "dialout", "anna", true, ""},
         "\r\r\nttyUSB0: in use by another program"},
        {{"", "Device or resource busy", EBUSY, "", "", false, ""}, "\r\r\nDevice or resource busy"},
        {{"COM3", "", 0, "", "", false, ""}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.reason.toStdString());
        EXPECT_EQ(PortOpenFailureLines(c.failure), c.lines);
    }
}

namespace {
// This process acts as another user until the end of the scope (root only).
class ActingAs {
public:
    explicit ActingAs(uid_t uid) { ok_ = ::seteuid(uid) == 0; }
    ~ActingAs()
    {
        if (ok_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};
} // namespace

TEST(PortOpenFailure, TheSerialPortKeepsTheSystemsReason)
{
    QTemporaryDir dir;
    SerialComPort port;
    port.setPortName(dir.filePath("ttyUSB9"));
    EXPECT_FALSE(port.open());
    PortOpenFailure missing = port.openFailure();
    EXPECT_EQ(missing.port, dir.filePath("ttyUSB9"));
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_EQ(missing.systemError, ENOENT);

    // A device this user may not use. Root may use any, so it acts as
    // nobody; another user is kept out by the mode alone.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString device = dir.filePath("ttyUSB0");
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), root ? 0600 : 0), 0);
    port.setPortName(device);
    {
        std::optional<ActingAs> nobody;
        if (root) {
            nobody.emplace(65534);
            ASSERT_TRUE(nobody->ok());
        }
        EXPECT_FALSE(port.open());
    }
    const PortOpenFailure denied = port.openFailure();
    EXPECT_EQ(denied.reason, "Permission denied");
    EXPECT_EQ(denied.systemError, EACCES);
    EXPECT_FALSE(denied.deviceGroup.isEmpty());
    EXPECT_FALSE(denied.userName.isEmpty());
    EXPECT_TRUE(PortOpenFailureLines(denied).contains("sudo usermod -aG")
                || PortOpenFailureLines(denied).contains("Ask the administrator"));
}

TEST(PortOpenFailure, TheSimulatedPortFailsAsAMissingDevice)
{
    VirtualClock clock;
    sim::Device device;
    SimComPort port(clock, device);
    EXPECT_EQ(PortOpenFailureLines(port.openFailure()), "") << "nothing failed yet";
    port.setAvailablePorts({"COM1"});
    port.setPortName("COM9");
    EXPECT_FALSE(port.open());
    EXPECT_EQ(PortOpenFailureLines(port.openFailure()), "\r\r\nCOM9: No such file or directory");
    EXPECT_EQ(port.openFailure().systemError, ENOENT);
}

TEST(SerialPorts, AFirstStartUsesTheFirstUsbAdapter)
{
    const SerialPortEntry builtIn{"ttyS0", "/dev/ttyS0", "", "", "", ""};
    const SerialPortEntry usb0{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A10K", "0403:6001"};
    const SerialPortEntry acm0{"ttyACM0", "/dev/ttyACM0", "USB CAN", "", "", "1d50:606f"};
    const struct {
        QList<SerialPortEntry> ports;
        QString port;
    } cases[] = {
        {{builtIn, acm0, usb0}, "ttyACM0"},
        {{usb0, acm0}, "ttyUSB0"},
        {{builtIn}, "COM1"}, // no adapter: as before
        {{}, "COM1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPortName(c.ports), c.port);
}

TEST(PortOpenFailure, TheLockFileNamesTheProgramThatHoldsThePort)
{
    QTemporaryDir first, second;
    auto put = [](const QTemporaryDir& folder, const QString& name, const QByteArray& text) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put(second, "LCK..ttyUSB0", "4711\nqtx-cli\nworkshop-pc\n");   // as Qt writes it
    put(first, "LCK..ttyS1", "      815\n");                        // the old uucp form
    put(first, "LCK..pts_7", "4712\nqtx-tool\nworkshop-pc\n");    // a device below /dev
    put(first, "LCK..ttyACM0", "not a lock\n");
    put(first, "LCK.._tmp_qe1_port", "99\nscreen\n");              // a port outside /dev
    ASSERT_EQ(::mkfifo(QFile::encodeName(first.filePath("LCK..ttyUSB5")).constData(), 0600), 0);
    const QStringList folders{first.path(), second.path()};
    const struct {
        QString location, holder;
    } cases[] = {
        {"/dev/ttyUSB0", "qtx-cli, process 4711"}, {"/dev/ttyS1", "process 815"},
        {"/dev/pts/7", "qtx-tool, process 4712"},  {"/dev/ttyACM0", ""},
        {"/tmp/qe1/port", "screen, process 99"},   {"/dev/ttyUSB5", ""}, // a FIFO is never read
        {"/dev/ttyUSB1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortLockHolder(c.location, folders), c.holder) << c.location.toStdString();
}

#if defined(Q_OS_LINUX)
TEST(PortOpenFailure, APortThisProgramHoldsIsInUseByIt)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    SerialComPort holder;
    holder.setPortName(slave);
    ASSERT_TRUE(holder.open()) << holder.errorString().toStdString();
    SerialComPort second;
    second.setPortName(slave);
    EXPECT_FALSE(second.open());
    const PortOpenFailure f = second.openFailure();
    EXPECT_TRUE(f.inUse);
    EXPECT_EQ(f.heldBy, QCoreApplication::applicationName() + QStringLiteral(", process %1").arg(::getpid()));
    EXPECT_EQ(PortOpenFailureLines(f), "\r\r\n" + slave + ": in use by another program (" + f.heldBy + ")");
    holder.close();
    EXPECT_TRUE(second.open()) << "free again once closed";
    second.close();
    ::close(master);
}
#endif
