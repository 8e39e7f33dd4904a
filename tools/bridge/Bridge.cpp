#include "Bridge.h"

#include "ComPort.h"
#include "ConsoleApplication.h"
#include "DecimalSeparator.h"
#include "DevicePath.h"
#include "FailureHandler.h"
#include "PanelEvents.h"
#include "PcTime.h"
#include "PortDiagnosis.h"
#include "StatusFields.h"
#include "TcpSource.h"
#include "TimelineJson.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using std::chrono::steady_clock;

constexpr const char* Online = "online";
constexpr const char* Offline = "offline";

// The events kept while the broker is away; older ones are dropped and counted.
constexpr std::size_t MaxQueuedEvents = 1000;
// A change after a quiet second goes out at once; a burst within a second, at its end. The
// same for the line's health, which also goes out every LinkIntervalMs, its time since the
// last frame with it.
constexpr auto StateInterval = std::chrono::seconds(1);
constexpr int LinkIntervalMs = 10'000;
constexpr int StopTimeoutMs = 2000;

int Milliseconds(double Seconds) {
    return static_cast<int>(std::lround(Seconds * 1000));
}

TLineStamp Now() {
    return {FormatPcTime(std::chrono::system_clock::now()), std::nullopt};
}

TMqttClient::TSettings MqttSettings(const TBridgeOptions& Options, const TPanelTopics& Topics) {
    TMqttClient::TSettings settings;
    settings.Host = Options.MqttHost;
    settings.Port = Options.BrokerPort();
    settings.ClientId = Options.ClientId;
    settings.Username = Options.Username;
    settings.Password = Options.Password;
    settings.Tls = Options.Tls;
    settings.CaFile = Options.CaFile;
    settings.CertFile = Options.CertFile;
    settings.KeyFile = Options.KeyFile;
    settings.WillTopic = Topics.Bridge();
    settings.WillPayload = Offline;
    return settings;
}

} // namespace

TBridge::TBridge(const TBridgeOptions& Options, const TBridgeLog& Log,
                 TConsoleApplication& Application)
    : FOptions(Options), FLog(Log), FApplication(Application),
      FTopics(Options.Prefix, Options.PanelId), FMqtt(MqttSettings(Options, FTopics)),
      FAssembler([this](const std::uint8_t* Frame) { FrameArrived(Frame); }),
      FDecoder(LocaleDecimalSeparator()), FReopen(ReopenPolicy),
      FState(StateInterval, [this] { return PublishState(); }),
      FLink(StateInterval, [this] { return PublishLink(); }), FStopSignals([this] {
          FLog.Event("stopping");
          Stop(0);
      }) {
    if (FOptions.Discovery) {
        FDiscovery = THomeAssistantDiscovery::Configs({.DiscoveryPrefix = FOptions.DiscoveryPrefix,
                                                       .PanelId = FOptions.PanelId,
                                                       .Name = FOptions.Name,
                                                       .Manufacturer = FOptions.Manufacturer,
                                                       .SoftwareVersion = RXP4417_VERSION,
                                                       .Names = FOptions.Names},
                                                      FTopics);
    }

    MakeSource();
    WireSource();
    WireBroker();
    WireTimers();
}

void TBridge::MakeSource() {
    if (!FOptions.Port.empty()) {
        auto port = std::make_unique<TComPort>();
        // The window's line settings; nothing is ever sent.
        port->UsePanelLine();
        port->Events = evRxChar;
        port->Port = DevicePath(FOptions.Port);
        FSourceName = port->Port.toStdString();
        FSerial = port.get();
        FSource = std::move(port);
        return;
    }
    auto tcp = std::make_unique<TTcpSource>();
    tcp->Host = QString::fromStdString(FOptions.TcpHost);
    tcp->PortNumber = static_cast<quint16>(FOptions.TcpPort);
    FSourceName = tcp->Name().toStdString();
    FTcp = tcp.get();
    FSource = std::move(tcp);
}

void TBridge::WireSource() {
    if (FSerial != nullptr) {
        // Logged and mended by opening the line again: not a failure to stop on.
        FSerial->ReportDeviceLost = false;
        FSerial->OnDeviceLost = [this](QObject*) { SourceLost(); };
    } else {
        FTcp->OnDeviceLost = [this](QObject*) { SourceLost(); };
        FTcp->OnOpened = [this] { SourceOpened(); };
        FTcp->OnOpenFailed = [this](const std::string& Problem) { SourceOpenFailed(Problem); };
    }
    FSource->OnRxChar = [this](QObject*, int Count) { ReceiveBytes(Count); };
    FApplication.OnEscaped = [this](const char* Message) {
        FLog.Failure(std::string("stopping on a failure: ") + Message);
        Stop(ExitFailed);
    };
}

void TBridge::WireBroker() {
    FMqtt.OnConnected = [this] { BrokerConnected(); };
    FMqtt.OnConnectionLost = [this](const std::string& Reason, bool WasConnected) {
        BrokerLost(Reason, WasConnected);
    };
    FMqtt.OnFatal = [this](TMqttClient::TFatal Kind, const std::string& Reason) {
        FLog.Failure("broker " + FMqtt.Name() + ": " + Reason);
        Stop(Kind == TMqttClient::TFatal::Refused ? ExitRefused : ExitTls);
    };
    FMqtt.OnMessage = [this](const std::string& Topic, std::string_view Payload) {
        MessageArrived(Topic, Payload);
    };
    FMqtt.OnRefused = [this](const std::string& Reason) {
        FLog.Failure("broker " + FMqtt.Name() + ": " + Reason);
    };
    FMqtt.OnRetry = [this](double Seconds) {
        FLog.Detail("connecting to the broker again in " + std::to_string(Milliseconds(Seconds)) +
                    " ms");
    };
}

void TBridge::WireTimers() {
    const auto connectTimer = [](QTimer& Timer, auto Body) {
        QObject::connect(&Timer, &QTimer::timeout, [Body] { CatchAtQtBoundary(Body); });
    };
    FReopenTimer.setSingleShot(true);
    connectTimer(FReopenTimer, [this] { OpenSource(); });
    FSilenceTimer.setSingleShot(true);
    // Not a moment early: a coarse timer may fire 5 % before its time.
    FSilenceTimer.setTimerType(Qt::PreciseTimer);
    FSilenceTimer.setInterval(Milliseconds(FOptions.SilenceSeconds));
    connectTimer(FSilenceTimer, [this] { Silence(); });
    FLinkTimer.setInterval(LinkIntervalMs);
    connectTimer(FLinkTimer, [this] { FLink.Now(); });
}

TBridge::~TBridge() {
    FApplication.OnEscaped = nullptr;
}

int TBridge::Run() {
    FLog.Event("bridging " + FSourceName + " to the broker " + FMqtt.Name() + " under " +
               FTopics.Base());
    FMqtt.Start();
    OpenSource();
    FLinkTimer.start();
    if (!FStopping) {
        FLoop.exec();
    }
    return FStatus;
}

// The line.

void TBridge::OpenSource() {
    if (FStopping) {
        return;
    }
    // A server that does not answer would hold the broker, the signals and everything else
    // for the connection's timeout: its open goes on from the event loop.
    if (FTcp != nullptr) {
        FTcp->BeginOpen(); // SourceOpened or SourceOpenFailed follows
        return;
    }
    std::string problem;
    if (!TPortDiagnosis::Open(*FSerial, FSerial->Port, problem)) {
        SourceOpenFailed(problem);
        return;
    }
    SourceOpened();
}

void TBridge::SourceOpenFailed(const std::string& Problem) {
    if (FStopping) {
        return;
    }
    if (!FReopenFailing) {
        FLog.Event(Problem + "; trying again until it opens");
        FReopenFailing = true;
    } else {
        FLog.Detail(Problem);
    }
    ScheduleReopen();
}

void TBridge::SourceOpened() {
    FReopenFailing = false;
    FReopen.Reset();
    FLog.Event("line open: " + FSourceName);
    std::string line;
    AppendPortJson(line, Now(), "port opened", FSourceName);
    SendEvents(line);
    // No frame within the silence is a silence too.
    FSilenceTimer.start();
}

void TBridge::ScheduleReopen() {
    const int delay = FReopen.NextMs();
    FLog.Detail("opening the line again in " + std::to_string(delay) + " ms");
    FReopenTimer.start(delay);
}

void TBridge::ReceiveBytes(int Count) {
    FBuffer.resize(static_cast<std::size_t>(Count));
    const int got = FSource->ReadBytes(FBuffer.data(), Count);
    if (got > 0) {
        FAssembler.ProcessBytes(FBuffer.data(), static_cast<std::size_t>(got));
        NoteLink();
    }
}

void TBridge::SourceLost() {
    FLog.Event("line lost: " + FSourceName + "; opening it again until it is back");
    FSilenceTimer.stop();
    FConfirmation.Drop();
    std::string line;
    AppendPortJson(line, Now(), "port lost", FSourceName);
    SendEvents(line);
    SetOnline(false);
    FLink.Now();
    FReopen.Reset();
    ScheduleReopen();
}

void TBridge::FrameArrived(const std::uint8_t* Frame) {
    TPanelFrame frame = {TStatusFields::Parse(Frame), {}};
    FDecoder.Decode(Frame, frame.Texts);
    for (const TPanelFrame& published : FConfirmation.Add(frame, FAssembler.FollowedDiscard())) {
        PublishFrame(published);
    }
}

void TBridge::PublishFrame(const TPanelFrame& Frame) {
    FLastFrameAt = steady_clock::now();
    FSilenceTimer.start();
    std::string lines;
    const std::vector<TStatusChanges::TChange>& changes =
        FTimeline.AddFrame(Frame.Texts, LinkCounts(), lines);
    const TPanelValues values(Frame.Fields, Frame.Texts, FOptions.Names);
    // The first frame is the state the bridge found, not a happening.
    SendEvents(lines,
               FValues ? TPanelEvents::Between(*FValues, values, Frame.Texts, FOptions.Names, Now())
                       : std::vector<std::string>());
    const std::optional<TPanelValues> before = std::exchange(FValues, values);
    FTexts = Frame.Texts;
    if (!FOnline) {
        // Back, or here for the first time: the whole state again, then the availability.
        PublishItems();
        FState.Changed();
        SetOnline(true);
        return;
    }
    for (const TStatusChanges::TChange& change : changes) {
        FMqtt.Publish(FTopics.Item(change.Index), change.New, true);
    }
    bool valuesChanged = false;
    const std::vector<TPanelValues::TItem>& items = FValues->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (before && items[i] == before->Items()[i]) {
            continue;
        }
        FMqtt.Publish(FTopics.Value(items[i].Level), items[i].Payload, true);
        valuesChanged = true;
    }
    if (!changes.empty() || valuesChanged) {
        FState.Changed();
    }
}

void TBridge::Silence() {
    FConfirmation.Drop();
    std::string lines;
    FTimeline.AddSilence(FOptions.SilenceSeconds, LinkCounts(), lines);
    SendEvents(lines);
    if (FOnline) {
        FLog.Event("no frame for " + std::to_string(Milliseconds(FOptions.SilenceSeconds)) +
                   " ms: the panel is offline");
    }
    SetOnline(false);
    FLink.Now();
}

void TBridge::SetOnline(bool Online) {
    if (FOnline == Online) {
        return;
    }
    FOnline = Online;
    if (Online) {
        FLog.Event("frames arrive: the panel is online");
    }
    PublishAvailability();
}

TLinkCounts TBridge::LinkCounts() const {
    return {FAssembler.CrcErrorCount(), FAssembler.ResyncCount(), FAssembler.SkippedCount()};
}

TLinkHealth TBridge::LinkHealth() const {
    TLinkHealth health = {LinkCounts(), FConfirmation.UnconfirmedCount(), FDroppedTotal, {}};
    if (FLastFrameAt) {
        health.SinceFrameS =
            std::chrono::duration<double>(steady_clock::now() - *FLastFrameAt).count();
    }
    return health;
}

void TBridge::NoteLink() {
    if (FLinkPublished && !LinkHealth().CountsDiffer(*FLinkPublished)) {
        return;
    }
    FLink.Changed();
}

// The broker.

void TBridge::BrokerConnected() {
    FBrokerFailing = false;
    FLog.Event("connected to the broker " + FMqtt.Name());
    if (FOptions.Discovery) {
        FMqtt.Subscribe(THomeAssistantDiscovery::StatusTopic(FOptions.DiscoveryPrefix));
    }
    PublishRetained();
    FlushEvents();
}

void TBridge::BrokerLost(const std::string& Reason, bool WasConnected) {
    FState.Stop();
    FLink.Stop();
    if (WasConnected) {
        FLog.Event("lost the broker " + FMqtt.Name() + ": " + Reason +
                   "; reconnecting, the events kept meanwhile");
    } else if (!std::exchange(FBrokerFailing, true)) {
        FLog.Event("cannot connect to the broker " + FMqtt.Name() + ": " + Reason +
                   "; trying again until it answers");
    } else {
        FLog.Detail("cannot connect to the broker " + FMqtt.Name() + ": " + Reason);
    }
}

void TBridge::MessageArrived(const std::string& Topic, std::string_view Payload) {
    if (Topic == THomeAssistantDiscovery::StatusTopic(FOptions.DiscoveryPrefix) &&
        Payload == Online) {
        FLog.Detail("Home Assistant started: the discovery and the state again");
        PublishRetained();
    }
}

void TBridge::PublishRetained() {
    // First, so that Home Assistant never sees the entities without the bridge's word.
    FMqtt.Publish(FTopics.Bridge(), Online, true);
    for (const THomeAssistantDiscovery::TConfig& config : FDiscovery) {
        FMqtt.Publish(config.Topic, config.Payload, true);
    }
    if (FValues) {
        PublishItems();
        FState.Now();
    }
    FLink.Now();
    PublishAvailability();
}

void TBridge::PublishItems() {
    const TStatusChanges::TValues& texts = FTimeline.Values();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        FMqtt.Publish(FTopics.Item(i), texts[i], true);
    }
    for (const TPanelValues::TItem& item : FValues->Items()) {
        FMqtt.Publish(FTopics.Value(item.Level), item.Payload, true);
    }
}

bool TBridge::PublishState() {
    if (!FValues) {
        return false;
    }
    const std::string json = FValues->StateJson(FTexts);
    return FMqtt.Publish(FTopics.State(), json, true);
}

bool TBridge::PublishLink() {
    const TLinkHealth health = LinkHealth();
    if (!FMqtt.Publish(FTopics.Link(), health.Json(), true)) {
        return false;
    }
    FLinkPublished = health;
    return true;
}

void TBridge::PublishAvailability() {
    FMqtt.Publish(FTopics.Availability(), FOnline ? Online : Offline, true);
}

void TBridge::SendEvents(const std::string& Lines, std::vector<std::string> Happenings) {
    std::size_t start = 0;
    while (start < Lines.size()) {
        const std::size_t end = Lines.find('\n', start);
        std::string line = Lines.substr(start, end - start);
        // A frame's changes are its values' happenings; any other line is one of its own.
        std::vector<std::string> happenings = line.find("\"changes\":") != std::string::npos
                                                  ? std::move(Happenings)
                                                  : TPanelEvents::OfLine(line);
        SendEvent({std::move(line), std::move(happenings)});
        start = end == std::string::npos ? Lines.size() : end + 1;
    }
}

void TBridge::SendEvent(TEvent Event) {
    if (FQueuedEvents.empty() && PublishEvent(Event)) {
        return;
    }
    if (FQueuedEvents.size() == MaxQueuedEvents) {
        FQueuedEvents.pop_front();
        ++FDroppedEvents;
        ++FDroppedTotal;
        NoteLink();
    }
    FQueuedEvents.push_back(std::move(Event));
}

bool TBridge::PublishEvent(const TEvent& Event) {
    if (!FMqtt.Publish(FTopics.Event(), Event.Line, false)) {
        return false;
    }
    FLog.Detail("event: " + Event.Line);
    for (const std::string& happening : Event.Happenings) {
        FMqtt.Publish(FTopics.Timeline(), happening, false);
    }
    return true;
}

void TBridge::FlushEvents() {
    if (!FQueuedEvents.empty()) {
        FLog.Detail("passing on " + std::to_string(FQueuedEvents.size()) +
                    " events kept while the broker was away");
    }
    while (!FQueuedEvents.empty() && PublishEvent(FQueuedEvents.front())) {
        FQueuedEvents.pop_front();
    }
    if (FDroppedEvents > 0 && FMqtt.Connected()) {
        FLog.Event(std::to_string(FDroppedEvents) + " older events were dropped: at most " +
                   std::to_string(MaxQueuedEvents) + " are kept");
        std::string line;
        AppendDroppedJson(line, Now(), FDroppedEvents);
        line.pop_back();
        std::vector<std::string> happenings = TPanelEvents::OfLine(line);
        if (PublishEvent({std::move(line), std::move(happenings)})) {
            FDroppedEvents = 0;
        }
    }
}

void TBridge::Stop(int Status) {
    if (FStopping) {
        return;
    }
    FStopping = true;
    FStatus = Status;
    for (QTimer* timer : {&FReopenTimer, &FSilenceTimer, &FLinkTimer}) {
        timer->stop();
    }
    FState.Stop();
    FLink.Stop();
    FSource->SetConnected(false);
    // Our own "offline": a clean disconnect keeps the broker from sending the will.
    if (FOnline) {
        FOnline = false;
        PublishAvailability();
    }
    FMqtt.Publish(FTopics.Bridge(), Offline, true);
    FMqtt.Stop(StopTimeoutMs, [this] { FLoop.quit(); });
}
