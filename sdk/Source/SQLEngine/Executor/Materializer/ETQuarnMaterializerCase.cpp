// ETQuarnMaterializer: the searched and the simple CASE with their WHEN clauses.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AECaseExprBase.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETCase.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The CASE a WHEN clause belongs to: the clause's parent is the clause
    /// list, whose parent is the CASE.
    AEValueExpr* OwningCase(AENode* in_clause)
    {
        AENode* list = in_clause->GetParent();
        QUARN_ASSERT(list);
        AENode* owner = list->GetParent();
        // The clause must already be linked into its tree, or the walk upwards fails. Returning
        // the general value expression lets searched and simple WHEN clauses share this helper, as
        // they need just the CASE's metadata.
        QUARN_ASSERT(owner && owner->IsValueExpr());
        return owner->GetAsValueExpr();
    }

    /// The value materialized and brought to the type, lengths not compared.
    Support::AutoPtr<ETValueExpr> MaterializeAs(ETMaterializer* in_materializer, AEValueExpr* in_value,
                                                const Support::SqlTypeMetadata* in_type)
    {
        Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(in_value);
        // AddConversionNode takes the AutoPtr by reference and may put another node in it. The old
        // address is kept for comparison and is never dereferenced.
        const ETValueExpr* before = value.Get();
        ETMaterializerUtils::AddConversionNode(in_value, in_type, value,
                                               in_materializer->GetExecutorContext()->GetWarningListener(), false,
                                               in_materializer->GetParentConnection());
        // An unchanged pointer means that no conversion was added, and the value need not be an
        // ETConvert. A changed one is cast without a check, so this relies on AddConversionNode
        // putting an ETConvert on top.
        if (before != value.Get())
        {
            // A result of the CASE (or COALESCE) is held to its type as an
            // arithmetic result is: rounded to its scale.
            static_cast<ETConvert*>(value.Get())->RoundExactToScale();
        }
        return value;
    }

    // Moves a node from unique to shared ownership. Detach empties the AutoPtr, so the node is not
    // deleted twice.
    Support::SharedPtr<ETValueExpr> Share(Support::AutoPtr<ETValueExpr> in_value)
    {
        return Support::SharedPtr<ETValueExpr>(in_value.Detach());
    }

    /// The ELSE result in the CASE's type, or none.
    Support::SharedPtr<ETValueExpr> MaterializeElse(ETMaterializer* in_materializer, AECaseExprBase* in_node)
    {
        // The empty pointer stands for a missing ELSE; in SQL such a CASE yields NULL when no WHEN
        // clause matches.
        if (!in_node->HasElseClause())
        {
            return Support::SharedPtr<ETValueExpr>();
        }
        return Share(MaterializeAs(in_materializer, in_node->GetElseClause(), in_node->GetMetadata()));
    }
}

    // The ELSE result is converted here, while each WHEN clause converts its own THEN result, so
    // all branches deliver the CASE's type.
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSearchedCase(AESearchedCase* in_node)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETValueList> clauses = MaterializeValueList(in_node->GetWhenClauseList());
        Support::SharedPtr<ETValueExpr> elseValue = MaterializeElse(this, in_node);
        return Support::AutoPtr<ETValueExpr>(new ETSearchedCase(std::move(clauses), std::move(elseValue)));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSearchedWhenClause(AESearchedWhenClause* in_node)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETBooleanExpr> condition = MaterializeBooleanExpr(in_node->GetLeftOperand());
        // The result is converted to the type of the whole CASE, not kept in its own. If the THEN
        // value is the integer 1 and the CASE's type is a decimal with scale 1, the branch yields
        // 1.0.
        Support::SharedPtr<ETValueExpr> result =
            Share(MaterializeAs(this, in_node->GetRightOperand(), OwningCase(in_node)->GetMetadata()));
        return Support::AutoPtr<ETValueExpr>(new ETSearchedWhenClause(std::move(condition), std::move(result)));
    }

    // Builds the operand in its own type and gives the CASE node the metadata for comparing it
    // with each WHEN value. The WHEN values are converted in MaterializeSimpleWhenClause.
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSimpleCase(AESimpleCase* in_node)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETValueList> clauses = MaterializeValueList(in_node->GetWhenClauseList());
        AEValueExpr* operandNode = in_node->GetCaseOperand();
        Support::SharedPtr<ETValueExpr> operand = Share(MaterializeValueExpr(operandNode));
        Support::SharedPtr<ETValueExpr> elseValue = MaterializeElse(this, in_node);

        const quarn_size_t count = clauses->GetChildCount();
        const AESqlTypeMetadataList& types = in_node->GetWhenComparisonMetadata();
        const std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>>& columns = in_node->GetWhenComparisonColumnMetadata();
        // Entry i of both lists belongs to WHEN clause i. Longer lists are accepted and the
        // surplus ignored: with two clauses and three entries, entries 0 and 1 are used. Shorter
        // ones would be read past their end in the loop below.
        QUARN_ASSERT((types.size() >= count) && (columns.size() >= count));
        // These vectors hold borrowed pointers; the metadata objects stay owned by the lists of
        // the AE node.
        std::vector<Support::SqlTypeMetadata*> comparisonTypes;
        std::vector<const DSI::DSIColumnMetadata*> collations;
        for (quarn_size_t i = 0; i < count; ++i)
        {
            comparisonTypes.push_back(types[i].Get());
            collations.push_back(columns[i].Get());
        }
        // The operand and each WHEN value meet in one comparison type.
        return Support::AutoPtr<ETValueExpr>(new ETSimpleCase(std::move(operand), std::move(clauses), std::move(elseValue),
                                                              this, operandNode->GetMetadata(), comparisonTypes,
                                                              comparisonTypes, collations));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSimpleWhenClause(AESimpleWhenClause* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueExpr* whenNode = in_node->GetLeftOperand();
        Support::AutoPtr<ETValueExpr> whenValue = MaterializeValueExpr(whenNode);
        // A value that materialized to a NULL node stays unconverted, as does one whose clause has
        // no comparison type. MaterializeAs is not used here because it also rounds to scale,
        // which is meant for results and could change the value being compared.
        if ((ET_NT_NULL != whenValue->GetNodeType()) && (nullptr != in_node->GetComparisonMetadata()))
        {
            ETMaterializerUtils::AddConversionNode(whenNode, in_node->GetComparisonMetadata(), whenValue,
                                                   GetExecutorContext()->GetWarningListener(), false,
                                                   GetParentConnection());
        }
        // The two sides of the clause go to different types. In CASE x WHEN 1 THEN 'a' END the 1
        // is brought to the type it shares with x, and the 'a' to the type of the CASE.
        Support::SharedPtr<ETValueExpr> result =
            Share(MaterializeAs(this, in_node->GetRightOperand(), OwningCase(in_node)->GetMetadata()));
        return Support::AutoPtr<ETValueExpr>(new ETSimpleWhenClause(Share(std::move(whenValue)), std::move(result)));
    }
}
}
