// The connection's attribute store: which attributes it keeps, which go to
// the data store connection, and the rules that apply when one is set.
#include "ODBC/Attributes/ConnectionAttributes.h"

#include <set>
#include <string>

#include <sqlext.h>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IDriver.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "ODBC/Statement/StatementAttributesInfo.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ConnectionAttributesDetail
{
    // Ties an attribute identifier to its log name and to the type by which MakeNewAttrData reads
    // the application's argument.
    struct CaEntry
    {
        SQLINTEGER m_id;
        const char* m_name;
        AttributeType m_type;
    };

    // A wrong type here would make SetAttribute misread the argument, for example taking a string
    // pointer for a number. Being listed doesn't mean the value is stored here: CaIsKept picks
    // those, and the rest are left to the data store connection.
    constexpr CaEntry Cas_attributes[] = {
        {SQL_ATTR_ACCESS_MODE, "SQL_ATTR_ACCESS_MODE", ATTR_UINT32},
        {115, "SQL_ATTR_ANSI_APP", ATTR_INT32},
        {117, "SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE", ATTR_UINT32},
        {SQL_ATTR_ASYNC_ENABLE, "SQL_ATTR_ASYNC_ENABLE", ATTR_UINT_NATIVE},
        {SQL_ATTR_AUTO_IPD, "SQL_ATTR_AUTO_IPD", ATTR_UINT32},
        {SQL_ATTR_AUTOCOMMIT, "SQL_ATTR_AUTOCOMMIT", ATTR_UINT32},
        {SQL_ATTR_CONNECTION_DEAD, "SQL_ATTR_CONNECTION_DEAD", ATTR_UINT32},
        {SQL_ATTR_CONNECTION_TIMEOUT, "SQL_ATTR_CONNECTION_TIMEOUT", ATTR_UINT32},
        {SQL_ATTR_CURRENT_CATALOG, "SQL_ATTR_CURRENT_CATALOG", ATTR_WSTRING},
        {SQL_ATTR_LOGIN_TIMEOUT, "SQL_ATTR_LOGIN_TIMEOUT", ATTR_UINT32},
        {SQL_ATTR_METADATA_ID, "SQL_ATTR_METADATA_ID", ATTR_UINT32},
        {SQL_ATTR_PACKET_SIZE, "SQL_ATTR_PACKET_SIZE", ATTR_UINT32},
        {SQL_ATTR_QUIET_MODE, "SQL_ATTR_QUIET_MODE", ATTR_UINT_NATIVE},
        {116, "SQL_ATTR_RESET_CONNECTION", ATTR_UINT32},
        {SQL_ATTR_TXN_ISOLATION, "SQL_ATTR_TXN_ISOLATION", ATTR_UINT32},
        {SQL_ATTR_TRANSLATE_LIB, "SQL_ATTR_TRANSLATE_LIB", ATTR_WSTRING},
        {SQL_ATTR_TRANSLATE_OPTION, "SQL_ATTR_TRANSLATE_OPTION", ATTR_UINT32},
    };

    // Named in log lines although no attribute of this store.
    struct CaName
    {
        SQLINTEGER m_id;
        const char* m_name;
    };
    // CaFind doesn't search this table, so an identifier listed here gets a log name without being
    // accepted as a connection attribute.
    constexpr CaName Cas_otherNames[] = {{114, "SQL_ATTR_DISCONNECT_BEHAVIOR"},
                                     {1207, "SQL_ATTR_ENLIST_IN_DTC"},
                                     {1208, "SQL_ATTR_ENLIST_IN_XA"},
                                     {1, "SQL_ATTR_MAX_ROWS"},
                                     {0, "SQL_ATTR_QUERY_TIMEOUT"}};

    const CaEntry* CaFind(SQLINTEGER in_id)
    {
        for (const CaEntry& entry : Cas_attributes)
        {
            if (entry.m_id == in_id)
            {
                return &entry;
            }
        }
        return nullptr;
    }

    // These are the connection attributes whose values belong in m_values. 116 is included so that
    // SetAttribute reaches its branch for it, though that branch acts at once and stores nothing.
    bool CaIsKept(SQLINTEGER in_id)
    {
        return (117 == in_id) || (SQL_ATTR_ASYNC_ENABLE == in_id) || (SQL_ATTR_METADATA_ID == in_id) || (116 == in_id);
    }

    bool CaIsReadOnly(SQLINTEGER in_id)
    {
        return (SQL_ATTR_AUTO_IPD == in_id) || (SQL_ATTR_CONNECTION_DEAD == in_id);
    }

    // Being noreturn lets functions with a result, such as GetAttributeData, end in this call.
    [[noreturn]] void CaRaiseInvalidIdent(SQLINTEGER in_id)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidAttrIdent",
                                   {quarn_wstring(std::to_string(in_id).c_str())}));
    }

    [[noreturn]] void CaRaiseInvalidValue()
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, u"InvalidAttrVal"));
    }

    [[noreturn]] void CaRaiseAsyncNotSupported()
    {
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"SetAsyncEnabNotSupported"));
    }

    // Narrow signed values widen without sign extension: an ATTR_INT32 of -1 first becomes the
    // unsigned 32-bit 4294967295 and keeps that value in a 64-bit result. Types that aren't
    // numeric give 0, which a caller can't tell from a real 0.
    quarn_unsigned_native CaAsUnsigned(const AttributeData& in_value)
    {
        switch (in_value.GetAttributeType())
        {
            case ATTR_UINT_NATIVE:
                return in_value.GetUIntNativeValue();
            case ATTR_INT_NATIVE:
                return static_cast<quarn_unsigned_native>(in_value.GetIntNativeValue());
            case ATTR_UINT32:
                return in_value.GetUInt32Value();
            case ATTR_INT32:
                return static_cast<quarn_uint32>(in_value.GetInt32Value());
            case ATTR_UINT16:
                return in_value.GetUInt16Value();
            case ATTR_INT16:
                return static_cast<quarn_uint16>(in_value.GetInt16Value());
            default:
                return 0;
        }
    }
}

using namespace ConnectionAttributesDetail;

ConnectionAttributes::ConnectionAttributes(Connection& in_connection)
    : Attributes(in_connection.GetDiagManager()), m_connection(in_connection)
{
    PutBackDefaults();
}

// Runs from the constructor and again from SetAttribute, which already holds m_attributesLock, so
// the lock must let the same thread enter twice. Only these three entries are replaced; other
// stored values stay.
void ConnectionAttributes::PutBackDefaults()
{
    CriticalSectionLock lock(m_attributesLock);
    m_values[SQL_ATTR_ASYNC_ENABLE].Reset(AttributeData::MakeNewUIntNativeAttributeData(0));
    m_values[SQL_ATTR_METADATA_ID].Reset(AttributeData::MakeNewUInt32AttributeData(0));
    m_values[117].Reset(AttributeData::MakeNewUInt32AttributeData(0));
}

// out_type is left alone on false. SetAttribute takes false as the cue to try the statement
// attributes and then the custom properties.
bool ConnectionAttributes::GetConnectionAttributeType(SQLINTEGER in_attribute, AttributeType& out_type)
{
    const CaEntry* entry = CaFind(in_attribute);
    if (nullptr == entry)
    {
        return false;
    }
    out_type = entry->m_type;
    return true;
}

// Never returns null, so the result can go straight into a log line.
const char* ConnectionAttributes::GetAttributeLogName(SQLINTEGER in_attribute)
{
    if (const CaEntry* entry = CaFind(in_attribute))
    {
        return entry->m_name;
    }
    for (const CaName& name : Cas_otherNames)
    {
        if (name.m_id == in_attribute)
        {
            return name.m_name;
        }
    }
    return "Unknown Attribute";
}

// Returns a clone, so the caller's value survives a later SetAttribute that replaces the stored
// one. For a connection attribute a value in m_values wins; otherwise GetAttributeData decides
// where to look.
std::shared_ptr<const AttributeData> ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    // Setting this attribute triggers an action and leaves no value behind, so there is nothing to
    // read.
    if (116 == in_attribute)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidAttrIdent",
                                   {quarn_wstring(u"SQL_ATTR_RESET_CONNECTION")}));
    }
    CriticalSectionLock lock(m_attributesLock);
    if (nullptr != CaFind(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() != found)
        {
            return std::shared_ptr<const AttributeData>(found->second->Clone());
        }
    }
    return GetAttributeData(in_attribute);
}

// Looks in turn at the values kept here, the data store's keyed properties and its custom
// properties. A kept or keyed attribute without a value raises NoDataException; an identifier no
// source knows raises the invalid identifier error. It takes no lock and relies on GetAttribute
// holding it.
std::shared_ptr<const AttributeData> ConnectionAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    // Listed in Cas_attributes so that it can be set, but refused here before the property lookup
    // could answer for it.
    if (115 == in_attribute)
    {
        CaRaiseInvalidIdent(in_attribute);
    }
    if (CaIsKept(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() == found)
        {
            throw NoDataException("AttrValNotFound");
        }
        return std::shared_ptr<const AttributeData>(found->second->Clone());
    }
    DSI::IConnection* dsiConnection = m_connection.GetDSIConnection();
    quarn_int32 key = 0;
    if (DSI::DSIConnProperties::GetKeyForAttribute(in_attribute, key))
    {
        DSI::DSIPropertyValue value = dsiConnection->GetProperty(key);
        if (!value)
        {
            throw NoDataException("AttrValNotFound");
        }
        return value;
    }
    if (dsiConnection->IsCustomProperty(in_attribute))
    {
        return dsiConnection->GetCustomProperty(in_attribute);
    }
    CaRaiseInvalidIdent(in_attribute);
}

void ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                        SQLINTEGER* out_stringLength)
{
    // Held across both the lookup and the copy. The other GetAttribute takes the same lock again,
    // which needs a lock that one thread can re-enter.
    CriticalSectionLock lock(m_attributesLock);
    const std::shared_ptr<const AttributeData> value = GetAttribute(in_attribute);
    QUARN_ASSERT(value);
    ExtractAttrData(*value, out_value, in_bufferLength, out_stringLength);
}

// Answers from this store alone and never asks the data store connection. Null means the attribute
// is valid but was not set here, or is one the data store looks after; an unknown identifier
// raises an error instead.
std::shared_ptr<const AttributeData> ConnectionAttributes::GetODBCAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(m_attributesLock);
    // Every statement attribute the application set here is kept for the
    // connection's statements, wherever a statement keeps it.
    if (StatementAttributesInfo::IsStatementAttribute(in_attribute) || CaIsKept(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() == found)
        {
            return nullptr;
        }
        return std::shared_ptr<const AttributeData>(found->second->Clone());
    }
    if (nullptr != CaFind(in_attribute))
    {
        return nullptr;
    }
    CaRaiseInvalidIdent(in_attribute);
}

bool ConnectionAttributes::HasAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(m_attributesLock);
    if (nullptr == CaFind(in_attribute))
    {
        return false;
    }
    if (CaIsKept(in_attribute))
    {
        return m_values.end() != m_values.find(in_attribute);
    }
    return m_connection.GetDSIConnection()->IsCustomProperty(in_attribute);
}

// Takes ownership of the value and replaces any earlier one. It doesn't lock, so the caller must
// hold m_attributesLock, as SetAttribute does.
void ConnectionAttributes::StoreValue(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    m_values[in_attribute] = std::move(in_value);
}

// Refusals that need only the identifier and the raw argument come first; then the type is found
// and the argument converted, and only after that does any state change. The value ends up in
// m_values for statement and kept attributes, and with the data store connection for custom and
// keyed ones.
void ConnectionAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    CriticalSectionLock lock(m_attributesLock);
    ILogger* log = m_connection.GetLog();
    QUARN_LOG_FUNCTION_ENTRANCE(log, "Quarn::ODBC", "ConnectionAttributes", "SetAttribute");
    const quarn_unsigned_native rawValue = reinterpret_cast<quarn_unsigned_native>(in_value);

    // Turning this on needs the info value to be exactly 1, while the SQL_ATTR_ASYNC_ENABLE check
    // below accepts anything but 0. Turning either off passes both checks.
    if ((117 == in_attribute) && (1 == rawValue) && (1 != m_connection.GetInfoIntegerValue(10023, 0)))
    {
        CaRaiseAsyncNotSupported();
    }
    if (m_connection.GetDiagManager().IsODBCVersionAtLeast(SQL_OV_ODBC3) &&
        ((SQL_ATTR_ENABLE_AUTO_IPD == in_attribute) || (SQL_ATTR_APP_ROW_DESC == in_attribute) ||
         (SQL_ATTR_APP_PARAM_DESC == in_attribute)))
    {
        CaRaiseInvalidIdent(in_attribute);
    }
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (1 == rawValue) && (0 == m_connection.GetInfoIntegerValue(10021, 0)))
    {
        CaRaiseAsyncNotSupported();
    }
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        if (1 != m_connection.GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_CONNECTION_ATTRIBUTE_OPTION, 0))
        {
            CaRaiseInvalidIdent(in_attribute);
        }
        // An empty name can come in two forms: a length of 0, or SQL_NTS with the terminator as
        // first character. The character is read only in the second form, and a null pointer
        // passes this check.
        if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) && (nullptr != in_value) &&
            ((0 == in_stringLength) ||
             ((SQL_NTS == in_stringLength) && (0 == *static_cast<const SQLWCHAR*>(in_value)))))
        {
            CaRaiseInvalidValue();
        }
    }
    if (CaIsReadOnly(in_attribute) || StatementAttributesInfo::IsReadOnly(in_attribute))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"CannotSetReadOnlyAttr"));
    }

    DSI::IConnection* dsiConnection = m_connection.GetDSIConnection();
    AttributeType type = ATTR_UINT32;
    bool isStatementAttribute = false;
    bool isCustom = false;
    // The connection's own table is searched first, so an identifier that is both a connection and
    // a statement attribute in ODBC, such as SQL_ATTR_METADATA_ID, is handled as a connection
    // attribute.
    if (!GetConnectionAttributeType(in_attribute, type))
    {
        if (StatementAttributesInfo::GetAttributeType(in_attribute, type))
        {
            isStatementAttribute = true;
        }
        else if (dsiConnection->IsCustomProperty(in_attribute))
        {
            isCustom = true;
            type = dsiConnection->GetCustomPropertyType(in_attribute);
        }
        else
        {
            QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionAttributes", "SetAttribute", "Invalid attribute: %d",
                           static_cast<int>(in_attribute));
            CaRaiseInvalidIdent(in_attribute);
        }
    }

    AutoPtr<AttributeData> value = MakeNewAttrData(type, in_value, in_stringLength);

    if (isStatementAttribute)
    {
        if (!StatementAttributesInfo::IsValidValue(in_attribute, *value))
        {
            // A cursor type that isn't valid doesn't fail the call: the application gets a
            // warning, the stored value stays as it was and the statements aren't told. Other
            // statement attributes raise an error.
            if (SQL_ATTR_CURSOR_TYPE == in_attribute)
            {
                m_connection.GetDiagManager().PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, u"OptAttrValChangedWarn");
                return;
            }
            CaRaiseInvalidValue();
        }
        StoreValue(in_attribute, std::move(value));
        // The connection's statements follow (ODBC 2 applications set
        // statement options on the connection for all of them).
        for (Statement* statement : m_connection.GetStatements())
        {
            // The statements get the raw argument because the converted value has already been
            // moved into the store.
            statement->GetAttributes().OnConnectionAttributeSet(in_attribute, in_value, in_stringLength);
        }
    }
    else if (CaIsKept(in_attribute))
    {
        // Read before the value is moved into the store, as the step after StoreValue still needs
        // the number.
        const quarn_unsigned_native newValue = CaAsUnsigned(*value);
        if (116 == in_attribute)
        {
            if (1 != newValue)
            {
                CaRaiseInvalidValue();
            }
            if (m_connection.HasStatements())
            {
                QUARN_THROW(ErrorException(
                    DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1",
                    {quarn_wstring(u"SQL_ATTR_RESET_CONNECTION set when the connection has active statements.")}));
            }
            // The data store is reset before the kept defaults, so if that throws m_values is
            // untouched. The early return skips StoreValue, so the request itself is never kept.
            dsiConnection->Reset();
            PutBackDefaults();
            return;
        }
        if (((SQL_ATTR_ASYNC_ENABLE == in_attribute) || (SQL_ATTR_METADATA_ID == in_attribute)) && (newValue > 1))
        {
            CaRaiseInvalidValue();
        }
        // Only turning on is refused; 0 is accepted even when asynchronous execution is disabled
        // for the whole driver.
        if (((SQL_ATTR_ASYNC_ENABLE == in_attribute) || (117 == in_attribute)) && (1 == newValue) &&
            Driver::IsAsyncExecutionDisabled())
        {
            QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionAttributes", "SetAttribute",
                           "Cannot enable async execution as it has been disabled driver-wide via the "
                           "'DisableOdbcAsyncExecution' QuarnSettingReader setting.");
            CaRaiseAsyncNotSupported();
        }
        const bool oldAsyncMode = m_connection.IsAsyncEnabled();
        if (117 == in_attribute)
        {
            const bool on = (1 == newValue);
            if (on != oldAsyncMode)
            {
                m_connection.SetExecutionModeAtomic(on);
            }
        }
        // The execution mode has been switched before the value is stored. If StoreValue throws,
        // for instance because memory runs out, the old mode is put back so that the mode and the
        // stored value don't disagree.
        try
        {
            StoreValue(in_attribute, std::move(value));
        }
        catch (...)
        {
            if (117 == in_attribute)
            {
                m_connection.SetExecutionModeAtomic(oldAsyncMode);
            }
            throw;
        }
        if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
        {
            // The connection's statements follow; none has a pending task (the connection refused that).
            m_connection.SetStatementsAsyncEnable(SQL_ASYNC_ENABLE_ON == newValue);
        }
    }
    else if (isCustom)
    {
        // Detach gives up ownership, so freeing the value is no longer this method's task once the
        // call is made.
        dsiConnection->SetCustomProperty(in_attribute, value.Detach());
    }
    else
    {
        quarn_int32 key = 0;
        if (!DSI::DSIConnProperties::GetKeyForAttribute(in_attribute, key))
        {
            CaRaiseInvalidIdent(in_attribute);
        }
        // When the data store can't take the value it may offer another. With a replacement, that
        // value is set and the application gets a warning; without one the call fails and
        // SetProperty is not reached.
        if (!dsiConnection->IsValueSupported(key, value.Get()))
        {
            AutoPtr<AttributeData> replacement(dsiConnection->GetReplacementValue(key, value.Get()));
            if (!replacement)
            {
                CaRaiseInvalidValue();
            }
            value = std::move(replacement);
            m_connection.GetDiagManager().PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, u"OptAttrValChangedWarn");
        }
        dsiConnection->SetProperty(key, value.Detach());
    }
}
