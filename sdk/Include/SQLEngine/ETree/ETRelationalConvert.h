// ETRelationalConvert: a relational node whose listed columns are read from
// its operand in their source type and handed on in the type the reader asks
// for. The conversion itself comes with the value operators; until they are
// in, opening the node reports that the stage is not available, so no row
// is ever handed on unconverted.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class IWarningListener;
}

namespace SQLEngine
{
    class ETRelationalConvert : public ETRelationalExpr
    {
    public:
        /// One entry per column: the source type of a column to convert, or
        /// null. A null operand throws the invalid-argument error.
        ETRelationalConvert(std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> in_sourceTypes,
                            Support::AutoPtr<ETRelationalExpr> in_operand, Support::IWarningListener* in_warningListener,
                            DSI::IConnection* in_connection);
        ~ETRelationalConvert() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_RELATIONAL_CONVERT; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETRelationalConvert"); }

        void Open(const Context& in_context) override;
        void Close() override { m_operand->Close(); }
        bool IsOpen() const override { return false; }
        void Reset() override { m_operand->Reset(); }
        quarn_uint16 GetColumnCount() const override { return m_operand->GetColumnCount(); }
        bool GetRowCount(quarn_uint64& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override { return m_operand->MarkCell(in_column); }
        quarn_uint16 GetBookmarkSize() const override { return m_operand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_operand->GotoBookmark(in_bookmark); }

        /// The source type of a column, or null when it is read as it is.
        const Support::SqlTypeMetadata* GetSourceType(quarn_uint16 in_column) const;
        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override { return m_operand->Move(in_request); }

    private:
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_sourceTypes;
        Support::AutoPtr<ETRelationalExpr> m_operand;
        Support::IWarningListener* m_warningListener;
        DSI::IConnection* m_connection;
    };
}
}
