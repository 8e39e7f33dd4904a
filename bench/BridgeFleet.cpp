// A fleet of panels on one broker, measured: N pseudo-terminals each fed frames as a panel
// sends them, N bridges (the built program) reading them, one mosquitto broker of our own,
// and a subscriber to everything they publish. Reports whether every panel's state arrived,
// the messages per second through the broker, the CPU and memory of each bridge, and the
// latency from a changed frame's last byte on the line to the subscriber, on the item's topic
// and on the state, for a change after a quiet second. Not a test: run by
// scripts/bridge-fleet.sh.
//
// A fleet of a thousand needs some 2,000 descriptors here (a pseudo-terminal for each panel,
// the subscriber) and as many in the broker: the soft limit is raised to the hard one, and the
// subscriber's socket, far past the 1,024 that select() can watch, is waited on with poll().
//
// Run: rxp4417-bridge-fleet [PANELS] [SECONDS] [FRAMES_PER_SECOND]

#include "StatusFields.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A change every this many seconds: after a quiet second, so that the state goes out at once.
constexpr int ChangeEveryS = 3;
// The payload expected on the item topic while the alarm is on; an ended alarm is expected as an
// empty payload.
constexpr const char* Alarm = "Тревога";

// The port in the address is left at 0, so the kernel picks a free one and getsockname reads it
// back. The probe is closed before returning so that the broker can bind the number.
int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Starts a program with its stdout discarded and its stderr written to Log, which is truncated
// first. The first argument must be a path, since posix_spawn does not search PATH. Returns the
// child's pid, which the caller has to reap, or -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& Arguments, const std::string& Log) {
    std::vector<char*> argv;
    for (const std::string& argument : Arguments) {
        // The pointers borrow from Arguments, which outlives the spawn call. The cast is there
        // only because argv is declared with non-const strings.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, Log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// CPU seconds a process has used so far, to the nanosecond (the scheduler's own account).
double CpuSeconds(pid_t Pid) {
    // The first number in the file is the time spent on the CPU in nanoseconds. If the file cannot
    // be opened the value stays 0.
    std::ifstream schedstat("/proc/" + std::to_string(Pid) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

// A line of /proc/PID/status in kB ("VmRSS", "VmHWM").
long StatusKb(pid_t Pid, const std::string& Key) {
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon makes the whole key match, not just a prefix of a longer one. atol then skips
        // the padding and stops at the unit, so "VmRSS:    5124 kB" gives 5124; a key that is not
        // found gives 0.
        if (line.rfind(Key + ":", 0) == 0) {
            return std::atol(line.c_str() + Key.size() + 1);
        }
    }
    return 0;
}

// Nearest-rank percentile, so the result is always one of the samples. With 10 values, 0.5 gives
// index ceil(5) - 1 = 4, the fifth smallest, and 1 gives index 9, the maximum. Fraction must be
// above 0, or the index would fall below the first element. Values is a copy because it gets
// sorted; an empty set gives NAN.
double Percentile(std::vector<double> Values, double Fraction) {
    if (Values.empty()) {
        return NAN;
    }
    std::sort(Values.begin(), Values.end());
    const auto at = static_cast<std::size_t>(
        std::min<double>(static_cast<double>(Values.size() - 1),
                         std::ceil(Fraction * static_cast<double>(Values.size())) - 1));
    return Values[at];
}

// One simulated panel on its pseudo-terminal.
struct TPanel {
    std::string Id;
    // Our end of the pseudo-terminal, non-blocking, kept open until the bridge has exited.
    int Master = -1;
    std::string Slave;
    pid_t Bridge = -1;
    // Frames written whole. It also drives the panel's clock, so a dropped frame does not advance
    // the time.
    int Frames = 0;
    // Zone 1's alarm as last written whole to the line, which is what the subscriber is waiting to
    // see.
    bool Alarm = false;
    // The frame that changed the alarm last: when its last byte was written.
    std::optional<Clock::time_point> ChangedAt;
    // Both flags true means no change is outstanding. They start true so that the first toggle may
    // go out; the writer clears them with each change and TFleet::OnMessage sets each one when the
    // matching message comes.
    bool ItemSeen = true;
    bool StateSeen = true;
};

// State shared by three threads: the writer makes changes on the panels, mosquitto's network
// thread matches messages to them in OnMessage, and main takes the figures.
class TFleet {
public:
    // Guards the panels' change fields, States, BrokerTotals and the adding of latencies. ById and
    // the size of Panels are fixed before the other threads start.
    std::mutex Mutex;
    std::vector<TPanel> Panels;
    std::map<std::string, std::size_t> ById;
    std::vector<double> ItemLatencyMs;
    std::vector<double> StateLatencyMs;
    std::map<std::string, std::string> States; // the last state of each panel
    // Atomic because it is counted before the lock is taken.
    std::atomic<long> Messages{0};
    // Gates the message count and the latency samples; matching of changes goes on regardless, so
    // that those made in the warm-up are completed too.
    std::atomic<bool> Measuring{false};
    std::map<std::string, long> BrokerTotals; // $SYS/broker/messages/{received,sent}

    void OnMessage(const mosquitto_message* Message) {
        const std::string topic = Message->topic;
        const std::string payload(static_cast<const char*>(Message->payload),
                                  static_cast<std::size_t>(Message->payloadlen));
        // Taken before waiting for Mutex, so that time spent blocked on the lock does not count as
        // latency.
        const auto now = Clock::now();
        // The broker's own statistics return here, before the count, so they do not add to
        // Messages.
        if (topic.rfind("$SYS/", 0) == 0) {
            const std::lock_guard lock(Mutex);
            BrokerTotals[topic] = std::atol(payload.c_str());
            return;
        }
        if (Measuring) {
            ++Messages;
        }
        // rxp4417/ID/...
        const std::size_t idEnd = topic.find('/', 8);
        // 8 is the length of "rxp4417/". For "rxp4417/fleet12/zone/1/alarm" the next slash is at
        // 15, giving the id "fleet12" and the level "zone/1/alarm".
        const std::string id = topic.substr(8, idEnd - 8);
        const std::string level = topic.substr(idEnd + 1);
        const std::lock_guard lock(Mutex);
        const auto found = ById.find(id);
        if (found == ById.end()) {
            return;
        }
        TPanel& panel = Panels[found->second];
        const std::string expected = panel.Alarm ? Alarm : "";
        // The payload has to match the new value, so a late message still carrying the old one
        // does not end the measurement.
        if (level == "zone/1/alarm" && !panel.ItemSeen && payload == expected) {
            panel.ItemSeen = true;
            if (Measuring) {
                // ChangedAt holds a value here: the writer sets it under the same lock before it
                // clears ItemSeen.
                ItemLatencyMs.push_back(
                    std::chrono::duration<double, std::milli>(now - *panel.ChangedAt).count());
            }
        } else if (level == "state") {
            States[id] = payload;
            // Zone 1 comes first in the object.
            const std::size_t at = payload.find("\"alarm\":\"");
            // 9 is the length of the searched text, so this looks at the first character of the
            // value. A closing quote there means an empty text and no alarm; a missing key counts
            // as no alarm too.
            const bool alarm = at != std::string::npos && payload.compare(at + 9, 1, "\"") != 0;
            if (!panel.StateSeen && alarm == panel.Alarm) {
                panel.StateSeen = true;
                if (Measuring) {
                    StateLatencyMs.push_back(
                        std::chrono::duration<double, std::milli>(now - *panel.ChangedAt).count());
                }
            }
        }
    }
};

// Fleet is the pointer given to mosquitto_new, handed back by the library with each callback.
void OnMessage(mosquitto*, void* Fleet, const mosquitto_message* Message) {
    static_cast<TFleet*>(Fleet)->OnMessage(Message);
}

// Subscribing here rather than once in main means a reconnect subscribes again, which a clean
// session needs. The $SYS topics take their own subscription, as "rxp4417/#" does not cover them.
void OnConnect(mosquitto* Client, void*, int Result) {
    if (Result == 0) {
        mosquitto_subscribe(Client, nullptr, "rxp4417/#", 0);
        mosquitto_subscribe(Client, nullptr, "$SYS/broker/messages/+", 0);
    }
}

// Runs the subscriber's network until Running ends: its socket waited on with poll(), which
// has no limit on the descriptor's number (the library's own loop uses select()).
void RunSubscriber(mosquitto* Client, const std::atomic<bool>& Running) {
    while (Running) {
        const int socket = mosquitto_socket(Client);
        if (socket < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            mosquitto_reconnect(Client);
            continue;
        }
        pollfd watched = {
            socket, static_cast<short>(POLLIN | (mosquitto_want_write(Client) ? POLLOUT : 0)), 0};
        int result = MOSQ_ERR_SUCCESS;
        if (::poll(&watched, 1, 100) > 0) {
            if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                result = mosquitto_loop_read(Client, 1);
            }
            if (result == MOSQ_ERR_SUCCESS && (watched.revents & POLLOUT) != 0) {
                result = mosquitto_loop_write(Client, 1);
            }
        }
        if (result == MOSQ_ERR_SUCCESS) {
            result = mosquitto_loop_misc(Client);
        }
        if (result != MOSQ_ERR_SUCCESS) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            mosquitto_reconnect(Client);
        }
    }
}

// As many descriptors as the system lets this process have, for it and what it starts.
void RaiseDescriptorLimit() {
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const int panelCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    const int framesPerSecond = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 24) : 1;
    std::signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();

    char dirTemplate[] = "/tmp/rxp4417-fleet-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const int port = FreePort();
    {
        std::ofstream config(dir + "/mosquitto.conf");
        config << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
               << "sys_interval 1\nmax_queued_messages 0\nlog_dest stderr\n"
               << "user " << (getenv("USER") != nullptr ? getenv("USER") : "root") << "\n";
    }
    const pid_t broker =
        Spawn({RXP4417_MOSQUITTO, "-c", dir + "/mosquitto.conf"}, dir + "/mosquitto.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    TFleet fleet;
    fleet.Panels.resize(static_cast<std::size_t>(panelCount));
    for (int i = 0; i < panelCount; ++i) {
        TPanel& panel = fleet.Panels[static_cast<std::size_t>(i)];
        panel.Id = "fleet" + std::to_string(i);
        fleet.ById[panel.Id] = static_cast<std::size_t>(i);
        int slave = -1;
        char name[256] = {};
        if (::openpty(&panel.Master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            return 1;
        }
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::close(slave);
        panel.Slave = name;
        // A queue nobody reads (a bridge not yet started) drops frames instead of blocking.
        ::fcntl(panel.Master, F_SETFL, ::fcntl(panel.Master, F_GETFL) | O_NONBLOCK);
    }

    mosquitto_lib_init();
    mosquitto* subscriber = mosquitto_new(nullptr, true, &fleet);
    mosquitto_connect_callback_set(subscriber, OnConnect);
    mosquitto_message_callback_set(subscriber, OnMessage);
    mosquitto_connect(subscriber, "127.0.0.1", port, 30);
    std::atomic<bool> subscribing{true};
    std::thread network([&] { RunSubscriber(subscriber, subscribing); });

    for (TPanel& panel : fleet.Panels) {
        panel.Bridge = Spawn({RXP4417_BRIDGE, "--port", panel.Slave, "--mqtt",
                              "mqtt://127.0.0.1:" + std::to_string(port), "--panel-id", panel.Id},
                             dir + "/" + panel.Id + ".log");
    }

    // The panels: a frame every 1/FPS s each, spread over the second; the panel clock moves
    // on a second a frame; zone 1's alarm toggles every ChangeEveryS seconds of real time.
    const auto start = Clock::now();
    // Long enough for every bridge to start and connect, a second more for each hundred.
    const auto warmUp = std::chrono::seconds(5 + panelCount / 100);
    const auto end = start + warmUp + std::chrono::seconds(seconds);
    const auto period = std::chrono::microseconds(1'000'000 / framesPerSecond);
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        std::vector<Clock::time_point> due(fleet.Panels.size());
        for (std::size_t i = 0; i < due.size(); ++i) {
            due[i] = start + period * static_cast<long>(i) / static_cast<long>(due.size());
        }
        while (writing) {
            const auto next = std::min_element(due.begin(), due.end());
            std::this_thread::sleep_until(*next);
            const std::size_t i = static_cast<std::size_t>(next - due.begin());
            TPanel& panel = fleet.Panels[i];
            const auto now = Clock::now();
            const long tick = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
            // Under the lock, write and all: the subscriber must not see the frame's messages
            // before the change is noted, should this thread be put aside in between.
            const std::lock_guard lock(fleet.Mutex);
            bool alarm = (tick / ChangeEveryS + static_cast<long>(i)) % 2 == 1;
            const bool change = alarm != panel.Alarm && panel.ItemSeen && panel.StateSeen;
            if (!change) {
                alarm = panel.Alarm;
            }
            TStatusFields fields;
            const int second = 12 * 3600 + panel.Frames;
            fields.Hours = static_cast<std::uint8_t>(second / 3600 % 24);
            fields.Minutes = static_cast<std::uint8_t>(second / 60 % 60);
            fields.Seconds = static_cast<std::uint8_t>(second % 60);
            fields.Day = 1;
            fields.Month = 1;
            fields.Year = 24;
            fields.ZoneEnabledMask = 0x3F;
            fields.ZoneVoltage.fill(117);
            fields.Temperature = 21;
            fields.GsmLevel = 80;
            fields.SupplyVoltage = 248;
            fields.SmsRecipient = TStatusFields::NO_SMS_RECIPIENT;
            fields.ZoneAlarmMask = alarm ? 1 : 0;
            const auto frame = fields.ToFrame();
            // Nobody reading yet, or a full queue: the frame is dropped, as a panel's would be.
            const ssize_t written = ::write(panel.Master, frame.data(), frame.size());
            const auto writtenAt = Clock::now();
            if (written == static_cast<ssize_t>(frame.size())) {
                ++panel.Frames;
                if (change) {
                    panel.Alarm = alarm;
                    panel.ChangedAt = writtenAt;
                    panel.ItemSeen = false;
                    panel.StateSeen = false;
                }
            }
            *next += period;
        }
    });

    std::this_thread::sleep_until(start + warmUp);
    std::vector<double> cpuBefore;
    for (const TPanel& panel : fleet.Panels) {
        cpuBefore.push_back(CpuSeconds(panel.Bridge));
    }
    const double brokerCpuBefore = CpuSeconds(broker);
    long sysReceivedBefore = 0;
    long sysSentBefore = 0;
    {
        const std::lock_guard lock(fleet.Mutex);
        sysReceivedBefore = fleet.BrokerTotals["$SYS/broker/messages/received"];
        sysSentBefore = fleet.BrokerTotals["$SYS/broker/messages/sent"];
    }
    fleet.Measuring = true;
    std::this_thread::sleep_until(end);
    fleet.Measuring = false;
    std::vector<double> cpuPercent;
    std::vector<long> rss;
    std::vector<long> peak;
    std::vector<long> own;
    for (std::size_t i = 0; i < fleet.Panels.size(); ++i) {
        const pid_t pid = fleet.Panels[i].Bridge;
        cpuPercent.push_back((CpuSeconds(pid) - cpuBefore[i]) / seconds * 100);
        rss.push_back(StatusKb(pid, "VmRSS"));
        peak.push_back(StatusKb(pid, "VmHWM"));
        own.push_back(StatusKb(pid, "RssAnon"));
    }
    const double brokerCpu = (CpuSeconds(broker) - brokerCpuBefore) / seconds * 100;
    const long brokerRss = StatusKb(broker, "VmRSS");
    writing = false;
    writer.join();
    // The last frames' states: one second for them to arrive.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    int arrived = 0;
    long sysReceived = 0;
    long sysSent = 0;
    {
        const std::lock_guard lock(fleet.Mutex);
        for (const TPanel& panel : fleet.Panels) {
            const auto state = fleet.States.find(panel.Id);
            if (state != fleet.States.end() && panel.ItemSeen && panel.StateSeen) {
                ++arrived;
            } else {
                std::printf(
                    "%s: the change of %.0f ms ago did not arrive%s%s\n", panel.Id.c_str(),
                    std::chrono::duration<double, std::milli>(Clock::now() - *panel.ChangedAt)
                        .count(),
                    panel.ItemSeen ? "" : " on its item", panel.StateSeen ? "" : " in the state");
            }
        }
        sysReceived = fleet.BrokerTotals["$SYS/broker/messages/received"] - sysReceivedBefore;
        sysSent = fleet.BrokerTotals["$SYS/broker/messages/sent"] - sysSentBefore;
    }

    std::printf("panels and bridges: %d, one broker; %d frame(s) a second per panel, %d s "
                "measured after %d s\n",
                panelCount, framesPerSecond, seconds, static_cast<int>(warmUp.count()));
    std::printf("every change arrived, on its item and in the state: %d of %d panels\n", arrived,
                panelCount);
    std::printf("messages through the broker: %.0f/s in, %.0f/s out (the subscriber got %.0f/s)\n",
                static_cast<double>(sysReceived) / seconds, static_cast<double>(sysSent) / seconds,
                static_cast<double>(fleet.Messages) / seconds);
    std::printf("bridge CPU: mean %.3f %%, max %.3f %% of a core\n",
                std::accumulate(cpuPercent.begin(), cpuPercent.end(), 0.0) /
                    static_cast<double>(cpuPercent.size()),
                *std::max_element(cpuPercent.begin(), cpuPercent.end()));
    const auto mean = [](const std::vector<long>& Values) {
        return static_cast<double>(std::accumulate(Values.begin(), Values.end(), 0L)) /
               static_cast<double>(Values.size()) / 1024;
    };
    const auto largest = [](const std::vector<long>& Values) {
        return static_cast<double>(*std::max_element(Values.begin(), Values.end())) / 1024;
    };
    std::printf("bridge memory: resident mean %.1f MB, max %.1f MB, peak %.1f MB; of it its "
                "own (not shared libraries' pages) mean %.1f MB, max %.1f MB\n",
                mean(rss), largest(rss), largest(peak), mean(own), largest(own));
    std::printf("broker: CPU %.2f %% of a core, resident %.1f MB\n", brokerCpu,
                static_cast<double>(brokerRss) / 1024);
    std::printf("latency, last byte on the line to the subscriber, %zu changes: item topic p50 "
                "%.2f ms, p99 %.2f ms, max %.2f ms; state p50 %.2f ms, p99 %.2f ms, max %.2f "
                "ms\n",
                fleet.ItemLatencyMs.size(), Percentile(fleet.ItemLatencyMs, 0.5),
                Percentile(fleet.ItemLatencyMs, 0.99), Percentile(fleet.ItemLatencyMs, 1),
                Percentile(fleet.StateLatencyMs, 0.5), Percentile(fleet.StateLatencyMs, 0.99),
                Percentile(fleet.StateLatencyMs, 1));

    for (const TPanel& panel : fleet.Panels) {
        ::kill(panel.Bridge, SIGTERM);
    }
    for (const TPanel& panel : fleet.Panels) {
        ::waitpid(panel.Bridge, nullptr, 0);
        ::close(panel.Master);
    }
    subscribing = false;
    network.join();
    mosquitto_disconnect(subscriber);
    mosquitto_destroy(subscriber);
    mosquitto_lib_cleanup();
    ::kill(broker, SIGTERM);
    ::waitpid(broker, nullptr, 0);
    if (arrived != panelCount) {
        std::printf("the logs are kept in %s\n", dir.c_str());
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
