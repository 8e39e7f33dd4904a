// rxp4417-bridge: one RXP4417 panel on an MQTT broker and in Home Assistant.

#include "Bridge.h"
#include "BridgeCommandLine.h"
#include "BridgeHelp.h"
#include "BridgeLog.h"
#include "CommandLineConventions.h"
#include "ConsoleApplication.h"
#include "MqttClient.h"
#include "OutOfMemory.h"
#include "StopSignals.h"

#include <cstdio>
#include <exception>

namespace {

constexpr const char* ProgramName = "rxp4417-bridge";

} // namespace

int main(int argc, char* argv[]) {
    TOutOfMemory::Install(ProgramName);
    const TBridgeCommandLine::TResult command = TBridgeCommandLine::Parse(argc, argv);
    switch (command.Action) {
    case TBridgeCommandLine::TAction::Help:
        std::fputs(TBridgeHelp::Text(ProgramName).c_str(), stdout);
        return 0;
    case TBridgeCommandLine::TAction::Version:
        TCommandLineConventions::PrintVersion(ProgramName);
        return 0;
    case TBridgeCommandLine::TAction::Fail:
        return TCommandLineConventions::UsageError(ProgramName, command.Problem);
    case TBridgeCommandLine::TAction::Run:
        break;
    }

    const TBridgeOptions& options = command.Options;
    const TBridgeLog log(ProgramName, options.PanelId, options.LogLevel);
    for (const std::string& warning : options.Warnings) {
        log.Failure(warning);
    }
    TStopSignals::Block();
    // Qt sees no option of ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TConsoleApplication application(qtArgc, qtArgv);
    const TMqttClient::TLibrary mqttLibrary;
    try {
        TBridge bridge(options, log, application);
        return bridge.Run();
    } catch (const std::exception& Failure) {
        if (TOutOfMemory::Is(Failure)) {
            TOutOfMemory::Exit();
        }
        log.Failure(Failure.what());
        return TBridge::ExitFailed;
    }
}
