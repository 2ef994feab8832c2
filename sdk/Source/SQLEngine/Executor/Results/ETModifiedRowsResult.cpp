// ETModifiedRowsResult: the table of a DML statement's modified rows as
// its only result.
#include "SQLEngine/Results/ETModifiedRowsResult.h"

#include <limits>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    ETModifiedRowsResult::ETModifiedRowsResult(Support::SharedPtr<DSIExtResultSet> in_table) :
        m_table(std::move(in_table))
    {
        QUARN_ASSERT(!m_table.IsNull());
    }

    ETModifiedRowsResult::~ETModifiedRowsResult()
    {
        // The results go before the table they were read from.
        Clear();
        m_table.Reset();
    }
}
}
