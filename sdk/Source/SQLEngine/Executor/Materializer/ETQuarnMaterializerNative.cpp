// ETQuarnMaterializer: queries and values in the data store's own language.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    std::vector<const Support::SqlTypeMetadata*> TypesOf(const AESqlTypeMetadataList& in_list)
    {
        std::vector<const Support::SqlTypeMetadata*> types;
        types.reserve(in_list.size());
        for (const Support::AutoPtr<Support::SqlTypeMetadata>& type : in_list)
        {
            types.push_back(type.Get());
        }
        return types;
    }

    /// The same type apart from lengths.
    bool IsSameTypeIgnoringLength(const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right)
    {
        return (in_left->GetSqlType() == in_right->GetSqlType()) &&
               (in_left->IsUnsigned() == in_right->IsUnsigned()) &&
               (in_left->GetPrecision() == in_right->GetPrecision()) && (in_left->GetScale() == in_right->GetScale()) &&
               (in_left->GetIntervalCode() == in_right->GetIntervalCode()) &&
               (in_left->GetCustomTypeSubcode() == in_right->GetCustomTypeSubcode());
    }
}

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeNativeRelationalExpr(AENativeRelationalExpr* in_node,
                                                                                            IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        in_node->GetNativeResultSet();
        Support::AutoPtr<ETValueList> parameters;
        if (in_node->HasParameters())
        {
            in_node->RefreshParamMetadata();
            parameters = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetParamList(),
                                                                           TypesOf(in_node->GetParamMetadata()));
        }
        else
        {
            parameters.Reset(new ETValueList());
        }
        Support::AutoPtr<ETNativeRelationalExpr> native(new ETNativeRelationalExpr(in_node, std::move(parameters)));
        if (!native->NeedsConversion())
        {
            return native;
        }
        // The conversion node takes its own copies of the source types.
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> sources;
        for (const Support::AutoPtr<Support::SqlTypeMetadata>& type : native->GetConversionMetadata())
        {
            sources.emplace_back(type.IsNull() ? nullptr : type->Clone());
        }
        return Support::AutoPtr<ETRelationalExpr>(
            new ETRelationalConvert(std::move(sources), std::move(native),
                                    GetExecutorContext()->GetWarningListener(), GetParentConnection()));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeNativeValue(AENativeValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        Support::SharedPtr<DSIExtNativeValueExpr> nativeValue = in_node->GetNativeValue();
        Support::AutoPtr<ETValueList> arguments;
        if (in_node->HasParameters())
        {
            if (in_node->GetParamList()->ContainsFlaggedValue())
            {
                nativeValue->GetParameterMetadata(in_node->GetParamMetadata(), false);
            }
            arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetParamList(),
                                                                          TypesOf(in_node->GetParamMetadata()));
        }
        else
        {
            arguments.Reset(new ETValueList());
        }
        Support::AutoPtr<ETNativeValueExpr> native(
            new ETNativeValueExpr(nativeValue, in_node->GetParamMetadata(), in_node->GetParamNames(), std::move(arguments)));
        const Support::SqlTypeMetadata* expected = in_node->GetMetadata();
        if (native->ProvidesMetadata(expected) && !IsSameTypeIgnoringLength(native->GetNativeMetadata(), expected))
        {
            const Support::SqlTypeMetadata* source = native->GetNativeMetadata();
            Support::AutoPtr<ETValueExpr> operand(std::move(native));
            return Support::AutoPtr<ETValueExpr>(new ETConvert(source, std::move(operand), expected,
                                                               GetExecutorContext()->GetWarningListener(),
                                                               GetParentConnection()));
        }
        return native;
    }
}
}
