// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsImage.h"

namespace {
constexpr std::array<int, kSettingsPages> kPageWords = {16, 6, 5, 5};
constexpr std::array<int, kSettingsPages> kPageFirstWord = {0, 16, 22, 27};
constexpr std::array<int, kSettingsPages> kPageWordsWritten = {6, 6, 5, 5};
constexpr std::array<int, kSettingsPages> kPageBytesUsed = {11, 12, 10, 10};

int word(int high, int low) { return high * 256 + low; }

// The nine words of one CAN signal after its identifier word: flags and
// startbit, length and factor, mode startbit and length, mode number and free.
int packCanWord(const SettingsRecord& r, int base, int index)
{
    switch (index) {
    case 0: return r[base + kCanId];
    case 1: return word(r[base + kCanFlags], r[base + kCanStartbit]);
    case 2: return word(r[base + kCanLength], r[base + kCanFactor]);
    case 3: return word(r[base + kCanModeStartbit], r[base + kCanModeLength]);
    case 4: return word(r[base + kCanModeNum], r[base + kCanFree]);
    default: return 0;
    }
}

// Page 3 and 4 layout, also page 2 from its third byte: the identifier in two
// bytes, then one byte each for flags .. free.
void parseCanSignal(const QByteArray& bytes, int firstPosition, int base, std::vector<std::pair<int, int>>& out)
{
    auto byteAt = [&bytes](int position) { return static_cast<quint8>(bytes.at(position - 1)); };
    const int size = bytes.size();
    if (firstPosition + 1 <= size)
        out.emplace_back(base + kCanId, byteAt(firstPosition) * 256 + byteAt(firstPosition + 1));
    for (int slot = kCanFlags; slot <= kCanFree; ++slot) {
        const int position = firstPosition + slot + 1;
        if (position <= size)
            out.emplace_back(base + slot, byteAt(position));
    }
}
} // namespace

int PackCanFlags(const CanFlags& f)
{
    return (f.byteorder == 1 ? 1 : 0) + (f.type == 1 ? 2 : 0) + (f.mode == 1 ? 4 : 0) + (f.modeFormat == 1 ? 8 : 0);
}

CanFlags UnpackCanFlags(int value)
{
    CanFlags f;
    int rest = value;
    auto takeOff = [&rest](int v) {
        if (rest < v)
            return 0;
        rest -= v;
        return 1;
    };
    f.modeFormat = takeOff(8);
    f.mode = takeOff(4);
    f.type = takeOff(2);
    f.byteorder = takeOff(1);
    return f;
}

int PackSettingsWord(const SettingsRecord& r, int n)
{
    if (n >= 0 && n <= 4)
        return word(r[2 * n], r[2 * n + 1]);
    if (n == 5)
        return word(r[kSlotLoadInputLostReaction], 0);
    if (n == 16)
        return word(r[kSlotCanPreset], 0);
    if (n >= 17 && n <= 21)
        return packCanWord(r, kSlotRpmCan, n - 17);
    if (n >= 22 && n <= 26)
        return packCanWord(r, kSlotInjCan, n - 22);
    if (n >= 27 && n <= 31)
        return packCanWord(r, kSlotPumpCan, n - 27);
    return 0; // reserved words 6..15
}

int PageWordCount(int page) { return page >= 1 && page <= kSettingsPages ? kPageWords[page - 1] : 0; }

int PageFirstWord(int page) { return page >= 1 && page <= kSettingsPages ? kPageFirstWord[page - 1] : 0; }

int PageWordsWritten(int page) { return page >= 1 && page <= kSettingsPages ? kPageWordsWritten[page - 1] : 0; }

int PageBytesUsed(int page) { return page >= 1 && page <= kSettingsPages ? kPageBytesUsed[page - 1] : 0; }

std::vector<std::pair<int, int>> ParseSettingsPage(int page, const QByteArray& bytes)
{
    std::vector<std::pair<int, int>> out;
    switch (page) {
    case 1:
        // Positions 1..11 are slots 0..10 in order.
        for (int slot = kSlotLoadInput; slot <= kSlotLoadInputLostReaction && slot < bytes.size(); ++slot)
            out.emplace_back(slot, static_cast<quint8>(bytes.at(slot)));
        break;
    case 2:
        // Position 2 is the preset word's unused low byte.
        if (!bytes.isEmpty())
            out.emplace_back(kSlotCanPreset, static_cast<quint8>(bytes.at(0)));
        parseCanSignal(bytes, 3, kSlotRpmCan, out);
        break;
    case 3: parseCanSignal(bytes, 1, kSlotInjCan, out); break;
    case 4: parseCanSignal(bytes, 1, kSlotPumpCan, out); break;
    default: break;
    }
    return out;
}

SettingsWords PackSettingsWords(const SettingsRecord& record)
{
    SettingsWords words{};
    for (int n = 0; n < kSettingsWords; ++n)
        words[n] = PackSettingsWord(record, n);
    return words;
}

SettingsRecord RecordFromWords(const SettingsWords& words)
{
    SettingsRecord record{};
    for (int page = 1; page <= kSettingsPages; ++page) {
        QByteArray bytes;
        for (int n = PageFirstWord(page); n < PageFirstWord(page) + PageWordCount(page); ++n)
            bytes.append(char((words[n] >> 8) & 0xFF)).append(char(words[n] & 0xFF));
        for (const auto& [slot, value] : ParseSettingsPage(page, bytes))
            record[slot] = value;
    }
    return record;
}

bool PutPageWords(SettingsWords& words, int page, const QByteArray& pageBytes)
{
    const int count = PageWordCount(page);
    if (count == 0 || pageBytes.size() < 2 * count)
        return false;
    for (int k = 0; k < count; ++k)
        words[PageFirstWord(page) + k] = quint8(pageBytes.at(2 * k)) * 256 + quint8(pageBytes.at(2 * k + 1));
    return true;
}
