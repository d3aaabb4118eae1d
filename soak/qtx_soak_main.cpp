// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-soak: N controller sessions against the simulated controller in
// virtual time, each under random line faults from its seed, with the link's
// invariants checked. Prints passed/failed and the failing seeds; one seed
// with --log prints its wire log. --faults limits the line faults drawn on
// (names as qtx-sim's --fault gives them); --no-cli leaves out qtx-cli's
// commands.
//
//   qtx-soak [N] [--seed S] [--jobs J] [--log] [--faults all|KIND,KIND...] [--no-cli]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "soak/Soak.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t currentSeed = 0;

// A crash names its seed (with only what a signal handler may call).
void onCrash(int sig)
{
    char buf[64];
    int n = 0;
    const char head[] = "crashed in seed ";
    for (char c : head)
        if (c)
            buf[n++] = c;
    char digits[12];
    int d = 0;
    unsigned long v = static_cast<unsigned long>(currentSeed);
    do {
        digits[d++] = char('0' + v % 10);
        v /= 10;
    } while (v && d < 12);
    while (d)
        buf[n++] = digits[--d];
    buf[n++] = '\n';
    [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, buf, size_t(n));
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Options {
    long sessions = 1000;
    quint32 seed = 1;
    int jobs = 2;
    bool log = false;
    SoakOptions soak;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](long min, long max, long& out) {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < min || v > max)
                return false;
            out = v;
            return true;
        };
        long v = 0;
        if (!std::strcmp(a, "--seed")) {
            if (!value(0, 0xFFFFFFFFl, v))
                return false;
            o.seed = quint32(v);
        } else if (!std::strcmp(a, "--jobs")) {
            if (!value(1, 64, v))
                return false;
            o.jobs = int(v);
        } else if (!std::strcmp(a, "--log")) {
            o.log = true;
        } else if (!std::strcmp(a, "--no-cli")) {
            o.soak.cli = false;
        } else if (!std::strcmp(a, "--faults")) {
            if (i + 1 >= argc || !ParseSoakFaults(QString::fromLocal8Bit(argv[++i]), &o.soak.faults))
                return false;
        } else {
            char* end = nullptr;
            o.sessions = std::strtol(a, &end, 10);
            if (!end || *end || o.sessions < 1)
                return false;
        }
    }
    return true;
}

// Runs the seeds seed + k, seed + k + step, ...; writes one line per failed
// seed to `out`; returns the number of failures.
int runShare(const Options& o, long first, long step, std::FILE* out)
{
    int argc = 1;
    char name[] = "qtx-soak";
    char* argv[] = {name, nullptr};
    // The session needs no window: no display, no widgets.
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (long i = first; i < o.sessions; i += step) {
        const quint32 seed = quint32(o.seed + quint32(i));
        currentSeed = std::sig_atomic_t(seed);
        const SoakResult r = RunSoakSession(seed, o.soak);
        if (o.log)
            std::fprintf(out, "%s", qPrintable(r.log));
        if (!r.failures.isEmpty()) {
            ++failed;
            std::fprintf(out, "failed seed %u: %s\n", seed, qPrintable(r.failures.join(QStringLiteral("; "))));
        }
        std::fflush(out);
    }
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        QStringList kinds;
        for (sim::Fault f : SoakFaults())
            kinds << sim::FaultName(f);
        std::fprintf(stderr,
                     "usage: qtx-soak [N] [--seed S] [--jobs J] [--log] [--faults all|KIND,KIND...] [--no-cli]\n"
                     "fault kinds: %s\n",
                     qPrintable(kinds.join(QLatin1Char(','))));
        return 2;
    }
    std::signal(SIGSEGV, onCrash);
    std::signal(SIGABRT, onCrash);
    std::signal(SIGFPE, onCrash);
    std::signal(SIGBUS, onCrash);

    QElapsedTimer elapsed;
    elapsed.start();
    const int jobs = o.log ? 1 : int(qMin<long>(o.jobs, o.sessions));
    std::printf("soak: %ld sessions, seeds %u to %u, %d jobs\n", o.sessions, o.seed,
                quint32(o.seed + quint32(o.sessions - 1)), jobs);
    std::fflush(stdout);

    int failed = 0;
    bool crashed = false;
    if (jobs == 1) {
        failed = runShare(o, 0, 1, stdout);
    } else {
        // One process per job, each with its share of the seeds; a job that
        // crashes has named its seed already. Each tells its count of
        // failures through a pipe of its own: an exit status holds no more
        // than 255.
        std::vector<std::pair<pid_t, int>> children;
        for (int k = 0; k < jobs; ++k) {
            int fds[2];
            if (::pipe(fds) != 0) {
                std::perror("qtx-soak: pipe");
                return 2;
            }
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                const int n = runShare(o, k, jobs, stdout);
                [[maybe_unused]] const ssize_t w = ::write(fds[1], &n, sizeof n);
                std::_Exit(0);
            }
            ::close(fds[1]);
            children.push_back({pid, fds[0]});
        }
        for (const auto& [pid, fd] : children) {
            int n = 0;
            const bool told = ::read(fd, &n, sizeof n) == ssize_t(sizeof n);
            ::close(fd);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (told && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                failed += n;
            else
                crashed = true;
        }
    }
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    if (failed == 0 && !crashed) {
        std::printf("passed: %ld sessions in %.1f s\n", o.sessions, seconds);
        return 0;
    }
    std::printf("failed: %d sessions%s (in %.1f s); replay one with: scripts/soak 1 --seed S --log (and the same "
                "--faults, --no-cli)\n",
                failed,
                crashed ? ", and a job crashed" : "", seconds);
    return 1;
}
