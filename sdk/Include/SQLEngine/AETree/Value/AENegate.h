// AENegate: unary minus; every column question is its operand's, but for the
// type of an unsigned integer or BIT operand: its negation has the signed
// type wide enough for every negated value (BIT to TINYINT, TINYINT to
// SMALLINT, SMALLINT to INTEGER, INTEGER to BIGINT, BIGINT to the signed
// BIGINT: no unsigned BIGINT of the engine passes 2^63 - 1). Like the binary arithmetic nodes, it is copied and destroyed
// without recursing into nested signs and arithmetic, so that - - - ... x and
// 1 - (-(1 - (-( ... )))) cost no native stack per level.
#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENegate : public AEUnaryValueExpr
    {
    public:
        /// "InvalidArgument" for a null operand.
        explicit AENegate(Support::SharedPtr<AEValueExpr> in_operand);
        ~AENegate() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENegate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_NEGATE; }
        quarn_wstring GetLogString() const override;

        quarn_unsigned_native GetColumnSize() override;
        Support::SqlTypeMetadata* GetMetadata() override;

    private:
        AENegate(const AENegate& in_other);

        /// The signed type of an unsigned integer or BIT operand, made on
        /// first use; null for an operand of any other type.
        Support::SqlTypeMetadata* SignedType();

        Support::AutoPtr<Support::SqlTypeMetadata> m_signedType;
    };
}
}
