# Compares the README's install table with the files an installation wrote. Prints one line per
# fault: an installed file that no row names, or a name of the table that nothing installed
# matches. A row's "where" column names files (`bin/TonwerkDlgTest`) or folders
# (`include/tonwerk/`); a folder's row may name the files in it in its "what" column
# (`FormDlg.h`, `vcl/...` for a folder of them): then it covers those only.
#   awk -f install-table.awk INSTALLED-LIST README.md
FNR == NR { installed[$0] = 1; next }

/^\| *where *\| *what *\|/ { table = 1; next }
table && !/^\|/ { table = 0 }
table && /^\|[ -]*\|/ { next }
table {
    rows++
    split($0, column, "|")
    where_count[rows] = tokens(column[2], wheres, rows)
    named_count[rows] = tokens(column[3], names, rows)
}

END {
    if (rows == 0) {
        print "the README has no install table (a header \"| where | what |\")"
        exit
    }
    for (file in installed)
        if (!covered(file))
            print "the install table does not name " file
    for (r = 1; r <= rows; r++)
        for (i = 1; i <= where_count[r]; i++)
            check_where(r, wheres[r, i])
}

# The backticked file and folder names of a column, as list[row, 1..n]; returns n.
function tokens(text, list, row,    n, name) {
    n = 0
    while (match(text, /`[^`]+`/)) {
        name = substr(text, RSTART + 1, RLENGTH - 2)
        text = substr(text, RSTART + RLENGTH)
        if (name ~ /^[A-Za-z0-9_.\/-]+$/ && name ~ /[.\/]/)
            list[row, ++n] = name
    }
    return n
}

function named(r, name,    i) {
    for (i = 1; i <= named_count[r]; i++)
        if (names[r, i] == name)
            return 1
    return 0
}

# A file installed below a folder's row, as the row names it: itself or its subfolder "sub/...".
function in_row(r, rest,    sub_folder) {
    if (named_count[r] == 0 || named(r, rest))
        return 1
    sub_folder = rest
    if (sub(/\/.*/, "/...", sub_folder) && named(r, sub_folder))
        return 1
    return 0
}

function covered(file,    r, i, where) {
    for (r = 1; r <= rows; r++)
        for (i = 1; i <= where_count[r]; i++) {
            where = wheres[r, i]
            if (where == file)
                return 1
            if (where ~ /\/$/ && index(file, where) == 1 && in_row(r, substr(file, length(where) + 1)))
                return 1
        }
    return 0
}

function check_where(r, where,    file, i, found, wanted) {
    found = 0
    for (file in installed)
        if (file == where || (where ~ /\/$/ && index(file, where) == 1))
            found = 1
    if (!found) {
        print "the install table names " where ", which nothing installed"
        return
    }
    if (where !~ /\/$/)
        return
    for (i = 1; i <= named_count[r]; i++) {
        wanted = where names[r, i]
        sub(/\.\.\.$/, "", wanted)
        found = 0
        for (file in installed)
            if (file == wanted || (wanted ~ /\/$/ && index(file, wanted) == 1))
                found = 1
        if (!found)
            print "the install table names " names[r, i] " in " where ", which nothing installed"
    }
}
