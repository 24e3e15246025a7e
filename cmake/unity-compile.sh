#!/usr/bin/env bash
# Compiler launcher of the batched targets (cmake/GameUnity.cmake):
#   unity-compile.sh [launcher...] compiler ... -MF DEPFILE -o OBJECT -c SOURCE
# A source that is not a batch unit is compiled as given. A batch unit that
# fails to compile is compiled again one file at a time: if a file fails on
# its own, that is the error reported; if every file compiles on its own, the
# batch's files clash (two file-local names alike, a macro of one meeting a
# name of another), so their objects are joined into the batch's object and a
# note names the batch and its first error, and the build goes on.
set -uo pipefail

src="" out="" dep="" prev=""
for arg in "$@"; do
  case $prev in
    -c) src=$arg ;;
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
# A compile that makes or loads a precompiled header (cmake_pch.hxx): the
# compiler cache stores and finds its result only when told that the header's
# defines and time macros and the precompiled file's fresh time stamp are no
# reason to compile again (the precompiled file's contents are hashed).
case " $* " in
  *cmake_pch.hxx*)
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime" ;;
esac
case $src in
  *.unity.cpp) ;;
  *) exec "$@" ;;
esac

log=$(mktemp)
trap 'rm -f "$log" "$log".*' EXIT
"$@" 2>"$log"
status=$?
if [ $status -eq 0 ]; then
  cat "$log" >&2
  exit 0
fi

# The batch's files, relative to the checkout (this script's parent folder).
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t members < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
parts=()
deps=()
for i in "${!members[@]}"; do
  member=$root/${members[$i]}
  part=$out.part$i.o
  cmd=()
  prev=""
  for arg in "$@"; do
    case $prev in
      -c) arg=$member ;;
      -o) arg=$part ;;
      -MF) arg=$log.d$i ;;
    esac
    cmd+=("$arg")
    prev=$arg
  done
  if ! "${cmd[@]}"; then
    rm -f "${parts[@]}" "$part"
    exit 1
  fi
  parts+=("$part")
  deps+=("$log.d$i")
done

ld -r -o "$out" "${parts[@]}" || exit 1
rm -f "${parts[@]}"
if [ -n "$dep" ]; then
  # One rule: the object depends on the unit and on everything its files read.
  awk -v out="$out" -v unit="$src" 'FNR == 1 { sub(/^[^:]*:/, "") } { sub(/\\$/, ""); all = all " " $0 }
    END { print out ": " unit " " all }' "${deps[@]}" >"$dep"
fi
echo "note: $src: its files clash when compiled as one unit, so they were compiled one by one;" \
  "give the clashing file-local names names of their own. The errors as one unit:" >&2
grep -m 10 -E 'error|Killed|signal' "$log" >&2
exit 0
