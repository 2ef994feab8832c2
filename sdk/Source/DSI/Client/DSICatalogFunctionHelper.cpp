// The catalog function helper every data engine embeds: the length and the
// collation of each character column of a catalog result.  Name columns are
// as long as the connection says names of their kind can be; the others have
// fixed lengths; numeric columns have none.
#include "DSI/Client/DSIDataEngine.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace CatalogFunctionHelperDetail
{
    /// A data source that sets no limit on names leaves the property at 0;
    /// the column still needs a length applications can allocate for.
    constexpr quarn_uint16 UNLIMITED_NAME_LENGTH = 1024;

    quarn_uint16 NameLength(IConnection* in_connection, DSIConnPropertyKey in_key)
    {
        QUARN_ASSERT(in_connection);
        const quarn_uint16 length = in_connection->GetProperty(in_key)->GetUInt16Value();
        return (0 == length) ? UNLIMITED_NAME_LENGTH : length;
    }
}

quarn_uint16 DSIDataEngine::CatalogFunctionHelper::GetColumnSize(quarn_int32 in_columnTag, DSIMetadataTableId)
{
    using CatalogFunctionHelperDetail::NameLength;
    switch (in_columnTag)
    {
        case DSI_CATALOG_NAME_COLUMN_TAG:
        case DSI_PKTABLE_CAT_COLUMN_TAG:
        case DSI_FKTABLE_CAT_COLUMN_TAG:
        case DSI_CHARACTER_SET_CATALOG_COLUMN_TAG:
        case DSI_COLLATION_CATALOG_COLUMN_TAG:
        case DSI_DOMAIN_CATALOG_COLUMN_TAG:
        case DSI_DEFAULT_CHARACTER_SET_CATALOG_COLUMN_TAG:
        case DSI_TYPE_CAT_COLUMN_TAG:
        case DSI_SUPERTYPE_CAT_COLUMN_TAG:
        case DSI_SCOPE_CATALOG_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_CATALOG_NAME_LEN);

        case DSI_SCHEMA_NAME_COLUMN_TAG:
        case DSI_PKTABLE_SCHEM_COLUMN_TAG:
        case DSI_FKTABLE_SCHEM_COLUMN_TAG:
        case DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG:
        case DSI_COLLATION_SCHEMA_COLUMN_TAG:
        case DSI_DOMAIN_SCHEMA_COLUMN_TAG:
        case DSI_DEFAULT_CHARACTER_SET_SCHEMA_COLUMN_TAG:
        case DSI_TYPE_SCHEM_COLUMN_TAG:
        case DSI_SUPERTYPE_SCHEM_COLUMN_TAG:
        case DSI_SCOPE_SCHEMA_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_SCHEMA_NAME_LEN);

        case DSI_TABLE_NAME_COLUMN_TAG:
        case DSI_PKTABLE_NAME_COLUMN_TAG:
        case DSI_FKTABLE_NAME_COLUMN_TAG:
        case DSI_SUPERTABLE_NAME_COLUMN_TAG:
        case DSI_SCOPE_TABLE_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_TABLE_NAME_LEN);

        case DSI_PROCEDURE_NAME_COLUMN_TAG:
        case DSI_SPECIFIC_NAME_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_PROCEDURE_NAME_LEN);

        case DSI_COLUMN_NAME_COLUMN_TAG:
        case DSI_PKCOLUMN_NAME_COLUMN_TAG:
        case DSI_PK_NAME_COLUMN_TAG:
        case DSI_FKCOLUMN_NAME_COLUMN_TAG:
        case DSI_FK_NAME_COLUMN_TAG:
        case DSI_INDEX_NAME_COLUMN_TAG:
        case DSI_FILTER_CONDITION_COLUMN_TAG:
        case DSI_ATTR_NAME_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_COLUMN_NAME_LEN);

        case DSI_GRANTOR_COLUMN_TAG:
        case DSI_GRANTEE_COLUMN_TAG:
        case DSI_SCHEMA_OWNER_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_USER_NAME_LEN);

        case DSI_INDEX_QUALIFIER_COLUMN_TAG:
            return NameLength(m_connection, DSI_CONN_MAX_IDENTIFIER_LEN);

        case DSI_ASC_OR_DESC_COLUMN_TAG:
            return 1;

        case DSI_IS_GRANTABLE_COLUMN_TAG:
            return 3;

        case DSI_TABLE_TYPE_COLUMN_TAG:
        case DSI_PRIVILEGE_COLUMN_TAG:
        case DSI_LITERAL_PREFIX_COLUMN_TAG:
        case DSI_LITERAL_SUFFIX_COLUMN_TAG:
        case DSI_CREATE_PARAMS_COLUMN_TAG:
            return 32;

        case DSI_TYPE_NAME_COLUMN_TAG:
        case DSI_LOCAL_TYPE_NAME_COLUMN_TAG:
        case DSI_COLLATION_NAME_COLUMN_TAG:
        case DSI_DOMAIN_NAME_COLUMN_TAG:
        case DSI_CHARACTER_SET_NAME_COLUMN_TAG:
        case DSI_TYPELIB_COLUMN_TAG:
        case DSI_VERSION_COLUMN_TAG:
        case DSI_DEFAULT_CHARACTER_SET_NAME_COLUMN_TAG:
        case DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG:
        case DSI_UDT_NAME_COLUMN_TAG:
        case DSI_SUPERTYPE_NAME_COLUMN_TAG:
        case DSI_CLASS_NAME_COLUMN_TAG:
        case DSI_ATTR_TYPE_NAME_COLUMN_TAG:
            return 128;

        case DSI_REMARKS_COLUMN_TAG:
        case DSI_IS_NULLABLE_COLUMN_TAG:
        case DSI_IS_NULLABLE_FLAG_COLUMN_TAG:
        case DSI_COLUMN_USAGE_COLUMN_TAG:
            return 254;

        case DSI_COLUMN_DEF_COLUMN_TAG:
        case DSI_PROCEDURE_DEFINITION_COLUMN_TAG:
        case DSI_ATTR_DEF_COLUMN_TAG:
            return 4000;

        default:
            if (!DSIIsOutputColumnTag(in_columnTag))
            {
                QUARN_RAISE_DSI_ERROR(u"InvalidColumnTag", {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)});
            }
            // The numeric, bit, date and GUID columns.
            return 0;
    }
}

Support::SharedPtr<ICollation> DSIDataEngine::CatalogFunctionHelper::GetCollation(quarn_int32, DSIMetadataTableId)
{
    // The process default, which every column made without a collation takes.
    return DSIBinaryCollation::GetInstance();
}
}
}
