#!/usr/bin/env bash
# Writes the list of functions that Asyncify leaves alone: the patterns of
# never-waits.txt and every function defined in the given libraries (SQLite).
# usage: never-waits.sh NM OUT PATTERNS LIBRARY...
set -euo pipefail
nm="$1" out="$2" patterns="$3"
shift 3
{
    grep -v '^#' "$patterns" | grep -v '^$'
    "$nm" --defined-only "$@" | awk '$2 == "t" || $2 == "T" { print $3 }' | sort -u
} > "$out.tmp"
mv "$out.tmp" "$out"
