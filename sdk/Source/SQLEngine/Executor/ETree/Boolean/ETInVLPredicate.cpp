// ETInVLPredicate: IN over a list of values through a supplied comparison.
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    // Answers IN over a list of value expressions by calling a supplied functor for one list value
    // after another. Open, Close and Reset go to the left operand and then to each child of the
    // list. Evaluate reads the left value once and reuses a single right request for the whole
    // list. The functor is bound to both requests in the constructor, so filling them is how its
    // arguments are passed.
    ETInVLPredicate::ETInVLPredicate(const Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<ETValueExpr> in_leftOperand,
                                     Support::AutoPtr<ETValueList> in_values,
                                     Support::AutoPtr<ETComparisonFunctor> in_functor) :
        ETValueListBooleanExpr(std::move(in_leftOperand), std::move(in_values)),
        m_leftData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true),
        m_rightData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true),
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

    ETInVLPredicate::~ETInVLPredicate() = default;

    void ETInVLPredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitInVLPredicate(this);
    }

    quarn_wstring ETInVLPredicate::GetLogString() const { return quarn_wstring(u"ETInVLPredicate"); }

    void ETInVLPredicate::Open()
    {
        m_leftOperand->Open();
        for (quarn_size_t i = 0; i < m_rightOperand->GetChildCount(); ++i)
        {
            m_rightOperand->GetChild(i)->Open();
        }
    }

    void ETInVLPredicate::Close()
    {
        m_leftOperand->Close();
        for (quarn_size_t i = 0; i < m_rightOperand->GetChildCount(); ++i)
        {
            m_rightOperand->GetChild(i)->Close();
        }
    }

    void ETInVLPredicate::Reset()
    {
        m_leftOperand->Reset();
        for (quarn_size_t i = 0; i < m_rightOperand->GetChildCount(); ++i)
        {
            m_rightOperand->GetChild(i)->Reset();
        }
    }

    // Only the left operand is asked; Open and Close handle the list values along with it.
    bool ETInVLPredicate::IsOpen() const { return m_leftOperand->IsOpen(); }

    ETBoolean ETInVLPredicate::Evaluate()
    {
        Support::SqlData* left = m_leftData.GetSqlData();
        Support::SqlData* right = m_rightData.GetSqlData();
        left->SetNull(false);
        left->SetLength(0);
        right->SetNull(false);
        right->SetLength(0);
        // Read once, before the loop, as the left value is the same for the whole list. With an
        // empty list the answer stays FALSE even if this value is NULL.
        m_leftOperand->RetrieveData(m_leftData);
        ETBoolean answer = ET_FALSE;
        const quarn_size_t count = m_rightOperand->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            // Nothing of the value before may stand for a NULL one.
            right->SetNull(false);
            right->SetLength(0);
            m_rightOperand->GetChild(i)->RetrieveData(m_rightData);
            // NULL is settled here, so the functor runs only when both values are present.
            if (left->IsNull() || right->IsNull())
            {
                // No early return, because a later match still wins: 5 IN (NULL, 5) is TRUE, while
                // 5 IN (NULL, 3) ends as UNKNOWN. A NULL left value takes this branch for every
                // list value.
                answer = ET_UNKNOWN;
                continue;
            }
            QUARN_ASSERT(!m_functor.IsNull());
            if (ET_TRUE == (*m_functor)())
            {
                return ET_TRUE;
            }
        }
        return answer;
    }
}
}
