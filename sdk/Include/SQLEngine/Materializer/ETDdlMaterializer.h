// ETDdlMaterializer: turns the five algebraic DDL statements into the
// execution statements that perform them at execution (ETDdlStatements.h,
// ETCreateTableAsSelectStatement.h). Apart from CREATE TABLE AS SELECT, whose
// query is materialized here and whose new table's columns are made from the
// query's, it only copies the statement's names and definitions: the data
// engine is not called before the statement runs. The materializer's DDL
// entries make one on the stack per statement.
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

    class ETDdlMaterializer : public AENodeVisitor
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETDdlMaterializer(ETMaterializer* in_materializer);
        ~ETDdlMaterializer() override;

        /// The execution statement of a DDL statement, handed to the caller;
        /// a null statement throws the invalid-argument error, a statement of
        /// another kind "InvalidOperation".
        Support::AutoPtr<ETStatement> Materialize(AEStatement* in_statement);

        void VisitCreateIndex(AECreateIndex* in_node) override;
        void VisitCreateTable(AECreateTable* in_node) override;
        void VisitCreateTableAsSelect(AECreateTableAsSelect* in_node) override;
        void VisitDropIndex(AEDropIndex* in_node) override;
        void VisitDropTable(AEDropTable* in_node) override;

    private:
        ETMaterializer* m_materializer;
        Support::AutoPtr<ETStatement> m_etDdlStatement;
    };
}
}
