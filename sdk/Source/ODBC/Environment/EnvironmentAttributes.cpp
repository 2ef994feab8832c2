// Environment attributes: routing to the data store environment, the value
// map, and the rule that the ODBC version comes first.
#include "ODBC/Environment/EnvironmentAttributes.h"

#include <sqlext.h>

#include "DSI/Core/IEnvironment.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace EnvironmentAttributesDetail
{
    /// The attributes held by the data store environment, and its key for each.
    const std::map<SQLINTEGER, quarn_int32>& Routes()
    {
        // Attributes listed here are read from and written to the data store environment only;
        // SetAttribute never puts them in m_values, so there is no second copy to keep in step.
        static const std::map<SQLINTEGER, quarn_int32> routes = {
            {SQL_ATTR_ODBC_VERSION, Quarn::DSI::DSI_ENV_ODBC_VERSION},
            {ENV_ATTR_APPLICATION_KEY, Quarn::DSI::DSI_ENV_APPLICATION_KEY},
            {ENV_ATTR_PRIVATE_DRIVER_LOCATION, Quarn::DSI::DSI_ENV_PRIVATE_DRIVER_LOCATION},
            {SQL_ATTR_OUTPUT_NTS, Quarn::DSI::DSI_ENV_OUTPUT_NTS}};
        return routes;
    }

    // Byte order plays no part: ENC_UTF16_LE and ENC_UTF16_BE both give 1. An encoding not listed
    // gives 0.
    quarn_uint32 EncodingCode(EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF8:
                return 2;
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
                return 1;
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                return 3;
            default:
                return 0;
        }
    }
}

using namespace EnvironmentAttributesDetail;

EnvironmentAttributes::EnvironmentAttributes(Environment& in_environment)
    : Attributes(in_environment.GetDiagManager()), m_environment(in_environment)
{
    // The table decides what may be set and how the caller's pointer is read; an attribute missing
    // from it is refused by SetAttribute.
    m_types = {{SQL_ATTR_ODBC_VERSION, ATTR_INT32},        {SQL_ATTR_OUTPUT_NTS, ATTR_INT32},
               {SQL_ATTR_CONNECTION_POOLING, ATTR_UINT32}, {SQL_ATTR_CP_MATCH, ATTR_UINT32},
               {ENV_ATTR_APPLICATION_KEY, ATTR_WSTRING},   {ENV_ATTR_PRIVATE_DRIVER_LOCATION, ATTR_WSTRING}};
    m_values.emplace(SQL_ATTR_CONNECTION_POOLING, AttributeData::MakeNewUInt32AttributeData(0));
    m_values.emplace(SQL_ATTR_CP_MATCH, AttributeData::MakeNewUInt32AttributeData(0));
    // Has a value but no entry in m_types, so applications can read it and not set it.
    m_values.emplace(ENV_ATTR_DRIVER_MANAGER_ENCODING,
                     AttributeData::MakeNewUInt32AttributeData(EncodingCode(quarn_wstring::GetDriverManagerEncoding())));
}

// Serves the log line RunInState writes before the attribute is checked, so any number can arrive
// here; unknown ones get a fixed text, never null.
const char* EnvironmentAttributes::GetAttributeName(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
        case SQL_ATTR_CONNECTION_POOLING:
            return "SQL_ATTR_CONNECTION_POOLING";
        case SQL_ATTR_CP_MATCH:
            return "SQL_ATTR_CP_MATCH";
        case SQL_ATTR_OUTPUT_NTS:
            return "SQL_ATTR_OUTPUT_NTS";
        case SQL_ATTR_ODBC_VERSION:
            return "SQL_ATTR_ODBC_VERSION";
        case 0:
            return "SQL_MAX_DRIVER_CONNECTIONS";
        case ENV_ATTR_APPLICATION_KEY:
            return "SQL_ATTR_APPLICATION_KEY";
        case ENV_ATTR_PRIVATE_DRIVER_LOCATION:
            return "SQL_ATTR_PRIVATE_DRIVER_LOCATION";
        default:
            return "Unknown Attribute";
    }
}

// Throws until SetAttribute has stored an ODBC version. Both callers hold m_attributesLock, which
// guards the flag.
void EnvironmentAttributes::CheckFunctionSequenceError()
{
    if (!m_versionSet)
    {
        QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
    }
}

// The returned data still belongs to the map or the data store environment. The lock ends with
// this method, so a caller that reads the data must hold it too, as GetAttribute does.
const AttributeData* EnvironmentAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(m_attributesLock);
    // The version itself is exempt from the sequence check.
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
    {
        CheckFunctionSequenceError();
    }
    const auto route = Routes().find(in_attribute);
    if (Routes().end() != route)
    {
        return m_environment.GetDSIEnvironment()->GetProperty(route->second);
    }
    const auto found = m_values.find(in_attribute);
    if (m_values.end() == found)
    {
        // RunInState turns this into SQL_NO_DATA for SQLGetEnvAttr.
        throw NoDataException("AttrValNotFound");
    }
    return found->second.Get();
}

void EnvironmentAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                         SQLINTEGER* out_stringLength)
{
    // Held across look-up and extraction, so that no SetAttribute replaces the value in between.
    // GetAttributeData enters the same lock again, which must therefore be re-entrant.
    CriticalSectionLock lock(m_attributesLock);
    ExtractAttrData(*GetAttributeData(in_attribute), out_value, in_bufferLength, out_stringLength);
}

// Checks and conversion come first, so a call refused for its order or its type changes nothing.
void EnvironmentAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    CriticalSectionLock lock(m_attributesLock);
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
    {
        CheckFunctionSequenceError();
    }
    const auto type = m_types.find(in_attribute);
    if (m_types.end() == type)
    {
        QUARN_THROW(ODBCInternalException(u"CannotFindAttrType"));
    }
    AutoPtr<AttributeData> value = MakeNewAttrData(type->second, in_value, in_stringLength);
    // The version is also given to the diagnostics manager. This has to happen before the value is
    // detached below, as it is read through the pointer.
    if (SQL_ATTR_ODBC_VERSION == in_attribute)
    {
        QUARN_LOG_INFO(m_environment.GetLog(), "Quarn::ODBC", "EnvironmentAttributes", "SetAttribute",
                       "Setting ODBC version to: %u", static_cast<unsigned>(value->GetInt32Value()));
        m_environment.GetDiagManager().SetODBCVersion(value->GetInt32Value());
    }
    const auto route = Routes().find(in_attribute);
    if (Routes().end() != route)
    {
        // Detach gives up ownership here; value is empty afterwards.
        m_environment.GetDSIEnvironment()->SetProperty(route->second, value.Detach());
    }
    else
    {
        // Frees the previous value, and with it any pointer GetAttributeData returned for this
        // attribute.
        m_values[in_attribute] = std::move(value);
    }
    // Set last: if the first attempt to set a version throws on the way, the other attributes stay
    // barred.
    if (SQL_ATTR_ODBC_VERSION == in_attribute)
    {
        m_versionSet = true;
    }
}
