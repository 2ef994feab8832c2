// Helpers of the grammar's actions.
#include "SQLEngine/Parser/PSGrammarHelpers.h"

#include "SQLEngine/Parser/PSAbstractParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSUtf8Text.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "quarn_trace.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    bool IsNonTerminalOf(const PSParseNode& in_node, PSNonTerminalType in_type)
    {
        return (PS_DT_PARENT == in_node.GetDataType()) && (in_type == in_node.GetNonTerminalType());
    }

    /// Each item of the list heads a list of the given length in its first
    /// child; false after reporting the key for the first that does not.
    bool EveryFirstChildHas(
        PSParseNode* in_items,
        quarn_uint32 in_count,
        const char* in_key,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation in_location)
    {
        for (quarn_uint32 i = 0; i < in_items->GetChildCount(); ++i)
        {
            if (in_items->GetChild(i)->GetChild(0)->GetChildCount() != in_count)
            {
                yyerror(&in_location, in_ptBuilder, in_key);
                return false;
            }
        }
        return true;
    }

    /// Reports a LIMIT where none may stand, at the start of "LIMIT <count>":
    /// the column moves back over the keyword, a blank and the count's bytes,
    /// never before the statement.
    void ReportMisplacedLimit(PSParseNode& in_limit, PSAbstractParseTreeBuilder* in_ptBuilder, PSParseLocation* io_location)
    {
        const quarn_int32 countBytes =
            static_cast<quarn_int32>(in_limit.GetChild(0)->ToString().GetAsAnsiString(Support::ENC_UTF8).size());
        io_location->last_column = std::max(0, io_location->last_column - (6 + countBytes));
        yyerror(io_location, in_ptBuilder, "SyntaxError");
    }

    /// The TOP slot's LIMIT node of a LIMIT clause, or null when none is made.
    PSParseNode* MakeSelectLimit(PSParseNode& in_limit, PSAbstractParseTreeBuilder* in_ptBuilder)
    {
        if (IsNonTerminalOf(in_limit, PS_NT_LIMIT))
        {
            return in_ptBuilder->BuildNonTerminalNode(PS_NT_SELECT_LIMIT, in_limit.GetChild(0), in_ptBuilder->BuildNullNode());
        }
        return in_ptBuilder->BuildNonTerminalNode(PS_NT_SELECT_LIMIT_SKIP, in_limit.GetChild(0), in_limit.GetChild(1));
    }

    /// Moves a LIMIT into the SELECT's TOP slot; true on a reported error or a missing node.
    bool PutLimitInTopSlot(
        PSParseNode& in_select,
        PSParseNode& in_limit,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation* io_location,
        bool in_dropLimitNode)
    {
        if (!IsNonTerminalOf(in_select, PS_NT_SELECT_STATEMENT))
        {
            ReportMisplacedLimit(in_limit, in_ptBuilder, io_location);
            return true;
        }
        if (!IsNullNode(in_select.GetChild(1)))
        {
            yyerror(io_location, in_ptBuilder, "TopAndLimit");
            return true;
        }
        PSParseNode* selectLimit = MakeSelectLimit(in_limit, in_ptBuilder);
        if (nullptr == selectLimit)
        {
            return true;
        }
        PSParseNode* former = in_select.GetChild(1);
        in_select.SetChild(1, selectLimit);
        in_ptBuilder->Remove(former);
        if (in_dropLimitNode)
        {
            in_ptBuilder->Remove(&in_limit);
        }
        return false;
    }
}

bool IsIntegerLiteralDigits(const char* in_digits, std::size_t in_length)
{
    static constexpr char FIRST_BIG_INTEGER[] = "9223372036854775808";
    constexpr std::size_t BIG_DIGITS = sizeof(FIRST_BIG_INTEGER) - 1;
    const char* const end = in_digits + in_length;
    if ((0 == in_length) || !std::all_of(in_digits, end, [](char in_c) { return ('0' <= in_c) && (in_c <= '9'); }))
    {
        return false;
    }
    return (in_length < BIG_DIGITS) ||
           ((BIG_DIGITS == in_length) &&
            std::lexicographical_compare(in_digits, end, FIRST_BIG_INTEGER, FIRST_BIG_INTEGER + BIG_DIGITS));
}

bool IsNullNode(const PSParseNode* in_node)
{
    return PS_DT_NULL == in_node->GetDataType();
}

PSParseNode* NewTableColumns(PSAbstractParseTreeBuilder* in_ptBuilder)
{
    PSParseNode* name = in_ptBuilder->BuildNullNode();
    PSParseNode* columns = in_ptBuilder->BuildNode(PS_NT_COLUMN_DEFINITION_LIST, {});
    PSParseNode* constraints = in_ptBuilder->BuildNullNode();
    if ((nullptr == name) || (nullptr == columns) || (nullptr == constraints))
    {
        return nullptr;
    }
    return in_ptBuilder->BuildNode(PS_NT_CREATE_TABLE_STATEMENT, {name, columns, constraints});
}

bool AddTableColumn(PSParseNode* io_columns, PSParseNode* in_definition, PSAbstractParseTreeBuilder* in_ptBuilder)
{
    return (nullptr != io_columns) && (nullptr != in_definition) &&
           in_ptBuilder->AddChildren(io_columns->GetChild(1), {in_definition});
}

namespace
{
    /// Appends the constraint to the statement's list, making the list for
    /// the first one.
    bool AddTableConstraint(PSParseNode* io_statement, PSParseNode* in_constraint,
                            PSAbstractParseTreeBuilder* in_ptBuilder)
    {
        if (nullptr == in_constraint)
        {
            return false;
        }
        PSParseNode* list = io_statement->GetChild(2);
        if (IsNullNode(list))
        {
            PSParseNode* made = in_ptBuilder->BuildNode(PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST, {in_constraint});
            if (nullptr == made)
            {
                return false;
            }
            io_statement->SetChild(2, made);
            in_ptBuilder->Remove(list);
            return true;
        }
        return in_ptBuilder->AddChildren(list, {in_constraint});
    }
}

bool AddKeyedTableColumn(PSParseNode* io_columns, PSParseNode* in_name, PSParseNode* in_dataType,
                         PSParseNode* in_nullability, PSParseNode* in_key, PSAbstractParseTreeBuilder* in_ptBuilder)
{
    if ((nullptr == io_columns) || (nullptr == in_name) || (nullptr == in_dataType) || (nullptr == in_key))
    {
        return false;
    }
    PSParseNode* nullability = (nullptr == in_nullability) ? in_ptBuilder->BuildNullNode() : in_nullability;
    PSParseNode* definition =
        (nullptr == nullability) ? nullptr
                                 : in_ptBuilder->BuildNode(PS_NT_COLUMN_DEFINITION, {in_name, in_dataType, nullability});
    if (!AddTableColumn(io_columns, definition, in_ptBuilder))
    {
        return false;
    }
    // The constraint names the column with a node of its own: a node has one
    // parent.
    const Support::quarn_string name = in_name->ToString().GetAsAnsiString(Support::ENC_UTF8);
    PSParseNode* listed = in_ptBuilder->BuildIdentifierNode(name.c_str(), in_name->IsQuoted());
    PSParseNode* names = (nullptr == listed) ? nullptr : in_ptBuilder->BuildNode(PS_NT_COLUMN_NAME_LIST, {listed});
    PSParseNode* constraint =
        (nullptr == names) ? nullptr : in_ptBuilder->BuildNode(PS_NT_TABLE_CONSTRAINT_DEFINITION, {in_key, names});
    return AddTableConstraint(io_columns, constraint, in_ptBuilder);
}

bool FinishCreateTable(PSParseNode* io_columns, PSParseNode* in_tableName, PSParseNode* in_constraints,
                       PSAbstractParseTreeBuilder* in_ptBuilder)
{
    if ((nullptr == io_columns) || (nullptr == in_tableName))
    {
        return false;
    }
    PSParseNode* placeholder = io_columns->GetChild(0);
    io_columns->SetChild(0, in_tableName);
    in_ptBuilder->Remove(placeholder);
    if (nullptr == in_constraints)
    {
        return true;
    }
    if (IsNullNode(io_columns->GetChild(2)))
    {
        PSParseNode* former = io_columns->GetChild(2);
        io_columns->SetChild(2, in_constraints);
        in_ptBuilder->Remove(former);
        return true;
    }
    for (quarn_uint32 i = 0; i < in_constraints->GetChildCount(); ++i)
    {
        if (!in_ptBuilder->AddChildren(io_columns->GetChild(2), {in_constraints->GetChild(i)}))
        {
            return false;
        }
    }
    // Its constraints now stand in the statement's own list.
    in_ptBuilder->Remove(in_constraints);
    return true;
}

char* strcatWithSpace(const char* in_first, const char* in_second, PSAbstractParseTreeBuilder* in_ptBuilder)
{
    char* joined = in_ptBuilder->JoinWithSpace(in_first, in_second);
    if (nullptr == joined)
    {
        QUARN_TRACE(1, "in_ptBuilder->JoinWithSpace(%zu + %zu bytes) failed", std::strlen(in_first), std::strlen(in_second));
    }
    return joined;
}

bool AttachOrderByAndLimit(
    PSParseNode* in_query,
    PSParseNode* in_orderBy,
    PSParseNode* in_limit,
    PSParseNode** out_result,
    PSAbstractParseTreeBuilder* in_ptBuilder,
    PSParseLocation* io_location)
{
    const bool withClause = IsNonTerminalOf(*in_query, PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE);
    if (!IsNullNode(in_limit))
    {
        PSParseNode* select = withClause ? in_query->GetChild(1) : in_query;
        if (PutLimitInTopSlot(*select, *in_limit, in_ptBuilder, io_location, true))
        {
            return true;
        }
    }
    if (IsNullNode(in_orderBy))
    {
        in_ptBuilder->Remove(in_orderBy);
        *out_result = in_query;
        return false;
    }
    if (withClause)
    {
        PSParseNode* sorted =
            in_ptBuilder->BuildNonTerminalNode(PS_NT_SORTED_SELECT_STATEMENT, in_query->GetChild(1), in_orderBy);
        if (nullptr == sorted)
        {
            return true;
        }
        in_query->SetChild(1, sorted);
        *out_result = in_query;
        return false;
    }
    *out_result = in_ptBuilder->BuildNonTerminalNode(PS_NT_SORTED_SELECT_STATEMENT, in_query, in_orderBy);
    return nullptr == *out_result;
}

void ReportMovedBack(
    const char* in_key,
    const quarn_wstring& in_text,
    PSAbstractParseTreeBuilder* in_ptBuilder,
    PSParseLocation in_location)
{
    const quarn_int32 bytes = static_cast<quarn_int32>(in_text.GetAsAnsiString(Support::ENC_UTF8).size());
    in_location.last_column = std::max(0, in_location.last_column - bytes);
    yyerror(&in_location, in_ptBuilder, in_key);
}

bool CheckLimitValues(PSParseNode* in_limit, PSAbstractParseTreeBuilder* in_ptBuilder, PSParseLocation in_location)
{
    for (quarn_uint32 i = 0; i < in_limit->GetChildCount(); ++i)
    {
        PSParseNode* value = in_limit->GetChild(i);
        const PSDataType type = value->GetDataType();
        if ((PS_DT_PARAMETER == type) || ((PS_DT_LITERAL == type) && (PS_LITERAL_USINT == value->GetLiteralType())))
        {
            continue;
        }
        ReportMovedBack("SyntaxError", value->ToString(), in_ptBuilder, in_location);
        return false;
    }
    return true;
}

PSParseNode* ConvertTopLevelSelect(PSParseNode* in_query, PSAbstractParseTreeBuilder* in_ptBuilder)
{
    const bool withClause = IsNonTerminalOf(*in_query, PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE);
    PSParseNode* sorted = withClause ? in_query->GetChild(1) : in_query;
    if (!IsNonTerminalOf(*sorted, PS_NT_SORTED_SELECT_STATEMENT))
    {
        return in_query;
    }
    PSParseNode* topLevel = in_ptBuilder->BuildNonTerminalNode(
        PS_NT_TOP_LEVEL_SELECT_STATEMENT, sorted->GetChild(0), sorted->GetChild(1));
    if (nullptr == topLevel)
    {
        return nullptr;
    }
    PSParseNode* result = topLevel;
    if (withClause)
    {
        in_query->SetChild(1, topLevel);
        result = in_query;
    }
    in_ptBuilder->Remove(sorted);
    return result;
}

bool CheckUnpivotCounts(
    PSParseNode* in_measureColumns,
    PSParseNode* in_unpivotColumns,
    PSParseNode* in_groups,
    PSAbstractParseTreeBuilder* in_ptBuilder,
    PSParseLocation in_location)
{
    if (!EveryFirstChildHas(
            in_groups, in_measureColumns->GetChildCount(), "MeasureColumnNumberMismatch", in_ptBuilder, in_location))
    {
        return false;
    }
    const quarn_uint32 unpivots = in_unpivotColumns->GetChildCount();
    for (quarn_uint32 i = 0; i < in_groups->GetChildCount(); ++i)
    {
        PSParseNode* group = in_groups->GetChild(i);
        if ((2 == group->GetChildCount()) && (group->GetChild(1)->GetChildCount() != unpivots))
        {
            yyerror(&in_location, in_ptBuilder, "UnpivotColumnNumberMismatch");
            return false;
        }
    }
    return true;
}

bool CheckPivotValueCounts(
    PSParseNode* in_forColumns,
    PSParseNode* in_pivotColumns,
    PSAbstractParseTreeBuilder* in_ptBuilder,
    PSParseLocation in_location)
{
    return EveryFirstChildHas(
        in_pivotColumns, in_forColumns->GetChildCount(), "PivotColumnValuesNumberMismatch", in_ptBuilder, in_location);
}

PSParseNode* PivotValue(PSParseNode* in_expression, PSAbstractParseTreeBuilder* in_ptBuilder, PSParseLocation in_location)
{
    if (!IsNonTerminalOf(*in_expression, PS_NT_COLUMN_REFERENCE))
    {
        return in_expression;
    }
    if (IsNullNode(in_expression->GetChild(0)) && IsNullNode(in_expression->GetChild(1)) &&
        IsNullNode(in_expression->GetChild(2)))
    {
        return in_expression->GetChild(3);
    }
    ReportMovedBack("SyntaxError", in_expression->ToString(), in_ptBuilder, in_location);
    return nullptr;
}

bool IsWord(const char* in_text, const char* in_word)
{
    for (; ('\0' != *in_text) && ('\0' != *in_word); ++in_text, ++in_word)
    {
        const char a = ((*in_text >= 'a') && (*in_text <= 'z')) ? static_cast<char>(*in_text - 'a' + 'A') : *in_text;
        const char b = ((*in_word >= 'a') && (*in_word <= 'z')) ? static_cast<char>(*in_word - 'a' + 'A') : *in_word;
        if (a != b)
        {
            return false;
        }
    }
    return *in_text == *in_word;
}

quarn_wstring UnquotedText(const char* in_token)
{
    const std::size_t length = std::strlen(in_token);
    if (length < 2)
    {
        return quarn_wstring();
    }
    return PSDecodeUtf8(std::string(in_token + 1, length - 2).c_str());
}

bool AttachLimit(
    PSParseNode* in_simpleTable,
    PSParseNode* in_limit,
    PSAbstractParseTreeBuilder* in_ptBuilder,
    PSParseLocation* io_location)
{
    if (IsNullNode(in_limit))
    {
        return false;
    }
    return PutLimitInTopSlot(*in_simpleTable, *in_limit, in_ptBuilder, io_location, false);
}
}
}
