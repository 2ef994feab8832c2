// AENativeRelationalExpr: a query in the data store's own language used as a
// table, with the values passed into it from the SQL side.
#pragma once

#include <vector>

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENativeRelationalExpr : public AERelationalExpr
    {
    public:
        /// The parameter list and the declared columns are required (the
        /// column list may be empty: the columns then come from the native
        /// result set). The types are taken by exchange.
        AENativeRelationalExpr(Support::SharedPtr<DSIExtNativeResultSet> in_nativeResultSet,
                               Support::SharedPtr<AEValueList> in_paramList,
                               AESqlTypeMetadataList& io_paramMetadata,
                               const std::vector<quarn_wstring>& in_paramNames,
                               Support::AutoPtr<DSI::IColumns> in_resultColumns);

        ~AENativeRelationalExpr() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENativeRelationalExpr* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_NATIVE; }
        quarn_wstring GetLogString() const override;
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void Validate() override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        AE_OVERRIDE_DOWNCAST(NativeRelationalExpr)

        const Support::SharedPtr<DSIExtNativeResultSet>& GetNativeResultSet() const;
        AEValueList* GetParamList() const;
        bool HasParameters() const { return !m_paramList.IsNull(); }
        const AESqlTypeMetadataList& GetParamMetadata() const { return m_paramMetadata; }
        const std::vector<quarn_wstring>& GetParamNames() const { return m_paramNames; }
        const std::vector<bool>& GetDataNeededCols() const { return m_dataNeededCols; }

        /// Asks the native result set again for the parameter types, then for
        /// the columns when they come from it.
        void RefreshParamMetadata();

        /// Takes the columns from the native result set when none were declared.
        void SetColumns();

    private:
        AENativeRelationalExpr(const AENativeRelationalExpr& in_other);

        DSI::IColumns* GetResultColumns() const;

        Support::SharedPtr<AEValueList> m_paramList;
        Support::SharedPtr<DSIExtNativeResultSet> m_nativeResultSet;
        AESqlTypeMetadataList m_paramMetadata;
        Support::AutoPtr<DSI::IColumns> m_resultColumns;
        std::vector<quarn_wstring> m_paramNames;
        std::vector<bool> m_dataNeededCols;
        bool m_fetchColumnsFromResultSet = false;
    };
}
}
