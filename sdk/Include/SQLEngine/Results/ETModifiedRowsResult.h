// ETModifiedRowsResult: the rows a DML statement modified, as a result list
// of one result set; it keeps the table that holds them.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtResultSet;

    class ETModifiedRowsResult : public DSI::DSIResults
    {
    public:
        /// A null table is an assertion failure.
        explicit ETModifiedRowsResult(Support::SharedPtr<DSIExtResultSet> in_table);
        ~ETModifiedRowsResult() override;

    private:
        Support::SharedPtr<DSIExtResultSet> m_table;
    };
}
}
