// The cut of a long text to a bound in UTF-16 units, and in narrow bytes.
#include "Support/PlatformAbstraction/ICU/BoundedText.h"

#include <algorithm>

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"

namespace Quarn
{
namespace Support
{
namespace BoundedTextDetail
{
    const char16_t* const OMISSION = u"...";
    const quarn_int32 OMISSION_LENGTH = 3;

    /// The units of the text's start of in_units, one fewer where that would
    /// split a surrogate pair.
    quarn_int32 WholeCharacters(const quarn_wstring& in_text, quarn_int32 in_units)
    {
        if ((in_units > 0) && TextBoundary::IsLeadSurrogate(in_text.GetConstBuffer()[in_units - 1]))
        {
            return in_units - 1;
        }
        return in_units;
    }

    quarn_int32 NarrowLength(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        in_text.GetAsAnsiStringInAppEncoding(narrow);
        return static_cast<quarn_int32>(narrow.size());
    }
}

using namespace BoundedTextDetail;

quarn_int32 GetShownLength(const quarn_wstring& in_text)
{
    const quarn_int32 units = in_text.GetLength();
    if (0 == units)
    {
        return 0;
    }
    // An ASCII text takes a byte a unit in every encoding of byte units, so
    // only a text with more is converted to count its bytes.
    const char16_t* buffer = in_text.GetConstBuffer();
    const bool ascii = std::all_of(buffer, buffer + units, [](char16_t in_unit) { return in_unit < 0x80; });
    if (ascii && (1 == EncodingInfo::GetNumBytesInCodeUnit(quarn_wstring::GetAppCharEncoding())))
    {
        return units;
    }
    return std::max(units, NarrowLength(in_text));
}

quarn_wstring BoundedText(const quarn_wstring& in_text, quarn_int32 in_maximum, TextMeasure in_measure)
{
    if (in_text.IsNull())
    {
        return in_text;
    }
    const bool narrow = (TextMeasure::WIDE_AND_NARROW == in_measure);
    const quarn_int32 length = narrow ? GetShownLength(in_text) : in_text.GetLength();
    if (length <= in_maximum)
    {
        return in_text;
    }
    const quarn_wstring omission(OMISSION);
    if (in_maximum <= OMISSION_LENGTH)
    {
        return omission.Substr(0, std::max(in_maximum, 0));
    }
    quarn_int32 kept = WholeCharacters(in_text, std::min(in_text.GetLength(), in_maximum - OMISSION_LENGTH));
    if (narrow && (GetShownLength(in_text.Substr(0, kept)) > in_maximum - OMISSION_LENGTH))
    {
        // The longest start within the bytes: at least one byte a unit, so a
        // start that fits is no longer than the units, and a longer start
        // never takes fewer bytes.
        quarn_int32 fits = 0;
        quarn_int32 over = kept;
        while (over - fits > 1)
        {
            const quarn_int32 middle = fits + (over - fits) / 2;
            if (GetShownLength(in_text.Substr(0, middle)) <= in_maximum - OMISSION_LENGTH)
            {
                fits = middle;
            }
            else
            {
                over = middle;
            }
        }
        kept = WholeCharacters(in_text, fits);
    }
    return in_text.Substr(0, kept) + omission;
}
}
}
