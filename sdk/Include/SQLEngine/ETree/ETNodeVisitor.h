// ETNodeVisitor: one Visit operation per kind of execution-tree node, in the
// order of the node kinds' table; every Visit falls to DefaultVisit, which
// refuses the node. A visitor overrides the kinds it handles.
//
// A Visit takes the node through the base of its family; the visitor knows
// the class from the operation called and converts with static_cast.
#pragma once

#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    // Lets an operation on an execution tree run code chosen by the class of each node, without
    // the nodes knowing the operation. A caller hands a visitor to a node's AcceptVisitor, which
    // calls the single Visit operation of that node's class and passes the node itself. One macro
    // list names the operations and their parameter types, and the visitor class expands it into
    // its virtual methods. Pointers are all the signatures need, so ETRelationalExpr is only
    // declared here; a visitor that converts such a node with static_cast must include the full
    // definitions, or the conversion does not compile.
    class ETRelationalExpr;

/// The Visit operations in slot order (1 to 83): name, parameter type.
#define QUARN_ET_VISIT_OPERATIONS(X)                   \
    X(BookmarkSourceIntersection, ETNode)              \
    X(Reserved2, ETNode)                               \
    X(Project, ETRelationalExpr)                       \
    X(Select, ETRelationalExpr)                        \
    X(RelationalCache, ETRelationalExpr)               \
    X(RelationalConvert, ETRelationalExpr)             \
    X(Aggregation, ETRelationalExpr)                   \
    X(CrossJoin, ETRelationalExpr)                     \
    X(Index, ETRelationalExpr)                         \
    X(IndexBookmarkSource, ETNode)                     \
    X(IndexedTable, ETRelationalExpr)                  \
    X(Sort, ETRelationalExpr)                          \
    X(SortedBookmarkSource, ETNode)                    \
    X(CachedTable, ETRelationalExpr)                   \
    X(Table, ETRelationalExpr)                         \
    X(TableConstructor, ETRelationalExpr)              \
    X(Top, ETRelationalExpr)                           \
    X(UnionAll, ETRelationalExpr)                      \
    X(Unpivot, ETRelationalExpr)                       \
    X(UnpivotGroupDefinition, ETNode)                  \
    X(UnpivotGroupDefinitionList, ETNode)              \
    X(SetClause, ETValueExpr)                          \
    X(SetClauseList, ETNode)                           \
    X(CreateIndexStatement, ETStatement)               \
    X(CreateTableStatement, ETStatement)               \
    X(CreateTableAsSelectStatement, ETStatement)       \
    X(DropIndexStatement, ETStatement)                 \
    X(DropTableStatement, ETStatement)                 \
    X(Insert, ETStatement)                             \
    X(InsertModifiedRows, ETStatement)                 \
    X(InsertDefaults, ETStatement)                     \
    X(InsertDefaultsModifiedRows, ETStatement)         \
    X(ProcedureCall, ETStatement)                      \
    X(Query, ETStatement)                              \
    X(SearchedDelete, ETStatement)                     \
    X(SearchedDeleteModifiedRows, ETStatement)         \
    X(SearchedUpdate, ETStatement)                     \
    X(SearchedUpdateModifiedRows, ETStatement)         \
    X(SeekConditionGenerator, ETNode)                  \
    X(ColumnRef, ETValueExpr)                          \
    X(ValueList, ETNode)                               \
    X(BinaryArithmeticExpr, ETValueExpr)               \
    X(UnaryArithmeticExpr, ETValueExpr)                \
    X(Convert, ETValueExpr)                            \
    X(Literal, ETValueExpr)                            \
    X(And, ETBooleanExpr)                              \
    X(BooleanTrue, ETBooleanExpr)                      \
    X(Or, ETBooleanExpr)                               \
    X(Not, ETBooleanExpr)                              \
    X(Comparison, ETBooleanExpr)                       \
    X(CharQuantifiedComparison, ETBooleanExpr)         \
    X(QuantifiedComparison, ETBooleanExpr)             \
    X(ExistsPredicate, ETBooleanExpr)                  \
    X(InSQPredicate, ETBooleanExpr)                    \
    X(InVLPredicate, ETBooleanExpr)                    \
    X(LikePredicate, ETBooleanExpr)                    \
    X(NullPredicate, ETBooleanExpr)                    \
    X(FullOuterJoin, ETRelationalExpr)                 \
    X(LeftOuterJoin, ETRelationalExpr)                 \
    X(RightOuterJoin, ETRelationalExpr)                \
    X(InnerJoin, ETRelationalExpr)                     \
    X(SearchedCase, ETValueExpr)                       \
    X(SearchedWhenClause, ETValueExpr)                 \
    X(SimpleCase, ETValueExpr)                         \
    X(SimpleWhenClause, ETValueExpr)                   \
    X(SubQuery, ETRelationalExpr)                      \
    X(ValueSubQuery, ETValueExpr)                      \
    X(ScalarFn, ETValueExpr)                           \
    X(DistinctMove, ETRelationalExpr)                  \
    X(Default, ETValueExpr)                            \
    X(DummyTable, ETRelationalExpr)                    \
    X(Null, ETValueExpr)                               \
    X(Parameter, ETValueExpr)                          \
    X(DistinctAggrFn, ETValueExpr)                     \
    X(HashAggrFnWrapper, ETValueExpr)                  \
    X(HashAggregateFn, ETValueExpr)                    \
    X(Reserved77, ETNode)                              \
    X(NativeRelationalExpr, ETRelationalExpr)          \
    X(NativeValueExpr, ETValueExpr)                    \
    X(Procedure, ETRelationalExpr)                     \
    X(CachedBookmarkSource, ETNode)                    \
    X(ConditionedJoin, ETRelationalExpr)               \
    X(BooleanValueExpr, ETValueExpr)

    // Holds no data of its own, so whatever a visitor gathers during a walk lives in the derived
    // class. Nothing declared here descends into children: a visitor that wants a whole subtree
    // calls AcceptVisitor on the children itself, for instance through the node's
    // GetChildIterator.
    class ETNodeVisitor
    {
    public:
        // Virtual, so that deleting a visitor through a pointer to this base also runs the derived
        // destructor.
        virtual ~ETNodeVisitor() = default;

// Turns one list entry into one declaration: X(Sort, ETRelationalExpr) becomes virtual void
// VisitSort(ETRelationalExpr* in_node). The semicolon belongs to this macro because the list puts
// nothing between its entries. The methods are not pure, so a visitor that overrides only a few
// kinds can still be instantiated.
#define QUARN_ET_DECLARE_VISIT(Name, Type) virtual void Visit##Name(Type* in_node);
        // Declares the operations in list order, so an entry's position is its slot number.
        // Reserved2 and Reserved77 keep positions 2 and 77 occupied; dropping Reserved2 would move
        // Project from 3 to 2 and shift everything after it. An override must repeat the parameter
        // type of the list: VisitSort taking an ETNode pointer would be a separate method that
        // AcceptVisitor never reaches, which the override keyword turns into a compile error.
        QUARN_ET_VISIT_OPERATIONS(QUARN_ET_DECLARE_VISIT)
#undef QUARN_ET_DECLARE_VISIT

        /// Throws the invalid-operation error "DefaultVisit".
        virtual void DefaultVisit(ETNode* in_node);
    };
}
}
