#!/usr/bin/env bash
# A private sound-server script (pulse-server.sh, pipewire-server.sh) against what a test run
# does to it: a second start while the server runs, a server process killed and the folder
# started again at once, a stop, a start that fails half-way, and a server of a user other than
# root.
#
#   server_script_test.sh SCRIPT FOLDER PROGRAM
#
# PROGRAM is one the script starts after others, which the failing start finds broken.
# FOLDER is scratch space, emptied first; FOLDER.broken and FOLDER.tone.wav are used too.
set -euo pipefail

script=${1:?the server script}
folder=${2:?a scratch folder}
late_program=${3:?a program the script starts late}
sink=tonwerk_null
tone=$folder.tone.wav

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

client() { PULSE_SERVER="unix:$folder/native" timeout 10 "$@"; }

# What a client needs at once after a start: the server answers, the null sink is the default
# and it plays.
serves() {
    client pactl info >/dev/null 2>&1 || return 1
    [ "$(client pactl get-default-sink 2>/dev/null)" = "$sink" ] || return 1
    [ "$(client pactl get-default-source 2>/dev/null)" = "$sink.monitor" ] || return 1
    client paplay "$tone" 2>/dev/null
}

# The live processes that name the folder in their command line or environment: what a server
# of the folder started (this test names the folder, but not as a path's parent).
processes_of_folder() {
    local proc
    for proc in /proc/[0-9]*; do
        if grep -qsF "$folder/" "$proc/cmdline" "$proc/environ"; then echo "${proc#/proc/}"; fi
    done
    return 0
}

user_folder= # the unprivileged user's server, once started
# Whatever fails, no server of the test runs on.
stop_all() {
    bash "$script" stop "$folder" >/dev/null 2>&1 || true
    [ -z "$user_folder" ] || [ ! -d "$user_folder" ] || runuser -u nobody -- bash "$script" stop "$user_folder" >/dev/null 2>&1 || true
}
trap stop_all EXIT

rm -rf "$folder"
mkdir -p "$folder"
sox -n -r 44100 -c 2 -b 16 "$tone" synth 0.2 sine 440

bash "$script" start "$folder" >/dev/null
if serves; then pass "started"; else fail "the started server does not serve"; fi

before=$(for file in $(pid_files); do cat "$file"; done)
value=$(bash "$script" start "$folder")
after=$(for file in $(pid_files); do cat "$file"; done)
[ "$value" = "unix:$folder/native" ] || fail "a second start prints '$value'"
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
        bash "$script" start "$folder" >/dev/null
        pid=$(cat "$folder/$name")
        kill -"$signal" "$pid"
        if bash "$script" start "$folder" >/dev/null && serves; then
            pass "start right after SIG$signal to the process of $name"
        else
            fail "after SIG$signal to the process of $name ($pid), start did not bring a serving server back"
        fi
    done
done

bash "$script" stop "$folder"
[ -z "$(processes_of_folder)" ] || fail "processes run on after stop: $(processes_of_folder)"
[ -z "$(pid_files)" ] || fail "stop leaves pid files: $(pid_files)"
[ ! -e "$folder/native" ] || fail "stop leaves the socket"
[ ! -e "$folder/runtime" ] || fail "stop leaves the runtime folder"
bash "$script" env "$folder" >/dev/null 2>&1 && fail "env reports a server after stop"
bash "$script" stop "$folder" || fail "a second stop fails"
pass "stop"

# A program that ends at once in place of the late one: the start fails, and what it had started
# ends with it.
broken=$folder.broken
mkdir -p "$broken"
printf '#!/bin/sh\nexit 1\n' >"$broken/$late_program"
chmod +x "$broken/$late_program"
if PATH=$broken:$PATH bash "$script" start "$folder" >/dev/null 2>&1; then
    fail "start succeeds with a broken $late_program"
elif [ -n "$(processes_of_folder)" ]; then
    fail "a failed start leaves processes running: $(processes_of_folder)"
else
    pass "a failed start leaves nothing running"
fi

# As a user without privileges (root's servers take realtime scheduling, others cannot). The
# checkout may lie in a folder only its owner can enter (a clone into mktemp -d): that user runs
# a copy of the scripts from a folder of its own.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    user_root=$(mktemp -d /tmp/tonwerk-nobody.XXXXXX)
    mkdir -p "$user_root/scripts"
    cp "$script" "$(dirname "$script")/sound-server-lib.sh" "$user_root/scripts/"
    script=$user_root/scripts/$(basename "$script")
    user_folder=$user_root/server
    chmod -R a+rX "$user_root"
    mkdir -p "$user_folder"
    chown nobody "$user_folder"
    trap 'stop_all; rm -rf "$user_root"' EXIT
    if runuser -u nobody -- bash "$script" start "$user_folder" >/dev/null; then
        if folder=$user_folder serves; then pass "started as nobody"; else fail "the server of nobody does not serve"; fi
        [ "$(stat -c %U "$user_folder/native")" = nobody ] || fail "the socket does not belong to nobody"
    else
        fail "start as nobody failed"
    fi
    runuser -u nobody -- bash "$script" stop "$user_folder" || fail "stop as nobody failed"
fi

[ "$failures" -eq 0 ]
