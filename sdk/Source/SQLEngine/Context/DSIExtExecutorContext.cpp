// The executor context: the running statement's surroundings as the
// materializer and the operators see them.
#include "SQLEngine/Context/DSIExtExecutorContext.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // The check reads the member, because the parameter has already been moved from. Only the
    // engine context is checked; the executor and the log are stored as given. The generator
    // starts from a fixed seed here, but DrawRandom reseeds it before the first draw unless
    // SeedRandom came first.
    DSIExtExecutorContext::DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_engineContext,
                                                 DSIExtQueryExecutor* in_executor, Support::ILogger* in_log) :
        m_engineContext(std::move(in_engineContext)), m_executor(in_executor), m_log(in_log), m_random(5489u)
    {
        if (m_engineContext.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Hands out the address of the wrapper, not of the target. A pointer obtained earlier
    // therefore stays good after SetWarningListener and posts to the new target.
    Support::IWarningListener* DSIExtExecutorContext::GetWarningListener() const
    {
        QUARN_ASSERT(nullptr != m_setListener.m_target);
        return &m_setListener;
    }

    void DSIExtExecutorContext::SetWarningListener(Support::IWarningListener* in_listener)
    {
        QUARN_ASSERT(nullptr != in_listener);
        m_setListener.m_target = in_listener;
    }

    // The variant for callers that may run before a listener is set: it returns null where
    // GetWarningListener asserts.
    Support::IWarningListener* DSIExtExecutorContext::FindWarningListener() const
    {
        return (nullptr == m_setListener.m_target) ? nullptr : &m_setListener;
    }

    void DSIExtExecutorContext::SetListener::Post(const Support::PostedDiagnostic& in_diagnostic)
    {
        QUARN_ASSERT(nullptr != m_target);
        // Diagnostics with row number -1 go to the set poster when there is one; those with
        // another row number go straight to the target.
        if ((nullptr != m_setPoster) && (-1 == in_diagnostic.m_rowNumber))
        {
            m_setPoster->Post(in_diagnostic);
            return;
        }
        m_target->Post(in_diagnostic);
    }

    void DSIExtExecutorContext::SetCurrentlyMaterializingStatement(AEStatement* in_statement)
    {
        // A second statement is refused while one is set, even if it is the same one. Callers must
        // pass null to clear the first before setting the next.
        if ((nullptr != in_statement) && (nullptr != m_materializingStatement))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_materializingStatement = in_statement;
    }

    bool DSIExtExecutorContext::IsParameterArrayAggregated(quarn_int32 in_key) const
    {
        QUARN_ASSERT((DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS == in_key) || (DSI::DSI_CONN_PARAM_ARRAY_SELECTS == in_key));
        const Support::AttributeData* value = m_engineContext->GetConnectionProperty(in_key);
        // A property that is not set counts as not aggregated.
        return (nullptr != value) && (2 == value->GetUInt32Value());
    }

    double DSIExtExecutorContext::DrawRandom()
    {
        // Seeds once, on the first draw, with enough words from the random device to fill the
        // generator's whole state. An earlier SeedRandom sets the same flag, so its repeatable
        // sequence is not overwritten.
        if (!m_isRandomSeeded)
        {
            std::random_device source;
            std::vector<std::uint32_t> words(std::mt19937::state_size);
            for (std::uint32_t& word : words)
            {
                word = source();
            }
            std::seed_seq seed(words.begin(), words.end());
            m_random.seed(seed);
            m_isRandomSeeded = true;
        }
        const std::uint32_t high = m_random() >> 5;
        const std::uint32_t low = m_random() >> 6;
        // Joins 27 high bits and 26 low bits into one 53-bit integer, the precision of a double:
        // 67108864 is 2^26 and 9007199254740992 is 2^53. The largest value is (2^53 - 1) / 2^53,
        // so the result is at least 0 and always below 1.
        return (high * 67108864.0 + low) * (1.0 / 9007199254740992.0);
    }

    void DSIExtExecutorContext::SeedRandom(quarn_uint32 in_seed)
    {
        m_random.seed(in_seed);
        m_isRandomSeeded = true;
    }
}
}
