// IntervalParser: reads one SQL interval literal («INTERVAL -'1 02:03' DAY TO
// MINUTE», also inside the braces of an ODBC escape) and reports its
// qualifier, sign, the text between the quotes and the precisions written in
// the qualifier. The value text itself is split into fields by the caller.
//
// A generated LALR(1) parser over a hand-written reentrant scanner; all state
// lives in the IntervalParser object, so one object serves one thread at a
// time and separate objects may parse on separate threads at once.
//
// Parse returns false for a text that is no literal. A precision too large
// for 32 bits passes out the number-conversion exception; a failure of the
// parser itself (it cannot grow its stack) passes out a quarn_wstring that
// the converters calling Parse catch.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/TrackedMallocWrapper.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <optional>
#include <string_view>

namespace Quarn
{
namespace Support
{
    /// The qualifier of a literal; a field keyword alone has the code of its
    /// single-field qualifier.
    enum IntervalLiteralType : quarn_int32
    {
        INTERVAL_LITERAL_INVALID = -1,
        INTERVAL_LITERAL_MONTH = 0,
        INTERVAL_LITERAL_YEAR = 1,
        INTERVAL_LITERAL_YEAR_TO_MONTH = 2,
        INTERVAL_LITERAL_DAY = 3,
        INTERVAL_LITERAL_HOUR = 4,
        INTERVAL_LITERAL_MINUTE = 5,
        INTERVAL_LITERAL_SECOND = 6,
        INTERVAL_LITERAL_DAY_TO_HOUR = 7,
        INTERVAL_LITERAL_DAY_TO_MINUTE = 8,
        INTERVAL_LITERAL_DAY_TO_SECOND = 9,
        INTERVAL_LITERAL_HOUR_TO_MINUTE = 10,
        INTERVAL_LITERAL_HOUR_TO_SECOND = 11,
        INTERVAL_LITERAL_MINUTE_TO_SECOND = 12
    };

    /// The result of one parse, with the values it holds before the literal is read.
    struct IntervalData
    {
        quarn_int32 m_type = INTERVAL_LITERAL_INVALID;

        /// The characters between the quotes, doubled quotes left as they are.
        std::optional<std::string_view> m_value;

        bool m_isNegative = false;
        quarn_uint32 m_leadingPrecision = 2;
        quarn_uint16 m_fractionalPrecision = 6;
        bool m_isLeadingPrecisionSet = false;
        bool m_isFractionalPrecisionSet = false;
    };

    /// The extra data of the scanner and the argument of the parser.
    struct IntervalParserContext
    {
        /// The address of the owning parser's scanner handle.
        void** m_scanner = nullptr;

        /// The data of the current parse; null between parses.
        IntervalData* m_intervalData = nullptr;

        /// The value text, recorded once per parse.
        std::optional<std::string_view> m_intervalString;

        /// Every buffer of the scanner is taken from here.
        TrackedMallocWrapper m_allocator;

        IntervalData& GetIntervalData();

        /// Records the value token without its quotes.
        void OnIntervalStringParsed(std::string_view in_intervalString);
    };

    class IntervalParser
    {
    public:
        IntervalParser();
        ~IntervalParser();

        IntervalParser(const IntervalParser&) = delete;
        IntervalParser& operator=(const IntervalParser&) = delete;

        /// True when the text is one complete literal; the value text then
        /// points into this object and stays valid until the next Parse.
        bool Parse(const char* in_text, quarn_size_t in_length, IntervalData& io_data);

    private:
        class BufferState;

        IntervalParserContext m_context;
        void* m_scanner;
        quarn_string m_scanBuff;
    };
}
}
