// The statement base: property map, the missing custom properties, and the
// limit checks that let the ODBC layer substitute a supported value.
#include "DSI/Core/DSIStatement.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace DSI
{
using Support::AttributeData;

namespace StatementDetail
{
    // Holds a statement's properties as attribute objects it owns and judges requested values
    // against stored limits. The constructor fills m_properties with clones of the shared
    // defaults, and SetProperty replaces single entries. IsValueSupported and GetLimits both read
    // the limit pair through ReadLimits, the first to accept or reject a value, the second to
    // offer the nearest limit in its place. m_queryTimeout is a second, non-owning pointer to the
    // timeout entry and must follow each replacement of it.
    quarn_wstring KeyText(quarn_int32 in_key)
    {
        return Support::NumberConverter::ConvertInt32ToWString(in_key);
    }
}

DSIStatement::DSIStatement(IConnection* in_connection, bool in_loadDefaults) :
    m_warningListener(nullptr),
    m_connection(in_connection)
{
    if (in_loadDefaults)
    {
        for (const auto& entry : DSIStmtProperties::GetDefaultProperties())
        {
            // Cloned because the defaults are one table shared by the statements; storing its own
            // objects here would give them two owners.
            m_properties[entry.first].Reset(entry.second->Clone());
        }
        const auto timeout = m_properties.find(DSI_STMT_QUERY_TIMEOUT);
        m_queryTimeout = (m_properties.end() == timeout) ? nullptr : timeout->second.Get();
    }
}

DSIStatement::~DSIStatement() = default;

Support::SharedPtr<IMessageSource> DSIStatement::GetMessageSource()
{
    return m_connection->GetMessageSource();
}

Support::ILogger* DSIStatement::GetLog()
{
    return m_connection->GetLog();
}

// Whatever the caller's map held is dropped first. The clones are independent, so changing them
// does not touch this statement.
void DSIStatement::GetProperties(DSIStmtPropertyMap& io_properties)
{
    io_properties.clear();
    for (const auto& entry : m_properties)
    {
        io_properties[entry.first].Reset(entry.second->Clone());
    }
}

AttributeData* DSIStatement::GetCustomProperty(quarn_int32 in_key)
{
    QUARN_RAISE_DSI_ERROR(u"CustomPropNotFound", {StatementDetail::KeyText(in_key)}, Support::DIAG_INVALID_ATTR_OPT_IDENT);
}

Support::AttributeType DSIStatement::GetCustomPropertyType(quarn_int32 in_key)
{
    return GetCustomProperty(in_key)->GetAttributeType();
}

// Takes ownership of in_value even though it always fails, so the value is deleted before the
// error leaves the method.
void DSIStatement::SetCustomProperty(quarn_int32 in_key, AttributeData* in_value)
{
    delete in_value;
    QUARN_RAISE_DSI_ERROR(u"CustomPropNotFound", {StatementDetail::KeyText(in_key)});
}

AttributeData* DSIStatement::GetProperty(quarn_int32 in_key)
{
    // Shortcut past the map lookup for the timeout. The result, as on the path below, still
    // belongs to the statement and is invalid once SetProperty replaces that key.
    if ((DSI_STMT_QUERY_TIMEOUT == in_key) && (nullptr != m_queryTimeout))
    {
        return m_queryTimeout;
    }
    const auto it = m_properties.find(in_key);
    if (m_properties.end() == it)
    {
        QUARN_RAISE_DSI_ERROR(u"DSIStmtPropNotFound", {StatementDetail::KeyText(in_key)});
    }
    return it->second.Get();
}

// Takes ownership of in_value and adds the key if it is new. No limit is checked here; that is
// left to IsValueSupported and GetLimits.
void DSIStatement::SetProperty(quarn_int32 in_key, AttributeData* in_value)
{
    Support::AutoPtr<AttributeData>& stored = m_properties[in_key];
    stored.Reset(in_value);
    if (DSI_STMT_QUERY_TIMEOUT == in_key)
    {
        // Reset has put a new object in the entry, so the old shortcut must not be kept.
        m_queryTimeout = stored.Get();
    }
}

// False means the key has no limit pair; true says only that a pair exists, and neither limit need
// be set. The flags are only ever raised, so pass a fresh Limits.
bool DSIStatement::ReadLimits(quarn_int32 in_key, Limits& out_limits, std::pair<quarn_int32, quarn_int32>& out_keys)
{
    if (!DSIStmtProperties::GetLimitKeys(in_key, out_keys))
    {
        return false;
    }
    // A maximum of 0 means none; a stored minimum counts, 0 included.
    const auto max = m_properties.find(out_keys.first);
    if (m_properties.end() != max && 0 != max->second->GetUIntNativeValue())
    {
        out_limits.m_hasMax = true;
        out_limits.m_max = max->second->GetUIntNativeValue();
    }
    const auto min = m_properties.find(out_keys.second);
    if (m_properties.end() != min)
    {
        out_limits.m_hasMin = true;
        out_limits.m_min = min->second->GetUIntNativeValue();
    }
    return true;
}

bool DSIStatement::IsValueSupported(quarn_int32 in_key, const AttributeData* in_value)
{
    const quarn_unsigned_native value = in_value->GetUIntNativeValue();
    if (DSI_STMT_RETRIEVE_DATA == in_key || DSI_STMT_NOSCAN == in_key)
    {
        // These two are switches without a limit pair, so they are settled before ReadLimits,
        // which would end in the error below.
        return value <= 1;
    }
    Limits limits;
    std::pair<quarn_int32, quarn_int32> keys;
    if (!ReadLimits(in_key, limits, keys))
    {
        QUARN_RAISE_DSI_ERROR(u"DSIStmtPropLimitNotFound", {StatementDetail::KeyText(in_key)});
    }
    if (limits.m_hasMax && limits.m_hasMin && limits.m_max == limits.m_min)
    {
        return value == limits.m_max;
    }
    // Both limits are inclusive: with a minimum of 10 and a maximum of 100, 10 and 100 pass while
    // 9 and 101 do not.
    return !((limits.m_hasMax && value > limits.m_max) || (limits.m_hasMin && value < limits.m_min));
}

// Returns a clone that the caller owns, or null when there is nothing to substitute. Null does not
// mean the value is supported: with both limits at 5, a value of 7 is rejected by IsValueSupported
// and still gets null here.
AttributeData* DSIStatement::GetLimits(quarn_int32 in_key, const AttributeData* in_value)
{
    Limits limits;
    std::pair<quarn_int32, quarn_int32> keys;
    if (!ReadLimits(in_key, limits, keys) || (limits.m_hasMax && limits.m_hasMin && limits.m_max == limits.m_min))
    {
        return nullptr;
    }
    const quarn_unsigned_native value = in_value->GetUIntNativeValue();
    if (limits.m_hasMax && value > limits.m_max)
    {
        // ReadLimits has found this entry, so the subscript cannot insert an empty one.
        return m_properties[keys.first]->Clone();
    }
    if (limits.m_hasMin && value < limits.m_min)
    {
        return m_properties[keys.second]->Clone();
    }
    return nullptr;
}
}
}
