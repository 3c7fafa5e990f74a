#!/usr/bin/env bash
# The shipped programs name no folder of the build machine: the checkout and the build folder
# differ from one build to the next, and a program that carries them is not reproducible.
#   no-build-paths.sh <source folder> <build folder> <program>...
set -eu
source="$1" build="$2"
shift 2
status=0
for program in "$@"; do
  for folder in "$source" "$build"; do
    count="$(grep -a -o -F -- "$folder" "$program" | wc -l)"
    if [ "$count" -ne 0 ]; then
      echo "$(basename "$program") names $folder $count times, among them:"
      strings -a "$program" | grep -F -- "$folder" | sed 3q
      status=1
    fi
  done
done
exit $status
