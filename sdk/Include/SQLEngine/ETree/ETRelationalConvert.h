// ETRelationalConvert: a relational node whose listed columns are read from
// its operand in their source type and handed on in the type the reader asks
// for. Rows pass through unchanged; each listed column is converted by a
// conversion node of its own (made on the column's first read, for the type
// that read asks for, and kept), so conversion warnings reach the warning
// listener and conversion errors end the statement as they do for a value.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"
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

        void Open(const Context& in_context) override { m_operand->Open(in_context); }
        void Close() override { m_operand->Close(); }
        bool IsOpen() const override { return m_operand->IsOpen(); }
        void Reset() override { m_operand->Reset(); }
        quarn_uint16 GetColumnCount() const override { return m_operand->GetColumnCount(); }
        bool GetRowCount(quarn_uint64& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
        bool IsOffsetSupported() const override { return m_operand->IsOffsetSupported(); }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_operand->GetColumn(in_column); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }

        /// A column past the operand's throws the invalid-argument error; a
        /// column not listed is the operand's as it is.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override { return m_operand->MarkCell(in_column); }
        quarn_uint16 GetBookmarkSize() const override { return m_operand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_operand->GotoBookmark(in_bookmark); }

        /// The source type of a column, or null when it is read as it is.
        const Support::SqlTypeMetadata* GetSourceType(quarn_uint16 in_column) const;
        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }

        /// Each conversion rounds an exact value to the target's scale, as
        /// ETConvert::RoundExactToScale says (the inputs of a UNION).
        void RoundExactToScale() { m_roundsExact = true; }

        /// Each conversion refuses a fraction of a whole-number target, as
        /// ETConvert::RefuseWholeNumberFraction says (the rows of an INSERT).
        void RefuseWholeNumberFraction() { m_refusesWholeFraction = true; }

        /// Each conversion refuses a time of day into a DATE target, as
        /// ETConvert::RefuseTimeOfDayIntoDate says (the rows of an INSERT).
        void RefuseTimeOfDayIntoDate() { m_refusesTimeOfDay = true; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override { return m_operand->Move(in_request); }

    private:
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_sourceTypes;
        Support::AutoPtr<ETRelationalExpr> m_operand;
        /// One per column, made on its first read.
        std::vector<Support::SharedPtr<ETValueExpr>> m_converters;
        Support::IWarningListener* m_warningListener;
        bool m_roundsExact = false;
        bool m_refusesWholeFraction = false;
        bool m_refusesTimeOfDay = false;
        DSI::IConnection* m_connection;
    };
}
}
