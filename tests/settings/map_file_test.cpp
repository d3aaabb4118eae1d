#include <gtest/gtest.h>

#include "settings/MapFile.h"
#include "settings/SettingsImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
// Words of the controls' initial values (see the settings image tests).
std::array<int, 32> InitialWords()
{
    std::array<int, 32> w{};
    w[1] = 0x6400;
    w[2] = 0x0064;
    for (int id : {17, 22, 27}) {
        w[id] = 1;
        w[id + 2] = 0x0101;
        w[id + 3] = 0x0001;
    }
    return w;
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

TEST(MapFile, ExactBytesOfTheStartUpFile)
{
    const QByteArray expected =
        Hex("54 51 41 58 43 41 30 30 00 31 00 00"                     // "QTXAAC001", records 0-5
            "00 00 00 64 64 00 00 00 00 00 00 00"                     // words 0-5
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // words 6-15
            "00 00 01 00 00 00 01 01 01 00 00 00"                     // words 16-21
            "01 00 00 00 01 01 01 00 00 00"                           // words 22-26
            "01 00 00 00 01 01 01 00 00 00") +                        // words 27-31
        QByteArray(134, '\0');                                        // records 38-104
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    ASSERT_EQ(file.size(), 210);
    EXPECT_EQ(file.toHex(' '), expected.toHex(' '));
}

TEST(MapFile, WordsAreStoredLowByteFirstModulo65536)
{
    std::array<int, 32> w{};
    w[0] = -216;   // an unselected load-input list
    w[17] = 2047;  // RPM identifier
    w[31] = 0xFFFF;
    w[30] = 65536 + 0x1234;
    const QByteArray file = BuildMapFile("QTXAAC001", w);
    EXPECT_EQ(file.mid(12, 2).toHex(' '), "28 ff");
    EXPECT_EQ(file.mid(2 * 23, 2).toHex(' '), "ff 07");
    EXPECT_EQ(file.mid(2 * 36, 2).toHex(' '), "34 12");
    EXPECT_EQ(file.mid(2 * 37, 2).toHex(' '), "ff ff");
    EXPECT_EQ(file.mid(76), QByteArray(134, '\0'));
}

TEST(MapFile, HeaderKeepsTwelveCharactersPaddedWithZero)
{
    const struct {
        QByteArray identification;
        const char* headerHex;
        QByteArray readBack;
    } cases[] = {
        {"QTXAAC001", "54 51 41 58 43 41 30 30 00 31 00 00", "QTXAAC001"},
        {"QTXAAC001XYZ", "54 51 41 58 43 41 30 30 58 31 5a 59", "QTXAAC001XYZ"},
        {"QTXAAC001XYZ-more", "54 51 41 58 43 41 30 30 58 31 5a 59", "QTXAAC001XYZ"},
        {"", "00 00 00 00 00 00 00 00 00 00 00 00", ""},
        {"QTX\xC1", "54 51 c1 58 00 00 00 00 00 00 00 00", "QTX\xC1"},
        {QByteArray("QT\0XAAC", 7), "54 51 58 00 41 41 00 43 00 00 00 00", "QT"}, // cut at the first 0
    };
    for (const auto& c : cases) {
        const QByteArray file = BuildMapFile(c.identification, {});
        EXPECT_EQ(file.left(12).toHex(' '), c.headerHex) << c.identification.constData();
        bool ok = false;
        EXPECT_EQ(MapFileIdentification(file, &ok), c.readBack);
        EXPECT_TRUE(ok);
    }
}

TEST(MapFile, IdentificationNeedsTheWholeHeader)
{
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    bool ok = true;
    EXPECT_EQ(MapFileIdentification(file.left(11), &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(MapFileIdentification(QByteArray(), &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(MapFileIdentification(file.left(12), &ok), "QTXAAC001");
    EXPECT_TRUE(ok);
    EXPECT_EQ(MapFileIdentification(file.left(12), nullptr), "QTXAAC001");
}

TEST(MapFile, PagesGiveBackTheWordsHighByteFirst)
{
    std::array<int, 32> w{};
    for (int n = 0; n < 32; ++n)
        w[n] = 0x0100 * (n + 1) + 0xA0 + n; // high byte n+1, low byte A0+n
    const QByteArray file = BuildMapFile("QTXAAC001", w);
    for (int page = 1; page <= 4; ++page) {
        QByteArray expected;
        for (int k = 0; k < PageWordCount(page); ++k) {
            const int n = PageFirstWord(page) + k;
            expected.append(char(n + 1)).append(char(0xA0 + n));
        }
        bool ok = false;
        EXPECT_EQ(MapFilePage(file, page, &ok).toHex(' '), expected.toHex(' ')) << page;
        EXPECT_TRUE(ok);
    }
}

TEST(MapFile, PageNeedsAllItsRecords)
{
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    const struct {
        int size;
        bool pages[4];
    } cases[] = {
        {210, {true, true, true, true}},
        {76, {true, true, true, true}},   // ends with page 4's last record
        {75, {true, true, true, false}},
        {60, {true, true, false, false}}, // 30 records: fails on page 3
        {56, {true, true, false, false}},
        {55, {true, false, false, false}},
        {44, {true, false, false, false}},
        {43, {false, false, false, false}},
        {12, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        for (int page = 1; page <= 4; ++page) {
            bool ok = !c.pages[page - 1];
            const QByteArray bytes = MapFilePage(file.left(c.size), page, &ok);
            EXPECT_EQ(ok, c.pages[page - 1]) << c.size << " bytes, page " << page;
            EXPECT_EQ(bytes.size(), ok ? 2 * PageWordCount(page) : 0) << c.size << " bytes, page " << page;
        }
    }
    bool ok = true;
    EXPECT_TRUE(MapFilePage(file, 0, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(MapFilePage(file, 5, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(MapFilePage(file.left(20), 1, nullptr).isEmpty());
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("map.Qtx"));
    ASSERT_TRUE(WriteRaw(path, "old contents that are longer than the new ones"));

    QString error;
    EXPECT_TRUE(WriteFileAtomically(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});

    const QString fresh = dir.filePath(QStringLiteral("fresh.Qtx"));
    EXPECT_TRUE(WriteFileAtomically(fresh, BuildMapFile("QTXAAC001", {}), nullptr));
    EXPECT_EQ(ReadAll(fresh).size(), 210);
}

TEST(WriteFileAtomically, FolderThatCannotBeCreatedInFails)
{
    // A regular file as the parent folder stops the write even for root.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(WriteRaw(notAFolder, "keep"));

    QString error;
    EXPECT_FALSE(WriteFileAtomically(notAFolder + QStringLiteral("/map.Qtx"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(notAFolder), "keep");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"plain"});
}

#ifdef Q_OS_LINUX
namespace {
// Limits the size of files this process may write, so that a write fails part
// way through even for root; SIGXFSZ is ignored so the write just fails.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};
} // namespace

TEST(WriteFileAtomically, FailureHalfWayLeavesTheEarlierFileIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("map.Qtx"));
    const QByteArray earlier = BuildMapFile("QTXAAC001", InitialWords());
    ASSERT_TRUE(WriteRaw(path, earlier));

    std::array<int, 32> other{};
    other.fill(0x1111);
    bool written = true;
    QString error;
    {
        FileSizeLimit limit(100); // the new file stops after 100 of its 210 bytes
        ASSERT_TRUE(limit.active());
        written = WriteFileAtomically(path, BuildMapFile("QTXABA001", other), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});
}
#endif
