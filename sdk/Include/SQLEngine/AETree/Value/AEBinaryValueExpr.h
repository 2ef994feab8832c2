// AEBinaryValueExpr: the base of the four binary arithmetic nodes. It decides
// the result's type and column description from the operands (after retyping
// a literal operand towards the other one), asks the data engine's coercion
// handler first, and refreshes them when an operand's type changes.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    using AEBinaryValueExprBase =
        AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>, Support::SharedPtr<AEValueExpr>>;

    class AEBinaryValueExpr : public AEBinaryValueExprBase
    {
    public:
        bool IsBinaryValueExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(BinaryValueExpr)

        /// Whether the executable form converts both operands to the result
        /// type first (false for date-time arithmetic and interval scaling).
        bool ShouldConvertOperands() const { return m_convertOperands; }
        ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }

    protected:
        /// The handler is required.
        AEBinaryValueExpr(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                          Support::SharedPtr<AEValueExpr> in_right);

        /// Clones both operands (nested arithmetic and signs in a loop, without
        /// recursion) and the metadata; nothing is recomputed.
        AEBinaryValueExpr(const AEBinaryValueExpr& in_other);

        void InitializeMetadata(AELUTCode in_code);

        /// Recomputes the result when the looked-up type or any operand's
        /// type description changed since the last computation.
        void DoUpdateMetadata(AELUTCode in_code);

        void UpdateLiteralMetadata(AELUTCode in_code);

    private:
        /// What the result was computed from.
        struct OperandTypes
        {
            quarn_int16 m_type = 0;
            quarn_int16 m_precision = 0;
            quarn_int16 m_scale = 0;
            quarn_uint32 m_length = 0;
            bool m_isUnsigned = false;

            bool operator==(const OperandTypes&) const = default;
        };

        static OperandTypes TypesOf(const Support::SqlTypeMetadata* in_metadata);

        ICoercionHandler* m_coercionHandler;
        bool m_convertOperands = true;
        OperandTypes m_leftTypes;
        OperandTypes m_rightTypes;
    };
}
}
