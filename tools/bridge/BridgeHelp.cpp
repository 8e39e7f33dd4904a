#include "BridgeHelp.h"

namespace {

constexpr const char* HelpBody = R"(
Publishes an RXP4417 alarm panel on an MQTT broker, for Home Assistant and
anything else that speaks MQTT: every item the monitor window shows, the
panel's event timeline and the health of the line, under PREFIX/ID/. Runs until
stopped (Ctrl+C, SIGTERM, SIGHUP), opening the line again and reconnecting to
the broker by itself. Only listens: nothing is ever sent to the panel.

The line:
  --port DEVICE         the panel's serial port (19200 bit/s, 8N1); a DEVICE
                        without a "/" is taken from /dev
  --tcp HOST:PORT       the line from a raw TCP serial server instead (ser2net,
                        a Wi-Fi serial adapter)
  --silence SECONDS     the panel is offline after SECONDS without a frame
                        (default 5)

The broker:
  --mqtt URL            mqtt://[USER@]HOST[:PORT] (port 1883), or mqtts://...
                        for TLS (port 8883)
  --username NAME       the user name; also mqtt://NAME@HOST
  --password-file FILE  the password: the first line of FILE; otherwise the
                        environment variable RXP4417_MQTT_PASSWORD. Never on
                        the command line, where other users see it
  --cafile FILE         TLS, trusting the certificate authorities in FILE
                        (mqtts:// without it: the system's)
  --certfile FILE       with --keyfile FILE: TLS with a client certificate
  --keyfile FILE        the client certificate's key, without a passphrase
  --client-id ID        the client identifier (default rxp4417-bridge-ID)

The topics:
  --panel-id ID         the panel in the topics: letters, digits, "_" and "-"
                        (default: made from DEVICE or HOST:PORT)
  --prefix PREFIX       topics under PREFIX/ID/ (default rxp4417)
  --name NAME           the panel's name in Home Assistant (default
                        "RXP4417 ID")
  --manufacturer NAME   the panel's maker, as Home Assistant shows it (default:
                        none)
  --discovery-prefix P  Home Assistant's discovery prefix (default
                        homeassistant)
  --no-discovery        publish no Home Assistant discovery
  --zone-name-N NAME    zone N's name (N 1 to 6) in Home Assistant and in the
                        values (default "Zone N")
  --group-name-N NAME   group N's name (N 1 or 2; default "Group N")

Other:
  --config FILE         options from FILE, one "key = value" a line, the keys
                        the long options' names ("no-discovery = true"); "#"
                        starts a comment; the command line wins
  -q, --quiet           log failures only
  -v, --verbose         log every attempt to open or connect, and what is
                        published
  -h, --help            print this help and exit
      --version         print the version and exit

Topics under PREFIX/ID/, retained but for event and timeline: bridge ("online"
while the bridge runs, "offline" otherwise, also as the broker's last will),
availability ("online" while frames arrive, "offline" otherwise), state (the
JSON object that rxp4417-decode prints for the current frame, with the frame's
values after it as "value"), one per item with the window's text
(zone/N/state, zone/N/alarm, zone/N/bypass, zone/N/voltage, trouble/N as "1"
or "0", temperature, modem_state, gsm_level, supply_voltage, time_to_end,
events_in_log, activity, group/N, balance; an empty text clears its topic), one
per value under value/ (zone/N/line as normal, short or open, zone/N/alarm as
true or false, trouble/mains_lost, group/N/alarm_state as disarmed, armed or
triggered, temperature as a number...), event (the timeline's lines as
rxp4417-decode --changes prints them), timeline (each happening as
{"event_type":"zone_3_alarm_started",...}) and link (the line's health). A
frame that follows line noise is published only once the next frame agrees
with it.

Logs one line per event on standard error. Exit status: 0 when stopped; 1 for
a failure the bridge cannot go on after; 2 for a bad command line,
configuration file, password file or TLS file; 3 when the broker refuses the
connection (the user name or password, the client identifier); 4 when the TLS
handshake fails (the broker's certificate, its host name).
)";

} // namespace

std::string TBridgeHelp::Text(const std::string& ProgramName) {
    return "Usage: " + ProgramName + " --port DEVICE --mqtt URL [OPTION]...\n" +
           "  or:  " + ProgramName + " --tcp HOST:PORT --mqtt URL [OPTION]...\n" + (HelpBody + 1);
}
