#!/bin/bash
# Lists every #include in src/ that runs against the program's floors
# (doc/internals.md, Layout), every include of a back end or of the machine's
# private headers from the program, and source files that share a name. Exit
# status 1 when it lists anything. Each floor is a library linking only those below it, so the linker
# already refuses a call upward; this catches what it cannot see: headers alone
# (inline code, types, constants) and includes between folders of one floor.
#
#   1 devices/                               cp_devices   ground
#   2 canvas/ | ui/                          cp_canvas | cp_ui, side by side
#   3 shell/draw_state.*, edit/undo_buffer.* cp_settings  the settings floor
#   4 tools/                                 cp_tools
#   5 edit/ pcx/ print/ show/                cp_commands  (show may include edit and pcx)
#   6 the rest of shell/                     cp_shell     top
# The program may include platform/graph/graph.h, platform/machine/machine.h and
# platform/machine/wrap16.h (the 16-bit narrowing) only; src/main.cpp and
# src/web_main.cpp, the entries that run the machine, are outside the order.
set -uo pipefail
cd "$(dirname "$0")/.."

level() {
    case "$1" in
        devices/*) echo 1 ;;
        canvas/* | ui/*) echo 2 ;;
        shell/draw_state.* | edit/undo_buffer.*) echo 3 ;;
        tools/*) echo 4 ;;
        edit/* | pcx/* | print/* | show/*) echo 5 ;;
        shell/*) echo 6 ;;
        *) echo 0 ;;
    esac
}

folder() { echo "${1%%/*}"; }

found=0
report() {
    echo "$1:$2: includes \"$3\": $4"
    found=1
}

while IFS= read -r file; do
    rel=${file#src/}
    [ "$rel" = main.cpp ] || [ "$rel" = web_main.cpp ] && continue
    lineNo=0
    while IFS= read -r line; do
        lineNo=$((lineNo + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        inc=${BASH_REMATCH[1]}
        case "$rel" in
            platform/*)
                # Below the seam: nothing of the program; graph on the machine's seam only.
                case "$inc" in
                    platform/*) ;;
                    *) report "$file" "$lineNo" "$inc" "the platform includes the program" ;;
                esac
                case "$rel:$inc" in
                    platform/graph/*:platform/graph/* | platform/graph/*:platform/machine/machine.h | platform/graph/*:platform/machine/wrap16.h) ;;
                    platform/graph/*:*) report "$file" "$lineNo" "$inc" "the graphics library sits on machine.h only" ;;
                esac
                case "$rel:$inc" in
                    platform/machine/*:platform/backend/*) report "$file" "$lineNo" "$inc" "the machine includes a back end" ;;
                    platform/backend/sdl/*:platform/backend/headless/* | platform/backend/headless/*:platform/backend/sdl/* | \
                    platform/backend/web/*:platform/backend/sdl/* | platform/backend/web/*:platform/backend/headless/* | \
                    platform/backend/sdl/*:platform/backend/web/* | platform/backend/headless/*:platform/backend/web/*)
                        report "$file" "$lineNo" "$inc" "one back end includes the other" ;;
                esac
                continue ;;
        esac
        case "$inc" in
            platform/graph/graph.h | platform/machine/machine.h | platform/machine/wrap16.h) continue ;;
            platform/backend/*) report "$file" "$lineNo" "$inc" "the program includes a back end"; continue ;;
            platform/machine/host.h) report "$file" "$lineNo" "$inc" "the program includes the host's side of the machine"; continue ;;
            platform/*) report "$file" "$lineNo" "$inc" "the program includes a private platform header"; continue ;;
        esac
        from=$(level "$rel")
        to=$(level "$inc")
        [ "$to" = 0 ] && continue   # a header of the standard library or of no folder
        if [ "$to" -gt "$from" ]; then
            report "$file" "$lineNo" "$inc" "level $to from level $from"
        elif [ "$to" = "$from" ] && [ "$(folder "$rel")" != "$(folder "$inc")" ]; then
            case "$from:$(folder "$rel"):$(folder "$inc")" in
                3:*) ;;                          # the settings floor's files of shell and edit
                5:show:edit | 5:show:pcx) ;;     # the shows build on editing and picture files
                *) report "$file" "$lineNo" "$inc" "$(folder "$rel")/ and $(folder "$inc")/ side by side at level $from" ;;
            esac
        fi
    done < "$file"
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

# No two source files share a name, whatever their folders.
while IFS= read -r name; do
    echo "$name: more than one source file of this name: $(find src -name "$name" | sort | tr '\n' ' ')"
    found=1
done < <(find src -name '*.cpp' -printf '%f\n' | sort | uniq -d)

if [ "$found" = 0 ]; then echo "includes follow the layer order; no two source files share a name"; fi
exit "$found"
