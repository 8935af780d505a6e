# What .ci/run's rows share: the summary, the one configure/build/test
# function, and the probes that show each check finds what it looks for.
# Sourced by .ci/run, not run; it expects $root, $expected and $probe.

# Each finished row leaves its summary line in a file named by its place in
# the run ($slot, set by run_rows); the summary lists them in that order.
results=$probe/results
mkdir -p "$results"
row() { # row NAME: starts a matrix row
  echo
  echo "== $1"
  started=$SECONDS
}
passed() { # passed NAME DETAIL: records a finished row
  printf '%-44s passed in %4ds  %s\n' "$1" $((SECONDS - started)) "$2" > "$results/$slot"
}
summary() { # the summary: one line a row, in the run's order
  cat "$results"/*
}

# The rows wait in a queue and run_rows runs them, LANES at a time, each in
# a subshell of its own with its output in a log of its own and a scratch
# folder of its own ($probe). A row's log is printed once it and every row
# before it have finished, so the output and the summary keep the queue's
# order however the rows interleave. A failing row fails the run, but the
# rows already running finish and the others still run, so that one run
# shows every failure.
queued=()
queue() { # queue FUNCTION [ARGUMENT...]: adds a row
  queued+=("$(printf '%q ' "$@")")
}
rows_done=0
run_rows() { # run_rows LANES: runs the queued rows, then empties the queue
  local lanes=$1 count=${#queued[@]} next=0 shown=0 running=0 pid rc
  local -A slot_of=()
  local -a status=() names=()
  while [ "$shown" -lt "$count" ]; do
    while [ "$running" -lt "$lanes" ] && [ "$next" -lt "$count" ]; do
      printf -v slot '%02d' $((rows_done + next + 1))
      mkdir -p "$probe/$slot"
      (probe=$probe/$slot; eval "${queued[$next]}") > "$probe/$slot.log" 2>&1 &
      slot_of[$!]=$next
      next=$((next + 1)) running=$((running + 1))
    done
    rc=0
    wait -n -p pid || rc=$?
    running=$((running - 1))
    status[${slot_of[$pid]}]=$rc
    while [ "$shown" -lt "$count" ] && [ -n "${status[$shown]:-}" ]; do
      printf -v slot '%02d' $((rows_done + shown + 1))
      cat "$probe/$slot.log"
      if [ "${status[$shown]}" -ne 0 ]; then
        names[$shown]=$(sed -n 's/^== //p' "$probe/$slot.log" | head -1)
        printf '%-44s FAILED (status %d)\n' "${names[$shown]:-${queued[$shown]}}" "${status[$shown]}" > "$results/$slot"
        failures=$((failures + 1))
      fi
      shown=$((shown + 1))
    done
  done
  rows_done=$((rows_done + count))
  queued=()
}
failures=0
same_output() { # same_output [EMULATOR...] PROGRAM: the fixed run prints the expected file
  "$@" | cmp - "$expected"
}
test_count() { # test_count DIR [CTEST OPTION...]: ctest's count of the tests in a build (those selected)
  ctest --test-dir "$@" -N | sed -n 's/^Total Tests: //p'
}
labels_regex() { # labels_regex a,b: the whole labels a and b as a ctest regular expression
  echo "^(${1//,/|})\$"
}
project_objects() { # project_objects DIR: the object files the project compiled in a build
  find "$1" -path '*/CMakeFiles/*.dir/*.o' -not -path '*/googletest-build/*' | sort
}
no_fma() { # no_fma DIR: no object the project compiled holds a fused multiply-add; prints the count
  local objects
  mapfile -t objects < <(project_objects "$1")
  .ci/check-no-fma.sh "${objects[@]}"
}
programs_with_fast_math_startup() { # DIR: the project's linked programs that set flush-to-zero at start-up
  find "$1" -type f -perm -u+x -not -path '*/CMakeFiles/*' -not -path '*/googletest*' -not -path '*/consumer-*' |
    while read -r program; do
      if nm "$program" 2>/dev/null | grep set_fast_math > /dev/null; then
        echo "$program"
      fi
    done
}
no_fast_math_startup() { # DIR: fails if any linked program of the build sets flush-to-zero at start-up
  local startup
  startup=$(programs_with_fast_math_startup "$1")
  if [ -n "$startup" ]; then
    echo "these programs set flush-to-zero at start-up (set_fast_math):" >&2
    echo "$startup" >&2
    return 1
  fi
}

# build_and_test DIR GENERATOR CONFIG TESTS ENVIRONMENT EMULATOR TARGETS [CMAKE OPTION...]
#   configures DIR with the generator and the options (CONFIG as the build
#   type, or as the configuration of a multi-config generator), builds
#   TARGETS (space-separated; empty for all) on $row_jobs cores, runs the tests
#   TESTS selects by label ("-consumer,peer": all but those; "+flags": only
#   those; empty: all) with the variables of ENVIRONMENT set ("A=1 B=2"), and
#   checks that the program (through EMULATOR, if any) prints the expected
#   file.
build_and_test() {
  local dir=$1 generator=$2 config=$3 tests=$4 environment=$5 emulator=$6 targets=$7
  shift 7
  local build_config=() test_config=() configure=(-DCMAKE_BUILD_TYPE="$config") select=() target_options=()
  if [ "$generator" = "Ninja Multi-Config" ]; then
    build_config=(--config "$config")
    test_config=(-C "$config")
    configure=()
  fi
  case "$tests" in
    -*) select=(--label-exclude "$(labels_regex "${tests#-}")") ;;
    +*) select=(--label-regex "$(labels_regex "${tests#+}")") ;;
  esac
  # shellcheck disable=SC2206
  [ -z "$targets" ] || target_options=(--target $targets)
  cmake -S . -B "$dir" -G "$generator" "${configure[@]}" "$@"
  cmake --build "$dir" --parallel "$row_jobs" "${build_config[@]}" "${target_options[@]}"
  # shellcheck disable=SC2086
  env $environment ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$row_jobs" "${test_config[@]}" "${select[@]}"
  local program=("$dir/adamopt")
  [ ! -e "$dir/$config/adamopt" ] || program=("$dir/$config/adamopt")
  # shellcheck disable=SC2086
  env $environment $emulator "${program[@]}" | cmp - "$expected"
}

# The probes: each check is first shown to find what it looks for.
probe_fma() { # probe_fma COMPILER: check-no-fma.sh finds the fused multiply-add in a*b+c
  printf 'double f(double a, double b, double c) { return a * b + c; }\n' > "$probe/fma.cpp"
  "$1" -O2 -mfma -ffp-contract=fast -c "$probe/fma.cpp" -o "$probe/fma.o" 2>/dev/null ||
    "$1" -O2 -ffp-contract=fast -c "$probe/fma.cpp" -o "$probe/fma.o"
  if .ci/check-no-fma.sh "$probe/fma.o" 2>/dev/null; then
    echo "check-no-fma.sh missed the fused multiply-add in a*b+c built by $1" >&2
    return 1
  fi
}
probe_fast_math_startup() { # the start-up code check finds set_fast_math in a -ffast-math program
  printf 'int main() { return 0; }\n' > "$probe/main.cpp"
  mkdir -p "$probe/startup"
  g++ -ffast-math "$probe/main.cpp" -o "$probe/startup/fast-math-program"
  [ -n "$(programs_with_fast_math_startup "$probe/startup")" ] || { echo "the check missed set_fast_math" >&2; return 1; }
}
probe_tsan() { # ThreadSanitizer reports the data race in a probe
  # The main thread writes well after the other (a sleep is no synchronisation):
  # two writes at the very same moment can slip past ThreadSanitizer's shadow
  # memory, which made this probe fail about one run in five.
  printf '%s\n' '#include <chrono>' '#include <thread>' 'int shared = 0;' \
    'int main() { std::thread t([] { shared++; }); std::this_thread::sleep_for(std::chrono::milliseconds(100));' \
    '  shared++; t.join(); return shared; }' > "$probe/race.cpp"
  clang++ -fsanitize=thread -g "$probe/race.cpp" -o "$probe/race"
  if TSAN_OPTIONS=halt_on_error=1 "$probe/race" 2> "$probe/race.log" ||
     ! grep -q 'WARNING: ThreadSanitizer: data race' "$probe/race.log"; then
    echo "ThreadSanitizer missed the data race in the probe" >&2
    return 1
  fi
}
