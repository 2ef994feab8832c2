// AENodeUtils: node-kind tests and views of the tree rewrites.
//
// The set operations derive from the two-operand relational base without
// answering its kind test, so the binary view asks the class itself.
#include "SQLEngine/AEManipulator/AENodeUtils.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEBinaryBooleanExpr* GetAsBinaryBooleanExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->GetAsBooleanExpr()->GetAsBinaryBooleanExpr();
    }

    AEBinaryRelationalExpr* GetAsBinaryRelationalExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* relational = in_node->GetAsRelationalExpr();
        AEBinaryRelationalExpr* binary = dynamic_cast<AEBinaryRelationalExpr*>(relational);
        if (nullptr == binary)
        {
            return relational->GetAsBinaryRelationalExpr();
        }
        return binary;
    }

    AEQuery* GetAsQuery(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->GetAsStatement()->GetAsQuery();
    }

    AESelect* GetAsSelect(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->GetAsRelationalExpr()->GetAsSelect();
    }

    AESort* GetAsSort(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->GetAsQueryOperation()->GetAsSort();
    }

    AEUnaryRelationalExpr* GetAsUnaryRelationalExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->GetAsRelationalExpr()->GetAsUnaryRelationalExpr();
    }

    bool IsBinaryRelationalExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!in_node->IsRelationalExpr())
        {
            return false;
        }
        AERelationalExpr* relational = in_node->GetAsRelationalExpr();
        return relational->IsBinaryRelationalExpr() || (nullptr != dynamic_cast<AEBinaryRelationalExpr*>(relational));
    }

    bool IsUnaryRelationalExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        return in_node->IsRelationalExpr() && in_node->GetAsRelationalExpr()->IsUnaryRelationalExpr();
    }

    bool IsOuterJoin(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (AE_NT_RX_JOIN != in_node->GetNodeType())
        {
            return false;
        }
        AEJoinType type = in_node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType();
        return (AE_LEFT_OUTER_JOIN == type) || (AE_RIGHT_OUTER_JOIN == type) || (AE_FULL_OUTER_JOIN == type);
    }
}
}
