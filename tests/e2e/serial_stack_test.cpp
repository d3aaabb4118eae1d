// SPDX-License-Identifier: GPL-3.0-or-later
// The real serial backend against qtx-sim over a pseudo-terminal, in real
// time: every wait is bounded and ends as soon as its event has happened.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "e2e/E2eSupport.h"
#include "platform/SerialComPort.h"

namespace {

constexpr int kStartMs = 10000;
constexpr int kAnswerMs = 2000;
// How long an unanswered request is given: far beyond the simulator's
// 2 ms latency, so a late answer would still be seen.
constexpr int kSilenceMs = 300;

using e2e::waitUntil;

quint8 sum8(const QByteArray& b)
{
    quint32 s = 0;
    for (char c : b)
        s += quint8(c);
    return quint8(s);
}

class SerialStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        logPath_ = dir_.filePath("requests.log");
        sim_.setProgram(QStringLiteral(QTX_SIM_PATH));
        sim_.setArguments({"--seed", "5", "--latency", "2", "--log", logPath_});
        sim_.start();
        ASSERT_TRUE(sim_.waitForStarted(kStartMs)) << sim_.errorString().toStdString();
        QByteArray out;
        ASSERT_TRUE(waitUntil(
            [&] {
                out += sim_.readAllStandardOutput();
                return out.contains('\n');
            },
            kStartMs))
            << "no PORT line; stderr: " << sim_.readAllStandardError().toStdString();
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        ASSERT_TRUE(line.startsWith("PORT /")) << line.toStdString();
        portPath_ = QString::fromLocal8Bit(line.mid(5));

        port_.onRxChar = [this](int n) { rx_ += port_.read(n); };
        port_.onLineError = [this] { ++lineErrors_; };
        port_.onReadError = [this] { ++readErrors_; };
        port_.setPortName(portPath_);
        port_.setParity(Parity::Space);
        ASSERT_TRUE(port_.open()) << port_.errorString().toStdString();
    }

    void TearDown() override
    {
        port_.close();
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            if (!sim_.waitForFinished(kStartMs))
                sim_.kill();
        }
    }

    QStringList logLines() const
    {
        QFile f(logPath_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Sends a request and collects `expected` answer bytes.
    QByteArray exchange(const QByteArray& request, int expected)
    {
        rx_.clear();
        EXPECT_TRUE(port_.write(request)) << port_.errorString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return rx_.size() >= expected; }, kAnswerMs))
            << "got " << rx_.toHex(' ').toStdString() << " for " << request.toHex(' ').toStdString();
        return rx_;
    }

    // Sends a request that must stay unanswered: waits until the simulator
    // has logged it (so it really arrived, with that parity), then gives the
    // answer time to come.
    void expectNoAnswer(const QByteArray& request, const char* parity)
    {
        rx_.clear();
        const int before = int(logLines().size());
        ASSERT_TRUE(port_.write(request));
        ASSERT_TRUE(waitUntil([&] { return logLines().size() > before; }, kAnswerMs)) << "request not seen";
        const QString last = logLines().last();
        EXPECT_TRUE(last.endsWith(QStringLiteral(" %1 %2").arg(parity, QString::fromLatin1(request.toHex(' ').toUpper()))))
            << last.toStdString();
        EXPECT_FALSE(waitUntil([&] { return !rx_.isEmpty(); }, kSilenceMs))
            << "unexpected answer " << rx_.toHex(' ').toStdString();
    }

    QTemporaryDir dir_;
    QString logPath_;
    QString portPath_;
    QProcess sim_;
    SerialComPort port_;
    QByteArray rx_;
    int lineErrors_ = 0;
    int readErrors_ = 0;
};

} // namespace

TEST_F(SerialStack, DongleThenControllerOverARealTty)
{
    // Before the set-up the controller is out of reach, and Mark parity
    // reaches no dongle.
    port_.setParity(Parity::Mark);
    expectNoAnswer("V", "M");
    port_.setParity(Parity::Space);

    const QByteArray dongle = exchange("V", 11);
    ASSERT_EQ(dongle.size(), 11);
    EXPECT_EQ(dongle[0], 'V');
    EXPECT_TRUE(dongle.mid(1, 3) == "Q01" || dongle.mid(1, 3) == "Q02") << dongle.toStdString();
    EXPECT_EQ(quint8(dongle[10]), sum8(dongle.left(10)));

    const QByteArray setup[] = {
        QByteArray::fromHex("82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE"),
        QByteArray::fromHex("83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6"),
        QByteArray::fromHex("84 08 8C"),
    };
    for (const QByteArray& frame : setup)
        EXPECT_EQ(exchange(frame, 1).toHex(), frame.left(1).toHex());

    // A controller request in the dongle's parity is not answered.
    expectNoAnswer("S", "S");

    port_.setParity(Parity::Mark); // while open, as the program does
    const QByteArray controller = exchange("V", 11);
    ASSERT_EQ(controller.size(), 11);
    EXPECT_EQ(controller.mid(0, 10), "VQTXAAC001");
    EXPECT_EQ(quint8(controller[10]), sum8(controller.left(10)));

    const QByteArray serial = exchange("S", 8);
    ASSERT_GE(serial.size(), 8);
    EXPECT_EQ(serial[0], 'S');
    EXPECT_EQ(quint8(serial.back()), sum8(serial.left(serial.size() - 1)));

    // The simulator saw each request in the parity it was sent in.
    const QStringList log = logLines();
    QStringList tail;
    for (const QString& l : log)
        tail << l.section(' ', 1);
    EXPECT_EQ(tail, (QStringList{"M 56", "S 56", "S 82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE",
                                 "S 83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6", "S 84 08 8C", "S 53", "M 56",
                                 "M 53"}));
    EXPECT_EQ(lineErrors_, 0);

    sim_.terminate();
    ASSERT_TRUE(sim_.waitForFinished(kStartMs));
    EXPECT_EQ(sim_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim_.exitCode(), 0);
}

TEST_F(SerialStack, TheSimulatorGoingAwayIsAFailedReadAndClosesThePort)
{
    EXPECT_EQ(exchange("V", 11).size(), 11);
    sim_.kill();
    ASSERT_TRUE(sim_.waitForFinished(kStartMs));
    // The next read of the port fails: the backend reports it once, as a
    // read error and not a line error, and the lost port reports closed.
    EXPECT_TRUE(waitUntil([&] { return readErrors_ > 0; }, kAnswerMs));
    EXPECT_EQ(readErrors_, 1);
    EXPECT_EQ(lineErrors_, 0);
    EXPECT_FALSE(port_.isOpen());
    EXPECT_FALSE(port_.write("V"));
}

// qtx-sim's faults at chosen requests, over a real tty: late answers queue
// behind each other as on a real dongle, and a vanish hangs the line up and
// takes the port's path with it.
TEST(SimFaultsOverATty, LateAnswersQueueAndAVanishHangsUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    e2e::SimProcess sim(dir.filePath(QStringLiteral("requests.log")));
    ASSERT_TRUE(sim.start({"--seed", "5", "--latency", "2", "--fault", "delay@1x2", "--fault", "vanish@4"}))
        << sim.why().toStdString();
    SerialComPort port;
    QByteArray rx;
    QElapsedTimer sinceSend;
    qint64 firstAt = -1, secondAt = -1;
    int readErrors = 0;
    port.onRxChar = [&](int n) {
        rx += port.read(n);
        if (firstAt < 0 && rx.size() >= 11)
            firstAt = sinceSend.elapsed();
        if (secondAt < 0 && rx.size() >= 22)
            secondAt = sinceSend.elapsed();
    };
    port.onReadError = [&] { ++readErrors; };
    port.setPortName(sim.port());
    port.setParity(Parity::Space);
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();

    // Two requests at once, both answers 600 ms late: the second is taken
    // up only once the first is out.
    sinceSend.start();
    ASSERT_TRUE(port.write("VV"));
    ASSERT_TRUE(waitUntil([&] { return rx.size() >= 22; }, kStartMs)) << rx.toHex(' ').toStdString();
    EXPECT_GE(firstAt, 600);
    EXPECT_GE(secondAt, 1200);
    EXPECT_EQ(rx.left(11), rx.mid(11, 11));
    EXPECT_EQ(rx.left(4), "VQ02");

    rx.clear();
    ASSERT_TRUE(port.write("V"));
    ASSERT_TRUE(waitUntil([&] { return rx.size() >= 11; }, kAnswerMs)) << "request 3 is answered";
    ASSERT_TRUE(port.write("V"));
    ASSERT_TRUE(waitUntil([&] { return readErrors > 0; }, kStartMs)) << "request 4 hangs the line up";
    EXPECT_TRUE(waitUntil([&] { return sim.output().contains(QStringLiteral("VANISHED")); }, kStartMs));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(QFileInfo::exists(sim.port())) << "the path goes with the line";
    EXPECT_FALSE(port.open());
    EXPECT_EQ(sim.requests().size(), 4);
}
