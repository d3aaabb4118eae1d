// SPDX-License-Identifier: GPL-3.0-or-later
// Late answers, abandoned requests and how downloads end, in virtual time
// against the simulated dongle and controller.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>

#include "harness/Harness.h"
#include "link/Frames.h"
#include "link/LateAnswers.h"
#include "widgets/Gauges.h"
#include "widgets/Widgets.h"
#include "app/views/PumpTestView.h"
#include "app/views/AccessView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

namespace {
const QString kNotCompleted = QStringLiteral("Download is not completed !!!\r\r\n%1 of the 22 settings words are "
                                             "written to the ECU\r\r\nPlease download the settings again !!!");
const int kDownloadAddresses[] = {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};



// A poll has just gone out and its answer is on its way.
bool pollInFlight(TForm1& f)
{
    const Link& link = f.session().link();
    return link.pendingTag() == Tag::LiveData && link.responseTimeout().enabled();
}

int writeCount(const Harness& h)
{
    int n = 0;
    for (const auto& e : h.device().log())
        n += e.request.size() == 6 && e.request[0] == 'C';
    return n;
}

bool nothingScheduled(TForm1& f)
{
    return !f.session().link().scheduled() && !f.session().transfers().stepTimer().enabled();
}

// The controller holds something else than the window in every word a
// download writes, so a word that never arrives shows.
void spoilControllerWords(Harness& h)
{
    for (int a : kDownloadAddresses)
        h.device().words[a] = quint16(~h.form().settings().settingsWord(a));
}

bool controllerHoldsTheWindowsWords(Harness& h)
{
    for (int a : kDownloadAddresses) {
        if (h.device().words[a] != quint16(h.form().settings().settingsWord(a)))
            return false;
    }
    return true;
}

// From the next poll on, the controller leaves the polls to the test: it
// answers them in order `answersAt` ms after the first went out (fewer
// times than polls: the rest never come), and `press` runs `pressAt` ms
// after that poll. The first other request is answered `latencyMs` after
// it goes out, as the controller does from then on.
struct LatePolls {
    QList<qint64> answersAt;
    qint64 pressAt = 0;
    int latencyMs = 2;
};

// Returns the time the first late poll went out; the wire is cleared before it.
qint64 PressAfterLatePolls(Harness& h, const LatePolls& late, const std::function<void()>& press)
{
    const QByteArray pollAnswer = WithChecksum("D" + QByteArray(28, '\0'));
    h.clearWire();
    h.port().onWrite = [&h, &late, pollAnswer, first = qint64(-1), polls = 0,
                        other = false](const QByteArray& request) mutable {
        const qint64 now = h.clock().nowMs();
        if (other) {
            h.device().latencyMs = 2;
        } else if (request == "D") {
            if (first < 0)
                first = now;
            h.device().next(sim::Fault::Silent);
            if (polls < late.answersAt.size())
                h.clock().schedule(first + late.answersAt[polls], [&h, pollAnswer] { h.port().inject(pollAnswer); });
            ++polls;
        } else {
            other = true;
            h.device().clearFaults();
            h.device().latencyMs = late.latencyMs;
        }
    };
    if (!h.runUntil([&] { return !h.device().log().empty(); }, 1000))
        return -1;
    const qint64 first = h.device().log().front().timeMs;
    h.run(late.pressAt);
    press();
    return first;
}

// The requests from `since` on, each as "ms request" with the ms from `since`.
QStringList WireSince(const Harness& h, qint64 since)
{
    QStringList out;
    const QStringList w = h.wire();
    const auto& log = h.device().log();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].timeMs >= since)
            out << QString("%1 %2").arg(log[i].timeMs - since).arg(w[int(i)]);
    }
    return out;
}
} // namespace

TEST(LateAnswerGuard, ADifferentRequestWaitsUntilEveryOwedAnswerCameOrTheLineWasQuietForASecond)
{
    // What happened on the line (sends and arrivals at their times, in ms),
    // then a request at `at`: when it goes out.
    struct Step {
        qint64 at;
        char what; // 's': send `bytes` with `tag`; 'a': `bytes` arrive
        quint8 tag = 0;
        QByteArray bytes = {};
    };
    const QByteArray v("V"), d("D"), s("S");
    const QByteArray page3 = Frame::ReadBlock(22, 5), page4 = Frame::ReadBlock(27, 5);
    const QByteArray idAnswer = WithChecksum("VQTXAAC001"), pageAnswer = WithChecksum("Z" + QByteArray(10, '\1'));
    const QByteArray pollAnswer = WithChecksum("D" + QByteArray(28, '\0'));
    const QByteArray serialAnswer = WithChecksum("SQT240117");
    const struct {
        const char* what;
        QList<Step> before;
        qint64 at;
        quint8 tag;
        QByteArray frame;
        qint64 goesAt;
    } cases[] = {
        {"answered, then another", {{0, 's', 'V', v}, {2, 'a', 0, idAnswer}}, 10, 'S', s, 10},
        {"an answer in pieces is one answer",
         {{0, 's', 'S', s}, {2, 'a', 0, serialAnswer.left(4)}, {3, 'a', 0, serialAnswer.mid(4)}}, 10, 'a', "a", 10},
        {"the same again", {{0, 's', 'V', v}}, 500, 'V', v, 500},
        {"re-sent, one answer came", {{0, 's', 'V', v}, {500, 's', 'V', v}, {502, 'a', 0, idAnswer}}, 510, 'S', s,
         1502},
        {"re-sent, both answers came",
         {{0, 's', 'V', v}, {500, 's', 'V', v}, {502, 'a', 0, idAnswer}, {1100, 'a', 0, idAnswer}}, 510, 'S', s,
         1100},
        {"same letter, other tag", {{0, 's', '7', v}, {500, 's', '7', v}, {502, 'a', 0, idAnswer}}, 582, 'V', v, 1502},
        {"abandoned before any answer", {{0, 's', 'D', d}}, 80, '7', v, 1000},
        {"a poll answered late, then the lock", {{0, 's', 'D', d}, {600, 'a', 0, pollAnswer}}, 100, 'L', "L", 600},
        {"quiet for a second already", {{0, 's', 'V', v}, {500, 's', 'V', v}}, 2000, 'S', s, 2000},
        {"a stray byte pays for nothing",
         {{0, 's', 'Z', page3}, {20, 'a', 0, "x"}, {100, 's', 'Z', page3}, {600, 'a', 0, pageAnswer}}, 605, 'Z',
         page4, 1600},
        // A real dongle answers in order: three sends of page 3 are answered
        // 600 ms apart, the last more than a second after the last send.
        {"two answers still owed, queued",
         {{0, 's', 'Z', page3},
          {100, 's', 'Z', page3},
          {500, 's', 'Z', page3},
          {600, 'a', 0, pageAnswer},
          {1200, 'a', 0, pageAnswer},
          {1800, 'a', 0, pageAnswer}},
         605, 'Z', page4, 1800},
        {"answers keep coming: the quiet second starts again",
         {{0, 's', 'D', d}, {100, 's', 'D', d}, {900, 'a', 0, "x"}, {1700, 'a', 0, "x"}}, 150, 'L', "L", 2700},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        clock.advance(5000); // long after any earlier request
        const qint64 t0 = clock.nowMs();
        QList<QPair<qint64, QByteArray>> written;
        LateAnswerGuard guard(clock, [&](const QByteArray& f, bool) {
            written << qMakePair(clock.nowMs() - t0, f);
            return true;
        });
        bool asked = false;
        const auto ask = [&] {
            asked = true;
            const int before = int(written.size());
            guard.send(c.tag, c.frame);
            EXPECT_EQ(guard.holding(), c.goesAt > c.at) << c.what;
            EXPECT_EQ(written.size(), before + (c.goesAt > c.at ? 0 : 1)) << c.what;
        };
        for (const Step& st : c.before) {
            if (!asked && c.at <= st.at) {
                clock.advance(t0 + c.at - clock.nowMs());
                ask();
            }
            clock.advance(t0 + st.at - clock.nowMs());
            if (st.what == 's')
                guard.send(st.tag, st.bytes);
            else
                guard.bytesArrived(st.bytes);
        }
        if (!asked) {
            clock.advance(t0 + c.at - clock.nowMs());
            ask();
        }
        clock.advance(t0 + 5000 - clock.nowMs());
        ASSERT_FALSE(written.isEmpty()) << c.what;
        EXPECT_EQ(written.last(), qMakePair(c.goesAt, c.frame)) << c.what;
        EXPECT_FALSE(guard.holding()) << c.what;
    }
}

TEST(LateAnswers, ALateAcknowledgementNeverPassesForTheNextWord)
{
    // Word 17's acknowledgement comes 600 ms late, after its time-out and
    // re-send; the controller takes nothing while word 18 would be written
    // straight after, then listens again. The late 'Y' must not stand for
    // word 18: the download ends with every word in the controller.
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    spoilControllerWords(h);
    f.transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(h.runUntil([&] { return writeCount(h) == 7; })); // word 16's answer is on its way
    h.device().next(sim::Fault::Delay);                          // word 17's comes late
    ASSERT_TRUE(h.runUntil([&] { return writeCount(h) == 9; }));  // word 17 sent again
    h.run(5);
    h.device().next(sim::Fault::Silent);
    h.run(200); // the late acknowledgement arrives meanwhile
    h.device().clearFaults();
    ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().downloadRunning(); }, 15000))
        << h.wire().join(" | ").toStdString();
    EXPECT_TRUE(controllerHoldsTheWindowsWords(h));
    // The read-back finds every word as sent.
    EXPECT_EQ(h.boxes().texts(), QStringList{"Download verified: all 22 settings words match"});
}

TEST(LateAnswers, ALateDongleIdentificationNeverPassesForTheController)
{
    // The dongle's identification comes 600 ms late: after the time-out the
    // connection goes on with the re-sent request's answer, and the late one
    // arrives while the controller is being identified (same letter, same
    // length, valid checksum).
    Harness::Options o;
    o.before = [](Harness& h) { h.device().next(sim::Fault::Delay); };
    Harness h(o);
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000)) << h.wire().join(" | ").toStdString();
    EXPECT_EQ(h.form().optionsView().StaticText_version_info->text().toLatin1(), h.device().controllerId);
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    EXPECT_EQ(h.form().session().link().commErrors(), 0);
}

TEST(LateAnswers, WhateverTheIdentificationChecksDecideTheWindowNeverSitsOnlineIdle)
{
    const struct {
        QByteArray controllerId;
        QStringList boxes;
    } cases[] = {
        // What a late dongle identification used to pass for.
        {"Q02CAN105",
         {"This version nr : Q02CAN105 with serialnumber : QT240117\r\r\nis not supported by this software "
          "\r\r\nCall your software supplier for information !!!",
          "This software is for QTX motormanagement systems only\r\r\nCall your software supplier for the correct "
          "version !!!"}},
        {"QTXABA001", {"ECU is newer then the PC software\n\rplease download newer PC software"}},
        {"QTXAAD001",
         {"This version nr : QTXAAD001 with serialnumber : QT240117\r\r\nis not supported by this software "
          "\r\r\nCall your software supplier for information !!!"}},
    };
    for (const auto& c : cases) {
        Harness::Options o;
        o.before = [&](Harness& h) { h.device().controllerId = c.controllerId; };
        Harness h(o);
        TForm1& f = h.form();
        // Checked at every step: online means something is on its way.
        bool idleOnline = false;
        h.runUntil([&] {
            idleOnline = idleOnline || (f.IsOnline() && nothingScheduled(f));
            return false;
        }, 8000);
        SCOPED_TRACE(c.controllerId.toStdString());
        EXPECT_FALSE(idleOnline);
        EXPECT_FALSE(f.IsOnline()) << "the link gave up";
        EXPECT_EQ(h.boxes().texts(), c.boxes);
    }
}

TEST(LateAnswers, ACancelledDownloadGoesBackToPolling)
{
    // Cancel in the newer-controller box of the download start, and in the
    // file-match question: the window was online and stays live.
    for (const char* which : {"newer", "file match"}) {
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        const bool newer = QByteArray(which) == "newer";
        f.session().setSettingsIdentification(newer ? "QTXABA001" : "QTXBAC001");
        if (!newer)
            h.boxes().answer(MsgIgnore); // "QTXBAC001" is newer too: go on to the question
        h.boxes().answer(MsgCancel);
        f.transferMenu().sBitBtn_DownloadClick();
        h.run(3000);
        SCOPED_TRACE(which);
        EXPECT_EQ(writeCount(h), 0);
        EXPECT_FALSE(f.session().transfers().downloadRunning());
        EXPECT_TRUE(f.IsOnline());
        EXPECT_TRUE(Polling(h)) << h.wire().join(" | ").toStdString();
    }
}

TEST(DownloadEnd, TheWrittenCountIsOfDistinctAcknowledgedWords)
{
    // Stale acknowledgements of word 0 come with its own; then the
    // controller falls silent and the link gives up on word 1.
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(h.runUntil([&] { return writeCount(h) == 1; }));
    h.port().inject("Y");
    h.port().inject("Y");
    h.device().next(sim::Fault::Silent);
    h.run(6000);
    EXPECT_FALSE(f.IsOnline());
    EXPECT_EQ(h.boxes().texts(), QStringList{kNotCompleted.arg(1)});
    EXPECT_FALSE(f.session().transfers().downloadRunning());
}

TEST(DownloadEnd, GivingUpBeforeTheFirstWordSaysNothingWasWritten)
{
    Harness h;
    StartUp(h);
    h.run(10);
    h.device().next(sim::Fault::Silent);
    h.form().transferMenu().sBitBtn_DownloadClick();
    h.run(6000);
    EXPECT_EQ(writeCount(h), 0);
    EXPECT_FALSE(h.form().IsOnline());
    EXPECT_EQ(h.boxes().texts(), QStringList{kNotCompleted.arg(0)});
    EXPECT_FALSE(h.form().session().transfers().downloadRunning());
}

TEST(DownloadEnd, OnlyAWordShortIsNotCompletedWhateverIsLostAfterTheLast)
{
    // The controller falls silent from one request on: the last word, the
    // restart, or the first poll after it (before the read-back began).
    const QString allWritten = QStringLiteral("All 22 settings words are written to the ECU\r\r\nbut the connection was "
                                              "lost before %1\r\r\nPlease upload the settings and check them !!!");
    const struct {
        const char* what;
        std::function<bool(const QByteArray&)> silentFrom;
        int acknowledged;
        QString box;
    } cases[] = {
        {"the 22nd word unanswered", [](const QByteArray& r) { return r.startsWith('C') && WordAt(r, 1) == 31; }, 21,
         kNotCompleted.arg(21)},
        {"the restart unanswered", [](const QByteArray& r) { return r == "R"; }, 22,
         allWritten.arg("the ECU restarted")},
        {"the link lost before the read-back", [](const QByteArray& r) { return r == "D"; }, 22,
         allWritten.arg("they were read back and checked")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        spoilControllerWords(h);
        bool writing = false;
        h.port().onWrite = [&](const QByteArray& request) {
            writing = writing || request.startsWith('C');
            if (writing && c.silentFrom(request))
                h.device().next(sim::Fault::Silent);
        };
        f.transferMenu().sBitBtn_DownloadClick();
        ASSERT_TRUE(h.runUntil([&] { return !f.IsOnline(); }, 10000)) << h.wire().join(" | ").toStdString();
        h.run(1000); // a second box would be up by now
        EXPECT_EQ(f.session().transfers().wordsAcknowledged(), c.acknowledged);
        EXPECT_EQ(controllerHoldsTheWindowsWords(h), c.acknowledged == 22);
        ASSERT_EQ(h.boxes().shown().size(), 1) << h.boxes().texts().join('|').toStdString();
        EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(h.boxes().shown()[0].text, c.box);
    }
}

TEST(DownloadEnd, AFailedConnectEndsTheDownload)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.transferMenu().Button_stay_offlineClick();
    ASSERT_FALSE(h.port().isOpen());
    h.port().setAvailablePorts({"elsewhere"});
    f.transferMenu().sBitBtn_DownloadClick();
    h.run(1000); // the silent second try, then the failure
    EXPECT_FALSE(f.session().link().firstConnectAttempt());
    EXPECT_EQ(h.boxes().texts(),
              QStringList{"COM port not available or USB cable not connected\r\r\nCOM1: No such file or directory"});
    EXPECT_FALSE(f.session().transfers().downloadRunning());
    EXPECT_FALSE(f.IsOnline());
}

TEST(Access, PasswordAndLevelRequestsWaitForThePollOnItsWay)
{
    // OK pressed right after a poll went out: the request goes once, after
    // the poll's answer, and no error is counted.
    enum Kind { Login, Levels, Change };
    const struct {
        Kind kind;
        QString frameStart;
    } cases[] = {{Login, "70"}, {Levels, "41"}, {Change, "50"}};
    for (const auto& c : cases) {
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        const QString old = QString::fromLatin1(h.device().password).remove(QRegularExpression("0+$"));
        auto okWith = [&](const QString& text) {
            f.accessView().MaskEdit_Password->setText(text);
            f.accessView().Button_Change_password_OKClick();
        };
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        if (c.kind != Login) {
            okWith(old);
            h.run(300);
            ASSERT_TRUE(f.accessView().GroupBox_Settings->isVisibleTo(&f));
        }
        if (c.kind == Change) {
            f.accessView().Button_Change_passwordClick();
            okWith(old);
            h.run(300);
            okWith("NEW1");
            ASSERT_EQ(f.accessView().Label_custompassword_txt->text(), "Re-enter New Password :");
        }
        ASSERT_TRUE(h.runUntil([&] { return pollInFlight(f); }, 1000));
        h.clearWire();
        if (c.kind == Levels)
            f.accessView().Button_Send_to_ECUClick();
        else
            okWith(c.kind == Change ? "NEW1" : old);
        h.run(600);
        SCOPED_TRACE(c.frameStart.toStdString());
        int sent = 0;
        for (const QString& r : h.wire())
            sent += r.startsWith(c.frameStart + " ");
        EXPECT_EQ(sent, 1) << h.wire().join(" | ").toStdString();
        EXPECT_NE(h.wire().value(0), "D") << "no poll overtakes it";
        EXPECT_EQ(f.ui.Label_comm_errors->text(), "Comm errors: 0");
        EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
        if (c.kind == Change) {
            EXPECT_EQ(h.device().password, QByteArray("NEW1000000"));
        }
    }
}

TEST(PumpTestStart, TheFirstWriteGoesOnceWhileAPollIsOnItsWay)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.FormKeyDown(116, false);
    f.pumpTestView().sTrackBar_Test_slider->setValue(55);
    ASSERT_TRUE(h.runUntil([&] { return pollInFlight(f); }, 1000));
    h.clearWire();
    f.pumpTestView().SpeedButton_output_test_Fuel_pump->click();
    h.run(1000);
    const QStringList w = h.wire();
    ASSERT_GE(w.size(), 4);
    EXPECT_EQ(w.mid(0, 4), (QStringList{"43 00 FE 00 37 78", "D", "43 00 FE 00 37 78", "D"}));
    EXPECT_EQ(f.session().link().commErrors(), 0);
}

TEST(Polling, AnUnansweredPollIsRepeatedOnceEveryHundredMilliseconds)
{
    // The controller falls silent: the poll clock repeats the poll, the
    // time-out counts an error every 500 ms, and never are two polls sent
    // at once.
    Harness h;
    StartUp(h);
    h.run(10);
    h.device().next(sim::Fault::Silent);
    h.clearWire();
    h.run(4000);
    const auto& log = h.device().log();
    ASSERT_GE(log.size(), 2u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].timeMs - log[i - 1].timeMs, 100) << i;
    EXPECT_FALSE(h.form().IsOnline());
    EXPECT_EQ(log.size(), 30u) << "six time-outs of 500 ms";
}

TEST(LateAnswers, AStalePageAnswerNeverPassesForTheNextPage)
{
    // During the start-up upload the controller takes 600 ms for each page
    // 3 request and answers in order, as a real dongle does; a stray byte
    // comes 20 ms after the first request, which is sent again after the
    // rejection. Every request gets its own answer, one after the other, so
    // page 4's answer comes after every page 3 answer still owed: none of
    // those may be taken for page 4 (same length, valid checksum).
    Harness::Options o;
    o.before = [](Harness& h) {
        for (int a = 0; a < 32; ++a)
            h.device().words[a] = quint16(0x0100 + a); // every word different
    };
    Harness h(o);
    const QByteArray page3 = Frame::ReadBlock(22, 5), page4 = Frame::ReadBlock(27, 5);
    const auto answerOf = [&](int first) {
        QByteArray answer("Z");
        for (int a = first; a < first + 5; ++a)
            answer += EncodeWord(h.device().words[a]);
        return WithChecksum(answer);
    };
    qint64 lineFreeAt = 0; // when the controller has answered everything asked
    int page3Sent = 0;
    h.port().onWrite = [&](const QByteArray& request) {
        const qint64 now = h.clock().nowMs();
        if (request == page3) {
            h.device().next(sim::Fault::Silent); // from here on the answers are this test's
            if (++page3Sent == 1)
                h.clock().schedule(now + 20, [&] { h.port().inject("\x11"); });
            lineFreeAt = qMax(now, lineFreeAt) + 600;
            h.clock().schedule(lineFreeAt, [&, answer = answerOf(22)] { h.port().inject(answer); });
        } else if (request == page4) {
            lineFreeAt = qMax(now, lineFreeAt) + 2;
            h.clock().schedule(lineFreeAt, [&, answer = answerOf(27)] {
                h.device().clearFaults();
                h.port().inject(answer);
            });
        }
    };
    TForm1& f = h.form();
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000)) << h.wire().join(" | ").toStdString();
    EXPECT_GE(page3Sent, 2) << h.wire().join(" | ").toStdString();
    const SettingsWords& read = f.session().transfers().uploadedWords();
    for (int a = 0; a < 32; ++a) {
        if (a < 6 || a >= 16) {
            EXPECT_EQ(read[a], h.device().words[a]) << "word " << a;
        }
    }
}

TEST(LateAnswers, ARequestHeldForALineThatNeverSettlesGivesUp)
{
    // After a poll went unanswered the lock must wait for its answer; the
    // line brings a stray byte every 200 ms, so it is never quiet for long
    // enough: the wait counts its time-outs and the link gives up.
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    ASSERT_TRUE(h.runUntil([&] { return pollInFlight(f); }, 1000));
    h.device().next(sim::Fault::Silent);
    h.run(5); // the poll's answer was made before the silence: let it come
    ASSERT_TRUE(h.runUntil([&] { return pollInFlight(f); }, 1000));
    h.clearWire();
    f.session().lock();
    ASSERT_TRUE(h.runUntil([&] { return f.session().link().holdingRequest(); }, 1000));
    Timer noise(h.clock(), QStringLiteral("noise"), 200, [&] { h.port().inject("\x11"); });
    noise.setEnabled(true);
    ASSERT_TRUE(h.runUntil([&] { return !f.IsOnline(); }, 5000)) << h.wire().join(" | ").toStdString();
    noise.setEnabled(false);
    EXPECT_FALSE(h.wire().contains("L")) << h.wire().join(" | ").toStdString();
    EXPECT_FALSE(f.session().link().holdingRequest());
    EXPECT_TRUE(nothingScheduled(f));
}

namespace {
// Lock and Download as the user presses them, with the first request each sends.
const struct {
    const char* name;
    QString first;
    void (TransferMenu::*press)();
} kPresses[] = {
    {"lock", "L", &TransferMenu::SpeedButton_lock_unlockClick},
    {"download", "V", &TransferMenu::sBitBtn_DownloadClick},
};
} // namespace

TEST(LateAnswers, APressedTransferWaitsOnTheWireForEveryOwedPollAnswerOrAQuietSecond)
{
    // A poll goes out at 0 and is answered late, if at all; the poll clock
    // repeats it every 100 ms until Lock or Download is pressed. The
    // transfer's first request (X) waits until every poll answer owed has
    // come, or until a second has passed without a byte or a send.
    const struct {
        const char* what;
        LatePolls late;
        QStringList wire; // ms from the first poll
    } cases[] = {
        {"one answer owed, late", {{900}, 10}, {"0 D", "900 X"}},
        {"one answer owed, never", {{}, 10}, {"0 D", "1000 X"}},
        {"two answers owed, both late", {{700, 1400}, 110}, {"0 D", "100 D", "1400 X"}},
        {"two answers owed, the second never", {{700}, 110}, {"0 D", "100 D", "1700 X"}},
        {"two answers owed, neither comes", {{}, 110}, {"0 D", "100 D", "1100 X"}},
    };
    for (const auto& c : cases) {
        for (const auto& p : kPresses) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.name);
            Harness h;
            StartUp(h);
            TForm1& f = h.form();
            const qint64 first = PressAfterLatePolls(h, c.late, [&] { (f.transferMenu().*p.press)(); });
            ASSERT_GE(first, 0);
            ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().busy(); }, 10000))
                << h.wire().join(" | ").toStdString();
            QStringList expected = c.wire;
            expected.last().replace("X", p.first);
            EXPECT_EQ(WireSince(h, first).mid(0, int(expected.size())), expected);
            EXPECT_TRUE(f.IsOnline());
            EXPECT_EQ(writeCount(h), p.first == "V" ? 22 : 0);
        }
    }
}

TEST(LateAnswers, AHeldRequestGetsItsWholeTimeOutOnceItGoesOut)
{
    // Held from 90 ms (a time-out counted at 590), the request goes out at
    // 900 with the poll's late answer, and its own answer takes 300 ms: not
    // too long for a time-out that starts when it goes out, so it is not
    // sent again.
    const QStringList after[] = {{"1300 D"}, {"1200 82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE"}};
    for (int i = 0; i < 2; ++i) {
        const auto& p = kPresses[i];
        SCOPED_TRACE(p.name);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        LatePolls late{{900}, 10, 300};
        const qint64 first = PressAfterLatePolls(h, late, [&] { (f.transferMenu().*p.press)(); });
        ASSERT_GE(first, 0);
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().busy(); }, 10000))
            << h.wire().join(" | ").toStdString();
        EXPECT_EQ(WireSince(h, first).mid(0, 3), QStringList({"0 D", "900 " + p.first}) + after[i]);
        EXPECT_TRUE(f.IsOnline());
    }
}

TEST(Transfers, ATransferNeverStartsWhileAnotherRuns)
{
    // A second download (or an upload, a lock) asked for while a download
    // writes its words is refused: the first ends with all 22 words and one
    // restart, and the words go out in order, none twice.
    for (const char* second : {"download", "upload", "lock"}) {
        SCOPED_TRACE(second);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        spoilControllerWords(h);
        h.clearWire();
        ASSERT_TRUE(f.session().download());
        ASSERT_TRUE(h.runUntil([&] { return writeCount(h) == 7; }));
        if (QByteArray(second) == "download")
            EXPECT_FALSE(f.session().download());
        else if (QByteArray(second) == "upload")
            f.session().upload();
        else
            f.session().lock();
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().busy(); }, 15000))
            << h.wire().join(" | ").toStdString();
        EXPECT_EQ(writeCount(h), 22) << h.wire().join(" | ").toStdString();
        EXPECT_EQ(h.wire().count("R"), 1);
        EXPECT_EQ(h.wire().count("L"), 0);
        EXPECT_EQ(h.wire().count("V"), 2) << "one connection: the dongle's and the controller's identification";
        EXPECT_TRUE(controllerHoldsTheWindowsWords(h));
    }
}

TEST(Transfers, GoingOfflineResetsTheStepSequencer)
{
    // Offline in the middle of the word writes: the next download starts
    // from its first word, with no step of the first left to run.
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.session().download();
    ASSERT_TRUE(h.runUntil([&] { return writeCount(h) == 9; }));
    f.session().goOffline();
    EXPECT_EQ(f.session().transfers().step(), Transfers::Step::None);
    EXPECT_FALSE(f.session().transfers().stepTimer().enabled());
    spoilControllerWords(h);
    h.clearWire();
    h.boxes().clear();
    ASSERT_TRUE(f.session().download());
    ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().busy(); }, 15000))
        << h.wire().join(" | ").toStdString();
    EXPECT_EQ(writeCount(h), 22);
    EXPECT_EQ(h.wire().indexOf(Hex(Frame::WriteWord(Frame::WritePayload(0, f.settings().settingsWord(0))))),
              h.wire().indexOf(QRegularExpression("^43 .*")));
    EXPECT_TRUE(controllerHoldsTheWindowsWords(h));
}
