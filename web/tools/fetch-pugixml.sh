#!/usr/bin/env bash
# Puts the pinned pugixml sources into DIR, from Debian's source package.
# apt-get runs with a source list and state of its own under DIR, made from
# the machine's own Debian mirror; the system's apt configuration is not
# touched. Needs no root.
# usage: fetch-pugixml.sh DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
lock="$here/pugixml-source.lock"
value() { sed -n "s/^$1=//p" "$lock"; }
package="$(value package)"
suite="$(value suite)"
tarball="$(value tarball)"
sha256="$(value sha256)"
read -r -a files <<<"$(value files)"

stamp="$out/.sha256"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$sha256" ]]; then exit 0; fi

# The mirror the machine installs its Debian packages from.
mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -n 1 || true)"
if [[ -z "$mirror" ]]; then
    mirror="$(sed -n 's/^deb  *\(\[[^]]*\]  *\)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1 || true)"
fi
if [[ -z "$mirror" ]]; then
    echo "fetch-pugixml: no Debian mirror in the apt sources" >&2
    exit 1
fi
apt="$out/.apt"
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/download"
echo "deb-src $mirror $suite main" >"$apt/sources.list"
options=(-qq -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::archives=$apt/archives"
         -o APT::Sandbox::User=root -o Debug::NoLocking=1)
apt-get "${options[@]}" update
(cd "$apt/download" && apt-get "${options[@]}" source --download-only "$package")
actual="$(sha256sum "$apt/download/$tarball" | cut -d' ' -f1)"
if [[ "$actual" != "$sha256" ]]; then
    echo "fetch-pugixml: $tarball does not match its pinned sha256 ($actual)" >&2
    exit 1
fi
mkdir -p "$out"
tar -xzf "$apt/download/$tarball" -C "$apt/download" "${files[@]}"
for f in "${files[@]}"; do cp "$apt/download/$f" "$out/"; done
rm -rf "$apt"
echo "$sha256" >"$stamp"
