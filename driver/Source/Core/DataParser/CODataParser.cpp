// CODataParser: splitting a composite literal into element texts and
// converting each by its element type into the client library's values.
#include "Core/DataParser/CODataParser.h"

#include "Core/Calendar/COCalendar.h"
#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COError.h"
#include "Core/Client/CassHandle.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sql.h>

#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace dataparser_detail
    {
        using Support::quarn_string;
        using Support::quarn_wstring;

        constexpr const char* PARSER_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* PARSER_CLASS = "CODataParser";

        // An element text; absent stands for a missing (null) element.
        struct ElementText
        {
            bool m_present = false;
            quarn_string m_text;
        };

        quarn_string Trimmed(const quarn_string& in_text)
        {
            const size_t first = in_text.find_first_not_of(" \t\r\n");
            if (quarn_string::npos == first)
            {
                return quarn_string();
            }
            const size_t last = in_text.find_last_not_of(" \t\r\n");
            return in_text.substr(first, last - first + 1);
        }

        bool IsComposite(quarn_int32 in_type)
        {
            return (CASS_VALUE_TYPE_LIST == in_type) || (CASS_VALUE_TYPE_SET == in_type) ||
                   (CASS_VALUE_TYPE_MAP == in_type) || (CASS_VALUE_TYPE_TUPLE == in_type) ||
                   (CASS_VALUE_TYPE_UDT == in_type);
        }

        // The opening and closing bracket of an element of the type.
        std::pair<char, char> BracketsOf(quarn_int32 in_type)
        {
            if (CASS_VALUE_TYPE_LIST == in_type)
            {
                return {'[', ']'};
            }
            if (CASS_VALUE_TYPE_TUPLE == in_type)
            {
                return {'(', ')'};
            }
            return {'{', '}'};
        }

        [[noreturn]] void ThrowInvalidText()
        {
            ThrowCOError("COInvalidCustomerInput");
        }

        // The rest of a literal after its opening bracket, read element by
        // element. Every read either consumes text or reports that it found
        // no element, so no loop over it can run without end.
        class LiteralCursor
        {
        public:
            explicit LiteralCursor(const quarn_string& in_literal)
                : m_rest(in_literal.size() > 1 ? Trimmed(in_literal.substr(1)) : quarn_string())
            {
            }

            const quarn_string& Rest() const { return m_rest; }
            bool Contains(char in_character) const { return quarn_string::npos != m_rest.find(in_character); }

            // One element of the given type after its delimiter.
            ElementText Read(quarn_int32 in_type)
            {
                SkipDelimiter();
                ElementText element;
                if (IsComposite(in_type))
                {
                    element = ReadBracketGroup(BracketsOf(in_type));
                }
                else if ((CASS_VALUE_TYPE_ASCII == in_type) || (CASS_VALUE_TYPE_TEXT == in_type) ||
                         (CASS_VALUE_TYPE_VARCHAR == in_type) || (CASS_VALUE_TYPE_INET == in_type) ||
                         (CASS_VALUE_TYPE_DATE == in_type))
                {
                    element = ReadQuoted(true);
                }
                else if ((CASS_VALUE_TYPE_TIMESTAMP == in_type) || (CASS_VALUE_TYPE_TIME == in_type))
                {
                    element = ReadQuoted(false);
                }
                else
                {
                    element = ReadPlain(true);
                }
                m_rest = Trimmed(m_rest);
                return element;
            }

            // A field name of a user-defined-type literal.
            ElementText ReadName()
            {
                SkipDelimiter();
                ElementText element = ReadPlain(true);
                m_rest = Trimmed(m_rest);
                return element;
            }

        private:
            void SkipDelimiter()
            {
                m_rest = Trimmed(m_rest);
                if (!m_rest.empty() && ((',' == m_rest[0]) || (':' == m_rest[0])))
                {
                    m_rest.erase(0, 1);
                }
            }

            // From the first opening bracket through its matching closing
            // one, nesting of that kind counted: the element text is a
            // literal of its own, so its last element keeps the bracket that
            // ends it and a one-character element is not lost.
            ElementText ReadBracketGroup(std::pair<char, char> in_brackets)
            {
                const size_t open = m_rest.find(in_brackets.first);
                if (quarn_string::npos == open)
                {
                    return ElementText();
                }
                size_t depth = 0;
                for (size_t i = open; i < m_rest.size(); ++i)
                {
                    if (in_brackets.first == m_rest[i])
                    {
                        ++depth;
                    }
                    else if ((in_brackets.second == m_rest[i]) && (0 == --depth))
                    {
                        ElementText element{true, m_rest.substr(open, i - open + 1)};
                        m_rest.erase(0, i + 1);
                        return element;
                    }
                }
                // No closing bracket: the literal is broken.
                ThrowInvalidText();
            }

            ElementText ReadQuoted(bool in_colonEnds)
            {
                const size_t first = m_rest.find_first_not_of(" \t\r\n");
                if ((quarn_string::npos != first) && (('\'' == m_rest[first]) || ('"' == m_rest[first])))
                {
                    // The quote written twice inside stands for one, as in CQL.
                    const char quote = m_rest[first];
                    ElementText element{true, quarn_string()};
                    size_t at = first + 1;
                    for (;; ++at)
                    {
                        if (at >= m_rest.size())
                        {
                            // An opening quote without its closing one.
                            ThrowInvalidText();
                        }
                        if (quote == m_rest[at])
                        {
                            if (((at + 1) < m_rest.size()) && (quote == m_rest[at + 1]))
                            {
                                element.m_text.push_back(quote);
                                ++at;
                                continue;
                            }
                            break;
                        }
                        element.m_text.push_back(m_rest[at]);
                    }
                    m_rest.erase(0, at + 1);
                    return element;
                }
                return ReadPlain(in_colonEnds);
            }

            ElementText ReadPlain(bool in_colonEnds)
            {
                const size_t end = m_rest.find_first_of(in_colonEnds ? ",:" : ",");
                quarn_string text;
                if (quarn_string::npos == end)
                {
                    text = m_rest;
                    if (!text.empty() && ((']' == text.back()) || ('}' == text.back()) || (')' == text.back())))
                    {
                        text.pop_back();
                    }
                    m_rest.clear();
                }
                else
                {
                    text = m_rest.substr(0, end);
                    m_rest.erase(0, end);
                }
                text = Trimmed(text);
                return text.empty() ? ElementText() : ElementText{true, text};
            }

            quarn_string m_rest;
        };

        quarn_int32 ValueTypeOf(const SourceColumnRecord& in_record)
        {
            return in_record.m_valueType;
        }

        const SourceColumnRecord& Child(const SourceColumnRecord& in_record, size_t in_position)
        {
            if (in_position >= in_record.m_nestedRecords.size())
            {
                // The literal has more parts than the type.
                ThrowInvalidText();
            }
            return in_record.m_nestedRecords[in_position];
        }

        // Where one converted value goes in the holder.
        struct Destination
        {
            COValueHolder& m_holder;
            const quarn_string& m_name;
            quarn_uint16 m_index;
        };

#define QUARN_PARSER_SET(destination, suffix, ...)                                                                     \
    ((nullptr != (destination).m_holder.m_collection)                                                                  \
         ? cass_collection_append_##suffix((destination).m_holder.m_collection, __VA_ARGS__)                           \
         : ((nullptr != (destination).m_holder.m_userType)                                                             \
                ? cass_user_type_set_##suffix##_by_name_n((destination).m_holder.m_userType,                           \
                                                           (destination).m_name.c_str(),                               \
                                                           (destination).m_name.size(), __VA_ARGS__)                   \
                : ((nullptr != (destination).m_holder.m_tuple)                                                         \
                       ? cass_tuple_set_##suffix((destination).m_holder.m_tuple, (destination).m_index, __VA_ARGS__)   \
                       : CASS_OK)))

        void SetScalar(const Destination& in_destination, quarn_int32 in_type, const quarn_string& in_text)
        {
            const quarn_string text = Trimmed(in_text);
            CassError result = CASS_OK;
            switch (in_type)
            {
            case CASS_VALUE_TYPE_ASCII:
            case CASS_VALUE_TYPE_TEXT:
            case CASS_VALUE_TYPE_VARCHAR:
            {
                COValueHolder& holder = in_destination.m_holder;
                const quarn_string& name = in_destination.m_name;
                result = (nullptr != holder.m_collection)
                                 ? cass_collection_append_string_n(holder.m_collection, in_text.data(), in_text.size())
                                 : ((nullptr != holder.m_userType)
                                            ? cass_user_type_set_string_by_name_n(holder.m_userType, name.c_str(),
                                                                                  name.size(), in_text.data(),
                                                                                  in_text.size())
                                            : ((nullptr != holder.m_tuple)
                                                       ? cass_tuple_set_string_n(holder.m_tuple, in_destination.m_index,
                                                                                 in_text.data(), in_text.size())
                                                       : CASS_OK));
            }
                break;
            case CASS_VALUE_TYPE_BIGINT:
            case CASS_VALUE_TYPE_COUNTER:
                result = QUARN_PARSER_SET(in_destination, int64,
                                          Support::NumberConverter::ConvertStringToInt64(text));
                break;
            case CASS_VALUE_TYPE_INT:
                result = QUARN_PARSER_SET(in_destination, int32,
                                          Support::NumberConverter::ConvertStringToInt32(text));
                break;
            case CASS_VALUE_TYPE_SMALL_INT:
                result = QUARN_PARSER_SET(in_destination, int16,
                                          Support::NumberConverter::ConvertStringToInt16(text));
                break;
            case CASS_VALUE_TYPE_TINY_INT:
                result = QUARN_PARSER_SET(in_destination, int8, Support::NumberConverter::ConvertStringToInt8(text));
                break;
            case CASS_VALUE_TYPE_DOUBLE:
                result = QUARN_PARSER_SET(in_destination, double,
                                          Support::NumberConverter::ConvertWStringToDouble(quarn_wstring(text)));
                break;
            case CASS_VALUE_TYPE_FLOAT:
                result = QUARN_PARSER_SET(in_destination, float,
                                          Support::NumberConverter::ConvertWStringToFloat(quarn_wstring(text)));
                break;
            case CASS_VALUE_TYPE_BOOLEAN:
                result = QUARN_PARSER_SET(in_destination, bool, ("true" == text) ? cass_true : cass_false);
                break;
            case CASS_VALUE_TYPE_BLOB:
            {
                quarn_string hex = (0 == text.compare(0, 2, "0x")) ? text.substr(2) : text;
                hex.resize(hex.size() - (hex.size() % 2));
                std::vector<quarn_uint8> bytes(hex.size() / 2);
                if (!bytes.empty())
                {
                    DSI::DSITypeUtilities::HexStringToBinary(hex.data(), hex.size(), bytes.data());
                }
                result = QUARN_PARSER_SET(in_destination, bytes, bytes.data(), bytes.size());
                break;
            }
            case CASS_VALUE_TYPE_DECIMAL:
            case CASS_VALUE_TYPE_VARINT:
            {
                Support::TDWExactNumericType value(text.c_str(), static_cast<quarn_int32>(text.size()), true);
                std::vector<cass_byte_t> bytes;
                const bool isDecimal = (CASS_VALUE_TYPE_DECIMAL == in_type);
                CODataConverter::ConvertNumericToVarint(value, isDecimal, false, bytes);
                result = isDecimal ? QUARN_PARSER_SET(in_destination, decimal, bytes.data(), bytes.size(),
                                                      static_cast<cass_int32_t>(value.GetScale()))
                                   : QUARN_PARSER_SET(in_destination, bytes, bytes.data(), bytes.size());
                break;
            }
            case CASS_VALUE_TYPE_TIMESTAMP:
            {
                const Support::TDWTimestamp timestamp(text.c_str(), text.size(), true);
                quarn_int64 milliseconds = 0;
                CheckTimestampTimeOfDay(timestamp);
                if (!TimestampToMilliseconds(timestamp, milliseconds))
                {
                    ThrowCOError("COTimestampConversionError", {quarn_wstring(text)});
                }
                result = QUARN_PARSER_SET(in_destination, int64, milliseconds);
                break;
            }
            case CASS_VALUE_TYPE_DATE:
            {
                const Support::TDWDate date(quarn_wstring(text), true);
                quarn_int64 days = 0;
                if (!DateToDayCount(date, days))
                {
                    ThrowCOError("CODateConversionError", {quarn_wstring(text)});
                }
                result = QUARN_PARSER_SET(in_destination, uint32,
                                          static_cast<cass_uint32_t>(days + (quarn_int64{1} << 31)));
                break;
            }
            case CASS_VALUE_TYPE_TIME:
            {
                const Support::TDWTime time(quarn_wstring(text), true);
                const cass_int64_t nanoseconds = TimeToNanoseconds(time);
                result = QUARN_PARSER_SET(in_destination, int64, nanoseconds);
                break;
            }
            case CASS_VALUE_TYPE_UUID:
            case CASS_VALUE_TYPE_TIMEUUID:
            {
                const Support::TDWGuid guid(text.c_str(), text.size(), true);
                result = QUARN_PARSER_SET(in_destination, uuid, CODataConverter::ConvertGuidToCassUuid(guid.GetGuid()));
                break;
            }
            case CASS_VALUE_TYPE_INET:
                result = QUARN_PARSER_SET(in_destination, inet, CODataConverter::ConvertStringToCassInet(text));
                break;
            default:
                ThrowCOError("COUnsupportedType", {Support::NumberConverter::ConvertInt32ToWString(in_type),
                                                   Support::NumberConverter::ConvertInt32ToWString(in_type)});
            }
            CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
        }

        void LogElements(Support::ILogger* in_log, size_t in_count, const quarn_string& in_text)
        {
            if (nullptr != in_log)
            {
                in_log->LogInfo(PARSER_NS, PARSER_CLASS, "Parse", "Vector Size : %zu Query : %s", in_count,
                                in_text.c_str());
            }
        }

        using CassTupleHandle = CassHandle<CassTuple, cass_tuple_free>;
        using CassCollectionHandle = CassHandle<CassCollection, cass_collection_free>;
        using CassUserTypeHandle = CassHandle<CassUserType, cass_user_type_free>;

        // Puts a built composite value into the holder given, or hands it
        // over to a holder that owns nothing.
        template <typename T, typename HandleT, typename AppendFn, typename UdtFn, typename TupleFn>
        void Attach(COValueHolder& io_holder, const quarn_string& in_name, quarn_uint16 in_index, HandleT& io_value,
                    AppendFn in_append, UdtFn in_setByName, TupleFn in_setAt, T** out_owned)
        {
            CassError result = CASS_OK;
            if (nullptr != io_holder.m_collection)
            {
                result = in_append(io_holder.m_collection, io_value.Get());
            }
            else if (nullptr != io_holder.m_userType)
            {
                result = in_setByName(io_holder.m_userType, in_name.c_str(), in_name.size(), io_value.Get());
            }
            else if (nullptr != io_holder.m_tuple)
            {
                result = in_setAt(io_holder.m_tuple, in_index, io_value.Get());
            }
            else
            {
                *out_owned = io_value.Release();
                return;
            }
            CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
        }
    }

    using namespace dataparser_detail;

    COValueHolder::~COValueHolder()
    {
        if (nullptr != m_collection)
        {
            cass_collection_free(m_collection);
        }
        if (nullptr != m_userType)
        {
            cass_user_type_free(m_userType);
        }
        if (nullptr != m_tuple)
        {
            cass_tuple_free(m_tuple);
        }
    }

    void CODataParser::ConvertStringToCassUdtObject(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                                    const Support::quarn_string* in_text, quarn_uint16 in_index,
                                                    const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, PARSER_NS, PARSER_CLASS, "ConvertStringToCassUdtObject");
        if ((nullptr == in_text) || ("null" == *in_text))
        {
            return;
        }
        try
        {
            const quarn_int32 type = ValueTypeOf(in_record);
            switch (type)
            {
            case CASS_VALUE_TYPE_LIST:
            case CASS_VALUE_TYPE_SET:
            case CASS_VALUE_TYPE_MAP:
                ParseAndPrepareCollection(io_holder, in_record, *in_text, in_index, in_schema, in_log);
                break;
            case CASS_VALUE_TYPE_TUPLE:
                ParseAndPrepareTuple(io_holder, in_record, *in_text, in_index, in_schema, in_log);
                break;
            case CASS_VALUE_TYPE_UDT:
                ParseAndPrepareUDT(io_holder, in_record, *in_text, in_index, in_schema, in_log);
                break;
            default:
                SetScalar(Destination{io_holder, in_record.m_columnName, in_index}, type, *in_text);
                break;
            }
        }
        catch (const Support::NumberConversionInvalidDataException& e)
        {
            // An element that is no number is the statement's value at
            // fault, as a CAST of it would be.
            if (nullptr != in_log)
            {
                in_log->LogError(PARSER_NS, PARSER_CLASS, "ConvertStringToCassUdtObject", "%s", in_text->c_str());
            }
            throw Support::ErrorException(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, e.GetLocalizableDiagnostic());
        }
        catch (...)
        {
            if (nullptr != in_log)
            {
                in_log->LogError(PARSER_NS, PARSER_CLASS, "ConvertStringToCassUdtObject", "%s", in_text->c_str());
            }
            throw;
        }
    }

    void CODataParser::ParseAndPrepareCollection(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                                 const Support::quarn_string& in_text, quarn_uint16 in_index,
                                                 const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        const quarn_int32 type = ValueTypeOf(in_record);
        const bool isMap = (CASS_VALUE_TYPE_MAP == type);
        std::vector<ElementText> elements;
        LiteralCursor cursor(in_text);
        if (isMap)
        {
            const SourceColumnRecord& key = Child(in_record, 0);
            const SourceColumnRecord& value = Child(in_record, 1);
            while (cursor.Contains(',') || cursor.Contains(':'))
            {
                const size_t before = cursor.Rest().size();
                elements.push_back(cursor.Read(ValueTypeOf(key)));
                elements.push_back(cursor.Read(ValueTypeOf(value)));
                // A nested key or value without its brackets would leave the
                // pairs misaligned: the literal is refused.
                const bool keyMissing = IsComposite(ValueTypeOf(key)) && !elements[elements.size() - 2].m_present;
                const bool valueMissing = IsComposite(ValueTypeOf(value)) && !elements.back().m_present;
                if (keyMissing || valueMissing || (cursor.Rest().size() >= before))
                {
                    ThrowInvalidText();
                }
            }
        }
        else
        {
            const SourceColumnRecord& element = Child(in_record, 0);
            const quarn_int32 elementType = ValueTypeOf(element);
            while (cursor.Rest().size() >= 2)
            {
                ElementText text = cursor.Read(elementType);
                const bool nested = IsComposite(elementType);
                const bool present = text.m_present;
                elements.push_back(std::move(text));
                if (nested ? !(present && cursor.Contains(BracketsOf(elementType).first)) : !cursor.Contains(','))
                {
                    break;
                }
            }
        }
        LogElements(in_log, elements.size(), in_text);

        const CassCollectionType kind = isMap ? CASS_COLLECTION_TYPE_MAP
                                              : ((CASS_VALUE_TYPE_SET == type) ? CASS_COLLECTION_TYPE_SET
                                                                               : CASS_COLLECTION_TYPE_LIST);
        CassCollectionHandle collection((nullptr != in_record.m_dataType)
                                                ? cass_collection_new_from_data_type(in_record.m_dataType, elements.size())
                                                : cass_collection_new(kind, elements.size()));
        {
            COValueHolder inner;
            inner.m_collection = collection.Get();
            for (size_t i = 0; i < elements.size(); ++i)
            {
                const SourceColumnRecord& child = Child(in_record, isMap ? (i % 2) : 0);
                ConvertStringToCassUdtObject(inner, child, elements[i].m_present ? &elements[i].m_text : nullptr,
                                             static_cast<quarn_uint16>(i), in_schema, in_log);
            }
            inner.m_collection = nullptr;
        }
        Attach(io_holder, in_record.m_columnName, in_index, collection, cass_collection_append_collection,
               cass_user_type_set_collection_by_name_n, cass_tuple_set_collection, &io_holder.m_collection);
    }

    void CODataParser::ParseAndPrepareTuple(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                            const Support::quarn_string& in_text, quarn_uint16 in_index,
                                            const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        std::vector<ElementText> elements;
        LiteralCursor cursor(in_text);
        for (size_t position = 0; (position < in_record.m_nestedRecords.size()) && (cursor.Rest().size() >= 2);
             ++position)
        {
            elements.push_back(cursor.Read(ValueTypeOf(in_record.m_nestedRecords[position])));
        }
        LogElements(in_log, elements.size(), in_text);
        CassTupleHandle tuple((nullptr != in_record.m_dataType) ? cass_tuple_new_from_data_type(in_record.m_dataType)
                                                                : cass_tuple_new(in_record.m_nestedRecords.size()));
        {
            COValueHolder inner;
            inner.m_tuple = tuple.Get();
            for (size_t i = 0; i < elements.size(); ++i)
            {
                ConvertStringToCassUdtObject(inner, in_record.m_nestedRecords[i],
                                             elements[i].m_present ? &elements[i].m_text : nullptr,
                                             static_cast<quarn_uint16>(i), in_schema, in_log);
            }
            inner.m_tuple = nullptr;
        }
        Attach(io_holder, in_record.m_columnName, in_index, tuple, cass_collection_append_tuple,
               cass_user_type_set_tuple_by_name_n, cass_tuple_set_tuple, &io_holder.m_tuple);
    }

    void CODataParser::ParseAndPrepareUDT(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                          const Support::quarn_string& in_text, quarn_uint16 in_index,
                                          const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        const std::vector<SourceColumnRecord>& fields = in_record.m_nestedRecords;
        std::vector<ElementText> values(fields.size());
        LiteralCursor cursor(in_text);
        size_t pairs = 0;
        while ((cursor.Contains(',') || cursor.Contains(':')) && (pairs < fields.size()))
        {
            const size_t before = cursor.Rest().size();
            const ElementText name = cursor.ReadName();
            size_t field = pairs;
            bool known = false;
            for (size_t f = 0; name.m_present && (f < fields.size()); ++f)
            {
                if (fields[f].m_columnName == name.m_text)
                {
                    field = f;
                    known = true;
                    break;
                }
            }
            ElementText value = cursor.Read(ValueTypeOf(fields[field]));
            // Names that match no field are dropped.
            if (known)
            {
                values[field] = std::move(value);
            }
            ++pairs;
            if (cursor.Rest().size() >= before)
            {
                ThrowInvalidText();
            }
        }
        LogElements(in_log, 2 * pairs, in_text);

        const quarn_string typeName = fields.empty() ? in_record.m_typeName : fields.front().m_typeName;
        const CassKeyspaceMeta* keyspace =
                (nullptr == in_schema) ? nullptr : cass_schema_meta_keyspace_by_name(in_schema, in_record.m_keyspace.c_str());
        const CassDataType* dataType =
                (nullptr == keyspace) ? nullptr : cass_keyspace_meta_user_type_by_name(keyspace, typeName.c_str());
        if (nullptr == dataType)
        {
            ThrowCOError("COUDTTypeNotFound", {quarn_wstring(typeName)});
        }
        CassUserTypeHandle value(cass_user_type_new_from_data_type(dataType));
        {
            COValueHolder inner;
            inner.m_userType = value.Get();
            for (size_t i = 0; i < fields.size(); ++i)
            {
                ConvertStringToCassUdtObject(inner, fields[i], values[i].m_present ? &values[i].m_text : nullptr,
                                             static_cast<quarn_uint16>(i), in_schema, in_log);
            }
            inner.m_userType = nullptr;
        }
        Attach(io_holder, in_record.m_columnName, in_index, value, cass_collection_append_user_type,
               cass_user_type_set_user_type_by_name_n, cass_tuple_set_user_type, &io_holder.m_userType);
    }

#undef QUARN_PARSER_SET
}
}
