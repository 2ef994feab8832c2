// quarn_wstring: the one text type of the system.
//
// UTF-16 in an ICU UnicodeString, with a null string distinct from the empty
// one. Text enters and leaves in an explicit EncodingType; narrow text
// without one is in the application char encoding. The class also owns the
// process-wide encoding settings (application, driver manager, database
// CHAR and WCHAR), written once at start-up and only read afterwards.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace Quarn
{
namespace Support
{
    class SqlData;

    /// How a case-insensitive comparison folds: ICU's compare, aware of the
    /// Turkic dotted and dotless i of the default locale, or a locale-free fold.
    enum CaseInsensitiveMode : int
    {
        CASE_INSENSITIVE_LOCALE = 0,
        CASE_INSENSITIVE_FOLD = 1
    };

    /// The locale of a case mapping.
    enum CaseLocale : int
    {
        CASE_LOCALE_DEFAULT = 0,
        CASE_LOCALE_US = 1
    };

    /// RegexReplace flag: replace only the first match.
    const quarn_int32 REGEX_REPLACE_FIRST = static_cast<quarn_int32>(0x80000000u);

    class quarn_wstring
    {
    public:
        /// The null string.
        quarn_wstring();
        quarn_wstring(const quarn_wstring& in_other);
        quarn_wstring(quarn_wstring&& io_other) noexcept;

        /// Bytes in the given encoding; in_lengthInBytes may be QUARN_NTS.
        quarn_wstring(const void* in_buffer, quarn_int32 in_lengthInBytes, EncodingType in_encoding);

        /// NUL-terminated UTF-16 text.
        quarn_wstring(const char16_t* in_string);

        /// UTF-16 text of in_length code units, or QUARN_NTS.
        quarn_wstring(const char16_t* in_string, quarn_int32 in_length);

        quarn_wstring(const std::u16string& in_string);

        /// NUL-terminated narrow text in the application char encoding.
        quarn_wstring(const char* in_string);

        /// Narrow text of in_length bytes (or QUARN_NTS) in the application char encoding.
        quarn_wstring(const char* in_string, quarn_int32 in_length);

        quarn_wstring(const quarn_string& in_string);

        /// Driver-manager wide text of in_lengthInBytes bytes (or QUARN_NTS) in
        /// the database WCHAR encoding; std::runtime_error until it is set.
        quarn_wstring(const quarn_sqlwchar* in_string, quarn_int32 in_lengthInBytes);

        /// A character value; null for a null value.
        explicit quarn_wstring(const SqlData* in_data);

        /// A 7-bit character repeated in_count times (empty for a count of 0 or less).
        quarn_wstring(char in_char, quarn_int32 in_count);

        ~quarn_wstring();

        quarn_wstring& operator=(const quarn_wstring& in_other);
        quarn_wstring& operator=(quarn_wstring&& io_other) noexcept;
        quarn_wstring& operator=(const char16_t* in_string);
        quarn_wstring& operator=(const char* in_string);
        quarn_wstring& operator=(const quarn_string& in_string);

        /// The converting path of every constructor from bytes.
        quarn_wstring& Assign(const void* in_buffer, quarn_int32 in_lengthInBytes, EncodingType in_encoding);

        void SetNull();

        // Concatenation: a null operand contributes nothing, null + null is null.
        quarn_wstring operator+(const quarn_wstring& in_other) const;
        quarn_wstring& operator+=(const quarn_wstring& in_other);

        // Conversion out and inspection.
        /// Narrow text in an encoding with one-byte code units.
        quarn_string GetAsAnsiString(EncodingType in_encoding) const;
        /// UTF-8 into out_string, returned.
        quarn_string& GetAsAnsiString(quarn_string& out_string) const;
        /// The application char encoding into out_string, returned.
        quarn_string& GetAsAnsiStringInAppEncoding(quarn_string& out_string) const;
        /// UTF-16 code units (UTF-16LE is the platform's wide form).
        std::u16string GetAsPlatformWString() const;
        /// The code units, not NUL-terminated; null for the null string or while open for writing.
        const char16_t* GetConstBuffer() const;
        quarn_int32 GetLength() const;
        quarn_int32 GetLengthInBytes() const;
        bool IsNull() const;
        /// The code point at a code-unit index.
        quarn_int32 Char32At(quarn_int32 in_index) const;

        // Comparison; three-way results are -1, 0 or 1 and null sorts first.
        bool operator==(const quarn_wstring& in_other) const;
        bool operator!=(const quarn_wstring& in_other) const;
        bool operator<(const quarn_wstring& in_other) const;
        quarn_int32 Compare(const quarn_wstring& in_other, bool in_isCaseSensitive = true) const;
        /// The range [in_start, in_start + in_length) of this string against the whole argument.
        quarn_int32 Compare(const quarn_wstring& in_other, quarn_int32 in_start, quarn_int32 in_length) const;
        bool IsEqual(const quarn_wstring& in_other, bool in_isCaseSensitive) const;
        quarn_int32 CaseInsensitiveCompare(
            const quarn_wstring& in_other,
            CaseInsensitiveMode in_mode = CASE_INSENSITIVE_LOCALE) const;
        bool CaseInsensitiveEquals(
            const quarn_wstring& in_other,
            CaseInsensitiveMode in_mode = CASE_INSENSITIVE_LOCALE) const;
        bool StartsWith(const quarn_wstring& in_prefix) const;
        /// The code units of the string's case folding: two strings have the
        /// same folding exactly when IsEqual(other, false) holds, so the
        /// folding can key a hashed set of names compared without case.
        std::u16string GetCaseFoldedKey() const;

        // Search and editing; positions are clamped to the string.
        quarn_int32 Find(const quarn_wstring& in_substring, quarn_int32 in_start = 0) const;
        quarn_int32 FindLast(const quarn_wstring& in_substring, quarn_int32 in_start = 0) const;
        quarn_int32 FindFirstNotOf(const quarn_wstring& in_set, quarn_int32 in_start = 0) const;
        quarn_wstring& Replace(const quarn_wstring& in_from, const quarn_wstring& in_to);
        /// ICU regular-expression replacement; flags 2, 4, 8, 32 go to ICU,
        /// REGEX_REPLACE_FIRST replaces only the first match.
        quarn_wstring& RegexReplace(
            const quarn_wstring& in_pattern,
            const quarn_wstring& in_replacement,
            quarn_int32 in_flags = 0);
        quarn_wstring& Insert(quarn_int32 in_position, const quarn_wstring& in_string);
        quarn_wstring& Remove(quarn_int32 in_start, quarn_int32 in_count = QUARN_INT32_MAX);
        quarn_wstring& TruncateAtFirstNull(quarn_int32 in_start = 0);
        quarn_wstring Substr(quarn_int32 in_start) const;
        quarn_wstring Substr(quarn_int32 in_start, quarn_int32 in_length) const;
        quarn_wstring Repeat(quarn_int32 in_count) const;
        /// The token at io_position; io_position moves past its delimiter, -1 at the end.
        quarn_wstring Tokenize(quarn_int32& io_position, const quarn_wstring& in_delimiter) const;
        quarn_wstring& Trim();
        quarn_wstring& TrimLeft();
        quarn_wstring& TrimRight();
        quarn_wstring& ToUpper(CaseLocale in_locale = CASE_LOCALE_DEFAULT);
        quarn_wstring& ToLower(CaseLocale in_locale = CASE_LOCALE_DEFAULT);
        void Swap(quarn_wstring& io_other) noexcept;

        /// Opens the string for writing at least in_byteCapacity / 2 code units.
        char16_t* GetWritableBuffer(quarn_int32 in_byteCapacity);
        /// Closes it with in_byteLength / 2 code units, or up to the first U+0000 for QUARN_NTS.
        void ReleaseWritableBuffer(quarn_int32 in_byteLength);

        static const quarn_wstring& GetEmptyString();

        // Process-wide encodings (set once at start-up).
        /// A configured name that resolves to no encoding leaves the locale's
        /// encoding in use and is kept for GetUnknownAppCharEncoding.
        static void InitializeAppCharEncoding();
        static EncodingType GetAppCharEncoding();
        /// Whether the last InitializeAppCharEncoding met a name it does not
        /// know; then its source (variable or setting) and that name.
        static bool GetUnknownAppCharEncoding(std::string& out_source, std::string& out_name);
        static void SetDriverManagerEncoding(EncodingType in_encoding);
        static EncodingType GetDriverManagerEncoding();
        static void SetDatabaseCharEncoding(EncodingType in_encoding);
        static EncodingType GetDatabaseCharEncoding();
        static void SetDatabaseWCharEncoding(EncodingType in_encoding);

        /// Whether the default ICU locale's language is Turkic (tr, az); read
        /// once and kept for the life of the process.
        static bool IsTurkishLocale();

        /// The held ICU string (null for the null string), for code of this layer
        /// that works with ICU directly.
        const icu::UnicodeString* GetICUString() const { return m_string.Get(); }

    private:
        quarn_int32 DoCaseInsensitiveCompare(const quarn_wstring& in_other, CaseInsensitiveMode in_mode) const;
        void AssignNarrow(const char* in_string, quarn_int32 in_length);

        AutoPtr<icu::UnicodeString> m_string;
    };

    /// The database WCHAR encoding; std::runtime_error before it is set.
    EncodingType GetDataBaseWCharEncoding();

    quarn_wstring operator+(const quarn_string& in_left, const quarn_wstring& in_right);
    quarn_wstring operator+(const char* in_left, const quarn_wstring& in_right);
    quarn_wstring operator+(const char16_t* in_left, const quarn_wstring& in_right);
}
}
