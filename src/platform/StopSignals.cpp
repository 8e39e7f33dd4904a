#include "StopSignals.h"

#include "FailureHandler.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace {

sigset_t StopSet() {
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stopSet, signal);
    }
    return stopSet;
}

} // namespace

void TStopSignals::Block() {
    const sigset_t stopSet = StopSet();
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
}

TStopSignals::TStopSignals(std::function<void()> OnStop) : FOnStop(std::move(OnStop)) {
    const sigset_t stopSet = StopSet();
    FSignalFd = signalfd(-1, &stopSet, SFD_NONBLOCK | SFD_CLOEXEC);
    if (FSignalFd < 0) {
        // Without the descriptor a blocked signal would never be seen: let it end the
        // program the ordinary way, without its last words, rather than not at all.
        pthread_sigmask(SIG_UNBLOCK, &stopSet, nullptr);
        return;
    }
    FNotifier = std::make_unique<QSocketNotifier>(FSignalFd, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
        CatchAtQtBoundary([this] {
            signalfd_siginfo info;
            while (read(FSignalFd, &info, sizeof info) == sizeof info) {
            }
            FOnStop();
        });
    });
}

TStopSignals::~TStopSignals() {
    FNotifier.reset();
    if (FSignalFd >= 0) {
        close(FSignalFd);
    }
}
