// Skips for tests whose subject a sanitizer takes over: the address and
// thread sanitizers replace malloc and refuse impossible allocations
// themselves, so a test of the system's own allocation-failure path cannot
// run under them.
#pragma once

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_TEST_ALLOCATOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUARN_TEST_ALLOCATOR_SANITIZED 1
#endif
#endif

#if defined(QUARN_TEST_ALLOCATOR_SANITIZED)
#define QUARN_SKIP_UNDER_ALLOCATING_SANITIZER() \
    GTEST_SKIP() << "the sanitizer's allocator refuses impossible allocations itself"
#else
#define QUARN_SKIP_UNDER_ALLOCATING_SANITIZER() static_cast<void>(0)
#endif
