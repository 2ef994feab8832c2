// AEBooleanExpr: the base of every node that yields a truth value. The
// comparing predicates carry the type they compare in and the column
// description merged from their operands; the filter optimizer marks a
// condition once it has placed it.
#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETBooleanExpr;

    class AEBooleanExpr : public AENode
    {
    public:
        ~AEBooleanExpr() override;

        AEBooleanExpr* Clone() const override = 0;

        bool IsBooleanExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(BooleanExpr)

        virtual bool IsBinaryBooleanExpr() const { return false; }
        AE_DECLARE_DOWNCAST(BinaryBooleanExpr);
        virtual bool IsPredicate() const { return false; }

        /// Takes ownership; the held description is deleted unless it is the
        /// one given again.
        virtual void SetMetadata(Support::SqlTypeMetadata* in_metadata);
        virtual Support::SqlTypeMetadata* GetMetadata() { return m_typeMetadata.Get(); }
        virtual void SetColumnMetadata(DSI::DSIColumnMetadata* in_metadata);
        virtual const DSI::DSIColumnMetadata* GetColumnMetadata() const { return m_colMetadata.Get(); }
        virtual DSI::DSIColumnMetadata* GetColumnMetadata() { return m_colMetadata.Get(); }
        virtual void SetPushedDown(bool in_isPushedDown) { m_isPushedDown = in_isPushedDown; }
        virtual bool IsPushedDown() const { return m_isPushedDown; }

        /// The filter optimizer's mark on a condition it has placed or decided
        /// to leave where it stands (the same mark as the pushed-down one).
        void SetIsProcessed(bool in_isProcessed) { SetPushedDown(in_isProcessed); }
        bool IsProcessed() const { return IsPushedDown(); }

        /// The execution condition last built from this node (not owned, valid
        /// while that execution tree lives); a null one throws the
        /// invalid-argument error. A copy starts without one.
        void SetMaterializedExpr(ETBooleanExpr* in_expr);
        ETBooleanExpr* GetMaterializedExpr() const { return m_materializedExpr; }

        AE_DECLARE_DOWNCAST(And);
        AE_DECLARE_DOWNCAST(BooleanTrue);
        AE_DECLARE_DOWNCAST(Comparison);
        AE_DECLARE_DOWNCAST(ExistsPredicate);
        AE_DECLARE_DOWNCAST(InPredicate);
        AE_DECLARE_DOWNCAST(LikePredicate);
        AE_DECLARE_DOWNCAST(Not);
        AE_DECLARE_DOWNCAST(NullPredicate);
        AE_DECLARE_DOWNCAST(Or);
        AE_DECLARE_DOWNCAST(QuantifiedComparison);

    protected:
        AEBooleanExpr() = default;

        /// No parent; the descriptions are copies; the mark is kept.
        AEBooleanExpr(const AEBooleanExpr& in_other);

        Support::AutoPtr<Support::SqlTypeMetadata> m_typeMetadata;
        Support::AutoPtr<DSI::DSIColumnMetadata> m_colMetadata;
        bool m_isPushedDown = false;
        ETBooleanExpr* m_materializedExpr = nullptr;
    };
}
}
