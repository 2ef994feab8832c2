// AECrossJoin: the Cartesian product of two inputs. Its columns are the left
// input's followed by the right input's; a column name resolves in the one
// input that claims it, and a name both inputs claim is ambiguous.
#pragma once

#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECrossJoin : public AEBinaryRelationalExpr
    {
    public:
        AECrossJoin(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECrossJoin* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_CROSSJOIN; }
        quarn_wstring GetLogString() const override;

        /// Both inputs must be present.
        void Validate() override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        bool IsBinaryRelationalExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(BinaryRelationalExpr)
        AE_OVERRIDE_DOWNCAST(CrossJoin)

        /// The right input is read once for every row of the left one.
        void MarkRepeatedlyScannedInputs() override;

        /// Asks both inputs; a name that both claim raises "NonUniqueColRef".
        bool FindQColumn(
            const AEQColumnName& in_qColName,
            bool in_unquotedCaseSensitive,
            bool in_quotedCaseSensitive,
            AEColumnInfo& io_columnInfo) override;

        /// Routes the request to the input that owns the column.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

    private:
        AECrossJoin(const AECrossJoin& in_other);

        AERelationalExpr* GetPresentLeft() const;
        AERelationalExpr* GetPresentRight() const;
    };
}
}
