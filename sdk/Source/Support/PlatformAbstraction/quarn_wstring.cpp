// quarn_wstring: construction, conversion, comparison, search and editing
// over ICU's UnicodeString, and the process-wide encoding settings.
//
// Once the platform object exists, conversions go through its pooled
// wide-string converter (a copy, a transcoder kernel or a pooled ICU
// converter). Before that they take ICU's route: a code-page conversion per
// call, with ICU's substitution of malformed or unmappable input.
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "quarn_trace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace Quarn
{
namespace Support
{
namespace quarn_wstring_detail
{
    // States of the cached answer about ICU's default locale; the zero value means that it has not
    // been asked yet, so the two real answers must stay non-zero.
    enum LocaleLanguage
    {
        LOCALE_LANGUAGE_UNKNOWN = 0,
        LOCALE_LANGUAGE_TURKEY = 1,
        LOCALE_LANGUAGE_OTHER = 2
    };

    // Written once during start-up, before other threads use strings.
    EncodingType g_appCharEncoding = ENC_UTF8;
    // While this is false, a narrow string holding a byte of 0x80 or above is refused with an
    // exception; InitializeAppCharEncoding raises it as its last step.
    bool g_isAppCharEncodingInitialized = false;
    // Read and written through the accessors at the end of the file; no conversion here consults
    // it.
    EncodingType g_driverManagerEncoding = ENC_UTF8;
    // Answers UTF-8 until it is set and, unlike the wide-character setting below, has no flag to
    // tell a default from a chosen value.
    EncodingType g_databaseCharEncoding = ENC_UTF8;
    // The initial value is a valid encoding itself, so it cannot show that nobody has chosen one;
    // the flag below does that.
    EncodingType g_databaseWCharEncoding = ENC_UTF8;
    // Raised by SetDatabaseWCharEncoding and checked on each read, so that database wide text is
    // not decoded with the default by mistake.
    bool g_isDatabaseWCharEncodingSet = false;

    // The configured application encoding's name when it resolved to none;
    // the lock is held through a fork (a child's connect reads them).
    std::mutex g_unknownAppCharEncodingLock;
    // The source decides whether there is something to report: GetUnknownAppCharEncoding returns
    // false while it is empty, whatever the name holds.
    std::string g_unknownAppCharEncodingSource;
    std::string g_unknownAppCharEncodingName;

    // A function rather than the mutex itself, because ForkHold::AddLock takes its address as a
    // template argument.
    std::mutex& UnknownAppCharEncodingLock()
    {
        return g_unknownAppCharEncodingLock;
    }

    // The constructor attribute runs this when the program or library is loaded, so the lock is
    // registered without any start-up call having to remember it.
    __attribute__((constructor)) void AddEncodingNameForkHandlers()
    {
        ForkHold::AddLock<&UnknownAppCharEncodingLock>(ForkHold::RANK_LEAVES);
    }

    // Two threads may fill it at once; both store the same answer.
    std::atomic<int> g_localeLanguage(LOCALE_LANGUAGE_UNKNOWN);

    // ICU's allocator answers null instead of throwing.
    icu::UnicodeString* quarn_check_alloc(icu::UnicodeString* in_string)
    {
        // Each allocation of an ICU string in this file passes through here, so later code may
        // dereference m_string once it is set. The failure is traced before it is thrown.
        if (nullptr == in_string)
        {
            Quarn::quarn_trace_throwing(
                "Quarn::Support::quarn_check_alloc", __FILE__, __LINE__, "std::bad_alloc()");
            throw std::bad_alloc();
        }
        return in_string;
    }

    // The driver-wide ANSIENCODING setting, with its environment override;
    // ENC_INVALID when neither gives one.
    EncodingType GetConfiguredAppCharEncoding()
    {
        return QuarnSettingReader::GetAppCharEncoding();
    }

    // Start-up notices: the platform writes them to the trace, and to
    // standard error when its flag says so.
    void LogToStdErr(const char* in_format, const char* in_argument)
    {
        // snprintf returns the length the whole text would have had. A message of 300 characters
        // returns 300 while the buffer holds 255 and a terminator, so the minimum below hands on
        // 255. A negative result is a formatting error and logs nothing.
        char message[256];
        const int length = std::snprintf(message, sizeof(message), in_format, in_argument);
        if (length > 0)
        {
            Platform::LogToStdErr(std::string(message, std::min<quarn_size_t>(static_cast<quarn_size_t>(length), sizeof(message) - 1)));
        }
    }

    // The platform's converter, or null before the platform exists.
    IWideStringConverter* GetPlatformConverter()
    {
        Platform* platform = Platform::GetPlatform();
        return platform ? platform->GetWStringConverter() : nullptr;
    }

    // Narrow text in the application encoding is only trusted as 7-bit ASCII
    // until the encoding is known.
    void CheckOnlyAsciiUsedForAppCharEncodingDataBeforeInitialization(const char* in_string, quarn_int32 in_length)
    {
        if (g_isAppCharEncodingInitialized || (nullptr == in_string))
        {
            return;
        }
        // A terminated string is measured here. Any other length is taken as a byte count, so a
        // negative value that is not QUARN_NTS must not get this far.
        const quarn_size_t length = (QUARN_NTS == in_length) ? std::strlen(in_string) : static_cast<quarn_size_t>(in_length);
        for (quarn_size_t i = 0; i < length; ++i)
        {
            // The cast matters where char is signed: byte 0xE9 would otherwise be -23 and pass as
            // ASCII.
            if (0x80 <= static_cast<unsigned char>(in_string[i]))
            {
                QUARN_THROW(std::runtime_error("quarn_wstring::InitializeAppCharEncoding() not yet called!"));
            }
        }
    }

    // UTF-16 code units to a byte length.
    quarn_int32 GetBufferLength(quarn_int32 in_length)
    {
        // The marker for terminated text must go through unchanged, as doubling it would turn it
        // into some other negative number.
        if (QUARN_NTS == in_length)
        {
            return in_length;
        }
        QUARN_ASSERT(in_length >= 0);
        // The product is formed in 64 bits: 1073741824 units make 2147483648 bytes, which a 32-bit
        // multiplication would overflow before the cast could see it.
        return QUARN_NUMERIC_CAST(quarn_int32, 2 * static_cast<quarn_int64>(in_length));
    }

    // Reduces a comparison result to -1, 0 or 1, so callers of the Compare methods see the same
    // three values whichever ICU call produced them.
    quarn_int32 Sign(quarn_int32 in_value)
    {
        return (in_value < 0) ? -1 : ((in_value > 0) ? 1 : 0);
    }

    // Brings a position or count into [0, in_length]: with length 5, -3 becomes 0 and 9 becomes 5.
    // The editing and search methods rely on it to accept out-of-range arguments. in_length must
    // not be negative, or it would be returned as the answer.
    quarn_int32 Clamp(quarn_int32 in_position, quarn_int32 in_length)
    {
        return std::min(std::max(in_position, 0), in_length);
    }

    // Built on the first call, which C++ makes safe between threads, and shared afterwards. It is
    // two code units long, so replacing it with the plain i shortens the text by one.
    const icu::UnicodeString& GetDottedI()
    {
        // i and U+0307 COMBINING DOT ABOVE, from UTF-8 69 CC 87.
        static const icu::UnicodeString s_dottedI = icu::UnicodeString::fromUTF8("\x69\xCC\x87");
        return s_dottedI;
    }

    // A local static like the dotted form, so that neither depends on the order in which globals
    // are initialised.
    const icu::UnicodeString& GetPlainI()
    {
        static const icu::UnicodeString s_plainI(u"i");
        return s_plainI;
    }

    // Full case folding, then i + U+0307 back to i, so that U+0130 matches i and I.
    icu::UnicodeString FoldCaseForComparison(const icu::UnicodeString& in_string)
    {
        // Works on a copy, because foldCase and findAndReplace change the string in place and the
        // caller's text must stay as it is.
        icu::UnicodeString folded(in_string);
        folded.foldCase(U_FOLD_CASE_DEFAULT);
        const icu::UnicodeString& dottedI = GetDottedI();
        const icu::UnicodeString& plainI = GetPlainI();
        // A string ICU failed to allocate is bogus; the replacement is then skipped and the text
        // keeps its plain folding.
        if (!dottedI.isBogus() && !plainI.isBogus())
        {
            folded.findAndReplace(dottedI, plainI);
        }
        return folded;
    }

    const icu::Locale& GetCaseLocale(CaseLocale in_locale)
    {
        switch (in_locale)
        {
            case CASE_LOCALE_DEFAULT:
                return icu::Locale::getDefault();
            case CASE_LOCALE_US:
                return icu::Locale::getUS();
            default:
                QUARN_INVALID_ENUM(in_locale);
        }
    }

    // The set used by TrimLeft and TrimRight. It is narrower than the whitespace Trim removes:
    // line breaks are not in it.
    bool IsSpaceOrTab(char16_t in_char)
    {
        return (u' ' == in_char) || (u'\t' == in_char);
    }

    // Reports a pattern that does not compile as well as a replacement that fails, with the
    // pattern as the message's parameter. It does not return, so callers need no exit path after
    // it.
    [[noreturn]] void ThrowRegexError(const quarn_wstring& in_pattern)
    {
        QUARN_THROW(ErrorException(
            DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"ICURegexError", std::vector<quarn_wstring>{ in_pattern }));
    }
}

    namespace qws = quarn_wstring_detail;

    // Construction and assignment.

    quarn_wstring::quarn_wstring() = default;

    // Null is a state of its own, held as an absent ICU string and distinct from the empty string.
    // Copying a null string therefore leaves this one null.
    quarn_wstring::quarn_wstring(const quarn_wstring& in_other)
    {
        if (in_other.m_string)
        {
            m_string.Reset(qws::quarn_check_alloc(new icu::UnicodeString(*in_other.m_string)));
        }
    }

    // Being noexcept, it lets std::vector move its strings when it grows instead of copying them.
    quarn_wstring::quarn_wstring(quarn_wstring&& io_other) noexcept : m_string(std::move(io_other.m_string)) {}

    // The length counts bytes whatever the encoding, or is QUARN_NTS for text that ends at its
    // terminator.
    quarn_wstring::quarn_wstring(const void* in_buffer, quarn_int32 in_lengthInBytes, EncodingType in_encoding)
    {
        Assign(in_buffer, in_lengthInBytes, in_encoding);
    }

    quarn_wstring::quarn_wstring(const char16_t* in_string)
    {
        Assign(in_string, QUARN_NTS, ENC_UTF16_LE);
    }

    // The length here is in code units, unlike the buffer constructor above: 3 units are passed on
    // as 6 bytes.
    quarn_wstring::quarn_wstring(const char16_t* in_string, quarn_int32 in_length)
    {
        Assign(in_string, qws::GetBufferLength(in_length), ENC_UTF16_LE);
    }

    // The size is passed explicitly, so embedded nulls survive. An empty source still has a
    // non-null data pointer and gives an empty string, not a null one.
    quarn_wstring::quarn_wstring(const std::u16string& in_string)
    {
        Assign(in_string.data(), QUARN_NUMERIC_CAST(quarn_int32, 2 * in_string.size()), ENC_UTF16_LE);
    }

    // Read in the application encoding, so the ASCII rule for the time before initialisation
    // applies. A null pointer gives a null string.
    quarn_wstring::quarn_wstring(const char* in_string)
    {
        AssignNarrow(in_string, QUARN_NTS);
    }

    quarn_wstring::quarn_wstring(const char* in_string, quarn_int32 in_length)
    {
        QUARN_ASSERT((in_length >= 0) || (QUARN_NTS == in_length));
        AssignNarrow(in_string, in_length);
    }

    quarn_wstring::quarn_wstring(const quarn_string& in_string)
    {
        AssignNarrow(in_string.c_str(), QUARN_NUMERIC_CAST(quarn_int32, in_string.size()));
    }

    // Takes text as the database sends it, with a length in bytes rather than in characters. It
    // throws when the wide-character encoding has not been set yet.
    quarn_wstring::quarn_wstring(const quarn_sqlwchar* in_string, quarn_int32 in_lengthInBytes)
    {
        // Asked first, so that a missing setting shows even for a null buffer.
        const EncodingType encoding = GetDataBaseWCharEncoding();
        Assign(in_string, in_lengthInBytes, encoding);
    }

    quarn_wstring::quarn_wstring(const SqlData* in_data)
    {
        // An absent value and an SQL NULL both leave the string null, so the caller can still tell
        // them from an empty value.
        if ((nullptr == in_data) || in_data->IsNull())
        {
            return;
        }
        const SqlTypeMetadata* typeMeta = in_data->GetMetadata();
        QUARN_ASSERT(typeMeta && typeMeta->IsAnyCharacterType());
        // The encoding comes from the value's own metadata, not from the process-wide settings, so
        // columns of different encodings can be read side by side.
        Assign(in_data->GetBuffer(), in_data->GetLength(), typeMeta->GetEncoding());
    }

    // The byte is used directly as a code point and no encoding is consulted: 0xE9 gives U+00E9.
    // Without the unsigned cast a signed char would give a negative code point. A count of zero or
    // less gives an empty string, not a null one.
    quarn_wstring::quarn_wstring(char in_char, quarn_int32 in_count)
    {
        const quarn_int32 count = std::max(in_count, 0);
        m_string.Reset(qws::quarn_check_alloc(
            new icu::UnicodeString(count, static_cast<UChar32>(static_cast<unsigned char>(in_char)), count)));
    }

    quarn_wstring::~quarn_wstring() = default;

    quarn_wstring& quarn_wstring::operator=(const quarn_wstring& in_other)
    {
        // Assigning a string to itself changes nothing and needs no copy.
        if (this == &in_other)
        {
            return *this;
        }
        // Assigning a null string makes this one null as well; its text is dropped rather than
        // emptied. When both hold text, the existing ICU object is reused and no new one is
        // allocated.
        if (!in_other.m_string)
        {
            m_string.Reset();
        }
        else if (m_string)
        {
            *m_string = *in_other.m_string;
        }
        else
        {
            m_string.Reset(qws::quarn_check_alloc(new icu::UnicodeString(*in_other.m_string)));
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::operator=(quarn_wstring&& io_other) noexcept
    {
        // The check keeps a string that is moved onto itself as it was.
        if (this != &io_other)
        {
            m_string = std::move(io_other.m_string);
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::operator=(const char16_t* in_string)
    {
        return Assign(in_string, QUARN_NTS, ENC_UTF16_LE);
    }

    quarn_wstring& quarn_wstring::operator=(const char* in_string)
    {
        AssignNarrow(in_string, QUARN_NTS);
        return *this;
    }

    quarn_wstring& quarn_wstring::operator=(const quarn_string& in_string)
    {
        AssignNarrow(in_string.c_str(), QUARN_NUMERIC_CAST(quarn_int32, in_string.size()));
        return *this;
    }

    void quarn_wstring::AssignNarrow(const char* in_string, quarn_int32 in_length)
    {
        // Checked before Assign, so a refused string leaves the previous text in place when the
        // exception is thrown.
        qws::CheckOnlyAsciiUsedForAppCharEncodingDataBeforeInitialization(in_string, in_length);
        Assign(in_string, in_length, qws::g_appCharEncoding);
    }

    // The common path for text in any encoding, used by the constructors and assignments that take
    // a buffer. It replaces the whole content. A null buffer makes the string null, while on ICU's
    // route a buffer of zero bytes makes it empty.
    quarn_wstring& quarn_wstring::Assign(const void* in_buffer, quarn_int32 in_lengthInBytes, EncodingType in_encoding)
    {
        if (nullptr == in_buffer)
        {
            m_string.Reset();
            return *this;
        }
        QUARN_ASSERT((in_lengthInBytes >= 0) || (QUARN_NTS == in_lengthInBytes));
        IWideStringConverter* converter = qws::GetPlatformConverter();
        // The source may point into this string's own storage, as in s = s.GetConstBuffer() + 2.
        // The converter writes into this object while it reads the source, so such a call takes
        // the route below, which finishes the new string before it releases the old one. The upper
        // bound is inclusive to cover a pointer to the very end.
        const char16_t* own = m_string ? m_string->getBuffer() : nullptr;
        const bool isOwnText = own && (static_cast<const char16_t*>(in_buffer) >= own) &&
                               (static_cast<const char16_t*>(in_buffer) <= own + m_string->length());
        if (converter && !isOwnText)
        {
            converter->ConvertToWString(in_buffer, in_lengthInBytes, in_encoding, *this);
            return *this;
        }
        // The length must be a real byte count before the tests below, which check that it is even
        // and divide it by 2.
        if (QUARN_NTS == in_lengthInBytes)
        {
            in_lengthInBytes = EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
        }

        icu::UnicodeString* converted = nullptr;
        // An odd byte count cannot be a whole number of code units, so 5 bytes of UTF-16 go to
        // ICU's converter in the last branch instead of being cut to 2 units.
        if ((ENC_UTF16_LE == in_encoding) && (0 == (in_lengthInBytes % 2)))
        {
            // The code units are already in the machine's order: no converter.
            converted = new icu::UnicodeString(static_cast<const UChar*>(in_buffer), in_lengthInBytes / 2);
        }
        else if (ENC_UTF8 == in_encoding)
        {
            // The commonest narrow text; ICU decodes it without opening a
            // converter, with the same substitutions.
            converted = new icu::UnicodeString(icu::UnicodeString::fromUTF8(
                icu::StringPiece(static_cast<const char*>(in_buffer), in_lengthInBytes)));
        }
        else
        {
            converted = new icu::UnicodeString(
                static_cast<const char*>(in_buffer), in_lengthInBytes, ICUUtils::GetEncoding(in_encoding));
        }
        // The old text is released here, after the conversion has read its source. Resetting
        // earlier would leave a source inside this string dangling.
        m_string.Reset(qws::quarn_check_alloc(converted));
        if (m_string->isBogus())
        {
            // ICU could not open the converter: the text reads as empty.
            m_string->remove();
        }
        return *this;
    }

    // Drops the text altogether: afterwards IsNull is true and GetConstBuffer returns null, which
    // removing the characters would not achieve.
    void quarn_wstring::SetNull()
    {
        m_string.Reset();
    }

    // Concatenation.

    quarn_wstring quarn_wstring::operator+(const quarn_wstring& in_other) const
    {
        quarn_wstring result(*this);
        result += in_other;
        return result;
    }

    quarn_wstring& quarn_wstring::operator+=(const quarn_wstring& in_other)
    {
        // Null adds nothing: text plus null keeps the text, null plus text becomes a copy of it,
        // and null plus null stays null. Null plus an empty string is therefore empty, not null.
        if (!in_other.m_string)
        {
            return *this;
        }
        if (!m_string)
        {
            return *this = in_other;
        }
        m_string->append(*in_other.m_string);
        return *this;
    }

    // The left side is decoded in the application encoding first. This and the two overloads below
    // exist because a member operator+ cannot have a foreign type on its left.
    quarn_wstring operator+(const quarn_string& in_left, const quarn_wstring& in_right)
    {
        return quarn_wstring(in_left) + in_right;
    }

    quarn_wstring operator+(const char* in_left, const quarn_wstring& in_right)
    {
        return quarn_wstring(in_left) + in_right;
    }

    quarn_wstring operator+(const char16_t* in_left, const quarn_wstring& in_right)
    {
        return quarn_wstring(in_left) + in_right;
    }

    // Conversion out and inspection.

    quarn_string quarn_wstring::GetAsAnsiString(EncodingType in_encoding) const
    {
        // The result is a string of bytes, so encodings with wider code units, such as UTF-16, are
        // not accepted here.
        QUARN_ASSERT(EncodingInfo::GetNumBytesInCodeUnit(in_encoding) == 1);
        // Null and empty both come out as an empty string; a caller that must tell them apart asks
        // IsNull first.
        if (!m_string || m_string->isEmpty())
        {
            return quarn_string();
        }
        if (IWideStringConverter* converter = qws::GetPlatformConverter())
        {
            // The bound is an estimate from above, so one conversion is enough and the resize
            // below cuts off the unused tail. Truncation would mean that the bound was wrong,
            // hence the assertion.
            const quarn_int32 byteLength =
                converter->GetUpperBoundLengthAsEncoding(m_string->getBuffer(), m_string->length(), in_encoding);
            QUARN_ASSERT(byteLength);
            quarn_string result(static_cast<quarn_size_t>(byteLength), '\0');
            bool isTruncated = false;
            const quarn_int32 written = converter->ConvertFromWString(
                m_string->getBuffer(), m_string->length(), result.data(), byteLength, in_encoding, isTruncated);
            QUARN_ASSERT(!isTruncated);
            result.resize(static_cast<quarn_size_t>(written));
            return result;
        }
        if (ENC_UTF8 == in_encoding)
        {
            // No converter to open; lone surrogates become U+FFFD as they would there.
            quarn_string result;
            m_string->toUTF8String(result);
            return result;
        }
        const char* codepage = ICUUtils::GetEncoding(in_encoding);
        // With no target, extract just counts the bytes. The second call then fills a buffer of
        // that size.
        const quarn_int32 byteLength = m_string->extract(0, m_string->length(), nullptr, 0, codepage);
        quarn_string result(static_cast<quarn_size_t>(std::max(byteLength, 0)), '\0');
        if (byteLength > 0)
        {
            const quarn_int32 written = m_string->extract(
                0, m_string->length(), result.data(), static_cast<uint32_t>(byteLength), codepage);
            // The written count is held between 0 and the buffer size, so the resize can neither
            // grow the string nor receive a negative value.
            result.resize(static_cast<quarn_size_t>(std::clamp(written, 0, byteLength)));
        }
        return result;
    }

    // This overload gives UTF-8 whatever the application encoding is; the next method is the one
    // that follows the setting.
    quarn_string& quarn_wstring::GetAsAnsiString(quarn_string& out_string) const
    {
        out_string = GetAsAnsiString(ENC_UTF8);
        return out_string;
    }

    quarn_string& quarn_wstring::GetAsAnsiStringInAppEncoding(quarn_string& out_string) const
    {
        out_string = GetAsAnsiString(qws::g_appCharEncoding);
        return out_string;
    }

    // Copies by length, so embedded nulls are kept and the result stays valid when this string
    // changes.
    std::u16string quarn_wstring::GetAsPlatformWString() const
    {
        if (!m_string || m_string->isEmpty())
        {
            return std::u16string();
        }
        return std::u16string(m_string->getBuffer(), static_cast<quarn_size_t>(m_string->length()));
    }

    // Points into this string's storage: any change to the string or its destruction makes the
    // pointer invalid. ICU does not promise a terminating null, so use it together with GetLength.
    // Null for a null string.
    const char16_t* quarn_wstring::GetConstBuffer() const
    {
        return m_string ? m_string->getBuffer() : nullptr;
    }

    // Counts UTF-16 code units, not characters: U+1F600 is a surrogate pair and counts as 2, or 4
    // in bytes. Null gives 0, like the empty string.
    quarn_int32 quarn_wstring::GetLength() const
    {
        return m_string ? m_string->length() : 0;
    }

    quarn_int32 quarn_wstring::GetLengthInBytes() const
    {
        return 2 * GetLength();
    }

    bool quarn_wstring::IsNull() const
    {
        return !m_string;
    }

    // The index counts code units, but a whole code point comes back whichever half of a surrogate
    // pair it hits: for a string holding just U+1F600, 0 and 1 both give 0x1F600. A null string or
    // an index out of range ends the process rather than throwing.
    quarn_int32 quarn_wstring::Char32At(quarn_int32 in_index) const
    {
        if (!m_string)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Object is NULL");
        }
        if ((in_index < 0) || (in_index >= m_string->length()))
        {
            quarn_abort(
                __func__, __FILE__, __LINE__, "Index %d not in valid range [0, %d)", in_index, m_string->length());
        }
        return m_string->char32At(in_index);
    }

    // Comparison.

    bool quarn_wstring::operator==(const quarn_wstring& in_other) const
    {
        // Null equals null and nothing else; in particular it differs from the empty string.
        if (!m_string || !in_other.m_string)
        {
            return !m_string && !in_other.m_string;
        }
        return *m_string == *in_other.m_string;
    }

    bool quarn_wstring::operator!=(const quarn_wstring& in_other) const
    {
        return !(*this == in_other);
    }

    // Null sorts before every other string, the empty one included, and two nulls are not less
    // than each other, which gives the strict order sorted containers need. Text compares by code
    // unit, so U+1F600 (D83D DE00) sorts before U+FF5E.
    bool quarn_wstring::operator<(const quarn_wstring& in_other) const
    {
        if (!in_other.m_string)
        {
            return false;
        }
        if (!m_string)
        {
            return true;
        }
        return m_string->compare(*in_other.m_string) < 0;
    }

    quarn_int32 quarn_wstring::Compare(const quarn_wstring& in_other, bool in_isCaseSensitive) const
    {
        if (!m_string || !in_other.m_string)
        {
            return (!m_string && !in_other.m_string) ? 0 : (m_string ? 1 : -1);
        }
        if (in_isCaseSensitive)
        {
            return qws::Sign(m_string->compare(*in_other.m_string));
        }
        return DoCaseInsensitiveCompare(in_other, CASE_INSENSITIVE_LOCALE);
    }

    // Compares a piece of this string with the whole of the other: for "abcdef", start 2 and
    // length 3 take "cde". Both numbers are clamped, so a range past the end compares as a shorter
    // or empty piece.
    quarn_int32 quarn_wstring::Compare(const quarn_wstring& in_other, quarn_int32 in_start, quarn_int32 in_length) const
    {
        if (!m_string || !in_other.m_string)
        {
            return (!m_string && !in_other.m_string) ? 0 : (m_string ? 1 : -1);
        }
        const quarn_int32 start = qws::Clamp(in_start, m_string->length());
        const quarn_int32 length = qws::Clamp(in_length, m_string->length() - start);
        return qws::Sign(m_string->compare(start, length, *in_other.m_string));
    }

    bool quarn_wstring::IsEqual(const quarn_wstring& in_other, bool in_isCaseSensitive) const
    {
        if (!m_string || !in_other.m_string)
        {
            return !m_string && !in_other.m_string;
        }
        return 0 == Compare(in_other, in_isCaseSensitive);
    }

    // Settles nulls itself, because DoCaseInsensitiveCompare requires text on both sides.
    quarn_int32 quarn_wstring::CaseInsensitiveCompare(const quarn_wstring& in_other, CaseInsensitiveMode in_mode) const
    {
        if (!m_string || !in_other.m_string)
        {
            return (!m_string && !in_other.m_string) ? 0 : (m_string ? 1 : -1);
        }
        return DoCaseInsensitiveCompare(in_other, in_mode);
    }

    bool quarn_wstring::CaseInsensitiveEquals(const quarn_wstring& in_other, CaseInsensitiveMode in_mode) const
    {
        if (!m_string || !in_other.m_string)
        {
            return !m_string && !in_other.m_string;
        }
        return 0 == DoCaseInsensitiveCompare(in_other, in_mode);
    }

    quarn_int32 quarn_wstring::DoCaseInsensitiveCompare(const quarn_wstring& in_string, CaseInsensitiveMode in_mode) const
    {
        QUARN_ASSERT(m_string);
        QUARN_ASSERT(in_string.m_string);
        switch (in_mode)
        {
            case CASE_INSENSITIVE_LOCALE:
                return qws::Sign(m_string->caseCompare(
                    *in_string.m_string, IsTurkishLocale() ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT));
            case CASE_INSENSITIVE_FOLD:
                return qws::Sign(qws::FoldCaseForComparison(*m_string).compare(qws::FoldCaseForComparison(*in_string.m_string)));
            default:
                QUARN_INVALID_ENUM(in_mode);
        }
    }

    std::u16string quarn_wstring::GetCaseFoldedKey() const
    {
        // Null and empty share the empty key, although Compare tells them apart.
        if (!m_string)
        {
            return std::u16string();
        }
        // The folding caseCompare makes, so that the key agrees with the
        // locale's comparison without case.
        icu::UnicodeString folded(*m_string);
        // The key fits the locale mode, not the fold mode: outside Turkish rules U+0130 keeps its
        // combining dot here and does not match i.
        folded.foldCase(IsTurkishLocale() ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
        return std::u16string(folded.getBuffer(), static_cast<size_t>(folded.length()));
    }

    bool quarn_wstring::StartsWith(const quarn_wstring& in_prefix) const
    {
        // A null on either side gives false, whereas an empty prefix matches any string that is
        // not null.
        return m_string && in_prefix.m_string && m_string->startsWith(*in_prefix.m_string);
    }

    // Asks ICU once and keeps the answer for the life of the process, so a later change of ICU's
    // default locale has no effect. Azerbaijani counts too, since it has the same dotted and
    // dotless i.
    bool quarn_wstring::IsTurkishLocale()
    {
        // Relaxed order is enough: the value stands alone and no other data is published with it.
        int language = qws::g_localeLanguage.load(std::memory_order_relaxed);
        if (qws::LOCALE_LANGUAGE_UNKNOWN == language)
        {
            const char* code = icu::Locale::getDefault().getLanguage();
            language = ((0 == std::strcmp(code, "tr")) || (0 == std::strcmp(code, "az"))) ? qws::LOCALE_LANGUAGE_TURKEY
                                                                                          : qws::LOCALE_LANGUAGE_OTHER;
            qws::g_localeLanguage.store(language, std::memory_order_relaxed);
        }
        if ((qws::LOCALE_LANGUAGE_TURKEY != language) && (qws::LOCALE_LANGUAGE_OTHER != language))
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "(LOCALE_LANGUAGE_TURKEY == g_localeLanguage) || (LOCALE_LANGUAGE_OTHER == g_localeLanguage)");
        }
        return qws::LOCALE_LANGUAGE_TURKEY == language;
    }

    // Search and editing.

    quarn_int32 quarn_wstring::Find(const quarn_wstring& in_substring, quarn_int32 in_start) const
    {
        if (!m_string || !in_substring.m_string)
        {
            return -1;
        }
        return m_string->indexOf(*in_substring.m_string, qws::Clamp(in_start, m_string->length()));
    }

    // The start is the lower bound of the range searched, not the place from which to search
    // backwards: for "bc" in "abcabc", start 2 gives 4 and start 5 gives -1.
    quarn_int32 quarn_wstring::FindLast(const quarn_wstring& in_substring, quarn_int32 in_start) const
    {
        if (!m_string || !in_substring.m_string)
        {
            return -1;
        }
        return m_string->lastIndexOf(*in_substring.m_string, qws::Clamp(in_start, m_string->length()));
    }

    quarn_int32 quarn_wstring::FindFirstNotOf(const quarn_wstring& in_set, quarn_int32 in_start) const
    {
        if (!m_string || !in_set.m_string)
        {
            return -1;
        }
        const quarn_int32 start = qws::Clamp(in_start, m_string->length());
        // An empty set excludes no character, so the clamped start is the answer at once.
        if (in_set.m_string->isEmpty())
        {
            return start;
        }
        // The set is collected once, sorted for a binary search per code unit.
        std::u16string set(in_set.m_string->getBuffer(), static_cast<quarn_size_t>(in_set.m_string->length()));
        std::sort(set.begin(), set.end());
        const char16_t* units = m_string->getBuffer();
        // For "xxay" and the set "x" from 0, indexes 0 and 1 are in the set and 2 is returned.
        // Running off the end means that each unit was in the set.
        for (quarn_int32 i = start; i < m_string->length(); ++i)
        {
            if (!std::binary_search(set.begin(), set.end(), units[i]))
            {
                return i;
            }
        }
        return -1;
    }

    quarn_wstring& quarn_wstring::Replace(const quarn_wstring& in_from, const quarn_wstring& in_to)
    {
        // Replaces every occurrence. A null argument leaves the text as it is, so deleting the
        // matches takes an empty in_to rather than a null one; an empty in_from matches nothing.
        if (m_string && in_from.m_string && in_to.m_string)
        {
            m_string->findAndReplace(*in_from.m_string, *in_to.m_string);
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::RegexReplace(
        const quarn_wstring& in_pattern,
        const quarn_wstring& in_replacement,
        quarn_int32 in_flags)
    {
        if (!m_string || !in_pattern.m_string || !in_replacement.m_string)
        {
            return *this;
        }
        UErrorCode status = U_ZERO_ERROR;
        // Bits outside the mask do not reach ICU. REGEX_REPLACE_FIRST chooses between the two
        // calls below and is read from the unmasked flags.
        icu::RegexMatcher matcher(*in_pattern.m_string, static_cast<uint32_t>(in_flags & 0x2E), status);
        if (U_FAILURE(status))
        {
            qws::ThrowRegexError(in_pattern);
        }
        // The matcher refers to this text without copying it, so the string must not change until
        // the replacement is done. That is why the result is built apart and assigned at the end,
        // which also leaves the text untouched when an error is thrown.
        matcher.reset(*m_string);
        icu::UnicodeString result = (0 != (in_flags & REGEX_REPLACE_FIRST))
                                        ? matcher.replaceFirst(*in_replacement.m_string, status)
                                        : matcher.replaceAll(*in_replacement.m_string, status);
        // The replacement is not literal text: ICU reads $1 as a group reference and a backslash
        // as an escape, so a reference to a group the pattern lacks fails here although the
        // pattern compiled.
        if (U_FAILURE(status))
        {
            qws::ThrowRegexError(in_pattern);
        }
        *m_string = result;
        return *this;
    }

    quarn_wstring& quarn_wstring::Insert(quarn_int32 in_position, const quarn_wstring& in_string)
    {
        if (m_string && in_string.m_string)
        {
            // Clamping turns a position past the end into an append and a negative one into a
            // prepend.
            m_string->insert(qws::Clamp(in_position, m_string->length()), *in_string.m_string);
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::Remove(quarn_int32 in_start, quarn_int32 in_count)
    {
        if (m_string)
        {
            const quarn_int32 start = qws::Clamp(in_start, m_string->length());
            // The count is limited to what is left after start: from 4 in a string of 6, at most 2
            // units go. A negative start moves to 0 without shortening the count, and a negative
            // count removes nothing.
            m_string->remove(start, qws::Clamp(in_count, m_string->length() - start));
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::TruncateAtFirstNull(quarn_int32 in_start)
    {
        if (m_string)
        {
            // The cast selects the code-unit overload of indexOf, which a bare 0 would not do.
            // Nulls before in_start are ignored: "ab", a null and "cd" become "ab" from 0 but stay
            // whole from 3.
            const quarn_int32 index = m_string->indexOf(static_cast<char16_t>(0), qws::Clamp(in_start, m_string->length()));
            if (index >= 0)
            {
                m_string->truncate(index);
            }
        }
        return *this;
    }

    quarn_wstring quarn_wstring::Substr(quarn_int32 in_start) const
    {
        // The largest length is clamped to whatever follows in_start, which gives the rest of the
        // string.
        return Substr(in_start, QUARN_INT32_MAX);
    }

    quarn_wstring quarn_wstring::Substr(quarn_int32 in_start, quarn_int32 in_length) const
    {
        quarn_wstring result;
        // A null string has a null substring; otherwise the result is not null even when the range
        // is empty. It is a copy, independent of this string.
        if (!m_string)
        {
            return result;
        }
        const quarn_int32 start = qws::Clamp(in_start, m_string->length());
        const quarn_int32 length = qws::Clamp(in_length, m_string->length() - start);
        result.m_string.Reset(qws::quarn_check_alloc(new icu::UnicodeString(*m_string, start, length)));
        return result;
    }

    quarn_wstring quarn_wstring::Repeat(quarn_int32 in_repeatCount) const
    {
        if (!m_string)
        {
            return quarn_wstring();
        }
        // Besides giving the obvious answer, this keeps a zero byte length away from the division
        // in the assertion below.
        if (m_string->isEmpty() || (in_repeatCount <= 0))
        {
            return GetEmptyString();
        }
        const quarn_int32 toRepeatbytes = GetLengthInBytes();
        // Dividing the limit tests the product without computing it, so the check itself cannot
        // overflow. For "abc" repeated twice, 6 * 2 gives 12 bytes.
        QUARN_ASSERT(QUARN_INT32_MAX/(toRepeatbytes) > in_repeatCount);
        const quarn_int32 totalBytes = toRepeatbytes * in_repeatCount;

        quarn_wstring result;
        // The result is open for writing from here until ReleaseWritableBuffer gives it its
        // length; until then ICU reports it as having none.
        char16_t* target = result.GetWritableBuffer(totalBytes);
        const char16_t* source = m_string->getBuffer();
        const quarn_size_t units = static_cast<quarn_size_t>(m_string->length());
        for (quarn_int32 i = 0; i < in_repeatCount; ++i)
        {
            std::memcpy(target + (i * units), source, units * sizeof(char16_t));
        }
        result.ReleaseWritableBuffer(totalBytes);
        return result;
    }

    // Returns one token per call and moves io_position past the delimiter; -1 means there are no
    // more. Splitting "a,b" at "," gives "a" with position 2, then "b" with -1. An empty token
    // between two delimiters is empty, whereas a call at or past the end returns null.
    quarn_wstring quarn_wstring::Tokenize(quarn_int32& io_position, const quarn_wstring& in_delimiter) const
    {
        if (!m_string || (io_position < 0) || (io_position >= m_string->length()))
        {
            io_position = -1;
            return quarn_wstring();
        }
        const quarn_int32 start = io_position;
        const quarn_int32 found = Find(in_delimiter, start);
        if (found < 0)
        {
            // No further delimiter: the rest is the last token, and -1 ends the caller's loop.
            io_position = -1;
            return Substr(start);
        }
        const quarn_int32 afterDelimiter = found + in_delimiter.GetLength();
        static const quarn_wstring s_escape("\\");
        // For "a\,b,c" split at ",", the delimiter is found at 2 and the backslash at 1. The token
        // starts as "a,", the recursive call from 3 adds "b", and the position ends at 5, before
        // "c".
        if ((found > start) && (Find(s_escape, start) == (found - 1)))
        {
            // An escaped delimiter: the backslash goes, the delimiter stays in
            // the token, which runs on into the next one.
            quarn_wstring token = Substr(start, found - 1 - start) + in_delimiter;
            io_position = afterDelimiter;
            token += Tokenize(io_position, in_delimiter);
            return token;
        }
        io_position = afterDelimiter;
        return Substr(start, found - start);
    }

    // ICU strips Unicode whitespace at both ends here, line breaks included. TrimLeft and
    // TrimRight take just spaces and tabs, so calling both is not the same as calling this.
    quarn_wstring& quarn_wstring::Trim()
    {
        if (m_string)
        {
            m_string->trim();
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::TrimLeft()
    {
        if (m_string)
        {
            const char16_t* units = m_string->getBuffer();
            quarn_int32 count = 0;
            while ((count < m_string->length()) && qws::IsSpaceOrTab(units[count]))
            {
                ++count;
            }
            // One removal after the count, because changing the string during the loop could
            // invalidate the units pointer.
            m_string->remove(0, count);
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::TrimRight()
    {
        if (m_string)
        {
            const char16_t* units = m_string->getBuffer();
            quarn_int32 end = m_string->length();
            // Stops at 0, so a string of nothing but blanks becomes empty without reading in front
            // of the buffer.
            while ((end > 0) && qws::IsSpaceOrTab(units[end - 1]))
            {
                --end;
            }
            m_string->truncate(end);
        }
        return *this;
    }

    // The length may change, as with U+00DF, which becomes SS, so positions taken earlier may no
    // longer fit.
    quarn_wstring& quarn_wstring::ToUpper(CaseLocale in_locale)
    {
        if (m_string)
        {
            m_string->toUpper(qws::GetCaseLocale(in_locale));
        }
        return *this;
    }

    quarn_wstring& quarn_wstring::ToLower(CaseLocale in_locale)
    {
        if (m_string)
        {
            m_string->toLower(qws::GetCaseLocale(in_locale));
        }
        return *this;
    }

    void quarn_wstring::Swap(quarn_wstring& io_other) noexcept
    {
        m_string.Swap(io_other.m_string);
    }

    // Opens the string for direct writing; the capacity is in bytes, so 12 gives room for 6 units.
    // Each call must be paired with ReleaseWritableBuffer before the string is used again, because
    // ICU treats an open string as unreadable.
    char16_t* quarn_wstring::GetWritableBuffer(quarn_int32 in_byteCapacity)
    {
        if (!m_string)
        {
            m_string.Reset(qws::quarn_check_alloc(new icu::UnicodeString((in_byteCapacity + 1) / 2, 0, 0)));
        }
        char16_t* buffer = m_string->getBuffer(in_byteCapacity / 2);
        if (nullptr == buffer)
        {
            // ICU answers null in two cases: an allocation that failed, which marks the string
            // bogus, and a buffer that has not been released yet. The bogus mark tells them apart.
            if (m_string->isBogus())
            {
                QUARN_THROW(std::bad_alloc());
            }
            QUARN_THROW(std::logic_error("quarn_wstring already open for writing."));
        }
        return buffer;
    }

    void quarn_wstring::ReleaseWritableBuffer(quarn_int32 in_byteLength)
    {
        QUARN_ASSERT(m_string);
        // Closes the buffer and sets the length in units, 12 bytes giving 6. With -1 ICU looks for
        // the terminating null itself.
        m_string->releaseBuffer((QUARN_NTS == in_byteLength) ? -1 : (in_byteLength / 2));
    }

    const quarn_wstring& quarn_wstring::GetEmptyString()
    {
        // Made from a non-null pointer with length 0, so it is empty but not null. All callers
        // share this object, hence the const reference.
        static const quarn_wstring s_emptyString(u"", 0);
        return s_emptyString;
    }

    // Process-wide encodings.

    void quarn_wstring::InitializeAppCharEncoding()
    {
        EncodingType encoding = ENC_INVALID;
        std::string unknownSource;
        std::string unknownName;
        try
        {
            encoding = qws::GetConfiguredAppCharEncoding();
            // Narrow text is bytes: an encoding of wider code units (UTF-16,
            // UTF-32) cannot be its encoding. Nor can one in which ASCII is
            // other bytes (EBCDIC) or needs escapes (HZ, ISO-2022-KR): the
            // connection string, the SQLSTATEs and every text the driver
            // spells in ASCII would be misread in it. Nor a stateful one
            // (every ISO-2022 converter): a value read in pieces would end
            // each piece in the middle of a shift. KeepsAscii also says
            // no to a name the driver knows whose ICU data is not installed
            // (the td_ converters), which converts nothing.
            if ((ENC_INVALID != encoding) &&
                ((1 != EncodingInfo::GetNumBytesInCodeUnit(encoding)) || !ICUUtils::KeepsAscii(encoding)))
            {
                encoding = ENC_INVALID;
                unknownName = QuarnSettingReader::GetAppCharEncodingName(unknownSource);
            }
        }
        catch (const ErrorException&)
        {
            // The environment (and the driver manager's handles) must still
            // be made, so that the connection can say what is wrong.
            unknownName = QuarnSettingReader::GetAppCharEncodingName(unknownSource);
        }
        {
            // Stored on success too, when both strings are empty, so an earlier run's report is
            // cleared.
            std::lock_guard<std::mutex> lock(qws::g_unknownAppCharEncodingLock);
            qws::g_unknownAppCharEncodingSource = unknownSource;
            qws::g_unknownAppCharEncodingName = unknownName;
        }
        // Reached with ENC_INVALID when nothing was configured, when the setting was rejected
        // above or when reading it threw; of these, the first records no name.
        if (ENC_INVALID == encoding)
        {
            encoding = ICUUtils::GetPlatformDefaultEncoding();
        }
        qws::g_appCharEncoding = encoding;
        qws::LogToStdErr("quarn_wstring::InitializeAppCharEncoding(): %s", ICUUtils::GetEncoding(encoding));
        // Raised after the encoding is stored, as it lifts the ASCII restriction and non-ASCII
        // text is decoded with that encoding from then on.
        qws::g_isAppCharEncodingInitialized = true;
    }

    EncodingType quarn_wstring::GetAppCharEncoding()
    {
        return qws::g_appCharEncoding;
    }

    // Copies both strings under the lock, so that source and name belong together. Returns true
    // when there is an unusable setting to report.
    bool quarn_wstring::GetUnknownAppCharEncoding(std::string& out_source, std::string& out_name)
    {
        std::lock_guard<std::mutex> lock(qws::g_unknownAppCharEncodingLock);
        out_source = qws::g_unknownAppCharEncodingSource;
        out_name = qws::g_unknownAppCharEncodingName;
        return !out_source.empty();
    }

    void quarn_wstring::SetDriverManagerEncoding(EncodingType in_encoding)
    {
        qws::LogToStdErr("quarn_wstring::SetDriverManagerEncoding(%s)", ICUUtils::GetEncoding(in_encoding));
        qws::g_driverManagerEncoding = in_encoding;
    }

    EncodingType quarn_wstring::GetDriverManagerEncoding()
    {
        return qws::g_driverManagerEncoding;
    }

    void quarn_wstring::SetDatabaseCharEncoding(EncodingType in_encoding)
    {
        qws::g_databaseCharEncoding = in_encoding;
    }

    EncodingType quarn_wstring::GetDatabaseCharEncoding()
    {
        return qws::g_databaseCharEncoding;
    }

    void quarn_wstring::SetDatabaseWCharEncoding(EncodingType in_encoding)
    {
        qws::g_databaseWCharEncoding = in_encoding;
        // Both the value and the flag are needed: without the flag GetDataBaseWCharEncoding goes
        // on throwing.
        qws::g_isDatabaseWCharEncodingSet = true;
    }

    // Throws rather than falling back on the initial UTF-8, since wide text read in the wrong
    // encoding would be garbled without any error.
    EncodingType GetDataBaseWCharEncoding()
    {
        if (!qws::g_isDatabaseWCharEncodingSet)
        {
            QUARN_THROW(std::runtime_error("quarn_wstring::SetDatabaseWCharEncoding() not yet called!"));
        }
        return qws::g_databaseWCharEncoding;
    }
}
}
