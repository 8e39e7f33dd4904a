#include "StopSignal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t StopRequested = 0;
int WakePipe[2] = {-1, -1};

void OnStopSignal(int) {
    const int savedErrno = errno;
    StopRequested = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(WakePipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void TStopSignal::Install() {
    if (WakePipe[0] < 0 && pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        WakePipe[0] = WakePipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns with EINTR, so the stop is seen at once.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // A closed pipe on --output shows as a failed write, not as a silent death.
    std::signal(SIGPIPE, SIG_IGN);
}

bool TStopSignal::Requested() {
    return StopRequested != 0;
}

int TStopSignal::Fd() {
    return WakePipe[0];
}

bool TStopSignal::SleepUntil(std::chrono::steady_clock::time_point Deadline) {
    using namespace std::chrono;
    while (!Requested()) {
        const auto left = Deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) {
            return true;
        }
        const auto seconds = duration_cast<std::chrono::seconds>(left);
        const timespec timeout = {
            static_cast<time_t>(seconds.count()),
            static_cast<long>(duration_cast<nanoseconds>(left - seconds).count())};
        pollfd wake = {Fd(), POLLIN, 0};
        ppoll(&wake, Fd() >= 0 ? 1 : 0, &timeout, nullptr);
    }
    return false;
}
