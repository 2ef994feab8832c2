// AETreeManipulator: value-expression replacement at every place a value
// may stand in a query.
//
// The two-operand places are reached through the template instance the
// parent derives from, so a parent class is needed only where it has a place
// of its own (the ELSE of a CASE, the case operand, the ESCAPE of a LIKE).
#include "SQLEngine/AEManipulator/AETreeManipulator.h"


#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

#include "SQLEngine/AETree/Value/AECaseExprBase.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using ValuePtr = Support::SharedPtr<AEValueExpr>;

    // Arithmetic and the simple WHEN clause: two shared values.
    using ValueOverValues = AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, ValuePtr, ValuePtr>;
    // The searched WHEN clause: a condition and a shared THEN value.
    using ValueOverConditionAndValue =
        AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>, ValuePtr>;
    // Predicates over two values (LIKE among them).
    using ConditionOverValues = AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr, ValuePtr, ValuePtr>;
    // The SET clause: a column and the value assigned to it.
    using SetClauseBase = AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>, ValuePtr>;

    [[noreturn]] void RefuseReplacement() { QR_THROW_INVALID_OPERATION("ReplaceValueExpr"); }

    /// The parent as the template instance of its places; a parent of its
    /// kind that is not one is a malformed tree.
    template <typename Instance>
    Instance* AsInstance(AENode* in_parent)
    {
        Instance* instance = dynamic_cast<Instance*>(in_parent);
        if (nullptr == instance)
        {
            AE_THROW_INVALID_AET();
        }
        return instance;
    }

    /// The right place (the only value place of some parents), when it
    /// holds the node.
    template <typename Instance>
    ValuePtr ReplaceRight(Instance* io_parent, AEValueExpr* in_old, ValuePtr in_new)
    {
        if (io_parent->GetRightOperand() == in_old)
        {
            ValuePtr old = io_parent->TakeRightOperand();
            io_parent->SetRightOperand(std::move(in_new));
            return old;
        }
        return ValuePtr();
    }

    /// Left, else right: the place of a two-value parent that holds the node.
    template <typename Instance>
    ValuePtr ReplaceLeftOrRight(Instance* io_parent, AEValueExpr* in_old, ValuePtr in_new)
    {
        if (io_parent->GetLeftOperand() == in_old)
        {
            ValuePtr old = io_parent->TakeLeftOperand();
            io_parent->SetLeftOperand(std::move(in_new));
            return old;
        }
        if (io_parent->GetRightOperand() == in_old)
        {
            ValuePtr old = io_parent->TakeRightOperand();
            io_parent->SetRightOperand(std::move(in_new));
            return old;
        }
        return ValuePtr();
    }

    ValuePtr ReplaceInValueParent(AEValueExpr* io_parent, AEValueExpr* in_old, ValuePtr in_new)
    {
        if (io_parent->IsBinaryValueExpr())
        {
            return ReplaceLeftOrRight(AsInstance<ValueOverValues>(io_parent), in_old, std::move(in_new));
        }
        if (io_parent->IsUnaryValueExpr())
        {
            AEUnaryValueExpr* unary = io_parent->GetAsUnaryValueExpr();
            if (unary->GetOperand() != in_old)
            {
                return ValuePtr();
            }
            ValuePtr old = unary->TakeOperand();
            unary->SetOperand(std::move(in_new));
            return old;
        }
        switch (io_parent->GetNodeType())
        {
            case AE_NT_VX_SEARCHEDCASE:
            {
                AECaseExprBase* caseExpr = AsInstance<AECaseExprBase>(io_parent);
                if (!caseExpr->HasElseClause() || (caseExpr->GetElseClause() != in_old))
                {
                    return ValuePtr();
                }
                ValuePtr old = caseExpr->TakeElseClause();
                caseExpr->SetElseClause(std::move(in_new));
                return old;
            }
            case AE_NT_VX_SIMPLECASE:
            {
                AESimpleCase* caseExpr = AsInstance<AESimpleCase>(io_parent);
                if (caseExpr->GetCaseOperand() == in_old)
                {
                    ValuePtr old = caseExpr->TakeCaseOperand();
                    caseExpr->SetCaseOperand(std::move(in_new));
                    return old;
                }
                if (!caseExpr->HasElseClause() || (caseExpr->GetElseClause() != in_old))
                {
                    return ValuePtr();
                }
                ValuePtr old = caseExpr->TakeElseClause();
                caseExpr->SetElseClause(std::move(in_new));
                return old;
            }
            case AE_NT_VX_SEARCHEDWHENCLAUSE:
                return ReplaceRight(AsInstance<ValueOverConditionAndValue>(io_parent), in_old, std::move(in_new));
            case AE_NT_VX_SIMPLEWHENCLAUSE:
                return ReplaceLeftOrRight(AsInstance<ValueOverValues>(io_parent), in_old, std::move(in_new));
            default: RefuseReplacement();
        }
    }

    ValuePtr ReplaceInConditionParent(AEBooleanExpr* io_parent, AEValueExpr* in_old, ValuePtr in_new)
    {
        if (AE_NT_BX_LIKE != io_parent->GetNodeType())
        {
            RefuseReplacement();
        }
        ValuePtr old = ReplaceLeftOrRight(AsInstance<ConditionOverValues>(io_parent), in_old, in_new);
        if (old.IsNull())
        {
            AELikePredicate* like = io_parent->GetAsLikePredicate();
            if (like->HasEscapeCharacter() && (like->GetEscapeCharacter() == in_old))
            {
                old = like->TakeEscapeCharacter();
                like->SetEscapeCharacter(std::move(in_new));
            }
        }
        return old;
    }

    ValuePtr ReplaceInRelationalParent(AERelationalExpr* io_parent, AEValueExpr* in_old, ValuePtr in_new)
    {
        if (AE_NT_RX_TOP != io_parent->GetNodeType())
        {
            RefuseReplacement();
        }
        AETop* top = io_parent->GetAsTop();
        if (top->GetTopValueExpr() == in_old)
        {
            return top->ReplaceTopValueExpr(std::move(in_new));
        }
        if (top->GetSkipValueExpr() == in_old)
        {
            return top->ReplaceSkipValueExpr(std::move(in_new));
        }
        return ValuePtr();
    }
}

    Support::SharedPtr<AEValueExpr> AETreeManipulator::ReplaceValueExpr(AEValueExpr* in_toReplace,
                                                                        Support::AutoPtr<AEValueExpr> in_toReplaceWith)
    {
        QUARN_ASSERT(in_toReplace);
        QUARN_ASSERT(!in_toReplaceWith.IsNull());
        // Held shared from here, so a refusal releases it.
        ValuePtr replacement(in_toReplaceWith.Detach());
        AENode* parent = in_toReplace->GetParent();
        QUARN_ASSERT(parent);

        ValuePtr old;
        if (AE_NT_VALUELIST == parent->GetNodeType())
        {
            AEValueList* list = parent->GetAsValueList();
            quarn_uint32 position = 0;
            if (list->FindNodeByIdentity(in_toReplace, position))
            {
                old = list->ReplaceNode(position, std::move(replacement));
            }
        }
        else if (parent->IsValueExpr())
        {
            old = ReplaceInValueParent(parent->GetAsValueExpr(), in_toReplace, std::move(replacement));
        }
        else if (parent->IsBooleanExpr())
        {
            old = ReplaceInConditionParent(parent->GetAsBooleanExpr(), in_toReplace, std::move(replacement));
        }
        else if (parent->IsRelationalExpr())
        {
            old = ReplaceInRelationalParent(parent->GetAsRelationalExpr(), in_toReplace, std::move(replacement));
        }
        else if (AE_NT_SETCLAUSE == parent->GetNodeType())
        {
            old = ReplaceRight(AsInstance<SetClauseBase>(parent), in_toReplace, std::move(replacement));
        }
        else
        {
            RefuseReplacement();
        }
        // The node was not at any place of its parent: a caller's broken tree.
        QUARN_ASSERT(!old.IsNull() && "in_toReplace stands at a place of its parent");
        return old;
    }
}
}
