// Builder utilities: top-N sorts and columns from column definitions.
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The PERCENT flag of TOP n PERCENT.
        constexpr PSFlagType PERCENT_FLAG = static_cast<PSFlagType>(20);

        // Decimal digits are ASCII, so widening each char to one UTF-16 unit is a complete
        // conversion: 6 becomes the one-character text 6.
        quarn_wstring DecimalText(quarn_uint32 in_value)
        {
            const std::string digits = std::to_string(in_value);
            return quarn_wstring(std::u16string(digits.begin(), digits.end()));
        }
    }

    // Wraps in_relExpr, whose ownership it takes, in a top-N sort built from one of two node
    // shapes, each with exactly two children: a limit holds the count and a percent flag, a skip
    // limit holds the number to skip and the count. The sort specs and the number of select-list
    // columns come from the query scope, so the scope must already have them when this runs.
    Support::AutoPtr<AETopNSort> BuildTopNSortNode(PSParseNode* in_selLimitNode, Support::AutoPtr<AERelationalExpr> in_relExpr,
                                                   const Support::SharedPtr<AEQueryScope>& in_queryScope)
    {
        QUARN_ASSERT(in_selLimitNode && "in_selLimitNode");
        QUARN_ASSERT(!in_relExpr.IsNull() && "!in_relExpr.IsNull()");
        QUARN_ASSERT(!in_queryScope.IsNull() && "!in_queryScope.IsNull()");
        // The data type is tested first, so the non-terminal type is asked only of a parent node.
        const bool isLimit = (PS_DT_PARENT == in_selLimitNode->GetDataType()) &&
                             (PS_NT_SELECT_LIMIT == in_selLimitNode->GetNonTerminalType());
        const bool isSkip = (PS_DT_PARENT == in_selLimitNode->GetDataType()) &&
                            (PS_NT_SELECT_LIMIT_SKIP == in_selLimitNode->GetNonTerminalType());
        if ((!isLimit && !isSkip) || (2 != in_selLimitNode->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Done before any value is built, so the count and skip expressions are not built under
        // the clause the scope handled last.
        in_queryScope->SetCurrentClause(AE_QS_NONE);
        if (isLimit)
        {
            AEValueExprBuilder builder(in_queryScope);
            Support::SharedPtr<AEValueExpr> count = builder.Build(in_selLimitNode->GetChild(0));
            PSParseNode* percent = in_selLimitNode->GetChild(1);
            // The flag child may be a null node, which means a plain row count. IsNull comes first
            // so that the flag value is read only from a node that is present.
            const bool isPercent = !IsNull(percent) && (PERCENT_FLAG == percent->GetFlagValue());
            Support::AutoPtr<AESortSpecs> specs = in_queryScope->TakeSortSpec();
            return Support::AutoPtr<AETopNSort>(new AETopNSort(std::move(in_relExpr), std::move(count), isPercent,
                                                               std::move(specs), in_queryScope->GetNumSelectListColumns()));
        }
        // The first child is the number to skip and the second the count, so children 5 and 10
        // skip 5 rows and keep 10. Both have the same type, so swapping them here or in the
        // constructor call would still compile.
        AEValueExprBuilder skipBuilder(in_queryScope);
        Support::SharedPtr<AEValueExpr> skip = skipBuilder.Build(in_selLimitNode->GetChild(0));
        AEValueExprBuilder countBuilder(in_queryScope);
        Support::SharedPtr<AEValueExpr> count = countBuilder.Build(in_selLimitNode->GetChild(1));
        Support::AutoPtr<AESortSpecs> specs = in_queryScope->TakeSortSpec();
        return Support::AutoPtr<AETopNSort>(new AETopNSort(std::move(in_relExpr), std::move(skip), std::move(count),
                                                           std::move(specs), in_queryScope->GetNumSelectListColumns()));
    }

    // Reduces a column definition or a RETURNING clause to a name, a type name and a list of
    // parameter texts, from which the engine's column factory makes the column. A RETURNING clause
    // has no name, so its name stays empty.
    Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumn(PSParseNode* in_node,
                                                           const Support::SharedPtr<AEQueryScope>& in_queryScope)
    {
        QUARN_ASSERT(in_node && !in_queryScope.IsNull());
        const PSNonTerminalType kind = in_node->GetNonTerminalType();
        // The else branch below takes whatever is not a column definition for a RETURNING clause;
        // this assertion is what rules out other kinds.
        QUARN_ASSERT((PS_NT_COLUMN_DEFINITION == kind) || (PS_NT_RETURNING_CLAUSE == kind));
        quarn_wstring name;
        PSParseNode* dataType = nullptr;
        if (PS_NT_COLUMN_DEFINITION == kind)
        {
            // Child 0 is the name and child 1 the data type. The third child is required but not
            // read here.
            QUARN_ASSERT(3 == in_node->GetChildCount());
            GetIdentifier(in_node->GetChild(0), name);
            dataType = in_node->GetChild(1);
        }
        else
        {
            dataType = in_node->GetChild(0);
        }
        PSParseNode* typeNode = dataType->GetChild(0);
        quarn_wstring typeName;
        std::vector<quarn_wstring> parameters;
        // An interval node keeps its precisions as numbers in the node itself, while other types
        // carry them as attribute children. Both end as texts in one list, where order gives the
        // meaning: an interval with leading precision 3 and fractional precision 6 yields 3, then
        // 6.
        if (PS_DT_INTERVAL_DATATYPE == typeNode->GetDataType())
        {
            PSIntervalDataTypeParseNode* interval = static_cast<PSIntervalDataTypeParseNode*>(typeNode);
            parameters.push_back(DecimalText(interval->GetLeadingPrecision()));
            parameters.push_back(DecimalText(interval->GetFractionalPrecision()));
            typeName = Support::GetProcessSqlDataTypeUtilities()->GetStringForSqlType(interval->GetSqlType());
        }
        else
        {
            typeName = typeNode->ToString();
            // A type without attributes may lack the second child or have a null node there; both
            // leave the parameter list empty. The pointer is tested before IsNull because IsNull
            // asserts on a null pointer.
            PSParseNode* attributes = (1 < dataType->GetChildCount()) ? dataType->GetChild(1) : nullptr;
            if ((nullptr != attributes) && !IsNull(attributes))
            {
                for (quarn_uint32 i = 0; i < attributes->GetChildCount(); ++i)
                {
                    // Parameters keep the order of the source, so attributes reading 10 and 2
                    // arrive as 10, then 2.
                    parameters.push_back(attributes->GetChild(i)->ToString());
                }
            }
        }
        DSIExtDataEngineContext* context = in_queryScope->GetDataEngine()->GetContext().Get();
        DSIExtColumnFactory* factory = context->GetEngineServices()->GetColumnFactory();
        QUARN_ASSERT(factory && "columnFactory");
        const quarn_wstring empty = quarn_wstring::GetEmptyString();
        return factory->CreateColumn(empty, empty, empty, name, typeName, parameters, 2);
    }
}
}
