// The default ODBC semantics: the current catalog of a statement's
// connection, and the row-limit notification a data source must not reach.
#include "DSI/Core/ODBCSemantics.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    // Resolves the catalog through the statement's parent connection, read as a wide-string
    // connection property, so the statement must not be null; OnRowLimitReached is a trap that
    // aborts when a row limit is reached without its own handling.
    Support::quarn_wstring ODBCSemantics::GetCurrentCatalog(quarn_int32, IStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        const DSIPropertyValue catalog = in_statement->GetParentConnection()->GetProperty(DSI_CONN_CURRENT_CATALOG);
        return catalog->GetWStringValue();
    }

    void ODBCSemantics::OnRowLimitReached(IStatement* in_statement)
    {
        // Both paths abort; the test only picks the message. A nonzero limit shows that
        // GetRowLimit was overridden without this method, while zero means that no limit existed
        // to be reached.
        if (0 != GetRowLimit(in_statement))
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                                 "OnRowLimitReached must be overriden if GetRowLimit is.");
        }
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                             "Should never be called, unless GetRowLimit is overriden.");
    }
}
}
