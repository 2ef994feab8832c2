// What the tests of the catalog output columns share: a statement over a
// connection of the smallest kind with the catalog function helper of that
// connection, metadata objects that count their deletions, and a metadata
// source whose only business is to hand out replacement metadata.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "../Core/DSITestObjects.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnDsiCatalogColumnTest
{
    using namespace QuarnDsiCoreTest;

    inline std::string Name(IColumn* in_column)
    {
        quarn_wstring name;
        in_column->GetName(name);
        return N(name);
    }

    /// The message key and the parameters of the DSI error the call raises.
    inline std::string ErrorOf(const std::function<void()>& in_call)
    {
        // DSIException is the one type caught; anything else leaves the helper and fails the test.
        // The text is the key followed by each parameter after a blank, as in "Key first second",
        // so one string comparison checks both content and order.
        try
        {
            in_call();
        }
        catch (const DSIException& e)
        {
            std::string text = N(e.GetMessageKeyOrText());
            for (const quarn_wstring& parameter : e.GetParameterTexts())
            {
                text += " " + N(parameter);
            }
            return text;
        }
        return "no error";
    }

    // Builds the whole chain anew for each test, as the test framework makes a new fixture object
    // every time, so properties set by one test do not reach the next.
    class CatalogColumnTest : public ::testing::Test
    {
    protected:
        // The comma expression runs SetStartupEncodings after m_driver is built but before the
        // environment is, and still yields the driver's address as the argument.
        CatalogColumnTest() :
            m_environment((SetStartupEncodings(), &m_driver)),
            m_connection(&m_environment),
            m_statement(&m_connection),
            m_helper(&m_connection)
        {
        }

        // A null source, the default, leaves the factory without replacement metadata; pass a
        // ReplacingSource to test replacement.
        DSIOutputMetadataColumnVector Populate(DSIMetadataTableId in_tableId, bool in_isOLEDBClient, bool in_isODBC3,
                                               DSIMetadataSource* in_source = nullptr)
        {
            DSIOutputMetadataColumnVector columns;
            DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                &m_statement, in_tableId, in_isOLEDBClient, in_isODBC3, columns, &m_helper, in_source);
            return columns;
        }

        // Makes one column by its tag, always with DSI_VALUE_FROM_SOURCE. The defaults describe an
        // ODBC 3 client that is neither OLE DB nor the alternate kind, so a test names just the
        // flag it is about.
        AutoPtr<DSIOutputMetadataColumn> Create(DSIMetadataTableId in_tableId, quarn_int32 in_tag,
                                                bool in_isOLEDBClient = false, bool in_isAlternateClient = false,
                                                bool in_isODBC3 = true)
        {
            return DSIOutputMetadataColumnFactory::CreateOutputMetadataColumn(
                &m_statement, in_tableId, in_tag, DSI_VALUE_FROM_SOURCE, &m_helper, in_isOLEDBClient,
                in_isAlternateClient, in_isODBC3);
        }

        void SetClientKind(quarn_int32 in_kind)
        {
            m_environment.SetProperty(DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(in_kind));
        }

        // The length travels as an unsigned 16-bit attribute, so 65535 is the largest a test can
        // set.
        void SetConnectionLength(quarn_int32 in_key, quarn_uint16 in_length)
        {
            m_connection.SetProperty(in_key, AttributeData::MakeNewUInt16AttributeData(in_length));
        }

        // Declaration order matters: each object below is built from the address of an earlier
        // one, and destruction runs in reverse, so none outlives what it points to.
        TestDriver m_driver;
        TestEnvironment m_environment;
        TestConnection m_connection;
        TestStatement m_statement;
        DSIDataEngine::CatalogFunctionHelper m_helper;
    };

    // Lets a test prove who deletes the metadata and how often: the destructor adds one to a
    // counter owned by the test. The counter must outlive the object.
    class CountedColumnMetadata : public DSIColumnMetadata
    {
    public:
        explicit CountedColumnMetadata(int* io_deletions) : m_deletions(io_deletions) {}
        ~CountedColumnMetadata() override { ++*m_deletions; }

    private:
        int* m_deletions;
    };

    // The same deletion counter for type metadata; the pointer is borrowed here too, so declare
    // the counter before whatever may own this object.
    class CountedTypeMetadata : public SqlTypeMetadata
    {
    public:
        CountedTypeMetadata(SqlTypeMetadataFactory* in_factory, int* io_deletions) :
            SqlTypeMetadata(in_factory),
            m_deletions(io_deletions)
        {
        }
        ~CountedTypeMetadata() override { ++*m_deletions; }

    private:
        int* m_deletions;
    };

    /// Hands out, once, the replacement metadata put into its maps.
    class ReplacingSource : public DSIMetadataSource
    {
    public:
        ReplacingSource() : DSIMetadataSource(DSIMetadataRestrictions()) {}

        void CloseCursor() override {}
        // The source has no rows: Move refuses at once, and no cell is ever written.
        bool GetMetadata(quarn_int32, SqlData*, quarn_signed_native, quarn_signed_native) override { return false; }
        bool Move(quarn_int32, quarn_signed_native) override { return false; }

        void GetCustomColumnMetadata(DSICustomTypeMetadataMap& io_typeMetadata,
                                     DSICustomColumnMetadataMap& io_columnMetadata) override
        {
            // Counted before anything is handed over, so a call with empty maps shows up as well.
            ++m_calls;
            for (auto& entry : m_typeMetadata)
            {
                // Assignment by key replaces an entry the caller already has under that tag. The
                // loop leaves the keys in m_typeMetadata, so a second call would assign the
                // moved-from values; refill the maps before reusing the source.
                io_typeMetadata[entry.first] = std::move(entry.second);
            }
            for (auto& entry : m_columnMetadata)
            {
                io_columnMetadata[entry.first] = std::move(entry.second);
            }
        }

        // The test fills these before passing the source on; the key is the tag under which the
        // replacement is handed out.
        DSICustomTypeMetadataMap m_typeMetadata;
        DSICustomColumnMetadataMap m_columnMetadata;
        int m_calls = 0;
    };
}
