// SPDX-License-Identifier: GPL-3.0-or-later
// The connection sequence, its failure paths and the receive state machine,
// in virtual time against the simulated dongle and controller.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include "harness/Harness.h"
#include "link/Frames.h"
#include "link/Link.h"
#include "sim/SimComPort.h"
#include "app/views/PortView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

namespace {
// The requests as wire() shows them, compared as text with its entries.
const char* kSetup1 = "82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE";
const char* kSetup2 = "83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6";
const char* kSetup3 = "84 08 8C";
const char* kAccess = "61 41 42 43 44 6B";

// Mark parity shows as "M"; every other parity shows as "S".
QString parityOf(const sim::LogEntry& e) { return e.parity == Parity::Mark ? "M" : "S"; }

// The link on its own, with what it hands on and sends as one timeline.
class LinkWatcher : public LinkEvents {
public:
    // Link is declared after clock, device, port and seen, so all of them exist when it is built
    // from them here.
    LinkWatcher()
        : link(clock, port, *this,
               UserMessages([this](MsgIcon icon, const QString& text, int buttons, Question question) {
                   return say(icon, text, buttons, question);
               }))
    {
        // Sent requests go into the same list as link events, so a case sees sends and events in
        // one order.
        port.onWrite = [this](const QByteArray& request) { seen << "sent " + Hex(request); };
    }
    VirtualClock clock;
    sim::Device device;
    SimComPort port{clock, device};
    QStringList seen;
    Link link;

    void onlineChanged(bool online) override { seen << QString("online %1").arg(online); }
    void commErrorsShown(int) override {}
    void identificationChanged() override { seen << "identification changed"; }
    void progressHidden() override { seen << "progress hidden"; }
    void pageBytesArrived(int) override {} // progress, not a judgement
    void portSearchEnded(const QString& found) override { seen << "port found " + found; }
    void controllerIdentified() override { seen << "controller identified"; }
    void downloadCancelled() override { seen << "download cancelled"; }
    void accessWordReceived(int word) override { seen << QString("access word %1").arg(word); }
    void pageReceived() override { seen << "page " + Hex(link.received()); }
    void liveDataReceived(const QByteArray& answer) override { seen << "live data " + Hex(answer); }
    void wordAcknowledged(int address) override { seen << QString("word %1 acknowledged").arg(address); }
    void restartAnswered() override { seen << "restart answered"; }
    void lockAnswered() override { seen << "lock answered"; }
    void accessAnswered(quint8 tag, bool accepted) override
    {
        seen << QString("%1 answered %2").arg(QChar(tag)).arg(accepted ? "OK" : "NO");
    }
    // Never takes a poll tick, so no request is sent from here.
    bool pollTickTaken() override { return false; }
    void writeResent() override { seen << "write re-sent"; }
    void stopSequencer() override {}
    void connectRetryDue() override { seen << "connect retry"; }
    void linkLost(LinkFailure) override { seen << "link lost"; }
    void connectionEnded(LinkFailure) override { seen << "connection ended"; }
    int say(MsgIcon, const QString& text, int buttons, Question)
    {
        seen << "said " + text;
        // Answers the lowest button bit set: for buttons 0b0110 this gives 0b0010.
        return buttons & -buttons;
    }
};

// An answer cut in two at every place, and in pieces of every size down to
// single bytes.
QList<QList<QByteArray>> EverySplit(const QByteArray& answer)
{
    QList<QList<QByteArray>> out;
    // Every two-piece cut: for a 4-byte answer, sizes 1+3, 2+2 and 3+1.
    for (int cut = 1; cut < answer.size(); ++cut)
        out.append({answer.left(cut), answer.mid(cut)});
    // Then equal pieces of sizes 1 to n-2, the last piece shorter if needed. For 4 bytes: 1+1+1+1
    // and 2+2. Size n-1 is left out, being the last two-piece cut already.
    for (int size = 1; size < answer.size() - 1; ++size) {
        QList<QByteArray> pieces;
        for (int at = 0; at < answer.size(); at += size)
            pieces << answer.mid(at, size);
        out.append(pieces);
    }
    return out;
}

QStringList wireWithParity(const Harness& h)
{
    QStringList out;
    const QStringList w = h.wire();
    // wire() is built entry by entry from the device log, so entry i and log entry i are the same
    // request.
    for (int i = 0; i < w.size(); ++i)
        out << w[i] + "/" + parityOf(h.device().log()[i]);
    return out;
}
} // namespace

TEST(Connection, StartUpSequenceOnTheWire)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() >= 7; }));
    // The first four requests go out on space parity, and the controller's requests after them on
    // mark.
    EXPECT_EQ(wireWithParity(h).mid(0, 7),
              (QStringList{"V/S", QString(kSetup1) + "/S", QString(kSetup2) + "/S", QString(kSetup3) + "/S", "V/M",
                           "S/M", QString(kAccess) + "/M"}));
    const auto& log = h.device().log();
    const int latency = h.device().latencyMs;
    // Times are virtual milliseconds from the window being shown.
    EXPECT_EQ(log[0].timeMs, 80) << "Timer4 starts the connection 80 ms after showing";
    EXPECT_EQ(log[1].timeMs - log[0].timeMs, latency) << "set-up follows the dongle's answer at once";
    EXPECT_EQ(log[4].timeMs - log[3].timeMs, latency + 80) << "controller identification 80 ms after the 0x84 echo";
    EXPECT_EQ(log[5].timeMs - log[4].timeMs, latency + 30) << "serial number on the 30 ms step";
    EXPECT_EQ(log[6].timeMs - log[5].timeMs, latency);

    TForm1& f = h.form();
    EXPECT_TRUE(f.IsOnline());
    EXPECT_EQ(f.port().parity(), Parity::Mark);
    EXPECT_EQ(f.optionsView().StaticText_version_info->text().toLatin1(), h.device().controllerId);
    EXPECT_EQ(f.optionsView().StaticText_Serial_number->text().toLatin1(), h.device().serialNumber);
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
}

TEST(Connection, SilenceGivesSixSendsThenOfflineWithoutAMessage)
{
    Harness h({"-O"});
    h.device().next(sim::Fault::Silent);
    h.run(4000);
    QList<qint64> times;
    for (const auto& e : h.device().log())
        times << e.timeMs;
    EXPECT_EQ(h.wire(), QStringList(6, "V"));
    // With no answer the "V" is sent again every 500 ms: six sends from 80 to 2580 ms, after which
    // the connection gives up.
    EXPECT_EQ(times, (QList<qint64>{80, 580, 1080, 1580, 2080, 2580}));
    EXPECT_FALSE(h.form().IsOnline());
    EXPECT_FALSE(h.port().isOpen());
    EXPECT_TRUE(h.boxes().shown().isEmpty());
    EXPECT_EQ(h.form().session().link().commErrors(), 0);
}

TEST(Connection, ARejectedAnswerIsSentAgain80msLater)
{
    Harness h({"-O"});
    // Faults apply to answers not yet produced: set it while the 0x84 echo
    // is on its way, so it hits the controller's identification.
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 4; }));
    // A fault set here applies to the next answer made, the answer to the fifth request.
    h.device().next(sim::Fault::BadChecksum);
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 6; }));
    const auto& log = h.device().log();
    EXPECT_EQ(h.wire()[5], "V");
    // The re-send waits the device's latency plus 80 ms after the rejected request.
    EXPECT_EQ(log[5].timeMs - log[4].timeMs, h.device().latencyMs + 80);
    EXPECT_EQ(h.form().ui.Label_comm_errors->text(), "Comm errors: 1");
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 7; }));
    EXPECT_EQ(h.wire()[6], "S") << "the sequence goes on after the re-send";
}

TEST(Connection, MissingPortIsRetriedOnceThenReported)
{
    Harness::Options o;
    // Only COM7 exists; the box text below shows COM1 was the port tried.
    o.before = [](Harness& h) { h.port().setAvailablePorts({"COM7"}); };
    Harness h(o);
    h.run(100);
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << "the first failure is silent";
    EXPECT_TRUE(h.form().session().link().connectRetryTimer().enabled());
    // By 700 ms the retry has failed too, and only now is a box shown.
    h.run(600);
    ASSERT_EQ(h.boxes().shown().size(), 1);
    // The box's own text, then the system's reason on a line of its own.
    EXPECT_EQ(h.boxes().shown()[0].text,
              "COM port not available or USB cable not connected\r\r\nCOM1: No such file or directory");
    EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Error);
    EXPECT_FALSE(h.form().IsOnline());
    EXPECT_FALSE(h.form().session().link().firstConnectAttempt());
}

TEST(Connection, AForeignDongleIsRefused)
{
    Harness h({"-O"});
    h.device().next(sim::Fault::ForeignDongle);
    h.run(500);
    ASSERT_EQ(h.boxes().shown().size(), 1);
    const auto& box = h.boxes().shown()[0];
    EXPECT_TRUE(box.text.startsWith("This CAN dongle version nr : Q03"));
    EXPECT_TRUE(box.text.endsWith("\r\r\nis not supported by this software \r\r\nCall your software supplier for "
                                  "information !!!"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_FALSE(h.form().IsOnline());
    EXPECT_EQ(h.wire(), QStringList{"V"});
}

TEST(Connection, ANonQtxControllerOnTheDownloadPath)
{
    const struct {
        QString shown;
        QStringList boxes;
    } cases[] = {
        {"QTXAAC001",
         {"This version nr : XYZAAC001\r\r\nis not supported by this software \r\r\nCall your software supplier for "
          "information !!!",
          "This software is for Quorvel Fuel Pump controller only\r\r\nCall your Software supplier for the correct "
          "version !!!"}},
        {"Q-RNAAC001",
         {"This version nr : XYZAAC001\r\r\nis not supported by this software \r\r\nCall your software supplier for "
          "information !!!"}},
    };
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        h.device().controllerId = "XYZAAC001";
        // The identification the settings show decides which boxes the download path raises.
        h.form().session().setSettingsIdentification(c.shown.toLatin1());
        // "Q-RN..." is not ours, and its fourth letter makes it newer: go on.
        h.boxes().answer(MsgOk);
        h.boxes().answer(MsgOk);
        h.boxes().answer(MsgIgnore);
        h.form().transferMenu().sBitBtn_DownloadClick();
        // Boxes from the download start are cleared, so texts() below holds only what the
        // connection raises.
        h.boxes().clear(); // the download start checks the shown identification itself
        h.run(1000);
        QStringList texts = h.boxes().texts();
        EXPECT_EQ(texts, c.boxes) << c.shown.toStdString();
        EXPECT_FALSE(h.form().IsOnline());
        EXPECT_FALSE(h.wire().contains(kAccess));
    }
}

TEST(Connection, PortSearchWhereNoPortAnswers)
{
    Harness::Options o;
    o.args = {"-O", "-C"};
    o.before = [](Harness& h) {
        h.port().setAvailablePorts({"ttyA", "ttyB", "ttyC"});
        h.device().next(sim::Fault::Silent);
    };
    Harness h(o);
    TForm1& f = h.form();
    QStringList candidates;
    // Ten candidates: ttyA, ttyB and ttyC exist, and none3 to none9 do not.
    for (int i = 0; i < 10; ++i)
        candidates << (i < 3 ? QString("tty%1").arg(QChar('A' + i)) : QString("none%1").arg(i));
    f.portView().Panel_searching_com_port->setVisible(true);
    f.session().startPortSearch(candidates);
    h.run(30000);
    // Only the three existing ports are opened, each silent through all six sends: 3 × 6 = 18
    // requests.
    EXPECT_EQ(h.wire(), QStringList(18, "V")) << "each of the three ports probed six times";
    EXPECT_EQ(h.port().opens(), 3);
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_EQ(h.boxes().shown()[0].text, "No COM port or connection is found\r\nplease check USB cable and that the "
                                         "power(12V) is connected to ECU ");
    EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(f.portView().Panel_searching_com_port->isVisibleTo(&f));
    EXPECT_EQ(f.session().link().searchIndex(), 11);
}

TEST(Connection, PortSearchFindsTheDongle)
{
    Harness::Options o;
    o.args = {"-O", "-C"};
    o.before = [](Harness& h) { h.port().setAvailablePorts({"ttyUSB1"}); };
    Harness h(o);
    TForm1& f = h.form();
    f.portView().Panel_searching_com_port->setVisible(true);
    f.session().startPortSearch({"ttyUSB0", "ttyUSB1", "ttyS0"});
    h.run(2000);
    EXPECT_EQ(f.portView().Edit_commport->text(), "ttyUSB1");
    EXPECT_EQ(f.ui.sBitBtn_comport->text(), "ttyUSB1");
    EXPECT_FALSE(f.portView().Panel_searching_com_port->isVisibleTo(&f));
    EXPECT_TRUE(h.boxes().shown().isEmpty());
}

TEST(Receiver, AnswersSplitOverSeveralEventsAreJoined)
{
    Harness h({"-O"});
    // Answers of the shortest length the protocol allows: a longer serial
    // number split after its eighth byte would be judged too early.
    h.device().serialNumber = "240117";
    h.device().setSlowLine(true, false, 0);
    ASSERT_TRUE(h.runUntil([&] { return h.wire().contains(kAccess); }));
    EXPECT_TRUE(h.form().IsOnline());
    EXPECT_EQ(h.form().session().link().commErrors(), 0);
    EXPECT_EQ(h.form().optionsView().StaticText_Serial_number->text().toLatin1(), h.device().serialNumber);
}

TEST(Receiver, EveryAnswerInEverySplitIsJudgedOnceAndOnlyWhenComplete)
{
    // Answers of the least length each kind may have: nothing may be judged
    // before its last byte, and the whole answer is taken once, whatever
    // pieces the port delivers it in.
    const QByteArray dongle = WithChecksum("VQ02CAN105"), controller = WithChecksum("VQTXAAC001");
    const QByteArray access = WithChecksum(QByteArray("a\x01\x02", 3));
    const QByteArray page1 = WithChecksum("Z" + QByteArray::fromHex("000102030405060708090A0B0C0D0E0F"
                                                                   "101112131415161718191A1B1C1D1E1F"));
    const QByteArray page4 = WithChecksum("Z" + QByteArray::fromHex("0A0B0C0D0E0F10111213"));
    const QByteArray live = WithChecksum("D" + QByteArray::fromHex("0539000A001E0000000000000000000000000000000000"
                                                                  "0000000000"));
    const struct {
        const char* what;
        quint8 tag;
        int blockLength;
        QByteArray answer;
        QStringList seen;
    } cases[] = {
        {"port search", Tag::Probe, 0, dongle, {"port found ttyQ"}},
        {"dongle", Tag::Connect, 0, dongle, {QString("sent ") + kSetup1}},
        {"controller", Tag::Version, 0, controller, {"identification changed", "controller identified"}},
        {"controller before a download", Tag::VersionForDownload, 0, controller,
         {"online 1", QString("sent ") + kAccess}},
        {"serial number", Tag::SerialNumber, 0, WithChecksum("S240117"),
         {"identification changed", "online 1", QString("sent ") + kAccess}},
        {"access word", Tag::AccessLevel, 0, access, {"access word 258"}},
        {"access word before a download", Tag::AccessLevelForDownload, 0, access, {"access word 258"}},
        {"page 1", Tag::ReadBlock, 16, page1, {"page " + Hex(page1)}},
        {"page 4", Tag::ReadBlock, 5, page4, {"page " + Hex(page4)}},
        {"live data", Tag::LiveData, 0, live, {"live data " + Hex(live)}},
        {"access level written", Tag::SendAccessLevel, 0, WithChecksum("AOK"), {"A answered OK"}},
        {"password checked", Tag::CheckPassword, 0, WithChecksum("pNO"), {"p answered NO"}},
        {"password changed", Tag::ChangePassword, 0, WithChecksum("POK"), {"P answered OK"}},
    };
    for (const auto& c : cases) {
        // Each kind up to its first wrong split.
        [&] {
            for (const QList<QByteArray>& pieces : EverySplit(c.answer)) {
                QStringList sizes;
                for (const QByteArray& p : pieces)
                    sizes << QString::number(p.size());
                SCOPED_TRACE(std::string(c.what) + ", pieces of " + sizes.join(' ').toStdString());
                // A fresh watcher per split, so seen and the link's state start empty each time.
                LinkWatcher w;
                Link& link = w.link;
                // Gives the link a port named ttyQ, the name the port-search case expects to be
                // reported.
                link.startPortSearch({"ttyQ"});
                // Tells the link which answer it waits for, and for page reads the block length
                // that sets the answer's size.
                link.awaitAnswer(c.tag, c.blockLength);
                for (int i = 0; i + 1 < pieces.size(); ++i) {
                    w.port.inject(pieces[i]);
                    // Before the last piece, nothing may have been sent or reported.
                    ASSERT_EQ(w.seen, QStringList()) << "judged after " << i + 1 << " pieces";
                    ASSERT_FALSE(link.stopped()) << "rejected after " << i + 1 << " pieces";
                }
                w.port.inject(pieces.last());
                ASSERT_EQ(w.seen, c.seen);
                ASSERT_FALSE(link.stopped());
                ASSERT_EQ(link.commErrors(), 0);
            }
        }();
    }
}

TEST(Receiver, AStrayByteIsTakenAsTheChecksumAndRejected)
{
    Harness h({"-O"});
    // Five requests: the serial number's "V" has been sent, and the fault set next hits the answer
    // to the "S" that follows.
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 5; })); // "V" sent, its answer on the way
    h.device().next(sim::Fault::StrayByte); // hits the serial number's answer
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 7; }));
    // The extra byte is taken as the checksum, so the answer is rejected, counted once and asked
    // again.
    EXPECT_EQ(h.wire()[6], "S") << "the serial number is asked again";
    EXPECT_EQ(h.form().session().link().commErrors(), 1);
}

TEST(Receiver, BytesAfterAnAnswerWasTakenAnswerNothing)
{
    // Noise after the upload's last page, before the first poll, was judged
    // as that page's answer: rejected, the page read again, and then nothing
    // scheduled at all. The same after a poll's answer.
    for (const bool afterUpload : {true, false}) {
        SCOPED_TRACE(afterUpload ? "after the last page" : "after a poll's answer");
        Harness h;
        Link& link = h.form().session().link();
        if (!afterUpload)
            StartUp(h);
        // Waits until no answer is pending and no transfer is busy, so the injected bytes below
        // belong to no request.
        ASSERT_TRUE(h.runUntil([&] {
            const QStringList w = h.wire();
            return !w.isEmpty() && w.last().startsWith(afterUpload ? "5A" : "D") && !link.responseTimeout().enabled() &&
                   !h.form().session().transfers().busy();
        }, 5000));
        h.clearWire();
        // 300 bytes of noise in three events, with nothing waiting for an answer.
        for (int i = 0; i < 3; ++i)
            h.port().inject(QByteArray(100, '\x48'));
        h.run(1000);
        EXPECT_EQ(link.commErrors(), 0);
        const QStringList w = h.wire();
        // Over 1000 ms, at least eight polls must still be sent, with no other request among them.
        EXPECT_GE(w.size(), 8) << "polling goes on";
        EXPECT_EQ(w.filter("D").size(), w.size()) << w.join(" | ").toStdString();
    }
}

TEST(Receiver, BytesArrivingWhileBusyAreReadLaterTogether)
{
    Harness h({"-O"});
    Link& link = h.form().session().link();
    // After the 0x84 echo, before the controller's identification is asked.
    ASSERT_TRUE(h.runUntil(
        [&] { return link.nextAction() == LinkAction::RequestVersion && link.linkActionTimer().enabled(); }));
    h.device().next(sim::Fault::Split);
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 5; }));
    link.stop();
    // Within 100 ms, bytes reach the port while the stopped link leaves them unread.
    ASSERT_TRUE(h.runUntil([&] { return h.port().bytesAvailable() > 0; }, 100));
    const int waiting = h.port().bytesAvailable();
    EXPECT_TRUE(link.received().isEmpty()) << "nothing is read while stopped";
    link.resume();
    ASSERT_TRUE(h.runUntil([&] { return h.wire().size() == 6; }, 200));
    // Fewer than 11 bytes had arrived by then, so the answer was still incomplete when reading
    // resumed.
    EXPECT_LT(waiting, 11);
    EXPECT_EQ(h.wire()[5], "S") << "the identification was accepted from both parts";
}

TEST(Receiver, FirstByteFilter)
{
    const struct {
        quint8 pending;
        QByteArray bytes;
        bool emptied;
    } cases[] = {
        {Tag::LiveData, QByteArray(1, 'Y'), false}, // passes the filter, then recovery
        {Tag::LiveData, QByteArray(1, '\0'), true},
        {Tag::SerialNumber, QByteArray("\x07" "abc"), true},
    };
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        Link& link = h.form().session().link();
        // The expected answer is set directly on the link, with no request sent.
        link.awaitAnswer(c.pending, 0);
        h.port().inject(c.bytes);
        EXPECT_EQ(link.received().isEmpty(), c.emptied) << Hex(c.bytes).toStdString();
        // In each case, a rejected first byte stops the link and schedules a retry on the action
        // timer.
        EXPECT_EQ(link.nextAction(), LinkAction::Retry);
        EXPECT_TRUE(link.linkActionTimer().enabled());
        EXPECT_TRUE(link.stopped());
    }
}

TEST(Receiver, GarbageNeverCrashesNorGrowsTheBuffer)
{
    const quint8 tags[] = {Tag::Probe, Tag::Connect, Tag::Setup1, Tag::Setup2, Tag::Setup3, Tag::Version,
                           Tag::VersionForDownload, Tag::SerialNumber, Tag::AccessLevel, Tag::AccessLevelForDownload,
                           Tag::ReadBlock, Tag::WriteWord, Tag::WriteTestOutput, Tag::LiveData, Tag::Restart,
                           Tag::Lock, Tag::SendAccessLevel, Tag::CheckPassword, Tag::ChangePassword, 0};
    Harness h({"-O", "-C"});
    Link& link = h.form().session().link();
    // A fixed seed makes every run inject the same bytes, so a failure can be repeated.
    QRandomGenerator rng(20261215);
    const QByteArray answerLetters("ABCDLPRSVYZafp\x82\x83\x84");
    for (quint8 tag : tags) {
        for (int round = 0; round < 40; ++round) {
            // A block length from 1 to 16 for each round, including the read-block tag.
            link.awaitAnswer(tag, int(rng.bounded(1, 17)));
            ASSERT_TRUE(link.port().isOpen());
            // Streams that start like an answer, then random length and content.
            const int events = int(rng.bounded(1, 6));
            for (int e = 0; e < events; ++e) {
                QByteArray chunk;
                const int n = int(rng.bounded(1, 80));
                for (int i = 0; i < n; ++i)
                    chunk.append(char(rng.bounded(256)));
                // Half of the first chunks start with a letter an answer could begin with, so the
                // parser goes past its first-byte check.
                if (e == 0 && rng.bounded(2))
                    chunk[0] = answerLetters[int(rng.bounded(answerLetters.size()))];
                // Resumed before each chunk, because an earlier rejected chunk may have left the
                // link stopped and not reading.
                link.resume();
                h.port().inject(chunk);
                // However much garbage arrives, the receive buffer stays at 256 bytes or fewer.
                ASSERT_LE(link.received().size(), 256) << int(tag);
            }
            // From 0 to 699 ms of virtual time, so retry and time-out timers fire between rounds.
            h.run(int(rng.bounded(0, 700)));
        }
    }
}
