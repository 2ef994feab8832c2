// AECreateTable: CREATE TABLE with its column definitions.
#include "SQLEngine/AETree/Statement/AECreateTable.h"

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
    // CREATE TABLE.

    AECreateTable::AECreateTable(Support::SharedPtr<TableSpecification> in_tableSpecification)
        : m_tableSpecification(std::move(in_tableSpecification))
    {
        // The member is tested because the parameter was already moved from in the initializer
        // list. After this check a constructed node has a table specification.
        if (m_tableSpecification.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AECreateTable::~AECreateTable() = default;

    void AECreateTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateTable(this); }

    // Shares the specification with this node instead of duplicating it, so a change to that
    // object through one node shows in the other.
    AECreateTable* AECreateTable::Clone() const { return new AECreateTable(m_tableSpecification); }

    quarn_wstring AECreateTable::GetLogString() const { return quarn_wstring(u"AECreateTable"); }

    void AECreateTable::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AECreateTable::GetExecutedSQLInfo() const
    {
        // One object for all CREATE TABLE nodes, made at the first call; callers may keep the
        // reference after the node is gone.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_TABLE);
        return s_info;
    }
}
}
