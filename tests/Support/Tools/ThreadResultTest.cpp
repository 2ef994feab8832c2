// The tools library's plain threads: the exit value comes back and a null
// record is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "quarn_thread.h"

namespace QuarnThreadResultTest {

unsigned Doubler(void* in_value)
{
    return 2 * *static_cast<unsigned*>(in_value);
}

TEST(ThreadResultTest, ReturnsTheExitValueAndClearsErrno)
{
    unsigned value = 21;
    Quarn::quarn_thread* thread = Quarn::thread_start(&Doubler, &value);
    ASSERT_NE(nullptr, thread);
    errno = EAGAIN;
    EXPECT_EQ(42u, Quarn::thread_result(thread));
    EXPECT_EQ(0, errno);
}

TEST(ThreadResultTest, NullRecordIsRefused)
{
    EXPECT_EQ(0u, Quarn::thread_result(nullptr));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ(nullptr, Quarn::thread_start(nullptr, nullptr));
    EXPECT_EQ(EINVAL, errno);
}

} // namespace QuarnThreadResultTest
