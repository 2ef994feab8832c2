// The settings of one connection: every behaviour a user can choose through
// a connection-string or DSN key, with the value a fresh connection starts
// from.  The connection owns the record and fills it at connect time; the
// Cassandra client, the schema generation, the tables and the type mapping
// keep a pointer to it and only read it.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    // Narrow texts hold UTF-8; wide texts hold the value as given.
    struct COConnectionSettings
    {
        quarn_uint32 AuthMech = 0;
        quarn_uint64 CachedRowsLimit = 5000;
        quarn_uint32 BatchType = 1;
        quarn_uint32 BinaryColumnLength = 4000;
        quarn_wstring BlacklistDatacenterFilteringHosts;
        quarn_wstring BlacklistFilteringHosts;
        // Seconds; copied at connect from the connection's login timeout.
        quarn_uint32 LoginTimeout = 0;
        quarn_uint32 CoreConnectionsPerHost = 1;
        quarn_uint32 AsyncWriteTimeoutHandling = 2;
        quarn_uint16 DecimalColumnScale = 10;
        bool EnableAsynchronousWrites = false;
        bool ReturnUdtAsString = false;
        bool EnableJoins = true;
        bool EnableLatencyAware = false;
        bool EnableNullInsert = false;
        bool DisableDecimalPadding = false;
        bool EnablePaging = true;
        bool EnableTokenAware = true;
        quarn_string Host;
        bool EnableCaseSensitive = true;
        quarn_uint32 LoadBalancingPolicy = 0;
        quarn_uint32 NumConcurrentRequests = 100;
        quarn_uint32 NumInsertQueryThreads = 2;
        quarn_uint32 NumIterationsPerInsertThread = 50;
        quarn_uint32 NumThreadsIO = 1;
        // The application's ODBC version: below 3 the ODBC 2 type codes apply.
        quarn_uint32 OdbcVersion = 3;
        // -1: not given, the client library's default port applies.
        quarn_int32 Port = 0;
        quarn_wstring Password;
        quarn_uint32 QueryMode = 2;
        quarn_uint32 QueueSizeIO = 8192;
        // Seconds; 0 leaves the client library's default request timeout.
        quarn_uint32 RequestTimeout = 0;
        quarn_int32 RowsPerPage = 10000;
        quarn_string SecureConnectionBundlePath;
        quarn_uint32 SerialConsistency = 1;
        quarn_uint32 SSLMode = 0;
        quarn_string SSLTrustedCertsPath;
        quarn_string SSLUserCertsPath;
        quarn_string SSLUserKeyPath;
        quarn_string SSLUserKeyPWD;
        quarn_uint32 StringColumnLength = 4000;
        quarn_uint32 TunableConsistency = 1;
        quarn_uint32 ClusterConsistency = 10;
        bool UseSqlWVarchar = false;
        bool ForceInPredPassdown = false;
        bool UseSslIdentityCheck = false;
        quarn_string VTTableNameSeparator = "_vt_";
        quarn_wstring WhitelistDatacenterFilteringHosts;
        quarn_wstring WhitelistFilteringHosts;

        bool operator==(const COConnectionSettings&) const = default;
    };

    // The values of QueryMode.
    constexpr quarn_uint32 CO_QUERY_MODE_SQL = 0;
    constexpr quarn_uint32 CO_QUERY_MODE_CQL = 1;
    constexpr quarn_uint32 CO_QUERY_MODE_SQL_WITH_CQL_FALLBACK = 2;
}
}
