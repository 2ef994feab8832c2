// The Cassandra DSN's default settings (a placeholder host, the standard
// port, the defaults of every key), and the case mode its keys are compared
// in, which Turkic locales change.
#include "Setup/CODSNConfiguration.h"

#include "Core/DSConnectionUtils.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    CODSNConfiguration::CODSNConfiguration(const quarn_wstring& in_driverName, Support::ILogger* in_log,
                                           quarn_uint32 in_requestType)
        : DSDSNConfiguration(in_driverName, in_log, in_requestType, true, nullptr, nullptr, IsTurkicLocale() ? 1 : 0)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::ZizedovirIROZ", "CODSNConfiguration", "CODSNConfiguration");
    }

    CODSNConfiguration::CODSNConfiguration(Support::ILogger* in_log, quarn_uint32 in_requestType, bool in_isEditable)
        : DSDSNConfiguration(quarn_wstring(u""), in_log, in_requestType, in_isEditable, nullptr, nullptr,
                             IsTurkicLocale() ? 1 : 0)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::ZizedovirIROZ", "CODSNConfiguration", "CODSNConfiguration");
    }

    DriverSupport::DSDefaultSettings CODSNConfiguration::GetDefaultSettings()
    {
        // A DSN made here differs from a bare connection on purpose: it names
        // a placeholder host and the standard port, inserts nulls and checks
        // the server's host name.  Stored passwords are protected for the
        // current user unless the user chooses the whole machine.
        static const char16_t* const s_defaults[][2] = {
            {u"Host", u"<your_cassandra_server>"},
            {u"Port", u"9042"},
            {u"UID", u""},
            {u"DefaultKeyspace", u""},
            {u"UseSqlWVarchar", u"0"},
            {u"ForceInPredPassdown", u"0"},
            {u"BinaryColumnLength", u"4000"},
            {u"StringColumnLength", u"4000"},
            {u"TunableConsistency", u"1"},
            {u"QueryMode", u"2"},
            {u"AuthPasswordEncryptionMode", u"0"},
            {u"EncryptionKeyFileMode", u"0"},
            {u"SSLMode", u"0"},
            {u"LoadBalancingPolicy", u"0"},
            {u"EnablePaging", u"1"},
            {u"EnableTokenAware", u"1"},
            {u"EnableLatencyAware", u"0"},
            {u"EnableNullInsert", u"1"},
            {u"UseSslIdentityCheck", u"1"},
            {u"BlacklistDatacenterFilteringHosts", u""},
            {u"BlacklistFilteringHosts", u""},
            {u"WhitelistDatacenterFilteringHosts", u""},
            {u"WhitelistFilteringHosts", u""},
            {u"PasswordEncrypted", u"false"},
            {u"SSLKeyFilePasswordEncrypted", u"false"},
            {u"SecureConnectionBundlePath", u""},
        };
        DriverSupport::DSDefaultSettings defaults;
        defaults.reserve(sizeof(s_defaults) / sizeof(s_defaults[0]));
        for (const auto& pair : s_defaults)
        {
            defaults.emplace_back(quarn_wstring(pair[0]), quarn_wstring(pair[1]));
        }
        return defaults;
    }

    bool CODSNConfiguration::IsTurkicLocale()
    {
        return DriverSupport::DSConnectionUtils::IsTurkicLocale();
    }
}
}
