// Runs a test body on a thread with a 1 MiB stack, the stack the parser's
// depth cap is measured against, or with a smaller one: a walk that recurses
// once per term of a long chain overflows a quarter of it in a plain build,
// as it overflows the whole under a sanitizer's larger frames.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace QuarnETreeTest
{
    /// A quarter of the pool threads' stack.
    constexpr size_t QUARTER_MEBIBYTE = 256 * 1024;

    inline void RunOnSmallStack(std::function<void()> in_body, size_t in_stackBytes = 1024 * 1024)
    {
        struct Run
        {
            std::function<void()> m_body;
            static void* Enter(void* in_run)
            {
                static_cast<Run*>(in_run)->m_body();
                return nullptr;
            }
        } run{std::move(in_body)};
        pthread_attr_t attributes;
        ASSERT_EQ(0, pthread_attr_init(&attributes));
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, in_stackBytes));
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, &Run::Enter, &run));
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
    }
}
