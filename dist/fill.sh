#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A template's @MODE13_NAME@ words replaced by the files of that NAME in a
# directory of parts (each part's text as it stands, its last newline
# dropped). Nothing else of the text is touched: any other @WORD@ stays. A
# word with no part is a mistake.
#
#   fill.sh TEMPLATE PARTS_DIR >OUTPUT
set -euo pipefail
awk -v parts="$2" '
function slurp(file,    text, line) {
    text = ""
    while ((getline line < file) > 0) text = text (text == "" ? "" : "\n") line
    close(file)
    return text
}
{
    line = $0; done = ""
    while (match(line, /@MODE13_[A-Z_]+@/)) {
        file = parts "/" substr(line, RSTART + 1, RLENGTH - 2)
        if ((getline probe < file) < 0) {
            print "fill.sh: no part for " substr(line, RSTART, RLENGTH) > "/dev/stderr"
            exit 1
        }
        close(file)
        done = done substr(line, 1, RSTART - 1) slurp(file)
        line = substr(line, RSTART + RLENGTH)
    }
    print done line
}' "$1"
