// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a download is read back and checked: kept in the user's options
// file (qtx-tool.ini) as "ReadBackAfterDownload=0" or "=1", on when absent.
#include <QByteArray>
#include <QString>

class UserFiles;

bool ReadBackOptionIn(const QByteArray& optionsFile);
// The options file with the option set, every other line kept.
QByteArray WithReadBackOption(const QByteArray& optionsFile, bool on);

bool ReadReadBackOption(const UserFiles& files);
// False, with the reason, when the file cannot be written, or cannot be read
// whole and so is left as it is.
bool WriteReadBackOption(const UserFiles& files, bool on, QString* error = nullptr);
