// The GL and audio drivers are loaded and unloaded at run time and keep allocations that
// LeakSanitizer cannot attribute to any module, so leak checking is off for the desktop tests
// alone; every other sanitizer check stays on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
