// ErrorException: the base of every exception of the system.
//
// It carries no finished text: a diagnostic state, an optional SQLSTATE, a
// localisable diagnostic (component, key, parameters) and the row and column
// concerned. Texts are made only when a logger or the ODBC layer asks, and
// each is cached in an immutable record that the exception swaps in.
#pragma once

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/Exceptions/SupportError.h"

#include <exception>
#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    /// Selects the constructors whose text is final (no lookup).
    struct PreformattedMessageTag
    {
    };

    class ErrorException : public std::exception
    {
    public:
        ErrorException(
            DiagState in_diagState,
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            const std::vector<quarn_wstring>& in_parameters,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            DiagState in_diagState,
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            DiagState in_diagState,
            const LocalizableDiagnostic& in_diagnostic,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            const SQLState& in_sqlState,
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            const std::vector<quarn_wstring>& in_parameters,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            const SQLState& in_sqlState,
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            PreformattedMessageTag in_tag,
            const SQLState& in_sqlState,
            quarn_int32 in_nativeErrorCode,
            const quarn_wstring& in_messageText,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(
            PreformattedMessageTag in_tag,
            DiagState in_diagState,
            quarn_int32 in_nativeErrorCode,
            const quarn_wstring& in_messageText,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        ErrorException(const ErrorException& in_other);
        ErrorException& operator=(const ErrorException& in_other);
        ~ErrorException() override;

        DiagState GetDiagState() const { return m_diagState; }
        const SQLState& GetSQLState() const { return m_customState; }
        const LocalizableDiagnostic& GetLocalizableDiagnostic() const { return m_diagnostic; }
        quarn_signed_native GetRowNumber() const { return m_rowNumber; }
        quarn_int32 GetColumnNumber() const { return m_columnNumber; }
        quarn_int32 GetComponentId() const;
        bool HasMessageParams() const;
        bool HasCustomSQLState() const;

        /// Stores the value when none is known (-1) or when asked to overwrite.
        void SetRowNumber(quarn_signed_native in_rowNumber, bool in_overwrite = false);
        void SetColumnNumber(quarn_int32 in_columnNumber, bool in_overwrite = false);

        /// The looked-up text when there is one, else the key (or preformatted text).
        quarn_wstring GetMessageKeyOrText() const;

        /// Whether GetMessageKeyOrText is the final text.
        bool HasPreformattedMessage() const;

        /// The parameters' texts for logs, cached on first use.
        const std::vector<quarn_wstring>& GetParameterTexts() const;

        /// The localised message; the first lookup stays for the exception's life.
        quarn_wstring GetMessageText(IMessageSource* in_source, const quarn_string& in_locale) const;

        /// The text for logs.
        quarn_wstring ToString() const;

        /// Appends a record that belongs to this one and is reported right
        /// after it wherever this one is posted (with the records that follow
        /// it in turn): a statement that two parties refused reports both
        /// refusals, the one the caller is to act on first.
        void AddFollowingRecord(const ErrorException& in_record);

        /// The records that follow this one, in order; empty when none do.
        const std::vector<ErrorException>& GetFollowingRecords() const;

        /// UTF-8: ToString before a lookup, the localised message after. Never throws.
        const char* what() const noexcept override;

        /// The exception being handled, as an ErrorException (call inside a handler).
        static ErrorException GetCurrentExceptionAsErrorException(quarn_int32 in_nativeErrorCode = 0);

        /// The diagnostic of the exception being handled (call inside a handler).
        static LocalizableDiagnostic GetCurrentExceptionLocalizableDiagnostic(quarn_int32 in_nativeErrorCode = 0);

    protected:
        /// An error of the Support component with its parameters (taken over).
        ErrorException(const SupportError& in_error, LocalizableStringVec in_parameters);

    private:
        ErrorException(
            DiagState in_diagState,
            const SQLState& in_sqlState,
            const LocalizableDiagnostic& in_diagnostic,
            quarn_signed_native in_rowNumber,
            quarn_int32 in_columnNumber);

        struct MessageCache;

        /// The record every new exception starts from.
        static const std::shared_ptr<const MessageCache>& GetEmptyCache();

        DiagState m_diagState;
        SQLState m_customState;
        LocalizableDiagnostic m_diagnostic;
        quarn_signed_native m_rowNumber;
        quarn_int32 m_columnNumber;
        mutable std::shared_ptr<const MessageCache> m_cache;
        // Shared between copies, as exceptions are copied on their way up;
        // null for the common exception that stands alone.
        std::shared_ptr<const std::vector<ErrorException>> m_followingRecords;
    };

    /// The text of the exception being handled (call inside a handler); without
    /// a source, the texts for logs.
    quarn_wstring GetCurrentExceptionMessage(IMessageSource* in_source, const quarn_string& in_locale);
    quarn_wstring GetCurrentExceptionMessage();

    /// The current exception's text in UTF-8 on the standard heap (release with
    /// free) and *out_failed false; or, when that fails, one of two fixed texts
    /// that must not be released and *out_failed true.
    const char* quarn_getCurrentExceptionMessageNoFail(bool* out_failed = nullptr) noexcept;

    /// A signed 64-bit count as an unsigned 32-bit size, or "NumberCastError".
    quarn_uint32 CheckedSizeCast(
        quarn_int64 in_value,
        const char* in_functionName,
        const char* in_fileName,
        quarn_int32 in_line);
}
}

/// Traces the exception at level 1 when the trace is on (inside catch (...)).
#define QUARN_ERROR_TRACE(exception) \
    ::Quarn::Support::Impl::TraceException(__func__, __FILE__, __LINE__, (exception))

namespace Quarn
{
namespace Support
{
namespace Impl
{
    /// "Exception: %s" with the exception's ToString at level 1; a failure
    /// traces that QUARN_ERROR_TRACE threw instead. Never throws.
    void TraceException(
        const char* in_function,
        const char* in_file,
        int in_line,
        const ErrorException& in_exception) noexcept;
}
}
}
