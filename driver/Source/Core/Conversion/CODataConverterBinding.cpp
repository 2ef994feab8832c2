// The write direction of the value conversion: SQL typed values into the
// parameters of bound statements, the fields of user-defined-type values and
// the items of collections.  Every call into the client library is checked:
// a refused value is an error, never a parameter silently left unbound.
#include "Core/Conversion/CODataConverter.h"

#include "Core/Client/CassHandle.h"
#include "Core/Client/ClientErrors.h"
#include "Core/Calendar/COCalendar.h"
#include "Core/DSI/COError.h"
#include "Core/DataParser/CODataParser.h"
#include "DataEngine/COTypeMapper.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <arpa/inet.h>

#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        using Support::quarn_string;
        using Support::quarn_wstring;
        using Support::SqlData;

        constexpr const char* BINDING_NAMESPACE = "Quarn::ZizedovirIROZ";
        constexpr const char* BINDING_CLASS = "CODataConverter";
        // Serves twice: as the longest IPv6 text given to inet_pton, and as the number of
        // characters of a refused text that its error message quotes.
        constexpr size_t MAX_IPV6_TEXT = 65;

        using CassUserTypeHandle = CassHandle<CassUserType, cass_user_type_free>;

        // The two texts fill the message: the SQL type as a number, then the reason. It must not
        // return: the default case of HandValue would otherwise go on with its result still
        // CASS_OK, and the value would count as written.
        [[noreturn]] void ThrowConvertFailed(const quarn_wstring& in_first, const quarn_wstring& in_second)
        {
            ThrowCOError("COConvertFailed", {in_first, in_second});
        }

        // Where the values of one PushParameter call go: a field of the
        // user-defined-type value by name, a parameter of the statement by
        // index, or the end of the collection.
        struct BindTarget
        {
            // The pointers are borrowed from PushParameter and its caller; the target frees none
            // of them. PushParameter sets one destination per value: the user type, the statement
            // or the collection.
            CassUserType* m_userType = nullptr;
            // Must be set whenever m_userType is, because Hand reads through it without a test. It
            // points at a name in the record, or at an empty name that lives as long as the
            // program.
            const quarn_string* m_field = nullptr;
            CassStatement* m_statement = nullptr;
            size_t m_index = 0;
            CassCollection* m_collection = nullptr;
            // For the schema of composite values given as text.
            CassSession* m_session = nullptr;
            // The statement's, for the fraction cut of a timestamp in such
            // a text (none for an element of a collection's virtual table).
            Support::IWarningListener* m_warningListener = nullptr;

            // Collection is what remains when the other two are absent, so this is true even if
            // m_collection itself is null. PushParameter tests the collection pointer separately
            // for that reason.
            bool IsCollection() const { return (nullptr == m_userType) && (nullptr == m_statement); }

            // One of the three setters, whichever the target is; a collection
            // target without an appender (null) receives nothing.
            template <typename UdtFn, typename BindFn, typename AppendFn>
            CassError Hand(UdtFn in_udt, BindFn in_bind, AppendFn in_append) const
            {
                // The user type comes first: while its fields are being filled, nothing may go to
                // the statement, which gets the finished value once at the end of PushParameter.
                if (nullptr != m_userType)
                {
                    return in_udt(m_userType, m_field->c_str(), m_field->size());
                }
                if (nullptr != m_statement)
                {
                    return in_bind(m_statement, m_index);
                }
                // The pointer is passed on untested. PushParameter leaves out a value before it
                // gets this far when there is no collection to append to.
                return in_append(m_collection);
            }
        };

// Pastes the suffix into the names of three client functions, so (target, int32, value) calls
// cass_user_type_set_int32_by_name_n, cass_statement_bind_int32 or cass_collection_append_int32.
// The further arguments are evaluated inside the lambdas, where u, n, l, s, i and c are already
// taken: a caller's variable of such a name would be hidden by the lambda's own parameter.
#define QUARN_HAND(target, suffix, ...)                                                                            \
    (target).Hand(                                                                                                 \
            [&](CassUserType* u, const char* n, size_t l) { return cass_user_type_set_##suffix##_by_name_n(u, n, l, __VA_ARGS__); }, \
            [&](CassStatement* s, size_t i) { return cass_statement_bind_##suffix(s, i, __VA_ARGS__); },          \
            [&](CassCollection* c) { return cass_collection_append_##suffix(c, __VA_ARGS__); })

        // An unchecked cast: T must be the type that the value's SQL type stores in its buffer,
        // and the buffer must not be null, which PushParameter ensures by turning null values away
        // earlier. The reference points into the value and must not outlive it.
        template <typename T>
        const T& ValueAs(const SqlData& in_data)
        {
            return *static_cast<const T*>(in_data.GetBuffer());
        }

        // Shared by decimals and varints: the digit limit and the metadata's
        // precision. The limit is the engine's own, so that a value the engine
        // holds is written whole (a value of more digits than its type
        // describes widens the metadata's precision) and one it cannot hold
        // (an exponent past its digits) is out of range, one state for both
        // wherever the value comes from.
        void WidenPrecision(const Support::TDWExactNumericType& in_value, Support::SqlTypeMetadata* io_metadata)
        {
            const quarn_int32 precision = in_value.GetPrecision();
            if (precision > Support::TDWExactNumericType::MAX_NUMERIC_DIGITS)
            {
                throw Support::SupportException(Support::SupportError(Support::QU_ERR_NUMERIC_VAL_OUT_OF_RANGE));
            }
            // The precision is only raised, never lowered: a value of 12 digits against metadata
            // of 10 sets 12, one of 8 digits leaves 10.
            if ((nullptr != io_metadata) && (precision > io_metadata->GetPrecision()))
            {
                io_metadata->SetPrecision(static_cast<quarn_int16>(precision));
            }
        }

        // The text of a character value in UTF-8, whatever the value's
        // encoding.
        quarn_string CharacterValueText(const SqlData& in_data)
        {
            const Support::SqlTypeMetadata* metadata = in_data.GetMetadata();
            const Support::EncodingType encoding = metadata->GetEncoding();
            const char* bytes = static_cast<const char*>(in_data.GetBuffer());
            // UTF-8 and ASCII bytes are taken as they stand, without a check that they really are
            // such text; RefuseTextNotOfType does that later for plain text columns. A null buffer
            // gives an empty text.
            if ((Support::ENC_UTF8 == encoding) || (Support::ENC_US_ASCII == encoding) || (nullptr == bytes))
            {
                return quarn_string(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : in_data.GetLength());
            }
            // Other encodings are decoded to a wide string first and then written out as UTF-8, so
            // the code that follows deals with one encoding only.
            return quarn_wstring(bytes, static_cast<quarn_int32>(in_data.GetLength()), encoding)
                    .GetAsAnsiString(Support::ENC_UTF8);
        }

        // Composite values given as text need the literal parser, which
        // builds them from their element and field types.
        [[noreturn]] void RefuseCompositeText(const quarn_string& in_text, const SourceColumnRecord& in_record,
                                              const quarn_string& in_field, Support::ILogger* in_log)
        {
            // The error thrown below carries no parameters, so this entry is where the text, the
            // field and the type name are told. The field is empty for a value outside a
            // user-defined type.
            if (nullptr != in_log)
            {
                in_log->LogError(BINDING_NAMESPACE, BINDING_CLASS, "PushParameter", "%s %s %s", in_text.c_str(),
                                 in_field.c_str(), in_record.m_typeName.c_str());
            }
            ThrowCOError("COInvalidCustomerInput");
        }

        // The position (from 1) of the first byte that starts no UTF-8
        // character of the text, or 0 when the text is UTF-8 throughout
        // (shortest forms, no surrogates, nothing past U+10FFFF).
        size_t FirstNonUtf8Byte(const quarn_string& in_text)
        {
            // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and
            // every one of them would pass the ASCII test below.
            const auto* bytes = reinterpret_cast<const unsigned char*>(in_text.data());
            const size_t size = in_text.size();
            size_t i = 0;
            while (i < size)
            {
                const unsigned lead = bytes[i];
                size_t length = 0;
                quarn_uint32 low = 0;
                if (lead < 0x80)
                {
                    ++i;
                    continue;
                }
                // Leads start at 0xC2 because 0xC0 and 0xC1 could begin only overlong forms of
                // ASCII characters. They fall to the last branch, together with stray continuation
                // bytes (0x80 to 0xBF) and leads from 0xF5 up, which would lie past U+10FFFF.
                if ((lead >= 0xC2) && (lead <= 0xDF))
                {
                    length = 2;
                    low = 0x80;
                }
                else if ((lead >= 0xE0) && (lead <= 0xEF))
                {
                    length = 3;
                    low = 0x800;
                }
                else if ((lead >= 0xF0) && (lead <= 0xF4))
                {
                    length = 4;
                    low = 0x10000;
                }
                else
                {
                    return i + 1;
                }
                // A character cut off by the end of the text is reported at its lead byte. The
                // test must come before the loop below, which would otherwise read past the end.
                if (i + length > size)
                {
                    return i + 1;
                }
                // The shift leaves just the payload bits of the lead: mask 0x1F for two bytes,
                // 0x0F for three, 0x07 for four. For E2 82 AC the code grows from 0x2 to 0x82 to
                // 0x20AC, the euro sign.
                quarn_uint32 code = lead & (0x7F >> length);
                for (size_t k = 1; k < length; ++k)
                {
                    if (0x80 != (bytes[i + k] & 0xC0))
                    {
                        return i + 1;
                    }
                    code = (code << 6) | (bytes[i + k] & 0x3F);
                }
                // Well-formed bytes can still spell a forbidden code: E0 80 AF gives 0x2F, below
                // the 0x800 that three bytes must reach; ED A0 80 gives the surrogate 0xD800; F4
                // 90 80 80 gives 0x110000.
                if ((code < low) || (code > 0x10FFFF) || ((code >= 0xD800) && (code <= 0xDFFF)))
                {
                    return i + 1;
                }
                i += length;
            }
            return 0;
        }

        // Text bound for a text, varchar or ascii column is that type's text:
        // bytes that are no UTF-8 (or no ASCII) are refused here (22018)
        // rather than by the node.
        void RefuseTextNotOfType(const quarn_string& in_text, quarn_int32 in_cassType)
        {
            // Types other than ascii, text and varchar pass through here unchecked.
            if (CASS_VALUE_TYPE_ASCII == in_cassType)
            {
                for (size_t i = 0; i < in_text.size(); ++i)
                {
                    if (0 != (static_cast<unsigned char>(in_text[i]) & 0x80))
                    {
                        // Positions count bytes from 1, as in the UTF-8 check: for "ab" followed
                        // by a byte of 0xC3 the message names 3.
                        ThrowCOError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "COTextNotAscii",
                                     {Support::NumberConverter::ConvertUInt64ToWString(i + 1)});
                    }
                }
                return;
            }
            if ((CASS_VALUE_TYPE_TEXT == in_cassType) || (CASS_VALUE_TYPE_VARCHAR == in_cassType))
            {
                // Zero means no bad byte, which is why FirstNonUtf8Byte counts from 1: a bad first
                // byte would otherwise look like a good text.
                if (const size_t position = FirstNonUtf8Byte(in_text))
                {
                    ThrowCOError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "COTextNotUtf8",
                                 {Support::NumberConverter::ConvertUInt64ToWString(position)});
                }
            }
        }

        // The parse of a composite value's text, whose numbers that no
        // element holds are 22003 and whose elements that are no number, or
        // no blob's hexadecimal digits, are 22018, each in words naming the
        // value's type, rather than a general error of the reader.
        template <typename Parse>
        void ParseCompositeText(Parse&& in_parse, const SourceColumnRecord& in_record)
        {
            // Made before the parse because every handler names it. A record without a type name
            // gets a general word, so that the message is not left with a gap.
            const quarn_wstring type(in_record.m_typeName.empty() ? quarn_string("collection or tuple")
                                                                  : in_record.m_typeName);
            try
            {
                in_parse();
            }
            catch (const Support::NumberConversionOutOfRangeException& e)
            {
                // The exception's first text, if it has one, goes into the message after the type.
                // The emptiness test is needed because an exception without texts would otherwise
                // be indexed past its end.
                ThrowCOError(Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "COCompositeNumberOutOfRange",
                             {type,
                              e.GetParameterTexts().empty() ? quarn_wstring() : e.GetParameterTexts()[0]});
            }
            catch (const Support::NumberConversionInvalidDataException& e)
            {
                ThrowCOError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "COCompositeNumberInvalid",
                             {type,
                              e.GetParameterTexts().empty() ? quarn_wstring() : e.GetParameterTexts()[0]});
            }
            catch (const Support::ErrorException& e)
            {
                // A blob element whose digits are no hexadecimal bytes.
                const quarn_wstring& key = e.GetLocalizableDiagnostic().GetMessageKey();
                // Only these two message keys are translated; any other error goes on unchanged
                // with its own type and state. The match is by key text, so if a key is renamed,
                // its error passes through as a general one again.
                if ((quarn_wstring(u"DSIHexToBinaryConversionInvalidCharacterError") != key) &&
                    (quarn_wstring(u"DSIHexToBinaryConversionOddLengthError") != key))
                {
                    throw;
                }
                ThrowCOError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "COCompositeBlobInvalid", {type});
            }
        }

        // A timestamp in a composite value's text holds milliseconds: the
        // digits past them that went are told with 01S07, as a timestamp
        // written alone is.
        void TellFractionCut(bool in_cut, const BindTarget& in_target)
        {
            // A warning, not an error: both callers get here only after the value has been handed
            // over or set into its field, so a refused value gives its error without this warning
            // beside it. Without a listener the cut goes untold.
            if (in_cut && (nullptr != in_target.m_warningListener))
            {
                Support::ConversionUtilities::CheckConversionResultUnsafe(
                        in_target.m_warningListener,
                        &Support::ConversionResult::MAKE_FRACTIONAL_TRUNCATION(Support::CONV_INFO_BELOW), 0, -1);
            }
        }

        // The types whose text form is a literal to be parsed into elements or fields, rather than
        // a string to be passed on.
        bool IsCompositeType(quarn_int32 in_type)
        {
            return (CASS_VALUE_TYPE_LIST == in_type) || (CASS_VALUE_TYPE_SET == in_type) ||
                   (CASS_VALUE_TYPE_MAP == in_type) || (CASS_VALUE_TYPE_TUPLE == in_type) ||
                   (CASS_VALUE_TYPE_UDT == in_type);
        }

        // Decides by the column's type, not by the character SQL type, and in this order: inet,
        // uuid, plain text, a whole composite value, a composite field of a user-defined type, and
        // last a plain text field. The early returns matter, as each later step assumes that the
        // earlier ones did not apply. Each path does its own error check, so the caller does none.
        void HandCharacter(const SqlData& in_data, const SourceColumnRecord& in_record, size_t in_element,
                           const BindTarget& in_target, Support::ILogger* in_log)
        {
            const quarn_int16 sqlType = in_data.GetMetadata()->GetSqlType();
            // The column's real type comes from the custom subcode, since an inet or uuid column
            // arrives here as character data. The SQL type is used from here on only to name the
            // value in errors.
            const quarn_int32 cassType = COTypeMapper::GetCassTypeForSubcode(in_data.GetMetadata()->GetCustomTypeSubcode());
            const quarn_string text = CharacterValueText(in_data);

            if (CASS_VALUE_TYPE_INET == cassType)
            {
                const CassInet inet = CODataConverter::ConvertStringToCassInet(text);
                CODataConverter::CheckHandedOver(QUARN_HAND(in_target, inet, inet), sqlType, in_log);
                return;
            }
            if ((CASS_VALUE_TYPE_UUID == cassType) || (CASS_VALUE_TYPE_TIMEUUID == cassType))
            {
                const Support::TDWGuid guid(text.c_str(), text.size(), true);
                const CassUuid uuid = CODataConverter::ConvertGuidToCassUuid(guid.GetGuid());
                CODataConverter::CheckHandedOver(QUARN_HAND(in_target, uuid, uuid), sqlType, in_log);
                return;
            }
            // A record without data type information is written as plain text even if its value
            // type is a composite one. Records of a user-defined type always go past this block to
            // the field handling further down.
            if (!in_record.m_isUserDefinedType &&
                ((nullptr == in_record.m_dataType) || !IsCompositeType(in_record.m_valueType)))
            {
                RefuseTextNotOfType(text, cassType);
                CODataConverter::CheckHandedOver(
                        in_target.Hand(
                                [&](CassUserType*, const char*, size_t) { return CASS_OK; },
                                [&](CassStatement* s, size_t i) {
                                    // The length is passed along, so a text with a zero byte
                                    // inside it is written whole instead of ending there.
                                    return cass_statement_bind_string_n(s, i, text.data(), text.size());
                                },
                                [&](CassCollection* c) {
                                    return cass_collection_append_string_n(c, text.data(), text.size());
                                }),
                        sqlType, in_log);
                return;
            }
            // A composite value given as its literal text: the parser builds
            // it from the record's element and field types.
            CassSchemaHandle schema;
            // The schema is taken only after plain text has returned, so ordinary strings do not
            // pay for it. The handle keeps the snapshot alive until the parse below is over and
            // then frees it.
            if (nullptr != in_target.m_session)
            {
                // Has to come before the client library is asked anything about this session.
                RefuseSessionOfOtherProcess(in_target.m_session);
                schema.Reset(cass_session_get_schema_meta(in_target.m_session));
            }
            if (!in_record.m_isUserDefinedType)
            {
                // The nested records give the parser the element types. Without them it could not
                // tell, for instance, numbers from strings, so the text is refused.
                if (in_record.m_nestedRecords.empty())
                {
                    RefuseCompositeText(text, in_record, quarn_string(), in_log);
                }
                COValueHolder holder;
                bool cut = false;
                ParseCompositeText([&] {
                    cut = CODataParser::ConvertStringToCassUdtObject(holder, in_record, &text, 0, schema.Get(), in_log);
                }, in_record);
                CassError result = CASS_OK;
                if (nullptr != in_target.m_statement)
                {
                    // The first member that the parser filled decides which setter runs. If it
                    // filled none, the text held no value, and null is bound so that the parameter
                    // is not left unbound.
                    result = (nullptr != holder.m_collection)
                                     ? cass_statement_bind_collection(in_target.m_statement, in_target.m_index,
                                                                      holder.m_collection)
                                     : ((nullptr != holder.m_tuple)
                                                ? cass_statement_bind_tuple(in_target.m_statement, in_target.m_index,
                                                                            holder.m_tuple)
                                                : ((nullptr != holder.m_userType)
                                                           ? cass_statement_bind_user_type(in_target.m_statement,
                                                                                           in_target.m_index,
                                                                                           holder.m_userType)
                                                           : cass_statement_bind_null(in_target.m_statement,
                                                                                      in_target.m_index)));
                }
                else if (nullptr != in_target.m_collection)
                {
                    // The same choice for an element of an outer collection, except that an absent
                    // value appends nothing, just as PushParameter leaves null values out of
                    // collections.
                    result = (nullptr != holder.m_collection)
                                     ? cass_collection_append_collection(in_target.m_collection, holder.m_collection)
                                     : ((nullptr != holder.m_tuple)
                                                ? cass_collection_append_tuple(in_target.m_collection, holder.m_tuple)
                                                : ((nullptr != holder.m_userType)
                                                           ? cass_collection_append_user_type(in_target.m_collection,
                                                                                              holder.m_userType)
                                                           : CASS_OK));
                }
                CODataConverter::CheckHandedOver(result, sqlType, in_log);
                TellFractionCut(cut, in_target);
                return;
            }
            // One arm is a temporary, so the expression yields a copy, which the reference keeps
            // alive to the end of the function. An index past the names gives an empty name, and
            // one past the types gives type 0, which is not composite.
            const quarn_string& field =
                    (in_element < in_record.m_fieldNames.size()) ? in_record.m_fieldNames[in_element] : quarn_string();
            const quarn_int32 fieldType =
                    (in_element < in_record.m_fieldTypes.size()) ? in_record.m_fieldTypes[in_element] : 0;
            if (IsCompositeType(fieldType))
            {
                // A composite field needs a nested record of its own, and that record needs the
                // records of its elements. The size is tested first, as the second test indexes
                // with it.
                if ((in_element >= in_record.m_nestedRecords.size()) ||
                    in_record.m_nestedRecords[in_element].m_nestedRecords.empty())
                {
                    RefuseCompositeText(text, in_record, field, in_log);
                }
                // The field is set into the value being built, which stays
                // the caller's.
                COValueHolder holder;
                // Only lent to the holder: the user type handle in PushParameter frees this value,
                // so the holder must have let go of it before it is destroyed, on every way out of
                // this block.
                holder.m_userType = in_target.m_userType;
                bool cut = false;
                try
                {
                    ParseCompositeText([&] {
                        cut = CODataParser::ConvertStringToCassUdtObject(holder, in_record.m_nestedRecords[in_element],
                                                                         &text, static_cast<quarn_uint16>(in_element),
                                                                         schema.Get(), in_log);
                    }, in_record.m_nestedRecords[in_element]);
                }
                catch (...)
                {
                    // The way out by exception. Without this the holder would still have the value
                    // when the stack unwinds, and it would be released twice.
                    holder.m_userType = nullptr;
                    throw;
                }
                // Let go before the warning is told, so that the holder is already empty should
                // the listener throw.
                holder.m_userType = nullptr;
                TellFractionCut(cut, in_target);
                return;
            }
            CODataConverter::CheckHandedOver(cass_user_type_set_string_by_name_n(in_target.m_userType, field.c_str(),
                                                                                 field.size(), text.data(), text.size()),
                                             sqlType, in_log);
        }

        // Requires a value that is not null. The cases pick the setter by SQL type and leave its
        // result for the one check at the end; character values return early because HandCharacter
        // checks its own calls. The value is not const because decimals and varints may widen the
        // precision in its metadata.
        void HandValue(SqlData& io_data, const SourceColumnRecord& in_record, size_t in_element,
                       const BindTarget& in_target, Support::ILogger* in_log)
        {
            Support::SqlTypeMetadata* metadata = io_data.GetMetadata();
            const quarn_int16 sqlType = metadata->GetSqlType();
            CassError result = CASS_OK;
            switch (sqlType)
            {
            case SQL_BIT:
            {
                // Only a stored 1 is true; any other number, such as 2, is written as false.
                const cass_bool_t value = (1 == ValueAs<quarn_uint8>(io_data)) ? cass_true : cass_false;
                result = QUARN_HAND(in_target, bool, value);
                break;
            }
            case SQL_TINYINT:
            {
                const cass_int8_t value = ValueAs<cass_int8_t>(io_data);
                result = QUARN_HAND(in_target, int8, value);
                break;
            }
            case SQL_SMALLINT:
            {
                const cass_int16_t value = ValueAs<cass_int16_t>(io_data);
                result = QUARN_HAND(in_target, int16, value);
                break;
            }
            case SQL_INTEGER:
            {
                const cass_int32_t value = ValueAs<cass_int32_t>(io_data);
                result = QUARN_HAND(in_target, int32, value);
                break;
            }
            case SQL_BIGINT:
            {
                const cass_int64_t value = ValueAs<cass_int64_t>(io_data);
                result = QUARN_HAND(in_target, int64, value);
                break;
            }
            case SQL_REAL:
            {
                const cass_float_t value = ValueAs<cass_float_t>(io_data);
                result = QUARN_HAND(in_target, float, value);
                break;
            }
            // In ODBC, SQL_FLOAT is double precision just like SQL_DOUBLE; the single-precision
            // type is SQL_REAL, handled above.
            case SQL_FLOAT:
            case SQL_DOUBLE:
            {
                const cass_double_t value = ValueAs<cass_double_t>(io_data);
                result = QUARN_HAND(in_target, double, value);
                break;
            }
            case SQL_GUID:
            {
                const CassUuid value = CODataConverter::ConvertGuidToCassUuid(ValueAs<Support::TDWGuid>(io_data).GetGuid());
                result = QUARN_HAND(in_target, uuid, value);
                break;
            }
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
            {
                const cass_byte_t* bytes = static_cast<const cass_byte_t*>(io_data.GetBuffer());
                // The length goes with the pointer, so zero bytes inside a blob are kept and a
                // length of 0 writes an empty blob, which is not the same as null.
                const size_t length = io_data.GetLength();
                result = QUARN_HAND(in_target, bytes, bytes, length);
                break;
            }
            case SQL_DATE:
            case SQL_TYPE_DATE:
            {
                const Support::TDWDate& date = ValueAs<Support::TDWDate>(io_data);
                quarn_int64 days = 0;
                // A date without a day count is an error that quotes the date; its text is made
                // without validation, since the date itself may be the invalid part.
                if (!DateToDayCount(date, days))
                {
                    ThrowCOError("CODateConversionError", {quarn_wstring(date.ToStringUnchecked())});
                }
                // Cassandra stores a date as an unsigned number with the epoch day in the middle
                // of the range: day 0 becomes 2147483648 and day -1 becomes 2147483647. The sum is
                // made in 64 bits, so it cannot overflow before the cast.
                const cass_uint32_t value = static_cast<cass_uint32_t>(days + (quarn_int64{1} << 31));
                result = QUARN_HAND(in_target, uint32, value);
                break;
            }
            case SQL_TIME:
            case SQL_TYPE_TIME:
            {
                // Cassandra's time type is a 64-bit count of nanoseconds since midnight, so it
                // uses the same setter as a bigint; 00:00:01 goes as 1000000000.
                const cass_int64_t value = TimeToNanoseconds(ValueAs<Support::TDWTime>(io_data));
                result = QUARN_HAND(in_target, int64, value);
                break;
            }
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP:
            {
                const Support::TDWTimestamp& timestamp = ValueAs<Support::TDWTimestamp>(io_data);
                quarn_int64 milliseconds = 0;
                // Returns nothing that is used here, so it reports a bad time of day by throwing.
                // It runs first, so such a timestamp never reaches the conversion.
                CheckTimestampTimeOfDay(timestamp);
                if (!TimestampToMilliseconds(timestamp, milliseconds))
                {
                    ThrowCOError("COTimestampConversionError", {quarn_wstring(timestamp.ToString(9, true))});
                }
                const cass_int64_t value = milliseconds;
                result = QUARN_HAND(in_target, int64, value);
                break;
            }
            case SQL_DECIMAL:
            {
                // A copy, because ConvertNumericToVarint may change the scale of the number it is
                // given, and the caller's bound value must stay as it was.
                Support::TDWExactNumericType value = ValueAs<Support::TDWExactNumericType>(io_data);
                WidenPrecision(value, metadata);
                // Cassandra keeps any scale: the value goes with its own.
                std::vector<cass_byte_t> bytes;
                CODataConverter::ConvertNumericToVarint(value, true, false, bytes);
                // Read after the conversion, which may change the scale, so that digits and scale
                // belong together. Here nothing is trimmed: 1.50 goes as the integer 150 with
                // scale 2.
                const cass_int32_t scale = value.GetScale();
                result = QUARN_HAND(in_target, decimal, bytes.data(), bytes.size(), scale);
                break;
            }
            case SQL_NUMERIC:
            {
                Support::TDWExactNumericType value = ValueAs<Support::TDWExactNumericType>(io_data);
                WidenPrecision(value, metadata);
                // Must come before the conversion, which sets the scale to 0 and would lose the
                // half of 2.5 without a word.
                if (value.HasFractionalPart())
                {
                    // A varint holds whole numbers: a parameter's fraction
                    // (bound with a larger scale) is refused, never cut, with
                    // 22001 as any fraction written into a whole-number column.
                    throw Support::SupportException(Support::SupportError(Support::QU_ERR_STR_RIGHT_TRUNC_ERR));
                }
                std::vector<cass_byte_t> bytes;
                CODataConverter::ConvertNumericToVarint(value, false, false, bytes);
                // The client library has no setter for varint, so the encoded bytes go through the
                // one for blobs.
                result = QUARN_HAND(in_target, bytes, bytes.data(), bytes.size());
                break;
            }
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
            case SQL_WCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
                HandCharacter(io_data, in_record, in_element, in_target, in_log);
                return;
            default:
                ThrowConvertFailed(Support::NumberConverter::ConvertInt32ToWString(sqlType),
                                   quarn_wstring("Unmatched SQL type"));
            }
            CODataConverter::CheckHandedOver(result, sqlType, in_log);
        }

#undef QUARN_HAND

        // An empty value of the record's user-defined type.
        CassUserType* MakeUserTypeValue(const CassSchemaMeta* in_schema, const quarn_string& in_keyspace,
                                        const quarn_string& in_typeName)
        {
            // Each lookup passes a null on to the next, so a missing schema, keyspace or type ends
            // in the same error. Keyspace and type belong to the schema snapshot, while the value
            // returned is the caller's to free.
            const CassKeyspaceMeta* keyspace =
                    (nullptr == in_schema) ? nullptr : cass_schema_meta_keyspace_by_name(in_schema, in_keyspace.c_str());
            const CassDataType* type =
                    (nullptr == keyspace) ? nullptr : cass_keyspace_meta_user_type_by_name(keyspace, in_typeName.c_str());
            CassUserType* value = (nullptr == type) ? nullptr : cass_user_type_new_from_data_type(type);
            if (nullptr == value)
            {
                ThrowCOError("COUDTTypeNotFound", {quarn_wstring(in_typeName)});
            }
            return value;
        }
    }

    // Writes one record to its destination: the statement of io_context at in_index or, when
    // io_context is null, the end of io_collection. For a user-defined type the values fill the
    // fields of a new value, which is handed over once complete. For other records every value
    // goes to the same in_index, so a later one would replace an earlier one. A failure leaves by
    // exception, and what was bound or appended before it stays.
    void CODataConverter::PushParameter(StatementContext* io_context, quarn_uint16 in_index,
                                        CassCollection* io_collection, const SourceColumnRecord& in_record,
                                        bool /* in_isOdbc3 */, Support::ILogger* in_log, CassSession* in_session)
    {
        if (nullptr != in_log)
        {
            in_log->LogFunctionEntrance(BINDING_NAMESPACE, BINDING_CLASS, "PushParameter");
        }
        if (nullptr == in_session)
        {
            ThrowCOError("CONoSessionFound");
        }
        CassStatement* statement = (nullptr == io_context) ? nullptr : io_context->m_statement.Get();
        // A context without a statement is an error of its own. Without this test the code below
        // would take the null statement to mean a collection target.
        if ((nullptr != io_context) && (nullptr == statement))
        {
            ThrowCOError("CONoSessionFound");
        }

        // Declared before the user type value, so it is destroyed after it: the value is made from
        // a data type that belongs to this snapshot.
        CassSchemaHandle schema;
        CassUserTypeHandle userType;
        if (in_record.m_isUserDefinedType)
        {
            RefuseSessionOfOtherProcess(in_session);
            schema.Reset(cass_session_get_schema_meta(in_session));
            userType.Reset(MakeUserTypeValue(schema.Get(), in_record.m_keyspace, in_record.m_typeName));
        }

        // The column indices set the number of values; the other lists may be shorter, so each one
        // is tested against its own size before it is read.
        for (size_t i = 0; i < in_record.m_columnIndices.size(); ++i)
        {
            const bool written = (i < in_record.m_writtenFlags.size()) && (0 != in_record.m_writtenFlags[i]);
            // Missing flags default in opposite ways: without a written flag the value counts as
            // not written, without a completed flag as completed. With both lists empty the value
            // is therefore still processed.
            const bool completed = (i >= in_record.m_completedFlags.size()) || (0 != in_record.m_completedFlags[i]);
            // Skipped only if both flags say no. A field skipped here stays unset in the
            // user-defined-type value, which is not the same as being set to null.
            if (!written && !completed)
            {
                continue;
            }

            BindTarget target;
            target.m_session = in_session;
            target.m_warningListener = (nullptr == io_context) ? nullptr : io_context->m_warningListener;
            if (userType)
            {
                target.m_userType = userType.Get();
                // Static because the target keeps only its address, which must stay valid while
                // the value is handed over.
                static const quarn_string NO_FIELD;
                target.m_field = (i < in_record.m_fieldNames.size()) ? &in_record.m_fieldNames[i] : &NO_FIELD;
            }
            else if (nullptr != statement)
            {
                target.m_statement = statement;
                target.m_index = in_index;
            }
            else
            {
                target.m_collection = io_collection;
            }

            SqlData* value = (i < in_record.m_values.size()) ? in_record.m_values[i] : nullptr;
            // A value missing from the list is treated like a null one.
            if ((nullptr == value) || value->IsNull())
            {
                // Cassandra collections cannot hold null, so a null element is left out and the
                // collection gets shorter. A field or a parameter is set to null explicitly.
                if (!target.IsCollection())
                {
                    CODataConverter::CheckHandedOver(target.Hand(
                                            [](CassUserType* u, const char* n, size_t l) {
                                                return cass_user_type_set_null_by_name_n(u, n, l);
                                            },
                                            [](CassStatement* s, size_t x) { return cass_statement_bind_null(s, x); },
                                            [](CassCollection*) { return CASS_OK; }),
                                    0, in_log);
                }
                continue;
            }
            // With neither statement nor collection there is nowhere to write. The skip comes
            // before HandValue, which would convert the value and then pass a null collection to
            // the client library.
            if (target.IsCollection() && (nullptr == io_collection))
            {
                continue;
            }
            HandValue(*value, in_record, i, target, in_log);
        }

        // Only now are all the fields set. The statement has precedence over the collection; with
        // neither, the finished value is dropped and the result counts as success.
        if (userType)
        {
            const CassError result = (nullptr != statement)
                                             ? cass_statement_bind_user_type(statement, in_index, userType.Get())
                                             : ((nullptr != io_collection)
                                                        ? cass_collection_append_user_type(io_collection, userType.Get())
                                                        : CASS_OK);
            // SQL_VARCHAR only labels the value in a possible error message, as the
            // user-defined-type value has no SQL type of its own here.
            CODataConverter::CheckHandedOver(result, SQL_VARCHAR, in_log);
        }
    }

    // The one place where a client library result becomes an exception; every setter's result has
    // to pass through it, or a refusal would go unnoticed. The SQL type is used just for the log
    // and the message, and null values pass 0.
    void CODataConverter::CheckHandedOver(CassError in_result, quarn_int16 in_sqlType, Support::ILogger* in_log)
    {
        if (CASS_OK == in_result)
        {
            return;
        }
        // A constant text owned by the client library, so it is not freed.
        const char* description = cass_error_desc(in_result);
        if (nullptr != in_log)
        {
            in_log->LogError(BINDING_NAMESPACE, BINDING_CLASS, "PushParameter",
                             "The client library refused a value of SQL type %d: %s", in_sqlType, description);
        }
        ThrowConvertFailed(Support::NumberConverter::ConvertInt32ToWString(in_sqlType), quarn_wstring(description));
    }

    CassUuid CODataConverter::ConvertGuidToCassUuid(const Support::QuarnGuid& in_guid)
    {
        CassUuid uuid{};
        // The first GUID field lies in the low 32 bits, the second above it, the third with the
        // version on top: 12345678-9abc-1def-8123-456789abcdef gives 0x1DEF9ABC12345678. The casts
        // come before the shifts because shifting a narrower type by 32 or more is undefined.
        uuid.time_and_version = static_cast<cass_uint64_t>(in_guid.Data1) |
                                (static_cast<cass_uint64_t>(in_guid.Data2) << 32) |
                                (static_cast<cass_uint64_t>(in_guid.Data3) << 48);
        for (int i = 0; i < 8; ++i)
        {
            // The first byte ends up highest, so the same example gives 0x8123456789ABCDEF.
            uuid.clock_seq_and_node = (uuid.clock_seq_and_node << 8) | in_guid.Data4[i];
        }
        return uuid;
    }

    // Accepts the numeric address forms that inet_pton reads, with no name lookup. A refused text
    // throws, so no partly filled address is returned.
    CassInet CODataConverter::ConvertStringToCassInet(const quarn_string& in_text)
    {
        // Text that is no address is no inet value: 22018, naming the text.
        const auto refuse = [&in_text]() {
            ThrowCOError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "COInvalidInetText",
                         {quarn_wstring(in_text.substr(0, MAX_IPV6_TEXT))});
        };
        // Big enough for either family; an IPv4 address uses only the first four bytes.
        cass_uint8_t address[16] = {};
        if (std::string::npos != in_text.find('\0'))
        {
            refuse();
        }
        if (std::string::npos != in_text.find(':'))
        {
            if ((in_text.size() > MAX_IPV6_TEXT) || (1 != inet_pton(AF_INET6, in_text.c_str(), address)))
            {
                refuse();
            }
            return cass_inet_init_v6(address);
        }
        if (1 != inet_pton(AF_INET, in_text.c_str(), address))
        {
            refuse();
        }
        return cass_inet_init_v4(address);
    }

    // Writes the number's digits as a big-endian two's complement integer, without the scale,
    // which the caller sends separately for a decimal. The argument is changed: its scale becomes
    // 0 for a varint and may shrink when trimming is asked for, so pass a copy if the original is
    // still needed.
    void CODataConverter::ConvertNumericToVarint(Support::TDWExactNumericType& io_value, bool in_forDecimal,
                                                 bool in_trim, std::vector<cass_byte_t>& out_bytes)
    {
        out_bytes.clear();
        if (!in_forDecimal)
        {
            // Whole numbers only: the fraction goes, and so does any exponent.
            io_value.SetScale(0);
        }
        if (io_value.IsZero())
        {
            // Zero fits any scale, so trimming drops it at once. The result is one zero byte, not
            // an empty array.
            if (in_forDecimal && in_trim)
            {
                io_value.SetScale(0);
            }
            out_bytes.push_back(0);
            return;
        }
        if (in_forDecimal && in_trim)
        {
            // Drops one decimal place at a time as long as the value stays equal: 1.500 becomes
            // 1.50, then 1.5, and stops because 1 differs. A scale of 0 or below is left alone.
            while (io_value.GetScale() > 0)
            {
                Support::TDWExactNumericType shorter = io_value;
                shorter.SetScale(static_cast<quarn_int16>(io_value.GetScale() - 1));
                if (shorter != io_value)
                {
                    break;
                }
                io_value = shorter;
            }
        }

        // Little-endian magnitude words with a zero byte above them, then the
        // two's complement for a negative value.
        const Support::LargeInteger& magnitude = io_value.GetMagnitude();
        std::vector<cass_byte_t> little;
        little.reserve(4 * magnitude.GetWordCount() + 1);
        for (quarn_uint16 w = 0; w < magnitude.GetWordCount(); ++w)
        {
            const quarn_uint32 word = magnitude.GetWord(w);
            for (int b = 0; b < 4; ++b)
            {
                little.push_back(static_cast<cass_byte_t>((word >> (8 * b)) & 0xFF));
            }
        }
        // Keeps a set top bit from reading as a sign: 128 is 80 00 00 00 00 here and is later
        // shortened to 80 00, not to 80, which would mean -128.
        little.push_back(0);
        if (!io_value.IsPositive())
        {
            unsigned carry = 1;
            for (cass_byte_t& byte : little)
            {
                // The cast is needed because ~ works on int and would give a negative number for a
                // byte. The carry moves up from the lowest byte: for -256 the bytes 00 01 00 00 00
                // become 00 FF FF FF FF.
                const unsigned sum = static_cast<cass_byte_t>(~byte) + carry;
                byte = static_cast<cass_byte_t>(sum & 0xFF);
                carry = (sum > 0xFF) ? 1 : 0;
            }
        }
        // The fewest bytes that keep the sign, as Cassandra itself writes
        // them: a key's token is taken over these bytes, so a padded value
        // would be another partition than the same number written by CQL.
        while ((little.size() > 1) &&
               (((0x00 == little.back()) && (0 == (little[little.size() - 2] & 0x80))) ||
                ((0xFF == little.back()) && (0 != (little[little.size() - 2] & 0x80)))))
        {
            // The top byte goes only if the next one has the same sign bit. For -128 the bytes 80
            // FF FF FF FF shrink to 80, while for -256 the loop stops at 00 FF. The size test in
            // the condition leaves at least one byte, so -1 ends as FF.
            little.pop_back();
        }
        // Reversed because Cassandra expects the highest byte first: 128 goes out as 00 80 and
        // -256 as FF 00.
        out_bytes.assign(little.rbegin(), little.rend());
    }
}
}
