// ETMaterializer: the entries through which the node-kind materializers reach
// one another.
#include "SQLEngine/ETree/ETMaterializer.h"

#include "SQLEngine/AETree/AENull.h"
#include "SQLEngine/AETree/AERelationalExpr.h"
#include "SQLEngine/AETree/AEValueExpr.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETRelationalExprMaterializer.h"
#include "SQLEngine/ETree/ETStatementMaterializer.h"
#include "SQLEngine/ETree/ETValueExprMaterializer.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/AETree/AEStatement.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "DSI/IStatement.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_context) : m_executorContext(in_context)
    {
        QUARN_ASSERT(in_context);
    }

    ETMaterializer::~ETMaterializer() = default;

    Support::AutoPtr<ETStatement> ETMaterializer::Materialize(AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        // A statement nested in the one being materialized is refused by the
        // statement materializer; the running statement keeps its context.
        if (nullptr == GetExecutorContext()->GetCurrentlyMaterializingStatement())
        {
            m_materializerContext.reset();
            m_materializerContext.reset(new ETMaterializerContext(m_executorContext));
        }
        ETStatementMaterializer materializer(this);
        return materializer.Materialize(in_statement);
    }

#define QUARN_ET_REFUSE_STATEMENT(Name, AEClass)                                    \
    Support::AutoPtr<ETStatement> ETMaterializer::Materialize##Name(AEClass*)       \
    {                                                                               \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                            \
    }
    QUARN_ET_MATERIALIZE_STATEMENT(QUARN_ET_REFUSE_STATEMENT)
#undef QUARN_ET_REFUSE_STATEMENT

    Support::AutoPtr<ETRelationalExpr> ETMaterializer::MaterializeRelationalExpr(AERelationalExpr* in_node,
                                                                                 IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETRelationalExprMaterializer materializer(this, in_container);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETValueExpr> ETMaterializer::MaterializeValueExpr(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->IsNullValue())
        {
            if (AENull* null = dynamic_cast<AENull*>(in_node))
            {
                return MaterializeNull(null);
            }
        }
        ETValueExprMaterializer materializer(this);
        return materializer.Materialize(in_node);
    }

    void ETMaterializer::TakeMaterializerContext(ETMaterializer& in_other)
    {
        if (&in_other == this)
        {
            return;
        }
        if (m_materializerContext.get() == in_other.m_materializerContext.get())
        {
            in_other.m_materializerContext.release();
            return;
        }
        m_materializerContext = std::move(in_other.m_materializerContext);
    }

    DSI::IConnection* ETMaterializer::GetParentConnection() const
    {
        DSIExtDataEngineContext* engineContext = GetExecutorContext()->GetDataEngineContext();
        QUARN_ASSERT(engineContext);
        DSI::IStatement* statement = engineContext->GetStatement();
        return (nullptr == statement) ? nullptr : statement->GetParentConnection();
    }

    Support::ILogger* ETMaterializer::GetLog() const { return GetExecutorContext()->GetLog(); }

    DSIExtExecutorContext* ETMaterializer::GetExecutorContext() const
    {
        QUARN_ASSERT(m_executorContext);
        return m_executorContext;
    }
}
}
