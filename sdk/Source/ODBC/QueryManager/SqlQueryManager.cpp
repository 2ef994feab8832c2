// The SQL query manager's answers, all from its query executor.
#include "ODBC/QueryManager/SqlQueryManager.h"

#include "DSI/Core/IQueryExecutor.h"

using namespace Quarn::ODBC;

SqlQueryManager::SqlQueryManager(QueryPrepareMode in_mode, DSI::IDataEngine& in_dataEngine,
                                 const Support::quarn_wstring& in_text, Statement& in_statement,
                                 const Support::quarn_string* in_utf8Text)
    : QueryManager(in_statement), m_queryExecutor(in_mode, in_dataEngine, in_text, in_statement, in_utf8Text)
{
}

// m_queryExecutor is destroyed before the base class's m_cursor, so waiting for the base
// destructor would leave the cursor with a result already gone.
SqlQueryManager::~SqlQueryManager()
{
    // The cursor walks a result the executor owns.
    CloseCursor();
}

Quarn::DSI::IResult* SqlQueryManager::GetCurrentResult()
{
    return m_queryExecutor.GetCurrentResult();
}

// The cursor belongs to the present result, so it is closed before the executor moves on. The next
// fetch opens one over the new result.
bool SqlQueryManager::MoveToNextResult()
{
    if (HasCursor())
    {
        CloseCursor();
    }
    return m_queryExecutor.MoveToNextResult();
}

// Asks the DSI executor inside m_queryExecutor, as GetPrepareMetadata does.
quarn_uint16 SqlQueryManager::GetNumParams()
{
    return m_queryExecutor.GetDSIQueryExecutor().GetNumParams();
}

Quarn::DSI::IColumns* SqlQueryManager::GetPrepareMetadata()
{
    return m_queryExecutor.GetDSIQueryExecutor().GetPrepareMetadata();
}

void SqlQueryManager::Cancel(bool in_executing)
{
    m_queryExecutor.Cancel(in_executing);
}
