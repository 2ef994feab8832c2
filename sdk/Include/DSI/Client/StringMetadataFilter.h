// StringMetadataFilter: the base of the filters on character columns.  It
// holds the data object a row's value is fetched into (wide or narrow text,
// in the encoding the system keeps that text in) and the conversions between
// that encoding and wide strings.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class IWideStringConverter;
}

namespace DSI
{
    using Support::quarn_wstring;

    class IConnection;

    class StringMetadataFilter : public DSIMetadataFilter
    {
    public:
        ~StringMetadataFilter() override;

        Support::SqlData* GetSqlData() override { return m_data.Get(); }

        /// A text in an encoding: the bytes of a null text are absent.
        struct EncodedText
        {
            quarn_uint32 m_length = 0;
            Support::AutoArrayPtr<quarn_uint8> m_bytes;
        };

        /// The text in the encoding; a conversion that truncates is a fault.
        static EncodedText ConvertToEncoding(const quarn_wstring& in_value, Support::EncodingType in_encoding,
                                             Support::IWideStringConverter* in_converter);

    protected:
        /// Makes the data object for WVARCHAR (wide) or VARCHAR.
        StringMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag, bool in_isWide);

        /// The row's value as a wide string (the row must not be NULL).
        quarn_wstring GetRowValue() const;

        /// Whether the fetched value is NULL.  Sources report NULL by the
        /// flag alone and leave the previous row's bytes behind.
        bool IsRowNull() const { return m_data->IsNull(); }

        /// The platform's converter; its absence is a fault.
        static Support::IWideStringConverter* GetConverter();

        IConnection* GetConnection() const { return m_connection; }
        bool IsWide() const { return m_isWide; }
        Support::EncodingType GetEncoding() const { return m_encoding; }

        /// The text strictly between the first two occurrences of the quote
        /// (an empty quote is none); false, and the text as it was, without a pair.
        static bool StripQuotes(quarn_wstring& io_text, const quarn_wstring& in_quote);

        /// The line that the value kinds write: the value in UTF-8, or "<NULL>".
        static void LogFilterValue(Support::ILogger* in_log, const char* in_className, const quarn_wstring& in_value);

    private:
        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        Support::AutoPtr<Support::SqlData> m_data;
        Support::EncodingType m_encoding;
        IConnection* m_connection;
        bool m_isWide;
    };
}
}
