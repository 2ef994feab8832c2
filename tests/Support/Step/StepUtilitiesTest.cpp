// Tests of the step channel's messages and replies over a socket pair, and
// of the socket layer's counting. The host export itself is tested by the
// step host program (a process that exports it).
#include "Support/AutoArrayPtr.h"
#include "Support/Step/StepUtilities.h"

#include "sock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Quarn::Support;

namespace step_test
{
// A host record with its prefix, and the host's end of the socket pair.
class HostEnd
{
public:
    explicit HostEnd(const std::string& in_prefix)
    {
        int sockets[2];
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets));
        m_host = sockets[1];
        m_storage.Reset(new char[sizeof(std::uint32_t) + in_prefix.size() + 1]);
        m_record = reinterpret_cast<StepRecord*>(m_storage.Get());
        m_record->m_socket = static_cast<std::uint32_t>(sockets[0]);
        std::memcpy(m_record->m_prefix, in_prefix.c_str(), in_prefix.size() + 1);
        Quarn::sock_init();
    }
    ~HostEnd()
    {
        if (Quarn::QUARN_INVALID_SOCKET != m_record->m_socket)
        {
            ::close(static_cast<int>(m_record->m_socket));
        }
        if (m_host >= 0)
        {
            ::close(m_host);
        }
        Quarn::sock_exit();
    }

    // Runs one step on a driver thread while this side answers in_reply
    // (or closes, when in_reply is negative); returns what the host received.
    std::string Step(const char* in_name, int in_reply)
    {
        std::thread driver([this, in_name] { StepUtilities::NotifyStep(m_record, in_name); });
        std::string received;
        char byte = 0;
        while ((1 == ::read(m_host, &byte, 1)) && (0 != byte))
        {
            received.push_back(byte);
        }
        received.push_back('\0');
        if (in_reply < 0)
        {
            ::close(m_host);
            m_host = -1;
        }
        else
        {
            const char reply = static_cast<char>(in_reply);
            EXPECT_EQ(1, ::write(m_host, &reply, 1));
        }
        driver.join();
        return received;
    }

    AutoArrayPtr<char> m_storage;
    StepRecord* m_record;
    int m_host;
};
}
using namespace step_test;

TEST(StepUtilitiesTest, StepsAreSentAndReleasedByAZeroByte)
{
    HostEnd host("abc");
    const std::string message = host.Step("GetConnectionLock_SQLPrepare", 0);
    EXPECT_EQ(32u, message.size());
    EXPECT_EQ(std::string("abcGetConnectionLock_SQLPrepare") + '\0', message);
    EXPECT_NE(Quarn::QUARN_INVALID_SOCKET, host.m_record->m_socket);
    EXPECT_EQ(std::string("abcFreeConnectionLock_SQLPrepare") + '\0', host.Step("FreeConnectionLock_SQLPrepare", 0));
}

TEST(StepUtilitiesTest, ANonZeroReplyOrAClosedHostClosesTheChannel)
{
    {
        HostEnd host("p:");
        host.Step("SetCancelable_SQLExecute", 1);
        EXPECT_EQ(Quarn::QUARN_INVALID_SOCKET, host.m_record->m_socket);
        // Nothing more is sent on this thread's record.
        StepUtilities::NotifyStep(host.m_record, "SetCancelable_SQLExecute");
        char byte = 0;
        EXPECT_EQ(0, ::recv(host.m_host, &byte, 1, MSG_DONTWAIT));
    }
    {
        HostEnd host("");
        host.Step("GetConnectionLock_SQLExecute", -1);
        EXPECT_EQ(Quarn::QUARN_INVALID_SOCKET, host.m_record->m_socket);
    }
    {
        // A message the buffer cannot hold is not sent cut: the channel closes.
        HostEnd host(std::string(990, 'x'));
        StepUtilities::NotifyStep(host.m_record, "GetConnectionLock_SQLExecute");
        EXPECT_EQ(Quarn::QUARN_INVALID_SOCKET, host.m_record->m_socket);
    }
    // No record, or a closed one: nothing happens.
    StepUtilities::NotifyStep(nullptr, "GetConnectionLock_SQLExecute");
}

TEST(StepUtilitiesTest, WithoutAHostExportStepsDoNothing)
{
    StepUtilities::GetStepKey();
    EXPECT_FALSE(StepUtilities::IsSteppingEnabled());
    StepUtilities::Step("GetConnectionLock_SQLAllocHandle");
}

TEST(SocketLayerTest, CountedStartAndTransfers)
{
    const std::uint32_t before = Quarn::sock_init_count();
    Quarn::sock_init();
    Quarn::sock_init();
    EXPECT_EQ(before + 2, Quarn::sock_init_count());
    int sockets[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets));
    EXPECT_EQ(3, Quarn::sock_send(static_cast<Quarn::quarn_socket>(sockets[0]), "abc", 3));
    char buffer[8] = {};
    EXPECT_EQ(3, Quarn::sock_recv(static_cast<Quarn::quarn_socket>(sockets[1]), buffer, 8));
    EXPECT_STREQ("abc", buffer);
    ::close(sockets[1]);
    // A send to a closed peer fails without SIGPIPE.
    EXPECT_EQ(-1, Quarn::sock_send(static_cast<Quarn::quarn_socket>(sockets[0]), "abc", 3));
    Quarn::sock_close(static_cast<Quarn::quarn_socket>(sockets[0]));
    Quarn::sock_close(Quarn::QUARN_INVALID_SOCKET);
    Quarn::sock_exit();
    Quarn::sock_exit();
    EXPECT_EQ(before, Quarn::sock_init_count());
}

TEST(SocketLayerDeathTest, UseOutsideAStartedLayer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (0 != Quarn::sock_init_count())
    {
        GTEST_SKIP() << "the layer is started by another test";
    }
    EXPECT_DEATH(Quarn::sock_exit(), "oldRefCount");
    EXPECT_DEATH(Quarn::sock_send(0, "a", 1), "sock not initialized!");
}
