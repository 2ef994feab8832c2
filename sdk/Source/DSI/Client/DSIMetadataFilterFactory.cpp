// The filters of a catalog request: each catalog function's arguments are
// read in its own order and each becomes the filter kind the ODBC rules give
// it: ordinary arguments compare literally, pattern values are LIKE patterns,
// both are identifiers when SQL_ATTR_METADATA_ID is on, an empty catalog or
// schema name selects the rows without one, and the numbers are numbers.
#include "DSI/Client/DSIMetadataFilterFactory.h"

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace MetadataFilterFactoryDetail
{
    class FilterCreator
    {
    public:
        FilterCreator(DSIMetadataTableId in_metadataTableId, const quarn_wstring& in_escapeChar,
                      const quarn_wstring& in_identifierQuoteChar, IConnection* in_parentConnection,
                      bool in_filterAsIdentifier, const std::vector<Support::Variant>& in_restrictions,
                      DSIMetadataFilterVector& io_filters) :
            m_metadataTableId(in_metadataTableId),
            m_escapeChar(in_escapeChar),
            m_identifierQuoteChar(in_identifierQuoteChar),
            m_connection(in_parentConnection),
            m_clientKind(in_parentConnection->GetParentEnvironment()->GetProperty(DSI_ENV_CLIENT_KIND)->GetInt32Value()),
            m_odbcVersion(in_parentConnection->GetParentEnvironment()->GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value()),
            m_factory(in_parentConnection->GetMetadataFilterFactory()),
            m_filterAsIdentifier(in_filterAsIdentifier),
            m_current(in_restrictions.begin()),
            m_end(in_restrictions.end()),
            m_filters(io_filters)
        {
        }

        void Run()
        {
            // Catalog names are patterns only for ODBC 3 applications of the ODBC client.
            const bool odbc3Catalog = (DSI_CLIENT_ODBC == m_clientKind) && (2 != m_odbcVersion);
            switch (m_metadataTableId)
            {
            case DSI_MDT_TABLES:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, odbc3Catalog);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_TABLE_NAME_COLUMN_TAG);
                AddVLFilter(DSI_TABLE_TYPE_COLUMN_TAG);
                break;
            case DSI_MDT_CATALOGS:
            case DSI_MDT_SCHEMAS:
            case DSI_MDT_TABLE_TYPES:
                break;
            case DSI_MDT_TABLE_PRIVILEGES:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_TABLE_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_COLUMNS:
            case DSI_MDT_PSEUDO_COLUMNS:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_TABLE_NAME_COLUMN_TAG);
                AddPVFilter(DSI_COLUMN_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_COLUMN_PRIVILEGES:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, false);
                AddOAFilter(DSI_TABLE_NAME_COLUMN_TAG);
                AddPVFilter(DSI_COLUMN_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_FOREIGN_KEYS:
                AddNameFilter(DSI_PKTABLE_CAT_COLUMN_TAG, false);
                AddNameFilter(DSI_PKTABLE_SCHEM_COLUMN_TAG, false);
                AddOAFilter(DSI_PKTABLE_NAME_COLUMN_TAG);
                AddNameFilter(DSI_FKTABLE_CAT_COLUMN_TAG, false);
                AddNameFilter(DSI_FKTABLE_SCHEM_COLUMN_TAG, false);
                AddOAFilter(DSI_FKTABLE_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_PRIMARY_KEYS:
                AddNameFilter(DSI_PKTABLE_CAT_COLUMN_TAG, false);
                AddNameFilter(DSI_PKTABLE_SCHEM_COLUMN_TAG, false);
                AddOAFilter(DSI_PKTABLE_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_SPECIAL_COLUMNS:
                Skip(); // the identifier type
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, false);
                AddOAFilter(DSI_TABLE_NAME_COLUMN_TAG);
                AddSmallIntFilter(DSI_SCOPE_COLUMN_TAG);
                Skip(); // nullable
                break;
            case DSI_MDT_STATISTICS:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, false);
                AddOAFilter(DSI_TABLE_NAME_COLUMN_TAG);
                Skip(); // unique
                Skip(); // reserved
                break;
            case DSI_MDT_PROCEDURES:
            case DSI_MDT_FUNCTIONS:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_PROCEDURE_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_PROCEDURE_COLUMNS:
            case DSI_MDT_FUNCTION_COLUMNS:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_PROCEDURE_NAME_COLUMN_TAG);
                AddPVFilter(DSI_COLUMN_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_TYPE_INFO:
                if (0 == Peek().GetInt16Value())
                {
                    Skip(); // all types
                }
                else
                {
                    AddSmallIntFilter(DSI_DATA_TYPE_COLUMN_TAG);
                }
                break;
            case DSI_MDT_CATALOG_SCHEMAS:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, false);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                break;
            case DSI_MDT_ATTRIBUTES:
                AddNameFilter(DSI_TYPE_CAT_COLUMN_TAG, odbc3Catalog);
                AddNameFilter(DSI_TYPE_SCHEM_COLUMN_TAG, true);
                AddPVFilter(DSI_UDT_NAME_COLUMN_TAG);
                AddPVFilter(DSI_ATTR_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_SUPER_TABLES:
                AddNameFilter(DSI_CATALOG_NAME_COLUMN_TAG, odbc3Catalog);
                AddNameFilter(DSI_SCHEMA_NAME_COLUMN_TAG, true);
                AddPVFilter(DSI_TABLE_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_SUPER_TYPES:
                AddNameFilter(DSI_TYPE_CAT_COLUMN_TAG, odbc3Catalog);
                AddNameFilter(DSI_TYPE_SCHEM_COLUMN_TAG, true);
                AddPVFilter(DSI_UDT_NAME_COLUMN_TAG);
                break;
            case DSI_MDT_USER_DEFINED_TYPES:
            {
                AddNameFilter(DSI_TYPE_CAT_COLUMN_TAG, odbc3Catalog);
                AddNameFilter(DSI_TYPE_SCHEM_COLUMN_TAG, true);
                AddPVFilter(DSI_UDT_NAME_COLUMN_TAG);
                std::vector<quarn_int32> kinds;
                for (; m_current != m_end; ++m_current)
                {
                    kinds.push_back(m_current->GetInt32Value());
                }
                Support::AutoPtr<DSIMetadataFilter> filter;
                m_factory->CreateIntegerSetMetadataFilter(filter, m_metadataTableId, DSI_UDT_DATA_TYPE_COLUMN_TAG,
                                                          kinds);
                Append(std::move(filter));
                break;
            }
            default:
                QUARN_RAISE_DSI_ERROR(u"InvalidMetadataTableID",
                                      {Support::NumberConverter::ConvertInt32ToWString(m_metadataTableId)});
            }
        }

    private:
        const Support::Variant& Peek()
        {
            if (m_current == m_end)
            {
                QUARN_RAISE_DSI_ERROR(u"CatFnTooFewFilters");
            }
            return *m_current;
        }

        const Support::Variant& Consume()
        {
            const Support::Variant& restriction = Peek();
            ++m_current;
            return restriction;
        }

        void Skip() { Consume(); }

        void Append(Support::AutoPtr<DSIMetadataFilter> in_filter)
        {
            QUARN_ASSERT(!in_filter.IsNull());
            m_filters.push_back(std::move(in_filter));
        }

        void AddNameFilter(quarn_int32 in_columnTag, bool in_isPatternAllowed)
        {
            const quarn_wstring& text = Peek().GetWStringValue();
            if (!text.IsNull() && (0 == text.GetLength()))
            {
                Consume();
                Support::AutoPtr<DSIMetadataFilter> filter;
                m_factory->CreateIsNullOrEmptyMetadataFilter(filter, m_connection, m_metadataTableId, in_columnTag,
                                                             true);
                Append(std::move(filter));
            }
            else if (in_isPatternAllowed)
            {
                AddPVFilter(in_columnTag);
            }
            else
            {
                AddOAFilter(in_columnTag);
            }
        }

        /// One of the factory's four text-filter makers.
        typedef void (DSIMetadataFilterFactory::*TextFilterMaker)(Support::AutoPtr<DSIMetadataFilter>&,
                                                                  const quarn_wstring&, const quarn_wstring&,
                                                                  const quarn_wstring&, DSIMetadataTableId,
                                                                  quarn_int32, bool);

        void AddTextFilter(quarn_int32 in_columnTag, TextFilterMaker in_maker)
        {
            Support::AutoPtr<DSIMetadataFilter> filter;
            (m_factory->*in_maker)(filter, Consume().GetWStringValue(), m_escapeChar, m_identifierQuoteChar,
                                   m_metadataTableId, in_columnTag, true);
            Append(std::move(filter));
        }

        void AddOAFilter(quarn_int32 in_columnTag)
        {
            AddTextFilter(in_columnTag, m_filterAsIdentifier ? &DSIMetadataFilterFactory::CreateIDMetadataFilter
                                                             : &DSIMetadataFilterFactory::CreateOAMetadataFilter);
        }

        void AddPVFilter(quarn_int32 in_columnTag)
        {
            AddTextFilter(in_columnTag, m_filterAsIdentifier ? &DSIMetadataFilterFactory::CreateIDMetadataFilter
                                                             : &DSIMetadataFilterFactory::CreatePVMetadataFilter);
        }

        void AddVLFilter(quarn_int32 in_columnTag)
        {
            AddTextFilter(in_columnTag, &DSIMetadataFilterFactory::CreateVLMetadataFilter);
        }

        void AddSmallIntFilter(quarn_int32 in_columnTag)
        {
            const quarn_int16 value = Consume().GetInt16Value();
            Support::AutoPtr<DSIMetadataFilter> filter;
            m_factory->CreateSmallIntMetadataFilter(filter, m_metadataTableId, in_columnTag, value);
            Append(std::move(filter));
        }

        DSIMetadataTableId m_metadataTableId;
        const quarn_wstring& m_escapeChar;
        const quarn_wstring& m_identifierQuoteChar;
        IConnection* m_connection;
        quarn_int32 m_clientKind;
        quarn_int32 m_odbcVersion;
        DSIMetadataFilterFactory* m_factory;
        bool m_filterAsIdentifier;
        std::vector<Support::Variant>::const_iterator m_current;
        std::vector<Support::Variant>::const_iterator m_end;
        DSIMetadataFilterVector& m_filters;
    };
}

void DSIMetadataFilterFactory::CreateIsNullOrEmptyMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                                 IConnection* in_parentConnection,
                                                                 DSIMetadataTableId, quarn_int32 in_columnTag,
                                                                 bool in_isWide)
{
    out_filter.Reset(new IsNullOrEmptyMetadataFilter(in_parentConnection, in_columnTag, in_isWide));
}

void DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(const std::vector<Support::Variant>& in_restrictions,
                                                             DSIMetadataTableId in_metadataTableId,
                                                             const quarn_wstring& in_escapeChar,
                                                             const quarn_wstring& in_identifierQuoteChar,
                                                             bool in_filterAsIdentifier,
                                                             DSIMetadataFilterVector& io_filters,
                                                             IConnection* in_parentConnection)
{
    QUARN_ASSERT(in_parentConnection);
    // Made into a local list first, so that a failure leaves the caller's list as it was.
    DSIMetadataFilterVector filters;
    MetadataFilterFactoryDetail::FilterCreator creator(in_metadataTableId, in_escapeChar, in_identifierQuoteChar,
                                                       in_parentConnection, in_filterAsIdentifier, in_restrictions,
                                                       filters);
    creator.Run();
    for (Support::AutoPtr<DSIMetadataFilter>& filter : filters)
    {
        io_filters.push_back(std::move(filter));
    }
}
}
}
