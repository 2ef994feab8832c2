// ETProcedure: the relational node of a stored-procedure call. Opening it
// hands the call's arguments to the data engine's procedure and runs it; its
// rows are then those of the procedure's current result (ETProcedureCall is
// the statement at the root of the call's tree).
#pragma once

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IResult;
}

namespace SQLEngine
{
    class ETProcedure : public ETRelationalExpr
    {
    public:
        /// The node keeps a reference to the procedure and its own copy of the
        /// expected parameter types, so it outlives the algebraic node it was
        /// made from. A null procedure or argument list throws the
        /// invalid-argument error.
        /// in_bindsReturnValue: the call's first argument receives the
        /// procedure's return value.
        ETProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure, const AESqlTypeMetadataList& in_expectedParameters,
                    Support::AutoPtr<ETValueList> in_arguments, bool in_bindsReturnValue);
        ~ETProcedure() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_PROCEDURE; }

        // The children are the arguments.
        quarn_size_t GetChildCount() const override { return m_arguments->GetChildCount(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_arguments->GetChild(in_index); }

        /// "ETProcedure: " and the catalog, schema and name that are not empty, joined by ".".
        quarn_wstring GetLogString() const override;

        /// Runs the procedure once: an open node does nothing. A failing run
        /// closes the arguments and leaves the node closed.
        void Open(const Context& in_context) override;

        /// Runs the procedure again (also when never opened); the open state stays.
        void Reset() override;

        /// Closes the arguments and the procedure; a closed node does nothing.
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }

        /// The procedure's current result; before the first run the logic error.
        DSI::IResult* GetCurrentResult() const;

        // Passed to the current result. Before the first run the moves, reads
        // and marks refuse with the invalid-operation error naming
        // themselves; the counts and the data-needed query with the logic error.
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;
        bool IsOffsetSupported() const override { return false; }

        /// No bookmarks: size 0, GetBookmark and GotoBookmark do nothing.
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        void ExecuteProcedure();

        Support::SharedPtr<DSIExtProcedure> m_procedure;
        AESqlTypeMetadataList m_expectedParameters;
        Support::AutoPtr<ETValueList> m_arguments;
        DSI::IResult* m_currentResult = nullptr;
        bool m_isOpen = false;
        bool m_bindsReturnValue;
    };
}
}
