// The driver connection's work: every connection key read and checked at
// connect (with the password decrypted and masked in the log), the client
// built and connected, the summary of the settings logged, the keys the ODBC
// layer must ask for, and the connection properties that describe the data
// source.
#include "Core/DSI/COConnection.h"

#include "Core/DSI/CODriverUtilities.h"
#include "Core/DSI/COError.h"
#include "Core/DSI/COSettingReader.h"
#include "Core/DSI/COStatement.h"
#include "Core/Client/CassandraClient.h"
#include "Core/DSLogger.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IEnvironment.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "Product/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::AttributeData;
    using Support::quarn_string;

    namespace
    {
        // Turns a map of connection keys into a filled m_settings record and a live
        // CassandraClient, and publishes the outcome as connection properties.
        // HandleUpdateConnectionSettings tells the ODBC layer which keys are wanted; HandleConnect
        // runs ReadSettings, builds the client on the address of m_settings, asks it for the
        // server's version and logs the summary. Because the client is given that address and the
        // log, Disconnect and the destructor drop it before either of them goes. Each connection
        // has its own log, named from a process-wide counter that starts again under the process
        // id in a forked child.
        constexpr const char* CONNECTION_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* CONNECTION_CLASS = "COConnection";
        // The class the key warnings are logged under.
        constexpr const char* SETTINGS_CLASS = "CassandraConnection";

        // Both bounds are inclusive; 67108864 is 64 * 1024 * 1024. The default of 4000 that
        // ReadSettings uses lies between them and is not clamped.
        constexpr quarn_uint32 MIN_COLUMN_LENGTH = 255;
        constexpr quarn_uint32 MAX_COLUMN_LENGTH = 67108864;

        // The consistency numbers of the client library; 8 and 9 are taken by none.
        bool IsConsistencyCode(quarn_uint32 in_value)
        {
            return (in_value <= 7) || (10 == in_value);
        }

        // Column lengths: 0 and values above the limit give the limit, 1 to 254 give 255.
        quarn_uint32 ClampColumnLength(quarn_uint32 in_value)
        {
            // Zero has to be caught here, before the lower bound is tested, or it would come out
            // as 255 instead of the limit. So 0 gives 67108864, 100 gives 255 and 5000 stays 5000.
            if ((0 == in_value) || (in_value > MAX_COLUMN_LENGTH))
            {
                return MAX_COLUMN_LENGTH;
            }
            return (in_value < MIN_COLUMN_LENGTH) ? MIN_COLUMN_LENGTH : in_value;
        }

        // Counts of which 0 means "keep what the record holds".
        void ReadPositiveCount(const COSettingReader& in_reader, const char16_t* in_key, quarn_uint32& io_field)
        {
            // Read into a local first, so that a 0 in the key never reaches io_field and the
            // default already in the record survives.
            quarn_uint32 value = 0;
            if (in_reader.U32(in_key, value) && (0 != value))
            {
                io_field = value;
            }
        }

        // A consistency key; a code the library does not have gives the default with the warning.
        void ReadConsistency(const COSettingReader& in_reader, const char16_t* in_key, quarn_uint32 in_default,
                             const char* in_warning, Support::ILogger* in_log, quarn_uint32& io_field)
        {
            quarn_uint16 value = 0;
            if (!in_reader.U16(in_key, value))
            {
                // Without a value for the key the field keeps what the record holds; in_default is
                // only for a number that was given and is not a known code.
                return;
            }
            io_field = value;
            if (!IsConsistencyCode(value))
            {
                // The rejected number itself is logged, then replaced: 9 for TunableConsistency is
                // reported as 9 and stored as 1. in_warning must hold exactly one integer
                // conversion, since value is its only argument.
                QUARN_LOG_WARNING(in_log, CONNECTION_NS, SETTINGS_CLASS, "Connect", in_warning, static_cast<int>(value));
                io_field = in_default;
            }
        }

        // A feature flag that the product file may switch on when the key is absent or empty.
        void ReadFeatureFlag(const COSettingReader& in_reader, const char16_t* in_key, const char16_t* in_productKey,
                             bool& io_field)
        {
            // The connection's own key wins, even when it switches the feature off; the product
            // file is looked at only if this gives no answer.
            if (in_reader.FlagNonEmpty(in_key, io_field))
            {
                return;
            }
            const quarn_wstring& product =
                DriverSupport::DSProductHelper::GetProductValue(quarn_wstring(in_productKey));
            if (!product.IsNull() && (0 != product.GetLength()))
            {
                // A number other than 0 switches the feature on, so "2" counts like "1". When the
                // product value is null or empty too, io_field is left alone.
                io_field = 0 != Support::NumberConverter::ConvertWStringToUInt16(product);
            }
        }

        const char* EnabledText(bool in_flag)
        {
            return in_flag ? "enabled" : "disabled";
        }

        // Process-wide: the number in the next connection log's name.  A
        // counter of its own, not a lock held while the name is made: the
        // name reads the settings and makes a logger, and a fork must find
        // no lock held by a thread it did not copy.
        std::atomic<quarn_uint64> s_nextLogNumber{0};

        // In a forked child: its process id, which its log names carry, so
        // that they name no file of its parent's or of a sibling's (each of
        // which counts from the parent's number on); 0 in the process that
        // loaded the driver.
        std::atomic<quarn_uint64> s_logProcess{0};

        void DrawLogNamesInChild()
        {
            // Runs in the child just after the fork, so it does nothing but two atomic stores and
            // takes no lock. Relaxed order is enough, as the forking thread is the only one the
            // child has.
            s_logProcess.store(static_cast<quarn_uint64>(::getpid()), std::memory_order_relaxed);
            // The count may restart because the process id now sets the names apart: a parent that
            // had reached 5 and a child with id 4321 go on with "5" and "4321_0".
            s_nextLogNumber.store(0, std::memory_order_relaxed);
        }

        // The constructor attribute runs this when the library is loaded, before a connection can
        // be made, so no fork after that misses the handler. Only the child's side has work to do,
        // hence the two null handlers.
        __attribute__((constructor)) void AddLogNameForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, nullptr, nullptr, &DrawLogNamesInChild);
        }
    }

    COConnection::COConnection(DSI::IEnvironment* in_environment) :
        DriverSupport::DSCommonConnection(in_environment),
        m_isConnected(false)
    {
        // Gives the version a defined state before there is a server to ask; HandleConnect parses
        // the real one over it.
        m_releaseVersion.Parse(quarn_string());
        // Makes the log at once, so the connection draws its number from the counter here, in the
        // order connections are constructed.
        GetLog();
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "COConnection");
        SetConnectionProperties();
        // An environment without this property leaves OdbcVersion at the record's own default.
        if (Support::AttributeData* version = in_environment->GetProperty(Quarn::DSI::DSI_ENV_ODBC_VERSION))
        {
            m_settings.OdbcVersion = static_cast<quarn_uint32>(version->GetInt32Value());
        }
    }

    COConnection::~COConnection()
    {
        // The client still writes to the connection log while it goes.
        m_client.Reset();
        m_log.Reset();
    }

    DSI::IStatement* COConnection::CreateStatement()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "CreateStatement");
        // Ownership of the new statement passes to the caller; nothing here keeps track of it. The
        // statement is handed this connection.
        return new COStatement(this);
    }

    void COConnection::Disconnect()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "Disconnect");
        // The test is on the client and not on m_isConnected: HandleConnect stores the client
        // before it asks for the version, so a connect that fails in between still leaves a client
        // to take down.
        if (m_client)
        {
            m_client->Disconnect();
            m_client.Reset();
        }
        // Only after the client is gone, because it was given the address of this record. Clearing
        // it also drops the passwords and keeps one connect's keys from showing through in the
        // next, where absent keys leave fields as they are.
        m_settings = COConnectionSettings();
        m_isConnected = false;
    }

    Support::ILogger* COConnection::GetLog()
    {
        // The same object as GetDSLogger gives, seen through the general interface, and so made on
        // first use.
        return GetDSLogger();
    }

    DSI::DSIPropertyValue COConnection::GetProperty(quarn_int32 in_key)
    {
        // After a fork the child holds a client whose session belongs to the parent. Reporting the
        // connection as dead lets a caller that checks this attribute, such as a connection pool,
        // discard it. Before a connect there is no client, and the question goes to the base class
        // like the other keys.
        if ((DSI::DSI_CONN_CONNECTION_DEAD == in_key) && m_client && m_client->IsSessionOfOtherProcess())
        {
            return DSI::DSIPropertyValue(Support::AttributeData::MakeNewUInt32AttributeData(SQL_CD_TRUE));
        }
        return DriverSupport::DSCommonConnection::GetProperty(in_key);
    }

    DriverSupport::DSLogger* COConnection::GetDSLogger()
    {
        // Built once and then kept, so a name and a number are used up only on the first call.
        // With a product name of "driver.log" the first connection gets "driver_connection_0.log",
        // the second "driver_connection_1.log", and the first in a forked child with id 4321
        // "driver_connection_4321_0.log".
        if (!m_log)
        {
            // The product's log name without its ".log", then the connection's number.
            quarn_wstring name = DriverSupport::DSProductHelper::GetDriverLogFileName();
            const quarn_wstring suffix(u".log");
            // The length test comes first so that Substr is not given a negative start when the
            // name is shorter than the suffix. A name without ".log" is used whole.
            if ((name.GetLength() >= suffix.GetLength()) &&
                (suffix == name.Substr(name.GetLength() - suffix.GetLength(), suffix.GetLength())))
            {
                name = name.Substr(0, name.GetLength() - suffix.GetLength());
            }
            name += quarn_wstring(u"_connection_");
            // Zero stands for the process that loaded the driver, whose names carry no process id.
            if (const quarn_uint64 process = s_logProcess.load(std::memory_order_relaxed); 0 != process)
            {
                name += Support::NumberConverter::ConvertUInt64ToWString(process) + quarn_wstring(u"_");
            }
            // fetch_add reads and advances the counter in one step, so two threads opening
            // connections at the same time draw different numbers.
            name += Support::NumberConverter::ConvertUInt64ToWString(s_nextLogNumber.fetch_add(1));
            name += suffix;
            m_log.Reset(DriverSupport::CreateDSLogger(name));
        }
        return m_log.Get();
    }

    bool COConnection::PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void* in_parentWindow,
                                    quarn_int32)
    {
        // Both maps stay untouched, and the answer is the same for every input.
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "PromptDialog");
        // Without a window there is nothing to show the dialog over; the
        // setup dialog of the driver is not part of this build, so a window
        // does not change the answer yet.
        (void)in_parentWindow;
        return false;
    }

    quarn_uint32 COConnection::ParseAuthMech(const quarn_wstring& in_value)
    {
        // Maps the text to 0, 1 or 2: "2" gives 2, while "5", "-1" and text the converter rejects
        // with an ErrorException all give 0. A result of 0 therefore does not tell a chosen 0 from
        // a bad value; ReadSettings compares the text as well to decide on its warning.
        try
        {
            const quarn_int32 value = Support::NumberConverter::ConvertWStringToInt32(in_value);
            return ((value >= 0) && (value <= 2)) ? static_cast<quarn_uint32>(value) : 0;
        }
        catch (const Support::ErrorException&)
        {
            return 0;
        }
    }

    quarn_wstring COConnection::DecryptPassword(const quarn_string& in_text)
    {
        // Undoes the protection in three steps: base64 text to bytes, bytes through DPAPIDecrypt
        // to UTF-8 text, and that to a wide string. ReadSettings uses it for the password of the
        // SSL key file too.
        std::vector<unsigned char> blob;
        DriverSupport::DSEncryptionUtils::Base64Decode(in_text, blob);
        std::string text;
        DriverSupport::DSEncryptionUtils::DPAPIDecrypt(blob, text);
        return quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8);
    }

    void COConnection::ReadPassword(const DSIConnSettingRequestMap& in_settings, quarn_wstring& out_password)
    {
        // Fills out_password from the protected key first and then lets PWD overwrite it, so the
        // order of the two reads is what gives PWD precedence. Callers set out_password up
        // beforehand for the case that neither key is there.
        const COSettingReader reader(in_settings);
        const quarn_wstring* encrypted = reader.Find(u"ENCRYPTED_PWD");
        if ((nullptr != encrypted) && (0 != encrypted->GetLength()))
        {
            out_password = DecryptPassword(ToUtf8Text(*encrypted));
        }
        // A PWD that is present, even empty, wins over the protected one.
        reader.Text(u"PWD", out_password);
    }

    void COConnection::ReadSettings(const DSIConnSettingRequestMap& in_settings, quarn_wstring& out_keyspace)
    {
        // Fills m_settings from the keys, and runs before the client exists. The mechanism is
        // settled first, since it decides whether bundle path, password, host and port are read at
        // all. Numbers out of range mostly fall back to a default with a warning. This call also
        // makes the log if it is not there yet, which the use of m_log just below relies on.
        Support::ILogger* log = GetLog();
        const COSettingReader reader(in_settings);

        if (const quarn_wstring* activityId = reader.Find(u"ActivityId"))
        {
            DriverSupport::SetLoggerActivityId(*activityId, m_log.Get());
        }
        SetConnectionSettings(in_settings);

        const quarn_wstring& authMech = reader.Required(u"AuthMech");
        m_settings.AuthMech = ParseAuthMech(authMech);
        // ParseAuthMech gives 0 for bad values too, so the text decides: "0" passes quietly, while
        // "7" logs the warning and goes on without authentication.
        if (quarn_wstring(u"0") != authMech && 0 == m_settings.AuthMech)
        {
            QUARN_LOG_WARNING(log, CONNECTION_NS, SETTINGS_CLASS, "Connect",
                              "Warning: Unsupported authentication mechanism option used: %s. Using default No "
                              "Authentication.",
                              ToUtf8Text(authMech).c_str());
        }
        // Mechanism 2 connects by a bundle: its path is required, and Host and Port are not read.
        if (2 == m_settings.AuthMech)
        {
            m_settings.SecureConnectionBundlePath = ToUtf8Text(reader.Required(u"SecureConnectionBundlePath"));
        }
        if (0 != m_settings.AuthMech)
        {
            ReadPassword(in_settings, m_settings.Password);
        }

        // Host is asked for only without a bundle; with one it is set to empty, which is also what
        // the server name property will then show.
        m_settings.Host = (2 == m_settings.AuthMech) ? quarn_string() : ToUtf8Text(reader.Required(u"Host"));

        // Stays -1 when no port is read, as with mechanism 2, and the summary then prints -1.
        m_settings.Port = -1;
        // Not a key of the map: the timeout comes from the connection property, so it has to be
        // set before the connect to count.
        m_settings.LoginTimeout = GetProperty(DSI::DSI_CONN_LOGIN_TIMEOUT)->GetUInt32Value();
        m_settings.RequestTimeout = 0;

        reader.Flag(u"EnableCaseSensitive", m_settings.EnableCaseSensitive);
        // Quoted and unquoted names get the same answer, so both properties below must be set from
        // this one value.
        const quarn_int16 identifierCase = m_settings.EnableCaseSensitive ? 3 : 2;
        SetProperty(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(identifierCase));
        SetProperty(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(identifierCase));

        // Only the exact text "1" switches compression on; "true" or an empty value switches it
        // off. Without the key the property is not touched.
        if (const quarn_wstring* compress = reader.Find(u"EnableCompressSwapFile"))
        {
            SetProperty(DSI::DSI_CONN_SHOULD_COMPRESS,
                        AttributeData::MakeNewUInt16AttributeData(quarn_wstring(u"1") == *compress ? 1 : 0));
        }
        SetProperty(DSI::DSI_CONN_STOP_ON_ERROR, AttributeData::MakeNewUInt32AttributeData(2));
        // A decimal zero reads with its scale ("0.0"), as Cassandra holds it:
        // written back, it is the same value of the same scale.
        SetProperty(DSI::DSI_CONN_TRUNCATE_NUMSTRING_ZERO, AttributeData::MakeNewUInt32AttributeData(0));

        const quarn_wstring& maxSchemaNameLen =
            DriverSupport::DSProductHelper::GetProductValue(quarn_wstring(u"max-schema-name-len"));
        // The text is converted only when it is there; otherwise the property keeps the value it
        // had.
        if (!maxSchemaNameLen.IsNull() && (0 != maxSchemaNameLen.GetLength()))
        {
            SetProperty(DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN,
                        AttributeData::MakeNewUInt16AttributeData(
                            Support::NumberConverter::ConvertWStringToUInt16(maxSchemaNameLen)));
        }

        reader.Text(u"VTTableNameSeparator", m_settings.VTTableNameSeparator);
        if (2 != m_settings.AuthMech)
        {
            reader.I32InRange(u"Port", 1, 65535, m_settings.Port);
        }

        quarn_uint16 scale = 0;
        if (reader.U16(u"DecimalColumnScale", scale))
        {
            // A scale above 38 becomes 10 and not 38: 38 stays 38, 39 gives 10. Unlike the keys
            // below, this one is replaced without a warning.
            m_settings.DecimalColumnScale = (scale <= 38) ? scale : 10;
        }
        // The default stands in the field before the read, and the clamp is applied only to a
        // value that came from the key. An explicit 0 therefore asks for the maximum, not for the
        // 4000.
        m_settings.StringColumnLength = 4000;
        if (reader.U32(u"StringColumnLength", m_settings.StringColumnLength))
        {
            m_settings.StringColumnLength = ClampColumnLength(m_settings.StringColumnLength);
        }
        m_settings.BinaryColumnLength = 4000;
        if (reader.U32(u"BinaryColumnLength", m_settings.BinaryColumnLength))
        {
            m_settings.BinaryColumnLength = ClampColumnLength(m_settings.BinaryColumnLength);
        }

        // The three keys share one code table but not one default: a bad ClusterConsistency
        // becomes 10 (LOCAL_ONE), the other two become 1 (ONE). The default passed and the name in
        // the warning text have to be changed together.
        ReadConsistency(reader, u"TunableConsistency", 1,
                        "Warning: Unsupported cql consistency option used: %i. Using default (ONE).", log,
                        m_settings.TunableConsistency);
        ReadConsistency(reader, u"SerialConsistency", 1,
                        "Warning: Unsupported serial consistency option used: %i. Using default (ONE).", log,
                        m_settings.SerialConsistency);
        ReadConsistency(reader, u"ClusterConsistency", 10,
                        "Warning: Unsupported cql consistency option used: %i. Using default (LOCAL_ONE).", log,
                        m_settings.ClusterConsistency);
        // The number goes straight into the field, so a bad one has to be replaced before the
        // client sees the record: 0 to 2 stay, 3 is logged and becomes 1.
        if (reader.U32(u"BatchType", m_settings.BatchType) && (m_settings.BatchType > 2))
        {
            QUARN_LOG_WARNING(log, CONNECTION_NS, SETTINGS_CLASS, "Connect",
                              "Warning: Unsupported batch type option used: %i. Using default Unlogged.",
                              static_cast<int>(m_settings.BatchType));
            m_settings.BatchType = 1;
        }

        m_settings.UseSqlWVarchar = false;
        reader.Flag(u"UseSqlWVarchar", m_settings.UseSqlWVarchar);
        m_settings.ForceInPredPassdown = false;
        reader.Flag(u"ForceInPredPassdown", m_settings.ForceInPredPassdown);

        // Starts at 0, so a connection without the key gets no SSL.
        quarn_uint16 sslMode = 0;
        reader.U16(u"SSLMode", sslMode);
        m_settings.SSLMode = sslMode;
        if (sslMode > 3)
        {
            QUARN_LOG_WARNING(log, CONNECTION_NS, SETTINGS_CLASS, "Connect",
                              "Warning: Unsupported SSL Mode option used: %i. Using default No SSL.",
                              static_cast<int>(sslMode));
            m_settings.SSLMode = 0;
        }
        // The certificate keys matter only in modes 1 and 2. Mode 3 is accepted above but reads
        // none of them, and neither does a mode that was just reset to 0.
        if ((1 == m_settings.SSLMode) || (2 == m_settings.SSLMode))
        {
            reader.Flag(u"UseSslIdentityCheck", m_settings.UseSslIdentityCheck);
            reader.Text(u"SSLTrustedCertsPath", m_settings.SSLTrustedCertsPath);
            // Covers both a missing key and an empty one: either way the default path is used.
            if (m_settings.SSLTrustedCertsPath.empty())
            {
                m_settings.SSLTrustedCertsPath = ToUtf8Text(GetDefaultTrustedCertsPath());
            }
            // Mode 2 adds the client's own certificate and key to what mode 1 reads, and both
            // paths are required.
            if (2 == m_settings.SSLMode)
            {
                m_settings.SSLUserCertsPath = ToUtf8Text(reader.Required(u"SSLUserCertsPath"));
                m_settings.SSLUserKeyPath = ToUtf8Text(reader.Required(u"SSLUserKeyPath"));
                if (const quarn_wstring* keyPassword = reader.Find(u"SSLUserKeyPWD"))
                {
                    // The key password is taken as plain text unless the second key says it is
                    // encrypted; then it goes through the same decryption as ENCRYPTED_PWD.
                    bool isEncrypted = false;
                    reader.LenientFlag(u"SSLKeyFilePasswordEncrypted", isEncrypted);
                    m_settings.SSLUserKeyPWD =
                        isEncrypted ? ToUtf8Text(DecryptPassword(ToUtf8Text(*keyPassword))) : ToUtf8Text(*keyPassword);
                }
            }
        }

        // Modes 0 to 2 are kept; 3 or more is logged and becomes SQL with CQL fallback.
        if (reader.U32(u"QueryMode", m_settings.QueryMode) && (m_settings.QueryMode > 2))
        {
            QUARN_LOG_WARNING(log, CONNECTION_NS, SETTINGS_CLASS, "Connect",
                              "Warning: Unsupported query mode option used: %i. Using default (2, SQL with CQL "
                              "fallback).",
                              static_cast<int>(m_settings.QueryMode));
            m_settings.QueryMode = CO_QUERY_MODE_SQL_WITH_CQL_FALLBACK;
        }

        // Set to an empty string first, so that without DefaultKeyspace the client and the summary
        // get "" whatever the caller passed in.
        out_keyspace = quarn_wstring(u"");
        reader.Text(u"DefaultKeyspace", out_keyspace);

        quarn_int32 policy = 0;
        // Two names for one setting: the second is looked at only when the first gives no value,
        // so LoadBalancingPolicy wins if both are there.
        if (reader.I32InRange(u"LoadBalancingPolicy", 0, 1, policy) ||
            reader.I32InRange(u"COLoadBalancingPolicy", 0, 1, policy))
        {
            m_settings.LoadBalancingPolicy = static_cast<quarn_uint32>(policy);
        }

        reader.Flag(u"DisableDecimalPadding", m_settings.DisableDecimalPadding);
        // This flag and EnableJoins can also be switched on for a whole installation through the
        // product file; the flags around them come from the connection keys alone.
        ReadFeatureFlag(reader, u"EnableAsynchronousWrites", u"enable-asynchronous-writes",
                        m_settings.EnableAsynchronousWrites);
        reader.FlagNonEmpty(u"ReturnUdtAsString", m_settings.ReturnUdtAsString);
        ReadFeatureFlag(reader, u"EnableJoins", u"enable-joins", m_settings.EnableJoins);
        reader.Flag(u"EnableTokenAware", m_settings.EnableTokenAware);
        reader.Flag(u"EnableLatencyAware", m_settings.EnableLatencyAware);

        reader.Text(u"BlacklistDatacenterFilteringHosts", m_settings.BlacklistDatacenterFilteringHosts);
        reader.Text(u"BlacklistFilteringHosts", m_settings.BlacklistFilteringHosts);
        reader.Text(u"WhitelistDatacenterFilteringHosts", m_settings.WhitelistDatacenterFilteringHosts);
        reader.Text(u"WhitelistFilteringHosts", m_settings.WhitelistFilteringHosts);

        quarn_uint64 cachedRows = 0;
        // Zero does not mean "no limit" here: it leaves the record's default in place, as it does
        // for the counts read below.
        if (reader.U64(u"CachedRowsLimit", cachedRows) && (0 != cachedRows))
        {
            m_settings.CachedRowsLimit = cachedRows;
        }
        quarn_int32 coreConnections = 0;
        // The range starts at 1, so the cast to unsigned below cannot meet a negative number.
        if (reader.I32InRange(u"CoreConnectionsPerHost", 1, INT32_MAX, coreConnections))
        {
            m_settings.CoreConnectionsPerHost = static_cast<quarn_uint32>(coreConnections);
        }
        ReadPositiveCount(reader, u"NumConcurrentRequests", m_settings.NumConcurrentRequests);
        ReadPositiveCount(reader, u"NumInsertQueryThreads", m_settings.NumInsertQueryThreads);
        ReadPositiveCount(reader, u"NumIterationsPerInsertThread", m_settings.NumIterationsPerInsertThread);
        ReadPositiveCount(reader, u"NumThreadsIO", m_settings.NumThreadsIO);
        ReadPositiveCount(reader, u"QueueSizeIO", m_settings.QueueSizeIO);
        quarn_int32 timeoutHandling = 0;
        if (reader.I32InRange(u"AsyncWriteTimeoutHandling", 0, 2, timeoutHandling))
        {
            m_settings.AsyncWriteTimeoutHandling = static_cast<quarn_uint32>(timeoutHandling);
        }
        // Read before the client is made, so that a page size that is no
        // number ends the connect before anything is sent.
        quarn_int32 rowsPerPage = 0;
        // Zero and negative sizes are ignored and the default page size stays: 500 is taken, -1 is
        // not.
        if (reader.I32(u"RowsPerPage", rowsPerPage) && (rowsPerPage > 0))
        {
            m_settings.RowsPerPage = rowsPerPage;
        }
    }

    void COConnection::HandleConnect(const DSIConnSettingRequestMap& in_settings)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "HandleConnect");
        quarn_wstring keyspace;
        // Comes before the client is built, because the client is handed the address of m_settings
        // and must find it filled. A key that fails here ends the connect with no client made.
        ReadSettings(in_settings, keyspace);
        const COSettingReader reader(in_settings);

        // Held in a local until it is complete: if construction throws, m_client is not changed.
        Support::AutoPtr<CassandraClient> client;
        if (0 != m_settings.AuthMech)
        {
            const quarn_wstring& user = reader.Required(u"UID");
            // Replaces the placeholder "User" from SetConnectionProperties. Without authentication
            // the placeholder stays.
            SetProperty(DSI::DSI_CONN_USER_NAME, AttributeData::MakeNewWStringAttributeData(user));
            quarn_wstring password(u"");
            ReadPassword(in_settings, password);
            // The client gets a pointer to the record, not a copy of its own from here, so
            // m_settings has to stay in place for as long as the client lives.
            client = Support::MakeAutoPtr<CassandraClient>(&m_settings, user, password, keyspace, GetLog());
        }
        else
        {
            client = Support::MakeAutoPtr<CassandraClient>(&m_settings, quarn_wstring(), quarn_wstring(), keyspace,
                                                       GetLog());
        }
        m_client = std::move(client);

        // EnablePaging and EnableNullInsert are read only here, so while the client is being built
        // they still hold the record's defaults. They have to be read before LogSettingsSummary,
        // which prints them.
        reader.Flag(u"EnablePaging", m_settings.EnablePaging);
        reader.Flag(u"EnableTokenAware", m_settings.EnableTokenAware);
        reader.Flag(u"EnableLatencyAware", m_settings.EnableLatencyAware);
        reader.Flag(u"EnableNullInsert", m_settings.EnableNullInsert);

        SetProperty(DSI::DSI_CONN_SERVER_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(
                                                   m_settings.Host.data(), static_cast<quarn_int32>(m_settings.Host.size()),
                                                   Support::ENC_UTF8)));
        SetProperty(DSI::DSI_CONN_CURRENT_CATALOG, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Cassandra")));

        quarn_string release;
        // Needs the client stored above. The text is kept in two forms: parsed in m_releaseVersion
        // for use in code, and unchanged in the property for the application.
        m_client->GetReleaseVersion(release);
        m_releaseVersion.Parse(release);
        SetProperty(DSI::DSI_CONN_DBMS_VER, AttributeData::MakeNewWStringAttributeData(quarn_wstring(
                                                release.data(), static_cast<quarn_int32>(release.size()),
                                                Support::ENC_UTF8)));
        // Set only once the server has given its version; an exception before this line leaves it
        // false.
        m_isConnected = true;
        // Has to follow the setting of DSI_CONN_DBMS_VER, since the summary reads the version back
        // from that property.
        LogSettingsSummary(keyspace);

        // Posted last, so that the warning goes with a connect that has succeeded. Without a
        // listener it is dropped, and the connect goes on.
        if (IsPostInsertWarningEnabled())
        {
            if (Support::IWarningListener* listener = GetWarningListener())
            {
                Support::PostedDiagnostic warning;
                warning.m_diagState = Support::DIAG_GENERAL_WARNING;
                warning.m_componentId = CO_MESSAGE_COMPONENT;
                warning.m_messageKey = quarn_wstring(u"COInsertAsUpsertWarning");
                listener->Post(warning);
            }
        }
    }

    void COConnection::LogSettingsSummary(const quarn_wstring& in_keyspace)
    {
        Support::ILogger* log = GetLog();
        // The direct call below goes through the pointer itself, so a missing logger has to be
        // ruled out first.
        if (nullptr != log)
        {
            // Straight to the log: the path may hold '%'.
            const quarn_string line = ToUtf8Text(Support::Platform::GetApplicationPath()) + " loaded this " +
                                      std::to_string(sizeof(void*) * 8) + "-bit driver";
            log->LogInfo(CONNECTION_NS, CONNECTION_CLASS, "Connect", "%s", line.c_str());
        }
        // Prints the values in force after defaults and corrections, not the text of the keys: a
        // StringColumnLength of 100 shows as 255. The record also holds Password and SSLUserKeyPWD
        // as plain text; neither is printed, and a line added here must keep it that way.
        const COConnectionSettings& s = m_settings;
        const quarn_string version = ToUtf8Text(GetProperty(DSI::DSI_CONN_DBMS_VER)->GetWStringValue());
#define CO_SUMMARY(...) QUARN_LOG_INFO(log, CONNECTION_NS, CONNECTION_CLASS, "Connect", __VA_ARGS__)
        // The casts make each argument match its conversion, because nothing converts an integer
        // to the type the format expects in a variable argument list.
        CO_SUMMARY("ODBC VER: %d", static_cast<int>(s.OdbcVersion));
        CO_SUMMARY("Host: %s", s.Host.c_str());
        CO_SUMMARY("Port: %d", static_cast<int>(s.Port));
        CO_SUMMARY("Cassandra version: %s", version.c_str());
        CO_SUMMARY("Keyspace: %s", ToUtf8Text(in_keyspace).c_str());
        CO_SUMMARY("Default scale for decimal columns: %d", static_cast<int>(s.DecimalColumnScale));
        CO_SUMMARY("Default string column length: %d", static_cast<int>(s.StringColumnLength));
        CO_SUMMARY("Binary column length: %d", static_cast<int>(s.BinaryColumnLength));
        CO_SUMMARY("CQL consistency: %d", static_cast<int>(s.TunableConsistency));
        CO_SUMMARY("Cluster consistency: %d", static_cast<int>(s.ClusterConsistency));
        CO_SUMMARY("Serial consistency: %d", static_cast<int>(s.SerialConsistency));
        CO_SUMMARY("Batch Type: %d", static_cast<int>(s.BatchType));
        CO_SUMMARY("Use SQL_WVARCHAR mode: %s", EnabledText(s.UseSqlWVarchar));
        CO_SUMMARY("SSL Mode: %d", static_cast<int>(s.SSLMode));
        CO_SUMMARY("Load Balancing Policy: %d", static_cast<int>(s.LoadBalancingPolicy));
        CO_SUMMARY("SSL Identity Check: %s", EnabledText(s.UseSslIdentityCheck));
        CO_SUMMARY("Disable Decimal Padding: %s", EnabledText(s.DisableDecimalPadding));
        CO_SUMMARY("Enable Asynchronous Writes: %s", EnabledText(s.EnableAsynchronousWrites));
        CO_SUMMARY("Return UDT Column as a String: %s", EnabledText(s.ReturnUdtAsString));
        CO_SUMMARY("Enable Join Clause: %s", EnabledText(s.EnableJoins));
        CO_SUMMARY("Enable Paging: %s", EnabledText(s.EnablePaging));
        CO_SUMMARY("Enable Token Aware: %s", EnabledText(s.EnableTokenAware));
        CO_SUMMARY("Enable Latency Aware: %s", EnabledText(s.EnableLatencyAware));
        CO_SUMMARY("Enable Null Value Insertion: %s", EnabledText(s.EnableNullInsert));
        CO_SUMMARY("Query Mode: %d", static_cast<int>(s.QueryMode));
        CO_SUMMARY("Authentication Mechanism: %d", static_cast<int>(s.AuthMech));
        CO_SUMMARY("Rows Per Page: %d", static_cast<int>(s.RowsPerPage));
        CO_SUMMARY("Virtual Table Name Separator: %s", s.VTTableNameSeparator.c_str());
        CO_SUMMARY("Blacklist datacenter hosts: %s", ToUtf8Text(s.BlacklistDatacenterFilteringHosts).c_str());
        CO_SUMMARY("Blacklist filtering hosts: %s", ToUtf8Text(s.BlacklistFilteringHosts).c_str());
        CO_SUMMARY("Whitelist datacenter hosts: %s", ToUtf8Text(s.WhitelistDatacenterFilteringHosts).c_str());
        CO_SUMMARY("Whitelist filtering hosts: %s", ToUtf8Text(s.WhitelistFilteringHosts).c_str());
        // The one 64-bit count in the list, hence %llu and its cast; %d would cut it short.
        CO_SUMMARY("Cached Rows Limit: %llu", static_cast<unsigned long long>(s.CachedRowsLimit));
        CO_SUMMARY("Core connections per host: %d", static_cast<int>(s.CoreConnectionsPerHost));
        CO_SUMMARY("Concurrent requests per insertion thread: %d", static_cast<int>(s.NumConcurrentRequests));
        CO_SUMMARY("Insert query threads: %d", static_cast<int>(s.NumInsertQueryThreads));
        CO_SUMMARY("Iterations per insert query thread: %d", static_cast<int>(s.NumIterationsPerInsertThread));
        CO_SUMMARY("IO threads: %d", static_cast<int>(s.NumThreadsIO));
        CO_SUMMARY("IO queue size: %d", static_cast<int>(s.QueueSizeIO));
        CO_SUMMARY("SecureConnectionBundlePath: %s", s.SecureConnectionBundlePath.c_str());
#undef CO_SUMMARY
    }

    void COConnection::HandleInitializeProperties()
    {
        // Sets the same values as the constructor did. That includes the user name, which goes
        // back to "User" if this runs after a connect has set it.
        SetConnectionProperties();
    }

    void COConnection::SetConnectionProperties()
    {
        // Properties that need no server, so the constructor can set them. Server name, catalog,
        // version and the real user name follow in HandleConnect, and the identifier case in
        // ReadSettings. Whether access is read only is decided by the product and not by a
        // connection key.
        DSI::DSIPropertyUtilities::SetReadOnly(this, DriverSupport::DSProductHelper::IsReadOnlyAccessMode());
        DSI::DSIPropertyUtilities::SetSchemaSupport(this, true);
        DSI::DSIPropertyUtilities::SetStoredProcedureSupport(this, false);
        DSI::DSIPropertyUtilities::SetTransactionSupport(this, DSI::DSI_TC_NONE);
        SetProperty(DSI::DSI_CONN_DBMS_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Cassandra")));
        SetProperty(DSI::DSI_CONN_USER_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"User")));
        SetProperty(DSI::DSI_CONN_CREATE_TABLE, AttributeData::MakeNewUInt32AttributeData(0x1001));
        SetProperty(DSI::DSI_CONN_DROP_TABLE, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS, AttributeData::MakeNewUInt32AttributeData(2));
        // A query over an array of parameter sets answers one result set per
        // set, each described by itself, as SQL_PAS_BATCH says.
        SetProperty(DSI::DSI_CONN_PARAM_ARRAY_SELECTS, AttributeData::MakeNewUInt32AttributeData(SQL_PAS_BATCH));
        // The widest result ODBC can count is the limit of a select list
        // too: SQLGetInfo says so rather than "no limit".
        SetProperty(DSI::DSI_CONN_MAX_COLUMNS_IN_SELECT,
                    AttributeData::MakeNewUInt16AttributeData(DSI::DSI_MAX_RESULT_COLUMNS));
        // And of a table the engine makes, so that each can be read whole.
        SetProperty(DSI::DSI_CONN_MAX_COLUMNS_IN_TABLE,
                    AttributeData::MakeNewUInt16AttributeData(DSI::DSI_MAX_RESULT_COLUMNS));
        // The one cursor there is: forward only and read only, bounded by
        // SQL_ATTR_MAX_ROWS for queries and catalog results alike. The other
        // kinds keep no attributes. A driver manager told to add a cursor
        // library only where it is needed reads these.
        SetProperty(DSI::DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES1, AttributeData::MakeNewUInt32AttributeData(SQL_CA1_NEXT));
        SetProperty(DSI::DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES2,
                    AttributeData::MakeNewUInt32AttributeData(SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT |
                                                              SQL_CA2_MAX_ROWS_CATALOG));
    }

    void COConnection::HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                      DSIConnSettingResponseMap& out_response)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), CONNECTION_NS, CONNECTION_CLASS, "HandleUpdateConnectionSettings");
        // Both helpers bind the two maps and the last argument, so that the calls below name just
        // the key. They capture by reference and must not outlive this call.
        const auto required = [&](const char16_t* in_key) {
            SetRequiredConnectionSetting(quarn_wstring(in_key), in_settings, out_response, true);
        };
        const auto optional = [&](const char16_t* in_key) {
            SetConnectionSetting(quarn_wstring(in_key), in_settings, out_response, true);
        };
        const COSettingReader reader(in_settings);
        // Asked for first because its value decides which other keys are required. With "2" these
        // are UID and SecureConnectionBundlePath, with "1" Host and UID, with "0" Host alone.
        required(u"AuthMech");
        const quarn_wstring* authText = reader.Find(u"AuthMech");
        // While the key is still missing it counts as 0, so Host is asked for along with AuthMech,
        // but no user.
        const quarn_uint32 authMech = (nullptr == authText) ? 0 : ParseAuthMech(*authText);
        if (2 != authMech)
        {
            required(u"Host");
        }
        if (0 != authMech)
        {
            required(u"UID");
            // Neither password key is required, since either one will do; ReadPassword lets PWD
            // win when both are given.
            optional(u"ENCRYPTED_PWD");
            optional(u"PWD");
            if (2 == authMech)
            {
                required(u"SecureConnectionBundlePath");
            }
        }
        // These are optional whatever the mechanism, so they need no condition. Port is among them
        // even for mechanism 2, where ReadSettings does not read it.
        static const char16_t* const s_optionalKeys[] = {
            u"Port", u"DefaultKeyspace", u"DecimalColumnScale", u"DisableDecimalPadding",
            u"EnableAsynchronousWrites", u"EnableCompressSwapFile", u"ReturnUdtAsString", u"EnableJoins",
            u"BlacklistDatacenterFilteringHosts", u"BlacklistFilteringHosts", u"BinaryColumnLength",
            u"StringColumnLength", u"TunableConsistency", u"QueryMode", u"CoreConnectionsPerHost",
            u"CachedRowsLimit", u"NumConcurrentRequests", u"NumInsertQueryThreads",
            u"NumIterationsPerInsertThread", u"NumThreadsIO", u"QueueSizeIO", u"SSLMode", u"UseSslIdentityCheck",
            u"WhitelistDatacenterFilteringHosts", u"WhitelistFilteringHosts"};
        for (const char16_t* key : s_optionalKeys)
        {
            optional(key);
        }
    }
}
}
