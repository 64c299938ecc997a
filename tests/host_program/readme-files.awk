# Writes the files that a README shows: a fenced block whose last line of text before it ends with
# ":" and names a file in backticks (`CMakeLists.txt`:) becomes that file in the folder `out`.
# Prints the names of the files written, one a line.
#   awk -v out=DIR -f readme-files.awk README.md
/^```/ {
    if (!inside) {
        inside = 1
        name = ""
        if (previous ~ /:$/ && match(previous, /`[A-Za-z0-9_]+\.[A-Za-z0-9]+`/)) {
            name = substr(previous, RSTART + 1, RLENGTH - 2)
            file = out "/" name
            printf "" > file
            print name
        }
    } else {
        inside = 0
        if (name != "")
            close(file)
    }
    next
}
inside {
    if (name != "")
        print > file
    next
}
NF { previous = $0 }
