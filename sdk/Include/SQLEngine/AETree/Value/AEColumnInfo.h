// AEColumnInfo: where a column reference was resolved: the scope, the named
// relation and the column number, and the execution source the materializer
// gives it.
#pragma once

#include "SQLEngine/AETree/AEQueryScope.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENamedRelationalExpr;
    class IMaterializedColumnSource;

    /// Marks no column; valid column numbers are 0 to 65534.
    constexpr quarn_uint16 QR_INVALID_COLUMN_NUMBER = 0xFFFF;
    constexpr quarn_uint16 QR_MAX_COLUMN_NUMBER = 0xFFFE;

    class AEColumnInfo
    {
    public:
        AEColumnInfo(AENamedRelationalExpr* in_namedRelationalExpr, quarn_uint16 in_colNum);

        bool IsValid() const
        {
            return (nullptr != m_queryScope) && (nullptr != m_namedRelationalExpr) && (QR_INVALID_COLUMN_NUMBER != m_colNum);
        }

        AEQueryScope* GetQueryScope() const { return m_queryScope; }
        void SetQueryScope(AEQueryScope* in_queryScope)
        {
            m_queryScope = in_queryScope;
            m_queryScopeResolved.Reset(in_queryScope);
        }
        const Support::SharedPtr<AEQueryScope>& GetQueryScopeResolved() const { return m_queryScopeResolved; }

        AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_namedRelationalExpr; }
        void SetNamedRelationalExpr(AENamedRelationalExpr* in_relation) { m_namedRelationalExpr = in_relation; }

        /// The execution node the column reads through (compared with the
        /// other materialized links of the tree, which are untyped too), and
        /// the same node as the column asks it for descriptions.
        void* GetMaterializedRelationalExpr() const { return m_materializedRelationalExpr; }
        IMaterializedColumnSource* GetMaterializedColumnSource() const { return m_materializedColumnSource; }
        void SetMaterializedRelationalExpr(void* in_node, IMaterializedColumnSource* in_source)
        {
            m_materializedRelationalExpr = in_node;
            m_materializedColumnSource = in_source;
        }

        quarn_uint16 GetColNum() const { return m_colNum; }
        void SetColNum(quarn_uint16 in_colNum) { m_colNum = in_colNum; }

        quarn_uint16 GetMaterializedColNum() const { return m_materializedColNum; }
        void SetMaterializedColNum(quarn_uint16 in_colNum) { m_materializedColNum = in_colNum; }

        bool GetColumnRefFlag() const { return m_columnRefFlag; }
        void SetColumnRefFlag(bool in_flag) { m_columnRefFlag = in_flag; }

    private:
        AEQueryScope* m_queryScope = nullptr;
        AENamedRelationalExpr* m_namedRelationalExpr;
        void* m_materializedRelationalExpr = nullptr;
        IMaterializedColumnSource* m_materializedColumnSource = nullptr;
        quarn_uint16 m_colNum;
        quarn_uint16 m_materializedColNum = QR_INVALID_COLUMN_NUMBER;
        bool m_columnRefFlag = false;
        Support::SharedPtr<AEQueryScope> m_queryScopeResolved;
    };
}
}
