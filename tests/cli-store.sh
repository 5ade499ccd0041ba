#!/bin/sh
# duplora-cli and its fingerprint store: on by default in the user's cache
# folder, the same rows from the store as from decoding, --store, --no-store,
# store and store --clear, a damaged store set aside with one line on
# standard error, and a store that cannot be written said once.
cli=$1 samples=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
export XDG_CACHE_HOME="$dir/cache"
store="$dir/cache/duplora/Duplora-fingerprints.dat"

fail() { echo "$1"; echo "$out"; cat "$dir/err" 2>/dev/null; exit 1; }

first=$("$cli" find --rotated --flipped "$samples" 2>"$dir/err") || fail "find failed"
[ -s "$store" ] || fail "no store in the cache folder"
[ -s "$dir/err" ] && fail "a notice on a sound run"
out=$("$cli" store) || fail "store failed"
echo "$out" | head -1 | grep -qx "$store" || fail "store does not print its path"
echo "$out" | grep -qx "1[0-9] entries" || fail "store does not count the samples' entries"
second=$("$cli" find --rotated --flipped "$samples" 2>"$dir/err") || fail "second find failed"
[ "$(echo "$first" | head -8)" = "$(echo "$second" | head -8)" ] || fail "other rows from the store"

out=$("$cli" store --clear) || fail "store --clear failed"
echo "$("$cli" store)" | grep -qx "0 entries" || fail "not cleared"

"$cli" find --store "$dir/own.dat" "$samples" >/dev/null 2>&1 || fail "find --store failed"
[ -s "$dir/own.dat" ] || fail "--store not written"
echo "$("$cli" store --store "$dir/own.dat")" | grep -qx "0 entries" && fail "--store empty"

rm -rf "$dir/cache"
"$cli" find --no-store "$samples" >/dev/null 2>&1 || fail "find --no-store failed"
[ -e "$store" ] && fail "--no-store wrote a store"

printf 'not a store at all, just some words\n' >"$dir/own.dat"
"$cli" find --store "$dir/own.dat" "$samples" >/dev/null 2>"$dir/err" || fail "damaged store stopped find"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "not one line for a damaged store"
grep -q damaged "$dir/err" || fail "damage not said"
[ -s "$dir/own.dat.damaged" ] || fail "damaged store not kept aside"

"$cli" find --store "$dir/own.dat/inside.dat" "$samples" >/dev/null 2>"$dir/err" ||
  fail "an unwritable store stopped find"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "not one line for an unwritable store"
grep -q "going on without it" "$dir/err" || fail "unwritable store not said"
exit 0
