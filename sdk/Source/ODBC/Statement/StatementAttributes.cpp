// The statement attributes: each id looked up in the attribute table and
// read or written in its home (the statement, the data store statement or a
// descriptor), defaults taken from the connection, and the settings saved
// before an execution restored after it.
#include "ODBC/Statement/StatementAttributes.h"

#include <string>

#include <sqlext.h>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributesInfo.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace StatementAttributesDetail
{
    // The attributes kept in the statement's own map, in the order a new statement fills them.
    const SQLINTEGER SaStoredIds[] = {SQL_ATTR_CURSOR_SENSITIVITY, SQL_ATTR_CURSOR_SCROLLABLE, SQL_ATTR_ASYNC_ENABLE,
                                      SQL_ATTR_CURSOR_TYPE,        SQL_ATTR_CONCURRENCY,        SQL_ROWSET_SIZE,
                                      SQL_ATTR_USE_BOOKMARKS,      SQL_ATTR_ROW_NUMBER,        SQL_ATTR_ENABLE_AUTO_IPD,
                                      SQL_ATTR_METADATA_ID};

    [[noreturn]] void SaRaiseInvalidIdent(SQLINTEGER in_attribute)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidAttrIdent",
                                   {quarn_wstring(std::to_string(in_attribute).c_str())}));
    }

    [[noreturn]] void SaRaiseInvalidValue()
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, u"InvalidAttrVal"));
    }

    bool SaIsDescriptorAttribute(SQLINTEGER in_attribute)
    {
        const StatementAttributesInfo::Home home = StatementAttributesInfo::GetHome(in_attribute);
        return (StatementAttributesInfo::HOME_DESCRIPTOR_HEADER == home) ||
               (StatementAttributesInfo::HOME_DESCRIPTOR_HANDLE == home);
    }
}

namespace StatementAttributesDetail
{
    /// The descriptor and header field behind a descriptor header attribute.
    Descriptor& SaDescriptorOf(Statement& in_statement, SQLINTEGER in_attribute, SQLSMALLINT& out_field)
    {
        switch (in_attribute)
        {
            case SQL_ATTR_ROW_BIND_TYPE:
                out_field = SQL_DESC_BIND_TYPE;
                return *in_statement.GetARD();
            case SQL_ATTR_ROW_BIND_OFFSET_PTR:
                out_field = SQL_DESC_BIND_OFFSET_PTR;
                return *in_statement.GetARD();
            case SQL_ATTR_ROW_OPERATION_PTR:
                out_field = SQL_DESC_ARRAY_STATUS_PTR;
                return *in_statement.GetARD();
            case SQL_ATTR_ROW_ARRAY_SIZE:
                out_field = SQL_DESC_ARRAY_SIZE;
                return *in_statement.GetARD();
            case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
                out_field = SQL_DESC_BIND_OFFSET_PTR;
                return *in_statement.GetAPD();
            case SQL_ATTR_PARAM_BIND_TYPE:
                out_field = SQL_DESC_BIND_TYPE;
                return *in_statement.GetAPD();
            case SQL_ATTR_PARAM_OPERATION_PTR:
                out_field = SQL_DESC_ARRAY_STATUS_PTR;
                return *in_statement.GetAPD();
            case SQL_ATTR_PARAMSET_SIZE:
                out_field = SQL_DESC_ARRAY_SIZE;
                return *in_statement.GetAPD();
            case SQL_ATTR_PARAM_STATUS_PTR:
                out_field = SQL_DESC_ARRAY_STATUS_PTR;
                return *in_statement.GetIPD();
            case SQL_ATTR_PARAMS_PROCESSED_PTR:
                out_field = SQL_DESC_ROWS_PROCESSED_PTR;
                return *in_statement.GetIPD();
            case SQL_ATTR_ROW_STATUS_PTR:
                out_field = SQL_DESC_ARRAY_STATUS_PTR;
                return *in_statement.GetIRD();
            case SQL_ATTR_ROWS_FETCHED_PTR:
                out_field = SQL_DESC_ROWS_PROCESSED_PTR;
                return *in_statement.GetIRD();
            default:
                QUARN_THROW(ODBCInternalException(u"InvalidAttrIdent"));
        }
    }

    void SaGetDescriptorAttribute(Statement& in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                  SQLINTEGER* out_stringLength)
    {
        if (StatementAttributesInfo::HOME_DESCRIPTOR_HANDLE == StatementAttributesInfo::GetHome(in_attribute))
        {
            Descriptor* descriptor = nullptr;
            switch (in_attribute)
            {
                case SQL_ATTR_APP_ROW_DESC:
                    descriptor = in_statement.GetARD();
                    break;
                case SQL_ATTR_APP_PARAM_DESC:
                    descriptor = in_statement.GetAPD();
                    break;
                case SQL_ATTR_IMP_ROW_DESC:
                    descriptor = in_statement.GetIRD();
                    break;
                case SQL_ATTR_IMP_PARAM_DESC:
                    descriptor = in_statement.GetIPD();
                    break;
                default:
                    QUARN_THROW(ODBCInternalException(u"InvalidAttrIdent"));
            }
            if (nullptr != out_value)
            {
                *static_cast<SQLHANDLE*>(out_value) = descriptor->GetHandle();
            }
            return;
        }
        SQLSMALLINT field = 0;
        Descriptor& descriptor = SaDescriptorOf(in_statement, in_attribute, field);
        if (SQL_DESC_BIND_TYPE == field)
        {
            // The header keeps the bind type in 32 bits; the attribute is an SQLULEN.
            SQLINTEGER bindType = 0;
            descriptor.GetHeaderField(field, &bindType, nullptr);
            if (nullptr != out_value)
            {
                *static_cast<SQLULEN*>(out_value) = static_cast<SQLULEN>(static_cast<SQLUINTEGER>(bindType));
            }
            if (nullptr != out_stringLength)
            {
                *out_stringLength = static_cast<SQLINTEGER>(sizeof(SQLULEN));
            }
            return;
        }
        descriptor.GetHeaderField(field, out_value, out_stringLength);
    }

    void SaSetDescriptorAttribute(Statement& in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value)
    {
        const SQLULEN requested = static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(in_value));
        if (StatementAttributesInfo::HOME_DESCRIPTOR_HANDLE == StatementAttributesInfo::GetHome(in_attribute))
        {
            const bool isRow = (SQL_ATTR_APP_ROW_DESC == in_attribute);
            if (!isRow && (SQL_ATTR_APP_PARAM_DESC != in_attribute))
            {
                QUARN_THROW(ODBCInternalException(u"InvalidAttrIdent"));
            }
            AppDescriptor* descriptor = nullptr;
            if (nullptr != in_value)
            {
                // The handle is resolved among the descriptors this connection knows, so
                // that a stray handle is refused without being followed.
                AppDescriptor* own = isRow ? in_statement.GetImplicitARD() : in_statement.GetImplicitAPD();
                Connection& connection = *in_statement.GetParentConnection();
                if (own->GetHandle() == in_value)
                {
                    descriptor = own;
                }
                else if (ExplicitAppDescriptor* explicitDescriptor = connection.FindDescriptor(in_value))
                {
                    descriptor = explicitDescriptor;
                }
                else
                {
                    for (Statement* other : connection.GetStatements())
                    {
                        if ((other->GetImplicitARD()->GetHandle() == in_value) ||
                            (other->GetImplicitAPD()->GetHandle() == in_value) ||
                            (static_cast<Descriptor*>(other->GetIPD())->GetHandle() == in_value) ||
                            (static_cast<Descriptor*>(other->GetIRD())->GetHandle() == in_value))
                        {
                            QUARN_THROW(ErrorException(DIAG_INVALID_USE_OF_AUTO_DSCPTR, ODBC_ERROR,
                                                       u"ImplicitAppDescHandleNotOrig"));
                        }
                    }
                    QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR,
                                               u"ExplAppDescHandleNotFromSameConn"));
                }
            }
            if (isRow)
            {
                in_statement.SetARD(descriptor);
            }
            else
            {
                in_statement.SetAPD(descriptor);
            }
            return;
        }
        SQLSMALLINT field = 0;
        Descriptor& descriptor = SaDescriptorOf(in_statement, in_attribute, field);
        if (SQL_DESC_BIND_TYPE == field)
        {
            if (requested > 0x7FFFFFFFu)
            {
                SaRaiseInvalidValue();
            }
            SQLINTEGER bindType = static_cast<SQLINTEGER>(requested);
            descriptor.SetHeaderField(field, &bindType);
            return;
        }
        if (SQL_DESC_ARRAY_SIZE == field)
        {
            // An array of no rows or parameter sets would make every fetch and execution a no-op.
            if (0 == requested)
            {
                SaRaiseInvalidValue();
            }
            SQLULEN size = requested;
            descriptor.SetHeaderField(field, &size);
            return;
        }
        descriptor.SetHeaderField(field, in_value);
    }
}

using namespace StatementAttributesDetail;

StatementAttributes::StatementAttributes(Statement& in_statement)
    : Attributes(in_statement.GetDiagManager()), m_statement(in_statement)
{
    Connection& connection = *in_statement.GetParentConnection();
    ConnectionAttributes& connectionAttributes = connection.GetAttributes();
    for (const SQLINTEGER id : SaStoredIds)
    {
        AutoPtr<AttributeData> value;
        if (SQL_ATTR_ENABLE_AUTO_IPD != id)
        {
            const std::shared_ptr<const AttributeData> held = connectionAttributes.GetODBCAttribute(id);
            if (held && StatementAttributesInfo::IsValidValue(id, *held))
            {
                value.Reset((SQL_ATTR_METADATA_ID == id)
                                ? AttributeData::MakeNewUIntNativeAttributeData(held->GetUInt32Value())
                                : held->Clone());
            }
        }
        else
        {
            // Automatic parameter description follows what the data store connection offers.
            const DSI::DSIPropertyValue autoIpd =
                connection.GetDSIConnection()->GetProperty(DSI::DSI_CONN_AUTO_IPD);
            if (autoIpd && (1 == autoIpd->GetUInt32Value()))
            {
                value.Reset(AttributeData::MakeNewUIntNativeAttributeData(1));
            }
        }
        m_values[id] = value ? std::move(value) : GetNewDefaultValue(id);
    }
    // A new statement runs asynchronously when its connection says so.
    in_statement.SetExecutionModeAtomic(SQL_ASYNC_ENABLE_ON == m_values[SQL_ATTR_ASYNC_ENABLE]->GetUIntNativeValue());

    // The data store attributes the application set on the connection.
    DSI::IStatement* dsiStatement = in_statement.GetDSIStatement();
    for (const SQLINTEGER id : {SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_NOSCAN, SQL_ATTR_MAX_LENGTH,
                                SQL_ATTR_RETRIEVE_DATA})
    {
        quarn_int32 key = 0;
        if (!StatementAttributesInfo::GetDataStoreProperty(id, key))
        {
            continue;
        }
        const std::shared_ptr<const AttributeData> held = connectionAttributes.GetODBCAttribute(id);
        if (held && dsiStatement->IsValueSupported(key, held.get()))
        {
            dsiStatement->SetProperty(key, held->Clone());
        }
    }
    const quarn_uint32 timeout = connection.GetDefaultQueryTimeout();
    if (0 != timeout)
    {
        SetAttribute(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    }
}

AutoPtr<AttributeData> StatementAttributes::GetNewDefaultValue(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_QUERY_TIMEOUT:
        case SQL_ATTR_MAX_ROWS:
        case SQL_ATTR_NOSCAN:
        case SQL_ATTR_MAX_LENGTH:
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_CURSOR_TYPE:
        case SQL_ATTR_USE_BOOKMARKS:
        case SQL_ATTR_ROW_NUMBER:
        case SQL_ATTR_ENABLE_AUTO_IPD:
        case SQL_ATTR_METADATA_ID:
            return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttributeData(0));
        case SQL_ATTR_CONCURRENCY:
        case SQL_ROWSET_SIZE:
        case SQL_ATTR_RETRIEVE_DATA:
            return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttributeData(1));
        default:
            QUARN_THROW(ODBCInternalException(u"ObtainDefaultStmtAttrValueFailed"));
    }
}

void StatementAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length)
{
    CriticalSectionLock lock(m_attributesLock);
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    Connection& connection = *m_statement.GetParentConnection();
    const quarn_unsigned_native requested = static_cast<quarn_unsigned_native>(reinterpret_cast<SQLULEN>(in_value));

    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (1 == requested) &&
        (0 == connection.GetInfoIntegerValue(SQL_ASYNC_MODE, 0)))
    {
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"SetAsyncEnabNotSupported"));
    }
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (1 == requested) && Driver::IsAsyncExecutionDisabled())
    {
        QUARN_LOG_WARNING(m_statement.GetLog(), "Quarn::ODBC", "StatementAttributes", "SetAttribute",
                          "Cannot enable async execution as it has been disabled driver-wide via the "
                          "'DisableOdbcAsyncExecution' QuarnSettingReader setting.");
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"SetAsyncEnabNotSupported"));
    }
    if (StatementAttributesInfo::IsReadOnly(in_attribute))
    {
        if ((SQL_ATTR_IMP_ROW_DESC == in_attribute) || (SQL_ATTR_IMP_PARAM_DESC == in_attribute))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_USE_OF_AUTO_DSCPTR, ODBC_ERROR, u"CannotSetImpDescHandle"));
        }
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"CannotSetReadOnlyAttr"));
    }
    if (SaIsDescriptorAttribute(in_attribute))
    {
        SaSetDescriptorAttribute(m_statement, in_attribute, in_value);
        return;
    }
    if ((SQL_ATTR_ENABLE_AUTO_IPD == in_attribute) && (1 == requested))
    {
        const DSI::DSIPropertyValue autoIpd = connection.GetDSIConnection()->GetProperty(DSI::DSI_CONN_AUTO_IPD);
        if (!autoIpd)
        {
            QUARN_THROW(ODBCInternalException(u"ObtainCheckingConnAttrFailed"));
        }
        if (0 == autoIpd->GetUInt32Value())
        {
            QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"AutoPopIpdNotSupported"));
        }
    }

    AttributeType type = ATTR_UINT_NATIVE;
    if (!StatementAttributesInfo::GetAttributeType(in_attribute, type))
    {
        if (!dsiStatement->IsCustomProperty(in_attribute))
        {
            QUARN_LOG_INFO(m_statement.GetLog(), "Quarn::ODBC", "StatementAttributes", "SetAttribute",
                           "Invalid attribute: %d", static_cast<int>(in_attribute));
            SaRaiseInvalidIdent(in_attribute);
        }
        type = dsiStatement->GetCustomPropertyType(in_attribute);
    }
    AutoPtr<AttributeData> value = MakeNewAttrData(type, in_value, in_length);

    if (StatementAttributesInfo::IsStored(in_attribute))
    {
        if (!StatementAttributesInfo::IsValidValue(in_attribute, *value))
        {
            if (SQL_ATTR_CURSOR_TYPE == in_attribute)
            {
                m_warningTarget.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, u"OptAttrValChangedWarn");
                return;
            }
            SaRaiseInvalidValue();
        }
        if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
        {
            m_statement.SetExecutionModeAtomic(SQL_ASYNC_ENABLE_ON == value->GetUIntNativeValue());
        }
        m_values[in_attribute] = std::move(value);
        return;
    }

    quarn_int32 key = 0;
    if (StatementAttributesInfo::GetDataStoreProperty(in_attribute, key))
    {
        if (dsiStatement->IsValueSupported(key, value.Get()))
        {
            dsiStatement->SetProperty(key, value.Detach());
            return;
        }
        if (!StatementAttributesInfo::IsSubstitutable(in_attribute))
        {
            SaRaiseInvalidValue();
        }
        AutoPtr<AttributeData> replacement(dsiStatement->GetLimits(key, value.Get()));
        if (!replacement)
        {
            SaRaiseInvalidValue();
        }
        const AttributeData* current = dsiStatement->GetProperty(key);
        // The first value replaced since the cursor last closed is the one to put back.
        if ((nullptr != current) && (m_savedValues.end() == m_savedValues.find(in_attribute)))
        {
            m_savedValues[in_attribute].Reset(current->Clone());
        }
        m_warningTarget.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, u"OptAttrValChangedWarn");
        dsiStatement->SetProperty(key, replacement.Detach());
        return;
    }

    dsiStatement->SetCustomProperty(in_attribute, value.Detach());
}

void StatementAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                       SQLINTEGER* out_stringLength)
{
    CriticalSectionLock lock(m_attributesLock);
    if (SaIsDescriptorAttribute(in_attribute))
    {
        SaGetDescriptorAttribute(m_statement, in_attribute, out_value, out_stringLength);
        return;
    }
    ExtractAttrData(GetAttributeDataLocked(in_attribute), out_value, in_bufferLength, out_stringLength);
}

const AttributeData& StatementAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(m_attributesLock);
    return GetAttributeDataLocked(in_attribute);
}

const AttributeData& StatementAttributes::GetAttributeDataLocked(SQLINTEGER in_attribute)
{
    if (StatementAttributesInfo::IsStored(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() == found)
        {
            throw NoDataException("AttrValNotFound");
        }
        return *found->second;
    }
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    quarn_int32 key = 0;
    const AttributeData* value = nullptr;
    if (StatementAttributesInfo::GetDataStoreProperty(in_attribute, key))
    {
        value = dsiStatement->GetProperty(key);
    }
    else if (!StatementAttributesInfo::IsStatementAttribute(in_attribute) &&
             dsiStatement->IsCustomProperty(in_attribute))
    {
        value = dsiStatement->GetCustomProperty(in_attribute);
    }
    else
    {
        SaRaiseInvalidIdent(in_attribute);
    }
    if (nullptr == value)
    {
        throw NoDataException("AttrValNotFound");
    }
    return *value;
}

void StatementAttributes::OnConnectionAttributeSet(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length)
{
    const StatementAttributesInfo::Home home = StatementAttributesInfo::GetHome(in_attribute);
    if ((SQL_ATTR_ASYNC_ENABLE != in_attribute) && StatementAttributesInfo::IsStatementAttribute(in_attribute) &&
        ((StatementAttributesInfo::HOME_STORED == home) || (StatementAttributesInfo::HOME_DATA_STORE == home)))
    {
        SetAttribute(in_attribute, in_value, in_length);
    }
}

void StatementAttributes::RevertToSavedSettings()
{
    CriticalSectionLock lock(m_attributesLock);
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    for (auto& [id, saved] : m_savedValues)
    {
        quarn_int32 key = 0;
        if (!StatementAttributesInfo::GetDataStoreProperty(id, key))
        {
            QUARN_THROW(ODBCInternalException(u"RevertAttrValueToOrigFailed"));
        }
        dsiStatement->SetProperty(key, saved.Detach());
    }
    m_savedValues.clear();
}
