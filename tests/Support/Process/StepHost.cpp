// A test host for the step channel: it exports Quarn_GetStepKey (the binary
// is linked to export its symbols), gives one driver thread a record and a
// socket and another none, and answers the steps it receives.
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/Step/StepUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace step_host
{
pthread_key_t g_key;
int g_keyCalls = 0;

struct Record
{
    std::uint32_t m_socket;
    char m_prefix[16];
};
}

extern "C" __attribute__((visibility("default"))) unsigned int Quarn_GetStepKey()
{
    ++step_host::g_keyCalls;
    return static_cast<unsigned int>(step_host::g_key);
}

using namespace Quarn::Support;

TEST(StepHostTest, ThreadsWithARecordStepAndOthersRunFree)
{
    // Counted afresh for each run of the test in the process (--gtest_repeat).
    step_host::g_keyCalls = 0;
    ASSERT_EQ(0, ::pthread_key_create(&step_host::g_key, nullptr));
    Platform::InitializePlatform(false, DriverType::DRIVER);
    StepUtilities::GetStepKey();
    ASSERT_TRUE(StepUtilities::IsSteppingEnabled());
    EXPECT_EQ(1, step_host::g_keyCalls);

    int sockets[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets));
    step_host::Record record{static_cast<std::uint32_t>(sockets[0]), "t1:"};

    std::atomic<bool> held{true};
    std::thread stepping([&] {
        ::pthread_setspecific(step_host::g_key, &record);
        StepUtilities::Step("GetConnectionLock_SQLExecDirect");
        held = false;
        StepUtilities::Step("FreeConnectionLock_SQLExecDirect");
    });
    std::thread free([] { StepUtilities::Step("GetConnectionLock_SQLExecDirect"); });
    free.join();

    auto receive = [&] {
        std::string text;
        char byte = 0;
        while ((1 == ::read(sockets[1], &byte, 1)) && (0 != byte))
        {
            text.push_back(byte);
        }
        return text;
    };
    EXPECT_EQ("t1:GetConnectionLock_SQLExecDirect", receive());
    EXPECT_TRUE(held);  // the thread waits for the answer
    const char release = 0;
    ASSERT_EQ(1, ::write(sockets[1], &release, 1));
    EXPECT_EQ("t1:FreeConnectionLock_SQLExecDirect", receive());
    const char refuse = 1;
    ASSERT_EQ(1, ::write(sockets[1], &refuse, 1));
    stepping.join();
    EXPECT_FALSE(held);
    EXPECT_EQ(0xFFFFFFFFu, record.m_socket);

    ::close(sockets[1]);
    Platform::UninitializePlatform();
    ::pthread_key_delete(step_host::g_key);
}
