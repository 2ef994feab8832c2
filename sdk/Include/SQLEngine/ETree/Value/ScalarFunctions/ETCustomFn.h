// ETCustomFn: the execution node of a call of a scalar function that the data
// engine supplies. It computes nothing itself: it packs its arguments into
// the parameter values the function object expects (one per declared input,
// each with a request of that input's type), lets the function object
// compute at the first piece of every value, and passes the result through.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFn.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETCustomFn final : public ETScalarFn
    {
    public:
        /// in_arguments may be null for a function without inputs; its count
        /// must match the function's inputs (an internal check: the builder
        /// matched them).
        ETCustomFn(Support::SharedPtr<DSIExtCustomScalarFn> in_scalarFn, Support::AutoPtr<ETValueList> in_arguments);
        ~ETCustomFn() override;

        quarn_size_t GetChildCount() const override;
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override;

        /// True when every argument is constant (so also without arguments).
        bool IsConstant() const override;

        /// Executes the function at offset 0, then reads its result (or the
        /// piece of it the request asks for); true when more remains.
        bool RetrieveData(ETDataRequest& io_request) override;

    private:
        Support::SharedPtr<DSIExtCustomScalarFn> m_scalarFn;
        Support::AutoPtr<ETValueList> m_arguments;
        std::vector<Support::AutoPtr<DSIExtInputParameterValue>> m_parameters;

        /// The same values as Execute takes them, made once.
        std::vector<DSIExtInputParameterValue*> m_parameterPointers;
        bool m_isOpen = false;
    };
}
}
