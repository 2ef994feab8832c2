// The block fetch's column wrapper over a converter whose routine fails on
// one value: that cell is posted as its row's error and the other rows of
// the block, before and after it, are still converted; a block of a layout
// no converter reads ends the call; a pair without a converter is refused
// when the wrapper is made; rows are counted on across blocks until the
// addresses of a new rowset are set.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "DataProcessing/StrategyFixture.h"
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

using namespace QuarnOdbcTest;
using namespace Quarn::ODBC;

namespace SqlToCBulkConverterWrapperTestDetail
{
    using Quarn::Support::BulkStridedSourceBlock;

    /// Copies a 32-bit value; 7 throws as a routine does on an exhausted
    /// resource, 9 posts 01S07, and a negative one is cut (plain truncation).
    struct SevenThrows
    {
        void operator()(const void* in_value, quarn_int32, void* out_target, quarn_int32* io_length,
                        Quarn::Support::IConversionListener* in_listener) const
        {
            quarn_int32 value = 0;
            std::memcpy(&value, in_value, sizeof(value));
            if (7 == value)
            {
                throw Quarn::Support::ErrorException(Quarn::Support::DIAG_GENERAL_ERROR, 1, u"GenErr");
            }
            if (9 == value)
            {
                in_listener->Post(Quarn::Support::ConversionResult::MAKE_FRACTIONAL_TRUNCATION(1));
            }
            if (value < 0)
            {
                in_listener->Post(Quarn::Support::ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            }
            std::memcpy(out_target, &value, sizeof(value));
            *io_length = sizeof(value);
        }
    };

    class OneConverterFactory : public Quarn::DSI::ISqlToCBulkConverterFactory
    {
    public:
        bool m_give = true;
        Quarn::Support::AutoPtr<Quarn::Support::ISqlToCBulkConverter> Create(
            const Quarn::Support::SqlTypeMetadata&, const Quarn::Support::SqlCTypeMetadata&,
            Quarn::Support::IWarningListener*) override
        {
            if (!m_give)
            {
                return {};
            }
            return Quarn::Support::AutoPtr<Quarn::Support::ISqlToCBulkConverter>(
                new Quarn::Support::SqlToCBulkConverter<SevenThrows>(std::in_place));
        }
    };

    class SqlToCBulkConverterWrapperTest : public StatementObjectFixture
    {
    protected:
        void SetUp() override
        {
            StatementObjectFixture::SetUp();
            m_sqlMetadata.Reset(
                DsiConnection()->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARBINARY));
        }

        Quarn::Support::AutoPtr<SqlToCBulkConverterWrapper> Make(const BulkColumnAddresses& in_addresses)
        {
            return Quarn::Support::MakeAutoPtr<SqlToCBulkConverterWrapper>(2, *m_sqlMetadata, m_cMetadata, in_addresses, Diag(),
                                                                nullptr, &m_factory);
        }

        /// A block of the values; INT32_MIN... is no value here, NULLs are
        /// given by position.
        quarn_uint32 Convert(SqlToCBulkConverterWrapper& io_wrapper, const std::vector<quarn_int32>& in_values,
                             const std::vector<bool>& in_nulls = {})
        {
            m_values = in_values;
            m_lengths.assign(in_values.size(), sizeof(quarn_int32));
            for (size_t i = 0; i < in_nulls.size(); ++i)
            {
                if (in_nulls[i])
                {
                    m_lengths[i] = Quarn::Support::BULK_NULL_LENGTH;
                }
            }
            const BulkStridedSourceBlock block{{Quarn::Support::BULK_LAYOUT_STRIDED,
                                                static_cast<quarn_uint32>(in_values.size())},
                                               m_values.data(),
                                               sizeof(quarn_int32),
                                               m_lengths.data(),
                                               sizeof(quarn_int32)};
            return io_wrapper.Convert(block);
        }

        Quarn::Support::AutoPtr<Quarn::Support::SqlTypeMetadata> m_sqlMetadata;
        // Binary data into a binary buffer: truncations wait for the cursor.
        Quarn::Support::SqlCTypeMetadata m_cMetadata{SQL_C_BINARY, false};
        OneConverterFactory m_factory;
        std::vector<quarn_int32> m_values;
        std::vector<quarn_int32> m_lengths;
    };

    TEST_F(SqlToCBulkConverterWrapperTest, AThrowingValueIsItsCellsErrorAndTheRestIsConverted)
    {
        SQLINTEGER targets[8] = {};
        SQLLEN lengths[8] = {};
        BulkColumnAddresses addresses{reinterpret_cast<char*>(targets), 4, 4, lengths, lengths, sizeof(SQLLEN)};
        Quarn::Support::AutoPtr<SqlToCBulkConverterWrapper> wrapper = Make(addresses);

        // Rows 2 and 4 of the first block throw, and row 6, the second
        // block's first.
        EXPECT_EQ(5u, Convert(*wrapper, {1, 7, 3, 7, 5}));
        EXPECT_EQ(3u, Convert(*wrapper, {7, 9, -8}));
        EXPECT_EQ((std::vector<SQLINTEGER>{1, 0, 3, 0, 5, 0, 9, -8}), std::vector<SQLINTEGER>(targets, targets + 8));
        EXPECT_EQ(4, lengths[7]);
        const BulkConversionListener& listener = wrapper->GetListener();
        EXPECT_EQ((std::set<quarn_signed_native>{2, 4, 6}), listener.GetErrorRows());
        EXPECT_EQ((std::set<quarn_signed_native>{7, 8}), listener.GetWarningRows());
        // The truncation waits for the cursor; the rest is posted now.
        EXPECT_EQ((std::vector<quarn_uint32>{8}), listener.GetTruncatedRows());
        EXPECT_EQ("HY000@2,3 HY000@4,3 HY000@6,3 01S07@7,3", Posted());

        // A new rowset starts at row 1 with nothing recorded.
        wrapper->SetAddresses(addresses);
        EXPECT_EQ(2u, Convert(*wrapper, {10, 7}));
        EXPECT_EQ(10, targets[0]);
        EXPECT_EQ((std::set<quarn_signed_native>{2}), wrapper->GetListener().GetErrorRows());
        EXPECT_TRUE(wrapper->GetListener().GetTruncatedRows().empty());
    }

    TEST_F(SqlToCBulkConverterWrapperTest, LengthsAndIndicatorsAsTheyAreBound)
    {
        // The words of the NULL row 2 in the two arrays afterwards.
        struct Case
        {
            const char* m_name;
            bool m_octetLength;
            bool m_indicator;
            bool m_shared;
            SQLLEN m_length;
            SQLLEN m_indicatorWord;
            const char* m_posted;
        };
        const Case cases[] = {
            {"shared", true, true, true, SQL_NULL_DATA, 77, ""},
            {"separate", true, true, false, 0, SQL_NULL_DATA, ""},
            {"indicator only", false, true, false, 77, SQL_NULL_DATA, ""},
            {"length only", true, false, false, SQL_NULL_DATA, 77, "22002@2,3"},
            {"neither", false, false, false, 77, 77, "22002@2,3"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            Diag()->Clear();
            SQLINTEGER targets[3] = {};
            SQLLEN lengths[3] = {77, 77, 77};
            SQLLEN indicators[3] = {77, 77, 77};
            BulkColumnAddresses addresses{reinterpret_cast<char*>(targets), 4, 4,
                                          c.m_octetLength ? lengths : nullptr,
                                          c.m_indicator ? (c.m_shared ? lengths : indicators) : nullptr,
                                          sizeof(SQLLEN)};
            Quarn::Support::AutoPtr<SqlToCBulkConverterWrapper> wrapper = Make(addresses);
            EXPECT_EQ(3u, Convert(*wrapper, {1, 0, 3}, {false, true, false}));
            EXPECT_EQ(c.m_length, lengths[1]);
            EXPECT_EQ(c.m_indicatorWord, indicators[1]);
            if (c.m_indicator && !c.m_shared)
            {
                // A value's indicator is 0 beside its length.
                EXPECT_EQ(0, indicators[0]);
                EXPECT_EQ(c.m_octetLength ? 4 : 77, lengths[0]);
                EXPECT_EQ(3, targets[2]);
            }
            EXPECT_EQ(c.m_posted, Posted());
            EXPECT_EQ(std::string(c.m_posted).empty() ? 0u : 1u, wrapper->GetListener().GetErrorRows().size());
        }
    }

    TEST_F(SqlToCBulkConverterWrapperTest, ALayoutNoConverterReadsEndsTheCallAndAMissingPairIsRefused)
    {
        SQLINTEGER targets[2] = {};
        SQLLEN lengths[2] = {};
        Quarn::Support::AutoPtr<SqlToCBulkConverterWrapper> wrapper =
            Make({reinterpret_cast<char*>(targets), 4, 4, lengths, lengths, sizeof(SQLLEN)});
        for (const quarn_uint32 layout : {0u, 3u, 0x8000u})
        {
            const Quarn::Support::BulkSourceBlock block{layout, 2};
            EXPECT_THROW(wrapper->Convert(block), Quarn::Support::ErrorException) << layout;
        }
        EXPECT_EQ("", Posted());
        const Quarn::Support::BulkSourceBlock empty{0x8000u, 0};
        EXPECT_EQ(0u, wrapper->Convert(empty));

        m_factory.m_give = false;
        EXPECT_THROW(Make({}), Quarn::Support::InvalidTypeConversionException);
    }
}
