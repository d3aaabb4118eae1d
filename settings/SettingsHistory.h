// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings edits the user can take back and do again. Each step is the
// record before and after it, with a name a technician reads ("max pump
// current 80 % → 90 %", "CAN preset ..."). Undo and redo only set the
// document's record: what reaches the controller stays the user's download.
// No widgets.
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "settings/SettingsImage.h"

class SettingsDocument;

// The one setting that differs, as "max pump current 80 % → 90 %", or how
// many differ ("3 settings") when more than one does; empty when none does.
QString NameSettingsChange(const SettingsRecord& before, const SettingsRecord& after,
                           const QStringList& presetNames = {});

class SettingsHistory : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultLimit = 100;

    explicit SettingsHistory(SettingsDocument& document, int limit = kDefaultLimit, QObject* parent = nullptr);

    // A step from `before` to the document's settings now, named `label`, or
    // by the setting it changed when `label` is empty. A step with a `merge`
    // key right after one with the same key, without seal() between, becomes
    // part of it: a value typed digit by digit or a held arrow is one step.
    // A step, or a merged one, that ends where it began is not kept. A new
    // step drops what could be redone; past the limit the oldest goes.
    void record(const SettingsRecord& before, const QString& label = {}, const QString& merge = {});
    // Nothing more merges into the last step (the focus moved on).
    void seal() { mergeOpen_ = false; }

    // Records the settings' change over its own lifetime as one step, also
    // when the code in between returns early.
    class Step {
    public:
        Step(SettingsHistory& history, QString label, QString merge = {});
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        SettingsHistory& history_;
        SettingsRecord before_;
        QString label_, merge_;
    };

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // The name of the step undo or redo would take; empty when none.
    QString undoName() const { return canUndo() ? done_.back().label : QString(); }
    QString redoName() const { return canRedo() ? undone_.back().label : QString(); }
    int steps() const { return int(done_.size()); }
    // Sets the document back to before the last step, or again to after the
    // last step undone; false when there is none.
    bool undo();
    bool redo();
    // Forgets every step (the settings the program starts with are no step).
    void clear();
    // The preset list's items, to name a preset index by its preset.
    void setPresetNames(std::function<QStringList()> names) { presetNames_ = std::move(names); }

signals:
    // What undo and redo would do changed.
    void changed();

private:
    struct Entry {
        SettingsRecord before, after;
        QString label;
        bool named = false; // else named by the setting it changes
        QString merge;
    };
    QString nameOf(const Entry& entry) const;

    SettingsDocument& document_;
    int limit_;
    std::deque<Entry> done_;
    std::vector<Entry> undone_;
    bool mergeOpen_ = false;
    std::function<QStringList()> presetNames_;
};
