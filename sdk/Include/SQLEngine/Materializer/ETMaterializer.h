// ETMaterializer: turns the optimised algebraic tree of a statement into an
// execution tree. It declares one Materialize operation per algebraic node
// kind, which the concrete materializer implements, and the entries through
// which the node-kind materializers reach one another.
#pragma once

#include <set>

#include "SQLEngine/AETree/AENodeDeclarations.h"
#include "SQLEngine/ETree/IValueMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class ILogger;
}

namespace SQLEngine
{
    class DSIExtExecutorContext;
    class ETBooleanExpr;
    class ETCustomOperatorProvider;
    class ETSetClauseList;
    class ETValueList;
    class ETRelationalExpr;
    class ETSetClause;
    class ETStatement;
    class ETValueExpr;
    class IPushDownContainer;

/// The statement kinds: name, algebraic class.
#define QUARN_ET_MATERIALIZE_STATEMENT(X)                  \
    X(CreateIndex, AECreateIndex)                          \
    X(CreateTable, AECreateTable)                          \
    X(CreateTableAsSelect, AECreateTableAsSelect)          \
    X(DropIndex, AEDropIndex)                              \
    X(DropTable, AEDropTable)                              \
    X(Insert, AEInsert)                                    \
    X(InsertDefaults, AEInsertDefaults)                    \
    X(SearchedDelete, AESearchedDelete)                    \
    X(SearchedUpdate, AESearchedUpdate)                    \
    X(SearchedUpsert, AESearchedUpsert)                    \
    X(ModifiedRows, AEModifiedRows)                        \
    X(Query, AEQuery)                                      \
    X(ProcedureCall, AEProcedureCall)

/// The boolean kinds: name, algebraic class.
#define QUARN_ET_MATERIALIZE_BOOLEAN(X)                    \
    X(And, AEAnd)                                          \
    X(BooleanTrue, AEBooleanTrue)                          \
    X(Comparison, AEComparison)                            \
    X(ExistsPredicate, AEExistsPredicate)                  \
    X(InPredicate, AEInPredicate)                          \
    X(LikePredicate, AELikePredicate)                      \
    X(Not, AENot)                                          \
    X(NullPredicate, AENullPredicate)                      \
    X(Or, AEOr)                                            \
    X(QuantifiedComparison, AEQuantifiedComparison)

/// The relational kinds that take the caller's push-down container.
#define QUARN_ET_MATERIALIZE_RELATIONAL(X)                 \
    X(Aggregate, AEAggregate)                              \
    X(CrossJoin, AECrossJoin)                              \
    X(Distinct, AEDistinct)                                \
    X(DummyTable, AEDummyTable)                            \
    X(Except, AEExcept)                                    \
    X(Intersect, AEIntersect)                              \
    X(Join, AEJoin)                                        \
    X(Project, AEProject)                                  \
    X(NativeRelationalExpr, AENativeRelationalExpr)        \
    X(Select, AESelect)                                    \
    X(Sort, AESort)                                        \
    X(SubQuery, AESubQuery)                                \
    X(Table, AETable)                                      \
    X(TableConstructor, AETableConstructor)                \
    X(Top, AETop)                                          \
    X(TopNSort, AETopNSort)                                \
    X(Union, AEUnion)                                      \
    X(InsertionTable, AEInsertionTable)

/// The value kinds.
#define QUARN_ET_MATERIALIZE_VALUE(X)                      \
    X(BooleanValue, AEBooleanValueExpr)                    \
    X(Add, AEAdd)                                          \
    X(AggrFunction, AEAggrFunction)                        \
    X(Column, AEColumn)                                    \
    X(CountStarAggrFunction, AECountStarAggrFunction)      \
    X(CustomAggregateFn, AECustomAggregateFn)              \
    X(CustomScalarFn, AECustomScalarFn)                    \
    X(Default, AEDefault)                                  \
    X(Divide, AEDivide)                                    \
    X(Literal, AELiteral)                                  \
    X(IntervalLiteral, AEIntervalLiteral)                  \
    X(Multiply, AEMultiply)                                \
    X(NativeValue, AENativeValueExpr)                      \
    X(Negate, AENegate)                                    \
    X(Null, AENull)                                        \
    X(Parameter, AEParameter)                              \
    X(ProxyColumn, AEProxyColumn)                          \
    X(Rename, AERename)                                    \
    X(ScalarFn, AEScalarFn)                                \
    X(SearchedCase, AESearchedCase)                        \
    X(SearchedWhenClause, AESearchedWhenClause)            \
    X(SimpleCase, AESimpleCase)                            \
    X(SimpleWhenClause, AESimpleWhenClause)                \
    X(Subtract, AESubtract)                                \
    X(ValueSubQuery, AEValueSubQuery)

    class ETMaterializer : public IValueMaterializer
    {
    public:
        /// A null context is a failed consistency check.
        explicit ETMaterializer(DSIExtExecutorContext* in_context);
        virtual ~ETMaterializer();

        ETMaterializer(const ETMaterializer&) = delete;
        ETMaterializer& operator=(const ETMaterializer&) = delete;

        // One operation per algebraic kind; each returns the new node, which
        // the caller takes over.
#define QUARN_ET_DECLARE_BOOLEAN(Name, AEClass) \
    virtual Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass* in_node) = 0;
#define QUARN_ET_DECLARE_RELATIONAL(Name, AEClass) \
    virtual Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass* in_node, IPushDownContainer* in_container) = 0;
#define QUARN_ET_DECLARE_VALUE(Name, AEClass) \
    virtual Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass* in_node) = 0;
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_ET_DECLARE_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_ET_DECLARE_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_ET_DECLARE_VALUE)
#undef QUARN_ET_DECLARE_BOOLEAN
#undef QUARN_ET_DECLARE_RELATIONAL
#undef QUARN_ET_DECLARE_VALUE

        virtual Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot* in_node) = 0;
        virtual Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure* in_node) = 0;
        virtual Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause* in_node) = 0;

        /// The execution statement of an algebraic statement, built through a
        /// statement materializer in a fresh materializer context (the one
        /// before goes).
        Support::AutoPtr<ETStatement> Materialize(AEStatement* in_statement);

        // The statement-level entries. MaterializeQuery builds the query's
        // relational tree with no container, then the memory manager of the
        // whole tree (an operation that is not relational throws the
        // invalid-argument error); the entries whose statement nodes are not
        // part of this build refuse, naming themselves.
#define QUARN_ET_DECLARE_STATEMENT(Name, AEClass) \
    virtual Support::AutoPtr<ETStatement> Materialize##Name(AEClass* in_node);
        QUARN_ET_MATERIALIZE_STATEMENT(QUARN_ET_DECLARE_STATEMENT)
#undef QUARN_ET_DECLARE_STATEMENT

        /// Each child in order, through MaterializeValueExpr.
        Support::AutoPtr<ETValueList> MaterializeValueList(AEValueList* in_list);

        /// Each clause in order, through MaterializeSetClause (a null clause
        /// throws the invalid-argument error).
        Support::AutoPtr<ETSetClauseList> MaterializeSetClauseList(AESetClauseList* in_list);

        /// The data engine's own operators, asked before the built-in ones.
        ETCustomOperatorProvider* GetCustomOperatorProvider() const override { return m_customOperatorProvider; }

        /// Replaces the provider (borrowed; it must outlive the materializer);
        /// a null one throws the invalid-argument error.
        void SetCustomOperatorProvider(ETCustomOperatorProvider* in_provider);

        /// Through a relational-expression materializer; the container may be null.
        Support::AutoPtr<ETRelationalExpr> MaterializeRelationalExpr(AERelationalExpr* in_node,
                                                                     IPushDownContainer* in_container);

        /// A NULL node goes straight to MaterializeNull; the others go through
        /// a value-expression materializer.
        Support::AutoPtr<ETValueExpr> MaterializeValueExpr(AEValueExpr* in_node) override;

        /// The condition through the operation of its kind (a null node throws
        /// the invalid-argument error; a kind without one, "DefaultVisit").
        Support::AutoPtr<ETBooleanExpr> MaterializeBooleanExpr(AEBooleanExpr* in_node);

        /// Only the conjuncts of in_node's AND tree that are in in_keep,
        /// joined by AND; TRUE when none of them is.
        Support::AutoPtr<ETBooleanExpr> MaterializeBooleanExpr(AEBooleanExpr* in_node,
                                                               const std::set<AEBooleanExpr*>& in_keep);

        DSIExtExecutorContext* GetExecutorContext() const override;

        /// The connection of the statement being materialized, for the
        /// conversion nodes; null for a context without a statement.
        DSI::IConnection* GetParentConnection() const override;

        /// The log of the query executor the executor context belongs to.
        Support::ILogger* GetLog() const;

        /// The context of the statement being materialized; null before the first.
        ETMaterializerContext* GetMaterializerContext() const { return m_materializerContext.Get(); }

        /// Moves in_other's context into this materializer (in_other is left
        /// without one); the context held before goes, unless it is that one.
        void TakeMaterializerContext(ETMaterializer& in_other);

    private:
        DSIExtExecutorContext* m_executorContext;
        ETCustomOperatorProvider* m_customOperatorProvider;
        Support::AutoPtr<ETMaterializerContext> m_materializerContext;
    };
}
}
