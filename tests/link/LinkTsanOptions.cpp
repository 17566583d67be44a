// Race-detector settings for the link tests (read only by a -fsanitize=thread build).
// The Qt libraries are not built for the detector: the allocations and locks their own
// code makes for posted events and thread joins would show as races against this
// project's code, which is. Only what is called from instrumented code is judged.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
