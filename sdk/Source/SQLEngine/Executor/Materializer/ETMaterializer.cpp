// ETMaterializer: the entries through which the node-kind materializers reach
// one another.
#include "SQLEngine/ETree/ETMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AEExistsPredicate.h"
#include "SQLEngine/AETree/AEInPredicate.h"
#include "SQLEngine/AETree/AELikePredicate.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AENot.h"
#include "SQLEngine/AETree/AENull.h"
#include "SQLEngine/AETree/AENullPredicate.h"
#include "SQLEngine/AETree/AEOr.h"
#include "SQLEngine/AETree/AEQuantifiedComparison.h"
#include "SQLEngine/ETree/ETAnd.h"
#include "SQLEngine/ETree/ETBooleanTrue.h"
#include "SQLEngine/AETree/AEQuery.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/ETQuery.h"
#include "SQLEngine/ETree/ETValueList.h"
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
    ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_context) :
        m_executorContext(in_context), m_customOperatorProvider(&ETCustomOperatorProvider::GetStandard())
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
    QUARN_ET_REFUSE_STATEMENT(CreateIndex, AECreateIndex)
    QUARN_ET_REFUSE_STATEMENT(CreateTable, AECreateTable)
    QUARN_ET_REFUSE_STATEMENT(CreateTableAsSelect, AECreateTableAsSelect)
    QUARN_ET_REFUSE_STATEMENT(DropIndex, AEDropIndex)
    QUARN_ET_REFUSE_STATEMENT(DropTable, AEDropTable)
    QUARN_ET_REFUSE_STATEMENT(Insert, AEInsert)
    QUARN_ET_REFUSE_STATEMENT(InsertDefaults, AEInsertDefaults)
    QUARN_ET_REFUSE_STATEMENT(SearchedDelete, AESearchedDelete)
    QUARN_ET_REFUSE_STATEMENT(SearchedUpdate, AESearchedUpdate)
    QUARN_ET_REFUSE_STATEMENT(SearchedUpsert, AESearchedUpsert)
    QUARN_ET_REFUSE_STATEMENT(ModifiedRows, AEModifiedRows)
#undef QUARN_ET_REFUSE_STATEMENT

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
        std::unique_ptr<ETMemoryManager> manager = m_materializerContext->BuildETreeMemManager();
        return Support::AutoPtr<ETStatement>(
            new ETQuery(std::move(root), Support::AutoPtr<ETMemoryManager>(manager.release())));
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

namespace
{
    /// Hands a condition to the materializer's operation of its kind.
    class BooleanDispatch : public AENodeVisitor
    {
    public:
        explicit BooleanDispatch(ETMaterializer* in_materializer) : m_materializer(in_materializer) {}

#define QUARN_ET_DISPATCH_BOOLEAN(Name, AEClass) \
    void Visit##Name(AEClass* in_node) override { m_result = m_materializer->Materialize##Name(in_node); }
        QUARN_ET_DISPATCH_BOOLEAN(And, AEAnd)
        QUARN_ET_DISPATCH_BOOLEAN(BooleanTrue, AEBooleanTrue)
        QUARN_ET_DISPATCH_BOOLEAN(Comparison, AEComparison)
        QUARN_ET_DISPATCH_BOOLEAN(ExistsPredicate, AEExistsPredicate)
        QUARN_ET_DISPATCH_BOOLEAN(InPredicate, AEInPredicate)
        QUARN_ET_DISPATCH_BOOLEAN(LikePredicate, AELikePredicate)
        QUARN_ET_DISPATCH_BOOLEAN(Not, AENot)
        QUARN_ET_DISPATCH_BOOLEAN(NullPredicate, AENullPredicate)
        QUARN_ET_DISPATCH_BOOLEAN(Or, AEOr)
        QUARN_ET_DISPATCH_BOOLEAN(QuantifiedComparison, AEQuantifiedComparison)
#undef QUARN_ET_DISPATCH_BOOLEAN

        Support::AutoPtr<ETBooleanExpr> m_result;

    private:
        ETMaterializer* m_materializer;
    };
}

    Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        BooleanDispatch dispatch(this);
        in_node->AcceptVisitor(dispatch);
        QUARN_ASSERT(!dispatch.m_result.IsNull());
        return std::move(dispatch.m_result);
    }

    Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node,
                                                                           const std::set<AEBooleanExpr*>& in_keep)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Only the AND tree is flattened; the right operand is taken first and
        // each conjunct taken becomes the left operand over those before it.
        std::vector<AEBooleanExpr*> stack{in_node};
        Support::AutoPtr<ETBooleanExpr> accumulated;
        while (!stack.empty())
        {
            AEBooleanExpr* node = stack.back();
            stack.pop_back();
            if (AE_NT_BX_AND == node->GetNodeType())
            {
                AEAnd* conjunction = static_cast<AEAnd*>(node);
                stack.push_back(conjunction->GetLeftOperand());
                stack.push_back(conjunction->GetRightOperand());
            }
            else if (0 != in_keep.count(node))
            {
                Support::AutoPtr<ETBooleanExpr> conjunct = MaterializeBooleanExpr(node);
                if (accumulated.IsNull())
                {
                    accumulated = std::move(conjunct);
                }
                else
                {
                    accumulated.Reset(new ETAnd(std::move(conjunct), std::move(accumulated)));
                }
            }
        }
        if (accumulated.IsNull())
        {
            return Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
        }
        return accumulated;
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
