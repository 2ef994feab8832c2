// AEInsertDefaults: INSERT ... DEFAULT VALUES.
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Represents an INSERT that names a table and supplies no values; the table is its
        // operand, and the reported kind is the one plain INSERT statements report.
        const DSI::ExecutedSQLInfo s_insertDefaultsInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_INSERT);
    }

    AEInsertDefaults::AEInsertDefaults(Support::AutoPtr<AETable> in_table) : AEInsertDefaultsBase(std::move(in_table)) {}

    AEInsertDefaults::AEInsertDefaults(const AEInsertDefaults& in_other) : AEInsertDefaultsBase(in_other)
    {
        // A source without a table gives a copy without one. Otherwise the table is cloned, so
        // each statement owns its own.
        if (nullptr != in_other.GetOperand())
        {
            SetOperand(Support::AutoPtr<AETable>(in_other.GetOperand()->Clone()));
        }
    }

    void AEInsertDefaults::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitInsertDefaults(this); }
    // The caller owns the returned node.
    AEInsertDefaults* AEInsertDefaults::Clone() const { return new AEInsertDefaults(*this); }
    quarn_wstring AEInsertDefaults::GetLogString() const { return quarn_wstring(u"AEInsertDefaults"); }
    const DSI::ExecutedSQLInfo& AEInsertDefaults::GetExecutedSQLInfo() const { return s_insertDefaultsInfo; }
}
}
