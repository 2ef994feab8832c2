// DSIDataEngine: the base of every data engine.  Preparing SQL is left to the
// engines that execute it; the catalog functions run here end to end: the
// arguments become filters and a restriction map, the derived engine supplies
// a metadata source, the output columns are fixed by the interface, and a
// filtered metadata result joins the three.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Core/IDataEngine.h"

namespace Quarn
{
namespace DSI
{
    class DSIMetadataSource;
    class ICollation;
    class IConnection;
    class IStatement;

    class DSIDataEngine : public IDataEngine
    {
    public:
        /// The length and collation of every character column of a catalog
        /// result; an engine may supply its own.
        class CatalogFunctionHelper
        {
        public:
            explicit CatalogFunctionHelper(IConnection* in_connection) : m_connection(in_connection) {}
            virtual ~CatalogFunctionHelper() = default;

            /// The length of the tag's column; a name length the connection
            /// leaves at 0 (no limit) gives 1024.  "InvalidColumnTag" for a
            /// number that is no tag.
            virtual quarn_uint16 GetColumnSize(quarn_int32 in_columnTag, DSIMetadataTableId in_metadataTableId);

            /// The process-wide default (BINARY) collation.
            virtual Support::SharedPtr<ICollation> GetCollation(quarn_int32 in_columnTag,
                                                                DSIMetadataTableId in_metadataTableId);

        protected:
            IConnection* m_connection;
        };

        /// Reads the client kind and the ODBC version from the environment.
        explicit DSIDataEngine(IStatement* in_statement);
        ~DSIDataEngine() override = default;

        DSIDataEngine(const DSIDataEngine&) = delete;
        DSIDataEngine& operator=(const DSIDataEngine&) = delete;

        Support::AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableId in_metadataTableId,
                                                        const std::vector<Support::Variant>& in_restrictions,
                                                        const quarn_wstring& in_escapeChar,
                                                        const quarn_wstring& in_identifierQuoteChar,
                                                        bool in_filterAsIdentifier) override;

        using IDataEngine::Prepare;

        /// Raises "FuncNotSupported": an engine that executes SQL overrides it.
        Support::AutoPtr<IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) override;

        void SetDirectExecution() override { m_isDirectExecution = true; }

        /// The source of one catalog request, owned by the caller; null for a
        /// result without rows.  Raises "FuncNotSupported": an engine with
        /// catalog functions overrides it.
        virtual Support::AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_metadataTableId,
                                                                         const DSIMetadataRestrictions& in_restrictions,
                                                                         const quarn_wstring& in_escapeChar,
                                                                         const quarn_wstring& in_identifierQuoteChar,
                                                                         bool in_filterAsIdentifier);

        /// The form the pipeline calls; it passes on without the filters.
        virtual Support::AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_metadataTableId,
                                                                         const DSIMetadataRestrictions& in_restrictions,
                                                                         const DSIMetadataFilterVector& in_filters,
                                                                         const quarn_wstring& in_escapeChar,
                                                                         const quarn_wstring& in_identifierQuoteChar,
                                                                         bool in_filterAsIdentifier);

        virtual CatalogFunctionHelper* GetCatalogFunctionHelper() { return &m_catalogFunctionHelper; }

        /// Joins source, columns and filters into the result; takes the source
        /// and the contents of both vectors.  A null source gives a result
        /// without rows.
        virtual Support::AutoPtr<IResult> GetMetadataResultImplementation(DSIMetadataTableId in_metadataTableId,
                                                                          const DSIMetadataRestrictions& in_restrictions,
                                                                          Support::AutoPtr<DSIMetadataSource> in_source,
                                                                          DSIOutputMetadataColumnVector& io_columns,
                                                                          DSIMetadataFilterVector& io_filters);

        virtual bool IsODBC3Behavior() { return m_isODBC3Behavior; }

        bool IsDirectExecution() const { return m_isDirectExecution; }
        bool IsOLEDBClient() const { return DSI_CLIENT_OLEDB == m_clientKind; }

        /// The driver property that says whether catalog rows are filtered
        /// here, read at each call.
        bool UseCatalogRowFiltering();

        /// The data types of a type-info request in the application's ODBC
        /// version: the date, time and timestamp codes of the other version
        /// become this one's.  An OLE DB client asks for all types.
        std::vector<Support::Variant> MapTypeValuesIfNecessary(const std::vector<Support::Variant>& in_restrictions,
                                                               quarn_int32 in_clientKind);

    protected:
        IStatement* GetStatement() const { return m_statement; }

        /// A direct execution's mark holds for the one text prepared after it;
        /// an engine that prepares clears it once that text is prepared or refused.
        void ClearDirectExecution() { m_isDirectExecution = false; }

    private:
        IStatement* m_statement;
        bool m_isDirectExecution;
        quarn_int32 m_clientKind;
        bool m_isODBC3Behavior;
        CatalogFunctionHelper m_catalogFunctionHelper;
    };
}
}
