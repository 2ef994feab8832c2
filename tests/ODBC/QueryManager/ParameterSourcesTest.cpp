// The parameter sources over IPD records: descriptions read and written,
// values refused or handed over by phase, and the changed mark.
#include <functional>

#include "Connection/ConnectionFixture.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/QueryManager/ParameterSources.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

using namespace QuarnOdbcTest;
using namespace Quarn::ODBC;
using Quarn::Support::ErrorException;
using Quarn::Support::quarn_wstring;
namespace DSI = Quarn::DSI;

namespace ParameterSourcesTestDetail
{
    // Connects through the driver first, because the records and the value factory used by the
    // sources both come from the data source's connection object.
    class ParameterSourcesTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            // A fatal failure here leaves SetUp at once, and the test body is then not run, so no
            // test works with the null m_dsiConnection.
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            m_dsiConnection = Object(m_dbc).GetDSIConnection();
        }

        // The sources work on the record itself and write through to its metadata, so the caller
        // has to keep the returned record alive as long as a source on it is in use.
        Quarn::Support::AutoPtr<ImplParamDescriptorRecord> Record(SQLSMALLINT in_sqlType, SQLSMALLINT in_parameterType,
                                                          quarn_uint32 in_length = 0)
        {
            auto record = Quarn::Support::MakeAutoPtr<ImplParamDescriptorRecord>(m_dsiConnection, 1, SQL_OV_ODBC3);
            SQLSMALLINT type = in_sqlType;
            record->SetField(SQL_DESC_CONCISE_TYPE, &type, 0);
            SQLSMALLINT direction = in_parameterType;
            record->SetField(SQL_DESC_PARAMETER_TYPE, &direction, 0);
            record->GetMetadata().SetLengthOrIntervalPrecision(in_length);
            return record;
        }

        Quarn::Support::SqlDataFactory& Data() { return *m_dsiConnection->GetSqlDataFactory(); }

        /// The message key of the refusal, empty when the call went through.
        static std::string Key(const std::function<void()>& in_call)
        {
            // The callback failure is caught first and gives its bare key. Another driver error
            // gets a prefix, so it can never pass for the expected key even when the key is the
            // same. Other exceptions go on to the test framework.
            try
            {
                in_call();
            }
            catch (const DSI::CallbackException& e)
            {
                return e.GetMessageKeyOrText().GetAsAnsiString(Quarn::Support::ENC_UTF8);
            }
            catch (const ErrorException& e)
            {
                return "not a callback failure: " + e.GetMessageKeyOrText().GetAsAnsiString(Quarn::Support::ENC_UTF8);
            }
            return "";
        }

        // Borrowed from the connection behind m_dbc; the fixture does not delete it.
        DSI::IConnection* m_dsiConnection = nullptr;
    };
}

using namespace ParameterSourcesTestDetail;

TEST_F(ParameterSourcesTest, DescriptionsAsTheRecordHoldsThem)
{
    auto wide = Record(SQL_WVARCHAR, SQL_PARAM_INPUT, 10);
    wide->GetMetadata().SetEncoding(Quarn::Support::ENC_UTF32_LE);
    auto narrow = Record(SQL_VARCHAR, SQL_PARAM_INPUT, 10);
    narrow->GetMetadata().SetEncoding(Quarn::Support::ENC_UTF16_LE);
    // Wide text counts two bytes a character whatever its encoding.
    EXPECT_EQ(20, AutoPopulateParamSource(*wide, 1).GetOctetLength());
    // The SQL type decides, not the encoding: ten narrow characters count 10 bytes although the
    // record says UTF-16, just as the wide ones count 20 although it says UTF-32.
    EXPECT_EQ(10, AutoPopulateParamSource(*narrow, 1).GetOctetLength());

    // The parameter number is the one given to the source; the record itself was built with number
    // 1.
    AutoPopulateParamSource source(*narrow, 3);
    EXPECT_EQ(3, source.GetParameterNumber());
    EXPECT_EQ(SQL_VARCHAR, source.GetSQLType());
    EXPECT_EQ(DSI::DSI_PARAM_INPUT, source.GetParameterType());
    EXPECT_EQ(SQL_NULLABLE, source.IsNullable());
    EXPECT_TRUE(source.IsUnnamed());
    EXPECT_FALSE(source.IsCaseSensitive());
}

TEST_F(ParameterSourcesTest, TheDataEngineDescribesParametersWhilePopulating)
{
    auto text = Record(SQL_WVARCHAR, SQL_PARAM_INPUT);
    text->GetMetadata().SetEncoding(Quarn::Support::ENC_UTF32_LE);
    auto number = Record(SQL_INTEGER, SQL_PARAM_INPUT);
    // Taken before any SetLength call, as the value the integer record has to keep.
    const quarn_uint32 integerOctets = number->GetMetadata().GetOctetLength();
    {
        AutoPopulateParamSource source(*text, 1);
        source.SetLength(10);
        // The metadata, unlike the source's own GetOctetLength, goes by the encoding: 10
        // characters of UTF-32 at 4 bytes make 40.
        EXPECT_EQ(40u, text->GetMetadata().GetOctetLength());
        // 7 is none of the ODBC nullability values, and is kept as unknown instead of being
        // refused.
        source.SetNullable(7);
        EXPECT_EQ(SQL_NULLABLE_UNKNOWN, source.IsNullable());
        // A return value is stored as an output parameter, so the type read back differs from the
        // one written.
        source.SetParameterType(DSI::DSI_PARAM_RETURN_VALUE);
        EXPECT_EQ(DSI::DSI_PARAM_OUTPUT, source.GetParameterType());
        EXPECT_EQ("InvalidParameterType",
                  Key([&] { source.SetParameterType(static_cast<DSI::DSIParameterType>(3)); }));
        EXPECT_EQ("InvalidParameterType",
                  Key([&] { source.SetParameterType(static_cast<DSI::DSIParameterType>(0)); }));
        // A name leaves the unnamed field as it was.
        source.SetName(u"p1");
        EXPECT_EQ(quarn_wstring(u"p1"), source.GetName());
        EXPECT_TRUE(source.IsUnnamed());
        // A type the record refuses reaches the data engine as a callback failure.
        EXPECT_EQ("IllegalDescConciseType", Key([&] { source.SetSQLType(12345); }));
    }
    // An integer's size is fixed by its type, so the length is passed over without an error.
    AutoPopulateParamSource(*number, 1).SetLength(10);
    EXPECT_EQ(integerOctets, number->GetMetadata().GetOctetLength());
}

TEST_F(ParameterSourcesTest, EachPhaseRefusesWhatItCannotDo)
{
    // An input/output parameter allows a source for either side to be built on the same record.
    auto record = Record(SQL_INTEGER, SQL_PARAM_INPUT_OUTPUT);
    quarn_uint32 length = 0;

    AutoPopulateParamSource populate(*record, 1);
    // The pushed question has a key of its own; the value calls below share one, as there are no
    // values yet in this phase.
    EXPECT_EQ("PushValueStatusUnknown", Key([&] { populate.IsPushedValue(); }));
    for (const auto& call : std::vector<std::function<void()>>{[&] { populate.IsNull(); },
                                                               [&] { populate.IsInputDefaultValue(); },
                                                               [&] { populate.GetInputData(length); },
                                                               [&] { populate.GetSqlDataForOutput(); }})
    {
        EXPECT_EQ("CannotQueryParmSrcDuringPopulate", Key(call));
    }

    // The third argument picks the side of the parameter: true for the input value, false for the
    // output value.
    ExecuteParamSource input(*record, 1, true, Data());
    ExecuteParamSource output(*record, 1, false, Data());
    PushParamSource push(*record, 1, Data());
    // Once populating is over the description is read-only through a source, for execution and for
    // pushed pieces alike.
    for (ImplParamSource* source : std::vector<ImplParamSource*>{&input, &output, &push})
    {
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { source->SetCaseSensitive(true); }, [&] { source->SetLength(1); },
                 [&] { source->SetName(u"x"); }, [&] { source->SetNullable(1); },
                 [&] { source->SetSQLType(SQL_INTEGER); }, [&] { source->SetUnsigned(true); }})
        {
            EXPECT_EQ("CannotSetParmSrcAttrDuringPushData", Key(call));
        }
    }

    // The input source of an input/output parameter takes no output value.
    EXPECT_EQ("WriteToInputParam", Key([&] { input.GetSqlDataForOutput(); }));
    // The default mark changes the reason given: the same call on the same source now names the
    // default, not the input direction.
    input.SetDefault(true);
    EXPECT_EQ("WriteToDefaultParam", Key([&] { input.GetSqlDataForOutput(); }));
    // Asking for the output value is itself what marks the output as requested.
    EXPECT_FALSE(output.IsOutputRequested());
    EXPECT_NE(nullptr, output.GetSqlDataForOutput());
    EXPECT_TRUE(output.IsOutputRequested());
    EXPECT_EQ("CannotReadFromOutputParam", Key([&] { output.GetInputData(length); }));

    // The default mark is taken back so that the pushed mark alone decides the next refusals.
    input.SetDefault(false);
    input.SetPushed(true);
    EXPECT_TRUE(input.IsPushedValue());
    EXPECT_EQ("CannotReadFromPushedParam", Key([&] { input.GetInputData(length); }));
    EXPECT_EQ("CannotReadFromPushedParam", Key([&] { input.GetInputSqlData(); }));

    push.SetDefault(true);
    EXPECT_EQ("CannotReadFromDefaultParam", Key([&] { push.GetInputData(length); }));
    EXPECT_EQ("CannotReadFromDefaultParam", Key([&] { push.GetInputSqlData(); }));
    EXPECT_TRUE(push.IsInputDefaultValue());
}

TEST_F(ParameterSourcesTest, ANullInputValueHasNoBytesAndTheLengthStaysAsItWas)
{
    auto record = Record(SQL_INTEGER, SQL_PARAM_INPUT);
    ExecuteParamSource source(*record, 1, true, Data());
    // An arbitrary start value, which shows that a null input leaves the length unwritten. A
    // caller therefore has to test the pointer before it uses the length.
    quarn_uint32 length = 1234;
    EXPECT_EQ(nullptr, source.GetInputData(length));
    EXPECT_EQ(1234u, length);
    // The value object is still handed out for a null; just the bytes are withheld.
    ASSERT_NE(nullptr, source.GetInputSqlData());
    EXPECT_TRUE(source.GetInputSqlData()->IsNull());

    // With the null mark gone the same buffer is handed out, and the length becomes the 4 bytes of
    // an integer.
    source.GetValue().SetNull(false);
    EXPECT_NE(nullptr, source.GetInputData(length));
    EXPECT_EQ(4u, length);
}

TEST_F(ParameterSourcesTest, TheChangedMarkGoesToTheFirstSourceAfterAWrite)
{
    auto record = Record(SQL_INTEGER, SQL_PARAM_INPUT);
    // A new record starts out as changed. The first source takes the mark, so the second one on
    // the same record finds nothing new.
    EXPECT_TRUE(ExecuteParamSource(*record, 1, true, Data()).IsMetadataChanged());
    EXPECT_FALSE(ExecuteParamSource(*record, 1, true, Data()).IsMetadataChanged());
    SQLSMALLINT nullable = SQL_NO_NULLS;
    record->SetField(SQL_DESC_NULLABLE, &nullable, 0);
    // A source of pieces sees the change and leaves it for the execution's
    // source, through which the data engine hears of it.
    EXPECT_TRUE(PushParamSource(*record, 1, Data()).IsMetadataChanged());
    EXPECT_TRUE(ExecuteParamSource(*record, 1, true, Data()).IsMetadataChanged());
    // The field already holds this value: it is the write that raises the mark, not a difference
    // in the value.
    record->SetField(SQL_DESC_NULLABLE, &nullable, 0);
    EXPECT_TRUE(AutoPopulateParamSource(*record, 1).IsMetadataChanged());
    EXPECT_FALSE(AutoPopulateParamSource(*record, 1).IsMetadataChanged());

    // Both sources of an input/output parameter in one execution see the change.
    auto both = Record(SQL_INTEGER, SQL_PARAM_INPUT_OUTPUT);
    // The order matters: the input source of such a parameter leaves the mark for the output
    // source, which takes it. The third source below, built while both still exist, no longer sees
    // a change.
    ExecuteParamSource input(*both, 1, true, Data());
    ExecuteParamSource output(*both, 1, false, Data());
    EXPECT_TRUE(input.IsMetadataChanged());
    EXPECT_TRUE(output.IsMetadataChanged());
    EXPECT_FALSE(ExecuteParamSource(*both, 1, false, Data()).IsMetadataChanged());
}
