// ETNativeRelationalExpr: a query in the data store's own language, used as a
// relation. Opening it evaluates the passed parameters and has the data
// engine's native result set run the query; every move, read and bookmark
// then goes to the result it returned. It keeps no rows itself.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AENativeRelationalExpr;
    class DSIExtResultSet;

    class ETNativeRelationalExpr : public ETRelationalExpr
    {
    public:
        /// The algebraic node is borrowed and must outlive the tree. A null
        /// parameter list, or parameter names and types of different counts,
        /// throw the invalid-argument error; a node without a native result
        /// set refuses as the node does ("GetNativeResultSet").
        ETNativeRelationalExpr(AENativeRelationalExpr* in_node, Support::AutoPtr<ETValueList> in_params);
        ~ETNativeRelationalExpr() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_NATIVE_RELATIONAL_EXPR; }
        quarn_size_t GetChildCount() const override { return m_params->GetChildCount(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_params->GetChild(in_index); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNativeRelationalExpr"); }

        /// Runs the query; an open node throws the logic error, and so does a
        /// result that is missing, has another bookmark size or fewer columns.
        void Open(const Context& in_context) override;

        /// Closes the parameters and the result; a closed node does nothing.
        void Close() override;

        /// Rewinds the same result; the query does not run again.
        void Reset() override;
        bool IsOpen() const override { return !m_nativeResult.IsNull(); }

        quarn_uint16 GetColumnCount() const override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        /// False while closed (the count untouched).
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        /// The size the native result set reported at construction, open or not.
        quarn_uint16 GetBookmarkSize() const override { return m_nativeBookmarkSize; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        /// Lets the native result set name the type each column's values come
        /// in where it is not the declared one; true when any column needs a
        /// conversion.
        virtual bool NeedsConversion();

        /// The types the columns' values come in (an empty entry: the declared type).
        const std::vector<Support::AutoPtr<Support::SqlTypeMetadata>>& GetConversionMetadata() const
        {
            return m_conversionMetadata;
        }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        void Execute();
        DSIExtResultSet* OpenResult(const char* in_operation) const;

        Support::AutoPtr<ETValueList> m_params;
        Support::SharedPtr<DSIExtResultSet> m_nativeResult;
        quarn_uint16 m_nativeBookmarkSize;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_conversionMetadata;
        AENativeRelationalExpr* m_nativeNode;
    };
}
}
