# Shared by the run and test scripts: configure and build the run tree in build/.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="${TARVEL_BUILD_DIR:-$repo_root/build}"

# CI=true is a shorthand for what .ci/run sets: warnings as errors, the sanitizer pass and the
# fuzz smoke runs.
if [[ "${CI:-}" == "true" ]]; then
  : "${TARVEL_WERROR:=ON}" "${TARVEL_SANITIZE:=1}" "${TARVEL_FUZZ_SMOKE:=1}"
fi

configure_and_build() {
  local extra=()
  [[ "${TARVEL_WERROR:-OFF}" == "ON" ]] && extra+=(-DTARVEL_WERROR=ON)
  cmake -S "$repo_root" -B "$build_dir" -G Ninja "${extra[@]}" "$@" >/dev/null
  cmake --build "$build_dir"
}
