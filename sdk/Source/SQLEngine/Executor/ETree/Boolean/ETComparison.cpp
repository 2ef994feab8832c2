// ETComparison and ETSubQueryComparison: construction, the operand protocol
// and the evaluation through a polymorphic functor.
#include "SQLEngine/ETree/Boolean/ETComparison.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETComparison::ETComparison(QRComparisonType in_compOp, const Support::SqlTypeMetadata* in_metadata,
                               Support::SharedPtr<ETValueExpr> in_leftOperand,
                               Support::SharedPtr<ETValueExpr> in_rightOperand,
                               Support::AutoPtr<ETComparisonFunctor> in_functor) :
        ETValueBinaryBooleanExpr(std::move(in_leftOperand), std::move(in_rightOperand)),
        m_leftData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true),
        m_rightData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true), m_compOp(in_compOp),
        m_functor(std::move(in_functor))
    {
        m_leftData.SetMaxSize(-1);
        m_rightData.SetMaxSize(-1);
        if (!m_functor.IsNull())
        {
            m_functor->SetLeftData(&m_leftData);
            m_functor->SetRightData(&m_rightData);
        }
    }

    ETComparison::~ETComparison() = default;

    void ETComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitComparison(this);
    }

    quarn_wstring ETComparison::GetLogString() const
    {
        return quarn_wstring(u"ETComparison: ") + QRGetStringForComparisonType(m_compOp);
    }

    void ETComparison::Open()
    {
        m_leftOperand->Open();
        m_rightOperand->Open();
    }

    void ETComparison::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETComparison::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETComparison::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

    bool ETComparison::IsConstant() const { return m_leftOperand->IsConstant() && m_rightOperand->IsConstant(); }

    ETBoolean ETComparison::Evaluate()
    {
        ClearOperandData();
        m_leftOperand->RetrieveData(m_leftData);
        m_rightOperand->RetrieveData(m_rightData);
        QUARN_ASSERT(!m_functor.IsNull());
        return (*m_functor)();
    }

    ETSubQueryComparison::ETSubQueryComparison(const Support::SqlTypeMetadata* in_metadata,
                                               Support::SharedPtr<ETValueExpr> in_leftOperand,
                                               Support::AutoPtr<ETRelationalExpr> in_rightOperand) :
        ETValueSubQueryBooleanExpr(std::move(in_leftOperand), std::move(in_rightOperand)),
        m_leftData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true),
        m_rightData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true)
    {
        m_leftData.SetMaxSize(-1);
        m_rightData.SetMaxSize(-1);
    }

    ETSubQueryComparison::~ETSubQueryComparison() = default;

    void ETSubQueryComparison::Open()
    {
        m_leftOperand->Open();
        m_rightOperand->Open(ETRelationalExpr::Context());
    }

    void ETSubQueryComparison::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETSubQueryComparison::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETSubQueryComparison::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }
}
}
