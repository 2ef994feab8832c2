// AENativeValueExpr: a value in the data store's own language used as a
// scalar, with the values passed into it from the SQL side.
#pragma once

#include <vector>

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENativeValueExpr : public AEValueExpr
    {
    public:
        /// The parameter list is required; the result type is copied and the
        /// parameter types are taken by exchange.
        AENativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpr> in_nativeValue,
                          const Support::SqlTypeMetadata* in_resultType,
                          Support::SharedPtr<AEValueList> in_paramList,
                          AESqlTypeMetadataList& io_paramMetadata,
                          const std::vector<quarn_wstring>& in_paramNames);

        ~AENativeValueExpr() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENativeValueExpr* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_NATIVE; }
        quarn_wstring GetLogString() const override;
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void Validate() override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        Support::SharedPtr<DSIExtNativeValueExpr> GetNativeValue() const;
        AEValueList* GetParamList() const;
        bool HasParameters() const { return !m_paramList.IsNull(); }
        AESqlTypeMetadataList& GetParamMetadata() { return m_paramMetadata; }
        const std::vector<quarn_wstring>& GetParamNames() const { return m_paramNames; }

    private:
        AENativeValueExpr(const AENativeValueExpr& in_other);

        Support::SharedPtr<AEValueList> m_paramList;
        Support::SharedPtr<DSIExtNativeValueExpr> m_nativeValue;
        AESqlTypeMetadataList m_paramMetadata;
        std::vector<quarn_wstring> m_paramNames;
    };
}
}
