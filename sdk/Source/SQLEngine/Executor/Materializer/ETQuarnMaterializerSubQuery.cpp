// ETQuarnMaterializer: sub-queries in FROM and under predicates, EXISTS, and
// sub-queries used as values.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <vector>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEQueryScopeClause.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A derived table in FROM, PIVOT or UNPIVOT is read where it stands;
    /// the sub-queries of predicates are cached.
    bool IsSpecialUsage(const AESubQuery* in_node)
    {
        const quarn_int32 clause = in_node->GetClause();
        return (AE_QS_FROM == clause) || (AE_QS_UNPIVOT == clause) || (AE_QS_PIVOT == clause);
    }

    /// Lends a materializer's context to another for one sub-tree and takes
    /// it back when the scope ends, also by an exception.
    class MaterializerContextLoan
    {
    public:
        MaterializerContextLoan(ETMaterializer& io_owner, ETMaterializer& io_borrower) :
            m_owner(io_owner), m_borrower(io_borrower)
        {
            m_borrower.TakeMaterializerContext(m_owner);
        }
        ~MaterializerContextLoan() { m_owner.TakeMaterializerContext(m_borrower); }

        MaterializerContextLoan(const MaterializerContextLoan&) = delete;
        MaterializerContextLoan& operator=(const MaterializerContextLoan&) = delete;

    private:
        ETMaterializer& m_owner;
        ETMaterializer& m_borrower;
    };
}

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeSubQuery(AESubQuery* in_node,
                                                                                 IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        const bool isCorrelated = in_node->IsCorrelated();
        const bool isSpecial = IsSpecialUsage(in_node);
        ETMaterializerContext* context = GetMaterializerContext();
        QUARN_ASSERT(context);
        if (isCorrelated)
        {
            context->PushScope();
        }
        std::vector<Support::AutoPtr<ETPushDownFilter>> owned;
        ETPushDownContainer local(in_container);
        ETMaterializerUtils::PushDownThroughSubquery(this, in_node, in_container, &local, owned);
        Support::AutoPtr<ETRelationalExpr> child;
        try
        {
            child = MaterializeRelationalExpr(in_node->GetOperand(), &local);
        }
        catch (...)
        {
            if (isCorrelated)
            {
                context->PopScope();
            }
            throw;
        }
        Support::AutoPtr<ETRelationalExpr> result;
        if (!isCorrelated && !isSpecial && local.GetSubtreeDependencies().empty())
        {
            result.Reset(new ETRelationalCache(std::move(child),
                                               AEMetadataUtils::CreateRelationalColumnMetadata(in_node),
                                               GetExecutorContext(), ETMaterializerUtils::ShouldCompressRows(GetExecutorContext())));
        }
        else
        {
            MemScopeManager* scope = isCorrelated ? context->PopScope() : nullptr;
            result.Reset(new ETSubQuery(std::move(child), isCorrelated, in_node->IsOuterJoinOperand(), isSpecial, scope));
        }
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(result.Get()));
        return result;
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeExistsPredicate(AEExistsPredicate* in_node)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* operand = in_node->GetOperand();
        Support::AutoPtr<ETRelationalExpr> relation = MaterializeRelationalExpr(operand, nullptr);
        if (ET_NT_TABLE == relation->GetNodeType())
        {
            // A plain table is read once and replayed for every outer row.
            relation.Reset(new ETRelationalCache(std::move(relation),
                                                 AEMetadataUtils::CreateRelationalColumnMetadata(operand),
                                                 GetExecutorContext(), ETMaterializerUtils::ShouldCompressRows(GetExecutorContext())));
        }
        return Support::AutoPtr<ETBooleanExpr>(new ETExistsPredicate(std::move(relation)));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeValueSubQuery(AEValueSubQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        const bool isCorrelated = in_node->IsCorrelated();
        ETMaterializerContext* context = GetMaterializerContext();
        QUARN_ASSERT(context);
        AERelationalExpr* query = in_node->GetOperand();
        QUARN_ASSERT(1 == query->GetColumnCount());
        if (isCorrelated)
        {
            context->PushScope();
        }
        Support::AutoPtr<ETRelationalExpr> relation;
        try
        {
            ETQuarnMaterializer inner(GetExecutorContext());
            MaterializerContextLoan loan(*this, inner);
            query->SetDataNeeded(0, true);
            relation = inner.MaterializeRelationalExpr(query, nullptr);
        }
        catch (...)
        {
            if (isCorrelated)
            {
                context->PopScope();
            }
            throw;
        }
        MemScopeManager* scope = isCorrelated ? context->PopScope() : nullptr;
        Support::AutoPtr<ETValueExpr> result(
            new ETValueSubQuery(std::move(relation), in_node->GetMetadata(), isCorrelated, scope));
        in_node->SetMaterializedValueExpr(static_cast<void*>(result.Get()));
        return result;
    }
}
}
