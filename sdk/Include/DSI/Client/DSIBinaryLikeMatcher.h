// LIKE matching of the BINARY collation.  A pattern is analysed once into
// tokens (literal, percent-and-literal, underscore run); values are then
// matched token by token without allocating.  "_" is one whole character
// and "%" never ends inside one, in every encoding: fixed-width encodings
// step by their code unit (UTF-16 surrogate pairs as one character), UTF-8
// and the double-byte code pages by the length their lead byte gives.
#pragma once

#include "DSI/Client/DSIBinaryCollation.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace DSI
{
    /// The wildcards of an unescaped pattern: byte position and kind.
    struct DSILikeWildcard
    {
        quarn_uint32 m_position;
        quarn_uint32 m_kind;  // 0 for "%", 1 for "_"
    };

    class DSIBinaryLikeHelper : public DSIBinaryCollator
    {
    public:
        explicit DSIBinaryLikeHelper(Support::EncodingType in_encoding);

        /// Bytes of the character that starts at in_position, never more than
        /// the in_length - in_position bytes left (1 for a stray byte).
        quarn_uint32 CharLength(const quarn_uint8* in_data, quarn_uint32 in_position, quarn_uint32 in_length) const;

        /// Removes the escape characters from io_pattern and lists the
        /// wildcards that remain. Raises "InvalidEscapeChar" for an escape that
        /// is not one character or is a wildcard, "InvalidEscapeSequence" for
        /// an escape followed by anything but itself or a wildcard.
        void FindIndexesInString(std::string& io_pattern, const std::string& in_escape,
                                 std::vector<DSILikeWildcard>& out_wildcards) const;

        const std::string& GetPercent() const { return m_percent; }
        const std::string& GetUnderscore() const { return m_underscore; }
        const std::string& GetSpace() const { return m_space; }

        /// The width of one code unit: 1, 2 or 4 bytes.
        quarn_uint32 GetCharWidth() const { return m_charWidth; }

    protected:
        /// Whether the character at in_position is in_char.
        bool IsChar(const quarn_uint8* in_data, quarn_uint32 in_position, quarn_uint32 in_length,
                    const std::string& in_char) const;

        enum CharScheme : quarn_uint32
        {
            SCHEME_FIXED,
            SCHEME_UTF8,
            SCHEME_UTF16LE,
            SCHEME_UTF16BE,
            SCHEME_SJIS,
            SCHEME_EUCJP,
            SCHEME_DOUBLE_BYTE
        };

        std::string m_percent;
        std::string m_underscore;
        std::string m_space;
        quarn_uint32 m_charWidth;
        CharScheme m_scheme;
    };

    class DSIBinaryLikeMatcher final : public ILikeMatcher, public DSIBinaryLikeHelper
    {
    public:
        enum TokenKind : quarn_uint32
        {
            TOKEN_LITERAL = 0,
            TOKEN_PERCENT_LITERAL = 1,
            TOKEN_UNDERSCORE_RUN = 2
        };

        struct Token
        {
            TokenKind m_kind;
            const quarn_uint8* m_literal;  // into the unescaped pattern; null when empty
            quarn_uint32 m_length;
            quarn_uint32 m_count;  // characters of an underscore run
            quarn_int32 m_link;    // the percent token to go back to, or -1
        };

        /// Raises the escape errors of FindIndexesInString.
        DSIBinaryLikeMatcher(const void* in_pattern, quarn_uint32 in_patternLength,
                             const void* in_escape, quarn_uint32 in_escapeLength,
                             Support::EncodingType in_encoding);

        bool Match(const void* in_value, quarn_uint32 in_length) override;

        const std::vector<Token>& GetTokens() const { return m_tokens; }

    private:
        void BuildTokens(const std::vector<DSILikeWildcard>& in_wildcards);

        /// Whether only space characters lie from in_position to the end.
        bool OnlySpacesFrom(const quarn_uint8* in_value, quarn_uint32 in_position, quarn_uint32 in_length) const;

        /// Advances io_position by in_count characters; false past the end.
        bool SkipChars(const quarn_uint8* in_value, quarn_uint32& io_position, quarn_uint32 in_length,
                       quarn_uint32 in_count) const;

        /// The first (or last) character boundary at or after in_start where
        /// the literal occurs; in_length when there is none.
        quarn_uint32 FindLiteral(const quarn_uint8* in_value, quarn_uint32 in_start, quarn_uint32 in_length,
                                 const Token& in_token, bool in_last) const;

        std::vector<Token> m_tokens;
        std::string m_pattern;
    };
}
}
