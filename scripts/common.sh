# Sourced by the commands in scripts/: the one compiler every tree is built with, the compiler cache,
# and the shipping tree that the run command starts and the test command compiles.

# Clang 16 for every tree (the test trees, the shipping build, the benchmarks, the fuzz targets), so that
# what is tested, measured and shipped is the same code. It compiles a file in half GCC's time under the
# sanitizers, and its sanitizers and libFuzzer are the ones the test and fuzz trees need.
muv_cc=clang-16 muv_cxx=clang++-16
muv_compilers=(-DCMAKE_C_COMPILER="$muv_cc" -DCMAKE_CXX_COMPILER="$muv_cxx")

# One cache for all of the user's checkouts, outside any of them; paths relative to the checkout, so
# that a fresh clone hits what another checkout cached.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/muvola-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
muv_jobs="${MUV_JOBS:-$(nproc)}"

# muv_configured TREE [CACHE_LINE...]: TREE is configured with that compiler and its cache holds each
# line (grep -x patterns). CMake keeps the compiler a tree was first configured with, so a tree that
# fails this is configured afresh (cmake --fresh).
muv_configured() {
  local tree="$1" line
  shift
  [ -f "$tree/build.ninja" ] && grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$muv_cxx" "$tree/CMakeCache.txt" || return 1
  for line in "$@"; do
    grep -qx "$line" "$tree/CMakeCache.txt" || return 1
  done
}

# muv_file_api_query TREE: asks CMake's file API for what TREE builds, which the layering check
# (scripts/check-includes) reads. CMake reads the query when it starts, so it is written before a
# configure (the top CMakeLists.txt writes it too, for a tree made by hand). Succeeds when TREE holds
# the answer.
muv_file_api_query() {
  local tree="$1" object
  mkdir -p "$tree/.cmake/api/v1/query"
  for object in codemodel-v2 cache-v2; do
    [ -f "$tree/.cmake/api/v1/query/$object" ] || : >"$tree/.cmake/api/v1/query/$object"
  done
  compgen -G "$tree/.cmake/api/v1/reply/index-*.json" >/dev/null
}

# muv_configure TREE CMAKE_OPTION...: configures TREE with the one compiler, afresh if it has a cache.
muv_configure() {
  local tree="$1" fresh=()
  shift
  [ ! -f "$tree/CMakeCache.txt" ] || fresh=(--fresh)
  muv_file_api_query "$tree" || true
  cmake "${fresh[@]}" -S . -B "$tree" -G Ninja "${muv_compilers[@]}" "$@"
}

# muv_build_shipping [TARGET...]: builds the shipping tree, build-run/: Release, no sanitizers, the
# project's warnings as errors (so the test command, which builds it too, fails on a warning of the
# shipping build). By default the panel's program and the stand-in's, what the run command starts; the
# tree also holds the benchmarks, which the bench command builds and runs there and the test command
# compiles, sharing the tree's library objects. The tree does not look
# for new source files at each build (a second of a busy machine at every start of the run command); it
# is configured again when the list of files differs from the one it was configured with. The list is
# only taken when a folder changed since it was last taken: adding, removing or renaming a file changes
# its folder.
muv_build_shipping() {
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(MUVFCPXWorkflowExtensionApp MainApplicationStandIn)
  muv_configure_shipping
  # Ninja itself rather than through cmake --build, which only starts it: a start of cmake is a large
  # share of the run command's start on a busy machine.
  ninja -C build-run -j "$muv_jobs" "${targets[@]}"
}

# muv_configure_shipping: configures the shipping tree when it is not, or when its files changed.
muv_configure_shipping() {
  local sources=(Platform Libraries Packages Extension Tools Benchmarks) listed=build-run/SourceFiles.md5 files
  local configured=1
  muv_configured build-run "MUV_WARNINGS_AS_ERRORS:BOOL=ON" "MUV_BUILD_BENCHMARKS:BOOL=ON" || configured=0
  if [ "$configured" = 0 ] || [ ! -f "$listed" ] \
    || [ -n "$(find "${sources[@]}" -type d -newer "$listed" -print -quit)" ]; then
    files="$(find "${sources[@]}" -type f ! -name '.*' ! -name '*~' | LC_ALL=C sort | md5sum)"
    if [ "$configured" = 0 ]; then
      muv_configure build-run -DCMAKE_BUILD_TYPE=Release -DMUV_SANITIZE=OFF -DMUV_CHECK_GLOBS=OFF \
        -DMUV_WARNINGS_AS_ERRORS=ON -DMUV_BUILD_BENCHMARKS=ON
    elif [ "$(cat "$listed" 2>/dev/null)" != "$files" ]; then
      cmake -S . -B build-run -DMUV_CHECK_GLOBS=OFF >/dev/null
    fi
    echo "$files" >"$listed"
  fi
}
