# Sourced by scripts/run, scripts/test and scripts/fake_server: the compiler cache's settings, how
# many compilers to run side by side, and the one line that names a failed build step.

# ccache (when present) keeps its cache in its usual per-user place; paths inside the tree hash
# relative to it, so another clone of the tree reuses the same entries. Debug information would
# otherwise tie each entry to the folder it was built in. Four builds of the tree, with compressed
# debug sections, fit in 8 GB of cache.
morlo_cache_settings() {
  export CCACHE_BASEDIR="$1"
  export CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
}

# A compiler of this tree needs up to about 1.5 GB; more jobs than the free memory carries get
# killed half-way, so the count is the smaller of the cores and what the memory available holds.
# MORLO_JOBS=N overrides both.
morlo_jobs() {
  if [ -n "${MORLO_JOBS:-}" ]; then
    if [[ "$MORLO_JOBS" =~ ^[1-9][0-9]*$ ]]; then
      echo "$MORLO_JOBS"
      return
    fi
    echo "MORLO_JOBS must be a positive whole number, not \"$MORLO_JOBS\"" >&2
    exit 2
  fi
  local cores available_kb by_memory
  cores="$(nproc 2>/dev/null || echo 1)"
  available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)"
  by_memory="$cores"
  if [[ "$available_kb" =~ ^[0-9]+$ ]]; then
    by_memory=$((available_kb / 1572864))
    ((by_memory < 1)) && by_memory=1
  fi
  echo $((by_memory < cores ? by_memory : cores))
}

# Why a build step failed, for its last line: a killed compiler means memory ran out.
morlo_build_failure() {
  local step="$1" log="$2" jobs="$3" command_name="$4"
  if grep -q "Killed signal terminated program" "$log" 2>/dev/null; then
    local fewer=$((jobs / 2))
    ((fewer < 1)) && fewer=1
    echo "$step failed: the compiler was killed because memory ran out with $jobs parallel jobs; run again with fewer, e.g. MORLO_JOBS=$fewer $command_name (log: $log)"
  else
    echo "$step failed (log: $log)"
  fi
}
