// ETStatementMaterializer: one dispatch per algebraic statement kind.
#include "SQLEngine/Materializer/ETStatementMaterializer.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// Clears the executor context's record of the statement being
        /// materialized when it goes out of scope.
        class MaterializingStatementGuard
        {
        public:
            MaterializingStatementGuard(DSIExtExecutorContext* in_context, AEStatement* in_statement) :
                m_context(in_context)
            {
                m_context->SetCurrentlyMaterializingStatement(in_statement);
            }
            ~MaterializingStatementGuard() { m_context->SetCurrentlyMaterializingStatement(nullptr); }

            MaterializingStatementGuard(const MaterializingStatementGuard&) = delete;
            MaterializingStatementGuard& operator=(const MaterializingStatementGuard&) = delete;

        private:
            DSIExtExecutorContext* m_context;
        };
    }

    ETStatementMaterializer::ETStatementMaterializer(ETMaterializer* in_materializer) :
        m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETStatementMaterializer::~ETStatementMaterializer() = default;

    Support::AutoPtr<ETStatement> ETStatementMaterializer::Materialize(AEStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        QUARN_ASSERT(context);
        {
            // A refused record throws before the guard exists, leaving the
            // other statement's record in place.
            MaterializingStatementGuard guard(context, in_statement);
            in_statement->AcceptVisitor(*this);
        }
        QUARN_ASSERT(!m_etStatement.IsNull());
        return std::move(m_etStatement);
    }

    void ETStatementMaterializer::Keep(Support::AutoPtr<ETStatement> in_statement)
    {
        if (in_statement.Get() != m_etStatement.Get())
        {
            m_etStatement = std::move(in_statement);
        }
        else
        {
            in_statement.Detach();
        }
    }

#define QUARN_ET_STATEMENT_VISIT(Name, AEClass)                 \
    void ETStatementMaterializer::Visit##Name(AEClass* in_node) \
    {                                                           \
        QUARN_ASSERT(in_node);                                  \
        Keep(m_materializer->Materialize##Name(in_node));       \
    }
    QUARN_ET_MATERIALIZE_STATEMENT(QUARN_ET_STATEMENT_VISIT)
#undef QUARN_ET_STATEMENT_VISIT

#define QUARN_ET_STATEMENT_REFUSE(Name, AEClass)                \
    void ETStatementMaterializer::Visit##Name(AEClass* in_node) \
    {                                                           \
        QUARN_ASSERT(in_node);                                  \
        QR_THROW_INVALID_OPERATION("Visit" #Name);              \
    }
    QUARN_ET_STATEMENT_REFUSE(AlterTable, AEAlterTable)
    QUARN_ET_STATEMENT_REFUSE(CreateView, AECreateView)
    QUARN_ET_STATEMENT_REFUSE(DropView, AEDropView)
    QUARN_ET_STATEMENT_REFUSE(Grant, AEGrant)
    QUARN_ET_STATEMENT_REFUSE(Merge, AEMerge)
    QUARN_ET_STATEMENT_REFUSE(Revoke, AERevoke)
    QUARN_ET_STATEMENT_REFUSE(SetCatalog, AESetCatalog)
    QUARN_ET_STATEMENT_REFUSE(SetSchema, AESetSchema)
#undef QUARN_ET_STATEMENT_REFUSE
}
}
