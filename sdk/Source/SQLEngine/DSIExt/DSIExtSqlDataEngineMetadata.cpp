// Catalog requests of the engine-backed data engine: the generic sources of
// the ids the data source leaves to the engine, and the sort keys of the
// results whose order the catalog functions define.
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIConnection.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Core/DSIException.h"
#include "Support/QuarnAssert.h"
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"
#include "SQLEngine/DSIExt/DSIExtProcedureMetadataSources.h"
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"
#include "SQLEngine/DSIExt/DSIExtTableMetadataSources.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Always throws. Callers depend on that: the default case of BuildMetadataSortSpecs has no
        // break or return after it.
        void RaiseInvalidMetadataTableId(DSI::DSIMetadataTableId in_id)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"InvalidMetadataTableID"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_id)}));
        }

        void RaiseNoCatalogSupport()
        {
            QUARN_THROW(DSI::DSIException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, quarn_wstring(u"FuncNotSupported")));
        }

        // A connection without the property yields an empty text, which the catalog and schema
        // checks below read as a missing term.
        quarn_wstring ConnectionText(DSI::IConnection* in_connection, quarn_int32 in_key)
        {
            const DSI::DSIPropertyValue value = in_connection->GetProperty(in_key);
            return value ? value->GetWStringValue() : quarn_wstring();
        }

        /// A numeric property, 16 or 32 bits wide; 0 when the connection has none.
        quarn_uint32 ConnectionNumber(DSI::IConnection* in_connection, quarn_int32 in_key)
        {
            const DSI::DSIPropertyValue value = in_connection->GetProperty(in_key);
            return value ? value->GetUInt32Value() : 0;
        }

        // An absent tag, a NULL value and an empty text all count as no restriction; only a text
        // of at least one character gives true.
        bool HasRestrictionValue(const DSI::DSIMetadataRestrictions& in_restrictions, quarn_int32 in_tag)
        {
            const auto found = in_restrictions.find(in_tag);
            return (in_restrictions.end() != found) && !found->second.IsNull() && !(0 == found->second.GetLength());
        }
    }

    Support::AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::GetMetadataHelper()
    {
        // The helper comes from an overridable hook whose default in this class returns none. An
        // engine that does not override it therefore gets the not-supported error for each request
        // that needs a helper, and callers never see a null one.
        Support::AutoPtr<DSIExtMetadataHelper> helper = CreateMetadataHelper();
        if (helper.IsNull())
        {
            RaiseNoCatalogSupport();
        }
        return helper;
    }

    // Picks the generic source for an id when the data source supplied none. Support checks run
    // before the source is built, so an unsupported request throws instead of giving an empty
    // result.
    Support::AutoPtr<DSI::DSIMetadataSource> DSIExtSqlDataEngine::CreateDefaultMetadataImplementation(
        DSI::DSIMetadataTableId in_id, const DSI::DSIMetadataRestrictions& in_restrictions)
    {
        using Source = Support::AutoPtr<DSI::DSIMetadataSource>;
        DSI::IConnection* connection = GetStatement()->GetParentConnection();
        const auto needCatalogs = [&] {
            // Any one of the three is enough to refuse. A connection without the catalog name
            // property gives an empty text, which differs from N, so the decision then falls to
            // the term and the usage mask.
            if ((quarn_wstring(u"N") == ConnectionText(connection, DSI::DSI_CONN_CATALOG_NAME)) ||
                (0 == ConnectionText(connection, DSI::DSI_CONN_CATALOG_TERM).GetLength()) ||
                (0 == ConnectionNumber(connection, DSI::DSI_CONN_CATALOG_USAGE)))
            {
                RaiseNoCatalogSupport();
            }
        };
        const auto needSchemas = [&] {
            // Schemas have no yes/no property in this check: an empty term or a usage mask of 0
            // means no support.
            if ((0 == ConnectionText(connection, DSI::DSI_CONN_SCHEMA_TERM).GetLength()) ||
                (0 == ConnectionNumber(connection, DSI::DSI_CONN_SCHEMA_USAGE)))
            {
                RaiseNoCatalogSupport();
            }
        };
        switch (in_id)
        {
            case DSI::DSI_MDT_TABLES:
                return Source(new DSIExtTablesMetadataSource(in_restrictions, GetMetadataHelper(), this));
            case DSI::DSI_MDT_CATALOGS:
                needCatalogs();
                return Source(new DSIExtCatalogsOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
            case DSI::DSI_MDT_SCHEMAS:
                needSchemas();
                return Source(new DSIExtSchemasOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
            case DSI::DSI_MDT_CATALOG_SCHEMAS:
                needSchemas();
                return Source(new DSIExtCatalogSchemasOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
            case DSI::DSI_MDT_TABLE_TYPES:
                // Needs no metadata helper, so table types are answered even by an engine whose
                // hook returns none. The same goes for primary keys and statistics, which are
                // handed the engine itself.
                return Source(new DSI::DSITableTypeOnlyMetadataSource(in_restrictions));
            case DSI::DSI_MDT_COLUMNS:
                return Source(new DSIExtColumnsMetadataSource(in_restrictions, GetMetadataHelper(), this));
            case DSI::DSI_MDT_PRIMARY_KEYS:
                return Source(new DSIExtPrimaryKeysMetadataSource(in_restrictions, this));
            case DSI::DSI_MDT_STATISTICS:
                return Source(new DSIExtStatisticsMetadataSource(in_restrictions, this));
            case DSI::DSI_MDT_PROCEDURES:
                // Checked ahead of GetMetadataHelper, so the helper hook is not called for a
                // connection without stored procedures.
                if (!DSI::DSIPropertyUtilities::HasStoredProcedureSupport(connection))
                {
                    RaiseNoCatalogSupport();
                }
                return Source(new DSIExtProceduresMetadataSource(in_restrictions, GetMetadataHelper(), this));
            case DSI::DSI_MDT_PROCEDURE_COLUMNS:
                if (!DSI::DSIPropertyUtilities::HasStoredProcedureSupport(connection))
                {
                    RaiseNoCatalogSupport();
                }
                return Source(new DSIExtProcedureColumnsMetadataSource(in_restrictions, GetMetadataHelper(), this));
            default:
                // Separates two cases: an id inside the known range that has no generic source
                // gives an empty result, while one outside the range is an error. This relies on
                // DSI_MDT_TABLES and DSI_MDT_USER_DEFINED_TYPES being the lowest and highest ids.
                if ((in_id < DSI::DSI_MDT_TABLES) || (in_id > DSI::DSI_MDT_USER_DEFINED_TYPES))
                {
                    RaiseInvalidMetadataTableId(in_id);
                }
                return Source(new DSI::DSIEmptyMetadataSource(in_restrictions));
        }
    }

    // Appends the sort keys for one catalog result to out_keys, the most significant first. Keys
    // are zero-based column positions in the result, so a change to a result's column layout must
    // be matched here. Appending nothing means the result keeps the order of its source.
    void DSIExtSqlDataEngine::BuildMetadataSortSpecs(DSI::DSIMetadataTableId in_id,
                                                     const DSI::DSIMetadataRestrictions& in_restrictions,
                                                     bool in_isOLEDB, std::vector<AESortSpec>& out_keys)
    {
        std::vector<quarn_uint16> columns;
        switch (in_id)
        {
            // Sorts by the fourth column first and by the first three after it, so rows that share
            // a value in column 3 stand together.
            case DSI::DSI_MDT_TABLES: columns = {3, 0, 1, 2}; break;
            case DSI::DSI_MDT_CATALOGS: columns = {0}; break;
            case DSI::DSI_MDT_SCHEMAS: columns = {1}; break;
            case DSI::DSI_MDT_TABLE_TYPES: columns = {3}; break;
            case DSI::DSI_MDT_TABLE_PRIVILEGES:
                columns = in_isOLEDB ? std::vector<quarn_uint16>{0, 1, 2, 5} : std::vector<quarn_uint16>{0, 1, 2, 5, 4};
                break;
            case DSI::DSI_MDT_COLUMNS:
                columns = in_isOLEDB ? std::vector<quarn_uint16>{0, 1, 2} : std::vector<quarn_uint16>{0, 1, 2, 16};
                break;
            case DSI::DSI_MDT_COLUMN_PRIVILEGES:
                columns = in_isOLEDB ? std::vector<quarn_uint16>{2, 3, 4, 5, 6, 7, 8}
                                     : std::vector<quarn_uint16>{0, 1, 2, 3, 6};
                break;
            case DSI::DSI_MDT_FOREIGN_KEYS:
                // For other clients than OLE DB the key depends on which side is restricted. A
                // given primary-key table sorts by columns 4 to 6, a given foreign-key table by 0
                // to 2, both followed by 8. If both are given the first branch wins; if neither
                // is, no key is set.
                if (in_isOLEDB)
                {
                    columns = {4, 5, 6};
                }
                else if (HasRestrictionValue(in_restrictions, DSI::DSI_PKTABLE_NAME_COLUMN_TAG))
                {
                    columns = {4, 5, 6, 8};
                }
                else if (HasRestrictionValue(in_restrictions, DSI::DSI_FKTABLE_NAME_COLUMN_TAG))
                {
                    columns = {0, 1, 2, 8};
                }
                break;
            case DSI::DSI_MDT_PRIMARY_KEYS:
                columns = in_isOLEDB ? std::vector<quarn_uint16>{0, 1, 2} : std::vector<quarn_uint16>{0, 1, 2, 4};
                break;
            case DSI::DSI_MDT_SPECIAL_COLUMNS: columns = {0}; break;
            case DSI::DSI_MDT_STATISTICS: columns = {0, 1, 2, 3, 6, 4, 5, 7}; break;
            case DSI::DSI_MDT_PROCEDURES: columns = {0, 1, 2}; break;
            case DSI::DSI_MDT_PROCEDURE_COLUMNS:
                columns = in_isOLEDB ? std::vector<quarn_uint16>{0, 1, 2} : std::vector<quarn_uint16>{0, 1, 2, 19, 17};
                break;
            case DSI::DSI_MDT_TYPE_INFO:
                // An OLE DB client gets no key here, so its type list stays in source order.
                if (!in_isOLEDB)
                {
                    columns = {1, 0};
                }
                break;
            case DSI::DSI_MDT_CATALOG_SCHEMAS: columns = {0, 1}; break;
            case DSI::DSI_MDT_FUNCTIONS: columns = {0, 1, 2, 5}; break;
            case DSI::DSI_MDT_FUNCTION_COLUMNS: columns = {0, 1, 2, 16}; break;
            case DSI::DSI_MDT_PSEUDO_COLUMNS: columns = {0, 1, 2, 3}; break;
            case DSI::DSI_MDT_ATTRIBUTES: columns = {0, 1, 2, 15}; break;
            case DSI::DSI_MDT_SUPER_TABLES:
            // Known ids without a defined order: they must be listed, or they would reach the
            // default case and throw.
            case DSI::DSI_MDT_SUPER_TYPES: break;
            case DSI::DSI_MDT_USER_DEFINED_TYPES: columns = {4, 0, 1, 2}; break;
            default: RaiseInvalidMetadataTableId(in_id);
        }
        out_keys.reserve(columns.size());
        for (const quarn_uint16 column : columns)
        {
            // Each key gets the same flag. For DSI_MDT_TYPE_INFO outside OLE DB, {1, 0} becomes
            // two specs, column 1 and then column 0.
            out_keys.push_back(AESortSpec{column, true});
        }
    }

    // Builds a catalog result in stages: choose the source, let it take filters, have the base
    // class wrap it, then sort the outcome if the id defines keys.
    Support::AutoPtr<DSI::IResult> DSIExtSqlDataEngine::GetMetadataResultImplementation(
        DSI::DSIMetadataTableId in_id, const DSI::DSIMetadataRestrictions& in_restrictions,
        Support::AutoPtr<DSI::DSIMetadataSource> in_source, DSI::DSIOutputMetadataColumnVector& io_columns,
        DSI::DSIMetadataFilterVector& io_filters)
    {
        Support::SharedPtr<DSIExtDataEngineContext> context = GetContext();
        // Repeated here although the default factory checks too, because a source passed in by the
        // caller skips that factory.
        if ((in_id < DSI::DSI_MDT_TABLES) || (in_id > DSI::DSI_MDT_USER_DEFINED_TYPES))
        {
            RaiseInvalidMetadataTableId(in_id);
        }
        // A source supplied by the caller takes precedence; the generic one is created only in its
        // absence.
        if (in_source.IsNull())
        {
            in_source = CreateDefaultMetadataImplementation(in_id, in_restrictions);
        }
        // Has to happen before the base call, which receives the same filter vector and takes
        // ownership of the source. Sources of any other type leave io_filters untouched.
        if (DSIExtPartiallyFilteredMetadataSource* partial =
                dynamic_cast<DSIExtPartiallyFilteredMetadataSource*>(in_source.Get()))
        {
            partial->TakeFilters(io_filters);
        }
        std::vector<AESortSpec> keys;
        BuildMetadataSortSpecs(in_id, in_restrictions, IsOLEDBClient(), keys);
        Support::AutoPtr<DSI::IResult> filtered = DSIDataEngine::GetMetadataResultImplementation(
            in_id, in_restrictions, std::move(in_source), io_columns, io_filters);
        // Without keys the result is returned as it is, which spares the full copy that sorting
        // requires.
        if (keys.empty())
        {
            return filtered;
        }
        DSI::IStatement* statement = GetStatement();
        DSI::IConnection* connection = statement->GetParentConnection();
        // NULLs low (SQL_NC_LOW) when the connection does not say.
        const quarn_uint32 nullCollation = connection->GetProperty(DSI::DSI_CONN_NULL_COLLATION)
                                               ? ConnectionNumber(connection, DSI::DSI_CONN_NULL_COLLATION)
                                               : 1;
        // The sorted set takes over the filtered result and has read and sorted all of it by the
        // time it is returned. It holds the context as a plain pointer without a share in it, so
        // the context must outlive the set. The null collation property is tested for presence
        // first because ConnectionNumber returns 0 both for a missing property and for a stored 0,
        // and only a missing one may turn into 1.
        return Support::AutoPtr<DSI::IResult>(new DSIExtSortedResultSet(
            statement, context.Get(), std::move(filtered), keys, 0, nullCollation,
            0 != ConnectionNumber(connection, DSI::DSI_CONN_SHOULD_COMPRESS)));
    }
}
}
