// LocalizableDiagnosticBuilder: builds the diagnostic of a throw site from a
// component, a key and parameters. Build(false) moves everything out and
// spends the builder; using a spent builder is InvalidOperationException.
#pragma once

#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <utility>

namespace Quarn
{
namespace Support
{
    class LocalizableDiagnosticBuilder
    {
    public:
        /// A null key is InvalidOperationException.
        LocalizableDiagnosticBuilder(
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            quarn_size_t in_reserve = 0);

        /// Any parameter form of LocalizableStringVecBuilder::AddParameter.
        template <typename... Args>
        LocalizableDiagnosticBuilder& AddParameter(Args&&... in_args)
        {
            CheckUsable("LocalizableDiagnosticBuilder::AddParameter", __LINE__);
            m_parameters.AddParameter(std::forward<Args>(in_args)...);
            return *this;
        }

        /// The diagnostic; with in_keep the builder stays usable.
        LocalizableDiagnostic Build(bool in_keep = false);

    private:
        void CheckUsable(const char* in_functionName, int in_line) const;

        quarn_wstring m_messageKey;
        quarn_int32 m_componentId;
        LocalizableStringVecBuilder m_parameters;
    };
}
}

#define QRV_LOCALIZABLE_DIAG(component, key) \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 0).Build())
#define QRV_LOCALIZABLE_DIAG1(component, key, p1) \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 1).AddParameter(p1).Build())
#define QRV_LOCALIZABLE_DIAG2(component, key, p1, p2)                                                    \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 2).AddParameter(p1).AddParameter(p2) \
         .Build())
#define QRV_LOCALIZABLE_DIAG3(component, key, p1, p2, p3)                                                \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 3).AddParameter(p1).AddParameter(p2) \
         .AddParameter(p3).Build())
#define QRV_LOCALIZABLE_DIAG4(component, key, p1, p2, p3, p4)                                            \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 4).AddParameter(p1).AddParameter(p2) \
         .AddParameter(p3).AddParameter(p4).Build())
#define QRV_LOCALIZABLE_DIAG5(component, key, p1, p2, p3, p4, p5)                                        \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 5).AddParameter(p1).AddParameter(p2) \
         .AddParameter(p3).AddParameter(p4).AddParameter(p5).Build())
#define QRV_LOCALIZABLE_DIAG6(component, key, p1, p2, p3, p4, p5, p6)                                    \
    (::Quarn::Support::LocalizableDiagnosticBuilder((component), (key), 6).AddParameter(p1).AddParameter(p2) \
         .AddParameter(p3).AddParameter(p4).AddParameter(p5).AddParameter(p6).Build())
