// ETValueExprMaterializer: one dispatch per algebraic value kind.
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"

#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    ETValueExprMaterializer::ETValueExprMaterializer(ETMaterializer* in_materializer) :
        m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETValueExprMaterializer::~ETValueExprMaterializer() = default;

    Support::AutoPtr<ETValueExpr> ETValueExprMaterializer::Materialize(AEValueExpr* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_node->AcceptVisitor(*this);
        QUARN_ASSERT(!m_etValExpr.IsNull());
        in_node->SetMaterializedValueExpr(m_etValExpr.Get());
        return std::move(m_etValExpr);
    }

    void ETValueExprMaterializer::Keep(Support::AutoPtr<ETValueExpr> in_node)
    {
        if (in_node.Get() != m_etValExpr.Get())
        {
            m_etValExpr = std::move(in_node);
        }
        else
        {
            in_node.Detach();
        }
    }

#define QUARN_ET_VALUE_VISITS(X)                                       \
    X(Add, Add, AEAdd)                                                 \
    X(AggrFunction, AggrFunction, AEAggrFunction)                      \
    X(BooleanValue, BooleanValue, AEBooleanValueExpr)                  \
    X(Column, Column, AEColumn)                                        \
    X(CountStarAggrFunction, CountStarAggrFunction, AECountStarAggrFunction) \
    X(CustomAggregateFn, CustomAggregateFn, AECustomAggregateFn)       \
    X(CustomScalarFn, CustomScalarFn, AECustomScalarFn)                \
    X(Default, Default, AEDefault)                                     \
    X(Divide, Divide, AEDivide)                                        \
    X(IntervalLiteral, IntervalLiteral, AEIntervalLiteral)             \
    X(Literal, Literal, AELiteral)                                     \
    X(Multiply, Multiply, AEMultiply)                                  \
    X(NativeValueExpr, NativeValue, AENativeValueExpr)                 \
    X(Negate, Negate, AENegate)                                        \
    X(Null, Null, AENull)                                              \
    X(Parameter, Parameter, AEParameter)                               \
    X(ProxyColumn, ProxyColumn, AEProxyColumn)                         \
    X(Rename, Rename, AERename)                                        \
    X(ScalarFn, ScalarFn, AEScalarFn)                                  \
    X(SearchedCase, SearchedCase, AESearchedCase)                      \
    X(SearchedWhenClause, SearchedWhenClause, AESearchedWhenClause)    \
    X(SimpleCase, SimpleCase, AESimpleCase)                            \
    X(SimpleWhenClause, SimpleWhenClause, AESimpleWhenClause)          \
    X(Subtract, Subtract, AESubtract)                                  \
    X(ValueSubQuery, ValueSubQuery, AEValueSubQuery)

#define QUARN_ET_DEFINE_VALUE_VISIT(VisitName, Kind, AEClass)       \
    void ETValueExprMaterializer::Visit##VisitName(AEClass* in_node) \
    {                                                                \
        Keep(m_materializer->Materialize##Kind(in_node));            \
    }
    QUARN_ET_VALUE_VISITS(QUARN_ET_DEFINE_VALUE_VISIT)
#undef QUARN_ET_DEFINE_VALUE_VISIT
#undef QUARN_ET_VALUE_VISITS

    void ETValueExprMaterializer::VisitCastFn(AECastFn* in_node)
    {
        QUARN_ASSERT(in_node);
        // A null format string means no FORMAT clause; an empty one is a
        // FORMAT clause with an empty pattern.
        if ((QR_FN_CAST == in_node->GetScalarFnID()) && !in_node->GetFormat().IsNull())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CAST_FORMAT_NOT_SUPPORTED));
        }
        VisitScalarFn(in_node);
    }
}
}
