// The record rules the ARD, APD and IPD share: the accepted concise types,
// type and subcode from SQL_DESC_TYPE, and the consistency check.
#include "ODBC/Descriptor/DescriptorRecord.h"

#include "DSI/Core/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace DescriptorRecordDetail
{
    bool DrIsDatetimeSqlType(SQLSMALLINT in_type)
    {
        return ((in_type >= SQL_DATE) && (in_type <= SQL_TIMESTAMP)) ||
               ((in_type >= SQL_TYPE_DATE) && (in_type <= SQL_TYPE_TIMESTAMP));
    }

    bool DrIsIntervalSqlType(SQLSMALLINT in_type)
    {
        return (in_type >= SQL_INTERVAL_YEAR) && (in_type <= SQL_INTERVAL_MINUTE_TO_SECOND);
    }
}

using namespace DescriptorRecordDetail;

DescriptorRecord::DescriptorRecord(DSI::IConnection* in_connection, SQLSMALLINT in_type)
    : m_type(in_type), m_connection(in_connection)
{
}

const TypeConversionInfo& DescriptorRecord::GetConversions() const
{
    TypeConversionInfo* info = m_connection->GetTypeConversionInfo();
    return (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
}

void DescriptorRecord::RefuseUnacceptedConciseType(SQLSMALLINT in_conciseType)
{
    if (!IsAcceptedConciseType(in_conciseType))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"IllegalDescConciseType"));
    }
}

bool DescriptorRecord::IsCustomType(SQLSMALLINT in_type)
{
    SqlCDataTypeUtilities* cUtilities = m_connection->GetSqlCDataTypeUtilities();
    SqlDataTypeUtilities* sqlUtilities = m_connection->GetSqlDataTypeUtilities();
    return ((nullptr != cUtilities) && cUtilities->IsCustomType(in_type)) ||
           ((nullptr != sqlUtilities) && sqlUtilities->IsCustomType(in_type));
}

bool DescriptorRecord::IsAcceptedConciseType(SQLSMALLINT in_type)
{
    return IsValidType(in_type) || DrIsDatetimeSqlType(in_type) || DrIsIntervalSqlType(in_type) ||
           IsCustomType(in_type);
}

void DescriptorRecord::StoreTypesOf(SQLSMALLINT in_conciseType)
{
    m_type = DescriptorHelper::GetVerboseType(in_conciseType);
    m_subcode = DescriptorHelper::GetDatetimeIntervalCode(in_conciseType);
}

bool DescriptorRecord::SetType(SQLSMALLINT in_type)
{
    if (SQL_DATETIME == in_type)
    {
        if (!DescriptorHelper::IsValidDatetimeCode(m_subcode))
        {
            QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidDatetimeCodeIdent"));
        }
        return SetConciseType(DescriptorHelper::GetDatetimeConciseType(m_subcode));
    }
    if (SQL_INTERVAL == in_type)
    {
        if (!DescriptorHelper::IsValidIntervalCode(m_subcode))
        {
            QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidIntervalCode"));
        }
        return SetConciseType(DescriptorHelper::GetIntervalConciseType(m_subcode));
    }
    if (!IsValidType(in_type))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"IllegalDescType"));
    }
    m_type = in_type;
    return SetConciseType(in_type);
}

void DescriptorRecord::CheckConsistency(SQLSMALLINT in_conciseType, const TypeMetadata& in_metadata)
{
    if (m_isConsistent)
    {
        return;
    }
    const bool typePasses = IsValidType(m_type) || IsCustomType(m_type) ||
                            ((SQL_DATETIME == m_type) && DrIsDatetimeSqlType(in_conciseType)) ||
                            ((SQL_INTERVAL == m_type) && DrIsIntervalSqlType(in_conciseType));
    if (!typePasses)
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"IllegalDescType"));
    }
    if (!IsValidType(in_conciseType) && !DrIsDatetimeSqlType(in_conciseType) && !DrIsIntervalSqlType(in_conciseType)
        && !IsCustomType(in_conciseType))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"IllegalDescConciseType"));
    }
    if ((SQL_DATETIME == m_type) && !DescriptorHelper::IsValidDatetimeCode(m_subcode))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidDatetimeCodeIdent"));
    }
    if ((SQL_INTERVAL == m_type) && !DescriptorHelper::IsValidIntervalCode(m_subcode))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidIntervalCode"));
    }
    try
    {
        in_metadata.CheckValidity();
    }
    catch (const BadPrecisionException& e)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, e.GetLocalizableDiagnostic()));
    }
    catch (const BadScaleException& e)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, e.GetLocalizableDiagnostic()));
    }
    catch (const BadTypeMetadataException& e)
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, e.GetLocalizableDiagnostic()));
    }
    m_isConsistent = true;
}
