// Single values between the client library's value representation and the
// system's SqlData, read direction: the value a result column shows in the
// current row (or collection element), its conversion into the column's SQL
// type, piece by piece for long character and binary values, and the text
// forms of the values that have no SQL counterpart.
#pragma once

#include "Core/Client/StatementContext.h"
#include "DataEngine/SourceColumnRecord.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "cass.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CODataConverter
    {
    public:
        CODataConverter() = delete;

        // The value of one result column of the context's current row (or
        // element); true when more of it remains beyond what was delivered.
        static bool RetrieveData(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn, Support::SqlData* io_data,
                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize,
                                 StatementContext& in_context, Support::ILogger* in_log);

        // A date or timestamp beyond the years the driver holds (-32768 to
        // 32767) is refused (22008) where it is decoded, before its column is
        // known: given that refusal, throws it again naming the column; any
        // other error is left to the caller, who throws it on.
        static void NameColumnOf(const Support::ErrorException& in_error, const Support::quarn_wstring& in_column);

        // Given the refusal of a decimal or varint with more digits than the
        // engine holds, throws it again as a NumberTextException that carries
        // the value's bytes, from which a reader that only hands the value on
        // (a character buffer takes it whole) makes its exact text; returns
        // for any other error, or a value too long to have a text.
        static void AddNumberText(const Support::ErrorException& in_error, const CassValue* in_value);

        // The digits of a number's text past the engine's that are still
        // made: the text is made by repeated division, whose cost grows with
        // the square of the digits.
        static constexpr size_t MAX_NUMBER_TEXT_DIGITS = 10000;

        // Whether big-endian two's complement bytes may have a text of at
        // most MAX_NUMBER_TEXT_DIGITS digits, judged from their length alone.
        static bool MayHaveNumberText(const cass_byte_t* in_bytes, size_t in_size);

        // The exact decimal text of big-endian two's complement bytes at a
        // scale ("-12.5", "0.001", "1200"), or false past
        // MAX_NUMBER_TEXT_DIGITS digits.
        static bool NumberText(const cass_byte_t* in_bytes, size_t in_size, cass_int32_t in_scale,
                               std::string& out_text);

        // The name of a column of a result; empty when there is none.
        static Support::quarn_wstring ResultColumnName(const CassResult* in_result, size_t in_column);

        // One value into the SQL type; in_maxSize -1 asks for all that remains.
        static bool ConvertCassValueToSqlData(quarn_int32 in_valueType, const CassValue* in_value,
                                              quarn_int16 in_sqlType, Support::SqlData* io_data,
                                              quarn_signed_native in_offset, quarn_signed_native in_maxSize,
                                              Support::ILogger* in_log);

        // The fixed-size SQL types: a non-null value into out_value in the
        // form RetrieveData stores it; false for any other SQL type.
        static bool DecodeFixedValue(const CassValue* in_value, quarn_int16 in_sqlType, void* out_value,
                                     Support::ILogger* in_log);

        // The size of the value DecodeFixedValue writes for a column of this
        // Cassandra type shown as this SQL type, when a block fetch takes it
        // straight from the page; 0 for the pairs that go through SqlData.
        static quarn_size_t GetDirectValueSize(quarn_int32 in_valueType, quarn_int16 in_sqlType);

        // Whether the column's values are the page's own bytes (text, ascii
        // and blob shown as character or binary data).
        static bool IsDirectBytesPair(quarn_int32 in_valueType, quarn_int16 in_sqlType);

        // The bytes of a non-null character or binary value where they lie in
        // the page, valid while the page lives.
        static void ReadDirectBytes(const CassValue* in_value, quarn_int16 in_sqlType, const cass_byte_t*& out_bytes,
                                    size_t& out_size, Support::ILogger* in_log);

        // The text form of a value in CQL's notation, whole: a collection,
        // tuple or user-defined type longer than its column is not cut here
        // (a short buffer gets it in pieces, with truncation reported).  The
        // output is replaced.
        static void ConvertCassValueToString(quarn_int32 in_valueType, const CassValue* in_value,
                                             Support::quarn_string& out_text);

        // These append to the output.
        static void ConvertCollectionToString(quarn_int32 in_valueType, const CassValue* in_value,
                                              Support::quarn_string& io_text);
        // A duration (an item of a tuple or a collection, a field of a user
        // type) as CQL writes its literal: 1y2mo3d4h5m6s7ms8us9ns.
        static void ConvertDurationToString(const CassValue* in_value, Support::quarn_string& io_text);
        static void ConvertTupleToString(const CassValue* in_value, Support::quarn_string& io_text);
        static void ConvertUdtToString(const CassValue* in_value, Support::quarn_string& io_text);

        // A time (nanoseconds of the day) and a timestamp (milliseconds
        // since the epoch) as CQL literals inside a composite value:
        // quoted, the time with its nanoseconds when there are any, the
        // timestamp with its milliseconds when there are any and its zone.
        static Support::quarn_string TimeLiteral(cass_int64_t in_nanoseconds);
        static Support::quarn_string TimestampLiteral(cass_int64_t in_milliseconds);
        // A decimal as the CQL literal of its value and scale: the digits at
        // a scale of 0 or more (1.50), the unscaled digits and the exponent
        // at a negative one (1E+20, -15E+2), as CQL reads them back.
        static Support::quarn_string DecimalLiteral(const Support::TDWExactNumericType& in_value);

        // The address text; the output is replaced.
        static void ConvertCassInetToString(const CassInet& in_inet, Support::quarn_string& out_text);

        // The text form of an address into out_text (room for an IPv6
        // address and its terminator); its length, 0 for an empty address.
        static quarn_size_t FormatCassInet(const CassInet& in_inet, char* out_text);

        // Room for the text of any address FormatCassInet writes.
        static constexpr quarn_size_t INET_TEXT_CAPACITY = 46;

        // ---- write direction ----
        // Binds the record's values to parameter in_index of the context's
        // bound statement, or, without a context, appends them to the
        // collection; a user-defined-type record becomes one value made field
        // by field.  Every refusal of the client library is an error
        // ("COConvertFailed"): a value is never silently left unbound.
        static void PushParameter(StatementContext* io_context, quarn_uint16 in_index, CassCollection* io_collection,
                                  const SourceColumnRecord& in_record, bool in_isOdbc3, Support::ILogger* in_log,
                                  CassSession* in_session);

        // The address in the text (dotted IPv4 or IPv6 form; no name
        // resolution).
        static CassInet ConvertStringToCassInet(const Support::quarn_string& in_text);

        // The unscaled value of the exact numeric as the two's-complement
        // bytes Cassandra takes, most significant first and no more of them
        // than the sign needs.  A decimal's scale may change (trimmed
        // trailing zero digits, or a zero to scale 0); any other value is
        // made whole at scale 0.
        static void ConvertNumericToVarint(Support::TDWExactNumericType& io_value, bool in_forDecimal, bool in_trim,
                                           std::vector<cass_byte_t>& out_bytes);

        // The sixteen bytes of the GUID in network order.
        static CassUuid ConvertGuidToCassUuid(const Support::QuarnGuid& in_guid);

        // The one place every result of the client library's binding,
        // setting and appending passes through: a refusal is logged and
        // raised as "COConvertFailed".
        static void CheckHandedOver(CassError in_result, quarn_int16 in_sqlType, Support::ILogger* in_log);

    private:
        // RetrieveData without the column's name in its refusals.
        static bool RetrieveCell(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn, Support::SqlData* io_data,
                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize,
                                 StatementContext& in_context, Support::ILogger* in_log);
    };
}
}
