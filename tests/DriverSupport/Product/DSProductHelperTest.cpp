// Product values and the names derived from them.
#include <gtest/gtest.h>

#include "DriverSupportTestObjects.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace QuarnDriverSupportTest
{
    // Checks the product values and the driver, log and settings file names built from them. The
    // product state is shared by the whole process and reached through static calls, so each test
    // that depends on it first sets what it needs. UseProductValues puts a product file's values
    // in place, SetProductInfo supplies the file name and the fallbacks, and a value from the file
    // wins over its fallback. Passing null to SetProductFileForTesting returns to the process's
    // own record, which the last test needs to find still unread.
    class DSProductHelperTest : public DriverSupportTest
    {
    };

    TEST_F(DSProductHelperTest, WithoutAProductFileTheFallbacksHoldAndAccessIsReadOnly)
    {
        // The process's own record: nothing lies beside the test program.
        DSProductHelper::SetProductFileForTesting(nullptr);
        // With null as the fourth argument the settings file name is built from the vendor and
        // driver names, as vendor.widgetodbc.ini shows below.
        DSProductHelper::SetProductInfo(quarn_wstring(u"NoSuchProduct.did"), quarn_wstring(u"Widget ODBC Driver"),
                                        quarn_wstring(u"9.8.7"), nullptr, quarn_wstring(u"Vendor"));
        EXPECT_TRUE(DSProductHelper::GetProductValue(quarn_wstring(u"access-mode")).IsNull());
        // Read-write access has to be granted by a product file; a missing value means read-only.
        EXPECT_TRUE(DSProductHelper::IsReadOnlyAccessMode());
        EXPECT_EQ("Widget ODBC Driver", N(DSProductHelper::GetDriverName()));
        EXPECT_EQ("Vendor", N(DSProductHelper::GetVendorName()));
        EXPECT_EQ("9.8.7", N(DSProductHelper::GetVersionNumber()));
        // The log name keeps the word driver, which the settings file name drops.
        EXPECT_EQ("widgetodbcdriver.log", N(DSProductHelper::GetDriverLogFileName()));
        // The driver-wide settings reader was pointed at the product's places.
        EXPECT_EQ("vendor.widgetodbc.ini", N(Quarn::Support::QuarnSettingReader::GetIniFileName()));
        // The path is a plain join of directory and name, and it is given even though no such file
        // exists.
        EXPECT_EQ(N(DSProductHelper::GetModuleDirectory()) + "NoSuchProduct.did",
                  N(DSProductHelper::GetProductFilePath()));
    }

    TEST_F(DSProductHelperTest, OnlyExactlyRwIsReadWrite)
    {
        // The comparison is exact: another case, extra text or an empty element all leave the
        // driver read-only.
        const struct
        {
            const char* m_mode;
            bool m_isReadOnly;
        } cases[] = {{"rw", false}, {"RW", true}, {"rw x", true}, {"r", true}, {"", true}};
        for (const auto& c : cases)
        {
            UseProductValues(std::string("<access-mode>") + c.m_mode + "</access-mode>\n");
            EXPECT_EQ(c.m_isReadOnly, DSProductHelper::IsReadOnlyAccessMode()) << '"' << c.m_mode << '"';
        }
    }

    TEST_F(DSProductHelperTest, ProductValuesWinOverFallbacks)
    {
        UseProductValues("<vendor-name>Acme</vendor-name>\n<driver-name>Acme Thing</driver-name>\n"
                         "<version-number>2.1</version-number>\n");
        DSProductHelper::SetProductInfo(quarn_wstring(u"x.did"), quarn_wstring(u"Fallback"), quarn_wstring(u"1"),
                                        nullptr, quarn_wstring(u"Fb"));
        EXPECT_EQ("Acme", N(DSProductHelper::GetVendorName()));
        EXPECT_EQ("Acme Thing", N(DSProductHelper::GetDriverName()));
        EXPECT_EQ("2.1", N(DSProductHelper::GetVersionNumber()));
        // The driver name starts with the vendor name, which is cut so that it does not appear
        // twice: Acme and Acme Thing give acme.thing.ini.
        EXPECT_EQ("acme.thing.ini", N(Quarn::Support::QuarnSettingReader::GetIniFileName()));
    }

    TEST_F(DSProductHelperTest, LogFileNames)
    {
        UseProductValues("<driver-log-file-name-prefix>my log</driver-log-file-name-prefix>\n");
        // A prefix from the product file is used as written, blank included.
        EXPECT_EQ("my log.log", N(DSProductHelper::GetDriverLogFileName()));

        // These values replace the earlier ones, so the prefix is gone and the name comes from the
        // driver name, without its slash and blank.
        UseProductValues("<driver-name>a/b c</driver-name>\n");
        EXPECT_EQ("abc.log", N(DSProductHelper::GetDriverLogFileName()));

        // Punctuation, blanks and control characters are dropped and the letters are lower-cased.
        EXPECT_EQ("weirdname", N(DSProductHelper::MakeDefaultLogPrefix(
                                   W("We#i%r&d{}\\<>*?/$!'\":@+`|=\t\n\r\v\f N a m e"))));
    }

    TEST_F(DSProductHelperTest, ConfigurationFileNames)
    {
        const quarn_wstring given(u"X.ini");
        // A given name takes the place of the part derived from the driver name. The vendor still
        // goes in front, without a dot, and the whole is lower-cased.
        EXPECT_EQ("vx.ini", N(DSProductHelper::MakeConfigurationFileName(W("V"), W("Anything"), &given)));
        // The leading vendor name, the trailing word Driver and the blanks go, which leaves
        // widgetodbc after the vendor and a dot.
        EXPECT_EQ("vendor.widgetodbc.ini",
                  N(DSProductHelper::MakeConfigurationFileName(W("Vendor"), W("Vendor Widget ODBC Driver"), nullptr)));
        EXPECT_EQ("quarn.cassandraodbc.ini",
                  N(DSProductHelper::MakeConfigurationFileName(W("Quarn"), W("Quarn Cassandra ODBC Driver"), nullptr)));
    }

    TEST_F(DSProductHelperTest, StringResources)
    {
        EXPECT_EQ("DSN Configuration Error", N(DSProductHelper::LoadStringResource(9101)));
        // The form that returns its text answers an unknown id with a fixed sentence; the form
        // with an output argument throws instead.
        EXPECT_EQ("Error loading the string.", N(DSProductHelper::LoadStringResource(424242)));
        quarn_wstring text;
        DSProductHelper::LoadStringResource(9101, text);
        EXPECT_EQ("DSN Configuration Error", N(text));
        try
        {
            DSProductHelper::LoadStringResource(424242, text);
            FAIL() << "no error";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ(110, e.GetComponentId());
            EXPECT_EQ("DSStringResourceError", N(e.GetLocalizableDiagnostic().GetMessageKey()));
            // This has to stop the test on a mismatch, since the next line reads the first
            // element.
            ASSERT_EQ(1u, e.GetParameterTexts().size());
            EXPECT_EQ("424242", N(e.GetParameterTexts()[0]));
        }
    }

    TEST_F(DSProductHelperTest, ProductInformationIsLogged)
    {
        UseProductValues("<vendor-name>Acme</vendor-name>\n<driver-name>Thing</driver-name>\n"
                         "<version-number>3</version-number>\n<access-mode>rw</access-mode>\n");
        LineLogger log;
        DSProductHelper::LogProductInfo(&log);
        const std::vector<std::string> lines = log.Lines("DEBUG");
        ASSERT_EQ(5u, lines.size());
        EXPECT_EQ("Vendor name: Acme", lines[0]);
        EXPECT_EQ("Driver name: Thing", lines[1]);
        EXPECT_EQ("Driver version: 3", lines[2]);
        EXPECT_EQ("Driver is read-write", lines[3]);
        // Only the end of this line is compared, because its start depends on the program that
        // loaded the driver. The text holds for 64-bit builds alone.
        EXPECT_NE(std::string::npos, lines[4].find(" loaded this 64-bit driver"));
    }

    TEST_F(DSProductHelperTest, ModuleLocation)
    {
        const std::string directory = N(DSProductHelper::GetModuleDirectory());
        ASSERT_FALSE(directory.empty());
        // The separator is part of the result, so callers append a file name directly.
        EXPECT_EQ('/', directory.back());
        EXPECT_EQ("driversupport_tests", N(DSProductHelper::GetModuleFileName()));
    }
}

namespace QuarnDriverSupportTest
{
    TEST_F(DSProductHelperTest, ValuesAskedForBeforeTheSetUpFixNothing)
    {
        // Once the process has a record of its product file, the order tested here can no longer
        // be produced. The test therefore runs only when nothing has read the file before it.
        if (DSProductFile::HasProcessRecord())
        {
            GTEST_SKIP() << "the process read its product file already";
        }
        DSProductHelper::SetProductFileForTesting(nullptr);
        // This early question gets null, but it must not settle the record, or the file named
        // below would be ignored.
        EXPECT_TRUE(DSProductHelper::GetProductValue(quarn_wstring(u"access-mode")).IsNull());
        // The set-up then names a file, which is the one read.
        const std::string path = N(DSProductHelper::GetModuleDirectory()) + "ZizedovirIROZ.did";
        // The file is looked for beside the test program. Overwriting lets the copy succeed when
        // an interrupted run left one behind.
        std::filesystem::copy_file(QUARN_BUILT_PRODUCT_FILE, path, std::filesystem::copy_options::overwrite_existing);
        DSProductHelper::SetProductInfo(quarn_wstring(u"ZizedovirIROZ.did"), quarn_wstring(u"Fallback"),
                                        quarn_wstring(u"0"), nullptr, quarn_wstring(u"Fb"));
        // Both values are taken before the file is removed, as asking for them may be what reads
        // it.
        const bool isReadOnly = DSProductHelper::IsReadOnlyAccessMode();
        const std::string driverName = N(DSProductHelper::GetDriverName());
        std::filesystem::remove(path);
        EXPECT_FALSE(isReadOnly);
        EXPECT_EQ("Quarn Cassandra ODBC Driver", driverName);
        // The file is gone by now, so this name has to come from what is held in memory.
        EXPECT_EQ("quarncassandraodbcdriver.log", N(DSProductHelper::GetDriverLogFileName()));
    }
}
