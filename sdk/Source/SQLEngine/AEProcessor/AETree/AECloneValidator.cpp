// AECloneValidator: the walk that re-binds a copied tree's cross references.
//
// Most visits only walk some of a node's children in child order, and record
// the node first or last; they go through the node interface, so a visit
// needs no more of its class than the class itself. The node classes that
// other parts of the engine define are included where they exist; until a
// class exists no node of its kind can reach the walk.
#include "SQLEngine/AETree/AECloneValidator.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
// Every node class the walk visits is complete here, so none of them is
// passed over as one that does not exist.
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Re-binds the cross references of a copied tree, which after copying still point at relations
    // and with clauses of the original. Validate drives the walk over a stack of pending nodes,
    // and the visits put children on that stack through Defer or walk them at once through a
    // nested Validate. Visits of relations and with clauses record the copy under its origin
    // through CacheClone; visits of columns, proxy columns and common table expressions ask
    // GetClone for the copy and switch their pointer to it. A target must therefore be recorded
    // before a reference to it is visited, and this fixes the order of steps in the visits.
    template <typename T, typename = void>
    struct CloneValidatorNodeIsComplete : std::false_type
    {
    };

    // Chosen when sizeof(T) is well formed, that is, when the class is defined and not just
    // declared; otherwise substitution fails and the false case above remains. The answer is
    // settled where the template is first instantiated for a class, so the node headers must stay
    // above that point.
    template <typename T>
    struct CloneValidatorNodeIsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type
    {
    };

    /// The node face of a visited node; null only for a class that does not
    /// exist here, whose nodes therefore never reach the walk.
    template <typename T>
    AENode* CloneValidatorNode(T* in_node)
    {
        QUARN_ASSERT(in_node);
        // The branch not taken is discarded at compile time. Without if constexpr the conversion
        // from T* to AENode* would have to compile for a class that is just declared, whose base
        // is not known.
        if constexpr (CloneValidatorNodeIsComplete<T>::value)
        {
            return in_node;
        }
        else
        {
            return nullptr;
        }
    }
}

    // Walks the tree depth first with m_pending as an explicit stack, so depth reached through
    // Defer costs no call stack. A visit may call Validate again: the nested walk works above its
    // own bottom mark and returns when its subtree is done, leaving the outer walk's nodes
    // untouched. That is how a visit gets a child finished before its own next step.
    void AECloneValidator::Validate(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        // The nodes below the bottom mark belong to the walk that called in;
        // this walk ends when it has taken back everything above it.
        const std::size_t bottom = m_pending.size();
        m_pending.push_back(io_node);
        // Counts the walks now running, nested ones included; Defer reads it to tell whether a
        // loop will pick its node up. The count goes down on both the normal and the throwing way
        // out.
        ++m_walks;
        try
        {
            while (m_pending.size() > bottom)
            {
                AENode* node = m_pending.back();
                // The node comes off before its visit because the visit pushes onto the same
                // vector. Popping later would remove one of its children instead.
                m_pending.pop_back();
                // Entries from mark upward are those queued by this visit; those below it are
                // older and keep their order. If a node queues B and then C, the reverse leaves C,
                // B, so B is popped first and everything under B is done before C is taken.
                const std::size_t mark = m_pending.size();
                node->AcceptVisitor(*this);
                // The visit queued what it leaves to the walk in child order;
                // the first of them is taken next.
                std::reverse(m_pending.begin() + static_cast<std::ptrdiff_t>(mark), m_pending.end());
            }
        }
        catch (...)
        {
            // Drops what this walk still had pending, so an outer walk or a later call finds the
            // stack as it was on entry. Copies already recorded in the two maps stay there, and
            // pointers already switched are not switched back.
            m_pending.resize(bottom);
            --m_walks;
            throw;
        }
        --m_walks;
    }

    // Queues a node for the running walk. Its visit starts after the current visit has returned,
    // so a caller must not count on the node's relations being recorded yet; a visit that needs
    // this calls Validate. The node must not be null.
    void AECloneValidator::Defer(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        if (0 == m_walks)
        {
            // Not inside a walk: nothing would take the node later.
            Validate(io_node);
            return;
        }
        m_pending.push_back(io_node);
    }

    // Files a copied relation under the address of the relation it was made from, which is the
    // address that the unbound references still hold. A relation without an origin is refused, as
    // no reference could be matched to it. The map holds plain pointers, so the copy has to
    // outlive its use here.
    void AECloneValidator::CacheClone(AERelationalExpr* in_clone)
    {
        QUARN_ASSERT(in_clone);
        const AERelationalExpr* origin = in_clone->GetOrigin();
        if (nullptr == origin)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // An origin is recorded once. A second copy would make the lookup ambiguous, and emplace
        // would keep the first entry, so walking the same copied relation twice with one validator
        // trips this assertion.
        QUARN_ASSERT(m_cloneMap.end() == m_cloneMap.find(origin));
        m_cloneMap.emplace(origin, in_clone);
    }

    // With clauses have a map of their own, filled under the same rules: an origin is required and
    // may be recorded once. VisitCommonTableExpr reads it back.
    void AECloneValidator::CacheClone(AEWithClause* in_clone)
    {
        QUARN_ASSERT(in_clone);
        const AEWithClause* origin = in_clone->GetOrigin();
        if (nullptr == origin)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(m_withClauseCloneMap.end() == m_withClauseCloneMap.find(origin));
        m_withClauseCloneMap.emplace(origin, in_clone);
    }

    // Finds the copy by the address of the original. A miss means that the relation has not been
    // visited yet or lies outside the copied tree, and it throws instead of leaving the reference
    // on the original.
    AERelationalExpr* AECloneValidator::GetClone(const AERelationalExpr& in_original) const
    {
        auto iter = m_cloneMap.find(&in_original);
        if (m_cloneMap.end() == iter)
        {
            QR_THROW_LOGIC_ERROR();
        }
        // Checks the entry in the other direction: the copy must still name the looked-up relation
        // as its origin.
        QUARN_ASSERT(iter->second && (iter->second->GetOrigin() == &in_original));
        return iter->second;
    }

    // Looks in the with clause map. It throws when the clause has not been recorded, so
    // VisitWithClause must have run for the copied clause first.
    AEWithClause* AECloneValidator::GetClone(const AEWithClause& in_original) const
    {
        auto iter = m_withClauseCloneMap.find(&in_original);
        if (m_withClauseCloneMap.end() == iter)
        {
            QR_THROW_LOGIC_ERROR();
        }
        QUARN_ASSERT(iter->second && (iter->second->GetOrigin() == &in_original));
        return iter->second;
    }

    // Queues the children from index in_first on, in child order: with three children and in_first
    // 1, children 1 and 2 are queued. An in_first at or past the child count queues nothing. A
    // null node is accepted because CloneValidatorNode can return one.
    void AECloneValidator::ValidateChildren(AENode* in_node, quarn_uint32 in_first)
    {
        if (nullptr == in_node)
        {
            return;
        }
        const quarn_uint32 count = in_node->GetChildCount();
        for (quarn_uint32 i = in_first; i < count; ++i)
        {
            AENode* child = in_node->GetChild(i);
            // Empty child slots are passed over here, since Defer asserts that its node is not
            // null.
            if (nullptr != child)
            {
                Defer(child);
            }
        }
    }

    // Both operands must be present: unlike ValidateChildren, there is no test for an empty slot
    // before Defer. The left operand is queued first and so is walked first.
    void AECloneValidator::ValidateBinaryValueExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        Defer(in_node->GetChild(0));
        Defer(in_node->GetChild(1));
    }

    // Takes child 0 and no other, and requires it to be there. Aggregate functions and renames
    // come through here as well as negation.
    void AECloneValidator::ValidateUnaryValueExpr(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        Defer(in_node->GetChild(0));
    }

// The visits that walk every child of their node in child order.
#define AE_CLONE_VISIT_CHILDREN(Name, Class)                                  \
    void AECloneValidator::Visit##Name(Class* in_node)                       \
    {                                                                         \
        ValidateChildren(CloneValidatorNode(in_node));                        \
    }

// The visits that walk only the operand (child 0).
#define AE_CLONE_VISIT_OPERAND(Name, Class)                                   \
    void AECloneValidator::Visit##Name(Class* in_node)                       \
    {                                                                         \
        AENode* node = CloneValidatorNode(in_node);                           \
        if (nullptr != node)                                                  \
        {                                                                     \
            Defer(node->GetChild(0));                                         \
        }                                                                     \
    }

// The visits of leaves without cross references.
#define AE_CLONE_VISIT_NOTHING(Name, Class)                                   \
    void AECloneValidator::Visit##Name(Class* in_node) { CloneValidatorNode(in_node); }

// The visits that record the relation, then walk every child.
#define AE_CLONE_VISIT_CACHED(Name, Class)                                    \
    void AECloneValidator::Visit##Name(Class* in_node)                       \
    {                                                                         \
        AENode* node = CloneValidatorNode(in_node);                           \
        if (nullptr != node)                                                  \
        {                                                                     \
            CacheClone(node->GetAsRelationalExpr());                          \
            ValidateChildren(node);                                           \
        }                                                                     \
    }

// The visits of binary and unary value expressions.
#define AE_CLONE_VISIT_BINARY_VALUE(Name, Class)                              \
    void AECloneValidator::Visit##Name(Class* in_node) { ValidateBinaryValueExpr(CloneValidatorNode(in_node)); }
// These two assert on a null node, where the operand visits above skip it.
#define AE_CLONE_VISIT_UNARY_VALUE(Name, Class)                               \
    void AECloneValidator::Visit##Name(Class* in_node) { ValidateUnaryValueExpr(CloneValidatorNode(in_node)); }

    // The group a class stands in decides its order of work. The plain child visits rely on child
    // order: a relation that comes before the expression reading it is walked to its end, and
    // thereby recorded, before that expression's columns are looked up. The cached group records
    // the relation itself ahead of its children, so references below it can already find it. A
    // class whose relation must become visible later than that needs a written-out visit, as the
    // subquery, pivot and unpivot have.
    AE_CLONE_VISIT_CHILDREN(And, AEAnd)
    AE_CLONE_VISIT_CHILDREN(Or, AEOr)
    AE_CLONE_VISIT_CHILDREN(Comparison, AEComparison)
    AE_CLONE_VISIT_CHILDREN(InPredicate, AEInPredicate)
    AE_CLONE_VISIT_CHILDREN(QuantifiedComparison, AEQuantifiedComparison)
    AE_CLONE_VISIT_CHILDREN(LikePredicate, AELikePredicate)
    AE_CLONE_VISIT_CHILDREN(CommonTableExprScope, AECommonTableExprScope)
    AE_CLONE_VISIT_CHILDREN(CreateTableAsSelect, AECreateTableAsSelect)
    AE_CLONE_VISIT_CHILDREN(CrossJoin, AECrossJoin)
    AE_CLONE_VISIT_CHILDREN(Except, AEExcept)
    AE_CLONE_VISIT_CHILDREN(Intersect, AEIntersect)
    AE_CLONE_VISIT_CHILDREN(Insert, AEInsert)
    AE_CLONE_VISIT_CHILDREN(InsertionTable, AEInsertionTable)
    AE_CLONE_VISIT_CHILDREN(SetClauseList, AESetClauseList)
    AE_CLONE_VISIT_CHILDREN(ValueList, AEValueList)
    AE_CLONE_VISIT_CHILDREN(Join, AEJoin)
    AE_CLONE_VISIT_CHILDREN(ProcedureCall, AEProcedureCall)
    AE_CLONE_VISIT_CHILDREN(Query, AEQuery)
    AE_CLONE_VISIT_CHILDREN(Project, AEProject)
    AE_CLONE_VISIT_CHILDREN(Select, AESelect)
    AE_CLONE_VISIT_CHILDREN(SearchedCase, AESearchedCase)
    AE_CLONE_VISIT_CHILDREN(SearchedDelete, AESearchedDelete)
    AE_CLONE_VISIT_CHILDREN(SearchedUpdate, AESearchedUpdate)
    AE_CLONE_VISIT_CHILDREN(SetClause, AESetClause)
    AE_CLONE_VISIT_CHILDREN(SimpleCase, AESimpleCase)
    AE_CLONE_VISIT_CHILDREN(SearchedWhenClause, AESearchedWhenClause)
    AE_CLONE_VISIT_CHILDREN(SimpleWhenClause, AESimpleWhenClause)
    AE_CLONE_VISIT_CHILDREN(NullPredicate, AENullPredicate)
    AE_CLONE_VISIT_CHILDREN(Merge, AEMerge)
    AE_CLONE_VISIT_CHILDREN(SearchedUpsert, AESearchedUpsert)

    AE_CLONE_VISIT_OPERAND(Distinct, AEDistinct)
    AE_CLONE_VISIT_OPERAND(Sort, AESort)
    AE_CLONE_VISIT_OPERAND(Top, AETop)
    AE_CLONE_VISIT_OPERAND(TopNSort, AETopNSort)
    AE_CLONE_VISIT_OPERAND(ExistsPredicate, AEExistsPredicate)
    AE_CLONE_VISIT_OPERAND(Not, AENot)
    AE_CLONE_VISIT_OPERAND(ValueSubQuery, AEValueSubQuery)

    AE_CLONE_VISIT_NOTHING(BooleanTrue, AEBooleanTrue)
    AE_CLONE_VISIT_NOTHING(CountStarAggrFunction, AECountStarAggrFunction)
    AE_CLONE_VISIT_NOTHING(Default, AEDefault)
    AE_CLONE_VISIT_NOTHING(DummyTable, AEDummyTable)
    AE_CLONE_VISIT_NOTHING(IntervalLiteral, AEIntervalLiteral)
    AE_CLONE_VISIT_NOTHING(Literal, AELiteral)
    AE_CLONE_VISIT_NOTHING(Null, AENull)
    AE_CLONE_VISIT_NOTHING(Parameter, AEParameter)

    AE_CLONE_VISIT_CACHED(Aggregate, AEAggregate)
    AE_CLONE_VISIT_CACHED(Table, AETable)
    AE_CLONE_VISIT_CACHED(TableConstructor, AETableConstructor)
    AE_CLONE_VISIT_CACHED(Union, AEUnion)

    AE_CLONE_VISIT_BINARY_VALUE(Add, AEAdd)
    AE_CLONE_VISIT_BINARY_VALUE(Subtract, AESubtract)
    AE_CLONE_VISIT_BINARY_VALUE(Multiply, AEMultiply)
    AE_CLONE_VISIT_BINARY_VALUE(Divide, AEDivide)
    AE_CLONE_VISIT_UNARY_VALUE(Negate, AENegate)
    AE_CLONE_VISIT_UNARY_VALUE(Rename, AERename)
    AE_CLONE_VISIT_UNARY_VALUE(AggrFunction, AEAggrFunction)
    AE_CLONE_VISIT_UNARY_VALUE(CustomAggregateFn, AECustomAggregateFn)

#undef AE_CLONE_VISIT_CHILDREN
#undef AE_CLONE_VISIT_OPERAND
#undef AE_CLONE_VISIT_NOTHING
#undef AE_CLONE_VISIT_CACHED
#undef AE_CLONE_VISIT_BINARY_VALUE
#undef AE_CLONE_VISIT_UNARY_VALUE

    void AECloneValidator::VisitSubQuery(AESubQuery* in_node)
    {
        // Recorded after its query: references inside the query to the
        // subquery's own correlation name resolve to what lies below it.
        AENode* node = CloneValidatorNode(in_node);
        if (nullptr != node)
        {
            // Validate, not Defer: the query has to be walked to its end before the next line
            // runs. Defer would just queue it, and the subquery would be recorded ahead of its own
            // query.
            Validate(node->GetChild(0));
            CacheClone(node->GetAsRelationalExpr());
        }
    }

    // Recorded before its children are queued, because a common table expression looks its with
    // clause up by origin when it is visited. With the two steps swapped outside a running walk,
    // Defer would visit the children at once and that lookup would throw.
    void AECloneValidator::VisitWithClause(AEWithClause* in_node)
    {
        QUARN_ASSERT(in_node);
        CacheClone(in_node);
        ValidateChildren(in_node);
    }

    // Switches the column from the original relation to its copy. The relation must have been
    // recorded earlier in the walk, or GetClone throws. The switch is meant to happen once:
    // afterwards the column holds the address of the copy, which is not the key under which the
    // copy was filed.
    void AECloneValidator::VisitColumn(AEColumn* in_node)
    {
        QUARN_ASSERT(in_node);
        // A column without a relation has nothing to look up, so the tree is reported as invalid
        // before the pointer is dereferenced.
        if (!in_node->HasNamedRelation())
        {
            AE_THROW_INVALID_AET();
        }
        AERelationalExpr* copy = GetClone(*in_node->GetNamedRelationalExpr());
        // The map holds relations of all kinds, while a column can be bound to a named one alone,
        // so the kind is checked before the cast.
        QUARN_ASSERT(copy->IsNamedRelationalExpr());
        in_node->SetNamedRelationalExpr(copy->GetAsNamedRelationalExpr());
    }

    // Does for a proxy column what VisitColumn does for a column, but accepts any recorded
    // relation, with no check that it is a named one. A null relation is reported as an invalid
    // tree.
    void AECloneValidator::VisitProxyColumn(AEProxyColumn* in_node)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* relation = in_node->GetRelationalExpr();
        if (nullptr == relation)
        {
            AE_THROW_INVALID_AET();
        }
        in_node->SetRelationalExpr(GetClone(*relation));
    }

    // Works in both directions: it records this expression for the columns that read it, then
    // points it at the copied with clause. No children are queued from here.
    void AECloneValidator::VisitCommonTableExpr(AECommonTableExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        CacheClone(in_node);
        AEWithClause* withClause = in_node->GetWithClause();
        if (nullptr == withClause)
        {
            AE_THROW_INVALID_AET();
        }
        // Needs the clause in the map already, so VisitWithClause has to come before this visit.
        in_node->SetWithClause(GetClone(*withClause));
    }

    // The argument list is optional, and the test keeps a missing one away from Defer, which
    // asserts on null. The function node holds no reference that is switched here; columns in its
    // arguments are bound when the walk reaches them.
    void AECloneValidator::VisitScalarFn(AEScalarFn* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->HasArguments())
        {
            Defer(in_node->GetArguments());
        }
    }

    // Handled like a built-in scalar function: a call without arguments leaves nothing to walk.
    void AECloneValidator::VisitCustomScalarFn(AECustomScalarFn* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->HasArguments())
        {
            Defer(in_node->GetArguments());
        }
    }

    // The parameter list is checked by its own Validate method, not by this walk: nothing is
    // queued, and the list is done when the call returns. The expression itself is not entered in
    // the clone map.
    void AECloneValidator::VisitNativeRelationalExpr(AENativeRelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->HasParameters())
        {
            in_node->GetParamList()->Validate();
        }
    }

    // Follows the same path as the native relation: the parameter list validates itself, and a
    // node without parameters is left alone.
    void AECloneValidator::VisitNativeValueExpr(AENativeValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->HasParameters())
        {
            in_node->GetParamList()->Validate();
        }
    }

    // There is no test for missing arguments as in the scalar functions, so the argument list must
    // exist even when it is empty.
    void AECloneValidator::VisitProcedure(AEProcedure* in_node)
    {
        QUARN_ASSERT(in_node);
        Defer(in_node->GetArguments());
    }

    void AECloneValidator::VisitPivot(AEPivot* in_node)
    {
        // The copy binds its own lists and grouping columns to its operand's
        // copy; the walk goes below, then records the relation for the
        // columns above that read it.
        AENode* node = CloneValidatorNode(in_node);
        if (nullptr != node)
        {
            // Child 0 is the only child walked from here. It is finished at once, so relations
            // below the pivot are in the map before the pivot itself is added.
            Validate(node->GetChild(0));
            CacheClone(node->GetAsRelationalExpr());
        }
    }

    // Nothing is switched on this node; columns below it are bound by VisitColumn when their turn
    // comes.
    void AECloneValidator::VisitPivotColumn(AEPivotColumn* in_node) { ValidateChildren(CloneValidatorNode(in_node)); }

    void AECloneValidator::VisitPivotColumnList(AEPivotColumnList* in_node)
    {
        ValidateChildren(CloneValidatorNode(in_node));
    }

    // Columns below a group are bound against relations recorded earlier, which is why
    // VisitUnpivot finishes its source before it comes to the groups.
    void AECloneValidator::VisitUnpivotGroupDefinition(AEUnpivotGroupDefinition* in_node)
    {
        ValidateChildren(CloneValidatorNode(in_node));
    }

    // Passes the walk on to the entries in list order, skipping empty slots.
    void AECloneValidator::VisitUnpivotGroupDefinitionList(AEUnpivotGroupDefinitionList* in_node)
    {
        ValidateChildren(CloneValidatorNode(in_node));
    }

    // Finishes the children one after another and records the relation last. With a source S
    // followed by a group list G, the order is S with everything below it, then G, then the
    // unpivot.
    void AECloneValidator::VisitUnpivot(AEUnpivot* in_node)
    {
        // The source first, so that the groups' columns find its copy; the
        // relation itself is recorded for the columns above that read it.
        AENode* node = CloneValidatorNode(in_node);
        const quarn_uint32 count = node->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            if (AENode* child = node->GetChild(i))
            {
                // A nested walk per child, because Defer would let CacheClone below run before any
                // child had been visited.
                Validate(child);
            }
        }
        // Until this point a lookup of the unpivot itself throws, so nothing below it may refer to
        // it.
        CacheClone(node->GetAsRelationalExpr());
    }

    void AECloneValidator::VisitBooleanValue(AEBooleanValueExpr* in_node)
    {
        // A condition in a select list holds columns that must read the copy.
        ValidateChildren(CloneValidatorNode(in_node));
    }
}
}
