// AECreateIndex: CREATE INDEX, the index's name, table and columns.
#include "SQLEngine/AETree/Statement/AECreateIndex.h"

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
    // CREATE INDEX.

    AECreateIndex::AECreateIndex(const quarn_wstring& in_indexName, const std::vector<DSIExtIndexColumn>& in_columns,
                                 const quarn_wstring& in_indexType, bool in_isUnique,
                                 Support::SharedPtr<DSIExtSimpleResultSet> in_table)
        : m_indexName(in_indexName),
          m_columns(in_columns),
          m_indexType(in_indexType),
          m_isUnique(in_isUnique),
          m_table(std::move(in_table))
    {
    }

    AECreateIndex::~AECreateIndex() = default;

    void AECreateIndex::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateIndex(this); }

    AECreateIndex* AECreateIndex::Clone() const
    {
        // The copy goes through the ordinary constructor, so a member added to this class has to
        // be passed here as well or the copy loses it. The table goes over as a SharedPtr: the
        // copy and this node refer to the same result set, and neither owns it alone.
        return new AECreateIndex(m_indexName, m_columns, m_indexType, m_isUnique, m_table);
    }

    quarn_wstring AECreateIndex::GetLogString() const { return quarn_wstring(u"AECreateIndex"); }

    void AECreateIndex::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AECreateIndex::GetExecutedSQLInfo() const
    {
        // Built at the first call and kept for the life of the program, so the returned reference
        // outlives this node and is the same for all CREATE INDEX nodes.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_INDEX);
        return s_info;
    }
}
}
