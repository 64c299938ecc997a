# Prints "left top width height" of the object named `target` in a layout record, with left and
# top in the client coordinates of the record's root (the sum of the enclosing objects' places).
# A tool button without its own size takes its tool bar's ButtonWidth and ButtonHeight.
#   awk -v target=ToolButtonPlay -f dfm-bounds.awk MCIFrameKomp.dfm
function value(line) { sub(/^[^=]*= */, "", line); return line + 0 }

/^[ \t]*(object|inline|inherited)[ \t]/ {
    depth++
    name[depth] = $2
    sub(/:$/, "", name[depth])
    left[depth] = top[depth] = 0
    width[depth] = height[depth] = ""
    buttonWidth[depth] = buttonHeight[depth] = ""
    next
}
# Items of a collection close with "end" too.
/^[ \t]*item[ \t]*$/ { depth++; name[depth] = ""; next }
/^[ \t]*Left = /         { left[depth] = value($0); next }
/^[ \t]*Top = /          { top[depth] = value($0); next }
/^[ \t]*Width = /        { width[depth] = value($0); next }
/^[ \t]*Height = /       { height[depth] = value($0); next }
/^[ \t]*ButtonWidth = /  { buttonWidth[depth] = value($0); next }
/^[ \t]*ButtonHeight = / { buttonHeight[depth] = value($0); next }
/^[ \t]*end[ \t]*$/ {
    if (depth > 1 && name[depth] == target) {
        x = 0; y = 0
        for (d = 2; d <= depth; d++) { x += left[d]; y += top[d] }
        w = width[depth] != "" ? width[depth] : buttonWidth[depth - 1]
        h = height[depth] != "" ? height[depth] : buttonHeight[depth - 1]
        print x, y, w + 0, h + 0
        found = 1
    }
    depth--
}
END { if (!found) { print "no object " target > "/dev/stderr"; exit 1 } }
