#pragma once

#include "BackOff.h"
#include "BridgeLog.h"
#include "BridgeOptions.h"
#include "ByteSource.h"
#include "FrameAssembler.h"
#include "FrameConfirmation.h"
#include "HomeAssistantDiscovery.h"
#include "LinkHealth.h"
#include "MqttClient.h"
#include "PacedPublication.h"
#include "PanelTopics.h"
#include "PanelValues.h"
#include "StatusDecoder.h"
#include "StatusTexts.h"
#include "StopSignals.h"
#include "Timeline.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TComPort;
class TTcpSource;
class TConsoleApplication;

// One panel on the broker. Reads the line through a byte source (the serial component or a
// TCP serial server), through the same assembler and decoder as the window, and publishes
// under PREFIX/ID/ (PanelTopics.h): its own availability and the panel's, the retained state
// object, items and values, the timeline's events and happenings, the line's health, and
// Home Assistant's discovery.
//
// Unattended: a vanished device is opened again and again, after the delays of ReopenPolicy,
// until it is back (a /dev/serial/by-id/... name comes back with it); a lost broker is
// reconnected to (TMqttClient::RetryPolicy). Meanwhile the panel's events wait in a bounded
// queue; what is retained is published again after every reconnect, so memory never grows
// with the length of an outage.
class TBridge {
public:
    // The delays between attempts to open the line again, those of every program that reads
    // a serial line.
    static constexpr TBackOff::TPolicy ReopenPolicy = SerialReopenPolicy;

    // The options are complete (TBridgeCommandLine). Throws std::runtime_error when the
    // broker's settings cannot be used.
    TBridge(const TBridgeOptions& Options, const TBridgeLog& Log, TConsoleApplication& Application);
    ~TBridge();
    TBridge(const TBridge&) = delete;
    TBridge& operator=(const TBridge&) = delete;

    // The exit statuses of a run, beside 0 when stopped and 2 for the options (main.cpp): each
    // of its own, so that a service manager can tell them apart.
    static constexpr int ExitFailed = 1;  // a failure the bridge cannot go on after
    static constexpr int ExitRefused = 3; // the broker refused the connection
    static constexpr int ExitTls = 4;     // the TLS handshake failed

    // Runs until stopped by a signal or a failure that retrying cannot mend. Returns the exit
    // status.
    int Run();

private:
    // The construction: the byte source for the options' line, then what each part's
    // events call.
    void MakeSource();
    void WireSource();
    void WireBroker();
    void WireTimers();

    // The line.
    void OpenSource();
    void SourceOpened();
    void SourceOpenFailed(const std::string& Problem);
    void ScheduleReopen();
    void ReceiveBytes(int Count);
    void SourceLost();
    void FrameArrived(const std::uint8_t* Frame);
    void PublishFrame(const TPanelFrame& Frame);
    void Silence();
    void SetOnline(bool Online);
    TLinkCounts LinkCounts() const;
    TLinkHealth LinkHealth() const;
    // A count of the line's health may have moved: the link goes out, within a second.
    void NoteLink();

    // The broker.
    void BrokerConnected();
    void BrokerLost(const std::string& Reason, bool WasConnected);
    void MessageArrived(const std::string& Topic, std::string_view Payload);
    void PublishRetained();
    void PublishItems();
    bool PublishState();
    bool PublishLink();
    void PublishAvailability();
    // A line of the timeline, a message of its own, and its happenings; kept while the broker
    // is away.
    struct TEvent {
        std::string Line;
        std::vector<std::string> Happenings;
    };
    // Lines: the timeline's; Happenings: those of the frame whose changes they hold.
    void SendEvents(const std::string& Lines, std::vector<std::string> Happenings = {});
    void SendEvent(TEvent Event);
    bool PublishEvent(const TEvent& Event);
    void FlushEvents();

    void Stop(int Status);

    TBridgeOptions FOptions;
    const TBridgeLog& FLog;
    TConsoleApplication& FApplication;
    TPanelTopics FTopics;
    std::vector<THomeAssistantDiscovery::TConfig> FDiscovery;
    TMqttClient FMqtt;
    std::unique_ptr<TByteSource> FSource;
    TComPort* FSerial = nullptr; // FSource when the line is a serial device
    TTcpSource* FTcp = nullptr;  // FSource when the line is a TCP serial server
    std::string FSourceName;

    TFrameAssembler FAssembler;
    TStatusDecoder FDecoder;
    TFrameConfirmation FConfirmation;
    TTimeline FTimeline;
    std::vector<std::uint8_t> FBuffer;
    // The frame published last: its texts and values.
    TStatusTexts FTexts;
    std::optional<TPanelValues> FValues;
    bool FOnline = false;
    std::optional<std::chrono::steady_clock::time_point> FLastFrameAt;

    std::deque<TEvent> FQueuedEvents;
    std::int64_t FDroppedEvents = 0; // since the last report
    std::int64_t FDroppedTotal = 0;

    TBackOff FReopen;
    bool FReopenFailing = false;
    bool FBrokerFailing = false;
    std::optional<TLinkHealth> FLinkPublished;

    QTimer FReopenTimer;
    QTimer FSilenceTimer;
    QTimer FLinkTimer;
    TPacedPublication FState;
    TPacedPublication FLink;
    TStopSignals FStopSignals;
    QEventLoop FLoop;
    bool FStopping = false;
    int FStatus = 0;
};
