// AEPivot: the group-by and measure columns of a PIVOT, and its copies.
#include "SQLEngine/AETree/Relational/AEPivot.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Context/PivotColumnNameGenerator.h"
#include "SQLEngine/Parser/PSParseNode.h"

#include <algorithm>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Points every column of the subtree that reads in_from at in_to.
    void RebindColumns(AENode* in_root, AENamedRelationalExpr* in_from, AENamedRelationalExpr* in_to)
    {
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            // The match is by pointer identity, so a column that reads another relation, such as
            // an outer reference inside an aggregate, keeps its target. Only the relation pointer
            // changes; the column number stays, so in_to must offer the same columns in the same
            // order as in_from.
            if ((AE_NT_VX_COLUMN == node->GetNodeType()) && (static_cast<AEColumn*>(node)->GetNamedRelationalExpr() == in_from))
            {
                static_cast<AEColumn*>(node)->SetNamedRelationalExpr(in_to);
            }
        }
    }

    // Raised for both kinds of clash: a measure name equal to an operand column's name, and two
    // measures that end up with the same generated name.
    void ThrowDuplicatedColumnName(const quarn_wstring& in_name, const quarn_wstring& in_corName)
    {
        QR_THROW(QRSqlErrorException(
            QR_ERR_DUPLICATED_COL_NAME,
            Support::LocalizableStringVecBuilder(2).AddParameter(in_name).AddParameter(in_corName).GetParameters()));
    }

    /// The scope builds its PIVOT while grouping expressions are registered;
    /// a copy made later registers under the same clause and puts it back.
    class PivotClauseGuard
    {
    public:
        // Remembers the current clause and switches to AE_QS_PIVOT only when the scope is in
        // neither GROUP BY nor PIVOT. A scope that is already in one of those keeps its clause
        // while grouping expressions are added.
        explicit PivotClauseGuard(AEQueryScope& in_scope) : m_scope(in_scope), m_clause(in_scope.GetCurrentClause())
        {
            if ((AE_QS_GROUP_BY != m_clause) && (AE_QS_PIVOT != m_clause))
            {
                m_scope.SetCurrentClause(AE_QS_PIVOT);
            }
        }
        // Runs on an exception too, so a failed registration does not leave the scope in the PIVOT
        // clause.
        ~PivotClauseGuard() { m_scope.SetCurrentClause(m_clause); }
        // A copied guard would restore the clause a second time, possibly after other code had
        // moved the scope on.
        PivotClauseGuard(const PivotClauseGuard&) = delete;
        PivotClauseGuard& operator=(const PivotClauseGuard&) = delete;

    private:
        AEQueryScope& m_scope;
        AEQueryScopeClause m_clause;
    };
}

    // Takes ownership of the operand and the three lists, while the scope is shared. The parse
    // nodes are only read during construction and must match in_pivotColumnList one to one,
    // because GenerateResultColumns indexes both with the same number.
    AEPivot::AEPivot(Support::SharedPtr<AEQueryScope> in_queryScope, Support::AutoPtr<AERelationalExpr> in_operand,
                     Support::AutoPtr<AEValueList> in_aggrList, Support::AutoPtr<AEValueList> in_forColumnList,
                     Support::AutoPtr<AEPivotColumnList> in_pivotColumnList,
                     const std::vector<PSParseNode*>& in_pivotColumnNodes, const quarn_wstring& in_correlationName)
        : AEUnaryNamedRelationalExprBase(std::move(in_operand)),
          m_queryScope(std::move(in_queryScope)),
          m_aggrList(std::move(in_aggrList)),
          m_forColumnList(std::move(in_forColumnList)),
          m_pivotColumnList(std::move(in_pivotColumnList)),
          m_columnNameGenerator(nullptr)
    {
        // Checked before the first dereference of the lists; the size comparison also keeps
        // in_pivotColumnNodes[i] in range later on.
        if (m_queryScope.IsNull() || m_aggrList.IsNull() || m_forColumnList.IsNull() || m_pivotColumnList.IsNull() ||
            (in_pivotColumnNodes.size() != m_pivotColumnList->GetChildCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(nullptr != GetOperand()->GetAsNamedRelationalExpr());
        m_aggrList->SetParent(this);
        m_forColumnList->SetParent(this);
        m_pivotColumnList->SetParent(this);
        // Has to precede InitializeColumns, whose duplicate-name errors quote the correlation
        // name.
        SetCorrelationName(in_correlationName);
        m_columnNameGenerator =
            m_queryScope->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetPivotColumnNameGenerator();
        QUARN_ASSERT(m_columnNameGenerator);
        // Comes last because it needs the operand, the lists, the correlation name and the name
        // generator all in place.
        InitializeColumns(in_pivotColumnNodes);
    }

    // Builds a copy with its own operand, lists, group-by columns and measures, sharing only the
    // query scope and the name generator. Validation and name generation are not repeated: names
    // arrive with the cloned measures, so no parse nodes are needed.
    AEPivot::AEPivot(const AEPivot& in_other)
        : AEUnaryNamedRelationalExprBase(in_other),
          m_queryScope(in_other.m_queryScope),
          m_aggrList(in_other.m_aggrList->Clone()),
          m_forColumnList(in_other.m_forColumnList->Clone()),
          m_pivotColumnList(in_other.m_pivotColumnList->Clone()),
          m_columnNameGenerator(in_other.m_columnNameGenerator)
    {
        QUARN_ASSERT(nullptr != in_other.GetOperand());
        // The operand must be cloned before any rebinding, since the new columns are pointed at
        // the relation obtained from this clone.
        m_operand.Reset(in_other.GetOperand()->Clone());
        m_operand->SetParent(this);
        m_aggrList->SetParent(this);
        m_forColumnList->SetParent(this);
        m_pivotColumnList->SetParent(this);
        // The copied lists still name the source's operand; they follow the copy's.
        AENamedRelationalExpr* sourceInput = in_other.GetOperand()->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* input = GetOperand()->GetAsNamedRelationalExpr();
        RebindColumns(m_aggrList.Get(), sourceInput, input);
        RebindColumns(m_forColumnList.Get(), sourceInput, input);
        CopyGroupByColumns(in_other);
        for (const Support::SharedPtr<AERename>& measure : in_other.m_pivotMeasureColumns)
        {
            // The measures are trees separate from m_aggrList, so rebinding the list above does
            // not reach them and each clone is rebound by itself.
            m_pivotMeasureColumns.emplace_back(measure->Clone());
            RebindColumns(m_pivotMeasureColumns.back().Get(), sourceInput, input);
        }
        RebuildColumnAliases();
    }

    AEPivot::~AEPivot() = default;

    // Works in a fixed order: first the measure columns, then their check against the operand's
    // names, and last the group-by columns, which are whatever the aggregates and FOR columns
    // leave over.
    void AEPivot::InitializeColumns(const std::vector<PSParseNode*>& in_pivotColumnNodes)
    {
        quarn_uint32 withoutAlias = 0;
        for (quarn_uint32 i = 0; i < m_aggrList->GetChildCount(); ++i)
        {
            AEValueExpr* aggregate = m_aggrList->GetChild(i)->GetAsValueExpr();
            if (AE_NT_VX_RENAME != aggregate->GetNodeType())
            {
                // One aggregate may go without an alias. Two would both hand the generator an
                // empty alias and so the same input for each pivot entry. SUM(a) AS s, MAX(b)
                // passes; SUM(a), MAX(b) throws at the second.
                if (++withoutAlias > 1)
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_AGGR_FN_ALIAS_IN_PIVOT));
                }
            }
            GenerateResultColumns(aggregate, in_pivotColumnNodes);
        }
        AERelationalExpr* input = GetOperand();
        quarn_wstring name;
        // The search covers the whole operand, including columns that the PIVOT consumes and does
        // not output, so a measure may not reuse one of those names either. The index that
        // FindColumn fills in is not used.
        for (const Support::SharedPtr<AERename>& measure : m_pivotMeasureColumns)
        {
            measure->GetName(name);
            quarn_uint16 index = 0;
            if (input->FindColumn(name, index, false))
            {
                ThrowDuplicatedColumnName(name, GetCorrelationName());
            }
        }
        // These pointers are borrowed from m_aggrList and m_forColumnList and are needed just for
        // the next call.
        std::vector<AEColumn*> baseColumns;
        GetBaseColumnsInPivot(baseColumns);
        InitializeGroupByColumns(baseColumns);
    }

    // Appends one measure per pivot entry for a single aggregate. InitializeColumns calls it
    // aggregate by aggregate, so measures are grouped by aggregate: with 2 aggregates and 3
    // entries, the second aggregate's third entry lands at 1 * 3 + 2 = 5.
    void AEPivot::GenerateResultColumns(AEValueExpr* in_aggregate, const std::vector<PSParseNode*>& in_pivotColumnNodes)
    {
        quarn_wstring alias;
        if (AE_NT_VX_RENAME == in_aggregate->GetNodeType())
        {
            // The alias stays empty for an aggregate without a rename, and the generator is given
            // it in that form.
            in_aggregate->GetName(alias);
        }
        for (quarn_uint32 i = 0; i < m_pivotColumnList->GetChildCount(); ++i)
        {
            std::vector<PSParseNode*> valueNodes;
            // The first child of an entry's parse node holds its values as children. When there is
            // no such child, the generator receives an empty value list.
            PSParseNode* values = in_pivotColumnNodes[i]->GetChild(0);
            for (quarn_uint32 v = 0; (nullptr != values) && (v < values->GetChildCount()); ++v)
            {
                valueNodes.push_back(values->GetChild(v));
            }
            quarn_wstring name;
            m_columnNameGenerator->GenerateColumnName(
                name, alias, static_cast<AEPivotColumn*>(m_pivotColumnList->GetChild(i))->GetName(), valueNodes);
            quarn_wstring existing;
            // Compares with all measures made so far, those of earlier aggregates included, so a
            // clash between two aliases is found as well as one between two entries.
            for (const Support::SharedPtr<AERename>& measure : m_pivotMeasureColumns)
            {
                measure->GetName(existing);
                if (AEUtils::NamesEqual(existing, name, true))
                {
                    ThrowDuplicatedColumnName(name, GetCorrelationName());
                }
            }
            // Each measure gets its own tree because it carries its own name; the aggregate in
            // m_aggrList remains unchanged as the source for the next entry.
            Support::SharedPtr<AEValueExpr> copy(in_aggregate->Clone());
            if (AE_NT_VX_RENAME == copy->GetNodeType())
            {
                // A clone that is already a rename just has its name replaced. Wrapping it as in
                // the other branch would put one rename inside another.
                static_cast<AERename*>(copy.Get())->SetName(name);
                m_pivotMeasureColumns.emplace_back(static_cast<AERename*>(copy.Get()));
            }
            else
            {
                m_pivotMeasureColumns.emplace_back(new AERename(std::move(copy), name));
            }
        }
    }

    // Collects the operand columns that the PIVOT consumes: those read anywhere inside an
    // aggregate, plus the FOR columns. A column used twice appears twice, which does no harm
    // because InitializeGroupByColumns only sets flags from the list.
    void AEPivot::GetBaseColumnsInPivot(std::vector<AEColumn*>& io_columns)
    {
        AENamedRelationalExpr* input = GetOperand()->GetAsNamedRelationalExpr();
        for (quarn_uint32 i = 0; i < m_aggrList->GetChildCount(); ++i)
        {
            AETreeWalker walker(m_aggrList->GetChild(i));
            while (walker.HasMore())
            {
                AENode* node = walker.GetNext();
                // References to other relations are outer references.
                if ((AE_NT_VX_COLUMN == node->GetNodeType()) &&
                    (static_cast<AEColumn*>(node)->GetNamedRelationalExpr() == input))
                {
                    io_columns.push_back(static_cast<AEColumn*>(node));
                }
            }
        }
        for (quarn_uint32 i = 0; i < m_forColumnList->GetChildCount(); ++i)
        {
            AENode* refColumn = m_forColumnList->GetChild(i);
            // FOR entries must be plain columns of the operand. Unlike the aggregates they are not
            // searched for nested columns, so the casts below depend on this.
            QUARN_ASSERT(AE_NT_VX_COLUMN == refColumn->GetNodeType());
            QUARN_ASSERT(static_cast<AEColumn*>(refColumn)->GetNamedRelationalExpr() == input);
            io_columns.push_back(static_cast<AEColumn*>(refColumn));
        }
    }

    // Groups by each operand column that is not in in_columns. For an operand (region, year,
    // amount, qty) with SUM(amount) FOR year, the flags are 0, 1, 1, 0 and the group-by columns
    // become operand columns 0 and 3. If all are consumed, only measures are output.
    void AEPivot::InitializeGroupByColumns(const std::vector<AEColumn*>& in_columns)
    {
        AERelationalExpr* operand = GetOperand();
        std::vector<bool> used(operand->GetColumnCount(), false);
        for (AEColumn* column : in_columns)
        {
            // A column number outside the operand is ignored, which keeps the write inside the
            // vector.
            if (column->GetColumnNum() < used.size())
            {
                used[column->GetColumnNum()] = true;
            }
        }
        AENamedRelationalExpr* input = operand->GetAsNamedRelationalExpr();
        // Holds for the rest of the method, so that each AddGroupingExpr below runs under a
        // grouping clause.
        PivotClauseGuard clause(*m_queryScope);
        for (quarn_uint16 i = 0; i < used.size(); ++i)
        {
            if (used[i])
            {
                continue;
            }
            // The scope keeps the column as its grouping entry, so the column
            // must not keep the scope: the two would never be released.
            Support::SharedPtr<AEColumn> column(new AEColumn(input, i));
            // m_groupByColumns holds plain pointers to objects that m_groupByNodes keeps alive.
            // The two vectors and m_groupingProxyColumns grow together, so one index means the
            // same column in all three.
            m_groupByColumns.push_back(column.Get());
            m_groupByNodes.push_back(column);
            Support::SharedPtr<AEProxyColumn> proxy = m_queryScope->AddGroupingExpr(column);
            if (proxy.IsNull())
            {
                // An equivalent grouping expression was registered before.
                proxy = m_queryScope->ProxyGroupingExpr(column.Get());
            }
            QUARN_ASSERT(!proxy.IsNull());
            // From here on the proxy is tied to this node as the relation that produces the
            // grouping value.
            proxy->SetRelationalExpr(this);
            m_groupingProxyColumns.push_back(proxy);
        }
    }

    void AEPivot::CopyGroupByColumns(const AEPivot& in_other)
    {
        // The scope both share keeps the original's grouping entries: the
        // copy groups by the same columns of its own operand under the same
        // grouping numbers, so its aggregation's columns are where the
        // numbers say. Registering them again would number them after the
        // original's, past the end of the copy's aggregation list.
        QUARN_ASSERT(in_other.m_groupByNodes.size() == in_other.m_groupingProxyColumns.size());
        AENamedRelationalExpr* input = GetOperand()->GetAsNamedRelationalExpr();
        for (size_t i = 0; i < in_other.m_groupByNodes.size(); ++i)
        {
            // The new column takes the source's column number, which is valid because the copy's
            // operand is a clone with the same column layout.
            Support::SharedPtr<AEColumn> column(new AEColumn(input, in_other.m_groupByNodes[i]->GetColumnNum()));
            m_groupByColumns.push_back(column.Get());
            m_groupByNodes.push_back(column);
            // The proxy is built directly instead of through AddGroupingExpr. If the original's
            // proxies carry numbers 0 and 1, the copy's carry 0 and 1 too, though each refers to a
            // column of the copy's own operand.
            m_groupingProxyColumns.emplace_back(new AEProxyColumn(
                column, m_queryScope.Get(), nullptr, in_other.m_groupingProxyColumns[i]->GetColumnNum()));
        }
        for (const Support::SharedPtr<AEProxyColumn>& proxy : m_groupingProxyColumns)
        {
            proxy->SetRelationalExpr(this);
        }
    }

    void AEPivot::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitPivot(this); }

    AEPivot* AEPivot::Clone() const { return new AEPivot(*this); }

    quarn_wstring AEPivot::GetLogString() const
    {
        QUARN_ASSERT(!GetCorrelationName().IsNull());
        return quarn_wstring(u"AEPivot: ") + GetCorrelationName();
    }

    quarn_uint32 AEPivot::GetChildCount() const { return static_cast<quarn_uint32>(m_groupingProxyColumns.size()) + 4; }

    const AENode* AEPivot::GetChild(quarn_uint32 in_index) const { return const_cast<AEPivot*>(this)->GetChild(in_index); }

    AENode* AEPivot::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetOperand();
            case 1: return m_aggrList.Get();
            case 2: return m_forColumnList.Get();
            case 3: return m_pivotColumnList.Get();
            default: break;
        }
        const size_t count = m_groupingProxyColumns.size();
        // Cannot wrap below zero, as indexes 0 to 3 have already returned from the switch. Index 4
        // is thus the first grouping proxy.
        const size_t index = in_index - 4;
        if (index < count)
        {
            return m_groupingProxyColumns[index].Get();
        }
        if (index < 2 * count)
        {
            return m_groupingProxyColumns[index - count]->GetRefExpr();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Reports the four owned children in the order of GetChild's indexes 0 to 3; the grouping
    // proxies are not among them.
    void AEPivot::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(GetOperand());
        io_pointers.push_back(m_aggrList.Get());
        io_pointers.push_back(m_forColumnList.Get());
        io_pointers.push_back(m_pivotColumnList.Get());
    }

    quarn_uint16 AEPivot::GetColumnCount()
    {
        return static_cast<quarn_uint16>(m_groupByColumns.size() + m_pivotMeasureColumns.size());
    }

    // Output columns are the group-by columns followed by the measures. With 2 group-by columns,
    // column 1 is the second of them and column 3 is measure 3 - 2 = 1. The node keeps ownership
    // of the returned column.
    DSI::IColumn* AEPivot::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_groupByColumns.size() + m_pivotMeasureColumns.size());
        if (in_column < m_groupByColumns.size())
        {
            return m_groupByColumns[in_column];
        }
        return m_pivotMeasureColumns[in_column - m_groupByColumns.size()].Get();
    }

    // The base class would swap the operand while the group-by columns still name the old
    // relation, so this override rejects the call.
    void AEPivot::SetOperand(Support::AutoPtr<AERelationalExpr>)
    {
        QUARN_ASSERT(false && "Must call ReplaceNode() instead to update AEColumn references.");
    }

    // Installs a new operand and hands the old one to the caller. Group-by columns keep their
    // column numbers, so the new operand must present its columns in the same positions.
    Support::AutoPtr<AERelationalExpr> AEPivot::ReplaceNode(Support::AutoPtr<AERelationalExpr> in_operand)
    {
        // Rejected before TakeOperand, so that a failed call leaves the present operand attached.
        if (in_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<AERelationalExpr> old = TakeOperand();
        // The qualified call reaches the base implementation; an unqualified one would end in the
        // assertion of the override above.
        AEUnaryNamedRelationalExprBase::SetOperand(std::move(in_operand));
        AENamedRelationalExpr* input = GetOperand()->GetAsNamedRelationalExpr();
        QUARN_ASSERT(input);
        for (const Support::SharedPtr<AEColumn>& column : m_groupByNodes)
        {
            column->SetNamedRelationalExpr(input);
        }
        return old;
    }

    // The request is not passed down because output numbers differ from the operand's. With
    // group-by columns 0 and 3, output column 1 is operand column 3, and forwarding the 1 would
    // mark another column.
    void AEPivot::SetDataNeeded(quarn_uint16, bool) {}

    quarn_wstring& AEPivot::GetCatalogName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AEPivot::GetSchemaName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AEPivot::GetTableName(quarn_wstring& out_name)
    {
        out_name = GetCorrelationName();
        return out_name;
    }

    // Stops at the PIVOT's own column and does not look through to the operand, since a measure
    // has no single column beneath it.
    DSI::IColumn* AEPivot::GetBaseColumn(quarn_uint16 in_column) { return GetColumn(in_column); }

    // in_index counts group-by columns, so it equals the output column number of the same grouping
    // value.
    Support::SharedPtr<AEValueExpr> AEPivot::GetGroupingProxyColumn(quarn_uint32 in_index) const
    {
        QUARN_ASSERT(in_index < m_groupingProxyColumns.size());
        return m_groupingProxyColumns[in_index];
    }
}
}
