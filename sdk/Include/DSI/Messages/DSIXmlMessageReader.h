// DSIXmlMessageReader: reads one XML message file (one component family in
// one locale) lazily with expat, handing each message to the message cache
// until the message asked for has been seen.
//
// A message file looks like
//   <Messages><Package ID="4" DefaultComponent="SQLEngine">
//     <Error Key="A" NativeErrorCode="7">text with %1% placeholders</Error>
//   </Package></Messages>
// and is found as <folder>/<locale>/<name>.xml or <folder>/<name>_<locale>.xml,
// the folder being ERRORMESSAGESPATH (default: the driver library's folder).
#pragma once

#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class DSIMessageCache;
    class ParserContext;

    /// What the parse hands each message to; true suspends the parse.
    class IMessageSink
    {
    public:
        virtual ~IMessageSink() {}
        virtual bool OnMessage(
            quarn_int32 in_componentId,
            const quarn_wstring& in_key,
            const quarn_wstring& in_text,
            quarn_int32 in_nativeErrorCode) = 0;
    };

    class DSIXmlMessageReader
    {
    public:
        /// Touches no file until the first LoadMessages.
        DSIXmlMessageReader(
            const quarn_wstring& in_fileBaseName,
            const quarn_string& in_locale,
            bool in_showComponentNames);
        ~DSIXmlMessageReader();

        DSIXmlMessageReader(const DSIXmlMessageReader&) = delete;
        DSIXmlMessageReader& operator=(const DSIXmlMessageReader&) = delete;

        /// Parses on until the message (in_key, in_componentId) reached the cache
        /// (out_found true) or the file ended; false only when no file opens.
        bool LoadMessages(
            const quarn_wstring& in_key,
            quarn_int32 in_componentId,
            DSIMessageCache& io_cache,
            const quarn_wstring* in_vendorPrefix,
            bool& out_found);

        /// The parse with any sink (the cache uses LoadMessages).
        bool LoadMessages(IMessageSink& in_sink, bool& out_suspended);

        /// The quoted path of the opened file, or null; opens the file first.
        quarn_wstring GetFilePath();

        /// The two paths searched, in order (quoted: "path" with quotes doubled).
        std::vector<quarn_wstring> GetCandidateFilePaths(bool in_quoted) const;

        const quarn_string& GetLocale() const { return m_locale; }
        const quarn_wstring& GetFileBaseName() const { return m_fileBaseName; }

    private:
        /// Opens the first candidate that opens (searched once); -1 when none does.
        int OpenFile(std::string& out_path);

        bool EnsureContext();

        quarn_wstring m_fileBaseName;
        quarn_string m_locale;
        bool m_showComponentNames;
        Support::AutoPtr<ParserContext> m_context;
        quarn_wstring m_filePath;
        bool m_searchedForFile;
    };

    /// "path" with every double quote doubled.
    quarn_wstring QuoteMessageFilePath(const std::string& in_path);
}
}
