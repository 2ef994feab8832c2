// ETQuarnMaterializer: GROUP BY and the aggregate functions.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETAggregateMaterializer.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnFactory.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Turns aggregation into execution nodes. The relational aggregate goes whole, with its
    // push-down container, to an aggregate materializer made for that one call, while the other
    // methods each handle one kind of set function. Set functions with an operand materialize it
    // first and then pass it to one of two factories, picked by set quantifier and function.
    // COUNT(*) is built directly without an operand, and a data source's own set function ends in
    // an error.
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeAggregate(AEAggregate* in_node,
                                                                                 IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETAggregateMaterializer materializer(this, in_container);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeAggrFunction(AEAggrFunction* in_node)
    {
        QUARN_ASSERT(in_node);
        // Detach gives up the AutoPtr's ownership, so the SharedPtr becomes the sole owner. Just
        // one of the two returns below runs, so the operand is moved once.
        Support::SharedPtr<ETValueExpr> operand(MaterializeValueExpr(in_node->GetOperand()).Detach());
        const QRAggrFnId id = in_node->GetAggrFnID();
        // Duplicates cannot change a maximum or a minimum, so DISTINCT is ignored for MAX and MIN
        // and they take the hash path. Over 3, 3, 5 MAX gives 5 either way, but SUM gives 11 and
        // SUM(DISTINCT) 8, so the other DISTINCT functions need this factory.
        if ((QR_SQ_DISTINCT == in_node->GetSetQuantifier()) && (QR_FUNCT_MAX != id) && (QR_FUNCT_MIN != id))
        {
            return ETAggrFnFactory::MakeNewAggrFn(in_node, std::move(operand), GetExecutorContext()->GetCancelFlag(),
                                                  GetExecutorContext());
        }
        return ETHashAggrFnFactory::MakeNewAggrFn(in_node, std::move(operand), GetExecutorContext()->GetCancelFlag(),
                                                  GetExecutorContext());
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeCountStarAggrFunction(AECountStarAggrFunction* in_node)
    {
        QUARN_ASSERT(in_node);
        // The function id and the ALL quantifier are fixed here; nothing is read from the node.
        Support::AutoPtr<ETHashAggregateFn> fn(new ETCountHashAggrFn(nullptr, ET_AGGR_FN_COUNT_STAR, QR_SQ_ALL));
        // The empty operand pointer is deliberate: COUNT(*) counts rows and has no expression to
        // evaluate.
        return Support::AutoPtr<ETValueExpr>(new ETHashAggrFnWrapper(std::move(fn), Support::SharedPtr<ETValueExpr>()));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeCustomAggregateFn(AECustomAggregateFn* in_node)
    {
        QUARN_ASSERT(in_node);
        // A data source's own set function runs only when the data source
        // takes the aggregation over.
        in_node->UpdateMetadata(GetExecutorContext()->GetDataEngineContext());
        // Control never returns normally from this method, which is why it has no return
        // statement. The function's name is the message's one parameter.
        QR_THROW(QRSqlErrorException(QR_ERR_CUSTOM_SET_FN_UNSUPP,
                                     Support::LocalizableStringVecBuilder(1).AddParameter(in_node->GetAggrFnName()).GetParameters()));
    }
}
}
