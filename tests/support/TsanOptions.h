#pragma once
// Race-detector settings for every test program (only a -fsanitize=thread build reads
// them). Qt and Mesa are not built for the detector: the locks, atomics and allocations
// of their own code (posted events, thread joins, implicit sharing, GL worker threads)
// would show as races against this project's code, which is. Only what is called from
// instrumented code is judged. Included once, by the test mains.

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif
