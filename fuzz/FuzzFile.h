// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzz input as a file for the readers that take a path: an anonymous
// in-memory file, reached through /proc, gone when this object goes.
#include <QString>
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

class FuzzFile {
public:
    FuzzFile(const uint8_t* data, size_t size) : fd_(::memfd_create("fuzz", 0))
    {
        size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
    }
    ~FuzzFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    int fd_;
};
