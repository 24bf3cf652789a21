#!/usr/bin/env bash
# Checks who may include what (docs/architecture.md):
#  - nothing in engine/ includes a header of the game (src/) or its build settings;
#  - the engine core (engine/ outside its platform folders) includes no SDL,
#    curl, SQLite or ICU header;
#  - nothing in src/ includes a platform header, nor SDL, curl or SQLite,
#    except src/dictionary, which reads its database through SQLite itself;
#  - "solochain" appears in engine/ only in comments.
# usage: check_layers.sh SOURCE_DIR
set -uo pipefail
root="$1"
cd "$root" || exit 2
failures=0
complain() {
    echo "layers: $1" >&2
    echo "$2" | sed 's/^/  /' >&2
    failures=$((failures + 1))
}

# A quoted include that names a file of src/ or host/ and none of the engine's own.
found=""
while IFS= read -r hit; do
    header="$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"$hit")"
    [[ -e "engine/src/$header" || -e "engine/include/$header" ]] && continue
    if [[ -e "src/$header" || -e "host/include/$header" || "$header" == BuildSettings.h ]]; then found+="$hit"$'\n'; fi
done < <(grep -rnE '#include[[:space:]]*"' engine/ || true)
[[ -z "$found" ]] || complain "the engine includes the game's or the host's headers" "$found"

core_files="$(find engine/include engine/src -name '*.h' -o -name '*.cpp' | grep -v '/platform/' || true)"
found="$(echo "$core_files" | xargs grep -nE '#include[[:space:]]*[<"](SDL|curl/|sqlite3|unicode/)' || true)"
[[ -z "$found" ]] || complain "the engine core includes SDL, curl, SQLite or ICU" "$found"

found="$(grep -rnE '#include[[:space:]]*"engine/platform/' src/ || true)"
[[ -z "$found" ]] || complain "the game includes a platform header" "$found"
found="$(grep -rnE '#include[[:space:]]*[<"](SDL|curl/|sqlite3)' src/ | grep -v '^src/dictionary/' || true)"
[[ -z "$found" ]] || complain "the game includes SDL, curl or SQLite outside src/dictionary" "$found"

found="$(grep -rn solochain engine/ | grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|\*|/\*)' || true)"
[[ -z "$found" ]] || complain "the engine names the game outside comments" "$found"

if ((failures > 0)); then
    echo "layers: $failures rule(s) broken" >&2
    exit 1
fi
echo "layers: 1 passed, 0 failed"
