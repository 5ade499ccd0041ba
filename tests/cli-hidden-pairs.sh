#!/bin/sh
# duplora-cli ignore and find over a copy of the samples: a hidden pair leaves
# the list but counts as found, --show-hidden lists it marked, touching a file
# makes the pair new, --remove shows it again, and a damaged list is set aside
# with one line on standard error.
cli=$1 samples=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/pics"
cp "$samples/meadow.jpg" "$samples/meadow-small.jpg" "$samples/meadow-q35.jpg" "$samples/lake.jpg" "$dir/pics/"
list="$dir/hidden"
a="$dir/pics/meadow.jpg" b="$dir/pics/meadow-small.jpg"

fail() { echo "$1"; echo "$out"; exit 1; }
find_pairs() { "$cli" find --no-store --hidden "$list" "$@" "$dir/pics"; }

out=$(find_pairs) || fail "find failed"
echo "$out" | grep -q "meadow-small.jpg	$a" || fail "the pair is not found before it is hidden"
echo "$out" | grep -qx "Hidden pairs: 0" || fail "no count of hidden pairs"
found=$(echo "$out" | grep -c "meadow")

"$cli" ignore --hidden "$list" "$a" "$b" || fail "ignore failed"
out=$(find_pairs) || fail "find failed"
echo "$out" | grep -q "meadow-small.jpg	$a" && fail "a hidden pair is listed"
echo "$out" | grep -qx "Hidden pairs: 1" || fail "the hidden pair is not counted"
[ "$(echo "$out" | grep -c meadow)" -eq $((found - 1)) ] || fail "other pairs went too"
echo "$out" | grep -q "^Similarity: $(echo "$out" | grep -c 'pics/') " && fail "the found count leaves out the hidden pair"

out=$(find_pairs --show-hidden) || fail "find failed"
echo "$out" | grep -q "meadow-small.jpg	$a	.*	hidden\$" || fail "--show-hidden does not list it marked"

out=$("$cli" ignore --hidden "$list" --list) || fail "list failed"
[ "$out" = "$(printf '%s\t%s' "$b" "$a")" ] || fail "wrong list"

touch -d "2001-01-01" "$b"
out=$(find_pairs) || fail "find failed"
echo "$out" | grep -q "meadow-small.jpg	$a" || fail "a changed file still hides its pair"
"$cli" ignore --hidden "$list" "$a" "$b" || fail "ignore failed"
"$cli" ignore --hidden "$list" --remove "$a" "$b" || fail "remove failed"
[ -z "$("$cli" ignore --hidden "$list" --list)" ] || fail "remove left pairs"

printf 'Duplora hidden pairs\t1\n0000000\tgarbage\n' >"$list"
out=$(find_pairs 2>"$dir/err") || fail "find failed over a damaged list"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "not one line about the damaged list: $(cat "$dir/err")"
[ -f "$list.damaged" ] || fail "the damaged list was not set aside"
"$cli" ignore --hidden "$list" "$dir/pics/none.jpg" "$a" 2>/dev/null; [ $? -eq 1 ] || fail "a missing file was hidden"
"$cli" ignore --hidden "$list" "$a" >/dev/null 2>&1; [ $? -eq 2 ] || fail "one file taken"
exit 0
