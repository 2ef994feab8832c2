// Bounded formatting, error names and texts, the runtime-library wrappers
// and the throwing allocation of the tools library.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <clocale>
#include <cstring>

#include "Tools/TracedProcess.h"
#include "quarn_alloc.h"
#include "quarn_format.h"

namespace QuarnFormatTest {

// Turns variable arguments into the va_list that quarn_vsnprintf takes. The result is kept in a
// variable because va_end has to run before the return.
int CallVsnprintf(char* out_buffer, std::size_t in_size, std::size_t in_count, const char* in_format, ...)
{
    std::va_list args;
    va_start(args, in_format);
    const int result = Quarn::quarn_vsnprintf(out_buffer, in_size, in_count, in_format, args);
    va_end(args);
    return result;
}

TEST(FormatTest, SprintfCutsAndReportsTextsThatDoNotFit)
{
    char buffer[8] = "zzzzzzz";
    // With size 0 there is no room even for a terminator, so the buffer is left untouched.
    EXPECT_EQ(-1, Quarn::Support::quarn_sprintf(buffer, 0, "%s", "hello"));
    EXPECT_EQ('z', buffer[0]);
    // The size includes the terminator: 4 leaves room for "hel", and the cut is reported as -1.
    // Size 6 is the smallest that takes all of "hello" and returns its length.
    EXPECT_EQ(-1, Quarn::Support::quarn_sprintf(buffer, 4, "%s", "hello"));
    EXPECT_STREQ("hel", buffer);
    EXPECT_EQ(5, Quarn::Support::quarn_sprintf(buffer, 6, "%s", "hello"));
    EXPECT_STREQ("hello", buffer);
    // A cut is not an error: errno stays as it was.
    errno = 0;
    EXPECT_EQ(-1, Quarn::Support::quarn_sprintf(buffer, 2, "%d", 123));
    EXPECT_EQ(0, errno);
}

TEST(FormatTest, VsnprintfRefusesACountNotBelowTheSize)
{
    char buffer[8] = "zzzzzzz";
    // The count excludes the terminator and so must be below the size. 4 of 4 is refused before
    // anything is written, which the next line sees by the remaining 'z'.
    EXPECT_EQ(-1, CallVsnprintf(buffer, 4, 4, "%s", "a"));
    EXPECT_EQ('z', buffer[0]);
    // Here the count does the cutting, not the buffer: two characters and a terminator are
    // written, and -1 tells of the loss.
    EXPECT_EQ(-1, CallVsnprintf(buffer, 8, 2, "%s", "abc"));
    EXPECT_STREQ("ab", buffer);
    EXPECT_EQ(3, CallVsnprintf(buffer, 8, 3, "%s", "abc"));
}

TEST(FormatTest, ErrnameGivesSymbolicNames)
{
    struct Case
    {
        int number;
        const char* name;
    };
    // The sign is ignored, 0 gives an empty name, and some numbers above 10000 have names too.
    // 10072 comes back as its own digits, while 9999 and 10113 are unknown. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot simply be negated.
    for (const Case& c : {Case{2, "ENOENT"}, Case{-2, "ENOENT"}, Case{0, ""}, Case{EINVAL, "EINVAL"},
                          Case{ERANGE, "ERANGE"}, Case{ECONNREFUSED, "ECONNREFUSED"}, Case{EHOSTUNREACH, "EHOSTUNREACH"},
                          Case{10061, "ECONNREFUSED"}, Case{10072, "10072"}, Case{10091, "SYSNOTREADY"},
                          Case{10112, "EREFUSED"}, Case{10113, "Eunknown"}, Case{9999, "Eunknown"},
                          Case{INT32_MIN, "Eunknown"}})
    {
        EXPECT_STREQ(c.name, Quarn::errname(c.number)) << c.number;
    }
}

TEST(FormatTest, ErrorTextsComeFromTheSystem)
{
    // Compared with the library's own answer, since the wording belongs to the system.
    EXPECT_EQ(std::string(std::strerror(ENOENT)), Quarn::quarn_strerror(ENOENT));
    EXPECT_EQ(std::string(std::strerror(EACCES)), Quarn::Win32ErrorToString(EACCES));
    // An unknown number still gives a text: it names the failed lookup, the lookup's own error and
    // the number asked for.
    EXPECT_EQ("strerror_r() failed with error 22 while getting error message for error 987654",
              Quarn::Win32ErrorToString(987654));
}

TEST(FormatTest, StrncpyCopiesOnlyWhatFits)
{
    char buffer[4] = "zzz";
    EXPECT_EQ(buffer, Quarn::quarn_strncpy(buffer, sizeof(buffer), "abcdef", 3));
    EXPECT_STREQ("abc", buffer);
    // A count beyond the source's length is fine: the copy ends at the terminator.
    EXPECT_EQ(buffer, Quarn::quarn_strncpy(buffer, sizeof(buffer), "xy", 10));
    EXPECT_STREQ("xy", buffer);
    errno = 0;
    // Four characters and a terminator need 5 bytes. The text is not cut to fit: the call returns
    // null, sets ERANGE and leaves the buffer empty.
    EXPECT_EQ(nullptr, Quarn::quarn_strncpy(buffer, sizeof(buffer), "abcd", 4));
    EXPECT_EQ(ERANGE, errno);
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(nullptr, Quarn::quarn_strncpy(buffer, sizeof(buffer), nullptr, 1));
    EXPECT_EQ(nullptr, Quarn::quarn_strncpy(nullptr, 4, "a", 1));
}

TEST(FormatTest, GetenvAndFopenWrapTheRuntimeLibrary)
{
    ::setenv("QUARN_FORMAT_TEST_VARIABLE", "value", 1);
    char* value = Quarn::quarn_getenv("QUARN_FORMAT_TEST_VARIABLE");
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("value", value);
    // The value is handed out as a heap block that the caller has to free.
    std::free(value);
    ::unsetenv("QUARN_FORMAT_TEST_VARIABLE");
    EXPECT_EQ(nullptr, Quarn::quarn_getenv("QUARN_FORMAT_TEST_VARIABLE"));

    // Starts as a non-null value that is never used as a stream, so the null found afterwards must
    // have been stored by the failed open.
    std::FILE* stream = reinterpret_cast<std::FILE*>(1);
    EXPECT_EQ(nullptr, Quarn::quarn_fopen(&stream, "/nonexistent-dir/x", "r"));
    EXPECT_EQ(nullptr, stream);
    EXPECT_EQ(ENOENT, errno);
    const std::string path = ::testing::TempDir() + "quarn_format_fopen.txt";
    ASSERT_NE(nullptr, Quarn::quarn_fopen(&stream, path.c_str(), "w"));
    EXPECT_EQ(3, Quarn::quarn_fprintf(stream, "%d", 123));
    std::fclose(stream);
    std::remove(path.c_str());
}

TEST(FormatTest, ReallocKeepsOrFreesTheOldBlockOnFailure)
{
    void* block = Quarn::MALLOC(16);
    ASSERT_NE(nullptr, block);
    void* kept = block;
    // No block of this size can be had. With false the old block stays valid and the pointer
    // unchanged; with true the block is freed and the pointer set to null.
    EXPECT_THROW(Quarn::REALLOC(block, SIZE_MAX / 2, false), std::bad_alloc);
    EXPECT_EQ(kept, block);
    EXPECT_THROW(Quarn::REALLOC(block, SIZE_MAX / 2, true), std::bad_alloc);
    EXPECT_EQ(nullptr, block);
    // The pointer is null after the failure above, so this call acts as a fresh allocation.
    Quarn::REALLOC(block, 32, false);
    EXPECT_NE(nullptr, block);
    std::free(block);
}

TEST(FormatDeathTest, ScratchBlockWithoutMarkerEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passing raw + 8 leaves eight zero bytes ahead of the pointer, inside the array, where
    // neither marker is found.
    alignas(8) unsigned char raw[16] = {};
    EXPECT_DEATH(Quarn::quarn_freea(raw + 8),
                 "Assertion failed: \\(_malloca_heap_marker == type\\) \\|\\| \\(_malloca_stack_marker == type\\)");
    // 4000 bytes come from the heap and 100 from the stack. Both go to quarn_freea, which tells
    // them apart by the marker; without it, a stack block could reach the heap's free.
    void* heap = QUARN_MALLOCA(4000);
    EXPECT_EQ(Quarn::_malloca_heap_marker, Quarn::_getMallocaType(heap));
    Quarn::quarn_freea(heap);
    void* stack = QUARN_MALLOCA(100);
    EXPECT_EQ(Quarn::_malloca_stack_marker, Quarn::_getMallocaType(stack));
    Quarn::quarn_freea(stack);
}

} // namespace QuarnFormatTest

namespace QuarnFormatLocaleTest {

// Numbers keep "." as the decimal point whatever locale the application sets.
TEST(FormatLocaleTest, FormattingIgnoresTheApplicationLocale)
{
    const std::string folder = QuarnTestTrace::RunFolder() + "locales";
    const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    // localedef may be absent or lack the German sources, in which case the test is skipped, not
    // failed.
    if (0 != std::system(command.c_str()))
    {
        GTEST_SKIP() << "no German locale can be built here";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The locale and LOCPATH belong to the whole process, so they are changed only in the child.
    // Its first line shows that the C library does print a comma, which gives the point in the
    // second line its meaning.
    EXPECT_EXIT(
        {
            ::setenv("LOCPATH", folder.c_str(), 1);
            if (nullptr == std::setlocale(LC_ALL, "de_DE.UTF-8"))
            {
                // Without the locale the C library would print a point as well and prove nothing,
                // so the child leaves with 2, which the expected exit code 0 rejects.
                std::fprintf(stderr, "locale not loaded\n");
                std::_Exit(2);
            }
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
            std::fprintf(stderr, "libc:%s\n", buffer);
            Quarn::Support::quarn_sprintf(buffer, sizeof(buffer), "%.1f", 1.5);
            std::fprintf(stderr, "ours:%s\n", buffer);
            std::fflush(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "libc:1,5\nours:1\\.5\n");
}

} // namespace QuarnFormatLocaleTest
