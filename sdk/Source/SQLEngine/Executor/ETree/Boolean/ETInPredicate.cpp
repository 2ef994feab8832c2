// The IN nodes and the factory operation of IN over a subquery.
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"

namespace Quarn
{
namespace SQLEngine
{
    // Answers IN over a subquery and chooses the node that does it. The factory first asks for a
    // custom equality functor; given one, this node runs it over the subquery's rows, and
    // otherwise the coerced type selects a typed node made without a functor. PrepareLookup
    // governs a copy of the subquery's values, which is built no earlier than the second
    // evaluation over the same fill of the cache. The copy is dropped when the fill count changes,
    // when building throws and when the node closes.
    ETInSQPredicate::ETInSQPredicate(const Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<ETValueExpr> in_leftOperand,
                                     Support::AutoPtr<ETRelationalExpr> in_subQuery,
                                     Support::AutoPtr<ETComparisonFunctor> in_functor) :
        ETSubQueryComparison(in_metadata, std::move(in_leftOperand), std::move(in_subQuery)),
        m_functor(std::move(in_functor)),
        m_lookupHasRows(false),
        m_lookupHasNull(false),
        m_lookupSource(nullptr),
        m_lookupFill(0),
        m_fillSeen(false),
        m_lookupTried(false),
        m_lookupReady(false)
    {
        m_moveRequest.m_direction = DSI::DSI_DIR_NEXT;
        m_moveRequest.m_offset = 0;
        if (!m_functor.IsNull())
        {
            // The functor is called without arguments, so it is bound once to the two requests of
            // this node. Each later retrieval into them changes what it compares.
            m_functor->SetLeftData(&m_leftData);
            m_functor->SetRightData(&m_rightData);
        }
    }

    ETInSQPredicate::~ETInSQPredicate() = default;

    void ETInSQPredicate::Close()
    {
        // This also clears m_fillSeen, so after a reopening the first evaluation again only notes
        // the fill count.
        DropLookup();
        ETSubQueryComparison::Close();
    }

    void ETInSQPredicate::DropLookup()
    {
        ClearLookup();
        m_lookupMemory.Release();
        m_lookupHasRows = false;
        m_lookupHasNull = false;
        m_fillSeen = false;
        m_lookupTried = false;
        m_lookupReady = false;
    }

    // True means the copy can answer; false means the rows have to be read. With a fill count of 7
    // throughout, the first call notes it and returns false, the second builds, and the third
    // returns the stored outcome. A count of 8 then drops the copy and starts over.
    bool ETInSQPredicate::PrepareLookup()
    {
        // Without a source there is no fill count or memory manager to use, and a custom functor
        // rules the lookup out.
        if ((nullptr == m_lookupSource) || !m_functor.IsNull())
        {
            return false;
        }
        const quarn_uint64 fill = m_lookupSource->GetFillCount();
        if (!m_fillSeen || (fill != m_lookupFill))
        {
            // The first evaluation over these rows takes the pass: a cache
            // filled again for every outer row of an enclosing correlated
            // subquery may be asked once, and then a copy would only cost.
            DropLookup();
            m_fillSeen = true;
            m_lookupFill = fill;
            return false;
        }
        if (m_lookupTried)
        {
            return m_lookupReady;
        }
        // Set before the build, so that a refused one is not tried again over the same fill.
        m_lookupTried = true;
        m_lookupMemory.Attach(m_lookupSource->GetMemoryManager(), m_lookupSource->GetMemoryRequester());
        bool built = false;
        try
        {
            built = BuildLookup();
        }
        catch (...)
        {
            // A cancellation or a failed read: the next evaluation starts again.
            DropLookup();
            throw;
        }
        if (!built)
        {
            // Over the budget (or a type without a sorted form): the rows
            // are read again at every evaluation, as they would be anyway,
            // until the cache is filled again.
            ClearLookup();
            // DropLookup would be wrong here: it also clears m_fillSeen and m_lookupTried, so the
            // refused build would be repeated over the same rows.
            m_lookupMemory.Release();
            return false;
        }
        m_lookupReady = true;
        return true;
    }

    void ETInSQPredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitInSQPredicate(this);
    }

    quarn_wstring ETInSQPredicate::GetLogString() const { return quarn_wstring(u"ETInSQPredicate"); }

    // A TRUE comparison ends the scan, while an UNKNOWN one is only remembered, since a later row
    // may still match. If the functor answers UNKNOWN for a NULL, 5 IN (3, NULL) is UNKNOWN and 5
    // IN (NULL, 5) is TRUE. A subquery without rows gives FALSE, whatever the left value is.
    ETBoolean ETInSQPredicate::Evaluate()
    {
        QUARN_ASSERT(!m_functor.IsNull());
        ClearOperandData();
        m_leftOperand->RetrieveData(m_leftData);
        // The rows must be walked from the start at every evaluation; the left value stays the
        // same during the walk and is read once.
        m_rightOperand->Reset();
        bool unknownSeen = false;
        while (Step())
        {
            RetrieveSubQueryValue();
            const ETBoolean outcome = (*m_functor)();
            if (ET_TRUE == outcome)
            {
                return ET_TRUE;
            }
            if (ET_UNKNOWN == outcome)
            {
                unknownSeen = true;
            }
        }
        return unknownSeen ? ET_UNKNOWN : ET_FALSE;
    }

    namespace
    {
        // Makes the node once the type is known, through operator() for a C++ type or Char for
        // character data. The operands are held by reference and moved from, so one creator can
        // make only one node.
        struct InCreator
        {
            const Support::SqlTypeMetadata* m_metadata;
            Support::SharedPtr<ETValueExpr>& m_leftOperand;
            Support::AutoPtr<ETRelationalExpr>& m_subQuery;
            DSI::ICollation* m_collation;
            bool m_isEmptyStringNull;

            template <typename T>
            Support::AutoPtr<ETBooleanExpr> operator()()
            {
                return Support::AutoPtr<ETBooleanExpr>(
                    new ETInSQPredicateT<T>(m_metadata, std::move(m_leftOperand), std::move(m_subQuery)));
            }

            Support::AutoPtr<ETBooleanExpr> Char()
            {
                Support::AutoPtr<DSI::ICollator> collator = m_collation->CreateCollator(m_metadata->GetEncoding());
                // The empty-string rule becomes a template argument and is fixed for the life of
                // the node. The collator is moved into the node, which is made for the encoding of
                // the coerced type.
                if (m_isEmptyStringNull)
                {
                    return Support::AutoPtr<ETBooleanExpr>(new ETCharInSQPredicateT<1>(
                        m_metadata, std::move(m_leftOperand), std::move(m_subQuery), std::move(collator)));
                }
                return Support::AutoPtr<ETBooleanExpr>(new ETCharInSQPredicateT<0>(
                    m_metadata, std::move(m_leftOperand), std::move(m_subQuery), std::move(collator)));
            }
        };
    }

    Support::AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewInPredicate(
        Support::SqlTypeMetadata* in_coercedMetadata, DSI::DSIColumnMetadata* in_collationMetadata,
        Support::SharedPtr<ETValueExpr> in_leftOperand, Support::AutoPtr<ETRelationalExpr> in_rightOperand,
        DSIExtCustomFunctorFactory* in_functorFactory, bool in_isEmptyStringNull)
    {
        // Checked before anything is moved or created, so a bad argument leaves no half-made node.
        if (in_leftOperand.IsNull() || in_rightOperand.IsNull() || (nullptr == in_coercedMetadata)
            || (nullptr == in_functorFactory))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<ETComparisonFunctor> functor;
        // IN is a series of equality tests, hence QR_COMP_EQ. If functor is still null after the
        // call, the typed nodes below are used.
        in_functorFactory->CreateComparisonFunctor(functor, QR_COMP_EQ, in_coercedMetadata, in_collationMetadata);

        // Held while the node is made; every column description carries one.
        const Support::SharedPtr<DSI::ICollation> dsiCollation = in_collationMetadata->m_collation;
        QUARN_ASSERT(!dsiCollation.IsNull());
        if (!functor.IsNull())
        {
            return Support::AutoPtr<ETBooleanExpr>(new ETInSQPredicate(
                in_coercedMetadata, std::move(in_leftOperand), std::move(in_rightOperand), std::move(functor)));
        }
        return ETDispatchComparisonType(in_coercedMetadata, "MakeNewInPredicate",
                                        InCreator{in_coercedMetadata, in_leftOperand, in_rightOperand,
                                                  dsiCollation.Get(), in_isEmptyStringNull});
    }
}
}
