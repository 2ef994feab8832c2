// ETLikePredicate: LIKE through a cached matcher of the predicate's collation.
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Evaluates LIKE with a matcher made by the collation and keeps both the matcher and the
        // last result between evaluations. Two listeners tell whether they still hold: one for the
        // match value, one for the pattern and the escape character together. Evaluate fetches
        // value and pattern each time, settles NULL and empty input, and only then decides between
        // the cached result, a new match and a new matcher. A listener is marked valid only after
        // the work that depends on it has succeeded, so a NULL or an exception leaves it stale for
        // the next evaluation.
        Support::SqlTypeMetadata* Writable(const Support::SqlTypeMetadata* in_metadata)
        {
            // Each request copies the description; it is not changed here.
            return const_cast<Support::SqlTypeMetadata*>(in_metadata);
        }

        void PrepareForRetrieval(Support::SqlData* io_data)
        {
            io_data->SetNull(false);
            io_data->SetLength(0);
        }

        bool IsNullOrEmpty(const Support::SqlData* in_data) { return in_data->IsNull() || (0 == in_data->GetLength()); }
    }

    // Delegates first, so both listeners exist and are invalid before they are registered with the
    // operands they depend on.
    ETLikePredicate::ETLikePredicate(AELikePredicate* in_node, bool in_isEmptyStringNull,
                                     Support::SharedPtr<ETValueExpr> in_matchValue,
                                     Support::SharedPtr<ETValueExpr> in_pattern,
                                     Support::SharedPtr<ETValueExpr> in_escapeChar,
                                     const ETDependencyRegistrar& in_registerDependencies) :
        ETLikePredicate(in_node->GetMetadata(), in_node->GetColumnMetadata()->m_collation, in_isEmptyStringNull,
                        std::move(in_matchValue), std::move(in_pattern), std::move(in_escapeChar))
    {
        QUARN_ASSERT(in_registerDependencies);
        in_registerDependencies(&m_matchValueListener, in_node->GetLeftOperand());
        in_registerDependencies(&m_patternListener, in_node->GetRightOperand());
        if (in_node->HasEscapeCharacter())
        {
            // The escape character shares the pattern's listener because it is built into the
            // matcher: a change to either one calls for a new matcher.
            in_registerDependencies(&m_patternListener, in_node->GetEscapeCharacter());
        }
    }

    ETLikePredicate::ETLikePredicate(const Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<DSI::ICollation> in_collation, bool in_isEmptyStringNull,
                                     Support::SharedPtr<ETValueExpr> in_matchValue,
                                     Support::SharedPtr<ETValueExpr> in_pattern,
                                     Support::SharedPtr<ETValueExpr> in_escapeChar) :
        ETLikeBinaryBooleanExpr(std::move(in_matchValue), std::move(in_pattern)),
        m_matchValueRequest(Writable(in_metadata), true),
        m_patternValueRequest(Writable(in_metadata), true),
        m_cachedResult(ET_FALSE),
        m_collation(std::move(in_collation)),
        m_escapeChar(std::move(in_escapeChar)),
        m_matchValueSqlData(nullptr),
        m_patternValueSqlData(nullptr),
        m_escapeCharSqlData(nullptr),
        m_isEmptyStringNull(in_isEmptyStringNull)
    {
        QUARN_ASSERT(!m_collation.IsNull());
        // Both start as stale, so the first evaluation that gets past the NULL checks builds the
        // matcher and the initial m_cachedResult is never returned.
        m_patternListener.SetInvalid(true);
        m_matchValueListener.SetInvalid(true);
        Initialize(in_metadata);
    }

    ETLikePredicate::~ETLikePredicate() = default;

    void ETLikePredicate::Initialize(const Support::SqlTypeMetadata* in_metadata)
    {
        m_matchValueRequest.SetMaxSize(-1);
        m_patternValueRequest.SetMaxSize(-1);
        m_matchValueSqlData = m_matchValueRequest.GetSqlData();
        m_patternValueSqlData = m_patternValueRequest.GetSqlData();
        // Without an escape expression m_escapeCharSqlData stays null, which Evaluate tests before
        // clearing it.
        if (!m_escapeChar.IsNull())
        {
            m_escapeCharRequest.Reset(new ETDataRequest(Writable(in_metadata), true));
            m_escapeCharRequest->SetMaxSize(-1);
            m_escapeCharSqlData = m_escapeCharRequest->GetSqlData();
        }
        // The matcher is created for the pattern's encoding but is handed the bytes of the match
        // value, so the two must agree.
        QUARN_ASSERT(m_patternValueSqlData->GetMetadata()->GetEncoding()
                     == m_matchValueSqlData->GetMetadata()->GetEncoding());
    }

    void ETLikePredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitLikePredicate(this);
    }

    quarn_wstring ETLikePredicate::GetLogString() const { return quarn_wstring(u"ETLikePredicate"); }

    void ETLikePredicate::Open()
    {
        m_leftOperand->Open();
        m_rightOperand->Open();
        if (!m_escapeChar.IsNull())
        {
            m_escapeChar->Open();
        }
    }

    void ETLikePredicate::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
        if (!m_escapeChar.IsNull())
        {
            m_escapeChar->Close();
        }
    }

    void ETLikePredicate::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
        if (!m_escapeChar.IsNull())
        {
            m_escapeChar->Reset();
        }
    }

    bool ETLikePredicate::IsOpen() const
    {
        return m_leftOperand->IsOpen() && m_rightOperand->IsOpen() && (m_escapeChar.IsNull() || m_escapeChar->IsOpen());
    }

    // Reads the escape character and makes a matcher for the pattern already fetched by Evaluate,
    // which must have found it not NULL. Returns false when the escape character is NULL; the
    // pattern listener then stays invalid, so the next evaluation tries again.
    bool ETLikePredicate::RebuildMatcher()
    {
        const void* escape = nullptr;
        quarn_int32 escapeLength = 0;
        if (!m_escapeChar.IsNull())
        {
            m_escapeChar->RetrieveData(*m_escapeCharRequest);
            if (m_escapeCharSqlData->IsNull())
            {
                return false;
            }
            const quarn_wstring escapeText(m_escapeCharSqlData);
            // The escape must be exactly one character and not a wildcard itself: "!" passes,
            // while an empty text, "!!", "%" and "_" throw.
            if ((1 != escapeText.GetLength()) || (quarn_wstring(u"%") == escapeText)
                || (quarn_wstring(u"_") == escapeText))
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_INVALID_ESC_CHAR, Support::LocalizableStringVecBuilder(1).AddParameter(escapeText).GetParameters()));
            }
            escape = m_escapeCharSqlData->GetBuffer();
            escapeLength = static_cast<quarn_int32>(m_escapeCharSqlData->GetLength());
        }
        Support::AutoPtr<DSI::ILikeMatcher> matcher = m_collation->CreateLikeMatcher(
            m_patternValueSqlData->GetBuffer(), static_cast<quarn_int32>(m_patternValueSqlData->GetLength()), escape,
            escapeLength, m_patternValueSqlData->GetMetadata()->GetEncoding());
        // Replaced only once the new matcher exists. If creating it throws, the old one stays and
        // the pattern still counts as stale.
        m_likeMatcher = std::move(matcher);
        m_patternListener.SetInvalid(false);
        return true;
    }

    ETBoolean ETLikePredicate::Evaluate()
    {
        PrepareForRetrieval(m_matchValueSqlData);
        PrepareForRetrieval(m_patternValueSqlData);
        if (nullptr != m_escapeCharSqlData)
        {
            PrepareForRetrieval(m_escapeCharSqlData);
        }
        // Taken before any operand runs.
        const bool patternStale = m_patternListener.IsInvalid();
        const bool matchValueStale = m_matchValueListener.IsInvalid();

        m_leftOperand->RetrieveData(m_matchValueRequest);
        m_rightOperand->RetrieveData(m_patternValueRequest);

        // Comes before the NULL test, so with m_isEmptyStringNull two values that are each NULL or
        // empty give TRUE instead of UNKNOWN. If only one of them is empty, the evaluation goes on
        // as usual.
        if (m_isEmptyStringNull && IsNullOrEmpty(m_matchValueSqlData) && IsNullOrEmpty(m_patternValueSqlData))
        {
            return ET_TRUE;
        }
        // Also before the cache: m_cachedResult holds only TRUE or FALSE from a real match and
        // says nothing about NULL. The listeners are left as they are.
        if (m_matchValueSqlData->IsNull() || m_patternValueSqlData->IsNull())
        {
            return ET_UNKNOWN;
        }
        // Both must be fresh, since the result depends on both. If only the match value changed,
        // the matcher is kept and just the match is repeated.
        if (!patternStale && !matchValueStale)
        {
            return m_cachedResult;
        }
        if (patternStale && !RebuildMatcher())
        {
            return ET_UNKNOWN;
        }
        m_cachedResult = m_likeMatcher->Match(m_matchValueSqlData->GetBuffer(), m_matchValueSqlData->GetLength())
                             ? ET_TRUE
                             : ET_FALSE;
        // Cleared only now that m_cachedResult belongs to the current value; the pattern's
        // listener was cleared in RebuildMatcher.
        m_matchValueListener.SetInvalid(false);
        return m_cachedResult;
    }
}
}
