// The literal parser of list, set, map, tuple and user-defined-type values
// over any text.  The first byte picks the column's shape; the rest is the
// literal.  Bad literals are refused with the driver's errors, never read
// without end; the CQL literal of a value read reads back as itself.
#include "FuzzSupport.h"

#include "Core/DataParser/CODataParser.h"

#include <cstdlib>
#include <vector>

namespace
{
    using Quarn::ZizedovirIROZ::SourceColumnRecord;

    SourceColumnRecord Scalar(quarn_int32 in_type)
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        return record;
    }

    SourceColumnRecord Composite(quarn_int32 in_type, std::vector<SourceColumnRecord> in_children)
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        record.m_nestedRecords = std::move(in_children);
        return record;
    }

    const std::vector<SourceColumnRecord>& Shapes()
    {
        static const std::vector<SourceColumnRecord> s_shapes = [] {
            const SourceColumnRecord intList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_INT)});
            const SourceColumnRecord textIntMap =
                Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Scalar(CASS_VALUE_TYPE_INT)});
            const SourceColumnRecord pair =
                Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT), Scalar(CASS_VALUE_TYPE_TEXT)});
            return std::vector<SourceColumnRecord>{
                intList,
                Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_TEXT)}),
                Composite(CASS_VALUE_TYPE_SET, {Scalar(CASS_VALUE_TYPE_TIMESTAMP)}),
                Composite(CASS_VALUE_TYPE_SET, {Scalar(CASS_VALUE_TYPE_UUID)}),
                textIntMap,
                Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), intList}),
                Composite(CASS_VALUE_TYPE_LIST, {intList}),
                Composite(CASS_VALUE_TYPE_LIST, {textIntMap}),
                Composite(CASS_VALUE_TYPE_LIST, {pair}),
                pair,
                Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_DOUBLE), Scalar(CASS_VALUE_TYPE_BOOLEAN),
                                                  Scalar(CASS_VALUE_TYPE_BLOB)}),
                Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_DECIMAL)}),
            };
        }();
        return s_shapes;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    if (0 == in_size)
    {
        return 0;
    }
    const std::vector<SourceColumnRecord>& shapes = Shapes();
    const SourceColumnRecord& record = shapes[in_data[0] % shapes.size()];
    const Quarn::Support::quarn_string text(QuarnFuzz::Text(in_data + 1, in_size - 1));
    QuarnFuzz::Expecting([&] {
        Quarn::ZizedovirIROZ::COValueHolder holder;
        Quarn::ZizedovirIROZ::CODataParser::ConvertStringToCassUdtObject(holder, record, &text, 0, nullptr,
                                                                          nullptr);
        QuarnFuzz::NoteParsed();
        // The CQL literal of a value read is read as the same value: its
        // literal again is itself.
        const Quarn::Support::quarn_string literal = Quarn::ZizedovirIROZ::CODataParser::CqlLiteralOf(record, text);
        if (Quarn::ZizedovirIROZ::CODataParser::CqlLiteralOf(record, literal) != literal)
        {
            std::abort();
        }
    });
    return 0;
}
