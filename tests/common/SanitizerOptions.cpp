// The sanitizers' run-time defaults of every test binary of a sanitizer build
// (linked only there).  The environment's ASAN_OPTIONS or TSAN_OPTIONS, as
// scripts/sanitize sets them, come on top and win for the options they name.
//
// allocator_may_return_null=1: an allocation that cannot be had gives a null,
// as the system's allocator does, instead of a fatal report.  The tests of
// the allocation-failure paths (a parse buffer of 2^62 bytes, a realloc to
// half the address space) need it, and it is what the driver meets in a
// process that runs out.  A failed throwing new stays fatal under the
// sanitizers whatever the option, so such paths take nothrow new.

extern "C" const char* __asan_default_options();
extern "C" const char* __tsan_default_options();

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
