// ETDmlMaterializer: turns the algebraic INSERT, INSERT ... DEFAULT VALUES,
// searched DELETE, UPDATE and UPSERT, plain or wrapped to return the rows
// they modify, into their execution-tree statements, and one SET clause into
// its execution node. The target is materialized with the WHERE conjuncts
// offered for push-down; what no table took stays as the statement's
// condition (TRUE when all of it went down). Values are converted to the
// target columns' types. Made on the stack for one call.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEModifiedRows;
    class AEStatement;
    class AESetClause;
    class AEValueList;
    class ETMaterializer;
    class ETModifiedRowsStatement;
    class ETRowCountStatement;
    class ETSetClause;
    class ETStatement;

    class ETDmlMaterializer : public AENodeVisitor
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETDmlMaterializer(ETMaterializer* in_materializer);
        ~ETDmlMaterializer() override;

        /// The row-count statement of an INSERT, INSERT ... DEFAULT VALUES,
        /// DELETE, UPDATE or UPSERT; any other kind is refused ("DefaultVisit").
        /// A null statement throws the invalid-argument error.
        Support::AutoPtr<ETStatement> Materialize(AEStatement* in_statement);

        /// The modified-rows form of the wrapped statement, handing back the
        /// node's columns of the changed rows.
        Support::AutoPtr<ETStatement> Materialize(AEModifiedRows* in_node);

        /// The clause's value, converted to its column's type, for that column.
        Support::AutoPtr<ETSetClause> Materialize(AESetClause* in_clause);

        void VisitInsert(AEInsert* in_node) override;
        void VisitInsertDefaults(AEInsertDefaults* in_node) override;
        void VisitSearchedDelete(AESearchedDelete* in_node) override;
        void VisitSearchedUpdate(AESearchedUpdate* in_node) override;
        void VisitSearchedUpsert(AESearchedUpsert* in_node) override;

    private:
        template <typename Node>
        void MaterializeETSearchedUpdate(Node* in_node);

        ETMaterializer* m_materializer;
        Support::AutoPtr<ETStatement> m_etDmlStatement;
        /// The columns the enclosing modified-rows node hands back; null for
        /// a plain statement.
        AEValueList* m_returnedColumns = nullptr;
    };
}
}
