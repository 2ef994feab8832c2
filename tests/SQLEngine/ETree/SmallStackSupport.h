// Runs a test body on a thread with a 1 MiB stack, the stack the parser's
// depth cap is measured against.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

namespace QuarnETreeTest
{
    inline void RunOnSmallStack(std::function<void()> in_body)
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
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 1024 * 1024));
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, &Run::Enter, &run));
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
    }
}
