// PSLexer: the scanner of one parse. It holds the statement's bytes (scanned
// in place, never refilled), the reentrant scanner state and the allocator
// that state comes from; the parser takes its grown stacks from the same
// allocator, so whatever a failed parse leaves is released with the lexer.
#pragma once

#include "SQLEngine/Parser/PSParseLocation.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/TrackedMallocWrapper.h"
#include "Support/PlatformAbstraction/quarn_string.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_string;

    class PSAbstractParseTreeBuilder;

    class PSLexer
    {
    public:
        /// Raises PSParserLogicException "LexerScannerInitFail" when the
        /// scanner state cannot be made.
        PSLexer();
        ~PSLexer();

        PSLexer(const PSLexer&) = delete;
        PSLexer& operator=(const PSLexer&) = delete;

        /// Takes the statement (two NUL bytes are appended) and sets up the
        /// scan buffer over it; the start state is kept.
        void SetStringToParse(quarn_string in_statement);

        void* GetScanner() const { return m_scanner; }
        Support::TrackedMallocWrapper& GetAllocator() { return *m_allocator; }

    private:
        void* m_bufferState;
        void* m_scanner;
        quarn_string m_text;
        Support::AutoPtr<Support::TrackedMallocWrapper> m_allocator;
    };

    /// The next token of the lexer's statement: its code (0 at the end of the
    /// input, -2 where a disabled escape opener cuts the statement), its value
    /// and its location. Raises the limit checker's errors and
    /// "InvalidSqlDataTypeSpecified"; a fatal scanner fault raises its
    /// message as a const char*.
    int PSScanToken(
        PSSemanticValue* out_value,
        PSParseLocation* io_location,
        void* in_scanner,
        PSAbstractParseTreeBuilder* in_ptBuilder);

    /// Raises a fatal scanner fault: its message as a const char*, after the
    /// throw trace. The parse entry turns it into PSParserLogicException.
    [[noreturn]] void PSThrowScannerFault(const char* in_message);
}
}
