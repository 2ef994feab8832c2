// The data engine's choice for each statement text: SQL through the SQL
// engine, CQL to Cassandra (the query mode and a read-only connection
// decide, with the fall-back to CQL where the engine cannot take the text),
// the tables it opens for the engine, and the catalog sources it makes.
#include "DataEngine/CODataEngine.h"

#include "Core/DSI/COConnection.h"
#include "Core/DSI/COError.h"
#include "Core/DSI/COStatement.h"
#include "Core/Client/CassandraClient.h"
#include "Core/DSNameListMetadataSource.h"
#include "Core/Schema/SchemaGenerator.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Core/DSIStatementTextMasker.h"
#include "DSI/Core/IStatement.h"
#include "DataEngine/COColumnUses.h"
#include "DataEngine/COCounterWrites.h"
#include "DataEngine/COMetadataHelper.h"
#include "DataEngine/COFallbackRefusal.h"
#include "DataEngine/COTable.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DataEngine/CQLQueryExecutor.h"
#include "DataEngine/CQLRequestErrors.h"
#include "DataEngine/CQLTextCleanup.h"
#include "DataEngine/Metadata/COKeyMetadataSources.h"
#include "DataEngine/Metadata/COTypeInfoMetadataSource.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <optional>
#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* ENGINE_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* ENGINE_CLASS = "CODataEngine";
        // The SQL engine's message component: its refusal of a write on a
        // read-only data source lives there.
        constexpr quarn_int32 ENGINE_SQL_COMPONENT = 4;
        constexpr const char16_t* ENGINE_READ_ONLY_KEY = u"InvalidOpDriverReadOnly";
        constexpr const char16_t* ENGINE_TABLE_EXISTS_KEY = u"TableOrViewAlreadyExists";
        constexpr const char16_t* ENGINE_TABLE_NOT_FOUND_KEY = u"TableOrViewNotFound";
        constexpr const char16_t* ENGINE_TABLE_TOO_WIDE_KEY = u"MaxColumnsInTableExceeded";
        // The refusals of counter writes: Cassandra refuses the same text
        // (or, for an UPDATE that sets a counter, runs none of it).
        constexpr const char16_t* COUNTER_CHANGE_KEY = u"COCounterChangeError";
        constexpr const char16_t* COUNTER_INSERT_KEY = u"COCounterInsertError";

        bool StartsWithDropTable(const Support::quarn_string& in_text)
        {
            constexpr const char* SPACES = " \t\r\n";
            const size_t drop = in_text.find_first_not_of(SPACES);
            if ((Support::quarn_string::npos == drop) || !MatchesWordIgnoringCase(in_text, drop, "DROP"))
            {
                return false;
            }
            const size_t table = in_text.find_first_not_of(SPACES, drop + 4);
            return (Support::quarn_string::npos != table) && (table > drop + 4) &&
                   MatchesWordIgnoringCase(in_text, table, "TABLE");
        }

        // The engine's refusals that the fallback mode keeps instead of
        // sending the text as CQL: a write on a read-only connection, and a
        // CREATE TABLE whose table is there or a DROP TABLE whose table is
        // not, which the node would refuse as well, with a vaguer error; a
        // write of a counter that is no adding to it; a CREATE TABLE wider
        // than the driver can read (the node would make it).
        bool KeepsEngineRefusal(const Support::quarn_wstring& in_key, const Support::quarn_string& in_text)
        {
            if ((in_key == Support::quarn_wstring(ENGINE_READ_ONLY_KEY)) ||
                (in_key == Support::quarn_wstring(ENGINE_TABLE_EXISTS_KEY)) ||
                (in_key == Support::quarn_wstring(ENGINE_TABLE_TOO_WIDE_KEY)) ||
                (in_key == Support::quarn_wstring(COUNTER_CHANGE_KEY)) ||
                (in_key == Support::quarn_wstring(COUNTER_INSERT_KEY)))
            {
                return true;
            }
            return (in_key == Support::quarn_wstring(ENGINE_TABLE_NOT_FOUND_KEY)) && StartsWithDropTable(in_text);
        }

        // Whether the restriction names a catalog other than the driver's one.
        bool NamesOtherCatalog(const DSI::DSIMetadataRestrictions& in_restrictions, quarn_int32 in_tag)
        {
            const auto found = in_restrictions.find(in_tag);
            return (in_restrictions.end() != found) && !found->second.IsNull() &&
                   !found->second.CaseInsensitiveEquals(Support::quarn_wstring(u"Cassandra"));
        }

        // The restriction, or the null string when it is absent.
        Support::quarn_wstring RestrictionOrNull(const DSI::DSIMetadataRestrictions& in_restrictions, quarn_int32 in_tag)
        {
            const auto found = in_restrictions.find(in_tag);
            return (in_restrictions.end() == found) ? Support::quarn_wstring() : found->second;
        }

        COConnection* EngineConnection(DSI::IStatement* in_statement)
        {
            COConnection* connection = dynamic_cast<COConnection*>(in_statement->GetParentConnection());
            if ((nullptr == connection) || (nullptr == connection->GetClient()))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            return connection;
        }
    }

    CODataEngine::CODataEngine(DSI::IStatement* in_statement) :
        DSIExtSqlDataEngine(in_statement, true),
        m_client(EngineConnection(in_statement)->GetClient()),
        m_settings(&EngineConnection(in_statement)->GetSettings()),
        m_log(in_statement->GetLog())
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "CODataEngine");
        // Cassandra tables have no bookmarks and every read of one is a CQL
        // query: a table that a plan reads more than once (the inner table of
        // a correlated sub-query, the inner operand of a join) is read from
        // Cassandra once and then from the engine's cache.
        SetProperty(SQLEngine::DSIEXT_DATAENGINE_TABLE_CACHING,
                    Support::AttributeData::MakeNewWStringAttributeData(Support::quarn_wstring(u"Y")));
        // Cassandra's text, ascii, varchar and blob values have no length
        // bound: StringColumnLength and BinaryColumnLength are what the
        // driver reports, so a longer parameter is written whole.
        SetProperty(SQLEngine::DSIEXT_DATAENGINE_UNBOUNDED_CHARACTER_DATA,
                    Support::AttributeData::MakeNewWStringAttributeData(Support::quarn_wstring(u"Y")));
        // A marker beside a character literal is described as long as a text
        // column, so that a client binding what SQLDescribeParam says takes
        // the values a text column takes, not only the literal's length.
        SetProperty(SQLEngine::DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH,
                    Support::AttributeData::MakeNewUInt32AttributeData(m_settings->StringColumnLength));
        // A marker beside a decimal literal keeps as many fraction digits as
        // a decimal column at the least.
        SetProperty(SQLEngine::DSIEXT_DATAENGINE_DECIMAL_PARAMETER_SCALE,
                    Support::AttributeData::MakeNewUInt32AttributeData(m_settings->DecimalColumnScale));
    }

    CODataEngine::~CODataEngine() = default;

    void CODataEngine::SetDirectExecution()
    {
        DSIExtSqlDataEngine::SetDirectExecution();
        m_prepare = false;
    }

    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> CODataEngine::CreateMetadataHelper()
    {
        return Support::AutoPtr<SQLEngine::DSIExtMetadataHelper>(new COMetadataHelper(this));
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> CODataEngine::OpenTable(const Support::quarn_wstring& in_catalogName,
                                                                         const Support::quarn_wstring& in_schemaName,
                                                                         const Support::quarn_wstring& in_tableName,
                                                                         quarn_int32 in_openType)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "OpenTable");
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        COTableMetadata record;
        // A catalog function's tables come from the schema it read as it
        // started: a node that did not answer then is not waited for again
        // per table, nor is a table of its answer dropped for a failed read.
        const bool found = m_catalogSchemaRead
                               ? m_client->HasTable(in_catalogName, in_schemaName, in_tableName, m_tableCache,
                                                    *columns, record, true)
                               : FindTable(in_catalogName, in_schemaName, in_tableName, *columns, record, true);
        if (!found)
        {
            return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
        }
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>(new COTable(m_client, m_settings, std::move(columns),
                                                       record, this, m_log, 0 == in_openType, m_isMetadataOnly));
    }

    bool CODataEngine::FindTable(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                                 const Support::quarn_wstring& in_table, DSI::DSIResultSetColumns& io_columns,
                                 COTableMetadata& out_table, bool in_retryLowerCase)
    {
        const std::atomic<bool>* canceled = StatementCancelFlag(GetStatement());
        const RequestDeadline timeout = StatementDeadline(GetStatement());
        // Another client may have changed this table a moment ago: the schema
        // is read again before the statement is described from it.  A change
        // to another table costs nothing here.
        if (m_client->RefreshSchemaAfterEvents(in_schema, in_table, canceled, timeout))
        {
            m_tableCache.clear();
        }
        // Nothing to read on the usual path: the indexes are read once, and
        // again with the schema when a change named the table (a snapshot
        // of a later schema keeps those read before).
        if (!m_client->HoldsIndexes())
        {
            m_client->RefreshSchema(false, canceled, timeout);
        }
        if (m_client->HasTable(in_catalog, in_schema, in_table, m_tableCache, io_columns, out_table, in_retryLowerCase))
        {
            return true;
        }
        // Another client may have made it, or the snapshot is one a busy
        // node gave only in part: read without waiting for every node's
        // schema version (a CREATE TABLE asks here first, and a node that
        // does not answer would hold it).  A read that fails is thrown, not
        // taken for the table's absence.
        Support::quarn_wstring disagreement;
        const bool agreed = m_client->ReadSchemaForMissingTable(canceled, timeout, disagreement);
        m_tableCache.clear();
        if (m_client->HasTable(in_catalog, in_schema, in_table, m_tableCache, io_columns, out_table,
                               in_retryLowerCase))
        {
            return true;
        }
        // A table is said not to exist only by a schema the nodes agree on.
        if (!agreed)
        {
            CassandraClient::ThrowSchemaDisagreesForTable(disagreement);
        }
        return false;
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareWithFreshColumns(
        const Support::quarn_string& in_text, const Support::quarn_wstring& in_applicationText)
    {
        const bool isDirect = IsDirectExecution();
        try
        {
            return PrepareWithSqlEngine(in_text, in_applicationText);
        }
        catch (const Support::ErrorException& e)
        {
            if ((Support::DIAG_COLUMN_NOT_FOUND != e.GetDiagState()) && !IsCOError(e, "COColumnTypeNotInSql"))
            {
                throw;
            }
        }
        // The tables were described from the connection's snapshot, which
        // may be older than a column another client has just added, or
        // made again with a type SQL presents.
        m_client->RefreshSchema(true, StatementCancelFlag(GetStatement()), StatementDeadline(GetStatement()));
        m_tableCache.clear();
        if (isDirect)
        {
            // The refused text took the mark with it; the second try is the
            // same direct execution.
            DSIExtSqlDataEngine::SetDirectExecution();
        }
        return PrepareWithSqlEngine(in_text, in_applicationText);
    }

    void CODataEngine::RefreshSchemaForCatalog(bool in_needsIndexes)
    {
        m_catalogSchemaRead = false;
        const RequestDeadline deadline = StatementDeadline(GetStatement());
        try
        {
            // A part of what is left: when the read does not answer in it
            // (every node it tried silent), the snapshot still answers within
            // the call's time-out.
            m_client->RefreshSchema(true, StatementCancelFlag(GetStatement()), deadline, true);
            m_catalogSchemaRead = true;
        }
        catch (const Support::ErrorException& e)
        {
            // The read's own bound is not the call's: only the call's deadline
            // (or a read without one, bound by the client's request timeout)
            // ends the call with a time-out.
            const bool callTimedOut = (Support::DIAG_TIMEOUT_EXPIRED == e.GetDiagState()) &&
                                      (!deadline.IsSet() || deadline.HasPassed());
            if ((Support::DIAG_OPER_CANCELED == e.GetDiagState()) || callTimedOut)
            {
                throw;
            }
            // No answer is better than one that leaves out what the
            // snapshot never held.
            if (in_needsIndexes && !m_client->HoldsIndexes())
            {
                throw;
            }
            Support::IWarningListener* listener = GetWarningListener();
            if (nullptr == listener)
            {
                throw;
            }
            Support::SharedPtr<DSI::IMessageSource> messages = GetStatement()->GetMessageSource();
            Support::PostedDiagnostic warning;
            warning.m_diagState = Support::DIAG_GENERAL_WARNING;
            warning.m_componentId = CO_MESSAGE_COMPONENT;
            warning.m_messageKey = Support::quarn_wstring(u"COSchemaSnapshotAnswers");
            warning.m_parameters.push_back(e.GetMessageText(messages.Get(), "en-US"));
            listener->Post(warning);
            m_catalogSchemaRead = true;
        }
    }

    Support::IWarningListener* CODataEngine::GetWarningListener()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "GetWarningListener");
        return GetStatement()->GetWarningListener();
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::Prepare(const Support::quarn_wstring& in_sqlQuery)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "Prepare");
        // The one conversion of the text: the parser and the CQL request both
        // read this UTF-8.
        return PrepareText(in_sqlQuery, in_sqlQuery.GetAsAnsiString(Support::ENC_UTF8));
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareWithUtf8(const Support::quarn_wstring& in_sqlQuery,
                                                                        const Support::quarn_string& in_utf8Query,
                                                                        quarn_int32)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "PrepareWithUtf8");
        return PrepareText(in_sqlQuery, in_utf8Query);
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareText(const Support::quarn_wstring& in_sqlQuery,
                                                                    Support::quarn_string in_text)
    {
        // A direct execution's mark holds for the text that follows it only: a
        // later SQLPrepare on the statement prepares on the server again.
        const bool prepare = std::exchange(m_prepare, true);
        m_client->RefuseSessionOfOtherProcess();
        m_catalogSchemaRead = false;
        Support::quarn_string text = std::move(in_text);
        const Support::quarn_string& separator = m_settings->VTTableNameSeparator;
        const bool namesVirtualTable = !separator.empty() && (Support::quarn_string::npos != text.find(separator));
        StripStatementTerminators(text);

        const quarn_uint32 mode = m_settings->QueryMode;
        if ((CO_QUERY_MODE_SQL != mode) && (CO_QUERY_MODE_SQL_WITH_CQL_FALLBACK != mode))
        {
            return PrepareAsCql(text, prepare);
        }

        if (!namesVirtualTable && RewriteTruncateTable(text))
        {
            return PrepareAsCql(text, prepare);
        }

        std::optional<Support::ErrorException> engineRefusal;
        try
        {
            m_isMetadataOnly = false;
            return PrepareWithFreshColumns(text, in_sqlQuery);
        }
        catch (const Support::ErrorException& e)
        {
            // CQL is for a text the engine does not run: a failure of the
            // node, the connection or the schema read says nothing of the
            // text, and CQL's refusal would name a cause it did not have.
            if ((CO_QUERY_MODE_SQL == mode) || IsFailureBesideTheText(e) ||
                KeepsEngineRefusal(e.GetMessageKeyOrText(), text))
            {
                throw;
            }
            if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
            {
                Support::SharedPtr<DSI::IMessageSource> messages = GetStatement()->GetMessageSource();
                // A parser's message may quote the statement, secrets and all.
                const Support::quarn_string reason =
                    DSI::DSIStatementTextMasker::Mask(e.GetMessageText(messages.Get(), "en-US"))
                        .GetAsAnsiString(Support::ENC_UTF8);
                QUARN_LOG_INFO(m_log, ENGINE_NS, ENGINE_CLASS, "Prepare",
                               "The query failed to be parsed as SQL: %s. Falling back to trying CQL.", reason.c_str());
            }
            m_isMetadataOnly = true;
            engineRefusal.emplace(e);
        }
        return PrepareAsCql(text, prepare, &*engineRefusal);
    }

    Support::AutoPtr<DSI::DSIMetadataSource> CODataEngine::MakeNewMetadataTable(
        DSI::DSIMetadataTableId in_metadataTableId, const DSI::DSIMetadataRestrictions& in_restrictions,
        const Support::quarn_wstring& in_escapeChar, const Support::quarn_wstring& in_identifierQuote,
        bool in_filterAsIdentifier)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "MakeNewMetadataTable");
        // Every catalog function, also those the connection could answer
        // without the node: a ping of a client library's (SQLTables) must
        // not find such a connection usable.
        m_client->RefuseSessionOfOtherProcess();
        m_isMetadataOnly = true;
        m_catalogSchemaRead = false;
        using Source = Support::AutoPtr<DSI::DSIMetadataSource>;
        switch (in_metadataTableId)
        {
            case DSI::DSI_MDT_TABLES:
            case DSI::DSI_MDT_COLUMNS:
                if (NamesOtherCatalog(in_restrictions, DSI::DSI_CATALOG_NAME_COLUMN_TAG))
                {
                    return Source(new DSI::DSIEmptyMetadataSource(in_restrictions));
                }
                RefreshSchemaForCatalog();
                // Identifier arguments (SQL_ATTR_METADATA_ID) match names in
                // any letter case unless quoted: every candidate is generated
                // and the request's own filters choose.
                SchemaGenerator::GenerateTables(*m_client, m_tableCache,
                                                RestrictionOrNull(in_restrictions, DSI::DSI_SCHEMA_NAME_COLUMN_TAG),
                                                RestrictionOrNull(in_restrictions, DSI::DSI_TABLE_NAME_COLUMN_TAG),
                                                in_filterAsIdentifier);
                return Source();
            case DSI::DSI_MDT_CATALOGS:
                return Source(new DriverSupport::DSCatalogOnlyMetadataSource(in_restrictions,
                                                                             Support::quarn_wstring(u"Cassandra")));
            case DSI::DSI_MDT_SCHEMAS:
            {
                std::vector<Support::quarn_wstring> keyspaces;
                m_client->GetSchemas(keyspaces, StatementCancelFlag(GetStatement()), StatementDeadline(GetStatement()));
                return Source(new DriverSupport::DSSchemaOnlyMetadataSource(in_restrictions, keyspaces));
            }
            case DSI::DSI_MDT_FOREIGN_KEYS:
                if ((CO_QUERY_MODE_CQL == m_settings->QueryMode) ||
                    NamesOtherCatalog(in_restrictions, DSI::DSI_PKTABLE_CAT_COLUMN_TAG))
                {
                    return Source(new DSI::DSIEmptyMetadataSource(in_restrictions));
                }
                {
                    RefreshSchemaForCatalog();
                    SchemaGenerator::GenerateTables(*m_client, m_tableCache,
                                                    RestrictionOrNull(in_restrictions, DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG),
                                                    RestrictionOrNull(in_restrictions, DSI::DSI_PKTABLE_NAME_COLUMN_TAG),
                                                    in_filterAsIdentifier);
                    Support::quarn_wstring keyspace;
                    m_client->GetDefaultKeyspace(keyspace);
                    return Source(new COForeignKeysMetadataSource(in_restrictions, this, keyspace));
                }
            case DSI::DSI_MDT_PRIMARY_KEYS:
                RefreshSchemaForCatalog();
                return Source(new COPrimaryKeysMetadataSource(in_restrictions, this));
            case DSI::DSI_MDT_STATISTICS:
                RefreshSchemaForCatalog(true);
                return Source(new COStatisticsMetadataSource(in_restrictions, this));
            case DSI::DSI_MDT_SPECIAL_COLUMNS:
                RefreshSchemaForCatalog();
                return Source(new COSpecialColumnsMetadataSource(in_restrictions, this));
            case DSI::DSI_MDT_TYPE_INFO:
                return Source(new COTypeInfoMetadataSource(m_settings, in_restrictions, m_log, IsODBC3Behavior()));
            case DSI::DSI_MDT_PROCEDURES:
            case DSI::DSI_MDT_PROCEDURE_COLUMNS:
                // The connection reports no stored procedures: the engine's
                // dispatch refuses the request as an optional feature.
                return Source();
            default:
                return Source();
        }
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareWithSqlEngine(
        const Support::quarn_string& in_text, const Support::quarn_wstring& in_applicationText)
    {
        return PrepareUtf8(in_text, in_applicationText);
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::CreateQueryExecutor(
        Support::AutoPtr<SQLEngine::AEStatements> in_statements)
    {
        SQLEngine::ICoercionHandler* coercion = GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
        for (quarn_size_t i = 0; in_statements && (i < in_statements->GetCount()); ++i)
        {
            PrepareCounterWrites(in_statements->GetStatement(i), coercion);
            NoteColumnUses(in_statements->GetStatement(i));
        }
        return DSIExtSqlDataEngine::CreateQueryExecutor(std::move(in_statements));
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareAsCql(const Support::quarn_string& in_text, bool in_prepare,
                                                                     const Support::ErrorException* in_engineRefusal)
    {
        Support::quarn_string cql = in_text;
        RemoveCatalogQualifiers(cql);
        // A read-only connection writes nothing, whichever road the text
        // took: only queries go to the node.
        if (CQLQueryExecutor::IsNonQuery(cql) && IsReadOnlyConnection())
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, ENGINE_SQL_COMPONENT,
                                          Support::quarn_wstring(ENGINE_READ_ONLY_KEY),
                                          // the message reaches logs: no password in it
                                          {DSI::DSIStatementTextMasker::Mask(Support::quarn_wstring(
                                              cql.data(), static_cast<quarn_int32>(cql.size()), Support::ENC_UTF8))});
        }
        try
        {
            // CQL goes to the node without values, so a marker in it could
            // only fail there, with a count of bind variables that does not
            // say why: the refusal names the mode instead.
            const size_t markers = CountBindMarkers(cql);
            if (0 != markers)
            {
                throw Support::ErrorException(
                    Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT,
                    Support::quarn_wstring(u"COCqlTakesNoParameters"),
                    {Support::NumberConverter::ConvertUInt64ToWString(static_cast<quarn_uint64>(markers))});
            }
            Support::AutoPtr<CQLQueryExecutor> executor(
                new CQLQueryExecutor(m_log, m_client, cql, in_prepare, GetStatement()));
            if (nullptr != in_engineRefusal)
            {
                executor->KeepEngineRefusal(*in_engineRefusal);
            }
            return Support::AutoPtr<DSI::IQueryExecutor>(executor.Detach());
        }
        catch (const Support::ErrorException& e)
        {
            if (nullptr == in_engineRefusal)
            {
                throw;
            }
            throw BothRefusals(*in_engineRefusal, e);
        }
    }

    bool CODataEngine::IsReadOnlyConnection()
    {
        const DSI::DSIPropertyValue value = GetStatement()->GetParentConnection()->GetProperty(
            DSI::DSI_CONN_DATA_SOURCE_READ_ONLY);
        return value && (Support::quarn_wstring(u"Y") == value->GetWStringValue());
    }
}
}
