# shellcheck shell=bash
# Helpers of the private sound-server scripts (pulse-server.sh, pipewire-server.sh): the
# processes a server folder's pid files name, bounded waits, and what a client sees.
#
# The caller sets `dir` (the server folder) before it uses them.
# shellcheck disable=SC2154 # dir

server_value() { echo "unix:$dir/native"; }

read_pid() { if [ -f "$1" ]; then cat "$1"; fi; }

# The state letter of /proc/PID/stat ("PID (COMM) STATE ..."; COMM may hold spaces or ')').
process_state() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    echo "${stat%% *}"
}

# True while the pid names a process that has not ended. A killed process stays a zombie until
# its parent (often init, reaping at its own pace) collects it; a zombie serves nobody.
alive() {
    local state
    [ -n "${1:-}" ] && state=$(process_state "$1") && [ "$state" != Z ]
}

# True when the pid names a live process of that program (not a stranger that reused it).
runs() { alive "${1:-}" && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }

# wait_until SECONDS COMMAND...: polls the command every 0.1 s until it succeeds or the bound
# has passed.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

gone() {
    local pid
    for pid in "$@"; do
        if alive "$pid"; then return 1; fi
    done
}

# end_processes PID...: asks them to end, then kills what is left; returns once all are gone.
# A stopped (SIGSTOP) process is continued, or it would keep the request pending.
end_processes() {
    [ $# -gt 0 ] || return 0
    kill "$@" 2>/dev/null || true
    kill -CONT "$@" 2>/dev/null || true
    wait_until 10 gone "$@" && return 0
    kill -9 "$@" 2>/dev/null || true
    wait_until 10 gone "$@"
}

# A client's request with a bound: a stopped (SIGSTOP) server accepts the connection and never
# answers.
pactl_private() { PULSE_SERVER=$(server_value) timeout 5 pactl "$@" 2>/dev/null; }

server_answers() { pactl_private info >/dev/null; }

default_sink_is() { [ "$(pactl_private get-default-sink)" = "$1" ]; }
