#!/bin/sh
# scripts_tests.sh ROOT: scripts/run --help explains and starts nothing; an unknown argument is
# refused; scripts/build-win-deps waits while another run holds its cache's lock.
set -u
root=$1
fail=0
check() {  # check WHAT CONDITION...
  what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}
work=$(mktemp -d)
trap 'kill $holder 2>/dev/null; rm -rf "$work"' EXIT
holder=""

# --help: the usage, exit 0, and no build (a stub cmake first on the path would leave a mark).
mkdir "$work/bin"
printf '#!/bin/sh\ntouch "%s/cmake-ran"\n' "$work" >"$work/bin/cmake"
cp "$work/bin/cmake" "$work/bin/apt-get"
chmod +x "$work/bin/cmake" "$work/bin/apt-get"
out=$(PATH="$work/bin:$PATH" "$root/scripts/run" --help 2>&1)
rc=$?
check "--help exits 0" [ "$rc" -eq 0 ]
check "--help shows the usage" sh -c 'printf "%s" "$1" | grep -q "^Usage: scripts/run"' - "$out"
check "--help names WINEPREFIX and the job count" \
  sh -c 'printf "%s" "$1" | grep -q WINEPREFIX && printf "%s" "$1" | grep -q VISTREL_RUN_JOBS' - "$out"
check "--help builds nothing" [ ! -e "$work/cmake-ran" ]
PATH="$work/bin:$PATH" "$root/scripts/run" --no-such-option >/dev/null 2>&1
check "an unknown argument is refused with 2" [ "$?" -eq 2 ]
check "an unknown argument builds nothing" [ ! -e "$work/cmake-ran" ]

# The lock: held by another run, build-win-deps says so and waits (stopped here after 3 s).
mkdir "$work/cache"
flock "$work/cache/.lock" sleep 5 &
holder=$!
# Until the holder has the lock (a second taker is refused at once), for 5 s at the most.
tries=0
while flock -n "$work/cache/.lock" true && [ "$tries" -lt 100 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
VISTREL_DEPS_CACHE="$work/cache" PATH="$work/bin:$PATH" \
  timeout 3 "$root/scripts/build-win-deps" >"$work/deps.out" 2>&1
rc=$?
check "build-win-deps waits while the lock is held" [ "$rc" -eq 124 ]
check "build-win-deps says it waits" grep -q "another run is building into" "$work/deps.out"
check "build-win-deps touched no package while waiting" [ ! -e "$work/cmake-ran" ]
exit $fail
