// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the program's small files safely: a user's file is read
// only as far as its format goes, and a file is replaced only once its new
// contents are completely written. Nothing here waits on a FIFO or a device,
// and nothing replaces a path that is not a regular file.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Opens `path` for reading (QIODevice::ReadOnly), appending (WriteOnly |
// Append) or writing anew (WriteOnly | Truncate), Unbuffered if asked, only
// when it is a regular file, or a link to one; for writing it is made when
// missing, and *made tells whether this call made it. Anything else (a
// folder, a FIFO, a device such as /dev/zero) is refused without waiting and
// without being changed, as it could block the program or never end. On
// failure returns false and, when given, fills *error with the reason.
bool OpenRegularFile(const QString& path, QIODevice::OpenMode mode, QFile& file, QString* error = nullptr,
                     bool* made = nullptr);

// At most `maxBytes` from the start of a regular file (OpenRegularFile).
// nullopt when the path is not a regular file or cannot be opened or read,
// with *error, when given, filled with the reason.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr);

// Writes beside the target and moves into place only once everything is
// written, so a failure leaves any earlier file as it was and no temporary
// file behind. A target that exists and is not a regular file is refused; a
// link to a regular file is written through (the link stays). On failure
// returns false and, when given, fills *error.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
