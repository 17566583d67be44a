// Race-detector settings for the storage window tests (read only by a -fsanitize=thread
// build). Qt is not built for the detector: the locks and allocations of its posted
// events and timers would show as races against this project's code. Only what is
// called from instrumented code is judged.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
