// The node bases of the execution tree (values and statements; the relational
// base has its own file) and the child iterator.
#include "SQLEngine/ETree/ETNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

#include <algorithm>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Steps through a node's children by index and supplies the base versions of the typed
    // accessors. The iterator borrows its node, which has to outlive it. The accessors throw the
    // invalid-operation error with their own name instead of returning null, so a caller must know
    // the kind of node before asking.
    ETNodeIterator::ETNodeIterator(ETNode* in_node) : m_index(0), m_node(in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // The count is read from the node at each call, not stored at construction.
    bool ETNodeIterator::HasMore() const { return m_index < m_node->GetChildCount(); }

    ETNode* ETNodeIterator::GetNext()
    {
        // Going past the end throws. With two children, the calls return child 0 and child 1, and
        // a third call fails.
        if (m_index >= m_node->GetChildCount())
        {
            QR_THROW_INVALID_OPERATION("GetNext");
        }
        // The index is raised before GetChild is entered, so a child whose lookup throws is not
        // tried again by the next call.
        return m_node->GetChild(m_index++);
    }

    ETConvertBase* ETValueExpr::GetAsETConvertBase() { QR_THROW_INVALID_OPERATION("GetAsETConvertBase"); }
    const ETParameter* ETValueExpr::GetAsParameter() const { QR_THROW_INVALID_OPERATION("GetAsParameter"); }
    ETParameter* ETValueExpr::GetAsParameter() { QR_THROW_INVALID_OPERATION("GetAsParameter"); }
    const ETColumnRef* ETValueExpr::GetAsColumnRef() const { QR_THROW_INVALID_OPERATION("GetAsColumnRef"); }
    ETColumnRef* ETValueExpr::GetAsColumnRef() { QR_THROW_INVALID_OPERATION("GetAsColumnRef"); }
    const ETNativeValueExpr* ETValueExpr::GetAsNativeValueExpr() const
    {
        QR_THROW_INVALID_OPERATION("GetAsNativeValueExpr");
    }
    ETNativeValueExpr* ETValueExpr::GetAsNativeValueExpr() { QR_THROW_INVALID_OPERATION("GetAsNativeValueExpr"); }
    const ETHashAggrFnWrapper* ETValueExpr::GetAsHashAggrFnWrapper() const
    {
        QR_THROW_INVALID_OPERATION("GetAsHashAggrFnWrapper");
    }
    ETHashAggrFnWrapper* ETValueExpr::GetAsHashAggrFnWrapper()
    {
        QR_THROW_INVALID_OPERATION("GetAsHashAggrFnWrapper");
    }

    // The statement accessors follow the same rule as the value ones: a wrong guess about the kind
    // fails loudly at the call.
    ETModifiedRowsStatement* ETStatement::GetAsModifiedRowsStatement()
    {
        QR_THROW_INVALID_OPERATION("GetAsModifiedRowsStatement");
    }
    ETProcedureCall* ETStatement::GetAsProcedureCall() { QR_THROW_INVALID_OPERATION("GetAsProcedureCall"); }
    ETQuery* ETStatement::GetAsQuery() { QR_THROW_INVALID_OPERATION("GetAsQuery"); }
    ETRowCountStatement* ETStatement::GetAsRowCountStatement() { QR_THROW_INVALID_OPERATION("GetAsRowCountStatement"); }
}
}
