// AEQuerySpecBuilder: the clauses of one query block in the order
// their names resolve: FROM, WHERE, GROUP BY, HAVING, the select list (with
// ORDER BY), aggregation and projection, generated names, DISTINCT, the row
// limit.
#include "SQLEngine/AEBuilder/AEQuerySpecBuilder.h"

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AEGroupListBuilder.h"
#include "SQLEngine/AEBuilder/AESelectListBuilder.h"
#include "SQLEngine/AEBuilder/AESortSpecListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefListBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprRewriter.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // ProcessSelectLimit compares this value with the flag on the second child of a limit to
        // tell a percentage from a row count.
        constexpr PSFlagType QUERY_SPEC_PERCENT_FLAG = static_cast<PSFlagType>(20);

        // The data type is tested first, so a null pointer or a terminal node answers false
        // without being asked for its non-terminal type.
        bool IsNodeOfKind(PSParseNode* in_node, PSNonTerminalType in_kind)
        {
            return (nullptr != in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
                   (in_kind == in_node->GetNonTerminalType());
        }

        /// A select list wider than a column number can name is refused as a
        /// statement error (hidden sort keys count), with the limit an
        /// application meets: the widest result ODBC counts.
        [[noreturn]] void RaiseTooManySelectColumns()
        {
            QR_THROW(QRSqlErrorException(QR_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED,
                                         Support::LocalizableStringVecBuilder(1)
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(
                                                 DSI::DSI_MAX_RESULT_COLUMNS))
                                             .GetParameters()));
        }

        /// The aggregation list the scope hands out, as the owned list the
        /// aggregate node keeps; the entries stay the same nodes, so the proxy
        /// columns over them stay valid.
        Support::AutoPtr<AEValueList> OwnAggregationList(const Support::SharedPtr<AEValueList>& in_list)
        {
            Support::AutoPtr<AEValueList> owned(new AEValueList());
            // A missing list becomes an empty one, so the aggregate node receives a list in either
            // case.
            if (in_list.IsNull())
            {
                return owned;
            }
            for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
            {
                owned->AddNode(Support::SharedPtr<AEValueExpr>(in_list->GetChild(i)->GetAsValueExpr()));
            }
            return owned;
        }
    }

    // A builder serves one query block. The HAVING flag and the dropped-star flag are set during
    // the build and not cleared by it, and ProcessGroupBy asserts that no grouping list exists
    // yet.
    AEQuerySpecBuilder::AEQuerySpecBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(in_queryScope)
    {
        if (in_queryScope.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AEQuerySpecBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(!GetQueryScope().IsNull());
        try
        {
            BuildSpecification(in_node);
        }
        catch (...)
        {
            // A refused query leaves its collected expressions in the scope.
            GetQueryScope()->DropAggrList();
            throw;
        }
    }

    // The tree grows upwards, each step wrapping m_nodePtr in a new node. For SELECT DISTINCT a
    // FROM t WHERE b > 1 GROUP BY a HAVING COUNT(*) > 1, the WHERE filter lies over the table,
    // then come the aggregate, the HAVING filter, the projection and DISTINCT on top. The seven
    // children are fixed positions, and an omitted clause is a null node.
    void AEQuerySpecBuilder::BuildSpecification(PSNonTerminalParseNode& in_node)
    {
        if ((PS_NT_SELECT_STATEMENT != in_node.GetNonTerminalType()) || (7 != in_node.GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQueryScope& scope = *GetQueryScope();
        PSParseNode* quantifier = in_node.GetChild(0);
        PSParseNode* limit = in_node.GetChild(1);
        PSParseNode* selectList = in_node.GetChild(2);
        PSParseNode* from = in_node.GetChild(3);
        PSParseNode* where = in_node.GetChild(4);
        PSParseNode* groupBy = in_node.GetChild(5);
        PSParseNode* having = in_node.GetChild(6);

        scope.SetCurrentClause(AE_QS_FROM);
        // A query without FROM, such as SELECT 1, still needs an input for the nodes above it, and
        // the dummy table takes that place.
        if (IsNull(from))
        {
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEDummyTable());
        }
        else
        {
            AETableRefListBuilder builder(GetQueryScope());
            m_nodePtr = builder.Build(from);
        }
        if (!IsNull(where))
        {
            ProcessWhere(where);
        }
        if (!IsNull(groupBy))
        {
            ProcessGroupBy(groupBy, selectList);
            QUARN_ASSERT(!m_groupingList.IsNull());
        }
        if (!IsNull(having))
        {
            ProcessHaving(having);
        }
        // This must be known before the select list is processed, because ResolveSortSpec refuses
        // a sort key outside the select list when DISTINCT is present.
        scope.SetHasDistinct(!IsNull(quantifier) && (PS_FLAG_DISTINCT == quantifier->GetFlagValue()));
        ProcessSelectList(selectList);
        BuildAggregation();
        // Naming works on a projection at the top of the tree. It therefore runs after
        // BuildAggregation has made one and before DISTINCT or the row limit covers it.
        NameUnnamedExpressions();
        if (scope.HasDistinct() && !m_isStarSelectListDropped)
        {
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEDistinct(std::move(m_nodePtr)));
        }
        // The limit goes on last, so it counts the rows that remain after DISTINCT.
        if (!IsNull(limit))
        {
            ProcessSelectLimit(limit);
        }
    }

    void AEQuerySpecBuilder::ProcessWhere(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && !IsNull(in_node));
        if (!IsNodeOfKind(in_node, PS_NT_WHERE_CLAUSE))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        GetQueryScope()->SetCurrentClause(AE_QS_WHERE);
        AEWhereSearchCondBuilder builder(GetQueryScope());
        Support::AutoPtr<AEBooleanExpr> condition = builder.Build(in_node);
        // Only a scope with a parent can refer to columns of an outer query, so a top-level block
        // skips this rewrite.
        if (!GetQueryScope()->HasNoParent())
        {
            AEBooleanExprOuterRefProcessor::Rewrite(condition.Get(), GetQueryScope());
        }
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(m_nodePtr), std::move(condition)));
    }

    // The select list is passed as a parse node because its expressions are not built until after
    // grouping. The resulting list and position map wait in members until BuildAggregation hands
    // them to the aggregate node.
    void AEQuerySpecBuilder::ProcessGroupBy(PSParseNode* in_node, PSParseNode* in_selectList)
    {
        QUARN_ASSERT(in_node && in_selectList && m_groupingList.IsNull());
        if (IsNull(in_node) || !IsNodeOfKind(in_node, PS_NT_GROUP_BY) || (1 != in_node->GetChildCount()) ||
            !IsNodeOfKind(in_node->GetChild(0), PS_NT_GROUPBY_EXPRESSION_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* list = in_node->GetChild(0);
        // Parameter markers are refused before any grouping expression is built.
        AESemantics::RejectDynParamsInList(list, quarn_wstring(u"GROUP BY"));
        // The check above looks for markers still written as identifiers; the
        // parser's own parameter nodes are refused here alike.
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            if (nullptr != AEUtils::FindParseNode(list->GetChild(i), PS_DT_PARAMETER, quarn_wstring(u"?")))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_DYN_PARAM_NOT_ALLOWED,
                                             Support::LocalizableStringVecBuilder(1).AddParameter(u"GROUP BY").GetParameters()));
            }
        }
        GetQueryScope()->SetCurrentClause(AE_QS_GROUP_BY);
        AEGroupListBuilder builder(GetQueryScope(), in_selectList);
        m_groupingList = builder.Build(list);
        // The position map is copied entry by entry because its values are narrowed to 16 bits for
        // the aggregate node.
        m_groupingMap.clear();
        for (const auto& entry : builder.GetPositionMap())
        {
            m_groupingMap[entry.first] = static_cast<quarn_uint16>(entry.second);
        }
    }

    // The condition is only built here and kept in m_havingCond. It filters groups, so
    // BuildAggregation can place it only after the aggregate node exists.
    void AEQuerySpecBuilder::ProcessHaving(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!IsNodeOfKind(in_node, PS_NT_HAVING) || (1 != in_node->GetChildCount()) || IsNull(in_node->GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        GetQueryScope()->SetCurrentClause(AE_QS_HAVING);
        AEBooleanExprBuilder builder(GetQueryScope());
        m_havingCond = builder.Build(in_node->GetChild(0));
        if (!GetQueryScope()->HasNoParent())
        {
            AEBooleanExprOuterRefProcessor::Rewrite(m_havingCond.Get(), GetQueryScope());
        }
        AEBooleanExprProcessor::Rewrite(m_havingCond.Get(), GetQueryScope());
        // The flag is kept apart from the condition, which is later moved into the tree, so
        // IsAggregated does not depend on the pointer.
        m_hasHaving = true;
    }

    bool AEQuerySpecBuilder::IsAggregated() const
    {
        // A HAVING clause without grouping or aggregates still filters the
        // block as one group; dropping it would return every row.
        return GetQueryScope()->HasAggregation() || m_hasHaving;
    }

    // The order matters: the list is built, possibly replaced by a constant, counted, extended by
    // sort keys, and only then rewritten for outer references and aggregation. Hidden sort keys
    // thus go through the same rewrites as the written items.
    void AEQuerySpecBuilder::ProcessSelectList(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (IsNull(in_node))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQueryScope& scope = *GetQueryScope();
        scope.SetCurrentClause(AE_QS_SELECT_LIST);
        AESelectListBuilder builder(GetQueryScope());
        m_selectList = builder.Build(in_node);
        // This is asked after the list was built, so any aggregates found while building it
        // already show in IsAggregated.
        if (CanDropStarSelectList(in_node))
        {
            // The star was expanded first, so a wrong qualifier is still
            // refused; its columns unregister as the list goes, and no table
            // then reads a column only the star named. DISTINCT does not
            // change whether a row exists either, and would sort on the table.
            m_selectList.Reset(new AEValueList());
            m_isStarSelectListDropped = true;
            Support::SharedPtr<AEValueExpr> constant(
                new AELiteral(PS_LITERAL_USINT, quarn_wstring(u"1"),
                              scope.GetDataEngine()->GetContext()->IsWideApplication(), true));
            // The constant gets its generated name at once. Left unnamed, it would reach
            // NameUnnamedExpressions, which raises an error in a scope that may not name
            // expressions.
            m_selectList->AddNode(
                Support::SharedPtr<AEValueExpr>(new AERename(std::move(constant), scope.GenerateExprName())));
        }
        const quarn_uint32 count = m_selectList->GetChildCount();
        // The limit is checked before the count is narrowed to 16 bits below, where a larger
        // number would be cut off.
        if (QR_MAX_COLUMN_NUMBER < count)
        {
            RaiseTooManySelectColumns();
        }
        // The count is recorded before ORDER BY can append hidden keys. For SELECT a FROM t ORDER
        // BY b it stays 1 although the list grows to two items.
        scope.SetNumSelectListColumns(static_cast<quarn_uint16>(count));
        scope.SetNeedsExtraProjection();
        if (nullptr != scope.GetPtSortSpecList())
        {
            ProcessOrderBy(scope.GetPtSortSpecList());
        }
        if (!scope.HasNoParent())
        {
            AEValueExprOuterRefProcessor::Rewrite(m_selectList.Get(), GetQueryScope());
        }
        // A block also counts as aggregated when the type check of the select list returns 1, even
        // if neither the scope nor a HAVING says so. Otherwise the list needs no composition and
        // stays as it is.
        bool aggregated = IsAggregated();
        if (!aggregated)
        {
            AEColumn* column = nullptr;
            aggregated = (1 == AESemantics::DetermineExprType(m_selectList.Get(), &scope, column));
        }
        if (!aggregated)
        {
            return;
        }
        // Columns of this block named by sub-queries of the select list before
        // the block turned out to aggregate: the composition does not enter
        // sub-queries, so they would stand ungrouped under the aggregation.
        const std::vector<AEColumn*>& outerRefs = scope.GetSelListSubQueryColRefs();
        // The first such column is enough for the error, which names it in qualified form.
        if (!outerRefs.empty())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_NON_GROUPING_COL,
                                         Support::LocalizableStringVecBuilder(1)
                                             .AddParameter(AEUtils::GetQColString(outerRefs.front()))
                                             .GetParameters()));
        }
        AEValueExprComposer::Rewrite(m_selectList.Get(), GetQueryScope());
    }

    // The star can go only where the rows are merely tested for existence and nothing else depends
    // on the list: no aggregation, HAVING, grouping or sort keys. One item that is not a column
    // reference keeps the whole list.
    bool AEQuerySpecBuilder::CanDropStarSelectList(PSParseNode* in_node) const
    {
        const AEQueryScope& scope = *GetQueryScope();
        if (!scope.AreRowsTestedForExistenceOnly() || IsAggregated() || !m_groupingList.IsNull() ||
            (nullptr != scope.GetPtSortSpecList()))
        {
            return false;
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (!IsNodeOfKind(in_node->GetChild(i), PS_NT_COLUMN_REFERENCE))
            {
                return false;
            }
        }
        return true;
    }

    // Keys and specs run in parallel, so keys child i belongs to spec i. A spec that already has a
    // column number is left alone, and the rest are resolved to a zero-based position in the
    // select list.
    void AEQuerySpecBuilder::ProcessOrderBy(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!IsNodeOfKind(in_node, PS_NT_SORT_SPECIFICATION_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        GetQueryScope()->SetCurrentClause(AE_QS_ORDER_BY);
        AESortSpecListBuilder builder(GetQueryScope(), m_selectList.Get());
        Support::AutoPtr<AEValueList> keys = builder.Build(in_node);
        Support::AutoPtr<std::vector<AESortSpec>> specs = builder.TakeSortSpecs();
        QUARN_ASSERT(specs->size() == keys->GetChildCount());
        // One index serves all keys of this ORDER BY, so the select list is not hashed again for
        // each key.
        SelectItemsByHash items;
        for (quarn_uint32 i = 0; i < specs->size(); ++i)
        {
            AESortSpec& spec = (*specs)[i];
            if (QR_INVALID_COLUMN_NUMBER == spec.m_column)
            {
                ResolveSortSpec(spec, Support::SharedPtr<AEValueExpr>(keys->GetChild(i)->GetAsValueExpr()), items);
            }
            QUARN_ASSERT(QR_INVALID_COLUMN_NUMBER != spec.m_column);
        }
        // The scope gets the specs only after each one has a column, so it does not hold
        // half-resolved sort keys if an error is raised on the way.
        GetQueryScope()->SetSortSpec(std::move(specs));
    }

    // Maps the hash of each select item to its positions and brings the map up to date with little
    // work. If it was built at 3 items and change count 3, and the list is now at 4 and 4, only
    // position 3 is added. At 3 items and change count 4, an item was altered rather than
    // appended, so the map is rebuilt.
    void AEQuerySpecBuilder::IndexSelectItems(SelectItemsByHash& io_items) const
    {
        const quarn_uint32 count = m_selectList->GetChildCount();
        const quarn_uint64 changes = m_selectList->GetChangeCount();
        if (io_items.m_isBuilt && (changes == io_items.m_changes) && (count == io_items.m_count))
        {
            return;
        }
        // Items appended since are indexed on; any other change, from the start.
        if (!io_items.m_isBuilt || (count < io_items.m_count) || (changes < io_items.m_changes) ||
            ((count - io_items.m_count) != (changes - io_items.m_changes)))
        {
            io_items.m_positions.clear();
            io_items.m_count = 0;
        }
        for (quarn_uint32 i = io_items.m_count; i < count; ++i)
        {
            AEValueExpr* item = m_selectList->GetChild(i)->GetAsValueExpr();
            // An alias is looked through, so the hash is that of the expression beneath it.
            // ResolveSortSpec strips the rename in the same way, and the two must stay alike or
            // equal expressions would be missed.
            if (AE_NT_VX_RENAME == item->GetNodeType())
            {
                item = static_cast<AERename*>(item)->GetOperand();
            }
            // Positions are added in rising order, which is why the first match found later is
            // also the leftmost item.
            io_items.m_positions[item->GetEquivalenceHash()].push_back(i);
        }
        io_items.m_count = count;
        io_items.m_changes = changes;
        io_items.m_isBuilt = true;
    }

    // Reuses an equivalent select item if there is one and otherwise appends the key as a hidden
    // column. For SELECT a, b FROM t ORDER BY b the spec gets column 1, while ORDER BY c appends c
    // and gets column 2.
    void AEQuerySpecBuilder::ResolveSortSpec(AESortSpec& io_sortSpec, Support::SharedPtr<AEValueExpr> in_sortExpr,
                                             SelectItemsByHash& io_items)
    {
        QUARN_ASSERT(QR_INVALID_COLUMN_NUMBER == io_sortSpec.m_column);
        AEQueryScope& scope = *GetQueryScope();
        const quarn_uint32 count = m_selectList->GetChildCount();
        // The first item equivalent to the key, among those of its hash.
        IndexSelectItems(io_items);
        const auto found = io_items.m_positions.find(in_sortExpr->GetEquivalenceHash());
        if (io_items.m_positions.end() != found)
        {
            for (const quarn_uint32 i : found->second)
            {
                AEValueExpr* item = m_selectList->GetChild(i)->GetAsValueExpr();
                if (AE_NT_VX_RENAME == item->GetNodeType())
                {
                    item = static_cast<AERename*>(item)->GetOperand();
                }
                // Different expressions can share a hash, so the hash only narrows the search and
                // the full comparison decides.
                if (item->IsEquivalent(in_sortExpr.Get()))
                {
                    io_sortSpec.m_column = static_cast<quarn_uint16>(i);
                    return;
                }
            }
        }
        // A hidden key would take part in the comparison of rows and change which of them count as
        // duplicates, so DISTINCT allows only keys from the select list.
        if (scope.HasDistinct())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_EXPR_NOT_IN_SEL_DIST));
        }
        // Where keys are restricted to the select list, appending one would widen this block's
        // result, so the key is refused instead.
        if (scope.GetSortKeysInSelectListOnly())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_EXPR_NOT_IN_SEL_LIST));
        }
        // The test comes before the append, so the list may reach the maximum but not pass it.
        // With a maximum of 4, a list of 3 could still take one key and a list of 4 could not.
        if (QR_MAX_COLUMN_NUMBER <= count)
        {
            RaiseTooManySelectColumns();
        }
        // The expression stays shared with the key list the sort-spec builder
        // made; the select list becomes its parent.
        const quarn_uint32 index = m_selectList->AddNode(std::move(in_sortExpr));
        scope.SetNeedsExtraProjection();
        io_sortSpec.m_column = static_cast<quarn_uint16>(index);
    }

    // The two forms order their children differently. A plain limit has the count and then an
    // optional percent flag, while the skip form has the number of rows to skip and then the
    // count. The shape is checked before the early return, so a malformed limit is refused even
    // when the sort carries it.
    void AEQuerySpecBuilder::ProcessSelectLimit(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        const bool isLimit = IsNodeOfKind(in_node, PS_NT_SELECT_LIMIT);
        const bool isSkip = IsNodeOfKind(in_node, PS_NT_SELECT_LIMIT_SKIP);
        if ((!isLimit && !isSkip) || (2 != in_node->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQueryScope& scope = *GetQueryScope();
        // With an ORDER BY of its own the enclosing top-N sort carries the
        // limit.  An ORDER BY restricted to the select list belongs to a set
        // operation around this block: the limit is the block's own.
        if (scope.HasOrderBy() && !scope.GetSortKeysInSelectListOnly())
        {
            return;
        }
        // The select list and ORDER BY are finished by now, so the limit expressions are built
        // outside any clause.
        scope.SetCurrentClause(AE_QS_NONE);
        if (isLimit)
        {
            AEValueExprBuilder countBuilder(GetQueryScope());
            Support::SharedPtr<AEValueExpr> count = countBuilder.Build(in_node->GetChild(0));
            PSParseNode* percent = in_node->GetChild(1);
            // A null second child means a plain row count. Only the percent flag makes the count a
            // percentage.
            const bool isPercent = !IsNull(percent) && (QUERY_SPEC_PERCENT_FLAG == percent->GetFlagValue());
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETop(std::move(m_nodePtr), std::move(count), isPercent));
            return;
        }
        AEValueExprBuilder skipBuilder(GetQueryScope());
        Support::SharedPtr<AEValueExpr> skip = skipBuilder.Build(in_node->GetChild(0));
        AEValueExprBuilder countBuilder(GetQueryScope());
        Support::SharedPtr<AEValueExpr> count = countBuilder.Build(in_node->GetChild(1));
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETop(std::move(m_nodePtr), std::move(skip), std::move(count)));
    }

    // An aggregated block gets the aggregate, an optional HAVING filter and a projection, in that
    // order from the bottom. Any other block gets at most a projection. The lists collected in
    // members and in the scope are moved into these nodes, so this can run only once per block and
    // only after the select list is complete.
    void AEQuerySpecBuilder::BuildAggregation()
    {
        AEQueryScope& scope = *GetQueryScope();
        if (IsAggregated())
        {
            // The scope gives up its list here. The HAVING condition and the select list have been
            // processed by now, so the aggregates they added are included.
            Support::AutoPtr<AEValueList> aggregates = OwnAggregationList(scope.TakeAggrList());
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEAggregate(
                std::move(m_nodePtr), std::move(m_groupingList), m_groupingMap, std::move(aggregates), &scope));
            // The proxy columns can be tied to the aggregate node only once it exists, and this is
            // done before the HAVING filter and the projection that may use them are put on top.
            scope.UpdateProxyColumns(m_nodePtr.Get());
            // The filter sits above the aggregate because it tests finished groups, and below the
            // projection because it may use aggregates that are not selected.
            if (!m_havingCond.IsNull())
            {
                m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(m_nodePtr), std::move(m_havingCond)));
            }
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(m_nodePtr), std::move(m_selectList)));
            return;
        }
        // Without aggregation the projection is made only when the scope asks for it. Otherwise
        // the node built so far stays on top.
        if (scope.NeedsExtraProjection())
        {
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(m_nodePtr), std::move(m_selectList)));
        }
    }

    // Wraps each unnamed item of the projection in a rename with a generated name. The loop runs
    // over the whole list, so hidden sort keys are covered as well as written items.
    void AEQuerySpecBuilder::NameUnnamedExpressions()
    {
        if (AE_NT_RX_PROJECT != m_nodePtr->GetNodeType())
        {
            return;
        }
        AEQueryScope& scope = *GetQueryScope();
        AEValueList* list = m_nodePtr->GetAsProject()->GetProjectionList();
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
            // A negation answers with its operand's column description, which
            // names the operand, not the expression: it is named here too.
            if (!AEColumn::IsDescribedUnnamed(item) && (AE_NT_VX_NEGATE != item->GetNodeType()))
            {
                continue;
            }
            if (!scope.CanNameUnnamedExprs())
            {
                // The message counts items from 1, so the item at index 2 is reported as column 3.
                QR_THROW(QRSqlErrorException(QR_ERR_NO_COL_NAME_SPECIFIED_RELATION_NAME_UNKNOWN,
                                             Support::LocalizableStringVecBuilder(1)
                                                 .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(i + 1))
                                                 .GetParameters()));
            }
            // The item becomes the operand of the new rename, which takes its own counted
            // reference before ReplaceNode removes the item from the list. The position stays the
            // same, so sort specs that point to it by number remain valid.
            list->ReplaceNode(
                i, Support::SharedPtr<AEValueExpr>(new AERename(Support::SharedPtr<AEValueExpr>(item), scope.GenerateExprName())));
        }
    }
}
}
