// The message-file reader: the text it composes, lookup of the file for a
// locale, lazy parsing in 8192-byte steps, and every malformed file.
#include <gtest/gtest.h>

#include <map>

#include "DSI/Messages/DSIMessageCache.h"
#include "DSI/Messages/DSIXmlMessageReader.h"
#include "MessageTestSupport.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace XmlReaderTestDetail
{
    // One message as the sink received it; the text already carries the prefix that the reader
    // composed.
    struct Delivered
    {
        quarn_int32 m_component;
        std::string m_text;
        quarn_int32 m_code;
    };

    /// Records every message; suspends at the key it waits for.
    class RecordingSink : public IMessageSink
    {
    public:
        explicit RecordingSink(std::string in_stopAt = "") : m_stopAt(std::move(in_stopAt)) {}

        bool OnMessage(quarn_int32 in_componentId, const quarn_wstring& in_key, const quarn_wstring& in_text,
                       quarn_int32 in_code) override
        {
            // A repeated key overwrites its entry here, while m_order keeps both deliveries. The
            // real cache does the opposite and keeps the first.
            m_messages[N(in_key)] = Delivered{in_componentId, N(in_text), in_code};
            m_order.push_back(N(in_key));
            // Returning true asks the reader to suspend. The message is recorded before that, so
            // the key waited for is itself among the results.
            return N(in_key) == m_stopAt;
        }

        // May be changed between two calls of LoadMessages, which is how a test moves the stop
        // further down the file.
        std::string m_stopAt;
        std::map<std::string, Delivered> m_messages;
        std::vector<std::string> m_order;
    };

    // Wraps the errors in one package. Nothing is escaped, so a test can pass in broken markup or
    // leave out a package attribute. The newline at the end matters to the test that pads a file
    // to an exact size.
    std::string Document(const std::string& in_errors, const std::string& in_packageAttributes = "ID=\"4\" DefaultComponent=\"SQLEngine\"")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Messages><Package " + in_packageAttributes + ">"
            + in_errors + "</Package></Messages>\n";
    }

    class DSIXmlMessageReaderTest : public SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            SettingsFolderTest::SetUp();
            // Points the reader's file search at the test's own folder.
            UseSettings("ERRORMESSAGESPATH=" + m_dir + "\n");
        }

        /// Parses the file X (locale en-US) to its end with a recording sink.
        RecordingSink ParseAll(const std::string& in_content)
        {
            Write("en-US/X.xml", in_content);
            DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
            RecordingSink sink;
            // Starts as true so that the check below proves the reader cleared it.
            bool suspended = true;
            // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot
            // stand in a function that returns one.
            EXPECT_TRUE(reader.LoadMessages(sink, suspended));
            EXPECT_FALSE(suspended);
            return sink;
        }

        // Returns the text of the exception that ended the parse. A file that parses without one
        // gives "no error", which matches no expected text and so fails the comparison.
        std::string ParseError(const std::string& in_content)
        {
            Write("en-US/X.xml", in_content);
            DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
            RecordingSink sink;
            bool suspended = false;
            try
            {
                reader.LoadMessages(sink, suspended);
            }
            catch (const std::exception& e)
            {
                return e.what();
            }
            return "no error";
        }
    };
}

using namespace XmlReaderTestDetail;

TEST_F(DSIXmlMessageReaderTest, ComposesTheTextWithComponentAndNativeCode)
{
    // B names its own Component, which takes the place of the package's default, and its Params
    // attribute leaves the text unchanged. C has a line break with indentation, D no text at all.
    const RecordingSink sink = ParseAll(Document(
        "<Error Key=\"A\" NativeErrorCode=\"7\">x</Error>"
        "<Error Key=\"B\" NativeErrorCode=\"8\" Component=\"Parser\" Params=\"2\">y &amp; z</Error>"
        "<Error Key=\"C\" NativeErrorCode=\"-3\">line one\n    line two</Error>"
        "<Error Key=\"D\" NativeErrorCode=\"9\"></Error>"));
    ASSERT_EQ(4u, sink.m_messages.size());
    EXPECT_EQ(4, sink.m_messages.at("A").m_component);
    EXPECT_EQ("[SQLEngine] (7) x", sink.m_messages.at("A").m_text);
    EXPECT_EQ(7, sink.m_messages.at("A").m_code);
    EXPECT_EQ("[Parser] (8) y & z", sink.m_messages.at("B").m_text);
    // White space inside a message is kept as written, and a negative native code is accepted.
    EXPECT_EQ("[SQLEngine] (-3) line one\n    line two", sink.m_messages.at("C").m_text);
    // An empty element is still a message: the prefix with its closing space and nothing after it.
    EXPECT_EQ("[SQLEngine] (9) ", sink.m_messages.at("D").m_text);
}

TEST_F(DSIXmlMessageReaderTest, WithoutComponentNamesOnlyTheCodeLeadsTheText)
{
    Write("en-US/X.xml", Document("<Error Key=\"A\" NativeErrorCode=\"7\">x</Error>"));
    // The last argument, false, drops the component name; the native code stays.
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", false);
    RecordingSink sink;
    bool suspended = false;
    ASSERT_TRUE(reader.LoadMessages(sink, suspended));
    EXPECT_EQ("(7) x", sink.m_messages.at("A").m_text);
}

TEST_F(DSIXmlMessageReaderTest, TheLocaleSubfolderComesBeforeTheSuffixedName)
{
    Write("X_fr-FR.xml", Document("<Error Key=\"A\" NativeErrorCode=\"1\">suffixed</Error>"));
    {
        DSIXmlMessageReader reader(quarn_wstring(u"X"), "fr-FR", true);
        // Only the suffixed file exists so far, so the search falls through to it. The path comes
        // back in double quotes, ready to be put into a message.
        EXPECT_EQ("\"" + m_dir + "/X_fr-FR.xml\"", N(reader.GetFilePath()));
    }
    Write("fr-FR/X.xml", Document("<Error Key=\"A\" NativeErrorCode=\"1\">folder</Error>"));
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "fr-FR", true);
    EXPECT_EQ("\"" + m_dir + "/fr-FR/X.xml\"", N(reader.GetFilePath()));
    // Both candidates are listed in search order whether or not they exist; asked for with false,
    // they come without the quotes.
    const std::vector<quarn_wstring> candidates = reader.GetCandidateFilePaths(false);
    ASSERT_EQ(2u, candidates.size());
    EXPECT_EQ(m_dir + "/fr-FR/X.xml", N(candidates[0]));
    EXPECT_EQ(m_dir + "/X_fr-FR.xml", N(candidates[1]));
}

TEST_F(DSIXmlMessageReaderTest, QuotedPathsDoubleTheirQuotes)
{
    // The inner quote is doubled and the whole is quoted: the three characters a"b become six.
    EXPECT_EQ("\"a\"\"b\"", N(QuoteMessageFilePath("a\"b")));
}

TEST_F(DSIXmlMessageReaderTest, NoFileMeansFalseAndTheSearchIsNotRepeated)
{
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
    DSIMessageCache cache;
    // Starts as true so that the check below shows it was written.
    bool found = true;
    EXPECT_FALSE(reader.LoadMessages(quarn_wstring(u"A"), 4, cache, nullptr, found));
    EXPECT_FALSE(found);
    Write("en-US/X.xml", Document("<Error Key=\"A\" NativeErrorCode=\"1\">x</Error>"));
    // The file now lies where a new reader would find it, but this reader remembers that its
    // search failed. A file added later needs a new reader.
    EXPECT_FALSE(reader.LoadMessages(quarn_wstring(u"A"), 4, cache, nullptr, found));
    EXPECT_TRUE(reader.GetFilePath().IsNull());
}

TEST_F(DSIXmlMessageReaderTest, AParseStopsAtTheKeyAskedForAndResumesLater)
{
    // The first key sits in the first 8192-byte block; the file is much longer.
    std::string errors = "<Error Key=\"First\" NativeErrorCode=\"1\">first</Error>";
    // A filler message takes 55 to 58 bytes, so the file runs to well over 100,000 bytes, about
    // fourteen blocks.
    for (int i = 0; i < 2000; ++i)
    {
        errors += "<Error Key=\"K" + std::to_string(i) + "\" NativeErrorCode=\"2\">filler text</Error>";
    }
    errors += "<Error Key=\"Last\" NativeErrorCode=\"3\">last</Error>";
    Write("en-US/X.xml", Document(errors));
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
    RecordingSink sink("First");
    bool suspended = false;
    ASSERT_TRUE(reader.LoadMessages(sink, suspended));
    EXPECT_TRUE(suspended);
    // The first block holds fewer than 150 messages and two would hold nearly 290, so a count
    // under 200 shows that the parse went no further than one block.
    EXPECT_LT(sink.m_messages.size(), 200u);

    sink.m_stopAt = "Last";
    // The same reader goes on from where it stopped; the sink keeps what it has already received.
    ASSERT_TRUE(reader.LoadMessages(sink, suspended));
    EXPECT_TRUE(suspended);
    // First, the 2000 fillers and Last: no key is lost where the parse was suspended.
    EXPECT_EQ(2002u, sink.m_messages.size());
    EXPECT_EQ("[SQLEngine] (3) last", sink.m_messages.at("Last").m_text);
}

TEST_F(DSIXmlMessageReaderTest, AFileEndingOnTheReadBoundaryStillCompletes)
{
    // The document is padded with white space to exactly 8192 and 16384 bytes.
    for (size_t size : {size_t(8192), size_t(16384)})
    {
        std::string content = Document("<Error Key=\"A\" NativeErrorCode=\"1\">x</Error>");
        // The spaces go in before the final newline, after the closing tag of the root, where XML
        // still allows white space. The size is then an exact multiple of the block, so the last
        // full read does not reveal by its length that the file has ended.
        content.insert(content.size() - 1, size - content.size(), ' ');
        ASSERT_EQ(size, content.size());
        const RecordingSink sink = ParseAll(content);
        EXPECT_EQ(1u, sink.m_messages.size()) << size;
    }
}

TEST_F(DSIXmlMessageReaderTest, MalformedFilesEndTheParseWithTheirError)
{
    // An empty file and one without a package have errors of their own; the other malformed files
    // share one text.
    EXPECT_EQ("Error message file was empty.", ParseError(""));
    EXPECT_EQ("Error message file contained no package tag.", ParseError("<Messages/>"));
    const std::string failed = "XML_Parse() failed while parsing error message file.";
    EXPECT_EQ(failed, ParseError(Document("<Error Key=\"A\">x</Error>")));
    // The whole attribute must be a number: reading only the leading digits would accept this as
    // 12.
    EXPECT_EQ(failed, ParseError(Document("<Error Key=\"A\" NativeErrorCode=\"12a\">x</Error>")));
    EXPECT_EQ(failed, ParseError(Document("<Error Key=\"A\" NativeErrorCode=\"1\">x<b/></Error>")));
    EXPECT_EQ(failed, ParseError(Document("<Error NativeErrorCode=\"1\">x</Error>")));
    // The package lacks DefaultComponent, which is required even though it holds no messages.
    EXPECT_EQ(failed, ParseError(Document("", "ID=\"4\"")));
    EXPECT_EQ(failed, ParseError(Document("<Error Key=\"A\" NativeErrorCode=\"1\">x</Error><Other/>")));
    // Nothing here is wrong until the file ends with its elements still open, so the error can
    // only come from finishing the parse.
    EXPECT_EQ(failed, ParseError("<Messages><Package ID=\"1\" DefaultComponent=\"C\">"));
}

TEST_F(DSIXmlMessageReaderTest, MessagesBeforeAnUnknownElementAreDelivered)
{
    Write("en-US/X.xml", Document("<Error Key=\"A\" NativeErrorCode=\"1\">x</Error><Other/>"));
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
    RecordingSink sink;
    bool suspended = false;
    EXPECT_THROW(reader.LoadMessages(sink, suspended), std::runtime_error);
    // Messages are handed over as they are parsed, not after the file has proved valid, so a sink
    // may hold part of a file when the exception arrives.
    EXPECT_EQ(1u, sink.m_messages.count("A"));
}

TEST_F(DSIXmlMessageReaderTest, TheCacheKeepsTheFirstOfTwoEqualKeys)
{
    Write("en-US/X.xml", Document("<Error Key=\"A\" NativeErrorCode=\"1\">one</Error>"
                                  "<Error Key=\"A\" NativeErrorCode=\"2\">two</Error>"));
    DSIXmlMessageReader reader(quarn_wstring(u"X"), "en-US", true);
    DSIMessageCache cache;
    quarn_wstring text;
    quarn_int32 code = 0;
    // The cache is still empty, so it has the reader load the file up to the key.
    EXPECT_EQ(DSIMessageCache::FOUND, cache.GetErrorMessage(reader, "en-US", quarn_wstring(u"A"), 4, nullptr, text, code));
    EXPECT_EQ("[SQLEngine] (1) one", N(text));
    // B is not there, so this request reads the file to its end and passes the second A on the
    // way.
    EXPECT_EQ(DSIMessageCache::NOT_IN_FILE,
              cache.GetErrorMessage(reader, "en-US", quarn_wstring(u"B"), 4, nullptr, text, code));
    // Read to its end: a later request reports not found without a file.
    EXPECT_EQ(DSIMessageCache::NOT_IN_FILE,
              cache.GetErrorMessage(reader, "en-US", quarn_wstring(u"B"), 4, nullptr, text, code));
    // Lookup takes no reader and answers from the cache alone. The code is still 1, so the second
    // A did not replace the first.
    EXPECT_TRUE(cache.Lookup("en-US", quarn_wstring(u"A"), 4, text, code));
    EXPECT_EQ(1, code);
}
