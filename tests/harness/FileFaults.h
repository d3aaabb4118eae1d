#pragma once
// Faults of a real file system that root cannot be kept from by permissions:
// a write that stops part way, and a file that never ends.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>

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
