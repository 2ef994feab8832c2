// AEStatement: the root of every algebraic tree (a query, an INSERT, an
// UPDATE, a procedure call, a CREATE or DROP ...). Besides the statement
// downcasts and the executed-statement record, it keeps the data that one
// materialization of the tree needs and that must live as long as the
// statement: the parameter data by parameter number, nodes made during
// materialization, value expressions a rewrite took out of the tree, and the
// named relations with bound columns. None of that belongs to the tree's
// meaning, so a copy starts without it.
#pragma once

#include <map>
#include <vector>

#include "DSI/Core/DSIStatementKinds.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement : public AENode
    {
    public:
        ~AEStatement() override;

        AEStatement* Clone() const override = 0;

        bool IsStatement() const override { return true; }
        AE_OVERRIDE_DOWNCAST(Statement)

        AE_DECLARE_DOWNCAST(AlterTable);
        AE_DECLARE_DOWNCAST(CreateIndex);
        AE_DECLARE_DOWNCAST(CreateTable);
        AE_DECLARE_DOWNCAST(CreateTableAsSelect);
        AE_DECLARE_DOWNCAST(CreateView);
        AE_DECLARE_DOWNCAST(DropIndex);
        AE_DECLARE_DOWNCAST(DropTable);
        AE_DECLARE_DOWNCAST(DropView);
        AE_DECLARE_DOWNCAST(Grant);
        AE_DECLARE_DOWNCAST(Insert);
        AE_DECLARE_DOWNCAST(InsertDefaults);
        AE_DECLARE_DOWNCAST(Merge);
        AE_DECLARE_DOWNCAST(ModifiedRows);
        AE_DECLARE_DOWNCAST(Procedure);
        AE_DECLARE_DOWNCAST(Query);
        AE_DECLARE_DOWNCAST(Revoke);
        AE_DECLARE_DOWNCAST(RowCountStatement);
        AE_DECLARE_DOWNCAST(SearchedDelete);
        AE_DECLARE_DOWNCAST(SearchedUpdate);
        AE_DECLARE_DOWNCAST(SearchedUpsert);
        AE_DECLARE_DOWNCAST(SetCatalog);
        AE_DECLARE_DOWNCAST(SetSchema);

        /// The statement's kind as the diagnostic header reports it; one of
        /// the process-wide records, never built per call.
        virtual const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const = 0;

        /// Keeps a node made during materialization for the statement's
        /// lifetime; null is ignored.
        void AddOwnedNode(AENode* in_node);

        /// Keeps a value expression a rewrite removed from the tree, which
        /// execution nodes may still reach.
        void AddRetainedValueExpr(Support::SharedPtr<AEValueExpr> in_expr);

        /// The one parameter data of the parameter's number, made from its
        /// bound input on the first request since the last reset. A failed
        /// query of the parameter (during passdown) leaves the number without
        /// data, so the next request makes it.
        template <typename Parameter>
        Support::SharedPtr<ETParameterData> GetOrCreateParameterData(Parameter* in_parameter)
        {
            if (nullptr == in_parameter)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            Support::SharedPtr<ETParameterData>& entry = ParameterDataSlot(in_parameter->GetIndex());
            if (entry.IsNull())
            {
                quarn_int32 length = 0;
                const void* data = in_parameter->GetInputData(length);
                const bool useDefault = in_parameter->UseDefaultValue();
                entry.Reset(new ETParameterData(data, length, useDefault, in_parameter->GetSourceValue()));
                entry->SetParameterNumber(in_parameter->GetIndex());
            }
            return entry;
        }

        /// The same for a dynamic parameter, whose bound input is a typed
        /// value: its bytes are copied (a null value gives null data).
        Support::SharedPtr<ETParameterData> GetOrCreateParameterData(AEParameter* in_parameter);

        /// The parameter data the last materialization made, by parameter number.
        const std::map<quarn_uint16, Support::SharedPtr<ETParameterData>>& GetParameterDataMap() const
        {
            return m_parameterDataMap;
        }

        /// The named relations of the tree with bound columns, in pre-order;
        /// refilled on every call.
        const std::vector<AENamedRelationalExpr*>& CollectNamedRelationalExprs();

        /// Empties what the last materialization left and clears every
        /// node's link to its execution node, the count and skip of TOP
        /// nodes included (no walk reaches them).
        void ResetMaterializationState();

        /// A process-wide record of a kind, for GetExecutedSQLInfo.
        static DSI::ExecutedSQLInfo MakeExecutedSQLInfo(const DSI::DSIStatementKind& in_kind);

    protected:
        AEStatement() = default;

        /// The node part only; the materialization data starts empty.
        AEStatement(const AEStatement& in_other);

    private:
        Support::SharedPtr<ETParameterData>& ParameterDataSlot(quarn_uint16 in_index);

        // Destroyed in reverse: the relation list, the parameter data, the
        // retained expressions, then the owned nodes.
        std::vector<Support::AutoPtr<AENode>> m_ownedNodes;
        std::vector<Support::SharedPtr<AEValueExpr>> m_retainedValueExprs;
        std::map<quarn_uint16, Support::SharedPtr<ETParameterData>> m_parameterDataMap;
        std::vector<AENamedRelationalExpr*> m_namedRelationalExprs;
    };
}
}
