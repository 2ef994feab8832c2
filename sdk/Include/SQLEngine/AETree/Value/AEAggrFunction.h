// AEAggrFunction: a built-in set function over one argument (AVG, COUNT of an
// expression, MAX, MIN, STDDEV, STDDEV_POP, SUM, VAR, VAR_POP). The node
// refuses operand types the function cannot take and fixes its result type
// and result column when it is made; only an operand whose type changed
// afterwards (a marker takes the type bound for it at execution) makes it
// check and compute them again.
#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRUtils.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEAggrFunction : public AEUnaryValueExpr
    {
    public:
        /// The operand is required; the coercion handler may be null. An id
        /// without a name, a refused operand type or a type outside what the
        /// result allows leaves no node.
        AEAggrFunction(QRAggrFnId in_aggrFnId, QRSetQuantifier in_setQuantifier, Support::SharedPtr<AEValueExpr> in_operand,
                       ICoercionHandler* in_coercionHandler);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEAggrFunction* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_AGGR_FN; }
        quarn_wstring GetLogString() const override;

        /// Checks the operand's type against the function.
        void Validate() override;

        /// Checks the operand again and computes the result type and column
        /// from its current type; an alias stays.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        /// The same function with the same quantifier; operands are not compared.
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(AggrFunction)

        /// The result's own type, size and description, not the operand's.
        quarn_unsigned_native GetColumnSize() override;
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;

        QRAggrFnId GetAggrFnID() const { return m_aggrFnId; }
        QRSetQuantifier GetSetQuantifier() const { return m_setQuantifier; }
        const quarn_wstring& GetFunctionString() const { return m_functionStr; }

    private:
        AEAggrFunction(const AEAggrFunction& in_other) = default;

        void InitializeMetadata();

        [[noreturn]] void ThrowInvalidOperandType(quarn_int16 in_sqlType) const;

        QRAggrFnId m_aggrFnId;
        quarn_wstring m_functionStr;
        QRSetQuantifier m_setQuantifier;
        ICoercionHandler* m_coercionHandler;
    };
}
}
