#include "DataEngine/CODataEngine.h"

#include "Core/COConnection.h"
#include "Core/CassandraClient.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IStatement.h"
#include "DataEngine/CQLQueryExecutor.h"
#include "DataEngine/CQLTextCleanup.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"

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
        DSIDataEngine(in_statement),
        m_client(EngineConnection(in_statement)->GetClient()),
        m_settings(&EngineConnection(in_statement)->GetSettings()),
        m_log(in_statement->GetLog())
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "CODataEngine");
    }

    CODataEngine::~CODataEngine() = default;

    void CODataEngine::SetDirectExecution()
    {
        DSIDataEngine::SetDirectExecution();
        m_prepare = false;
    }

    Support::IWarningListener* CODataEngine::GetWarningListener()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "GetWarningListener");
        return GetStatement()->GetWarningListener();
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::Prepare(const Support::quarn_wstring& in_sqlQuery)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, ENGINE_NS, ENGINE_CLASS, "Prepare");
        Support::quarn_string text = in_sqlQuery.GetAsAnsiString(Support::ENC_UTF8);
        StripStatementTerminators(text);

        const quarn_uint32 mode = m_settings->QueryMode;
        if ((CO_QUERY_MODE_SQL != mode) && (CO_QUERY_MODE_SQL_WITH_CQL_FALLBACK != mode))
        {
            return PrepareAsCql(text);
        }

        const Support::quarn_string& separator = m_settings->VTTableNameSeparator;
        const bool namesVirtualTable =
            !separator.empty() && (Support::quarn_string::npos != in_sqlQuery.GetAsAnsiString(Support::ENC_UTF8).find(separator));
        if (!namesVirtualTable && RewriteTruncateTable(text))
        {
            return PrepareAsCql(text);
        }

        try
        {
            m_isMetadataOnly = false;
            return PrepareWithSqlEngine(Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()),
                                                               Support::ENC_UTF8));
        }
        catch (const Support::ErrorException& e)
        {
            if ((CO_QUERY_MODE_SQL == mode) || (e.GetMessageKeyOrText() == Support::quarn_wstring(ENGINE_READ_ONLY_KEY)))
            {
                throw;
            }
            if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
            {
                Support::SharedPtr<DSI::IMessageSource> messages = GetStatement()->GetMessageSource();
                const Support::quarn_string reason = e.GetMessageText(messages.Get(), "en-US").GetAsAnsiString(Support::ENC_UTF8);
                QUARN_LOG_INFO(m_log, ENGINE_NS, ENGINE_CLASS, "Prepare",
                               "The query failed to be parsed as SQL: %s. Falling back to trying CQL.", reason.c_str());
            }
            m_isMetadataOnly = true;
        }
        return PrepareAsCql(text);
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareWithSqlEngine(const Support::quarn_wstring& in_text)
    {
        return DSIDataEngine::Prepare(in_text);
    }

    Support::AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareAsCql(const Support::quarn_string& in_text)
    {
        Support::quarn_string cql = in_text;
        RemoveCatalogQualifiers(cql);
        // A read-only connection writes nothing, whichever road the text
        // took: only queries go to the node.
        if (CQLQueryExecutor::IsNonQuery(cql) && IsReadOnlyConnection())
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, ENGINE_SQL_COMPONENT,
                                          Support::quarn_wstring(ENGINE_READ_ONLY_KEY),
                                          {Support::quarn_wstring(cql.data(), static_cast<quarn_int32>(cql.size()),
                                                                  Support::ENC_UTF8)});
        }
        return Support::AutoPtr<DSI::IQueryExecutor>(new CQLQueryExecutor(m_log, m_client, cql, m_prepare));
    }

    bool CODataEngine::IsReadOnlyConnection()
    {
        const DSI::DSIPropertyValue value = GetStatement()->GetParentConnection()->GetProperty(
            DSI::DSI_CONN_DATA_SOURCE_READ_ONLY);
        return value && (Support::quarn_wstring(u"Y") == value->GetWStringValue());
    }
}
}
