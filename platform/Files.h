#pragma once
// Reading and writing the program's small files safely: a user's file is read
// only as far as its format goes, and a file is replaced only once its new
// contents are completely written.
#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Opens a regular file for reading, without blocking: anything else (a
// folder, a FIFO, a device) is refused at once. On failure returns false and,
// when given, fills *error with the reason.
bool OpenRegularFile(const QString& path, QFile& file, QString* error = nullptr);

// At most `maxBytes` from the start of a regular file. Anything else (a
// folder, a FIFO, a device such as /dev/zero) is refused without reading, as
// it could block the window or never end. nullopt when the path is not a
// regular file or cannot be opened or read.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// Writes beside the target and moves into place only once everything is
// written, so a failure leaves any earlier file as it was and no temporary
// file behind. On failure returns false and, when given, fills *error.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
