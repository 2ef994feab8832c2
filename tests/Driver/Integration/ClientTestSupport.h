// Helpers of the client's integration tests: a connected client to the plain
// node, and statements run through it.
#pragma once

#include "../DriverTestSupport.h"

#include "Core/Client/CassandraClient.h"
#include "Core/Client/ResultPaging.h"
#include "Support/AutoPtr.h"

#include <string>

#include <unistd.h>

namespace DriverTest
{
    // Test clients are built, used and torn down here. ConnectedClient owns the settings and the
    // log along with the client that points to them, connects on construction and disconnects on
    // destruction. Run gives each statement its own context, from which FirstRow takes a row.
    // ScratchKeyspace runs its statements through a borrowed ConnectedClient, which must therefore
    // outlive it.
    struct ConnectedClient
    {
        explicit ConnectedClient(COConnectionSettings in_settings = PlainSettings(),
                                 const quarn_wstring& in_keyspace = quarn_wstring(),
                                 const quarn_wstring& in_user = quarn_wstring(u""),
                                 const quarn_wstring& in_password = quarn_wstring(u"")) :
            m_settings(std::move(in_settings))
        {
            // The client is handed the addresses of the members, not of the arguments, so it must
            // be created after them and this object must stay where it is.
            m_client = Quarn::Support::MakeAutoPtr<CassandraClient>(&m_settings, in_user, in_password, in_keyspace, &m_log);
        }

        ~ConnectedClient()
        {
            if (m_client)
            {
                m_client->Disconnect();
            }
        }

        // Runs the text in a context of its own.
        Quarn::Support::AutoPtr<StatementContext> Run(const std::string& in_query)
        {
            auto context = Quarn::Support::MakeAutoPtr<StatementContext>();
            // The context needs the session before the statement is executed with it.
            context->m_session = m_client->GetSession();
            m_client->ExecuteStatementDirect(in_query, *context);
            return context;
        }

        CassandraClient& operator*() { return *m_client; }
        CassandraClient* operator->() { return m_client.Get(); }

        COConnectionSettings m_settings;
        LineLogger m_log;
        // Declared last and so destroyed first, while the settings and the log it points to still
        // exist.
        Quarn::Support::AutoPtr<CassandraClient> m_client;
    };

    // The first row of the context's result.
    inline const CassRow* FirstRow(StatementContext& io_context)
    {
        // Each call advances the iterator, so a second call on the same context gives the second
        // row. The row belongs to the iterator and is valid only while the context lives and is
        // not advanced.
        return FetchNextRow(io_context, false) ? cass_iterator_get_row(io_context.m_rowIterator.Get()) : nullptr;
    }

    // A keyspace name of this process's own, so that test processes running
    // side by side never create or drop each other's keyspaces.
    inline std::string OwnKeyspace(const std::string& in_prefix)
    {
        // In process 4242 the prefix "cdc_list" gives "cdc_list_4242"; two uses of one prefix in
        // the same process share a name.
        return in_prefix + "_" + std::to_string(static_cast<long>(getpid()));
    }

    // Creates the keyspace on construction and drops it again.
    struct ScratchKeyspace
    {
        ScratchKeyspace(ConnectedClient& io_client, const std::string& in_prefix) :
            m_client(io_client), m_name(OwnKeyspace(in_prefix))
        {
            m_client.Run("CREATE KEYSPACE IF NOT EXISTS \"" + m_name +
                         "\" WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
        }
        ~ScratchKeyspace()
        {
            // An exception leaving a destructor would end the whole test program, so a failed drop
            // is ignored.
            try
            {
                m_client.Run("DROP KEYSPACE IF EXISTS \"" + m_name + "\"");
            }
            catch (...)
            {
            }
        }
        ConnectedClient& m_client;
        std::string m_name;
    };

    inline bool NodeAvailable()
    {
        // Looks only at the variable; no connection is tried.
        return nullptr != Env("QUARN_TEST_CASSANDRA_HOST");
    }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: used in
// SetUp, it must leave SetUp itself.
#define DRIVER_REQUIRE_NODE()                                                              \
    do                                                                                     \
    {                                                                                      \
        if (!::DriverTest::NodeAvailable())                                                \
        {                                                                                  \
            GTEST_SKIP() << "QUARN_TEST_CASSANDRA_HOST is not set: the node is not running"; \
        }                                                                                  \
    } while (0)
}
