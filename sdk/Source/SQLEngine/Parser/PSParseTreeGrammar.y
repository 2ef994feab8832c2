/* The grammar of the engine's SQL dialect: a pure LR parser whose actions
 * build the parse tree through the builder they are given. The scanner is
 * PSParseTreeScanner.l; both are generated into the build folder.
 *
 * The tables are IELR(1): plain LALR merging would make four states decide
 * a name's role by rule order (SELECT t.a AS b would then fail at AS). The
 * remaining shift/reduce conflicts all resolve by shifting: a function word
 * before '(', NATIVE after '{', PIVOT after a table primary, ')' after a
 * procedure's '(', '(' after an interval field, FORMAT after a type word and
 * SEARCH/CYCLE after a common table expression, and PERCENT after a TOP
 * count (TOP 5 PERCENT is always the percent form; a column named PERCENT
 * right after the count must be quoted). Rule order matters where a
 * state's default reduction is a tie, so rules keep their order here.
 * Every omitted optional part is a null node made by Empty, so children
 * keep fixed positions. */

%require "3.8"
%define api.pure full
%locations
%define lr.type ielr
%define lr.default-reduction most
%expect 26
%expect-rr 0
%define api.prefix {psgrammar_}
%define api.value.type {Quarn::SQLEngine::PSSemanticValue}
%define api.location.type {Quarn::SQLEngine::PSParseLocation}
%parse-param {Quarn::SQLEngine::PSAbstractParseTreeBuilder* in_ptBuilder}
%lex-param {Quarn::SQLEngine::PSAbstractParseTreeBuilder* in_ptBuilder}

%code requires {
#include "SQLEngine/Parser/PSParseLocation.h"

/* Both are plain values, so grown stacks may be copied byte for byte. */
#define PSGRAMMAR_LTYPE_IS_TRIVIAL 1

namespace Quarn
{
namespace SQLEngine
{
    class PSAbstractParseTreeBuilder;
}
}
}

%code provides {
int psgrammar_parse(Quarn::SQLEngine::PSAbstractParseTreeBuilder* in_ptBuilder);
}

%code top {
/* Before bison's renaming macros, so that the builder's yyerror keeps its name. */
#include "SQLEngine/Parser/PSAbstractParseTreeBuilder.h"
#include "SQLEngine/Parser/PSGrammarHelpers.h"
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSUtf8Text.h"
#include "quarn_trace.h"
}

%code {
using namespace Quarn::SQLEngine;

#undef yyerror
#define yyerror(location, builder, key) ::Quarn::SQLEngine::yyerror((location), (builder), (key))

/* The stacks start in the frame with room for 200 entries and grow through
 * the lexer's allocator up to 10000; the builder knows the grown block, so
 * that a parse left by an exception releases it at once. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC(size) (in_ptBuilder->AllocateParserStack(size))
#define YYFREE(block) (in_ptBuilder->FreeParserStack(block))

namespace
{
    int psgrammar_lex(PSSemanticValue* out_value, PSParseLocation* io_location, PSAbstractParseTreeBuilder* in_ptBuilder)
    {
        const int token = PSScanToken(out_value, io_location, in_ptBuilder->GetLexer().GetScanner(), in_ptBuilder);
        in_ptBuilder->SetCurrentColumn(io_location->last_column);
        return (token <= 0) ? 0 : token;
    }
}

/* An action whose node could not be made stops the parse without a key;
 * the builder has already noted why (memory, depth or an error record).
 * With the tools trace on, the action's grammar line is written first
 * (__LINE__ is the grammar's, through bison's line directives). */
#define PS_TRACE_FAILURE(text) QUARN_TRACE(1, "yyparse: PSParseTreeGrammar(%d): %s", __LINE__, (text))
#define PS_CHECK(node)                                      \
    do                                                      \
    {                                                       \
        if (nullptr == (node))                              \
        {                                                   \
            PS_TRACE_FAILURE("Value to assign was NULL");   \
            YYABORT;                                        \
        }                                                   \
    } while (0)
#define PS_APPEND(parent, child)                                                \
    do                                                                          \
    {                                                                           \
        PSParseNode* psParent = (parent);                                       \
        PSParseNode* psChild = (child);                                         \
        if (nullptr == psParent)                                                \
        {                                                                       \
            PS_TRACE_FAILURE("Parent was NULL");                                \
            YYABORT;                                                            \
        }                                                                       \
        if (nullptr == psChild)                                                 \
        {                                                                       \
            PS_TRACE_FAILURE("Node was NULL");                                  \
            YYABORT;                                                            \
        }                                                                       \
        if (!in_ptBuilder->AddChildren(psParent, {psChild}))                    \
        {                                                                       \
            PS_TRACE_FAILURE("PSParseNode::AddChild threw std::bad_alloc");     \
            YYABORT;                                                            \
        }                                                                       \
    } while (0)
#define B in_ptBuilder
#define LC (in_ptBuilder->GetLimitChecker())
}

%initial-action {
    @$.first_line = @$.first_column = @$.last_line = @$.last_column = 1;
    in_ptBuilder->GetLimitChecker().ResetCounters();
}

%token <m_text> T_INVALID_CHAR         258
%token <m_text> T_ADD                  259
%token <m_text> T_ALL                  260
%token <m_text> T_ALTER                261
%token <m_text> T_AND                  262
%token <m_text> T_ANY                  263
%token <m_text> T_APPROX_NUM_LIT       264
%token <m_text> T_AS                   265
%token <m_text> T_ASC                  266
%token <m_text> T_AVG                  267
%token <m_text> T_BETWEEN              268
%token <m_text> T_BREADTH              269
%token <m_text> T_BY                   270
%token <m_text> T_CALL                 271
%token <m_text> T_CASE                 272
%token <m_text> T_CASCADE              273
%token <m_text> T_CAST                 274
%token <m_text> T_CATALOG              275
%token <m_text> T_CHAR_STR_LIT         276
%token <m_text> T_CHECK                277
%token <m_text> T_COALESCE             278
%token <m_text> T_COLUMN               279
%token <m_text> T_COLUMNS              280
%token <m_text> T_CONCAT               281
%token <m_text> T_CONSTRAINT           282
%token <m_text> T_CONVERT              283
%token <m_text> T_CORRESPONDING        284
%token <m_text> T_COUNT                285
%token <m_text> T_CREATE               286
%token <m_text> T_CROSS                287
%token <m_text> T_CURRENT_DATE         288
%token <m_text> T_CURRENT_TIME         289
%token <m_text> T_CURRENT_TIMESTAMP    290
%token <m_text> T_CYCLE                291
%token <m_text> T_DATATYPE             292
%token <m_text> T_DATE                 293
%token <m_text> T_DAY                  294
%token <m_text> T_DAYOFWEEK            295
%token <m_text> T_DECNUM_LIT           296
%token <m_text> T_DEFAULT              297
%token <m_text> T_DELETE               298
%token <m_text> T_DEPTH                299
%token <m_text> T_DESC                 300
%token <m_text> T_DISTINCT             301
%token <m_text> T_DROP                 302
%token <m_text> T_ELSE                 303
%token <m_text> T_END                  304
%token <m_text> T_EQ                   305
%token <m_text> T_ESCAPE               306
%token <m_text> T_EXCEPT               307
%token <m_text> T_EXCLUDE              308
%token <m_text> T_EXISTS               309
%token <m_text> T_EXTRACT              310
%token <m_text> T_FIRST                311
%token <m_text> T_FN                   312
%token <m_text> T_FOR                  313
%token <m_text> T_FOREIGN              314
%token <m_text> T_FORMAT               315
%token <m_text> T_FROM                 316
%token <m_text> T_FULL                 317
%token <m_text> T_GE                   318
%token <m_text> T_GRANT                319
%token <m_text> T_GROUP                320
%token <m_text> T_GT                   321
%token <m_text> T_HAVING               322
%token <m_text> T_HEX_LIT              323
%token <m_text> T_HOUR                 324
%token <m_text> T_IDENTIFIER           325
%token <m_text> T_IF                   326
%token <m_text> T_IN                   327
%token <m_text> T_INCLUDE              328
%token <m_text> T_INDEX                329
%token <m_text> T_INNER                330
%token <m_text> T_INSERT               331
%token <m_text> T_INTERSECT            332
%token <m_text> T_INTERVAL             333
%token <m_text> T_INTO                 334
%token <m_text> T_IS                   335
%token <m_text> T_JOIN                 336
%token <m_text> T_KEY                  337
%token <m_text> T_LE                   338
%token <m_text> T_LEFT                 339
%token <m_text> T_LIKE                 340
%token <m_text> T_LIMIT                341
%token <m_text> T_LT                   342
%token <m_text> T_MATCHED              343
%token <m_text> T_MAX                  344
%token <m_text> T_MERGE                345
%token <m_text> T_MIN                  346
%token <m_text> T_MINUTE               347
%token <m_text> T_MONTH                348
%token <m_text> T_NATIVE               349
%token <m_text> T_NE                   350
%token <m_text> T_NOT                  351
%token <m_text> T_NOTLIKE              352
%token <m_text> T_NULL                 353
%token <m_text> T_NULLS                354
%token <m_text> T_NULLIF               355
%token <m_text> T_ON                   356
%token <m_text> T_OPTION               357
%token <m_text> T_OR                   358
%token <m_text> T_ORDER                359
%token <m_text> T_OUTER                360
%token <m_text> T_PASSING              361
%token <m_text> T_PERCENT              362
%token <m_text> T_PIVOT                363
%token <m_text> T_POSITION             364
%token <m_text> T_PRIMARY              365
%token <m_text> T_PRIVILEGES           366
%token <m_text> T_PROCEDURE            367
%token <m_text> T_PUBLIC               368
%token <m_text> T_QIDENTIFIER          369
%token <m_text> T_QUARTER              370
%token <m_text> T_RECURSIVE            371
%token <m_text> T_REFERENCES           372
%token <m_text> T_RESTRICT             373
%token <m_text> T_RETURN               374
%token <m_text> T_RETURNING            375
%token <m_text> T_REVOKE               376
%token <m_text> T_RIGHT                377
%token <m_text> T_SCHEMA               378
%token <m_text> T_SEARCH               379
%token <m_text> T_SECOND               380
%token <m_text> T_SELECT               381
%token <m_text> T_SEMICOLON            382
%token <m_text> T_SET                  383
%token <m_text> T_SOME                 384
%token <m_text> T_STDDEV               385
%token <m_text> T_STDDEV_POP           386
%token <m_text> T_SUM                  387
%token <m_text> T_SVBEGIN              388
%token <m_text> T_SVEND                389
%token <m_text> T_TABLE                390
%token <m_text> T_THEN                 391
%token <m_text> T_TIME                 392
%token <m_text> T_TIMESTAMP            393
%token <m_text> T_TIMESTAMPADD         394
%token <m_text> T_TIMESTAMPDIFF        395
%token <m_text> T_TO                   396
%token <m_text> T_TOP                  397
%token <m_text> T_TSIDATATYPE          398
%token <m_text> T_UNION                399
%token <m_text> T_UNIQUE               400
%token <m_text> T_UPDATE               401
%token <m_text> T_UNPIVOT              402
%token <m_text> T_UPSERT               403
%token <m_text> T_USAGE                404
%token <m_text> T_USER                 405
%token <m_text> T_USING                406
%token <m_text> T_USINT_LIT            407
%token <m_text> T_VALUES               408
%token <m_text> T_VAR                  409
%token <m_text> T_VAR_POP              410
%token <m_text> T_VIEW                 411
%token <m_text> T_WEEK                 412
%token <m_text> T_WHEN                 413
%token <m_text> T_WHERE                414
%token <m_text> T_WITH                 415
%token <m_text> T_YEAR                 416
/* The one-character tokens keep their internal numbers around the three
 * reserved ones, which the scanner never returns and no rule contains. */
%token '.' '-' '+' '*' '/' '('
%token LOW 417
%token HIGH 418
%token VERY_HIGH 419
%token ',' '{' '}' ')' '?' ':'

%nterm <m_node> TopLevel
%nterm <m_node> Semicolons
%nterm <m_node> ExecStmt
%nterm <m_node> Empty
%nterm <m_node> RestrictedIdentifier
%nterm <m_node> RestrictedIdentifier_No_Recursive
%nterm <m_node> RestrictedIdentifier_No_PivotLimit
%nterm <m_node> RestrictedIdentifier_No_Limit
%nterm <m_text> IdentLiteral
%nterm <m_text> QuotedLiteral
%nterm <m_text> NonQuotedLiteral
%nterm <m_text> RestrictedRelaxedLiteral_No_PivotLimitRecursive
%nterm <m_text> RestrictedRelaxedLiteral
%nterm <m_text> RestrictedRelaxedLiteral_No_Recursive
%nterm <m_text> RestrictedRelaxedLiteral_No_PivotLimit
%nterm <m_node> Identifier
%nterm <m_node> Identifier_No_PivotLimit
%nterm <m_node> Identifier_No_Limit
%nterm <m_node> Identifier_No_Recursive
%nterm <m_text> UnrestrictedRelaxedLiteral
%nterm <m_node> TopLevelSelectStmt
%nterm <m_node> TopLevelSelectStmtNotStartingWithJoinedTable
%nterm <m_node> TopLevelSelectStmtStartingWithJoinedTable
%nterm <m_node> CursorSpecificationNotStartingWithJoinedTable
%nterm <m_node> CursorSpecificationStartingWithJoinedTable
%nterm <m_node> OrderBy
%nterm <m_node> Limit_Opt
%nterm <m_node> SortSpecificationList
%nterm <m_node> SortSpecification
%nterm <m_node> SortKey
%nterm <m_node> OrderingSpecification_Opt
%nterm <m_node> LimitOrLimitEscape
%nterm <m_node> LimitOrLimitWithSkip
%nterm <m_node> LimitWithSkip
%nterm <m_node> Limit
%nterm <m_node> QueryExpressionNotStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> QueryExpressionNotStartingWithJoinedTableNotSubQuery
%nterm <m_node> QueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
%nterm <m_node> QueryExpressionBody
%nterm <m_node> QueryExpressionBodyNotSimpleTableWithLimit
%nterm <m_node> QueryExpressionBodyNotStartingWithJoinedTable
%nterm <m_node> QueryExpressionBodyNotStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> QueryExpressionBodyNotStartingWithJoinedTableNotSubQuery
%nterm <m_node> QueryExpressionBodyNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
%nterm <m_node> QueryExpressionBodyStartingWithJoinedTable
%nterm <m_node> QueryExpressionBodyStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> RecursiveOption_Opt
%nterm <m_node> WithList
%nterm <m_node> WithListElement
%nterm <m_node> SearchOrCycleClause_Opt
%nterm <m_node> SearchClause
%nterm <m_node> SearchClauseOrder
%nterm <m_node> CycleClause
%nterm <m_node> NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQuery
%nterm <m_node> NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
%nterm <m_node> NonJoinQueryExpressionStartingWithJoinedTable
%nterm <m_node> NonJoinQueryExpressionStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> Union
%nterm <m_node> Except
%nterm <m_node> QueryTerm
%nterm <m_node> QueryTermNotSimpleTableWithLimit
%nterm <m_node> QueryTermStartingWithJoinedTable
%nterm <m_node> QueryTermStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> NonJoinQueryTermNotStartingWithJoinedTable
%nterm <m_node> NonJoinQueryTermNotStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> NonJoinQueryTermNotStartingWithJoinedTableNotSubQuery
%nterm <m_node> NonJoinQueryTermNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
%nterm <m_node> NonJoinQueryTermStartingWithJoinedTable
%nterm <m_node> NonJoinQueryTermStartingWithJoinedTableNotSimpleTableWithLimit
%nterm <m_node> NonJoinQueryPrimaryNotSimpleTableWithLimit
%nterm <m_node> SimpleTableWithLimit
%nterm <m_node> Intersect
%nterm <m_node> QueryPrimary
%nterm <m_node> QueryPrimaryNotSimpleTableWithLimit
%nterm <m_node> SimpleTable
%nterm <m_node> TableValueConstructor
%nterm <m_node> ExplicitTable
%nterm <m_node> TableValueConstructorList
%nterm <m_node> RowValueConstructor
%nterm <m_node> RowValueConstructorList
%nterm <m_node> RowValueConstructorElement
%nterm <m_node> DefaultRowValueConstructorElement
%nterm <m_node> SubQuery
%nterm <m_node> QuerySpecification
%nterm <m_node> SelectLimit_Opt
%nterm <m_node> SelectLimitCount
%nterm <m_node> SetQuantifier
%nterm <m_node> SetQuantifier_Opt
%nterm <m_node> SelectList
%nterm <m_node> SelectSubList
%nterm <m_node> SelectSubListItem
%nterm <m_node> DerivedColumn
%nterm <m_node> AS_Clause_Opt
%nterm <m_node> ColumnReference
%nterm <m_node> ColumnNameList
%nterm <m_node> ColumnNameList_Opt
%nterm <m_node> ColumnName
%nterm <m_node> ColumnName_No_Limit
%nterm <m_node> RestrictedColumnName
%nterm <m_node> TableReferenceList
%nterm <m_node> TableReference_Pivot_Opt
%nterm <m_node> TablePrimary_Pivot_Opt
%nterm <m_node> Pivot
%nterm <m_node> UnpivotClause
%nterm <m_node> Nulls_Opt
%nterm <m_node> MeasureColumnList
%nterm <m_node> MeasureColumns
%nterm <m_node> UnpivotColumnList
%nterm <m_node> UnpivotColumns
%nterm <m_node> GroupDefinitionList
%nterm <m_node> GroupDefinition
%nterm <m_node> GroupColumnList
%nterm <m_node> ColumnReferences
%nterm <m_node> GroupAliasList
%nterm <m_node> AS_Opt
%nterm <m_node> GroupAlias
%nterm <m_node> PivotClause
%nterm <m_node> AggrExpressionList
%nterm <m_node> AggrExpressionPrimary
%nterm <m_node> ColumnReferenceList
%nterm <m_node> PivotColumnList
%nterm <m_node> PivotColumn
%nterm <m_node> PivotValueList
%nterm <m_node> PivotValueExpression
%nterm <m_node> TablePrimary
%nterm <m_node> CorrelationSpec
%nterm <m_node> CorrelationName
%nterm <m_node> DerivedColumnList_Opt
%nterm <m_node> WhereSearchCond_Opt
%nterm <m_node> SearchCondition
%nterm <m_node> BooleanValueExpression
%nterm <m_node> BooleanTerm
%nterm <m_node> BooleanFactor
%nterm <m_node> BooleanPrimary
%nterm <m_node> ConditionExpression
%nterm <m_node> ConditionTerm
%nterm <m_node> ConditionFactor
%nterm <m_node> ConditionPrimary
%nterm <m_node> UnknownCondition
%nterm <m_node> Predicate
%nterm <m_node> ComparisonPredicate
%nterm <m_node> ComparisonOp
%nterm <m_node> BetweenPredicate
%nterm <m_node> InPredicate
%nterm <m_node> InPredicateValue
%nterm <m_node> InValueList
%nterm <m_node> LikePredicate
%nterm <m_node> LikePredicatePrefix
%nterm <m_node> EscapeCharacter_Opt
%nterm <m_node> DynamicParameter
%nterm <m_node> NullPredicate
%nterm <m_node> QuantifiedComparisonPredicate
%nterm <m_node> Quantifier
%nterm <m_node> ExistsPredicate
%nterm <m_node> VSPredicate
%nterm <m_node> StdVendorBegin
%nterm <m_node> StdVendorEnd
%nterm <m_node> PredVT
%nterm <m_node> VSPredList
%nterm <m_node> VSPredItem
%nterm <m_node> ValueVS
%nterm <m_node> ValueVT
%nterm <m_node> DateTimeTSGuidValueVT
%nterm <m_node> ScalarOrAggrFn
%nterm <m_node> ParamList_Opt
%nterm <m_node> Params_Opt
%nterm <m_node> ParamList
%nterm <m_node> ConvertParams
%nterm <m_node> CastParams
%nterm <m_node> CastFormat_Opt
%nterm <m_node> Cast_Template
%nterm <m_node> PositionParams
%nterm <m_node> DataTypeAttributeList_Opt
%nterm <m_node> ExtractParams
%nterm <m_node> OuterJoinVT
%nterm <m_node> OuterJoinVS
%nterm <m_node> GroupBy_Opt
%nterm <m_node> GroupByExpressionList
%nterm <m_node> Having_Opt
%nterm <m_node> Expression
%nterm <m_node> NonSubQueryExpression
%nterm <m_node> UnparenthesizedExpression
%nterm <m_node> Term
%nterm <m_node> NonSubQueryTerm
%nterm <m_node> UnparenthesizedTerm
%nterm <m_node> Factor
%nterm <m_node> NonSubQueryFactor
%nterm <m_node> UnparenthesizedFactor
%nterm <m_node> UnparenthesizedValueExpressionPrimary
%nterm <m_node> ParenthesizedNonSubQueryValueExpressionPrimary
%nterm <m_node> UnsignedValueSpecification
%nterm <m_node> ValueSpecification
%nterm <m_node> UnsignedLiteral
%nterm <m_node> Literal
%nterm <m_node> UnsignedNumericLiteral
%nterm <m_node> SignedNumericLiteral
%nterm <m_node> ExactNumericLiteral
%nterm <m_node> GeneralValueSpecification
%nterm <m_node> GeneralLiteral
%nterm <m_node> IntervalLiteral
%nterm <m_node> IntervalString
%nterm <m_node> IntervalLeadingPrecision_Opt
%nterm <m_node> IntervalFractionalSecondsPrecision_Opt
%nterm <m_node> IntervalSecondsPrecision_Opt
%nterm <m_node> IntervalSign_Opt
%nterm <m_node> ToYear_Opt
%nterm <m_node> ToMonth_Opt
%nterm <m_node> ToDay_Opt
%nterm <m_node> ToHour_Opt
%nterm <m_node> ToMinute_Opt
%nterm <m_node> ToSecond_Opt
%nterm <m_node> DateTimeLiteral
%nterm <m_node> ParameterSpecification
%nterm <m_node> ParameterName
%nterm <m_node> CaseExpression
%nterm <m_node> CaseSpecification
%nterm <m_node> CaseAbbreviation
%nterm <m_node> CoalesceList
%nterm <m_node> CoalesceListExpression
%nterm <m_node> SimpleCase
%nterm <m_node> SearchedCase
%nterm <m_node> SimpleWhenClauseList
%nterm <m_node> SearchedWhenClauseList
%nterm <m_node> SimpleWhenClause
%nterm <m_node> SearchedWhenClause
%nterm <m_node> ElseClause_Opt
%nterm <m_node> Result
%nterm <m_node> SetFunctionSpecification
%nterm <m_node> SetFunction
%nterm <m_node> JoinedTable
%nterm <m_node> QualifiedJoin
%nterm <m_node> CreateIndexStmt
%nterm <m_node> Unique_Opt
%nterm <m_node> Index_Type_Opt
%nterm <m_node> OrderColumnList
%nterm <m_node> OrderColumn
%nterm <m_node> CreateViewStmt
%nterm <m_node> CreateTableStmt
%nterm <m_node> CreateTableColumnList
%nterm <m_node> ColumnKeySpecification
%nterm <m_node> ColumnDefinition
%nterm <m_node> ColumnDefinitionNoConstraintList
%nterm <m_node> ColumnDefinitionNoConstraintList_Opt
%nterm <m_node> ColumnDefinitionNoConstraint
%nterm <m_node> DataType
%nterm <m_text> NonQuotedDataTypeLiteral
%nterm <m_text> NonQuotedDataTypeLiteralList
%nterm <m_node> DataTypeAttributeList
%nterm <m_node> DataTypeAttributeValue
%nterm <m_node> IntervalType
%nterm <m_node> ColumnConstraintDefinition
%nterm <m_node> UniqueSpecification
%nterm <m_node> TableConstraintDefinitionList
%nterm <m_node> TableConstraintDefinition
%nterm <m_node> DropTableStmt
%nterm <m_node> DropBehavior
%nterm <m_node> DropViewStmt
%nterm <m_node> DropIndexStmt
%nterm <m_node> AlterTableStmt
%nterm <m_node> AddColumnDefinition
%nterm <m_node> DeleteStmtSearched
%nterm <m_node> TableName
%nterm <m_node> InsertStmt
%nterm <m_node> SetStmt
%nterm <m_node> ProcedureStmt
%nterm <m_node> ProcedureCall
%nterm <m_node> ProcedureName
%nterm <m_node> QualifiedProcedureName
%nterm <m_node> ProcedureParams_Opt
%nterm <m_node> ProcedureParamList
%nterm <m_node> ProcedureRetVal
%nterm <m_node> ReturnEscapeStmt
%nterm <m_node> NestedQueryString
%nterm <m_node> GrantStmt
%nterm <m_node> Privileges
%nterm <m_node> ActionList
%nterm <m_node> Action
%nterm <m_node> PrivilegeColumnList_Opt
%nterm <m_node> ObjectName
%nterm <m_node> GranteeList
%nterm <m_node> Grantee
%nterm <m_node> AuthorizationIdentifier
%nterm <m_node> WithGrantOption_Opt
%nterm <m_node> RevokeStmt
%nterm <m_node> GrantOptionFor_Opt
%nterm <m_node> UpdateStmtSearched
%nterm <m_node> SetClauseList
%nterm <m_node> SetClause
%nterm <m_node> UpdateSource
%nterm <m_node> UpsertStmtSearched
%nterm <m_node> MergeStmt
%nterm <m_node> CorrelationSpec_Opt
%nterm <m_node> MergeOperationSpec
%nterm <m_node> MergeWhenMatchedClause
%nterm <m_node> MergeWhenNotMatchedClause
%nterm <m_node> NativeSyntaxStmt
%nterm <m_node> NativeSyntaxValueExpression
%nterm <m_node> NativeSyntax
%nterm <m_node> PassingClause_Opt
%nterm <m_node> PassingClause
%nterm <m_node> PassingClauseList
%nterm <m_node> PassingClauseDefinition
%nterm <m_node> DataType_Opt
%nterm <m_node> PassingClauseName_Opt
%nterm <m_node> PassingClauseName
%nterm <m_node> PassingClauseValue
%nterm <m_node> ReturningClause
%nterm <m_node> ColumnsClause

%%

/* Statements, names and query expressions. */

TopLevel:
    ExecStmt
        { B->SetRootNode($1); }
  | ExecStmt Semicolons
        { B->SetRootNode($1); }
    ;

Semicolons:
    T_SEMICOLON
        { $$ = nullptr; }
  | Semicolons T_SEMICOLON
    ;

ExecStmt:
    TopLevelSelectStmtNotStartingWithJoinedTable
  | AlterTableStmt
  | CreateIndexStmt
  | CreateTableStmt
  | CreateViewStmt
  | DeleteStmtSearched
  | DropIndexStmt
  | DropTableStmt
  | DropViewStmt
  | InsertStmt
  | GrantStmt
  | MergeStmt
  | ProcedureStmt
  | ReturnEscapeStmt
  | RevokeStmt
  | SetStmt
  | UpdateStmtSearched
  | UpsertStmtSearched
    ;

Empty:
    %empty
        { $$ = B->BuildNullNode(); PS_CHECK($$); }
    ;

RestrictedIdentifier:
    RestrictedIdentifier_No_Limit
  | T_LIMIT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

RestrictedIdentifier_No_Recursive:
    T_IDENTIFIER
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
  | T_QIDENTIFIER
        { $$ = B->BuildIdentifierNode($1, true); PS_CHECK($$); }
  | RestrictedRelaxedLiteral_No_Recursive
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

RestrictedIdentifier_No_PivotLimit:
    T_IDENTIFIER
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
  | T_QIDENTIFIER
        { $$ = B->BuildIdentifierNode($1, true); PS_CHECK($$); }
  | RestrictedRelaxedLiteral_No_PivotLimit
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

RestrictedIdentifier_No_Limit:
    RestrictedIdentifier_No_PivotLimit
  | T_PIVOT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
  | T_UNPIVOT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

IdentLiteral:
    QuotedLiteral
  | NonQuotedLiteral
    ;

QuotedLiteral:
    T_QIDENTIFIER
    ;

NonQuotedLiteral:
    T_IDENTIFIER
  | RestrictedRelaxedLiteral
    ;

RestrictedRelaxedLiteral_No_PivotLimitRecursive:
    T_AVG
  | T_BREADTH
  | T_CHECK
  | T_COLUMNS
  | T_COUNT
  | T_CYCLE
  | T_DATE
  | T_DAY
  | T_DAYOFWEEK
  | T_DEPTH
  | T_END
  | T_EXCLUDE
  | T_EXTRACT
  | T_FIRST
  | T_FORMAT
  | T_HOUR
  | T_INCLUDE
  | T_MAX
  | T_MIN
  | T_MINUTE
  | T_MONTH
  | T_NATIVE
  | T_NULLS
  | T_PASSING
  | T_PERCENT
  | T_POSITION
  | T_QUARTER
  | T_RETURN
  | T_RETURNING
  | T_SEARCH
  | T_SECOND
  | T_SUM
  | T_TIME
  | T_TIMESTAMP
  | T_UPSERT
  | T_WEEK
  | T_YEAR
    ;

RestrictedRelaxedLiteral:
    RestrictedRelaxedLiteral_No_PivotLimitRecursive
  | T_PIVOT
  | T_UNPIVOT
  | T_LIMIT
  | T_RECURSIVE
    ;

RestrictedRelaxedLiteral_No_Recursive:
    RestrictedRelaxedLiteral_No_PivotLimitRecursive
  | T_PIVOT
  | T_UNPIVOT
  | T_LIMIT
    ;

RestrictedRelaxedLiteral_No_PivotLimit:
    RestrictedRelaxedLiteral_No_PivotLimitRecursive
  | T_RECURSIVE
    ;

Identifier:
    Identifier_No_Limit
  | T_LIMIT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

Identifier_No_PivotLimit:
    RestrictedIdentifier_No_PivotLimit
  | UnrestrictedRelaxedLiteral
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

Identifier_No_Limit:
    RestrictedIdentifier_No_PivotLimit
  | T_PIVOT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
  | T_UNPIVOT
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
  | UnrestrictedRelaxedLiteral
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

Identifier_No_Recursive:
    RestrictedIdentifier_No_Recursive
  | UnrestrictedRelaxedLiteral
        { $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$); }
    ;

UnrestrictedRelaxedLiteral:
    T_USER
  | T_CURRENT_DATE
  | T_CURRENT_TIME
  | T_CURRENT_TIMESTAMP
    ;

TopLevelSelectStmt:
    TopLevelSelectStmtNotStartingWithJoinedTable
  | TopLevelSelectStmtStartingWithJoinedTable
    ;

TopLevelSelectStmtNotStartingWithJoinedTable:
    SubQuery
        { $$ = ConvertTopLevelSelect($1, B); PS_CHECK($$); }
  | CursorSpecificationNotStartingWithJoinedTable
        { $$ = ConvertTopLevelSelect($1, B); PS_CHECK($$); }
    ;

TopLevelSelectStmtStartingWithJoinedTable:
    CursorSpecificationStartingWithJoinedTable
        { $$ = ConvertTopLevelSelect($1, B); PS_CHECK($$); }
    ;

CursorSpecificationNotStartingWithJoinedTable:
    QueryExpressionNotStartingWithJoinedTableNotSubQuery
  | QueryExpressionNotStartingWithJoinedTableNotSimpleTableWithLimit OrderBy Limit_Opt
        {
            PSParseLocation location = yylloc;
            if (AttachOrderByAndLimit($1, $2, $3, &$$, B, &location)) { YYABORT; }
        }
    ;

CursorSpecificationStartingWithJoinedTable:
    QueryExpressionBodyStartingWithJoinedTable
  | QueryExpressionBodyStartingWithJoinedTableNotSimpleTableWithLimit OrderBy Limit_Opt
        {
            PSParseLocation location = yylloc;
            if (AttachOrderByAndLimit($1, $2, $3, &$$, B, &location)) { YYABORT; }
        }
    ;

OrderBy:
    T_ORDER T_BY SortSpecificationList
        { $$ = B->BuildNode(PS_NT_ORDER_BY, {$3}); PS_CHECK($$); }
    ;

Limit_Opt:
    LimitOrLimitEscape
  | Empty
    ;

SortSpecificationList:
    SortSpecification
        { $$ = B->BuildNode(PS_NT_SORT_SPECIFICATION_LIST, {$1}); PS_CHECK($$); }
  | SortSpecificationList ',' SortSpecification
        { $$ = $1; PS_APPEND($$, $3); }
    ;

SortSpecification:
    SortKey OrderingSpecification_Opt
        {
            LC.AddColumnInOrderBy();
            $$ = B->BuildNode(PS_NT_SORT_SPECIFICATION, {$1, $2}); PS_CHECK($$);
        }
    ;

SortKey:
    Expression
    ;

OrderingSpecification_Opt:
    T_ASC
        { $$ = B->BuildFlagNode(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_ASC); PS_CHECK($$); }
  | T_DESC
        { $$ = B->BuildFlagNode(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC); PS_CHECK($$); }
  | Empty
    ;

LimitOrLimitEscape:
    LimitOrLimitWithSkip
  | '{' LimitOrLimitWithSkip '}'
        { $$ = $2; PS_CHECK($$); }
    ;

LimitOrLimitWithSkip:
    Limit
  | LimitWithSkip
    ;

LimitWithSkip:
    T_LIMIT UnsignedValueSpecification ',' UnsignedValueSpecification
        {
            $$ = B->BuildNode(PS_NT_LIMIT_SKIP, {$2, $4}); PS_CHECK($$);
            if (!CheckLimitValues($$, B, yylloc)) { YYABORT; }
        }
    ;

Limit:
    T_LIMIT UnsignedValueSpecification
        {
            $$ = B->BuildNode(PS_NT_LIMIT, {$2}); PS_CHECK($$);
            if (!CheckLimitValues($$, B, yylloc)) { YYABORT; }
        }
    ;

QueryExpressionNotStartingWithJoinedTableNotSimpleTableWithLimit:
    QueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | SubQuery
    ;

QueryExpressionNotStartingWithJoinedTableNotSubQuery:
    QueryExpressionBodyNotStartingWithJoinedTableNotSubQuery
  | T_WITH RecursiveOption_Opt WithList QueryExpressionBody
        { $$ = B->BuildNode(PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE, {$3, $4, $2}); PS_CHECK($$); }
    ;

QueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit:
    QueryExpressionBodyNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | T_WITH RecursiveOption_Opt WithList QueryExpressionBodyNotSimpleTableWithLimit
        { $$ = B->BuildNode(PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE, {$3, $4, $2}); PS_CHECK($$); }
    ;

QueryExpressionBody:
    SimpleTableWithLimit
  | QueryExpressionBodyNotSimpleTableWithLimit
    ;

QueryExpressionBodyNotSimpleTableWithLimit:
    QueryExpressionBodyNotStartingWithJoinedTableNotSimpleTableWithLimit
  | QueryExpressionBodyStartingWithJoinedTableNotSimpleTableWithLimit
    ;

QueryExpressionBodyNotStartingWithJoinedTable:
    SimpleTableWithLimit
  | QueryExpressionBodyNotStartingWithJoinedTableNotSimpleTableWithLimit
    ;

QueryExpressionBodyNotStartingWithJoinedTableNotSimpleTableWithLimit:
    QueryExpressionBodyNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | SubQuery
    ;

QueryExpressionBodyNotStartingWithJoinedTableNotSubQuery:
    NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQuery
  | NativeSyntaxStmt
    ;

QueryExpressionBodyNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit:
    NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | NativeSyntaxStmt
    ;

QueryExpressionBodyStartingWithJoinedTable:
    NonJoinQueryExpressionStartingWithJoinedTable
  | JoinedTable
    ;

QueryExpressionBodyStartingWithJoinedTableNotSimpleTableWithLimit:
    NonJoinQueryExpressionStartingWithJoinedTableNotSimpleTableWithLimit
  | JoinedTable
    ;

RecursiveOption_Opt:
    T_RECURSIVE
        { $$ = B->BuildFlagNode(PS_NT_WITH_CLAUSE_TYPE, PS_FLAG_RECURSIVE); PS_CHECK($$); }
  | Empty
    ;

WithList:
    WithListElement
        { $$ = B->BuildNode(PS_NT_WITH_CLAUSE_LIST, {$1}); PS_CHECK($$); }
  | WithList ',' WithListElement
        { $$ = $1; PS_APPEND($$, $3); }
    ;

WithListElement:
    Identifier_No_Recursive ColumnNameList_Opt T_AS SubQuery SearchOrCycleClause_Opt
        { $$ = B->BuildNode(PS_NT_COMMON_TABLE_EXPRESSION, {$4, $1, $2, $5}); PS_CHECK($$); }
    ;

SearchOrCycleClause_Opt:
    SearchClause
        { $$ = B->BuildNode(PS_NT_SEARCH_OR_CYCLE_CLAUSE, {$1, B->BuildNullNode()}); PS_CHECK($$); }
  | CycleClause
        { $$ = B->BuildNode(PS_NT_SEARCH_OR_CYCLE_CLAUSE, {B->BuildNullNode(), $1}); PS_CHECK($$); }
  | SearchClause CycleClause
        { $$ = B->BuildNode(PS_NT_SEARCH_OR_CYCLE_CLAUSE, {$1, $2}); PS_CHECK($$); }
  | Empty
    ;

SearchClause:
    T_SEARCH SearchClauseOrder SortSpecificationList T_SET Identifier
        { $$ = B->BuildNode(PS_NT_SEARCH_CLAUSE, {$2, $3, $5}); PS_CHECK($$); }
    ;

SearchClauseOrder:
    T_BREADTH T_FIRST T_BY
        { $$ = B->BuildFlagNode(PS_NT_SEARCH_CLAUSE_TYPE, PS_FLAG_BREADTH_FIRST); PS_CHECK($$); }
  | T_DEPTH T_FIRST T_BY
        { $$ = B->BuildFlagNode(PS_NT_SEARCH_CLAUSE_TYPE, PS_FLAG_DEPTH_FIRST); PS_CHECK($$); }
    ;

CycleClause:
    T_CYCLE ColumnNameList T_SET Identifier T_TO Expression T_DEFAULT Expression T_USING Identifier
        { $$ = B->BuildNode(PS_NT_CYCLE_CLAUSE, {$2, $4, $6, $8, $10}); PS_CHECK($$); }
    ;

NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQuery:
    SimpleTableWithLimit
  | NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
    ;

NonJoinQueryExpressionNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit:
    NonJoinQueryTermNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | QueryExpressionBodyNotStartingWithJoinedTable Union QueryTerm
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
  | QueryExpressionBodyNotStartingWithJoinedTable Except QueryTerm
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
    ;

NonJoinQueryExpressionStartingWithJoinedTable:
    NonJoinQueryExpressionStartingWithJoinedTableNotSimpleTableWithLimit
    ;

NonJoinQueryExpressionStartingWithJoinedTableNotSimpleTableWithLimit:
    NonJoinQueryTermStartingWithJoinedTableNotSimpleTableWithLimit
  | QueryExpressionBodyStartingWithJoinedTable Union QueryTerm
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
  | QueryExpressionBodyStartingWithJoinedTable Except QueryTerm
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
    ;

Union:
    T_UNION
        { $$ = B->BuildNonTerminalNode(PS_NT_UNION); PS_CHECK($$); }
  | T_UNION T_DISTINCT
        { $$ = B->BuildNonTerminalNode(PS_NT_UNION); PS_CHECK($$); }
  | T_UNION T_ALL
        { $$ = B->BuildNonTerminalNode(PS_NT_UNION_ALL); PS_CHECK($$); }
    ;

Except:
    T_EXCEPT
        { $$ = B->BuildNonTerminalNode(PS_NT_EXCEPT); PS_CHECK($$); }
  | T_EXCEPT T_DISTINCT
        { $$ = B->BuildNonTerminalNode(PS_NT_EXCEPT); PS_CHECK($$); }
  | T_EXCEPT T_ALL
        { $$ = B->BuildNonTerminalNode(PS_NT_EXCEPT_ALL); PS_CHECK($$); }
    ;

QueryTerm:
    SimpleTableWithLimit
  | QueryTermNotSimpleTableWithLimit
    ;

QueryTermNotSimpleTableWithLimit:
    QueryTermStartingWithJoinedTableNotSimpleTableWithLimit
  | NonJoinQueryTermNotStartingWithJoinedTableNotSimpleTableWithLimit
    ;

QueryTermStartingWithJoinedTable:
    JoinedTable
  | NonJoinQueryTermStartingWithJoinedTable
    ;

QueryTermStartingWithJoinedTableNotSimpleTableWithLimit:
    JoinedTable
  | NonJoinQueryTermStartingWithJoinedTableNotSimpleTableWithLimit
    ;

NonJoinQueryTermNotStartingWithJoinedTable:
    NonJoinQueryTermNotStartingWithJoinedTableNotSubQuery
  | SubQuery
    ;

NonJoinQueryTermNotStartingWithJoinedTableNotSimpleTableWithLimit:
    NonJoinQueryTermNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
  | SubQuery
    ;

NonJoinQueryTermNotStartingWithJoinedTableNotSubQuery:
    SimpleTableWithLimit
  | NonJoinQueryTermNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit
    ;

NonJoinQueryTermNotStartingWithJoinedTableNotSubQueryNotSimpleTableWithLimit:
    SimpleTable
  | NonJoinQueryTermNotStartingWithJoinedTable Intersect QueryPrimary
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
    ;

NonJoinQueryTermStartingWithJoinedTable:
    NonJoinQueryTermStartingWithJoinedTableNotSimpleTableWithLimit
    ;

NonJoinQueryTermStartingWithJoinedTableNotSimpleTableWithLimit:
    QueryTermStartingWithJoinedTable Intersect QueryPrimary
        { $$ = $2; PS_APPEND($$, $1); PS_APPEND($$, $3); }
    ;

NonJoinQueryPrimaryNotSimpleTableWithLimit:
    SimpleTable
  | SubQuery
    ;

SimpleTableWithLimit:
    SimpleTable LimitOrLimitEscape
        {
            PSParseLocation location = yylloc;
            if (AttachLimit($1, $2, B, &location)) { YYABORT; }
            $$ = $1;
        }
    ;

Intersect:
    T_INTERSECT
        { $$ = B->BuildNonTerminalNode(PS_NT_INTERSECT); PS_CHECK($$); }
  | T_INTERSECT T_DISTINCT
        { $$ = B->BuildNonTerminalNode(PS_NT_INTERSECT); PS_CHECK($$); }
  | T_INTERSECT T_ALL
        { $$ = B->BuildNonTerminalNode(PS_NT_INTERSECT_ALL); PS_CHECK($$); }
    ;

QueryPrimary:
    SimpleTableWithLimit
  | QueryPrimaryNotSimpleTableWithLimit
    ;

QueryPrimaryNotSimpleTableWithLimit:
    NonJoinQueryPrimaryNotSimpleTableWithLimit
  | JoinedTable
    ;

SimpleTable:
    QuerySpecification
  | TableValueConstructor
  | ExplicitTable
    ;

TableValueConstructor:
    T_VALUES TableValueConstructorList
        { $$ = $2; PS_CHECK($$); }
    ;

ExplicitTable:
    T_TABLE TableName
        {
            LC.AddTableInSelect();
            LC.AddColumnInSelect();
            PSParseNode* star = B->BuildNode(PS_NT_COLUMN_REFERENCE,
                {B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode(), B->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR)});
            PSParseNode* table = B->BuildNode(PS_NT_TABLE_REFERENCE, {$2, B->BuildNullNode(), B->BuildNullNode()});
            $$ = B->BuildNode(PS_NT_SELECT_STATEMENT, {B->BuildNullNode(), B->BuildNullNode(),
                B->BuildNode(PS_NT_SELECT_LIST, {star}), B->BuildNode(PS_NT_TABLE_REFERENCE_LIST, {table}),
                B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode()});
            PS_CHECK($$);
        }
    ;

TableValueConstructorList:
    RowValueConstructor
        { $$ = B->BuildNode(PS_NT_TABLE_VALUE_LIST, {$1}); PS_CHECK($$); }
  | TableValueConstructorList ',' RowValueConstructor
        { $$ = $1; PS_APPEND($$, $3); }
    ;

RowValueConstructor:
    RowValueConstructorElement
        { $$ = B->BuildNode(PS_NT_ROW_VALUE_LIST, {$1}); PS_CHECK($$); }
  | '(' DefaultRowValueConstructorElement ')'
        { $$ = B->BuildNode(PS_NT_ROW_VALUE_LIST, {$2}); PS_CHECK($$); }
  | '(' RowValueConstructorList ')'
        { $$ = $2; PS_CHECK($$); }
    ;

RowValueConstructorList:
    RowValueConstructorElement ',' RowValueConstructorElement
        { $$ = B->BuildNode(PS_NT_ROW_VALUE_LIST, {$1, $3}); PS_CHECK($$); }
  | RowValueConstructorList ',' RowValueConstructorElement
        { $$ = $1; PS_APPEND($$, $3); }
    ;

RowValueConstructorElement:
    Expression
  | DefaultRowValueConstructorElement
    ;

DefaultRowValueConstructorElement:
    T_DEFAULT
        { $$ = B->BuildFlagNode(PS_NT_VALUE, PS_FLAG_DEFAULT); PS_CHECK($$); }
    ;

SubQuery:
    '(' CursorSpecificationNotStartingWithJoinedTable ')'
        { $$ = $2; PS_CHECK($$); }
    ;

/* Query specifications and table references. */

QuerySpecification:
    T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList T_FROM TableReferenceList WhereSearchCond_Opt GroupBy_Opt Having_Opt
        { $$ = B->BuildNode(PS_NT_SELECT_STATEMENT, {$2, $3, $4, $6, $7, $8, $9}); PS_CHECK($$); }
  | T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList
        { $$ = B->BuildNode(PS_NT_SELECT_STATEMENT, {$2, $3, $4, B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode()}); PS_CHECK($$); }
    ;

SelectLimit_Opt:
    T_TOP SelectLimitCount
        {
            /* The count's own location: telling this form from the PERCENT
             * one has already read the token after the count. */
            $$ = B->BuildNode(PS_NT_SELECT_LIMIT, {$2}); PS_CHECK($$);
            if (!CheckLimitValues($$, B, @2)) { YYABORT; }
            PS_APPEND($$, B->BuildNullNode());
        }
  | T_TOP SelectLimitCount T_PERCENT
        {
            $$ = B->BuildNode(PS_NT_SELECT_LIMIT, {$2}); PS_CHECK($$);
            if (!CheckLimitValues($$, B, @2)) { YYABORT; }
            PS_APPEND($$, B->BuildFlagNode(PS_NT_TOP_PERCENT_OPT, PS_FLAG_PERCENT));
        }
  | Empty
    ;

SelectLimitCount:
    UnsignedValueSpecification
  | '(' UnsignedValueSpecification ')'
        { $$ = $2; PS_CHECK($$); }
    ;

SetQuantifier:
    T_ALL
        { $$ = B->BuildFlagNode(PS_NT_SET_QUANTIFIER, PS_FLAG_ALL); PS_CHECK($$); }
  | T_DISTINCT
        { $$ = B->BuildFlagNode(PS_NT_SET_QUANTIFIER, PS_FLAG_DISTINCT); PS_CHECK($$); }
    ;

SetQuantifier_Opt:
    SetQuantifier
  | Empty
    ;

SelectList:
    SelectSubList
    ;

SelectSubList:
    SelectSubListItem
        { $$ = B->BuildNode(PS_NT_SELECT_LIST, {$1}); PS_CHECK($$); }
  | SelectSubList ',' SelectSubListItem
        { $$ = $1; PS_APPEND($$, $3); }
    ;

SelectSubListItem:
    DerivedColumn
        { LC.AddColumnInSelect(); }
  | Identifier '.' Identifier '.' Identifier '.' '*'
        {
            LC.AddColumnInSelect();
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckSchemaNameLen($3->ToString());
            LC.CheckTableNameLen($5->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {$1, $3, $5, B->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}); PS_CHECK($$);
        }
  | Identifier '.' Identifier '.' '*'
        {
            LC.AddColumnInSelect();
            LC.CheckSchemaNameLen($1->ToString());
            LC.CheckTableNameLen($3->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), $1, $3, B->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}); PS_CHECK($$);
        }
  | Identifier '.' '*'
        {
            LC.AddColumnInSelect();
            LC.CheckTableNameLen($1->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), B->BuildNullNode(), $1, B->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}); PS_CHECK($$);
        }
  | '*'
        {
            LC.AddColumnInSelect();
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode(), B->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}); PS_CHECK($$);
        }
    ;

DerivedColumn:
    Expression AS_Clause_Opt
        { $$ = B->BuildNode(PS_NT_DERIVED_COLUMN, {$1, $2}); PS_CHECK($$); }
  | ConditionExpression AS_Clause_Opt
        { $$ = B->BuildNode(PS_NT_DERIVED_COLUMN, {$1, $2}); PS_CHECK($$); }
    ;

AS_Clause_Opt:
    ColumnName_No_Limit
  | T_AS ColumnName_No_Limit
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

ColumnReference:
    Identifier '.' Identifier '.' Identifier '.' ColumnName
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckSchemaNameLen($3->ToString());
            LC.CheckTableNameLen($5->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($3->ToString());
            LC.CheckKeywordViolation($5->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {$1, $3, $5, $7}); PS_CHECK($$);
        }
  | Identifier '.' '.' Identifier '.' ColumnName
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckTableNameLen($4->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($4->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {$1, B->BuildNullNode(), $4, $6}); PS_CHECK($$);
        }
  | Identifier '.' Identifier '.' ColumnName
        {
            LC.CheckSchemaNameLen($1->ToString());
            LC.CheckTableNameLen($3->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($3->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), $1, $3, $5}); PS_CHECK($$);
        }
  | Identifier '.' ColumnName
        {
            LC.CheckTableNameLen($1->ToString());
            LC.CheckKeywordViolation($1->ToString());
            $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), B->BuildNullNode(), $1, $3}); PS_CHECK($$);
        }
  | RestrictedColumnName
        { $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE, {B->BuildNullNode(), B->BuildNullNode(), B->BuildNullNode(), $1}); PS_CHECK($$); }
    ;

ColumnNameList:
    ColumnName
        { $$ = B->BuildNode(PS_NT_COLUMN_NAME_LIST, {$1}); PS_CHECK($$); }
  | ColumnNameList ',' ColumnName
        { $$ = $1; PS_APPEND($$, $3); }
    ;

ColumnNameList_Opt:
    '(' ColumnNameList ')'
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

ColumnName:
    ColumnName_No_Limit
  | T_LIMIT
        {
            LC.CheckKeywordViolation(PSDecodeUtf8($1));
            $$ = B->BuildIdentifierNode($1, false); PS_CHECK($$);
        }
    ;

ColumnName_No_Limit:
    Identifier_No_Limit
        {
            PS_CHECK($1);
            LC.CheckColumnNameLen($1->ToString());
            if (!$1->IsQuoted()) { LC.CheckKeywordViolation($1->ToString()); }
        }
    ;

RestrictedColumnName:
    RestrictedIdentifier
        {
            PS_CHECK($1);
            LC.CheckColumnNameLen($1->ToString());
            if (!$1->IsQuoted()) { LC.CheckKeywordViolation($1->ToString()); }
        }
    ;

TableReferenceList:
    TableReference_Pivot_Opt
        { $$ = B->BuildNode(PS_NT_TABLE_REFERENCE_LIST, {$1}); PS_CHECK($$); }
  | TableReferenceList ',' TableReference_Pivot_Opt
        { $$ = $1; PS_APPEND($$, $3); }
  | TableReferenceList ',' OuterJoinVS
        { $$ = $1; PS_APPEND($$, $3); }
  | OuterJoinVS
        { $$ = B->BuildNode(PS_NT_TABLE_REFERENCE_LIST, {$1}); PS_CHECK($$); }
    ;

TableReference_Pivot_Opt:
    JoinedTable
  | JoinedTable Pivot
        { $$ = $2; PS_APPEND($$, $1); }
  | TablePrimary_Pivot_Opt
    ;

TablePrimary_Pivot_Opt:
    TablePrimary
  | TablePrimary Pivot
        { $$ = $2; PS_APPEND($$, $1); }
    ;

Pivot:
    PivotClause
  | UnpivotClause
    ;

UnpivotClause:
    T_UNPIVOT Nulls_Opt '(' MeasureColumnList T_FOR UnpivotColumnList T_IN '(' GroupDefinitionList ')' ')' CorrelationSpec_Opt
        {
            if (!CheckUnpivotCounts($4, $6, $9, B, yylloc)) { YYABORT; }
            $$ = B->BuildNode(PS_NT_UNPIVOT_CLAUSE, {$2, $4, $6, $9, $12}); PS_CHECK($$);
        }
    ;

Nulls_Opt:
    T_INCLUDE T_NULLS
        { $$ = B->BuildFlagNode(PS_NT_INCLUDE_NULLS, PS_FLAG_INCLUDE); PS_CHECK($$); }
  | T_EXCLUDE T_NULLS
        { $$ = B->BuildFlagNode(PS_NT_INCLUDE_NULLS, PS_FLAG_EXCLUDE); PS_CHECK($$); }
  | Empty
    ;

MeasureColumnList:
    Identifier
        { $$ = B->BuildNode(PS_NT_MEASURE_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | '(' MeasureColumns ')'
        { $$ = $2; PS_CHECK($$); }
    ;

MeasureColumns:
    Identifier
        { $$ = B->BuildNode(PS_NT_MEASURE_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | MeasureColumns ',' Identifier
        { $$ = $1; PS_APPEND($$, $3); }
    ;

UnpivotColumnList:
    Identifier
        { $$ = B->BuildNode(PS_NT_UNPIVOT_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | '(' UnpivotColumns ')'
        { $$ = $2; PS_CHECK($$); }
    ;

UnpivotColumns:
    Identifier
        { $$ = B->BuildNode(PS_NT_UNPIVOT_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | UnpivotColumns ',' Identifier
        { $$ = $1; PS_APPEND($$, $3); }
    ;

GroupDefinitionList:
    GroupDefinition
        { $$ = B->BuildNode(PS_NT_GROUP_DEF_LIST, {$1}); PS_CHECK($$); }
  | GroupDefinitionList ',' GroupDefinition
        { $$ = $1; PS_APPEND($$, $3); }
    ;

GroupDefinition:
    GroupColumnList
        { $$ = B->BuildNode(PS_NT_GROUP_DEF, {$1}); PS_CHECK($$); }
  | GroupColumnList GroupAliasList
        { $$ = B->BuildNode(PS_NT_GROUP_DEF, {$1, $2}); PS_CHECK($$); }
    ;

GroupColumnList:
    ColumnReference
        { $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE_LIST, {$1}); PS_CHECK($$); }
  | '(' ColumnReferences ')'
        { $$ = $2; PS_CHECK($$); }
    ;

ColumnReferences:
    ColumnReference
        { $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE_LIST, {$1}); PS_CHECK($$); }
  | ColumnReferences ',' ColumnReference
        { $$ = $1; PS_APPEND($$, $3); }
    ;

GroupAliasList:
    AS_Opt Expression
        { $$ = B->BuildNode(PS_NT_COLUMN_ALIAS_LIST, {$2}); PS_CHECK($$); }
  | AS_Opt '(' GroupAlias ')'
        { $$ = $3; PS_CHECK($$); }
    ;

AS_Opt:
    T_AS
        { $$ = nullptr; }
  | %empty
        { $$ = nullptr; }
    ;

GroupAlias:
    Expression ',' Expression
        { $$ = B->BuildNode(PS_NT_COLUMN_ALIAS_LIST, {$1, $3}); PS_CHECK($$); }
  | GroupAlias ',' Expression
        { $$ = $1; PS_APPEND($$, $3); }
    ;

PivotClause:
    T_PIVOT '(' AggrExpressionList T_FOR ColumnReferenceList T_IN '(' PivotColumnList ')' ')' CorrelationSpec_Opt DerivedColumnList_Opt
        {
            if (!CheckPivotValueCounts($5, $8, B, yylloc)) { YYABORT; }
            $$ = B->BuildNode(PS_NT_PIVOT_CLAUSE, {$3, $5, $8, $11, $12}); PS_CHECK($$);
        }
    ;

AggrExpressionList:
    AggrExpressionPrimary
        { $$ = B->BuildNode(PS_NT_AGGR_EXPRESSION_LIST, {$1}); PS_CHECK($$); }
  | AggrExpressionList ',' AggrExpressionPrimary
        { $$ = $1; PS_APPEND($$, $3); }
    ;

AggrExpressionPrimary:
    Expression CorrelationSpec_Opt
        { $$ = B->BuildNode(PS_NT_AGGR_EXPRESSION, {$1, $2}); PS_CHECK($$); }
    ;

ColumnReferenceList:
    ColumnReference
        { $$ = B->BuildNode(PS_NT_COLUMN_REFERENCE_LIST, {$1}); PS_CHECK($$); }
  | '(' ColumnReferences ')'
        { $$ = $2; PS_CHECK($$); }
    ;

PivotColumnList:
    PivotColumn
        { $$ = B->BuildNode(PS_NT_PIVOT_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | PivotColumnList ',' PivotColumn
        { $$ = $1; PS_APPEND($$, $3); }
    ;

PivotColumn:
    PivotValueExpression CorrelationSpec_Opt
        { $$ = B->BuildNode(PS_NT_PIVOT_COLUMN, {B->BuildNode(PS_NT_VALUE_LIST, {$1}), $2}); PS_CHECK($$); }
  | '(' PivotValueList ')' CorrelationSpec_Opt
        { $$ = B->BuildNode(PS_NT_PIVOT_COLUMN, {$2, $4}); PS_CHECK($$); }
    ;

PivotValueList:
    PivotValueExpression ',' PivotValueExpression
        { $$ = B->BuildNode(PS_NT_VALUE_LIST, {$1, $3}); PS_CHECK($$); }
  | PivotValueList ',' PivotValueExpression
        { $$ = $1; PS_APPEND($$, $3); }
    ;

PivotValueExpression:
    Expression
        { PS_CHECK($1); $$ = PivotValue($1, B, yylloc); if (nullptr == $$) { YYABORT; } }
    ;

TablePrimary:
    TableName CorrelationSpec DerivedColumnList_Opt
        {
            LC.AddTableInSelect();
            $$ = B->BuildNode(PS_NT_TABLE_REFERENCE, {$1, $2, $3}); PS_CHECK($$);
        }
  | TableName
        {
            LC.AddTableInSelect();
            $$ = B->BuildNode(PS_NT_TABLE_REFERENCE, {$1, B->BuildNullNode(), B->BuildNullNode()}); PS_CHECK($$);
        }
  | SubQuery CorrelationSpec DerivedColumnList_Opt
        { $$ = B->BuildNode(PS_NT_TABLE_REFERENCE, {$1, $2, $3}); PS_CHECK($$); }
  | SubQuery
        { $$ = B->BuildNode(PS_NT_TABLE_REFERENCE, {$1, B->BuildNullNode(), B->BuildNullNode()}); PS_CHECK($$); }
  | '(' JoinedTable ')'
        { $$ = $2; PS_CHECK($$); }
    ;

CorrelationSpec:
    CorrelationName
  | T_AS CorrelationName
        { $$ = $2; PS_CHECK($$); }
    ;

CorrelationName:
    Identifier_No_PivotLimit
        { PS_CHECK($1); LC.CheckKeywordViolation($1->ToString()); }
    ;

DerivedColumnList_Opt:
    ColumnNameList_Opt
    ;

WhereSearchCond_Opt:
    T_WHERE SearchCondition
        { $$ = B->BuildNode(PS_NT_WHERE_CLAUSE, {$2}); PS_CHECK($$); }
  | Empty
    ;

/* Search conditions, predicates and function calls. */

SearchCondition:
    BooleanValueExpression
    ;

/* A condition may be the NULL literal, alone or under AND, OR and NOT: it
 * is unknown. Where a value may stand as well (a select item, a grouping
 * item, a CASE result, the inside of parentheses), a bare NULL is the value:
 * the Condition forms are the same conditions without a bare NULL, so that
 * no NULL is read both ways. */
BooleanValueExpression:
    ConditionExpression
  | UnknownCondition
    ;

ConditionExpression:
    ConditionTerm
  | BooleanValueExpression T_OR BooleanTerm
        { $$ = B->BuildNode(PS_NT_OR, {$1, $3}); PS_CHECK($$); }
    ;

BooleanTerm:
    ConditionTerm
  | UnknownCondition
    ;

ConditionTerm:
    ConditionFactor
  | BooleanTerm T_AND BooleanFactor
        { $$ = B->BuildNode(PS_NT_AND, {$1, $3}); PS_CHECK($$); }
    ;

BooleanFactor:
    ConditionFactor
  | UnknownCondition
    ;

ConditionFactor:
    ConditionPrimary
  | T_NOT BooleanPrimary
        { $$ = B->BuildNode(PS_NT_NOT, {$2}); PS_CHECK($$); }
    ;

BooleanPrimary:
    ConditionPrimary
  | UnknownCondition
    ;

ConditionPrimary:
    Predicate
  | '(' ConditionExpression ')'
        { $$ = $2; PS_CHECK($$); }
    ;

/* Built as NULL = NULL, unknown on every row, so that whatever holds the
 * condition treats it by the rules of an unknown comparison. */
UnknownCondition:
    T_NULL
        {
            $$ = B->BuildNonTerminalNode(PS_NT_EQUALS_OP); PS_CHECK($$);
            PS_APPEND($$, B->BuildNode(PS_NT_ROW_VALUE_LIST, {B->BuildLiteralNode("NULL", PS_LITERAL_NULL)}));
            PS_APPEND($$, B->BuildNode(PS_NT_ROW_VALUE_LIST, {B->BuildLiteralNode("NULL", PS_LITERAL_NULL)}));
        }
    ;

Predicate:
    ComparisonPredicate
  | BetweenPredicate
  | InPredicate
  | LikePredicate
  | NullPredicate
  | QuantifiedComparisonPredicate
  | ExistsPredicate
  | VSPredicate
    ;

ComparisonPredicate:
    RowValueConstructor ComparisonOp RowValueConstructor
        { $$ = $2; PS_CHECK($$); PS_APPEND($$, $1); PS_APPEND($$, $3); }
    ;

ComparisonOp:
    T_EQ
        { $$ = B->BuildNonTerminalNode(PS_NT_EQUALS_OP); PS_CHECK($$); }
  | T_NE
        { $$ = B->BuildNonTerminalNode(PS_NT_NOT_EQUALS_OP); PS_CHECK($$); }
  | T_LT
        { $$ = B->BuildNonTerminalNode(PS_NT_LESS_THAN_OP); PS_CHECK($$); }
  | T_GT
        { $$ = B->BuildNonTerminalNode(PS_NT_GREATER_THAN_OP); PS_CHECK($$); }
  | T_LE
        { $$ = B->BuildNonTerminalNode(PS_NT_LESS_THAN_OR_EQUALS_OP); PS_CHECK($$); }
  | T_GE
        { $$ = B->BuildNonTerminalNode(PS_NT_GREATER_THAN_OR_EQUALS_OP); PS_CHECK($$); }
    ;

BetweenPredicate:
    RowValueConstructor T_NOT T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        { $$ = B->BuildNode(PS_NT_BETWEEN, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT), B->BuildNode(PS_NT_AND, {$4, $6})}); PS_CHECK($$); }
  | RowValueConstructor T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        { $$ = B->BuildNode(PS_NT_BETWEEN, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), B->BuildNode(PS_NT_AND, {$3, $5})}); PS_CHECK($$); }
    ;

InPredicate:
    RowValueConstructor T_NOT T_IN InPredicateValue
        { $$ = B->BuildNode(PS_NT_IN, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT), $4}); PS_CHECK($$); }
  | RowValueConstructor T_IN InPredicateValue
        { $$ = B->BuildNode(PS_NT_IN, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), $3}); PS_CHECK($$); }
    ;

InPredicateValue:
    SubQuery
  | '(' InValueList ')'
        { $$ = $2; PS_CHECK($$); }
    ;

InValueList:
    Expression
        { $$ = B->BuildNode(PS_NT_VALUE_LIST, {$1}); PS_CHECK($$); }
  | InValueList ',' Expression
        { $$ = $1; PS_APPEND($$, $3); }
    ;

LikePredicate:
    Expression LikePredicatePrefix Expression EscapeCharacter_Opt
        { $$ = B->BuildNode(PS_NT_LIKE, {$1, $2, $3, $4}); PS_CHECK($$); }
    ;

LikePredicatePrefix:
    T_NOTLIKE
        { $$ = B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT); PS_CHECK($$); }
  | T_LIKE
        { $$ = B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS); PS_CHECK($$); }
    ;

EscapeCharacter_Opt:
    T_ESCAPE Expression
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

DynamicParameter:
    '?'
        { $$ = B->BuildParameterNode(); PS_CHECK($$); }
    ;

NullPredicate:
    RowValueConstructor T_IS T_NOT T_NULL
        { $$ = B->BuildNode(PS_NT_NULL, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT)}); PS_CHECK($$); }
  | RowValueConstructor T_IS T_NULL
        { $$ = B->BuildNode(PS_NT_NULL, {$1, B->BuildFlagNode(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS)}); PS_CHECK($$); }
    ;

QuantifiedComparisonPredicate:
    RowValueConstructor ComparisonOp Quantifier SubQuery
        {
            PS_CHECK($2); PS_APPEND($2, $1); PS_APPEND($2, $4);
            $$ = B->BuildNode(PS_NT_QUANTIFIED_COMPARISON_PREDICATE, {$2, $3}); PS_CHECK($$);
        }
    ;

Quantifier:
    T_ALL
        { $$ = B->BuildFlagNode(PS_NT_QUANTIFIER, PS_FLAG_ALL); PS_CHECK($$); }
  | T_ANY
        { $$ = B->BuildFlagNode(PS_NT_QUANTIFIER, PS_FLAG_ANY); PS_CHECK($$); }
    ;

ExistsPredicate:
    T_EXISTS SubQuery
        { $$ = B->BuildNode(PS_NT_EXISTS, {$2}); PS_CHECK($$); }
    ;

VSPredicate:
    StdVendorBegin PredVT StdVendorEnd
        { $$ = $2; PS_CHECK($$); }
    ;

StdVendorBegin:
    T_SVBEGIN T_IDENTIFIER '(' T_IDENTIFIER ')' ',' T_IDENTIFIER '(' T_IDENTIFIER ')'
        {
            if (!(IsWord($2, "Vendor") && IsWord($4, "MicroSoft") && IsWord($7, "Product") && IsWord($9, "ODBC")))
            {
                yyerror(&yylloc, B, "SyntaxError");
                YYABORT;
            }
            $$ = nullptr;
        }
    ;

StdVendorEnd:
    T_SVEND
        { $$ = nullptr; }
    ;

PredVT:
    IdentLiteral VSPredList
        {
            if (!IsWord($1, "pred")) { yyerror(&yylloc, B, "SyntaxError"); YYABORT; }
            $$ = $2; PS_CHECK($$);
        }
    ;

VSPredList:
    VSPredItem ',' VSPredItem
        { $$ = B->BuildNode(PS_NT_VS_PRED_LIST, {$1, $3}); PS_CHECK($$); }
  | VSPredList ',' VSPredItem
        { $$ = $1; PS_APPEND($$, $3); }
    ;

VSPredItem:
    Expression
  | T_AND
        { $$ = B->BuildFlagNode(PS_NT_AND, PS_FLAG_AND); PS_CHECK($$); }
  | T_OR
        { $$ = B->BuildFlagNode(PS_NT_AND, PS_FLAG_OR); PS_CHECK($$); }
    ;

ValueVS:
    StdVendorBegin ValueVT StdVendorEnd
        { $$ = $2; PS_CHECK($$); }
  | '{' ValueVT '}'
        { $$ = $2; PS_CHECK($$); }
    ;

ValueVT:
    DateTimeTSGuidValueVT
  | T_FN ScalarOrAggrFn
        { $$ = B->BuildNode(PS_NT_SCALAR_OR_AGGR_FN, {$2}); PS_CHECK($$); }
    ;

DateTimeTSGuidValueVT:
    IdentLiteral T_CHAR_STR_LIT
        {
            PSParseNode* value = nullptr;
            if (IsWord($1, "d")) { value = B->BuildNode(PS_NT_DATE_LITERAL_STR, {B->BuildLiteralNode($2, PS_LITERAL_DATE)}); }
            else if (IsWord($1, "t")) { value = B->BuildNode(PS_NT_TIME_LITERAL, {B->BuildLiteralNode($2, PS_LITERAL_TIME)}); }
            else if (IsWord($1, "ts")) { value = B->BuildNode(PS_NT_TIMESTAMP_LITERAL, {B->BuildLiteralNode($2, PS_LITERAL_TIMESTAMP)}); }
            else if (IsWord($1, "guid")) { value = B->BuildNode(PS_NT_GUID_LITERAL, {B->BuildLiteralNode($2, PS_LITERAL_GUID)}); }
            else
            {
                ReportMovedBack("SyntaxError", PSDecodeUtf8($2), B, yylloc);
                YYABORT;
            }
            $$ = value; PS_CHECK($$);
        }
    ;

ScalarOrAggrFn:
    IdentLiteral '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode($1), $3}); PS_CHECK($$); }
  | IdentLiteral '(' SetQuantifier Expression ')'
        { $$ = B->BuildNode(PS_NT_CUSTOM_AGGR, {B->BuildScalarOrAggrFnNode($1), $3, B->BuildNode(PS_NT_PARAMETER_LIST, {$4})}); PS_CHECK($$); }
  | T_CONVERT '(' ConvertParams ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("CONVERT"), $3}); PS_CHECK($$); }
  | T_CAST '(' CastParams ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("CAST"), $3}); PS_CHECK($$); }
  | T_EXTRACT '(' ExtractParams ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("EXTRACT"), $3}); PS_CHECK($$); }
  | T_CURRENT_DATE ParamList_Opt
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("CURRENT_DATE"), $2}); PS_CHECK($$); }
  | T_CURRENT_TIME ParamList_Opt
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("CURRENT_TIME"), $2}); PS_CHECK($$); }
  | T_CURRENT_TIMESTAMP ParamList_Opt
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("CURRENT_TIMESTAMP"), $2}); PS_CHECK($$); }
  | T_USER '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("USER"), $3}); PS_CHECK($$); }
  | T_LEFT '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("LEFT"), $3}); PS_CHECK($$); }
  | T_RIGHT '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("RIGHT"), $3}); PS_CHECK($$); }
  | T_INSERT '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("INSERT"), $3}); PS_CHECK($$); }
  | T_NULL '(' Params_Opt ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("NULL"), $3}); PS_CHECK($$); }
  | T_TIMESTAMPADD '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("TIMESTAMPADD"), B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($3, PS_LITERAL_KEYWORD), $5, $7})}); PS_CHECK($$); }
  | T_TIMESTAMPDIFF '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("TIMESTAMPDIFF"), B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($3, PS_LITERAL_KEYWORD), $5, $7})}); PS_CHECK($$); }
  | T_POSITION '(' PositionParams ')'
        { $$ = B->BuildNode(PS_NT_FUNC, {B->BuildScalarOrAggrFnNode("LOCATE"), $3}); PS_CHECK($$); }
    ;

ParamList_Opt:
    '(' Params_Opt ')'
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

Params_Opt:
    ParamList
  | Empty
    ;

ParamList:
    ParamList ',' Expression
        { $$ = $1; PS_APPEND($$, $3); }
  | Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$1}); PS_CHECK($$); }
    ;

ConvertParams:
    Expression ',' DataType
        {
            $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$1}); PS_CHECK($$); PS_CHECK($3);
            B->AddDataTypeParameters($$, $3);
        }
    ;

CastParams:
    Expression T_AS DataType CastFormat_Opt
        {
            $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$1}); PS_CHECK($$); PS_CHECK($3); PS_CHECK($4);
            B->AddDataTypeParameters($$, $3);
            if (!IsNullNode($4)) { PS_APPEND($$, $4); }
        }
    ;

CastFormat_Opt:
    T_FORMAT Cast_Template
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

Cast_Template:
    T_CHAR_STR_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_CAST_FORMAT); PS_CHECK($$); }
    ;

PositionParams:
    Expression T_IN Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$1, $3}); PS_CHECK($$); }
  | Expression ',' Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$1, $3}); PS_CHECK($$); }
    ;

DataTypeAttributeList_Opt:
    '(' DataTypeAttributeList ')'
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

ExtractParams:
    T_YEAR T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_MONTH T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_DAY T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_HOUR T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_MINUTE T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_SECOND T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_WEEK T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_QUARTER T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
  | T_DAYOFWEEK T_FROM Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildLiteralNode($1, PS_LITERAL_KEYWORD), $3}); PS_CHECK($$); }
    ;

OuterJoinVT:
    IdentLiteral JoinedTable
        {
            if (!IsWord($1, "oj")) { yyerror(&yylloc, B, "SyntaxError"); YYABORT; }
            $$ = B->BuildNode(PS_NT_OUTER_JOIN_VT, {$2}); PS_CHECK($$);
        }
    ;

OuterJoinVS:
    StdVendorBegin OuterJoinVT StdVendorEnd
        { $$ = $2; PS_CHECK($$); }
  | '{' OuterJoinVT '}'
        { $$ = $2; PS_CHECK($$); }
    ;

GroupBy_Opt:
    T_GROUP T_BY GroupByExpressionList
        { $$ = B->BuildNode(PS_NT_GROUP_BY, {$3}); PS_CHECK($$); }
  | Empty
    ;

GroupByExpressionList:
    GroupByExpressionList ',' Expression
        {
            LC.AddColumnInGroupBy();
            $$ = $1; PS_APPEND($$, $3);
        }
  | GroupByExpressionList ',' ConditionExpression
        {
            LC.AddColumnInGroupBy();
            $$ = $1; PS_APPEND($$, $3);
        }
  | Expression
        {
            LC.AddColumnInGroupBy();
            $$ = B->BuildNode(PS_NT_GROUPBY_EXPRESSION_LIST, {$1}); PS_CHECK($$);
        }
  | ConditionExpression
        {
            LC.AddColumnInGroupBy();
            $$ = B->BuildNode(PS_NT_GROUPBY_EXPRESSION_LIST, {$1}); PS_CHECK($$);
        }
    ;

Having_Opt:
    T_HAVING SearchCondition
        { $$ = B->BuildNode(PS_NT_HAVING, {$2}); PS_CHECK($$); }
  | Empty
    ;

/* Value expressions and literals. */

Expression:
    NonSubQueryExpression
  | SubQuery
    ;

NonSubQueryExpression:
    UnparenthesizedExpression
  | ParenthesizedNonSubQueryValueExpressionPrimary
    ;

UnparenthesizedExpression:
    UnparenthesizedTerm
  | Expression '+' Term
        { $$ = B->BuildNode(PS_NT_BINARY_PLUS_SIGN, {$1, $3}); PS_CHECK($$); }
  | Expression '-' Term
        { $$ = B->BuildNode(PS_NT_BINARY_MINUS_SIGN, {$1, $3}); PS_CHECK($$); }
  | Expression T_CONCAT Term
        { $$ = B->BuildNode(PS_NT_CONCAT_SIGN, {$1, $3}); PS_CHECK($$); }
    ;

Term:
    NonSubQueryTerm
  | SubQuery
    ;

NonSubQueryTerm:
    UnparenthesizedTerm
  | ParenthesizedNonSubQueryValueExpressionPrimary
    ;

UnparenthesizedTerm:
    UnparenthesizedFactor
  | Term '*' Factor
        { $$ = B->BuildNode(PS_NT_MULTIPLICATION_SIGN, {$1, $3}); PS_CHECK($$); }
  | Term '/' Factor
        { $$ = B->BuildNode(PS_NT_DIVISION_SIGN, {$1, $3}); PS_CHECK($$); }
    ;

Factor:
    NonSubQueryFactor
  | SubQuery
    ;

NonSubQueryFactor:
    UnparenthesizedFactor
  | ParenthesizedNonSubQueryValueExpressionPrimary
    ;

UnparenthesizedFactor:
    UnparenthesizedValueExpressionPrimary
  | '+' Factor
        { $$ = $2; PS_CHECK($$); }
  | '-' Factor
        { $$ = B->BuildNode(PS_NT_UNARY_MINUS_SIGN, {$2}); PS_CHECK($$); }
    ;

UnparenthesizedValueExpressionPrimary:
    UnsignedValueSpecification
  | ColumnReference
  | SetFunctionSpecification
  | CaseExpression
  | ScalarOrAggrFn
        { $$ = B->BuildNode(PS_NT_SCALAR_OR_AGGR_FN, {$1}); PS_CHECK($$); }
  | ValueVS
    ;

ParenthesizedNonSubQueryValueExpressionPrimary:
    '(' Expression ')'
        { $$ = $2; PS_CHECK($$); }
    ;

UnsignedValueSpecification:
    UnsignedLiteral
  | GeneralValueSpecification
  | NativeSyntaxValueExpression
    ;

ValueSpecification:
    Literal
  | GeneralValueSpecification
    ;

UnsignedLiteral:
    UnsignedNumericLiteral
  | GeneralLiteral
    ;

Literal:
    SignedNumericLiteral
  | GeneralLiteral
    ;

UnsignedNumericLiteral:
    ExactNumericLiteral
  | T_APPROX_NUM_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_APPROX_NUM); PS_CHECK($$); }
    ;

SignedNumericLiteral:
    UnsignedNumericLiteral
  | '+' UnsignedNumericLiteral
        { $$ = B->BuildNode(PS_NT_UNARY_PLUS_SIGN, {$2}); PS_CHECK($$); }
  | '-' UnsignedNumericLiteral
        { $$ = B->BuildNode(PS_NT_UNARY_MINUS_SIGN, {$2}); PS_CHECK($$); }
    ;

ExactNumericLiteral:
    T_USINT_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_USINT); PS_CHECK($$); }
  | T_DECNUM_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_DECNUM); PS_CHECK($$); }
    ;

GeneralValueSpecification:
    ParameterSpecification
  | DynamicParameter
  | T_USER
        { $$ = B->BuildFlagNode(PS_NT_VALUE, PS_FLAG_USER); PS_CHECK($$); }
    ;

GeneralLiteral:
    T_CHAR_STR_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_CHAR_STR); PS_CHECK($$); }
  | T_HEX_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_HEX); PS_CHECK($$); }
  | IntervalLiteral
  | '{' IntervalLiteral '}'
        { $$ = $2; PS_CHECK($$); }
  | DateTimeLiteral
  | T_NULL
        { $$ = B->BuildLiteralNode("NULL", PS_LITERAL_NULL); PS_CHECK($$); }
    ;

IntervalLiteral:
    T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_YEAR, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_YEAR_TO_MONTH, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_MONTH, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_DAY, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_DAY_TO_HOUR, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_DAY_TO_MINUTE, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_DAY_TO_SECOND, $2, $3, $5, $8); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_HOUR, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_HOUR_TO_MINUTE, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_HOUR_TO_SECOND, $2, $3, $5, $8); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_MINUTE, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_MINUTE_TO_SECOND, $2, $3, $5, $8); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_SECOND, $2, $3, $5, nullptr); PS_CHECK($$); }
  | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        {
            PS_CHECK($5);
            $$ = B->BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_SECOND, $2, $3, $5->GetChild(0), $5->GetChild(1)); PS_CHECK($$);
        }
    ;

IntervalString:
    T_CHAR_STR_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_CHAR_STR); PS_CHECK($$); }
    ;

IntervalLeadingPrecision_Opt:
    '(' T_USINT_LIT ')'
        { $$ = B->BuildLiteralNode($2, PS_LITERAL_USINT); PS_CHECK($$); }
  | Empty
    ;

IntervalFractionalSecondsPrecision_Opt:
    '(' T_USINT_LIT ')'
        { $$ = B->BuildLiteralNode($2, PS_LITERAL_USINT); PS_CHECK($$); }
  | Empty
    ;

IntervalSecondsPrecision_Opt:
    '(' T_USINT_LIT ',' T_USINT_LIT ')'
        {
            PSParseNode* fractional = B->BuildLiteralNode($4, PS_LITERAL_USINT);
            PSParseNode* leading = B->BuildLiteralNode($2, PS_LITERAL_USINT);
            $$ = B->BuildNode(PS_NT_INTERVAL_SECONDS_PRECISION, {leading, fractional}); PS_CHECK($$);
        }
    ;

IntervalSign_Opt:
    '+'
        { $$ = B->BuildLiteralNode("+", PS_LITERAL_USINT); PS_CHECK($$); }
  | '-'
        { $$ = B->BuildLiteralNode("-", PS_LITERAL_USINT); PS_CHECK($$); }
  | Empty
    ;

ToYear_Opt:
    T_TO T_YEAR
        { $$ = nullptr; }
  | Empty
    ;

ToMonth_Opt:
    T_TO T_MONTH
        { $$ = nullptr; }
  | Empty
    ;

ToDay_Opt:
    T_TO T_DAY
        { $$ = nullptr; }
  | Empty
    ;

ToHour_Opt:
    T_TO T_HOUR
        { $$ = nullptr; }
  | Empty
    ;

ToMinute_Opt:
    T_TO T_MINUTE
        { $$ = nullptr; }
  | Empty
    ;

ToSecond_Opt:
    T_TO T_SECOND
        { $$ = nullptr; }
  | Empty
    ;

DateTimeLiteral:
    T_DATE T_CHAR_STR_LIT
        { $$ = B->BuildNode(PS_NT_DATE_LITERAL_STR, {B->BuildLiteralNode($2, PS_LITERAL_DATE)}); PS_CHECK($$); }
  | T_TIME T_CHAR_STR_LIT
        { $$ = B->BuildNode(PS_NT_TIME_LITERAL, {B->BuildLiteralNode($2, PS_LITERAL_TIME)}); PS_CHECK($$); }
  | T_TIMESTAMP T_CHAR_STR_LIT
        { $$ = B->BuildNode(PS_NT_TIMESTAMP_LITERAL, {B->BuildLiteralNode($2, PS_LITERAL_TIMESTAMP)}); PS_CHECK($$); }
    ;

ParameterSpecification:
    ParameterName
        { $$ = B->BuildNode(PS_NT_PARAMETER, {$1}); PS_CHECK($$); }
    ;

ParameterName:
    ':' Identifier
        { $$ = $2; PS_CHECK($$); }
    ;

CaseExpression:
    CaseSpecification
  | CaseAbbreviation
    ;

CaseSpecification:
    SimpleCase
  | SearchedCase
    ;

CaseAbbreviation:
    T_NULLIF '(' Expression ',' Expression ')'
        { $$ = B->BuildNode(PS_NT_NULLIF, {B->BuildNode(PS_NT_ROW_VALUE_LIST, {$3}), B->BuildNode(PS_NT_ROW_VALUE_LIST, {$5})}); PS_CHECK($$); }
  | T_IF '(' BooleanValueExpression ',' Expression ',' Expression ')'
        { $$ = B->BuildNode(PS_NT_IF, {$3, $5, $7}); PS_CHECK($$); }
  | T_COALESCE '(' CoalesceList ',' CoalesceListExpression ')'
        {
            PS_CHECK($3); PS_APPEND($3, $5);
            $$ = B->BuildNode(PS_NT_COALESCE, {$3}); PS_CHECK($$);
        }
    ;

CoalesceList:
    CoalesceListExpression
        { $$ = B->BuildNode(PS_NT_COALESCE_LIST, {$1}); PS_CHECK($$); }
  | CoalesceList ',' CoalesceListExpression
        { $$ = $1; PS_APPEND($$, $3); }
    ;

CoalesceListExpression:
    Expression
        { $$ = B->BuildNode(PS_NT_ROW_VALUE_LIST, {$1}); PS_CHECK($$); }
    ;

SimpleCase:
    T_CASE Expression SimpleWhenClauseList ElseClause_Opt T_END
        { $$ = B->BuildNode(PS_NT_SIMPLE_CASE, {$2, $3, $4}); PS_CHECK($$); }
    ;

SearchedCase:
    T_CASE SearchedWhenClauseList ElseClause_Opt T_END
        { $$ = B->BuildNode(PS_NT_SEARCHED_CASE, {$2, $3}); PS_CHECK($$); }
    ;

SimpleWhenClauseList:
    SimpleWhenClause
        { $$ = B->BuildNode(PS_NT_SIMPLE_WHEN_CLAUSE_LIST, {$1}); PS_CHECK($$); }
  | SimpleWhenClauseList SimpleWhenClause
        { $$ = $1; PS_APPEND($$, $2); }
    ;

SearchedWhenClauseList:
    SearchedWhenClause
        { $$ = B->BuildNode(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, {$1}); PS_CHECK($$); }
  | SearchedWhenClauseList SearchedWhenClause
        { $$ = $1; PS_APPEND($$, $2); }
    ;

SimpleWhenClause:
    T_WHEN Expression T_THEN Result
        { $$ = B->BuildNode(PS_NT_SIMPLE_WHEN_CLAUSE, {$2, $4}); PS_CHECK($$); }
    ;

SearchedWhenClause:
    T_WHEN SearchCondition T_THEN Result
        { $$ = B->BuildNode(PS_NT_SEARCHED_WHEN_CLAUSE, {$2, $4}); PS_CHECK($$); }
    ;

ElseClause_Opt:
    T_ELSE Result
        { $$ = B->BuildNode(PS_NT_ELSE_CLAUSE, {$2}); PS_CHECK($$); }
  | Empty
    ;

Result:
    ConditionTerm
  | Expression
    ;

SetFunctionSpecification:
    T_COUNT '(' '*' ')'
        { $$ = B->BuildNode(PS_NT_COUNT, {B->BuildIdentifierNode("*", true)}); PS_CHECK($$); }
  | SetFunction
    ;

SetFunction:
    T_AVG '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_AVG, {$3, $4}); PS_CHECK($$); }
  | T_MAX '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_MAX, {$3, $4}); PS_CHECK($$); }
  | T_MIN '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_MIN, {$3, $4}); PS_CHECK($$); }
  | T_STDDEV '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_STDDEV, {$3, $4}); PS_CHECK($$); }
  | T_STDDEV_POP '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_STDDEV_POP, {$3, $4}); PS_CHECK($$); }
  | T_SUM '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_SUM, {$3, $4}); PS_CHECK($$); }
  | T_VAR '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_VAR, {$3, $4}); PS_CHECK($$); }
  | T_VAR_POP '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_VAR_POP, {$3, $4}); PS_CHECK($$); }
  | T_COUNT '(' SetQuantifier_Opt Expression ')'
        { $$ = B->BuildNode(PS_NT_COUNT, {$3, $4}); PS_CHECK($$); }
    ;

JoinedTable:
    TableReference_Pivot_Opt T_CROSS T_JOIN TablePrimary_Pivot_Opt
        { $$ = B->BuildNode(PS_NT_CROSS_JOIN, {$1, $4}); PS_CHECK($$); }
  | TableReference_Pivot_Opt QualifiedJoin TablePrimary_Pivot_Opt T_ON SearchCondition
        { $$ = $2; PS_CHECK($$); PS_APPEND($$, $1); PS_APPEND($$, $3); PS_APPEND($$, $5); }
    ;

QualifiedJoin:
    T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_INNER_JOIN); PS_CHECK($$); }
  | T_INNER T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_INNER_JOIN); PS_CHECK($$); }
  | T_LEFT T_OUTER T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_LEFT_OUTER_JOIN); PS_CHECK($$); }
  | T_LEFT T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_LEFT_OUTER_JOIN); PS_CHECK($$); }
  | T_RIGHT T_OUTER T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_OUTER_JOIN); PS_CHECK($$); }
  | T_RIGHT T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_OUTER_JOIN); PS_CHECK($$); }
  | T_FULL T_OUTER T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_FULL_OUTER_JOIN); PS_CHECK($$); }
  | T_FULL T_JOIN
        { $$ = B->BuildNonTerminalNode(PS_NT_FULL_OUTER_JOIN); PS_CHECK($$); }
    ;

/* Data definition statements. */

CreateIndexStmt:
    T_CREATE Unique_Opt Index_Type_Opt T_INDEX Identifier T_ON TableName '(' OrderColumnList ')'
        { $$ = B->BuildNode(PS_NT_CREATE_INDEX_STATEMENT, {$2, $3, $5, $7, $9}); PS_CHECK($$); }
    ;

Unique_Opt:
    T_UNIQUE
        { $$ = B->BuildFlagNode(PS_NT_UNIQUE, PS_FLAG_UNIQUE); PS_CHECK($$); }
  | Empty
    ;

Index_Type_Opt:
    Identifier
  | Empty
    ;

OrderColumnList:
    OrderColumn
        { $$ = B->BuildNode(PS_NT_ORDER_COLUMN_LIST, {$1}); PS_CHECK($$); }
  | OrderColumnList ',' OrderColumn
        { $$ = $1; PS_APPEND($$, $3); }
    ;

OrderColumn:
    Identifier OrderingSpecification_Opt
        { $$ = B->BuildNode(PS_NT_ORDER_COLUMN, {$1, $2}); PS_CHECK($$); }
    ;

CreateViewStmt:
    T_CREATE T_VIEW TableName ColumnNameList_Opt T_AS TopLevelSelectStmt
        { $$ = B->BuildNode(PS_NT_CREATE_VIEW_STATEMENT, {$3, $4, $6}); PS_CHECK($$); }
    ;

CreateTableStmt:
    T_CREATE T_TABLE TableName '(' CreateTableColumnList ',' TableConstraintDefinitionList ')'
        { $$ = $5; if (!FinishCreateTable($$, $3, $7, B)) { YYABORT; } }
  | T_CREATE T_TABLE TableName '(' CreateTableColumnList ')'
        { $$ = $5; if (!FinishCreateTable($$, $3, nullptr, B)) { YYABORT; } }
  | T_CREATE T_TABLE TableName ColumnNameList_Opt T_AS TopLevelSelectStmt
        { $$ = B->BuildNode(PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, {$3, $4, $6}); PS_CHECK($$); }
    ;

/* The columns of CREATE TABLE, each with a key of its own or none, as a
   PS_NT_CREATE_TABLE_STATEMENT still without its name: a key written in a
   column's definition is the table constraint on that column alone. */
CreateTableColumnList:
    ColumnDefinition
        { $$ = NewTableColumns(B); PS_CHECK($$); if (!AddTableColumn($$, $1, B)) { YYABORT; } }
  | ColumnName DataType ColumnKeySpecification
        { $$ = NewTableColumns(B); PS_CHECK($$); if (!AddKeyedTableColumn($$, $1, $2, nullptr, $3, B)) { YYABORT; } }
  | ColumnName DataType ColumnConstraintDefinition ColumnKeySpecification
        { $$ = NewTableColumns(B); PS_CHECK($$); if (!AddKeyedTableColumn($$, $1, $2, $3, $4, B)) { YYABORT; } }
  | ColumnName DataType ColumnKeySpecification ColumnConstraintDefinition
        { $$ = NewTableColumns(B); PS_CHECK($$); if (!AddKeyedTableColumn($$, $1, $2, $4, $3, B)) { YYABORT; } }
  | CreateTableColumnList ',' ColumnDefinition
        { $$ = $1; if (!AddTableColumn($$, $3, B)) { YYABORT; } }
  | CreateTableColumnList ',' ColumnName DataType ColumnKeySpecification
        { $$ = $1; if (!AddKeyedTableColumn($$, $3, $4, nullptr, $5, B)) { YYABORT; } }
  | CreateTableColumnList ',' ColumnName DataType ColumnConstraintDefinition ColumnKeySpecification
        { $$ = $1; if (!AddKeyedTableColumn($$, $3, $4, $5, $6, B)) { YYABORT; } }
  | CreateTableColumnList ',' ColumnName DataType ColumnKeySpecification ColumnConstraintDefinition
        { $$ = $1; if (!AddKeyedTableColumn($$, $3, $4, $6, $5, B)) { YYABORT; } }
    ;

ColumnKeySpecification:
    UniqueSpecification
    ;

ColumnDefinition:
    ColumnDefinitionNoConstraint
  | ColumnName DataType ColumnConstraintDefinition
        { $$ = B->BuildNode(PS_NT_COLUMN_DEFINITION, {$1, $2, $3}); PS_CHECK($$); }
    ;

ColumnDefinitionNoConstraintList:
    ColumnDefinitionNoConstraint
        { $$ = B->BuildNode(PS_NT_COLUMN_DEFINITION_LIST, {$1}); PS_CHECK($$); }
  | ColumnDefinitionNoConstraintList ',' ColumnDefinitionNoConstraint
        { $$ = $1; PS_APPEND($$, $3); }
    ;

ColumnDefinitionNoConstraintList_Opt:
    ColumnDefinitionNoConstraintList
  | Empty
    ;

ColumnDefinitionNoConstraint:
    ColumnName DataType
        { $$ = B->BuildNode(PS_NT_COLUMN_DEFINITION, {$1, $2, B->BuildNullNode()}); PS_CHECK($$); }
    ;

DataType:
    IntervalType
        { $$ = $1; PS_CHECK($$); PS_APPEND($$, B->BuildNullNode()); }
  | NonQuotedDataTypeLiteralList DataTypeAttributeList_Opt
        { $$ = B->BuildNode(PS_NT_DATA_TYPE, {B->BuildIdentifierNode($1, true), $2}); PS_CHECK($$); }
  | QuotedLiteral DataTypeAttributeList_Opt
        { $$ = B->BuildNode(PS_NT_DATA_TYPE, {B->BuildIdentifierNode($1, true), $2}); PS_CHECK($$); }
    ;

NonQuotedDataTypeLiteral:
    NonQuotedLiteral
  | UnrestrictedRelaxedLiteral
    ;

NonQuotedDataTypeLiteralList:
    NonQuotedDataTypeLiteral
  | NonQuotedDataTypeLiteralList NonQuotedDataTypeLiteral
        { $$ = strcatWithSpace($1, $2, B); PS_CHECK($$); }
    ;

DataTypeAttributeList:
    DataTypeAttributeList ',' DataTypeAttributeValue
        { $$ = $1; PS_APPEND($$, $3); }
  | DataTypeAttributeValue
        { $$ = B->BuildNode(PS_NT_DATA_TYPE_ATTRIBUTE_LIST, {$1}); PS_CHECK($$); }
    ;

DataTypeAttributeValue:
    Identifier
  | Literal
    ;

IntervalType:
    T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_YEAR, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_YEAR_TO_MONTH, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_MONTH, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_DAY, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_DAY_TO_HOUR, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_DAY_TO_MINUTE, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_DAY_TO_SECOND, $3, $6); PS_CHECK($$); }
  | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_HOUR, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_HOUR_TO_MINUTE, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_HOUR_TO_SECOND, $3, $6); PS_CHECK($$); }
  | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_MINUTE, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_MINUTE_TO_SECOND, $3, $6); PS_CHECK($$); }
  | T_INTERVAL T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_SECOND, $3, nullptr); PS_CHECK($$); }
  | T_INTERVAL T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        {
            PS_CHECK($3);
            $$ = B->BuildIntervalDataTypeNode(PS_INTERVAL_SECOND, $3->GetChild(0), $3->GetChild(1)); PS_CHECK($$);
        }
    ;

ColumnConstraintDefinition:
    T_NOT T_NULL
        { $$ = B->BuildNode(PS_NT_COLUMN_CONSTRAINT_DEFINITION, {B->BuildFlagNode(PS_NT_NOT_NULL, PS_FLAG_NOT_NULL)}); PS_CHECK($$); }
  | T_NULL
        { $$ = B->BuildNode(PS_NT_COLUMN_CONSTRAINT_DEFINITION, {B->BuildFlagNode(PS_NT_NOT_NULL, PS_FLAG_NULL)}); PS_CHECK($$); }
    ;

UniqueSpecification:
    T_UNIQUE
        { $$ = B->BuildFlagNode(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_UNIQUE); PS_CHECK($$); }
  | T_PRIMARY T_KEY
        { $$ = B->BuildFlagNode(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_PRIMARY_KEY); PS_CHECK($$); }
    ;

TableConstraintDefinitionList:
    TableConstraintDefinition
        { $$ = B->BuildNode(PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST, {$1}); PS_CHECK($$); }
  | TableConstraintDefinitionList ',' TableConstraintDefinition
        { $$ = $1; PS_APPEND($$, $3); }
    ;

TableConstraintDefinition:
    UniqueSpecification '(' ColumnNameList ')'
        { $$ = B->BuildNode(PS_NT_TABLE_CONSTRAINT_DEFINITION, {$1, $3}); PS_CHECK($$); }
    ;

DropTableStmt:
    T_DROP T_TABLE TableName
        { $$ = B->BuildNode(PS_NT_DROP_TABLE_STATEMENT, {$3}); PS_CHECK($$); }
    ;

DropBehavior:
    T_CASCADE
        { $$ = B->BuildFlagNode(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE); PS_CHECK($$); }
  | T_RESTRICT
        { $$ = B->BuildFlagNode(PS_NT_DROP_BEHAVIOR, PS_FLAG_RESTRICT); PS_CHECK($$); }
    ;

DropViewStmt:
    T_DROP T_VIEW TableName DropBehavior
        { $$ = B->BuildNode(PS_NT_DROP_VIEW_STATEMENT, {$3, $4}); PS_CHECK($$); }
    ;

DropIndexStmt:
    T_DROP T_INDEX Identifier T_ON TableName
        { $$ = B->BuildNode(PS_NT_DROP_INDEX_STATEMENT, {$3, $5}); PS_CHECK($$); }
    ;

AlterTableStmt:
    T_ALTER T_TABLE TableName AddColumnDefinition
        { $$ = B->BuildNode(PS_NT_ALTER_TABLE_STATEMENT, {$3, $4}); PS_CHECK($$); }
    ;

AddColumnDefinition:
    T_ADD ColumnDefinition
        { $$ = B->BuildNode(PS_NT_ADD_COLUMN_DEFINITION, {$2}); PS_CHECK($$); }
  | T_ADD T_COLUMN ColumnDefinition
        { $$ = B->BuildNode(PS_NT_ADD_COLUMN_DEFINITION, {$3}); PS_CHECK($$); }
    ;

DeleteStmtSearched:
    T_DELETE T_FROM TableName WhereSearchCond_Opt
        { $$ = B->BuildNode(PS_NT_DELETE_STATEMENT_SEARCHED, {$3, $4}); PS_CHECK($$); }
    ;

TableName:
    Identifier '.' Identifier '.' Identifier
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckSchemaNameLen($3->ToString());
            LC.CheckTableNameLen($5->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($3->ToString());
            LC.CheckKeywordViolation($5->ToString());
            $$ = B->BuildNode(PS_NT_TABLE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {$1, $3}), $5}); PS_CHECK($$);
        }
  | Identifier '.' Identifier
        {
            LC.CheckSchemaNameLen($1->ToString());
            LC.CheckTableNameLen($3->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($3->ToString());
            $$ = B->BuildNode(PS_NT_TABLE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {B->BuildNullNode(), $1}), $3}); PS_CHECK($$);
        }
  | Identifier '.' '.' Identifier
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckTableNameLen($4->ToString());
            LC.CheckKeywordViolation($1->ToString());
            LC.CheckKeywordViolation($4->ToString());
            $$ = B->BuildNode(PS_NT_TABLE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {$1, B->BuildNullNode()}), $4}); PS_CHECK($$);
        }
  | Identifier
        {
            LC.CheckTableNameLen($1->ToString());
            LC.CheckKeywordViolation($1->ToString());
            $$ = B->BuildNode(PS_NT_TABLE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {B->BuildNullNode(), B->BuildNullNode()}), $1}); PS_CHECK($$);
        }
    ;

/* Data manipulation and other statements. */

InsertStmt:
    T_INSERT T_INTO TableName T_DEFAULT T_VALUES
        { $$ = B->BuildNode(PS_NT_INSERT_STATEMENT, {$3, B->BuildFlagNode(PS_NT_INSERT_LIST, PS_FLAG_DEFAULT)}); PS_CHECK($$); }
  | T_INSERT T_INTO TableName TopLevelSelectStmt
        { $$ = B->BuildNode(PS_NT_INSERT_STATEMENT, {$3, B->BuildNode(PS_NT_INSERT_LIST, {B->BuildNullNode(), $4})}); PS_CHECK($$); }
  | T_INSERT T_INTO TableName '(' ColumnNameList ')' TopLevelSelectStmt
        { $$ = B->BuildNode(PS_NT_INSERT_STATEMENT, {$3, B->BuildNode(PS_NT_INSERT_LIST, {$5, $7})}); PS_CHECK($$); }
    ;

SetStmt:
    T_SET T_CATALOG ValueSpecification
        { $$ = B->BuildNode(PS_NT_SET_CATALOG, {$3}); PS_CHECK($$); }
  | T_SET T_SCHEMA ValueSpecification
        { $$ = B->BuildNode(PS_NT_SET_SCHEMA, {$3}); PS_CHECK($$); }
    ;

ProcedureStmt:
    StdVendorBegin ProcedureCall StdVendorEnd
        { $$ = $2; PS_CHECK($$); }
  | '{' ProcedureCall '}'
        { $$ = $2; PS_CHECK($$); }
    ;

ProcedureCall:
    ProcedureRetVal T_CALL ProcedureName
        { $$ = B->BuildNode(PS_NT_PROCEDURE_CALL, {$1, $3}); PS_CHECK($$); }
  | T_CALL ProcedureName
        { $$ = B->BuildNode(PS_NT_PROCEDURE_CALL, {B->BuildNullNode(), $2}); PS_CHECK($$); }
    ;

ProcedureName:
    QualifiedProcedureName ProcedureParams_Opt
        { $$ = B->BuildNode(PS_NT_PROCEDURE, {$1, $2}); PS_CHECK($$); }
    ;

QualifiedProcedureName:
    Identifier '.' Identifier '.' Identifier
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckSchemaNameLen($3->ToString());
            LC.CheckProcedureNameLen($5->ToString());
            $$ = B->BuildNode(PS_NT_PROCEDURE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {$1, $3}), $5}); PS_CHECK($$);
        }
  | Identifier '.' Identifier
        {
            LC.CheckSchemaNameLen($1->ToString());
            LC.CheckProcedureNameLen($3->ToString());
            $$ = B->BuildNode(PS_NT_PROCEDURE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {B->BuildNullNode(), $1}), $3}); PS_CHECK($$);
        }
  | Identifier '.' '.' Identifier
        {
            LC.CheckCatalogNameLen($1->ToString());
            LC.CheckProcedureNameLen($4->ToString());
            $$ = B->BuildNode(PS_NT_PROCEDURE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {$1, B->BuildNullNode()}), $4}); PS_CHECK($$);
        }
  | Identifier
        {
            LC.CheckProcedureNameLen($1->ToString());
            $$ = B->BuildNode(PS_NT_PROCEDURE_NAME, {B->BuildNode(PS_NT_SCHEMA_NAME, {B->BuildNullNode(), B->BuildNullNode()}), $1}); PS_CHECK($$);
        }
    ;

ProcedureParams_Opt:
    ProcedureParamList ')'
  | '(' ')'
        { $$ = B->BuildNonTerminalNode(PS_NT_PARAMETER_LIST); PS_CHECK($$); }
  | Empty
    ;

ProcedureParamList:
    ProcedureParamList ',' Expression
        { $$ = $1; PS_APPEND($$, $3); }
  | ProcedureParamList ','
        { $$ = $1; PS_APPEND($$, B->BuildDefaultParameterNode()); }
  | '(' Expression
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {$2}); PS_CHECK($$); }
  | '('
        { $$ = B->BuildNode(PS_NT_PARAMETER_LIST, {B->BuildDefaultParameterNode()}); PS_CHECK($$); }
    ;

ProcedureRetVal:
    DynamicParameter T_EQ
    ;

ReturnEscapeStmt:
    '{' T_RETURN ColumnNameList T_FROM NestedQueryString '}'
        {
            PS_CHECK($3); PS_CHECK($5);
            $$ = B->BuildReturnEscapeNode($3, $5); PS_CHECK($$);
        }
    ;

NestedQueryString:
    T_CHAR_STR_LIT
        { $$ = B->BuildLiteralNode($1, PS_LITERAL_CHAR_STR); PS_CHECK($$); }
    ;

GrantStmt:
    T_GRANT Privileges T_ON ObjectName T_TO GranteeList WithGrantOption_Opt
        { $$ = B->BuildNode(PS_NT_GRANT_STATEMENT, {$2, $4, $6}); PS_CHECK($$); }
    ;

Privileges:
    T_ALL T_PRIVILEGES
        { $$ = B->BuildFlagNode(PS_NT_PRIVILEGES, PS_FLAG_ALL_PRIVILEGES); PS_CHECK($$); }
  | ActionList
    ;

ActionList:
    Action
        { $$ = B->BuildNode(PS_NT_ACTION_LIST, {$1}); PS_CHECK($$); }
  | ActionList ',' Action
        { $$ = $1; PS_APPEND($$, $3); }
    ;

Action:
    T_SELECT
        { $$ = B->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_SELECT); PS_CHECK($$); }
  | T_DELETE
        { $$ = B->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_DELETE); PS_CHECK($$); }
  | T_INSERT PrivilegeColumnList_Opt
        { $$ = B->BuildNode(PS_NT_INSERT_ACTION, {$2}); PS_CHECK($$); }
  | T_UPDATE PrivilegeColumnList_Opt
        { $$ = B->BuildNode(PS_NT_UPDATE_ACTION, {$2}); PS_CHECK($$); }
  | T_REFERENCES PrivilegeColumnList_Opt
        { $$ = B->BuildNode(PS_NT_REFERENCES_ACTION, {$2}); PS_CHECK($$); }
  | T_USAGE
        { $$ = B->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_USAGE); PS_CHECK($$); }
    ;

PrivilegeColumnList_Opt:
    DerivedColumnList_Opt
    ;

ObjectName:
    TableName
  | T_TABLE TableName
        { $$ = $2; PS_CHECK($$); }
    ;

GranteeList:
    Grantee
        { $$ = B->BuildNode(PS_NT_GRANTEE_LIST, {$1}); PS_CHECK($$); }
  | GranteeList ',' Grantee
        { $$ = $1; PS_APPEND($$, $3); }
    ;

Grantee:
    T_PUBLIC
        { $$ = B->BuildFlagNode(PS_NT_GRANTEE, PS_FLAG_PUBLIC); PS_CHECK($$); }
  | AuthorizationIdentifier
        { $$ = B->BuildNode(PS_NT_GRANTEE, {$1}); PS_CHECK($$); }
    ;

AuthorizationIdentifier:
    Identifier
    ;

WithGrantOption_Opt:
    T_WITH T_GRANT T_OPTION
        { $$ = nullptr; }
  | Empty
        { $$ = nullptr; }
    ;

RevokeStmt:
    T_REVOKE GrantOptionFor_Opt Privileges T_ON ObjectName T_FROM GranteeList DropBehavior
        { $$ = B->BuildNode(PS_NT_REVOKE_STATEMENT, {$3, $5, $7, $8}); PS_CHECK($$); }
    ;

GrantOptionFor_Opt:
    T_GRANT T_OPTION T_FOR
        { $$ = nullptr; }
  | Empty
        { $$ = nullptr; }
    ;

UpdateStmtSearched:
    T_UPDATE TableName T_SET SetClauseList WhereSearchCond_Opt
        { $$ = B->BuildNode(PS_NT_UPDATE_STATEMENT_SEARCHED, {$2, $4, $5}); PS_CHECK($$); }
    ;

SetClauseList:
    SetClause
        { $$ = B->BuildNode(PS_NT_SET_CLAUSE_LIST, {$1}); PS_CHECK($$); }
  | SetClauseList ',' SetClause
        { $$ = $1; PS_APPEND($$, $3); }
    ;

SetClause:
    ColumnName T_EQ UpdateSource
        { $$ = B->BuildNode(PS_NT_EQUALS_OP, {$1, $3}); PS_CHECK($$); }
    ;

UpdateSource:
    Expression
  | T_DEFAULT
        { $$ = B->BuildFlagNode(PS_NT_UPDATE_SOURCE, PS_FLAG_DEFAULT); PS_CHECK($$); }
    ;

UpsertStmtSearched:
    T_UPSERT TableName T_SET SetClauseList WhereSearchCond_Opt
        { $$ = B->BuildNode(PS_NT_UPSERT_STATEMENT_SEARCHED, {$2, $4, $5}); PS_CHECK($$); }
    ;

MergeStmt:
    T_MERGE T_INTO TableName CorrelationSpec_Opt T_USING TablePrimary T_ON SearchCondition MergeOperationSpec
        { $$ = B->BuildNode(PS_NT_MERGE_STATEMENT, {$3, $4, $6, $8, $9}); PS_CHECK($$); }
    ;

CorrelationSpec_Opt:
    CorrelationSpec
  | Empty
    ;

MergeOperationSpec:
    MergeWhenMatchedClause
        { $$ = B->BuildNode(PS_NT_MERGE_OPERATION_SPECIFICATION, {$1, B->BuildNullNode()}); PS_CHECK($$); }
  | MergeWhenNotMatchedClause
        { $$ = B->BuildNode(PS_NT_MERGE_OPERATION_SPECIFICATION, {B->BuildNullNode(), $1}); PS_CHECK($$); }
  | MergeWhenMatchedClause MergeWhenNotMatchedClause
        { $$ = B->BuildNode(PS_NT_MERGE_OPERATION_SPECIFICATION, {$1, $2}); PS_CHECK($$); }
  | MergeWhenNotMatchedClause MergeWhenMatchedClause
        { $$ = B->BuildNode(PS_NT_MERGE_OPERATION_SPECIFICATION, {$2, $1}); PS_CHECK($$); }
    ;

MergeWhenMatchedClause:
    T_WHEN T_MATCHED T_THEN T_UPDATE T_SET SetClauseList
        { $$ = B->BuildNode(PS_NT_MERGE_WHEN_MATCHED_CLAUSE, {$6}); PS_CHECK($$); }
    ;

MergeWhenNotMatchedClause:
    T_WHEN T_NOT T_MATCHED T_THEN T_INSERT DerivedColumnList_Opt T_VALUES RowValueConstructor
        { $$ = B->BuildNode(PS_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE, {$6, $8}); PS_CHECK($$); }
    ;

NativeSyntaxStmt:
    '{' T_NATIVE NativeSyntax PassingClause_Opt ColumnsClause '}'
        { $$ = B->BuildNode(PS_NT_NATIVE_QUERY, {$3, $4, $5}); PS_CHECK($$); }
    ;

NativeSyntaxValueExpression:
    '{' T_NATIVE NativeSyntax PassingClause_Opt ReturningClause '}'
        { $$ = B->BuildNode(PS_NT_NATIVE_VALUE, {$3, $4, $5}); PS_CHECK($$); }
    ;

NativeSyntax:
    T_CHAR_STR_LIT
        {
            $$ = B->BuildLiteralNode($1, PS_LITERAL_CHAR_STR); PS_CHECK($$);
            $$->SetString(UnquotedText($1));
        }
    ;

PassingClause_Opt:
    PassingClause
  | Empty
    ;

PassingClause:
    T_PASSING '(' PassingClauseList ')'
        { $$ = $3; PS_CHECK($$); }
    ;

PassingClauseList:
    PassingClauseDefinition
        { $$ = B->BuildNode(PS_NT_PASSING_CLAUSE_LIST, {$1}); PS_CHECK($$); }
  | PassingClauseList ',' PassingClauseDefinition
        { $$ = $1; PS_APPEND($$, $3); }
    ;

PassingClauseDefinition:
    PassingClauseValue DataType_Opt PassingClauseName_Opt
        {
            PS_CHECK($2);
            if (!IsNullNode($2) && !IsNullNode($2->GetChild(1)))
            {
                ReportMovedBack("SyntaxError", $2->ToString(), B, yylloc);
                YYABORT;
            }
            $$ = B->BuildNode(PS_NT_PASSING_CLAUSE_DEFINITION, {$3, $1, $2}); PS_CHECK($$);
        }
    ;

DataType_Opt:
    ':' DataType
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

PassingClauseName_Opt:
    T_AS PassingClauseName
        { $$ = $2; PS_CHECK($$); }
  | Empty
    ;

PassingClauseName:
    RestrictedIdentifier
        { PS_CHECK($1); LC.CheckKeywordViolation($1->ToString()); }
    ;

PassingClauseValue:
    Expression
    ;

ReturningClause:
    T_RETURNING DataType
        { $$ = B->BuildNode(PS_NT_RETURNING_CLAUSE, {$2}); PS_CHECK($$); }
    ;

ColumnsClause:
    T_COLUMNS '(' ColumnDefinitionNoConstraintList_Opt ')'
        { $$ = $3; PS_CHECK($$); }
    ;

%%

/* The automaton's size is part of its contract: 177 terminals, 309
 * nonterminals with $accept, 728 rules and 1363 states (some of them split
 * off by IELR). A grammar edit that changes them must be deliberate. */
static_assert(YYNTOKENS == 177, "terminal count");
static_assert(YYNNTS == 309, "nonterminal count");
static_assert(YYNRULES == 728, "rule count");
static_assert(YYNSTATES == 1363, "state count");
