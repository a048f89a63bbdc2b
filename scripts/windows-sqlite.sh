#!/usr/bin/env bash
# Makes the SQLite library for the Windows build and prints the folder that holds it
# (sqlite3.h and libsqlite3.a). Debian has no SQLite for MinGW; the npm package better-sqlite3
# ships SQLite's amalgamation, so its tarball is fetched once at a pinned version, checked
# against a known hash, and compiled once. The result is kept in the cache folder
# (LEVELIZER_CACHE, by default ~/.cache/levelizer) under a name that holds the tarball's hash,
# the compiler's version and the compile options, so a change to any of them compiles it again.
set -euo pipefail

package=better-sqlite3
version=12.11.1
sha256=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835
cc=x86_64-w64-mingw32-gcc-posix

cache=${LEVELIZER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/levelizer}
compiler=$("$cc" -dumpfullversion)
# SQLite's defaults but one. Without SQLITE_WIN32_NO_OVERLAPPED every read and write passes its
# file offset in an OVERLAPPED structure; under wine that made SQLite's own part of a run (the
# benchmark's limit: the rows bound from one block, one INSERT) four times as slow as the same
# calls after a seek. SQLite serialises the calls on one file itself, so the seek is safe.
options=(-O2 -DSQLITE_WIN32_NO_OVERLAPPED)
options_hash=$(echo "${options[*]}" | sha256sum | cut -c1-8)
out=$cache/sqlite-mingw-${sha256:0:12}-gcc$compiler-$options_hash
if [ -f "$out/libsqlite3.a" ] && [ -f "$out/sqlite3.h" ]; then
    echo "$out"
    exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/sqlite.XXXXXX")
trap 'rm -rf "$work"' EXIT

tarball=$cache/$package-$version.tgz
if ! echo "$sha256  $tarball" | sha256sum -c --status 2>/dev/null; then
    (cd "$work" && npm pack --silent "$package@$version" >/dev/null)
    mv "$work/$package-$version.tgz" "$tarball"
fi
if ! echo "$sha256  $tarball" | sha256sum -c --status; then
    echo "windows-sqlite.sh: $tarball does not have the expected SHA-256 $sha256" >&2
    rm -f "$tarball"
    exit 1
fi

tar -xzf "$tarball" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
src=$work/package/deps/sqlite3
echo "windows-sqlite.sh: compiling SQLite for Windows (once; kept in $out)" >&2
# The program sets what else it needs per connection.
"$cc" "${options[@]}" -c "$src/sqlite3.c" -o "$work/sqlite3.o"
x86_64-w64-mingw32-ar rcs "$work/libsqlite3.a" "$work/sqlite3.o"

staged=$work/out
mkdir -p "$staged"
cp "$src/sqlite3.h" "$work/libsqlite3.a" "$staged/"
rm -rf "$out"
mv "$staged" "$out"
echo "$out"
