// IntervalParser: the copy of the text into the reused scan buffer, the run of
// the generated parser over the scanner, and the clean-up of every path out.
#include "Support/IntervalParser/IntervalParser.h"

#include "IntervalGrammar.h"
#include "IntervalParser/IntervalLexer.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

#include <cstring>

namespace Quarn
{
namespace Support
{
    // Parses an interval literal by copying it into a buffer that the scanner reads in place,
    // running the generated parser over it and handing the quoted value to the caller's
    // IntervalData. During the run the context links both sides: it holds the caller's data and
    // receives the value through OnIntervalStringParsed. The parser object reuses one scanner and
    // one buffer, so its Parse calls must not overlap.
    IntervalData& IntervalParserContext::GetIntervalData()
    {
        QUARN_ASSERT(m_intervalData);
        return *m_intervalData;
    }

    void IntervalParserContext::OnIntervalStringParsed(std::string_view in_intervalString)
    {
        QUARN_ASSERT(in_intervalString.data());
        // Only one value is accepted per parse, which is why Parse resets m_intervalString before
        // each run.
        QUARN_ASSERT(!m_intervalString);
        QUARN_ASSERT(in_intervalString.size() >= 2);
        QUARN_ASSERT(('\'' == in_intervalString.front()) && ('\'' == in_intervalString.back()));
        // Drops the outer quotes without copying: a three-byte token '5' gives the one byte 5, and
        // two bare quotes give an empty view. Doubled quotes inside stay doubled.
        m_intervalString = in_intervalString.substr(1, in_intervalString.size() - 2);
    }

    /// Opens the scanner's buffer over the copy of the text (with its two end
    /// marks) and deletes it however Parse is left.
    class IntervalParser::BufferState
    {
    public:
        explicit BufferState(IntervalParser& io_parser) : m_parser(io_parser), m_state(nullptr)
        {
            // The scanner requires two NUL bytes at the end and stops before them. It keeps
            // pointers into this string, so the string must not change while the buffer is open.
            m_parser.m_scanBuff.append(2, '\0');
            m_state = quarn_interval_parser__scan_buffer(m_parser.m_scanBuff.data(), m_parser.m_scanBuff.size(),
                                                         m_parser.m_scanner);
            QUARN_ASSERT(m_state);
        }

        ~BufferState()
        {
            quarn_interval_parser__delete_buffer(m_state, m_parser.m_scanner);
        }

        BufferState(const BufferState&) = delete;
        BufferState& operator=(const BufferState&) = delete;

    private:
        IntervalParser& m_parser;
        void* m_state;
    };

    IntervalParser::IntervalParser() : m_scanner(nullptr)
    {
        QUARN_ASSERT(!quarn_interval_parser_lex_init_extra(&m_context, &m_scanner));
        // The context and the scanner hold addresses of members of this object, so it has to stay
        // where it was built.
        m_context.m_scanner = &m_scanner;
    }

    IntervalParser::~IntervalParser()
    {
        QUARN_ASSERT(!quarn_interval_parser_lex_destroy(m_scanner));
    }

    // Returns false for a syntax error and throws for other failures; m_value is then left empty,
    // since it is reset first and set only on success.
    bool IntervalParser::Parse(const char* in_text, quarn_size_t in_length, IntervalData& io_data)
    {
        io_data.m_value.reset();
        // Leaves room for the two end marks, so that the size of the buffer still fits a signed
        // 32-bit number.
        if (in_length > static_cast<quarn_size_t>(QUARN_INT32_MAX) - 2)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        m_scanBuff.reserve(in_length + 2);
        m_scanBuff.assign(in_text, in_length);
        BufferState bufferState(*this);

        m_context.m_intervalData = &io_data;
        m_context.m_intervalString.reset();
        int result = 1;
        try
        {
            result = quarn_interval_parser_parse(&m_context);
        }
        catch (...)
        {
            Quarn::quarn_trace(1, __func__, __FILE__, __LINE__, "Rethrowing current exception");
            // The context must not keep a pointer to the caller's object after Parse is left, on
            // this path as on the normal one.
            m_context.m_intervalData = nullptr;
            throw;
        }
        if (0 == result)
        {
            QUARN_ASSERT(m_context.m_intervalString);
            // The view has to lie inside m_scanBuff, so the next Parse, which overwrites that
            // buffer, ends its validity.
            QUARN_ASSERT((m_context.m_intervalString->data() >= m_scanBuff.data()) &&
                         (m_context.m_intervalString->data() + m_context.m_intervalString->size() <=
                          m_scanBuff.data() + m_scanBuff.size()));
            io_data.m_value = m_context.m_intervalString;
        }
        m_context.m_intervalData = nullptr;
        return 0 == result;
    }
}
}

// The comparison is exact, so a longer message that merely begins with these words is thrown like
// other errors and reaches the catch in Parse.
void quarn_interval_parser_error(Quarn::Support::IntervalParserContext* in_context, const char* in_message)
{
    // A syntax error only ends the parse; the parser then reports failure.
    if (0 == std::strcmp(in_message, "syntax error"))
    {
        return;
    }
    const Quarn::Support::quarn_string text =
        Quarn::Support::quarn_string("Quarn::Support::IntervalParser::Parse() failed: ") + in_message;
    QUARN_THROW(Quarn::Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Quarn::Support::ENC_UTF8));
}
