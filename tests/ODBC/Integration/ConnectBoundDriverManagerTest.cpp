// The login time-out bounds the whole connect, through unixODBC, also when
// the application sets none: a node that answers the first contact and then
// falls silent (overloaded, paused) ends the connect with HYT00 at the
// driver's default of 15 s, as the guide says, and at a login time-out set
// by the application when there is one.  The node is the local one behind a
// relay of the test's own, which passes the first connections on (the
// connect's probe of the node and the cluster's control connection) and
// holds every later one open without an answer, as a node whose process no
// longer answers does.  Without the bound such a connect waited for the
// node's connections to give up one after another, for 30 s and more, and
// ended with 08001.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace ConnectBoundTestDetail
{
    const char* Env(const char* in_name, const char* in_default)
    {
        const char* value = std::getenv(in_name);
        return (nullptr == value) ? in_default : value;
    }

    /// Listens on a port of its own; passes the first in_passed connections
    /// on to the node, and keeps every later one open unanswered.  With
    /// in_heldText, the requests (native protocol v4 frames) whose body holds
    /// that text never reach the node: the node answers everything else on
    /// the same connections, as one that stalls on a single read does; with
    /// in_silentAfterHeld too, no request of any connection reaches it from
    /// then on, the keepalive's among them, as a node whose process stopped
    /// there.
    class SilentRelay
    {
    public:
        SilentRelay(int in_passed, int in_nodePort, std::string in_heldText = std::string(),
                    bool in_silentAfterHeld = false) :
            m_passed(in_passed),
            m_nodePort(in_nodePort),
            m_heldText(std::move(in_heldText)),
            m_silentAfterHeld(in_silentAfterHeld)
        {
            m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            if ((m_listener < 0) || (0 != ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address))) ||
                (0 != ::listen(m_listener, 64)) ||
                (0 != ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length)))
            {
                return;
            }
            m_port = ntohs(address.sin_port);
            m_thread = std::thread([this] { Run(); });
        }

        ~SilentRelay()
        {
            m_stop.store(true);
            if (m_thread.joinable())
            {
                m_thread.join();
            }
            for (int fd : m_open)
            {
                ::close(fd);
            }
            if (m_listener >= 0)
            {
                ::close(m_listener);
            }
        }

        int Port() const { return m_port; }

        /// The requests held back so far.
        int Held() const { return m_held.load(); }

    private:
        int ConnectToNode() const
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_nodePort));
            ::inet_pton(AF_INET, Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1"), &address.sin_addr);
            if ((fd >= 0) && (0 != ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))))
            {
                ::close(fd);
                return -1;
            }
            return fd;
        }

        static void WriteAll(int in_fd, const char* in_bytes, size_t in_size)
        {
            for (size_t sent = 0; sent < in_size;)
            {
                const ssize_t n = ::write(in_fd, in_bytes + sent, in_size - sent);
                if (n <= 0)
                {
                    return;
                }
                sent += static_cast<size_t>(n);
            }
        }

        /// The client's bytes of one pair so far: each whole frame goes on
        /// to the node unless it holds the held text.
        void ForwardFrames(std::string& io_pending, int in_node)
        {
            constexpr size_t HEADER = 9;
            while (io_pending.size() >= HEADER)
            {
                const auto byte = [&io_pending](size_t in_at) {
                    return static_cast<size_t>(static_cast<unsigned char>(io_pending[in_at]));
                };
                const size_t length = (byte(5) << 24) | (byte(6) << 16) | (byte(7) << 8) | byte(8);
                if (io_pending.size() < HEADER + length)
                {
                    return;
                }
                const std::string_view body(io_pending.data() + HEADER, length);
                if ((m_silentAfterHeld && (0 != m_held.load())) || (std::string_view::npos != body.find(m_heldText)))
                {
                    m_held.fetch_add(1);
                }
                else
                {
                    WriteAll(in_node, io_pending.data(), HEADER + length);
                }
                io_pending.erase(0, HEADER + length);
            }
        }

        /// One thread: accepts, and copies the bytes of each passed pair.
        void Run()
        {
            std::vector<std::pair<int, int>> pairs;
            // The client's bytes not yet forwarded, per pair (with a held text).
            std::vector<std::string> pending;
            int accepted = 0;
            while (!m_stop.load())
            {
                std::vector<pollfd> polled{{m_listener, POLLIN, 0}};
                for (const auto& pair : pairs)
                {
                    polled.push_back({pair.first, POLLIN, 0});
                    polled.push_back({pair.second, POLLIN, 0});
                }
                if (::poll(polled.data(), polled.size(), 100) <= 0)
                {
                    continue;
                }
                if (0 != (polled[0].revents & POLLIN))
                {
                    const int client = ::accept(m_listener, nullptr, nullptr);
                    if (client >= 0)
                    {
                        m_open.push_back(client);
                        if (accepted++ < m_passed)
                        {
                            const int node = ConnectToNode();
                            if (node >= 0)
                            {
                                m_open.push_back(node);
                                pairs.emplace_back(client, node);
                                pending.emplace_back();
                            }
                        }
                    }
                }
                std::vector<bool> ended(pairs.size(), false);
                for (size_t i = 1; i < polled.size(); ++i)
                {
                    if (0 == (polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    {
                        continue;
                    }
                    const auto& pair = pairs[(i - 1) / 2];
                    const int to = (polled[i].fd == pair.first) ? pair.second : pair.first;
                    char buffer[65536];
                    const ssize_t got = ::read(polled[i].fd, buffer, sizeof(buffer));
                    if (got <= 0)
                    {
                        // The other side is told, and the pair is no longer
                        // polled (its ends are closed with the relay).
                        ::shutdown(to, SHUT_WR);
                        ended[(i - 1) / 2] = true;
                        continue;
                    }
                    if (!m_heldText.empty() && (polled[i].fd == pair.first))
                    {
                        std::string& bytes = pending[(i - 1) / 2];
                        bytes.append(buffer, static_cast<size_t>(got));
                        ForwardFrames(bytes, to);
                        continue;
                    }
                    WriteAll(to, buffer, static_cast<size_t>(got));
                }
                for (size_t i = pairs.size(); i > 0; --i)
                {
                    if (ended[i - 1])
                    {
                        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i - 1));
                        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i - 1));
                    }
                }
            }
        }

        const int m_passed;
        const int m_nodePort;
        const std::string m_heldText;
        const bool m_silentAfterHeld;
        std::atomic<int> m_held{0};
        int m_listener = -1;
        int m_port = 0;
        std::atomic<bool> m_stop{false};
        std::vector<int> m_open;
        std::thread m_thread;
    };

    struct Outcome
    {
        bool m_connected = false;
        std::string m_state;
        std::string m_message;
        double m_seconds = 0;
    };

    /// One SQLDriverConnect through unixODBC; a login time-out set when given.
    Outcome Connect(const std::string& in_text, SQLULEN in_loginTimeout)
    {
        SQLHENV env = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC dbc = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (0 != in_loginTimeout)
        {
            SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(in_loginTimeout), 0);
        }
        std::string text = in_text;
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        outcome.m_connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                                             SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        outcome.m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (outcome.m_connected)
        {
            SQLDisconnect(dbc);
        }
        else
        {
            SQLCHAR state[6] = {};
            SQLCHAR message[1024] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, message, sizeof(message), &length)))
            {
                outcome.m_state = reinterpret_cast<char*>(state);
                outcome.m_message = reinterpret_cast<char*>(message);
            }
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return outcome;
    }

    std::string TextFor(int in_port)
    {
        return "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=" +
               std::string(Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")) + ";Port=" + std::to_string(in_port);
    }

    // The driver's read of the keyspace list at connect.
    const char* const KEYSPACE_LIST = "SELECT keyspace_name FROM system_schema.keyspaces";

    // What a connect may take past its bound on a loaded machine.
    constexpr double MARGIN_SECONDS = 10;
    constexpr double DEFAULT_LOGIN_TIMEOUT_SECONDS = 15;
}

using namespace ConnectBoundTestDetail;

TEST(ConnectBoundTest, NodeSilentAfterFirstContactEndsConnectAtLoginTimeout)
{
    const int nodePort = std::atoi(Env("QUARN_TEST_CASSANDRA_PORT", "9042"));
    if (!Connect(TextFor(nodePort), 0).m_connected)
    {
        GTEST_SKIP() << "no Cassandra node to connect to at port " << nodePort;
    }
    // No login time-out (the driver's default holds), and one of 3 s.
    for (const SQLULEN loginTimeout : {SQLULEN(0), SQLULEN(3)})
    {
        const double bound = (0 == loginTimeout) ? DEFAULT_LOGIN_TIMEOUT_SECONDS : static_cast<double>(loginTimeout);
        SilentRelay relay(2, nodePort);
        ASSERT_NE(0, relay.Port()) << "the relay has no port";
        const Outcome outcome = Connect(TextFor(relay.Port()), loginTimeout);
        EXPECT_FALSE(outcome.m_connected) << "login time-out " << loginTimeout << ": connected through a silent node";
        EXPECT_EQ("HYT00", outcome.m_state) << "login time-out " << loginTimeout << ": " << outcome.m_message;
        EXPECT_LT(outcome.m_seconds, bound + MARGIN_SECONDS)
            << "login time-out " << loginTimeout << ": the connect took " << outcome.m_seconds << " s";
    }
}

TEST(ConnectBoundTest, KeyspaceListHeldBackEndsConnectAtLoginTimeout)
{
    // The node answers the contact, the handshake and the versions, and
    // never gets the connect's read of the keyspace list: the login time-out
    // ends that read too, with its own words, not the client's request
    // time-out (12 s) later.
    const int nodePort = std::atoi(Env("QUARN_TEST_CASSANDRA_PORT", "9042"));
    if (!Connect(TextFor(nodePort), 0).m_connected)
    {
        GTEST_SKIP() << "no Cassandra node to connect to at port " << nodePort;
    }
    constexpr SQLULEN LOGIN_TIMEOUT_SECONDS = 2;
    SilentRelay relay(1000, nodePort, KEYSPACE_LIST);
    ASSERT_NE(0, relay.Port()) << "the relay has no port";
    const Outcome outcome = Connect(TextFor(relay.Port()), LOGIN_TIMEOUT_SECONDS);
    EXPECT_LT(0, relay.Held()) << "the keyspace list was never asked for";
    EXPECT_FALSE(outcome.m_connected) << "connected without the keyspace list";
    EXPECT_EQ("HYT00", outcome.m_state) << outcome.m_message;
    EXPECT_NE(std::string::npos, outcome.m_message.find("No connection within the login time-out of 2 s"))
        << outcome.m_message;
    EXPECT_LT(outcome.m_seconds, static_cast<double>(LOGIN_TIMEOUT_SECONDS) + 1)
        << "the connect took " << outcome.m_seconds << " s: " << outcome.m_message;
}

TEST(ConnectBoundTest, NodeSilentFromTheKeyspaceListOnEndsALongerConnectOnceItCountsAsGone)
{
    // The node falls silent on every connection as the connect asks for the
    // keyspace list, under a login time-out longer than the keepalive's
    // bound: the connect ends when the keepalive gives the node up, some
    // 20 s after, with 08001 as the guide says, before the login time-out.
    const int nodePort = std::atoi(Env("QUARN_TEST_CASSANDRA_PORT", "9042"));
    if (!Connect(TextFor(nodePort), 0).m_connected)
    {
        GTEST_SKIP() << "no Cassandra node to connect to at port " << nodePort;
    }
    constexpr SQLULEN LOGIN_TIMEOUT_SECONDS = 40;
    constexpr double KEEPALIVE_GIVES_UP_SECONDS = 20;
    SilentRelay relay(1000, nodePort, KEYSPACE_LIST, true);
    ASSERT_NE(0, relay.Port()) << "the relay has no port";
    const Outcome outcome = Connect(TextFor(relay.Port()), LOGIN_TIMEOUT_SECONDS);
    EXPECT_LT(0, relay.Held()) << "the keyspace list was never asked for";
    EXPECT_FALSE(outcome.m_connected) << "connected through a silent node";
    EXPECT_EQ("08001", outcome.m_state) << outcome.m_message;
    EXPECT_NE(std::string::npos, outcome.m_message.find("keepalive")) << outcome.m_message;
    EXPECT_GT(outcome.m_seconds, KEEPALIVE_GIVES_UP_SECONDS - 6) << outcome.m_message;
    EXPECT_LT(outcome.m_seconds, KEEPALIVE_GIVES_UP_SECONDS + 6) << outcome.m_message;
}
