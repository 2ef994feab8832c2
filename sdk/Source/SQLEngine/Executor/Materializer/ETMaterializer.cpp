// ETMaterializer: the entries through which the node-kind materializers reach
// one another.
#include "SQLEngine/Materializer/ETMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedureCall.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Materializer/ETStatementMaterializer.h"
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "DSI/Core/IStatement.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_context) :
        m_executorContext(in_context), m_customOperatorProvider(&ETCustomOperatorProvider::GetStandard())
    {
        QUARN_ASSERT(in_context);
    }

    ETMaterializer::~ETMaterializer() = default;

    void ETMaterializer::SetCustomOperatorProvider(ETCustomOperatorProvider* in_provider)
    {
        if (nullptr == in_provider)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_customOperatorProvider = in_provider;
    }

    Support::AutoPtr<ETStatement> ETMaterializer::Materialize(AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        // A statement nested in the one being materialized is refused by the
        // statement materializer; the running statement keeps its context.
        if (nullptr == GetExecutorContext()->GetCurrentlyMaterializingStatement())
        {
            m_materializerContext.Reset();
            m_materializerContext.Reset(new ETMaterializerContext(m_executorContext));
        }
        ETStatementMaterializer materializer(this);
        return materializer.Materialize(in_statement);
    }

    Support::AutoPtr<ETStatement> ETMaterializer::MaterializeQuery(AEQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        AENode* operation = in_node->GetOperand();
        QUARN_ASSERT(operation);
        if (!operation->IsRelationalExpr())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<ETRelationalExpr> root = MaterializeRelationalExpr(operation->GetAsRelationalExpr(), nullptr);
        // The memory manager covers every node, so it comes after the whole tree.
        QUARN_ASSERT(m_materializerContext);
        Support::AutoPtr<ETMemoryManager> manager = m_materializerContext->BuildETreeMemManager();
        return Support::AutoPtr<ETStatement>(
            new ETQuery(std::move(root), std::move(manager)));
    }

    Support::AutoPtr<ETValueList> ETMaterializer::MaterializeValueList(AEValueList* in_list)
    {
        QUARN_ASSERT(in_list);
        Support::AutoPtr<ETValueList> list(new ETValueList());
        // The count is read anew before every element.
        for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
        {
            AENode* child = in_list->GetChild(i);
            QUARN_ASSERT(child);
            Support::AutoPtr<ETValueExpr> value = MaterializeValueExpr(child->GetAsValueExpr());
            list->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
        }
        return list;
    }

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

    Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node)
    {
        ETBooleanExprMaterializer materializer(this);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node,
                                                                           const std::set<AEBooleanExpr*>& in_keep)
    {
        ETBooleanExprMaterializer materializer(this);
        return materializer.Materialize(in_node, in_keep);
    }

    void ETMaterializer::TakeMaterializerContext(ETMaterializer& in_other)
    {
        if (&in_other == this)
        {
            return;
        }
        if (m_materializerContext.Get() == in_other.m_materializerContext.Get())
        {
            in_other.m_materializerContext.Detach();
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

    Support::AutoPtr<ETStatement> ETMaterializer::MaterializeProcedureCall(AEProcedureCall* in_node)
    {
        QUARN_ASSERT(in_node);
        AEProcedure* procedure = in_node->GetOperand();
        QUARN_ASSERT(procedure);
        Support::AutoPtr<ETRelationalExpr> node = MaterializeProcedure(procedure);
        return Support::AutoPtr<ETStatement>(new ETProcedureCall(std::move(node)));
    }
}
}
