// CatalogQueryManager: the query manager of a catalog function; its one
// result is the metadata result the data engine made for the call.
#pragma once

#include "ODBC/QueryManager/QueryManager.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class CatalogQueryManager : public QueryManager
    {
    public:
        CatalogQueryManager(Support::AutoPtr<DSI::IResult> in_result, Statement& in_statement);
        ~CatalogQueryManager() override;

        QueryExecutor& GetQueryExecutor() override;
        DSI::IResult* GetCurrentResult() override { return m_result.Get(); }
        DSI::IColumns* GetPrepareMetadata() override;
        void Cancel(bool) override {}

    private:
        Support::AutoPtr<DSI::IResult> m_result;
    };
}
}
