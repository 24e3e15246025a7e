#!/usr/bin/env bash
# Fails when a lower layer includes a header of a higher one:
# sdk and core see only sdk and core; math adds nothing above core;
# engine never includes game or network headers; network never includes
# game headers.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
check() {
  local dir=$1 forbidden=$2
  [ -d "$dir" ] || return 0
  local hits
  hits=$(grep -rnE "#include[[:space:]]*\"($forbidden)/" "$dir" --include='*.h' --include='*.cpp' || true)
  if [ -n "$hits" ]; then
    echo "$dir must not include $forbidden:"
    echo "$hits"
    status=1
  fi
}
check sdk 'core|math|engine|game|network'
check core 'math|engine|game|network'
check math 'engine|game|network'
check engine 'game|network'
check network 'game'
[ $status -eq 0 ] && echo "layers: 1 passed, 0 failed"
exit $status
