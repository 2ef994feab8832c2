// The batch interceptor.  Warnings become exceptions while they are kept,
// because that is the form a batch entry carries them in; what is handed
// back to the statement's listener becomes a posted warning again.
#include "Core/InterceptingWarningListener.h"

#include "DSI/Core/IStatement.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::IWarningListener;
using Support::PostedDiagnostic;

InterceptingWarningListener::InterceptingWarningListener(IStatement* in_statement) :
    m_statement(in_statement),
    m_wrapped(nullptr)
{
    QUARN_ASSERT(m_statement);
}

void InterceptingWarningListener::Attach()
{
    CriticalSectionLock lock(m_lock);
    QUARN_ASSERT(!m_wrapped);
    m_wrapped = m_statement->GetWarningListener();
    QUARN_ASSERT(m_wrapped);
    m_statement->RegisterWarningListener(this);
}

void InterceptingWarningListener::Detach()
{
    CriticalSectionLock lock(m_lock);
    QUARN_ASSERT(m_wrapped);
    IWarningListener* wrapped = m_wrapped;
    try
    {
        ForwardCollectedTo(wrapped);
    }
    catch (...)
    {
        // The statement gets its own listener back whatever happens, and
        // nothing of this batch may be taken for the next one's.
        m_collected.clear();
        m_statement->RegisterWarningListener(wrapped);
        m_wrapped = nullptr;
        throw;
    }
    m_statement->RegisterWarningListener(wrapped);
    m_wrapped = nullptr;
}

IWarningListener* InterceptingWarningListener::GetPassOnTarget()
{
    IWarningListener* target = m_wrapped ? m_wrapped : m_statement->GetWarningListener();
    // Registered with nobody but its own statement, the interceptor is never
    // that statement's listener while detached; should it be, passing on
    // would never end.
    return (this == target) ? nullptr : target;
}

void InterceptingWarningListener::Post(const PostedDiagnostic& in_diagnostic)
{
    CriticalSectionLock lock(m_lock);
    if (m_wrapped && !in_diagnostic.m_isError)
    {
        m_collected.push_back(in_diagnostic.ToErrorException());
        return;
    }
    if (IWarningListener* target = GetPassOnTarget())
    {
        target->Post(in_diagnostic);
    }
}

Support::quarn_string InterceptingWarningListener::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    return m_wrapped ? m_wrapped->GetLocale() : Support::quarn_string("en-US");
}

void InterceptingWarningListener::SetLocale(const Support::quarn_string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    if (!m_wrapped)
    {
        return;
    }
    const Support::quarn_string current = m_wrapped->GetLocale();
    if (current != in_locale)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__,
                             "Attempting to change statement WarningListener locale from \"%s\" to \"%s\" during "
                             "IStatement::ExecuteBatch().",
                             current.c_str(), in_locale.c_str());
    }
}

void InterceptingWarningListener::Collect(const ErrorException& in_diagnostic)
{
    CriticalSectionLock lock(m_lock);
    m_collected.push_back(in_diagnostic);
}

bool InterceptingWarningListener::HasCollected()
{
    CriticalSectionLock lock(m_lock);
    return !m_collected.empty();
}

void InterceptingWarningListener::TakeCollected(std::vector<ErrorException>& out_collected)
{
    CriticalSectionLock lock(m_lock);
    out_collected.clear();
    out_collected.swap(m_collected);
}

void InterceptingWarningListener::ForwardCollected()
{
    CriticalSectionLock lock(m_lock);
    QUARN_ASSERT(m_wrapped);
    ForwardCollectedTo(m_wrapped);
}

void InterceptingWarningListener::ForwardCollectedTo(IWarningListener* in_listener)
{
    while (!m_collected.empty())
    {
        // Only warnings are still collected here: a failed text's diagnostics
        // have gone into its batch entry.
        const PostedDiagnostic record = PostedDiagnostic::FromErrorException(m_collected.back(), false);
        m_collected.pop_back();
        in_listener->Post(record);
    }
}
}
}
