// InterceptingWarningListener: the listener that stands between a statement
// and its own listener while a batch runs.  Warnings posted meanwhile are
// collected, so that the batch can attach them to the entry of the text that
// posted them; errors pass through unchanged.  One per statement, made by its
// first batch and reused by the later ones.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class IStatement;

    class InterceptingWarningListener : public Support::IWarningListener
    {
    public:
        explicit InterceptingWarningListener(IStatement* in_statement);

        /// Registers itself with the statement in place of the statement's
        /// current listener, which it wraps until Detach.
        void Attach();

        /// Hands what it still holds to the wrapped listener, last collected
        /// first, and registers the wrapped listener with the statement again.
        void Detach();

        /// While attached a warning is collected; otherwise it goes to the
        /// statement's current listener.  An error always passes on: to the
        /// wrapped listener while attached, else to the statement's listener.
        void Post(const Support::PostedDiagnostic& in_diagnostic) override;

        /// The wrapped listener's locale while attached, "en-US" otherwise.
        Support::quarn_string GetLocale() override;

        /// The wrapped listener's locale may not change during a batch.
        void SetLocale(const Support::quarn_string& in_locale) override;

        /// Collects the diagnostic of a failed text.
        void Collect(const Support::ErrorException& in_diagnostic);

        bool HasCollected();

        /// Moves everything collected into out_collected (emptied first).
        void TakeCollected(std::vector<Support::ErrorException>& out_collected);

        /// Hands everything collected to the wrapped listener, last collected first.
        void ForwardCollected();

    private:
        /// Under the lock.
        void ForwardCollectedTo(Support::IWarningListener* in_listener);

        /// The listener that a call passes on to.
        Support::IWarningListener* GetPassOnTarget();

        IStatement* m_statement;

        /// Non-null exactly while attached.
        Support::IWarningListener* m_wrapped;

        std::vector<Support::ErrorException> m_collected;

        /// Warnings may come from the data source's own threads.
        Support::CriticalSection m_lock;
    };
}
}
