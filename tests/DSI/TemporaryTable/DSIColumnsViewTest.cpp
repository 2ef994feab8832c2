// A column list seen through an index mapping: order, repeats, refusals and logging.
#include <gtest/gtest.h>

#include "Core/DSITestObjects.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/Exceptions/SupportException.h"

namespace QuarnDsiColumnsViewTest
{
    using namespace Quarn;
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Logging such a column appends its id to a list shared with the fixture, which turns the
    // order of the view's calls into something a test can compare. The list is not owned and has
    // to outlive the column.
    class LoggedColumn : public DSIColumn
    {
        static SqlTypeMetadataFactory& Factory()
        {
            // Static, because the base class initialiser needs the factory before any member
            // exists, and the metadata is given its address.
            static SqlTypeMetadataFactory s_factory(ENC_UTF8, ENC_UTF16_LE);
            return s_factory;
        }

    public:
        LoggedColumn(std::vector<int>* io_log, int in_id) :
            DSIColumn(AutoPtr<SqlTypeMetadata>(new SqlTypeMetadata(&Factory())),
                      AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata())),
            m_log(io_log),
            m_id(in_id)
        {
        }
        void LogColumn(ILogger*) override { m_log->push_back(m_id); }

        std::vector<int>* m_log;
        int m_id;
    };

    class DSIColumnsViewTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (int i = 0; i < 3; ++i)
            {
                // The ids equal the column positions 0 to 2, so a logged id can be read as an
                // index into m_columns.
                m_columns.AddColumn(AutoPtr<DSIColumn>(new LoggedColumn(&m_logged, i)));
            }
        }

        // Declared ahead of m_columns and so destroyed after it, as the columns point to this
        // list.
        std::vector<int> m_logged;
        DSIResultSetColumns m_columns{true};
    };

    TEST_F(DSIColumnsViewTest, TheViewReordersAndRepeatsWithoutCopying)
    {
        DSIColumnsView view({2, 0, 2}, &m_columns);
        ASSERT_EQ(3, view.GetColumnCount());
        EXPECT_EQ(m_columns.GetColumn(static_cast<quarn_uint16>(2)), view.GetColumn(0));
        EXPECT_EQ(m_columns.GetColumn(static_cast<quarn_uint16>(0)), view.GetColumn(1));
        // Pointers are compared: both entries for 2 give the very same column object, not a copy.
        EXPECT_EQ(view.GetColumn(0), view.GetColumn(2));

        QuarnDsiCoreTest::LineLogger logger;
        view.LogColumns(&logger);
        EXPECT_EQ((std::vector<int>{2, 0, 2}), m_logged);
    }

    TEST_F(DSIColumnsViewTest, AnEmptyMappingIsAViewOfNoColumnsWhateverTheList)
    {
        EXPECT_EQ(0, DSIColumnsView({}, &m_columns).GetColumnCount());
        // With no entries there is nothing to look up, so even a null list is accepted.
        EXPECT_EQ(0, DSIColumnsView({}, nullptr).GetColumnCount());
    }

    TEST_F(DSIColumnsViewTest, EntriesOutsideTheListAndOversizedMappingsAreRefused)
    {
        // The list has columns 0 to 2, which makes 3 the first index outside it.
        EXPECT_THROW(DSIColumnsView({0, 3}, &m_columns), InvalidArgumentException);
        EXPECT_THROW(DSIColumnsView({65535}, &m_columns), InvalidArgumentException);
        // Each entry is valid here, so it is the count that is refused: 65535 entries are too
        // many, 65534 still pass.
        EXPECT_THROW(DSIColumnsView(std::vector<quarn_uint16>(65535, 0), &m_columns), InvalidArgumentException);
        EXPECT_NO_THROW(DSIColumnsView(std::vector<quarn_uint16>(65534, 1), &m_columns));
    }
}
