// SPDX-License-Identifier: GPL-3.0-or-later
// Where com.ini and sc.ini are kept: beside a portable copy of the program,
// or in the user's configuration folder where the program is installed or its
// folder cannot be written; and the user's base folders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/ScaleFile.h"
#include "harness/Harness.h"
#include "harness/ReadOnlyFolder.h"
#include "harness/ScopedEnv.h"
#include "link/ComIni.h"
#include "platform/ShippedFiles.h"
#include "platform/UserFiles.h"
#include "settings/BackupStore.h"
#include "harness/TestFiles.h"

namespace {
// A program folder, and a configuration folder that does not exist yet. A
// portable copy has the files the program ships beside it; an installed one
// has them in its share folder.
struct Folders {
    QTemporaryDir root;
    explicit Folders(bool portable = true)
    {
        QDir().mkpath(program());
        const QString shipped = portable ? program() : root.path() + QStringLiteral("/share/qtx-tool/");
        QDir().mkpath(shipped);
        QFile::copy(QStringLiteral(QTX_DATA_DIR "/") + kPresetFileName, shipped + kPresetFileName);
    }
    QString program() const { return root.path() + QStringLiteral("/bin/"); }
    QString config() const { return root.path() + QStringLiteral("/config/qtx-tool/"); }
    // As the program builds them at each start.
    UserFiles files() const { return UserFiles(program(), config()); }
};


void put(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
} // namespace

TEST(UserFiles, AReadOnlyProgramFolderKeepsTheSettingsInTheConfigFolder)
{
    Folders f;
    ReadOnlyFolder readOnly(f.program());
    ASSERT_TRUE(readOnly.ok()) << readOnly.why().toStdString();

    QString error;
    ASSERT_TRUE(WriteComIni(f.files(), QStringLiteral("ttyUSB1"), &error)) << error.toStdString();
    ASSERT_TRUE(WriteScaleSetting(f.files(), 144));
    EXPECT_EQ(Hex(ReadAll(f.config() + "com.ini")), Hex(BuildComIni("ttyUSB1")));
    EXPECT_EQ(Hex(ReadAll(f.config() + "sc.ini")), "90 00 00 00");
    EXPECT_EQ(QDir(f.config()).entryList(QDir::Files | QDir::Hidden), (QStringList{"com.ini", "sc.ini"}))
        << "nothing half-written left behind";

    // The next start finds both.
    const ComIniRead read = ReadComIni(f.files());
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.name, "ttyUSB1");
    EXPECT_EQ(ReadScaleSetting(f.files()), 144);
}

TEST(UserFiles, AFileBesideAReadOnlyProgramIsReadUntilASaveSucceedsIt)
{
    Folders f;
    put(f.program() + "com.ini", BuildComIni("COM7"));
    ASSERT_TRUE(WriteScaleFile(f.program() + "sc.ini", 120));
    ReadOnlyFolder readOnly(f.program());
    ASSERT_TRUE(readOnly.ok()) << readOnly.why().toStdString();

    EXPECT_EQ(ReadComIni(f.files()).name, "COM7");
    EXPECT_EQ(ReadScaleSetting(f.files()), 120);

    ASSERT_TRUE(WriteComIni(f.files(), QStringLiteral("ttyACM0")));
    EXPECT_EQ(ReadComIni(f.files()).name, "ttyACM0") << "the old file beside the program must not hide the saved one";
    EXPECT_EQ(Hex(ReadAll(f.program() + "com.ini")), Hex(BuildComIni("COM7")));
    EXPECT_EQ(ReadScaleSetting(f.files()), 120);
}

TEST(UserFiles, AWritableProgramFolderKeepsTheFilesBesideTheProgram)
{
    // Which copy is read, with a file beside the program, in the
    // configuration folder (left there when the folder was read-only), or both.
    const struct {
        const char *beside, *inConfig, *read;
    } cases[] = {
        {"COM3", nullptr, "COM3"},
        {nullptr, "COM4", "COM4"},
        {"COM3", "COM4", "COM3"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.beside ? c.beside : "-") + " / " + (c.inConfig ? c.inConfig : "-"));
        Folders f;
        if (c.beside)
            put(f.program() + "com.ini", BuildComIni(c.beside));
        if (c.inConfig)
            put(f.config() + "com.ini", BuildComIni(c.inConfig));
        EXPECT_EQ(ReadComIni(f.files()).name, c.read);

        ASSERT_TRUE(WriteComIni(f.files(), QStringLiteral("ttyUSB0")));
        EXPECT_EQ(Hex(ReadAll(f.program() + "com.ini")), Hex(BuildComIni("ttyUSB0")));
        EXPECT_EQ(ReadComIni(f.files()).name, "ttyUSB0");
        EXPECT_EQ(QFileInfo::exists(f.config()), c.inConfig != nullptr) << "no configuration folder made for nothing";
    }
}

TEST(UserFiles, AnInstalledProgramsFolderIsNeverWrittenEvenWhereItCouldBe)
{
    // As root runs it (sudo qtx-tool): /usr/bin could be written, but a
    // com.ini there would be every user's and would outlive the package.
    for (const bool portable : {true, false}) {
        SCOPED_TRACE(portable ? "portable copy" : "installed");
        Folders f(portable);
        put(f.program() + "com.ini", BuildComIni("COM7"));
        EXPECT_EQ(ReadComIni(f.files()).name, "COM7") << "a file beside the program is still read";

        ASSERT_TRUE(WriteComIni(f.files(), QStringLiteral("ttyUSB0")));
        ASSERT_TRUE(WriteScaleSetting(f.files(), 120));
        EXPECT_EQ(ReadComIni(f.files()).name, "ttyUSB0");
        EXPECT_EQ(f.files().settingsBesideProgram(), portable);
        const QString written = portable ? f.program() : f.config();
        EXPECT_EQ(Hex(ReadAll(written + "com.ini")), Hex(BuildComIni("ttyUSB0")));
        EXPECT_EQ(ReadScaleFile(written + "sc.ini"), 120);
        if (!portable) {
            EXPECT_EQ(Hex(ReadAll(f.program() + "com.ini")), Hex(BuildComIni("COM7")));
            EXPECT_FALSE(QFile::exists(f.program() + "sc.ini"));
        }
    }
}

TEST(UserFiles, AConfigFolderThatCannotBeMadeFailsTheWrite)
{
    Folders f;
    put(f.root.path() + "/config", "a file where the folder should be");
    ReadOnlyFolder readOnly(f.program());
    ASSERT_TRUE(readOnly.ok()) << readOnly.why().toStdString();
    QString error;
    EXPECT_FALSE(WriteComIni(f.files(), QStringLiteral("ttyUSB0"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteScaleSetting(f.files(), 120));
    EXPECT_FALSE(ReadComIni(f.files()).nameRead);
}

TEST(UserFiles, TheConfigFolderIsQtxToolsWhicheverProgramAsks)
{
    QTemporaryDir home;
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    ASSERT_NE(QCoreApplication::applicationName(), "qtx-tool");
    EXPECT_EQ(UserFiles::DefaultConfigFolder(), home.path() + "/qtx-tool/");
    const UserFiles files = UserFiles::ForProgramIn(QStringLiteral("/usr/bin"));
    EXPECT_EQ(files.programFolder(), "/usr/bin/");
    EXPECT_EQ(files.configFolder(), home.path() + "/qtx-tool/");
}

TEST(UserFiles, RelativeBaseFoldersAreIgnored)
{
    // Relative to whatever folder the program was started in, they would
    // scatter settings and backups; the base-directory rules say to ignore them.
    QTemporaryDir home;
    ScopedEnv homeVar("HOME", QFile::encodeName(home.path()));
    const struct {
        const char* variable;
        QString (*folder)();
        const char *standard, *ours;
    } cases[] = {
        {"XDG_CONFIG_HOME", [] { return UserFiles::DefaultConfigFolder(); }, "/.config", "/qtx-tool/"},
        {"XDG_DATA_HOME", [] { return BackupStore::DefaultFolder(); }, "/.local/share", "/qtx-tool/backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        for (const QByteArray& relative : {QByteArray("relative"), QByteArray("./here"), QByteArray()}) {
            ScopedEnv variable(c.variable, relative);
            EXPECT_EQ(c.folder(), home.path() + c.standard + c.ours);
        }
        ScopedEnv absolute(c.variable, QFile::encodeName(home.path() + "/elsewhere/"));
        EXPECT_EQ(c.folder(), home.path() + "/elsewhere" + c.ours);
    }
}
