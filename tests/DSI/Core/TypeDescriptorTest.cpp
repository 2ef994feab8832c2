// Type descriptors: the checks of the constructors and their texts, the
// lookup of the standard types by type metadata (character widths, shared
// layouts, non-standard and invalid types), and that every fixed layout
// matches the size of its value structure.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "DSI/Core/TypeDescriptor.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace QuarnTypeDescriptorTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Stops at the open parenthesis because the messages differ after it: the list checks go on
    // with "): ", while the size checks first spell out the parameter list of their constructor.
    const std::string PREFIX = "Quarn::TypeDescriptor::TypeDescriptor(";

    /// The text of the runtime error the call raises, or "" when it returns.
    template <typename Call>
    std::string ErrorOf(Call in_call)
    {
        // Only std::runtime_error and types derived from it become text. Any other exception
        // leaves this function and fails the test that called it.
        try
        {
            in_call();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        // A row or check that expects "" therefore expects the call to succeed.
        return "";
    }

    // Compares position by position, so the same fields in another order count as different. The
    // checks on the kept order rely on this.
    bool SameFields(const std::vector<Field>& in_a, const std::vector<Field>& in_b)
    {
        // Must come first: the loop runs to the size of in_a and would read past the end of a
        // shorter in_b.
        if (in_a.size() != in_b.size())
        {
            return false;
        }
        for (size_t i = 0; i < in_a.size(); ++i)
        {
            if ((in_a[i].m_type != in_b[i].m_type) || (in_a[i].m_offset != in_b[i].m_offset) ||
                (in_a[i].m_size != in_b[i].m_size))
            {
                return false;
            }
        }
        return true;
    }

    TEST(TypeDescriptorTest, TheListConstructorChecksItsFields)
    {
        const std::string overlap = PREFIX + "): Fields overlap.";
        const std::string varBytes = PREFIX + "): Only highest-offset field may be of type FIELD_VAR_BYTES.";
        const std::string tooSmall =
            PREFIX + "const std::vector<Field>&, size_t): in_typeSize non-zero and too small for given field(s).";
        // A field ends at offset plus size, and a non-zero type size must reach the highest end.
        // {4, 4} ends at 8, so 8 passes and 7 fails. In "out of order, too small" the first field
        // listed ends highest, at 8 + 1 = 9, which 8 does not hold. A type size of 0 switches this
        // check off, as in the row whose field ends at 108.
        const struct
        {
            const char* m_case;
            std::vector<Field> m_fields;
            quarn_size_t m_typeSize;
            // An empty text means that the constructor must accept the row.
            std::string m_error;
        } cases[] = {
            {"empty", {}, 0, PREFIX + "): in_fields is empty."},
            {"one field, no sorting", {{FIELD_UINT32, 4, 4}}, 8, ""},
            {"one field beyond the size", {{FIELD_UINT32, 4, 4}}, 7, tooSmall},
            {"touching", {{FIELD_UINT16, 0, 2}, {FIELD_UINT16, 2, 2}}, 4, ""},
            {"one byte overlap", {{FIELD_UINT16, 0, 2}, {FIELD_UINT16, 1, 2}}, 4, overlap},
            {"variable bytes below another", {{FIELD_VAR_BYTES, 0, 4}, {FIELD_UINT8, 4, 1}}, 0, varBytes},
            {"overlap found before the type", {{FIELD_VAR_BYTES, 0, 4}, {FIELD_UINT8, 3, 1}}, 0, overlap},
            {"variable bytes at the top", {{FIELD_UINT8, 0, 1}, {FIELD_VAR_BYTES, 1, 100}}, 0, ""},
            {"out of order", {{FIELD_UINT8, 8, 1}, {FIELD_INT32, 0, 4}, {FIELD_UINT16, 4, 2}}, 12, ""},
            {"out of order, too small", {{FIELD_UINT8, 8, 1}, {FIELD_INT32, 0, 4}}, 8, tooSmall},
            {"size 0 checks nothing", {{FIELD_UINT64, 100, 8}}, 0, ""},
            {"end at the size", {{FIELD_INT32, 0, 4}, {FIELD_UINT32, 4, 4}}, 8, ""},
        };
        for (const auto& c : cases)
        {
            // The descriptor is a temporary that is dropped at once; only the outcome of its
            // constructor counts here. The row's name is printed on a failure, since the texts
            // alone repeat between rows.
            EXPECT_EQ(c.m_error, ErrorOf([&] { TypeDescriptor(c.m_fields, c.m_typeSize); })) << c.m_case;
        }
        // The fields keep the caller's order; a copy has all members.
        auto check = [](quarn_uint32, const void*, quarn_size_t) {};
        // Listed with the higher offset first on purpose: if the constructor stored its fields
        // sorted by offset, SameFields would fail below. The highest end is 9, so the type size of
        // 12 leaves room to spare.
        const std::vector<Field> given{{FIELD_UINT8, 8, 1}, {FIELD_INT32, 0, 4}};
        const TypeDescriptor descriptor(given, 12, check, 7);
        // Everything below is read from the copy, so a member that the copy constructor forgot
        // would show up as a wrong size, context, validator or field.
        const TypeDescriptor copy(descriptor);
        EXPECT_TRUE(SameFields(given, copy.GetFields()));
        EXPECT_EQ(12u, copy.GetTypeSize());
        EXPECT_EQ(7u, copy.GetContext());
        EXPECT_NE(nullptr, copy.GetValidator());
    }

    TEST(TypeDescriptorTest, TheOneFieldConstructorChecksOnlyTheSize)
    {
        // This constructor names its own parameter list and says "field", not "field(s)", so its
        // text is not the one of the list constructor.
        const std::string tooSmall = PREFIX + "const Field&, size_t): in_typeSize non-zero and too small for given field.";
        // The field ends at 2 + 4 = 6: a type size of 5 is one byte short, and 6 on the next line
        // just fits.
        EXPECT_EQ(tooSmall, ErrorOf([] { TypeDescriptor(Field{FIELD_UINT32, 2, 4}, 5); }));
        EXPECT_EQ("", ErrorOf([] { TypeDescriptor(Field{FIELD_UINT32, 2, 4}, 6); }));
        // A lone variable field is accepted here with a type size of 0, which leaves the size
        // unchecked.
        EXPECT_EQ("", ErrorOf([] { TypeDescriptor(Field{FIELD_VAR_BYTES, 0, 50}, 0); }));
        EXPECT_EQ(1u, TypeDescriptor(Field{FIELD_UINT32, 2, 4}, 0).GetFields().size());
    }

    class TypeDescriptorLookupTest : public ::testing::Test
    {
    protected:
        // Builds the metadata for one type id. The caller owns the result through the AutoPtr.
        // Where a test calls Get() on the returned temporary, the metadata lives until the end of
        // that full expression, which covers the lookup but nothing after it.
        Quarn::Support::AutoPtr<SqlTypeMetadata> Describe(TDWType in_id, EncodingType in_encoding = ENC_UTF8,
                                                  quarn_uint32 in_length = 0)
        {
            // Every description starts from the same SQL type; the id under test is set over it on
            // the next line, so the ids differ in nothing else but encoding and length.
            Quarn::Support::AutoPtr<SqlTypeMetadata> metadata(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_CODE, false));
            metadata->SetTDWType(in_id);
            metadata->SetEncoding(in_encoding);
            metadata->SetLengthOrIntervalPrecision(in_length);
            return metadata;
        }

        static constexpr quarn_int16 SQL_VARCHAR_CODE = 12;
        SqlTypeMetadataFactory m_factory{ENC_UTF8, ENC_UTF16_LE};
    };

    TEST_F(TypeDescriptorLookupTest, CharacterAndBinaryTypesAreOneVariableField)
    {
        // Each row describes a length of 10, and the expected size is 10 times the bytes of one
        // code unit: 10 for UTF-8, 20 for UTF-16 and 40 for UTF-32, whatever the byte order. The
        // encoding decides, not the type: TDW_SQL_BINARY described as UTF-16 also gets 20.
        const struct
        {
            TDWType m_id;
            EncodingType m_encoding;
            quarn_uint32 m_size;
        } cases[] = {
            {TDW_SQL_WVARCHAR, ENC_UTF16_LE, 20}, {TDW_SQL_WVARCHAR, ENC_UTF16_BE, 20},
            {TDW_SQL_WVARCHAR, ENC_UTF32_BE, 40}, {TDW_SQL_WVARCHAR, ENC_UTF32_LE, 40},
            {TDW_SQL_WVARCHAR, ENC_UTF8, 10},     {TDW_SQL_CHAR, ENC_UTF8, 10},
            {TDW_SQL_LONGVARCHAR, ENC_UTF8, 10},  {TDW_SQL_VARBINARY, ENC_UTF8, 10},
            {TDW_SQL_BINARY, ENC_UTF16_LE, 20},   {TDW_SQL_WLONGVARCHAR, ENC_UTF16_LE, 20},
        };
        for (const auto& c : cases)
        {
            // The metadata is gone after this statement, so the checks below also need a
            // descriptor that does not depend on it.
            const TypeDescriptor descriptor =
                TypeDescriptor::GetDescriptorForStandardType(Describe(c.m_id, c.m_encoding, 10).Get());
            // An ASSERT, because the lines below index the first field.
            ASSERT_EQ(1u, descriptor.GetFields().size()) << c.m_id;
            EXPECT_EQ(FIELD_VAR_BYTES, descriptor.GetFields()[0].m_type);
            EXPECT_EQ(0u, descriptor.GetFields()[0].m_offset);
            EXPECT_EQ(c.m_size, descriptor.GetFields()[0].m_size) << c.m_id << " " << c.m_encoding;
            // The length appears only as the size of the field; the type size stays 0, which sets
            // no fixed total.
            EXPECT_EQ(0u, descriptor.GetTypeSize());
            EXPECT_EQ(nullptr, descriptor.GetValidator());
        }
    }

    TEST_F(TypeDescriptorLookupTest, FixedTypesMirrorTheirValueStructures)
    {
        // The date, time, timestamp, numeric and GUID rows take their size from sizeof, so a
        // changed structure with an unchanged layout fails here. The interval rows are plain
        // numbers at 4 bytes a field: 6 fields make 24, 5 make 20 and 3 make 12.
        const struct
        {
            TDWType m_id;
            quarn_size_t m_size;
            size_t m_fields;
        } cases[] = {
            {TDW_SQL_BIT, 1, 1}, {TDW_SQL_STINYINT, 1, 1}, {TDW_SQL_SBIGINT, 8, 1}, {TDW_SQL_REAL, 4, 1},
            {TDW_SQL_TYPE_DATE, sizeof(TDWDate), 3}, {TDW_SQL_TYPE_TIME, sizeof(TDWTime), 4},
            {TDW_SQL_TYPE_TIMESTAMP, sizeof(TDWTimestamp), 7}, {TDW_SQL_NUMERIC, sizeof(TDWExactNumericType), 18},
            {TDW_SQL_GUID, sizeof(TDWGuid), 5}, {TDW_SQL_INTERVAL_DAY_TO_SECOND, 24, 6},
            {TDW_SQL_INTERVAL_HOUR_TO_SECOND, 20, 5}, {TDW_SQL_INTERVAL_SECOND, 12, 3},
        };
        for (const auto& c : cases)
        {
            const TypeDescriptor descriptor = TypeDescriptor::GetDescriptorForStandardType(Describe(c.m_id).Get());
            EXPECT_EQ(c.m_size, descriptor.GetTypeSize()) << c.m_id;
            EXPECT_EQ(c.m_fields, descriptor.GetFields().size()) << c.m_id;
            EXPECT_EQ(0u, descriptor.GetContext());
        }
        // Only the exact numerics validate, and their validator checks the bytes.
        const TypeDescriptor numeric = TypeDescriptor::GetDescriptorForStandardType(Describe(TDW_SQL_DECIMAL).Get());
        // The validator is called below, so a null one has to end the test here.
        ASSERT_NE(nullptr, numeric.GetValidator());
        // The last field listed sits at offset 0, so the fields of this layout are not in offset
        // order. Code that reads them must not take the last one for the highest.
        EXPECT_EQ(FIELD_INT32, numeric.GetFields().back().m_type);
        EXPECT_EQ(0u, numeric.GetFields().back().m_offset);
        TDWExactNumericType value;
        EXPECT_NO_THROW(numeric.GetValidator()(0, &value, sizeof(value)));
        // One byte less than the structure is refused, and so is a null pointer with the right
        // size on the next line.
        EXPECT_ANY_THROW(numeric.GetValidator()(0, &value, sizeof(value) - 1));
        EXPECT_ANY_THROW(numeric.GetValidator()(0, nullptr, sizeof(value)));
        EXPECT_EQ(nullptr, TypeDescriptor::GetDescriptorForStandardType(Describe(TDW_SQL_DOUBLE).Get()).GetValidator());

        // Ids of one layout give equal descriptors.
        const auto fieldsOf = [this](TDWType in_id) {
            return TypeDescriptor::GetDescriptorForStandardType(Describe(in_id).Get()).GetFields();
        };
        EXPECT_TRUE(SameFields(fieldsOf(TDW_SQL_BIT), fieldsOf(TDW_SQL_UTINYINT)));
        // TDW_SQL_INTERVAL_SECOND is not in this list; it has a row of its own in the table above,
        // with 3 fields.
        for (TDWType id : {TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR})
        {
            EXPECT_TRUE(SameFields(fieldsOf(TDW_SQL_INTERVAL_DAY), fieldsOf(id))) << id;
        }
    }

    TEST_F(TypeDescriptorLookupTest, NonStandardAndInvalidTypesAreRefused)
    {
        const std::string lookup = "Quarn::TypeDescriptor::GetDescriptorForStandardType(): ";
        // The id is the same here and for the second object below; only the subcode or the custom
        // descriptor value is set. Either one alone must be enough for the refusal.
        Quarn::Support::AutoPtr<SqlTypeMetadata> subcode = Describe(TDW_SQL_SINTEGER);
        subcode->SetCustomTypeSubcode(3);
        EXPECT_EQ(lookup + "Non-standard type given.",
                  ErrorOf([&] { TypeDescriptor::GetDescriptorForStandardType(subcode.Get()); }));
        Quarn::Support::AutoPtr<SqlTypeMetadata> custom = Describe(TDW_SQL_SINTEGER);
        custom->SetCustomDescValue(2);
        EXPECT_EQ(lookup + "Non-standard type given.",
                  ErrorOf([&] { TypeDescriptor::GetDescriptorForStandardType(custom.Get()); }));
        // None of these has a subcode or custom descriptor value set, so they get the other text,
        // even TDW_SQL_CUSTOM. The cast passes a plain number as an id.
        for (TDWType id : {TDW_SQL_NOTYPE, TDW_SQL_CUSTOM, TDW_C_CHAR, static_cast<TDWType>(38)})
        {
            Quarn::Support::AutoPtr<SqlTypeMetadata> invalid = Describe(id);
            EXPECT_EQ(lookup + "Invalid TDWType.",
                      ErrorOf([&] { TypeDescriptor::GetDescriptorForStandardType(invalid.Get()); }))
                << id;
        }
    }
}
