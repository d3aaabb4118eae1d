// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program in virtual time against the simulated dongle and
// controller: timers and device bytes run in time order as the test advances
// the clock.
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/TForm1.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "sim/SimComPort.h"
#include "sim/Device.h"

class Harness {
public:
    struct Options {
        QStringList args = {QStringLiteral("-O")};
        // Runs before the window is created: program folder files, device state.
        std::function<void(Harness&)> before;
        bool show = true;
        // Where windows may go: larger than any scale needs unless a test
        // gives a screen of its own.
        QRect screen{0, 0, 4000, 3000};
        // Runs each modal dialog; by default it only counts them and answers OK.
        std::function<int(QDialog*)> execModal;
        // What the system reports of its serial ports.
        std::function<QList<SerialPortEntry>()> serialPortDetails;
        // Started as with --simulate.
        bool simulated = false;
        // Named on the command line, to be opened at start.
        QString mapFile;
    };

    Harness() : Harness(Options{}) {}
    explicit Harness(QStringList args) : Harness(withArgs(std::move(args))) {}
    explicit Harness(Options options);
    ~Harness();

    TForm1& form() { return *form_; }
    sim::Device& device() { return device_; }
    const sim::Device& device() const { return device_; }
    SimComPort& port() { return port_; }
    RecordingMessageBoxes& boxes() { return boxes_; }
    VirtualClock& clock() { return clock_; }
    QString dir() const { return dir_.path() + QLatin1Char('/'); }
    // The install's share folder, searched for shipped files after dir().
    QString shareDir() const { return dir() + QStringLiteral("share/"); }

    void show();
    void run(qint64 ms) { clock_.advance(ms); }
    // Runs until `pred` holds, at most `limitMs`; returns whether it came true.
    bool runUntil(const std::function<bool()>& pred, qint64 limitMs = 10000)
    {
        return clock_.runUntil(pred, limitMs);
    }

    // Which of F2, F3, F4, F5, F7 are enabled, as five '1' or '0'.
    QString functionKeys() const;

    // The requests the device has received, each as text: single printable
    // bytes as themselves, frames as hex ("V", "S", "82 10 ...").
    QStringList wire() const;
    // Request texts since the last clearWire().
    void clearWire() { device_.clearLog(); }
    // The path chooseFile answers next (empty: the user cancels).
    QString nextFile;
    // Runs while a file dialog or a box is open, where the program's own
    // would run a modal loop of its own (a real dialog, for instance).
    std::function<void()> whileDialogOpen;
    // What each file dialog was opened with.
    struct FileChoice {
        bool save;
        QString folder, name;
    };
    QList<FileChoice> fileChoices;
    int modalRuns = 0;
    QStringList openedDocuments;
    // Why the desktop cannot open them; empty: it opens them.
    QString openFailure;

private:
    static Options withArgs(QStringList args)
    {
        Options o;
        o.args = std::move(args);
        return o;
    }

    // The recorded boxes, with whileDialogOpen run while each is up.
    class Boxes : public MessageBoxes {
    public:
        explicit Boxes(Harness& h) : h_(h) {}
        int show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft) override;

    private:
        Harness& h_;
    };

    QTemporaryDir dir_;
    VirtualClock clock_;
    sim::Device device_;
    SimComPort port_;
    RecordingMessageBoxes boxes_;
    Boxes modalBoxes_{*this};
    std::unique_ptr<TForm1> form_;
};

// Bytes as spaced upper-case hex.
QString Hex(const QByteArray& bytes);

// Connected, uploaded and polling: the last two requests were polls.
bool Polling(const Harness& h);
// Runs until the window polls (at most 5 s of virtual time).
void StartUp(Harness& h);
