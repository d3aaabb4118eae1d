// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

StandardOutput::StandardOutput()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StandardOutput::write(const QString& text)
{
    if (!error_.isEmpty())
        return false;
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) == 0 && written && !std::ferror(stdout))
        return true;
    error_ = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the output was cut short");
    return false;
}
