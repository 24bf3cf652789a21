# Shared by the headless script runners: sourced after setting `name`, the
# prefix of every message.

fail() {
    echo "$name: $*" >&2
    exit 1
}

# expect_sequence WHAT EXPECTED ACTUAL: fails with a diff unless they match.
expect_sequence() {
    local what="$1" expected="$2" actual="$3"
    if [[ "$expected" != "$actual" ]]; then
        echo "$name: $what differ" >&2
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        exit 1
    fi
}

# compare_with_reference TOOL REFERENCE_DIR RUN_DIR DATA_DIR: fails unless the
# run's events and screenshots match the reference run (tests/golden).
compare_with_reference() {
    local tool="$1" reference="$2" run="$3" data="$4"
    "$tool" --data-dir "$data" "$reference" "$run" >&2 || fail "the run differs from its reference"
}
