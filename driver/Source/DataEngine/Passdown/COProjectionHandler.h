// COProjectionHandler: narrows the columns a driver table fetches to those a
// projection over it reads.  It takes plain columns only (Cassandra computes
// nothing the engine asks for), so a select list of columns disappears into
// the table and any other item stays with the engine over the narrowed
// table.  It works on a private copy of the table: the table the optimizer
// still holds keeps its full column list.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Passdown/DSIExtAbstractProjectionHandler.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COTable;

    class COProjectionHandler : public SQLEngine::DSIExtAbstractProjectionHandler
    {
    public:
        explicit COProjectionHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table);
        ~COProjectionHandler() override;

        Support::SharedPtr<SQLEngine::DSIExtResultSet> TakeResult() override;
        bool PassdownColumn(SQLEngine::AEColumn* in_node, const Support::quarn_wstring* in_alias) override;

    private:
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        bool m_isProjected;
        std::vector<quarn_uint16> m_mappings;
        Support::SharedPtr<COTable> m_tableCopy;
    };
}
}
