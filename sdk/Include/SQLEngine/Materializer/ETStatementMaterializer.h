// ETStatementMaterializer: hands an algebraic statement to the materializer's
// entry of its kind, while the executor context records the statement as the
// one being materialized.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
    class ETMaterializer;
    class ETStatement;

    class ETStatementMaterializer : public AENodeVisitor
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETStatementMaterializer(ETMaterializer* in_materializer);
        ~ETStatementMaterializer() override;

        /// The statement built for in_statement. The executor context refuses
        /// a statement while another is being materialized; its record is
        /// cleared again on every path.
        Support::AutoPtr<ETStatement> Materialize(AEStatement* in_statement);

        void VisitCreateIndex(AECreateIndex* in_node) override;
        void VisitCreateTable(AECreateTable* in_node) override;
        void VisitCreateTableAsSelect(AECreateTableAsSelect* in_node) override;
        void VisitDropIndex(AEDropIndex* in_node) override;
        void VisitDropTable(AEDropTable* in_node) override;
        void VisitModifiedRows(AEModifiedRows* in_node) override;
        void VisitSearchedUpsert(AESearchedUpsert* in_node) override;
        void VisitInsert(AEInsert* in_node) override;
        void VisitInsertDefaults(AEInsertDefaults* in_node) override;
        void VisitSearchedDelete(AESearchedDelete* in_node) override;
        void VisitSearchedUpdate(AESearchedUpdate* in_node) override;
        void VisitQuery(AEQuery* in_node) override;
        void VisitProcedureCall(AEProcedureCall* in_node) override;

        // Statement kinds that have no execution form: refused naming the visit.
        void VisitAlterTable(AEAlterTable* in_node) override;
        void VisitCreateView(AECreateView* in_node) override;
        void VisitDropView(AEDropView* in_node) override;
        void VisitGrant(AEGrant* in_node) override;
        void VisitMerge(AEMerge* in_node) override;
        void VisitRevoke(AERevoke* in_node) override;
        void VisitSetCatalog(AESetCatalog* in_node) override;
        void VisitSetSchema(AESetSchema* in_node) override;

    private:
        void Keep(Support::AutoPtr<ETStatement> in_statement);

        ETMaterializer* m_materializer;
        Support::AutoPtr<ETStatement> m_etStatement;
    };
}
}
