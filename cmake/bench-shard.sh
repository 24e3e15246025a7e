#!/usr/bin/env bash
# Runs one shard of a Google Benchmark executable's smoke run:
#   bench-shard.sh EXECUTABLE K I [benchmark options...]
# runs every K-th benchmark the executable lists, from the I-th (0-based), so
# that K processes side by side run each benchmark once between them.
set -euo pipefail
exe=$1 shards=$2 index=$3
shift 3
listed=$("$exe" --benchmark_list_tests=true)
pattern=""
number=0
while IFS= read -r name; do
  if [ -n "$name" ] && [ $((number % shards)) -eq "$index" ]; then
    # The name as a regular expression that matches only itself.
    quoted=$(printf '%s' "$name" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
    pattern+="${pattern:+|}$quoted"
  fi
  [ -z "$name" ] || number=$((number + 1))
done <<<"$listed"
if [ -z "$pattern" ]; then
  echo "bench-shard: $exe lists $number benchmarks, none for shard $index of $shards"
  exit 0
fi
exec "$exe" "--benchmark_filter=^($pattern)\$" "$@"
