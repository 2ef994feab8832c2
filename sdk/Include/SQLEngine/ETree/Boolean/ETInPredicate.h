// The nodes of x IN (...). ETInSQPredicate reads a one-column subquery and
// stops at the first row equal to x: a typed form with the equality of the
// coerced type (ETInSQPredicateT<T>), a character form with a collator
// (ETCharInSQPredicateT<IsEmptyStringNull>), or the plain node over a
// comparison that the data engine supplies. ETInVLPredicate compares x with
// a list of values through such a comparison. NOT IN is the NOT node above.
//
// When the subquery's rows come from a relation cache (an uncorrelated
// subquery or a table), the typed and character forms read them once per
// filling of the cache into a sorted copy (ETInLookup.h) and answer each
// evaluation by a search in it, with the same answers, NULLs included, as
// the pass over the rows would give.
#pragma once

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/ETCharFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Boolean/ETInLookup.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalCache;
    class ETValueList;

    class ETInSQPredicate : public ETSubQueryComparison
    {
    public:
        /// in_functor may be null (the typed and character forms); one given
        /// is told the node's two requests.
        ETInSQPredicate(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                        Support::AutoPtr<ETRelationalExpr> in_subQuery, Support::AutoPtr<ETComparisonFunctor> in_functor);
        ~ETInSQPredicate() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_IN_SQ_PREDICATE; }

        /// "ETInSQPredicate", for every form.
        quarn_wstring GetLogString() const override;

        /// Through the supplied comparison, which also decides what NULL
        /// values give: TRUE at once, UNKNOWN remembered, FALSE passed over.
        ETBoolean Evaluate() override;

        /// Also drops the sorted copy and its memory.
        void Close() override;

        /// The subquery's rows are the rows of in_cache (a node inside the
        /// subquery, which may convert its values on the way) and depend on
        /// nothing else: the typed and character forms may then answer from
        /// a sorted copy, made again whenever the cache is filled again. The
        /// plain form keeps its pass. Null: always the pass.
        void SetLookupSource(ETRelationalCache* in_cache) { m_lookupSource = in_cache; }

        /// Whether the last evaluation was answered from the sorted copy.
        bool IsLookupInUse() const { return m_lookupReady; }

    protected:
        /// One step through the subquery; its listeners are told when it has any.
        bool Step() { return m_rightOperand->Move(m_moveRequest); }

        /// Whether the sorted copy is current, making it at the second
        /// evaluation over a filling of the cache; false: answer by the pass.
        bool PrepareLookup();

        /// Reads every row once (StartLookupRead, NextLookupRow) into the
        /// copy, noting m_lookupHasNull; false when the memory for it is
        /// refused. The base has no copy.
        virtual bool BuildLookup() { return false; }

        /// Empties the copy.
        virtual void ClearLookup() {}

        /// Rewinds the subquery for BuildLookup's read of every row.
        void StartLookupRead()
        {
            ClearOperandData();
            m_rightOperand->Reset();
        }

        /// The next row's value in m_rightData, noting that the subquery has
        /// rows; false past the last.
        bool NextLookupRow()
        {
            if (!Step())
            {
                return false;
            }
            m_lookupHasRows = true;
            RetrieveSubQueryValue();
            return true;
        }

        /// Charges the copy's bytes to the cache's memory manager.
        bool ChargeLookup(quarn_uint64 in_bytes) { return m_lookupMemory.Reserve(in_bytes); }

        ETMoveRequest m_moveRequest;
        Support::AutoPtr<ETComparisonFunctor> m_functor;

        /// The subquery reached a row, and one of its rows was NULL.
        bool m_lookupHasRows;
        bool m_lookupHasNull;

    private:
        void DropLookup();

        ETRelationalCache* m_lookupSource;
        ETInLookupMemory m_lookupMemory;
        /// The filling of the cache the node last evaluated over, whether an
        /// evaluation saw it, and whether the copy was made for it (or refused).
        quarn_uint64 m_lookupFill;
        bool m_fillSeen;
        bool m_lookupTried;
        bool m_lookupReady;
    };

    template <typename T>
    class ETInSQPredicateT final : public ETInSQPredicate
    {
    public:
        ETInSQPredicateT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                         Support::AutoPtr<ETRelationalExpr> in_subQuery) :
            ETInSQPredicate(in_metadata, std::move(in_leftOperand), std::move(in_subQuery),
                            Support::AutoPtr<ETComparisonFunctor>()),
            m_typedFunctor(&m_leftData, &m_rightData)
        {
        }

        /// A NULL left value costs one step and no fetch; NULL rows make a
        /// missing match UNKNOWN.
        ETBoolean Evaluate() override
        {
            if constexpr (ETInLookupSupportedV<T>)
            {
                if (PrepareLookup())
                {
                    return Search();
                }
            }
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            if (m_leftData.GetSqlData()->IsNull())
            {
                return Step() ? ET_UNKNOWN : ET_FALSE;
            }
            bool nullSeen = false;
            while (Step())
            {
                RetrieveSubQueryValue();
                if (m_rightData.GetSqlData()->IsNull())
                {
                    nullSeen = true;
                    continue;
                }
                if (ET_TRUE == m_typedFunctor())
                {
                    return ET_TRUE;
                }
            }
            return nullSeen ? ET_UNKNOWN : ET_FALSE;
        }

    protected:
        bool BuildLookup() override
        {
            if constexpr (ETInLookupSupportedV<T>)
            {
                StartLookupRead();
                while (NextLookupRow())
                {
                    const Support::SqlData* right = m_rightData.GetSqlData();
                    if (right->IsNull())
                    {
                        m_lookupHasNull = true;
                        continue;
                    }
                    m_lookup.Add(*static_cast<const T*>(right->GetBuffer()));
                    if (!ChargeLookup(m_lookup.GetBytes()))
                    {
                        return false;
                    }
                }
                m_lookup.Finish();
                return true;
            }
            else
            {
                return false;
            }
        }

        void ClearLookup() override { m_lookup.Clear(); }

    private:
        /// The pass's answer, from the sorted copy.
        ETBoolean Search()
        {
            ClearOperandData();
            m_leftOperand->RetrieveData(m_leftData);
            const Support::SqlData* left = m_leftData.GetSqlData();
            if (left->IsNull())
            {
                return m_lookupHasRows ? ET_UNKNOWN : ET_FALSE;
            }
            if (m_lookup.Contains(*static_cast<const T*>(left->GetBuffer())))
            {
                return ET_TRUE;
            }
            return m_lookupHasNull ? ET_UNKNOWN : ET_FALSE;
        }

        ETEQFunctorT<T> m_typedFunctor;
        ETTypedInLookupT<T> m_lookup;
    };

    template <int IsEmptyStringNull>
    class ETCharInSQPredicateT final : public ETInSQPredicate
    {
    public:
        /// The collator passes into the node's functor.
        ETCharInSQPredicateT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                             Support::AutoPtr<ETRelationalExpr> in_subQuery, Support::AutoPtr<DSI::ICollator> in_collator) :
            ETInSQPredicate(in_metadata, std::move(in_leftOperand), std::move(in_subQuery),
                            Support::AutoPtr<ETComparisonFunctor>()),
            m_charFunctor(m_leftData, m_rightData, std::move(in_collator)),
            m_isEmptyStringNull(1 == IsEmptyStringNull)
        {
        }

        /// Without the mode as the typed form. In the empty-as-null mode NULL
        /// flags are never read (a NULL is the empty string) and the answer
        /// is never UNKNOWN.
        ETBoolean Evaluate() override
        {
            if (PrepareLookup())
            {
                return Search();
            }
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            if (!m_isEmptyStringNull && m_leftData.GetSqlData()->IsNull())
            {
                return Step() ? ET_UNKNOWN : ET_FALSE;
            }
            bool nullSeen = false;
            while (Step())
            {
                RetrieveSubQueryValue();
                const Support::SqlData* left = m_leftData.GetSqlData();
                const Support::SqlData* right = m_rightData.GetSqlData();
                if (m_isEmptyStringNull)
                {
                    if ((0 == left->GetLength()) && (0 == right->GetLength()))
                    {
                        return ET_TRUE;
                    }
                    if ((nullptr == left->GetBuffer()) || (nullptr == right->GetBuffer()))
                    {
                        continue;
                    }
                }
                else if (right->IsNull())
                {
                    nullSeen = true;
                    continue;
                }
                if (ET_TRUE == m_charFunctor.CompareUnTrimmed(ETCharValueOf(m_leftData), ETCharValueOf(m_rightData)))
                {
                    return ET_TRUE;
                }
            }
            return nullSeen ? ET_UNKNOWN : ET_FALSE;
        }

    protected:
        /// The copy holds the rows that the pass would hand to the collator:
        /// in the empty-as-null mode every row with a buffer, an empty row
        /// noted apart (it equals an empty left value whatever the buffers);
        /// otherwise every non-NULL row.
        bool BuildLookup() override
        {
            StartLookupRead();
            while (NextLookupRow())
            {
                const Support::SqlData* right = m_rightData.GetSqlData();
                if (m_isEmptyStringNull)
                {
                    if (0 == right->GetLength())
                    {
                        m_hasEmptyRow = true;
                    }
                    if (nullptr == right->GetBuffer())
                    {
                        continue;
                    }
                }
                else if (right->IsNull())
                {
                    m_lookupHasNull = true;
                    continue;
                }
                m_lookup.Add(static_cast<const quarn_uint8*>(right->GetBuffer()), right->GetLength());
                if (!ChargeLookup(m_lookup.GetBytes()))
                {
                    return false;
                }
            }
            m_lookup.Finish(m_charFunctor.GetCollator());
            return true;
        }

        void ClearLookup() override
        {
            m_lookup.Clear();
            m_hasEmptyRow = false;
        }

    private:
        /// The pass's answer, from the sorted copy.
        ETBoolean Search()
        {
            ClearOperandData();
            m_leftOperand->RetrieveData(m_leftData);
            const Support::SqlData* left = m_leftData.GetSqlData();
            if (m_isEmptyStringNull)
            {
                if ((0 == left->GetLength()) && m_hasEmptyRow)
                {
                    return ET_TRUE;
                }
                if (nullptr == left->GetBuffer())
                {
                    return ET_FALSE;
                }
                return m_lookup.Contains(m_charFunctor.GetCollator(), static_cast<const quarn_uint8*>(left->GetBuffer()),
                                         left->GetLength())
                           ? ET_TRUE
                           : ET_FALSE;
            }
            if (left->IsNull())
            {
                return m_lookupHasRows ? ET_UNKNOWN : ET_FALSE;
            }
            if (m_lookup.Contains(m_charFunctor.GetCollator(), static_cast<const quarn_uint8*>(left->GetBuffer()),
                                  left->GetLength()))
            {
                return ET_TRUE;
            }
            return m_lookupHasNull ? ET_UNKNOWN : ET_FALSE;
        }

        ETCharFunctorT<IsEmptyStringNull, std::equal_to<int>> m_charFunctor;
        bool m_isEmptyStringNull;
        bool m_hasEmptyRow = false;
        ETCharInLookup m_lookup;
    };

    using ETValueListBooleanExpr =
        ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueList, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETValueList>>;

    /// x IN (e1, ..., ek) through a comparison the data engine supplies.
    class ETInVLPredicate final : public ETValueListBooleanExpr
    {
    public:
        /// A null operand or list throws the invalid-argument error; the
        /// comparison is told the node's two requests.
        ETInVLPredicate(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                        Support::AutoPtr<ETValueList> in_values, Support::AutoPtr<ETComparisonFunctor> in_functor);
        ~ETInVLPredicate() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_IN_VL_PREDICATE; }
        quarn_wstring GetLogString() const override;

        /// The left operand, then every value in list order.
        void Open() override;
        void Close() override;
        void Reset() override;

        /// The left operand's answer alone.
        bool IsOpen() const override;

        /// The values in list order, up to the first match; a NULL on either
        /// side makes a missing match UNKNOWN; an empty list is FALSE.
        ETBoolean Evaluate() override;

    private:
        ETDataRequest m_leftData;
        ETDataRequest m_rightData;
        Support::AutoPtr<ETComparisonFunctor> m_functor;
    };
}
}
