#!/usr/bin/env bash
# Runs a link command without Binaryen's notes about functions of the
# Asyncify lists that it no longer finds (SQLite's inlined functions).
"$@" 2>&1 | grep -v "contained a non-existing function name"
exit "${PIPESTATUS[0]}"
