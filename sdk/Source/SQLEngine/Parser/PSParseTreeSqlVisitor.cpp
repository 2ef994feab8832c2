// PSParseTreeSqlVisitor: per-kind text of a node for the SQL-92 generator.
#include "SQLEngine/Parser/PSParseTreeSqlVisitor.h"

#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSSql92Generator.h"

using namespace Quarn::SQLEngine;

// The visitor picks the generator call for a node and keeps the resulting text, while the
// generator composes the SQL. It works on the caller's generator, which must outlive it.
PSParseTreeSqlVisitor::PSParseTreeSqlVisitor(PSSql92Generator& in_generator) : m_generator(in_generator)
{
}

PSParseTreeSqlVisitor::~PSParseTreeSqlVisitor() = default;

// Returns the text of the last visit that completed. A visit that throws stores nothing of its
// own, so the result should not be read after an exception.
quarn_wstring PSParseTreeSqlVisitor::GetSqlString() const
{
    return m_text;
}

void PSParseTreeSqlVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
{
    // The text is built in a local first, so m_text is assigned only once the whole subtree has
    // been generated without an exception.
    quarn_wstring text = NonTerminalText(in_node);
    m_text = std::move(text);
}

// A null node stands for an absent part and has no text, so callers must test for it before
// visiting. The SQL NULL value is a different thing: it arrives as a literal node of type
// PS_LITERAL_NULL.
void PSParseTreeSqlVisitor::VisitNullParseNode(PSNullParseNode&)
{
    QR_THROW_INVALID_OPERATION("VisitNullParseNode");
}

// Flags, interval data types and function names take their text straight from the node, so the
// generator has no say in how they are spelled.
void PSParseTreeSqlVisitor::VisitFlagParseNode(PSFlagParseNode& in_node)
{
    m_text = in_node.ToString();
}

void PSParseTreeSqlVisitor::VisitIdentifierParseNode(PSIdentifierParseNode& in_node)
{
    m_text = m_generator.GenerateIdentifier(&in_node);
}

// Each parameter gives the same marker and the node is not read, so parameters in the output can
// be told apart only by their position.
void PSParseTreeSqlVisitor::VisitParameterParseNode(PSParameterParseNode&)
{
    m_text = PS_PARAMETER_STR;
}

// The literal type alone selects the generator call. The numeric types share one call, as do
// character strings and cast formats, so a change to either call affects every type grouped with
// it.
void PSParseTreeSqlVisitor::VisitLiteralParseNode(PSLiteralParseNode& in_node)
{
    quarn_wstring text;
    switch (in_node.GetLiteralType())
    {
        case PS_LITERAL_APPROX_NUM:
        case PS_LITERAL_DECNUM:
        case PS_LITERAL_USINT:
            text = m_generator.GenerateArithmeticLiteral(&in_node);
            break;
        case PS_LITERAL_CHAR_STR:
        case PS_LITERAL_CAST_FORMAT:
            text = m_generator.GenerateCharacterLiteral(&in_node);
            break;
        case PS_LITERAL_KEYWORD:
            text = m_generator.GenerateDataTypeLiteral(&in_node);
            break;
        case PS_LITERAL_NULL:
            text = m_generator.GenerateNullLiteral(&in_node);
            break;
        default:
            // Hexadecimal and GUID literals have no SQL-92 form.
            QR_THROW_INVALID_ARGUMENT();
    }
    m_text = std::move(text);
}

void PSParseTreeSqlVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node)
{
    m_text = m_generator.GenerateIntervalLiteral(&in_node);
}

void PSParseTreeSqlVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node)
{
    m_text = in_node.ToString();
}

void PSParseTreeSqlVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node)
{
    m_text = in_node.ToString();
}

// Maps the non-terminal type to the generator call that writes it. Most cases pass on the whole
// node without visiting its children, so the generator has to reach the operands itself. A new
// non-terminal type needs a case here, or visiting it throws.
quarn_wstring PSParseTreeSqlVisitor::NonTerminalText(PSNonTerminalParseNode& in_node)
{
    PSSql92Generator& g = m_generator;
    PSParseNode* node = &in_node;
    switch (in_node.GetNonTerminalType())
    {
        case PS_NT_EQUALS_OP: return g.GenerateEqualsOp(node);
        case PS_NT_NOT_EQUALS_OP: return g.GenerateNotEqualsOp(node);
        case PS_NT_GREATER_THAN_OP: return g.GenerateGreaterThanOp(node);
        case PS_NT_GREATER_THAN_OR_EQUALS_OP: return g.GenerateGreaterThanOrEqualsOp(node);
        case PS_NT_LESS_THAN_OP: return g.GenerateLessThanOp(node);
        case PS_NT_LESS_THAN_OR_EQUALS_OP: return g.GenerateLessThanOrEqualsOp(node);
        case PS_NT_NOT: return g.GenerateNot(node);
        case PS_NT_AND: return g.GenerateAnd(node);
        case PS_NT_OR: return g.GenerateOr(node);
        case PS_NT_BETWEEN: return g.GenerateBetweenPredicate(node);
        case PS_NT_EXISTS: return g.GenerateExistsPredicate(node);
        case PS_NT_IN: return g.GenerateInPredicate(node);
        case PS_NT_LIKE: return g.GenerateLikePredicate(node);
        case PS_NT_NULL: return g.GenerateNullPredicate(node);
        case PS_NT_QUANTIFIED_COMPARISON_PREDICATE: return g.GenerateQuantifiedComparisonPredicate(node);
        case PS_NT_VALUE_LIST: return g.GenerateValueList(node);
        case PS_NT_ROW_VALUE_LIST: return g.GenerateRowValueConstructor(node);
        case PS_NT_IF: return g.GenerateIf(node);
        case PS_NT_NULLIF: return g.GenerateNullIf(node);
        case PS_NT_COALESCE: return g.GenerateCoalesce(node);
        case PS_NT_SEARCHED_CASE: return g.GenerateSearchedCase(node);
        case PS_NT_SIMPLE_CASE: return g.GenerateSimpleCase(node);
        case PS_NT_AVG: return g.GenerateAvg(node);
        case PS_NT_COUNT: return g.GenerateCount(node);
        case PS_NT_MAX: return g.GenerateMax(node);
        case PS_NT_MIN: return g.GenerateMin(node);
        case PS_NT_STDDEV: return g.GenerateStdDev(node);
        case PS_NT_STDDEV_POP: return g.GenerateStdDevPop(node);
        case PS_NT_SUM: return g.GenerateSum(node);
        case PS_NT_VAR: return g.GenerateVariance(node);
        case PS_NT_VAR_POP: return g.GenerateVariancePop(node);
        // Function calls share one node type, so the name decides. It is read from the first child
        // of the first child, so both levels must exist in the tree.
        case PS_NT_SCALAR_OR_AGGR_FN:
        {
            // The grammar names these three calls in capitals; any other
            // spelling is an ordinary function.
            const quarn_wstring& name = in_node.GetChild(0)->GetChild(0)->ToString();
            if (name == QR_CONVERT_STR)
            {
                return g.GenerateConvertScalarFn(node);
            }
            if (name == QR_CAST_STR)
            {
                return g.GenerateCastScalarFn(node);
            }
            if (name == QR_EXTRACT_STR)
            {
                return g.GenerateExtractScalarFn(node);
            }
            // Any name not matched above lands here, including functions this code knows nothing
            // about.
            return g.GenerateScalarFn(node);
        }
        // Binary and unary signs are separate node types, so the choice never depends on counting
        // operands.
        case PS_NT_BINARY_PLUS_SIGN: return g.GenerateBinaryPlus(node);
        case PS_NT_BINARY_MINUS_SIGN: return g.GenerateBinaryMinus(node);
        case PS_NT_MULTIPLICATION_SIGN: return g.GenerateMultiplication(node);
        case PS_NT_DIVISION_SIGN: return g.GenerateDivision(node);
        case PS_NT_CONCAT_SIGN: return g.GenerateConcat(node);
        case PS_NT_UNARY_PLUS_SIGN: return g.GenerateUnaryPlus(node);
        case PS_NT_UNARY_MINUS_SIGN: return g.GenerateUnaryMinus(node);
        case PS_NT_DATE_LITERAL_STR: return g.GenerateDateLiteral(node);
        case PS_NT_TIME_LITERAL: return g.GenerateTimeLiteral(node);
        case PS_NT_TIMESTAMP_LITERAL: return g.GenerateTimestampLiteral(node);
        case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE: return g.GenerateQuerySpecificationWithWithClause(node);
        case PS_NT_COMMON_TABLE_EXPRESSION: return g.GenerateCommonTableExpression(node);
        // Whether duplicates are kept is part of the node type, so the ALL forms have their own
        // cases and no flag is looked up.
        case PS_NT_UNION: return g.GenerateUnion(node);
        case PS_NT_UNION_ALL: return g.GenerateUnionAll(node);
        case PS_NT_EXCEPT: return g.GenerateExcept(node);
        case PS_NT_EXCEPT_ALL: return g.GenerateExceptAll(node);
        case PS_NT_SET_QUANTIFIER: return g.GenerateSetQuantifier(node);
        case PS_NT_DERIVED_COLUMN: return g.GenerateDerivedColumn(node);
        case PS_NT_COLUMN_REFERENCE: return g.GenerateColumnReference(node);
        case PS_NT_SORT_SPECIFICATION_LIST: return g.GenerateSortSpecificationList(node);
        case PS_NT_SORT_SPECIFICATION: return g.GenerateSortSpecification(node);
        case PS_NT_GROUPBY_EXPRESSION_LIST: return g.GenerateGroupingColumnList(node);
        case PS_NT_TABLE_REFERENCE: return g.GenerateTableReference(node);
        case PS_NT_TABLE_NAME: return g.GenerateTableName(node);
        case PS_NT_CROSS_JOIN: return g.GenerateCrossJoin(node);
        case PS_NT_INNER_JOIN: return g.GenerateInnerJoin(node);
        case PS_NT_LEFT_OUTER_JOIN: return g.GenerateLeftOuterJoin(node);
        case PS_NT_OUTER_JOIN: return g.GenerateRightOuterJoin(node);
        case PS_NT_FULL_OUTER_JOIN: return g.GenerateFullOuterJoin(node);
        case PS_NT_OUTER_JOIN_VT: return g.GenerateOuterJoinEscapeSequence(node);
        case PS_NT_PROCEDURE_CALL: return g.GenerateProcedureCall(node);
        case PS_NT_DATA_TYPE: return g.GenerateDataType(node);
        case PS_NT_COLUMN_DEFINITION: return g.GenerateColumnDefinition(node);
        case PS_NT_TABLE_CONSTRAINT_DEFINITION: return g.GenerateTableConstraintDefinition(node);
        case PS_NT_COLUMN_CONSTRAINT_DEFINITION: return g.GenerateColumnConstraintDefinition(node);
        // Any select visited through here gets parentheses. Code that wants the bare statement has
        // to call GenerateSelectStmt itself, as the sorted case below does.
        case PS_NT_SELECT_STATEMENT:
        {
            // A nested query stands in parentheses.
            quarn_wstring text = PS_LEFT_PAREN_STR;
            text += g.GenerateSelectStmt(node);
            // The limit goes inside the parentheses so that it applies to this query alone. No
            // separator is added here, which leaves any needed spacing to AppendTrailingLimit.
            g.AppendTrailingLimit(text, in_node.GetChild(1));
            text += PS_RIGHT_PAREN_STR;
            return text;
        }
        // Expects a plain select as child 0 and its ORDER BY as child 1. The pieces are joined
        // here because the ORDER BY has to come between the select body and its limit.
        case PS_NT_SORTED_SELECT_STATEMENT:
        {
            PSParseNode* select = in_node.GetChild(0);
            PSParseNode* orderBy = in_node.GetChild(1);
            // The data type is tested before the non-terminal type in each pair, so
            // GetNonTerminalType is asked only of parent nodes. A union as child 0, for example,
            // fails the second test and is rejected.
            if (PS_DT_PARENT != select->GetDataType() || PS_NT_SELECT_STATEMENT != select->GetNonTerminalType()
                || PS_DT_PARENT != orderBy->GetDataType() || PS_NT_ORDER_BY != orderBy->GetNonTerminalType())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            quarn_wstring text = PS_LEFT_PAREN_STR;
            // Calling GenerateSelectStmt directly avoids the select case above, which would close
            // the parentheses and place the limit before the ORDER BY could be added.
            text += g.GenerateSelectStmt(select);
            // Keeps the end of the select from running into the ORDER BY text.
            text += PS_BLANK_STR;
            text += g.GenerateOrderByClause(orderBy);
            // The limit is still read from the select node, not from the sorted node, whose own
            // child 1 is the ORDER BY. The output order is select, ORDER BY, limit, all within one
            // pair of parentheses.
            g.AppendTrailingLimit(text, select->GetChild(1));
            text += PS_RIGHT_PAREN_STR;
            return text;
        }
        default:
            // PS_NT_ORDER_BY is one type that ends up here: it is written only as part of a sorted
            // select, so visiting it alone throws.
            QR_THROW_INVALID_ARGUMENT();
    }
}
