// The projection passdown base: each select-list item offered to the data
// source, the answered table named after the one it replaces, and the items
// the engine keeps re-pointed at the answered table.
#include "SQLEngine/Passdown/DSIExtAbstractProjectionHandler.h"

#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Passdown/DSIExtAliasGetter.h"
#include "SQLEngine/Core/DSIExtColumnRef.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The value an item stands for, through any renames above it.
        AEValueExpr* ThroughRenames(AEValueExpr* in_item)
        {
            AEValueExpr* value = in_item;
            while (AE_NT_VX_RENAME == value->GetNodeType())
            {
                value = static_cast<AERename*>(value)->GetOperand();
                QUARN_ASSERT(value);
            }
            return value;
        }

        /// A column of the old table node, which the new table replaces.
        bool IsColumnOf(AENode* in_node, AETable* in_table)
        {
            // The type test comes first because the cast is valid only for a column node. Tables
            // are compared by node address.
            return (AE_NT_VX_COLUMN == in_node->GetNodeType()) &&
                   (static_cast<AEColumn*>(in_node)->GetNamedRelationalExpr() == in_table);
        }
    }

    // m_nextOutputColumn is the next free position in the answered table. Passdown resets neither
    // it nor the maps, so a second call on the same handler would go on numbering where the first
    // stopped.
    DSIExtAbstractProjectionHandler::DSIExtAbstractProjectionHandler() : m_nextOutputColumn(0) {}

    DSIExtAbstractProjectionHandler::~DSIExtAbstractProjectionHandler() = default;

    // Keeps both directions of one relation: m_columnMap leads from a table column to its output
    // position, m_outputColumns from an output position back to the column. With column 5 recorded
    // first and column 2 next, the map holds 5 to 0 and 2 to 1, and the list is 5, 2. A column
    // recorded again gets a further output, and the map then points at the latest one.
    void DSIExtAbstractProjectionHandler::RecordColumn(quarn_uint16 in_column)
    {
        m_columnMap[in_column] = m_nextOutputColumn;
        m_outputColumns.push_back(in_column);
        ++m_nextOutputColumn;
    }

    // Returns the new table only when every item was taken, so that it can stand in for the whole
    // projection. An empty return has two meanings: either TakeResult gave nothing and this method
    // left the tree alone, or the projection stays and now reads the new table in place of its old
    // operand.
    Support::AutoPtr<AERelationalExpr> DSIExtAbstractProjectionHandler::Passdown(AEProject* in_node)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* operand = in_node->GetOperand();
        QUARN_ASSERT(operand);
        AETable* oldTable = nullptr;
        // Only a table operand sets m_table. While it is null, VisitColumn refuses columns, so
        // over a join, for example, it records none.
        if (AE_NT_RX_TABLE == operand->GetNodeType())
        {
            oldTable = operand->GetAsTable();
            m_table = oldTable->GetTable();
        }
        AEValueList* list = in_node->GetProjectionList();
        QUARN_ASSERT(list);

        const quarn_uint32 count = list->GetChildCount();
        // Take SELECT a, a + b, 5 over a table with a as column 0 and b as column 1, where the sum
        // is refused and the literal taken. Item a gets output 0, the sum adds only b at output 1,
        // and 5 gets output 2 under NOT_A_COLUMN. m_itemMap then holds 0 to 0 and 2 to 2, fewer
        // than the three items, so the projection stays and computes the sum from outputs 0 and 1.
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
            QUARN_ASSERT(item);
            const quarn_uint16 firstOutput = m_nextOutputColumn;
            if (!DSIExtProjectValPassdownVisitor(this).Passdown(item))
            {
                continue;
            }
            DSIExtColumnRef reference;
            AEValueExpr* value = ThroughRenames(item);
            if (GetTableColRef(value, reference) && (m_columnMap.end() != m_columnMap.find(reference.m_colIndex)))
            {
                // The position is copied now because a repeat of the column moves the map entry.
                // In SELECT a, a the first item gets 0, the second visit records a again at 1, and
                // the first item keeps its 0.
                m_itemMap[static_cast<quarn_uint16>(i)] = m_columnMap[reference.m_colIndex];
            }
            else
            {
                // A value the data source computes: one output column of
                // its own.
                if (m_nextOutputColumn == firstOutput)
                {
                    // Reached only when the operation recorded no output itself; a second entry
                    // for the same value would shift every later position by one. The marker keeps
                    // m_outputColumns in step with the counter.
                    m_outputColumns.push_back(NOT_A_COLUMN);
                    ++m_nextOutputColumn;
                }
                m_itemMap[static_cast<quarn_uint16>(i)] = static_cast<quarn_uint16>(m_nextOutputColumn - 1);
            }
        }

        Support::SharedPtr<DSIExtResultSet> result = TakeResult();
        if (result.IsNull())
        {
            return {};
        }
        Support::AutoPtr<AETable> newTable(new AETable(std::move(result)));
        // Must run before UpdateProjectList, which replaces taken items, renames included, by
        // plain columns; their aliases could then no longer be read from the list.
        NameNewTable(in_node, oldTable, newTable.Get());

        if (m_itemMap.size() == count)
        {
            return newTable;
        }
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            UpdateProjectList(list, i, oldTable, newTable.Get());
        }
        // The old table node goes with the columns that still read it.
        Support::AutoPtr<AERelationalExpr> old = in_node->ReplaceOperand(std::move(newTable));
        (void)old;
        return {};
    }

    void DSIExtAbstractProjectionHandler::NameNewTable(AEProject* in_node, AETable* in_oldTable, AETable* in_newTable)
    {
        const quarn_uint16 width = in_newTable->GetColumnCount();
        if (nullptr != in_oldTable)
        {
            // Comparing the sizes first also guards the loop: with unequal widths allPlain is
            // false at once and m_outputColumns is not indexed. One computed output is enough to
            // rule out the column-by-column override, since it has no old column to take a name
            // from.
            bool allPlain = (width == m_outputColumns.size());
            for (quarn_uint16 i = 0; allPlain && (i < width); ++i)
            {
                allPlain = (NOT_A_COLUMN != m_outputColumns[i]);
            }
            if (allPlain)
            {
                in_newTable->OverrideCorrelationSpec(in_oldTable, m_outputColumns);
            }
            else
            {
                in_newTable->SetCorrelationName(in_oldTable->GetCorrelationName());
                if (in_oldTable->HasColumnNames())
                {
                    std::vector<quarn_wstring> oldNames;
                    in_oldTable->GetColumnNames(oldNames);
                    std::vector<quarn_wstring> names(width);
                    for (quarn_uint16 i = 0; i < width; ++i)
                    {
                        // With old names id, qty, price and m_outputColumns 2, NOT_A_COLUMN,
                        // output 0 becomes price and output 1 keeps the name the new table's
                        // column reports. The bounds tests send outputs beyond the recorded ones,
                        // and columns beyond the old names, to that same fallback.
                        const bool plain = (i < m_outputColumns.size()) && (NOT_A_COLUMN != m_outputColumns[i]) &&
                                           (m_outputColumns[i] < oldNames.size());
                        if (plain)
                        {
                            names[i] = oldNames[m_outputColumns[i]];
                        }
                        else
                        {
                            in_newTable->GetColumn(i)->GetName(names[i]);
                        }
                    }
                    in_newTable->OverrideColumnNames(names);
                }
            }
        }

        // A taken item under AS names its output column.
        AEValueList* list = in_node->GetProjectionList();
        // The override takes a full list, so names starts with what each column reports and only
        // aliased outputs change. For qty * 2 AS total at output 1, names[1] becomes total. Only a
        // rename at the top of the item counts, and an output past the table's width is skipped.
        std::vector<quarn_wstring> names(width);
        bool renamed = false;
        for (quarn_uint16 i = 0; i < width; ++i)
        {
            in_newTable->GetColumn(i)->GetName(names[i]);
        }
        for (const auto& [position, output] : m_itemMap)
        {
            AEValueExpr* item = list->GetChild(position)->GetAsValueExpr();
            if ((AE_NT_VX_RENAME == item->GetNodeType()) && (output < width))
            {
                names[output] = static_cast<AERename*>(item)->GetAlias();
                renamed = true;
            }
        }
        if (renamed)
        {
            in_newTable->OverrideColumnNames(names);
        }
    }

    void DSIExtAbstractProjectionHandler::UpdateProjectList(AEValueList* io_list, quarn_uint32 in_position,
                                                            AETable* in_oldTable, AETable* in_newTable)
    {
        const auto taken = m_itemMap.find(static_cast<quarn_uint16>(in_position));
        if (m_itemMap.end() != taken)
        {
            Support::SharedPtr<AEValueExpr> column(new AEColumn(in_newTable, taken->second));
            io_list->ReplaceNode(in_position, column);
            return;
        }
        if (nullptr == in_oldTable)
        {
            return;
        }
        // The item stays with the engine: its columns of the old table read
        // the new one, where the handler placed them.
        std::vector<AEColumn*> columns;
        AETreeWalker walker(io_list->GetChild(in_position));
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (IsColumnOf(node, in_oldTable))
            {
                columns.push_back(static_cast<AEColumn*>(node));
            }
        }
        for (AEColumn* column : columns)
        {
            // Looked up by the old number before SetColumnNum overwrites it. With 5 mapped to 0, a
            // reference to column 5 of the old table becomes column 0 of the new one.
            const auto found = m_columnMap.find(column->GetColumnNum());
            if (m_columnMap.end() != found)
            {
                column->SetNamedRelationalExpr(in_newTable);
                column->SetColumnNum(found->second);
            }
        }
    }

    // Refusal is the default for the operations from here to PassdownValueSubQuery; a subclass
    // overrides those its data source can compute. The string is the alias, null when there is
    // none. After a refusal the item's columns are still offered one by one.
    bool DSIExtAbstractProjectionHandler::PassdownAdd(AEAdd*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownBooleanValueExpr(AEBooleanValueExpr*, const quarn_wstring*)
    {
        return false;
    }
    bool DSIExtAbstractProjectionHandler::PassdownCountStarAggrFunction(AECountStarAggrFunction*, const quarn_wstring*)
    {
        return false;
    }
    bool DSIExtAbstractProjectionHandler::PassdownCustomScalarFn(AECustomScalarFn*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownDivide(AEDivide*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownIntervalLiteral(AEIntervalLiteral*, const quarn_wstring*)
    {
        return false;
    }
    bool DSIExtAbstractProjectionHandler::PassdownLiteral(AELiteral*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownMultiply(AEMultiply*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownNativeValueExpr(AENativeValueExpr*, const quarn_wstring*)
    {
        return false;
    }
    bool DSIExtAbstractProjectionHandler::PassdownNegate(AENegate*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownNull(AENull*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownParameter(AEParameter*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownScalarFn(AEScalarFn*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownSearchedCase(AESearchedCase*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownSimpleCase(AESimpleCase*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownSubtract(AESubtract*, const quarn_wstring*) { return false; }
    bool DSIExtAbstractProjectionHandler::PassdownValueSubQuery(AEValueSubQuery*, const quarn_wstring*) { return false; }

    DSIExtProjectValPassdownVisitor::DSIExtProjectValPassdownVisitor(DSIExtAbstractProjectionHandler* in_handler)
        : m_handler(in_handler), m_answer(false)
    {
        QUARN_ASSERT(in_handler);
    }

    bool DSIExtProjectValPassdownVisitor::Passdown(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        // Cleared first, so that a node whose visit gives no answer counts as refused.
        m_answer = false;
        in_node->AcceptVisitor(*this);
        if (!m_answer)
        {
            // A refused value stays with the engine, which still needs its inputs from the
            // answered table. With a + b refused, a and b are told separately and the call still
            // returns false.
            PassdownAllColumns(in_node);
        }
        return m_answer;
    }

    void DSIExtProjectValPassdownVisitor::PassdownAllColumns(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        // Ends the recursion. A refused column would otherwise be found by the walk, be missing
        // from m_columnMap and be passed down again without end.
        if (AE_NT_VX_COLUMN == in_node->GetNodeType())
        {
            return;
        }
        // The columns first: telling one changes nothing in the tree, but
        // the walk should not depend on that.
        std::vector<AEColumn*> columns;
        AETreeWalker walker(in_node);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            DSIExtColumnRef reference;
            if (GetTableColRef(node, reference))
            {
                columns.push_back(static_cast<AEColumn*>(node));
            }
        }
        for (AEColumn* column : columns)
        {
            // Tested inside the loop, after earlier columns were recorded, so a + a asks for its
            // column once. The fresh visitor leaves this one's m_answer at false, since the
            // expression itself is still refused.
            if (m_handler->m_columnMap.end() == m_handler->m_columnMap.find(column->GetColumnNum()))
            {
                DSIExtProjectValPassdownVisitor(m_handler).Passdown(column);
            }
        }
    }

// The alias getter lives only for the visit, so an operation that keeps the name must copy the
// string and not the pointer.
#define QUARN_PROJECT_VISIT(Visit, Class, Operation)                                   \
    void DSIExtProjectValPassdownVisitor::Visit(Class* in_node)                        \
    {                                                                                  \
        const DSIExtAliasGetter alias(in_node);                                        \
        m_answer = m_handler->Operation(in_node, alias.HasAlias() ? &alias.GetAlias() : nullptr); \
    }

    QUARN_PROJECT_VISIT(VisitAdd, AEAdd, PassdownAdd)
    QUARN_PROJECT_VISIT(VisitBooleanValue, AEBooleanValueExpr, PassdownBooleanValueExpr)
    QUARN_PROJECT_VISIT(VisitCountStarAggrFunction, AECountStarAggrFunction, PassdownCountStarAggrFunction)
    QUARN_PROJECT_VISIT(VisitCustomScalarFn, AECustomScalarFn, PassdownCustomScalarFn)
    QUARN_PROJECT_VISIT(VisitDivide, AEDivide, PassdownDivide)
    QUARN_PROJECT_VISIT(VisitIntervalLiteral, AEIntervalLiteral, PassdownIntervalLiteral)
    QUARN_PROJECT_VISIT(VisitLiteral, AELiteral, PassdownLiteral)
    QUARN_PROJECT_VISIT(VisitMultiply, AEMultiply, PassdownMultiply)
    QUARN_PROJECT_VISIT(VisitNativeValueExpr, AENativeValueExpr, PassdownNativeValueExpr)
    QUARN_PROJECT_VISIT(VisitNegate, AENegate, PassdownNegate)
    QUARN_PROJECT_VISIT(VisitNull, AENull, PassdownNull)
    QUARN_PROJECT_VISIT(VisitScalarFn, AEScalarFn, PassdownScalarFn)
    QUARN_PROJECT_VISIT(VisitSearchedCase, AESearchedCase, PassdownSearchedCase)
    QUARN_PROJECT_VISIT(VisitSimpleCase, AESimpleCase, PassdownSimpleCase)
    QUARN_PROJECT_VISIT(VisitSubtract, AESubtract, PassdownSubtract)
    QUARN_PROJECT_VISIT(VisitValueSubQuery, AEValueSubQuery, PassdownValueSubQuery)

#undef QUARN_PROJECT_VISIT

    void DSIExtProjectValPassdownVisitor::VisitCastFn(AECastFn* in_node) { VisitScalarFn(in_node); }

    void DSIExtProjectValPassdownVisitor::VisitParameter(AEParameter* in_node)
    {
        // A value that may not be read during passdown is not offered.
        if (in_node->IsVariable())
        {
            m_answer = false;
            return;
        }
        const DSIExtAliasGetter alias(in_node);
        m_answer = m_handler->PassdownParameter(in_node, alias.HasAlias() ? &alias.GetAlias() : nullptr);
    }

    void DSIExtProjectValPassdownVisitor::VisitRename(AERename* in_node)
    {
        AEValueExpr* operand = in_node->GetOperand();
        QUARN_ASSERT(operand);
        QUARN_ASSERT(AE_NT_VX_RENAME != operand->GetNodeType());
        // The operand gets a visitor of its own, which also offers its columns on refusal. The
        // outer Passdown then walks the rename again, but skips columns already in m_columnMap.
        m_answer = DSIExtProjectValPassdownVisitor(m_handler).Passdown(operand);
    }

    void DSIExtProjectValPassdownVisitor::VisitColumn(AEColumn* in_node)
    {
        DSIExtColumnRef reference;
        if (!GetTableColRef(in_node, reference) || m_handler->m_table.IsNull() ||
            (reference.m_table.Get() != m_handler->m_table.Get()))
        {
            m_answer = false;
            return;
        }
        const DSIExtAliasGetter alias(in_node);
        (void)m_handler->PassdownColumn(in_node, alias.HasAlias() ? &alias.GetAlias() : nullptr);
        // Outputs are numbered in the order columns are told, and these numbers later index the
        // new table, so the table from TakeResult must lay out its columns in this order.
        m_handler->RecordColumn(reference.m_colIndex);
        m_answer = true;
    }
}
}
