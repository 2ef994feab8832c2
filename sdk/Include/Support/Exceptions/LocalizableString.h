// LocalizableString: a text whose final form may depend on a message source
// and a locale (a plain text, or a diagnostic to be looked up).
//
// A small value: copies share one counted implementation.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class IMessageSource;

    class LocalizableString
    {
    public:
        class Impl : public ThreadSafeSharedObject
        {
        public:
            /// The text for the source and locale (the source may be null).
            virtual quarn_wstring Localize(IMessageSource* in_source, const quarn_string& in_locale) const = 0;

            /// A text for logs, without any lookup.
            virtual quarn_wstring ToString() const = 0;

            virtual bool IsDiagnostic() const = 0;
        };

        /// A plain text.
        explicit LocalizableString(const quarn_wstring& in_text);

        /// An implementation of its own kind; a null one ends the process.
        explicit LocalizableString(const SharedPtr<Impl>& in_impl);

        virtual ~LocalizableString();

        LocalizableString(const LocalizableString&) = default;
        LocalizableString& operator=(const LocalizableString&) = default;
        LocalizableString(LocalizableString&&) = default;
        LocalizableString& operator=(LocalizableString&&) = default;

        virtual bool IsDiagnostic() const;

        quarn_wstring Localize(IMessageSource* in_source, const quarn_string& in_locale) const;
        quarn_wstring ToString() const;

    protected:
        SharedPtr<Impl> m_impl;
    };

    typedef std::vector<LocalizableString> LocalizableStringVec;
}
}
