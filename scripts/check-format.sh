#!/bin/sh
# Fails when a C++ source file of the repository differs from what the
# checked-in .clang-format makes of it, and names the files. To mend them:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
cd "$(dirname "$0")/.." || exit 1
command -v clang-format >/dev/null || { echo "clang-format is missing (make deps)" >&2; exit 1; }
bad=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
[ -z "$bad" ] && exit 0
echo "Not formatted by .clang-format:" >&2
echo "$bad" >&2
exit 1
