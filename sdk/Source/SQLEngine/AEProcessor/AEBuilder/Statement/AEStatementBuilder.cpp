// AEStatementBuilder: the dispatch of a statement node to the builder of its
// family, and the generated names of the columns of a bare VALUES list.
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"

#include "DSI/Core/IColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEDdlStatementBuilder.h"
#include "SQLEngine/AEBuilder/AEDmlStatementBuilder.h"
#include "SQLEngine/AEBuilder/AEProcedureBuilder.h"
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The word of a statement kind the engine refuses, for the read-only check.
        const char16_t* UnsupportedStatementWord(PSNonTerminalType in_type)
        {
            // These cases must match the refused group in VisitNonTerminalParseNode. A kind added
            // there but not here would yield nullptr, from which the caller builds its message
            // word.
            switch (in_type)
            {
                case PS_NT_ALTER_TABLE_STATEMENT: return u"ALTER TABLE";
                case PS_NT_CREATE_VIEW_STATEMENT: return u"CREATE VIEW";
                case PS_NT_DROP_VIEW_STATEMENT: return u"DROP VIEW";
                case PS_NT_GRANT_STATEMENT: return u"GRANT";
                case PS_NT_REVOKE_STATEMENT: return u"REVOKE";
                default: return nullptr;
            }
        }
    }

    // Sorts the node by kind into a family and lets that family's builder produce the tree. Each
    // supported branch leaves its result in m_nodePtr and returns; the refused kinds and unknown
    // kinds end in a throw.
    void AEStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        const PSNonTerminalType type = in_node.GetNonTerminalType();
        switch (type)
        {
            case PS_NT_CREATE_INDEX_STATEMENT:
            case PS_NT_CREATE_TABLE_STATEMENT:
            // CREATE TABLE AS SELECT contains a query but is dispatched as DDL, by its outer node.
            case PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT:
            case PS_NT_DROP_INDEX_STATEMENT:
            case PS_NT_DROP_TABLE_STATEMENT:
                BuildDdl(in_node);
                return;

            case PS_NT_DELETE_STATEMENT_SEARCHED:
            case PS_NT_INSERT_STATEMENT:
            case PS_NT_MERGE_STATEMENT:
            case PS_NT_RETURN_ESCAPE:
            case PS_NT_UPDATE_STATEMENT_SEARCHED:
            case PS_NT_UPSERT_STATEMENT_SEARCHED:
                BuildDml(in_node);
                return;

            case PS_NT_EXCEPT:
            case PS_NT_EXCEPT_ALL:
            case PS_NT_INTERSECT:
            case PS_NT_INTERSECT_ALL:
            case PS_NT_NATIVE_QUERY:
            case PS_NT_SELECT_STATEMENT:
            // Of this group, only the top-level select makes AEQueryBuilder add a sort; the others
            // become the query's relational expression directly.
            case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
            case PS_NT_UNION:
            case PS_NT_UNION_ALL:
            case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE:
                BuildQuery(in_node);
                return;

            case PS_NT_PROCEDURE_CALL:
                BuildProcedure(in_node);
                return;

            // A bare VALUES list is built as a query too, but has its own case because its unnamed
            // columns need names afterwards.
            case PS_NT_TABLE_VALUE_LIST:
                BuildTableValueListQuery(in_node);
                return;

            case PS_NT_ALTER_TABLE_STATEMENT:
            case PS_NT_CREATE_VIEW_STATEMENT:
            case PS_NT_DROP_VIEW_STATEMENT:
            case PS_NT_GRANT_STATEMENT:
            case PS_NT_REVOKE_STATEMENT:
                // These change the data source: a read-only connection refuses
                // them as the writing statements it supports are refused, so a
                // CQL fallback never sends them.
            {
                const quarn_wstring word(UnsupportedStatementWord(type));
                // The read-only check comes first so that a read-only connection reports that
                // error. On a writable one, ALTER TABLE passes the check and still ends in the
                // not-supported error below, with the same word as its parameter.
                AEUtils::CheckReadOnly(GetDataEngine()->GetContext().Get(), word);
                QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                              quarn_wstring(u"StatementNotSupported"),
                                              Support::LocalizableStringVecBuilder(1).AddParameter(word).GetParameters()));
            }

            // A new statement kind has to be listed in one of the groups above, or it is reported
            // as an invalid parse tree.
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AEStatementBuilder::BuildDdl(PSNonTerminalParseNode& in_node)
    {
        AEDdlStatementBuilder builder(GetDataEngine());
        m_nodePtr = builder.Build(&in_node);
    }

    void AEStatementBuilder::BuildDml(PSNonTerminalParseNode& in_node)
    {
        AEDmlStatementBuilder builder(GetDataEngine());
        m_nodePtr = builder.Build(&in_node);
    }

    // Serves the query kinds and the VALUES path alike. AEQueryBuilder makes its own scope, so
    // none is passed in or handed back.
    void AEStatementBuilder::BuildQuery(PSNonTerminalParseNode& in_node)
    {
        AEQueryBuilder builder(GetDataEngine());
        m_nodePtr = builder.Build(&in_node);
    }

    void AEStatementBuilder::BuildProcedure(PSNonTerminalParseNode& in_node)
    {
        AEProcedureBuilder builder(GetDataEngine());
        // Unlike the other builders, this one's result is not stored directly; it is wrapped in an
        // AEProcedureCall to become a statement.
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEProcedureCall(builder.Build(&in_node)));
    }

    // The order matters: BuildQuery fills m_nodePtr, and the naming pass then edits that finished
    // tree in place.
    void AEStatementBuilder::BuildTableValueListQuery(PSNonTerminalParseNode& in_node)
    {
        BuildQuery(in_node);
        QUARN_ASSERT(GetQueryScope().IsNull());
        // The scope used during the build was local to AEQueryBuilder, so a separate one is
        // created just to generate names. It lives until the naming pass ends.
        Support::SharedPtr<AEQueryScope> names = AEQueryScope::MakeTopLevelScope(GetDataEngine());
        NameUnnamedSetOperationColumns(m_nodePtr.Get(), *names);
    }

    // Walks the whole tree and names the unnamed columns of every union node it meets. The
    // statement is borrowed, so the caller keeps ownership, and a tree without a union node is
    // left unchanged.
    void AEStatementBuilder::NameUnnamedSetOperationColumns(AEStatement* in_statement, AEQueryScope& in_scope)
    {
        QUARN_ASSERT(in_statement);
        AETreeWalker walker(in_statement);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_UNION != node->GetNodeType())
            {
                continue;
            }
            AERelationalExpr* setOperation = node->GetAsRelationalExpr();
            const quarn_uint16 count = setOperation->GetColumnCount();
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                // The metadata is changed through the pointer the column returns, so the new name
                // belongs to the tree itself and nothing has to be stored back.
                DSI::DSIColumnMetadata* metadata = setOperation->GetColumn(i)->GetColumnMetadata();
                // Existing names are kept and use up no generated name: with three columns of
                // which only the second is named, GenerateExprName runs twice, for indexes 0 and
                // 2.
                if (metadata->m_unnamed)
                {
                    // One generated value goes into both name and label, so the two agree.
                    const quarn_wstring name = in_scope.GenerateExprName();
                    metadata->m_name = name;
                    metadata->m_label = name;
                    // Clearing the flag marks the column as named, so metadata reached again
                    // through another union node keeps its first name.
                    metadata->m_unnamed = false;
                }
            }
        }
    }
}
}
