# Writes the files that a README shows: a fenced block whose last line of text before it ends with
# ":" and names a file in backticks (`CMakeLists.txt`:) becomes that file in the folder `out`.
# With -v tree=FOLDER/ it takes instead the blocks named by a path in that folder of the source
# tree (`examples/qt_example/main.cpp`:), each written under its name in the folder.
# Prints the names of the files written, one a line.
#   awk -v out=DIR [-v tree=FOLDER/] -f readme-files.awk README.md
BEGIN { pattern = "`" tree "[A-Za-z0-9_]+\\.[A-Za-z0-9]+`" }
/^```/ {
    if (!inside) {
        inside = 1
        name = ""
        if (previous ~ /:$/ && match(previous, pattern)) {
            name = substr(previous, RSTART + 1 + length(tree), RLENGTH - 2 - length(tree))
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
