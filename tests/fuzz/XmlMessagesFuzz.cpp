// The XML message-file reader over any file content: every message the
// parse delivers is taken, until the file ends or the parse fails.
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "DSI/Messages/DSIXmlMessageReader.h"
#include "FuzzSupport.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace
{
    class CountingSink : public Quarn::DSI::IMessageSink
    {
    public:
        bool OnMessage(quarn_int32, const Quarn::Support::quarn_wstring&, const Quarn::Support::quarn_wstring&,
                       quarn_int32) override
        {
            ++m_count;
            return false;
        }
        std::size_t m_count = 0;
    };

    /// A private message folder, named in the settings once per process
    /// and removed when the process ends normally (the replay and a fuzz
    /// run that reaches its time or run limit both return through exit).
    /// The process's start-up has read the settings already (the
    /// application's encoding), so they are cleared first: otherwise the
    /// new source is never read and the reader looks in the working folder.
    class MessageFolder
    {
    public:
        MessageFolder() : m_folder("/tmp/quarn-fuzz-xml-" + std::to_string(::getpid()))
        {
            std::filesystem::create_directories(m_folder + "/en-US");
            std::ofstream(m_folder + "/quarn.ini") << "[Driver]\nERRORMESSAGESPATH=" << m_folder << "\n";
            Quarn::Support::QuarnSettingReader::Clear();
            Quarn::Support::QuarnSettingReader::SetConfigurationSource(
                QuarnFuzz::WideText(m_folder + "/quarn.ini"), Quarn::Support::quarn_wstring(u"Quarn"),
                Quarn::Support::quarn_wstring(u"Driver"));
        }
        ~MessageFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
        MessageFolder(const MessageFolder&) = delete;
        MessageFolder& operator=(const MessageFolder&) = delete;

        std::string File() const { return m_folder + "/en-US/FuzzMessages.xml"; }

    private:
        const std::string m_folder;
    };

    const std::string& MessageFile()
    {
        static const MessageFolder s_folder;
        static const std::string s_file = s_folder.File();
        return s_file;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    {
        std::ofstream file(MessageFile(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(in_data), static_cast<std::streamsize>(in_size));
    }
    for (const bool showComponentNames : {true, false})
    {
        Quarn::DSI::DSIXmlMessageReader reader(Quarn::Support::quarn_wstring(u"FuzzMessages"), "en-US",
                                               showComponentNames);
        CountingSink sink;
        bool suspended = false;
        // A file that is no message file fails the parse with a runtime
        // error, which the message manager turns into its fallback text.
        try
        {
            QuarnFuzz::Expecting([&] { reader.LoadMessages(sink, suspended); });
        }
        catch (const std::runtime_error&)
        {
        }
        if (0 != sink.m_count)
        {
            QuarnFuzz::NoteParsed();
        }
    }
    return 0;
}
