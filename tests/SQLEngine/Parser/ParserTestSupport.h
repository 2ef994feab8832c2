// Scanning and parsing helpers for the parser's tests.
#pragma once

#include "ParserTestConnection.h"

#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"

#include <optional>
#include <string>
#include <vector>

namespace QuarnParserTest
{
    using namespace Quarn::SQLEngine;

    /// Token codes of the scanner, by their fixed numbers.
    enum TestToken
    {
        // The numbers must equal what PSScanToken returns, because ScanAll stores the raw code and
        // tests compare it with these names.
        TOK_INVALID_CHAR = 258,
        TOK_APPROX_NUM_LIT = 264,
        TOK_CHAR_STR_LIT = 276,
        TOK_COUNT = 285,
        TOK_DECNUM_LIT = 296,
        TOK_EQ = 305,
        TOK_FROM = 316,
        TOK_HEX_LIT = 323,
        TOK_IDENTIFIER = 325,
        TOK_LE = 338,
        TOK_NE = 350,
        TOK_NOTLIKE = 352,
        TOK_QIDENTIFIER = 369,
        TOK_SELECT = 381,
        TOK_SEMICOLON = 382,
        TOK_SVBEGIN = 388,
        TOK_SVEND = 389,
        TOK_TSIDATATYPE = 398,
        TOK_USINT_LIT = 407,
        TOK_CONCAT = 281,
        TOK_STDDEV_POP = 386,
        TOK_YEAR = 416,
    };

    struct ScannedToken
    {
        int m_code;
        // Empty when the scanner set no text for the token, which is kept apart from a token whose
        // text has length zero.
        std::optional<std::string> m_value;
        int m_firstColumn;
        int m_lastColumn;
    };

    /// Every token of a statement up to the end of the input (or a cut, -2).
    inline std::vector<ScannedToken> ScanAll(TestConnection& io_connection, const std::string& in_statement,
                                             bool in_allowEscapes = true)
    {
        // The builder is constructed with the checker, so the checker is declared first and is
        // destroyed last.
        PSLimitChecker checker(&io_connection, in_allowEscapes, false);
        PSParseTreeBuilder builder(&io_connection, checker, quarn_wstring(u""));
        builder.GetLexer().SetStringToParse(in_statement);
        // One location serves the whole scan and is handed to every call, so it must stay outside
        // the loop.
        PSParseLocation location = {1, 1, 1, 1};
        std::vector<ScannedToken> tokens;
        for (;;)
        {
            // A new value per token keeps the text of one token from being reported for the next.
            PSSemanticValue value;
            const int code = PSScanToken(&value, &location, builder.GetLexer().GetScanner(), &builder);
            if (code <= 0)
            {
                if (code < 0)
                {
                    // A negative code is stored as the last entry before the scan stops, so a
                    // caller can tell a cut from a normal end, where code 0 adds nothing.
                    tokens.push_back({code, std::nullopt, location.first_column, location.last_column});
                }
                return tokens;
            }
            // The text is copied into a std::string, since the tokens outlive the builder and its
            // scanner.
            tokens.push_back({code,
                              value.m_text ? std::optional<std::string>(value.m_text) : std::nullopt,
                              location.first_column, location.last_column});
        }
    }
}
