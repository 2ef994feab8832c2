// The incremental expat parse of one message file.
//
// The parse runs in 8192-byte steps and is suspended as soon as the message
// asked for has been handed over, so a process that needs a few texts of a
// large file reads only its beginning; the next request resumes where the
// last one stopped.  Every failure in the file ends the parse with an error
// that the message manager logs; the messages before it stay cached.
#include "DSI/Messages/DSIXmlMessageReader.h"

#include <expat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Messages/DSIMessageCache.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace XmlMessageReaderDetail
{
    // Turns an XML message file into cached texts, piece by piece. LoadMessages opens the file on
    // first use, wraps it in a ParserContext and lets expat drive the handlers; each finished
    // Error element goes to the sink, which stores it and answers whether it was the one wanted. A
    // suspended context is kept for the next request. At the end of the file or after an exception
    // it is dropped, and m_filePath then tells a file already read from one that was not found.
    const char* const LOG_NAMESPACE = "Quarn::DSI";
    const quarn_uint32 READ_BUFFER_SIZE = 8192;

    quarn_wstring FromUtf8(const char* in_text, size_t in_length)
    {
        return quarn_wstring(in_text, static_cast<quarn_int32>(in_length), Support::ENC_UTF8);
    }

    quarn_wstring FromUtf8(const char* in_text)
    {
        return FromUtf8(in_text, strlen(in_text));
    }

    /// A message file opened for reading; closed on destruction.
    class MessageFile
    {
    public:
        MessageFile(int in_fd, std::string in_path) : m_fd(in_fd), m_path(std::move(in_path)) {}
        ~MessageFile() { Close(); }

        /// Bytes read, 0 at the end; a read error throws.
        quarn_uint32 Read(char* out_buffer, quarn_uint32 in_size)
        {
            // A closed file reads as ended, so a call after Close gives 0 instead of an error.
            if (m_fd < 0)
            {
                return 0;
            }
            // Reads, opens and closes are cancellation points (CancellationHold.h).
            const Support::CancellationHold cancellation;
            for (;;)
            {
                const ssize_t got = ::read(m_fd, out_buffer, in_size);
                if (got >= 0)
                {
                    return static_cast<quarn_uint32>(got);
                }
                // Only a read that a signal interrupted is repeated; another error throws, and
                // during a parse that costs the reader its whole context.
                if (EINTR != errno)
                {
                    throw std::runtime_error("Error message file could not be read.");
                }
            }
        }

        void Close()
        {
            if (m_fd >= 0)
            {
                const Support::CancellationHold cancellation;
                ::close(m_fd);
                // Forgetting the descriptor makes a second Close do nothing. MarkEndOfFile,
                // StopParser and the destructor may all call it, and by then the number may belong
                // to another file.
                m_fd = -1;
            }
        }

        const std::string& GetPath() const { return m_path; }

    private:
        int m_fd;
        std::string m_path;
    };

    /// Logs through the driver's log (when a driver exists) and the trace.
    #define QUARN_XML_LOG(macroLevel, cls, fn, ...)                                              \
        ::Quarn::Support::Impl::LogAndOrTr4ce(::Quarn::DSI::DSIDriverSingleton::GetDriverLog(), \
            (macroLevel), true, __FILE__, ::Quarn::DSI::XmlMessageReaderDetail::LOG_NAMESPACE,   \
            (cls), (fn), __LINE__, __VA_ARGS__)
}

using namespace XmlMessageReaderDetail;

/// The state of one parse of one file.
class ParserContext
{
public:
    // A complete file moves through BEFORE_MESSAGES, IN_MESSAGES, IN_PACKAGE and IN_ERROR and back
    // out at the matching end tags, so it ends in BEFORE_MESSAGES again. FINISHED comes from no
    // tag: ParseXMLFile sets it at the end of the file or on a parse error.
    enum State
    {
        BEFORE_MESSAGES = 0,
        IN_MESSAGES = 1,
        IN_PACKAGE = 2,
        IN_ERROR = 3,
        FINISHED = 4
    };

    // Tells ParseXMLFile how to go on: NEW_BUFFER hands m_buffer to the parser, SUSPENDED resumes
    // within the data the parser already has.
    enum ParseStatus
    {
        NEW_BUFFER = 0,
        SUSPENDED = 1
    };

    ParserContext(Support::AutoPtr<MessageFile> in_file, bool in_showComponentNames)
        : m_file(std::move(in_file)),
          m_showComponentNames(in_showComponentNames)
    {
        m_parser = XML_ParserCreate(nullptr);
        if (nullptr == m_parser)
        {
            throw Support::ErrorException(
                Support::PreformattedMessageTag(), Support::DIAG_GENERAL_ERROR, -1,
                quarn_wstring(u"Cannot create XML parser (XML_ParserCreate() returned NULL)."));
        }
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ParserContext::OnStartElement, &ParserContext::OnEndElement);
        XML_SetCharacterDataHandler(m_parser, &ParserContext::OnCharacterData);

        // The destructor does not run when the constructor throws, so each throw from here on must
        // free the parser first; m_file, a finished member, cleans up after itself.
        try
        {
            FillBuffer();
        }
        catch (...)
        {
            XML_ParserFree(m_parser);
            throw;
        }
        if ((0 == m_bufferCount) && m_endOfFile)
        {
            XML_ParserFree(m_parser);
            QUARN_XML_LOG(1, "ParserContext", "ParserContext", "Error message file '%s' was empty.",
                          m_file->GetPath().c_str());
            throw std::runtime_error("Error message file was empty.");
        }
    }

    ~ParserContext()
    {
        // A context given up before its end, such as a suspended one, is stopped for good before
        // its parser is freed.
        if (FINISHED != m_state)
        {
            StopParser();
        }
        XML_ParserFree(m_parser);
    }

    /// True when the sink suspended the parse, false at the end of the file.
    bool ParseXMLFile(IMessageSink& in_sink)
    {
        // The sink may live on the caller's stack, so the pointer must not outlast this call; the
        // guard clears it on return and on exceptions alike.
        struct SinkGuard
        {
            ParserContext& m_context;
            ~SinkGuard() { m_context.m_sink = nullptr; }
        } guard{*this};
        QUARN_ASSERT(nullptr == m_sink);
        m_sink = &in_sink;

        for (;;)
        {
            if (FINISHED == m_state)
            {
                return false;
            }
            // A file that ends exactly on a buffer boundary leaves an empty
            // buffer here with the end reached: the parser still gets its
            // final call, with no data, so a complete document succeeds.
            XML_Status status;
            if (NEW_BUFFER == m_status)
            {
                status = XML_Parse(m_parser, m_buffer, static_cast<int>(m_bufferCount), m_endOfFile ? 1 : 0);
            }
            else
            {
                // The parser kept the rest of the last buffer together with its final flag.
                // Passing m_buffer again would be refused, since expat takes no new data while
                // suspended.
                status = XML_ResumeParser(m_parser);
            }

            // Also reached when a handler called StopParser, as expat then ends the call with an
            // error. FINISHED is set before the throw so that the destructor does not stop the
            // parser once more.
            if (XML_STATUS_ERROR == status)
            {
                m_state = FINISHED;
                const XML_Error code = XML_GetErrorCode(m_parser);
                QUARN_XML_LOG(1, "ParserContext", "ParseXMLFile",
                              "Parsing error occurred at line %llu of file \"%s\": (%d) %s",
                              static_cast<unsigned long long>(XML_GetCurrentLineNumber(m_parser)),
                              m_file->GetPath().c_str(), static_cast<int>(code), SafeErrorString(code));
                throw std::runtime_error("XML_Parse() failed while parsing error message file.");
            }
            if (XML_STATUS_SUSPENDED == status)
            {
                m_status = SUSPENDED;
                return true;
            }
            // The final flag went with the last buffer, so a good status here means that the whole
            // document was parsed. A document with no Package, such as an empty Messages element,
            // counts as a failure, not as a file without messages.
            if (m_endOfFile)
            {
                if (!m_sawPackage)
                {
                    m_state = FINISHED;
                    throw std::runtime_error("Error message file contained no package tag.");
                }
                m_state = FINISHED;
                return false;
            }
            FillBuffer();
            m_status = NEW_BUFFER;
        }
    }

private:
    static const char* SafeErrorString(XML_Error in_code)
    {
        const XML_LChar* text = XML_ErrorString(in_code);
        return (nullptr == text) ? "" : text;
    }

    unsigned long long Line() const { return static_cast<unsigned long long>(XML_GetCurrentLineNumber(m_parser)); }

    // A file of 10000 bytes comes as 8192 and then 1808: the second fill reads 1808, asks for 6384
    // more, gets 0 and marks the end, so that buffer is parsed as the final one. A file of exactly
    // 8192 bytes fills the first buffer, and the next fill finds the end with a count of 0.
    void FillBuffer()
    {
        m_bufferCount = 0;
        if (m_endOfFile)
        {
            return;
        }
        quarn_uint32 got = m_file->Read(m_buffer, READ_BUFFER_SIZE);
        if (0 == got)
        {
            MarkEndOfFile();
            return;
        }
        m_bufferCount = got;
        // A short read does not prove the end; only a read of 0 does. If the second read leaves
        // the buffer still not full, it is parsed as it is and the next fill goes on.
        if (m_bufferCount < READ_BUFFER_SIZE)
        {
            got = m_file->Read(m_buffer + m_bufferCount, READ_BUFFER_SIZE - m_bufferCount);
            if (0 == got)
            {
                MarkEndOfFile();
            }
            else
            {
                m_bufferCount += got;
            }
        }
    }

    void MarkEndOfFile()
    {
        m_endOfFile = true;
        // Closed at once, since a suspended context may hold its last buffer for a long time and
        // needs the file no more.
        m_file->Close();
    }

    void StopParser()
    {
        // Expat may still call handlers for events it has in hand after a stop, and these may ask
        // again; only the first request reaches the parser.
        if (m_parserStopped)
        {
            return;
        }
        const XML_Status status = XML_StopParser(m_parser, XML_FALSE);
        if (XML_STATUS_OK != status)
        {
            Support::Impl::Trace(1, "ParserContext::StopParser", __FILE__, __LINE__,
                                 "Unexpected result from XML_StopParser: %d", static_cast<int>(status));
        }
        m_file->Close();
        m_parserStopped = true;
    }

    const char* Attribute(const XML_Char** in_attributes, const char* in_name)
    {
        // Expat passes names and values in turn, ended by a null name: for Key="K"
        // NativeErrorCode="5", a[0] is Key, a[1] is K, the next step of two gives NativeErrorCode
        // and 5, and the one after that finds the null.
        for (const XML_Char** a = in_attributes; (nullptr != a) && (nullptr != a[0]); a += 2)
        {
            if (0 == strcmp(a[0], in_name))
            {
                return a[1];
            }
        }
        return nullptr;
    }

    /// The attribute, or null after logging its absence and stopping the parser.
    const char* RequiredAttribute(const XML_Char** in_attributes, const char* in_element, const char* in_name)
    {
        const char* value = Attribute(in_attributes, in_name);
        if (nullptr == value)
        {
            QUARN_XML_LOG(1, "ParserContext", "StartElement",
                          "'%s' element with no '%s' attribute found in file '%s' line %llu",
                          in_element, in_name, m_file->GetPath().c_str(), Line());
            // The stop takes effect after the handler returns to expat, so the caller must still
            // leave StartElement itself on null.
            StopParser();
        }
        return value;
    }

    // Acts only on the element name that the current state expects. A foreign element, say Note
    // inside a Package, passes here without a change of state, but its end tag then fails in
    // EndElement and ends the parse. Inside an Error the start tag of a nested element already
    // does so.
    void StartElement(const char* in_name, const XML_Char** in_attributes)
    {
        switch (m_state)
        {
            case BEFORE_MESSAGES:
                if (0 == strcmp(in_name, "Messages"))
                {
                    m_state = IN_MESSAGES;
                }
                break;
            case IN_MESSAGES:
                if (0 == strcmp(in_name, "Package"))
                {
                    m_state = IN_PACKAGE;
                    m_sawPackage = true;
                    const char* component = RequiredAttribute(in_attributes, "Package", "DefaultComponent");
                    if (nullptr == component)
                    {
                        return;
                    }
                    m_packageComponent = FromUtf8(component);
                    const char* id = RequiredAttribute(in_attributes, "Package", "ID");
                    if (nullptr == id)
                    {
                        return;
                    }
                    // This number becomes the component ID under which the package's messages are
                    // stored and looked up; DefaultComponent is only text shown in the message.
                    m_packageId = Support::NumberConverter::ConvertStringToInt32(std::string(id));
                }
                break;
            case IN_PACKAGE:
                if (0 == strcmp(in_name, "Error"))
                {
                    m_state = IN_ERROR;
                    // Text is appended piece by piece, so it must start empty or it would carry
                    // the previous message's text.
                    m_characterData.clear();
                    const char* key = RequiredAttribute(in_attributes, "Error", "Key");
                    if (nullptr == key)
                    {
                        return;
                    }
                    m_errorKey = FromUtf8(key);
                    const char* code = RequiredAttribute(in_attributes, "Error", "NativeErrorCode");
                    if (nullptr == code)
                    {
                        return;
                    }
                    m_nativeErrorCode = Support::NumberConverter::ConvertStringToInt32(std::string(code));
                    const char* component = Attribute(in_attributes, "Component");
                    // A null component, set when the attribute is absent, makes DeliverError use
                    // the package's DefaultComponent; it also drops the value left by the previous
                    // Error.
                    m_errorComponent = (nullptr == component) ? quarn_wstring() : FromUtf8(component);
                    const char* params = Attribute(in_attributes, "Params");
                    m_paramCount = (nullptr == params)
                        ? 0 : Support::NumberConverter::ConvertStringToInt16(std::string(params));
                }
                break;
            case IN_ERROR:
                QUARN_XML_LOG(1, "ParserContext", "StartElement",
                              "Unexpected nested element '%s' found under '%s' element in file '%s' line %llu",
                              in_name, "Error", m_file->GetPath().c_str(), Line());
                StopParser();
                break;
            case FINISHED:
                break;
        }
    }

    void EndElement(const char* in_name)
    {
        if ((IN_MESSAGES == m_state) && (0 == strcmp(in_name, "Messages")))
        {
            m_state = BEFORE_MESSAGES;
            return;
        }
        if ((IN_PACKAGE == m_state) && (0 == strcmp(in_name, "Package")))
        {
            m_state = IN_MESSAGES;
            return;
        }
        if ((IN_ERROR == m_state) && (0 == strcmp(in_name, "Error")))
        {
            // Delivery waits for the end tag because only then is the text complete. Even if it
            // suspends the parse, the state must still move on, since the resumed parse continues
            // behind this tag.
            DeliverError();
            m_state = IN_PACKAGE;
            return;
        }
        const XML_Error code = XML_GetErrorCode(m_parser);
        QUARN_XML_LOG(1, "ParserContext", "EndElement",
                      "Unexpected end tag '%s' occurred on line %llu of file \"%s\": (%d) %s",
                      in_name, Line(), m_file->GetPath().c_str(), static_cast<int>(code), SafeErrorString(code));
        // This does not reach expat: Guarded catches it, logs it and stops the parser.
        throw std::runtime_error("Unexpected end tag.");
    }

    // With component X, code 5 and text Failed, the sink gets "[X] (5) Failed", or "(5) Failed"
    // without component names. A message with no text is still delivered with its component and
    // code, so a lookup finds it.
    void DeliverError()
    {
        quarn_wstring text;
        if (m_showComponentNames)
        {
            text = quarn_wstring(u"[") + (m_errorComponent.IsNull() ? m_packageComponent : m_errorComponent)
                + quarn_wstring(u"] ");
        }
        else
        {
            text = quarn_wstring(u"");
        }
        text += quarn_wstring(u"(") + Support::NumberConverter::ConvertInt32ToWString(m_nativeErrorCode)
            + quarn_wstring(u") ");
        if (m_characterData.empty())
        {
            quarn_string key;
            m_errorKey.GetAsAnsiString(key);
            QUARN_XML_LOG(4, "ParserContext", "EndElement", "Message for messagekey '%s' in file '%s' is empty.",
                          key.c_str(), m_file->GetPath().c_str());
        }
        else
        {
            text += FromUtf8(m_characterData.data(), m_characterData.size());
        }
        if (m_sink->OnMessage(m_packageId, m_errorKey, text, m_nativeErrorCode))
        {
            // XML_TRUE makes this a suspension that XML_ResumeParser can continue, unlike the
            // final stop in StopParser; if expat refuses it, the process is aborted.
            const XML_Status status = XML_StopParser(m_parser, XML_TRUE);
            if (XML_STATUS_OK != status)
            {
                Support::quarn_abort(__func__, __FILE__, __LINE__, "XML_StopParser(%p, 1) failed: %d",
                                     static_cast<void*>(m_parser), static_cast<int>(XML_GetErrorCode(m_parser)));
            }
        }
    }

    void CharacterData(const XML_Char* in_data, int in_length)
    {
        // Expat may split one text over several calls, for example at a line break, so the pieces
        // are appended. Text outside an Error, such as the blanks between elements, is dropped.
        if (IN_ERROR == m_state)
        {
            m_characterData.append(in_data, static_cast<size_t>(in_length));
        }
    }

    /// Every handler is entered here: an exception stops the parser, which
    /// makes XML_Parse report an error.
    template <typename Body>
    static void Guarded(void* in_userData, Body in_body)
    {
        ParserContext* self = static_cast<ParserContext*>(in_userData);
        // Expat is C code, and a C++ exception must not unwind through its frames. It becomes a
        // stopped parser here, and ParseXMLFile turns the resulting error into an exception again.
        try
        {
            in_body(*self);
        }
        catch (const std::exception& e)
        {
            QUARN_XML_LOG(1, "ParserContext", "Handler", "Exception occured at line %lld of file '%s': %s",
                          static_cast<long long>(self->Line()), self->m_file->GetPath().c_str(), e.what());
            self->StopParser();
        }
        catch (...)
        {
            QUARN_XML_LOG(1, "ParserContext", "Handler", "Exception thrown during %s", "XML handler");
            self->StopParser();
        }
    }

    static void XMLCALL OnStartElement(void* in_userData, const XML_Char* in_name, const XML_Char** in_attributes)
    {
        Guarded(in_userData, [&](ParserContext& c) { c.StartElement(in_name, in_attributes); });
    }

    static void XMLCALL OnEndElement(void* in_userData, const XML_Char* in_name)
    {
        Guarded(in_userData, [&](ParserContext& c) { c.EndElement(in_name); });
    }

    static void XMLCALL OnCharacterData(void* in_userData, const XML_Char* in_data, int in_length)
    {
        Guarded(in_userData, [&](ParserContext& c) { c.CharacterData(in_data, in_length); });
    }

    Support::AutoPtr<MessageFile> m_file;
    char m_buffer[READ_BUFFER_SIZE];
    quarn_uint32 m_bufferCount = 0;
    IMessageSink* m_sink = nullptr;
    State m_state = BEFORE_MESSAGES;
    quarn_int32 m_packageId = 0;
    quarn_wstring m_packageComponent;
    // Set at the first Package start tag and not cleared again; ParseXMLFile asks for it at the
    // end of the file.
    bool m_sawPackage = false;
    quarn_wstring m_errorKey;
    quarn_wstring m_errorComponent;
    quarn_int32 m_nativeErrorCode = 0;
    quarn_int16 m_paramCount = 0;
    std::string m_characterData;
    XML_Parser m_parser = nullptr;
    bool m_showComponentNames;
    ParseStatus m_status = NEW_BUFFER;
    bool m_endOfFile = false;
    bool m_parserStopped = false;
};

namespace XmlMessageReaderDetail
{
    /// The cache's sink: stores every message, suspends at the one asked for.
    class CacheSink : public IMessageSink
    {
    public:
        CacheSink(const quarn_wstring& in_key, quarn_int32 in_componentId, DSIMessageCache& io_cache,
                  const quarn_string& in_locale, const quarn_wstring* in_vendorPrefix)
            : m_key(in_key), m_componentId(in_componentId), m_cache(io_cache), m_locale(in_locale),
              m_vendorPrefix(in_vendorPrefix)
        {
        }

        bool OnMessage(quarn_int32 in_componentId, const quarn_wstring& in_key, const quarn_wstring& in_text,
                       quarn_int32 in_nativeErrorCode) override
        {
            // Messages passed on the way are stored too, since this reader will not deliver them
            // again. The prefix goes before the finished text: [V] and "[X] (5) Failed" give
            // "[V][X] (5) Failed".
            m_cache.Store(m_locale, in_componentId, in_key,
                          (nullptr == m_vendorPrefix) ? in_text : (*m_vendorPrefix + in_text), in_nativeErrorCode);
            // Both must match, as the same key may occur under another component.
            if ((in_componentId == m_componentId) && (in_key == m_key))
            {
                m_found = true;
                return true;
            }
            return false;
        }

        bool m_found = false;

    private:
        // The references and the prefix pointer are borrowed from the caller of LoadMessages, so
        // the sink must not outlive that call.
        const quarn_wstring& m_key;
        quarn_int32 m_componentId;
        DSIMessageCache& m_cache;
        const quarn_string& m_locale;
        const quarn_wstring* m_vendorPrefix;
    };
}

// Doubles each quote within the path, so that a"b comes out as "a""b" and the end of the path
// stays recognisable in a message.
quarn_wstring QuoteMessageFilePath(const std::string& in_path)
{
    std::string quoted("\"");
    for (char c : in_path)
    {
        quoted.push_back(c);
        if ('"' == c)
        {
            quoted.push_back('"');
        }
    }
    quoted.push_back('"');
    return FromUtf8(quoted.data(), quoted.size());
}

DSIXmlMessageReader::DSIXmlMessageReader(
    const quarn_wstring& in_fileBaseName,
    const quarn_string& in_locale,
    bool in_showComponentNames)
    : m_fileBaseName(in_fileBaseName),
      m_locale(in_locale),
      m_showComponentNames(in_showComponentNames),
      m_searchedForFile(false)
{
}

DSIXmlMessageReader::~DSIXmlMessageReader() = default;

// For ODBCMessages in en-US the order is en-US/ODBCMessages.xml and then ODBCMessages_en-US.xml,
// each directly after the folder. Nothing is put in between, so the folder is expected to end with
// a separator.
std::vector<quarn_wstring> DSIXmlMessageReader::GetCandidateFilePaths(bool in_quoted) const
{
    const std::string folder = Support::QuarnSettingReader::GetErrorMessagesPath(DSIDriverSingleton::GetDriverDirectory());
    quarn_string name;
    m_fileBaseName.GetAsAnsiString(name);
    const std::string paths[2] = {
        folder + m_locale + "/" + name + ".xml",
        folder + name + "_" + m_locale + ".xml"};
    std::vector<quarn_wstring> result;
    for (const std::string& p : paths)
    {
        result.push_back(in_quoted ? QuoteMessageFilePath(p) : FromUtf8(p.data(), p.size()));
    }
    return result;
}

int DSIXmlMessageReader::OpenFile(std::string& out_path)
{
    // A reader searches once; after that the answer is -1, whether or not a file was found. A file
    // that appears later is noticed only by a new reader, such as Reload makes.
    if (m_searchedForFile)
    {
        return -1;
    }
    const Support::CancellationHold cancellation;
    int fd = -1;
    std::string path;
    try
    {
        for (const quarn_wstring& candidate : GetCandidateFilePaths(false))
        {
            candidate.GetAsAnsiString(path);
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
            {
                out_path = path;
                // A path that is not null records that a file was found; LoadMessages relies on
                // this after the context is gone.
                m_filePath = QuoteMessageFilePath(path);
                break;
            }
            QUARN_XML_LOG(4, "DSIXmlMessageReader", "OpenFile", "Failed to open file \"%s\": %s",
                          path.c_str(), strerror(errno));
        }
    }
    catch (const std::exception& e)
    {
        QUARN_XML_LOG(4, "DSIXmlMessageReader", "OpenFile",
                      "Exception occurred when attempting to open file '%s': %s", path.c_str(), e.what());
    }
    // Set after an exception as well, so a failed search is not repeated at each lookup.
    m_searchedForFile = true;
    return fd;
}

bool DSIXmlMessageReader::EnsureContext()
{
    if (m_context)
    {
        return true;
    }
    std::string path;
    const int fd = OpenFile(path);
    if (fd < 0)
    {
        return false;
    }
    // The descriptor passes to MessageFile, which closes it. If the ParserContext constructor
    // throws, as for an empty file, m_context stays unset while m_filePath is already filled: this
    // request fails with the exception, and later ones treat the file as read to its end.
    m_context = Support::MakeAutoPtr<ParserContext>(Support::MakeAutoPtr<MessageFile>(fd, path), m_showComponentNames);
    return true;
}

bool DSIXmlMessageReader::LoadMessages(IMessageSink& in_sink, bool& out_suspended)
{
    out_suspended = false;
    if (!m_context)
    {
        if (!m_filePath.IsNull())
        {
            // Read to its end (or failure) before: everything it had is cached.
            return true;
        }
        if (!EnsureContext())
        {
            return false;
        }
    }
    try
    {
        out_suspended = m_context->ParseXMLFile(in_sink);
    }
    catch (...)
    {
        // A failed parser cannot go on, so it is dropped before the exception leaves. The next
        // request finds a known path without a context and reports the message as not in the file.
        m_context.Reset();
        throw;
    }
    // At the end of the file the context and its buffer are no longer needed; a suspended one
    // stays for the next request.
    if (!out_suspended)
    {
        m_context.Reset();
    }
    return true;
}

// Returns whether there was a file and reports in out_found whether the message came by during
// this call. One read by an earlier call is not seen again, so the caller must look in the cache
// first, as DSIMessageCache::GetErrorMessage does.
bool DSIXmlMessageReader::LoadMessages(
    const quarn_wstring& in_key,
    quarn_int32 in_componentId,
    DSIMessageCache& io_cache,
    const quarn_wstring* in_vendorPrefix,
    bool& out_found)
{
    out_found = false;
    CacheSink sink(in_key, in_componentId, io_cache, m_locale, in_vendorPrefix);
    bool suspended = false;
    const bool opened = LoadMessages(sink, suspended);
    out_found = sink.m_found;
    return opened;
}

quarn_wstring DSIXmlMessageReader::GetFilePath()
{
    if (m_filePath.IsNull() && !m_searchedForFile)
    {
        try
        {
            // Opens the file if no search was made yet, and a context made here serves the next
            // LoadMessages. The path is filled before the context is built, so it is returned even
            // if that throws; with no file found it stays null.
            EnsureContext();
        }
        catch (...)
        {
            m_context.Reset();
        }
    }
    return m_filePath;
}
}
}
