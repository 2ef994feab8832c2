// A DSN's settings as the user's odbc.ini holds them, through unixODBC, in
// one process that connects again and again: the driver keeps what it read
// of the file while the file stays as it was, and reads it again once it
// changed, also when the change keeps its size and its inode (a port
// written over in place).  unixODBC's installer library keeps each value it
// read for about 20 seconds itself, so a change shows once that has passed
// (as without the driver's keeping); what the driver keeps must never hold
// the old value longer.  The DSN's port is the local node's or one where
// nothing listens, so a connect that read the wrong version shows at once.
// The waits are the library's keeping and the driver's settling time, not
// a wait for an event.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sql.h>
#include <sqlext.h>

namespace IniChangeTestDetail
{
    const char* Env(const char* in_name, const char* in_default)
    {
        const char* value = std::getenv(in_name);
        return (nullptr == value) ? in_default : value;
    }

    /// A port of this host where nothing listens (bound, then given back).
    int ClosedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if ((fd >= 0) && (0 == ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) &&
            (0 == ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)))
        {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    /// The DSN section with the port, padded to in_size bytes: every
    /// version of the file has the same size.
    std::string Section(int in_port, size_t in_size)
    {
        std::string text = "[QuarnIniChangeDSN]\nDriver=Quarn Cassandra ODBC Driver\nAuthMech=0\nHost=" +
                           std::string(Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")) +
                           "\nPort=" + std::to_string(in_port) + "\nDescription=";
        text.append(in_size - text.size() - 1, 'x');
        return text + "\n";
    }

    /// Writes the file over in place (the same inode).
    bool WriteInPlace(const std::string& in_path, const std::string& in_text)
    {
        FILE* file = std::fopen(in_path.c_str(), "r+");
        if (nullptr == file)
        {
            file = std::fopen(in_path.c_str(), "w");
        }
        if (nullptr == file)
        {
            return false;
        }
        const bool written = (in_text.size() == std::fwrite(in_text.data(), 1, in_text.size(), file));
        return (0 == std::fclose(file)) && written;
    }

    bool Connects(SQLHENV in_environment)
    {
        SQLHDBC dbc = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &dbc);
        SQLCHAR text[] = "DSN=QuarnIniChangeDSN";
        const bool connected =
            SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        if (connected)
        {
            SQLDisconnect(dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return connected;
    }

    /// Past both the driver's settling time (a section read within it of
    /// a change is not kept) and the installer library's own keeping of the
    /// values it read.
    void WaitPastKeeping()
    {
        std::this_thread::sleep_for(std::chrono::seconds(24));
    }
}

using namespace IniChangeTestDetail;

TEST(IniChangeTest, DsnChangedInPlaceBetweenConnectsIsReadAgain)
{
    const int nodePort = std::atoi(Env("QUARN_TEST_CASSANDRA_PORT", "9042"));
    const int closedPort = ClosedPort();
    ASSERT_NE(0, closedPort);
    const std::string folder = std::string(Env("QUARN_TEST_WORK_DIR", ".")) + "/ini-change";
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/odbc.ini";
    constexpr size_t SIZE = 200;
    const std::string saved = Env("ODBCINI", "");
    ASSERT_TRUE(WriteInPlace(path, Section(nodePort, SIZE)));
    ::setenv("ODBCINI", path.c_str(), 1);

    SQLHENV env = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const auto restore = [&env, &saved]() {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        ::setenv("ODBCINI", saved.c_str(), 1);
    };
    if (!Connects(env))
    {
        restore();
        GTEST_SKIP() << "no Cassandra node to connect to at port " << nodePort;
    }
    WaitPastKeeping();
    // Read and kept: the file and its choice have not changed for long.
    EXPECT_TRUE(Connects(env)) << "the node's port, settled";
    EXPECT_TRUE(Connects(env)) << "the node's port, kept";

    // The port written over in place: the same size and inode.
    struct stat before = {};
    ::stat(path.c_str(), &before);
    ASSERT_TRUE(WriteInPlace(path, Section(closedPort, SIZE)));
    struct stat after = {};
    ::stat(path.c_str(), &after);
    ASSERT_EQ(before.st_ino, after.st_ino);
    ASSERT_EQ(before.st_size, after.st_size);
    WaitPastKeeping();
    EXPECT_FALSE(Connects(env)) << "the port written over in place was not read again";
    EXPECT_FALSE(Connects(env)) << "the port written over in place, at the next connect";
    restore();
}
