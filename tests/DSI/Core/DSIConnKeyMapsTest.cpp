// The maps from ODBC connection attributes and information types to DSI
// connection keys: the named exceptions of the naming rule and the two maps'
// independence; the exception families and their states.
#include <gtest/gtest.h>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIException.h"
#include "DSI/MemoryManager/MemoryManager.h"

#include <functional>

namespace QuarnDsiConnKeyMapsTest
{
    using namespace Quarn::DSI;

    // Checks a few pairs exactly, then the size of the whole map, so that a mapping added or lost
    // outside the listed pairs is noticed too.
    TEST(DSIConnKeyMapsTest, InformationTypes)
    {
        // Each pair is an ODBC information type and the key expected for it. Most keys are written
        // as numbers, so renumbering a key constant fails here, even where map and constant change
        // together.
        const std::pair<quarn_int32, quarn_int32> mapped[] = {
            {17, 41}, {16, 22}, {53, 106}, {173, 110}, {48, 27}, {10001, 39}, {10022, DSI_CONN_MAX_ASYNC_CONCURRENT_STATEMENTS}};
        for (const auto& m : mapped)
        {
            // Set back to -1 in each round, so a lookup that succeeds without writing the key
            // cannot pass on the value of the round before.
            quarn_int32 key = -1;
            EXPECT_TRUE(DSIConnProperties::GetKeyForInfoType(m.first, key)) << m.first;
            EXPECT_EQ(m.second, key) << m.first;
        }
        // A failed lookup must leave the output alone; 5 is neither -1 nor 0, the values a lookup
        // might plausibly write for "not found".
        quarn_int32 untouched = 5;
        EXPECT_FALSE(DSIConnProperties::GetKeyForInfoType(116, untouched));
        EXPECT_FALSE(DSIConnProperties::GetKeyForInfoType(10021, untouched));
        EXPECT_EQ(5, untouched);

        int count = 0;
        // Asks for each number from 0 to 10100 and counts the hits. Whoever adds or removes a
        // mapping in that range has to change 155 as well; types above 10100 are not counted.
        for (quarn_int32 infoType = 0; infoType <= 10100; ++infoType)
        {
            quarn_int32 key = -1;
            count += DSIConnProperties::GetKeyForInfoType(infoType, key) ? 1 : 0;
        }
        EXPECT_EQ(155, count);
    }

    TEST(DSIConnKeyMapsTest, ConnectionAttributes)
    {
        quarn_int32 key = -1;
        EXPECT_TRUE(DSIConnProperties::GetKeyForAttribute(102, key));
        EXPECT_EQ(19, key);
        // The same number means different things in the two maps: 10001 gives key 18 as an
        // attribute but 39 as an information type. Merging the maps would break one of them.
        EXPECT_TRUE(DSIConnProperties::GetKeyForAttribute(10001, key));
        EXPECT_EQ(18, key);
        EXPECT_TRUE(DSIConnProperties::GetKeyForAttribute(123, key));
        EXPECT_EQ(168, key);
        key = 7;
        EXPECT_FALSE(DSIConnProperties::GetKeyForAttribute(117, key));
        EXPECT_EQ(7, key);
        // Key 0 has a name although it stands for no single property; the connection's error for a
        // missing property reports that name.
        EXPECT_EQ(quarn_wstring(u"DSI_CONN_ALL"), DSIConnProperties::GetPropertyName(0));
    }
}


namespace QuarnDsiConnKeyMapsTest
{
    TEST(DSIExceptionTest, StatesAndFamilies)
    {
        try
        {
            DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(Quarn::Support::DIAG_OPTL_FEAT_NOT_IMPLD, e.GetDiagState());
            EXPECT_EQ(quarn_wstring(u"FuncNotSupported"), e.GetMessageKeyOrText());
        }
        // With a key and no state given, the exception falls back to the general error state.
        EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, DSIException(quarn_wstring(u"GenErr1")).GetDiagState());
        try
        {
            DSIExceptionUtilities::DSIThrowRequiredSettingNotFound(u"Host");
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(quarn_wstring(u"Host"), e.GetParameterTexts().at(0));
        }
        // Runs the callable and tells whether its exception is caught as a DSIException. Handlers
        // are tried in order, so this one has to stand before the one for ErrorException. An
        // exception of neither family escapes and fails the test.
        auto isDsi = [](const std::function<void()>& in_throw)
        {
            try
            {
                in_throw();
            }
            catch (const DSIException&)
            {
                return true;
            }
            catch (const Quarn::Support::ErrorException&)
            {
                return false;
            }
            return false;
        };
        EXPECT_TRUE(isDsi([] { throw BadColumnException(quarn_wstring(u"InvalidColumnNum")); }));
        EXPECT_TRUE(isDsi([] { throw BadDefaultParamException(quarn_wstring(u"GenErr1")); }));
        // This exception and the two after it are no DSIExceptions: a handler for DSIException
        // alone lets them pass, and code that calls something able to throw them needs a handler
        // of its own.
        EXPECT_FALSE(isDsi([] { throw OperationCanceledException(DSI_ERROR, u"GenErr1"); }));
        EXPECT_FALSE(isDsi([] {
            throw WriteToInputParamException(Quarn::Support::DIAG_GENERAL_ERROR, DSI_ERROR, quarn_wstring(u"GenErr1"),
                                             std::vector<quarn_wstring>());
        }));
        EXPECT_FALSE(isDsi([] { throw InvalidCatalogException(quarn_wstring(u"InvalidCurrentCatalog"), {u"c"}); }));
    }

    // Every constructor form: its state (general unless given), key or
    // diagnostic of the DSI component, parameters, row and column.
    TEST(DSIExceptionTest, TheSixFormsCarryStateKeyParametersRowAndColumn)
    {
        using Quarn::Support::DIAG_GENERAL_ERROR;
        using Quarn::Support::DIAG_INVALID_ATTR_OPT_IDENT;
        using Quarn::Support::LocalizableDiagnostic;
        const quarn_wstring key(u"GenErr1");
        const std::vector<quarn_wstring> parameters{quarn_wstring(u"p")};
        // Carries the same key and the one parameter "p", so the forms built from it must report
        // one parameter although none is passed to them directly.
        const LocalizableDiagnostic diagnostic(DSI_ERROR, key, parameters);
        // m_parameters is the expected number of parameter texts, not their content.
        struct Case
        {
            const char* m_form;
            DSIException m_exception;
            Quarn::Support::DiagState m_state;
            size_t m_parameters;
            quarn_signed_native m_row;
            quarn_int32 m_column;
        };
        // The row and column numbers differ within each pair that is passed in, so swapped or
        // dropped arguments show up. Without them both are -1, as in "key alone". The last entry
        // is stored as its DSIException base, which keeps the state, row 2 and column 1 compared
        // below.
        const Case cases[] = {
            {"state, diagnostic", DSIException(DIAG_INVALID_ATTR_OPT_IDENT, diagnostic, 3, 4), DIAG_INVALID_ATTR_OPT_IDENT, 1, 3, 4},
            {"diagnostic", DSIException(diagnostic, 5, 6), DIAG_GENERAL_ERROR, 1, 5, 6},
            {"state, key, parameters", DSIException(DIAG_INVALID_ATTR_OPT_IDENT, key, parameters, 7, 8), DIAG_INVALID_ATTR_OPT_IDENT, 1, 7, 8},
            {"state, key", DSIException(DIAG_INVALID_ATTR_OPT_IDENT, key, 9, 10), DIAG_INVALID_ATTR_OPT_IDENT, 0, 9, 10},
            {"key", DSIException(key, 11, 12), DIAG_GENERAL_ERROR, 0, 11, 12},
            {"key, parameters", DSIException(key, parameters, 13, 14), DIAG_GENERAL_ERROR, 1, 13, 14},
            {"key alone", DSIException(key), DIAG_GENERAL_ERROR, 0, -1, -1},
            {"default parameter", BadDefaultParamException(quarn_wstring(u"DefaultParamNotAllowed"), 2, 1), DIAG_GENERAL_ERROR, 0, 2, 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_form);
            EXPECT_EQ(c.m_state, c.m_exception.GetDiagState());
            EXPECT_EQ(DSI_ERROR, c.m_exception.GetComponentId());
            EXPECT_EQ(c.m_parameters, c.m_exception.GetParameterTexts().size());
            EXPECT_EQ(c.m_row, c.m_exception.GetRowNumber());
            EXPECT_EQ(c.m_column, c.m_exception.GetColumnNumber());
        }
        // Checked apart from the table because it is no DSIException and cannot be stored in a
        // Case.
        const InvalidCatalogException catalog(quarn_wstring(u"InvalidCurrentCatalog"), {quarn_wstring(u"c")});
        EXPECT_EQ(Quarn::Support::DIAG_INVALID_CATALOG_NAME, catalog.GetDiagState());
        EXPECT_EQ(DSI_ERROR, catalog.GetComponentId());
    }
}
