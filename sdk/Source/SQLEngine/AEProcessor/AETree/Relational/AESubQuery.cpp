// AESubQuery: a nested query as a named relation.
#include "SQLEngine/AETree/Relational/AESubQuery.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Wraps a nested query so that it can be referred to under a correlation name, with its
    // columns taken by position from the operand. Callers may give the columns names of their own;
    // apart from those, KeepBuiltColumnNames takes a snapshot of the operand's names, which is
    // used only while the operand still returns the same column objects. Replacing the operand
    // drops the snapshot and carries the given names over. The node also records whether the query
    // is correlated and which clause it stands in.
    AESubQuery::AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const quarn_wstring& in_correlationName,
                           bool in_isCorrelated, quarn_int32 in_clause)
        : AEUnaryNamedRelationalExprBase(std::move(in_operand)), m_isCorrelated(in_isCorrelated), m_clause(in_clause)
    {
        SetCorrelationName(in_correlationName);
    }

    AESubQuery::AESubQuery(const AESubQuery& in_other)
        : AEUnaryNamedRelationalExprBase(in_other), m_isCorrelated(in_other.m_isCorrelated), m_clause(in_other.m_clause)
    {
        // The aliases are made over the operand's columns, so the clone has to be in place before
        // they are rebuilt. The name snapshot is not copied: it points at the source's columns,
        // and the copy has none until KeepBuiltColumnNames is called on it.
        m_operand.Reset(in_other.GetPresentOperand()->Clone());
        m_operand->SetParent(this);
        RebuildColumnAliases();
    }

    // The operand goes first, with the template part; then the named part.
    AESubQuery::~AESubQuery() = default;

    AERelationalExpr* AESubQuery::GetPresentOperand() const
    {
        // Callers can use the result without a null test, since a missing operand ends in an
        // exception here.
        AERelationalExpr* operand = GetOperand();
        if (nullptr == operand)
        {
            AE_THROW_INVALID_AET();
        }
        return operand;
    }

    void AESubQuery::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSubQuery(this); }

    AESubQuery* AESubQuery::Clone() const { return new AESubQuery(*this); }

    quarn_wstring AESubQuery::GetLogString() const { return quarn_wstring(u"AESubQuery: ") + GetCorrelationName(); }

    quarn_uint16 AESubQuery::GetColumnCount() { return GetPresentOperand()->GetColumnCount(); }

    void AESubQuery::SetOperand(Support::AutoPtr<AERelationalExpr> in_operand)
    {
        // The aliases point at the columns of the operand they were made
        // over; kept past a replaced operand they would read freed columns.
        std::vector<quarn_wstring> names;
        // The names are read while the old operand is still there, to be put back over the new
        // one.
        GetColumnNames(names);
        // The snapshot is matched by column address, and a new column could be allocated where a
        // freed one was, so it must not outlive the operand.
        m_builtColumns.clear();
        m_builtNames.clear();
        m_builtUnnamed.clear();
        AEUnaryNamedRelationalExprBase::SetOperand(std::move(in_operand));
        if (!names.empty())
        {
            // Fits the names to the new operand: of three names the last is dropped for two
            // columns, and a fourth column gets an empty name.
            names.resize(GetColumnCount());
            OverrideColumnNames(names);
        }
    }

    void AESubQuery::MarkQueryInputs(AERelationalExpr* in_operand, bool in_isCorrelated)
    {
        QUARN_ASSERT(in_operand);
        if (!in_isCorrelated)
        {
            // An uncorrelated query does not depend on the outer row, so its operand is flagged as
            // a whole, together with the relations below it.
            in_operand->SetIsRepeatedlyScanned(true);
            return;
        }
        AETreeWalker walker(in_operand);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            // In a correlated query only the tables are flagged; the joins, selections and other
            // nodes above them keep their setting.
            if ((nullptr != node) && (AE_NT_RX_TABLE == node->GetNodeType()))
            {
                node->GetAsRelationalExpr()->SetIsRepeatedlyScanned(true);
            }
        }
    }

    void AESubQuery::MarkRepeatedlyScannedInputs() { MarkQueryInputs(GetPresentOperand(), m_isCorrelated); }

    void AESubQuery::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        GetPresentOperand()->SetDataNeeded(in_column, in_isNeeded);
    }

    quarn_wstring& AESubQuery::GetCatalogName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AESubQuery::GetSchemaName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AESubQuery::GetTableName(quarn_wstring& out_name)
    {
        out_name = GetCorrelationName();
        return out_name;
    }

    DSI::IColumn* AESubQuery::GetBaseColumn(quarn_uint16 in_column) { return GetPresentOperand()->GetColumn(in_column); }

    void AESubQuery::KeepBuiltColumnNames()
    {
        m_builtColumns.clear();
        m_builtNames.clear();
        m_builtUnnamed.clear();
        AERelationalExpr* operand = GetPresentOperand();
        const quarn_uint16 count = operand->GetColumnCount();
        AEValueList* list = (AE_NT_RX_PROJECT == operand->GetNodeType()) ? operand->GetAsProject()->GetProjectionList() : nullptr;
        // The three lists are filled as locals and moved in at the end. If a column call throws
        // halfway, the members stay empty and never differ in length, which IsKeptColumn depends
        // on: it checks the size of m_builtColumns alone.
        std::vector<const DSI::IColumn*> columns(count);
        std::vector<quarn_wstring> names(count);
        std::vector<bool> unnamed(count);
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            columns[i] = operand->GetColumn(i);
            operand->GetColumn(i)->GetName(names[i]);
            // For a projection the select list item itself tells whether the column is unnamed;
            // for other operands the column's metadata does.
            unnamed[i] = (nullptr != list) ? AEColumn::IsDescribedUnnamed(list->GetChild(i)->GetAsValueExpr())
                                           : operand->GetColumn(i)->GetColumnMetadata()->m_unnamed;
        }
        m_builtColumns = std::move(columns);
        m_builtNames = std::move(names);
        m_builtUnnamed = std::move(unnamed);
    }

    bool AESubQuery::IsKeptColumn(quarn_uint16 in_column) const
    {
        // Given column names take precedence over the snapshot. Both bounds are tested before
        // either list is indexed: with 3 kept columns and an operand that now has 2, index 2 is
        // refused before GetColumn is called. The last test compares addresses, so a column that
        // was rebuilt no longer counts as kept, even under the same name.
        return !HasColumnNames() && (in_column < m_builtColumns.size()) &&
               (in_column < GetPresentOperand()->GetColumnCount()) &&
               (GetPresentOperand()->GetColumn(in_column) == m_builtColumns[in_column]);
    }

    bool AESubQuery::GetBuiltColumnName(quarn_uint16 in_column, quarn_wstring& out_name) const
    {
        if (!IsKeptColumn(in_column))
        {
            // On false the output is left untouched, and the caller has to get the name some other
            // way.
            return false;
        }
        out_name = m_builtNames[in_column];
        return true;
    }

    bool AESubQuery::GetBuiltColumnUnnamed(quarn_uint16 in_column, bool& out_unnamed) const
    {
        if (!IsKeptColumn(in_column))
        {
            return false;
        }
        // Reading this list under the check on m_builtColumns is valid because both were filled to
        // the same length.
        out_unnamed = m_builtUnnamed[in_column];
        return true;
    }

    bool AESubQuery::IsInFromClause() const { return AE_QS_FROM == m_clause; }

    bool AESubQuery::IsInPivotClause() const { return AE_QS_PIVOT == m_clause; }

    bool AESubQuery::IsInUnpivotClause() const { return AE_QS_UNPIVOT == m_clause; }
}
}
