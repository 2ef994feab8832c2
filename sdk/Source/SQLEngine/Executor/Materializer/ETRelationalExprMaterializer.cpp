// ETRelationalExprMaterializer: one dispatch per algebraic relational kind.
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"

#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    ETRelationalExprMaterializer::ETRelationalExprMaterializer(ETMaterializer* in_materializer,
                                                               IPushDownContainer* in_container) :
        m_materializer(in_materializer), m_container(in_container)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETRelationalExprMaterializer::~ETRelationalExprMaterializer() = default;

    Support::AutoPtr<ETRelationalExpr> ETRelationalExprMaterializer::Materialize(AERelationalExpr* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_node->AcceptVisitor(*this);
        QUARN_ASSERT(!m_etRelExpr.IsNull());
        return std::move(m_etRelExpr);
    }

    void ETRelationalExprMaterializer::Keep(Support::AutoPtr<ETRelationalExpr> in_node)
    {
        if (in_node.Get() != m_etRelExpr.Get())
        {
            m_etRelExpr = std::move(in_node);
        }
        else
        {
            in_node.Detach();
        }
    }

#define QUARN_ET_VISIT_WITH_CONTAINER(Name, AEClass)                                 \
    void ETRelationalExprMaterializer::Visit##Name(AEClass* in_node)                \
    {                                                                               \
        Keep(m_materializer->Materialize##Name(in_node, m_container));              \
    }
    QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_ET_VISIT_WITH_CONTAINER)
#undef QUARN_ET_VISIT_WITH_CONTAINER

    void ETRelationalExprMaterializer::VisitProcedure(AEProcedure* in_node)
    {
        Keep(m_materializer->MaterializeProcedure(in_node));
    }

    void ETRelationalExprMaterializer::VisitUnpivot(AEUnpivot* in_node)
    {
        Keep(m_materializer->MaterializeUnpivot(in_node));
    }

    void ETRelationalExprMaterializer::VisitCommonTableExprScope(AECommonTableExprScope* in_node)
    {
        QUARN_ASSERT(in_node);
        in_node->GetRightOperand()->AcceptVisitor(*this);
    }

    void ETRelationalExprMaterializer::VisitCommonTableExpr(AECommonTableExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("VisitCommonTableExpr");
    }
}
}
