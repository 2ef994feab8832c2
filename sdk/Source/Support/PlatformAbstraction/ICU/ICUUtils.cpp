// Encoding numbers, their ICU converter names, and the name map back.
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unicode/ucnv.h>

namespace Quarn
{
namespace Support
{
namespace icu_utils_detail
{
    // A converter that shifts between character sets by escapes carries that
    // shift from one character to the next: text cut into pieces reads
    // otherwise than the whole (each piece but the last lacks the escape back
    // to ASCII), so none of these can be the encoding of narrow text.
    bool IsStateful(UConverter* in_converter)
    {
        // The converter must be open. KeepsAscii makes sure of that by testing for null and for a
        // failed status first.
        switch (ucnv_getType(in_converter))
        {
            case UCNV_ISO_2022:
            case UCNV_HZ:
            case UCNV_EBCDIC_STATEFUL:
            case UCNV_UTF7:
            case UCNV_IMAP_MAILBOX:
            case UCNV_SCSU:
            case UCNV_BOCU1:
                return true;
            default:
                return false;
        }
    }

    // Indexed by EncodingType; the td_ converters come from data files that
    // ICU loads when they are installed.
    const char* const s_encodingNames[ENC_MAX + 1] = {
        "UTF-8",
        "UTF-16LE",
        "UTF-16BE",
        "UTF-32LE",
        "UTF-32BE",
        "latin1",
        "cp1252",
        "US-ASCII",
        "ISO-8859-2",
        "ISO-8859-3",
        "ISO-8859-4",
        "ISO-8859-5",
        "ISO-8859-6",
        "ISO-8859-7",
        "ISO-8859-8",
        "ISO-8859-9",
        "ISO-8859-10",
        "ISO_2022,locale=ja,version=1",
        "SJIS",
        "EUC-JP",
        "ISO_646.irv:1991",
        "KS-C-5601",
        "ISO_2022,locale=ko,version=0",
        "EUC-KR",
        "ISO_2022,locale=ja,version=0",
        "ISO_2022,locale=ja,version=2",
        "GB-2312",
        "ISO-2022-CN",
        "ISO-2022-CN-EXT",
        "ISO-8859-13",
        "ISO-8859-14",
        "ISO-8859-15",
        "GBK",
        "HP-ROMAN8",
        "CP850",
        "IBM852",
        "IBM437",
        "Windows-31J",
        "GB2312",
        "BIG5",
        "macintosh",
        "IBM037",
        "IBM273",
        "IBM277",
        "IBM278",
        "IBM280",
        "IBM284",
        "IBM285",
        "IBM290",
        "IBM297",
        "IBM420",
        "IBM424",
        "IBM500",
        "IBM851",
        "IBM855",
        "IBM857",
        "IBM860",
        "IBM861",
        "IBM863",
        "IBM864",
        "IBM865",
        "IBM869",
        "IBM870",
        "IBM871",
        "IBM918",
        "IBM1026",
        "KOI8-R",
        "HZ-GB-2312",
        "IBM866",
        "IBM775",
        "IBM00858",
        "IBM01140",
        "IBM01141",
        "IBM01142",
        "IBM01143",
        "IBM01144",
        "IBM01145",
        "IBM01146",
        "IBM01147",
        "IBM01148",
        "IBM01149",
        "IBM1047",
        "cp1250",
        "cp1251",
        "cp1253",
        "cp1254",
        "cp1255",
        "cp1256",
        "cp1257",
        "cp1258",
        "windows-874",
        "ibm-1250",
        "ibm-5346",
        "ibm-1251",
        "ibm-5347",
        "ibm-1252",
        "ibm-5348",
        "ibm-1253",
        "ibm-5349",
        "ibm-1254",
        "ibm-5350",
        "ibm-9447",
        "ibm-5351",
        "ibm-9448",
        "ibm-5352",
        "ibm-9449",
        "ibm-5353",
        "ibm-1258",
        "ibm-5354",
        "MS874",
        "ibm-874",
        "windows-949-2000",
        "ibm-1363_P11B-1998",
        "windows-936-2000",
        "ibm-1386",
        "windows-950-2000",
        "ibm-1373",
        "IBM862",
        "IBM868",
        "td_kanjieuc_0u",
        "td_kanjisjis_0s",
        "td_ebcdic",
        "td_ebcdic037_0e",
        "td_ebcdic273_0e",
        "td_ebcdic277_0e",
        "td_hangulebcdic933_1ii",
        "td_hangulksc5601_2r4",
        "td_kanjiebcdic5026_0i",
        "td_kanjiebcdic5035_0i",
        "td_katakanaebcdic",
        "td_latin1252_0a",
        "td_latin1_0a",
        "td_latin9_0a",
        "td_schebcdic935_2ij",
        "td_schgb2312_1t0",
        "td_tchbig5_1r0",
        "td_tchebcdic937_3ib",
        "td_hangul949_7r0",
        "td_schinese936_6r0",
        "td_tchinese950_8r0",
        "CESU-8",
    };

    typedef std::map<std::string, EncodingType> NameMap;

    const NameMap& GetNameMap()
    {
        // Built on the first call and only read afterwards. The language makes the initialization
        // of a local static safe against threads that arrive together, so lookups need no lock.
        static const NameMap s_nameMap = []() {
            NameMap map;
            for (int i = 0; i <= ENC_MAX; ++i)
            {
                std::string key(s_encodingNames[i]);
                // Keys are stored in upper case and lookups are raised the same way, so "latin1"
                // and "Latin1" both meet at "LATIN1". The parameter is an unsigned char because
                // toupper is undefined for negative values other than EOF.
                std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
                    return static_cast<char>(std::toupper(c));
                });
                map.emplace(key, static_cast<EncodingType>(i));
            }
            // Further spellings that lead to listed encodings, such as plain "ISO-2022-JP" for the
            // entry whose ICU name carries a locale and a version. They are inserted as written,
            // so a new one must be in upper case or no lookup will find it.
            const std::pair<const char*, EncodingType> extraNames[] = {
                { "ISO-2022-JP-1", ENC_ISO_2022_JP_1 },   { "JIS_ENCODING", ENC_ISO_2022_JP_1 },
                { "SHIFT-JIS", ENC_SJIS },                { "ISO-646-IRV", ENC_ISO_646_IRV },
                { "ISO-2022-KR", ENC_ISO_2022_KR },       { "ISO-2022-JP", ENC_ISO_2022_JP },
                { "ISO-2022-JP-2", ENC_ISO_2022_JP_2 },   { "TIS-620", ENC_WINDOWS_874 },
                { "WINDOWS-949", ENC_WINDOWS_949_2000 },  { "IBM-1363", ENC_IBM_1363_P11B_1998 },
                { "WINDOWS-936", ENC_WINDOWS_936_2000 },  { "WINDOWS-950", ENC_WINDOWS_950_2000 },
            };
            for (const auto& extra : extraNames)
            {
                // emplace leaves an existing key alone, so a name from the table wins over the
                // same name here.
                map.emplace(extra.first, extra.second);
            }
            return map;
        }();
        return s_nameMap;
    }
}

    // The pointer refers to a constant table, so it stays valid and must not be freed. The number
    // must lie between 0 and ENC_MAX, because it is used as the index directly.
    const char* ICUUtils::GetEncoding(EncodingType in_encType)
    {
        QUARN_ASSERT(ENC_MAX >= in_encType);
        QUARN_ASSERT(0 <= static_cast<quarn_int32>(in_encType));
        return icu_utils_detail::s_encodingNames[in_encType];
    }

    // Only case is ignored; hyphens and underscores count. "utf-8" is found, while "UTF8" is not
    // and is left to the alias search of GetEncodingEnum. An unknown name gives ENC_INVALID and no
    // exception.
    EncodingType ICUUtils::GetEncodingEnum_Internal(const std::string& in_encName)
    {
        std::string key(in_encName);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
            return static_cast<char>(std::toupper(c));
        });
        const icu_utils_detail::NameMap& map = icu_utils_detail::GetNameMap();
        const auto it = map.find(key);
        if (map.end() != it)
        {
            return it->second;
        }
        // GetEncodingEnum comes through here for each alias it tries, so this trace may appear
        // although the search succeeds in the end.
        QUARN_TRACE(1, "Invalid converter name: %s", in_encName.c_str());
        return ENC_INVALID;
    }

    // Returns a listed encoding or throws; ENC_INVALID never reaches the caller. The map is asked
    // first, so a name it holds costs no ICU call.
    EncodingType ICUUtils::GetEncodingEnum(const std::string& in_encName)
    {
        EncodingType encoding = GetEncodingEnum_Internal(in_encName);
        if (ENC_INVALID != encoding)
        {
            return encoding;
        }

        // ICU knows many aliases of the listed converters ("ISO-8859-1" for
        // latin1); the first alias that is in the map wins.
        UErrorCode status = U_ZERO_ERROR;
        // A name unknown to ICU has no aliases, so the loop is skipped and the exception below
        // follows.
        const quarn_uint16 aliasCount = ucnv_countAliases(in_encName.c_str(), &status);
        for (quarn_uint16 i = 0; U_SUCCESS(status) && (i < aliasCount); ++i)
        {
            status = U_ZERO_ERROR;
            const char* alias = ucnv_getAlias(in_encName.c_str(), i, &status);
            if (U_FAILURE(status) || (nullptr == alias))
            {
                continue;
            }
            // The alias goes through the same map with the same upper-casing, so the result is a
            // number that GetEncoding can turn back into a name.
            encoding = GetEncodingEnum_Internal(alias);
            if (ENC_INVALID != encoding)
            {
                QUARN_TRACE(1, "Found alias \"%s\"/%s", alias, GetEncoding(encoding));
                return encoding;
            }
        }
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"EncodingNotRecog"));
    }

    // Tells whether tab, line feed, carriage return and the printable characters 0x20 to 0x7E, 98
    // bytes in all, stand for themselves in both directions. A converter that cannot be opened
    // answers false and does not throw.
    bool ICUUtils::KeepsAscii(EncodingType in_encType)
    {
        // Asked of the converter itself, so that every alias and any
        // converter data ICU ships answers alike.
        char ascii[3 + 0x7F - 0x20];
        int32_t length = 0;
        // The three controls and the 95 printable characters fill the array exactly. A change to
        // either loop needs the array size changed with it, since the comparison at the end uses
        // sizeof(ascii) as the text's length.
        for (const char control : {'\t', '\n', '\r'})
        {
            ascii[length++] = control;
        }
        for (int c = 0x20; c < 0x7F; ++c)
        {
            ascii[length++] = static_cast<char>(c);
        }
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(GetEncoding(in_encType), &status);
        // The order matters: IsStateful may only see a converter that did open. A null converter
        // may reach the close below, as ucnv_close does nothing with it.
        if ((nullptr == converter) || U_FAILURE(status) || icu_utils_detail::IsStateful(converter))
        {
            ucnv_close(converter);
            return false;
        }
        // By default ICU replaces what it cannot map and reports success. With the stop callbacks
        // such a character ends the conversion with an error, which the checks on status below
        // turn into false.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // The eight spare units leave room for the terminator, and let a result slightly longer
        // than the input show as a different length.
        UChar read[sizeof(ascii) + 8];
        const int32_t readLength = ucnv_toUChars(converter, read, sizeof(ascii) + 8, ascii, length, &status);
        // The length alone rules out wide encodings: UTF-16LE reads the 98 bytes as 49 units.
        bool keeps = U_SUCCESS(status) && (readLength == length);
        // Equal length is not enough. In IBM037 each byte is a character too, but 0x41 is not "A",
        // so the first differing unit ends the loop with false.
        for (int32_t i = 0; keeps && (i < length); ++i)
        {
            // Going through unsigned char keeps a byte from being sign-extended when it is widened
            // to a UTF-16 unit.
            keeps = (static_cast<UChar>(static_cast<unsigned char>(ascii[i])) == read[i]);
        }
        if (keeps)
        {
            // Written back: a stateful converter may wrap ASCII in a header or escapes.
            char written[4 * sizeof(ascii)];
            const int32_t writtenLength = ucnv_fromUChars(converter, written, sizeof(written), read, length, &status);
            // The length is compared before the bytes, so memcmp looks only at a result known to
            // fill all 98 of them.
            keeps = U_SUCCESS(status) && (writtenLength == length) && (0 == std::memcmp(written, ascii, sizeof(ascii)));
        }
        ucnv_close(converter);
        return keeps;
    }

    // Takes the name ICU uses for the process and maps it like any other, so a default that is
    // neither listed nor an alias of a listed encoding throws here.
    EncodingType ICUUtils::GetPlatformDefaultEncoding()
    {
        const EncodingType encoding = GetEncodingEnum(ucnv_getDefaultName());
        // Under the C locale ICU answers US-ASCII; text on Linux is UTF-8 then.
        if ((ENC_US_ASCII == encoding) || (ENC_ISO_646_IRV == encoding))
        {
            // Both names stand for 7-bit ASCII, whose bytes mean the same in UTF-8, so pure ASCII
            // text reads no differently.
            return ENC_UTF8;
        }
        return encoding;
    }
}
}
