// The name and SQL word tables of the parse-node classifications.
#include "SQLEngine/Parser/PSParseNodeTypes.h"

#include "SQLEngine/Core/QRNameConstants.h"
#include "Support/QuarnAssert.h"

#include <iterator>

namespace Quarn
{
namespace SQLEngine
{
namespace
{

    // Turns classification values of parse nodes into text through four lookup tables indexed
    // directly by the enumerator's value. Two serve the non-terminal types, one with the type's
    // own name for logs and one with the SQL word to print; the others serve flags and node data
    // types. The tables hold addresses of constant strings, so a lookup copies nothing and its
    // result stays valid while the program runs. PSNonTerminalParseNode relies on this when it
    // keeps the two pointers it fetches at construction. Position carries the meaning: an entry
    // must stand at the index equal to its enumerator.
    const quarn_wstring s_NT_ACTION_LIST_NAME(u"PS_NT_ACTION_LIST");
    const quarn_wstring s_NT_ACTION_TYPE_NAME(u"PS_NT_ACTION_TYPE");
    const quarn_wstring s_NT_ADD_COLUMN_DEFINITION_NAME(u"PS_NT_ADD_COLUMN_DEFINITION");
    const quarn_wstring s_NT_AGGR_EXPRESSION_NAME(u"PS_NT_AGGR_EXPRESSION");
    const quarn_wstring s_NT_AGGR_EXPRESSION_LIST_NAME(u"PS_NT_AGGR_EXPRESSION_LIST");
    const quarn_wstring s_NT_ALTER_TABLE_STATEMENT_NAME(u"PS_NT_ALTER_TABLE_STATEMENT");
    // Position 6, the first at which the two non-terminal tables differ: the name table gives
    // PS_NT_AND and the SQL table gives PS_AND_STR. Positions 0 to 5 yield the type name from
    // both.
    const quarn_wstring s_NT_AND_NAME(u"PS_NT_AND");
    const quarn_wstring s_NT_AVG_NAME(u"PS_NT_AVG");
    const quarn_wstring s_NT_BETWEEN_NAME(u"PS_NT_BETWEEN");
    // Shares the SQL word PS_MINUS_STR with the unary minus at position 151, as the plus signs at
    // 10 and 152 share PS_PLUS_STR. The printed word therefore cannot tell binary from unary; code
    // that needs the difference must look at the type or the log name.
    const quarn_wstring s_NT_BINARY_MINUS_SIGN_NAME(u"PS_NT_BINARY_MINUS_SIGN");
    const quarn_wstring s_NT_BINARY_PLUS_SIGN_NAME(u"PS_NT_BINARY_PLUS_SIGN");
    const quarn_wstring s_NT_CHECK_CONSTRAINT_DEFINITION_NAME(u"PS_NT_CHECK_CONSTRAINT_DEFINITION");
    // Has no SQL word in the table, nor does PS_NT_NULLIF at position 91. ToString on such a node
    // gives the type name PS_NT_COALESCE, so code that writes SQL from a tree has to handle these
    // types itself and not take the word for granted.
    const quarn_wstring s_NT_COALESCE_NAME(u"PS_NT_COALESCE");
    const quarn_wstring s_NT_COALESCE_LIST_NAME(u"PS_NT_COALESCE_LIST");
    const quarn_wstring s_NT_COLUMN_ALIAS_LIST_NAME(u"PS_NT_COLUMN_ALIAS_LIST");
    const quarn_wstring s_NT_COLUMN_CONSTRAINT_DEFINITION_NAME(u"PS_NT_COLUMN_CONSTRAINT_DEFINITION");
    const quarn_wstring s_NT_COLUMN_DEFINITION_NAME(u"PS_NT_COLUMN_DEFINITION");
    const quarn_wstring s_NT_COLUMN_DEFINITION_LIST_NAME(u"PS_NT_COLUMN_DEFINITION_LIST");
    // The variable is the enumerator's stem plus _NAME, so a type that itself ends in NAME carries
    // the suffix twice. The constraint, procedure, schema and table name types follow the same
    // pattern.
    const quarn_wstring s_NT_COLUMN_NAME_NAME(u"PS_NT_COLUMN_NAME");
    const quarn_wstring s_NT_COLUMN_NAME_LIST_NAME(u"PS_NT_COLUMN_NAME_LIST");
    const quarn_wstring s_NT_COLUMN_REFERENCE_NAME(u"PS_NT_COLUMN_REFERENCE");
    const quarn_wstring s_NT_COLUMN_REFERENCE_LIST_NAME(u"PS_NT_COLUMN_REFERENCE_LIST");
    const quarn_wstring s_NT_CONCAT_SIGN_NAME(u"PS_NT_CONCAT_SIGN");
    const quarn_wstring s_NT_CONSTRAINT_NAME_NAME(u"PS_NT_CONSTRAINT_NAME");
    const quarn_wstring s_NT_COUNT_NAME(u"PS_NT_COUNT");
    // The four create types at positions 25 to 28 each map to a PS_CREATE_ word, and the three
    // drop statements at 39 to 41 each to a PS_DROP_ word. The alter type at position 5 yields its
    // name instead.
    const quarn_wstring s_NT_CREATE_INDEX_STATEMENT_NAME(u"PS_NT_CREATE_INDEX_STATEMENT");
    const quarn_wstring s_NT_CREATE_TABLE_STATEMENT_NAME(u"PS_NT_CREATE_TABLE_STATEMENT");
    const quarn_wstring s_NT_CREATE_TABLE_AS_SELECT_STATEMENT_NAME(u"PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT");
    const quarn_wstring s_NT_CREATE_VIEW_STATEMENT_NAME(u"PS_NT_CREATE_VIEW_STATEMENT");
    const quarn_wstring s_NT_CROSS_JOIN_NAME(u"PS_NT_CROSS_JOIN");
    const quarn_wstring s_NT_CUSTOM_AGGR_NAME(u"PS_NT_CUSTOM_AGGR");
    const quarn_wstring s_NT_DATA_TYPE_NAME(u"PS_NT_DATA_TYPE");
    const quarn_wstring s_NT_DATA_TYPE_ATTRIBUTE_LIST_NAME(u"PS_NT_DATA_TYPE_ATTRIBUTE_LIST");
    // The _STR here is part of the type's name; it does not mark a SQL word as it does in the PS_
    // constants. Position 33 yields this name from both tables, while the time and timestamp
    // literals at 147 and 148 map to escape words.
    const quarn_wstring s_NT_DATE_LITERAL_STR_NAME(u"PS_NT_DATE_LITERAL_STR");
    const quarn_wstring s_NT_DEFAULT_OPTION_FLAG_NAME(u"PS_NT_DEFAULT_OPTION_FLAG");
    // The SQL word is PS_DELETE_STR, which the flag table also uses at value 9. The statement and
    // the flag print the same text and differ only in how the node is classified.
    const quarn_wstring s_NT_DELETE_STATEMENT_SEARCHED_NAME(u"PS_NT_DELETE_STATEMENT_SEARCHED");
    const quarn_wstring s_NT_DERIVED_COLUMN_NAME(u"PS_NT_DERIVED_COLUMN");
    const quarn_wstring s_NT_DIVISION_SIGN_NAME(u"PS_NT_DIVISION_SIGN");
    const quarn_wstring s_NT_DROP_BEHAVIOR_NAME(u"PS_NT_DROP_BEHAVIOR");
    const quarn_wstring s_NT_DROP_INDEX_STATEMENT_NAME(u"PS_NT_DROP_INDEX_STATEMENT");
    const quarn_wstring s_NT_DROP_TABLE_STATEMENT_NAME(u"PS_NT_DROP_TABLE_STATEMENT");
    const quarn_wstring s_NT_DROP_VIEW_STATEMENT_NAME(u"PS_NT_DROP_VIEW_STATEMENT");
    const quarn_wstring s_NT_ELSE_CLAUSE_NAME(u"PS_NT_ELSE_CLAUSE");
    const quarn_wstring s_NT_EQUALS_OP_NAME(u"PS_NT_EQUALS_OP");
    const quarn_wstring s_NT_EXCEPT_NAME(u"PS_NT_EXCEPT");
    const quarn_wstring s_NT_EXCEPT_ALL_NAME(u"PS_NT_EXCEPT_ALL");
    const quarn_wstring s_NT_EXISTS_NAME(u"PS_NT_EXISTS");
    const quarn_wstring s_NT_FULL_OUTER_JOIN_NAME(u"PS_NT_FULL_OUTER_JOIN");
    const quarn_wstring s_NT_FUNC_NAME(u"PS_NT_FUNC");
    const quarn_wstring s_NT_GRANT_STATEMENT_NAME(u"PS_NT_GRANT_STATEMENT");
    const quarn_wstring s_NT_GRANTEE_NAME(u"PS_NT_GRANTEE");
    const quarn_wstring s_NT_GRANTEE_LIST_NAME(u"PS_NT_GRANTEE_LIST");
    const quarn_wstring s_NT_GREATER_THAN_OP_NAME(u"PS_NT_GREATER_THAN_OP");
    const quarn_wstring s_NT_GREATER_THAN_OR_EQUALS_OP_NAME(u"PS_NT_GREATER_THAN_OR_EQUALS_OP");
    const quarn_wstring s_NT_GROUP_BY_NAME(u"PS_NT_GROUP_BY");
    const quarn_wstring s_NT_GROUPBY_EXPRESSION_LIST_NAME(u"PS_NT_GROUPBY_EXPRESSION_LIST");
    const quarn_wstring s_NT_GROUP_DEF_NAME(u"PS_NT_GROUP_DEF");
    const quarn_wstring s_NT_GROUP_DEF_LIST_NAME(u"PS_NT_GROUP_DEF_LIST");
    // Maps to PS_GUID_ESCAPE_STR. That is one constant shared by every node of this type, so the
    // word never contains the value of the particular literal.
    const quarn_wstring s_NT_GUID_LITERAL_NAME(u"PS_NT_GUID_LITERAL");
    const quarn_wstring s_NT_HAVING_NAME(u"PS_NT_HAVING");
    const quarn_wstring s_NT_IF_NAME(u"PS_NT_IF");
    const quarn_wstring s_NT_IN_NAME(u"PS_NT_IN");
    const quarn_wstring s_NT_INCLUDE_NULLS_NAME(u"PS_NT_INCLUDE_NULLS");
    const quarn_wstring s_NT_INNER_JOIN_NAME(u"PS_NT_INNER_JOIN");
    const quarn_wstring s_NT_INSERT_ACTION_NAME(u"PS_NT_INSERT_ACTION");
    const quarn_wstring s_NT_INSERT_LIST_NAME(u"PS_NT_INSERT_LIST");
    const quarn_wstring s_NT_INSERT_STATEMENT_NAME(u"PS_NT_INSERT_STATEMENT");
    // Both intersect types, at positions 67 and 68, yield their type names from the SQL table,
    // whereas the except pair at 44 and 45 and the union pair at 153 and 154 have words. Code that
    // handles set operators as a group cannot treat ToString as SQL for all six.
    const quarn_wstring s_NT_INTERSECT_NAME(u"PS_NT_INTERSECT");
    const quarn_wstring s_NT_INTERSECT_ALL_NAME(u"PS_NT_INTERSECT_ALL");
    const quarn_wstring s_NT_INTERVAL_SECONDS_PRECISION_NAME(u"PS_NT_INTERVAL_SECONDS_PRECISION");
    const quarn_wstring s_NT_IS_OR_IS_NOT_NAME(u"PS_NT_IS_OR_IS_NOT");
    const quarn_wstring s_NT_LEFT_OUTER_JOIN_NAME(u"PS_NT_LEFT_OUTER_JOIN");
    const quarn_wstring s_NT_LESS_THAN_OP_NAME(u"PS_NT_LESS_THAN_OP");
    const quarn_wstring s_NT_LESS_THAN_OR_EQUALS_OP_NAME(u"PS_NT_LESS_THAN_OR_EQUALS_OP");
    const quarn_wstring s_NT_LIKE_NAME(u"PS_NT_LIKE");
    // The only one of the four limit types with a SQL word, PS_LIMIT_STR. PS_NT_LIMIT_SKIP at 76
    // and the two PS_NT_SELECT_LIMIT types at 124 and 125 yield their names.
    const quarn_wstring s_NT_LIMIT_NAME(u"PS_NT_LIMIT");
    const quarn_wstring s_NT_LIMIT_SKIP_NAME(u"PS_NT_LIMIT_SKIP");
    const quarn_wstring s_NT_MAX_NAME(u"PS_NT_MAX");
    const quarn_wstring s_NT_MEASURE_COLUMN_LIST_NAME(u"PS_NT_MEASURE_COLUMN_LIST");
    const quarn_wstring s_NT_MERGE_OPERATION_SPECIFICATION_NAME(u"PS_NT_MERGE_OPERATION_SPECIFICATION");
    const quarn_wstring s_NT_MERGE_STATEMENT_NAME(u"PS_NT_MERGE_STATEMENT");
    const quarn_wstring s_NT_MERGE_WHEN_MATCHED_CLAUSE_NAME(u"PS_NT_MERGE_WHEN_MATCHED_CLAUSE");
    const quarn_wstring s_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE_NAME(u"PS_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE");
    const quarn_wstring s_NT_MIN_NAME(u"PS_NT_MIN");
    const quarn_wstring s_NT_MULTIPLICATION_SIGN_NAME(u"PS_NT_MULTIPLICATION_SIGN");
    const quarn_wstring s_NT_NATIVE_QUERY_NAME(u"PS_NT_NATIVE_QUERY");
    const quarn_wstring s_NT_NATIVE_VALUE_NAME(u"PS_NT_NATIVE_VALUE");
    const quarn_wstring s_NT_NOT_NAME(u"PS_NT_NOT");
    const quarn_wstring s_NT_NOT_EQUALS_OP_NAME(u"PS_NT_NOT_EQUALS_OP");
    const quarn_wstring s_NT_NOT_NULL_NAME(u"PS_NT_NOT_NULL");
    // Distinct from PS_DT_NULL, the data type in the log text of PSNullParseNode, which has its
    // own constant further down. Both print as PS_NULL_STR, this one through the SQL table and the
    // other through its ToString override, so only the log text, PS_NT_NULL or PS_DT_NULL, shows
    // which is meant.
    const quarn_wstring s_NT_NULL_NAME(u"PS_NT_NULL");
    const quarn_wstring s_NT_NULLIF_NAME(u"PS_NT_NULLIF");
    const quarn_wstring s_NT_OR_NAME(u"PS_NT_OR");
    const quarn_wstring s_NT_ORDER_BY_NAME(u"PS_NT_ORDER_BY");
    const quarn_wstring s_NT_ORDER_COLUMN_NAME(u"PS_NT_ORDER_COLUMN");
    const quarn_wstring s_NT_ORDER_COLUMN_LIST_NAME(u"PS_NT_ORDER_COLUMN_LIST");
    const quarn_wstring s_NT_ORDERING_SPECIFICATION_OPT_NAME(u"PS_NT_ORDERING_SPECIFICATION_OPT");
    // Position 97 maps to PS_OJ_STR. It is a separate type from PS_NT_OUTER_JOIN at position 117,
    // and the two must not trade places in either table.
    const quarn_wstring s_NT_OUTER_JOIN_VT_NAME(u"PS_NT_OUTER_JOIN_VT");
    // A non-terminal type, not the data type PS_DT_PARAMETER that PSParameterParseNode uses for
    // its log text. Both print PS_PARAMETER_STR, but a node of this type logs its bare name,
    // without an index.
    const quarn_wstring s_NT_PARAMETER_NAME(u"PS_NT_PARAMETER");
    const quarn_wstring s_NT_PARAMETER_LIST_NAME(u"PS_NT_PARAMETER_LIST");
    const quarn_wstring s_NT_PASSING_CLAUSE_DEFINITION_NAME(u"PS_NT_PASSING_CLAUSE_DEFINITION");
    const quarn_wstring s_NT_PASSING_CLAUSE_LIST_NAME(u"PS_NT_PASSING_CLAUSE_LIST");
    const quarn_wstring s_NT_PIVOT_COLUMN_NAME(u"PS_NT_PIVOT_COLUMN");
    const quarn_wstring s_NT_PIVOT_COLUMN_LIST_NAME(u"PS_NT_PIVOT_COLUMN_LIST");
    const quarn_wstring s_NT_PIVOT_CLAUSE_NAME(u"PS_NT_PIVOT_CLAUSE");
    const quarn_wstring s_NT_PRIVILEGES_NAME(u"PS_NT_PRIVILEGES");
    // Easy to mix up with the constants around it: this one is for PS_NT_PROCEDURE at position
    // 106, while s_NT_PROCEDURE_NAME_NAME is for PS_NT_PROCEDURE_NAME at 108. Swapping them would
    // still compile. Of the three procedure types only the call at 107 has a SQL word,
    // PS_CALL_STR.
    const quarn_wstring s_NT_PROCEDURE_NAME(u"PS_NT_PROCEDURE");
    const quarn_wstring s_NT_PROCEDURE_CALL_NAME(u"PS_NT_PROCEDURE_CALL");
    const quarn_wstring s_NT_PROCEDURE_NAME_NAME(u"PS_NT_PROCEDURE_NAME");
    const quarn_wstring s_NT_QUANTIFIED_COMPARISON_PREDICATE_NAME(u"PS_NT_QUANTIFIED_COMPARISON_PREDICATE");
    const quarn_wstring s_NT_QUANTIFIER_NAME(u"PS_NT_QUANTIFIER");
    const quarn_wstring s_NT_REFERENCES_ACTION_NAME(u"PS_NT_REFERENCES_ACTION");
    const quarn_wstring s_NT_REFERENCES_SPECIFICATION_NAME(u"PS_NT_REFERENCES_SPECIFICATION");
    const quarn_wstring s_NT_REFERENTIAL_CONSTRAINT_DEFINITION_NAME(u"PS_NT_REFERENTIAL_CONSTRAINT_DEFINITION");
    const quarn_wstring s_NT_RETURN_ESCAPE_NAME(u"PS_NT_RETURN_ESCAPE");
    const quarn_wstring s_NT_RETURNING_CLAUSE_NAME(u"PS_NT_RETURNING_CLAUSE");
    const quarn_wstring s_NT_REVOKE_STATEMENT_NAME(u"PS_NT_REVOKE_STATEMENT");
    // Stands among the R entries, out of alphabetical order, at position 117. Its SQL word is
    // PS_RIGHT_OUTER_JOIN_STR, so the log name does not say which side the join keeps while the
    // printed word does. Sorting the list by name would shift this entry and those it passes to
    // wrong indexes.
    const quarn_wstring s_NT_OUTER_JOIN_NAME(u"PS_NT_OUTER_JOIN");
    const quarn_wstring s_NT_ROW_VALUE_LIST_NAME(u"PS_NT_ROW_VALUE_LIST");
    const quarn_wstring s_NT_SCALAR_OR_AGGR_FN_NAME(u"PS_NT_SCALAR_OR_AGGR_FN");
    const quarn_wstring s_NT_SCHEMA_NAME_NAME(u"PS_NT_SCHEMA_NAME");
    const quarn_wstring s_NT_SEARCHED_CASE_NAME(u"PS_NT_SEARCHED_CASE");
    const quarn_wstring s_NT_SEARCHED_WHEN_CLAUSE_NAME(u"PS_NT_SEARCHED_WHEN_CLAUSE");
    const quarn_wstring s_NT_SEARCHED_WHEN_CLAUSE_LIST_NAME(u"PS_NT_SEARCHED_WHEN_CLAUSE_LIST");
    const quarn_wstring s_NT_SELECT_LIMIT_NAME(u"PS_NT_SELECT_LIMIT");
    const quarn_wstring s_NT_SELECT_LIMIT_SKIP_NAME(u"PS_NT_SELECT_LIMIT_SKIP");
    const quarn_wstring s_NT_SELECT_LIST_NAME(u"PS_NT_SELECT_LIST");
    // Position 127 maps to PS_SELECT_STR. The sorted and top-level select types at 137 and 149
    // have no word and yield their names, so a SELECT keyword comes from this type and not from
    // the ones named after it.
    const quarn_wstring s_NT_SELECT_STATEMENT_NAME(u"PS_NT_SELECT_STATEMENT");
    const quarn_wstring s_NT_SET_CATALOG_NAME(u"PS_NT_SET_CATALOG");
    const quarn_wstring s_NT_SET_CLAUSE_LIST_NAME(u"PS_NT_SET_CLAUSE_LIST");
    const quarn_wstring s_NT_SET_SCHEMA_NAME(u"PS_NT_SET_SCHEMA");
    const quarn_wstring s_NT_SET_QUANTIFIER_NAME(u"PS_NT_SET_QUANTIFIER");
    const quarn_wstring s_NT_SIMPLE_CASE_NAME(u"PS_NT_SIMPLE_CASE");
    const quarn_wstring s_NT_SIMPLE_WHEN_CLAUSE_NAME(u"PS_NT_SIMPLE_WHEN_CLAUSE");
    const quarn_wstring s_NT_SIMPLE_WHEN_CLAUSE_LIST_NAME(u"PS_NT_SIMPLE_WHEN_CLAUSE_LIST");
    const quarn_wstring s_NT_SORT_SPECIFICATION_NAME(u"PS_NT_SORT_SPECIFICATION");
    const quarn_wstring s_NT_SORT_SPECIFICATION_LIST_NAME(u"PS_NT_SORT_SPECIFICATION_LIST");
    const quarn_wstring s_NT_SORTED_SELECT_STATEMENT_NAME(u"PS_NT_SORTED_SELECT_STATEMENT");
    const quarn_wstring s_NT_STDDEV_NAME(u"PS_NT_STDDEV");
    const quarn_wstring s_NT_STDDEV_POP_NAME(u"PS_NT_STDDEV_POP");
    const quarn_wstring s_NT_SUM_NAME(u"PS_NT_SUM");
    const quarn_wstring s_NT_TABLE_CONSTRAINT_DEFINITION_NAME(u"PS_NT_TABLE_CONSTRAINT_DEFINITION");
    const quarn_wstring s_NT_TABLE_CONSTRAINT_DEFINITION_LIST_NAME(u"PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST");
    const quarn_wstring s_NT_TABLE_NAME_NAME(u"PS_NT_TABLE_NAME");
    const quarn_wstring s_NT_TABLE_REFERENCE_NAME(u"PS_NT_TABLE_REFERENCE");
    const quarn_wstring s_NT_TABLE_REFERENCE_LIST_NAME(u"PS_NT_TABLE_REFERENCE_LIST");
    // Maps to PS_VALUES_STR, unlike the similar PS_NT_ROW_VALUE_LIST at 118 and PS_NT_VALUE_LIST
    // at 164, which yield their names.
    const quarn_wstring s_NT_TABLE_VALUE_LIST_NAME(u"PS_NT_TABLE_VALUE_LIST");
    const quarn_wstring s_NT_TIME_LITERAL_NAME(u"PS_NT_TIME_LITERAL");
    const quarn_wstring s_NT_TIMESTAMP_LITERAL_NAME(u"PS_NT_TIMESTAMP_LITERAL");
    const quarn_wstring s_NT_TOP_LEVEL_SELECT_STATEMENT_NAME(u"PS_NT_TOP_LEVEL_SELECT_STATEMENT");
    const quarn_wstring s_NT_TOP_PERCENT_OPT_NAME(u"PS_NT_TOP_PERCENT_OPT");
    const quarn_wstring s_NT_UNARY_MINUS_SIGN_NAME(u"PS_NT_UNARY_MINUS_SIGN");
    const quarn_wstring s_NT_UNARY_PLUS_SIGN_NAME(u"PS_NT_UNARY_PLUS_SIGN");
    const quarn_wstring s_NT_UNION_NAME(u"PS_NT_UNION");
    const quarn_wstring s_NT_UNION_ALL_NAME(u"PS_NT_UNION_ALL");
    // Shares PS_UNIQUE_STR with flag value 29. The neighbouring PS_NT_UNIQUE_SPECIFICATION has no
    // word and yields its name.
    const quarn_wstring s_NT_UNIQUE_NAME(u"PS_NT_UNIQUE");
    const quarn_wstring s_NT_UNIQUE_SPECIFICATION_NAME(u"PS_NT_UNIQUE_SPECIFICATION");
    const quarn_wstring s_NT_UPDATE_ACTION_NAME(u"PS_NT_UPDATE_ACTION");
    const quarn_wstring s_NT_UPDATE_SOURCE_NAME(u"PS_NT_UPDATE_SOURCE");
    const quarn_wstring s_NT_UPDATE_STATEMENT_SEARCHED_NAME(u"PS_NT_UPDATE_STATEMENT_SEARCHED");
    const quarn_wstring s_NT_UPSERT_STATEMENT_SEARCHED_NAME(u"PS_NT_UPSERT_STATEMENT_SEARCHED");
    const quarn_wstring s_NT_UNPIVOT_COLUMN_LIST_NAME(u"PS_NT_UNPIVOT_COLUMN_LIST");
    const quarn_wstring s_NT_UNPIVOT_CLAUSE_NAME(u"PS_NT_UNPIVOT_CLAUSE");
    const quarn_wstring s_NT_VALUE_NAME(u"PS_NT_VALUE");
    const quarn_wstring s_NT_VALUE_LIST_NAME(u"PS_NT_VALUE_LIST");
    const quarn_wstring s_NT_VAR_NAME(u"PS_NT_VAR");
    const quarn_wstring s_NT_VAR_POP_NAME(u"PS_NT_VAR_POP");
    const quarn_wstring s_NT_VS_PRED_LIST_NAME(u"PS_NT_VS_PRED_LIST");
    const quarn_wstring s_NT_WHERE_CLAUSE_NAME(u"PS_NT_WHERE_CLAUSE");
    const quarn_wstring s_NT_WITH_CLAUSE_TYPE_NAME(u"PS_NT_WITH_CLAUSE_TYPE");
    // The entries around here no longer follow the alphabet: with clauses, common table
    // expressions, search and cycle come last, from position 169 on. The tables repeat this order
    // exactly, and tidying it in one place alone would mislabel the types.
    const quarn_wstring s_NT_QUERY_SPEC_WITH_WITH_CLAUSE_NAME(u"PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE");
    const quarn_wstring s_NT_WITH_CLAUSE_LIST_NAME(u"PS_NT_WITH_CLAUSE_LIST");
    const quarn_wstring s_NT_COMMON_TABLE_EXPRESSION_NAME(u"PS_NT_COMMON_TABLE_EXPRESSION");
    const quarn_wstring s_NT_SEARCH_OR_CYCLE_CLAUSE_NAME(u"PS_NT_SEARCH_OR_CYCLE_CLAUSE");
    const quarn_wstring s_NT_SEARCH_CLAUSE_TYPE_NAME(u"PS_NT_SEARCH_CLAUSE_TYPE");
    const quarn_wstring s_NT_SEARCH_CLAUSE_NAME(u"PS_NT_SEARCH_CLAUSE");
    // Position 176, the last entry. The size checks below tie it to PS_NT_LAST, so a type added
    // after it needs a string here, an entry in both non-terminal tables and a new PS_NT_LAST.
    const quarn_wstring s_NT_CYCLE_CLAUSE_NAME(u"PS_NT_CYCLE_CLAUSE");

    // Names by type value, 177 entries. Because it stores addresses and not text, filling it does
    // not depend on the order in which the strings themselves are constructed. No entry is null,
    // which is what lets GetNonTerminalName return a reference without a further test. The SQL
    // table after it has the same length and order, and it reuses these same strings wherever a
    // type has no word, so it has no null entries either.
    const quarn_wstring* const s_nonTerminalNames[] = {
        &s_NT_ACTION_LIST_NAME,
        &s_NT_ACTION_TYPE_NAME,
        &s_NT_ADD_COLUMN_DEFINITION_NAME,
        &s_NT_AGGR_EXPRESSION_NAME,
        &s_NT_AGGR_EXPRESSION_LIST_NAME,
        &s_NT_ALTER_TABLE_STATEMENT_NAME,
        &s_NT_AND_NAME,
        &s_NT_AVG_NAME,
        &s_NT_BETWEEN_NAME,
        &s_NT_BINARY_MINUS_SIGN_NAME,
        &s_NT_BINARY_PLUS_SIGN_NAME,
        &s_NT_CHECK_CONSTRAINT_DEFINITION_NAME,
        &s_NT_COALESCE_NAME,
        &s_NT_COALESCE_LIST_NAME,
        &s_NT_COLUMN_ALIAS_LIST_NAME,
        &s_NT_COLUMN_CONSTRAINT_DEFINITION_NAME,
        &s_NT_COLUMN_DEFINITION_NAME,
        &s_NT_COLUMN_DEFINITION_LIST_NAME,
        &s_NT_COLUMN_NAME_NAME,
        &s_NT_COLUMN_NAME_LIST_NAME,
        &s_NT_COLUMN_REFERENCE_NAME,
        &s_NT_COLUMN_REFERENCE_LIST_NAME,
        &s_NT_CONCAT_SIGN_NAME,
        &s_NT_CONSTRAINT_NAME_NAME,
        &s_NT_COUNT_NAME,
        &s_NT_CREATE_INDEX_STATEMENT_NAME,
        &s_NT_CREATE_TABLE_STATEMENT_NAME,
        &s_NT_CREATE_TABLE_AS_SELECT_STATEMENT_NAME,
        &s_NT_CREATE_VIEW_STATEMENT_NAME,
        &s_NT_CROSS_JOIN_NAME,
        &s_NT_CUSTOM_AGGR_NAME,
        &s_NT_DATA_TYPE_NAME,
        &s_NT_DATA_TYPE_ATTRIBUTE_LIST_NAME,
        &s_NT_DATE_LITERAL_STR_NAME,
        &s_NT_DEFAULT_OPTION_FLAG_NAME,
        &s_NT_DELETE_STATEMENT_SEARCHED_NAME,
        &s_NT_DERIVED_COLUMN_NAME,
        &s_NT_DIVISION_SIGN_NAME,
        &s_NT_DROP_BEHAVIOR_NAME,
        &s_NT_DROP_INDEX_STATEMENT_NAME,
        &s_NT_DROP_TABLE_STATEMENT_NAME,
        &s_NT_DROP_VIEW_STATEMENT_NAME,
        &s_NT_ELSE_CLAUSE_NAME,
        &s_NT_EQUALS_OP_NAME,
        &s_NT_EXCEPT_NAME,
        &s_NT_EXCEPT_ALL_NAME,
        &s_NT_EXISTS_NAME,
        &s_NT_FULL_OUTER_JOIN_NAME,
        &s_NT_FUNC_NAME,
        &s_NT_GRANT_STATEMENT_NAME,
        &s_NT_GRANTEE_NAME,
        &s_NT_GRANTEE_LIST_NAME,
        &s_NT_GREATER_THAN_OP_NAME,
        &s_NT_GREATER_THAN_OR_EQUALS_OP_NAME,
        &s_NT_GROUP_BY_NAME,
        &s_NT_GROUPBY_EXPRESSION_LIST_NAME,
        &s_NT_GROUP_DEF_NAME,
        &s_NT_GROUP_DEF_LIST_NAME,
        &s_NT_GUID_LITERAL_NAME,
        &s_NT_HAVING_NAME,
        &s_NT_IF_NAME,
        &s_NT_IN_NAME,
        &s_NT_INCLUDE_NULLS_NAME,
        &s_NT_INNER_JOIN_NAME,
        &s_NT_INSERT_ACTION_NAME,
        &s_NT_INSERT_LIST_NAME,
        &s_NT_INSERT_STATEMENT_NAME,
        &s_NT_INTERSECT_NAME,
        &s_NT_INTERSECT_ALL_NAME,
        &s_NT_INTERVAL_SECONDS_PRECISION_NAME,
        &s_NT_IS_OR_IS_NOT_NAME,
        &s_NT_LEFT_OUTER_JOIN_NAME,
        &s_NT_LESS_THAN_OP_NAME,
        &s_NT_LESS_THAN_OR_EQUALS_OP_NAME,
        &s_NT_LIKE_NAME,
        &s_NT_LIMIT_NAME,
        &s_NT_LIMIT_SKIP_NAME,
        &s_NT_MAX_NAME,
        &s_NT_MEASURE_COLUMN_LIST_NAME,
        &s_NT_MERGE_OPERATION_SPECIFICATION_NAME,
        &s_NT_MERGE_STATEMENT_NAME,
        &s_NT_MERGE_WHEN_MATCHED_CLAUSE_NAME,
        &s_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE_NAME,
        &s_NT_MIN_NAME,
        &s_NT_MULTIPLICATION_SIGN_NAME,
        &s_NT_NATIVE_QUERY_NAME,
        &s_NT_NATIVE_VALUE_NAME,
        &s_NT_NOT_NAME,
        &s_NT_NOT_EQUALS_OP_NAME,
        &s_NT_NOT_NULL_NAME,
        &s_NT_NULL_NAME,
        &s_NT_NULLIF_NAME,
        &s_NT_OR_NAME,
        &s_NT_ORDER_BY_NAME,
        &s_NT_ORDER_COLUMN_NAME,
        &s_NT_ORDER_COLUMN_LIST_NAME,
        &s_NT_ORDERING_SPECIFICATION_OPT_NAME,
        &s_NT_OUTER_JOIN_VT_NAME,
        &s_NT_PARAMETER_NAME,
        &s_NT_PARAMETER_LIST_NAME,
        &s_NT_PASSING_CLAUSE_DEFINITION_NAME,
        &s_NT_PASSING_CLAUSE_LIST_NAME,
        &s_NT_PIVOT_COLUMN_NAME,
        &s_NT_PIVOT_COLUMN_LIST_NAME,
        &s_NT_PIVOT_CLAUSE_NAME,
        &s_NT_PRIVILEGES_NAME,
        &s_NT_PROCEDURE_NAME,
        &s_NT_PROCEDURE_CALL_NAME,
        &s_NT_PROCEDURE_NAME_NAME,
        &s_NT_QUANTIFIED_COMPARISON_PREDICATE_NAME,
        &s_NT_QUANTIFIER_NAME,
        &s_NT_REFERENCES_ACTION_NAME,
        &s_NT_REFERENCES_SPECIFICATION_NAME,
        &s_NT_REFERENTIAL_CONSTRAINT_DEFINITION_NAME,
        &s_NT_RETURN_ESCAPE_NAME,
        &s_NT_RETURNING_CLAUSE_NAME,
        &s_NT_REVOKE_STATEMENT_NAME,
        &s_NT_OUTER_JOIN_NAME,
        &s_NT_ROW_VALUE_LIST_NAME,
        &s_NT_SCALAR_OR_AGGR_FN_NAME,
        &s_NT_SCHEMA_NAME_NAME,
        &s_NT_SEARCHED_CASE_NAME,
        &s_NT_SEARCHED_WHEN_CLAUSE_NAME,
        &s_NT_SEARCHED_WHEN_CLAUSE_LIST_NAME,
        &s_NT_SELECT_LIMIT_NAME,
        &s_NT_SELECT_LIMIT_SKIP_NAME,
        &s_NT_SELECT_LIST_NAME,
        &s_NT_SELECT_STATEMENT_NAME,
        &s_NT_SET_CATALOG_NAME,
        &s_NT_SET_CLAUSE_LIST_NAME,
        &s_NT_SET_SCHEMA_NAME,
        &s_NT_SET_QUANTIFIER_NAME,
        &s_NT_SIMPLE_CASE_NAME,
        &s_NT_SIMPLE_WHEN_CLAUSE_NAME,
        &s_NT_SIMPLE_WHEN_CLAUSE_LIST_NAME,
        &s_NT_SORT_SPECIFICATION_NAME,
        &s_NT_SORT_SPECIFICATION_LIST_NAME,
        &s_NT_SORTED_SELECT_STATEMENT_NAME,
        &s_NT_STDDEV_NAME,
        &s_NT_STDDEV_POP_NAME,
        &s_NT_SUM_NAME,
        &s_NT_TABLE_CONSTRAINT_DEFINITION_NAME,
        &s_NT_TABLE_CONSTRAINT_DEFINITION_LIST_NAME,
        &s_NT_TABLE_NAME_NAME,
        &s_NT_TABLE_REFERENCE_NAME,
        &s_NT_TABLE_REFERENCE_LIST_NAME,
        &s_NT_TABLE_VALUE_LIST_NAME,
        &s_NT_TIME_LITERAL_NAME,
        &s_NT_TIMESTAMP_LITERAL_NAME,
        &s_NT_TOP_LEVEL_SELECT_STATEMENT_NAME,
        &s_NT_TOP_PERCENT_OPT_NAME,
        &s_NT_UNARY_MINUS_SIGN_NAME,
        &s_NT_UNARY_PLUS_SIGN_NAME,
        &s_NT_UNION_NAME,
        &s_NT_UNION_ALL_NAME,
        &s_NT_UNIQUE_NAME,
        &s_NT_UNIQUE_SPECIFICATION_NAME,
        &s_NT_UPDATE_ACTION_NAME,
        &s_NT_UPDATE_SOURCE_NAME,
        &s_NT_UPDATE_STATEMENT_SEARCHED_NAME,
        &s_NT_UPSERT_STATEMENT_SEARCHED_NAME,
        &s_NT_UNPIVOT_COLUMN_LIST_NAME,
        &s_NT_UNPIVOT_CLAUSE_NAME,
        &s_NT_VALUE_NAME,
        &s_NT_VALUE_LIST_NAME,
        &s_NT_VAR_NAME,
        &s_NT_VAR_POP_NAME,
        &s_NT_VS_PRED_LIST_NAME,
        &s_NT_WHERE_CLAUSE_NAME,
        &s_NT_WITH_CLAUSE_TYPE_NAME,
        &s_NT_QUERY_SPEC_WITH_WITH_CLAUSE_NAME,
        &s_NT_WITH_CLAUSE_LIST_NAME,
        &s_NT_COMMON_TABLE_EXPRESSION_NAME,
        &s_NT_SEARCH_OR_CYCLE_CLAUSE_NAME,
        &s_NT_SEARCH_CLAUSE_TYPE_NAME,
        &s_NT_SEARCH_CLAUSE_NAME,
        &s_NT_CYCLE_CLAUSE_NAME,
    };

    // Types without a word of their own print their name.
    const quarn_wstring* const s_nonTerminalSqlWords[] = {
        &s_NT_ACTION_LIST_NAME,
        &s_NT_ACTION_TYPE_NAME,
        &s_NT_ADD_COLUMN_DEFINITION_NAME,
        &s_NT_AGGR_EXPRESSION_NAME,
        &s_NT_AGGR_EXPRESSION_LIST_NAME,
        &s_NT_ALTER_TABLE_STATEMENT_NAME,
        &PS_AND_STR,
        &PS_AVG_STR,
        &PS_BETWEEN_STR,
        &PS_MINUS_STR,
        &PS_PLUS_STR,
        &s_NT_CHECK_CONSTRAINT_DEFINITION_NAME,
        &s_NT_COALESCE_NAME,
        &s_NT_COALESCE_LIST_NAME,
        &s_NT_COLUMN_ALIAS_LIST_NAME,
        &s_NT_COLUMN_CONSTRAINT_DEFINITION_NAME,
        &s_NT_COLUMN_DEFINITION_NAME,
        &s_NT_COLUMN_DEFINITION_LIST_NAME,
        &s_NT_COLUMN_NAME_NAME,
        &s_NT_COLUMN_NAME_LIST_NAME,
        &s_NT_COLUMN_REFERENCE_NAME,
        &s_NT_COLUMN_REFERENCE_LIST_NAME,
        &PS_CONCAT_STR,
        &s_NT_CONSTRAINT_NAME_NAME,
        &PS_COUNT_STR,
        &PS_CREATE_INDEX_STR,
        &PS_CREATE_TABLE_STR,
        &PS_CREATE_TABLE_AS_SELECT_STR,
        &PS_CREATE_VIEW_STR,
        &PS_CROSS_JOIN_STR,
        &PS_CUSTOM_AGGR_STR,
        &s_NT_DATA_TYPE_NAME,
        &s_NT_DATA_TYPE_ATTRIBUTE_LIST_NAME,
        &s_NT_DATE_LITERAL_STR_NAME,
        &s_NT_DEFAULT_OPTION_FLAG_NAME,
        &PS_DELETE_STR,
        &s_NT_DERIVED_COLUMN_NAME,
        &PS_DIVIDE_STR,
        &s_NT_DROP_BEHAVIOR_NAME,
        &PS_DROP_INDEX_STR,
        &PS_DROP_TABLE_STR,
        &PS_DROP_VIEW_STR,
        &PS_ELSE_STR,
        &PS_EQUALS_STR,
        &PS_EXCEPT_STR,
        &PS_EXCEPT_ALL_STR,
        &PS_EXISTS_STR,
        &PS_FULL_OUTER_JOIN_STR,
        &s_NT_FUNC_NAME,
        &PS_GRANT_STR,
        &s_NT_GRANTEE_NAME,
        &s_NT_GRANTEE_LIST_NAME,
        &PS_GREATER_STR,
        &PS_GREATER_EQUALS_STR,
        &PS_GROUP_BY_STR,
        &s_NT_GROUPBY_EXPRESSION_LIST_NAME,
        &s_NT_GROUP_DEF_NAME,
        &s_NT_GROUP_DEF_LIST_NAME,
        &PS_GUID_ESCAPE_STR,
        &PS_HAVING_STR,
        &PS_IF_STR,
        &PS_IN_STR,
        &s_NT_INCLUDE_NULLS_NAME,
        &PS_INNER_JOIN_STR,
        &s_NT_INSERT_ACTION_NAME,
        &s_NT_INSERT_LIST_NAME,
        &PS_INSERT_STR,
        &s_NT_INTERSECT_NAME,
        &s_NT_INTERSECT_ALL_NAME,
        &s_NT_INTERVAL_SECONDS_PRECISION_NAME,
        &s_NT_IS_OR_IS_NOT_NAME,
        &PS_LEFT_OUTER_JOIN_STR,
        &PS_LESS_STR,
        &PS_LESS_EQUALS_STR,
        &PS_LIKE_STR,
        &PS_LIMIT_STR,
        &s_NT_LIMIT_SKIP_NAME,
        &PS_MAX_STR,
        &s_NT_MEASURE_COLUMN_LIST_NAME,
        &s_NT_MERGE_OPERATION_SPECIFICATION_NAME,
        &PS_MERGE_STR,
        &s_NT_MERGE_WHEN_MATCHED_CLAUSE_NAME,
        &s_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE_NAME,
        &PS_MIN_STR,
        &PS_MULTIPLY_STR,
        &s_NT_NATIVE_QUERY_NAME,
        &s_NT_NATIVE_VALUE_NAME,
        &PS_NOT_STR,
        &PS_NOT_EQUALS_STR,
        &PS_NOT_NULL_STR,
        &PS_NULL_STR,
        &s_NT_NULLIF_NAME,
        &PS_OR_STR,
        &PS_ORDER_BY_STR,
        &s_NT_ORDER_COLUMN_NAME,
        &s_NT_ORDER_COLUMN_LIST_NAME,
        &s_NT_ORDERING_SPECIFICATION_OPT_NAME,
        &PS_OJ_STR,
        &PS_PARAMETER_STR,
        &s_NT_PARAMETER_LIST_NAME,
        &s_NT_PASSING_CLAUSE_DEFINITION_NAME,
        &s_NT_PASSING_CLAUSE_LIST_NAME,
        &s_NT_PIVOT_COLUMN_NAME,
        &s_NT_PIVOT_COLUMN_LIST_NAME,
        &s_NT_PIVOT_CLAUSE_NAME,
        &PS_ALL_PRIVILEGES_STR,
        &s_NT_PROCEDURE_NAME,
        &PS_CALL_STR,
        &s_NT_PROCEDURE_NAME_NAME,
        &s_NT_QUANTIFIED_COMPARISON_PREDICATE_NAME,
        &s_NT_QUANTIFIER_NAME,
        &s_NT_REFERENCES_ACTION_NAME,
        &s_NT_REFERENCES_SPECIFICATION_NAME,
        &s_NT_REFERENTIAL_CONSTRAINT_DEFINITION_NAME,
        &s_NT_RETURN_ESCAPE_NAME,
        &s_NT_RETURNING_CLAUSE_NAME,
        &PS_REVOKE_STR,
        &PS_RIGHT_OUTER_JOIN_STR,
        &s_NT_ROW_VALUE_LIST_NAME,
        &s_NT_SCALAR_OR_AGGR_FN_NAME,
        &s_NT_SCHEMA_NAME_NAME,
        &s_NT_SEARCHED_CASE_NAME,
        &s_NT_SEARCHED_WHEN_CLAUSE_NAME,
        &s_NT_SEARCHED_WHEN_CLAUSE_LIST_NAME,
        &s_NT_SELECT_LIMIT_NAME,
        &s_NT_SELECT_LIMIT_SKIP_NAME,
        &s_NT_SELECT_LIST_NAME,
        &PS_SELECT_STR,
        &PS_SET_CATALOG_STR,
        &s_NT_SET_CLAUSE_LIST_NAME,
        &PS_SET_SCHEMA_STR,
        &s_NT_SET_QUANTIFIER_NAME,
        &s_NT_SIMPLE_CASE_NAME,
        &s_NT_SIMPLE_WHEN_CLAUSE_NAME,
        &s_NT_SIMPLE_WHEN_CLAUSE_LIST_NAME,
        &s_NT_SORT_SPECIFICATION_NAME,
        &s_NT_SORT_SPECIFICATION_LIST_NAME,
        &s_NT_SORTED_SELECT_STATEMENT_NAME,
        &PS_STDDEV_STR,
        &PS_STDDEV_POP_STR,
        &PS_SUM_STR,
        &s_NT_TABLE_CONSTRAINT_DEFINITION_NAME,
        &s_NT_TABLE_CONSTRAINT_DEFINITION_LIST_NAME,
        &s_NT_TABLE_NAME_NAME,
        &s_NT_TABLE_REFERENCE_NAME,
        &s_NT_TABLE_REFERENCE_LIST_NAME,
        &PS_VALUES_STR,
        &PS_TIME_ESCAPE_STR,
        &PS_TIMESTAMP_ESCAPE_STR,
        &s_NT_TOP_LEVEL_SELECT_STATEMENT_NAME,
        &s_NT_TOP_PERCENT_OPT_NAME,
        &PS_MINUS_STR,
        &PS_PLUS_STR,
        &PS_UNION_STR,
        &PS_UNION_ALL_STR,
        &PS_UNIQUE_STR,
        &s_NT_UNIQUE_SPECIFICATION_NAME,
        &PS_UPDATE_STR,
        &s_NT_UPDATE_SOURCE_NAME,
        &s_NT_UPDATE_STATEMENT_SEARCHED_NAME,
        &s_NT_UPSERT_STATEMENT_SEARCHED_NAME,
        &s_NT_UNPIVOT_COLUMN_LIST_NAME,
        &s_NT_UNPIVOT_CLAUSE_NAME,
        &s_NT_VALUE_NAME,
        &s_NT_VALUE_LIST_NAME,
        &PS_VAR_STR,
        &PS_VAR_POP_STR,
        &s_NT_VS_PRED_LIST_NAME,
        &PS_WHERE_STR,
        &s_NT_WITH_CLAUSE_TYPE_NAME,
        &s_NT_QUERY_SPEC_WITH_WITH_CLAUSE_NAME,
        &s_NT_WITH_CLAUSE_LIST_NAME,
        &s_NT_COMMON_TABLE_EXPRESSION_NAME,
        &s_NT_SEARCH_OR_CYCLE_CLAUSE_NAME,
        &s_NT_SEARCH_CLAUSE_TYPE_NAME,
        &s_NT_SEARCH_CLAUSE_NAME,
        &s_NT_CYCLE_CLAUSE_NAME,
    };

    // Defined here with its own text, while the other entries of the flag table come from shared
    // constants. It is used once, at flag value 20, and has to be declared before the table that
    // takes its address.
    const quarn_wstring s_PS_PERCENT_STR(u"PERCENT");

    // SQL words by flag value, 32 entries for values 0 to 31. Null marks a flag without a word;
    // this applies to values 1, 7, 23, 25, 27 and 30. The null entries must stay, because removing
    // one would move every later word down: without the one at 1, value 2 would print PS_ANY_STR
    // instead of PS_AND_STR. Unlike the non-terminal tables, this one does not fall back on a type
    // name, so callers have to expect null.
    const quarn_wstring* const s_flagSqlWords[] = {
        &PS_ALL_STR,
        nullptr,
        &PS_AND_STR,
        &PS_ANY_STR,
        &PS_AS_STR,
        &PS_ASC_STR,
        &PS_BREADTH_FIRST_STR,
        nullptr,
        &PS_DEFAULT_STR,
        &PS_DELETE_STR,
        &PS_DEPTH_FIRST_STR,
        &PS_DESC_STR,
        &PS_DISTINCT_STR,
        &PS_EXCLUDE_STR,
        &PS_IS_STR,
        &PS_INCLUDE_STR,
        &PS_NOT_STR,
        &PS_NOT_NULL_STR,
        &PS_NULL_STR,
        &PS_OR_STR,
        &s_PS_PERCENT_STR,
        &PS_PRIMARY_KEY_STR,
        &PS_RETURN_VALUE_STR,
        nullptr,
        &PS_RECURSIVE_STR,
        nullptr,
        &PS_SELECT_STR,
        nullptr,
        &PS_STAR_STR,
        &PS_UNIQUE_STR,
        nullptr,
        &QR_USER_STR,
    };

    // These texts are the log labels of nodes that are not non-terminals. MakeLeafLogString puts
    // one in front of the node's own text, and PSNullParseNode logs its label alone.
    const quarn_wstring s_PS_DT_IDENTIFIER_NAME(u"PS_DT_IDENTIFIER");
    const quarn_wstring s_PS_DT_NULL_NAME(u"PS_DT_NULL");
    const quarn_wstring s_PS_DT_FLAG_NAME(u"PS_DT_FLAG");
    // Spelled without inner underscores, unlike the non-terminal type PS_NT_SCALAR_OR_AGGR_FN.
    // Both spellings can turn up in a log, and they come from different enumerations.
    const quarn_wstring s_PS_DT_SCALARORAGGRFN_NAME(u"PS_DT_SCALARORAGGRFN");
    const quarn_wstring s_PS_DT_LITERAL_NAME(u"PS_DT_LITERAL");
    const quarn_wstring s_PS_DT_PARAMETER_NAME(u"PS_DT_PARAMETER");
    const quarn_wstring s_PS_DT_INTERVAL_LITERAL_NAME(u"PS_DT_INTERVAL_LITERAL");
    const quarn_wstring s_PS_DT_INTERVAL_DATATYPE_NAME(u"PS_DT_INTERVAL_DATATYPE");

    // Names by data type value, 9 entries. Slot 0 has no name, and GetDataTypeName keeps off it by
    // asking for a value above PS_DT_PARENT. Non-terminal nodes do not need one, since they log
    // the name of their PSNonTerminalType. The names start at index 1 with PS_DT_IDENTIFIER and
    // end at 8 with PS_DT_INTERVAL_DATATYPE. The size checks below cover the other three tables,
    // so a new data type has to be matched here by hand.
    const quarn_wstring* const s_dataTypeNames[] = {
        nullptr,
        &s_PS_DT_IDENTIFIER_NAME,
        &s_PS_DT_NULL_NAME,
        &s_PS_DT_FLAG_NAME,
        &s_PS_DT_SCALARORAGGRFN_NAME,
        &s_PS_DT_LITERAL_NAME,
        &s_PS_DT_PARAMETER_NAME,
        &s_PS_DT_INTERVAL_LITERAL_NAME,
        &s_PS_DT_INTERVAL_DATATYPE_NAME,
    };

    // Stops the build when a type is added or removed without its name: 177 entries must equal
    // PS_NT_LAST + 1. Only the count is compared, not the order. With entries 6 and 7 swapped the
    // code would still compile, and the type with value 6 would log as PS_NT_AVG.
    static_assert(std::size(s_nonTerminalNames) == PS_NT_LAST + 1, "one name per non-terminal type");
    // Together with the check above this also forces the two non-terminal tables to equal length,
    // so one range test on the type is enough for either lookup.
    static_assert(std::size(s_nonTerminalSqlWords) == PS_NT_LAST + 1, "one word per non-terminal type");
    // The null entries count as well: 26 words and 6 nulls make 32, so PS_FLAG_LAST is 31. A flag
    // without a word still needs its nullptr line.
    static_assert(std::size(s_flagSqlWords) == PS_FLAG_LAST + 1, "one entry per flag value");
}

// Returns a reference to a constant in static storage. The constructor of PSNonTerminalParseNode
// keeps its address and the copies made by Clone share it, so this must never return a reference
// to a temporary or to a string built per call.
const quarn_wstring& GetNonTerminalName(PSNonTerminalType in_type)
{
    // The type is used as an array index without conversion, hence both bounds. There is no
    // fallback text for a bad value; callers have to pass a real enumerator.
    QUARN_ASSERT((in_type >= 0) && (in_type <= PS_NT_LAST));
    return *s_nonTerminalNames[in_type];
}

// Gives the text that PSNonTerminalParseNode::ToString returns. The result is a SQL word for some
// types and the type name for the rest, and nothing in it says which. For value 6 it is
// PS_AND_STR, for value 0 the text PS_NT_ACTION_LIST. The address is kept by the nodes, so the
// same lifetime rule applies as for the name.
const quarn_wstring& GetNonTerminalSqlWord(PSNonTerminalType in_type)
{
    QUARN_ASSERT((in_type >= 0) && (in_type <= PS_NT_LAST));
    // Needs no null test, because types without a word point to their name string.
    return *s_nonTerminalSqlWords[in_type];
}

// Returns a pointer where the other lookups return references, because having no word is a normal
// answer here. Null means either a flag without a word or a value outside the range, and the
// caller cannot tell the two apart. Value 20 gives PERCENT, value 1 gives null from the table, and
// value 32 gives null from the range test.
const quarn_wstring* GetFlagSqlWord(PSFlagType in_flag)
{
    // Out-of-range values are answered at run time and not asserted, so this function can be asked
    // about a value that may not be a valid flag. Both ends are tested because the value becomes
    // an array index below.
    if ((in_flag < 0) || (in_flag > PS_FLAG_LAST))
    {
        return nullptr;
    }
    return s_flagSqlWords[in_flag];
}

// Names the kind of a leaf node for the log. MakeLeafLogString passes in the data type it is
// given, so the range rule below binds its callers too. Non-terminal nodes take their log text
// from GetNonTerminalName instead.
const quarn_wstring& GetDataTypeName(PSDataType in_dataType)
{
    // The lower bound is exclusive, unlike in the two non-terminal lookups, since the parent type
    // has no name. The upper bound names the last data type directly, so a type added after
    // PS_DT_INTERVAL_DATATYPE needs this line changed along with the table.
    QUARN_ASSERT((in_dataType > PS_DT_PARENT) && (in_dataType <= PS_DT_INTERVAL_DATATYPE));
    // Dereferences without a null test, which holds only because slot 0 is excluded above; slots 1
    // to 8 are all filled.
    return *s_dataTypeNames[in_dataType];
}
}
}
