#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it (the layers of README.md,
# top down), so that the dependencies keep pointing down.
set -euo pipefail
src="$(cd "$(dirname "$0")/../src" && pwd)"

layers=(app startup ads visuals backend ui framework platform render engine)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    folder="$src/${layers[i]}"
    [ -d "$folder" ] || continue
    for ((j = 0; j < i; j++)); do
        if hits=$(grep -rnE "#include \"${layers[j]}/" "$folder"); then
            echo "src/${layers[i]} includes src/${layers[j]}, which lies above it:"
            echo "$hits" | sed "s|$src/|  src/|"
            status=1
        fi
    done
done
exit $status
