#!/bin/sh
# The bridge's service as a user runs it: a Debian 12 system made with debootstrap,
# the package installed into it, booted with systemd as PID 1 in a container
# (systemd-nspawn, its own network: only a loopback), and there a broker with
# passwords and TLS, a simulated panel on a pseudo-terminal that looks like a USB
# serial adapter (root:dialout 0660 under /dev/serial/by-id/), another served over
# TCP, and rxp4417-bridge@.service instances started at boot. Checked from a
# subscriber: what is published, the log, the line lost and back, the broker
# restarted, stop, kill -9 and the restart after it, what is not restarted, and
# the sandbox score of systemd-analyze security. Prints a line per check and the
# time each stage took; exits 1 when a check fails, 77 when this host cannot make or
# boot the container at all (no mirror, no container support), which tests nothing.
#
# Runs as root, needs debootstrap, systemd-container (systemd-nspawn) and the
# Debian mirror (DEBIAN_MIRROR, default http://deb.debian.org/debian). The
# argument is a build folder, whose package is made with cpack (default build),
# or a .deb. --cache DIR keeps the freshly made system (before the package) in
# DIR and starts from it next time. The system lives in a scratch folder under
# /var/tmp, removed at the end.
set -eu
cd "$(dirname "$0")/.."

# ----------------------------------------------------------------------------------------
# Inside the booted system: the checks themselves, run by the part below through nsenter.
# ----------------------------------------------------------------------------------------
inside() {
    failures=0
    ok() { echo "ok    $*"; }
    note() { echo "note  $*"; }
    bad() {
        echo "FAIL  $*"
        failures=$((failures + 1))
    }
    watcher_password=$(cat /root/watcher.password)
    bridge_password=$(cat /etc/rxp4417/bridge-test.password)
    sub() { mosquitto_sub -h localhost -u watcher -P "$watcher_password" "$@"; }
    # The retained message of a topic, empty when there is none.
    retained() { sub -t "$1" -C 1 -W 2 --retained-only 2>/dev/null || true; }
    # Seconds since the epoch, with a tenth.
    clock() { date +%s.%1N; }
    since() { echo "$(clock) $1" | awk '{ printf "%.1f", $1 - $2 }'; }
    # Waits up to SECONDS for the retained message of TOPIC to be VALUE (or, with VALUE
    # "*", to be there at all).
    wait_retained() {
        deadline=$(($(date +%s) + $3))
        while :; do
            value=$(retained "$1")
            if [ "$2" = "*" ]; then
                [ -z "$value" ] || return 0
            elif [ "$value" = "$2" ]; then
                return 0
            fi
            [ "$(date +%s)" -lt "$deadline" ] || return 1
            sleep 0.2
        done
    }
    # Reports whether the availability of PANEL becomes VALUE within SECONDS of what was
    # done at $started, which WHAT names; TOPIC is the panel's availability unless given (the
    # bridge's own is "bridge").
    expect_availability() {
        topic=${5:-availability}
        if wait_retained "rxp4417/$1/$topic" "$2" "$3"; then
            ok "$4: $topic $2 after $(since "$started") s"
        else
            bad "$4: $topic is '$(retained "rxp4417/$1/$topic")', not $2: $(log_of "rxp4417-bridge@$1.service" | tail -3)"
        fi
    }
    property() { systemctl show -p "$2" --value "$1"; }
    # Waits up to SECONDS for a property of a unit to be VALUE.
    wait_property() {
        deadline=$(($(date +%s) + $4))
        until [ "$(property "$1" "$2")" = "$3" ]; do
            [ "$(date +%s)" -lt "$deadline" ] || return 1
            sleep 0.2
        done
    }
    log_of() { journalctl -q -o cat -u "$1"; }
    test_unit=rxp4417-bridge@test.service
    tls_unit=rxp4417-bridge@tls.service
    test_topics=rxp4417/test

    # Started at boot, as enabled instances are.
    for unit in $test_unit $tls_unit; do
        if [ "$(property "$unit" ActiveState)" = active ]; then
            ok "$unit started at boot"
        else
            bad "$unit is $(property "$unit" ActiveState) after boot: $(log_of "$unit" | tail -5)"
        fi
    done
    started=$(clock)
    expect_availability test online 30 "booted"

    # Who the bridge runs as: a user of its own with the serial ports' group, nothing more.
    pid=$(property $test_unit MainPID)
    dialout=$(getent group dialout | cut -d: -f3)
    status=/proc/$pid/status
    uid=$(awk '/^Uid:/ { print $2 }' "$status")
    if [ "$uid" -ne 0 ] && awk '/^Groups:/' "$status" | grep -qw "$dialout" &&
        grep -q '^NoNewPrivs:[[:space:]]*1' "$status" && grep -q '^Seccomp:[[:space:]]*2' "$status" &&
        grep -q '^CapEff:[[:space:]]*0000000000000000' "$status"; then
        ok "the bridge runs as uid $uid with the group dialout, no capabilities, no new privileges, a system call filter"
    else
        bad "the bridge's credentials: $(grep -E '^(Uid|Groups|NoNewPrivs|Seccomp|CapEff):' "$status" | tr '\n' ' ')"
    fi

    # What a subscriber receives.
    missing=""
    for item in state link zone/1/state zone/1/voltage trouble/0 temperature gsm_level \
        supply_voltage modem_state events_in_log group/1 group/2; do
        wait_retained "$test_topics/$item" "*" 10 || missing="$missing $item"
    done
    if [ -z "$missing" ]; then
        ok "retained state, link and item topics arrive ($test_topics/zone/1/state = $(retained $test_topics/zone/1/state), temperature = $(retained $test_topics/temperature))"
    else
        bad "no retained message on:$missing"
    fi
    case $(retained $test_topics/state) in
    "{"*"zones"*"}") ok "$test_topics/state is the JSON object of the panel's texts" ;;
    *) bad "$test_topics/state is '$(retained $test_topics/state)'" ;;
    esac
    event=$(sub -t $test_topics/event -C 1 -W 5 2>/dev/null || true)
    case $event in
    "{"*"changes"*"}") ok "events arrive on $test_topics/event" ;;
    *) bad "no event on $test_topics/event within 5 s: '$event'" ;;
    esac
    sub -v -t 'homeassistant/+/rxp4417_test/+/config' -W 3 --retained-only >/tmp/discovery 2>/dev/null || true
    configs=$(wc -l </tmp/discovery)
    malformed=$(grep -v -c -e '"unique_id":"rxp4417_test_[^"]*"' /tmp/discovery || true)
    unavailable=$(grep -v -c -F '"availability":[{"topic":"rxp4417/test/bridge"}' /tmp/discovery || true)
    if [ "$configs" -gt 0 ] && [ "$malformed" -eq 0 ] && [ "$unavailable" -eq 0 ] &&
        grep -q '^homeassistant/binary_sensor/' /tmp/discovery && grep -q '^homeassistant/sensor/' /tmp/discovery &&
        grep -q '^homeassistant/event/' /tmp/discovery; then
        ok "$configs Home Assistant discovery configurations, each with unique_id and the bridge's availability"
    else
        bad "discovery: $configs configurations, $malformed without unique_id, $unavailable without the bridge's availability"
    fi

    # The log: the bridge's own lines in the journal, the password nowhere.
    if log_of $test_unit | grep -q 'rxp4417-bridge\[test\]: connected to the broker localhost:1883' &&
        log_of $test_unit | grep -q 'rxp4417-bridge\[test\]: frames arrive'; then
        ok "the journal has the bridge's lines: $(log_of $test_unit | grep -m1 'frames arrive')"
    else
        bad "the journal lacks the bridge's lines: $(log_of $test_unit | tail -5)"
    fi

    # The line lost and back under the same name, as when the adapter is unplugged.
    started=$(clock)
    systemctl stop rxp4417-check-sim@test.service
    expect_availability test offline 10 "the port removed"
    started=$(clock)
    systemctl start rxp4417-check-sim@test.service
    expect_availability test online 15 "the port made again"

    # The broker restarted: the bridge connects again and publishes its state again.
    connections=$(log_of $test_unit | grep -c 'connected to the broker' || true)
    started=$(clock)
    systemctl restart mosquitto.service
    deadline=$(($(date +%s) + 30))
    while [ "$(log_of $test_unit | grep -c 'connected to the broker' || true)" -le "$connections" ] &&
        [ "$(date +%s)" -lt "$deadline" ]; do
        sleep 0.2
    done
    if [ "$(log_of $test_unit | grep -c 'connected to the broker' || true)" -gt "$connections" ] &&
        wait_retained $test_topics/availability online 10; then
        ok "the broker restarted: connected again and online after $(since "$started") s"
    else
        bad "the broker restarted: not connected again: $(log_of $test_unit | tail -3)"
    fi

    # A stop publishes offline itself and ends cleanly.
    started=$(clock)
    systemctl stop $test_unit
    if wait_retained $test_topics/availability offline 3 &&
        [ "$(property $test_unit Result)" = success ]; then
        ok "systemctl stop: offline, result success, in $(since "$started") s"
    else
        bad "systemctl stop: availability '$(retained $test_topics/availability)', result $(property $test_unit Result)"
    fi
    systemctl start $test_unit
    wait_retained $test_topics/availability online 15 || bad "no online after systemctl start"

    # kill -9: the broker's last will says offline, systemd restarts the bridge, and the
    # killed bridge leaves no lock file behind that would keep others off the port.
    restarts=$(property $test_unit NRestarts)
    pid=$(property $test_unit MainPID)
    uid=$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")
    started=$(clock)
    systemctl kill -s KILL $test_unit
    expect_availability test offline 5 "kill -9, the broker's last will" bridge
    left=$(find /run/lock -maxdepth 1 -user "$uid" 2>/dev/null || true)
    if [ -z "$left" ]; then
        ok "kill -9: no lock file of the killed bridge in /run/lock"
    else
        bad "kill -9: the killed bridge left $left (mode $(stat -c %a "$left")), which keeps other users off the port"
    fi
    if wait_property $test_unit NRestarts $((restarts + 1)) 20 &&
        wait_property $test_unit ActiveState active 5; then
        ok "kill -9: restarted by Restart=on-failure after $(since "$started") s"
    else
        bad "kill -9: not restarted: $(property $test_unit ActiveState) $(property $test_unit SubState)"
    fi
    # A pseudo-terminal that a killed program had in exclusive mode stays so, for all but
    # root, until it is made again (a USB adapter's port is free once nobody has it open).
    started=$(clock)
    systemctl restart rxp4417-check-sim@test.service
    expect_availability test online 15 "kill -9, then a new pseudo-terminal"

    # The other instance: the line over TCP, the broker over TLS with a CA file.
    if wait_retained rxp4417/tls/availability online 10 && wait_retained rxp4417/tls/state "*" 5 &&
        log_of $tls_unit | grep -q 'connected to the broker localhost:8883'; then
        ok "$tls_unit: line over TCP, broker over TLS (8883), online with state"
    else
        bad "$tls_unit: availability '$(retained rxp4417/tls/availability)': $(log_of $tls_unit | tail -3)"
    fi
    started=$(clock)
    systemctl kill -s KILL $tls_unit
    expect_availability tls offline 5 "$tls_unit: kill -9, the broker's last will" bridge
    # The panel's availability stays as it was; the bridge's says it is back.
    expect_availability tls online 30 "$tls_unit: kill -9, restarted by itself" bridge
    expect_availability tls online 10 "$tls_unit: kill -9, restarted, frames again"

    # What is not restarted: a configuration file or a password file it cannot read.
    for case in "bad 2 unknown key" "nopass 243 step CREDENTIALS"; do
        # shellcheck disable=SC2086 # the case's words
        set -- $case
        instance=$1 code=$2
        shift 2
        unit=rxp4417-bridge@$instance.service
        systemctl start "$unit" 2>/dev/null || true
        if wait_property "$unit" ActiveState failed 5 && [ "$(property "$unit" ExecMainStatus)" = "$code" ] &&
            log_of "$unit" | grep -q "$*"; then
            ok "$unit: exit status $code, failed, not restarted"
        else
            bad "$unit: $(property "$unit" ActiveState) $(property "$unit" SubState), status $(property "$unit" ExecMainStatus): $(log_of "$unit" | tail -3)"
        fi
        systemctl reset-failed "$unit" 2>/dev/null || true
    done
    # What is: credentials the broker refuses (exit status 3), tried again a few times, then
    # given up (a drop-in of the check makes the tries a second apart, not ten). Its password
    # file others may read is warned of.
    unit=rxp4417-bridge@wrongpw.service
    started=$(clock)
    systemctl start "$unit"
    if wait_property "$unit" SubState auto-restart 10 && [ "$(property "$unit" ExecMainStatus)" = 3 ] &&
        log_of "$unit" | grep -q "wrong user name or password"; then
        ok "$unit: refused credentials said, exit status 3, restart pending"
    else
        bad "$unit: $(property "$unit" SubState), status $(property "$unit" ExecMainStatus): $(log_of "$unit" | tail -3)"
    fi
    if wait_property "$unit" SubState failed 30 && journalctl -q -u "$unit" | grep -q "Start request repeated too quickly"; then
        ok "$unit: given up after $(log_of "$unit" | grep -c "wrong user name or password") tries in $(since "$started") s (the start limit)"
    else
        bad "$unit: not given up: $(property "$unit" ActiveState) $(property "$unit" SubState), $(property "$unit" NRestarts) restarts"
    fi
    if log_of "$unit" | grep -q "warning: other users can read the password file /etc/rxp4417/bridge-wrongpw.password (mode 0644)"; then
        ok "$unit: a password file others may read is warned of"
    else
        bad "$unit: no warning of its password file (mode $(stat -c %a /etc/rxp4417/bridge-wrongpw.password)): $(log_of "$unit" | head -3)"
    fi
    systemctl reset-failed "$unit" 2>/dev/null || true

    # The device filter: the serial ports' groups and the standard pseudo devices alone. A
    # shell moved into the bridge's control group opens what the bridge could: not
    # /dev/net/tun, which the container's root opens elsewhere.
    port=$(readlink -f /dev/serial/by-id/usb-RXP4417_Simulated_Panel_test-if00-port0)
    cgroup=$(find /sys/fs/cgroup -type d -name "$test_unit" | head -1)
    # Whether a shell in the bridge's control group may open FILE: "opened", or why not.
    open_there() {
        sh -c "echo \$\$ >'$cgroup/cgroup.procs' && exec 3<'$1' && echo opened" 2>&1 | tail -1 | sed 's/.*: //'
    }
    if systemd-run --wait -q -p DevicePolicy=closed /bin/sh -c 'exec 3</dev/net/tun' 2>/dev/null; then
        # A container whose systemd may not load programs into the kernel (BPF, which device
        # filters are) enforces no device filter at all: a real system does.
        note "the bridge's device filter not checked: this container's systemd enforces none"
    else
        tun=$(open_there /dev/net/tun) null=$(open_there /dev/null) serial=$(open_there "$port")
        if [ "$tun" != opened ] && [ "$null" = opened ] && [ "$serial" = opened ]; then
            ok "the bridge's devices: /dev/net/tun refused ($tun), /dev/null and the serial port $port opened"
        else
            bad "the bridge's devices ($(property $test_unit DevicePolicy), $cgroup): /dev/net/tun $tun, /dev/null $null, $port $serial"
        fi
    fi

    # No password in any log, command line or environment.
    wrong_password=$(cat /etc/rxp4417/bridge-wrongpw.password)
    exposed=""
    for password in "$bridge_password" "$wrong_password"; do
        journalctl -q -o cat | grep -qF "$password" && exposed="$exposed journal"
        grep -rqF "$password" /var/log/mosquitto && exposed="$exposed mosquitto-log"
        for unit in $test_unit $tls_unit; do
            pid=$(property "$unit" MainPID)
            if [ "$pid" -eq 0 ]; then
                bad "$unit is not running: $(property "$unit" ActiveState) $(property "$unit" Result): $(log_of "$unit" | tail -3)"
                continue
            fi
            tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qF "$password" && exposed="$exposed cmdline"
            tr '\0' '\n' <"/proc/$pid/environ" | grep -qF "$password" && exposed="$exposed environment"
        done
    done
    if [ -z "$exposed" ]; then
        ok "no password in the journal, the broker's log, a command line or an environment"
    else
        bad "a password appears in:$exposed"
    fi

    echo "systemd-analyze security $test_unit:"
    systemd-analyze security --no-pager $test_unit | grep -e '✗' -e 'Overall exposure' | sed 's/^/      /'
    [ "$failures" -eq 0 ] || echo "$failures checks failed"
    [ "$failures" -eq 0 ]
}

if [ "${1:-}" = "--inside" ]; then
    inside
    exit
fi

# ----------------------------------------------------------------------------------------
# Outside: the system made, the package installed, the system booted, the checks run.
# ----------------------------------------------------------------------------------------
fail() {
    echo "service check: $*" >&2
    exit 1
}
# The host, not the service, stands in the way.
unable() {
    echo "service check: cannot be run on this host: $*" >&2
    exit 77
}
cache=""
if [ "${1:-}" = "--cache" ]; then
    [ $# -ge 2 ] || fail "--cache needs a folder"
    cache=$2
    shift 2
fi
source=${1:-build}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || fail "must run as root: it makes a system and boots it in a container"
for tool in debootstrap systemd-nspawn nsenter; do
    command -v $tool >/dev/null 2>&1 || fail "$tool is missing (apt-get install debootstrap systemd-container)"
done

clock() { date +%s.%1N; }
stage_start=$(clock)
stage() {
    echo "$(clock) $stage_start" | awk -v name="$1" '{ printf "-- %s: %.1f s\n", name, $1 - $2 }'
    stage_start=$(clock)
}
whole_start=$stage_start

scratch=$(mktemp -d /var/tmp/rxp4417-service-XXXXXX)
root=$scratch/root
nspawn_pid=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
        # SIGTERM asks the container's systemd to shut down.
        kill "$nspawn_pid" 2>/dev/null || true
        tries=0
        while kill -0 "$nspawn_pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
            sleep 0.2
            tries=$((tries + 1))
        done
        kill -KILL "$nspawn_pid" 2>/dev/null || true
    fi
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if [ -d "$source" ]; then
    touch "$scratch/stamp"
    (cd "$source" && cpack -G DEB >/dev/null)
    deb=$(find "$source" -maxdepth 1 -name "rxp4417_*.deb" -newer "$scratch/stamp")
    [ "$(echo "$deb" | wc -w)" -eq 1 ] || fail "expected one new .deb in $source, found: $deb"
    stage "package made ($(basename "$deb"))"
else
    deb=$source
fi
[ -f "$deb" ] || fail "no package $deb"

mkdir "$root"
if [ -n "$cache" ] && [ -f "$cache/bookworm.tar" ]; then
    tar -xpf "$cache/bookworm.tar" --numeric-owner -C "$root"
    stage "Debian 12 system unpacked from $cache"
else
    debootstrap --variant=minbase \
        --include=systemd,systemd-sysv,dbus,mosquitto,mosquitto-clients,socat,openssl,procps \
        bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
        unable "debootstrap failed: $(tail -5 "$scratch/debootstrap.log")"
    if [ -n "$cache" ]; then
        mkdir -p "$cache"
        tar -cpf "$cache/bookworm.tar" --numeric-owner -C "$root" .
    fi
    stage "Debian 12 system made by debootstrap"
fi

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
cp "$deb" "$root/tmp/rxp4417.deb"
in_root sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends /tmp/rxp4417.deb' \
    >"$scratch/install.log" 2>&1 || fail "installing the package failed: $(tail -5 "$scratch/install.log")"
rm "$root/tmp/rxp4417.deb"
stage "package installed with apt"

# What an installed system has and a debootstrapped one lacks.
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
echo rxp4417-check >"$root/etc/hostname"

secret() { od -An -N12 -tx1 /dev/urandom | tr -d ' \n'; }
bridge_password=$(secret)
watcher_password=$(secret)

# The broker: passwords on both listeners, TLS on 8883 with a certificate of our own
# authority for the name localhost.
certs=$root/etc/mosquitto/certs
in_root sh -c '
    set -e
    cd /etc/mosquitto/certs
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=rxp4417-check-authority \
        -keyout ca.key -out ca.pem
    openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out server.csr
    printf "subjectAltName=DNS:localhost\n" >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
        -extfile server.ext -out server.pem
    chown mosquitto server.key
' >"$scratch/openssl.log" 2>&1 || fail "making the certificates failed: $(tail -5 "$scratch/openssl.log")"
cat >"$root/etc/mosquitto/conf.d/rxp4417-check.conf" <<EOF
password_file /etc/mosquitto/passwd
allow_anonymous false
listener 1883 localhost
listener 8883 localhost
certfile /etc/mosquitto/certs/server.pem
keyfile /etc/mosquitto/certs/server.key
EOF
in_root mosquitto_passwd -c -b /etc/mosquitto/passwd rxp4417 "$bridge_password"
in_root mosquitto_passwd -b /etc/mosquitto/passwd watcher "$watcher_password"
in_root chown root:mosquitto /etc/mosquitto/passwd
chmod 0640 "$root/etc/mosquitto/passwd"
(umask 077 && echo "$watcher_password" >"$root/root/watcher.password")

# The panels: a simulator on a pseudo-terminal named and owned as udev does a USB
# serial adapter, and another one whose line socat serves over TCP.
cat >"$root/etc/systemd/system/rxp4417-check-sim@.service" <<'EOF'
[Unit]
Description=Simulated RXP4417 panel %i on a pseudo-terminal

[Service]
Environment=LINK=/dev/serial/by-id/usb-RXP4417_Simulated_Panel_%i-if00-port0
ExecStartPre=/bin/mkdir -p /dev/serial/by-id
ExecStart=/usr/bin/rxp4417-sim --link ${LINK}
ExecStartPost=/bin/sh -c 'until [ -e "$$LINK" ]; do sleep 0.05; done; device=$$(readlink -f "$$LINK"); chown root:dialout "$$device"; chmod 0660 "$$device"'

[Install]
WantedBy=multi-user.target
EOF
cat >"$root/etc/systemd/system/rxp4417-check-tcp.service" <<'EOF'
[Unit]
Description=Simulated RXP4417 panel tcp served on TCP port 4001
Requires=rxp4417-check-sim@tcp.service
After=rxp4417-check-sim@tcp.service

[Service]
ExecStart=/usr/bin/socat -U TCP-LISTEN:4001,bind=127.0.0.1,reuseaddr,fork OPEN:/dev/serial/by-id/usb-RXP4417_Simulated_Panel_tcp-if00-port0,rawer

[Install]
WantedBy=multi-user.target
EOF

# The bridges, configured as the guide says: test on the serial port, tls over TCP and
# TLS; bad (an unknown key), nopass (no password file) and wrongpw are started by the
# checks.
conf=$root/etc/rxp4417
install -d -m 0755 "$conf"
cp "$certs/ca.pem" "$conf/ca.pem"
bridge_conf() {
    cat >"$conf/bridge-$1.conf"
    [ $# -lt 2 ] || (umask 077 && echo "$2" >"$conf/bridge-$1.password")
}
bridge_conf test "$bridge_password" <<'EOF'
port = /dev/serial/by-id/usb-RXP4417_Simulated_Panel_test-if00-port0
mqtt = mqtt://rxp4417@localhost
panel-id = test
name = Test panel
EOF
bridge_conf tls "$bridge_password" <<'EOF'
tcp = localhost:4001
mqtt = mqtts://rxp4417@localhost
cafile = /etc/rxp4417/ca.pem
panel-id = tls
name = TLS panel
EOF
bridge_conf bad "" <<'EOF'
tcp = localhost:4999
mqtt = mqtt://localhost
colour = blue
EOF
bridge_conf nopass <<'EOF'
tcp = localhost:4999
mqtt = mqtt://rxp4417@localhost
EOF
bridge_conf wrongpw "$(secret)" <<'EOF'
tcp = localhost:4999
mqtt = mqtt://rxp4417@localhost
EOF
chmod 0644 "$conf/bridge-wrongpw.password"
install -d "$root/etc/systemd/system/rxp4417-bridge@wrongpw.service.d"
printf '[Service]\nRestartSec=1\n' >"$root/etc/systemd/system/rxp4417-bridge@wrongpw.service.d/check.conf"
in_root systemctl enable -q rxp4417-check-sim@test.service rxp4417-check-sim@tcp.service \
    rxp4417-check-tcp.service rxp4417-bridge@test.service rxp4417-bridge@tls.service
cp "$0" "$root/usr/local/sbin/rxp4417-service-check"
chmod 0755 "$root/usr/local/sbin/rxp4417-service-check"
stage "system configured"

# The boot. --register=no and --keep-unit: no machined or systemd needed on this side.
# The container's cgroups are then made under this process's own, under the same names
# for every container started from it: one check at a time boots.
exec 9>/run/lock/rxp4417-service-check
flock -w 900 9 || fail "another service check has been running for 15 minutes"
systemd-nspawn --boot --directory "$root" --private-network --register=no --keep-unit \
    --console=read-only --machine=rxp4417-check >"$scratch/console.log" 2>&1 </dev/null &
nspawn_pid=$!
leader=""
tries=0
while [ -z "$leader" ]; do
    kill -0 "$nspawn_pid" 2>/dev/null || unable "systemd-nspawn ended: $(tail -20 "$scratch/console.log")"
    tries=$((tries + 1))
    [ "$tries" -le 150 ] || unable "no container after 30 s: $(tail -20 "$scratch/console.log")"
    sleep 0.2
    leader=$(pgrep -P "$nspawn_pid" -x systemd || true)
done
inside_root() {
    nsenter --target "$leader" --all env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
tries=0
until state=$(inside_root systemctl is-system-running 2>/dev/null) &&
    { [ "$state" = running ] || [ "$state" = degraded ]; }; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || unable "the container did not finish booting in 60 s ($state)"
    sleep 0.2
done
[ "$state" = running ] || echo "the container's boot is $state: $(inside_root systemctl --failed --no-legend)"
stage "booted with systemd $(inside_root systemctl --version | sed -n '1s/^systemd \([0-9]*\).*/\1/p') as PID 1 ($state)"

status=0
inside_root /usr/local/sbin/rxp4417-service-check --inside || status=1
stage "checks"

inside_root systemctl poweroff >/dev/null 2>&1 || true
wait "$nspawn_pid" 2>/dev/null || true
nspawn_pid=""
stage "shut down"
echo "$(clock) $whole_start" | awk '{ printf "-- the whole check: %.1f s\n", $1 - $2 }'
exit "$status"
