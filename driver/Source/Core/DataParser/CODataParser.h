// CODataParser: the text of a list, set, map, tuple or user-defined-type
// value, as an application binds it ([1, 2], {'a': 1}, (1, 'x'),
// {street: 'Main', no: 5}), turned into the client library's value objects,
// element by element and recursively for nested values. The column's write
// record says which type each element has.
#pragma once

#include "DataEngine/SourceColumnRecord.h"

#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include "cass.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The target of one conversion: at most one collection, one user-type
    // value and one tuple, freed with the holder. A converted element goes
    // into the first of them that exists; a holder owning none of them takes
    // a built composite value itself.
    class COValueHolder
    {
    public:
        COValueHolder() = default;
        ~COValueHolder();

        COValueHolder(const COValueHolder&) = delete;
        COValueHolder& operator=(const COValueHolder&) = delete;

        bool IsEmpty() const { return (nullptr == m_collection) && (nullptr == m_userType) && (nullptr == m_tuple); }

        CassCollection* m_collection = nullptr;
        CassUserType* m_userType = nullptr;
        CassTuple* m_tuple = nullptr;
    };

    class CODataParser
    {
    public:
        // One value (the whole literal or one element) into the holder; a
        // null or "null" text leaves it out. A text that is not a value of
        // the record's type fails with 22018 ("COCompositeTextRefused",
        // naming the character where it stops being one); an element its
        // type cannot hold with 22003 or 22008
        // ("COCompositeElementOutOfRange"). True where a timestamp's
        // fraction past milliseconds was dropped, which the caller reports.
        static bool ConvertStringToCassUdtObject(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                                 const Support::quarn_string* in_text, quarn_uint16 in_index,
                                                 const CassSchemaMeta* in_schema, Support::ILogger* in_log);

        // The text read as a value of the record's composite type, written
        // back as a CQL literal of that value (each string quoted, each
        // timestamp in UTC, each field name quoted), which any text of the
        // same value gives alike save for the order of a set's or a map's
        // elements and the spelling of numbers. A text that is not a value
        // of the type fails as above; "null" gives null.
        static Support::quarn_string CqlLiteralOf(const SourceColumnRecord& in_record,
                                                  const Support::quarn_string& in_text);

        static void ParseAndPrepareCollection(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                              const Support::quarn_string& in_text, quarn_uint16 in_index,
                                              const CassSchemaMeta* in_schema, Support::ILogger* in_log);

        static void ParseAndPrepareTuple(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                         const Support::quarn_string& in_text, quarn_uint16 in_index,
                                         const CassSchemaMeta* in_schema, Support::ILogger* in_log);

        static void ParseAndPrepareUDT(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                       const Support::quarn_string& in_text, quarn_uint16 in_index,
                                       const CassSchemaMeta* in_schema, Support::ILogger* in_log);
    };
}
}
