/* The grammar of the engine's SQL dialect: a pure LR parser whose actions
 * build the parse tree through the builder they are given. The scanner is
 * PSParseTreeScanner.l; both are generated into the build folder.
 *
 * This stage holds the full token numbering shared with the scanner and a
 * small statement grammar (SELECT of expressions over one table) that
 * exercises the builder, the limits and the error path end to end. */

%require "3.8"
%define api.pure full
%locations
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
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseNode.h"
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
 * the builder has already noted why (memory, depth or an error record). */
#define PS_CHECK(node) do { if (nullptr == (node)) { YYABORT; } } while (0)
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
%token LOW 417
%token HIGH 418
%token VERY_HIGH 419

%type <m_node> Statement SelectList Expression Primary Name FromClause WhereClause

%expect 0

%%

TopLevel:
    Statement Semicolons                 { in_ptBuilder->SetRootNode($1); }
    ;

Semicolons:
    %empty
  | Semicolons T_SEMICOLON
    ;

Statement:
    T_SELECT SelectList FromClause WhereClause
        {
            $$ = in_ptBuilder->BuildNonTerminalNode(PS_NT_SELECT_STATEMENT, $2, $3);
            PS_CHECK($$);
            $$->AddChild($4);
        }
    ;

SelectList:
    Expression
        {
            in_ptBuilder->GetLimitChecker().AddColumnInSelect();
            $$ = in_ptBuilder->BuildNonTerminalNode(PS_NT_SELECT_LIST, $1);
            PS_CHECK($$);
        }
  | SelectList ',' Expression
        {
            in_ptBuilder->GetLimitChecker().AddColumnInSelect();
            $$ = $1;
            $$->AddChild($3);
        }
    ;

FromClause:
    %empty                               { $$ = in_ptBuilder->BuildNullNode(); PS_CHECK($$); }
  | T_FROM Name
        {
            in_ptBuilder->GetLimitChecker().AddTableInSelect();
            in_ptBuilder->GetLimitChecker().CheckTableNameLen($2->ToString());
            $$ = in_ptBuilder->BuildNonTerminalNode(PS_NT_TABLE_NAME, $2);
            PS_CHECK($$);
        }
    ;

WhereClause:
    %empty                               { $$ = in_ptBuilder->BuildNullNode(); PS_CHECK($$); }
  | T_WHERE Expression T_EQ Expression
        {
            $$ = in_ptBuilder->BuildNonTerminalNode(PS_NT_EQUALS_OP, $2, $4);
            PS_CHECK($$);
        }
    ;

Expression:
    Primary
  | Expression '+' Primary
        {
            $$ = in_ptBuilder->BuildNonTerminalNode(PS_NT_BINARY_PLUS_SIGN, $1, $3);
            PS_CHECK($$);
        }
    ;

Primary:
    Name
  | T_USINT_LIT                          { $$ = in_ptBuilder->BuildLiteralNode($1, PS_LITERAL_USINT); PS_CHECK($$); }
  | T_DECNUM_LIT                         { $$ = in_ptBuilder->BuildLiteralNode($1, PS_LITERAL_DECNUM); PS_CHECK($$); }
  | T_APPROX_NUM_LIT                     { $$ = in_ptBuilder->BuildLiteralNode($1, PS_LITERAL_APPROX_NUM); PS_CHECK($$); }
  | T_HEX_LIT                            { $$ = in_ptBuilder->BuildLiteralNode($1, PS_LITERAL_HEX); PS_CHECK($$); }
  | T_CHAR_STR_LIT                       { $$ = in_ptBuilder->BuildLiteralNode($1, PS_LITERAL_CHAR_STR); PS_CHECK($$); }
  | '?'                                  { $$ = in_ptBuilder->BuildParameterNode(); PS_CHECK($$); }
  | '(' Expression ')'                   { $$ = $2; }
    ;

Name:
    T_IDENTIFIER
        {
            $$ = in_ptBuilder->BuildIdentifierNode($1, false);
            PS_CHECK($$);
            in_ptBuilder->GetLimitChecker().CheckKeywordViolation($$->ToString());
        }
  | T_QIDENTIFIER                        { $$ = in_ptBuilder->BuildIdentifierNode($1, true); PS_CHECK($$); }
    ;

%%
