// The catalog query manager: it owns the metadata result and closes its
// cursor when it goes; it has no executor and is never prepared.
#include "ODBC/QueryManager/CatalogQueryManager.h"

#include "DSI/Core/IResult.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

CatalogQueryManager::CatalogQueryManager(Support::AutoPtr<DSI::IResult> in_result, Statement& in_statement)
    : QueryManager(in_statement), m_result(std::move(in_result))
{
}

CatalogQueryManager::~CatalogQueryManager()
{
    CloseCursor();
}

QueryExecutor& CatalogQueryManager::GetQueryExecutor()
{
    QUARN_THROW(ODBCInternalException(u"NoQueryExecutor"));
}

Quarn::DSI::IColumns* CatalogQueryManager::GetPrepareMetadata()
{
    // A catalog function is never prepared.
    QUARN_THROW(ODBCInternalException(u"NoQueryExecutor"));
}
