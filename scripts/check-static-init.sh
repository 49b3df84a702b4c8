#!/bin/bash
# Lists every object of the program's floors (cp_devices .. cp_shell) and of the
# platform (cp_graph, cp_machine, cp_headless, cp_sdl) that runs code at static
# initialisation: a global with a constructor or a non-trivial destructor. Exit
# status 1 when it lists anything. State gets its start values from its unit's
# Init routine, so that starting the program twice in one process starts clean
# both times.
#
#   bash scripts/check-static-init.sh [BUILD_DIR]    (default build/; build it first)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
found=0
checked=0
for target in cp_devices cp_canvas cp_ui cp_settings cp_tools cp_commands cp_shell cp_graph cp_machine cp_headless cp_sdl; do
    dir="$build/CMakeFiles/$target.dir"
    if [ ! -d "$dir" ]; then
        echo "check-static-init: no $dir (build first)" >&2
        exit 2
    fi
    while IFS= read -r -d '' object; do
        checked=$((checked + 1))
        if nm "$object" | grep -q '_GLOBAL__sub_I'; then
            echo "static initialiser: ${object#"$build/CMakeFiles/"}"
            found=1
        fi
    done < <(find "$dir" -name '*.o' -print0)
done
if [ "$checked" -eq 0 ]; then
    echo "check-static-init: no objects under $build/CMakeFiles" >&2
    exit 2
fi
if [ "$found" -eq 0 ]; then echo "no static initialisers in $checked objects"; fi
exit "$found"
