// The parser's exceptions and the error record they carry.
#pragma once

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The last error the parse reported: its looked-up text and the column.
    struct PSParserErrorData
    {
        bool m_isError = false;
        quarn_wstring m_message;
        quarn_int32 m_position = 0;
    };

    class PSParserException : public QRSqlEngineException
    {
    public:
        /// A syntax error (42000) without parameters.
        PSParserException(const PSParserErrorData& in_errorData, const quarn_wstring& in_messageKey);

        /// A syntax error (42000) with its parameters.
        PSParserException(
            const PSParserErrorData& in_errorData,
            const quarn_wstring& in_messageKey,
            LocalizableStringVec in_parameters);

        const PSParserErrorData& GetErrorData() const { return m_errorData; }

    private:
        PSParserErrorData m_errorData;
    };

    /// A failure of the parser's own machinery (HY000).
    class PSParserLogicException : public QRSqlEngineException
    {
    public:
        explicit PSParserLogicException(const quarn_wstring& in_messageKey);
    };
}
}
