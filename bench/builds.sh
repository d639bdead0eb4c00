# The builds the bench scripts share, each made under $WORK/build (sourced
# once $REPO and $WORK are set).

# A release build of the program into $WORK/build/$1, with the CMake
# options that follow; its binary's path.
release_kolv() {
  local dir="$WORK/build/$1"
  shift
  cmake -S "$REPO" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKOLV_BUILD_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target kolv >/dev/null
  echo "$dir/kolv"
}

# The program measured: $KOLV where it is given, else a release build;
# KOLV is then its absolute path.
kolv_under_test() {
  [[ -n "${KOLV:-}" ]] || KOLV=$(release_kolv kolv)
  KOLV=$(realpath "$KOLV")
}

# The bench's own tools in $WORK/build/tools: the targets named, or all.
bench_tools() {
  cmake -S "$REPO/bench" -B "$WORK/build/tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$WORK/build/tools" -j"$(nproc)" ${1:+--target "$@"} >/dev/null
}
