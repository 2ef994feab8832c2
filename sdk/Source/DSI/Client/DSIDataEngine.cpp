// The data engine base: the catalog functions from their arguments to a
// filtered result.  Each request builds its filters, restriction map, source,
// columns and result anew; nothing stays in the engine.
#include "DSI/Client/DSIDataEngine.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Core/IStatement.h"
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AttributeData.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace DataEngineDetail
{
    constexpr quarn_int32 DSI_DRIVER_FILTER_CATALOG_ROWS = 22;

    IEnvironment* EnvironmentOf(IStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        return in_statement->GetParentConnection()->GetParentEnvironment();
    }

    /// The ODBC 2 and ODBC 3 codes of the date, time and timestamp types.
    quarn_int16 MapDateTimeType(quarn_int16 in_type, bool in_isODBC3Behavior)
    {
        struct Pair
        {
            quarn_int16 m_odbc2;
            quarn_int16 m_odbc3;
        };
        static constexpr Pair s_pairs[] = {{9, 91}, {10, 92}, {11, 93}};
        for (const Pair& pair : s_pairs)
        {
            if (in_isODBC3Behavior && (pair.m_odbc2 == in_type))
            {
                return pair.m_odbc3;
            }
            if (!in_isODBC3Behavior && (pair.m_odbc3 == in_type))
            {
                return pair.m_odbc2;
            }
        }
        return in_type;
    }
}

DSIDataEngine::DSIDataEngine(IStatement* in_statement) :
    m_statement(in_statement),
    m_isDirectExecution(false),
    m_clientKind(DataEngineDetail::EnvironmentOf(in_statement)->GetProperty(DSI_ENV_CLIENT_KIND)->GetInt32Value()),
    m_isODBC3Behavior(2 != DataEngineDetail::EnvironmentOf(in_statement)->GetProperty(DSI_ENV_ODBC_VERSION)
                               ->GetInt32Value()),
    m_catalogFunctionHelper(in_statement->GetParentConnection())
{
}

Support::AutoPtr<IQueryExecutor> DSIDataEngine::Prepare(const quarn_wstring&)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

Support::AutoPtr<DSIMetadataSource> DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableId,
                                                                        const DSIMetadataRestrictions&,
                                                                        const quarn_wstring&, const quarn_wstring&,
                                                                        bool)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

Support::AutoPtr<DSIMetadataSource> DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableId in_metadataTableId,
                                                                        const DSIMetadataRestrictions& in_restrictions,
                                                                        const DSIMetadataFilterVector&,
                                                                        const quarn_wstring& in_escapeChar,
                                                                        const quarn_wstring& in_identifierQuoteChar,
                                                                        bool in_filterAsIdentifier)
{
    return MakeNewMetadataTable(in_metadataTableId, in_restrictions, in_escapeChar, in_identifierQuoteChar,
                                in_filterAsIdentifier);
}

bool DSIDataEngine::UseCatalogRowFiltering()
{
    Support::AttributeData* value = m_statement->GetParentConnection()
                                        ->GetParentEnvironment()
                                        ->GetParentDriver()
                                        ->GetProperty(DataEngineDetail::DSI_DRIVER_FILTER_CATALOG_ROWS);
    return 1 == value->GetUInt32Value();
}

std::vector<Support::Variant> DSIDataEngine::MapTypeValuesIfNecessary(
    const std::vector<Support::Variant>& in_restrictions, quarn_int32 in_clientKind)
{
    std::vector<Support::Variant> mapped;
    if (DSI_CLIENT_OLEDB == in_clientKind)
    {
        // The OLE DB adapter picks its types from all of them itself.
        mapped.emplace_back(static_cast<quarn_int16>(0));
        return mapped;
    }
    for (const Support::Variant& restriction : in_restrictions)
    {
        QUARN_ASSERT(Support::Variant::TYPE_INT16 == restriction.GetValueType());
        mapped.emplace_back(DataEngineDetail::MapDateTimeType(restriction.GetInt16Value(), IsODBC3Behavior()));
    }
    return mapped;
}

Support::AutoPtr<IResult> DSIDataEngine::MakeNewMetadataResult(DSIMetadataTableId in_metadataTableId,
                                                               const std::vector<Support::Variant>& in_restrictions,
                                                               const quarn_wstring& in_escapeChar,
                                                               const quarn_wstring& in_identifierQuoteChar,
                                                               bool in_filterAsIdentifier)
{
    DSIMetadataFilterVector filters;
    DSIOutputMetadataColumnVector columns;
    try
    {
        const quarn_int32 clientKind = in_filterAsIdentifier ? m_clientKind : DSI_CLIENT_ODBC;
        const std::vector<Support::Variant> restrictions = (DSI_MDT_TYPE_INFO == in_metadataTableId)
                                                                ? MapTypeValuesIfNecessary(in_restrictions, clientKind)
                                                                : in_restrictions;
        IConnection* connection = m_statement->GetParentConnection();
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(restrictions, in_metadataTableId, in_escapeChar,
                                                                in_identifierQuoteChar, in_filterAsIdentifier,
                                                                filters, connection);

        DSIMetadataRestrictions restrictionMap;
        DSIMetadataRestrictionGenerator generator(restrictionMap, UseCatalogRowFiltering());
        generator.GenerateRestrictions(in_metadataTableId, restrictions, filters);

        Support::AutoPtr<DSIMetadataSource> source =
            MakeNewMetadataTable(in_metadataTableId, restrictionMap, filters, in_escapeChar, in_identifierQuoteChar,
                                 in_filterAsIdentifier);
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            m_statement, in_metadataTableId, DSI_CLIENT_OLEDB == m_clientKind, IsODBC3Behavior(), columns,
            GetCatalogFunctionHelper(), source.Get());
        Support::AutoPtr<IResult> result = GetMetadataResultImplementation(in_metadataTableId, restrictionMap,
                                                                           std::move(source), columns, filters);
        if (DSI_CLIENT_OLEDB == clientKind)
        {
            // OLE DB clients see schema rowsets, built from the request's own arguments.
            return SchemaResultAdapter::WrapMetadataResult(in_metadataTableId, in_restrictions, std::move(result));
        }
        return result;
    }
    catch (...)
    {
        try
        {
            QUARN_LOG_CURRENT_EXCEPTION(m_statement->GetLog(), "Quarn::DSI", "DSIDataEngine", "MakeNewMetadataResult");
        }
        catch (...)
        {
            Support::Impl::TraceError(__func__, __FILE__, __LINE__, "%s",
                                      "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
        // The filters and columns built so far go with the vectors.
        throw;
    }
}

Support::AutoPtr<IResult> DSIDataEngine::GetMetadataResultImplementation(DSIMetadataTableId,
                                                                         const DSIMetadataRestrictions& in_restrictions,
                                                                         Support::AutoPtr<DSIMetadataSource> in_source,
                                                                         DSIOutputMetadataColumnVector& io_columns,
                                                                         DSIMetadataFilterVector& io_filters)
{
    bool isRowFilteringOn = false;
    if (in_source.IsNull())
    {
        in_source.Reset(new DSIEmptyMetadataSource(in_restrictions));
    }
    else
    {
        isRowFilteringOn = UseCatalogRowFiltering();
    }
    return Support::AutoPtr<IResult>(
        new FilteredMetadataResult(std::move(in_source), io_columns, io_filters, isRowFilteringOn));
}
}
}
