// SPDX-License-Identifier: GPL-3.0-or-later
// The receive handler: any bytes, in any split, as the answer to any pending
// request, with the link's timers running on afterwards.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/Frames.h"
#include "soak/SessionDriver.h"

namespace {
SessionDriver* driver = nullptr;

const quint8 kTags[] = {Tag::Probe, Tag::Connect, Tag::Setup1, Tag::Setup2, Tag::Setup3, Tag::Version,
                        Tag::VersionForDownload, Tag::SerialNumber, Tag::AccessLevel, Tag::AccessLevelForDownload,
                        Tag::ReadBlock, Tag::WriteWord, Tag::WriteTestOutput, Tag::LiveData, Tag::Restart,
                        Tag::Lock, Tag::SendAccessLevel, Tag::CheckPassword, Tag::ChangePassword, 0};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static SessionDriver d({1, {QStringLiteral("-O"), QStringLiteral("-C")}});
    // The far side stays silent: the retries that follow an answer find no
    // answer of their own, so each input is judged on its own bytes.
    d.device().next(sim::Fault::Silent);
    driver = &d;
    return 0;
}

// Byte 0 picks the pending request, byte 1 the block length of a page read;
// then chunks, each led by its length, each followed by a few ms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    SessionDriver& d = *driver;
    d.boxes().clear();
    d.awaitAnswer(kTags[data[0] % sizeof kTags], 1 + data[1] % 32);
    size_t i = 2;
    while (i < size) {
        const size_t n = qMin<size_t>(1 + data[i] % 64, size - i - 1);
        ++i;
        if (n == 0)
            break;
        d.receive(QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)));
        i += n;
        d.run(data[i - 1] % 8);
    }
    // Whatever the answer started: time-outs, retries, the next steps.
    d.run(700);
    return 0;
}
