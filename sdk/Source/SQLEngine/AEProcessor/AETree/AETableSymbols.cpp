// The symbol table of a query block, its column walk and the collected
// grouping and aggregate entries of a SELECT.
#include "SQLEngine/AETree/AETableSymbols.h"

#include <algorithm>
#include <string>

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        quarn_wstring NameOf(AENamedRelationalExpr* in_table)
        {
            quarn_wstring name;
            in_table->GetTableName(name);
            return name;
        }

        // Carries the name as the sole message parameter. Being [[noreturn]], it ends a path:
        // callers put no return after it.
        [[noreturn]] void ThrowWithName(QRSqlErrorType in_error, const quarn_wstring& in_name)
        {
            QR_THROW(QRSqlErrorException(in_error, Support::LocalizableStringVecBuilder(1).AddParameter(in_name).GetParameters()));
        }
    }

    // Built in AddTable for a table with enough columns and kept at that table's position in
    // m_columnIndexes. A column number goes into exactly one of the two members. The keys are
    // folded whatever the case rule, so a hit is just a candidate that FindColumnOf must still
    // compare.
    struct AETableSymbols::ColumnNameIndex
    {
        /// The positions of the columns whose names are plain ASCII, by the
        /// name with its letters in lower case, each list in ascending order.
        std::unordered_map<std::u16string, std::vector<quarn_uint16>> m_byFoldedName;
        /// The columns whose names have other characters: full case folding
        /// can make them equal to an ASCII name of another length.
        std::vector<quarn_uint16> m_others;
    };

    namespace
    {
        /// Fewer columns than this are found by a walk over them all.
        constexpr quarn_uint16 MIN_INDEXED_COLUMNS = 32;

        /// The name with its ASCII letters in lower case, false for a name
        /// with any other character (whose folding only ICU knows).
        bool FoldAsciiName(const quarn_wstring& in_name, std::u16string& out_folded)
        {
            const char16_t* text = in_name.GetConstBuffer();
            const quarn_int32 length = in_name.GetLength();
            out_folded.clear();
            for (quarn_int32 i = 0; i < length; ++i)
            {
                const char16_t c = text[i];
                // One character from 0x80 up rejects the whole name. out_folded then holds just
                // the prefix read so far and must not be used.
                if (c >= 0x80)
                {
                    return false;
                }
                // 'A' is 65 and 'a' is 97, hence the 32; digits and underscores pass unchanged, so
                // "Order_ID" becomes "order_id".
                out_folded.push_back(((c >= u'A') && (c <= u'Z')) ? static_cast<char16_t>(c + 32) : c);
            }
            return true;
        }
    }

    // Looks a name up in one table: false if no column has it, true with io_index set if one has
    // it, an error if a second one matches. io_index is already written when the second match
    // throws, so its value counts just after a true return.
    bool AETableSymbols::FindColumnOf(AENamedRelationalExpr* in_table, const ColumnNameIndex* in_index,
                                      const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint16& io_index)
    {
        std::u16string folded;
        // The table's own search takes over for a table without an index, for an empty name and
        // for a name with other characters. Such a name can fold to an ASCII one, so the buckets
        // alone could not answer for it.
        if ((nullptr == in_index) || (0 == in_name.GetLength()) || !FoldAsciiName(in_name, folded))
        {
            return in_table->FindColumn(in_name, io_index, in_caseSensitive);
        }
        // An ASCII name equals, in either case rule, only a column of the
        // same folded name or one with other characters.
        bool found = false;
        quarn_wstring name;
        auto consider = [&](quarn_uint16 in_column) {
            in_table->GetColumn(in_column)->GetName(name);
            // The bucket ignores case. Under the exact rule "ID" and "id" share the bucket "id"
            // and this comparison tells them apart; under the folding rule both match and the
            // second one is ambiguous.
            if (!AEUtils::NamesEqual(name, in_name, in_caseSensitive))
            {
                return;
            }
            if (found)
            {
                ThrowWithName(QR_ERR_NON_UNIQUE_COL_REF, in_name);
            }
            io_index = in_column;
            found = true;
        };
        const auto bucket = in_index->m_byFoldedName.find(folded);
        if (in_index->m_byFoldedName.end() != bucket)
        {
            for (const quarn_uint16 column : bucket->second)
            {
                consider(column);
            }
        }
        // These are tried even after a hit in the bucket, because a further match here makes the
        // reference ambiguous.
        for (const quarn_uint16 column : in_index->m_others)
        {
            consider(column);
        }
        return found;
    }

    AETableSymbols::AETableSymbols(bool in_isIdentifierCaseSensitive, bool in_isQuotedIdentifierCaseSensitive)
        : m_isIdentifierCaseSensitive(in_isIdentifierCaseSensitive),
          m_isQuotedIdentifierCaseSensitive(in_isQuotedIdentifierCaseSensitive)
    {
    }

    // Checks the table name and all column names before it touches the members, so a refused table
    // leaves the lists as they were. The table is kept as a plain pointer and must outlive its use
    // through this object.
    void AETableSymbols::AddTable(AENamedRelationalExpr* in_table)
    {
        if (nullptr == in_table)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_wstring name = NameOf(in_table);
        // The tables' names are compared here without knowing whether they were quoted, so either
        // flag makes the comparison exact: "T" and "t" can then stand side by side.
        const bool caseSensitive = m_isIdentifierCaseSensitive || m_isQuotedIdentifierCaseSensitive;
        for (AENamedRelationalExpr* table : m_tables)
        {
            if (AEUtils::NamesEqual(name, NameOf(table), caseSensitive))
            {
                ThrowWithName(QR_ERR_TABLE_OR_COR_NAME_NOT_UNIQUE, name);
            }
        }
        const quarn_uint16 count = in_table->GetColumnCount();
        std::shared_ptr<ColumnNameIndex> index;
        // With 32 columns an index is built; with 31 the pointer stays null, which sends
        // FindColumnOf to the table's own search.
        if (MIN_INDEXED_COLUMNS <= count)
        {
            index = std::make_shared<ColumnNameIndex>();
        }
        std::u16string folded;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            quarn_wstring columnName;
            in_table->GetColumn(i)->GetName(columnName);
            // Column numbers are appended in rising order, which gives the ascending lists that
            // the index promises.
            if (index && FoldAsciiName(columnName, folded))
            {
                index->m_byFoldedName[folded].push_back(i);
            }
            else if (index)
            {
                index->m_others.push_back(i);
            }
            if (0 == columnName.GetLength())
            {
                // The message counts columns from 1: an unnamed column at i = 0 is reported as
                // column 1. The index filled so far is local and is dropped by the throw.
                QR_THROW(QRSqlErrorException(
                    QR_ERR_NO_COL_NAME_SPECIFIED,
                    Support::LocalizableStringVecBuilder(2)
                        .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(static_cast<quarn_uint32>(i) + 1))
                        .AddParameter(name)
                        .GetParameters()));
            }
        }
        if (AE_NT_RX_SUBQUERY == in_table->GetNodeType())
        {
            in_table->GetAsSubQuery()->KeepBuiltColumnNames();
        }
        // Reserving first means that the second push_back needs no allocation. A failed allocation
        // therefore cannot leave m_tables one longer than m_columnIndexes, which FindUniqueColumn
        // reads by the same subscript.
        m_columnIndexes.reserve(m_tables.size() + 1);
        m_tables.push_back(in_table);
        m_columnIndexes.push_back(std::move(index));
    }

    // Resolves a column reference over all tables of the block. One match gives true, none gives
    // false for the caller to handle, and several raise an error. io_columnInfo is untouched on
    // false.
    bool AETableSymbols::FindUniqueColumn(const AEQColumnName& in_name, AEColumnInfo& io_columnInfo)
    {
        const bool qualified = 0 < in_name.m_table.GetLength();
        // A catalog or schema with no table name between it and the column cannot be bound to a
        // table.
        if (!qualified && ((0 < in_name.m_catalog.GetLength()) || (0 < in_name.m_schema.GetLength())))
        {
            ThrowWithName(QR_ERR_MULTI_PART_COL_NOT_BOUND, AEUtils::GetQColString(in_name));
        }
        // The quoting of the column in the reference, not in the table's definition, picks the
        // case rule.
        const bool caseSensitive = in_name.m_isColumnQuoted ? m_isQuotedIdentifierCaseSensitive : m_isIdentifierCaseSensitive;
        quarn_uint32 matches = 0;
        // The walk goes on after a match, since a second one must be noticed. With A(id) and
        // B(id), a plain "id" counts 2 and is refused, while "A.id" skips B and counts 1.
        for (size_t t = 0; t < m_tables.size(); ++t)
        {
            AENamedRelationalExpr* table = m_tables[t];
            QUARN_ASSERT(nullptr != table && "namedRelExpr");
            if (qualified && !table->MatchName(in_name, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive))
            {
                continue;
            }
            quarn_uint16 index = QR_INVALID_COLUMN_NUMBER;
            if (FindColumnOf(table, m_columnIndexes[t].get(), in_name.m_column, caseSensitive, index))
            {
                io_columnInfo.SetNamedRelationalExpr(table);
                io_columnInfo.SetColNum(index);
                ++matches;
            }
            else if (qualified)
            {
                // A qualifier that fits a table whose columns lack the name is an error at once,
                // not a false result. The table's data source is asked first and may raise its own
                // error; if it returns, the general one follows.
                RefuseLeftOutColumn(in_name);
                ThrowWithName(QR_ERR_MULTI_PART_COL_NOT_BOUND, AEUtils::GetQColString(in_name));
            }
        }
        if (1 < matches)
        {
            ThrowWithName(QR_ERR_NON_UNIQUE_COL_REF, AEUtils::GetQColString(in_name));
        }
        return 1 == matches;
    }

    // Offers the column to the result set behind each base table that the name can refer to. It
    // reports nothing itself: a normal return means that no result set raised an error. An
    // unqualified name is offered to all base tables.
    void AETableSymbols::RefuseLeftOutColumn(const AEQColumnName& in_name) const
    {
        const bool qualified = 0 < in_name.m_table.GetLength();
        const bool caseSensitive = in_name.m_isColumnQuoted ? m_isQuotedIdentifierCaseSensitive : m_isIdentifierCaseSensitive;
        for (AENamedRelationalExpr* table : m_tables)
        {
            // The node type test comes first for a second reason: it is what makes the static_cast
            // to AETable below valid.
            if ((AE_NT_RX_TABLE != table->GetNodeType()) ||
                (qualified && !table->MatchName(in_name, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive)))
            {
                continue;
            }
            const Support::SharedPtr<DSIExtResultSet> source = static_cast<AETable*>(table)->GetTable();
            if (!source.IsNull())
            {
                source->RefuseLeftOutColumn(in_name.m_column, caseSensitive);
            }
        }
    }

    // An empty range is refused, so a new iterator has a table to start with. It holds iterators
    // and not a copy, so the list they come from must not grow during the walk.
    AEColumnIterator::AEColumnIterator(AETableSymbols::TableList::const_iterator in_begin,
                                       AETableSymbols::TableList::const_iterator in_end)
        : m_current(in_begin), m_end(in_end)
    {
        if (in_begin >= in_end)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Yields the columns table by table: two tables with 2 and 1 columns give (first, 0), (first,
    // 1), (second, 0). A table without columns would fail the assertion, as the walk does not step
    // over it.
    AEColumnInfo AEColumnIterator::Next()
    {
        if (!HasMore())
        {
            QR_THROW_INVALID_OPERATION("Next");
        }
        AENamedRelationalExpr* table = *m_current;
        const quarn_uint16 count = table->GetColumnCount();
        QUARN_ASSERT(m_curColIndex < count);
        AEColumnInfo info(table, m_curColIndex);
        // The step is taken after info is built, so that m_current already rests on the next
        // column, or on m_end, and HasMore can answer without further work.
        if (++m_curColIndex >= count)
        {
            ++m_current;
            m_curColIndex = 0;
        }
        return info;
    }

    // Collection starts in the GROUP BY clause. Grouping expressions fill the front of m_aggrList,
    // aggregates follow, and an entry's position is its child number there.
    AEQuerySpecInfo::AEQuerySpecInfo() : m_aggrList(new AEValueList()), m_lastClause(AE_QS_GROUP_BY) {}

    // The next position is the present number of entries. The limit is tested on the 32-bit count,
    // before the cast to 16 bits could cut it; a count equal to QR_MAX_COLUMN_NUMBER still passes.
    // A null list means that TakeAggrList has already run.
    quarn_uint16 AEQuerySpecInfo::NextPosition() const
    {
        if (m_aggrList.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeAggrList");
        }
        const quarn_uint32 position = m_aggrList->GetChildCount();
        if (QR_MAX_COLUMN_NUMBER < position)
        {
            // More entries than column numbers: a statement error, not a broken
            // engine.
            QR_THROW(QRSqlErrorException(
                QR_ERR_MAX_COLUMNS_IN_GROUP_BY_EXCEEDED,
                Support::LocalizableStringVecBuilder(1)
                    .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(QR_MAX_COLUMN_NUMBER))
                    .GetParameters()));
        }
        return static_cast<quarn_uint16>(position);
    }

    // Appends without looking for an equivalent entry, so a repeated expression gets a position of
    // its own. Use FindGroupingExpr first where that matters.
    quarn_uint16 AEQuerySpecInfo::AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr)
    {
        QUARN_ASSERT(!in_grpExpr.IsNull());
        // Once an aggregate has been added or found, no grouping entry may follow. Otherwise the
        // groupings would no longer be the first m_groupingCount entries, the range that both
        // searches count on.
        if (AE_QS_GROUP_BY != m_lastClause)
        {
            QR_THROW_LOGIC_ERROR();
        }
        const quarn_uint16 position = NextPosition();
        AddEntry(std::move(in_grpExpr), position);
        ++m_groupingCount;
        return position;
    }

    // in_position must come from NextPosition with no entry added in between, so that it equals
    // the child number the node gets.
    void AEQuerySpecInfo::AddEntry(Support::SharedPtr<AEValueExpr> in_entry, quarn_uint16 in_position)
    {
        // The hash is read before the handle is moved into the list. Positions only grow, so each
        // list of positions stays sorted, as the binary search in FindInAggrList requires.
        m_entriesByHash[in_entry->GetEquivalenceHash()].push_back(in_position);
        m_aggrList->AddNode(std::move(in_entry));
    }

    // Lets equal aggregates share one entry: with 2 grouping entries and SUM(x) at position 2, a
    // second SUM(x) returns 2 and adds nothing. out_entry is the entry in the list, which for a
    // repeat is not the node passed in.
    quarn_uint16 AEQuerySpecInfo::AddAggrFunctionIfNotFound(Support::SharedPtr<AEValueExpr> in_aggrFn,
                                                            AEQueryScopeClause in_clause,
                                                            Support::SharedPtr<AEValueExpr>& out_entry)
    {
        QUARN_ASSERT(!in_aggrFn.IsNull());
        const AENodeType type = in_aggrFn->GetNodeType();
        QUARN_ASSERT((AE_NT_VX_AGGR_FN == type) || (AE_NT_VX_COUNTSTAR == type) || (AE_NT_VX_CUSTOM_AGGR_FN == type));
        // Clauses must arrive in the order of their enum values. The same clause may come again,
        // an earlier one may not, and GROUP BY belongs to AddGroupingExpr.
        if ((in_clause < m_lastClause) || (AE_QS_GROUP_BY == in_clause))
        {
            QR_THROW_LOGIC_ERROR();
        }
        if (m_aggrList.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeAggrList");
        }
        const quarn_uint32 count = m_aggrList->GetChildCount();
        // Equal counts mean that there are no aggregates yet. Otherwise the search skips the
        // groupings: with 2 of them and 3 aggregates it covers positions 2 to 4.
        if (m_groupingCount < count)
        {
            quarn_uint16 position = QR_INVALID_COLUMN_NUMBER;
            if (FindInAggrList(in_aggrFn.Get(), m_groupingCount, static_cast<quarn_uint16>(count), position, out_entry))
            {
                // A repeat moves the clause forward too, so the order rule holds whether or not an
                // entry was added.
                m_lastClause = in_clause;
                return position;
            }
        }
        if ((AE_QS_HAVING != in_clause) && (AE_QS_PIVOT != in_clause) && (AE_QS_SELECT_LIST != in_clause) &&
            (AE_QS_ORDER_BY != in_clause))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (AE_QS_ORDER_BY == in_clause)
        {
            // Only an aggregate that first appears in ORDER BY gets here. One that an earlier
            // clause collected was returned above and leaves the flag alone.
            SetNeedsExtraProjection();
        }
        const quarn_uint16 position = NextPosition();
        // The handle is copied out before the next line moves it away.
        out_entry = in_aggrFn;
        AddEntry(std::move(in_aggrFn), position);
        m_lastClause = in_clause;
        return position;
    }

    // Searches the positions from in_startPos up to but not including in_endPos. The two outputs
    // are written on success alone.
    bool AEQuerySpecInfo::FindInAggrList(AEValueExpr* in_valExpr, quarn_uint16 in_startPos, quarn_uint16 in_endPos,
                                         quarn_uint16& out_colNum, Support::SharedPtr<AEValueExpr>& out_entry)
    {
        QUARN_ASSERT(nullptr != in_valExpr);
        QUARN_ASSERT(!m_aggrList.IsNull() && in_endPos <= m_aggrList->GetChildCount());
        // Only an entry of the same hash can be equivalent; the first of
        // those in the range that is, as a walk of the range would find.
        const auto found = m_entriesByHash.find(in_valExpr->GetEquivalenceHash());
        if (m_entriesByHash.end() == found)
        {
            return false;
        }
        const std::vector<quarn_uint16>& positions = found->second;
        // With positions 1, 4, 7 and the range 2 to 6, the search starts at 4 and stops at 7.
        for (auto it = std::lower_bound(positions.begin(), positions.end(), in_startPos);
             (positions.end() != it) && (*it < in_endPos); ++it)
        {
            AENode* entry = m_aggrList->GetChild(*it);
            // Different expressions can share a hash, so each candidate is still compared in full.
            if (entry->IsEquivalent(in_valExpr))
            {
                out_colNum = *it;
                // The count is inside the node, so a second handle shares the entry.
                out_entry = Support::SharedPtr<AEValueExpr>(entry->GetAsValueExpr());
                return true;
            }
        }
        return false;
    }

    // Limits the search to the groupings, positions 0 to m_groupingCount - 1. After TakeAggrList
    // it answers false, where the adding methods throw.
    bool AEQuerySpecInfo::FindGroupingExpr(AEValueExpr* in_valExpr, quarn_uint16& out_colNum,
                                           Support::SharedPtr<AEValueExpr>& out_entry)
    {
        QUARN_ASSERT(nullptr != in_valExpr);
        if ((0 == m_groupingCount) || m_aggrList.IsNull())
        {
            return false;
        }
        return FindInAggrList(in_valExpr, 0, m_groupingCount, out_colNum, out_entry);
    }

    // Hands the list to the caller, once: a second call throws, and so does adding entries
    // afterwards. m_groupingCount keeps its value.
    Support::SharedPtr<AEValueList> AEQuerySpecInfo::TakeAggrList()
    {
        if (m_aggrList.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeAggrList");
        }
        Support::SharedPtr<AEValueList> list = std::move(m_aggrList);
        // The explicit null makes the IsNull checks of the other methods hold whatever the move
        // leaves behind. The hash index goes too, since its positions refer to the list just given
        // away.
        m_aggrList = Support::SharedPtr<AEValueList>();
        m_entriesByHash.clear();
        return list;
    }

    // Grouping entries count as well, so a GROUP BY without any aggregate function gives true.
    // After TakeAggrList the answer is false.
    bool AEQuerySpecInfo::HasAggregation() const
    {
        return !m_aggrList.IsNull() && (0 < m_aggrList->GetChildCount());
    }

    void AEQuerySpecInfo::SetHasDistinct(bool in_hasDistinct)
    {
        // The flag may be set to true once; calls made while it is still false pass.
        QUARN_ASSERT(!m_hasDistinct);
        m_hasDistinct = in_hasDistinct;
    }

    void AEQuerySpecInfo::SetHasOrderBy(bool in_hasOrderBy)
    {
        QUARN_ASSERT(!m_hasOrderBy);
        m_hasOrderBy = in_hasOrderBy;
    }
}
}
