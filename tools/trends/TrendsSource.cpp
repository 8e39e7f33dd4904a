#include "TrendsSource.h"

#include "FailureHandler.h"
#include "PortDiagnosis.h"
#include "TrendLoader.h"
#include "TrendTexts.h"
#include "Utf8Text.h"
#include "WallTime.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TTrendsSource::TTrendsSource(TTrendLoader& Loader, QObject* Parent)
    : QObject(Parent), FLoader(Loader) {
    FPort.UsePanelLine();
    FPort.Events = evRxChar;
    FPort.OnRxChar = [this](QObject*, int Count) { ReceiveBytes(Count); };
    // Told in the window's status line, and mended by opening the port again: not a failure
    // for the error box, which would stop the chart until it is dismissed.
    FPort.ReportDeviceLost = false;
    FPort.OnDeviceLost = [this](QObject*) { DeviceLost(); };
    FReopenTimer.setSingleShot(true);
    connect(&FReopenTimer, &QTimer::timeout, this,
            [this] { CatchAtQtBoundary([this] { Reopen(); }); });
}

TTrendsSource::~TTrendsSource() = default;

bool TTrendsSource::OpenPort(const QString& DevicePath, std::string& Problem) {
    if (!TPortDiagnosis::Open(FPort, DevicePath, Problem)) {
        return false;
    }
    FDevice = DevicePath;
    FClock.Start(TWallTime::Now(), TLiveClock::TSteady::now());
    return true;
}

void TTrendsSource::DeviceLost() {
    FLost = true;
    FLoader.LineLost();
    FReopenDelays.Reset();
    FReopenTimer.start(FReopenDelays.NextMs());
    if (OnLost) {
        OnLost();
    }
}

void TTrendsSource::Reopen() {
    std::string problem;
    if (!TPortDiagnosis::Open(FPort, FDevice, problem)) {
        FReopenTimer.start(FReopenDelays.NextMs());
        return;
    }
    FLost = false;
    if (OnBack) {
        OnBack();
    }
}

void TTrendsSource::Watch(int Fd) {
    FFd = Fd;
    FNotifier = std::make_unique<QSocketNotifier>(Fd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this,
            [this] { CatchAtQtBoundary([this] { ReadDescriptor(); }); });
}

void TTrendsSource::ReceiveBytes(int Count) {
    if (Count <= 0) {
        return;
    }
    FBuffer.resize(static_cast<std::size_t>(Count));
    const int got = FPort.ReadBytes(FBuffer.data(), Count);
    if (got <= 0) {
        return;
    }
    FLoader.FeedLive(FClock.At(TLiveClock::TSteady::now()), FBuffer.data(),
                     static_cast<std::size_t>(got));
    if (OnBytes) {
        OnBytes();
    }
}

void TTrendsSource::ReadDescriptor() {
    FBuffer.resize(BlockSize);
    const ssize_t count = read(FFd, FBuffer.data(), FBuffer.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (count <= 0) {
        FNotifier->setEnabled(false);
        FLoader.EndCapture();
        End(count < 0 ? QString::fromUtf8(std::strerror(errno)) : QString());
        return;
    }
    FLoader.FeedCapture(FBuffer.data(), static_cast<std::size_t>(count));
    if (OnBytes) {
        OnBytes();
    }
}

void TTrendsSource::End(const QString& Why) {
    if (OnEnded) {
        OnEnded(Why);
    }
}
