// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unix signals (SIGINT, SIGTERM …) delivered through the event loop, so that
// a program ends in order rather than inside a signal handler. One per
// program.
#include <QList>
#include <QObject>

#include <csignal>
#include <initializer_list>

class QSocketNotifier;

class UnixSignals : public QObject {
    Q_OBJECT
public:
    // Catches `signalNumbers` until destroyed, when their earlier handling
    // comes back; false from isValid() when that cannot be set up (the
    // signals then act as they would without it).
    explicit UnixSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignals() override;
    bool isValid() const { return notifier_ != nullptr; }

signals:
    void received(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
    QList<std::pair<int, struct sigaction>> earlier_;
};
