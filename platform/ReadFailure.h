#pragma once
// Why a file could not be read, in the system's words, for a message that
// names the file.
#include <QString>

// "No such file or directory", "Permission denied", "Is a directory", "not a
// regular file" (a FIFO or a device, which the program never reads). Asked
// without blocking and without reading.
QString ReadFailureReason(const QString& path);
