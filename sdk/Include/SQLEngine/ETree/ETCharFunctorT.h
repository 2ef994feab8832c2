// ETCharFunctorT: the comparison of two character values through a collator,
// the one place where a collator's three-way answer becomes an ETBoolean.
// The plain, quantified and IN comparisons of character data all hold one,
// built over the two data requests of their node.
//
// IsEmptyStringNull is 1 in the data engine's empty-as-null mode: NULL and
// the empty string are then one value, equal to itself, and the NULL flags
// are not read at all (a NULL value keeps the length 0 its node gave it
// before the retrieval). Op is one of the std comparison objects over int,
// applied to the collator's answer and 0.
#pragma once

#include <functional>
#include <utility>

#include "DSI/Client/ICollation.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    /// A stored character value: its first byte and its length in bytes.
    using ETCharValue = std::pair<const quarn_uint8*, quarn_uint32>;

    template <int IsEmptyStringNull, typename Op>
    class ETCharFunctorT
    {
    public:
        static_assert(0 == IsEmptyStringNull || 1 == IsEmptyStringNull, "IsEmptyStringNull is 0 or 1");

        /// What the operator answers for two equal values: the result for two
        /// empty values in the empty-as-null mode.
        static constexpr ETBoolean EQUAL_VALUES_RESULT = Op()(0, 0) ? ET_TRUE : ET_FALSE;

        /// The requests must outlive the functor; both must carry one encoding.
        ETCharFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData, Support::AutoPtr<DSI::ICollator> in_collator)
            : m_leftRequest(&in_leftData), m_rightRequest(&in_rightData), m_collator(std::move(in_collator))
        {
            QUARN_ASSERT(!m_collator.IsNull());
            QUARN_ASSERT(in_leftData.GetSqlData()->GetMetadata()->GetEncoding()
                         == in_rightData.GetSqlData()->GetMetadata()->GetEncoding());
        }

        ETCharFunctorT(const ETCharFunctorT&) = delete;
        ETCharFunctorT& operator=(const ETCharFunctorT&) = delete;

        /// The comparison of the values the two requests hold now.
        ETBoolean operator()()
        {
            const Support::SqlData* left = m_leftRequest->GetSqlData();
            const Support::SqlData* right = m_rightRequest->GetSqlData();
            if (0 == IsEmptyStringNull)
            {
                if (left->IsNull() || right->IsNull())
                {
                    return ET_UNKNOWN;
                }
            }
            else
            {
                if ((0 == left->GetLength()) && (0 == right->GetLength()))
                {
                    return EQUAL_VALUES_RESULT;
                }
                if ((nullptr == left->GetBuffer()) || (nullptr == right->GetBuffer()))
                {
                    return ET_FALSE;
                }
            }
            const ETCharValue leftValue(static_cast<const quarn_uint8*>(left->GetBuffer()), left->GetLength());
            const ETCharValue rightValue(static_cast<const quarn_uint8*>(right->GetBuffer()), right->GetLength());
            return CompareUnTrimmed(leftValue, rightValue);
        }

        /// Both values as stored, trailing blanks included (dropping them is
        /// the collator's rule); never ET_UNKNOWN.
        ETBoolean CompareUnTrimmed(const ETCharValue& in_untrimmedLeft, const ETCharValue& in_untrimmedRight)
        {
            QUARN_ASSERT(in_untrimmedLeft.first);
            QUARN_ASSERT(in_untrimmedRight.first);
            const int order = m_collator->Compare(in_untrimmedLeft.first, in_untrimmedLeft.second,
                                                  in_untrimmedRight.first, in_untrimmedRight.second);
            return Op()(order, 0) ? ET_TRUE : ET_FALSE;
        }

        /// The collator itself, for callers that order values by it.
        DSI::ICollator* GetCollator() const { return m_collator.Get(); }

    private:
        ETDataRequest* m_leftRequest;
        ETDataRequest* m_rightRequest;
        Support::AutoPtr<DSI::ICollator> m_collator;
    };

    /// The value a request holds, for CompareUnTrimmed.
    inline ETCharValue ETCharValueOf(const ETDataRequest& in_request)
    {
        const Support::SqlData* data = in_request.GetSqlData();
        return ETCharValue(static_cast<const quarn_uint8*>(data->GetBuffer()), data->GetLength());
    }
}
}
