// AEScalarFn: a call of one of the engine's own scalar functions. The node
// does not type itself: the scalar-function metadata factory decides the
// result type and the types its arguments are handed over in, and the node
// keeps them, recomputing them when its arguments change.
#pragma once

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The id the builder's name lookup gives a name that is no built-in function.
    constexpr QRScalarFnId QR_FN_NOT_BUILT_IN = static_cast<QRScalarFnId>(76);

    class AEScalarFn : public AEValueExpr
    {
    public:
        /// Takes the result type (required), the column description and the
        /// argument list (both may be null); the argument types are taken by
        /// exchange, leaving io_argsMetadata empty.
        AEScalarFn(const quarn_wstring& in_scalarFnName,
                   QRScalarFnId in_scalarFnId,
                   Support::AutoPtr<Support::SqlTypeMetadata> in_scalarMetadata,
                   Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                   Support::SharedPtr<AEValueList> in_arguments,
                   AESqlTypeMetadataList& io_argsMetadata);

        ~AEScalarFn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEScalarFn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SCALAR_FN; }
        quarn_wstring GetLogString() const override;
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(ScalarFn)
        AE_DECLARE_DOWNCAST(CastFn);

        QRScalarFnId GetScalarFnID() const { return m_scalarFnId; }
        const quarn_wstring& GetScalarFnName() const { return m_scalarFnName; }
        AEValueList* GetArguments() const { return m_arguments.Get(); }
        bool HasArguments() const { return !m_arguments.IsNull(); }
        const AESqlTypeMetadataList& GetArgsMetadata() const { return m_argsMetadata; }
        bool HasMoreThanTwoArgs() const { return m_hasMoreThanTwoArgs; }

        /// Attaches the argument list, once.
        void SetArguments(Support::SharedPtr<AEValueList> in_arguments);

    protected:
        AEScalarFn(const AEScalarFn& in_other);

    private:
        /// Takes a new description over (when given) without losing the
        /// expression's own name, and sizes it from the result type.
        void AdoptColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, bool in_keepAlias);

        quarn_wstring m_scalarFnName;
        QRScalarFnId m_scalarFnId;
        Support::SharedPtr<AEValueList> m_arguments;
        AESqlTypeMetadataList m_argsMetadata;
        bool m_hasMoreThanTwoArgs = false;
    };
}
}
