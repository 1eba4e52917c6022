#!/usr/bin/env bash
# Fails when the README's table of script actions differs from what `shell --script-actions`
# prints, naming the first row that differs, so that the two cannot drift apart.
set -uo pipefail
shell="$1"
readme="$2"

if ! printed=$("$shell" --script-actions); then
    echo "shell --script-actions failed"
    exit 1
fi
# The table that follows the "### Scripts" heading, up to its first line that is not a row.
table='/^### / { section = $0 == "### Scripts" }
    section && /^\| action \| meaning \|$/ { table = 1 }
    table && !/^\|/ { exit }'
listed=$(awk "$table table { print }" "$readme")
first=$(awk "$table table { print NR; exit }" "$readme")

row=1
while :; do
    want=$(sed -n "${row}p" <<<"$printed")
    have=$(sed -n "${row}p" <<<"$listed")
    if [ "$want" != "$have" ]; then
        echo "$readme:$((${first:-1} + row - 1)): the table of script actions differs from" \
            "shell --script-actions at its row $row:"
        echo "  README:  ${have:-(no row)}"
        echo "  printed: ${want:-(no row)}"
        exit 1
    fi
    [ -n "$want" ] || exit 0
    row=$((row + 1))
done
