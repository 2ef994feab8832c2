// ETQuarnMaterializer: the kinds without execution nodes in this build refuse.
#include "SQLEngine/ETree/ETQuarnMaterializer.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETSetClause.h"

namespace Quarn
{
namespace SQLEngine
{
    ETQuarnMaterializer::ETQuarnMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

    ETQuarnMaterializer::~ETQuarnMaterializer() = default;

#define QUARN_ET_REFUSE_BOOLEAN(Name, AEClass)                                              \
    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                       \
        QUARN_ASSERT(in_node);                                                              \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                    \
    }
#define QUARN_ET_REFUSE_RELATIONAL(Name, AEClass)                                                               \
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node, IPushDownContainer*) \
    {                                                                                                           \
        QUARN_ASSERT(in_node);                                                                                  \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                                        \
    }
#define QUARN_ET_REFUSE_VALUE(Name, AEClass)                                              \
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                     \
        QUARN_ASSERT(in_node);                                                            \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                  \
    }
    // The kinds built elsewhere in this class are left out of these lists.
    QUARN_ET_REFUSE_BOOLEAN(Comparison, AEComparison)
    QUARN_ET_REFUSE_BOOLEAN(ExistsPredicate, AEExistsPredicate)
    QUARN_ET_REFUSE_BOOLEAN(InPredicate, AEInPredicate)
    QUARN_ET_REFUSE_BOOLEAN(LikePredicate, AELikePredicate)
    QUARN_ET_REFUSE_BOOLEAN(QuantifiedComparison, AEQuantifiedComparison)

    QUARN_ET_REFUSE_RELATIONAL(Aggregate, AEAggregate)
    QUARN_ET_REFUSE_RELATIONAL(CrossJoin, AECrossJoin)
    QUARN_ET_REFUSE_RELATIONAL(Distinct, AEDistinct)
    QUARN_ET_REFUSE_RELATIONAL(Join, AEJoin)
    QUARN_ET_REFUSE_RELATIONAL(NativeRelationalExpr, AENativeRelationalExpr)
    QUARN_ET_REFUSE_RELATIONAL(Sort, AESort)
    QUARN_ET_REFUSE_RELATIONAL(SubQuery, AESubQuery)
    QUARN_ET_REFUSE_RELATIONAL(TableConstructor, AETableConstructor)
    QUARN_ET_REFUSE_RELATIONAL(Top, AETop)
    QUARN_ET_REFUSE_RELATIONAL(TopNSort, AETopNSort)
    QUARN_ET_REFUSE_RELATIONAL(Union, AEUnion)
    QUARN_ET_REFUSE_RELATIONAL(InsertionTable, AEInsertionTable)

    // EXCEPT and INTERSECT run only when the data engine took them over.
    QUARN_ET_REFUSE_RELATIONAL(Except, AEExcept)
    QUARN_ET_REFUSE_RELATIONAL(Intersect, AEIntersect)

    QUARN_ET_REFUSE_VALUE(Add, AEAdd)
    QUARN_ET_REFUSE_VALUE(AggrFunction, AEAggrFunction)
    QUARN_ET_REFUSE_VALUE(CountStarAggrFunction, AECountStarAggrFunction)
    QUARN_ET_REFUSE_VALUE(CustomAggregateFn, AECustomAggregateFn)
    QUARN_ET_REFUSE_VALUE(CustomScalarFn, AECustomScalarFn)
    QUARN_ET_REFUSE_VALUE(Divide, AEDivide)
    QUARN_ET_REFUSE_VALUE(Literal, AELiteral)
    QUARN_ET_REFUSE_VALUE(IntervalLiteral, AEIntervalLiteral)
    QUARN_ET_REFUSE_VALUE(Multiply, AEMultiply)
    QUARN_ET_REFUSE_VALUE(NativeValue, AENativeValueExpr)
    QUARN_ET_REFUSE_VALUE(Negate, AENegate)
    QUARN_ET_REFUSE_VALUE(Rename, AERename)
    QUARN_ET_REFUSE_VALUE(ScalarFn, AEScalarFn)
    QUARN_ET_REFUSE_VALUE(SearchedCase, AESearchedCase)
    QUARN_ET_REFUSE_VALUE(SearchedWhenClause, AESearchedWhenClause)
    QUARN_ET_REFUSE_VALUE(SimpleCase, AESimpleCase)
    QUARN_ET_REFUSE_VALUE(SimpleWhenClause, AESimpleWhenClause)
    QUARN_ET_REFUSE_VALUE(Subtract, AESubtract)
    QUARN_ET_REFUSE_VALUE(ValueSubQuery, AEValueSubQuery)
#undef QUARN_ET_REFUSE_BOOLEAN
#undef QUARN_ET_REFUSE_RELATIONAL
#undef QUARN_ET_REFUSE_VALUE

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeUnpivot(AEUnpivot* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeUnpivot");
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeProcedure(AEProcedure* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeProcedure");
    }

    Support::AutoPtr<ETSetClause> ETQuarnMaterializer::MaterializeSetClause(AESetClause* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeSetClause");
    }
}
}
