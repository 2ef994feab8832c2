// What the Plait coder writes into the low-level trace: the level-1 line of
// a refused Huffman code, and level-4 dumps that hold cell bytes only while
// the swap files are not encrypted.
#include "PlaitTestSupport.h"

#include "Support/Plait/Plait.h"
#include "Tools/TracedProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Quarn::Plait;
using namespace QuarnTestTrace;

namespace {

const std::string s_marker = "ZQXJ";
constexpr std::uint64_t s_numberMarker = 0x1122334455667788ull;

/// Encodes and decodes a block whose text and number cells carry the markers.
void CodeMarkedBlock(bool in_redact)
{
    const std::vector<std::int32_t> types = {ETC, U64, DBL};
    enplait* encoder = enplait_create(3, types.data(), 0);
    enplait_redact(encoder, in_redact);
    for (int r = 0; r < 40; ++r)
    {
        const std::string text = "row-" + s_marker + s_marker + s_marker + std::to_string(r % 3);
        enplait_put(encoder, 0, text.data(), static_cast<std::int32_t>(text.size()));
        enplait_put(encoder, 1, &s_numberMarker, 8);
        const double value = 1234.5678 + r;
        enplait_put(encoder, 2, &value, 8);
    }
    std::vector<unsigned char> block(enplait_size(encoder));
    block.resize(static_cast<std::size_t>(enplait_save(encoder, block.data())));
    enplait_free(encoder);

    deplait* decoder = deplait_create(3, types.data(), 0);
    deplait_redact(decoder, in_redact);
    if (0 == deplait_load(decoder, block.data(), block.size()))
    {
        std::vector<plait_cell> cells(3 * deplait_rows(decoder));
        deplait_map(decoder, cells.data());
    }
    deplait_free(decoder);
}

/// A stream with the code lengths {2,2,2}: a quarter of the code space is unused.
void DecodeIncompleteCode()
{
    const unsigned char stream[] = {0x00, 0x10, 0x00, 0x00, 0x0E, 0x02, 0x02, 0x02, 0xFF, 0xFF};
    unsigned char out[4];
    if (nullptr != dehuff(out, stream, sizeof(stream), sizeof(out), false))
    {
        std::_Exit(3);
    }
}

bool HoldsMarkers(const std::string& in_trace)
{
    return (std::string::npos != in_trace.find(s_marker)) ||
           (std::string::npos != in_trace.find("5A 51 58 4A")) || // the text in hex
           (std::string::npos != in_trace.find("1122334455667788")) ||
           (std::string::npos != in_trace.find("88 77 66 55 44 33 22 11"));
}

} // namespace

TEST(PlaitTrace, DumpsWithholdCellBytesWhenSwapEncryptionIsOn)
{
    const std::string clear = TraceFilePath("clear.log");
    const std::string redacted = TraceFilePath("redacted.log");
    RemoveOldFile(clear);
    RemoveOldFile(redacted);
    QUARN_RUN_TRACED("4:" + clear, "", { CodeMarkedBlock(false); });
    QUARN_RUN_TRACED("4:" + redacted, "", { CodeMarkedBlock(true); });

    const std::string clearText = ReadFile(clear);
    const std::string redactedText = ReadFile(redacted);
    // The plain trace shows the markers, so their absence below means something.
    EXPECT_TRUE(HoldsMarkers(clearText)) << clearText.substr(0, 2000);
    EXPECT_FALSE(HoldsMarkers(redactedText)) << redactedText;
    EXPECT_NE(std::string::npos, redactedText.find("contents withheld")) << redactedText.substr(0, 2000);
    EXPECT_NE(std::string::npos, redactedText.find("nrows=40"));
}

TEST(PlaitTrace, ARefusedCodeLengthSetIsTracedAtLevelOne)
{
    const std::string file = TraceFilePath("kraft.log");
    RemoveOldFile(file);
    QUARN_RUN_TRACED("1:" + file, "", { DecodeIncompleteCode(); });
    const std::string text = ReadFile(file);
    EXPECT_NE(std::string::npos, text.find("Code lengths do not fill the code space (Kraft sum 98304/131072)"))
        << text;
}
