// Helpers of the temporary-table storage tests: column lists built from SQL
// type codes, typed values for them, and the key of a caught exception.
#pragma once

#include "CaughtException.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace QuarnTemporaryTableTest
{
    using namespace Quarn;
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    /// The width of long columns in the test layouts.
    constexpr quarn_uint32 LONG_COLUMN_WIDTH = 256;

    /// One column: SQL type, size (characters or bytes) and encoding of text.
    struct ColumnSpec
    {
        quarn_int16 m_sqlType;
        quarn_uint32 m_size = 0;
        EncodingType m_encoding = ENC_UTF8;
        bool m_isUnsigned = false;
        const char16_t* m_name = u"C";
    };

    inline SqlTypeMetadataFactory& TypeFactory()
    {
        static SqlTypeMetadataFactory s_factory(ENC_UTF8, ENC_UTF8);
        return s_factory;
    }

    inline AutoPtr<DSIColumn> MakeColumn(const ColumnSpec& in_spec,
                                         TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        AutoPtr<SqlTypeMetadata> metadata(
            TypeFactory().CreateNewSqlTypeMetadata(in_spec.m_sqlType, in_spec.m_isUnsigned, in_ownership));
        AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
        if (metadata->IsCharacterOrBinaryType())
        {
            metadata->SetLengthOrIntervalPrecision(in_spec.m_size);
            metadata->SetEncoding(in_spec.m_encoding);
            columnMetadata->m_columnLength = in_spec.m_size;
        }
        columnMetadata->m_name = in_spec.m_name;
        columnMetadata->m_tableName = u"T";
        return AutoPtr<DSIColumn>(new DSIResultSetColumn(std::move(metadata), std::move(columnMetadata)));
    }

    /// An owning column list.
    inline void AddColumns(DSIResultSetColumns& io_columns, const std::vector<ColumnSpec>& in_specs)
    {
        for (const ColumnSpec& spec : in_specs)
        {
            io_columns.AddColumn(MakeColumn(spec));
        }
    }

    using QuarnTest::KeyOf;

    /// Key and parameters of the ErrorException the call throws.
    template <typename Call>
    std::vector<std::string> Caught(Call in_call)
    {
        return QuarnTest::CaughtError(in_call);
    }
}

#define EXPECT_TT_THROW(statement, key) \
    EXPECT_EQ(std::string(key), ::QuarnTemporaryTableTest::Caught([&] { statement; })[0]) << #statement
