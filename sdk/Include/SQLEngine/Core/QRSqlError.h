// QRSqlError: one SQL error of the engine as a value, made from its error type.
// The error-type table fixes the diagnostic state (hence the SQLSTATE) and the
// message key of each type; the thrower adds only the message parameters.
#pragma once

#include "SQLEngine/Core/QRSqlErrorType.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::DiagState;
    using Support::quarn_wstring;

    /// One row of the error-type table.
    struct QRSqlErrorRecord
    {
        QRSqlErrorType m_sqlErrType;
        DiagState m_diagState;
        const char* m_messageKey;
    };

    class QRSqlError
    {
    public:
        /// A type outside QR_ERR_MIN..QR_ERR_MAX ends the process.
        explicit QRSqlError(QRSqlErrorType in_sqlErrType);
        QRSqlError(QRSqlErrorType in_sqlErrType, quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber);

        DiagState GetDiagState() const { return m_diagState; }
        quarn_signed_native GetRowNumber() const { return m_rowNumber; }
        quarn_int32 GetColumnNumber() const { return m_columnNumber; }
        const quarn_wstring& GetMessageKey() const { return m_messageKey; }

        /// The table row of a type (asserted in range and in order).
        static const QRSqlErrorRecord& GetRecord(QRSqlErrorType in_sqlErrType);

    private:
        void Init(QRSqlErrorType in_sqlErrType);

        DiagState m_diagState;
        quarn_signed_native m_rowNumber;
        quarn_int32 m_columnNumber;
        quarn_wstring m_messageKey;
    };
}
}
