// ETCacheInvalidationListener: one walk of an algebraic expression finds the
// relations and parameters it reads; it either collects the algebraic nodes
// (for the filters a table access takes over) or the execution nodes that
// notify a listener (for the nodes that keep a value computed from them).
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A parameter number that no statement parameter carries.
    constexpr quarn_uint16 NO_PARAMETER_NUMBER = 0xFFFF;

    /// The execution node of a relation; a relation not yet materialized is
    /// a fault of the order of materialization.
    ETRelationalExpr* MaterializedOf(void* in_recorded, AERelationalExpr* in_relation)
    {
        // The node recorded on the column itself takes precedence; the relation is asked only when
        // nothing was recorded.
        void* relation = in_recorded;
        if ((nullptr == relation) && (nullptr != in_relation))
        {
            relation = in_relation->GetMaterializedRelationalExpr();
        }
        if (nullptr == relation)
        {
            QR_THROW_LOGIC_ERROR();
        }
        // A cast from void* adjusts no address, so whoever records the node must store it as an
        // ETRelationalExpr pointer, not as a pointer to some derived class.
        return static_cast<ETRelationalExpr*>(relation);
    }

    /// The collections of one walk: either the algebraic sets or the
    /// execution-tree sets are given.
    struct DependencySets
    {
        // The sets belong to the caller and are only borrowed for the walk. A non-null pointer
        // here selects the algebraic mode for relations.
        std::set<AERelationalExpr*>* m_aeRelations = nullptr;
        std::set<AEParameter*>* m_aeParameters = nullptr;
        std::set<ETRelationalExpr*>* m_etRelations = nullptr;
        std::set<ETParameterData*>* m_etParameters = nullptr;
        // Used only in the execution mode, to find the run-time data of a parameter. When it is
        // null, parameters are passed over and only relations are collected.
        AEStatement* m_statement = nullptr;
    };

    // The two modes treat a missing relation differently. The algebraic mode skips it, while the
    // execution mode can still succeed through the recorded node and throws only if that is
    // missing too.
    void AddRelation(DependencySets& io_sets, AERelationalExpr* in_relation, void* in_recorded)
    {
        if (nullptr != io_sets.m_aeRelations)
        {
            if (nullptr != in_relation)
            {
                io_sets.m_aeRelations->insert(in_relation);
            }
        }
        else
        {
            io_sets.m_etRelations->insert(MaterializedOf(in_recorded, in_relation));
        }
    }

    // Walks the whole expression once and reacts to columns, proxy columns and parameters alone;
    // other node types add nothing themselves, but the walk goes on past them. Since the results
    // are sets, a relation read by several columns is kept once: for T.A + T.B > ?, the result is
    // the relation T and one parameter.
    void ExtractDependenciesHelper(AENode* in_expression, AERelationalExpr* in_excluded, DependencySets& io_sets)
    {
        QUARN_ASSERT((io_sets.m_aeParameters && io_sets.m_aeRelations) ||
                     (io_sets.m_etRelations && io_sets.m_etParameters));
        QUARN_ASSERT(in_expression);
        for (AETreeWalker walker(in_expression); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            switch (node->GetNodeType())
            {
                case AE_NT_VX_COLUMN:
                case AE_NT_VX_PROXYCOLUMN:
                {
                    AERelationalExpr* relation = nullptr;
                    void* recorded = nullptr;
                    AEValueExpr* value = node->GetAsValueExpr();
                    // Both kinds of column offer a relation and a recorded execution node, but
                    // through different accessors, so they are brought to one shape here before
                    // the common test.
                    if (AE_NT_VX_COLUMN == node->GetNodeType())
                    {
                        relation = value->GetAsColumn()->GetNamedRelationalExpr();
                        recorded = value->GetAsColumn()->GetMaterializedRelationalExpr();
                    }
                    else
                    {
                        relation = value->GetAsProxyColumn()->GetRelationalExpr();
                        recorded = value->GetAsProxyColumn()->GetMaterializedRelationalExpr();
                    }
                    // The null test comes first for a reason: without it, a column with no
                    // relation would equal a null in_excluded and be dropped, although its
                    // recorded node may still be usable.
                    if ((nullptr == in_excluded) || (relation != in_excluded))
                    {
                        AddRelation(io_sets, relation, recorded);
                    }
                    break;
                }
                case AE_NT_VX_PARAMETER:
                {
                    AEParameter* parameter = node->GetAsValueExpr()->GetAsParameter();
                    if (nullptr != io_sets.m_aeParameters)
                    {
                        // The algebraic mode takes every parameter, even one without a number; the
                        // number matters only where run-time data has to be looked up.
                        io_sets.m_aeParameters->insert(parameter);
                    }
                    else if ((NO_PARAMETER_NUMBER != parameter->GetIndex()) && (nullptr != io_sets.m_statement))
                    {
                        io_sets.m_etParameters->insert(io_sets.m_statement->GetOrCreateParameterData(parameter).Get());
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
}

    // Collects first and registers afterwards. If the walk meets a relation that is not
    // materialized, it throws before this listener has been registered anywhere. The sets also
    // ensure that one call registers the listener once per relation and once per parameter,
    // however often the expression names them.
    void ETCacheInvalidationListener::RegisterDependencies(AENode* in_expression, AERelationalExpr* in_excluded,
                                                           AEStatement* in_statement)
    {
        std::set<ETRelationalExpr*> relations;
        std::set<ETParameterData*> parameters;
        DependencySets sets;
        sets.m_etRelations = &relations;
        sets.m_etParameters = &parameters;
        sets.m_statement = in_statement;
        ExtractDependenciesHelper(in_expression, in_excluded, sets);
        for (ETRelationalExpr* relation : relations)
        {
            QUARN_ASSERT(relation);
            relation->RegisterCacheInvalidationListener(this);
        }
        for (ETParameterData* parameter : parameters)
        {
            QUARN_ASSERT(parameter);
            parameter->RegisterCacheInvalidationListener(this);
        }
    }

    // For relations already collected in algebraic form, for example by ExtractDependencies. No
    // column is at hand here to supply a recorded node, so each relation must have been
    // materialized before this call.
    void ETCacheInvalidationListener::RegisterDependencies(const std::set<AERelationalExpr*>& in_relations)
    {
        for (AERelationalExpr* relation : in_relations)
        {
            QUARN_ASSERT(relation);
            MaterializedOf(nullptr, relation)->RegisterCacheInvalidationListener(this);
        }
    }

    // Adds to the output sets without clearing them, so a caller can gather the dependencies of
    // several expressions in the same pair. Nothing needs to be materialized yet.
    void ETCacheInvalidationListener::ExtractDependencies(AENode* in_expression, AERelationalExpr* in_excluded,
                                                          std::set<AERelationalExpr*>& out_relations,
                                                          std::set<AEParameter*>& out_parameters)
    {
        DependencySets sets;
        sets.m_aeRelations = &out_relations;
        sets.m_aeParameters = &out_parameters;
        ExtractDependenciesHelper(in_expression, in_excluded, sets);
    }
}
}
