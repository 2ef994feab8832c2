// AEDropTable: DROP TABLE.
#include "SQLEngine/AETree/Statement/AEDropTable.h"

#include "DSI/Core/DSIStatementKinds.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // DROP TABLE.

    AEDropTable::AEDropTable(const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName,
                             const quarn_wstring& in_tableName)
        : m_catalogName(in_catalogName), m_schemaName(in_schemaName), m_tableName(in_tableName)
    {
    }

    AEDropTable::~AEDropTable() = default;

    void AEDropTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDropTable(this); }

    // Both this call and the constructor order the names as catalog, schema, table. They have one
    // type, so a swapped pair would compile and make a copy that names a different table.
    AEDropTable* AEDropTable::Clone() const { return new AEDropTable(m_catalogName, m_schemaName, m_tableName); }

    quarn_wstring AEDropTable::GetLogString() const { return quarn_wstring(u"AEDropTable"); }

    // Only the base class's checks: whether the table exists is not looked up here.
    void AEDropTable::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AEDropTable::GetExecutedSQLInfo() const
    {
        // Initialized at the first call; the reference does not depend on the life of the node.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DROP_TABLE);
        return s_info;
    }
}
}
