// The column list of result sets: lookups by position and name, ownership.
#include <gtest/gtest.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "DSITestObjects.h"

namespace QuarnDsiCoreTest
{
    // Drives DSIResultSetColumns with columns that report their own fate. A NamedColumn adds to a
    // caller's counter when it is destroyed, so a test can tell who deleted it and when, and
    // counts how often it is logged. The tests add such columns to owning and non-owning lists,
    // look them up, and compare the counter inside and after the block that holds the list. The
    // counter must therefore outlive the columns, which is why it is declared outside that block.
    class NamedColumn : public DSIColumn
    {
        // Built on the first call and then shared by the columns, so the pointer handed to their
        // metadata stays valid for the rest of the run.
        static SqlTypeMetadataFactory& Factory()
        {
            static SqlTypeMetadataFactory s_factory(ENC_UTF8, ENC_UTF16_LE);
            return s_factory;
        }

    public:
        NamedColumn(const char16_t* in_name, int* io_deletions) :
            DSIColumn(AutoPtr<SqlTypeMetadata>(new SqlTypeMetadata(&Factory())), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata())),
            m_name(in_name),
            m_deletions(io_deletions)
        {
        }
        ~NamedColumn() override { ++*m_deletions; }
        void GetName(quarn_wstring& out_name) override { out_name = m_name; }
        void LogColumn(ILogger*) override { ++m_logged; }

        quarn_wstring m_name;
        int* m_deletions;
        int m_logged = 0;
    };

    TEST(DSIResultSetColumnsTest, EmptyList)
    {
        DSIResultSetColumns columns(true);
        EXPECT_EQ(0, columns.GetColumnCount());
        try
        {
            // The cast picks the overload that looks up by position rather than by name. With no
            // columns even position 0 is out of range, and the exception carries the position as
            // text.
            columns.GetColumn(static_cast<quarn_uint16>(0));
            FAIL();
        }
        catch (const BadColumnException& e)
        {
            EXPECT_EQ(quarn_wstring(u"InvalidColumnNum"), e.GetMessageKeyOrText());
            EXPECT_EQ(quarn_wstring(u"0"), e.GetParameterTexts().at(0));
        }
        EXPECT_THROW(columns.GetColumn(quarn_wstring(u"a")), BadColumnException);
    }

    TEST(DSIResultSetColumnsTest, AFullListRefusesTheNextColumnAsAStatementError)
    {
        // 65535 columns fit; the next one, owned or not, is refused and the
        // list stays as it was (an owned column refused is deleted).
        int deletions = 0;
        {
            DSIResultSetColumns owned(true);
            for (int i = 0; i < 65535; ++i)
            {
                owned.AddColumn(AutoPtr<DSIColumn>(new NamedColumn(u"c", &deletions)));
            }
            // Round 0 hands the extra column over in an AutoPtr, round 1 as a raw pointer; both
            // ways must be refused alike.
            for (int kind = 0; kind < 2; ++kind)
            {
                try
                {
                    if (0 == kind)
                    {
                        owned.AddColumn(AutoPtr<DSIColumn>(new NamedColumn(u"c", &deletions)));
                    }
                    else
                    {
                        owned.AddColumn(new NamedColumn(u"c", &deletions));
                    }
                    FAIL() << kind;
                }
                catch (const ErrorException& e)
                {
                    EXPECT_EQ(quarn_wstring(u"TooManyColumns"), e.GetMessageKeyOrText());
                    EXPECT_EQ(quarn_wstring(u"65535"), e.GetParameterTexts().at(0));
                    EXPECT_EQ(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
                }
                EXPECT_EQ(65535, owned.GetColumnCount());
                // Only the refused columns are gone so far, 1 after the first round and 2 after
                // the second; the 65535 held ones are still alive.
                EXPECT_EQ(kind + 1, deletions);
            }
            DSIResultSetColumns borrowed(false);
            // 65535 is the largest value a 16-bit index can hold, so the loop still ends; one more
            // step would wrap to 0.
            for (quarn_uint16 i = 0; i < 65535; ++i)
            {
                borrowed.AddColumn(owned.GetColumn(i));
            }
            EXPECT_THROW(borrowed.AddColumn(owned.GetColumn(0)), ErrorException);
            EXPECT_EQ(65535, borrowed.GetColumnCount());
        }
        // 65535 held columns plus the 2 refused ones. The borrowed list adds nothing, although it
        // held the same pointers.
        EXPECT_EQ(65537, deletions);
    }

    TEST(DSIResultSetColumnsTest, LookupsFindTheFirstExactName)
    {
        int deletions = 0;
        {
            DSIResultSetColumns columns(true);
            // The raw pointer is kept to compare against; the list owns the column, so it may be
            // used only inside this block.
            NamedColumn* first = new NamedColumn(u"id", &deletions);
            columns.AddColumn(first);
            columns.AddColumn(AutoPtr<DSIColumn>(new NamedColumn(u"name", &deletions)));
            columns.AddColumn(new NamedColumn(u"id", &deletions));
            EXPECT_EQ(3, columns.GetColumnCount());
            // Positions 0 and 2 are both called "id"; the wide and the narrow lookup must both
            // give position 0.
            EXPECT_EQ(first, columns.GetColumn(quarn_wstring(u"id")));
            EXPECT_EQ(first, columns.GetColumn(quarn_string("id")));
            EXPECT_EQ(1, columns.GetColumnIndex(quarn_wstring(u"name")));
            try
            {
                // Differs from "id" only in case, which is enough for no match.
                columns.GetColumnIndex(quarn_wstring(u"ID"));
                FAIL();
            }
            catch (const BadColumnException& e)
            {
                EXPECT_EQ(quarn_wstring(u"InvalidColumnName"), e.GetMessageKeyOrText());
                EXPECT_EQ(quarn_wstring(u"ID"), e.GetParameterTexts().at(0));
            }
            LineLogger log;
            columns.LogColumns(&log);
            EXPECT_EQ(1, first->m_logged);
        }
        EXPECT_EQ(3, deletions);
    }

    TEST(DSIResultSetColumnsTest, ANonOwningListDeletesNothing)
    {
        int deletions = 0;
        // Lives on the stack, so a list that deleted it would corrupt the process.
        NamedColumn column(u"c", &deletions);
        {
            DSIResultSetColumns columns(false);
            columns.AddColumn(&column);
            // The death test runs its statement in a child process, so whatever happens to column
            // "d" there leaves this counter at 0.
            EXPECT_DEATH(columns.AddColumn(AutoPtr<DSIColumn>(new NamedColumn(u"d", &deletions))), "m_ownsColumns");
        }
        // Checked while the column is still in scope, before its own destructor raises the
        // counter.
        EXPECT_EQ(0, deletions);
    }
}
