// AECustomAggregateFn: a call of an aggregate function that the data engine
// supplies. Its name, set quantifier and result type are the function
// object's; the node borrows the result type and never deletes it.
#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/Core/ICustomAggregateFn.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECustomAggregateFn : public AEUnaryValueExpr
    {
    public:
        /// Both are required. The builder has bound the function object to
        /// the operand's type already.
        AECustomAggregateFn(Support::SharedPtr<ICustomAggregateFn> in_fn, Support::SharedPtr<AEValueExpr> in_operand);

        ~AECustomAggregateFn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECustomAggregateFn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_CUSTOM_AGGR_FN; }
        quarn_wstring GetLogString() const override;

        /// Asks the function object again with the operand's current type.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        /// The same function name, code unit for code unit, and quantifier.
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(CustomAggregateFn)

        /// The function object's result type, with the size and the
        /// description the node made for it (not the operand's).
        Support::SqlTypeMetadata* GetMetadata() override;
        quarn_unsigned_native GetColumnSize() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;

        const quarn_wstring& GetAggrFnName() const { return m_name; }
        quarn_int32 GetSetQuantifier() const { return m_customAggrFn->GetSetQuantifier(); }
        Support::SharedPtr<ICustomAggregateFn> GetCustomAggregateFn() const { return m_customAggrFn; }

    private:
        AECustomAggregateFn(const AECustomAggregateFn& in_other);

        /// Points the type at the function object's result type, forgetting
        /// (never deleting) the one held before.
        void BorrowMetadata();

        quarn_wstring m_name;
        Support::SharedPtr<ICustomAggregateFn> m_customAggrFn;
    };
}
}
