// ETScalarFnFactory: the execution node of a scalar function, picked by
// the function's id and its arguments' types.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnFactory.h"

#include <sql.h>
#include <sqlext.h>

#include "ETScalarFnMakers.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Turns a scalar-function node of the algebra tree into its execution node. The function id is
    // checked first, then the id, the result type, the argument types and the arguments are
    // gathered in one ETScalarFnChoice. That choice is offered to the family makers in table
    // order, and the first node that is not null is returned. A maker that declines must leave the
    // argument list in place, because the next maker gets the same choice.
    Support::AutoPtr<ETValueExpr> ETScalarFnFactory::MakeNewScalarFn(AEScalarFn* in_node,
                                                                       DSIExtExecutorContext* in_context,
                                                                       Support::AutoPtr<ETValueList> in_arguments)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_context);
        const QRScalarFnId id = in_node->GetScalarFnID();
        if ((QR_FN_CONVERT == id) || (QR_FN_CAST == id))
        {
            // The materializer builds the conversion of CAST and CONVERT itself.
            QR_THROW_LOGIC_ERROR();
        }
        // This relies on the enum order: ids from QR_FN_ASCII to QR_FN_UPPER are taken, both ends
        // included.
        if ((id < QR_FN_ASCII) || (id > QR_FN_UPPER))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        ETScalarFnChoice choice;
        choice.m_id = id;
        choice.m_node = in_node;
        choice.m_context = in_context;
        choice.m_resultType = in_node->GetMetadata();
        for (const Support::AutoPtr<Support::SqlTypeMetadata>& type : in_node->GetArgsMetadata())
        {
            // The choice holds plain pointers; the AutoPtrs of the metadata list stay the owners.
            choice.m_argTypes.push_back(type.Get());
        }
        // A function without arguments gets an empty list, so the makers can pass the list on
        // without a null test.
        if (in_arguments.IsNull())
        {
            in_arguments.Reset(new ETValueList());
        }
        choice.m_arguments = std::move(in_arguments);
        typedef Support::AutoPtr<ETValueExpr> (*Maker)(ETScalarFnChoice&);
        static const Maker s_makers[] = {&ETMakeStringScalarFn, &ETMakeNumericScalarFn, &ETMakeSystemScalarFn,
                                         &ETMakeDateTimeScalarFn, &ETMakeMathScalarFn};
        for (Maker maker : s_makers)
        {
            Support::AutoPtr<ETValueExpr> node = maker(choice);
            if (!node.IsNull())
            {
                return node;
            }
        }
        // Reached by an id inside the range that all five makers declined.
        ThrowEngineStageNotAvailable(quarn_wstring(u"scalar function ") + QRGetStringForScalarFn(id));
    }
}
}
