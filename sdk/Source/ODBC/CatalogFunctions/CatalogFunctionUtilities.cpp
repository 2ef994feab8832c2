// The argument checks of the catalog functions: the null arguments each
// function refuses (SQL_ATTR_METADATA_ID included), the name lengths against
// the connection's limits, the optional features the connection must
// support, and the filter a null catalog stands for.
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"

#include <sqlext.h>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIConnection.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace CatalogFunctionUtilitiesDetail
{
    /// The kinds of name the connection limits in length.
    struct CfuNameKind
    {
        SQLUSMALLINT m_limitInfoType;
        const char16_t* m_tooLongKey;
    };

    const CfuNameKind CFU_CATALOG = {SQL_MAX_CATALOG_NAME_LEN, u"CatalogNameTooLong"};
    const CfuNameKind CFU_SCHEMA = {SQL_MAX_SCHEMA_NAME_LEN, u"SchemaNameTooLong"};
    const CfuNameKind CFU_TABLE = {SQL_MAX_TABLE_NAME_LEN, u"TableNameTooLong"};
    const CfuNameKind CFU_COLUMN = {SQL_MAX_COLUMN_NAME_LEN, u"ColumnNameTooLong"};
    const CfuNameKind CFU_PROCEDURE = {SQL_MAX_PROCEDURE_NAME_LEN, u"ProcNameTooLong"};

    /// Everything one catalog call's checks read.
    class CfuCheck
    {
    public:
        CfuCheck(Statement& in_statement, quarn_int32 in_id, const std::vector<Variant>& in_arguments,
                 bool in_isMetadataId)
            : m_statement(in_statement), m_connection(*in_statement.GetParentConnection()), m_id(in_id),
              m_arguments(in_arguments), m_isMetadataId(in_isMetadataId)
        {
        }

        const quarn_wstring& Argument(size_t in_index) const
        {
            // The entry layer builds every list to its function's size.
            QUARN_ASSERT(in_index < m_arguments.size());
            return m_arguments[in_index].GetWStringValue();
        }

        bool IsODBC2() const { return SQL_OV_ODBC2 == m_statement.GetDiagManager().GetODBCVersion(); }

        quarn_wstring InfoText(SQLUSMALLINT in_infoType) const
        {
            const std::shared_ptr<const AttributeData> value = m_connection.GetInfoValue(in_infoType);
            return (value && (ATTR_WSTRING == value->GetAttributeType())) ? value->GetWStringValue() : quarn_wstring();
        }

        [[noreturn]] static void NullPointer(const char16_t* in_key)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, quarn_wstring(in_key)));
        }

        void NullCatalog(size_t in_index) const
        {
            if (m_isMetadataId && Argument(in_index).IsNull() && (quarn_wstring(u"Y") == InfoText(SQL_CATALOG_NAME)))
            {
                NullPointer(u"InvalidNullCatalogName");
            }
        }

        void NullSchema(size_t in_index) const
        {
            if (m_isMetadataId && Argument(in_index).IsNull()
                && DSI::DSIPropertyUtilities::HasSchemaSupport(m_connection.GetDSIConnection()))
            {
                NullPointer(u"InvalidNullSchemaName");
            }
        }

        void NullWhenMetadataId(size_t in_index, const char16_t* in_key) const
        {
            if (m_isMetadataId && Argument(in_index).IsNull())
            {
                NullPointer(in_key);
            }
        }

        void NullTable(size_t in_index) const
        {
            if (Argument(in_index).IsNull())
            {
                NullPointer(u"InvalidNullTableName");
            }
        }

        /// in_pattern: whether the argument is a search pattern here.
        void Length(size_t in_index, const CfuNameKind& in_kind, bool in_pattern) const
        {
            const quarn_int64 limit = m_connection.GetInfoIntegerValue(in_kind.m_limitInfoType, 0) & 0xFFFF;
            if (0 == limit)
            {
                return;
            }
            const quarn_wstring& name = Argument(in_index);
            const quarn_int64 length = (!m_isMetadataId && in_pattern)
                                           ? CatalogFunctionUtilities::GetPatternLength(
                                                 name, InfoText(SQL_SEARCH_PATTERN_ESCAPE))
                                           : name.GetLength();
            if (length > limit)
            {
                QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                           quarn_wstring(in_kind.m_tooLongKey), {name}));
            }
        }

        void LengthByTag(size_t in_index, const CfuNameKind& in_kind, quarn_int32 in_tag) const
        {
            Length(in_index, in_kind, CatalogFunctionUtilities::IsPatternArgument(m_id, in_tag));
        }

        bool IsSpecified(size_t in_index, bool in_pattern) const
        {
            const quarn_wstring& value = Argument(in_index);
            return !value.IsNull() && (0 != value.GetLength()) && !(in_pattern && (quarn_wstring(u"%") == value));
        }

        void CatalogSupported(size_t in_index, bool in_pattern) const
        {
            if (IsSpecified(in_index, in_pattern)
                && !DSI::DSIPropertyUtilities::HasCatalogSupport(m_connection.GetDSIConnection()))
            {
                QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"CatalogNameNotSupported"));
            }
        }

        void SchemaSupported(size_t in_index, bool in_pattern) const
        {
            if (IsSpecified(in_index, in_pattern)
                && !DSI::DSIPropertyUtilities::HasSchemaSupport(m_connection.GetDSIConnection()))
            {
                QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"SchemaNotSupported"));
            }
        }

        bool IsMetadataId() const { return m_isMetadataId; }

    private:
        Statement& m_statement;
        Connection& m_connection;
        quarn_int32 m_id;
        const std::vector<Variant>& m_arguments;
        bool m_isMetadataId;
    };
}

using namespace CatalogFunctionUtilitiesDetail;

bool CatalogFunctionUtilities::IsPatternArgument(quarn_int32 in_catalogFunctionId, quarn_int32 in_columnTag)
{
    if ((DSI::DSI_MDT_CATALOGS == in_catalogFunctionId) || (DSI::DSI_MDT_TABLE_TYPES == in_catalogFunctionId))
    {
        return false;
    }
    return CatalogPatternFilterMap::SupportsSearchPattern(in_catalogFunctionId, in_columnTag);
}

quarn_int32 CatalogFunctionUtilities::GetPatternLength(const quarn_wstring& in_pattern, const quarn_wstring& in_escape)
{
    if (1 != in_escape.GetLength())
    {
        QUARN_THROW(ErrorException(SQLState("22019"), ODBC_ERROR, u"InvalidArgumentValue"));
    }
    const std::u16string pattern = in_pattern.GetAsPlatformWString();
    const char16_t escape = in_escape.GetAsPlatformWString()[0];
    quarn_int32 length = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const char16_t c = pattern[i];
        if ((escape == c) && (i + 1 < pattern.size())
            && ((escape == pattern[i + 1]) || (u'%' == pattern[i + 1]) || (u'_' == pattern[i + 1])))
        {
            ++length;
            ++i;
            continue;
        }
        if (u'%' != c)
        {
            ++length;
        }
    }
    return length;
}

void CatalogFunctionUtilities::ValidateParametersForCatalogFunction(Statement& in_statement,
                                                                    quarn_int32 in_catalogFunctionId,
                                                                    const std::vector<Variant>& in_arguments,
                                                                    bool in_isMetadataId)
{
    const CfuCheck check(in_statement, in_catalogFunctionId, in_arguments, in_isMetadataId);
    const bool m = in_isMetadataId;
    switch (in_catalogFunctionId)
    {
        case DSI::DSI_MDT_TABLES:
        case DSI::DSI_MDT_TABLE_PRIVILEGES:
            check.NullCatalog(0);
            check.NullSchema(1);
            if (m)
            {
                check.NullTable(2);
            }
            check.Length(0, CFU_CATALOG,
                         (DSI::DSI_MDT_TABLES == in_catalogFunctionId)
                             ? !check.IsODBC2()
                             : IsPatternArgument(in_catalogFunctionId, DSI::DSI_CATALOG_NAME_COLUMN_TAG));
            check.LengthByTag(1, CFU_SCHEMA, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
            check.LengthByTag(2, CFU_TABLE, DSI::DSI_TABLE_NAME_COLUMN_TAG);
            return;
        case DSI::DSI_MDT_CATALOGS:
        case DSI::DSI_MDT_SCHEMAS:
        case DSI::DSI_MDT_TABLE_TYPES:
            if (4 != in_arguments.size())
            {
                QUARN_THROW(ODBCInternalException(u"MetadataTableIDNotFoundForCatalogFunctionId"));
            }
            return;
        case DSI::DSI_MDT_COLUMNS:
        case DSI::DSI_MDT_COLUMN_PRIVILEGES:
            check.NullCatalog(0);
            check.NullSchema(1);
            if (DSI::DSI_MDT_COLUMN_PRIVILEGES == in_catalogFunctionId)
            {
                check.NullTable(2);
                check.NullWhenMetadataId(3, u"InvalidNullColumnName");
            }
            else if (m)
            {
                check.NullTable(2);
                check.NullWhenMetadataId(3, u"InvalidNullColumnName");
            }
            check.LengthByTag(0, CFU_CATALOG, DSI::DSI_CATALOG_NAME_COLUMN_TAG);
            check.LengthByTag(1, CFU_SCHEMA, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
            check.LengthByTag(2, CFU_TABLE, DSI::DSI_TABLE_NAME_COLUMN_TAG);
            check.LengthByTag(3, CFU_COLUMN, DSI::DSI_COLUMN_NAME_COLUMN_TAG);
            return;
        case DSI::DSI_MDT_FOREIGN_KEYS:
            check.NullCatalog(0);
            check.NullSchema(1);
            if (m)
            {
                check.NullTable(2);
                check.NullTable(5);
            }
            else if (check.Argument(2).IsNull() && check.Argument(5).IsNull())
            {
                CfuCheck::NullPointer(u"InvalidNullTableName");
            }
            check.LengthByTag(0, CFU_CATALOG, DSI::DSI_PKTABLE_CAT_COLUMN_TAG);
            check.LengthByTag(1, CFU_SCHEMA, DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG);
            check.LengthByTag(2, CFU_TABLE, DSI::DSI_PKTABLE_NAME_COLUMN_TAG);
            check.NullCatalog(3);
            check.NullSchema(4);
            check.LengthByTag(3, CFU_CATALOG, DSI::DSI_FKTABLE_CAT_COLUMN_TAG);
            check.LengthByTag(4, CFU_SCHEMA, DSI::DSI_FKTABLE_SCHEM_COLUMN_TAG);
            check.LengthByTag(5, CFU_TABLE, DSI::DSI_FKTABLE_NAME_COLUMN_TAG);
            return;
        case DSI::DSI_MDT_PRIMARY_KEYS:
        case DSI::DSI_MDT_STATISTICS:
            check.NullCatalog(0);
            check.NullSchema(1);
            check.NullTable(2);
            // Neither function takes patterns.
            check.Length(0, CFU_CATALOG, false);
            check.Length(1, CFU_SCHEMA, false);
            check.Length(2, CFU_TABLE, false);
            return;
        case DSI::DSI_MDT_SPECIAL_COLUMNS:
            check.NullCatalog(1);
            check.NullSchema(2);
            check.NullTable(3);
            check.LengthByTag(1, CFU_CATALOG, DSI::DSI_CATALOG_NAME_COLUMN_TAG);
            check.LengthByTag(2, CFU_SCHEMA, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
            check.LengthByTag(3, CFU_TABLE, DSI::DSI_TABLE_NAME_COLUMN_TAG);
            return;
        case DSI::DSI_MDT_PROCEDURES:
        case DSI::DSI_MDT_PROCEDURE_COLUMNS:
            check.NullCatalog(0);
            check.NullSchema(1);
            check.NullWhenMetadataId(2, u"InvalidNullProcName");
            if (DSI::DSI_MDT_PROCEDURE_COLUMNS == in_catalogFunctionId)
            {
                check.NullWhenMetadataId(3, u"InvalidNullColumnName");
            }
            check.LengthByTag(0, CFU_CATALOG, DSI::DSI_CATALOG_NAME_COLUMN_TAG);
            check.LengthByTag(1, CFU_SCHEMA, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
            check.LengthByTag(2, CFU_PROCEDURE, DSI::DSI_PROCEDURE_NAME_COLUMN_TAG);
            if (DSI::DSI_MDT_PROCEDURE_COLUMNS == in_catalogFunctionId)
            {
                check.LengthByTag(3, CFU_COLUMN, DSI::DSI_COLUMN_NAME_COLUMN_TAG);
            }
            return;
        case DSI::DSI_MDT_TYPE_INFO:
            return;
        default:
            QUARN_THROW(ODBCInternalException(u"MetadataTableIDNotFoundForCatalogFunctionId"));
    }
}

void CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(Statement& in_statement,
                                                                                quarn_int32 in_catalogFunctionId,
                                                                                const std::vector<Variant>& in_arguments,
                                                                                bool in_isMetadataId)
{
    const CfuCheck check(in_statement, in_catalogFunctionId, in_arguments, in_isMetadataId);
    switch (in_catalogFunctionId)
    {
        case DSI::DSI_MDT_TABLES:
        case DSI::DSI_MDT_TABLE_PRIVILEGES:
        case DSI::DSI_MDT_COLUMNS:
        case DSI::DSI_MDT_COLUMN_PRIVILEGES:
        case DSI::DSI_MDT_PRIMARY_KEYS:
        case DSI::DSI_MDT_STATISTICS:
        case DSI::DSI_MDT_PROCEDURES:
        case DSI::DSI_MDT_PROCEDURE_COLUMNS:
        {
            const bool catalogPattern =
                (DSI::DSI_MDT_TABLES == in_catalogFunctionId) && !in_isMetadataId && !check.IsODBC2();
            const bool schemaPattern = !in_isMetadataId && (DSI::DSI_MDT_COLUMN_PRIVILEGES != in_catalogFunctionId)
                                       && (DSI::DSI_MDT_PRIMARY_KEYS != in_catalogFunctionId)
                                       && (DSI::DSI_MDT_STATISTICS != in_catalogFunctionId);
            check.CatalogSupported(0, catalogPattern);
            check.SchemaSupported(1, schemaPattern);
            return;
        }
        case DSI::DSI_MDT_FOREIGN_KEYS:
            check.CatalogSupported(0, false);
            check.SchemaSupported(1, false);
            check.CatalogSupported(3, false);
            check.SchemaSupported(4, false);
            return;
        case DSI::DSI_MDT_SPECIAL_COLUMNS:
            check.CatalogSupported(1, false);
            check.SchemaSupported(2, false);
            return;
        default:
            return;
    }
}

quarn_wstring CatalogFunctionUtilities::GetFilterForNullCatalog(quarn_int32, Statement& in_statement, bool in_escape)
{
    const DSI::DSIPropertyValue current =
        in_statement.GetParentConnection()->GetDSIConnection()->GetProperty(DSI::DSI_CONN_CURRENT_CATALOG);
    quarn_wstring filter = (current && (ATTR_WSTRING == current->GetAttributeType())) ? current->GetWStringValue()
                                                                                      : quarn_wstring(u"");
    if (!in_escape || (0 == filter.GetLength()))
    {
        return filter;
    }
    const std::shared_ptr<const AttributeData> escapeValue =
        in_statement.GetParentConnection()->GetInfoValue(SQL_SEARCH_PATTERN_ESCAPE);
    if (!escapeValue || (ATTR_WSTRING != escapeValue->GetAttributeType()))
    {
        QUARN_THROW(ODBCInternalException(u"GetInfoPropNotFound"));
    }
    const std::u16string escape = escapeValue->GetWStringValue().GetAsPlatformWString();
    std::u16string escaped;
    for (const char16_t c : filter.GetAsPlatformWString())
    {
        if ((u'%' == c) || (u'_' == c) || ((1 == escape.size()) && (escape[0] == c)))
        {
            escaped += escape;
        }
        escaped += c;
    }
    return quarn_wstring(escaped);
}
