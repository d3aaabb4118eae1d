// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/FileFaults.h"

#include <QFile>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <iostream>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// Reads errno when it is called, so it must come straight after the failing call, before anything
// else can change errno.
QString SystemError(const char* what) { return QStringLiteral("%1: %2").arg(what, strerror(errno)); }

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // Both the soft and the hard limit are kept; only the soft one is lowered below, so the
    // destructor can put back exactly what was there.
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process when a write passes the limit; while it is ignored, such
    // a write fails with EFBIG or writes only up to the limit.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    // False when the system refuses the new limit, for example a soft limit above the hard one;
    // the limit and the ignored signal are still undone by the destructor.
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
    // When the FIFO cannot be made (the path already exists, for instance), ok_ stays false and no
    // releaser thread is started, so the destructor finds nothing to join.
    if (::mkfifo(name.constData(), 0600) != 0)
        return;
    // Read and write: opening never waits, and the FIFO always has a writer.
    fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    // The write end is non-blocking, so ok_ holds only if the FIFO's buffer took all of the
    // contents in one write.
    ok_ = fd_ >= 0 && ::write(fd_, contents.constData(), contents.size()) == contents.size();
    // The thread sleeps up to releaseMs. It closes the only write end only when time ran out
    // before the destructor set finished_, so a waiting reader then sees end of file.
    releaser_ = std::thread([this, releaseMs] {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups; wait_for returns its value, false
        // meaning the time ran out.
        if (!done_.wait_for(lock, std::chrono::milliseconds(releaseMs), [this] { return finished_; }))
            closeWriteEnd();
    });
}

StuckFifo::~StuckFifo()
{
    {
        // finished_ and the close happen under the same mutex the thread waits with. The thread
        // therefore either sees finished_ and skips its close, or has already closed and set fd_
        // to -1.
        std::lock_guard lock(mutex_);
        finished_ = true;
        closeWriteEnd();
    }
    // Notified after the lock is released, so the woken thread can take the mutex at once.
    done_.notify_all();
    if (releaser_.joinable())
        releaser_.join();
}

void StuckFifo::closeWriteEnd()
{
    // Setting fd_ to -1 afterwards makes a second call do nothing, whichever of the thread and the
    // destructor comes first.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FifoWithoutReader::FifoWithoutReader(const QString& path, int releaseMs) : path_(QFile::encodeName(path))
{
    // ok_ reports only whether the FIFO was made; nothing is opened until the release.
    ok_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (!ok_)
        return;
    // An O_NONBLOCK open for reading returns at once even with no writer. The read end it makes
    // lets a writer blocked in its own open go on.
    releaser_ = std::thread([this, releaseMs] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::milliseconds(releaseMs), [this] { return finished_; }))
            readFd_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
    });
}

FifoWithoutReader::~FifoWithoutReader()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    // Joined before readFd_ is read, because the thread may be assigning it until it ends.
    if (releaser_.joinable())
        releaser_.join();
    if (readFd_ >= 0)
        ::close(readFd_);
}

bool OwnMountNamespace(QString* why)
{
    // Static, so the namespace is made once per process; later callers get true without unsharing
    // again.
    static bool made = false;
    if (made)
        return true;
    // Needs CAP_SYS_ADMIN, so it fails for a normal user and the reason is passed back.
    if (::unshare(CLONE_NEWNS) != 0) {
        *why = SystemError("unshare(CLONE_NEWNS)");
        return false;
    }
    // Marks every mount private, recursively. Mounts made later in this namespace then do not
    // spread back to the namespace the process came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = SystemError("making / private");
        return false;
    }
    made = true;
    return true;
}

MountedOver::MountedOver(const QString& source, const QString& target) : target_(QFile::encodeName(target))
{
    // Checked first, so a normal user gets a plain reason rather than the errno of a failed
    // unshare.
    if (::geteuid() != 0) {
        why_ = QStringLiteral("only root can mount over a file here");
        return;
    }
    if (!OwnMountNamespace(&why_))
        return;
    // A bind mount makes target a mount point. A rename over a mount point fails with EBUSY.
    mounted_ = ::mount(QFile::encodeName(source).constData(), target_.constData(), nullptr, MS_BIND, nullptr) == 0;
    if (!mounted_)
        why_ = SystemError("bind mount");
}

MountedOver::~MountedOver()
{
    // MNT_DETACH detaches the mount even while files under it are still open.
    if (mounted_)
        ::umount2(target_.constData(), MNT_DETACH);
}

ActingAsNormalUser::ActingAsNormalUser()
{
    if (::geteuid() != 0) {
        ok_ = true;
        return;
    }
    // The group is changed first: once the effective uid is no longer 0, the process may not
    // change its effective gid any more.
    switched_ = ::setegid(gid_t(kNobody)) == 0 && ::seteuid(kNobody) == 0;
    ok_ = switched_;
}

ActingAsNormalUser::~ActingAsNormalUser()
{
    // The uid goes back to 0 first, since only then is the process allowed to set its effective
    // gid back to 0.
    if (switched_) {
        (void)::seteuid(0);
        (void)::setegid(0);
    }
}

QString KindAt(const QString& path)
{
    struct stat st {};
    // lstat does not follow a link, so a link reports "link". Any lstat failure, not only a
    // missing path, reports "missing".
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return S_ISREG(st.st_mode)    ? QStringLiteral("file")
           : S_ISDIR(st.st_mode)  ? QStringLiteral("folder")
           : S_ISFIFO(st.st_mode) ? QStringLiteral("FIFO")
           : S_ISSOCK(st.st_mode) ? QStringLiteral("socket")
           : S_ISCHR(st.st_mode)  ? QStringLiteral("character device")
           : S_ISLNK(st.st_mode)  ? QStringLiteral("link")
                                  : QStringLiteral("other");
}

bool MakeNode(const QString& kind, const QString& path, QString* why)
{
    const QByteArray p = QFile::encodeName(path);
    bool made = false;
    if (kind == QLatin1String("folder")) {
        made = ::mkdir(p.constData(), 0755) == 0;
    } else if (kind == QLatin1String("FIFO")) {
        made = ::mkfifo(p.constData(), 0600) == 0;
    } else if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy copies at most sizeof sun_path - 1 bytes and always ends sun_path with a zero
        // byte.
        qstrncpy(address.sun_path, p.constData(), sizeof address.sun_path);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind creates the socket file at the path; the file stays there after the socket is
        // closed below.
        made = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (s >= 0)
            ::close(s);
    } else if (kind == QLatin1String("character device")) {
        // Making a character device needs privilege, so for a normal user this fails and errno
        // gives the reason.
        made = ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    }
    if (!made)
        *why = QStringLiteral("cannot make a %1 here: %2").arg(kind, QString::fromLocal8Bit(strerror(errno)));
    return made;
}

void SkipCase(const QString& why) { std::cerr << "[  SKIPPED ] one case: " << why.toStdString() << "\n"; }
