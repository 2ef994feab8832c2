// ETQuarnMaterializer: the engine's scalar functions, CAST and CONVERT, and
// the functions a data engine supplies.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    void RefuseNonIntegerMarkers(DSIExtDataEngineContext* in_context, AEScalarFn* in_node, ETValueList* io_arguments)
    {
        // A literal that is no integer is refused where the function takes
        // one written in; a marker there is converted to the argument's type
        // when it runs, and that conversion must refuse it alike, not cut it.
        AEValueList* given = in_node->GetArguments();
        const quarn_uint32 count = given->GetChildCount();
        for (quarn_uint32 i = 0; (i < count) && (i < io_arguments->GetChildCount()); ++i)
        {
            AEValueExpr* argument = given->GetChild(i)->GetAsValueExpr();
            if (AE_NT_VX_NEGATE == argument->GetNodeType())
            {
                argument = argument->GetChild(0)->GetAsValueExpr();
            }
            ETValueExpr* value = io_arguments->GetChild(i);
            if ((AE_NT_VX_PARAMETER != argument->GetNodeType()) || (ET_NT_CONVERT != value->GetNodeType()) ||
                !AEScalarFnMetadataFactory::TakesIntegerLiteral(in_context,
                                                                in_node->GetScalarFnID(), given, i))
            {
                continue;
            }
            static_cast<ETConvert*>(value)->RefuseNonIntegerOf(argument->GetAsParameter()->GetIndex());
        }
    }
}

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeScalarFn(AEScalarFn* in_node)
    {
        QUARN_ASSERT(in_node);
        const AESqlTypeMetadataList& argTypes = in_node->GetArgsMetadata();
        const QRScalarFnId id = in_node->GetScalarFnID();
        if ((QR_FN_CONVERT == id) || (QR_FN_CAST == id))
        {
            QUARN_ASSERT(in_node->HasArguments() && !argTypes.empty());
            AEValueExpr* argument = in_node->GetArguments()->GetChild(0)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = MaterializeValueExpr(argument);
            const ETValueExpr* const operand = value.Get();
            // The argument itself when it already has the target type, lengths
            // included: a CAST to a shorter character type must cut the value.
            ETMaterializerUtils::AddConversionNode(argument, argTypes[0].Get(), value,
                                                   GetExecutorContext()->GetWarningListener(), true,
                                                   GetParentConnection());
            if ((value.Get() == operand) && argTypes[0]->IsExactNumericType())
            {
                // An exact operand of the very type named still has its value
                // held to it: a decimal column's value may carry more digits
                // than its type describes.
                value.Reset(new ETConvert(argument->GetMetadata(), std::move(value), argTypes[0].Get(),
                                          GetExecutorContext()->GetWarningListener(), GetParentConnection()));
            }
            if ((value.Get() != operand) && (ET_NT_CONVERT == value->GetNodeType()))
            {
                // A length is named by a third argument; without one a
                // character target takes its operand's length, which for a
                // marker or a column is a bound, not the value's length.
                ETConvert* cast = static_cast<ETConvert*>(value.Get());
                cast->MarkAsCast(in_node->GetArguments()->GetChildCount() >= 3);
                const ETMaterializerContext* context = GetMaterializerContext();
                cast->TellCut((nullptr == context) || context->TellsCutOf(in_node));
            }
            return value;
        }
        Support::AutoPtr<ETValueList> arguments;
        if (in_node->HasArguments())
        {
            std::vector<const Support::SqlTypeMetadata*> targets;
            targets.reserve(argTypes.size());
            for (const Support::AutoPtr<Support::SqlTypeMetadata>& type : argTypes)
            {
                targets.push_back(type.Get());
            }
            arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetArguments(), targets);
            RefuseNonIntegerMarkers(GetExecutorContext()->GetDataEngineContext(), in_node, arguments.Get());
        }
        return ETScalarFnFactory::MakeNewScalarFn(in_node, GetExecutorContext(), std::move(arguments));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeCustomScalarFn(AECustomScalarFn* in_node)
    {
        QUARN_ASSERT(in_node);
        // Each argument is brought to the type of the input it fills, which
        // is the type of the request the function object reads it from.
        Support::AutoPtr<ETValueList> arguments;
        if (in_node->HasArguments())
        {
            const std::vector<Support::SqlTypeMetadata*>& inputs = in_node->GetInputMetadata();
            const std::vector<const Support::SqlTypeMetadata*> targets(inputs.begin(), inputs.end());
            arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetArguments(), targets);
        }
        return Support::AutoPtr<ETValueExpr>(new ETCustomFn(in_node->GetScalarFn(), std::move(arguments)));
    }
}
}
