#!/usr/bin/env bash
# A private sound-server script (pulse-server.sh, pipewire-server.sh) against what a test run
# does to it: a server folder deep in a clone, a second start while the server runs, a server
# process killed and the folder started again at once, programs that a busy machine is slow to
# start, a stop, a start that fails half-way, and a server of a user other than root.
#
#   server_script_test.sh SCRIPT SCRATCH PROGRAM
#
# PROGRAM is one the script starts after others, which the failing start finds broken.
# SCRATCH is scratch space, emptied first; the server folder lies deep inside it, where a
# socket's path (at most 107 bytes) would not fit.
set -euo pipefail

script=${1:?the server script}
scratch=${2:?a scratch folder}
late_program=${3:?a program the script starts late}
sink=tonwerk_null
folder=$scratch/server
while [ "${#folder}" -le 110 ]; do folder=$folder/deep-in-a-clone; done
tone=$scratch/tone.wav

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# The pid files of the server's processes (pulse-server.sh: pid, pacat.pid).
pid_files() {
    local file
    for file in "$folder/pid" "$folder"/*.pid; do
        [ -f "$file" ] && echo "$file"
    done
    return 0
}

value= # the PULSE_SERVER value of the last start
start() { value=$(bash "$script" start "$folder"); }
socket() { echo "${value#unix:}"; }

client() { PULSE_SERVER=$value timeout 10 "$@"; }

# What a client needs at once after a start: the server answers, the null sink is the default
# and it plays.
serves() {
    client pactl info >/dev/null 2>&1 || return 1
    [ "$(client pactl get-default-sink 2>/dev/null)" = "$sink" ] || return 1
    [ "$(client pactl get-default-source 2>/dev/null)" = "$sink.monitor" ] || return 1
    client paplay "$tone" 2>/dev/null
}

# processes_naming PATH...: the live processes that name one of the paths (folders, with their
# trailing /) in their command line or environment: what a server of the folder started.
processes_naming() {
    local proc path
    for proc in /proc/[0-9]*; do
        for path in "$@"; do
            if grep -qsF "$path" "$proc/cmdline" "$proc/environ"; then
                echo "${proc#/proc/}"
                break
            fi
        done
    done
    return 0
}

# The first line of each log and how many steps it holds.
logs_state() {
    local log
    for log in "$folder"/*.log; do
        echo "$(basename "$log"): $(head -n 1 "$log") ($(grep -c '^--- ' "$log") steps)"
    done
}

user_folder= # the unprivileged user's server, once started
# Whatever fails, no server of the test runs on; the logs of a failed run are shown.
finish() {
    bash "$script" stop "$folder" >/dev/null 2>&1 || true
    [ -z "$user_folder" ] || [ ! -d "$user_folder" ] || runuser -u nobody -- bash "$script" stop "$user_folder" >/dev/null 2>&1 || true
    if [ "$failures" -ne 0 ]; then
        local log
        for log in "$folder"/*.log; do
            echo "--- the end of $log:"
            tail -n 40 "$log"
        done
    fi
    rm -rf "$own_runtime"
}
own_runtime=
trap finish EXIT

rm -rf "$scratch"
mkdir -p "$folder"
sox -n -r 44100 -c 2 -b 16 "$tone" synth 0.2 sine 440
# The user's runtime folder, too long for a socket folder: the script takes one in /tmp instead.
export XDG_RUNTIME_DIR=$folder.runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

start
if serves; then pass "started in a folder of ${#folder} bytes"; else fail "the started server does not serve"; fi
sockets=$(dirname "$(socket)")
if [[ $sockets == /tmp/tonwerk-* ]] && [ "${#value}" -le 112 ] && [ -S "$(socket)" ] &&
    [ "$(stat -c %a "$sockets")" = 700 ]; then
    pass "the socket lies in a short private folder of its own: $value"
else
    fail "the server's socket is $value (folder mode $(stat -c %a "$sockets" 2>/dev/null))"
fi
logs_at_start=$(logs_state)

before=$(for file in $(pid_files); do cat "$file"; done)
first=$value
start
after=$(for file in $(pid_files); do cat "$file"; done)
[ "$value" = "$first" ] || fail "a second start prints '$value', the first '$first'"
if [ "$before" = "$after" ]; then
    pass "a second start keeps the running server"
else
    fail "a second start replaced the running server"
fi
[ "$(bash "$script" env "$folder")" = "$value" ] || fail "env does not print the running server"

# Each process of the server, ended each way, and the folder started again without a pause.
for name in $(pid_files); do
    name=$(basename "$name")
    for signal in TERM KILL; do
        start
        pid=$(cat "$folder/$name")
        kill -"$signal" "$pid"
        if start && serves; then
            pass "start right after SIG$signal to the process of $name"
        else
            fail "after SIG$signal to the process of $name ($pid), start did not bring a serving server back"
        fi
    done
done

# Every start adds to the logs: the first start's lines are still there.
while read -r log first_line; do
    log=${log%:}
    [ "$(head -n 1 "$folder/$log")" = "${first_line% (*}" ] || fail "the first start's lines of $log are gone"
done <<<"$logs_at_start"
[ "$(logs_state)" != "$logs_at_start" ] || fail "the restarts wrote nothing to the logs"
pass "the logs keep every start"

# On a busy machine a program started in the background is the shell, setsid or env for a while
# before it runs the program: not a program that has ended.
slow=$scratch/slow
mkdir -p "$slow"
printf '#!/bin/sh\nsleep 0.5\nexec %s "$@"\n' "$(command -v setsid)" >"$slow/setsid"
chmod +x "$slow/setsid"
bash "$script" stop "$folder"
if PATH=$slow:$PATH start && serves; then
    pass "a start whose programs are slow to run serves"
else
    fail "a start whose programs are slow to run does not serve"
fi

sockets=$(dirname "$(socket)")
bash "$script" stop "$folder"
[ -z "$(processes_naming "$folder/" "$sockets/")" ] || fail "processes run on after stop: $(processes_naming "$folder/" "$sockets/")"
[ -z "$(pid_files)" ] || fail "stop leaves pid files: $(pid_files)"
[ ! -e "$sockets" ] || fail "stop leaves the socket folder $sockets"
if [ -e "$folder/native" ] || [ -e "$folder/sockets" ]; then fail "stop leaves the links to the socket"; fi
bash "$script" env "$folder" >/dev/null 2>&1 && fail "env reports a server after stop"
bash "$script" stop "$folder" || fail "a second stop fails"
pass "stop"

# A program that ends at once in place of the late one: the start fails, and what it had started
# ends with it, its socket folder too. The user's runtime folder is short now: the socket
# folder is made there.
own_runtime=$(mktemp -d /tmp/tonwerk-test-runtime.XXXXXX)
broken=$scratch/broken
mkdir -p "$broken"
printf '#!/bin/sh\nexit 1\n' >"$broken/$late_program"
chmod +x "$broken/$late_program"
if XDG_RUNTIME_DIR=$own_runtime PATH=$broken:$PATH bash "$script" start "$folder" >/dev/null 2>&1; then
    fail "start succeeds with a broken $late_program"
elif [ -n "$(processes_naming "$folder/" "$own_runtime/")" ]; then
    fail "a failed start leaves processes running: $(processes_naming "$folder/" "$own_runtime/")"
elif [ -n "$(ls -A "$own_runtime")" ]; then
    fail "a failed start leaves its socket folder: $(ls -A "$own_runtime")"
else
    pass "a failed start leaves nothing running"
fi

# As a user without privileges (root's servers take realtime scheduling, others cannot). The
# checkout may lie in a folder only its owner can enter (a clone into mktemp -d): that user runs
# a copy of the scripts from a folder of its own. Root's runtime folder is not that user's: the
# socket folder goes to /tmp.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    user_root=$(mktemp -d /tmp/tonwerk-nobody.XXXXXX)
    mkdir -p "$user_root/scripts"
    cp "$script" "$(dirname "$script")/sound-server-lib.sh" "$user_root/scripts/"
    script=$user_root/scripts/$(basename "$script")
    user_folder=$user_root/server
    chmod -R a+rX "$user_root"
    mkdir -p "$user_folder"
    chown nobody "$user_folder"
    trap 'finish; rm -rf "$user_root"' EXIT
    if value=$(XDG_RUNTIME_DIR=$own_runtime runuser -u nobody -- bash "$script" start "$user_folder"); then
        if serves; then pass "started as nobody"; else fail "the server of nobody does not serve"; fi
        [ "$(stat -c %U "$(socket)")" = nobody ] || fail "the socket does not belong to nobody"
        [[ $(socket) == /tmp/tonwerk-* ]] || fail "the socket of nobody is $(socket)"
    else
        fail "start as nobody failed"
    fi
    runuser -u nobody -- bash "$script" stop "$user_folder" || fail "stop as nobody failed"
fi

[ "$failures" -eq 0 ]
