// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a folder read-only for this process, as an installed program's folder
// is. Permissions do not stop root, so for root the folder is mounted
// read-only in a mount namespace of the process's own, as
// tests/install/install_test.sh does with the install prefix.
#include <QString>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder(); // writable again
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a file really cannot be created in the folder now; why not, if
    // the folder could not be made read-only.
    bool ok() const { return ok_; }
    const QString& why() const { return why_; }

private:
    QString path_;
    bool mounted_ = false;
    bool chmodded_ = false;
    bool ok_ = false;
    QString why_;
};
