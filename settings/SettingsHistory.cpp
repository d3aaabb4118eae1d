// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsHistory.h"

#include "settings/SettingsCatalogue.h"
#include "settings/SettingsDocument.h"

QString NameSettingsChange(const SettingsRecord& before, const SettingsRecord& after, const QStringList& presetNames)
{
    QStringList changed;
    for (const SettingInfo& s : SettingsCatalogue(presetNames)) {
        if (SettingValue(s, before) == SettingValue(s, after))
            continue;
        // "max pump current :" reads as a name without its colon.
        QString name = s.label;
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        changed << QStringLiteral("%1 %2 → %3").arg(name.trimmed(), ::ShowSetting(s, before), ::ShowSetting(s, after));
    }
    if (changed.size() > 1)
        return QStringLiteral("%1 settings").arg(changed.size());
    return changed.value(0);
}

SettingsHistory::SettingsHistory(SettingsDocument& document, int limit, QObject* parent)
    : QObject(parent), document_(document), limit_(qMax(1, limit))
{
}

QString SettingsHistory::nameOf(const Entry& entry) const
{
    if (entry.named)
        return entry.label;
    return NameSettingsChange(entry.before, entry.after, presetNames_ ? presetNames_() : QStringList());
}

void SettingsHistory::record(const SettingsRecord& before, const QString& label, const QString& merge)
{
    const SettingsRecord after = document_.record();
    const bool merging = mergeOpen_ && !merge.isEmpty() && !done_.empty() && done_.back().merge == merge;
    mergeOpen_ = !merge.isEmpty();
    if (merging) {
        Entry& last = done_.back();
        last.after = after;
        if (!label.isEmpty()) {
            last.label = label;
            last.named = true;
        }
        if (last.after == last.before)
            done_.pop_back(); // back where it began: nothing to undo
        else
            last.label = nameOf(last);
        emit changed();
        return;
    }
    if (after == before)
        return;
    Entry entry{before, after, label, !label.isEmpty(), merge};
    entry.label = nameOf(entry);
    done_.push_back(std::move(entry));
    if (int(done_.size()) > limit_)
        done_.pop_front();
    undone_.clear();
    emit changed();
}

SettingsHistory::Step::Step(SettingsHistory& history, QString label, QString merge)
    : history_(history), before_(history.document_.record()), label_(std::move(label)), merge_(std::move(merge))
{
}

SettingsHistory::Step::~Step() { history_.record(before_, label_, merge_); }

bool SettingsHistory::undo()
{
    if (done_.empty())
        return false;
    mergeOpen_ = false;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    document_.setRecord(undone_.back().before);
    emit changed();
    return true;
}

bool SettingsHistory::redo()
{
    if (undone_.empty())
        return false;
    mergeOpen_ = false;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    document_.setRecord(done_.back().after);
    emit changed();
    return true;
}

void SettingsHistory::clear()
{
    done_.clear();
    undone_.clear();
    mergeOpen_ = false;
    emit changed();
}
