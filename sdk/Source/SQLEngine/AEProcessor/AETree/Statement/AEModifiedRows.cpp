// AEModifiedRows: a data-changing statement that returns its changed rows.
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Pairs one insert, delete, update or upsert statement with the list of columns to return from
    // the rows it changes. The column list is the left operand and the statement the right. The
    // constructor refuses other statement kinds, and GetTargetTable repeats that test before it
    // takes the table out of the statement. Copies are deep, with each cloned operand re-parented
    // to the new node.
    AEModifiedRows::AEModifiedRows(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEStatement> in_statement)
        : AEModifiedRowsBase(std::move(in_columns), std::move(in_statement))
    {
        // The kind is read through the operand because in_statement has already been moved from. A
        // null statement is not allowed here.
        if (!IsAcceptedStatementKind(GetRightOperand()->GetNodeType()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AEModifiedRows::AEModifiedRows(const AEModifiedRows& in_other) : AEModifiedRowsBase(in_other)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_rightOperand->SetParent(this);
    }

    AEModifiedRows::~AEModifiedRows()
    {
        // The statement goes before the column list it was made with.
        m_rightOperand.Reset();
        m_leftOperand.Reset();
    }

    bool AEModifiedRows::IsAcceptedStatementKind(AENodeType in_type)
    {
        switch (in_type)
        {
            case AE_NT_STMT_INSERT:
            case AE_NT_STMT_INSERTDEFAULTS:
            case AE_NT_STMT_SEARCHEDDELETE:
            case AE_NT_STMT_SEARCHEDUPDATE:
            case AE_NT_STMT_SEARCHEDUPSERT: return true;
            default: return false;
        }
    }

    void AEModifiedRows::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitModifiedRows(this); }

    AEModifiedRows* AEModifiedRows::Clone() const { return new AEModifiedRows(*this); }

    quarn_wstring AEModifiedRows::GetLogString() const { return quarn_wstring(u"AEModifiedRows"); }

    const DSI::ExecutedSQLInfo& AEModifiedRows::GetExecutedSQLInfo() const { return DSI::ExecutedSQLInfo::GetEmpty(); }

    Support::SharedPtr<DSIExtResultSet> AEModifiedRows::GetTargetTable()
    {
        AEStatement* statement = GetRightOperand();
        // Every accepted statement holds its target table as its first operand.
        AENode* target = ((nullptr != statement) && IsAcceptedStatementKind(statement->GetNodeType()) &&
                          (0 < statement->GetChildCount()))
                             ? statement->GetChild(0)
                             : nullptr;
        // A missing statement, one without children and a first operand that is not a table node
        // all end in the same throw, so the downcasts below see only a table node.
        if ((nullptr == target) || (AE_NT_RX_TABLE != target->GetNodeType()))
        {
            QR_THROW_INVALID_OPERATION("GetTargetTable");
        }
        return target->GetAsRelationalExpr()->GetAsTable()->GetTable();
    }

    // Order and repeats are kept: columns numbered 4, 0, 4 give {4, 0, 4}. Each entry must be a
    // column, as the downcasts are made without testing its type.
    std::vector<quarn_uint16> AEModifiedRows::ColumnsToIndices(AEValueList* in_columns)
    {
        QUARN_ASSERT(in_columns);
        const quarn_uint32 numColumns = in_columns->GetChildCount();
        // An empty list is ruled out, and 65534 is the largest count that passes.
        QUARN_ASSERT(numColumns && (numColumns < QUARN_UINT16_MAX));
        std::vector<quarn_uint16> indices;
        indices.reserve(numColumns);
        for (quarn_uint32 i = 0; i < numColumns; ++i)
        {
            indices.push_back(in_columns->GetChild(i)->GetAsValueExpr()->GetAsColumn()->GetColumnNum());
        }
        return indices;
    }
}
}
