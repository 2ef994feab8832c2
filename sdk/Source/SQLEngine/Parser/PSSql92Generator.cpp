// PSSql92Generator: the frame (entry points, dispatch helpers, word joining
// and shared shapes) and the printers of queries, predicates, tables and
// joins, operators, literals, functions and DDL.
#include "SQLEngine/Parser/PSSql92Generator.h"

#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlError.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSNodeIterator.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseTreeSqlVisitor.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <exception>
#include <pthread.h>

using namespace Quarn::SQLEngine;
using Quarn::Support::NumberConverter;

// Every check names its own place in the invalid-argument error.
#define PS_GEN_REQUIRE(condition)                                                                  \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            QR_THROW_INVALID_ARGUMENT();                                                           \
        }                                                                                          \
    } while (0)

// Raises the invalid-parse-tree error where PS_GEN_REQUIRE raises the invalid-argument one, for
// checks on the tree's shape such as child counts and child kinds. The do/while (0) makes the
// expansion a single statement, so the macro needs its semicolon and can stand in an if without
// braces.
#define PS_GEN_REQUIRE_TREE(condition)                                                             \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            QR_THROW_INVALID_PARSE_TREE();                                                         \
        }                                                                                          \
    } while (0)

namespace
{
    // An absent optional part is a child of kind PS_DT_NULL, not a null pointer, and this is the
    // test for it. The pointer itself is dereferenced unchecked, so callers must pass a real node.
    // PsGenIsKind and PsGenIsType accept a null pointer and answer false.
    bool PsGenIsNull(const PSParseNode* in_node)
    {
        return PS_DT_NULL == in_node->GetDataType();
    }

    bool PsGenIsKind(const PSParseNode* in_node, PSDataType in_kind)
    {
        return (nullptr != in_node) && (in_kind == in_node->GetDataType());
    }

    // The kind is tested first, so the nonterminal type is asked only of a parent node; a leaf or
    // a null pointer gives false without that call.
    bool PsGenIsType(const PSParseNode* in_node, PSNonTerminalType in_type)
    {
        return PsGenIsKind(in_node, PS_DT_PARENT) && (in_type == in_node->GetNonTerminalType());
    }

    // The minimum length of 2 stops a lone quote from counting as both the opening and the closing
    // one: a text of one quote gives false, while two quotes (an empty literal) give true. Only
    // the two ends are looked at, not what stands between them.
    bool PsGenIsQuotedBy(const quarn_wstring& in_text, char16_t in_quote)
    {
        const quarn_int32 length = in_text.GetLength();
        const char16_t* units = in_text.GetConstBuffer();
        return (2 <= length) && (nullptr != units) && (in_quote == units[0]) && (in_quote == units[length - 1]);
    }

    /// A string literal as SQL: the text between its quotes, with each quote
    /// inside doubled again, in single quotes.
    quarn_wstring PsGenRequote(const quarn_wstring& in_quoted)
    {
        // Cuts the first and last unit without looking at them, so callers must have checked
        // PsGenIsQuotedBy first. The six units 'it's' give the inner text it's (four units), which
        // becomes it''s and goes out as 'it''s'.
        quarn_wstring inner = in_quoted.Substr(1, in_quoted.GetLength() - 2);
        inner.Replace(PS_SINGLE_QUOTE_STR, PS_TWO_SINGLE_QUOTES_STR);
        quarn_wstring text = PS_SINGLE_QUOTE_STR;
        text += inner;
        text += PS_SINGLE_QUOTE_STR;
        return text;
    }

    // A parse tree can be 10,000 levels deep, and printing it takes a few
    // frames per level: trees higher than this are printed on a helper
    // thread with a stack of its own, so the caller's stack size does not matter.
    const quarn_uint32 PS_GEN_DEEP_TREE_HEIGHT = 200;
    // 256 MiB. For a tree of 10,000 levels that leaves about 26 KB of stack per level, shared by
    // the few frames each level takes.
    const size_t PS_GEN_DEEP_STACK_BYTES = 256u * 1024u * 1024u;

    // One flag per thread, set only by PsGenRunDeepJob. It lets a print that starts inside another
    // print on the helper thread carry on there, instead of starting a further thread. It is not
    // reset, because the helper thread ends after its one job.
    thread_local bool t_psGenOnDeepStack = false;

    // What the helper thread needs: a plain function pointer with its untyped context, since a
    // pthread entry point takes just a void*, and a slot that carries an exception back. The job
    // lives in the frame of RunWithDeepStack, which waits for the thread before that frame goes
    // away.
    struct PsGenDeepJob
    {
        void (*m_run)(void*);
        void* m_context;
        std::exception_ptr m_error;
    };

    // Entry point of the helper thread. An exception that left a thread's entry function would end
    // the process, so whatever the print throws is caught and stored in the job, and
    // RunWithDeepStack throws it again on the calling thread.
    void* PsGenRunDeepJob(void* in_job)
    {
        PsGenDeepJob* job = static_cast<PsGenDeepJob*>(in_job);
        t_psGenOnDeepStack = true;
        try
        {
            job->m_run(job->m_context);
        }
        catch (...)
        {
            job->m_error = std::current_exception();
        }
        return nullptr;
    }
}

// Runs in_print and returns its text, on this thread for a tree of height 200 or less and on a
// helper thread with a large stack from height 201 on. The caller blocks until the helper is done,
// so the generator and its visitor are still used by one thread at a time. The result and any
// exception come back as if the print had run here.
template <typename Print>
quarn_wstring PSSql92Generator::RunWithDeepStack(PSParseNode* in_node, Print in_print)
{
    // The order matters: the flag spares a nested print the height lookup, and the null test must
    // come before the node is dereferenced. A null node is left to in_print.
    if (t_psGenOnDeepStack || (nullptr == in_node)
        || (PSNonTerminalParseNode::HeightOf(*in_node) <= PS_GEN_DEEP_TREE_HEIGHT))
    {
        return in_print();
    }
    // The lambda below captures nothing, which is what lets it convert to the plain function
    // pointer m_run. The print callable and the result slot therefore travel through this struct.
    // Both it and the job are locals of this frame, so the helper may use them only until the
    // join.
    struct Context
    {
        Print* m_print;
        quarn_wstring m_result;
    } context{&in_print, quarn_wstring()};
    PsGenDeepJob job{[](void* in_context) {
                         Context* c = static_cast<Context*>(in_context);
                         c->m_result = (*c->m_print)();
                     },
                     &context, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, PS_GEN_DEEP_STACK_BYTES);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &PsGenRunDeepJob, &job);
    pthread_attr_destroy(&attributes);
    // pthread_create reports failure by its return value. In that case no thread exists, so there
    // is nothing to join and the job has not run; the failure surfaces as std::bad_alloc, not as
    // an empty string.
    if (0 != started)
    {
        throw std::bad_alloc();
    }
    // Must come before m_error and m_result are read: the join waits for the helper to finish and
    // makes its writes visible to this thread. Without it this frame could also be gone while the
    // helper still writes into it.
    pthread_join(thread, nullptr);
    if (job.m_error)
    {
        // Keeps the type of the exception, so a caller's catch clauses work alike for flat and
        // deep trees. The result is not read in this case, as the print never completed.
        std::rethrow_exception(job.m_error);
    }
    return context.m_result;
}

// The visitor is handed this generator while it is still being built. With in_useLimitClause set,
// a plain row limit prints as LIMIT 10 at the end of the statement; without it, as TOP 10 straight
// after SELECT. The skip form prints as a trailing LIMIT in both modes. No root is set yet.
PSSql92Generator::PSSql92Generator(bool in_flag, bool in_useLimitClause) :
    m_root(nullptr),
    m_sqlVisitor(new PSParseTreeSqlVisitor(*this)),
    m_flag(in_flag),
    m_useLimitClause(in_useLimitClause)
{
}

PSSql92Generator::~PSSql92Generator() = default;

// ---------------------------------------------------------------- frame

void PSSql92Generator::SetRootNode(PSRootParseNode* in_root)
{
    QUARN_ASSERT(in_root);
    m_root = in_root;
}

quarn_wstring PSSql92Generator::GenerateSqlStatement()
{
    // SetRootNode must have been called before this overload: m_root starts as null, and a null
    // root ends here in the invalid-argument error.
    PS_GEN_REQUIRE(nullptr != m_root);
    return GenerateSqlStatement(m_root->GetRootNode());
}

// The step through which the printers recurse: the node picks the visitor method, and the text is
// then fetched from the visitor. One visitor serves the whole generator, so its string has to be
// read right after the visit, before another visit can replace it. Callers test an optional child
// with PsGenIsNull before they pass it on.
quarn_wstring PSSql92Generator::VisitChild(PSParseNode* in_child)
{
    in_child->AcceptVisitor(*m_sqlVisitor);
    return m_sqlVisitor->GetSqlString();
}

// Prints the limit that belongs at the end of the statement, with a blank before it; an absent
// limit adds nothing. The condition is the counterpart of the TOP test in GenerateSelectStmt, so a
// limit is printed in just one of the two places. For a limit of 10, LIMIT mode adds " LIMIT 10"
// here, while TOP mode adds nothing because "TOP 10" is already in the text.
void PSSql92Generator::AppendTrailingLimit(quarn_wstring& io_text, PSParseNode* in_limit)
{
    if (!PsGenIsNull(in_limit) && (m_useLimitClause || PsGenIsType(in_limit, PS_NT_SELECT_LIMIT_SKIP)))
    {
        io_text += PS_BLANK_STR;
        io_text += GenerateSelectLimit(in_limit);
    }
}

// Prints a whole statement or any part of one that the visitor can handle, whereas
// GenerateSqlStatement refuses a leaf or a mere clause. The choice of stack is made once here, for
// the tree below in_node.
quarn_wstring PSSql92Generator::GenerateSqlFragment(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return RunWithDeepStack(in_node, [this, in_node]() { return GenerateFragmentOnThisStack(in_node); });
}

quarn_wstring PSSql92Generator::GenerateFragmentOnThisStack(PSParseNode* in_node)
{
    // Statement kinds go to the statement printer and not to the visitor, so a SELECT passed as a
    // fragment also gets its trailing limit, and a kind without a printer raises the same error as
    // it does through GenerateSqlStatement. The call is to the OnThisStack form, as the stack has
    // already been chosen. Kinds not listed, UNION among them, go to the visitor.
    if (PS_DT_PARENT == in_node->GetDataType())
    {
        switch (in_node->GetNonTerminalType())
        {
            case PS_NT_ALTER_TABLE_STATEMENT:
            case PS_NT_CREATE_INDEX_STATEMENT:
            case PS_NT_CREATE_TABLE_STATEMENT:
            case PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT:
            case PS_NT_CREATE_VIEW_STATEMENT:
            case PS_NT_DELETE_STATEMENT_SEARCHED:
            case PS_NT_DROP_INDEX_STATEMENT:
            case PS_NT_DROP_TABLE_STATEMENT:
            case PS_NT_DROP_VIEW_STATEMENT:
            case PS_NT_GRANT_STATEMENT:
            case PS_NT_INSERT_STATEMENT:
            case PS_NT_MERGE_STATEMENT:
            case PS_NT_PROCEDURE_CALL:
            case PS_NT_REVOKE_STATEMENT:
            case PS_NT_SELECT_STATEMENT:
            case PS_NT_SET_CATALOG:
            case PS_NT_SET_SCHEMA:
            case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
            case PS_NT_UPDATE_STATEMENT_SEARCHED:
            case PS_NT_UPSERT_STATEMENT_SEARCHED:
            case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE:
                return GenerateStatementOnThisStack(in_node);
            // The limit hangs under the SELECT as its child 1, yet has to follow ORDER BY, which
            // is a sibling of the SELECT. That is why GenerateSelectStmt leaves a trailing limit
            // to its caller and the three pieces are joined here: SELECT "a" FROM "t", then ORDER
            // BY "a", then LIMIT 5.
            case PS_NT_SORTED_SELECT_STATEMENT:
            {
                PSParseNode* select = in_node->GetChild(0)->GetAsNonTerminalParseNode();
                quarn_wstring text = GenerateSelectStmt(select);
                text += PS_BLANK_STR;
                text += GenerateOrderByClause(in_node->GetChild(1)->GetAsNonTerminalParseNode());
                AppendTrailingLimit(text, select->GetChild(1));
                return text;
            }
            default:
                break;
        }
    }
    return VisitChild(in_node);
}

quarn_wstring PSSql92Generator::GenerateSqlStatement(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return RunWithDeepStack(in_node, [this, in_node]() { return GenerateStatementOnThisStack(in_node); });
}

// Has three outcomes: the text of a statement or set operation, the optional-feature error for
// statement kinds that have no printer, and the invalid-operation error for everything else. A new
// statement printer needs its kind moved out of the unsupported group here;
// GenerateFragmentOnThisStack must list the kind as well.
quarn_wstring PSSql92Generator::GenerateStatementOnThisStack(PSParseNode* in_node)
{
    // A leaf has no nonterminal type to switch on, so it is refused before the switch.
    if (PS_DT_PARENT != in_node->GetDataType())
    {
        QR_THROW_INVALID_OPERATION("GenerateSqlStatement");
    }
    switch (in_node->GetNonTerminalType())
    {
        case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
        {
            PSParseNode* select = in_node->GetChild(0);
            quarn_wstring text = GenerateSelectStmt(select);
            text += PS_BLANK_STR;
            text += GenerateOrderByClause(in_node->GetChild(1));
            AppendTrailingLimit(text, select->GetChild(1));
            return text;
        }
        // Without ORDER BY the trailing limit follows the SELECT directly. GenerateSelectStmt does
        // not print it, so leaving out the second call would lose the limit in LIMIT mode without
        // any error.
        case PS_NT_SELECT_STATEMENT:
        {
            quarn_wstring text = GenerateSelectStmt(in_node);
            AppendTrailingLimit(text, in_node->GetChild(1));
            return text;
        }
        case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE: return GenerateQuerySpecificationWithWithClause(in_node);
        case PS_NT_PROCEDURE_CALL: return GenerateProcedureCall(in_node);
        case PS_NT_UNION: return GenerateUnion(in_node);
        case PS_NT_UNION_ALL: return GenerateUnionAll(in_node);
        case PS_NT_EXCEPT: return GenerateExcept(in_node);
        case PS_NT_EXCEPT_ALL: return GenerateExceptAll(in_node);
        case PS_NT_CREATE_TABLE_STATEMENT: return GenerateCreateTable(in_node);
        case PS_NT_ALTER_TABLE_STATEMENT:
        case PS_NT_CREATE_INDEX_STATEMENT:
        case PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT:
        case PS_NT_CREATE_VIEW_STATEMENT:
        case PS_NT_DELETE_STATEMENT_SEARCHED:
        case PS_NT_DROP_INDEX_STATEMENT:
        case PS_NT_DROP_TABLE_STATEMENT:
        case PS_NT_DROP_VIEW_STATEMENT:
        case PS_NT_GRANT_STATEMENT:
        case PS_NT_INSERT_STATEMENT:
        case PS_NT_MERGE_STATEMENT:
        case PS_NT_RETURN_ESCAPE:
        case PS_NT_REVOKE_STATEMENT:
        case PS_NT_SET_CATALOG:
        case PS_NT_SET_SCHEMA:
        case PS_NT_UPDATE_STATEMENT_SEARCHED:
        case PS_NT_UPSERT_STATEMENT_SEARCHED:
            QR_THROW(QRSqlErrorException(QRSqlError(QR_ERR_OPT_FEAT_NOT_IMPL)));
        default:
            QR_THROW_INVALID_OPERATION("GenerateSqlStatement");
    }
}

void PSSql92Generator::AddWord(quarn_wstring& io_text, const quarn_wstring& in_word)
{
    io_text += in_word;
}

// The blank goes after the word, so a shape that must not end in a blank adds its last word with
// AddWord.
void PSSql92Generator::AddWordWithSpace(quarn_wstring& io_text, const quarn_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_BLANK_STR;
}

void PSSql92Generator::AddWordWithPeriod(quarn_wstring& io_text, const quarn_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_DOT_STR;
}

void PSSql92Generator::AddWordWithComma(quarn_wstring& io_text, const quarn_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_COMMA_STR;
    io_text += PS_BLANK_STR;
}

// Joins exactly two operands around in_word and adds no parentheses, as in "a" = 1. Operators
// whose grouping must survive go through ParenthesisedBinary, which wraps this text.
quarn_wstring PSSql92Generator::ProcessBinary(PSParseNode* in_node, const quarn_wstring& in_word)
{
    PS_GEN_REQUIRE((nullptr != in_node) && (2 == in_node->GetChildCount()));
    quarn_wstring text;
    AddWordWithSpace(text, VisitChild(in_node->GetChild(0)));
    AddWordWithSpace(text, in_word);
    AddWord(text, VisitChild(in_node->GetChild(1)));
    return text;
}

quarn_wstring PSSql92Generator::ProcessUnary(PSParseNode* in_node, const quarn_wstring& in_word)
{
    PS_GEN_REQUIRE((nullptr != in_node) && (1 == in_node->GetChildCount()));
    quarn_wstring text;
    AddWordWithSpace(text, in_word);
    AddWord(text, VisitChild(in_node->GetChild(0)));
    return text;
}

quarn_wstring PSSql92Generator::ProcessList(PSParseNode* in_node)
{
    // A null pointer is mapped to PS_DT_NULL, so that it fails the same test as an absent child
    // and is never dereferenced.
    PS_GEN_REQUIRE(PS_DT_PARENT == (nullptr == in_node ? PS_DT_NULL : in_node->GetDataType()));
    // Only lists whose items are separated by commas are let through. A table reference list is
    // not among them, because GenerateTableRefList joins its items with CROSS JOIN. A new
    // comma-separated list type has to be added here before any printer can use it.
    switch (in_node->GetNonTerminalType())
    {
        case PS_NT_COALESCE_LIST:
        case PS_NT_COLUMN_DEFINITION_LIST:
        case PS_NT_COLUMN_NAME_LIST:
        case PS_NT_DATA_TYPE_ATTRIBUTE_LIST:
        case PS_NT_GROUPBY_EXPRESSION_LIST:
        case PS_NT_PARAMETER_LIST:
        case PS_NT_ROW_VALUE_LIST:
        case PS_NT_SELECT_LIST:
        case PS_NT_SORT_SPECIFICATION_LIST:
        case PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST:
        case PS_NT_VALUE_LIST:
        case PS_NT_WITH_CLAUSE_LIST:
            break;
        default:
            QR_THROW_INVALID_ARGUMENT();
    }
    quarn_wstring text;
    const quarn_uint32 count = in_node->GetChildCount();
    for (quarn_uint32 i = 0; i < count; ++i)
    {
        AddWord(text, VisitChild(in_node->GetChild(i)));
        // The comma depends on whether another item follows: with three items it is added after
        // items 0 and 1 but not after item 2. An empty list never enters the loop and adds no
        // text.
        if (i + 1 < count)
        {
            AddWordWithSpace(text, PS_COMMA_STR);
        }
    }
    return text;
}

// The function name is the node's own text. Child 0, when present, is printed from its own text
// with a blank after it; child 1, the argument, goes through the visitor. An absent child 0 gives
// SUM("a"), and one whose text is DISTINCT gives SUM(DISTINCT "a"). The count is tested because a
// node may have child 0 alone.
quarn_wstring PSSql92Generator::ProcessSetFunction(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    quarn_wstring text = in_node->ToString();
    text += PS_LEFT_PAREN_STR;
    if (!PsGenIsNull(in_node->GetChild(0)))
    {
        AddWordWithSpace(text, in_node->GetChild(0)->ToString());
    }
    if (1 < in_node->GetChildCount())
    {
        AddWord(text, VisitChild(in_node->GetChild(1)));
    }
    text += PS_RIGHT_PAREN_STR;
    return text;
}

// Children are the left side, the right side and the condition; the join words are the node's own
// text. A join without a condition prints no ON. With one, the text ends in a blank, which the
// caller's closing parenthesis or brace follows. No grouping is added here, so callers must wrap
// the result.
quarn_wstring PSSql92Generator::ProcessQualifiedJoin(PSParseNode* in_node)
{
    PS_GEN_REQUIRE((nullptr != in_node) && (3 == in_node->GetChildCount()));
    quarn_wstring text;
    AddWordWithSpace(text, VisitChild(in_node->GetChild(0)));
    AddWordWithSpace(text, in_node->ToString());
    AddWord(text, VisitChild(in_node->GetChild(1)));
    if (!PsGenIsNull(in_node->GetChild(2)))
    {
        text += PS_BLANK_STR;
        AddWordWithSpace(text, u"ON");
        AddWordWithSpace(text, VisitChild(in_node->GetChild(2)));
    }
    return text;
}

// Child 0 holds the qualifier, with the catalog as its child 0 and the schema as its child 1;
// child 1 of the node is the name itself. Either qualifier part, or the whole qualifier, may be
// absent, but each part that is present must be an identifier. A full name prints as "C"."S"."T".
quarn_wstring PSSql92Generator::ProcessQualifiedName(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_TABLE_NAME) || PsGenIsType(in_node, PS_NT_PROCEDURE_NAME));
    quarn_wstring text;
    PSParseNode* schemaPart = in_node->GetChild(0);
    if (!PsGenIsNull(schemaPart))
    {
        PSParseNode* catalog = schemaPart->GetChild(0);
        if (!PsGenIsNull(catalog))
        {
            PS_GEN_REQUIRE(PsGenIsKind(catalog, PS_DT_IDENTIFIER));
            AddWordWithPeriod(text, GenerateIdentifier(catalog));
        }
        PSParseNode* schema = schemaPart->GetChild(1);
        if (!PsGenIsNull(schema))
        {
            PS_GEN_REQUIRE(PsGenIsKind(schema, PS_DT_IDENTIFIER));
            AddWordWithPeriod(text, GenerateIdentifier(schema));
        }
        else if (!text.IsNull() && (0 < text.GetLength()))
        {
            // A catalog without a schema keeps the empty place between two periods: "C". plus this
            // period plus "T" gives "C".."T". Without it the catalog would be read as the schema.
            // When there is no catalog either, the text is still empty and no period is added.
            text += PS_DOT_STR;
        }
    }
    PSParseNode* name = in_node->GetChild(1);
    PS_GEN_REQUIRE(PsGenIsKind(name, PS_DT_IDENTIFIER));
    AddWord(text, GenerateIdentifier(name));
    return text;
}

// Names are printed as delimited identifiers in every case, so reserved words, blanks and letter
// case in a name survive. A quote inside the name is doubled, or it would end the identifier
// early: a"b becomes "a""b". Printers of type names have to avoid or undo these quotes.
quarn_wstring PSSql92Generator::GenerateIdentifier(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    quarn_wstring name = in_node->ToString();
    name.Replace(PS_DOUBLE_QUOTE_STR, PS_TWO_DOUBLE_QUOTES_STR);
    quarn_wstring text = PS_DOUBLE_QUOTE_STR;
    text += name;
    text += PS_DOUBLE_QUOTE_STR;
    return text;
}

// ---------------------------------------------------------------- SELECT and its clauses

quarn_wstring PSSql92Generator::GenerateSelectStmt(PSParseNode* in_node)
{
    // The children have fixed places: quantifier, limit, select list, FROM, WHERE, GROUP BY and
    // HAVING, at 0 to 6. All but the select list may be absent. ORDER BY is not part of this node,
    // and a trailing limit is not printed here, so callers add both, in that order.
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SELECT_STATEMENT));
    quarn_wstring text;
    AddWordWithSpace(text, u"SELECT");
    if (!PsGenIsNull(in_node->GetChild(0)))
    {
        AddWordWithSpace(text, in_node->GetChild(0)->ToString());
    }
    PSParseNode* limit = in_node->GetChild(1);
    // TOP has to stand between the quantifier and the select list, as in SELECT DISTINCT TOP 10
    // "a". The skip form has no TOP spelling here and is left to AppendTrailingLimit, as is every
    // limit in LIMIT mode. Change this test and the one there together, or a limit is printed
    // twice or not at all.
    if (!m_useLimitClause && !PsGenIsNull(limit) && !PsGenIsType(limit, PS_NT_SELECT_LIMIT_SKIP))
    {
        AddWordWithSpace(text, GenerateSelectLimit(limit->GetAsNonTerminalParseNode()));
    }
    AddWord(text, GenerateSelectList(in_node->GetChild(2)->GetAsNonTerminalParseNode()));
    // A SELECT may have no FROM, so SELECT 1 prints without one.
    if (!PsGenIsNull(in_node->GetChild(3)))
    {
        text += u" FROM ";
        AddWord(text, GenerateTableRefList(in_node->GetChild(3)->GetAsNonTerminalParseNode()));
    }
    if (!PsGenIsNull(in_node->GetChild(4)))
    {
        text += PS_BLANK_STR;
        AddWord(text, GenerateWhereClause(in_node->GetChild(4)->GetAsNonTerminalParseNode()));
    }
    if (!PsGenIsNull(in_node->GetChild(5)))
    {
        text += PS_BLANK_STR;
        AddWord(text, GenerateGroupByClause(in_node->GetChild(5)->GetAsNonTerminalParseNode()));
    }
    if (!PsGenIsNull(in_node->GetChild(6)))
    {
        text += PS_BLANK_STR;
        AddWord(text, GenerateHavingClause(in_node->GetChild(6)->GetAsNonTerminalParseNode()));
    }
    return text;
}

// Prints one of four shapes: TOP 10, TOP 10 PERCENT, LIMIT 10, or LIMIT 20, 10 for the skip form.
// The skip form is settled first because it prints as LIMIT even when the generator is in TOP
// mode.
quarn_wstring PSSql92Generator::GenerateSelectLimit(PSParseNode* in_node)
{
    const bool isSkip = PsGenIsType(in_node, PS_NT_SELECT_LIMIT_SKIP);
    PS_GEN_REQUIRE(isSkip || PsGenIsType(in_node, PS_NT_SELECT_LIMIT));
    const bool isTop = !m_useLimitClause && !isSkip;
    quarn_wstring text;
    AddWordWithSpace(text, isTop ? u"TOP" : u"LIMIT");
    const quarn_wstring first = VisitChild(in_node->GetChild(0));
    // The two numbers are printed in child order with a comma between them: children 20 and 10
    // give LIMIT 20, 10.
    if (isSkip)
    {
        AddWordWithComma(text, first);
        AddWord(text, VisitChild(in_node->GetChild(1)));
    }
    else if (isTop && !PsGenIsNull(in_node->GetChild(1)))
    {
        AddWordWithSpace(text, first);
        AddWord(text, u"PERCENT");
    }
    else
    {
        AddWord(text, first);
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateSelectList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SELECT_LIST));
    return ProcessList(in_node);
}

// Without an alias the expression stands alone. The alias must be an identifier, and it is quoted
// as any name is: ("a" + 1) AS "total".
quarn_wstring PSSql92Generator::GenerateDerivedColumn(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_DERIVED_COLUMN));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    PSParseNode* alias = in_node->GetChild(1);
    if (PsGenIsNull(alias))
    {
        return text;
    }
    text += u" AS ";
    PS_GEN_REQUIRE(PsGenIsKind(alias, PS_DT_IDENTIFIER));
    AddWord(text, GenerateIdentifier(alias));
    return text;
}

quarn_wstring PSSql92Generator::GenerateColumnReference(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_COLUMN_REFERENCE));
    quarn_wstring text;
    // Parts 0 to 2 are the qualifiers, outermost first. Missing leading parts print nothing, but a
    // gap after a printed part keeps its period so the later parts stay in their places. With part
    // 0 = C, part 1 absent, part 2 = T and column A, the text grows from "C". to "C".. to
    // "C".."T". and ends as "C".."T"."A".
    for (quarn_uint32 part = 0; part < 3; ++part)
    {
        PSParseNode* child = in_node->GetChild(part);
        if (!PsGenIsNull(child))
        {
            PS_GEN_REQUIRE(PsGenIsKind(child, PS_DT_IDENTIFIER));
            AddWordWithPeriod(text, GenerateIdentifier(child));
        }
        else if ((0 < part) && !text.IsNull() && (0 < text.GetLength()))
        {
            text += PS_DOT_STR;
        }
    }
    PSParseNode* column = in_node->GetChild(3);
    // A star is held as a flag, not as an identifier, and must be printed unquoted: "T".* selects
    // all columns, while "T"."*" would name a column called *. Any flag other than the star is
    // refused.
    if (PsGenIsKind(column, PS_DT_FLAG))
    {
        PS_GEN_REQUIRE(PS_FLAG_STAR == column->GetFlagValue());
        AddWord(text, PS_STAR_STR);
    }
    else
    {
        PS_GEN_REQUIRE(PsGenIsKind(column, PS_DT_IDENTIFIER));
        AddWord(text, GenerateIdentifier(column));
    }
    return text;
}

namespace
{
    // Puts one blank between the keyword and the body and none at either end, so whoever joins the
    // clauses supplies the blanks around them.
    quarn_wstring PsGenClause(const char16_t* in_words, const quarn_wstring& in_body)
    {
        quarn_wstring text = in_words;
        text += PS_BLANK_STR;
        text += in_body;
        return text;
    }
}

quarn_wstring PSSql92Generator::GenerateWhereClause(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_WHERE_CLAUSE));
    return PsGenClause(u"WHERE", VisitChild(in_node->GetChild(0)));
}

quarn_wstring PSSql92Generator::GenerateGroupByClause(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_GROUP_BY));
    return PsGenClause(u"GROUP BY", VisitChild(in_node->GetChild(0)));
}

quarn_wstring PSSql92Generator::GenerateHavingClause(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_HAVING));
    return PsGenClause(u"HAVING", VisitChild(in_node->GetChild(0)));
}

quarn_wstring PSSql92Generator::GenerateOrderByClause(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_ORDER_BY));
    return PsGenClause(u"ORDER BY", VisitChild(in_node->GetChild(0)));
}

// Checks only for null here; ProcessList decides whether the node is a list it may print.
quarn_wstring PSSql92Generator::GenerateGroupingColumnList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return ProcessList(in_node);
}

quarn_wstring PSSql92Generator::GenerateSortSpecificationList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return ProcessList(in_node);
}

// The direction is optional. When it is absent nothing is printed for it, so "a" stays "a" with no
// ASC made up.
quarn_wstring PSSql92Generator::GenerateSortSpecification(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SORT_SPECIFICATION) && (2 == in_node->GetChildCount()));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    if (!PsGenIsNull(in_node->GetChild(1)))
    {
        text += PS_BLANK_STR;
        text += VisitChild(in_node->GetChild(1));
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateSetQuantifier(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SET_QUANTIFIER));
    return in_node->ToString();
}

// The print order differs from the child order: RECURSIVE is child 2, the elements are child 0 and
// the query is child 1, which gives WITH RECURSIVE, the elements, then the query.
quarn_wstring PSSql92Generator::GenerateQuerySpecificationWithWithClause(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE));
    PS_GEN_REQUIRE_TREE(3 == in_node->GetChildCount());
    quarn_wstring text;
    AddWordWithSpace(text, u"WITH");
    PSParseNode* recursive = in_node->GetChild(2);
    if (!PsGenIsNull(recursive))
    {
        // A child in this place must be the RECURSIVE flag exactly. Any other node raises the tree
        // error, so an unexpected word is not dropped in silence.
        PS_GEN_REQUIRE_TREE(PsGenIsKind(recursive, PS_DT_FLAG) && (PS_FLAG_RECURSIVE == recursive->GetFlagValue()));
        AddWordWithSpace(text, u"RECURSIVE");
    }
    PSParseNode* elements = in_node->GetChild(0);
    // The list must hold at least one element, since WITH directly followed by the query would not
    // be valid SQL.
    PS_GEN_REQUIRE_TREE(PsGenIsType(elements, PS_NT_WITH_CLAUSE_LIST) && (0 < elements->GetChildCount()));
    AddWordWithSpace(text, ProcessList(elements));
    AddWord(text, VisitChild(in_node->GetChild(1)));
    return text;
}

// ---------------------------------------------------------------- FROM, joins, set operations, WITH elements

quarn_wstring PSSql92Generator::GenerateTableRefList(PSParseNode* in_node)
{
    // The comma-separated tables of a FROM clause are printed as cross joins, which mean the same:
    // FROM a, b becomes "a" CROSS JOIN "b". Joins inside the list bring their own parentheses from
    // their printers, so each item stays one operand of the chain.
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_TABLE_REFERENCE_LIST));
    quarn_wstring text;
    bool first = true;
    // The loop header has no step because GetNext in the body moves the iterator on. The separator
    // is written before each item except the first, so the code need not know which item is the
    // last.
    for (PSNodeIterator it = in_node->GetChildIterator(); it.HasMore();)
    {
        if (!first)
        {
            text += u" CROSS JOIN ";
        }
        first = false;
        AddWord(text, VisitChild(it.GetNext()));
    }
    return text;
}

// Children are the table or subquery, the correlation name and the list of column names. The
// column list is looked at only when there is a correlation name, since in SQL it can only follow
// one: "t" AS "x"("c1", "c2").
quarn_wstring PSSql92Generator::GenerateTableReference(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_TABLE_REFERENCE));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    PSParseNode* correlation = in_node->GetChild(1);
    if (PsGenIsNull(correlation))
    {
        return text;
    }
    text += u" AS ";
    text += GenerateIdentifier(correlation);
    PSParseNode* columns = in_node->GetChild(2);
    if (!PsGenIsNull(columns))
    {
        text += PS_LEFT_PAREN_STR;
        text += ProcessList(columns);
        text += PS_RIGHT_PAREN_STR;
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateTableName(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_TABLE_NAME));
    return ProcessQualifiedName(in_node);
}

namespace
{
    quarn_wstring PsGenParenthesised(const quarn_wstring& in_text)
    {
        quarn_wstring text = PS_LEFT_PAREN_STR;
        text += in_text;
        text += PS_RIGHT_PAREN_STR;
        return text;
    }
}

quarn_wstring PSSql92Generator::GenerateCrossJoin(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_CROSS_JOIN, u"CROSS JOIN");
}

// The type given only guards the call; the join words printed come from the node's text. The
// parentheses keep nested joins grouped as in the tree: with a join as its right side, the text is
// (a LEFT OUTER JOIN (b INNER JOIN c ON ...) ON ...).
quarn_wstring PSSql92Generator::QualifiedJoin(PSParseNode* in_node, PSNonTerminalType in_type)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, in_type));
    return PsGenParenthesised(ProcessQualifiedJoin(in_node));
}

quarn_wstring PSSql92Generator::GenerateInnerJoin(PSParseNode* in_node)
{
    return QualifiedJoin(in_node, PS_NT_INNER_JOIN);
}

quarn_wstring PSSql92Generator::GenerateLeftOuterJoin(PSParseNode* in_node)
{
    return QualifiedJoin(in_node, PS_NT_LEFT_OUTER_JOIN);
}

quarn_wstring PSSql92Generator::GenerateRightOuterJoin(PSParseNode* in_node)
{
    return QualifiedJoin(in_node, PS_NT_OUTER_JOIN);
}

quarn_wstring PSSql92Generator::GenerateFullOuterJoin(PSParseNode* in_node)
{
    return QualifiedJoin(in_node, PS_NT_FULL_OUTER_JOIN);
}

quarn_wstring PSSql92Generator::GenerateOuterJoinEscapeSequence(PSParseNode* in_node)
{
    // The braces of the escape already delimit the join, so its outer level is printed without
    // parentheses by calling ProcessQualifiedJoin directly. Joins nested below it go through the
    // visitor.
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_OUTER_JOIN_VT));
    quarn_wstring text = u"{OJ ";
    text += ProcessQualifiedJoin(in_node->GetChild(0)->GetAsNonTerminalParseNode());
    text += PS_RIGHT_BRACE_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateUnion(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_UNION, u"UNION");
}

quarn_wstring PSSql92Generator::GenerateUnionAll(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_UNION_ALL, u"UNION ALL");
}

quarn_wstring PSSql92Generator::GenerateExcept(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_EXCEPT));
    return ProcessBinary(in_node, u"EXCEPT");
}

quarn_wstring PSSql92Generator::GenerateExceptAll(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_EXCEPT_ALL));
    return ProcessBinary(in_node, u"EXCEPT ALL");
}

quarn_wstring PSSql92Generator::GenerateCommonTableExpression(PSParseNode* in_node)
{
    // Children are the query, the name, the column list and the search-or-cycle part, but the name
    // is printed first: "t"("n") AS (SELECT ...). The name and the query are required; the other
    // two may be absent.
    PS_GEN_REQUIRE_TREE(PsGenIsType(in_node, PS_NT_COMMON_TABLE_EXPRESSION) && (4 == in_node->GetChildCount()));
    PSParseNode* name = in_node->GetChild(1);
    PS_GEN_REQUIRE_TREE(PsGenIsKind(name, PS_DT_IDENTIFIER));
    quarn_wstring text = GenerateIdentifier(name);
    PSParseNode* columns = in_node->GetChild(2);
    if (!PsGenIsNull(columns))
    {
        PS_GEN_REQUIRE_TREE(PsGenIsType(columns, PS_NT_COLUMN_NAME_LIST));
        AddWordWithSpace(text, PsGenParenthesised(ProcessList(columns)));
    }
    else
    {
        // Both branches leave exactly one blank before AS: the column list brings its own through
        // AddWordWithSpace, and a bare name gets it here.
        text += PS_BLANK_STR;
    }
    text += u"AS ";
    text += PsGenParenthesised(VisitChild(in_node->GetChild(0)));
    PSParseNode* searchOrCycle = in_node->GetChild(3);
    if (PsGenIsNull(searchOrCycle))
    {
        return text;
    }
    PS_GEN_REQUIRE_TREE(PsGenIsType(searchOrCycle, PS_NT_SEARCH_OR_CYCLE_CLAUSE) && (2 == searchOrCycle->GetChildCount()));
    PSParseNode* search = searchOrCycle->GetChild(0);
    PSParseNode* cycle = searchOrCycle->GetChild(1);
    // The container may lack SEARCH or CYCLE, but not both: one that holds neither is a malformed
    // tree, not an empty clause. When both are present SEARCH is printed first, as the SQL syntax
    // demands.
    PS_GEN_REQUIRE_TREE(!PsGenIsNull(search) || !PsGenIsNull(cycle));
    if (!PsGenIsNull(search))
    {
        text += PS_BLANK_STR;
        PS_GEN_REQUIRE_TREE(PsGenIsType(search, PS_NT_SEARCH_CLAUSE) && (3 == search->GetChildCount()));
        PSParseNode* order = search->GetChild(0);
        // Admits only the two known flags, so the choice below can take anything that is not
        // breadth-first as depth-first.
        PS_GEN_REQUIRE_TREE(PsGenIsKind(order, PS_DT_FLAG)
                            && ((PS_FLAG_BREADTH_FIRST == order->GetFlagValue()) || (PS_FLAG_DEPTH_FIRST == order->GetFlagValue())));
        PS_GEN_REQUIRE_TREE(PsGenIsType(search->GetChild(1), PS_NT_SORT_SPECIFICATION_LIST));
        PS_GEN_REQUIRE_TREE(PsGenIsKind(search->GetChild(2), PS_DT_IDENTIFIER));
        text += u"SEARCH ";
        text += (PS_FLAG_BREADTH_FIRST == order->GetFlagValue()) ? u"BREADTH FIRST" : u"DEPTH FIRST";
        text += u" BY ";
        text += ProcessList(search->GetChild(1));
        text += u" SET ";
        text += GenerateIdentifier(search->GetChild(2));
    }
    if (!PsGenIsNull(cycle))
    {
        text += PS_BLANK_STR;
        // Five parts in fixed order: the columns, the mark column, its value when a cycle is
        // found, its value otherwise, and the path column. They print as CYCLE "a" SET "m" TO '1'
        // DEFAULT '0' USING "p". The two values are expressions and go through the visitor; the
        // names must be identifiers.
        PS_GEN_REQUIRE_TREE(PsGenIsType(cycle, PS_NT_CYCLE_CLAUSE) && (5 == cycle->GetChildCount()));
        PS_GEN_REQUIRE_TREE(PsGenIsType(cycle->GetChild(0), PS_NT_COLUMN_NAME_LIST));
        PS_GEN_REQUIRE_TREE(PsGenIsKind(cycle->GetChild(1), PS_DT_IDENTIFIER));
        PS_GEN_REQUIRE_TREE(PsGenIsKind(cycle->GetChild(4), PS_DT_IDENTIFIER));
        text += u"CYCLE ";
        text += ProcessList(cycle->GetChild(0));
        text += u" SET ";
        text += GenerateIdentifier(cycle->GetChild(1));
        text += u" TO ";
        text += VisitChild(cycle->GetChild(2));
        text += u" DEFAULT ";
        text += VisitChild(cycle->GetChild(3));
        text += u" USING ";
        text += GenerateIdentifier(cycle->GetChild(4));
    }
    return text;
}

// ---------------------------------------------------------------- predicates

quarn_wstring PSSql92Generator::Comparison(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word)
{
    // Comparisons print without parentheses of their own, because the operators around and below
    // them bring theirs: AND over two comparisons gives ("a" = 1 AND "b" < 2), and a sum as an
    // operand arrives as ("a" + 1).
    PS_GEN_REQUIRE(PsGenIsType(in_node, in_type));
    return ProcessBinary(in_node, in_word);
}

quarn_wstring PSSql92Generator::GenerateEqualsOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_EQUALS_OP, PS_EQUALS_STR);
}

quarn_wstring PSSql92Generator::GenerateNotEqualsOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_NOT_EQUALS_OP, PS_NOT_EQUALS_STR);
}

quarn_wstring PSSql92Generator::GenerateGreaterThanOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_GREATER_THAN_OP, PS_GREATER_STR);
}

quarn_wstring PSSql92Generator::GenerateGreaterThanOrEqualsOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_GREATER_THAN_OR_EQUALS_OP, PS_GREATER_EQUALS_STR);
}

quarn_wstring PSSql92Generator::GenerateLessThanOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_LESS_THAN_OP, PS_LESS_STR);
}

quarn_wstring PSSql92Generator::GenerateLessThanOrEqualsOp(PSParseNode* in_node)
{
    return Comparison(in_node, PS_NT_LESS_THAN_OR_EQUALS_OP, PS_LESS_EQUALS_STR);
}

namespace
{
    /// " NOT " for a NOT flag, else a blank: what stands between an operand and BETWEEN, IN or LIKE.
    const char16_t* PsGenNegation(const PSParseNode* in_flag)
    {
        return (PS_FLAG_NOT == in_flag->GetFlagValue()) ? u" NOT " : u" ";
    }
}

quarn_wstring PSSql92Generator::GenerateBetweenPredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_BETWEEN));
    PSParseNode* bounds = in_node->GetChild(2);
    // The bounds are stored as an AND node with two children, but that node must not be visited as
    // a whole: GenerateAnd would wrap it and give BETWEEN (1 AND 5). So the two bounds are visited
    // one by one and AND is written by hand, as in "a" BETWEEN 1 AND 5.
    PS_GEN_REQUIRE_TREE(PsGenIsType(bounds, PS_NT_AND) && (2 == bounds->GetChildCount()));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    text += PsGenNegation(in_node->GetChild(1));
    text += u"BETWEEN ";
    text += VisitChild(bounds->GetChild(0));
    text += u" AND ";
    text += VisitChild(bounds->GetChild(1));
    return text;
}

quarn_wstring PSSql92Generator::GenerateExistsPredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_EXISTS));
    return PsGenClause(u"EXISTS", VisitChild(in_node->GetChild(0)));
}

quarn_wstring PSSql92Generator::GenerateInPredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_IN));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    text += PsGenNegation(in_node->GetChild(1));
    text += u"IN ";
    // No parentheses are added here, so the child's text must bring them. GenerateValueList does
    // so for a list of values, which gives "a" NOT IN (1, 2).
    text += VisitChild(in_node->GetChild(2));
    return text;
}

quarn_wstring PSSql92Generator::GenerateLikePredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_LIKE));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    text += PsGenNegation(in_node->GetChild(1));
    text += u"LIKE ";
    text += VisitChild(in_node->GetChild(2));
    // ESCAPE is optional and is left out whole when child 3 is absent; "a" LIKE 'x!%' ESCAPE '!'
    // shows the full form.
    if (!PsGenIsNull(in_node->GetChild(3)))
    {
        text += u" ESCAPE ";
        text += VisitChild(in_node->GetChild(3));
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateNullPredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_NULL));
    quarn_wstring text = VisitChild(in_node->GetChild(0));
    // Only the IS flag gives IS NULL; every other flag value prints as IS NOT NULL.
    text += (PS_FLAG_IS == in_node->GetChild(1)->GetFlagValue()) ? u" IS NULL" : u" IS NOT NULL";
    return text;
}

quarn_wstring PSSql92Generator::GenerateQuantifiedComparisonPredicate(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_QUANTIFIED_COMPARISON_PREDICATE));
    // Child 0 is a complete comparison and child 1 the quantifier, which has to stand inside that
    // comparison, between its operator and its right side. The comparison is therefore taken apart
    // here and not visited as one node: "a", then =, then ANY, then the subquery.
    PSParseNode* comparison = in_node->GetChild(0);
    quarn_wstring text;
    AddWordWithSpace(text, VisitChild(comparison->GetChild(0)));
    AddWordWithSpace(text, comparison->ToString());
    AddWordWithSpace(text, VisitChild(in_node->GetChild(1)));
    AddWord(text, VisitChild(comparison->GetChild(1)));
    return text;
}

quarn_wstring PSSql92Generator::GenerateRowValueConstructor(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    const quarn_wstring list = ProcessList(in_node);
    // A single value prints bare and two or more get parentheses, so 1 stays 1 while two values
    // give (1, 2). The list is built first because ProcessList also refuses a node that is not a
    // list.
    return (2 <= in_node->GetChildCount()) ? PsGenParenthesised(list) : list;
}

quarn_wstring PSSql92Generator::GenerateValueList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_VALUE_LIST));
    return PsGenParenthesised(ProcessList(in_node));
}

// ---------------------------------------------------------------- operators and literals

quarn_wstring PSSql92Generator::ParenthesisedBinary(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word)
{
    // The tree holds the grouping by its shape, and the parentheses carry it over into the text.
    // They are written at every level without comparing operator precedence: a product whose right
    // side is a sum prints as ("a" * ("b" + "c")), and a plain chain as (("a" + 1) + 2).
    PS_GEN_REQUIRE(PsGenIsType(in_node, in_type));
    return PsGenParenthesised(ProcessBinary(in_node, in_word));
}

quarn_wstring PSSql92Generator::GenerateAnd(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_AND, PS_AND_STR);
}

quarn_wstring PSSql92Generator::GenerateOr(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_OR, u"OR");
}

quarn_wstring PSSql92Generator::GenerateBinaryPlus(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_BINARY_PLUS_SIGN, PS_PLUS_STR);
}

quarn_wstring PSSql92Generator::GenerateBinaryMinus(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_BINARY_MINUS_SIGN, PS_MINUS_STR);
}

quarn_wstring PSSql92Generator::GenerateMultiplication(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_MULTIPLICATION_SIGN, PS_MULTIPLY_STR);
}

quarn_wstring PSSql92Generator::GenerateDivision(PSParseNode* in_node)
{
    return ParenthesisedBinary(in_node, PS_NT_DIVISION_SIGN, PS_DIVIDE_STR);
}

quarn_wstring PSSql92Generator::GenerateConcat(PSParseNode* in_node)
{
    // Concatenation keeps its own operator and its own parentheses: printed
    // as a bare "+" it would read as addition and bind to its neighbours.
    return ParenthesisedBinary(in_node, PS_NT_CONCAT_SIGN, u"||");
}

quarn_wstring PSSql92Generator::GenerateNot(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_NOT));
    // The outer parentheses close off what NOT covers: (NOT "a" = 1) stays one operand when it
    // stands beside AND or inside another predicate.
    return PsGenParenthesised(ProcessUnary(in_node, u"NOT"));
}

quarn_wstring PSSql92Generator::GenerateUnaryPlus(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_UNARY_PLUS_SIGN));
    return PS_PLUS_STR + VisitChild(in_node->GetChild(0));
}

quarn_wstring PSSql92Generator::GenerateUnaryMinus(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_UNARY_MINUS_SIGN));
    return PS_MINUS_STR + VisitChild(in_node->GetChild(0));
}

quarn_wstring PSSql92Generator::GenerateArithmeticLiteral(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsKind(in_node, PS_DT_LITERAL));
    const PSLiteralType type = in_node->GetLiteralType();
    // Only the three numeric literal types pass. Their text goes out with no numeric conversion in
    // this method, so no digits are rounded and no exponent is rewritten here.
    PS_GEN_REQUIRE((PS_LITERAL_APPROX_NUM == type) || (PS_LITERAL_DECNUM == type) || (PS_LITERAL_USINT == type));
    return in_node->ToString();
}

quarn_wstring PSSql92Generator::GenerateCharacterLiteral(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsKind(in_node, PS_DT_LITERAL));
    const PSLiteralType type = in_node->GetLiteralType();
    PS_GEN_REQUIRE((PS_LITERAL_CHAR_STR == type) || (PS_LITERAL_CAST_FORMAT == type));
    // PsGenRequote removes the first and last unit whatever they are, so text without its quotes
    // has to be refused here or it would lose two characters of its content.
    PS_GEN_REQUIRE(PsGenIsQuotedBy(in_node->ToString(), u'\''));
    return PsGenRequote(in_node->ToString());
}

quarn_wstring PSSql92Generator::GenerateDataTypeLiteral(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsKind(in_node, PS_DT_LITERAL) && (PS_LITERAL_KEYWORD == in_node->GetLiteralType()));
    return in_node->ToString();
}

quarn_wstring PSSql92Generator::GenerateNullLiteral(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsKind(in_node, PS_DT_LITERAL) && (PS_LITERAL_NULL == in_node->GetLiteralType()));
    return QR_NULL_STR;
}

quarn_wstring PSSql92Generator::DateTimeLiteral(PSParseNode* in_node, PSNonTerminalType in_type, const quarn_wstring& in_word)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, in_type));
    // The scanner made each doubled quote inside the string single: double
    // them again, or the text would end the string early.
    const quarn_wstring& held = in_node->GetChild(0)->ToString();
    // Text that does not stand in single quotes goes out unchanged. No blank is added between the
    // two parts, so in_word must end in one, as "DATE " does.
    return in_word + (PsGenIsQuotedBy(held, u'\'') ? PsGenRequote(held) : held);
}

quarn_wstring PSSql92Generator::GenerateDateLiteral(PSParseNode* in_node)
{
    return DateTimeLiteral(in_node, PS_NT_DATE_LITERAL_STR, u"DATE ");
}

quarn_wstring PSSql92Generator::GenerateTimeLiteral(PSParseNode* in_node)
{
    return DateTimeLiteral(in_node, PS_NT_TIME_LITERAL, u"TIME ");
}

quarn_wstring PSSql92Generator::GenerateTimestampLiteral(PSParseNode* in_node)
{
    return DateTimeLiteral(in_node, PS_NT_TIMESTAMP_LITERAL, u"TIMESTAMP ");
}

quarn_wstring PSSql92Generator::GenerateIntervalLiteral(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsKind(in_node, PS_DT_INTERVAL_LITERAL));
    // The cast is unchecked and relies on the test of the node's kind just above; the precisions
    // are available only through this class.
    const PSIntervalLiteralParseNode* interval = static_cast<const PSIntervalLiteralParseNode*>(in_node);
    const quarn_wstring lead = PS_LEFT_PAREN_STR + NumberConverter::ConvertUInt32ToWString(interval->GetLeadingPrecision())
                               + PS_RIGHT_PAREN_STR;
    const quarn_wstring fraction = PS_LEFT_PAREN_STR
                                   + NumberConverter::ConvertUInt32ToWString(interval->GetFractionalPrecision())
                                   + PS_RIGHT_PAREN_STR;
    quarn_wstring qualifier;
    // Each interval type names its fields, and the precisions are written out each time.
    // Fractional precision appears only where the last field is SECOND: a day-to-second literal
    // with leading precision 3 and fractional precision 6 gives DAY(3) TO SECOND(6), and a day
    // literal with leading precision 3 gives DAY(3).
    switch (in_node->GetLiteralType())
    {
        case PS_LITERAL_INTERVAL_YEAR: qualifier = u"YEAR" + lead; break;
        case PS_LITERAL_INTERVAL_YEAR_TO_MONTH: qualifier = u"YEAR" + lead + u" TO MONTH"; break;
        case PS_LITERAL_INTERVAL_MONTH: qualifier = u"MONTH" + lead; break;
        case PS_LITERAL_INTERVAL_DAY: qualifier = u"DAY" + lead; break;
        case PS_LITERAL_INTERVAL_DAY_TO_HOUR: qualifier = u"DAY" + lead + u" TO HOUR"; break;
        case PS_LITERAL_INTERVAL_DAY_TO_MINUTE: qualifier = u"DAY" + lead + u" TO MINUTE"; break;
        case PS_LITERAL_INTERVAL_DAY_TO_SECOND: qualifier = u"DAY" + lead + u" TO SECOND" + fraction; break;
        case PS_LITERAL_INTERVAL_HOUR: qualifier = u"HOUR" + lead; break;
        case PS_LITERAL_INTERVAL_HOUR_TO_MINUTE: qualifier = u"HOUR" + lead + u" TO MINUTE"; break;
        case PS_LITERAL_INTERVAL_HOUR_TO_SECOND: qualifier = u"HOUR" + lead + u" TO SECOND" + fraction; break;
        case PS_LITERAL_INTERVAL_MINUTE: qualifier = u"MINUTE" + lead; break;
        case PS_LITERAL_INTERVAL_MINUTE_TO_SECOND: qualifier = u"MINUTE" + lead + u" TO SECOND" + fraction; break;
        case PS_LITERAL_INTERVAL_SECOND:
            // When SECOND is the only field it carries both precisions in one pair of parentheses,
            // so the ready-made parts above do not fit: leading 2 and fractional 6 give SECOND(2,
            // 6).
            qualifier = u"SECOND(" + NumberConverter::ConvertUInt32ToWString(interval->GetLeadingPrecision()) + u", "
                        + NumberConverter::ConvertUInt32ToWString(interval->GetFractionalPrecision()) + PS_RIGHT_PAREN_STR;
            break;
        default:
            QR_THROW_INVALID_OPERATION("GenerateIntervalLiteral");
    }
    // The quotes around the value are written here, with the qualifier after them, as in INTERVAL
    // '5' DAY(2).
    quarn_wstring text = u"INTERVAL '";
    text += in_node->ToString();
    text += u"' ";
    text += qualifier;
    return text;
}

// ---------------------------------------------------------------- function calls, CASE and set functions

quarn_wstring PSSql92Generator::GenerateScalarFn(PSParseNode* in_node)
{
    // The node wraps a call node that holds the name and the arguments. An ordinary call has its
    // argument list at child 1, which may be absent and then prints as F(). A custom aggregate has
    // an optional word at child 1 and its arguments at child 2, which gives F(DISTINCT "a") when
    // that word is DISTINCT.
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SCALAR_OR_AGGR_FN));
    PSParseNode* call = in_node->GetChild(0);
    quarn_wstring text = call->GetChild(0)->ToString();
    text += PS_LEFT_PAREN_STR;
    if (PsGenIsType(call, PS_NT_CUSTOM_AGGR))
    {
        if (!PsGenIsNull(call->GetChild(1)))
        {
            AddWordWithSpace(text, call->GetChild(1)->ToString());
        }
        // The argument list of a custom aggregate is required: an absent one fails the check in
        // ProcessList.
        text += GenerateParameterList(call->GetChild(2));
    }
    else if (!PsGenIsNull(call->GetChild(1)))
    {
        text += GenerateParameterList(call->GetChild(1));
    }
    text += PS_RIGHT_PAREN_STR;
    return text;
}

namespace
{
    /// The argument list of a call named in_name, with at least (or, when
    /// in_exact, exactly) in_count arguments.
    PSParseNode* PsGenArguments(PSParseNode* in_node, const quarn_wstring& in_name, quarn_uint32 in_count, bool in_exact)
    {
        PS_GEN_REQUIRE(nullptr != in_node);
        PSParseNode* call = in_node->GetChild(0);
        // The name is compared so that a printer with special syntax is not applied to another
        // function. A wrong name raises the invalid-argument error; a missing list or a wrong
        // number of arguments counts as a malformed tree instead.
        PS_GEN_REQUIRE(call->GetChild(0)->ToString() == in_name);
        PSParseNode* arguments = call->GetChild(1);
        PS_GEN_REQUIRE_TREE(PsGenIsType(arguments, PS_NT_PARAMETER_LIST));
        const quarn_uint32 count = arguments->GetChildCount();
        // CAST and CONVERT ask for at least 2, so 2, 3 or 4 arguments pass and the extra ones are
        // type attributes or a format. EXTRACT asks for exactly 2, so 3 fails.
        PS_GEN_REQUIRE_TREE(in_exact ? (in_count == count) : (in_count <= count));
        return arguments;
    }
}

quarn_wstring PSSql92Generator::TypeAttributes(PSParseNode* in_list, quarn_uint32 in_end)
{
    quarn_wstring text;
    bool any = false;
    // Starts at 2 because arguments 0 and 1 are the value and the type; in_end is exclusive. The
    // first attribute found opens the parenthesis and later ones add a comma, so 10 and 2 give
    // (10, 2). Absent attributes are skipped without a comma, and with none at all not even empty
    // parentheses are printed.
    for (quarn_uint32 i = 2; i < in_end; ++i)
    {
        PSParseNode* attribute = in_list->GetChild(i);
        if (PsGenIsNull(attribute))
        {
            continue;
        }
        text += any ? quarn_wstring(u", ") : PS_LEFT_PAREN_STR;
        text += attribute->ToString();
        any = true;
    }
    if (any)
    {
        text += PS_RIGHT_PAREN_STR;
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateCastScalarFn(PSParseNode* in_node)
{
    PSParseNode* arguments = PsGenArguments(in_node, QR_CAST_STR, 2, false);
    quarn_wstring text = u"CAST(";
    text += VisitChild(arguments->GetChild(0));
    text += u" AS ";
    PSParseNode* type = arguments->GetChild(1);
    quarn_wstring typeText = VisitChild(type);
    // An unquoted type name arrives as an identifier, and the identifier printer would put quotes
    // around it. Its own text is used instead, so INTEGER stays a type word. A type that was
    // quoted in the statement keeps its quotes.
    if (PsGenIsKind(type, PS_DT_IDENTIFIER) && !type->IsQuoted())
    {
        typeText = type->ToString();
    }
    text += typeText;
    quarn_uint32 end = arguments->GetChildCount();
    // A format, when given, is the last argument. PsGenArguments has made sure of at least two
    // arguments, so the index end - 1 is in range.
    PSParseNode* format = arguments->GetChild(end - 1);
    const bool hasFormat = PsGenIsKind(format, PS_DT_LITERAL) && (PS_LITERAL_CAST_FORMAT == format->GetLiteralType());
    if (hasFormat)
    {
        // Takes the format out of the range TypeAttributes reads, or it would be printed as a type
        // attribute. With a value, VARCHAR, 10 and a format, end goes from 4 to 3, only argument 2
        // is an attribute, and the text is CAST("a" AS VARCHAR(10) FORMAT 'X').
        --end;
    }
    text += TypeAttributes(arguments, end);
    if (hasFormat)
    {
        text += u" FORMAT ";
        text += VisitChild(format);
    }
    text += PS_RIGHT_PAREN_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateConvertScalarFn(PSParseNode* in_node)
{
    PSParseNode* arguments = PsGenArguments(in_node, QR_CONVERT_STR, 2, false);
    quarn_wstring text = u"CONVERT(";
    AddWordWithComma(text, VisitChild(arguments->GetChild(0)));
    text += VisitChild(arguments->GetChild(1));
    // All arguments from the third on belong to the type here, as this form has no FORMAT part; a
    // value, a type and 10 end in (10) after the type.
    text += TypeAttributes(arguments, arguments->GetChildCount());
    text += PS_RIGHT_PAREN_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateExtractScalarFn(PSParseNode* in_node)
{
    // EXTRACT needs a printer of its own because its two arguments are joined by FROM and not by a
    // comma, as in EXTRACT (YEAR FROM "d").
    PSParseNode* arguments = PsGenArguments(in_node, QR_EXTRACT_STR, 2, true);
    quarn_wstring text = u"EXTRACT (";
    text += VisitChild(arguments->GetChild(0));
    text += u" FROM ";
    text += VisitChild(arguments->GetChild(1));
    text += PS_RIGHT_PAREN_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateCoalesce(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_COALESCE));
    PS_GEN_REQUIRE(PsGenIsType(in_node->GetChild(0), PS_NT_COALESCE_LIST));
    return u"COALESCE" + PsGenParenthesised(ProcessList(in_node->GetChild(0)));
}

quarn_wstring PSSql92Generator::GenerateNullIf(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_NULLIF));
    quarn_wstring text = u"NULLIF(";
    AddWordWithComma(text, VisitChild(in_node->GetChild(0)));
    text += VisitChild(in_node->GetChild(1));
    text += PS_RIGHT_PAREN_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateIf(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_IF));
    // The three-argument IF is not standard SQL and is rewritten as a CASE with the same meaning:
    // IF(c, a, b) becomes CASE WHEN c THEN a ELSE b END.
    quarn_wstring text = u"CASE WHEN ";
    text += VisitChild(in_node->GetChild(0));
    text += u" THEN ";
    text += VisitChild(in_node->GetChild(1));
    text += u" ELSE ";
    text += VisitChild(in_node->GetChild(2));
    text += u" END";
    return text;
}

quarn_wstring PSSql92Generator::CaseWhenClauses(PSParseNode* in_list, PSNonTerminalType in_listType,
                                                PSNonTerminalType in_clauseType, PSParseNode* in_else)
{
    // Shared tail of both CASE forms, from the first WHEN to END. The caller has already written
    // CASE and, for the simple form, the operand. At least one WHEN is required, since a CASE
    // without any is not valid SQL. Every piece ends in a blank so the next keyword can follow:
    // WHEN "a" = 1 THEN 2 ELSE 3 END.
    PS_GEN_REQUIRE(PsGenIsType(in_list, in_listType) && (0 < in_list->GetChildCount()));
    quarn_wstring text;
    for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
    {
        PSParseNode* clause = in_list->GetChild(i);
        PS_GEN_REQUIRE(PsGenIsType(clause, in_clauseType));
        text += u"WHEN ";
        text += VisitChild(clause->GetChild(0));
        text += u" THEN ";
        AddWordWithSpace(text, VisitChild(clause->GetChild(1)));
    }
    // An absent ELSE is a node of kind PS_DT_NULL and prints nothing. A null pointer is an error,
    // and it must be caught here because PsGenIsNull dereferences its argument.
    PS_GEN_REQUIRE(nullptr != in_else);
    if (!PsGenIsNull(in_else))
    {
        PS_GEN_REQUIRE(PsGenIsType(in_else, PS_NT_ELSE_CLAUSE));
        text += u"ELSE ";
        AddWordWithSpace(text, VisitChild(in_else->GetChild(0)));
    }
    text += u"END";
    return text;
}

quarn_wstring PSSql92Generator::GenerateSearchedCase(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SEARCHED_CASE));
    return u"CASE "
           + CaseWhenClauses(in_node->GetChild(0), PS_NT_SEARCHED_WHEN_CLAUSE_LIST, PS_NT_SEARCHED_WHEN_CLAUSE,
                             in_node->GetChild(1));
}

quarn_wstring PSSql92Generator::GenerateSimpleCase(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_SIMPLE_CASE));
    quarn_wstring text = u"CASE ";
    // The operand takes child 0 in this form, so the WHEN list and the ELSE part sit one place
    // later than in a searched CASE.
    AddWordWithSpace(text, VisitChild(in_node->GetChild(0)));
    text += CaseWhenClauses(in_node->GetChild(1), PS_NT_SIMPLE_WHEN_CLAUSE_LIST, PS_NT_SIMPLE_WHEN_CLAUSE,
                            in_node->GetChild(2));
    return text;
}

// in_type only guards against a call with the wrong node; the name printed is the node's own text.
// The printers that follow thus differ in nothing but the type they accept.
quarn_wstring PSSql92Generator::SetFunction(PSParseNode* in_node, PSNonTerminalType in_type)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, in_type));
    return ProcessSetFunction(in_node);
}

quarn_wstring PSSql92Generator::GenerateAvg(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_AVG); }
quarn_wstring PSSql92Generator::GenerateCount(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_COUNT); }
quarn_wstring PSSql92Generator::GenerateMax(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_MAX); }
quarn_wstring PSSql92Generator::GenerateMin(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_MIN); }
quarn_wstring PSSql92Generator::GenerateStdDev(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_STDDEV); }
quarn_wstring PSSql92Generator::GenerateStdDevPop(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_STDDEV_POP); }
quarn_wstring PSSql92Generator::GenerateSum(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_SUM); }
quarn_wstring PSSql92Generator::GenerateVariance(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_VAR); }
quarn_wstring PSSql92Generator::GenerateVariancePop(PSParseNode* in_node) { return SetFunction(in_node, PS_NT_VAR_POP); }

// ---------------------------------------------------------------- CREATE TABLE and procedure calls

quarn_wstring PSSql92Generator::GenerateCreateTable(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_CREATE_TABLE_STATEMENT));
    quarn_wstring text = u"CREATE TABLE ";
    AddWordWithSpace(text, VisitChild(in_node->GetChild(0)));
    text += PS_LEFT_PAREN_STR;
    text += ProcessList(in_node->GetChild(1));
    // Table constraints share the parentheses of the column list, so a comma is written before
    // them only when there are any; a table without constraints closes straight after its last
    // column.
    if (!PsGenIsNull(in_node->GetChild(2)))
    {
        AddWordWithSpace(text, PS_COMMA_STR);
        text += ProcessList(in_node->GetChild(2));
    }
    text += PS_RIGHT_PAREN_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateColumnDefinition(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_COLUMN_DEFINITION));
    PSParseNode* child0 = in_node->GetChild(0);
    PSParseNode* child1 = in_node->GetChild(1);
    // The column's name and its type are required; the constraint at child 2 may be absent. Each
    // piece brings a blank after it, so the definition ends in one, which SQL ignores before the
    // comma or parenthesis that follows.
    QUARN_ASSERT(PS_DT_NULL != child0->GetDataType());
    QUARN_ASSERT(PS_DT_NULL != child1->GetDataType());
    quarn_wstring text;
    AddWordWithSpace(text, VisitChild(child0));
    AddWordWithSpace(text, VisitChild(child1));
    if (!PsGenIsNull(in_node->GetChild(2)))
    {
        AddWordWithSpace(text, VisitChild(in_node->GetChild(2)));
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateColumnConstraintDefinition(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_COLUMN_CONSTRAINT_DEFINITION));
    PSParseNode* child0 = in_node->GetChild(0);
    QUARN_ASSERT(PS_DT_NULL != child0->GetDataType());
    return VisitChild(child0);
}

quarn_wstring PSSql92Generator::GenerateTableConstraintDefinition(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_TABLE_CONSTRAINT_DEFINITION));
    PSParseNode* child0 = in_node->GetChild(0);
    PSParseNode* child1 = in_node->GetChild(1);
    QUARN_ASSERT(PS_DT_NULL != child0->GetDataType());
    QUARN_ASSERT(PS_DT_NULL != child1->GetDataType());
    quarn_wstring text;
    AddWordWithSpace(text, VisitChild(child0));
    // The constraint words come first and the columns after them in one pair of parentheses, as in
    // PRIMARY KEY ("a", "b").
    AddWordWithSpace(text, PsGenParenthesised(ProcessList(child1)));
    return text;
}

quarn_wstring PSSql92Generator::GenerateDataType(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_DATA_TYPE));
    PSParseNode* child0 = in_node->GetChild(0);
    QUARN_ASSERT(PS_DT_NULL != child0->GetDataType());
    // Type names are words, not delimited identifiers: the quotes the
    // identifier printer adds come off again.
    quarn_wstring text = VisitChild(child0);
    // The length must exceed 2 so that a text of just two quotes is not cut down to nothing.
    // "VARCHAR" has 9 units with its quotes, and taking 7 from position 1 leaves VARCHAR, to which
    // a length attribute then adds (10).
    if ((2 < text.GetLength()) && PsGenIsQuotedBy(text, u'"'))
    {
        text = text.Substr(1, text.GetLength() - 2);
    }
    if (!PsGenIsNull(in_node->GetChild(1)))
    {
        text += PsGenParenthesised(ProcessList(in_node->GetChild(1)));
    }
    return text;
}

quarn_wstring PSSql92Generator::GenerateProcedureCall(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_PROCEDURE_CALL));
    PSParseNode* procedure = in_node->GetChild(1);
    quarn_wstring text = PS_LEFT_BRACE_STR;
    // Child 0 only says whether the call returns a value; whatever it holds, the marker is printed
    // as a question mark.
    if (!PsGenIsNull(in_node->GetChild(0)))
    {
        AddWordWithSpace(text, u"? = ");
    }
    AddWordWithSpace(text, u"CALL");
    AddWordWithSpace(text, GenerateProcedureName(procedure->GetChild(0)));
    // Without a parameter list no parentheses are printed, as in {CALL "p" }; with one the text is
    // {CALL "p" (1, 2) }. A list that is present but empty still prints its parentheses.
    if (!PsGenIsNull(procedure->GetChild(1)))
    {
        AddWordWithSpace(text, GenerateProcedureParamList(procedure->GetChild(1)));
    }
    text += PS_RIGHT_BRACE_STR;
    return text;
}

quarn_wstring PSSql92Generator::GenerateProcedureName(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(PsGenIsType(in_node, PS_NT_PROCEDURE_NAME));
    return ProcessQualifiedName(in_node);
}

quarn_wstring PSSql92Generator::GenerateProcedureParamList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return PsGenParenthesised(ProcessList(in_node));
}

// Returns the arguments without parentheses, because GenerateScalarFn writes its own around them
// and may put another word first. GenerateProcedureParamList is the form that adds them.
quarn_wstring PSSql92Generator::GenerateParameterList(PSParseNode* in_node)
{
    PS_GEN_REQUIRE(nullptr != in_node);
    return ProcessList(in_node);
}
