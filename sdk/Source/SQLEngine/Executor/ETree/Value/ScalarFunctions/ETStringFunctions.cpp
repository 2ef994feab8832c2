// The character functions: ASCII, CHAR, CONCAT, LCASE, UCASE, LENGTH, LTRIM,
// RTRIM, SPACE, REPEAT, and the positional ones LEFT, RIGHT, SUBSTRING,
// LOCATE, INSERT and REPLACE. A narrow form works on the argument's bytes in
// their own encoding, a wide form on the UTF-16 code units of the decoded
// text; either way lengths and positions count characters (a UTF-8 sequence
// or a surrogate pair is one, TextBoundary), so that the same call answers
// alike whatever form its text takes, and no part of a character is handed
// out alone. Case mapping always goes wide.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ETScalarFnMakers.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;
    using Support::SqlData;

    // Evaluates the character functions and picks their nodes. ETMakeStringScalarFn chooses a node
    // class by function id and, where the class has two forms, NARROW or WIDE by a character type.
    // In RetrieveData a node first calls PullAll, answers null when that returns true, and reads
    // its arguments only afterwards. Positional functions map characters to unit offsets through
    // CharacterPositions before they cut anything. CONCAT and REPEAT copy just the requested slice
    // into the output buffer, while the others that answer text work out the whole value and hand
    // it to the request. The bool they return comes from the request or from the slice.
    enum StringForm
    {
        NARROW,
        WIDE
    };

    // Callers pass in_low <= in_high. The 64-bit parameters let int arguments be widened before
    // they are compared with text lengths.
    quarn_int64 Clamp(quarn_int64 in_value, quarn_int64 in_low, quarn_int64 in_high)
    {
        return (in_value < in_low) ? in_low : ((in_value > in_high) ? in_high : in_value);
    }

    /// The decoded text of a character value (empty, never null, for "").
    quarn_wstring DecodeText(const SqlData* in_data)
    {
        // An empty value is answered without touching its buffer.
        if (0 == in_data->GetLength())
        {
            return quarn_wstring(u"");
        }
        return quarn_wstring(in_data->GetBuffer(), static_cast<quarn_int32>(in_data->GetLength()),
                             in_data->GetMetadata()->GetEncoding());
    }

    // An empty result is handed over with the address of a static byte, so the request gets a
    // valid pointer whatever in_bytes is, for example the data() of an empty container.
    bool WriteBytes(ETDataRequest& io_request, const char* in_bytes, quarn_uint64 in_length)
    {
        static const char s_empty = 0;
        return io_request.SatisfyWith((0 == in_length) ? &s_empty : in_bytes, static_cast<quarn_uint32>(in_length));
    }

    // The request gets the address of the caller's string, which is often a temporary that ends
    // with the calling statement, so the text has to be consumed before SatisfyWith returns.
    bool WriteText(ETDataRequest& io_request, const quarn_wstring& in_text) { return io_request.SatisfyWith(&in_text); }

    /// The bytes the narrow trims skip: tab, line feed, vertical tab, form feed, carriage return, space.
    bool IsNarrowBlank(char in_byte)
    {
        // The range from '\t' to '\r' covers the five control characters 9 to 13. A byte of 0x80
        // or above fails both tests whether char is signed or not, so no byte of a multi-byte
        // UTF-8 character counts as blank.
        return (' ' == in_byte) || (('\t' <= in_byte) && ('\r' >= in_byte));
    }

    /// Character positions of text in code units. A character may take
    /// several units (a UTF-8 sequence, a UTF-16 surrogate pair): counts and
    /// positions are of characters, mapped to unit offsets here so that no
    /// character is ever cut. Text of one unit a character (a single-byte
    /// encoding, ASCII, text without supplementary characters) maps one to
    /// one. Each question is one pass over the units; nothing is allocated.
    template <typename Unit>
    class CharacterPositions
    {
    public:
        // The units are pointed at, not copied, so they must outlive this object. With
        // in_mayTakeSeveral false the count stays equal to the length and the units are not read
        // at all.
        CharacterPositions(const Unit* in_units, quarn_int64 in_length, bool in_mayTakeSeveral) :
            m_units(in_units), m_length(in_length), m_count(in_length)
        {
            if (!in_mayTakeSeveral)
            {
                return;
            }
            m_count = 0;
            for (quarn_int64 i = 0; i < m_length; ++i)
            {
                // Characters are counted by their first units: the UTF-8 bytes 61 C3 A9 62 ("aéb")
                // have starts at 0, 1 and 3, so the count is 3 for a length of 4.
                m_count += IsStart(i) ? 1 : 0;
            }
            // When the text turns out to have one unit a character, the flag stays false and
            // Offset and IndexOf answer at once without another pass.
            m_multiUnit = (m_count != m_length);
        }

        const Unit* Units() const { return m_units; }
        quarn_int64 UnitLength() const { return m_length; }

        /// The number of characters.
        quarn_int64 Count() const { return m_count; }

        /// The unit offset of character in_index (0 ... Count()).
        quarn_int64 Offset(quarn_int64 in_index) const
        {
            // Here the index comes back unchecked, so callers must keep it within 0 ... Count().
            if (!m_multiUnit)
            {
                return in_index;
            }
            quarn_int64 seen = 0;
            for (quarn_int64 i = 0; i < m_length; ++i)
            {
                // The counter moves on at character starts only, because && skips the increment
                // for continuing units. In 61 C3 A9 62 character 2 is found at unit 3, after the
                // starts at 0 and 1 were counted.
                if (IsStart(i) && (seen++ == in_index))
                {
                    return i;
                }
            }
            // An index equal to Count() lands here, which makes Offset(begin) and Offset(end) a
            // half-open range that can reach the end of the text.
            return m_length;
        }

        /// The index of the character that starts at (or holds) unit in_offset.
        quarn_int64 IndexOf(quarn_int64 in_offset) const
        {
            if (!m_multiUnit)
            {
                return in_offset;
            }
            // Starting at -1 makes the first character start give index 0. In 61 C3 A9 62 unit 3
            // gives 2, and unit 2, inside the two-byte character, gives 1.
            quarn_int64 index = -1;
            for (quarn_int64 i = 0; (i <= in_offset) && (i < m_length); ++i)
            {
                index += IsStart(i) ? 1 : 0;
            }
            return index;
        }

    private:
        bool IsStart(quarn_int64 in_offset) const
        {
            using Unsigned = std::make_unsigned_t<Unit>;
            // The unsigned cast keeps a byte such as 0xC3 from being sign-extended to a negative
            // value where char is signed. The unit size tells bytes from UTF-16 units.
            return !Support::TextBoundary::ContinuesCharacter(static_cast<Unsigned>(m_units[in_offset]), sizeof(Unit));
        }

        const Unit* m_units;
        quarn_int64 m_length;
        quarn_int64 m_count;
        bool m_multiUnit = false;
    };

    /// The bytes of a narrow value, counted in characters where its
    /// encoding is UTF-8.
    class NarrowText : public CharacterPositions<char>
    {
    public:
        // The object points into the argument's own buffer, so it is valid only as long as that
        // value stays in place. Narrow encodings other than UTF-8 count one character a byte.
        explicit NarrowText(const SqlData* in_data) :
            CharacterPositions(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength(),
                               Support::ENC_UTF8 == in_data->GetMetadata()->GetEncoding())
        {
        }
        const char* Bytes() const { return Units(); }
        quarn_int64 ByteLength() const { return UnitLength(); }
    };

    /// The decoded text a WideText counts, made before its positions.
    struct DecodedText
    {
        explicit DecodedText(quarn_wstring in_text) : m_text(std::move(in_text)) {}
        quarn_wstring m_text;
    };

    /// The decoded UTF-16 text of a wide value, counted in characters: a
    /// surrogate pair is one.
    class WideText : private DecodedText, public CharacterPositions<char16_t>
    {
    public:
        // Bases are initialized in the order of the class's base list, so m_text is already filled
        // when CharacterPositions takes its buffer. Holding the text as a plain member would break
        // this, since members come after all bases.
        explicit WideText(quarn_wstring in_text) :
            DecodedText(std::move(in_text)), CharacterPositions(m_text.GetConstBuffer(), m_text.GetLength(), true)
        {
        }
        explicit WideText(const SqlData* in_data) : WideText(DecodeText(in_data)) {}
        // A copy's positions would still point into the text of the object it was copied from.
        WideText(const WideText&) = delete;
        WideText& operator=(const WideText&) = delete;

        const quarn_wstring& Text() const { return m_text; }

        /// Characters [in_index, in_index + in_count) of the text.
        quarn_wstring Part(quarn_int64 in_index, quarn_int64 in_count) const
        {
            // Both ends go through Offset, so a surrogate pair stays whole: in 'a', pair, 'b',
            // Part(1, 1) runs from unit 1 to unit 3 and takes two units. The caller keeps in_index
            // + in_count within Count().
            const quarn_int64 begin = Offset(in_index);
            return m_text.Substr(static_cast<quarn_int32>(begin),
                                 static_cast<quarn_int32>(Offset(in_index + in_count) - begin));
        }

        /// Characters from in_index to the end.
        quarn_wstring Rest(quarn_int64 in_index) const { return m_text.Substr(static_cast<quarn_int32>(Offset(in_index))); }
    };

    /// The part [offset, offset + n) of a value of in_total bytes that a request asks for.
    struct Slice
    {
        quarn_uint64 m_offset;
        quarn_uint64 m_length;
        // True when the request's maximum size ended the slice before the end of the value; the
        // nodes that use slices return it from RetrieveData.
        bool m_cut;
    };

    // For a total of 10 and an offset of 4, a maximum size of 3 gives 3 bytes and m_cut true,
    // while a maximum of 6 gives the remaining 6 bytes and m_cut false.
    Slice SliceOf(const ETDataRequest& in_request, quarn_uint64 in_total)
    {
        Slice slice{0, 0, false};
        const quarn_int64 offset = std::max<quarn_int64>(0, in_request.GetOffset());
        // An offset at or past the end gives an empty slice that is not cut, which also keeps the
        // subtraction below from wrapping around.
        if (static_cast<quarn_uint64>(offset) >= in_total)
        {
            slice.m_offset = in_total;
            return slice;
        }
        slice.m_offset = static_cast<quarn_uint64>(offset);
        slice.m_length = in_total - slice.m_offset;
        // A maximum size of -1 means no limit.
        if ((-1 != in_request.GetMaxSize()) && (slice.m_length > static_cast<quarn_uint64>(in_request.GetMaxSize())))
        {
            slice.m_length = static_cast<quarn_uint64>(in_request.GetMaxSize());
            slice.m_cut = true;
        }
        return slice;
    }

    /// Prepares the output for n bytes written straight into its buffer.
    char* OutputBuffer(ETDataRequest& io_request, quarn_uint64 in_length)
    {
        SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        data->SetLength(static_cast<quarn_uint32>(in_length));
        // The buffer is asked for after the length is set, so that the pointer is still right if
        // setting the length changes the buffer.
        return static_cast<char*>(data->GetBuffer());
    }

    // ---- ASCII, CHAR, CONCAT, case, LENGTH, trims, SPACE, REPEAT -------------

    template <StringForm Form>
    class ETAsciiFn : public ETUnaryFnT<unsigned char>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETAsciiFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // An empty text has no first character to answer for, so it gives null like a null
            // argument. The test also comes before the read of byte 0.
            if (PullAll() || (0 == ArgLength(0)))
            {
                return ETSetNullResult(io_request);
            }
            // A narrow UTF-8 character of several bytes is read whole, as the wide form reads it.
            const unsigned char first = static_cast<unsigned char>(ArgBytes(0)[0]);
            // A byte below 0x80 is a whole character in UTF-8, and in the other narrow encodings
            // any byte is taken as one, so its value is the answer without decoding.
            if ((NARROW == Form) &&
                ((first < 0x80) || (Support::ENC_UTF8 != ArgData(0)->GetMetadata()->GetEncoding())))
            {
                return ETSetFixedResult<quarn_int32>(io_request, first);
            }
            const quarn_wstring text = DecodeText(ArgData(0));
            if (0 == text.GetLength())
            {
                return ETSetNullResult(io_request);
            }
            const char16_t unit = text.GetConstBuffer()[0];
            // Units up to 255 are answered as they are and higher ones give 63: "é" answers 233,
            // also from its UTF-8 bytes C3 A9, while "€" (U+20AC) answers 63.
            return ETSetFixedResult<quarn_int32>(io_request, (unit > 255) ? 63 : static_cast<quarn_int32>(unit));
        }
    };

    class ETCharFn : public ETUnaryFnT<int>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCharFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and is
            // refused like 256. Arg1 is read only once PullAll has fetched it.
            if (PullAll() || (static_cast<quarn_uint32>(Arg1()) >= 256))
            {
                return ETSetNullResult(io_request);
            }
            const char16_t unit = static_cast<char16_t>(Arg1());
            // The length of 1 is given because a single unit has no terminator; it also makes
            // CHAR(0) a text of one character.
            return WriteText(io_request, quarn_wstring(&unit, 1));
        }
    };

    class ETConcatFn : public ETBinaryFnT<unsigned char, unsigned char>
    {
    public:
        ETConcatFn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments) :
            ETBinaryFnT(in_argTypes, std::move(in_arguments))
        {
            // RetrieveData joins the two values byte by byte with no conversion, so both must be
            // in one encoding. The base class has to be built first, as ArgData is used here.
            QUARN_ASSERT(ArgData(0)->GetMetadata()->GetEncoding() == ArgData(1)->GetMetadata()->GetEncoding());
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETConcatFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const quarn_uint64 first = ArgLength(0);
            const quarn_uint64 second = ArgLength(1);
            // The slice is laid over the joined value, so a long result can be fetched piece by
            // piece without being assembled.
            const Slice slice = SliceOf(io_request, first + second);
            char* out = OutputBuffer(io_request, slice.m_length);
            quarn_uint64 done = 0;
            if (slice.m_offset < first)
            {
                // The share of the first argument. With first = 5, offset 3 and a slice of 4
                // bytes, 2 bytes come from here and the other 2 from the start of the second
                // argument.
                done = std::min(first - slice.m_offset, slice.m_length);
                std::memcpy(out, ArgBytes(0) + slice.m_offset, done);
            }
            if (done < slice.m_length)
            {
                // When the slice starts beyond the first argument, the surplus is the offset in
                // the second: offset 7 with first = 5 starts at byte 2. Otherwise the second
                // argument is read from its beginning.
                const quarn_uint64 from = (slice.m_offset > first) ? (slice.m_offset - first) : 0;
                std::memcpy(out + done, ArgBytes(1) + from, slice.m_length - done);
            }
            return slice.m_cut;
        }
    };

    template <bool Upper>
    class ETCaseFn : public ETUnaryFnT<unsigned char>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(Upper ? u"ETUCaseFn" : u"ETLCaseFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // The whole text is mapped before the request sees it, since a change of case can
            // change the number of bytes a character takes and offsets in the argument would not
            // fit the result.
            quarn_wstring text = DecodeText(ArgData(0));
            if (Upper)
            {
                text.ToUpper();
            }
            else
            {
                text.ToLower();
            }
            return WriteText(io_request, text);
        }
    };

    template <StringForm Form>
    class ETLengthFn : public ETUnaryFnT<unsigned char>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETLengthFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            if (NARROW == Form)
            {
                const NarrowText text(ArgData(0));
                quarn_int64 length = text.Count();
                // Trailing spaces do not count towards the length. For the bytes 61 C3 A9 20 the
                // count starts at 3, the space at offset 3 is dropped, the next start holds C3 and
                // ends the loop, and the answer is 2. A text of spaces gives 0.
                while ((length > 0) && (' ' == text.Bytes()[text.Offset(length - 1)]))
                {
                    --length;
                }
                return ETSetFixedResult<quarn_int32>(io_request, static_cast<quarn_int32>(length));
            }
            quarn_wstring trimmed = DecodeText(ArgData(0));
            trimmed.TrimRight();
            // Positions are made after the trim, so the count covers what is left of the text.
            const WideText text(std::move(trimmed));
            return ETSetFixedResult<quarn_int32>(io_request, static_cast<quarn_int32>(text.Count()));
        }
    };

    template <StringForm Form, bool Left>
    class ETTrimFn : public ETUnaryFnT<unsigned char>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(Left ? u"ETLTrimFn" : u"ETRTrimFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // Trimming can go by bytes here, since IsNarrowBlank matches no part of a multi-byte
            // UTF-8 character.
            if (NARROW == Form)
            {
                const char* bytes = ArgBytes(0);
                quarn_uint32 begin = 0;
                quarn_uint32 end = ArgLength(0);
                if (Left)
                {
                    // A text of blanks runs until begin meets end, which gives an empty result,
                    // not null.
                    while ((begin < end) && IsNarrowBlank(bytes[begin]))
                    {
                        ++begin;
                    }
                }
                else
                {
                    while ((end > 0) && IsNarrowBlank(bytes[end - 1]))
                    {
                        --end;
                    }
                }
                return WriteBytes(io_request, bytes + begin, end - begin);
            }
            quarn_wstring text = DecodeText(ArgData(0));
            if (Left)
            {
                text.TrimLeft();
            }
            else
            {
                text.TrimRight();
            }
            return WriteText(io_request, text);
        }
    };

    class ETSpaceFn : public ETUnaryFnT<int>
    {
    public:
        ETSpaceFn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments,
                  Support::EncodingType in_encoding) :
            ETUnaryFnT(in_argTypes, std::move(in_arguments))
        {
            // 255 spaces in the result's encoding, made once: the result is
            // wide text, so one space may take several bytes.
            ETEncodeText(quarn_wstring(' ', MAX_SPACES), in_encoding, m_spaces);
            // Dividing by the number of spaces gives the bytes of one: 510 bytes for 255 spaces
            // make 2.
            m_spaceSize = static_cast<quarn_uint32>(m_spaces.size() / MAX_SPACES);
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSpaceFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // A negative count gives the empty string and a count above the limit gives the limit:
            // -5 becomes 0 and 300 becomes 255.
            const quarn_int64 count = Clamp(Arg1(), 0, MAX_SPACES);
            // The length is in bytes, so 3 spaces of 2 bytes each ask for 6.
            return WriteBytes(io_request, m_spaces.data(), static_cast<quarn_uint64>(count) * m_spaceSize);
        }

    private:
        static constexpr int MAX_SPACES = 255;
        // Filled in the constructor and only read afterwards, so evaluating the node allocates
        // nothing here.
        std::vector<char> m_spaces;
        quarn_uint32 m_spaceSize = 1;
    };

    class ETRepeatFn : public ETBinaryFnT<unsigned char, int>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETRepeatFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // A negative count gives null, while a count of 0 goes on and gives an empty string.
            if (PullAll() || (Arg2() < 0))
            {
                return ETSetNullResult(io_request);
            }
            const quarn_uint64 unit = ArgLength(0);
            // The product is formed in 64 bits so that the limit below sees its true value: 65536
            // bytes repeated 65536 times give 4294967296, which 32 bits would turn into 0.
            const quarn_uint64 total = unit * static_cast<quarn_uint64>(Arg2());
            // A value past what one character value can hold is refused, not wrapped.
            if (total > 0xFFFFFFFFULL)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR));
            }
            const Slice slice = SliceOf(io_request, total);
            char* out = OutputBuffer(io_request, slice.m_length);
            const char* bytes = ArgBytes(0);
            quarn_uint64 position = slice.m_offset;
            quarn_uint64 done = 0;
            // Copies from any point of the repetition. For "abc" with offset 4 and 5 bytes wanted,
            // phase 1 gives "bc", then phase 0 gives "abc". An empty argument makes the total 0,
            // so the loop is not entered and the remainder by unit never divides by zero.
            while (done < slice.m_length)
            {
                const quarn_uint64 phase = position % unit;
                const quarn_uint64 piece = std::min(unit - phase, slice.m_length - done);
                std::memcpy(out + done, bytes + phase, piece);
                done += piece;
                position += piece;
            }
            return slice.m_cut;
        }
    };

    // ---- LEFT, RIGHT, SUBSTRING, LOCATE, INSERT, REPLACE -------------------

    template <StringForm Form, bool Left>
    class ETLeftRightFn : public ETBinaryFnT<unsigned char, int>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(Left ? u"ETLeftFn" : u"ETRightFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            if (NARROW == Form)
            {
                const NarrowText text(ArgData(0));
                const quarn_int64 length = text.Count();
                // A negative count takes nothing and a count beyond the text takes all of it.
                const quarn_int64 count = Clamp(Arg2(), 0, length);
                // LEFT takes characters [0, count) and RIGHT takes [length - count, length).
                // RIGHT("naïve", 3) in UTF-8 has 5 characters in 6 bytes; character 2 starts at
                // byte 2, so bytes 2 to 5, "ïve", are written.
                const quarn_int64 begin = text.Offset(Left ? 0 : (length - count));
                const quarn_int64 end = text.Offset(Left ? count : length);
                return WriteBytes(io_request, text.Bytes() + begin, static_cast<quarn_uint64>(end - begin));
            }
            const WideText text(ArgData(0));
            const quarn_int64 length = text.Count();
            const quarn_int64 count = Clamp(Arg2(), 0, length);
            // Rest(length) is the empty text, so RIGHT with a count of 0 needs no case of its own.
            return WriteText(io_request, Left ? text.Part(0, count) : text.Rest(length - count));
        }
    };

    /// SUBSTRING with two (Ternary false) or three arguments.
    template <StringForm Form, bool Ternary>
    class ETSubstringFn;

    template <StringForm Form>
    class ETSubstringFn<Form, false> : public ETBinaryFnT<unsigned char, int>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSubstring2Fn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // The -1 asks for everything from the start position on.
            return Substring(io_request, ArgData(0), Arg2(), -1);
        }

        // Shared by both SUBSTRING nodes. in_start is a 1-based character position, and in_length
        // is a number of characters or -1 for the rest of the text. Being 64 bits wide, in_start
        // can be lowered by 1 even for the smallest int.
        static bool Substring(ETDataRequest& io_request, const SqlData* in_text, quarn_int64 in_start, quarn_int64 in_length)
        {
            if (NARROW == Form)
            {
                const NarrowText text(in_text);
                const quarn_int64 length = text.Count();
                // A start below 1 is moved to the first character without shortening the length:
                // SUBSTRING("abcdef", 0, 3) gives "abc". A start past the end gives the empty
                // string.
                const quarn_int64 start = Clamp(in_start - 1, 0, length);
                // The length is held to what follows the start: on "abcde" a start of 3 and a
                // length of 10 leave 3 characters, "cde".
                const quarn_int64 taken = (in_length == -1) ? (length - start) : Clamp(in_length, 0, length - start);
                const quarn_int64 begin = text.Offset(start);
                return WriteBytes(io_request, text.Bytes() + begin,
                                  static_cast<quarn_uint64>(text.Offset(start + taken) - begin));
            }
            const WideText text(in_text);
            const quarn_int64 length = text.Count();
            const quarn_int64 start = Clamp(in_start - 1, 0, length);
            const quarn_int64 taken = (in_length == -1) ? (length - start) : Clamp(in_length, 0, length - start);
            return WriteText(io_request, text.Part(start, taken));
        }
    };

    template <StringForm Form>
    class ETSubstringFn<Form, true> : public ETTernaryFnT<unsigned char, int, int>
    {
    public:
        using ETTernaryFnT::ETTernaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSubstring3Fn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // A negative length gives the empty string; -1 must not read as "to the end".
            const quarn_int64 length = std::max<quarn_int64>(0, Arg3());
            // After the step above the length is 0 or more, so the shared routine takes it as a
            // real count.
            return ETSubstringFn<Form, false>::Substring(io_request, ArgData(0), Arg2(), length);
        }
    };

    /// Where an empty text is found from the 1-based character in_start on
    /// in a text of in_count characters: at the start itself (a start below
    /// 1 counts from the first character, as for any text sought), or
    /// nowhere past the end. The same in either form, as POSITION's empty
    /// text is at 1.
    quarn_int32 FindEmpty(quarn_int64 in_start, quarn_int64 in_count)
    {
        const quarn_int64 start = std::max<quarn_int64>(1, in_start);
        // The place just after the last character still counts: in a text of 3 characters a start
        // of 4 answers 4, a start of 5 answers 0, and a start of -2 answers 1.
        return (start <= in_count + 1) ? static_cast<quarn_int32>(start) : 0;
    }

    /// The 1-based position of in_sought (not empty: FindEmpty) in
    /// in_searched from the 0-based candidate in_from on, 0 when it is not
    /// there (the narrow search).
    quarn_int32 NarrowFind(const char* in_sought, quarn_int64 in_soughtLength, const char* in_searched,
                           quarn_int64 in_searchedLength, quarn_int64 in_from)
    {
        // Positions here are bytes, and callers turn the result into a character position. A
        // sought text longer than the searched one makes the signed bound negative, so the loop
        // does not run. Valid UTF-8 cannot match in the middle of a character, because lead and
        // continuation bytes have different values.
        for (quarn_int64 candidate = in_from; candidate <= in_searchedLength - in_soughtLength; ++candidate)
        {
            if (0 == std::memcmp(in_searched + candidate, in_sought, static_cast<size_t>(in_soughtLength)))
            {
                return static_cast<quarn_int32>(candidate + 1);
            }
        }
        return 0;
    }

    /// The wide search from character in_from (0-based) on: the 1-based
    /// character position of in_sought (not empty: FindEmpty) in
    /// in_searched, 0 when it is not there.
    quarn_int32 WideFind(const quarn_wstring& in_sought, const WideText& in_searched, quarn_int64 in_from)
    {
        // Find works in code units, so the starting character is mapped to its unit offset first.
        const quarn_int32 found =
            in_searched.Text().Find(in_sought, static_cast<quarn_int32>(in_searched.Offset(in_from)));
        // The unit offset is turned back into a character position. With a surrogate pair before
        // the match, a hit at unit 2 has index 1 and answers 2.
        return (found < 0) ? 0 : static_cast<quarn_int32>(in_searched.IndexOf(found) + 1);
    }

    template <StringForm Form>
    class ETLocate2Fn : public ETBinaryFnT<unsigned char, unsigned char>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETLocate2Fn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // Argument 0 is the text sought and argument 1 the text searched. An empty sought text
            // is at position 1 in any text, even an empty one, and the searches below must not be
            // given one.
            if (0 == ArgLength(0))
            {
                return ETSetFixedResult<quarn_int32>(io_request, 1);
            }
            if (NARROW == Form)
            {
                const NarrowText searched(ArgData(1));
                const quarn_int32 found = NarrowFind(ArgBytes(0), ArgLength(0), searched.Bytes(), searched.ByteLength(), 0);
                // 0 stays 0 for "not there"; otherwise the 1-based byte position becomes a
                // character position. For "b" in "éb" the search answers byte 3, IndexOf(2) is 1,
                // and the result is 2.
                return ETSetFixedResult<quarn_int32>(
                    io_request, (0 == found) ? 0 : static_cast<quarn_int32>(searched.IndexOf(found - 1) + 1));
            }
            const WideText searched(ArgData(1));
            return ETSetFixedResult<quarn_int32>(io_request, WideFind(DecodeText(ArgData(0)), searched, 0));
        }
    };

    template <StringForm Form>
    class ETLocate3Fn : public ETTernaryFnT<unsigned char, unsigned char, int>
    {
    public:
        using ETTernaryFnT::ETTernaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETLocate3Fn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            if (NARROW == Form)
            {
                const NarrowText searched(ArgData(1));
                // The empty text is settled first, since NarrowFind would report a match for it at
                // its first candidate.
                if (0 == ArgLength(0))
                {
                    return ETSetFixedResult<quarn_int32>(io_request, FindEmpty(Arg3(), searched.Count()));
                }
                // A start below 1 searches from the first character. One past the end becomes
                // Count() + 1, whose offset is the end of the text, so nothing that is not empty
                // can match there.
                const quarn_int64 start = Clamp(Arg3(), 1, searched.Count() + 1);
                const quarn_int32 found = NarrowFind(ArgBytes(0), ArgLength(0), searched.Bytes(), searched.ByteLength(),
                                                     searched.Offset(start - 1));
                // The answer counts from the beginning of the text, not from the start given: "a"
                // in "banana" from position 3 answers 4.
                return ETSetFixedResult<quarn_int32>(
                    io_request, (0 == found) ? 0 : static_cast<quarn_int32>(searched.IndexOf(found - 1) + 1));
            }
            const WideText searched(ArgData(1));
            if (0 == ArgLength(0))
            {
                return ETSetFixedResult<quarn_int32>(io_request, FindEmpty(Arg3(), searched.Count()));
            }
            // Widening before the subtraction keeps the smallest int from overflowing. This start
            // is 0-based, as WideFind expects.
            const quarn_int64 from = Clamp(static_cast<quarn_int64>(Arg3()) - 1, 0, searched.Count());
            return ETSetFixedResult<quarn_int32>(io_request, WideFind(DecodeText(ArgData(0)), searched, from));
        }
    };

    template <StringForm Form>
    class ETInsertFn : public ETQuaternaryFnT<unsigned char, int, int, unsigned char>
    {
    public:
        using ETQuaternaryFnT::ETQuaternaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInsertFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            if (NARROW == Form)
            {
                const NarrowText text(ArgData(0));
                const quarn_int64 length = text.Count();
                // INSERT("abcdef", 3, 2, "XY") gives start 2 and removed 2, so bytes 0 to 1 are
                // kept, "XY" is added and the text resumes at byte 4: "abXYef". A start past the
                // end appends the new text and removes nothing.
                const quarn_int64 start = Clamp(static_cast<quarn_int64>(Arg2()) - 1, 0, length);
                const quarn_int64 removed = Clamp(Arg3(), 0, length - start);
                const quarn_int64 cut = text.Offset(start);
                const quarn_int64 resume = text.Offset(start + removed);
                // assign drops the result of the previous call before the new one is built. The
                // three pieces are joined as bytes, with no conversion between the two texts.
                m_buffer.assign(text.Bytes(), static_cast<size_t>(cut));
                m_buffer.append(ArgBytes(3), ArgLength(3));
                m_buffer.append(text.Bytes() + resume, static_cast<size_t>(text.ByteLength() - resume));
                return WriteBytes(io_request, m_buffer.data(), m_buffer.size());
            }
            const WideText text(ArgData(0));
            const quarn_int64 length = text.Count();
            const quarn_int64 start = Clamp(static_cast<quarn_int64>(Arg2()) - 1, 0, length);
            const quarn_int64 removed = Clamp(Arg3(), 0, length - start);
            // The same splice on decoded text, where Part and Rest take character indexes and keep
            // surrogate pairs whole.
            quarn_wstring result = text.Part(0, start);
            result += DecodeText(ArgData(3));
            result += text.Rest(start + removed);
            return WriteText(io_request, result);
        }

    private:
        // Kept in the node so that its capacity can be used again by the next call.
        std::string m_buffer;
    };

    template <StringForm Form>
    class ETReplaceFn : public ETTernaryFnT<unsigned char, unsigned char, unsigned char>
    {
    public:
        using ETTernaryFnT::ETTernaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETReplaceFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            if (NARROW == Form)
            {
                const std::string text(ArgBytes(0), ArgLength(0));
                const std::string sought(ArgBytes(1), ArgLength(1));
                const std::string replacement(ArgBytes(2), ArgLength(2));
                // With nothing to seek the text is returned unchanged. The loop below could not
                // end for an empty sought text, as each match would leave from where it was.
                if (sought.empty())
                {
                    return WriteBytes(io_request, text.data(), text.size());
                }
                std::string result;
                size_t from = 0;
                // Matches are taken from left to right without overlap, and replaced text is not
                // searched again, because the result is built apart from the source. Replacing
                // "aa" by "a" in "aaa" matches at 0, goes on from 2 and gives "aa".
                for (size_t found = text.find(sought); std::string::npos != found; found = text.find(sought, from))
                {
                    result.append(text, from, found - from);
                    result.append(replacement);
                    from = found + sought.size();
                }
                // Adds what follows the last match, or the whole text when there was none.
                result.append(text, from, std::string::npos);
                return WriteBytes(io_request, result.data(), result.size());
            }
            quarn_wstring text = DecodeText(ArgData(0));
            const quarn_wstring sought = DecodeText(ArgData(1));
            // An empty sought text leaves the text as it is, as in the narrow form.
            if (0 != sought.GetLength())
            {
                text.Replace(sought, DecodeText(ArgData(2)));
            }
            return WriteText(io_request, text);
        }
    };

    // ---- SOUNDEX -------------------------------------------------------------

    /// The four-character code of the work string (empty for an empty one).
    std::string SoundExOf(std::string io_work)
    {
        if (io_work.empty())
        {
            return io_work;
        }
        // A B C D E F G H I J K L M N O P Q R S T U V W X Y Z
        static const char s_letters[27] = "01230120022455012623010202";
        // Only ASCII letters are folded, which makes the code independent of case and lets byte -
        // 'A' index the table.
        for (char& byte : io_work)
        {
            if (('a' <= byte) && ('z' >= byte))
            {
                byte = static_cast<char>(byte - 'a' + 'A');
            }
        }
        // The first character is kept whatever it is. Later H and W are dropped before coding, so
        // equal codes on both sides of them become neighbours and merge: in "Ashcraft" the S and
        // C, both 2, count once and the result is A261.
        std::string kept(1, io_work[0]);
        for (std::size_t i = 1; i < io_work.size(); ++i)
        {
            if (('H' != io_work[i]) && ('W' != io_work[i]))
            {
                kept += io_work[i];
            }
        }
        std::string coded;
        for (char byte : kept)
        {
            const unsigned char value = static_cast<unsigned char>(byte);
            // Any byte outside ASCII ends in an error, so a single accented letter refuses the
            // whole argument.
            if (value >= 128)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_ARG_FOR_SOUNDEX));
            }
            // Characters that are not letters get '0' like the vowels: they add no digit but keep
            // the codes around them apart.
            char code = '0';
            if (('A' <= byte) && ('Z' >= byte))
            {
                // H or W can only occur here as the first character; coded as itself, it cannot
                // merge with the digit that follows.
                code = ('H' == byte) ? 'H' : (('W' == byte) ? 'W' : s_letters[byte - 'A']);
            }
            // Neighbours with the same code are written once, and a '0' between them prevents
            // that: "BOB" is coded 1, 0, 1 and keeps both.
            if (coded.empty() || (coded.back() != code))
            {
                coded += code;
            }
        }
        // The result opens with the first character itself. coded[0] is that character's own code,
        // so the loop starts at 1: "Pfister" is coded 102306, where P and F share the first 1, and
        // gives P236.
        std::string result(1, kept[0]);
        for (std::size_t i = 1; i < coded.size(); ++i)
        {
            if ('0' != coded[i])
            {
                result += coded[i];
            }
        }
        // Pads with zeros or cuts to four characters: "B1" becomes "B100" and "A2613" becomes
        // "A261".
        result.resize(4, '0');
        return result;
    }

    template <StringForm Form>
    class ETSoundExFn : public ETUnaryFnT<unsigned char>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSoundExFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            std::string work;
            if (NARROW == Form)
            {
                work.assign(ArgBytes(0), static_cast<std::size_t>(ArgLength(0)));
            }
            else
            {
                // As UTF-8 any character outside ASCII has bytes of 128 and above, so SoundExOf
                // refuses it just as in the narrow form.
                work = DecodeText(ArgData(0)).GetAsAnsiString(Support::ENC_UTF8);
            }
            const std::string code = SoundExOf(work);
            return WriteBytes(io_request, code.data(), code.size());
        }
    };

    // The argument list is moved into the new node, so a choice can be built from once. Extra
    // values follow the two common constructor arguments, as the encoding does for SPACE.
    template <typename Node, typename... Extra>
    AutoPtr<ETValueExpr> Build(ETScalarFnChoice& io_choice, Extra... in_extra)
    {
        return AutoPtr<ETValueExpr>(new Node(io_choice.m_argTypes, std::move(io_choice.m_arguments), in_extra...));
    }

    /// The narrow or the wide form by the kind of the type; other types are refused.
    template <template <StringForm> class Node>
    AutoPtr<ETValueExpr> ByKind(ETScalarFnChoice& io_choice, const Support::SqlTypeMetadata* in_type)
    {
        switch (ETCharacterKind(in_type))
        {
            case 1:
                return Build<Node<NARROW>>(io_choice);
            case 2:
                return Build<Node<WIDE>>(io_choice);
            default:
                // Declared [[noreturn]], so this branch needs no return value.
                ETThrowInvalidSqlType(in_type);
        }
    }

    // ByKind takes templates with the form as their one parameter; this alias and those after it
    // fix the additional bool so that two-parameter nodes fit.
    template <StringForm Form>
    using LTrimOf = ETTrimFn<Form, true>;
    template <StringForm Form>
    using RTrimOf = ETTrimFn<Form, false>;
    template <StringForm Form>
    using LeftOf = ETLeftRightFn<Form, true>;
    template <StringForm Form>
    using RightOf = ETLeftRightFn<Form, false>;
    template <StringForm Form>
    using Substring2Of = ETSubstringFn<Form, false>;
    template <StringForm Form>
    using Substring3Of = ETSubstringFn<Form, true>;
}

    // The type that decides the form differs by function: the first argument's for ASCII, SOUNDEX
    // and LOCATE, the argument's unconverted type for LENGTH, and the result's for the others that
    // have two forms.
    AutoPtr<ETValueExpr> ETMakeStringScalarFn(ETScalarFnChoice& io_choice)
    {
        const Support::SqlTypeMetadata* result = io_choice.m_resultType;
        switch (io_choice.m_id)
        {
            case QR_FN_ASCII:
                return ByKind<ETAsciiFn>(io_choice, io_choice.m_argTypes.at(0));
            case QR_FN_SOUNDEX:
                return ByKind<ETSoundExFn>(io_choice, io_choice.m_argTypes.at(0));
            case QR_FN_CHAR:
                return Build<ETCharFn>(io_choice);
            case QR_FN_CONCAT:
                // One form is enough, since whole values are copied as bytes and no character
                // positions are needed; REPEAT is built the same way.
                return Build<ETConcatFn>(io_choice);
            case QR_FN_LCASE:
            case QR_FN_LOWER:
                // Narrow and wide results share one node, so the kind is used only to refuse types
                // that are not character types.
                if (0 == ETCharacterKind(result))
                {
                    ETThrowInvalidSqlType(result);
                }
                return Build<ETCaseFn<false>>(io_choice);
            case QR_FN_UCASE:
            case QR_FN_UPPER:
                if (0 == ETCharacterKind(result))
                {
                    ETThrowInvalidSqlType(result);
                }
                return Build<ETCaseFn<true>>(io_choice);
            case QR_FN_LENGTH:
            {
                // By the argument's own type before its conversion.
                AEValueList* arguments = io_choice.m_node->GetArguments();
                // Without an argument list the own type stays null, and the wide form is taken
                // below.
                const Support::SqlTypeMetadata* own =
                    (nullptr != arguments) ? arguments->GetChild(0)->GetAsValueExpr()->GetMetadata() : nullptr;
                // The narrow form needs a type known to be narrow; anything else, including types
                // that are not character types, is counted on decoded text.
                if ((nullptr != own) && (1 == ETCharacterKind(own)))
                {
                    return Build<ETLengthFn<NARROW>>(io_choice);
                }
                return Build<ETLengthFn<WIDE>>(io_choice);
            }
            case QR_FN_LTRIM:
                return ByKind<LTrimOf>(io_choice, result);
            case QR_FN_RTRIM:
                return ByKind<RTrimOf>(io_choice, result);
            case QR_FN_SPACE:
                // The node makes its spaces in advance, so it needs the result's encoding when it
                // is built.
                return Build<ETSpaceFn>(io_choice, result->GetEncoding());
            case QR_FN_REPEAT:
                return Build<ETRepeatFn>(io_choice);
            case QR_FN_LEFT:
                return ByKind<LeftOf>(io_choice, result);
            case QR_FN_RIGHT:
                return ByKind<RightOf>(io_choice, result);
            case QR_FN_SUBSTRING2:
                return ByKind<Substring2Of>(io_choice, result);
            case QR_FN_SUBSTRING3:
                return ByKind<Substring3Of>(io_choice, result);
            case QR_FN_LOCATE2:
                return ByKind<ETLocate2Fn>(io_choice, io_choice.m_argTypes.at(0));
            case QR_FN_LOCATE3:
                return ByKind<ETLocate3Fn>(io_choice, io_choice.m_argTypes.at(0));
            case QR_FN_INSERT:
                // Unlike ByKind this refuses no type: whatever is not narrow takes the wide form.
                if (1 == ETCharacterKind(result))
                {
                    return Build<ETInsertFn<NARROW>>(io_choice);
                }
                return Build<ETInsertFn<WIDE>>(io_choice);
            case QR_FN_REPLACE:
                return ByKind<ETReplaceFn>(io_choice, result);
            default:
                // Null tells the factory to ask the next maker; nothing has been moved out of the
                // choice at this point.
                return AutoPtr<ETValueExpr>();
        }
    }
}
}
