// AEScalarOrAggrFnBuilder: turns one function call of the statement into a
// value node: a scalar function or an aggregate of the data engine's own when
// it has one of that name, otherwise one of the engine's scalar functions
// (CAST as an AECastFn), typed and checked by the scalar-function metadata
// factory.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtCustomScalarFn;
    class ICustomAggregateFn;

    class AEScalarOrAggrFnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
    {
    public:
        explicit AEScalarOrAggrFnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        /// The call node (PS_NT_SCALAR_OR_AGGR_FN).
        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        void BuildScalarFn(PSParseNode* in_node);
        void BuildCustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> in_fn, PSParseNode* in_arguments);
        void BuildCustomAggregateFn(Support::SharedPtr<ICustomAggregateFn> in_fn, PSParseNode* in_arguments);

        /// The argument list of a call (null for a call without arguments);
        /// at most in_limit arguments are built.
        Support::SharedPtr<AEValueList> BuildArguments(PSParseNode* in_arguments, QRScalarFnId in_fnId,
                                                       quarn_uint32 in_limit);

        /// The id of the engine's function of the name (ASCII letters in any
        /// case) and argument count; 76 for a name it has no function of.
        /// "InvalidScalarFnArgCount" for a count none of a name's forms takes.
        static QRScalarFnId GetScalarFnID(const quarn_wstring& in_name, quarn_uint32 in_argumentCount);
    };
}
}
