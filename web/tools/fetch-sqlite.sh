#!/usr/bin/env bash
# Puts the pinned SQLite amalgamation into DIR (sqlite3.c, sqlite3.h).
# `npm pack` only downloads the tarball: no package script ever runs. The
# tarball must match the integrity in web/sqlite-source.lock.
# usage: fetch-sqlite.sh DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
lock="$here/sqlite-source.lock"
value() { sed -n "s/^$1=//p" "$lock"; }
package="$(value package)"
version="$(value version)"
integrity="$(value integrity)"
read -r -a files <<<"$(value files)"

stamp="$out/.integrity"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$integrity" ]]; then exit 0; fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tarball="$(cd "$work" && npm pack --silent --ignore-scripts "$package@$version" | tail -n 1)"
actual="sha512-$(openssl dgst -sha512 -binary "$work/$tarball" | base64 -w0)"
if [[ "$actual" != "$integrity" ]]; then
    echo "fetch-sqlite: $package@$version does not match its pinned integrity" >&2
    echo "  expected $integrity" >&2
    echo "  got      $actual" >&2
    exit 1
fi
mkdir -p "$out"
members=()
for f in "${files[@]}"; do members+=("package/$f"); done
tar -xzf "$work/$tarball" -C "$work" "${members[@]}"
for f in "${files[@]}"; do cp "$work/package/$f" "$out/"; done
echo "$integrity" >"$stamp"
