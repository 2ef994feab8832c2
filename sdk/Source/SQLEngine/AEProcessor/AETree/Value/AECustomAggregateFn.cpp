// AECustomAggregateFn: a data engine's aggregate function in the tree.
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AECustomAggregateFn::AECustomAggregateFn(Support::SharedPtr<ICustomAggregateFn> in_fn,
                                             Support::SharedPtr<AEValueExpr> in_operand)
        : AEUnaryValueExpr(std::move(in_operand)), m_customAggrFn(std::move(in_fn))
    {
        if (m_customAggrFn.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_containsParameter = GetOperand()->ContainsParameter();
        m_customAggrFn->GetName(m_name);
        BorrowMetadata();
        m_colMetadata->m_collatingCoercibility = 0;
        if (!m_typeMetadata.IsNull())
        {
            m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
        }
    }

    AECustomAggregateFn::AECustomAggregateFn(const AECustomAggregateFn& in_other)
        : AEUnaryValueExpr(in_other), m_name(in_other.m_name), m_customAggrFn(in_other.m_customAggrFn)
    {
        // The base copy cloned the type: the copy borrows the function
        // object's own type like its source.
        m_typeMetadata.Reset();
        BorrowMetadata();
    }

    AECustomAggregateFn::~AECustomAggregateFn()
    {
        // The type belongs to the function object.
        m_typeMetadata.Detach();
    }

    void AECustomAggregateFn::BorrowMetadata()
    {
        m_typeMetadata.Detach();
        m_typeMetadata.Reset(m_customAggrFn->GetMetadata());
    }

    void AECustomAggregateFn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCustomAggregateFn(this); }

    AECustomAggregateFn* AECustomAggregateFn::Clone() const { return new AECustomAggregateFn(*this); }

    quarn_wstring AECustomAggregateFn::GetLogString() const
    {
        quarn_wstring text(u"AECustomAggregateFn: ");
        text += m_name;
        switch (m_customAggrFn->GetSetQuantifier())
        {
            case QR_SQ_ALL: text += quarn_wstring(u" ALL"); break;
            case QR_SQ_DISTINCT: text += quarn_wstring(u" DISTINCT"); break;
            default: QR_THROW_LOGIC_ERROR();
        }
        return text;
    }

    void AECustomAggregateFn::UpdateMetadata(DSIExtDataEngineContext*)
    {
        std::vector<Support::SqlTypeMetadata*> argumentTypes{GetPresentOperand("UpdateMetadata")->GetMetadata()};
        if (m_customAggrFn->UpdateMetadata(argumentTypes, false))
        {
            BorrowMetadata();
        }
    }

    bool AECustomAggregateFn::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_CUSTOM_AGGR_FN != in_another->GetNodeType())
        {
            return false;
        }
        const AECustomAggregateFn* other = static_cast<const AECustomAggregateFn*>(in_another);
        return (m_name == other->m_name) &&
               (m_customAggrFn->GetSetQuantifier() == other->m_customAggrFn->GetSetQuantifier());
    }

    Support::SqlTypeMetadata* AECustomAggregateFn::GetMetadata() { return AEValueExpr::GetMetadata(); }

    quarn_unsigned_native AECustomAggregateFn::GetColumnSize() { return AEValueExpr::GetColumnSize(); }

    DSI::DSIColumnMetadata* AECustomAggregateFn::GetColumnMetadata() { return AEValueExpr::GetColumnMetadata(); }
}
}
