# shellcheck shell=bash
# Helpers of the private sound-server scripts (pulse-server.sh, pipewire-server.sh): where a
# server's sockets lie, the processes a server folder's pid files name, bounded waits, and what a
# client sees.
#
# The caller sets `dir` (the server folder) before it uses them.
# shellcheck disable=SC2154 # dir

# The server's sockets lie in a short private folder of its own, named by the link DIR/sockets:
# a Unix socket's path holds at most 107 bytes, and DIR may lie deep in a clone. DIR/native links
# to the PulseAudio socket, for clients that name it by a short DIR.
socket_folder() { readlink "$dir/sockets"; }

server_value() {
    local folder
    folder=$(socket_folder) || return 1
    echo "unix:$folder/native"
}

# make_socket_folder NAME: a new socket folder for the server NAME, private to the user; in
# XDG_RUNTIME_DIR where that is the user's own and short, else in /tmp.
make_socket_folder() {
    local base=/tmp folder
    if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ "${#XDG_RUNTIME_DIR}" -le 50 ] &&
        [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ] && [ -w "$XDG_RUNTIME_DIR" ]; then
        base=$XDG_RUNTIME_DIR
    fi
    folder=$(mktemp -d "$base/tonwerk-$1.XXXXXX") || return 1
    ln -sfn "$folder" "$dir/sockets"
    ln -sfn "$folder/native" "$dir/native"
}

# The socket folder (only one these scripts made: the user's own, named tonwerk-*) and its links.
remove_socket_folder() {
    local folder
    if folder=$(socket_folder) && [[ ${folder##*/} == tonwerk-* ]] &&
        [ -d "$folder" ] && [ ! -L "$folder" ] && [ -O "$folder" ]; then
        rm -rf "$folder"
    fi
    rm -f "$dir/sockets" "$dir/native"
}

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

executed_or_ended() { runs "$1" "$2" || ! alive "$1"; }

# until_executed PID PROGRAM: waits until a process just started in the background runs the
# program, and fails when it ended first. Until then it is the shell, setsid or env that leads
# to the program: neither the program nor ended, however long a busy machine takes to get there.
until_executed() { wait_until 30 executed_or_ended "$1" "$2" && runs "$1" "$2"; }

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

# log_start LOG WHAT: marks the start of a step in its log; a log holds every step's lines.
log_start() { echo "--- $(date '+%F %T.%N'): $2" >>"$1"; }

# A client's request with a bound: a stopped (SIGSTOP) server accepts the connection and never
# answers. Without a socket folder there is no server to ask (and an empty PULSE_SERVER would
# reach the user's own).
pactl_private() {
    local value
    value=$(server_value) || return 1
    PULSE_SERVER=$value timeout 5 pactl "$@" 2>/dev/null
}

server_answers() { pactl_private info >/dev/null; }

default_sink_is() { [ "$(pactl_private get-default-sink)" = "$1" ]; }
