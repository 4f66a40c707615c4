// Built into every program of the sanitizer build (the game, the tests, the bench, the content
// generator and the probes), so that a plain run, ctest and the game started by a test all use
// the same options and the checked-in suppressions without any environment of their own. Options
// set in ASAN_OPTIONS, LSAN_OPTIONS or UBSAN_OPTIONS are read after these and win.

extern "C" {

// Leaks are looked for at exit; a second free or a use after free ends the program at once.
const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }

// Only what the GL driver, the X libraries and libdbus keep or lose on their own is suppressed;
// lsan.supp gives each entry with its reason. The list of suppressions used is not printed: tests
// compare the game's whole output.
const char* __lsan_default_options() {
  return "suppressions=" VORTRACK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Undefined behaviour is an error: the first report ends the program with a failure status, so
// the suite cannot pass over it. The suppressions name code that is not ours, each with a reason.
const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:suppressions=" VORTRACK_UBSAN_SUPPRESSIONS;
}

}  // extern "C"
