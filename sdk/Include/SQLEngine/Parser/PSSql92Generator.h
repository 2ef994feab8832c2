// PSSql92Generator: prints a parse tree, or any subtree of one, back as
// SQL-92 text. Every construct has one virtual printer, so a derived
// generator can print a single construct its own way; the printers reach a
// node's children through the generator's SQL visitor, whose dispatch calls
// back into the printer of each child's type. Identifiers always print in
// double quotes. The tree is only read, never changed.
//
// One generator serves one thread at a time: all printers share the
// visitor's single text, which a printer takes right after each child's visit.
#pragma once

#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;
    class PSParseTreeSqlVisitor;
    class PSRootParseNode;

    class PSSql92Generator
    {
    public:
        /// in_flag is kept and read by nothing; in_useLimitClause prints a row
        /// limit as a trailing LIMIT clause instead of TOP after SELECT.
        PSSql92Generator(bool in_flag, bool in_useLimitClause);
        virtual ~PSSql92Generator();

        PSSql92Generator(const PSSql92Generator&) = delete;
        PSSql92Generator& operator=(const PSSql92Generator&) = delete;

        /// The stored tree's statement.
        virtual quarn_wstring GenerateSqlStatement();
        /// Stores the tree (borrowed; it must outlive the calls that print it).
        virtual void SetRootNode(PSRootParseNode* in_root);
        /// The text of any node.
        virtual quarn_wstring GenerateSqlFragment(PSParseNode* in_node);
        /// The text of a statement node.
        virtual quarn_wstring GenerateSqlStatement(PSParseNode* in_node);

        virtual quarn_wstring GenerateSelectStmt(PSParseNode* in_node);
        virtual quarn_wstring GenerateQuerySpecificationWithWithClause(PSParseNode* in_node);
        virtual quarn_wstring GenerateCommonTableExpression(PSParseNode* in_node);
        virtual quarn_wstring GenerateSelectLimit(PSParseNode* in_node);
        virtual quarn_wstring GenerateSelectList(PSParseNode* in_node);
        virtual quarn_wstring GenerateTableRefList(PSParseNode* in_node);
        virtual quarn_wstring GenerateWhereClause(PSParseNode* in_node);
        virtual quarn_wstring GenerateGroupByClause(PSParseNode* in_node);
        virtual quarn_wstring GenerateHavingClause(PSParseNode* in_node);
        virtual quarn_wstring GenerateOrderByClause(PSParseNode* in_node);

        virtual quarn_wstring GenerateEqualsOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateNotEqualsOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateGreaterThanOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateGreaterThanOrEqualsOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateLessThanOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateLessThanOrEqualsOp(PSParseNode* in_node);
        virtual quarn_wstring GenerateNot(PSParseNode* in_node);
        virtual quarn_wstring GenerateBetweenPredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateExistsPredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateInPredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateLikePredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateNullPredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateQuantifiedComparisonPredicate(PSParseNode* in_node);
        virtual quarn_wstring GenerateValueList(PSParseNode* in_node);

        virtual quarn_wstring GenerateAnd(PSParseNode* in_node);
        virtual quarn_wstring GenerateOr(PSParseNode* in_node);
        virtual quarn_wstring GenerateCrossJoin(PSParseNode* in_node);
        virtual quarn_wstring GenerateFullOuterJoin(PSParseNode* in_node);
        virtual quarn_wstring GenerateInnerJoin(PSParseNode* in_node);
        virtual quarn_wstring GenerateLeftOuterJoin(PSParseNode* in_node);
        virtual quarn_wstring GenerateRightOuterJoin(PSParseNode* in_node);
        virtual quarn_wstring GenerateOuterJoinEscapeSequence(PSParseNode* in_node);
        virtual quarn_wstring GenerateExcept(PSParseNode* in_node);
        virtual quarn_wstring GenerateExceptAll(PSParseNode* in_node);
        virtual quarn_wstring GenerateUnion(PSParseNode* in_node);
        virtual quarn_wstring GenerateUnionAll(PSParseNode* in_node);

        virtual quarn_wstring GenerateAvg(PSParseNode* in_node);
        virtual quarn_wstring GenerateCount(PSParseNode* in_node);
        virtual quarn_wstring GenerateMax(PSParseNode* in_node);
        virtual quarn_wstring GenerateMin(PSParseNode* in_node);
        virtual quarn_wstring GenerateStdDev(PSParseNode* in_node);
        virtual quarn_wstring GenerateStdDevPop(PSParseNode* in_node);
        virtual quarn_wstring GenerateSum(PSParseNode* in_node);
        virtual quarn_wstring GenerateVariance(PSParseNode* in_node);
        virtual quarn_wstring GenerateVariancePop(PSParseNode* in_node);

        virtual quarn_wstring GenerateColumnReference(PSParseNode* in_node);
        virtual quarn_wstring GenerateDerivedColumn(PSParseNode* in_node);
        virtual quarn_wstring GenerateTableReference(PSParseNode* in_node);
        virtual quarn_wstring GenerateTableName(PSParseNode* in_node);
        virtual quarn_wstring GenerateSortSpecificationList(PSParseNode* in_node);
        virtual quarn_wstring GenerateSortSpecification(PSParseNode* in_node);
        virtual quarn_wstring GenerateGroupingColumnList(PSParseNode* in_node);

        virtual quarn_wstring GenerateScalarFn(PSParseNode* in_node);
        virtual quarn_wstring GenerateCastScalarFn(PSParseNode* in_node);
        virtual quarn_wstring GenerateConvertScalarFn(PSParseNode* in_node);
        virtual quarn_wstring GenerateExtractScalarFn(PSParseNode* in_node);
        virtual quarn_wstring GenerateParameterList(PSParseNode* in_node);
        virtual quarn_wstring GenerateRowValueConstructor(PSParseNode* in_node);
        virtual quarn_wstring GenerateSetQuantifier(PSParseNode* in_node);

        virtual quarn_wstring GenerateProcedureCall(PSParseNode* in_node);
        virtual quarn_wstring GenerateProcedureName(PSParseNode* in_node);
        virtual quarn_wstring GenerateProcedureParamList(PSParseNode* in_node);
        virtual quarn_wstring GenerateBinaryMinus(PSParseNode* in_node);
        virtual quarn_wstring GenerateBinaryPlus(PSParseNode* in_node);
        virtual quarn_wstring GenerateConcat(PSParseNode* in_node);
        virtual quarn_wstring GenerateDivision(PSParseNode* in_node);
        virtual quarn_wstring GenerateMultiplication(PSParseNode* in_node);
        virtual quarn_wstring GenerateUnaryMinus(PSParseNode* in_node);
        virtual quarn_wstring GenerateUnaryPlus(PSParseNode* in_node);

        virtual quarn_wstring GenerateColumnDefinition(PSParseNode* in_node);
        virtual quarn_wstring GenerateCreateTable(PSParseNode* in_node);
        virtual quarn_wstring GenerateDataType(PSParseNode* in_node);
        virtual quarn_wstring GenerateTableConstraintDefinition(PSParseNode* in_node);
        virtual quarn_wstring GenerateColumnConstraintDefinition(PSParseNode* in_node);
        virtual quarn_wstring GenerateIdentifier(PSParseNode* in_node);

        virtual quarn_wstring GenerateArithmeticLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateCharacterLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateCoalesce(PSParseNode* in_node);
        virtual quarn_wstring GenerateDataTypeLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateDateLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateIf(PSParseNode* in_node);
        virtual quarn_wstring GenerateIntervalLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateNullIf(PSParseNode* in_node);
        virtual quarn_wstring GenerateNullLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateTimeLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateTimestampLiteral(PSParseNode* in_node);
        virtual quarn_wstring GenerateSearchedCase(PSParseNode* in_node);
        virtual quarn_wstring GenerateSimpleCase(PSParseNode* in_node);

        // Word joining: each appends the word and then nothing, a blank, a
        // period, or a comma and a blank.
        void AddWord(quarn_wstring& io_text, const quarn_wstring& in_word);
        void AddWordWithSpace(quarn_wstring& io_text, const quarn_wstring& in_word);
        void AddWordWithPeriod(quarn_wstring& io_text, const quarn_wstring& in_word);
        void AddWordWithComma(quarn_wstring& io_text, const quarn_wstring& in_word);

        // Shapes the printers share.
        quarn_wstring ProcessBinary(PSParseNode* in_node, const quarn_wstring& in_word);
        quarn_wstring ProcessUnary(PSParseNode* in_node, const quarn_wstring& in_word);
        quarn_wstring ProcessList(PSParseNode* in_node);
        quarn_wstring ProcessSetFunction(PSParseNode* in_node);
        quarn_wstring ProcessQualifiedJoin(PSParseNode* in_node);
        quarn_wstring ProcessQualifiedName(PSParseNode* in_node);

        /// The row limit of a nested SELECT that is printed after the block
        /// rather than after the SELECT word (blank first), or nothing.
        void AppendTrailingLimit(quarn_wstring& io_text, PSParseNode* in_limit);

        bool UsesLimitClause() const { return m_useLimitClause; }

    protected:
        /// The text of a child: it accepts the SQL visitor and the visitor's text is taken.
        quarn_wstring VisitChild(PSParseNode* in_child);

    private:
        /// Runs a whole-tree entry point; a tree too high for a small thread
        /// stack is printed on a helper thread with a stack of its own.
        template <typename Print>
        quarn_wstring RunWithDeepStack(PSParseNode* in_node, Print in_print);

        quarn_wstring GenerateStatementOnThisStack(PSParseNode* in_node);
        quarn_wstring GenerateFragmentOnThisStack(PSParseNode* in_node);
        quarn_wstring ParenthesisedBinary(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word);
        quarn_wstring SetFunction(PSParseNode* in_node, PSNonTerminalType in_type);
        quarn_wstring QualifiedJoin(PSParseNode* in_node, PSNonTerminalType in_type);
        quarn_wstring Comparison(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word);
        quarn_wstring DateTimeLiteral(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word);
        quarn_wstring CaseWhenClauses(PSParseNode* in_list, PSNonTerminalType in_listType,
                                      PSNonTerminalType in_clauseType, PSParseNode* in_else);
        quarn_wstring TypeAttributes(PSParseNode* in_list, quarn_uint32 in_end);

        PSRootParseNode* m_root;
        Support::AutoPtr<PSParseTreeSqlVisitor> m_sqlVisitor;
        bool m_flag;
        bool m_useLimitClause;
    };
}
}
