// CODataEngine: the data engine of one statement.  It decides per statement
// text whether the SQL engine prepares it or whether it goes to Cassandra as
// CQL, and keeps the statement's cache of table records.
#pragma once

#include "Core/DSI/COConnectionSettings.h"
#include "Core/Schema/COTableMetadata.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
}

namespace Support
{
    class IWarningListener;
}

namespace ZizedovirIROZ
{
    class CassandraClient;
    class COTable;

    class CODataEngine : public SQLEngine::DSIExtSqlDataEngine
    {
    public:
        // The statement's parent must be a connected COConnection.
        explicit CODataEngine(DSI::IStatement* in_statement);
        ~CODataEngine() override;

        using DSIExtSqlDataEngine::Prepare;
        // A SQL engine executor, or a CQL executor of the cleaned-up text.
        Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::quarn_wstring& in_sqlQuery) override;
        /// Prepare of the application's UTF-8, which the parser and the CQL
        /// request read as it is.
        Support::AutoPtr<DSI::IQueryExecutor> PrepareWithUtf8(const Support::quarn_wstring& in_sqlQuery,
                                                              const Support::quarn_string& in_utf8Query,
                                                              quarn_int32 in_prepareArgument) override;

        // Called before Prepare for a direct execution: CQL text then runs
        // without a server-side preparation.
        void SetDirectExecution() override;

        // The catalog requests the driver answers itself; null lets the
        // engine answer (an empty result until its own sources exist).
        using DSIExtSqlDataEngine::MakeNewMetadataTable;
        Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableId in_metadataTableId,
                                                                      const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                      const Support::quarn_wstring& in_escapeChar,
                                                                      const Support::quarn_wstring& in_identifierQuote,
                                                                      bool in_filterAsIdentifier) override;

        // The walk over the table cache that the engine's table and column
        // sources use.
        Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> CreateMetadataHelper() override;

        // The table or virtual table, or null when the keyspace holds none of
        // that name; open type 0 opens it for reading only.
        Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenTable(const Support::quarn_wstring& in_catalogName,
                                                                 const Support::quarn_wstring& in_schemaName,
                                                                 const Support::quarn_wstring& in_tableName,
                                                                 quarn_int32 in_openType) override;

        // The executor of the statements once their writes of counter
        // columns are looked over (COCounterWrites.h).
        Support::AutoPtr<DSI::IQueryExecutor> CreateQueryExecutor(
            Support::AutoPtr<SQLEngine::AEStatements> in_statements) override;

        // The driver's passdown of filters, COUNT and TOP
        // (Passdown/COOperationHandlerFactory).
        Support::AutoPtr<SQLEngine::DSIExtOperationHandlerFactory> CreateOperationHandlerFactory() override;

        // CREATE TABLE and DROP TABLE as CQL (CODataEngineDDL.cpp); a
        // virtual table cannot be dropped. Whether the table they name is
        // there asks for that very name where names keep their case: a
        // reading statement's lookup also finds "MixT" as mixt, DDL does not.
        bool DoesTableExist(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                            const Support::quarn_wstring& in_table) override;
        void CreateTable(SQLEngine::TableSpecification* in_specification) override;
        void DropTable(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                       const Support::quarn_wstring& in_table, quarn_int32 in_dropOption) override;

        Support::IWarningListener* GetWarningListener();
        COTableMap& GetTableCache() { return m_tableCache; }
        CassandraClient* GetClient() const { return m_client; }
        const COConnectionSettings* GetSettings() const { return m_settings; }
        bool IsMetadataOnly() const { return m_isMetadataOnly; }

    protected:
        // The SQL engine's preparation of the stripped text, in the UTF-8 the
        // parser reads; in_applicationText is the text as it came.
        virtual Support::AutoPtr<DSI::IQueryExecutor> PrepareWithSqlEngine(
            const Support::quarn_string& in_text, const Support::quarn_wstring& in_applicationText);

    private:
        Support::AutoPtr<DSI::IQueryExecutor> PrepareText(const Support::quarn_wstring& in_sqlQuery,
                                                          Support::quarn_string in_text);
        // in_engineRefusal (null in the CQL mode) is why the SQL engine did not
        // take the text: when Cassandra refuses the text too, both are reported.
        Support::AutoPtr<DSI::IQueryExecutor> PrepareAsCql(const Support::quarn_string& in_text, bool in_prepare,
                                                           const Support::ErrorException* in_engineRefusal = nullptr);
        bool IsReadOnlyConnection();
        // CassandraClient::HasTable on a schema read where it may be out of
        // date, and read again from the node before a name is called unknown
        // (another client may have made the table since).
        bool FindTable(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                       const Support::quarn_wstring& in_table, DSI::DSIResultSetColumns& io_columns,
                       COTableMetadata& out_table, bool in_retryLowerCase);
        // PrepareWithSqlEngine; a column it does not find has the schema
        // read again from the node and the text prepared once more before it
        // is called unknown (another client may have added it since).
        Support::AutoPtr<DSI::IQueryExecutor> PrepareWithFreshColumns(const Support::quarn_string& in_text,
                                                                      const Support::quarn_wstring& in_applicationText);
        // Before a catalog function answers: the schema read again where
        // another client changed it.  A node that cannot be reached leaves
        // the connection's snapshot to answer, with a warning that says so,
        // where the snapshot holds what the answer is made of (tables,
        // columns and keys always; the indexes, in_needsIndexes, once the
        // connection has read them); otherwise, and on a cancel or the
        // query timeout, the failure ends the call.  The tables the call
        // then opens are described from that snapshot, not read again.
        void RefreshSchemaForCatalog(bool in_needsIndexes = false);

        COTableMap m_tableCache;
        CassandraClient* m_client;
        const COConnectionSettings* m_settings;
        quarn_uint32 m_parameterSetCount = 1;
        bool m_prepare = true;
        bool m_isMetadataOnly = true;
        // A catalog function is answering: its schema was read (or found
        // unreadable) once, by RefreshSchemaForCatalog.
        bool m_catalogSchemaRead = false;
        Support::ILogger* m_log;
    };
}
}
