// A statement of the data store interface's smallest kind with a data engine
// of the tests' own over it, for the tests of the engine-backed data engine,
// its context and its executor.
#pragma once

#include "../../DSI/Core/DSITestObjects.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/DSIExtTypeInfoMetadataSource.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace QuarnDsiExtFrameTest
{
    using namespace Quarn::SQLEngine;
    using namespace QuarnDsiCoreTest;

    /// Lists VARCHAR twice: as 12 first, then the wide type (-9) under the
    /// same name in lower case.
    class TwoVarcharTypeInfo : public DSIExtTypeInfoMetadataSource
    {
    public:
        TwoVarcharTypeInfo() : DSIExtTypeInfoMetadataSource({}, true) {}

    protected:
        // Sorts rows by their SQL type code and fills in a name only where the test needs one. The
        // order of the two VARCHAR entries comes from the base class's walk, not from the tests
        // made here.
        DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) override
        {
            if (12 == io_row.m_dataType)
            {
                io_row.m_typeName = quarn_wstring(u"VARCHAR");
                return TYPE_INFO_EMIT;
            }
            if (-9 == io_row.m_dataType)
            {
                io_row.m_typeName = quarn_wstring(u"varchar");
                return TYPE_INFO_EMIT;
            }
            // Type 4, the ODBC integer, is emitted with the name its row arrived with, because
            // m_typeName is left alone on this path. Every other code is skipped.
            return (4 == io_row.m_dataType) ? TYPE_INFO_EMIT : TYPE_INFO_SKIP;
        }
    };

    /// Names a fixed list of procedures, in the order given, and no table.
    class ProcedureListHelper : public DSIExtMetadataHelper
    {
    public:
        // The list is taken by value and moved into the member, so the helper walks its own copy
        // and the caller's list may go away.
        explicit ProcedureListHelper(std::vector<DSIExtMetadataIdentifier> in_procedures)
            : m_procedures(std::move(in_procedures))
        {
        }

        bool GetNextTable(DSIExtMetadataIdentifier&) override { return false; }

        // Hands out one entry per call and steps m_next. With two procedures the calls give entry
        // 0, then entry 1, then false. At the end out_identifier is left untouched, and since
        // nothing resets m_next, a second walk needs a new helper.
        bool GetNextProcedure(DSIExtMetadataIdentifier& out_identifier) override
        {
            if (m_next >= m_procedures.size())
            {
                return false;
            }
            out_identifier = m_procedures[m_next++];
            return true;
        }

    private:
        std::vector<DSIExtMetadataIdentifier> m_procedures;
        size_t m_next = 0;
    };

    /// A data engine with no tables but the ones it is told to have.
    class TinyEngine : public DSIExtSqlDataEngine
    {
    public:
        TinyEngine(IStatement* in_statement, bool in_useDefaults) : DSIExtSqlDataEngine(in_statement, in_useDefaults) {}

        // Records the table name and returns an empty pointer, so no table opens through this
        // engine. The catalog, schema and last argument are not recorded.
        SharedPtr<DSIExtResultSet> OpenTable(const quarn_wstring&, const quarn_wstring&, const quarn_wstring& in_table,
                                             quarn_int32) override
        {
            m_opened.push_back(in_table);
            return {};
        }

        using DSIExtSqlDataEngine::MakeNewMetadataTable;
        // Only the type information has a source here; any other id gets an empty pointer. The
        // using-declaration above keeps the base class's other overloads callable, which this
        // override would otherwise hide.
        AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_id, const DSIMetadataRestrictions&,
                                                        const quarn_wstring&, const quarn_wstring&, bool) override
        {
            if (DSI_MDT_TYPE_INFO == in_id)
            {
                return AutoPtr<DSIMetadataSource>(new TwoVarcharTypeInfo());
            }
            return {};
        }

        // Table names in the order they were asked for; a name asked for twice appears twice.
        std::vector<quarn_wstring> m_opened;
    };

    /// Driver, environment, connection and statement, with the process's
    /// value factories.
    class FrameFixture : public ::testing::Test
    {
    protected:
        // Each object is given the address of the one before it. Members are built in the order of
        // their declarations below, whatever this list says, so a change of order there could pass
        // on an object that is not yet built.
        FrameFixture() : m_factories(m_driver), m_environment(&m_driver), m_connection(&m_environment), m_statement(&m_connection)
        {
        }

        // Builds a new engine on each call. It is handed a plain pointer to the fixture's
        // statement, so release it before the fixture is torn down.
        Quarn::Support::AutoPtr<TinyEngine> MakeEngine(bool in_useDefaults = true)
        {
            return Quarn::Support::MakeAutoPtr<TinyEngine>(&m_statement, in_useDefaults);
        }

        /// Text as it reads, numbers in decimal, NULL as "<NULL>".
        std::string ReadCell(IResult* in_result, quarn_uint16 in_column)
        {
            DSIColumn* column = in_result->GetSelectColumns()->GetColumn(in_column);
            // The value is created from the column's own metadata, so the branches below can
            // choose how to read the buffer from that same metadata.
            AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(column->GetMetadata());
            in_result->RetrieveData(in_column, data.Get(), static_cast<quarn_uint64>(0), Quarn::DSI::RETRIEVE_ALL_DATA);
            // NULL has to be settled first, because the buffer holds no meaningful bytes for it.
            if (data->IsNull())
            {
                return "<NULL>";
            }
            if (data->GetMetadata()->IsAnyCharacterType())
            {
                // Decodes with the encoding the metadata names and returns UTF-8, so narrow and
                // wide columns can both be compared with plain literals.
                return quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                     data->GetMetadata()->GetEncoding())
                    .GetAsAnsiString(ENC_UTF8);
            }
            // The width decides how many bytes are read. A 2-byte -9 read as four bytes would take
            // in two bytes that are not part of the value. What is neither text nor 2 bytes long
            // is read as a 32-bit integer, so ask only for columns of these three kinds.
            if (sizeof(quarn_int16) == data->GetMetadata()->GetOctetLength())
            {
                quarn_int16 value = 0;
                // Copying the bytes out avoids assuming that the buffer is aligned for the integer
                // type.
                std::memcpy(&value, data->GetBuffer(), sizeof(value));
                return std::to_string(value);
            }
            quarn_int32 value = 0;
            std::memcpy(&value, data->GetBuffer(), sizeof(value));
            return std::to_string(value);
        }

        std::vector<std::string> ReadRows(IResult* in_result, const std::vector<quarn_uint16>& in_columns)
        {
            std::vector<std::string> rows;
            // Moves before it reads, so the cursor must still stand before the first row wanted.
            // The loop uses up the rest of the result.
            while (in_result->Move(DSI_DIR_NEXT, 0))
            {
                std::string row;
                for (const quarn_uint16 column : in_columns)
                {
                    // Cells "a", "4" and "<NULL>" become "a|4|<NULL>", in the order of in_columns
                    // rather than that of the result.
                    row += (row.empty() ? "" : "|") + ReadCell(in_result, column);
                }
                rows.push_back(row);
            }
            return rows;
        }

        struct Encodings
        {
            Encodings() { SetStartupEncodings(); }
        };

        // Declared first so that the startup encodings are set before the driver and the factories
        // are constructed. A call in the fixture's constructor body would come after all of them.
        Encodings m_encodings;
        TestDriver m_driver;
        ProcessFactoriesGuard m_factories;
        TestEnvironment m_environment;
        TestConnection m_connection;
        TestStatement m_statement;
    };

    /// The message key of what the call throws, "no error" when it throws nothing.
    inline std::string ErrorKey(const std::function<void()>& in_call, std::string* out_firstParameter = nullptr)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            // The out parameter is written only when the error carries parameters; otherwise it
            // keeps the caller's value. Exceptions of types other than ErrorException pass through
            // to the test.
            if ((nullptr != out_firstParameter) && !e.GetParameterTexts().empty())
            {
                *out_firstParameter = e.GetParameterTexts()[0].GetAsAnsiString(ENC_UTF8);
            }
            return e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
        }
        return "no error";
    }

    inline AttributeData* Text(const char16_t* in_text)
    {
        return AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_text));
    }
}
