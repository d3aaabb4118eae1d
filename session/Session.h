// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One controller session: the link, the transfers, the pump test and the
// access dialogue, and no widget. A front end (the window, qtx-cli)
// constructs it over a clock and a port, answers its messages and questions
// (SessionUser), starts its commands and shows what it reports: the
// session's own signals, and those of transfers(), pumpTest() and access().
#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

#include "access/AccessDialogue.h"
#include "access/AccessWord.h"
#include "link/Link.h"
#include "link/SessionUser.h"
#include "live/PumpTest.h"
#include "live/Transfers.h"
#include "settings/SettingsStore.h"

class Clock;
class ComPort;

class Session : public QObject {
    Q_OBJECT

public:
    Session(Clock& clock, ComPort& port, SessionUser& user, QObject* parent = nullptr);
    ~Session() override;

    Link& link() { return link_; }
    const Link& link() const { return link_; }
    Transfers& transfers() { return transfers_; }
    const Transfers& transfers() const { return transfers_; }
    PumpTest& pumpTest() { return pumpTest_; }
    const PumpTest& pumpTest() const { return pumpTest_; }
    AccessDialogue& access() { return access_; }
    const AccessDialogue& access() const { return access_; }

    // --- set-up ---
    // Test mode: the software identifies as "QTXAAB001" (highest accepted
    // version letter B), else "QTXAAC001".
    void setTestMode(bool testMode);
    // Where uploads go and downloads come from: the window's controls; the
    // session's own image when none is set.
    void setSettingsStore(SettingsStore* store);
    // The session's own image, and what a download writes from it.
    const SettingsWords& image() const { return image_.words; }
    void setImage(const SettingsWords& words, const QByteArray& identification);

    // --- state ---
    bool online() const { return link_.online(); }
    // An answer from the controller is being handled: a front end opens no
    // modal box or nested event loop now, but queues it (the port reports
    // no more bytes until the handler has returned).
    bool inReceivePath() const { return link_.handlingAnswer(); }
    // The access levels the controller gave (or accepted last).
    const AccessLevels& levels() const { return levels_; }
    void setLevels(const AccessLevels& levels);
    // "No Access to ECU" or "Display dashboard only".
    bool restricted() const { return levels_.noAccess || levels_.dashboardOnly; }

    // --- commands ---
    // The first connection at start, continuing as an upload; without it the
    // link waits for a command.
    void startUp(bool connect);
    void upload();
    // False when the newer-controller question was answered Cancel.
    bool download();
    void downloadOverOpenLink();
    // Needs a connected link (after an upload).
    void lock();
    // Offline: the link stopped and the port closed; a running transfer ends.
    void goOffline();
    // Online with the link stopped: an upload or a download comes next.
    void goOnline();
    // Polling again (when online with the port open).
    void resumePolling() { link_.resumePolling(); }
    // After every completed download, once the first poll is answered, the
    // four pages are read again and set beside what was written
    // (readBackDone). On unless turned off.
    void setReadBackAfterDownload(bool on) { readBackAfterDownload_ = on; }
    bool readBackAfterDownload() const { return readBackAfterDownload_; }
    // The controller's settings, read into an image of their own over the
    // connected link (controllerSettingsRead); false when not connected or
    // busy.
    bool readControllerSettings();
    // Nothing goes out any more; the port is closed.
    void shutDown();

signals:
    void onlineChanged(bool online);
    void commErrorsShown(int count);
    // The identification of the settings in hand, or the serial number, changed.
    void identificationChanged();
    void levelsChanged(const AccessLevels& levels);
    void portSearchEnded(const QString& found);
    // One per accepted live-data answer: the whole answer ('D' … checksum),
    // the error count before this answer reset it, the pump test's output
    // while a test runs.
    void liveData(const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput);
    // From transfers(), for a front end that needs no more of it.
    void progressChanged(const TransferProgress& progress);
    void uploaded(const SettingsWords& words);
    void finished(Transfer transfer, TransferOutcome outcome);
    // The read-back after a download: the words written and those read
    // back; readBack is nullopt when the link gave up before it was read.
    void readBackDone(const SettingsWords& written, const std::optional<SettingsWords>& readBack);
    // For readControllerSettings(); nullopt when the link gave up.
    void controllerSettingsRead(const std::optional<SettingsWords>& words);
    // The link gave up or lost its port, or a connection ended before any
    // transfer could begin: why. Comes before what the transfers report.
    void linkEnded(LinkFailure why);

private:
    enum class PageRead { None, ReadBackDue, ReadBack, Compare };

    // What the link hands on, passed to the part of the session it concerns.
    class LinkHandler;
    friend class LinkHandler;

    // A download was written, and the link was lost before its read-back:
    // the user is told, and readBackDone says it was not read.
    void readBackLost();

    SessionUser& user_;
    SettingsImageStore image_;
    // As the window was designed: "Motor + system diagnostics visible".
    AccessLevels levels_ = UnpackAccessWord(1);
    std::unique_ptr<LinkHandler> handler_;
    Link link_;
    Transfers transfers_;
    PumpTest pumpTest_;
    AccessDialogue access_;
    bool readBackAfterDownload_ = true;
    PageRead pageRead_ = PageRead::None;
};
