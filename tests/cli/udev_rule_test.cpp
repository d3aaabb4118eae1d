// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli udev-rule: the rule for the USB adapter behind a port, read from
// sysfs by the node's device number. A pseudo-terminal stands for the
// adapter's node, a scratch tree for /sys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/UdevRuleCommand.h"
#include "platform/UdevRule.h"

namespace {

// A pseudo-terminal: a character device with a number of its own.
class Pty {
public:
    Pty()
    {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0)
            path_ = QString::fromLocal8Bit(::ptsname(fd_));
    }
    ~Pty()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const QString& path() const { return path_; }
    QString number() const
    {
        struct stat st {};
        ::stat(QFile::encodeName(path_).constData(), &st);
        return QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    }

private:
    int fd_ = -1;
    QString path_;
};

void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A sysfs tree in which `number` is a tty below the USB device `usb`
// (relative to devices/), whose attributes are `attributes`; usb empty: a
// tty with no USB device above it.
void FakeSysfs(const QString& root, const QString& number, const QString& usb,
               const QList<std::pair<const char*, QByteArray>>& attributes)
{
    const QString tty = usb.isEmpty() ? QStringLiteral("virtual/tty/pts")
                                      : usb + QStringLiteral("/1-2:1.0/ttyUSB0/tty/ttyUSB0");
    ASSERT_TRUE(QDir().mkpath(root + "/devices/" + tty));
    Write(root + "/devices/" + tty + "/dev", number.toLatin1() + "\n");
    for (const auto& [name, value] : attributes)
        Write(root + "/devices/" + usb + "/" + name, value + "\n");
    // An interface in between has attributes of its own, but no ids.
    if (!usb.isEmpty())
        Write(root + "/devices/" + usb + "/1-2:1.0/bInterfaceNumber", "00\n");
    ASSERT_TRUE(QDir().mkpath(root + "/dev/char"));
    ASSERT_TRUE(QFile::link("../../devices/" + tty, root + "/dev/char/" + number));
}

const QString kUsb = QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2");

} // namespace

TEST(UdevRule, NamesTheAdapterBehindThePortByVendorProductAndSerial)
{
    Pty pty;
    ASSERT_FALSE(pty.path().isEmpty());
    const QList<std::pair<const char*, QByteArray>> ftdi = {
        {"idVendor", "0403"}, {"idProduct", "6001"}, {"manufacturer", "FTDI"}, {"product", "FT232R USB UART"}};
    const QString tail = "# The user at the desktop may use it (uaccess), members of dialout anywhere.\n"
                         "# Install it as /etc/udev/rules.d/70-qtx-dongle.rules, then plug the dongle in again.\n";
    const QString match = "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\"";
    const QString grant = ", TAG+=\"uaccess\", GROUP=\"dialout\", MODE=\"0660\"\n";
    const struct {
        const char* what;
        QList<std::pair<const char*, QByteArray>> attributes;
        QString rule;
    } cases[] = {
        {"with a serial number", ftdi + QList<std::pair<const char*, QByteArray>>{{"serial", "A10K5XYZ"}},
         "# The Q-TX dongle found on " + pty.path() + ": FTDI FT232R USB UART, USB id 0403:6001, serial number "
             "A10K5XYZ.\n" + tail + match + ", ATTRS{serial}==\"A10K5XYZ\"" + grant},
        {"without one", ftdi,
         "# The Q-TX dongle found on " + pty.path() + ": FTDI FT232R USB UART, USB id 0403:6001.\n"
             "# It has no serial number: the rule takes every adapter of this make.\n" + tail + match + grant},
        // Written by root into udev's rules: what the device says must not
        // add keys (RUN+=) to the rule or lines to the file.
        {"with texts that would add to the rule",
         {{"idVendor", "0403"}, {"idProduct", "6001"}, {"product", "Evil\rRUN+=\"/bin/sh\"\nSUBSYSTEM==\"tty\", RUN+=\"/bin/sh\""},
          {"serial", "x\", RUN+=\"/bin/sh"}},
         "# The Q-TX dongle found on " + pty.path() + ": Evil RUN+=\"/bin/sh\", USB id 0403:6001.\n"
             "# Its serial number holds characters a rule cannot match safely: the rule takes every adapter of "
             "this make.\n" + tail + match + grant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir sys;
        FakeSysfs(sys.path(), pty.number(), kUsb, c.attributes);
        const UdevRuleAnswer a = UdevRuleCommand({pty.path(), QString()}, sys.path());
        EXPECT_EQ(a.code, ExitCode::Success) << a.err.toStdString();
        EXPECT_EQ(a.out.toStdString(), c.rule.toStdString());
        EXPECT_EQ(a.err, QString());
    }
}

TEST(UdevRule, APortWithNoUsbAdapterBehindItGetsNoRule)
{
    Pty pty;
    ASSERT_FALSE(pty.path().isEmpty());
    QTemporaryDir sys;
    FakeSysfs(sys.path(), pty.number(), QString(), {});
    const QString missing = sys.path() + "/ttyUSB9";
    const struct {
        PortChoice port;
        QString err;
    } cases[] = {
        {{pty.path(), QString()},
         "qtx-cli: " + pty.path() + ": not a USB adapter (no USB device behind " + sys.path() + "/dev/char/"
             + pty.number() + ")\n"},
        {{missing, QString()}, "qtx-cli: " + missing + ": No such file or directory\n"},
        {{sys.path(), QString()}, "qtx-cli: " + sys.path() + ": not a serial device\n"},
        {{QString(), QString()}, "qtx-cli: no port chosen: give --port NAME (qtx-cli ports lists them)\n"},
        // How the port was chosen comes first.
        {{pty.path(), "taking the USB adapter " + pty.path()},
         "qtx-cli: taking the USB adapter " + pty.path() + "\nqtx-cli: " + pty.path()
             + ": not a USB adapter (no USB device behind " + sys.path() + "/dev/char/" + pty.number() + ")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.name.toStdString());
        const UdevRuleAnswer a = UdevRuleCommand(c.port, sys.path());
        EXPECT_EQ(a.code, ExitCode::Port);
        EXPECT_EQ(a.out, QString());
        EXPECT_EQ(a.err.toStdString(), c.err.toStdString());
    }
}
