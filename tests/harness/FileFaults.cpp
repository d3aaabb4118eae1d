#include "harness/FileFaults.h"

#include <QFile>

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

StuckFifo::StuckFifo(const QString& path, const QByteArray& contents, int releaseMs)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        return;
    // Read and write: opening never waits, and the FIFO always has a writer.
    fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    ok_ = fd_ >= 0 && ::write(fd_, contents.constData(), contents.size()) == contents.size();
    releaser_ = std::thread([this, releaseMs] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::milliseconds(releaseMs), [this] { return finished_; }))
            closeWriteEnd();
    });
}

StuckFifo::~StuckFifo()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        closeWriteEnd();
    }
    done_.notify_all();
    if (releaser_.joinable())
        releaser_.join();
}

void StuckFifo::closeWriteEnd()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
