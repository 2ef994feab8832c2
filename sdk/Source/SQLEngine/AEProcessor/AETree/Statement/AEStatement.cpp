// AEStatement: statement downcasts and the data of one materialization.
#include "SQLEngine/AETree/Statement/AEStatement.h"

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Clears the execution links of every node under in_root.
    void StatementClearLinks(AENode* in_root, std::vector<AETop*>& io_tops)
    {
        // Value and relational nodes carry different links, and nodes of other kinds are passed
        // over. Top nodes are also gathered in io_tops, because the caller has to visit their
        // count and skip expressions separately.
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (node->IsValueExpr())
            {
                node->GetAsValueExpr()->SetMaterializedValueExpr(nullptr);
            }
            else if (node->IsRelationalExpr())
            {
                node->GetAsRelationalExpr()->SetMaterializedRelationalExpr(nullptr);
                if (AE_NT_RX_TOP == node->GetNodeType())
                {
                    io_tops.push_back(node->GetAsRelationalExpr()->GetAsTop());
                }
            }
        }
    }
}

    // Only the node base is copied. The owned nodes, retained expressions, parameter data and
    // collected relations belong to the source's own materialization, so the copy starts without
    // them.
    AEStatement::AEStatement(const AEStatement& in_other) : AENode(in_other) {}

    AEStatement::~AEStatement() = default;

    AE_DEFINE_FAILING_DOWNCAST(AEStatement, AlterTable)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, CreateIndex)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, CreateTable)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, CreateTableAsSelect)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, CreateView)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, DropIndex)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, DropTable)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, DropView)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Grant)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Insert)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, InsertDefaults)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Merge)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, ModifiedRows)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Procedure)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Query)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, Revoke)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, RowCountStatement)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, SearchedDelete)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, SearchedUpdate)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, SearchedUpsert)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, SetCatalog)
    AE_DEFINE_FAILING_DOWNCAST(AEStatement, SetSchema)

    void AEStatement::AddOwnedNode(AENode* in_node)
    {
        // Null is ignored, so callers can pass an optional node untested. Adding the same node
        // twice would make two entries.
        if (nullptr != in_node)
        {
            m_ownedNodes.emplace_back(in_node);
        }
    }

    void AEStatement::AddRetainedValueExpr(Support::SharedPtr<AEValueExpr> in_expr)
    {
        // The shared reference keeps the expression alive until ResetMaterializationState drops
        // it, even if the tree lets go of it earlier.
        m_retainedValueExprs.push_back(std::move(in_expr));
    }

    Support::SharedPtr<ETParameterData> AEStatement::GetOrCreateParameterData(AEParameter* in_parameter)
    {
        if (nullptr == in_parameter)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // This is a reference to the slot itself, so the Reset below stores the new data in the
        // map.
        Support::SharedPtr<ETParameterData>& entry = ParameterDataSlot(in_parameter->GetIndex());
        // Input is read only for the first node seen with a given number. Later nodes with that
        // number get the same data until the map is cleared.
        if (entry.IsNull())
        {
            quarn_int32 length = 0;
            const Support::SqlData* input = in_parameter->GetInputData(length);
            const bool useDefault = in_parameter->UseDefaultValue();
            // The value's own bytes, never more than it holds.
            const void* bytes = ((nullptr == input) || input->IsNull()) ? nullptr : input->GetBuffer();
            // A negative length is passed on unchanged, as it is no byte count and would turn into
            // a huge value once cast to unsigned. Otherwise the smaller size wins: a length of 10
            // with 4 bytes held gives 4, and a length of 3 gives 3.
            if ((nullptr != bytes) && (0 <= length))
            {
                length = static_cast<quarn_int32>(std::min<quarn_uint32>(static_cast<quarn_uint32>(length), input->GetLength()));
            }
            entry.Reset(new ETParameterData(bytes, length, useDefault, in_parameter->GetSourceValue(),
                                            in_parameter->GetOutputData()));
            entry->SetParameterNumber(in_parameter->GetIndex());
        }
        else if (nullptr != in_parameter->GetOutputData())
        {
            // The nodes of one number share the data; the buffer is this set's.
            entry->SetOutputData(in_parameter->GetOutputData());
        }
        return entry;
    }

    Support::SharedPtr<ETParameterData>& AEStatement::ParameterDataSlot(quarn_uint16 in_index)
    {
        // A number not seen before gets a new null entry, which is how GetOrCreateParameterData
        // knows that it must build the data.
        return m_parameterDataMap[in_index];
    }

    // The returned reference is to a member that the next call clears and refills, so a caller
    // that needs the list for longer must copy it. The entries are plain pointers into the tree
    // and are valid only while those nodes exist.
    const std::vector<AENamedRelationalExpr*>& AEStatement::CollectNamedRelationalExprs()
    {
        m_namedRelationalExprs.clear();
        AETreeWalker walker(this);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (!node->IsRelationalExpr())
            {
                continue;
            }
            AERelationalExpr* relation = node->GetAsRelationalExpr();
            // Named relations with no registered columns are left out. The name test also guards
            // the downcast below.
            if (relation->IsNamedRelationalExpr() && !relation->GetRegisteredColumns().empty())
            {
                m_namedRelationalExprs.push_back(relation->GetAsNamedRelationalExpr());
            }
        }
        return m_namedRelationalExprs;
    }

    // Returns the statement to its state before materialization: first the stored data is dropped,
    // then every link from the tree to materialized expressions is set to null. Those links must
    // not be followed between the two steps, as what they point to may already be gone. The list
    // of named relations is not touched, since CollectNamedRelationalExprs clears it on each use.
    void AEStatement::ResetMaterializationState()
    {
        m_ownedNodes.clear();
        m_retainedValueExprs.clear();
        m_parameterDataMap.clear();
        std::vector<AETop*> tops;
        StatementClearLinks(this, tops);
        // The count and skip of a top node are outside every walk.
        for (size_t i = 0; i < tops.size(); ++i)
        {
            // The nested calls can append to tops, for instance when a count expression contains a
            // subquery with its own top node. Going by index and testing the size each time picks
            // up such additions, while iterators could be invalidated when the vector grows.
            AETop* top = tops[i];
            for (AEValueExpr* expr : { top->GetTopValueExpr(), top->GetSkipValueExpr() })
            {
                // Either expression may be absent.
                if (nullptr != expr)
                {
                    StatementClearLinks(expr, tops);
                }
            }
        }
    }

    DSI::ExecutedSQLInfo AEStatement::MakeExecutedSQLInfo(const DSI::DSIStatementKind& in_kind)
    {
        DSI::ExecutedSQLInfo info;
        info.m_statementCode = in_kind.m_code;
        // A kind without a name gives an empty string, as a string must not be built from a null
        // pointer.
        info.m_statementName = (nullptr == in_kind.m_name) ? quarn_wstring() : quarn_wstring(in_kind.m_name);
        return info;
    }
}
}
