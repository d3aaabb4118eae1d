// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an upload's settings pages go and where a download's words come from:
// the window's controls, or an image of their own (the command line, a
// read-back after a download).
#include <QByteArray>

#include "settings/SettingsImage.h"

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Settings page 1..4 as a block read returns it (per word high byte,
    // then low byte; the checksum may follow).
    virtual void putPage(int page, const QByteArray& bytes) = 0;
    // The word a download writes at `address` (0..31).
    virtual int settingsWord(int address) const = 0;
};

// The 32 words and nothing else.
class SettingsImageStore : public SettingsStore {
public:
    void putPage(int page, const QByteArray& bytes) override { PutPageWords(words, page, bytes); }
    int settingsWord(int address) const override
    {
        return address >= 0 && address < kSettingsWords ? words[address] : 0;
    }

    SettingsWords words{};
};
