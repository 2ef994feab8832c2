// Attribute values and setting variants: tags, widening getters, equality,
// clones, numeric readers and the boolean reading; the connection-setting
// entry.
#include <gtest/gtest.h>

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSetting.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Variant.h"

namespace QuarnVariantTest {

using namespace Quarn::Support;

// Owns the new object. As a temporary it lives to the end of the full expression, so the getters
// below can be read in one line without leaking it.
typedef AutoPtr<AttributeData> Attr;

TEST(AttributeDataTest, GettersWidenOnlyWhereAllowed)
{
    // Both 16-bit types fit into 32 signed bits: -1 keeps its sign and 65535 stays positive.
    EXPECT_EQ(-1, Attr(AttributeData::MakeNewInt16AttributeData(-1))->GetInt32Value());
    EXPECT_EQ(65535, Attr(AttributeData::MakeNewUInt16AttributeData(65535))->GetInt32Value());
    EXPECT_EQ(65535u, Attr(AttributeData::MakeNewUInt16AttributeData(65535))->GetUInt32Value());
    EXPECT_EQ(-7, Attr(AttributeData::MakeNewInt32AttributeData(-7))->GetIntNativeValue());
    EXPECT_EQ(7u, Attr(AttributeData::MakeNewUInt32AttributeData(7))->GetUIntNativeValue());
    // The tag decides, not the number: 5 would fit, but an unsigned 32-bit value is never read as
    // signed.
    EXPECT_THROW(Attr(AttributeData::MakeNewUInt32AttributeData(5))->GetInt32Value(), InvalidOperationException);
    // The native getters take the 32-bit values above but not the 16-bit ones, so widening does
    // not extend to them.
    EXPECT_THROW(Attr(AttributeData::MakeNewInt16AttributeData(5))->GetIntNativeValue(), InvalidOperationException);
    EXPECT_THROW(Attr(AttributeData::MakeNewUInt16AttributeData(5))->GetIntNativeValue(), InvalidOperationException);
    EXPECT_THROW(Attr(AttributeData::MakeNewInt32AttributeData(5))->GetWStringValue(), InvalidOperationException);
    int target = 0;
    EXPECT_EQ(&target, Attr(AttributeData::MakeNewPointerAttributeData(&target))->GetPointerValue());
    // EXPECT_THROW sees only the type of the exception; this second call looks at its message key
    // and at the first parameter, which names the getter.
    try
    {
        Attr(AttributeData::MakeNewUInt32AttributeData(5))->GetInt32Value();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(quarn_wstring(u"InvalidOperation"), e.GetMessageKeyOrText());
        // Stops the test here if there are no parameters, since the next line reads the first one.
        ASSERT_FALSE(e.GetParameterTexts().empty());
        EXPECT_EQ(quarn_wstring(u"GetInt32Value"), e.GetParameterTexts()[0]);
    }
}

TEST(AttributeDataTest, EqualityNeedsTheSameTag)
{
    EXPECT_EQ(*Attr(AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"abc"))),
              *Attr(AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"abc"))));
    // Both hold 5, but signed and unsigned are different tags, so they are unequal.
    EXPECT_NE(*Attr(AttributeData::MakeNewInt32AttributeData(5)), *Attr(AttributeData::MakeNewUInt32AttributeData(5)));
    EXPECT_EQ(*Attr(AttributeData::MakeNewInt16AttributeData(-2)), *Attr(AttributeData::MakeNewInt16AttributeData(-2)));
    EXPECT_NE(*Attr(AttributeData::MakeNewUIntNativeAttributeData(1ull << 40)),
              *Attr(AttributeData::MakeNewUIntNativeAttributeData(1)));
}

TEST(AttributeDataTest, CloneOfAStringIsIndependent)
{
    quarn_wstring text(u"owned");
    Attr first(AttributeData::MakeNewWStringAttributeData(std::move(text)));
    // The text was moved, not copied, and a moved-from string reads as null.
    EXPECT_TRUE(text.IsNull());
    Attr clone(first->Clone());
    // The getter returns a reference to the stored string, so different addresses mean two
    // strings.
    EXPECT_NE(&first->GetWStringValue(), &clone->GetWStringValue());
    // Releases the original first: a clone that only borrowed the text would now point at freed
    // memory.
    first.Reset();
    EXPECT_EQ(quarn_wstring(u"owned"), clone->GetWStringValue());
    // The inner holder ends with this statement, so the clone has to stand on its own. It keeps
    // the tag as well as the value.
    Attr small(Attr(AttributeData::MakeNewUInt16AttributeData(9))->Clone());
    EXPECT_EQ(ATTR_UINT16, small->GetAttributeType());
    EXPECT_EQ(9, small->GetUInt16Value());
}

TEST(VariantTest, TypesAndTexts)
{
    EXPECT_EQ(Variant::TYPE_NULL, Variant().GetValueType());
    // Null reads as a null string without an error, while the numeric readers below throw for it.
    EXPECT_TRUE(Variant().GetWStringValue().IsNull());
    EXPECT_EQ(Variant::TYPE_UINT16, Variant(quarn_uint16(7)).GetValueType());
    EXPECT_EQ(7, Variant(quarn_uint16(7)).GetInt32Value());
    EXPECT_EQ(quarn_wstring(u"-12"), Variant(quarn_int16(-12)).GetWStringValue());
    // The largest 64-bit value, which would come out as -1 if it passed through a signed type.
    EXPECT_EQ(quarn_wstring(u"18446744073709551615"), Variant(QUARN_UINT64_MAX).GetWStringValue());
    EXPECT_EQ(Variant::TYPE_STRING, Variant(quarn_string("abc")).GetValueType());
    EXPECT_EQ(quarn_wstring(u"abc"), Variant(quarn_string("abc")).GetWStringValue());
    // Text that is no number has its own exception type. 70000 is a number but does not fit into
    // 16 bits, whose limit is 65535.
    EXPECT_THROW(Variant(u"abc").GetInt32Value(), NumberConversionInvalidDataException);
    EXPECT_THROW(Variant().GetUInt32Value(), NumberConversionException);
    EXPECT_THROW(Variant(u"70000").GetUInt16Value(), NumberConversionException);

    quarn_wstring text(u"moved");
    Variant taken(std::move(text));
    EXPECT_TRUE(text.IsNull());
    Variant other(std::move(taken));
    // A moved-from variant can still be read and holds null.
    EXPECT_TRUE(taken.GetWStringValue().IsNull());
    EXPECT_EQ(quarn_wstring(u"moved"), other.GetWStringValue());
    // Only the texts are compared.
    EXPECT_FALSE(Variant(quarn_uint32(5)) != Variant(u"5"));
    EXPECT_FALSE(Variant() != Variant());
}

TEST(VariantTest, BooleanReading)
{
    // The whole text must match one of these words, in any of the cases shown; the empty text is
    // false too.
    for (const char16_t* text : {u"FALSE", u"No", u"n", u"N", u"f", u"F", u"0", u""})
    {
        EXPECT_FALSE(Variant(text).GetBoolValue()) << quarn_wstring(text).GetAsAnsiString(ENC_UTF8);
        // The same words as 8-bit text must read the same way.
        EXPECT_FALSE(Variant(quarn_wstring(text).GetAsAnsiString(ENC_UTF8)).GetBoolValue());
    }
    // Everything else is true, even "abc". "0x" and "nope" only begin like a false word, so a
    // check of the first letter would get them wrong.
    for (const char16_t* text : {u"0x", u"yes", u"1", u"true", u"abc", u"2", u"nope"})
    {
        EXPECT_TRUE(Variant(text).GetBoolValue()) << quarn_wstring(text).GetAsAnsiString(ENC_UTF8);
    }
    EXPECT_FALSE(Variant().GetBoolValue());
    EXPECT_FALSE(Variant(quarn_uint32(0)).GetBoolValue());
    // The text of 10 contains a 0 but is not "0", so it is true, as is -1.
    EXPECT_TRUE(Variant(quarn_uint32(10)).GetBoolValue());
    EXPECT_TRUE(Variant(quarn_int16(-1)).GetBoolValue());
}

TEST(ConnectionSettingTest, ValuesByKind)
{
    // 0 is optional, 1 is required and 2 takes a single value, as the checks after the loop show.
    for (quarn_int32 kind : {0, 1, 2})
    {
        ConnectionSetting setting(kind);
        // A null value is dropped and does not use up the one place of kind 2: "a" still gets in
        // after it.
        setting.AddValue(Variant());
        EXPECT_TRUE(setting.GetValues().empty());
        setting.AddValue(Variant(u"a"));
        setting.AddValue(Variant(u"b"));
        // Kind 2 keeps the first value and ignores later ones without an error, so "a" stays and
        // "b" is dropped.
        ASSERT_EQ((2 == kind) ? 1u : 2u, setting.GetValues().size());
        EXPECT_EQ(quarn_wstring(u"a"), setting.GetValues()[0].GetWStringValue());
    }
    EXPECT_TRUE(ConnectionSetting().IsOptional());
    EXPECT_TRUE(ConnectionSetting(1).IsRequired());
    EXPECT_TRUE(ConnectionSetting(2).IsSingleValue());
}

TEST(ConnectionSettingTest, AssignmentKeepsTheTargetsFlag)
{
    ConnectionSetting source(1);
    // Set to false, the opposite of a new setting, so that a copied flag would show in the target.
    source.SetFlag(false);
    source.SetLabel(quarn_wstring(u"Host"));
    source.AddValue(Variant(u"x"));
    ConnectionSetting target;
    target = source;
    // Assignment takes over the kind, the label and the values but leaves the target's own flag,
    // which starts as true.
    EXPECT_TRUE(target.GetFlag());
    EXPECT_TRUE(target.IsRequired());
    quarn_wstring label;
    target.GetLabel(label);
    EXPECT_EQ(quarn_wstring(u"Host"), label);
    EXPECT_EQ(1u, target.GetValues().size());
    // The copy constructor does take the flag, so copying and assigning give different results for
    // the same source.
    const ConnectionSetting copy(source);
    EXPECT_FALSE(copy.GetFlag());
}

} // namespace QuarnVariantTest
