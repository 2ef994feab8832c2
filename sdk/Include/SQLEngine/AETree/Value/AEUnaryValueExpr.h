// AEUnaryValueExpr: the base of the value nodes over one value operand
// (aggregates, negation, rename). Every column question is the operand's;
// while the operand is taken out the node cannot answer them.
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEUnaryValueExprBase = AEUnaryExprT<AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>>;

    class AEUnaryValueExpr : public AEUnaryValueExprBase
    {
    public:
        bool IsUnaryValueExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(UnaryValueExpr)

        /// Only a rename is one.
        AE_DECLARE_DOWNCAST(Rename);

        quarn_unsigned_native GetColumnSize() override;
        quarn_int32 GetSearchable() override;
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;
        bool IsAutoUnique() override;
        bool IsCaseSensitive() override;
        quarn_int32 IsNullable() override;
        quarn_int32 GetCollatingCoercibility() override;
        Support::SharedPtr<DSI::ICollation> GetCollation() override;

    protected:
        /// An empty operand place, filled later with SetOperand.
        AEUnaryValueExpr() = default;

        explicit AEUnaryValueExpr(Support::SharedPtr<AEValueExpr> in_operand);

        /// Copies the value part (descriptions cloned) and adopts a clone of
        /// the operand, when there is one.
        AEUnaryValueExpr(const AEUnaryValueExpr& in_other);

        /// Marks the copy that leaves the operand place empty, for a class
        /// that fills it itself.
        struct WithoutOperand
        {
        };

        /// Copies the value part only; the operand place stays empty.
        AEUnaryValueExpr(const AEUnaryValueExpr& in_other, WithoutOperand);

        /// The operand; the invalid-operation error of in_operation while the
        /// place is empty.
        AEValueExpr* GetPresentOperand(const char* in_operation) const;
    };
}
}
