// siconv: the kernels of the transcoder, one per (source, target) pair,
// built from one decoder per source encoding and one encoder per target.
//
// Every kernel is the same character-at-a-time loop; fast paths convert
// plain runs many characters per step, only when the target has room for
// their whole output, and produce exactly the bytes the loop would. The
// SSE4.2 forms of the fast paths and of the byte swaps run when the
// processor has it; the scalar forms are kept for the rest.
#include "siconv.h"

#include "TAbort.h"

#include <atomic>
#include <cstring>
#include <immintrin.h>
#include <utility>

namespace Quarn
{
namespace siconv_detail
{
    // Stands in for ill-formed input. The decoders return it as an ordinary code point, so it
    // reaches the target through the encoder: EF BF BD in UTF-8, FD FF in UTF-16LE, and SUBSTITUTE
    // in the one-byte targets, which have no byte for U+FFFD.
    constexpr std::uint32_t REPLACEMENT = 0xFFFD;
    // Written by the one-byte encoders for a character the target lacks. It is a plain ASCII
    // control, so one unmappable character still yields exactly one byte.
    constexpr unsigned char SUBSTITUTE = 0x1A;

    // __builtin_cpu_init fills the data that __builtin_cpu_supports reads. The explicit call
    // matters when this is reached from a static initializer that runs before the compiler
    // runtime's own constructors.
    bool DetectSse42()
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2");
    }

    // Holds what the processor can do, detected once and unchanged afterwards. UseSse42 holds the
    // current choice, which may be switched off on a capable processor.
    bool HasSse42()
    {
        static const bool s_hasSse42 = DetectSse42();
        return s_hasSse42;
    }

    // A function-local static is set up on first use, so the flag is valid even for a caller
    // running during static initialization. It starts as the detected capability, and
    // siconv_use_sse42 never sets it on a processor without SSE4.2. The functions marked
    // target("sse4.2") rely on that: they may only be entered behind this flag.
    std::atomic<bool>& UseSse42()
    {
        static std::atomic<bool> s_useSse42(HasSse42());
        return s_useSse42;
    }

    // Read once at the start of each KernelLe call, so a change takes effect with the next call.
    // It also gates the SSE runs there, but not the SSE byte swap in SwapUnits, which looks at
    // UseSse42 alone.
    std::atomic<bool> g_useFastPaths(true);

    // Windows-1252 bytes 0x80..0x9F; the five it leaves undefined keep the
    // C1 control of the same value.
    constexpr std::uint16_t g_cp1252High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

    // Outside 0x80..0x9F the byte is its own code point, as in Latin-1. For example 0x80 gives
    // U+20AC from the table, while 0xE9 gives U+00E9 directly.
    inline std::uint32_t Cp1252ToUnicode(unsigned char in_byte)
    {
        return ((in_byte >= 0x80) && (in_byte <= 0x9F)) ? g_cp1252High[in_byte - 0x80] : in_byte;
    }

    // The inverse of Cp1252ToUnicode. Code points equal to their byte return at once and the rest
    // are searched for in the table: U+20AC is entry 0 and gives 0x80, U+0081 is entry 1 and gives
    // 0x81. U+0080 is in neither place, because byte 0x80 is taken, and becomes SUBSTITUTE.
    inline unsigned char UnicodeToCp1252(std::uint32_t in_cp)
    {
        if ((in_cp < 0x80) || ((in_cp >= 0xA0) && (in_cp <= 0xFF)))
        {
            return static_cast<unsigned char>(in_cp);
        }
        for (unsigned i = 0; i < 32; ++i)
        {
            if (g_cp1252High[i] == in_cp)
            {
                return static_cast<unsigned char>(0x80 + i);
            }
        }
        return SUBSTITUTE;
    }

    // Decoders: the bytes consumed (0 when the source ends inside a
    // character and more may follow) and the code point in out_cp.

    inline std::size_t DecodeUtf8Strict(const unsigned char* in_p, std::size_t in_n, bool in_final, std::uint32_t& out_cp)
    {
        const unsigned char lead = in_p[0];
        if (lead < 0x80)
        {
            out_cp = lead;
            return 1;
        }
        // 0x80..0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms of
        // ASCII, and leads above 0xF4 would pass U+10FFFF. None can start a character, so just
        // this one byte is consumed.
        if ((lead < 0xC2) || (lead > 0xF4))
        {
            out_cp = REPLACEMENT;
            return 1;
        }
        const std::size_t length = (lead < 0xE0) ? 2 : ((lead < 0xF0) ? 3 : 4);
        // The range allowed for the second byte. Narrowing it for four leads rejects bad sequences
        // before the value is assembled: E0 needs A0 or more and F0 needs 90 or more (no overlong
        // forms), ED stops at 9F (no surrogates) and F4 stops at 8F (nothing above U+10FFFF).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (0xE0 == lead)
        {
            low = 0xA0;
        }
        else if (0xED == lead)
        {
            high = 0x9F;
        }
        else if (0xF0 == lead)
        {
            low = 0x90;
        }
        else if (0xF4 == lead)
        {
            high = 0x8F;
        }
        // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // For E2 82 AC the value goes 0x2, then 0x82, then 0x20AC.
        std::uint32_t cp = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
        {
            // The bytes so far are valid but the source ends. Without the final flag they are left
            // for a later call; with it, the whole truncated prefix becomes one replacement, so a
            // closing E2 82 consumes 2 bytes.
            if (i >= in_n)
            {
                if (!in_final)
                {
                    return 0;
                }
                out_cp = REPLACEMENT;
                return i;
            }
            const unsigned char byte = in_p[i];
            const bool valid = (1 == i) ? ((byte >= low) && (byte <= high)) : ((byte & 0xC0) == 0x80);
            if (!valid)
            {
                // The offending byte is not consumed, since it may start a character itself: E2 41
                // gives a replacement and then "A".
                out_cp = REPLACEMENT;
                return i;
            }
            cp = (cp << 6) | (byte & 0x3F);
        }
        out_cp = cp;
        return length;
    }

    // Takes the sequence length from the lead byte alone, gathers the continuation bytes that
    // follow and judges the value at the end. A complete but unacceptable sequence is thus one
    // replacement where the strict decoder gives several: ED A0 80 gives one here and three there.
    inline std::size_t DecodeUtf8Lenient(const unsigned char* in_p, std::size_t in_n, bool in_final, std::uint32_t& out_cp)
    {
        const unsigned char lead = in_p[0];
        if (lead < 0x80)
        {
            out_cp = lead;
            return 1;
        }
        if ((lead < 0xC0) || (0xFF == lead))
        {
            out_cp = REPLACEMENT;
            return 1;
        }
        // Counts the leading one bits of the lead. For 0xE2 the shifted word is 0xE2000000, its
        // complement 0x1DFFFFFF has three leading zeros, and the length is 3. Leads 0xF8 to 0xFE
        // give lengths 5 to 7; those sequences are gathered whole but never accepted.
        const std::size_t length = static_cast<std::size_t>(__builtin_clz(~(static_cast<unsigned>(lead) << 24)));
        std::size_t gathered = 1;
        while ((gathered < length) && (gathered < in_n) && ((in_p[gathered] & 0xC0) == 0x80))
        {
            ++gathered;
        }
        // A sequence cut short by another byte is ill-formed at once, whatever the flags. Only one
        // that reaches the end of the source can still be completed, and then only when the source
        // is not final.
        if (gathered < length)
        {
            if ((gathered == in_n) && !in_final)
            {
                return 0;
            }
            out_cp = REPLACEMENT;
            return gathered;
        }
        std::uint64_t value = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
        {
            value = (value << 6) | (in_p[i] & 0x3F);
        }
        // Values above U+10FFFF are ill-formed like any other: they must not
        // come out as some other, valid character.
        const bool accepted = ((2 == length) && (value >= 0x80)) ||
                              ((3 == length) && (value >= 0x800) && ((value < 0xD800) || (value > 0xDFFF))) ||
                              ((4 == length) && (value >= 0x10000) && (value <= 0x10FFFF));
        out_cp = accepted ? static_cast<std::uint32_t>(value) : REPLACEMENT;
        return length;
    }

    // Returns 0 for a single leftover byte even when the source is final, so the kernel reports
    // SICONV_INCOMPLETE and leaves that byte unread instead of replacing it.
    inline std::size_t DecodeUtf16Le(const unsigned char* in_p, std::size_t in_n, bool in_final, std::uint32_t& out_cp)
    {
        if (in_n < 2)
        {
            return 0;
        }
        const std::uint32_t unit = in_p[0] | (static_cast<std::uint32_t>(in_p[1]) << 8);
        if ((unit < 0xD800) || (unit > 0xDFFF))
        {
            out_cp = unit;
            return 2;
        }
        // Only a high surrogate looks at the following unit; a low surrogate arriving first falls
        // through to the replacement. When the second unit is no low surrogate, just 2 bytes are
        // consumed, so that unit is decoded on its own next.
        if (unit <= 0xDBFF)
        {
            if (in_n < 4)
            {
                if (!in_final)
                {
                    return 0;
                }
                out_cp = REPLACEMENT;
                return 2;
            }
            const std::uint32_t trail = in_p[2] | (static_cast<std::uint32_t>(in_p[3]) << 8);
            if ((trail >= 0xDC00) && (trail <= 0xDFFF))
            {
                // Each surrogate carries 10 bits of the value less 0x10000. For D83D DE00: 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600.
                out_cp = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
                return 4;
            }
        }
        out_cp = REPLACEMENT;
        return 2;
    }

    // The source is a template argument, so each kernel contains only its own decoder. in_flags
    // matters to the Unicode sources only, and SICONV_STRICT to UTF-8 only; a one-byte source can
    // be neither incomplete nor ill-formed.
    template <int Source>
    inline std::size_t Decode(const unsigned char* in_p, std::size_t in_n, std::uint32_t in_flags, std::uint32_t& out_cp)
    {
        const bool isFinal = 0 != (in_flags & SICONV_FINAL);
        if constexpr (SICONV_UTF8 == Source)
        {
            return (in_flags & SICONV_STRICT) ? DecodeUtf8Strict(in_p, in_n, isFinal, out_cp)
                                              : DecodeUtf8Lenient(in_p, in_n, isFinal, out_cp);
        }
        else if constexpr (SICONV_UTF16LE == Source)
        {
            return DecodeUtf16Le(in_p, in_n, isFinal, out_cp);
        }
        else if constexpr (SICONV_LATIN1 == Source)
        {
            out_cp = in_p[0];
            return 1;
        }
        else
        {
            static_assert(SICONV_CP1252 == Source, "no decoder for this source");
            out_cp = Cp1252ToUnicode(in_p[0]);
            return 1;
        }
    }

    // Encoders: the bytes written, 0 when the character does not fit whole.

    template <int Target>
    inline std::size_t Encode(std::uint32_t in_cp, unsigned char* out_p, std::size_t in_room)
    {
        if constexpr (SICONV_UTF8 == Target)
        {
            if (in_cp < 0x80)
            {
                if (in_room < 1)
                {
                    return 0;
                }
                out_p[0] = static_cast<unsigned char>(in_cp);
                return 1;
            }
            if (in_cp < 0x800)
            {
                if (in_room < 2)
                {
                    return 0;
                }
                out_p[0] = static_cast<unsigned char>(0xC0 | (in_cp >> 6));
                out_p[1] = static_cast<unsigned char>(0x80 | (in_cp & 0x3F));
                return 2;
            }
            if (in_cp < 0x10000)
            {
                if (in_room < 3)
                {
                    return 0;
                }
                out_p[0] = static_cast<unsigned char>(0xE0 | (in_cp >> 12));
                out_p[1] = static_cast<unsigned char>(0x80 | ((in_cp >> 6) & 0x3F));
                out_p[2] = static_cast<unsigned char>(0x80 | (in_cp & 0x3F));
                return 3;
            }
            if (in_room < 4)
            {
                return 0;
            }
            out_p[0] = static_cast<unsigned char>(0xF0 | (in_cp >> 18));
            out_p[1] = static_cast<unsigned char>(0x80 | ((in_cp >> 12) & 0x3F));
            out_p[2] = static_cast<unsigned char>(0x80 | ((in_cp >> 6) & 0x3F));
            out_p[3] = static_cast<unsigned char>(0x80 | (in_cp & 0x3F));
            return 4;
        }
        else if constexpr (SICONV_UTF16LE == Target)
        {
            if (in_cp < 0x10000)
            {
                if (in_room < 2)
                {
                    return 0;
                }
                out_p[0] = static_cast<unsigned char>(in_cp);
                out_p[1] = static_cast<unsigned char>(in_cp >> 8);
                return 2;
            }
            if (in_room < 4)
            {
                return 0;
            }
            // Splits the 20 bits above 0x10000 into two surrogates, the reverse of DecodeUtf16Le.
            // For U+1F600 the value is 0xF600, the lead is 0xD800 | 0x3D = 0xD83D and the trail is
            // 0xDC00 | 0x200 = 0xDE00.
            const std::uint32_t value = in_cp - 0x10000;
            const std::uint32_t lead = 0xD800 | ((value >> 10) & 0x3FF);
            const std::uint32_t trail = 0xDC00 | (value & 0x3FF);
            out_p[0] = static_cast<unsigned char>(lead);
            out_p[1] = static_cast<unsigned char>(lead >> 8);
            out_p[2] = static_cast<unsigned char>(trail);
            out_p[3] = static_cast<unsigned char>(trail >> 8);
            return 4;
        }
        else if constexpr (SICONV_UTF32LE == Target)
        {
            if (in_room < 4)
            {
                return 0;
            }
            out_p[0] = static_cast<unsigned char>(in_cp);
            out_p[1] = static_cast<unsigned char>(in_cp >> 8);
            out_p[2] = static_cast<unsigned char>(in_cp >> 16);
            out_p[3] = static_cast<unsigned char>(in_cp >> 24);
            return 4;
        }
        else if constexpr (SICONV_LATIN1 == Target)
        {
            if (in_room < 1)
            {
                return 0;
            }
            out_p[0] = (in_cp <= 0xFF) ? static_cast<unsigned char>(in_cp) : SUBSTITUTE;
            return 1;
        }
        else
        {
            static_assert(SICONV_CP1252 == Target, "no encoder for this target");
            if (in_room < 1)
            {
                return 0;
            }
            out_p[0] = UnicodeToCp1252(in_cp);
            return 1;
        }
    }

    // Also the number of target bytes an ASCII character takes. Big-endian targets would fall into
    // the 1 case, so it must be asked only for the little-endian ones, as the kernels here do.
    template <int Target>
    constexpr std::size_t UnitBytes()
    {
        return (SICONV_UTF16LE == Target) ? 2 : ((SICONV_UTF32LE == Target) ? 4 : 1);
    }

    // Whether a source byte stands for the unit of the same value in the
    // target, so that a run of such bytes only widens (or copies).
    template <int Source, int Target>
    constexpr int ByteRunKind()
    {
        // 0: ASCII only; 1: every byte; 2: every byte outside 0x80..0x9F.
        if constexpr ((SICONV_LATIN1 == Source) && (SICONV_UTF16LE == Target || SICONV_UTF32LE == Target))
        {
            return 1;
        }
        else if constexpr ((SICONV_LATIN1 == Source) && (SICONV_CP1252 == Target))
        {
            return 2;
        }
        else if constexpr ((SICONV_CP1252 == Source) && (SICONV_UTF8 != Target))
        {
            return 2;
        }
        else
        {
            return 0;
        }
    }

    // Kind 0 reads exactly 8 bytes whatever in_count says, so callers must pass 8 for it. The mask
    // picks the top bit of each of the 8 bytes, and any bit set means a non-ASCII byte.
    template <int Kind>
    inline bool ByteRunScalar(const unsigned char* in_p, std::size_t in_count)
    {
        if constexpr (1 == Kind)
        {
            return true;
        }
        else if constexpr (0 == Kind)
        {
            std::uint64_t word;
            std::memcpy(&word, in_p, 8);
            return 0 == (word & 0x8080808080808080ull);
        }
        else
        {
            for (std::size_t i = 0; i < in_count; ++i)
            {
                if ((in_p[i] >= 0x80) && (in_p[i] <= 0x9F))
                {
                    return false;
                }
            }
            return true;
        }
    }

    // Tests 16 bytes, all of which must be readable. For kind 0, _mm_movemask_epi8 collects the
    // top bit of every byte, so zero means pure ASCII.
    template <int Kind>
    __attribute__((target("sse4.2"))) inline bool ByteRunSse(const unsigned char* in_p)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_p));
        if constexpr (1 == Kind)
        {
            return true;
        }
        else if constexpr (0 == Kind)
        {
            return 0 == _mm_movemask_epi8(bytes);
        }
        else
        {
            // Signed, 0x80..0x9F are -128..-97: below -96.
            const __m128i c1 = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-96));
            return 0 == _mm_movemask_epi8(c1);
        }
    }

    // Writes each byte as the low byte of a little-endian unit and zeros the others: with Width 2,
    // byte 0x41 becomes 41 00. Writes in_count * Width bytes, for which the caller must have
    // checked the room.
    template <std::size_t Width>
    inline void WidenScalar(const unsigned char* in_p, std::size_t in_count, unsigned char* out_p)
    {
        if constexpr (1 == Width)
        {
            std::memcpy(out_p, in_p, in_count);
        }
        else
        {
            std::memset(out_p, 0, in_count * Width);
            for (std::size_t i = 0; i < in_count; ++i)
            {
                out_p[i * Width] = in_p[i];
            }
        }
    }

    // Reads 16 bytes and writes 16 * Width. Interleaving with zero doubles the width each time,
    // bytes to 16-bit and 16-bit to 32-bit units, and the low half is stored first to keep the
    // order of the characters.
    template <std::size_t Width>
    __attribute__((target("sse4.2"))) inline void WidenSse(const unsigned char* in_p, unsigned char* out_p)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_p));
        if constexpr (1 == Width)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p), bytes);
        }
        else
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            if constexpr (2 == Width)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p + 16), high);
            }
            else
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p), _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p + 16), _mm_unpackhi_epi16(low, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p + 32), _mm_unpacklo_epi16(high, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_p + 48), _mm_unpackhi_epi16(high, zero));
            }
        }
    }

    // UTF-16LE units below 0x80 (or of another one-byte class) narrowed to bytes.
    template <int Target>
    inline bool Utf16NarrowableScalar(std::uint32_t in_unit)
    {
        if constexpr (SICONV_UTF8 == Target)
        {
            return in_unit < 0x80;
        }
        else if constexpr (SICONV_LATIN1 == Target)
        {
            return in_unit < 0x100;
        }
        else
        {
            return (in_unit < 0x80) || ((in_unit >= 0xA0) && (in_unit < 0x100));
        }
    }

    // Reads 8 units (16 bytes) and, only when all of them fit, writes 8 bytes. On false nothing
    // has been written, so the caller can go on to the scalar tests at the same position.
    template <int Target>
    __attribute__((target("sse4.2"))) inline bool Utf16NarrowSse(const unsigned char* in_p, unsigned char* out_p)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_p));
        bool fits;
        if constexpr (SICONV_UTF8 == Target)
        {
            // The mask covers the bits a narrowable unit must not have: any bit from 0x80 up for
            // UTF-8, any from 0x100 up for the one-byte targets.
            fits = _mm_test_all_zeros(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
        }
        else
        {
            fits = _mm_test_all_zeros(units, _mm_set1_epi16(static_cast<short>(0xFF00)));
            if (fits && (SICONV_CP1252 == Target))
            {
                // Units 0x80..0x9F have other cp1252 bytes.
                const __m128i shifted = _mm_sub_epi16(units, _mm_set1_epi16(0x80));
                // After subtracting 0x80, the units 0x80..0x9F lie in 0..0x1F. ASCII units turn
                // negative and would pass the first comparison alone, hence the second: 0x41 gives
                // -0x3F and is let through, 0x85 gives 5 and refuses the run, 0xA0 gives 0x20 and
                // passes.
                const __m128i c1 = _mm_cmplt_epi16(shifted, _mm_set1_epi16(0x20));
                const __m128i nonNegative = _mm_cmpgt_epi16(shifted, _mm_set1_epi16(-1));
                fits = 0 == _mm_movemask_epi8(_mm_and_si128(c1, nonNegative));
            }
        }
        if (!fits)
        {
            return false;
        }
        // All units are at most 0xFF here, so the saturating pack keeps their values. The low 8
        // bytes of the result hold the 8 characters.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out_p), _mm_packus_epi16(units, units));
        return true;
    }

    // One fast step at the loop's position: the source bytes it took (0 when
    // no run applies) and the target bytes in out_written.
    template <int Source, int Target>
    inline std::size_t FastRun(const unsigned char* in_p,
                               std::size_t in_n,
                               unsigned char* out_p,
                               std::size_t in_room,
                               bool in_sse,
                               std::size_t& out_written)
    {
        constexpr std::size_t width = UnitBytes<Target>();
        if constexpr (SICONV_UTF16LE != Source)
        {
            // Tries 16 bytes with SSE, then 8 with scalar code, so a run shorter than 16 near the
            // end of the source or target can still take a fast step.
            constexpr int kind = ByteRunKind<Source, Target>();
            if (in_sse && (in_n >= 16) && (in_room >= 16 * width) && ByteRunSse<kind>(in_p))
            {
                WidenSse<width>(in_p, out_p);
                out_written = 16 * width;
                return 16;
            }
            if ((in_n >= 8) && (in_room >= 8 * width) && ByteRunScalar<kind>(in_p, 8))
            {
                WidenScalar<width>(in_p, 8, out_p);
                out_written = 8 * width;
                return 8;
            }
            if constexpr (SICONV_UTF8 == Source)
            {
                // Eight two-byte sequences (lead 0xC2..0xDF) in a row.
                if ((in_n >= 16) && (in_room >= 8 * width) && (in_p[0] >= 0xC2) && (in_p[0] <= 0xDF))
                {
                    // All eight pairs are checked before anything is written: returning 0 must
                    // leave the target for the loop to fill.
                    for (std::size_t i = 0; i < 16; i += 2)
                    {
                        if ((in_p[i] < 0xC2) || (in_p[i] > 0xDF) || ((in_p[i + 1] & 0xC0) != 0x80))
                        {
                            return 0;
                        }
                    }
                    for (std::size_t i = 0; i < 8; ++i)
                    {
                        // For C3 A9: (0x03 << 6) | 0x29 = 0xE9. The result of Encode can be
                        // ignored, since the room was checked for all eight characters.
                        const std::uint32_t cp = ((in_p[2 * i] & 0x1Fu) << 6) | (in_p[2 * i + 1] & 0x3Fu);
                        Encode<Target>(cp, out_p + i * width, width);
                    }
                    out_written = 8 * width;
                    return 16;
                }
            }
            return 0;
        }
        else
        {
            // Each UTF-16 step takes exactly 8 units, giving 8 bytes when they narrow or 16 when
            // each becomes a two-byte UTF-8 sequence. A block mixing the two kinds fits neither
            // run and goes through the loop.
            if (in_n < 16)
            {
                return 0;
            }
            if ((in_room >= 8) && in_sse && Utf16NarrowSse<Target>(in_p, out_p))
            {
                out_written = 8;
                return 16;
            }
            std::uint32_t units[8];
            for (std::size_t i = 0; i < 8; ++i)
            {
                units[i] = in_p[2 * i] | (static_cast<std::uint32_t>(in_p[2 * i + 1]) << 8);
            }
            bool narrow = in_room >= 8;
            for (std::size_t i = 0; narrow && (i < 8); ++i)
            {
                narrow = Utf16NarrowableScalar<Target>(units[i]);
            }
            if (narrow)
            {
                for (std::size_t i = 0; i < 8; ++i)
                {
                    out_p[i] = static_cast<unsigned char>(units[i]);
                }
                out_written = 8;
                return 16;
            }
            if constexpr (SICONV_UTF8 == Target)
            {
                // Eight characters of two UTF-8 bytes each.
                if (in_room < 16)
                {
                    return 0;
                }
                // Units from 0x80 to 0x7FF cannot be surrogates, so each is a whole character of
                // two UTF-8 bytes.
                for (std::size_t i = 0; i < 8; ++i)
                {
                    if ((units[i] < 0x80) || (units[i] >= 0x800))
                    {
                        return 0;
                    }
                }
                for (std::size_t i = 0; i < 8; ++i)
                {
                    out_p[2 * i] = static_cast<unsigned char>(0xC0 | (units[i] >> 6));
                    out_p[2 * i + 1] = static_cast<unsigned char>(0x80 | (units[i] & 0x3F));
                }
                out_written = 16;
                return 16;
            }
            return 0;
        }
    }

    // The little-endian kernel of a pair.
    template <int Source, int Target>
    int KernelLe(buf* io_source, buf* io_target, std::uint32_t in_flags)
    {
        const unsigned char* source = io_source->data + io_source->get;
        const std::size_t sourceLength = io_source->put - io_source->get;
        unsigned char* target = io_target->data + io_target->put;
        const std::size_t room = io_target->size - io_target->put;
        // Both switches are read once, so a change made by another thread during the call cannot
        // alter its course. Relaxed order is enough because either setting yields the same bytes.
        const bool fast = g_useFastPaths.load(std::memory_order_relaxed);
        const bool sse = fast && UseSse42().load(std::memory_order_relaxed);
        std::size_t read = 0;
        std::size_t written = 0;
        int result = SICONV_OK;
        // After a run fails to start, a few characters go through the loop
        // before the next attempt: mixed text must not pay a test per character.
        unsigned untilNextRun = 0;
        while (read < sourceLength)
        {
            if (fast && (0 == untilNextRun))
            {
                // When the run does not start at character 0, characters 0 to 8 go through the
                // loop and the next attempt comes at character 9. A successful run is followed at
                // once by another attempt.
                std::size_t runWritten = 0;
                const std::size_t runRead = FastRun<Source, Target>(
                    source + read, sourceLength - read, target + written, room - written, sse, runWritten);
                if (runRead > 0)
                {
                    read += runRead;
                    written += runWritten;
                    continue;
                }
                untilNextRun = 8;
            }
            else if (untilNextRun > 0)
            {
                --untilNextRun;
            }
            if constexpr (SICONV_UTF16LE != Source)
            {
                // One ASCII character: the same unit in every target.
                constexpr std::size_t width = UnitBytes<Target>();
                // Without room for the unit this falls through to Decode and Encode, whose result
                // of 0 leads to SICONV_FULL, so a full target is reported in one place.
                if ((source[read] < 0x80) && (room - written >= width))
                {
                    target[written] = source[read];
                    if constexpr (width > 1)
                    {
                        std::memset(target + written + 1, 0, width - 1);
                    }
                    ++read;
                    written += width;
                    continue;
                }
            }
            std::uint32_t cp = 0;
            const std::size_t used = Decode<Source>(source + read, sourceLength - read, in_flags, cp);
            // Checked before the target's room, so a source ending inside a character is reported
            // as incomplete even when the target is also full.
            if (0 == used)
            {
                result = SICONV_INCOMPLETE;
                break;
            }
            const std::size_t produced = Encode<Target>(cp, target + written, room - written);
            if (0 == produced)
            {
                // The character was decoded but read has not advanced over it, so it stays in the
                // source for the next call.
                result = SICONV_FULL;
                break;
            }
            read += used;
            written += produced;
        }
        // The offsets are stored once at the end, on every outcome, so what was converted before
        // an incomplete or full stop is kept.
        io_source->get += read;
        io_target->put += written;
        return result;
    }

    // in_unit must be 2 or 4; anything but 2 selects the 4-byte shuffle. Whole 16-byte blocks are
    // shuffled in place and the remaining units are swapped by the scalar loop, so nothing past
    // in_bytes is touched.
    __attribute__((target("sse4.2"))) void SwapUnitsSse(unsigned char* io_p, std::size_t in_bytes, std::size_t in_unit)
    {
        const __m128i shuffle = (2 == in_unit)
            ? _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)
            : _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        std::size_t i = 0;
        for (; i + 16 <= in_bytes; i += 16)
        {
            __m128i* block = reinterpret_cast<__m128i*>(io_p + i);
            _mm_storeu_si128(block, _mm_shuffle_epi8(_mm_loadu_si128(block), shuffle));
        }
        for (; i + in_unit <= in_bytes; i += in_unit)
        {
            for (std::size_t k = 0; k < in_unit / 2; ++k)
            {
                std::swap(io_p[i + k], io_p[i + in_unit - 1 - k]);
            }
        }
    }

    // Swaps the bytes of every whole unit in place.
    void SwapUnits(unsigned char* io_p, std::size_t in_bytes, std::size_t in_unit)
    {
        const std::size_t units = in_bytes / in_unit;
        // Both limits amount to 64 bytes: 32 units of 2 or 16 units of 4. Shorter stretches use
        // the scalar loop below, which leaves a trailing partial unit as it is.
        const std::size_t longRun = (2 == in_unit) ? 32 : 16;
        if ((units >= longRun) && UseSse42().load(std::memory_order_relaxed))
        {
            SwapUnitsSse(io_p, units * in_unit, in_unit);
            return;
        }
        for (std::size_t i = 0; i + in_unit <= in_bytes; i += in_unit)
        {
            for (std::size_t k = 0; k < in_unit / 2; ++k)
            {
                std::swap(io_p[i + k], io_p[i + in_unit - 1 - k]);
            }
        }
    }

    // A big-endian target: the little-endian kernel, then the units it wrote swapped.
    template <int Source, int TargetLe>
    int KernelBeTarget(buf* io_source, buf* io_target, std::uint32_t in_flags)
    {
        // Only the bytes written by this call are swapped; swapping from the start of the target
        // would turn earlier output back to little-endian. The swap is made for every result,
        // since SICONV_FULL and SICONV_INCOMPLETE can also come after some units were written.
        const std::size_t start = io_target->put;
        const int result = KernelLe<Source, TargetLe>(io_source, io_target, in_flags);
        SwapUnits(io_target->data + start, io_target->put - start, UnitBytes<TargetLe>());
        return result;
    }

    // A UTF-16BE source: a swapped copy through the UTF-16LE kernel.
    template <int Target>
    int KernelBeSource(buf* io_source, buf* io_target, std::uint32_t in_flags)
    {
        // Swapping is done on a copy so that the caller's source keeps its bytes, including those
        // left unread. Sources too long for the stack block use a heap buffer, which is
        // initialized only in that case and so must be freed only then.
        const std::size_t length = buf_len(io_source);
        stack_buf<QUARN_STACK_BLOCK> onStack;
        buf onHeap;
        buf* copy = onStack.get();
        if (length > QUARN_STACK_BLOCK - QUARN_SCRATCH_HEADER)
        {
            buf_init(&onHeap);
            copy = &onHeap;
        }
        int result = SICONV_OK;
        try
        {
            _buf_fit(copy, length);
            std::memcpy(copy->data + copy->put, io_source->data + io_source->get, length);
            // An odd last byte is left unswapped. The UTF-16LE decoder does not consume it, so the
            // call ends with SICONV_INCOMPLETE if it gets that far.
            SwapUnits(copy->data + copy->put, length, 2);
            buf_gain(copy, length);
            result = KernelLe<SICONV_UTF16LE, Target>(copy, io_target, in_flags);
            // Carries the progress over to the real source: the copy matches it byte for byte in
            // position, so the distance read is the same. This counts on the copy's get having
            // started at 0.
            io_source->get += copy->get;
        }
        catch (...)
        {
            // An exception from growing the copy leaves the source's get offset unchanged, and the
            // heap buffer is released before the exception goes on.
            if (copy == &onHeap)
            {
                buf_free(&onHeap);
            }
            throw;
        }
        if (copy == &onHeap)
        {
            buf_free(&onHeap);
        }
        return result;
    }

    // Output factors in quarters of a target byte per source byte.
    constexpr std::uint32_t g_factors[7][7] = {
        {4, 8, 8, 16, 16, 4, 4},
        {6, 4, 4, 8, 8, 2, 2},
        {6, 4, 4, 8, 8, 2, 2},
        {4, 4, 4, 4, 4, 1, 1},
        {4, 4, 4, 4, 4, 1, 1},
        {12, 8, 8, 16, 16, 4, 4},
        {12, 8, 8, 16, 16, 4, 4}};

    // The pairs of the kernel table.
    template <int Source, int Target>
    constexpr bool HasKernel()
    {
        // UTF-32 is a target only, so as a source it ends in the default, and a pair of equal
        // encodings has no kernel. A pair added here also needs a line in the explicit
        // instantiations further down to be usable through siconv_proc_icu69_final.
        switch (Source)
        {
            case SICONV_UTF8:
                return (Target > SICONV_UTF8) && (Target <= SICONV_CP1252);
            case SICONV_UTF16LE:
            case SICONV_UTF16BE:
                return (SICONV_UTF8 == Target) || (SICONV_LATIN1 == Target) || (SICONV_CP1252 == Target);
            case SICONV_LATIN1:
                return (Target >= SICONV_UTF8) && (Target <= SICONV_CP1252) && (SICONV_LATIN1 != Target);
            case SICONV_CP1252:
                return (SICONV_UTF8 == Target) || (SICONV_UTF16LE == Target) || (SICONV_UTF16BE == Target) ||
                       (SICONV_LATIN1 == Target);
            default:
                return false;
        }
    }

    // HasKernel is tested first so that kernels of absent pairs are never instantiated; a UTF-32
    // source would otherwise hit the static_assert in Decode. A UTF-16BE source is picked before
    // the big-endian targets, and HasKernel gives it none of those.
    template <int Source, int Target>
    constexpr siconv_kernel KernelOf()
    {
        if constexpr (!HasKernel<Source, Target>())
        {
            return nullptr;
        }
        else if constexpr (SICONV_UTF16BE == Source)
        {
            return &KernelBeSource<Target>;
        }
        else if constexpr ((SICONV_UTF16BE == Target) || (SICONV_UTF32BE == Target))
        {
            // Relies on each big-endian constant being one above its little-endian partner.
            return &KernelBeTarget<Source, Target - 1>;
        }
        else
        {
            return &KernelLe<Source, Target>;
        }
    }

    template <int Source, std::size_t... Targets>
    constexpr void FillRow(siconv_kernel (&out_row)[7], std::index_sequence<Targets...>)
    {
        ((out_row[Targets] = KernelOf<Source, static_cast<int>(Targets)>()), ...);
    }

    // Rows are sources and columns are targets, both indexed by the SICONV_ numbers, as in
    // g_factors. A change to those numbers must be carried through both tables. Pairs without a
    // kernel hold null.
    struct KernelTable
    {
        siconv_kernel m_kernels[7][7] = {};

        constexpr KernelTable()
        {
            FillRow<0>(m_kernels[0], std::make_index_sequence<7>());
            FillRow<1>(m_kernels[1], std::make_index_sequence<7>());
            FillRow<2>(m_kernels[2], std::make_index_sequence<7>());
            FillRow<3>(m_kernels[3], std::make_index_sequence<7>());
            FillRow<4>(m_kernels[4], std::make_index_sequence<7>());
            FillRow<5>(m_kernels[5], std::make_index_sequence<7>());
            FillRow<6>(m_kernels[6], std::make_index_sequence<7>());
        }
    };

    const KernelTable& Kernels()
    {
        static const KernelTable s_table;
        return s_table;
    }
} // namespace siconv_detail

// Out-of-range numbers abort, while SICONV_OTHER is a legal argument that yields null. Null also
// comes back for a pair without a kernel, such as UTF-8 to UTF-8, so the caller must test the
// result before calling it.
siconv_kernel siconv_proc(int in_source, int in_target)
{
    if ((in_source < 0) || (in_source > SICONV_OTHER) || (in_target < 0) || (in_target > SICONV_OTHER))
    {
        TABORT("Should never get here! src=%d dst=%d", in_source, in_target);
    }
    if ((SICONV_OTHER == in_source) || (SICONV_OTHER == in_target))
    {
        return nullptr;
    }
    return siconv_detail::Kernels().m_kernels[in_source][in_target];
}

// An upper bound in bytes for in_count source bytes, rounded up; unlike siconv_proc, unknown
// encodings give -1. For one UTF-16LE unit to UTF-8 it is (6 * 2 + 3) / 4 = 3, the length of
// U+20AC. The factors also cover pairs that have no kernel.
std::int32_t siconv_max_output(int in_source, int in_target, std::uint32_t in_count)
{
    if ((in_source < 0) || (in_target < 0) || (in_source >= SICONV_OTHER) || (in_target >= SICONV_OTHER))
    {
        return -1;
    }
    const std::uint32_t factor = siconv_detail::g_factors[in_source][in_target];
    // Keeps factor * in_count + 3 within 32 bits: the product is at most 4294967292, so the sum is
    // at most 4294967295 and the quotient 1073741823, which fits the signed result. With factor 16
    // the largest accepted count is 268435455.
    if (in_count > 4294967292u / factor)
    {
        return -1;
    }
    return static_cast<std::int32_t>((factor * in_count + 3) / 4);
}

// Converts a source that is complete, so a truncated UTF-8 sequence or an unpaired high surrogate
// at the end becomes a replacement. An odd last byte of UTF-16 still gives SICONV_INCOMPLETE.
// UTF-8 is decoded with the strict rules.
template <int Source, int Target>
int siconv_proc_icu69_final(buf* io_source, buf* io_target)
{
    static_assert(siconv_detail::HasKernel<Source, Target>(), "no kernel for this pair");
    return siconv_detail::KernelOf<Source, Target>()(io_source, io_target, SICONV_FINAL | ((SICONV_UTF8 == Source) ? SICONV_STRICT : 0));
}

// The template's body is in this source file, so other translation units can link only to the
// pairs instantiated here. The list matches the pairs HasKernel accepts.
#define QUARN_SICONV_FINAL(source, target) \
    template int siconv_proc_icu69_final<source, target>(buf*, buf*);
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_UTF16LE)
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_UTF16BE)
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_UTF32LE)
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_UTF32BE)
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_LATIN1)
QUARN_SICONV_FINAL(SICONV_UTF8, SICONV_CP1252)
QUARN_SICONV_FINAL(SICONV_UTF16LE, SICONV_UTF8)
QUARN_SICONV_FINAL(SICONV_UTF16LE, SICONV_LATIN1)
QUARN_SICONV_FINAL(SICONV_UTF16LE, SICONV_CP1252)
QUARN_SICONV_FINAL(SICONV_UTF16BE, SICONV_UTF8)
QUARN_SICONV_FINAL(SICONV_UTF16BE, SICONV_LATIN1)
QUARN_SICONV_FINAL(SICONV_UTF16BE, SICONV_CP1252)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_UTF8)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_UTF16LE)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_UTF16BE)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_UTF32LE)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_UTF32BE)
QUARN_SICONV_FINAL(SICONV_LATIN1, SICONV_CP1252)
QUARN_SICONV_FINAL(SICONV_CP1252, SICONV_UTF8)
QUARN_SICONV_FINAL(SICONV_CP1252, SICONV_UTF16LE)
QUARN_SICONV_FINAL(SICONV_CP1252, SICONV_UTF16BE)
QUARN_SICONV_FINAL(SICONV_CP1252, SICONV_LATIN1)
#undef QUARN_SICONV_FINAL

bool siconv_use_sse42(bool in_use)
{
    return siconv_detail::UseSse42().exchange(in_use && siconv_detail::HasSse42());
}

bool siconv_uses_sse42()
{
    return siconv_detail::UseSse42().load();
}

// Returns the previous setting and applies to the whole process. Turning it off sends every
// character through the one-at-a-time loop, which yields the same bytes and so can serve as a
// reference for the fast runs.
bool siconv_use_fast_paths(bool in_use)
{
    return siconv_detail::g_useFastPaths.exchange(in_use);
}
} // namespace Quarn
