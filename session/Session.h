// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One controller session: the link, the transfers, the pump test and the
// access dialogue, and no widget. A front end (the window, qtx-cli)
// constructs it over a clock and a port, answers its messages and questions
// (SessionUser), starts its commands and shows what it reports: the
// session's own signals, and those of pumpTest() and access(). The link and
// the transfers are the session's own parts: a front end goes through the
// session's commands and signals, never through link() or transfers()
// (which are there for the session's parts and for tests).
#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

#include "access/AccessDialogue.h"
#include "access/AccessWord.h"
#include "link/Link.h"
#include "live/PumpTest.h"
#include "live/Transfers.h"
#include "platform/PortOpenFailure.h"
#include "session/SessionUser.h"
#include "settings/SettingsStore.h"

class Clock;
class ComPort;

// What the front ends hear once a connection sequence is through: the
// controller gave its access word.
struct ConnectionInfo {
    QByteArray dongleIdentification;     // "Q02CAN105"
    QByteArray controllerIdentification; // what the controller said it is, "QTXAAC001"
    QString serialNumber;                // "QT240117"
    AccessLevels levels;
};

// What the check of the settings' identification found.
struct IdentificationCheck {
    // Another product, or a version this software does not support: the
    // user has been told, and the link stopped.
    bool refused = false;
    // Newer than this software: nothing said yet; the caller asks or refuses.
    bool newer = false;
};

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

    // --- the port ---
    // The port every connection opens.
    const QString& selectedPort() const { return link_.selectedPort(); }
    // Takes `name` as the port; one open under another name is reopened
    // under it. False when that reopening failed.
    bool selectPort(const QString& name) { return link_.selectPort(name); }
    // Opens the selected port now when it is closed; false when it cannot be
    // opened (portOpenFailure() says why).
    bool openSelectedPort() { return link_.openSelectedPort(); }
    QString portName() const;
    // The system's last word on the port.
    QString portError() const;
    PortOpenFailure portOpenFailure() const;
    // Probes each candidate in turn for the dongle; portSearchEnded names
    // the port it answered on.
    void startPortSearch(const QStringList& candidates) { link_.startPortSearch(candidates); }
    // Shows the error count (commErrorsShown).
    void showCommErrors() { link_.showCommErrors(); }

    // --- identifications ---
    // The identification of the settings in hand: the controller's after an
    // upload identified it, a map file's once opened. A download compares
    // the controller's with it.
    const QByteArray& settingsIdentification() const { return link_.settingsIdentification(); }
    void setSettingsIdentification(const QByteArray& identification);
    // Checks the settings' identification as a download or a save does: a
    // QTX one sets the page table, a refused one is told in boxes.
    IdentificationCheck checkIdentification();
    // Takes a map file's identification as the settings' and checks it.
    IdentificationCheck takeSettingsIdentification(const QByteArray& identification);
    // The software's own ("QTXAAC001", "QTXAAB001" in test mode).
    QByteArray softwareIdentification() const { return link_.softwareIdentification(); }
    // The controller's serial number ("000000" until one told its own).
    const QString& serialNumber() const { return link_.serialNumber(); }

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
    // Words are being written: closing now leaves the controller with only
    // some of them.
    bool downloadRunning() const { return transfers_.downloadRunning(); }
    // An upload, download or read runs: the settings are being read or written.
    bool transferRunning() const { return transfers_.busy(); }
    // How far the last download came.
    DownloadState downloadState() const { return transfers_.downloadState(); }
    // The image the last upload read.
    const SettingsWords& uploadedWords() const { return transfers_.uploadedWords(); }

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
    // Only the online state and its look: offline closes the port; nothing
    // else stops (goOffline() ends what runs).
    void setOnlineState(bool online);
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
    // Nothing goes out any more: every clock of the link, the transfers and
    // the pump test stops, and a question not yet asked is dropped. The
    // port stays open.
    void stop();
    // As stop(), and the port is closed.
    void shutDown();

signals:
    void onlineChanged(bool online);
    void commErrorsShown(int count);
    // The identification of the settings in hand, or the serial number, changed.
    void identificationChanged();
    void levelsChanged(const AccessLevels& levels);
    // The connection sequence is through: each time the controller gives its
    // access word (after levelsChanged, before the transfer goes on).
    void connected(const ConnectionInfo& info);
    void portSearchEnded(const QString& found);
    // One per accepted live-data answer: the whole answer ('D' … checksum),
    // the error count before this answer reset it, the pump test's output
    // while a test runs.
    void liveData(const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput);
    // What the transfers report.
    // A transfer begins: the dashboard's values are stale from here.
    void transferStarted(bool download);
    void progressChanged(const TransferProgress& progress);
    // Whether the user may start the next command (the window's function keys).
    void commandsAllowed(bool allowed);
    // A restricted level ended the connection: nothing is read or written.
    void restrictedLevelApplied(const AccessLevels& levels);
    void lockDone();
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
