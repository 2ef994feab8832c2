// ETAggrFnFactory: the DISTINCT node of an aggregate, its plain function of
// the same kind made by the hash aggregate factory.
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnFactory.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Builds the node that evaluates a DISTINCT aggregate by wrapping the plain aggregate function
    // together with the operand and a sort key getter for that operand. The plain function comes
    // from the hash aggregate factory, and the getter from the engine's services when they offer a
    // factory, otherwise from a local default. The new node takes over the function, the operand
    // and the getter, while the cancel flag and memory context are passed on as plain pointers.
    Support::AutoPtr<ETValueExpr> ETAggrFnFactory::MakeNewAggrFn(AEAggrFunction* in_node,
                                                                 Support::SharedPtr<ETValueExpr> in_operand,
                                                                 const std::atomic<bool>* in_cancelFlag,
                                                                 DSIExtExecutorContext* in_context)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_context);
        QUARN_ASSERT(QR_SQ_DISTINCT == in_node->GetSetQuantifier());
        // Duplicates cannot change a maximum or a minimum, so DISTINCT has no effect on these two
        // and they are not expected here.
        QUARN_ASSERT((QR_FUNCT_MAX != in_node->GetAggrFnID()) && (QR_FUNCT_MIN != in_node->GetAggrFnID()));
        Support::AutoPtr<ETHashAggregateFn> fn = ETHashAggrFnFactory::MakeNewHashAggrFn(in_node, in_cancelFlag, in_context);
        // This default factory lives on the stack, so a getter it creates must not refer back to
        // it after the return.
        DSIExtSortKeyGetterFactory fallback;
        DSIExtSortKeyGetterFactory* factory = &fallback;
        DSIExtDataEngineContext* engine = in_context->GetDataEngineContext();
        // The context, its services and their factory may each be absent. They are tested in this
        // order because each call needs the pointer before it.
        if ((nullptr != engine) && (nullptr != engine->GetEngineServices()) &&
            (nullptr != engine->GetEngineServices()->GetSortKeyGetterFactory()))
        {
            factory = engine->GetEngineServices()->GetSortKeyGetterFactory();
        }
        Support::AutoPtr<Support::ISortKeyGetter> getter = factory->CreateSortKeyGetter(in_node->GetOperand());
        return Support::AutoPtr<ETValueExpr>(
            new ETDistinctAggregateFn(std::move(fn), std::move(in_operand), std::move(getter), in_cancelFlag,
                                      (nullptr == engine) ? nullptr : engine->GetMemoryContext()));
    }
}
}
