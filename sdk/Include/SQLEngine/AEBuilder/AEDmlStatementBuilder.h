// AEDmlStatementBuilder: builds DML statements (INSERT, UPDATE, DELETE, MERGE, UPSERT and their return escapes) into statements over the
// data engine that prepares them. Every statement makes its own top-level
// scope, opened for writing, and passes the read-only check before any of
// its parts is looked at.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Called once by an INSERT, UPDATE or DELETE build with the statement's
    /// own scope (the one that holds its target). Not owned by the builder
    /// and never deleted through this interface.
    class DmlScopeFunctor
    {
    public:
        virtual void operator()(Support::SharedPtr<AEQueryScope> in_scope) = 0;

    protected:
        ~DmlScopeFunctor() = default;
    };

    class AEDmlStatementBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEDmlStatementBuilder(DSIExtDataSource* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildDelete(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor);
        void BuildInsert(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor);
        void BuildUpdate(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor);
        void BuildUpsert(PSNonTerminalParseNode& in_node);
        void BuildMerge(PSNonTerminalParseNode& in_node);
        void BuildModifiedRows(PSNonTerminalParseNode& in_node);

        /// The assignments: column names in the column scope, values in the
        /// value scope; validated after the last one.
        Support::AutoPtr<AESetClauseList> BuildSetClauseList(PSParseNode* in_node,
                                                             const Support::SharedPtr<AEQueryScope>& in_columnScope,
                                                             const Support::SharedPtr<AEQueryScope>& in_valueScope);

        /// The insert action of a MERGE; leaves both lists as they are for
        /// an absent clause.
        void BuildWhenNotMatchedClause(PSParseNode* in_node, const Support::SharedPtr<AEQueryScope>& in_columnScope,
                                       const Support::SharedPtr<AEQueryScope>& in_valueScope, AETable* in_target,
                                       Support::AutoPtr<AEValueList>& io_columns, Support::AutoPtr<AEValueList>& io_values);

        /// The MERGE target, registered under its correlation name when it
        /// has one, with every column marked as updated.
        void BuildTargetTable(Support::AutoPtr<AETable>& out_table, PSNonTerminalParseNode& in_node,
                              const Support::SharedPtr<AEQueryScope>& in_scope);

        /// The statement scope: top-level, tables opened for writing.
        Support::SharedPtr<AEQueryScope> MakeStatementScope();

        /// The target table of child 0, added to the scope under its name.
        Support::AutoPtr<AETable> BuildTarget(PSParseNode* in_node, const Support::SharedPtr<AEQueryScope>& in_scope);

        void CheckReadOnly(const char16_t* in_statementKind);
    };
}
}
