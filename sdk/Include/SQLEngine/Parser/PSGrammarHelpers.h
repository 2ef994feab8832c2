// Helpers the grammar's actions call with the builder: null tests, joined
// type-name words, and the placement of ORDER BY and LIMIT on a query; and
// the scanner's rule of which digits are an integer literal, which text read
// as a number follows too.
#pragma once

#include <cstddef>

#include "SQLEngine/Parser/PSParseLocation.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSAbstractParseTreeBuilder;

    /// Whether the digits (nothing but 0 to 9, at least one) are an integer
    /// literal: fewer than 19 of them, or 19 below 9223372036854775808, the
    /// first integer no signed 64-bit one holds (leading zeros counted).
    /// Longer digits the scanner reads as a decimal literal.
    bool IsIntegerLiteralDigits(const char* in_digits, std::size_t in_length);

    /// Whether the node is a PSNullParseNode.
    bool IsNullNode(const PSParseNode* in_node);

    /// CREATE TABLE's columns as they are read: a PS_NT_CREATE_TABLE_STATEMENT
    /// whose name (child 0) is still a null node, an empty column list
    /// (child 1) and no table constraint list (a null child 2); null when a
    /// node cannot be made.
    PSParseNode* NewTableColumns(PSAbstractParseTreeBuilder* in_ptBuilder);

    /// Appends a column definition to the columns NewTableColumns began;
    /// false when a node cannot be made.
    bool AddTableColumn(PSParseNode* io_columns, PSParseNode* in_definition, PSAbstractParseTreeBuilder* in_ptBuilder);

    /// A column whose definition holds its key (PRIMARY KEY or UNIQUE, a
    /// PS_NT_UNIQUE_SPECIFICATION) and maybe its NULL or NOT NULL (null for
    /// none): the column definition without the key, and the key as the
    /// table constraint on that column alone, so that the tree is the one
    /// of the constraint written after the columns. False when a node
    /// cannot be made.
    bool AddKeyedTableColumn(PSParseNode* io_columns, PSParseNode* in_name, PSParseNode* in_dataType,
                             PSParseNode* in_nullability, PSParseNode* in_key, PSAbstractParseTreeBuilder* in_ptBuilder);

    /// The statement of NewTableColumns named, with the table constraints
    /// written after the columns (null for none) after those of the columns;
    /// false when a node cannot be made.
    bool FinishCreateTable(PSParseNode* io_columns, PSParseNode* in_tableName, PSParseNode* in_constraints,
                           PSAbstractParseTreeBuilder* in_ptBuilder);

    /// A builder buffer holding the first text, one blank and the second (as
    /// DOUBLE PRECISION is joined), through JoinWithSpace: the first text is
    /// taken and may grow in place; null when no buffer is had.
    char* strcatWithSpace(const char* in_first, const char* in_second, PSAbstractParseTreeBuilder* in_ptBuilder);

    /// Puts a LIMIT into the query's TOP slot and wraps the query with its
    /// ORDER BY. False on success with the result stored; true when an error
    /// has been reported (LIMIT on a set operation, TOP with LIMIT) or a node
    /// could not be made.
    bool AttachOrderByAndLimit(
        PSParseNode* in_query,
        PSParseNode* in_orderBy,
        PSParseNode* in_limit,
        PSParseNode** out_result,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation* io_location);

    /// Puts a LIMIT into the TOP slot of a simple table's SELECT; false on
    /// success, true on a reported error or a missing node.
    /// Reports an error key at the location's last column moved back by the
    /// UTF-8 length of a text, never before the statement.
    void ReportMovedBack(
        const char* in_key,
        const quarn_wstring& in_text,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation in_location);

    /// Every child of a LIMIT or TOP node must be an unsigned integer literal
    /// or a parameter; false after reporting the first that is not.
    bool CheckLimitValues(PSParseNode* in_limit, PSAbstractParseTreeBuilder* in_ptBuilder, PSParseLocation in_location);

    /// An ORDER BY that ends a statement's query (directly or under WITH)
    /// becomes the top-level select node; null when a node cannot be made.
    PSParseNode* ConvertTopLevelSelect(PSParseNode* in_query, PSAbstractParseTreeBuilder* in_ptBuilder);

    /// Each group definition must list as many columns as the measure list,
    /// and each alias list as many as the unpivot columns.
    bool CheckUnpivotCounts(
        PSParseNode* in_measureColumns,
        PSParseNode* in_unpivotColumns,
        PSParseNode* in_groups,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation in_location);

    /// Each pivot column must hold as many values as the FOR list has columns.
    bool CheckPivotValueCounts(
        PSParseNode* in_forColumns,
        PSParseNode* in_pivotColumns,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation in_location);

    /// A bare column name as a PIVOT value is its identifier; a qualified one
    /// is reported. Null after a report.
    PSParseNode* PivotValue(PSParseNode* in_expression, PSAbstractParseTreeBuilder* in_ptBuilder, PSParseLocation in_location);

    /// ASCII comparison without regard to letter case.
    bool IsWord(const char* in_text, const char* in_word);

    /// The text of a quoted string token without its enclosing quotes.
    quarn_wstring UnquotedText(const char* in_token);

    bool AttachLimit(
        PSParseNode* in_simpleTable,
        PSParseNode* in_limit,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation* io_location);
}
}
