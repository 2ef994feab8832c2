// AEDropIndex: DROP INDEX.
#include "SQLEngine/AETree/Statement/AEDropIndex.h"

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
    // DROP INDEX.

    AEDropIndex::AEDropIndex(const quarn_wstring& in_indexName, Support::SharedPtr<DSIExtSimpleResultSet> in_table)
        : m_indexName(in_indexName), m_table(std::move(in_table))
    {
    }

    AEDropIndex::~AEDropIndex() = default;

    void AEDropIndex::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDropIndex(this); }

    // The copy gets the name and another SharedPtr to the same result set, so the table object
    // stays alive as long as either node does.
    AEDropIndex* AEDropIndex::Clone() const { return new AEDropIndex(m_indexName, m_table); }

    quarn_wstring AEDropIndex::GetLogString() const { return quarn_wstring(u"AEDropIndex"); }

    // Adds no test of the name or table to those of the base class.
    void AEDropIndex::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AEDropIndex::GetExecutedSQLInfo() const
    {
        // Created on the first call and then reused by all AEDropIndex nodes.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DROP_INDEX);
        return s_info;
    }
}
}
