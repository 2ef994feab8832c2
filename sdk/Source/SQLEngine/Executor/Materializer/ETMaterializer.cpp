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
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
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
namespace
{
    // How far the walk follows a column down (derived tables, set
    // operations), so that its stack stays bounded whatever the text nests;
    // a cast below it (a chain of hundreds of UNION arms) cuts untold.
    const int MOST_RESULT_CAST_DEPTH = 256;

    // Turns an AETree statement into an ETree. Materialize starts a fresh materializer context,
    // unless a statement is already being materialized, and hands the node to a statement
    // materializer; the relational, value and boolean entries likewise make a materializer on the
    // stack and pass it this object, so nested nodes can come back through the same entries.
    // MaterializeQuery first collects the casts whose values reach the result columns, stores them
    // in that context, builds the tree, and last takes the memory manager out of the context. Two
    // mutually recursive walkers collect the casts, one over values and one over relations,
    // sharing a depth count and an output set.
    void CollectResultCasts(AERelationalExpr* in_relation, quarn_uint16 in_column, int in_depth,
                            std::set<const AENode*>& io_casts);

    /// The casts whose value in_value is, as it is: itself, renamed, or a
    /// column that stands for one of a relation below.
    void CollectValueCasts(AEValueExpr* in_value, int in_depth, std::set<const AENode*>& io_casts)
    {
        // Renames and proxies are followed by moving in_value on, not by a deeper call. The depth
        // still grows with each step, so even a chain that led back to itself would end at the
        // limit.
        while ((nullptr != in_value) && (in_depth < MOST_RESULT_CAST_DEPTH))
        {
            // Counted before the node is looked at. From a projection at depth 0 the value starts
            // at 1; a rename raises it to 2, a column under that to 3, and the relation the column
            // names is then entered at depth 3.
            ++in_depth;
            switch (in_value->GetNodeType())
            {
                // The continue goes to the while loop around the switch, where the new in_value is
                // tested for null before it is used.
                case AE_NT_VX_RENAME:
                    in_value = in_value->GetAsUnaryValueExpr()->GetOperand();
                    continue;
                case AE_NT_VX_PROXYCOLUMN:
                    in_value = in_value->GetAsProxyColumn()->GetRefExpr();
                    continue;
                case AE_NT_VX_COLUMN:
                {
                    AEColumn* column = in_value->GetAsColumn();
                    // A column bound to no named relation has nothing below it to follow, so the
                    // walk ends there without adding a cast.
                    if (column->HasNamedRelation() && (nullptr != column->GetNamedRelationalExpr()))
                    {
                        CollectResultCasts(column->GetNamedRelationalExpr(), column->GetColumnNum(), in_depth,
                                           io_casts);
                    }
                    return;
                }
                case AE_NT_VX_CAST_FN:
                    // The walk stops at the outermost cast: a cast inside its operand has its
                    // value changed by this one and so does not reach the result as it is. The set
                    // is keyed by node address, so a cast reached from two columns is held once.
                    io_casts.insert(in_value);
                    return;
                case AE_NT_VX_SCALAR_FN:
                {
                    // A conversion may also come as a scalar function, and then the function id
                    // tells it apart. The other scalar functions compute a new value, so a cast
                    // among their arguments is not collected.
                    const QRScalarFnId id = in_value->GetAsScalarFn()->GetScalarFnID();
                    if ((QR_FN_CAST == id) || (QR_FN_CONVERT == id))
                    {
                        io_casts.insert(in_value);
                    }
                    return;
                }
                default:
                    return;
            }
        }
    }

    /// The casts whose values are the relation's column as they are: through
    /// a projection, a sort, TOP, DISTINCT, a filter, a derived table and
    /// every arm of a UNION. A column made by anything else (an aggregate, a
    /// join) holds no cast's value as such.
    void CollectResultCasts(AERelationalExpr* in_relation, quarn_uint16 in_column, int in_depth,
                            std::set<const AENode*>& io_casts)
    {
        // Past the limit the walk gives up quietly: the casts further down are missing from the
        // set, but nothing fails.
        if ((nullptr == in_relation) || (in_depth >= MOST_RESULT_CAST_DEPTH))
        {
            return;
        }
        switch (in_relation->GetNodeType())
        {
            case AE_NT_RX_PROJECT:
            {
                AEValueList* list = in_relation->GetAsProject()->GetProjectionList();
                // A column number past the end of the select list is passed over instead of being
                // treated as an error.
                if ((nullptr != list) && (in_column < list->GetChildCount()))
                {
                    CollectValueCasts(list->GetChild(in_column)->GetAsValueExpr(), in_depth + 1, io_casts);
                }
                return;
            }
            // These operators hand on their operand's columns in the same positions, so in_column
            // stays as it is and just the depth changes.
            case AE_NT_SORT:
            case AE_NT_TOPNSORT:
            case AE_NT_RX_TOP:
            case AE_NT_RX_DISTINCT:
            case AE_NT_RX_SELECT:
                CollectResultCasts(in_relation->GetAsUnaryRelationalExpr()->GetOperand(), in_column, in_depth + 1,
                                   io_casts);
                return;
            case AE_NT_RX_SUBQUERY:
                CollectResultCasts(in_relation->GetAsSubQuery()->GetOperand(), in_column, in_depth + 1, io_casts);
                return;
            case AE_NT_RX_UNION:
            {
                // The arms match by position, so both are searched for the same column number.
                // Each nested union costs one level: with four arms nested to the left, the first
                // arm is reached at depth 3 and the last at depth 1.
                AEUnion* both = in_relation->GetAsUnion();
                CollectResultCasts(both->GetLeftOperand(), in_column, in_depth + 1, io_casts);
                CollectResultCasts(both->GetRightOperand(), in_column, in_depth + 1, io_casts);
                return;
            }
            default:
                return;
        }
    }
}

    // Starts with the standard operator provider and without a materializer context; the context
    // comes from Materialize or from TakeMaterializerContext, and MaterializeQuery requires it.
    ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_context) :
        m_executorContext(in_context), m_customOperatorProvider(&ETCustomOperatorProvider::GetStandard())
    {
        QUARN_ASSERT(in_context);
    }

    ETMaterializer::~ETMaterializer() = default;

    void ETMaterializer::SetCustomOperatorProvider(ETCustomOperatorProvider* in_provider)
    {
        // Refused before the assignment, so after the throw the earlier provider is still in place
        // and the member does not become null.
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
            // Emptied first, so that the old context is gone before the new one is constructed;
            // with the second Reset alone, both would exist for a moment.
            m_materializerContext.Reset();
            m_materializerContext.Reset(new ETMaterializerContext(m_executorContext));
        }
        ETStatementMaterializer materializer(this);
        return materializer.Materialize(in_statement);
    }

    // Needs the context that Materialize sets up, and uses it up: building the memory manager at
    // the end closes the root scope, so a context serves one query.
    Support::AutoPtr<ETStatement> ETMaterializer::MaterializeQuery(AEQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        AENode* operation = in_node->GetOperand();
        QUARN_ASSERT(operation);
        if (!operation->IsRelationalExpr())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(m_materializerContext);
        AERelationalExpr* relation = operation->GetAsRelationalExpr();
        std::set<const AENode*> casts;
        // Each result column is walked from depth 0, so a deeply nested one does not use up the
        // depth of the next. All of them add to the same set.
        for (quarn_uint16 column = 0; column < relation->GetColumnCount(); ++column)
        {
            CollectResultCasts(relation, column, 0, casts);
        }
        // Stored ahead of the next call, because the materializers of the columns run inside it
        // and the set would come too late afterwards.
        m_materializerContext->SetResultCasts(std::move(casts));
        // Nothing stands above the root of the query, so there is no container with filters or a
        // sort to push down to it.
        Support::AutoPtr<ETRelationalExpr> root = MaterializeRelationalExpr(relation, nullptr);
        // The memory manager covers every node, so it comes after the whole tree.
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
            // Ownership passes from the AutoPtr to the SharedPtr: Detach gives the pointer up, so
            // the value has one owner at a time. The values keep the order of the source list.
            list->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
        }
        return list;
    }

    // in_container carries the filters and the sort the parent offers to this relation; null means
    // that it offers none.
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
        // IsNullValue alone does not settle the node's class, so the cast decides: an AENull takes
        // the short way, and a node of another class that reports a null value still goes to the
        // general materializer.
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

    // Moves the context of in_other into this object, which leaves in_other without one. A context
    // held here before is released by the move, unless both held the same one.
    void ETMaterializer::TakeMaterializerContext(ETMaterializer& in_other)
    {
        // Taking from itself must change nothing, above all not drop the context.
        if (&in_other == this)
        {
            return;
        }
        // With the same context on both sides, the other one lets go without destroying it, so it
        // ends with a single owner. Two empty pointers also compare equal and come through here
        // unharmed.
        if (m_materializerContext.Get() == in_other.m_materializerContext.Get())
        {
            in_other.m_materializerContext.Detach();
            return;
        }
        m_materializerContext = std::move(in_other.m_materializerContext);
    }

    // Gives null when the engine context has no statement. The conversion helpers pass the result
    // on as it is, so null has to be expected there.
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

    // The call's one operand is materialized as a relation, and the statement node then takes that
    // relation over.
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
