// Pages of CQL rows made in a test: the bytes of a RESULT body of rows in
// the native protocol's encoding, which the client library reads as it reads
// a node's pages (cass_result_from_rows_body), and a set of columns with the
// edges of every type the CQL row set decodes itself.
#pragma once

#include "cass_testing.h"

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace CqlFakePage
{
    /// A cell's bytes; nothing for NULL.
    using Cell = std::optional<std::string>;

    template <typename T>
    Cell BigEndian(T in_value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &in_value, sizeof(T));
        std::string out(sizeof(T), '\0');
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            out[i] = static_cast<char>(bytes[sizeof(T) - 1 - i]);
        }
        return out;
    }

    struct FakeColumn
    {
        const char* m_name;
        quarn_uint16 m_type;
        /// The cells of the column; a page's column repeats them to its rows.
        std::vector<Cell> m_cells;
    };

    inline void PutShort(std::string& io_body, quarn_uint16 in_value)
    {
        io_body.push_back(static_cast<char>(in_value >> 8));
        io_body.push_back(static_cast<char>(in_value & 0xFF));
    }

    inline void PutInt(std::string& io_body, quarn_int32 in_value) { io_body += *BigEndian(in_value); }

    inline void PutString(std::string& io_body, const std::string& in_text)
    {
        PutShort(io_body, static_cast<quarn_uint16>(in_text.size()));
        io_body += in_text;
    }

    /// The RESULT body of in_rows rows of the columns, row r of a column
    /// holding its cell r modulo its count.
    inline std::string RowsBody(const std::vector<FakeColumn>& in_columns, size_t in_rows)
    {
        std::string body;
        PutInt(body, 2);  // rows
        PutInt(body, 1);  // one table spec for every column
        PutInt(body, static_cast<quarn_int32>(in_columns.size()));
        PutString(body, "ks");
        PutString(body, "fake");
        for (const FakeColumn& column : in_columns)
        {
            PutString(body, column.m_name);
            PutShort(body, column.m_type);
        }
        PutInt(body, static_cast<quarn_int32>(in_rows));
        for (size_t row = 0; row < in_rows; ++row)
        {
            for (const FakeColumn& column : in_columns)
            {
                const Cell& cell = column.m_cells[row % column.m_cells.size()];
                PutInt(body, cell ? static_cast<quarn_int32>(cell->size()) : -1);
                body += cell.value_or(std::string());
            }
        }
        return body;
    }

    // Cells of the wrong width for a fixed-size type.
    inline const Cell SHORT_CELL = Cell(std::string("\x01\x02\x03", 3));
    inline const Cell LONG_CELL = Cell(std::string(9, '\x7f'));

    /// Every type the block path decodes from the page, and two it stages,
    /// with their edges and a NULL each.
    inline std::vector<FakeColumn> EdgeColumns()
    {
        constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
        constexpr double INF = std::numeric_limits<double>::infinity();
        constexpr quarn_int64 DAY_ZERO = quarn_int64(1) << 31;
        const std::string uuid("\x12\x34\x56\x78\x9a\xbc\x4d\xef\x81\x23\x45\x67\x89\xab\xcd\xef", 16);
        return {
            {"c_int", CASS_VALUE_TYPE_INT,
             {BigEndian(std::numeric_limits<quarn_int32>::min()), BigEndian(std::numeric_limits<quarn_int32>::max()),
              BigEndian(quarn_int32(0)), Cell(), SHORT_CELL, Cell(std::string(5, '\0'))}},
            {"c_bigint", CASS_VALUE_TYPE_BIGINT,
             {BigEndian(std::numeric_limits<quarn_int64>::min()), BigEndian(std::numeric_limits<quarn_int64>::max()),
              Cell(), SHORT_CELL, LONG_CELL}},
            {"c_smallint", CASS_VALUE_TYPE_SMALL_INT,
             {BigEndian(std::numeric_limits<quarn_int16>::min()), BigEndian(std::numeric_limits<quarn_int16>::max()),
              Cell(), SHORT_CELL}},
            {"c_tinyint", CASS_VALUE_TYPE_TINY_INT,
             {BigEndian(std::numeric_limits<quarn_int8>::min()), BigEndian(std::numeric_limits<quarn_int8>::max()), Cell(),
              Cell(std::string(2, '\0'))}},
            {"c_double", CASS_VALUE_TYPE_DOUBLE,
             {BigEndian(-0.0), BigEndian(NaN), BigEndian(INF), BigEndian(-INF), BigEndian(std::numeric_limits<double>::max()),
              BigEndian(std::numeric_limits<double>::denorm_min()), Cell(), Cell(std::string(4, '\0'))}},
            {"c_float", CASS_VALUE_TYPE_FLOAT,
             {BigEndian(-0.0f), BigEndian(std::numeric_limits<float>::quiet_NaN()),
              BigEndian(std::numeric_limits<float>::infinity()), BigEndian(std::numeric_limits<float>::max()), Cell(),
              LONG_CELL}},
            {"c_bool", CASS_VALUE_TYPE_BOOLEAN,
             {Cell(std::string(1, '\0')), Cell(std::string(1, '\1')), Cell(std::string(1, '\x02')), Cell(),
              Cell(std::string(2, '\1'))}},
            {"c_ts", CASS_VALUE_TYPE_TIMESTAMP,
             {BigEndian(quarn_int64(0)), BigEndian(quarn_int64(-1)), BigEndian(quarn_int64(253402300799999)),
              BigEndian(quarn_int64(-62135596800000)), BigEndian(std::numeric_limits<quarn_int64>::min()),
              BigEndian(std::numeric_limits<quarn_int64>::max()), Cell(), SHORT_CELL}},
            {"c_date", CASS_VALUE_TYPE_DATE,
             {BigEndian(quarn_uint32(DAY_ZERO)), BigEndian(quarn_uint32(DAY_ZERO + 2932896)),
              BigEndian(quarn_uint32(DAY_ZERO - 719162)), BigEndian(quarn_uint32(0)),
              BigEndian(std::numeric_limits<quarn_uint32>::max()), Cell(), LONG_CELL}},
            {"c_time", CASS_VALUE_TYPE_TIME,
             {BigEndian(quarn_int64(0)), BigEndian(quarn_int64(86399999999999)), Cell(), SHORT_CELL}},
            {"c_uuid", CASS_VALUE_TYPE_UUID, {Cell(uuid), Cell(std::string(16, '\0')), Cell(), Cell(uuid.substr(0, 15))}},
            {"c_timeuuid", CASS_VALUE_TYPE_TIMEUUID, {Cell(uuid), Cell(), Cell(uuid + "x")}},
            {"c_text", CASS_VALUE_TYPE_VARCHAR,
             {Cell(std::string()), Cell(std::string(1 << 20, 'h')), Cell(std::string("\xff\xfe\xc3 cut", 7)), Cell(),
              Cell(std::string("a\0b", 3))}},
            {"c_ascii", CASS_VALUE_TYPE_ASCII, {Cell("plain"), Cell(std::string("\x80\xff", 2)), Cell()}},
            {"c_blob", CASS_VALUE_TYPE_BLOB, {Cell(std::string()), Cell(std::string("\0\x01\xff", 3)), Cell()}},
            // Staged: read through SqlData on both paths.
            {"c_decimal", CASS_VALUE_TYPE_DECIMAL,
             {Cell(std::string("\0\0\0\x02\x30\x39", 6)), Cell(), Cell(std::string("\0\x01", 2))}},
            {"c_inet", CASS_VALUE_TYPE_INET,
             {Cell(std::string("\x7f\0\0\x01", 4)), Cell(std::string(16, '\x01')), Cell(), SHORT_CELL}},
        };
    }
}
