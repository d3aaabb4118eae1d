// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults of a real file system that root cannot be kept from by permissions:
// a write that stops part way, a file that never ends, a FIFO nobody reads, a
// path the system will not rename over; special files of every kind; and
// acting as a normal user.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/types.h>

// Limits the size of files this process may write while it lives, so that a
// write fails part way through, as on a full disk; SIGXFSZ is ignored so the
// write just fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// A FIFO at `path` that holds `contents` and is kept open for writing, so a
// reader gets the contents and then waits for more. A reader that waits is
// let go after `releaseMs` of real time (the write end is closed), so a reader
// that should never have read fails its test instead of hanging it.
class StuckFifo {
public:
    StuckFifo(const QString& path, const QByteArray& contents, int releaseMs = 10000);
    ~StuckFifo();
    StuckFifo(const StuckFifo&) = delete;
    StuckFifo& operator=(const StuckFifo&) = delete;
    bool ok() const { return ok_; }

private:
    void closeWriteEnd();

    int fd_ = -1;
    bool ok_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread releaser_;
};

// A FIFO at `path` that nobody reads, so an opening for writing that waits
// waits for ever. A writer that waits is let go after `releaseMs` of real
// time (a reader opens the other end), so a writer that should never have
// waited fails its test instead of hanging it.
class FifoWithoutReader {
public:
    explicit FifoWithoutReader(const QString& path, int releaseMs = 10000);
    ~FifoWithoutReader();
    FifoWithoutReader(const FifoWithoutReader&) = delete;
    FifoWithoutReader& operator=(const FifoWithoutReader&) = delete;
    bool ok() const { return ok_; }
    // Whether a writer had to be let go.
    bool released() const { return readFd_ >= 0; }

private:
    QByteArray path_;
    int readFd_ = -1;
    bool ok_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread releaser_;
};

// A mount namespace of this process's own, whose mounts reach no other
// process; false, with the reason, where none can be made (not root).
bool OwnMountNamespace(QString* why);

// `source` mounted over the file `target` in this process's own mount
// namespace, so that `target` is a mount point: nothing can be renamed over
// it, even by root (EBUSY). Root only.
class MountedOver {
public:
    MountedOver(const QString& source, const QString& target);
    ~MountedOver();
    MountedOver(const MountedOver&) = delete;
    MountedOver& operator=(const MountedOver&) = delete;
    bool ok() const { return why_.isEmpty(); }
    const QString& why() const { return why_; }

private:
    QByteArray target_;
    bool mounted_ = false;
    QString why_;
};

// While it lives, a process started as root acts as the user nobody
// (effective ids); one started as a normal user stays as it is.
class ActingAsNormalUser {
public:
    ActingAsNormalUser();
    ~ActingAsNormalUser();
    ActingAsNormalUser(const ActingAsNormalUser&) = delete;
    ActingAsNormalUser& operator=(const ActingAsNormalUser&) = delete;
    bool ok() const { return ok_; }
    static constexpr uid_t kNobody = 65534;

private:
    bool switched_ = false;
    bool ok_ = false;
};

// What stands at `path` itself (a link is not followed): "file", "folder",
// "FIFO", "socket", "character device", "link", "other" or "missing".
QString KindAt(const QString& path);

// Makes a node of one of those kinds ("folder", "FIFO", "socket",
// "character device": /dev/full's numbers, in the test's own folder); false
// with the reason when this system does not let the test make one.
bool MakeNode(const QString& kind, const QString& path, QString* why);

// One case of a table that this system cannot set up: said, not failed.
void SkipCase(const QString& why);

// "what: " and the text of errno, for the reasons the harness gives.
QString SystemError(const char* what);
