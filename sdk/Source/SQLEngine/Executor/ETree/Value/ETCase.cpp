// CASE expressions and the cached operand of the simple CASE.
#include "SQLEngine/ETree/Value/ETCase.h"

#include <cstring>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/ETConversionRules.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/IValueMaterializer.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // ETCachedValueExpr ---------------------------------------------------

    ETCachedValueExpr::ETCachedValueExpr(Support::SharedPtr<ETValueExpr> in_operand) :
        m_isCached(false), m_hasMoreData(false), m_lastRetrievedOffset(0), m_operand(std::move(in_operand))
    {
        // Reset and Load dereference the operand with no test of their own, so null is refused
        // here.
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETNode* ETCachedValueExpr::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    // Drops the value but keeps the buffer, which Load reuses for a reader of the same type. The
    // old offset and more-data flag may stay as they are, since RetrieveData looks at them only
    // once m_isCached holds.
    void ETCachedValueExpr::Reset()
    {
        m_isCached = false;
        m_operand->Reset();
    }

    // Answers from the kept piece where it can, and otherwise asks the operand again at the
    // reader's own offset and size. The kept piece begins at m_lastRetrievedOffset, so a request
    // for an earlier offset cannot be served from it.
    bool ETCachedValueExpr::RetrieveData(ETDataRequest& io_request)
    {
        const quarn_int64 offset = io_request.GetOffset();
        const quarn_int64 maxSize = io_request.GetMaxSize();
        bool serves = m_isCached && (m_lastRetrievedOffset <= offset);
        if (serves && m_hasMoreData)
        {
            // The kept piece may stop short of the value's end. With 100 bytes kept from offset 0
            // and more to come, a request for 50 at offset 40 finds 60 held and is served; one for
            // 50 at offset 80 finds only 20 and loads again from 80. A request without a limit
            // (-1) wants everything up to the end, so it loads again too.
            const quarn_int64 held =
                static_cast<quarn_int64>(m_data->GetSqlData()->GetLength()) - (offset - m_lastRetrievedOffset);
            serves = (-1 != maxSize) && (held >= maxSize);
        }
        // A reader of another type has the operand asked again.
        if (serves && !IsSameType(io_request.GetSqlData()->GetMetadata()))
        {
            serves = false;
        }
        if (!serves)
        {
            Load(io_request.GetSqlData()->GetMetadata(), offset, maxSize);
        }
        return RetrieveFromCache(io_request);
    }

    // Fills the buffer from the operand and records where the piece begins. Offset and size are
    // the reader's own, so the buffer may hold only part of the value, which m_hasMoreData
    // remembers.
    void ETCachedValueExpr::Load(Support::SqlTypeMetadata* in_readerType, quarn_int64 in_offset, quarn_int64 in_maxSize)
    {
        // One buffer per reader's type: rows read in one type reuse it.
        if ((m_data == nullptr) || !IsSameType(in_readerType))
        {
            m_data.Reset(new ETDataRequest(in_readerType, true));
        }
        Support::SqlData* data = m_data->GetSqlData();
        // The buffer may still carry the NULL mark and the length of an earlier row. Only
        // character and binary lengths are cleared, because the length of a fixed-size type is the
        // byte count that RetrieveFromCache copies.
        data->SetNull(false);
        if (data->GetMetadata()->IsCharacterOrBinaryType())
        {
            data->SetLength(0);
        }
        m_data->SetOffset(in_offset);
        m_data->SetMaxSize(in_maxSize);
        // The flag stays down while the operand runs, so that if it throws, a half-filled buffer
        // is not later taken for a value.
        m_isCached = false;
        m_hasMoreData = m_operand->RetrieveData(*m_data);
        m_lastRetrievedOffset = in_offset;
        m_isCached = true;
    }

    // Compares all that decides whether bytes can be copied without conversion; two NUMERIC types
    // of scale 2 and 4 differ, for example. m_data must exist: RetrieveData asks only when a value
    // is cached, and Load tests for null first.
    bool ETCachedValueExpr::IsSameType(const Support::SqlTypeMetadata* in_type) const
    {
        const Support::SqlTypeMetadata* held = m_data->GetSqlData()->GetMetadata();
        return (held->GetSqlType() == in_type->GetSqlType()) && (held->IsUnsigned() == in_type->IsUnsigned()) &&
               (held->GetEncoding() == in_type->GetEncoding()) && (held->GetScale() == in_type->GetScale()) &&
               (held->GetLengthOrIntervalPrecision() == in_type->GetLengthOrIntervalPrecision());
    }

    // Copies from the kept piece to the reader and tells whether more of the value remains. NULL
    // and fixed-size values are delivered whole, so offset and maximum size play no part for them.
    bool ETCachedValueExpr::RetrieveFromCache(ETDataRequest& io_request)
    {
        const Support::SqlData* cached = m_data->GetSqlData();
        Support::SqlData* output = io_request.GetSqlData();
        if (cached->IsNull())
        {
            output->SetNull(true);
            return false;
        }
        output->SetNull(false);
        if (!output->GetMetadata()->IsCharacterOrBinaryType())
        {
            QUARN_ASSERT(output->GetLength() == cached->GetLength());
            std::memcpy(output->GetBuffer(), cached->GetBuffer(), cached->GetLength());
            return false;
        }
        QUARN_ASSERT(io_request.GetOffset() >= m_lastRetrievedOffset);
        // Request offsets count from the start of the whole value, but the buffer starts at
        // m_lastRetrievedOffset; the difference is the position in the buffer to copy from. An
        // offset exactly at the end of the piece copies zero bytes.
        const quarn_int64 offsetDifference = io_request.GetOffset() - m_lastRetrievedOffset;
        QUARN_ASSERT(offsetDifference <= static_cast<quarn_int64>(cached->GetLength()));
        quarn_int64 copySize = static_cast<quarn_int64>(cached->GetLength()) - offsetDifference;
        // More remains if the operand said so, or if the reader's limit cuts the kept piece. With
        // 60 bytes left and a limit of 50, 50 are copied and the answer is true even when the
        // operand had finished.
        bool more = m_hasMoreData;
        if ((-1 != io_request.GetMaxSize()) && (copySize > io_request.GetMaxSize()))
        {
            copySize = io_request.GetMaxSize();
            more = true;
        }
        output->SetLength(static_cast<quarn_uint32>(copySize));
        if (copySize > 0)
        {
            std::memcpy(output->GetBuffer(), static_cast<const char*>(cached->GetBuffer()) + offsetDifference,
                        static_cast<size_t>(copySize));
        }
        return more;
    }

    // WHEN clauses ------------------------------------------------------------

    ETSearchedWhenClause::ETSearchedWhenClause(Support::AutoPtr<ETBooleanExpr> in_condition,
                                               Support::SharedPtr<ETValueExpr> in_result) :
        m_condition(std::move(in_condition)), m_result(std::move(in_result))
    {
        if (m_condition.IsNull() || m_result.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETSearchedWhenClause::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSearchedWhenClause(this);
    }

    ETNode* ETSearchedWhenClause::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(2 > in_index);
        // The two arms are pointers to different classes, so the cast to the common base is needed
        // for the conditional to compile.
        return (0 == in_index) ? static_cast<ETNode*>(m_condition.Get()) : m_result.Get();
    }

    void ETSearchedWhenClause::Open()
    {
        m_condition->Open();
        m_result->Open();
    }

    void ETSearchedWhenClause::Close()
    {
        m_condition->Close();
        m_result->Close();
    }

    void ETSearchedWhenClause::Reset()
    {
        m_condition->Reset();
        m_result->Reset();
    }

    ETSimpleWhenClause::ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue,
                                           Support::SharedPtr<ETValueExpr> in_result) :
        m_whenValue(std::move(in_whenValue)), m_result(std::move(in_result))
    {
        if (m_whenValue.IsNull() || m_result.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETSimpleWhenClause::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSimpleWhenClause(this);
    }

    ETNode* ETSimpleWhenClause::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(2 > in_index);
        // Child 0, the WHEN value, is shared: ETSimpleCase hands the same node to the comparison
        // it builds for this clause.
        return (0 == in_index) ? m_whenValue.Get() : m_result.Get();
    }

    void ETSimpleWhenClause::Open()
    {
        m_whenValue->Open();
        m_result->Open();
    }

    void ETSimpleWhenClause::Close()
    {
        m_whenValue->Close();
        m_result->Close();
    }

    void ETSimpleWhenClause::Reset()
    {
        m_whenValue->Reset();
        m_result->Reset();
    }

    // Searched CASE -----------------------------------------------------------

    ETSearchedCase::ETSearchedCase(Support::AutoPtr<ETValueList> in_whenClauses, Support::SharedPtr<ETValueExpr> in_else) :
        m_else(std::move(in_else)), m_whenClauses(std::move(in_whenClauses))
    {
        if (m_whenClauses.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A CASE without ELSE yields NULL when nothing matches. An ETNull node in that place
        // spares the other methods a null test.
        if (m_else.IsNull())
        {
            m_else = Support::SharedPtr<ETValueExpr>(new ETNull());
        }
    }

    void ETSearchedCase::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSearchedCase(this);
    }

    ETNode* ETSearchedCase::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(2 > in_index);
        return (0 == in_index) ? static_cast<ETNode*>(m_whenClauses.Get()) : m_else.Get();
    }

    void ETSearchedCase::Open()
    {
        m_whenClauses->Open();
        m_else->Open();
    }

    void ETSearchedCase::Close()
    {
        m_whenClauses->Close();
        m_else->Close();
    }

    void ETSearchedCase::Reset()
    {
        m_whenClauses->Reset();
        m_else->Reset();
    }

    // Although one branch alone is delivered, the conditions decide which, so each clause and the
    // ELSE must be constant.
    bool ETSearchedCase::IsConstant() const
    {
        const quarn_size_t count = m_whenClauses->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            if (!m_whenClauses->GetChild(i)->IsConstant())
            {
                return false;
            }
        }
        return m_else->IsConstant();
    }

    // Tries the conditions in list order and stops at the first true one, leaving later conditions
    // unevaluated. For x = 12, WHEN x > 10 wins over a WHEN x > 5 that follows it. The clause
    // itself is returned, not its result expression, since a clause is a value expression too.
    ETValueExpr* ETSearchedCase::ChooseBranch()
    {
        const quarn_size_t count = m_whenClauses->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            // The cast is unchecked, so the list must hold only ETSearchedWhenClause nodes.
            ETSearchedWhenClause* clause = static_cast<ETSearchedWhenClause*>(m_whenClauses->GetChild(i));
            if (clause->GetCondition()->IsTrue())
            {
                return clause;
            }
        }
        return m_else.Get();
    }

    // Simple CASE ---------------------------------------------------------------

    ETSimpleCase::ETSimpleCase(Support::SharedPtr<ETValueExpr> in_operand,
                               Support::AutoPtr<ETValueList> in_whenClauses,
                               Support::SharedPtr<ETValueExpr> in_else,
                               IValueMaterializer* in_materializer,
                               Support::SqlTypeMetadata* in_operandMetadata,
                               const std::vector<Support::SqlTypeMetadata*>& in_leftTypes,
                               const std::vector<Support::SqlTypeMetadata*>& in_rightTypes,
                               const std::vector<const DSI::DSIColumnMetadata*>& in_collations) :
        m_else(std::move(in_else)), m_whenClauses(std::move(in_whenClauses)), m_cache(nullptr)
    {
        if (in_operand.IsNull() || m_whenClauses.IsNull() || (nullptr == in_materializer) ||
            (nullptr == in_operandMetadata))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_size_t count = m_whenClauses->GetChildCount();
        // Entry i of each list describes the comparison for clause i. Surplus entries are ignored,
        // but a shorter list would be read past its end.
        if ((in_leftTypes.size() < count) || (in_rightTypes.size() < count) || (in_collations.size() < count))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_else.IsNull())
        {
            m_else = Support::SharedPtr<ETValueExpr>(new ETNull());
        }
        // One caching node stands in for the operand in all the comparisons, so a row need not
        // evaluate the operand once per WHEN as long as they read it in the same type. m_cache is
        // a second, non-owning pointer to the node that m_cachedOperand owns, kept for ClearCache.
        m_cache = new ETCachedValueExpr(std::move(in_operand));
        m_cachedOperand = Support::SharedPtr<ETValueExpr>(m_cache);

        DSIExtExecutorContext* context = in_materializer->GetExecutorContext();
        const bool emptyIsNull = context->GetDataEngineContext()->GetProperty0Flag();
        // The comparisons a data engine adds for its own types, as every comparison of the tree sees them.
        DSIExtCustomFunctorFactory* functors = in_materializer->GetCustomOperatorProvider();
        // With the room reserved, push_back has no need to allocate after Detach has given up
        // ownership; a throw at that point would leak the comparison.
        m_comparisons.reserve(count);
        // The destructor does not run for an object whose constructor throws, so the comparisons
        // made so far are deleted by the handler. If the third of five fails, the first two are
        // freed and the exception goes on.
        try
        {
            for (quarn_size_t i = 0; i < count; ++i)
            {
                ETSimpleWhenClause* clause = static_cast<ETSimpleWhenClause*>(m_whenClauses->GetChild(i));
                // WHEN NULL is an equality too: it matches no operand, a NULL one included.
                const Support::SharedPtr<ETValueExpr>& whenValue = clause->GetWhenValue();
                // A comparison reads the cached operand directly unless it compares in another
                // type. Then a conversion is placed on top of the same cached node, for that
                // clause alone, so the operand itself is still shared.
                Support::SharedPtr<ETValueExpr> left = m_cachedOperand;
                if (!ETConversionRules::TypesMatch(in_leftTypes[i], in_operandMetadata, false))
                {
                    left = Support::SharedPtr<ETValueExpr>(new ETConvert(in_operandMetadata, m_cachedOperand, in_leftTypes[i],
                                                                         context->GetWarningListener(),
                                                                         in_materializer->GetParentConnection()));
                }
                Support::AutoPtr<ETBooleanExpr> comparison = ETComparisonFactory::MakeNewComparison(
                    QR_COMP_EQ, in_rightTypes[i], in_collations[i], left, whenValue, functors, emptyIsNull);
                m_comparisons.push_back(comparison.Detach());
            }
        }
        catch (...)
        {
            for (ETBooleanExpr* comparison : m_comparisons)
            {
                delete comparison;
            }
            throw;
        }
    }

    // The comparisons are owned through raw pointers and have to be deleted by hand; the operand,
    // the clauses and the ELSE are held by smart pointers.
    ETSimpleCase::~ETSimpleCase()
    {
        for (ETBooleanExpr* comparison : m_comparisons)
        {
            delete comparison;
        }
    }

    void ETSimpleCase::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSimpleCase(this);
    }

    // Only the clause list and the ELSE are offered as children. A walk over the children does not
    // meet the operand or the comparisons, so Open, Close, Reset and IsConstant visit those
    // explicitly.
    ETNode* ETSimpleCase::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(2 > in_index);
        return (0 == in_index) ? static_cast<ETNode*>(m_whenClauses.Get()) : m_else.Get();
    }

    void ETSimpleCase::Open()
    {
        m_cachedOperand->Open();
        m_whenClauses->Open();
        m_else->Open();
        for (ETBooleanExpr* comparison : m_comparisons)
        {
            QUARN_ASSERT(comparison);
            comparison->Open();
        }
    }

    void ETSimpleCase::Close()
    {
        m_cachedOperand->Close();
        m_whenClauses->Close();
        m_else->Close();
        for (ETBooleanExpr* comparison : m_comparisons)
        {
            QUARN_ASSERT(comparison);
            comparison->Close();
        }
    }

    // Resetting the cached operand also drops its kept value, so the next evaluation reads the
    // operand afresh.
    void ETSimpleCase::Reset()
    {
        m_cachedOperand->Reset();
        m_whenClauses->Reset();
        m_else->Reset();
        for (ETBooleanExpr* comparison : m_comparisons)
        {
            QUARN_ASSERT(comparison);
            comparison->Reset();
        }
    }

    bool ETSimpleCase::IsConstant() const
    {
        const quarn_size_t count = m_whenClauses->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            // Clause and comparison share an index, which relies on the constructor making one
            // comparison per clause in clause order.
            if (!m_whenClauses->GetChild(i)->IsConstant() || !m_comparisons[i]->IsConstant())
            {
                return false;
            }
        }
        return m_cachedOperand->IsConstant() && m_else->IsConstant();
    }

    // Returns the first clause whose comparison is true, or else the ELSE. Unknown is no match,
    // just as false is. For CASE 2 WHEN 1 ... WHEN 2 ..., comparison 0 is false and comparison 1
    // true, so clause 1 is returned.
    ETValueExpr* ETSimpleCase::ChooseBranch()
    {
        const quarn_size_t count = m_whenClauses->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            if (ET_TRUE == m_comparisons[i]->Evaluate())
            {
                return m_whenClauses->GetChild(i);
            }
        }
        return m_else.Get();
    }

    namespace
    {
        /// Clears the cached operand when the evaluation of a row ends, also by an exception.
        class CaseCacheClearer
        {
        public:
            explicit CaseCacheClearer(ETCachedValueExpr* in_cache) : m_cache(in_cache) {}
            ~CaseCacheClearer() { m_cache->ClearCache(); }

            // A copy would clear the cache again at the end of its own scope, possibly in the
            // middle of an evaluation.
            CaseCacheClearer(const CaseCacheClearer&) = delete;
            CaseCacheClearer& operator=(const CaseCacheClearer&) = delete;

        private:
            // Not owned: the ETSimpleCase that creates the clearer keeps the node alive through
            // m_cachedOperand.
            ETCachedValueExpr* m_cache;
        };
    }

    // Finding the branch to mark runs the comparisons and so fills the cache, which is why it is
    // cleared here as well as in RetrieveData.
    bool ETSimpleCase::MarkCell()
    {
        CaseCacheClearer clearer(m_cache);
        return ChooseBranch()->MarkCell();
    }

    bool ETSimpleCase::RetrieveData(ETDataRequest& io_request)
    {
        // Stands before the call to ChooseBranch so that it covers the comparisons as well as the
        // branch. The kept operand lives for one call only: a result read in pieces has its branch
        // chosen anew for each piece.
        CaseCacheClearer clearer(m_cache);
        return ChooseBranch()->RetrieveData(io_request);
    }
}
}
