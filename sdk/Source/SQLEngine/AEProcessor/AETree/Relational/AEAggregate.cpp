// AEAggregate: grouping and aggregation.
#include "SQLEngine/AETree/Relational/AEAggregate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // The operand, the aggregate list and the query scope are required, while a null grouping list
    // is accepted and means there is no such child. Initialize runs first, so the parameter check
    // gets a node whose required parts are present and linked.
    AEAggregate::AEAggregate(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_groupingList,
                             const AEGroupingMap& in_groupingMap, Support::AutoPtr<AEValueList> in_aggrList,
                             AEQueryScope* in_queryScope)
        : AEUnaryRelationalExpr(std::move(in_operand)),
          m_groupingList(std::move(in_groupingList)),
          m_groupingMap(in_groupingMap),
          m_aggrList(std::move(in_aggrList)),
          m_queryScope(in_queryScope)
    {
        Initialize();
        AESemantics::CanDynParamInferType(this);
        if (!m_groupingList.IsNull())
        {
            m_groupingList->SetParent(this);
        }
    }

    // Clones the operand's companion lists but copies the query scope pointer, so source and copy
    // refer to the same scope. A null aggregate list is passed on as null and then refused by
    // Initialize.
    AEAggregate::AEAggregate(const AEAggregate& in_other)
        : AEUnaryRelationalExpr(in_other),
          m_groupingMap(in_other.m_groupingMap),
          m_aggrList(in_other.m_aggrList.IsNull() ? nullptr : in_other.m_aggrList->Clone()),
          m_queryScope(in_other.m_queryScope)
    {
        Initialize();
        if (!in_other.m_groupingList.IsNull())
        {
            m_groupingList.Reset(in_other.m_groupingList->Clone());
            m_groupingList->SetParent(this);
        }
    }

    // Releases the members in a fixed order, query scope first and grouping list last. The operand
    // belongs to the base class and outlives them all.
    AEAggregate::~AEAggregate()
    {
        m_queryScope.Reset();
        m_aggrList.Reset();
        m_groupingMap.clear();
        m_groupingList.Reset();
    }

    // Shared by both constructors. It links only the operand and the aggregate list to this node;
    // each constructor links the optional grouping list itself.
    void AEAggregate::Initialize()
    {
        // Both come from the builder; a missing one is refused rather than
        // read through later.
        if (m_queryScope.IsNull() || m_aggrList.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        GetPresentOperand()->SetParent(this);
        m_aggrList->SetParent(this);
    }

    void AEAggregate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitAggregate(this); }

    AEAggregate* AEAggregate::Clone() const { return new AEAggregate(*this); }

    quarn_wstring AEAggregate::GetLogString() const { return quarn_wstring(u"AEAggregate"); }

    const AENode* AEAggregate::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEAggregate*>(this)->GetChild(in_index);
    }

    // The operand is child 0 and the aggregate list child 1. Index 2 is valid only with a grouping
    // list; without one it throws like any index from 3 up.
    AENode* AEAggregate::GetChild(quarn_uint32 in_index)
    {
        if (0 == in_index)
        {
            return GetOperand();
        }
        if (1 == in_index)
        {
            return m_aggrList.Get();
        }
        if ((2 == in_index) && HasGroupingList())
        {
            return m_groupingList.Get();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void AEAggregate::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(GetOperand());
        io_pointers.push_back(m_aggrList.Get());
    }

    // The output columns are exactly the entries of the aggregate list, so a grouping expression
    // counts only if it also appears there.
    quarn_uint16 AEAggregate::GetColumnCount() { return ToColumnCount(m_aggrList->GetChildCount()); }

    // Indexes are zero-based: with three columns, 2 is the last valid one and 3 throws. The
    // returned column is the list's own expression, so the caller must not delete it.
    DSI::IColumn* AEAggregate::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_aggrList->GetChild(in_column)->GetAsValueExpr();
    }
}
}
