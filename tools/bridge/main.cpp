// rxp4417-bridge: one RXP4417 panel on an MQTT broker and in Home Assistant.

#include "Bridge.h"
#include "BridgeCommandLine.h"
#include "BridgeLog.h"
#include "ConsoleApplication.h"
#include "MqttClient.h"
#include "StopSignals.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

std::string BaseName(const char* Path) {
    const std::string path = Path != nullptr && *Path != '\0' ? Path : "rxp4417-bridge";
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string program = BaseName(argv[0]);
    const TBridgeCommandLine::TResult command = TBridgeCommandLine::Parse(argc, argv);
    switch (command.Action) {
    case TBridgeCommandLine::TAction::Help:
        std::fputs(TBridgeCommandLine::Help(program).c_str(), stdout);
        return 0;
    case TBridgeCommandLine::TAction::Version:
        std::printf("rxp4417-bridge %s\n", RXP4417_VERSION);
        return 0;
    case TBridgeCommandLine::TAction::Fail:
        std::fprintf(stderr, "%s: %s. Try '%s --help'.\n", program.c_str(), command.Problem.c_str(),
                     program.c_str());
        return ExitUsage;
    case TBridgeCommandLine::TAction::Run:
        break;
    }

    const TBridgeOptions& options = command.Options;
    const TBridgeLog log(program, options.PanelId, options.LogLevel);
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
        log.Failure(Failure.what());
        return ExitFailed;
    }
}
