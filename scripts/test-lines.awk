# Shortens CTest's output for a terminal of `width` columns (80 unless given): the line CTest
# prints as a test starts goes, and the line of a finished test, which CTest pads to the longest
# name, becomes its count, its name (shortened in the middle where it does not fit), its result
# and its time. Where a test did not pass or skip, the line keeps the full name, to run it again
# by. Every other line (a failed test's output, the summary) passes as it is.
#   ctest ... | awk -v width=80 -f test-lines.awk
BEGIN {
    if (width == "")
        width = 80
    result_width = 7  # "Passed", "Skipped", "Failed", "Timeout", "Not Run"
    time_width = 8    # "123.45 s"
}

/^ *Start +[0-9]+: / { next }

# "  3/980 Test   #5: NAME ........   Passed    0.06 sec"
match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) {
    count = substr($0, 1, RLENGTH)
    sub(/ Test +#[0-9]+: $/, "", count)
    rest = substr($0, RLENGTH + 1)
    name = rest
    sub(/ .*/, "", name)
    rest = substr(rest, length(name) + 1)
    time = ""
    if (match(rest, / +[0-9.]+ sec$/)) {
        time = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, 1, RSTART - 1)
        gsub(/^ +| sec$/, "", time)
        time = time " s"
    }
    result = rest
    sub(/^ *\.* */, "", result)
    sub(/^\*\*\*/, "", result)
    sub(/ +$/, "", result)
    if (result == "Passed" || result == "Skipped")
        print short_line(count, name, result, time)
    else
        print count " " name " ***" result (time == "" ? "" : " " time)
    fflush()
    next
}

{ print; fflush() }

# The name in a field that leaves room for the rest of the line: padded with dots as CTest does,
# or its start and end around "...".
function short_line(count, name, result, time,    room, head, tail, field) {
    room = width - length(count) - result_width - time_width - 3
    if (length(name) > room) {
        tail = int((room - 3) / 2)
        head = room - 3 - tail
        field = substr(name, 1, head) "..." substr(name, length(name) - tail + 1)
    } else {
        field = name
        if (length(name) + 2 <= room) {
            field = field " "
            while (length(field) < room)
                field = field "."
        }
    }
    return sprintf("%s %-" room "s %-" result_width "s %" time_width "s", count, field, result, time)
}
