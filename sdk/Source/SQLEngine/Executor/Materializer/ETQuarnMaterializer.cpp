// ETQuarnMaterializer: the kinds without execution nodes in this build refuse,
// EXCEPT and INTERSECT always do, so does a read of a common table expression
// (when the statement is prepared), and the kinds that one materializer builds
// whole go to it: joins to the join materializer, the arithmetic (with the
// arithmetic nested below it) to the arithmetic expression materializer,
// UNPIVOT to its own and SET clauses to the DML materializer.  The kinds
// whose building is this class's own work are in its other files, one topic
// each (ETQuarnMaterializerRelational.cpp, ...Sort.cpp, ...Predicates.cpp).
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AENodeDeclarations.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Materializer/ETJoinMaterializer.h"
#include "SQLEngine/Materializer/ETUnpivotMaterializer.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    ETQuarnMaterializer::ETQuarnMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

    ETQuarnMaterializer::~ETQuarnMaterializer() = default;

    // The kinds whose execution nodes this build does not carry yet, one line
    // each: KIND(category, operation name, AE class, visitor operation). The
    // kinds built elsewhere in this class are left out of the list. Each one
    // refuses when it is materialized, and CheckExecutable finds it in a tree
    // when the statement is prepared.
#define QUARN_ET_KINDS_NOT_BUILT(KIND)

#define QUARN_ET_REFUSE_BOOLEAN(Name, AEClass)                                              \
    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                       \
        QUARN_ASSERT(in_node);                                                              \
        RefuseKind(u"" #Name);                                                              \
    }
#define QUARN_ET_REFUSE_RELATIONAL(Name, AEClass)                                                               \
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node, IPushDownContainer*) \
    {                                                                                                           \
        QUARN_ASSERT(in_node);                                                                                  \
        RefuseKind(u"" #Name);                                                                                  \
    }
#define QUARN_ET_REFUSE_VALUE(Name, AEClass)                                              \
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                     \
        QUARN_ASSERT(in_node);                                                            \
        RefuseKind(u"" #Name);                                                            \
    }
#define QUARN_ET_REFUSE(Category, Name, AEClass, Visit) QUARN_ET_REFUSE_##Category(Name, AEClass)
    QUARN_ET_KINDS_NOT_BUILT(QUARN_ET_REFUSE)
#undef QUARN_ET_REFUSE

#undef QUARN_ET_REFUSE_BOOLEAN
#undef QUARN_ET_REFUSE_RELATIONAL
#undef QUARN_ET_REFUSE_VALUE

namespace
{
    /// Notes the first node of a kind in the list above.
    class KindNotBuiltFinder : public AENodeVisitor
    {
    public:
#define QUARN_ET_FIND(Category, Name, AEClass, Visit) \
    void Visit(AEClass*) override { m_kind = u"" #Name; }
        QUARN_ET_KINDS_NOT_BUILT(QUARN_ET_FIND)
#undef QUARN_ET_FIND

        // The first reference to a common table expression: no execution node
        // reads one (the scope above it is transparent, its references are
        // not), so the statement is refused while it is prepared.
        void VisitCommonTableExpr(AECommonTableExpr* in_node) override
        {
            if (nullptr == m_commonTableExpr)
            {
                m_commonTableExpr = in_node;
            }
        }

        // Every other kind is one this build executes.
        void DefaultVisit(AENode*) override {}

        bool Found() const { return (nullptr != m_kind) || (nullptr != m_commonTableExpr); }

        const char16_t* m_kind = nullptr;
        AECommonTableExpr* m_commonTableExpr = nullptr;
    };

    [[noreturn]] void RefuseCommonTableExpr(AECommonTableExpr* in_node)
    {
        // The name the WITH clause gives it, not a correlation name of the read.
        const AEWithClause::CTERef& reference = in_node->GetReference();
        Support::quarn_wstring name;
        reference.m_withClause->GetCommonTableExpression(reference.m_index)->GetTableName(name);
        QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                      Support::quarn_wstring(u"CommonTableExprNotSupported"),
                                      Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
    }
}

    void ETQuarnMaterializer::CheckExecutable(AENode* in_root)
    {
        QUARN_ASSERT(in_root);
        KindNotBuiltFinder finder;
        // EXCEPT and INTERSECT are left to the materializer: they run when the
        // data engine takes them over during optimization.
        for (AETreeWalker walker(in_root); walker.HasMore() && !finder.Found();)
        {
            AENode* node = walker.GetNext();
            node->AcceptVisitor(finder);
        }
        if (nullptr != finder.m_commonTableExpr)
        {
            RefuseCommonTableExpr(finder.m_commonTableExpr);
        }
        if (nullptr != finder.m_kind)
        {
            RefuseKind(finder.m_kind);
        }
    }

    void ETQuarnMaterializer::RefuseKind(const char16_t* in_kind)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"execution-tree node for ") + Support::quarn_wstring(in_kind));
    }

    // EXCEPT and INTERSECT run only when the data engine took them over
    // during optimization; the engine itself never executes them.
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeExcept(AEExcept* in_node, IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeExcept");
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeIntersect(AEIntersect* in_node,
                                                                               IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeIntersect");
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeUnpivot(AEUnpivot* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETUnpivotMaterializer(this).Materialize(in_node);
    }

    Support::AutoPtr<ETSetClause> ETQuarnMaterializer::MaterializeSetClause(AESetClause* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETDmlMaterializer(this).Materialize(in_node);
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeJoin(AEJoin* in_node,
                                                                            IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETJoinMaterializer materializer(this);
        return materializer.MaterializeJoin(in_node, in_container);
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeCrossJoin(AECrossJoin* in_node,
                                                                                 IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETJoinMaterializer materializer(this);
        return materializer.MaterializeCrossJoin(in_node, in_container);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeAdd(AEAdd* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_ADDITION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSubtract(AESubtract* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_SUBTRACTION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeMultiply(AEMultiply* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_MULTIPLICATION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeDivide(AEDivide* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_DIVISION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeNegate(AENegate* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node);
    }
}
}
