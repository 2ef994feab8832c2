// A parameter source for tests that hand parameter sets to a data engine:
// the description answers as an unnamed, nullable parameter of no particular
// length and ignores writes; a test's own source overrides what it checks
// (number, type, value).
#pragma once

#include "DSI/Core/IParameterSource.h"

namespace QuarnTesting
{
    class ParameterSourceStub : public Quarn::DSI::IParameterSource
    {
    public:
        quarn_int32 GetIntervalPrecision() override { return 0; }
        quarn_uint32 GetLength() override { return 0; }
        const Quarn::Support::quarn_wstring& GetName() override { return m_name; }
        quarn_int32 GetNumPrecRadix() override { return 0; }
        quarn_int16 GetPrecision() override { return 0; }
        quarn_int16 GetScale() override { return 0; }
        Quarn::Support::EncodingType GetEncoding() override { return Quarn::Support::ENC_UTF16_LE; }
        quarn_int16 IsNullable() override { return 1; }
        bool IsCaseSensitive() override { return false; }
        bool IsUnnamed() override { return true; }

        void SetCaseSensitive(bool) override {}
        void SetIntervalPrecision(quarn_int32) override {}
        void SetLength(quarn_uint32) override {}
        void SetName(const Quarn::Support::quarn_wstring&) override {}
        void SetParameterType(Quarn::DSI::DSIParameterType) override {}
        void SetPrecision(quarn_int16) override {}
        void SetScale(quarn_int16) override {}
        void SetEncoding(Quarn::Support::EncodingType) override {}
        void SetNullable(quarn_int16) override {}
        void SetSQLType(quarn_int16) override {}
        void SetUnnamed(bool) override {}

        quarn_int32 GetOctetLength() override { return 0; }
        void SetUnsigned(bool) override {}
        Quarn::Support::SqlData* GetInputSqlData() override { return nullptr; }

    private:
        Quarn::Support::quarn_wstring m_name;
    };
}
