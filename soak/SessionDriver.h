// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controller session in virtual time against the simulated dongle and
// controller, seen from outside: what a technician does, and what the
// session shows of the link. No window: the session runs as the command
// line runs it. The soak and the fuzz target of the receive handler drive
// the session only through this class.
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "sim/SimComPort.h"
#include "settings/SettingsImage.h"
#include "sim/Device.h"

class Session;

class SessionDriver {
public:
    struct Options {
        quint32 seed = 1;
        // "-C": no connection at start; "-T": test mode.
        QStringList args = {QStringLiteral("-O")};
    };
    explicit SessionDriver(Options options);
    ~SessionDriver();
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    VirtualClock& clock() { return clock_; }
    sim::Device& device() { return device_; }
    SimComPort& port() { return port_; }
    RecordingMessageBoxes& boxes() { return boxes_; }
    Session& session() { return *session_; }

    void run(qint64 ms) { clock_.advance(ms); }
    bool runUntil(const std::function<bool()>& pred, qint64 limitMs) { return clock_.runUntil(pred, limitMs); }

    // What the technician does.
    void upload();
    void download();
    void startPumpTest(int percent);
    void stopPumpTest();
    // Login; then, at the access levels, a password change or new levels.
    void openLogin();
    void enterPassword(const QString& text);
    void startPasswordChange();
    void sendLevels(int accessWord);
    void closeAccessViews();

    // What the session shows of the link.
    bool online() const;
    // A link timer or the step clock runs, or a request waits to go out.
    bool linkScheduled() const;
    bool downloadRunning() const;
    // 0 when no transfer step is pending (a download's restart answered).
    int transferStep() const;
    bool accessViewShown() const;
    QString passwordPrompt() const;
    // The word a download writes at `address`.
    quint16 settingsWord(int address) const;
    // What the next download writes, with the identification in hand.
    void setSettingsWords(const SettingsWords& words);
    // Tag of the request the link last sent.
    quint8 pendingTag() const;

    // The receive handler alone: the link awaits the answer to `tag`
    // (`blockLength` words for a block read) on an open port.
    void awaitAnswer(quint8 tag, int blockLength);
    void receive(const QByteArray& bytes) { port_.inject(bytes); }

    // What the session reports of the settings: the image an upload read,
    // the read-back after a download, and the words a completed download
    // (its restart answered) wrote.
    std::function<void(const SettingsWords&)> onUploaded;
    std::function<void(const SettingsWords&)> onReadBack;
    std::function<void(const SettingsWords&)> onDownloadCompleted;

private:
    class User;

    VirtualClock clock_;
    sim::Device device_;
    SimComPort port_;
    RecordingMessageBoxes boxes_;
    std::unique_ptr<User> user_;
    std::unique_ptr<Session> session_;
    // The prompt the last password step showed.
    QString prompt_;
};
