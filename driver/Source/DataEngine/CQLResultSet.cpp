#include "DataEngine/CQLResultSet.h"

#include "Core/CassandraClient.h"
#include "Core/ResultPaging.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* RESULT_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* RESULT_CLASS = "CQLResultSet";
    }

    CQLResultSet::CQLResultSet(StatementContext* in_context, CassandraClient* in_client, Support::ILogger* in_log) :
        m_context(in_context),
        m_columns(true),
        m_client(in_client),
        m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "CQLResultSet");
        m_client->GetResultSetMetadata(*m_context, Support::quarn_wstring(), Support::quarn_wstring(), m_columns);
    }

    bool CQLResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                    quarn_unsigned_native in_maxSize)
    {
        return m_client->RetrieveData(in_column, in_column, io_data, in_offset,
                                      static_cast<quarn_signed_native>(in_maxSize), *m_context);
    }

    quarn_unsigned_native CQLResultSet::GetRowCount()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "GetRowCount");
        return static_cast<quarn_unsigned_native>(static_cast<quarn_uint32>(m_rowCount));
    }

    DSI::IColumns* CQLResultSet::GetSelectColumns()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "GetSelectColumns");
        return &m_columns;
    }

    void CQLResultSet::DoCloseCursor()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "DoCloseCursor");
        m_context->m_elementIterator.Reset();
        m_context->m_rowIterator.Reset();
        m_context->m_result.Reset();
        m_context->m_elementIndex = -1;
        m_context->m_elementFlags[0] = false;
        m_context->m_elementFlags[1] = false;
    }

    bool CQLResultSet::MoveToNextRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "MoveToNextRow");
        const bool paging = m_client->GetSettings()->EnablePaging;
        if (paging)
        {
            // The next page goes through the session the client holds now.
            m_context->m_session = m_client->GetSession();
        }
        return FetchNextRow(*m_context, paging);
    }
}
}
