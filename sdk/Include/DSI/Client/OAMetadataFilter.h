// OAMetadataFilter: an ordinary catalog argument, compared byte for byte
// with the row's value (letter case and trailing blanks count).
#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Quarn
{
namespace DSI
{
    class OAMetadataFilter : public StringMetadataFilter
    {
    public:
        OAMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value, quarn_int32 in_columnTag,
                         bool in_isWide);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;

        /// A null value passes every row; otherwise a NULL row fails.
        bool Matches() override;
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        virtual quarn_wstring GetFilterValue() const { return m_value; }

    private:
        quarn_wstring m_value;
        EncodedText m_encodedValue;
    };
}
}
