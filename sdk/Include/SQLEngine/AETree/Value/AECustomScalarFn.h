// AECustomScalarFn: a call of a scalar function that the data engine
// supplies. Its name and result type are the function object's; the node
// borrows the result type and never deletes it.
#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtCustomScalarFn.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECustomScalarFn : public AEValueExpr
    {
    public:
        /// The function object is required; the argument list may be null.
        AECustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> in_scalarFn, Support::SharedPtr<AEValueList> in_arguments);

        ~AECustomScalarFn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECustomScalarFn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_CUSTOM_SCALAR_FN; }
        quarn_wstring GetLogString() const override;
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(CustomScalarFn)

        const Support::SharedPtr<DSIExtCustomScalarFn>& GetScalarFn() const { return m_scalarFn; }
        const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() const { return m_scalarFn->GetInputMetadata(); }
        AEValueList* GetArguments() const { return m_arguments.Get(); }
        bool HasArguments() const { return !m_arguments.IsNull(); }

        /// Attaches the argument list, once.
        void SetArguments(Support::SharedPtr<AEValueList> in_arguments);

    private:
        AECustomScalarFn(const AECustomScalarFn& in_other);

        /// Points the type at the function object's result type, forgetting
        /// (never deleting) the one held before.
        void BorrowOutputMetadata();

        quarn_wstring m_scalarFnName;
        Support::SharedPtr<DSIExtCustomScalarFn> m_scalarFn;
        Support::SharedPtr<AEValueList> m_arguments;
    };
}
}
