// The Cassandra client: cluster configuration and connect, statement
// execution and paging, result descriptions, the hand-over of result values
// and collection elements to the value conversion, and the schema and system
// queries.
#include "Core/Client/CassandraClient.h"

#include <optional>

#include "Core/Client/ClientErrors.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COError.h"
#include "Core/Schema/COTableDescriptionCache.h"
#include "Core/Client/ResultPaging.h"
#include "Core/Schema/SchemaGenerator.h"
#include "Core/DSMessages.h"
#include "DataEngine/COTypeMapper.h"

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/BoundedText.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "quarn_format.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::ENC_UTF8;
    using Support::ErrorException;
    using Support::quarn_string;
    using Support::quarn_wstring;

    namespace
    {
        const char* const CLIENT_NS = "Quarn::ZizedovirIROZ";
        const char* const CLIENT_CLASS = "CassandraClient";

        // The count of connected clients: the library's log is switched off
        // when a failed connect leaves none.
        struct ClientCount
        {
            Support::CriticalSection m_lock;
            quarn_int32 m_count = 0;
        };

        ClientCount& GetClientCount()
        {
            static ClientCount s_count;
            return s_count;
        }

        // Held through a fork: every connect and disconnect counts under it.
        void LockClientCountForFork()
        {
            GetClientCount().m_lock.Enter();
        }

        void UnlockClientCountAfterFork()
        {
            GetClientCount().m_lock.Leave();
        }

        __attribute__((constructor)) void AddForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockClientCountForFork,
                                   &UnlockClientCountAfterFork, &UnlockClientCountAfterFork);
        }

        quarn_string ClientUtf8(const quarn_wstring& in_text)
        {
            return in_text.IsNull() ? quarn_string() : in_text.GetAsAnsiString(ENC_UTF8);
        }

        quarn_wstring ClientDecimalText(quarn_int64 in_value)
        {
            return Support::NumberConverter::ConvertInt64ToWString(in_value);
        }

        void ThrowConnectError(const quarn_wstring& in_text)
        {
            ThrowCOError("COConnectError", {in_text});
        }

        // The cause of a failed connect step in words: the client's own
        // message where it gave one, never the exception's inner form.
        quarn_wstring ConnectFailureReason(const ErrorException& in_error)
        {
            const std::vector<quarn_wstring>& parameters = in_error.GetParameterTexts();
            if ((0 != ClientErrorCodeOf(in_error)) && (parameters.size() >= 2))
            {
                return parameters[1];
            }
            if (IsCOError(in_error, "COConnectError") && !parameters.empty())
            {
                // A refusal of TLS material comes as the client's code alone.
                const std::string text = parameters[0].GetAsAnsiString(ENC_UTF8);
                quarn_int64 code = 0;
                const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), code);
                if (text.empty() || (std::errc() != failure) || (text.data() + text.size() != end))
                {
                    return parameters[0];
                }
                const std::string description = cass_error_desc(static_cast<CassError>(code));
                return quarn_wstring((description.empty() ? std::string("the client refused the TLS settings")
                                                          : description) +
                                     " (client error " + text + ")");
            }
            return DriverSupport::GetLocalizedMessage(in_error);
        }

        // The whole file; false when it cannot be opened or read.
        // Far more than any certificate or key file holds, also a bundle of
        // every public authority.
        constexpr size_t MAX_CERTIFICATE_FILE_BYTES = 8 * 1024 * 1024;

        // The whole of a certificate or key file, or why it was not read.
        // Only a regular file of at most MAX_CERTIFICATE_FILE_BYTES is read:
        // a FIFO (opened without waiting for a writer), a device or a folder
        // is refused at once, so the connect never waits on one.
        quarn_string ReadWholeFile(const quarn_string& in_path, std::vector<char>& io_buffer)
        {
            io_buffer.clear();
            const int fd = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (fd < 0)
            {
                return quarn_strerror(errno);
            }
            quarn_string refusal;
            struct stat st;
            if (0 != ::fstat(fd, &st))
            {
                refusal = quarn_strerror(errno);
            }
            else if (!S_ISREG(st.st_mode))
            {
                refusal = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
            }
            else if (static_cast<quarn_uint64>(st.st_size) > MAX_CERTIFICATE_FILE_BYTES)
            {
                refusal = "it is larger than 8 MB, more than a certificate file holds";
            }
            else
            {
                io_buffer.resize(MAX_CERTIFICATE_FILE_BYTES + 1);
                size_t length = 0;
                while (length < io_buffer.size())
                {
                    const ssize_t got = ::read(fd, io_buffer.data() + length, io_buffer.size() - length);
                    if (got < 0 && EINTR == errno)
                    {
                        continue;
                    }
                    if (got < 0)
                    {
                        refusal = quarn_strerror(errno);
                        break;
                    }
                    if (0 == got)
                    {
                        break;
                    }
                    length += static_cast<size_t>(got);
                }
                if (refusal.empty() && (length > MAX_CERTIFICATE_FILE_BYTES))
                {
                    refusal = "it is larger than 8 MB, more than a certificate file holds";
                }
                io_buffer.resize(length);
            }
            ::close(fd);
            if (!refusal.empty())
            {
                io_buffer.clear();
                return refusal;
            }
            // A NUL after the text for the readers that want one; not counted.
            io_buffer.push_back('\0');
            return refusal;
        }

        quarn_uint32 SecondsToMilliseconds(quarn_uint32 in_seconds)
        {
            if (0 == in_seconds)
            {
                return static_cast<quarn_uint32>(std::numeric_limits<quarn_int32>::max());
            }
            const quarn_uint64 ms = static_cast<quarn_uint64>(in_seconds) * 1000;
            return static_cast<quarn_uint32>(
                std::min<quarn_uint64>(ms, static_cast<quarn_uint64>(std::numeric_limits<quarn_int32>::max())));
        }

        // The raw bytes of a non-null value as narrow text.
        bool ReadSystemText(const CassValue* in_value, quarn_string& out_text)
        {
            if ((nullptr == in_value) || cass_value_is_null(in_value))
            {
                return false;
            }
            const cass_byte_t* bytes = nullptr;
            size_t size = 0;
            if (CASS_OK != cass_value_get_bytes(in_value, &bytes, &size))
            {
                return false;
            }
            out_text.assign(reinterpret_cast<const char*>(bytes), size);
            return true;
        }

        quarn_wstring ClientWide(const quarn_string& in_text)
        {
            return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()));
        }

        quarn_string KeyspaceName(const CassKeyspaceMeta* in_meta)
        {
            const char* name = nullptr;
            size_t length = 0;
            cass_keyspace_meta_name(in_meta, &name, &length);
            return (nullptr == name) ? quarn_string() : quarn_string(name, length);
        }

        quarn_string TableName(const CassTableMeta* in_meta)
        {
            const char* name = nullptr;
            size_t length = 0;
            cass_table_meta_name(in_meta, &name, &length);
            return (nullptr == name) ? quarn_string() : quarn_string(name, length);
        }

        quarn_string ColumnName(const CassColumnMeta* in_meta)
        {
            const char* name = nullptr;
            size_t length = 0;
            cass_column_meta_name(in_meta, &name, &length);
            return (nullptr == name) ? quarn_string() : quarn_string(name, length);
        }

        void LowerAsciiBytes(quarn_string& io_text)
        {
            for (char& c : io_text)
            {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
    }

    // ---------------------------------------------------------------- free

    quarn_string DoubleEmbeddedQuotes(const quarn_string& in_name)
    {
        quarn_string result;
        result.reserve(in_name.size());
        for (char c : in_name)
        {
            if ('"' == c)
            {
                result.push_back('"');
            }
            result.push_back(c);
        }
        return result;
    }

    bool EqualsWithEmbeddedQuotesDoubled(const char* in_name, size_t in_length, const quarn_string& in_quoted)
    {
        size_t at = 0;
        for (size_t i = 0; i < in_length; ++i)
        {
            const char c = in_name[i];
            const size_t width = ('"' == c) ? 2 : 1;
            if ((in_quoted.size() - at < width) || (in_quoted[at] != c) || ((2 == width) && (in_quoted[at + 1] != c)))
            {
                return false;
            }
            at += width;
        }
        return in_quoted.size() == at;
    }

    void QuoteIdentifier(quarn_string& io_identifier, bool in_caseSensitive)
    {
        if (!in_caseSensitive)
        {
            LowerAsciiBytes(io_identifier);
        }
        // An embedded quote doubled, so that the name cannot end the quoted
        // identifier early.
        io_identifier = "\"" + DoubleEmbeddedQuotes(io_identifier) + "\"";
    }

    void ThrowFutureError(CassFuture* in_future, const char* in_messageKey)
    {
        const char* message = nullptr;
        size_t length = 0;
        cass_future_error_message(in_future, &message, &length);
        const CassError code = cass_future_error_code(in_future);
        const quarn_wstring text = (nullptr == message)
                                       ? quarn_wstring(cass_error_desc(code))
                                       : ClientWide(WithoutSourceLocations(quarn_string(message, length)));
        ThrowClientError(in_messageKey, code, text);
    }

    void WaitForAnswer(CassFuture* in_future, const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline)
    {
        // Whatever a call waits for here (a prepare, a write's answer, a
        // read's rows, a schema or catalog read) is its statement's own: the
        // call lets the connection's lock go for the rest of it, so that the
        // connection's other statements go on while the node answers, or
        // does not.  What the connection shares after the wait (the client,
        // the schema snapshot, the table descriptions) has locks of its own.
        DSI::ConnectionLockOffer::LetGoBeforeWait();
        if ((nullptr == in_canceled) && !in_deadline.IsSet())
        {
            cass_future_wait(in_future);
            return;
        }
        // A tenth of a second between looks at the flag and the clock: soon
        // enough for a user's cancel, rare enough to cost nothing beside the
        // wait.
        constexpr cass_duration_t WAIT_SLICE_US = 100000;
        const std::optional<std::chrono::steady_clock::time_point> deadline = in_deadline.GetAt();
        // The last slice ends at the deadline, not up to a slice past it.
        const auto slice = [&deadline]() -> cass_duration_t
        {
            if (!deadline)
            {
                return WAIT_SLICE_US;
            }
            const auto left = std::chrono::ceil<std::chrono::microseconds>(*deadline - std::chrono::steady_clock::now());
            return static_cast<cass_duration_t>(std::clamp<std::chrono::microseconds::rep>(left.count(), 1, WAIT_SLICE_US));
        };
        while (!cass_future_wait_timed(in_future, slice()))
        {
            if ((nullptr != in_canceled) && in_canceled->load(std::memory_order_acquire))
            {
                throw DSI::OperationCanceledException(Support::ODBC_ERROR, quarn_wstring(u"OperationCanceled"));
            }
            // The library ends a request that has a request timeout itself;
            // this bounds those that have none (a prepare) or wait for their
            // turn, so that the call's deadline holds for every request.
            if (deadline && (std::chrono::steady_clock::now() >= *deadline))
            {
                ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                                 quarn_wstring("No answer from Cassandra within the ") +
                                     quarn_wstring(in_deadline.BoundName()) + quarn_wstring(" of ") +
                                     ClientDecimalText(in_deadline.GetSeconds()) + quarn_wstring(" s"));
            }
        }
    }

    namespace
    {
    /// Whether the session's connect ended within a second past the deadline.
    bool WaitForConnect(CassFuture* in_future, const RequestDeadline& in_deadline)
    {
        constexpr cass_duration_t WAIT_SLICE_US = 100000;
        const std::optional<std::chrono::steady_clock::time_point> deadline = in_deadline.GetAt();
        while (!cass_future_wait_timed(in_future, WAIT_SLICE_US))
        {
            if (deadline && (std::chrono::steady_clock::now() >= *deadline + std::chrono::seconds(1)))
            {
                return false;
            }
        }
        return true;
    }
    }

    CassFuture* StartPrepare(CassSession* in_session, const quarn_string& in_text, const RequestDeadline& in_deadline)
    {
        // The library keeps what the process's sessions of the cluster
        // prepared: a text the engine prepares at every execution, on any
        // connection, is sent once.
        CassStatementHandle statement(cass_statement_new_n(in_text.data(), in_text.size(), 0));
        if (in_deadline.IsSet())
        {
            cass_statement_set_request_timeout(statement.Get(), in_deadline.LeftMs());
        }
        return cass_session_prepare_from_existing(in_session, statement.Get());
    }

    // ---------------------------------------------------------------- life

    CassandraClient::CassandraClient(const COConnectionSettings* in_settings, const quarn_wstring& in_userName,
                                     const quarn_wstring& in_password, const quarn_wstring& in_defaultKeyspace,
                                     Support::ILogger* in_log) :
        m_defaultKeyspace(in_defaultKeyspace),
        m_password(in_password),
        m_settings(in_settings),
        m_userName(in_userName),
        m_log(in_log),
        m_tableDescriptions(Support::MakeAutoPtr<COTableDescriptionCache>())
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "CassandraClient");
        Connect();
    }

    CassandraClient::~CassandraClient()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "CassandraClient destructor");
        m_tableDescriptions.Reset();
        m_schemaMap.clear();
        m_session.Reset();
        m_cluster.Reset();
        m_currentSnapshot.reset();
    }

    void CassandraClient::LeaveClientCount(bool in_failedConnect)
    {
        ClientCount& count = GetClientCount();
        Support::CriticalSectionLock lock(count.m_lock);
        --count.m_count;
        if (in_failedConnect && (count.m_count <= 0))
        {
            cass_log_set_level(CASS_LOG_DISABLED);
            cass_log_set_callback(nullptr, nullptr);
        }
    }

    bool CassandraClient::IsSessionOfOtherProcess() const
    {
        return m_session && cass_session_of_other_process(m_session.Get());
    }

    void CassandraClient::RefuseSessionOfOtherProcess() const
    {
        if (IsSessionOfOtherProcess())
        {
            ThrowSessionOfOtherProcess();
        }
    }

    void CassandraClient::Disconnect()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "Disconnect");
        m_cluster.Reset();
        m_session.Reset();
        if (m_countedClient)
        {
            m_countedClient = false;
            LeaveClientCount(false);
        }
    }

    void CassandraClient::Connect()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "Connect");
        // The login time-out bounds the whole connect: the session's (the
        // nodes' answers, the cluster's and the schema's reads, the pools)
        // and the requests after it.  Without one the driver's own bound
        // holds, so that a node that answers the first contact and then
        // falls silent (overloaded, paused) holds no connect for longer.
        constexpr quarn_uint32 DEFAULT_LOGIN_TIMEOUT_SECONDS = 15;
        const quarn_uint32 loginSeconds =
            (0 == m_settings->LoginTimeout) ? DEFAULT_LOGIN_TIMEOUT_SECONDS : m_settings->LoginTimeout;
        const RequestDeadline deadline = RequestDeadline::ForLogin(loginSeconds);
        const auto failureReason = [&deadline, loginSeconds](const quarn_wstring& in_reason) {
            return !deadline.HasPassed() ? in_reason
                                         : quarn_wstring("No connection within the login time-out of ") +
                                               ClientDecimalText(loginSeconds) + quarn_wstring(" s: ") + in_reason;
        };
        try
        {
            {
                ClientCount& count = GetClientCount();
                Support::CriticalSectionLock lock(count.m_lock);
                ++count.m_count;
                m_countedClient = true;
            }
            m_cluster.Reset(cass_cluster_new());
            m_session.Reset(cass_session_new());
            ConfigureCluster(loginSeconds);
            // The connect reads the whole schema.
            m_schemaEventsRead.store(cass_schema_change_events());

            CassFutureHandle future(cass_session_connect(m_session.Get(), m_cluster.Get()));
            // The session's connect ends by the login time-out itself; the
            // wait for it ends a second after (so that the session's own
            // reason is the one told) whatever the session's threads meet
            // meanwhile: a name the resolver does not answer, a lock a
            // forked child's runtime thread never gets.  The future freed
            // unfinished gives its request up.
            const bool answered = WaitForConnect(future.Get(), deadline);
            if (!answered || (CASS_OK != cass_future_error_code(future.Get())))
            {
                m_countedClient = false;
                LeaveClientCount(true);
                if (!answered)
                {
                    ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                                     quarn_wstring("the session's connect did not end"));
                }
                ThrowFutureError(future.Get(), "COExecutionFailed");
            }
            future.Reset();

            quarn_string cqlVersion;
            quarn_string releaseVersion;
            GetVersions(cqlVersion, releaseVersion, deadline);
            m_releaseVersion = ParseVersion(releaseVersion);
            if (IsServerVersionBelow())
            {
                m_schemaKeyspace = "system";
                m_keyspacesTable = "schema_keyspaces";
            }
            else
            {
                m_schemaKeyspace = "system_schema";
                m_keyspacesTable = "keyspaces";
            }
            SelectDefaultKeyspace(deadline);
        }
        catch (const ErrorException& e)
        {
            if (m_countedClient)
            {
                m_countedClient = false;
                LeaveClientCount(false);
            }
            ThrowConnectFailure(deadline.HasPassed() ? static_cast<quarn_int64>(CASS_ERROR_LIB_REQUEST_TIMED_OUT)
                                                     : ClientErrorCodeOf(e),
                                failureReason(ConnectFailureReason(e)));
        }
        catch (const std::exception& e)
        {
            if (m_countedClient)
            {
                m_countedClient = false;
                LeaveClientCount(false);
            }
            ThrowConnectFailure(0, quarn_wstring(e.what()));
        }
    }

    void CassandraClient::ThrowConnectFailure(quarn_int64 in_clientCode, const quarn_wstring& in_reason) const
    {
        // The caller always sees one key, whichever step failed: the hosts
        // and the port tried and the cause; credentials the node refused
        // are an invalid authorization (28000), a connect that ran out of its
        // login timeout a time-out (HYT00), anything else a connection that
        // could not be made (08001).
        Support::DiagState state = Support::DIAG_UNABLE_TO_CONNECT;
        if (CASS_ERROR_SERVER_BAD_CREDENTIALS == in_clientCode)
        {
            state = Support::DIAG_INVALID_AUTH_SPEC;
        }
        else if (CASS_ERROR_LIB_REQUEST_TIMED_OUT == in_clientCode)
        {
            state = Support::DIAG_TIMEOUT_EXPIRED;
        }
        constexpr quarn_int32 DEFAULT_NATIVE_PORT = 9042;
        const quarn_int32 port = (-1 == m_settings->Port) ? DEFAULT_NATIVE_PORT : m_settings->Port;
        constexpr quarn_int32 MAX_SHOWN_HOSTS = 120;
        constexpr quarn_int32 MAX_SHOWN_REASON = 280;
        throw ErrorException(state, CO_MESSAGE_COMPONENT, quarn_wstring(u"CQLNativeError"),
                             {Support::BoundedText(ClientWide(m_settings->Host), MAX_SHOWN_HOSTS),
                              ClientDecimalText(port), Support::BoundedText(in_reason, MAX_SHOWN_REASON)});
    }

    void CassandraClient::ConfigureCluster(quarn_uint32 in_loginSeconds)
    {
        CassCluster* cluster = m_cluster.Get();
        const COConnectionSettings& settings = *m_settings;
        const quarn_string user = ClientUtf8(m_userName);
        const quarn_string password = ClientUtf8(m_password);

        if (2 != settings.AuthMech)
        {
            cass_cluster_set_contact_points_n(cluster, settings.Host.data(), settings.Host.size());
            if (1 == settings.AuthMech)
            {
                cass_cluster_set_credentials_n(cluster, user.data(), user.size(), password.data(), password.size());
            }
            if (3 == settings.SSLMode)
            {
                ThrowConnectError(u"Invalid SSLMode. The chosen mode can only apply to a cloud connection");
            }
            if (0 != settings.SSLMode)
            {
                ConfigureSsl();
            }
            if (-1 != settings.Port)
            {
                cass_cluster_set_port(cluster, settings.Port);
            }
        }
        else
        {
            if (3 != settings.SSLMode)
            {
                ThrowConnectError(u"Invalid SSLMode for Cloud connection");
            }
            const quarn_string& bundle = settings.SecureConnectionBundlePath;
            if (CASS_OK != cass_cluster_set_cloud_secure_connection_bundle_n(cluster, bundle.data(), bundle.size()))
            {
                ThrowConnectError(quarn_wstring("Unable to configure cloud using the secure connection bundle: ") +
                                  ClientWide(bundle));
            }
            cass_cluster_set_credentials_n(cluster, user.data(), user.size(), password.data(), password.size());
        }

        cass_cluster_set_consistency(cluster, static_cast<CassConsistency>(settings.ClusterConsistency));
        cass_cluster_set_connect_timeout(cluster, SecondsToMilliseconds(in_loginSeconds));
        // No request timeout given: the library's own default stays, so that a
        // request can never hold the client lock for ever.
        if (0 != settings.RequestTimeout)
        {
            cass_cluster_set_request_timeout(cluster, SecondsToMilliseconds(settings.RequestTimeout));
        }
        if (1 == settings.LoadBalancingPolicy)
        {
            cass_cluster_set_load_balance_round_robin(cluster);
        }
        if (!settings.EnableTokenAware)
        {
            cass_cluster_set_token_aware_routing(cluster, cass_false);
        }
        if (settings.EnableLatencyAware)
        {
            cass_cluster_set_latency_aware_routing(cluster, cass_true);
        }
        cass_cluster_set_blacklist_dc_filtering(cluster, ClientUtf8(settings.BlacklistDatacenterFilteringHosts).c_str());
        cass_cluster_set_blacklist_filtering(cluster, ClientUtf8(settings.BlacklistFilteringHosts).c_str());
        cass_cluster_set_whitelist_dc_filtering(cluster, ClientUtf8(settings.WhitelistDatacenterFilteringHosts).c_str());
        cass_cluster_set_whitelist_filtering(cluster, ClientUtf8(settings.WhitelistFilteringHosts).c_str());

        if ((1 != settings.CoreConnectionsPerHost) &&
            (CASS_OK != cass_cluster_set_core_connections_per_host(cluster, settings.CoreConnectionsPerHost)))
        {
            QUARN_LOG_DEBUG(m_log, CLIENT_NS, CLIENT_CLASS, "Connect",
                            "Error occurred while setting CoreConnectionsPerHost to %d. Using default value : %d",
                            static_cast<int>(settings.CoreConnectionsPerHost), 1);
        }
        if ((1 != settings.NumThreadsIO) &&
            (CASS_OK != cass_cluster_set_num_threads_io(cluster, settings.NumThreadsIO)))
        {
            QUARN_LOG_DEBUG(m_log, CLIENT_NS, CLIENT_CLASS, "Connect",
                            "Error occurred while setting NumThreadsIO to %d. Using default value : %d",
                            static_cast<int>(settings.NumThreadsIO), 1);
        }
        if ((8192 != settings.QueueSizeIO) &&
            (CASS_OK != cass_cluster_set_queue_size_io(cluster, settings.QueueSizeIO)))
        {
            QUARN_LOG_DEBUG(m_log, CLIENT_NS, CLIENT_CLASS, "Connect",
                            "Error occurred while setting QueueSizeIO to %d. Using default value : %d",
                            static_cast<int>(settings.QueueSizeIO), 8192);
        }
    }

    void CassandraClient::ConfigureSsl()
    {
        const COConnectionSettings& settings = *m_settings;
        CassSslHandle ssl(cass_ssl_new());
        std::vector<char> buffer;

        // Each file is read here and handed to the client, before any node
        // is asked: a refusal names the file, its setting and why.
        const auto read = [&buffer](const char* in_opening, const quarn_string& in_path) {
            const quarn_string refusal = ReadWholeFile(in_path, buffer);
            if (!refusal.empty())
            {
                ThrowConnectError(quarn_wstring(in_opening) + quarn_wstring(" \"") + ClientWide(in_path) +
                                  quarn_wstring("\": ") + ClientWide(refusal));
            }
        };
        const auto check = [&ssl](CassError in_rc, const char* in_what, const quarn_string& in_path) {
            if (CASS_OK == in_rc)
            {
                return;
            }
            const char* text = nullptr;
            size_t length = 0;
            cass_ssl_refusal_message(ssl.Get(), &text, &length);
            const quarn_string reason = (0 == length) ? quarn_string("the client refused it")
                                                      : quarn_string(text, length);
            ThrowConnectError(quarn_wstring("Unable to load ") + quarn_wstring(in_what) + quarn_wstring(" \"") +
                              ClientWide(in_path) + quarn_wstring("\": ") + ClientWide(reason));
        };

        read("The SSL is enabled, couldn't open the Trusted Certificate file (SSLTrustedCertsPath)",
             settings.SSLTrustedCertsPath);
        check(cass_ssl_add_trusted_cert_n(ssl.Get(), buffer.data(), buffer.size() - 1),
              "the trusted certificates (SSLTrustedCertsPath)", settings.SSLTrustedCertsPath);

        if (2 == settings.SSLMode)
        {
            read("The Client-side SSL verification is enabled, couldn't open the ClientCertificate file "
                 "(SSLUserCertsPath)",
                 settings.SSLUserCertsPath);
            check(cass_ssl_set_cert_n(ssl.Get(), buffer.data(), buffer.size() - 1),
                  "the client certificate (SSLUserCertsPath)", settings.SSLUserCertsPath);
            read("The Client-side SSL verification is enabled, couldn't open the Clientkey file (SSLUserKeyPath)",
                 settings.SSLUserKeyPath);
            const quarn_string& keyPassword = settings.SSLUserKeyPWD;
            check(keyPassword.empty()
                      ? cass_ssl_set_private_key_n(ssl.Get(), buffer.data(), buffer.size() - 1, nullptr, 0)
                      : cass_ssl_set_private_key_n(ssl.Get(), buffer.data(), buffer.size() - 1, keyPassword.data(),
                                                   keyPassword.size()),
                  "the client key (SSLUserKeyPath, its password SSLUserKeyPWD)", settings.SSLUserKeyPath);
        }

        // The server's certificate is always checked against the trusted
        // certificates; the identity check adds the host's address.
        int flags = CASS_SSL_VERIFY_PEER_CERT;
        if (settings.UseSslIdentityCheck)
        {
            flags |= CASS_SSL_VERIFY_PEER_IDENTITY;
        }
        cass_ssl_set_verify_flags(ssl.Get(), flags);
        cass_cluster_set_ssl(m_cluster.Get(), ssl.Get());
    }

    void CassandraClient::SelectDefaultKeyspace(const RequestDeadline& in_deadline)
    {
        RefreshSchemas(in_deadline);
        if (m_defaultKeyspace.IsNull() || (0 == m_defaultKeyspace.GetLength()))
        {
            return;
        }
        const std::vector<quarn_wstring> names = GetKeyspaceNames();
        if (std::binary_search(names.begin(), names.end(), m_defaultKeyspace))
        {
            quarn_string keyspace = ClientUtf8(m_defaultKeyspace);
            QuoteIdentifier(keyspace, true);
            StatementContext context;
            context.m_session = m_session.Get();
            context.m_callDeadline = in_deadline;
            SubmitStatementInternal("USE " + keyspace, context, false);
            return;
        }
        const quarn_string name = ClientUtf8(m_defaultKeyspace);
        QUARN_LOG_WARNING(m_log, CLIENT_NS, CLIENT_CLASS, "Connect",
                          "The Keyspace %s was not valid. Reverting to not specifying a keyspace.", name.c_str());
        m_defaultKeyspace.SetNull();
    }

    // ---------------------------------------------------------------- statements

    void CassandraClient::SubmitStatementInternal(const quarn_string& in_query, StatementContext& io_context,
                                                  bool in_prepareOnly, Support::CriticalSection* in_sendLock)
    {
        std::optional<Support::CriticalSectionLock> sending;
        if (nullptr != in_sendLock)
        {
            sending.emplace(*in_sendLock);
        }
        // A page read ahead belongs to the result this execution replaces.
        io_context.m_nextPage.Reset();
        io_context.m_statement.Reset();
        io_context.m_prepared.Reset();
        CassFutureHandle future;
        if (in_prepareOnly)
        {
            future.Reset(StartPrepare(m_session.Get(), in_query, io_context.m_callDeadline));
        }
        else
        {
            io_context.m_statement.Reset(cass_statement_new_n(
                in_query.data(), in_query.size(), static_cast<size_t>(std::max<quarn_int16>(0, io_context.m_parameterCount))));
            CassStatement* statement = io_context.m_statement.Get();
            cass_statement_set_consistency(statement, io_context.m_isSystemRead
                                                          ? CASS_CONSISTENCY_ONE
                                                          : static_cast<CassConsistency>(m_settings->TunableConsistency));
            if (m_settings->EnablePaging)
            {
                cass_statement_set_paging_size(statement, m_settings->RowsPerPage);
            }
            if (io_context.m_callDeadline.IsSet())
            {
                cass_statement_set_request_timeout(statement, io_context.m_callDeadline.LeftMs());
            }
            future.Reset(cass_session_execute(m_session.Get(), statement));
        }
        // The answer is the statement's own: the connection's other
        // statements send their requests and read the schema meanwhile,
        // whether the node answers or not.
        sending.reset();
        WaitForAnswer(future.Get(), io_context.m_canceled, io_context.m_callDeadline);
        if (CASS_OK != cass_future_error_code(future.Get()))
        {
            io_context.m_statement.Reset();
            ThrowFutureError(future.Get(), in_prepareOnly ? "COPrepareFailed" : "COExecutionFailed");
        }
        if (in_prepareOnly)
        {
            io_context.m_prepared.Reset(cass_future_get_prepared(future.Get()));
        }
        else
        {
            io_context.m_result.Reset(cass_future_get_result(future.Get()));
        }
    }

    void CassandraClient::ExecuteStatementDirect(const quarn_string& in_query, StatementContext& io_context)
    {
        SubmitStatementInternal(in_query, io_context, false, &m_clientLock);
    }

    void CassandraClient::PrepareStatement(const quarn_string& in_query, StatementContext& io_context)
    {
        SubmitStatementInternal(in_query, io_context, true, &m_clientLock);
    }

    CassStatement* CassandraClient::BindStatement(const CassPrepared* in_prepared) const
    {
        if (nullptr == in_prepared)
        {
            return nullptr;
        }
        // A bound statement otherwise takes the client library's default
        // (ClusterConsistency): a write at a weaker level than the one the
        // connection names would be answered before the replicas it asks
        // for have it.
        CassStatement* statement = cass_prepared_bind(in_prepared);
        if (nullptr != statement)
        {
            cass_statement_set_consistency(statement, static_cast<CassConsistency>(m_settings->TunableConsistency));
        }
        return statement;
    }

    void CassandraClient::ExecutePreparedStatement(StatementContext& io_context, bool in_bindNew)
    {
        CassFutureHandle future;
        {
            Support::CriticalSectionLock lock(m_clientLock);
            if (in_bindNew)
            {
                io_context.m_statement.Reset(BindStatement(io_context.m_prepared.Get()));
            }
            CassStatement* statement = io_context.m_statement.Get();
            if (nullptr == statement)
            {
                ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_BAD_PARAMS, u"No statement to execute");
            }
            if (m_settings->EnablePaging)
            {
                cass_statement_set_paging_size(statement, m_settings->RowsPerPage);
            }
            if (io_context.m_callDeadline.IsSet())
            {
                cass_statement_set_request_timeout(statement, io_context.m_callDeadline.LeftMs());
            }
            io_context.m_nextPage.Reset();
            future.Reset(cass_session_execute(m_session.Get(), statement));
        }
        // Awaited without the client's lock, as a direct statement's answer is.
        WaitForAnswer(future.Get(), io_context.m_canceled, io_context.m_callDeadline);
        if (CASS_OK != cass_future_error_code(future.Get()))
        {
            ThrowFutureError(future.Get(), "COExecutionFailed");
        }
        io_context.m_result.Reset(cass_future_get_result(future.Get()));
    }

    void CassandraClient::GetResultSetMetadata(StatementContext& io_context, const quarn_wstring& in_schemaName,
                                               const quarn_wstring& in_tableName, DSI::DSIResultSetColumns& io_columns)
    {
        const CassResult* result = io_context.m_result.Get();
        if (nullptr == result)
        {
            return;
        }
        const size_t count = cass_result_column_count(result);
        if (count > DSI::DSI_MAX_RESULT_COLUMNS)
        {
            // The node answers any width; ODBC cannot count past the limit.
            throw Support::ErrorException(
                Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT, Support::quarn_wstring(u"COTooManyResultColumns"),
                {Support::NumberConverter::ConvertUInt64ToWString(count),
                 Support::NumberConverter::ConvertUInt32ToWString(DSI::DSI_MAX_RESULT_COLUMNS)});
        }
        for (size_t i = 0; i < count; ++i)
        {
            const char* name = nullptr;
            size_t length = 0;
            cass_result_column_name(result, i, &name, &length);
            const quarn_wstring columnName(name, static_cast<quarn_int32>(length), ENC_UTF8);
            const CassValueType type = cass_result_column_type(result, i);
            if (!COTypeMapper::HasTypeName(type))
            {
                // Named with its column: a statement of many columns says
                // which one cannot be read.
                const char* className = nullptr;
                size_t classLength = 0;
                const CassDataType* dataType = cass_result_column_data_type(result, i);
                std::string typeName = (CASS_VALUE_TYPE_DURATION == type) ? "duration" : "custom";
                if ((nullptr != dataType) && (CASS_OK == cass_data_type_type_name(dataType, &className, &classLength)) &&
                    (nullptr != className) && (0 < classLength))
                {
                    typeName.assign(className, classLength);
                }
                const std::string what =
                        typeName + " (" + std::to_string(static_cast<int>(type)) + ") of the column ";
                ThrowCOError("COUnsupportedType",
                             {quarn_wstring(what.data(), static_cast<quarn_int32>(what.size()), ENC_UTF8) + columnName});
            }
            Support::AutoPtr<DSI::DSIResultSetColumn> column;
            COTypeMapper::CreateResultColumn(column, u"Cassandra", in_schemaName, in_tableName, columnName,
                                             *m_settings, type);
            io_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(std::move(column)));
        }
    }

    // ---------------------------------------------------------------- reading values

    bool CassandraClient::RetrieveData(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn,
                                       Support::SqlData* io_data, quarn_signed_native in_offset,
                                       quarn_signed_native in_maxSize, StatementContext& in_context)
    {
        return CODataConverter::RetrieveData(in_cassColumn, in_resultColumn, io_data, in_offset, in_maxSize,
                                             in_context, nullptr);
    }

    void CassandraClient::RetrieveCollectionAsSqlDatas(std::vector<Support::SqlTypeMetadata*> in_metadata,
                                                       std::vector<Support::AutoPtr<Support::SqlData>>& io_values,
                                                       StatementContext& in_context, quarn_uint16 in_column)
    {
        if (in_metadata.empty() || !in_context.m_rowIterator)
        {
            return;
        }
        const CassRow* row = cass_iterator_get_row(in_context.m_rowIterator.Get());
        const CassValue* collection = (nullptr == row) ? nullptr : cass_row_get_column(row, in_column);
        if ((nullptr == collection) || cass_value_is_null(collection))
        {
            return;
        }
        Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
        size_t produced = 0;
        auto produce = [&](const CassValue* in_value) {
            Support::SqlTypeMetadata* metadata = in_metadata[produced % in_metadata.size()];
            ++produced;
            Support::AutoPtr<Support::SqlData> data = factory->CreateNewSqlData(metadata);
            try
            {
                CODataConverter::ConvertCassValueToSqlData(cass_value_type(in_value), in_value, metadata->GetSqlType(),
                                                           data.Get(), 0, -1, nullptr);
            }
            catch (const Support::ErrorException& e)
            {
                CODataConverter::NameColumnOf(e, CODataConverter::ResultColumnName(in_context.m_result.Get(), in_column));
                throw;
            }
            io_values.push_back(std::move(data));
        };
        CassIteratorHandle elements(cass_iterator_from_collection(collection));
        while (elements && cass_iterator_next(elements.Get()))
        {
            const CassValue* element = cass_iterator_get_value(elements.Get());
            if ((nullptr != element) && (CASS_VALUE_TYPE_UDT == cass_value_type(element)) &&
                !cass_value_is_null(element))
            {
                CassIteratorHandle fields(cass_iterator_fields_from_user_type(element));
                while (fields && cass_iterator_next(fields.Get()))
                {
                    produce(cass_iterator_get_user_type_field_value(fields.Get()));
                }
                continue;
            }
            produce(element);
        }
    }

    // ---------------------------------------------------------------- schema

    void CassandraClient::RunSystemQuery(const char* in_query, StatementContext& io_context)
    {
        io_context.m_session = m_session.Get();
        io_context.m_isSystemRead = true;
        SubmitStatementInternal(in_query, io_context, false);
    }

    void CassandraClient::RunSystemQuery(const char* in_query, StatementContext& io_context,
                                         const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline)
    {
        io_context.m_canceled = in_canceled;
        io_context.m_callDeadline = in_deadline;
        RunSystemQuery(in_query, io_context);
    }

    void CassandraClient::GetVersions(quarn_string& out_cqlVersion, quarn_string& out_releaseVersion,
                                      const RequestDeadline& in_deadline)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetVersions");
        StatementContext context;
        // The partitioner comes with the versions, at connect: a statement
        // that needs it later sends no request of its own for it.
        RunSystemQuery("SELECT cql_version, release_version, partitioner FROM system.local", context, nullptr,
                       in_deadline);
        const CassRow* row = cass_result_first_row(context.m_result.Get());
        if (nullptr != row)
        {
            ReadSystemText(cass_row_get_column(row, 0), out_cqlVersion);
            ReadSystemText(cass_row_get_column(row, 1), out_releaseVersion);
            quarn_string partitioner;
            if (ReadSystemText(cass_row_get_column(row, 2), partitioner))
            {
                m_isOrderedPartitioner = quarn_string::npos != partitioner.find("ByteOrderedPartitioner");
            }
        }
    }

    void CassandraClient::GetReleaseVersion(quarn_string& out_releaseVersion)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetReleaseVersion");
        quarn_string cqlVersion;
        GetVersions(cqlVersion, out_releaseVersion);
    }

    std::vector<quarn_uint16> CassandraClient::ParseVersion(const quarn_string& in_version)
    {
        quarn_string text = in_version;
        const size_t snapshot = text.find("-SNAPSHOT");
        if (quarn_string::npos != snapshot)
        {
            text.erase(snapshot);
        }
        std::vector<quarn_uint16> components;
        size_t start = 0;
        while (true)
        {
            const size_t dot = text.find('.', start);
            const size_t end = (quarn_string::npos == dot) ? text.size() : dot;
            quarn_uint16 value = 0;
            const char* first = text.data() + start;
            const char* last = text.data() + end;
            const auto parsed = std::from_chars(first, last, value);
            if ((parsed.ec != std::errc()) || (parsed.ptr != last))
            {
                value = 0;
            }
            components.push_back(value);
            if (quarn_string::npos == dot)
            {
                break;
            }
            start = dot + 1;
        }
        return components;
    }

    bool CassandraClient::IsVersionBelow(const std::vector<quarn_uint16>& in_version,
                                         const std::vector<quarn_uint16>& in_reference)
    {
        const size_t common = std::min(in_version.size(), in_reference.size());
        for (size_t i = 0; i < common; ++i)
        {
            if (in_version[i] != in_reference[i])
            {
                return in_version[i] < in_reference[i];
            }
        }
        for (size_t i = common; i < in_reference.size(); ++i)
        {
            if (0 != in_reference[i])
            {
                return true;
            }
        }
        return false;
    }

    bool CassandraClient::IsServerVersionBelow() const
    {
        static const std::vector<quarn_uint16> s_reference = ParseVersion("3.0");
        return IsVersionBelow(m_releaseVersion, s_reference);
    }

    void CassandraClient::GetSchemas(std::vector<quarn_wstring>& out_keyspaces, const std::atomic<bool>* in_canceled,
                                     const RequestDeadline& in_deadline)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetSchemas");
        StatementContext context;
        const quarn_string query =
            "SELECT keyspace_name FROM " + ClientUtf8(m_schemaKeyspace) + "." + ClientUtf8(m_keyspacesTable);
        RunSystemQuery(query.c_str(), context, in_canceled, in_deadline);
        out_keyspaces.reserve(out_keyspaces.size() + cass_result_row_count(context.m_result.Get()));
        // Every page: a small RowsPerPage must not hide keyspaces.
        while (FetchNextRow(context, true))
        {
            quarn_string name;
            if (ReadSystemText(cass_row_get_column(cass_iterator_get_row(context.m_rowIterator.Get()), 0), name))
            {
                out_keyspaces.push_back(ClientWide(name));
            }
        }
    }

    void CassandraClient::RequestSchemaRefresh()
    {
        Support::CriticalSectionLock lock(m_clientLock);
        m_schemaRefreshRequested = true;
    }

    void CassandraClient::RefreshSchemas(const RequestDeadline& in_deadline)
    {
        {
            Support::CriticalSectionLock lock(m_clientLock);
            if (!m_schemaRefreshRequested)
            {
                return;
            }
            // A request made while the list is read asks for another read.
            m_schemaRefreshRequested = false;
        }
        // Read without the client's lock: the connection's other requests
        // go on while the node answers, or does not.
        std::vector<quarn_wstring> names;
        try
        {
            GetSchemas(names, nullptr, in_deadline);
        }
        catch (...)
        {
            Support::CriticalSectionLock lock(m_clientLock);
            m_schemaRefreshRequested = true;
            throw;
        }
        std::sort(names.begin(), names.end());
        Support::CriticalSectionLock lock(m_clientLock);
        m_keyspaceNames = std::move(names);
    }

    std::vector<quarn_wstring> CassandraClient::GetKeyspaceNames()
    {
        Support::CriticalSectionLock lock(m_clientLock);
        return m_keyspaceNames;
    }

    COSchemaSnapshot CassandraClient::TakeSchemaSnapshot()
    {
        if (!m_session)
        {
            ThrowCOError("CONoSessionFound");
        }
        // A session of the parent's has no schema here: the child is told
        // that, not that the cluster has none.
        RefuseSessionOfOtherProcess();
        const CassSchemaMeta* raw = cass_session_get_schema_meta(m_session.Get());
        if (nullptr == raw)
        {
            ThrowCOError("CONoSchemaMetadata");
        }
        return COSchemaSnapshot(raw, cass_schema_meta_free);
    }

    COKeyspaceMap CassandraClient::GetKeyspace(const quarn_string& in_name)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetKeyspace");
        COKeyspaceMap keyspaces;
        keyspaces.m_snapshot = TakeSchemaSnapshot();
        const CassSchemaMeta* raw = keyspaces.m_snapshot.get();
        // Looked up by its name: a table opened for one query needs its own
        // keyspace only, not a map of the cluster's.
        const CassKeyspaceMeta* meta = cass_schema_meta_keyspace_by_name_n(raw, in_name.data(), in_name.size());
        if (nullptr != meta)
        {
            keyspaces.m_keyspaces[ClientWide(KeyspaceName(meta))] = meta;
        }
        return keyspaces;
    }

    const CassTableMeta* CassandraClient::GetTable(const CassKeyspaceMeta* in_keyspace, const quarn_string& in_name)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetTable");
        if (nullptr == in_keyspace)
        {
            ThrowCOError("CONoKeyspaceMetadata");
        }
        return cass_keyspace_meta_table_by_name_n(in_keyspace, in_name.data(), in_name.size());
    }

    COKeyspaceMap CassandraClient::GetKeyspaces()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetKeyspaces");
        COKeyspaceMap keyspaces;
        keyspaces.m_snapshot = TakeSchemaSnapshot();
        const CassSchemaMeta* raw = keyspaces.m_snapshot.get();
        CassIteratorHandle iterator(cass_iterator_keyspaces_from_schema_meta(raw));
        if (!iterator)
        {
            ThrowCOError("COEmptyKeyspaceIterator");
        }
        while (cass_iterator_next(iterator.Get()))
        {
            const CassKeyspaceMeta* meta = cass_iterator_get_keyspace_meta(iterator.Get());
            if (nullptr == meta)
            {
                ThrowCOError("CONoKeyspaceMetadata");
            }
            keyspaces.m_keyspaces[ClientWide(KeyspaceName(meta))] = meta;
        }
        if (keyspaces.m_keyspaces.empty())
        {
            ThrowCOError("CONoKeyspacesFound");
        }
        return keyspaces;
    }

    COTableMetaMap CassandraClient::GetTables(const CassKeyspaceMeta* in_keyspace)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetTables");
        if (nullptr == in_keyspace)
        {
            ThrowCOError("CONoKeyspaceMetadata");
        }
        CassIteratorHandle iterator(cass_iterator_tables_from_keyspace_meta(in_keyspace));
        if (!iterator)
        {
            ThrowCOError("COKeyspaceMetadataToIterate");
        }
        COTableMetaMap tables;
        while (cass_iterator_next(iterator.Get()))
        {
            const CassTableMeta* meta = cass_iterator_get_table_meta(iterator.Get());
            if (nullptr != meta)
            {
                tables[ClientWide(TableName(meta))] = meta;
            }
        }
        return tables;
    }

    COIndexMap CassandraClient::GetIndexes(const CassTableMeta* in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetIndexes");
        COIndexMap indexes;
        if (nullptr == in_table)
        {
            return indexes;
        }
        CassIteratorHandle iterator(cass_iterator_indexes_from_table_meta(in_table));
        if (!iterator)
        {
            return indexes;
        }
        while (cass_iterator_next(iterator.Get()))
        {
            const CassIndexMeta* meta = cass_iterator_get_index_meta(iterator.Get());
            if (nullptr == meta)
            {
                continue;
            }
            const char* text = nullptr;
            size_t length = 0;
            cass_index_meta_target(meta, &text, &length);
            const quarn_string target = (nullptr == text) ? quarn_string() : quarn_string(text, length);
            cass_index_meta_name(meta, &text, &length);
            const quarn_string name = (nullptr == text) ? quarn_string() : quarn_string(text, length);
            indexes[std::make_pair(ClientWide(target), ClientWide(name))] = meta;
        }
        return indexes;
    }

    void CassandraClient::GetPrimaryKeys(const quarn_string& in_keyspace, const quarn_string& in_table,
                                         std::vector<quarn_string>& out_partitionKeys,
                                         std::vector<quarn_string>& out_clusteringKeys)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "GetPrimaryKeys");
        if (!m_session)
        {
            ThrowCOError("CONoSessionFound");
        }
        RefuseSessionOfOtherProcess();
        CassSchemaHandle snapshot(cass_session_get_schema_meta(m_session.Get()));
        if (!snapshot)
        {
            ThrowCOError("CONoSchemaMetadata");
        }
        const CassKeyspaceMeta* keyspace =
            cass_schema_meta_keyspace_by_name_n(snapshot.Get(), in_keyspace.data(), in_keyspace.size());
        const CassTableMeta* table = (nullptr == keyspace)
                                         ? nullptr
                                         : cass_keyspace_meta_table_by_name_n(keyspace, in_table.data(), in_table.size());
        if (nullptr == table)
        {
            // An unknown table has no keys.
            return;
        }
        for (size_t i = 0, n = cass_table_meta_partition_key_count(table); i < n; ++i)
        {
            out_partitionKeys.push_back(ColumnName(cass_table_meta_partition_key(table, i)));
        }
        for (size_t i = 0, n = cass_table_meta_clustering_key_count(table); i < n; ++i)
        {
            out_clusteringKeys.push_back(ColumnName(cass_table_meta_clustering_key(table, i)));
        }
    }

    bool CassandraClient::IsOrderedPartitioner() const
    {
        // Read at connect with the versions (GetVersions); a row without it
        // is the usual partitioner's.
        return m_isOrderedPartitioner.value_or(false);
    }

    namespace
    {
        // The most a schema read before a statement takes of what is left of
        // the statement's query timeout: the statement itself needs the
        // rest, and runs from the snapshot it has when the read does not
        // answer in time.
        quarn_uint64 SchemaReadBoundMs(const RequestDeadline& in_deadline)
        {
            constexpr quarn_uint64 MOST_MS = 5000;
            return !in_deadline.IsSet() ? MOST_MS
                                        : std::max<quarn_uint64>(1, std::min<quarn_uint64>(MOST_MS, in_deadline.LeftMs() / 2));
        }
    }

    void CassandraClient::RefreshSchema(bool in_checkVersion, const std::atomic<bool>* in_canceled,
                                        const RequestDeadline& in_deadline, bool in_partOfDeadline)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "RefreshSchema");
        if (!m_session)
        {
            ThrowCOError("CONoSessionFound");
        }
        // The statement's query timeout bounds the read itself, not only the
        // wait for it: nothing of it outlives the statement's time-out.
        const cass_bool_t checkVersion = in_checkVersion ? cass_true : cass_false;
        const quarn_uint64 events = cass_schema_change_events();
        CassFutureHandle future(
            !in_deadline.IsSet()
                ? cass_session_refresh_schema_meta(m_session.Get(), checkVersion)
                : cass_session_refresh_schema_meta_within(
                      m_session.Get(), checkVersion,
                      in_partOfDeadline ? SchemaReadBoundMs(in_deadline) : in_deadline.LeftMs()));
        AwaitSchemaRead(future.Get(), in_checkVersion ? &events : nullptr, in_canceled, in_deadline);
    }

    void CassandraClient::AwaitSchemaRead(CassFuture* in_future, const quarn_uint64* in_events,
                                          const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline)
    {
        WaitForAnswer(in_future, in_canceled, in_deadline);
        if (CASS_OK != cass_future_error_code(in_future))
        {
            ThrowFutureError(in_future, "COExecutionFailed");
        }
        m_indexesRead.store(true);
        if (nullptr != in_events)
        {
            m_schemaEventsRead.store(*in_events);
        }
    }

    bool CassandraClient::StoredTableNames(const quarn_wstring& in_schemaName, const quarn_wstring& in_tableName,
                                           quarn_string& out_keyspace, quarn_string& out_table,
                                           quarn_string& out_baseTable)
    {
        const bool caseSensitive = m_settings->EnableCaseSensitive;
        if (in_schemaName.IsNull() || (0 == in_schemaName.GetLength()))
        {
            out_keyspace = ClientUtf8(m_defaultKeyspace);
        }
        else
        {
            quarn_wstring schema = in_schemaName;
            if (!caseSensitive)
            {
                schema.ToLower();
            }
            out_keyspace = ClientUtf8(schema);
        }
        out_table = ClientUtf8(in_tableName);
        out_baseTable = out_table;
        if (!caseSensitive)
        {
            LowerAsciiBytes(out_baseTable);
        }
        const quarn_string& separator = m_settings->VTTableNameSeparator;
        if (separator.empty() || (quarn_string::npos == out_baseTable.find(separator)))
        {
            return !out_keyspace.empty();
        }
        // A name with the separator in it is a virtual table's, of the table
        // before the separator; but a Cassandra table may hold such a name
        // too (its virtual tables then take other names), and a table's name
        // may itself hold the separator: the longest part that names a table
        // of the snapshot is the table, else the part before the first one.
        const COSchemaSnapshot snapshot = CurrentSchemaSnapshot();
        const CassKeyspaceMeta* keyspace =
            (nullptr == snapshot)
                ? nullptr
                : cass_schema_meta_keyspace_by_name_n(snapshot.get(), out_keyspace.data(), out_keyspace.size());
        for (size_t end = out_baseTable.size(); nullptr != keyspace;)
        {
            if (nullptr != cass_keyspace_meta_table_by_name_n(keyspace, out_baseTable.data(), end))
            {
                out_baseTable.erase(end);
                return !out_keyspace.empty();
            }
            if ((0 == end) || (quarn_string::npos == (end = out_baseTable.rfind(separator, end - 1))))
            {
                break;
            }
        }
        out_baseTable.erase(out_baseTable.find(separator));
        return !out_keyspace.empty();
    }

    bool CassandraClient::RefreshSchemaAfterEvents(const quarn_wstring& in_schemaName, const quarn_wstring& in_tableName,
                                                   const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline)
    {
        // No event since the last read, of this table or any other: the
        // common case of every describe costs one load.
        if (cass_schema_change_events() <= m_schemaEventsRead.load())
        {
            return false;
        }
        quarn_string keyspace;
        quarn_string table;
        quarn_string baseTable;
        if (!StoredTableNames(in_schemaName, in_tableName, keyspace, table, baseTable))
        {
            return false;
        }
        // Names as the events give them: the table as written and, as the
        // lookup tries it too, in lower case.
        quarn_string lowerKeyspace = keyspace;
        LowerAsciiBytes(lowerKeyspace);
        quarn_string lowerTable = baseTable;
        LowerAsciiBytes(lowerTable);
        quarn_uint64 changed = cass_session_schema_change_of(m_session.Get(), keyspace.data(), keyspace.size(),
                                                             baseTable.data(), baseTable.size());
        if ((lowerKeyspace != keyspace) || (lowerTable != baseTable))
        {
            changed = std::max(changed, cass_session_schema_change_of(m_session.Get(), lowerKeyspace.data(),
                                                                      lowerKeyspace.size(), lowerTable.data(),
                                                                      lowerTable.size()));
        }
        if (changed <= m_schemaEventsRead.load())
        {
            return false;
        }
        // The snapshot is older than a change of this very table (with no
        // session there is none): the statement runs from the schema read
        // now or not at all.  The read has what is left of the statement's
        // time-out (the library leaves a control node that does not answer
        // for another), and its failure is the statement's.
        const quarn_uint64 events = cass_schema_change_events();
        CassFutureHandle future(cass_session_read_schema_meta_within(m_session.Get(), in_deadline.LeftMs()));
        AwaitSchemaRead(future.Get(), &events, in_canceled, in_deadline);
        return true;
    }

    bool CassandraClient::ReadSchemaForMissingTable(const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline,
                                                    quarn_wstring& out_disagreement)
    {
        if (!m_session)
        {
            ThrowCOError("CONoSessionFound");
        }
        // A snapshot that lacks the table may only be one the node could not
        // give whole (a connect or a read on a busy node): the table is said
        // to be missing only after a read that answered, and a read that
        // failed is the statement's failure.  It has what is left of the
        // call's time (the client's request timeout without one); a deadline
        // already past still sends a read, which the wait then ends.
        const quarn_uint64 events = cass_schema_change_events();
        const quarn_uint64 bound = in_deadline.IsSet() ? std::max<quarn_uint64>(1, in_deadline.LeftMs()) : 0;
        CassFutureHandle future(cass_session_read_schema_meta_agreed_within(m_session.Get(), bound));
        WaitForAnswer(future.Get(), in_canceled, in_deadline);
        const CassError code = cass_future_error_code(future.Get());
        // The nodes that answer still disagree: the control node's schema
        // was read, and a table in it is there, but one missing from it may
        // be a change the control node has not applied yet.
        const bool agreed = (CASS_ERROR_LIB_SCHEMA_NOT_AGREED != code);
        if (agreed && (CASS_OK != code))
        {
            ThrowFutureError(future.Get(), "COSchemaUnreadForTable");
        }
        if (!agreed)
        {
            const char* message = nullptr;
            size_t length = 0;
            cass_future_error_message(future.Get(), &message, &length);
            out_disagreement = ClientWide(quarn_string((nullptr == message) ? "" : message, length));
        }
        m_indexesRead.store(true);
        m_schemaEventsRead.store(events);
        return agreed;
    }

    void CassandraClient::ThrowSchemaDisagreesForTable(const quarn_wstring& in_disagreement)
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                      quarn_wstring(u"COSchemaUnreadForTable"),
                                      {Support::NumberConverter::ConvertInt64ToWString(
                                           static_cast<quarn_int64>(CASS_ERROR_LIB_SCHEMA_NOT_AGREED)),
                                       in_disagreement, quarn_wstring(u"the schema was not read in agreement")});
    }

    COSchemaSnapshot CassandraClient::CurrentSchemaSnapshot()
    {
        if (!m_session)
        {
            return nullptr;
        }
        RefuseSessionOfOtherProcess();
        const CassSchemaMeta* snapshot = cass_session_get_schema_meta(m_session.Get());
        if (nullptr == snapshot)
        {
            return nullptr;
        }
        Support::CriticalSectionLock lock(m_clientLock);
        if (snapshot == m_currentSnapshot.get())
        {
            // The library hands out the same snapshot while the schema is
            // unchanged (and none other at the address of one still held):
            // one reference of it is enough.
            cass_schema_meta_free(snapshot);
        }
        else
        {
            m_currentSnapshot = COSchemaSnapshot(snapshot, cass_schema_meta_free);
        }
        return m_currentSnapshot;
    }

    bool CassandraClient::HasSchemaColumn(const quarn_string& in_keyspace, const quarn_string& in_table,
                                          const quarn_string& in_column)
    {
        const COSchemaSnapshot snapshot = CurrentSchemaSnapshot();
        const CassKeyspaceMeta* keyspace =
            (nullptr == snapshot)
                ? nullptr
                : cass_schema_meta_keyspace_by_name_n(snapshot.get(), in_keyspace.data(), in_keyspace.size());
        const CassTableMeta* table =
            (nullptr == keyspace) ? nullptr : cass_keyspace_meta_table_by_name_n(keyspace, in_table.data(), in_table.size());
        return (nullptr != table) && (nullptr != cass_table_meta_column_by_name(table, in_column.c_str()));
    }

    // ---------------------------------------------------------------- lookup

    bool CassandraClient::HasTable(const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName,
                                   const quarn_wstring& in_tableName, COTableMap& io_tableMap,
                                   DSI::DSIResultSetColumns& io_columns, COTableMetadata& out_table,
                                   bool in_retryLowerCase)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, CLIENT_NS, CLIENT_CLASS, "HasTable");
        // The SQL engine names an unqualified table with an empty catalog and
        // schema: those mean "not given", as a null name does (no keyspace is
        // called by the empty name).
        const bool noCatalog = in_catalogName.IsNull() || (0 == in_catalogName.GetLength());
        if (!noCatalog && !in_catalogName.IsEqual(u"Cassandra", false))
        {
            return false;
        }
        quarn_string keyspace;
        quarn_string table;
        quarn_string baseTable;
        if (!StoredTableNames(in_schemaName, in_tableName, keyspace, table, baseTable))
        {
            // Not a failure of the driver: the statement names no keyspace
            // and the connection has none to lend it.
            throw ErrorException(Support::DIAG_INVALID_CATALOG_NAME, CO_MESSAGE_COMPONENT,
                                 quarn_wstring(u"CONullKeyspace"));
        }

        const quarn_string key = keyspace + "." + table;
        auto found = io_tableMap.find(key);
        if (found != io_tableMap.end())
        {
            SchemaGenerator::SetColumnMetadata(*this, found->second, io_columns);
            out_table = found->second;
            return true;
        }
        // The connection's description of the current snapshot, where there
        // is a snapshot.
        bool usable = false;
        bool described = m_tableDescriptions->Describe(*this, keyspace, baseTable, key, io_tableMap, io_columns,
                                                       out_table, usable);
        if (!usable)
        {
            // Generated into the caller's map, so that a map filled for other
            // keyspaces or tables still learns this one.
            SchemaGenerator::GenerateTables(*this, io_tableMap, ClientWide(keyspace), ClientWide(baseTable));
            found = io_tableMap.find(key);
            if (found != io_tableMap.end())
            {
                SchemaGenerator::SetColumnMetadata(*this, found->second, io_columns);
                out_table = found->second;
                described = true;
            }
        }
        if (described)
        {
            return true;
        }
        if (in_retryLowerCase)
        {
            quarn_wstring schema = in_schemaName;
            quarn_wstring lowerTable = in_tableName;
            if (!schema.IsNull())
            {
                schema.ToLower();
            }
            lowerTable.ToLower();
            return HasTable(in_catalogName, schema, lowerTable, io_tableMap, io_columns, out_table, false);
        }
        return false;
    }
}
}
