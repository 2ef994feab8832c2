// The two ways a data engine reaches the implementation parameter
// descriptor of a statement while the ODBC layer calls it:
//   IParameterDescriptions  after prepare, with automatic population on: the
//                           engine registers every parameter of the statement
//                           (numbers 1 to its parameter count) and writes its
//                           description through the source it gets back;
//   IParameterLookup        before an execution whose descriptions the
//                           application changed: the engine may read them.
// The sources belong to the descriptor and live until the call returns.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IParameterSource;

    class IParameterDescriptions
    {
    public:
        virtual ~IParameterDescriptions() = default;

        /// The source of parameter in_parameter (from 1), made on the first
        /// registration; a number outside the statement's parameters raises
        /// "InvalidParamRegistIndex", a call outside population
        /// "ParamRegistNotPermit".
        virtual IParameterSource* RegisterParameter(quarn_uint16 in_parameter) = 0;
    };

    class IParameterLookup
    {
    public:
        virtual ~IParameterLookup() = default;

        /// Null above the parameters handed to the engine; 0 raises
        /// "InvalidParamUpdateIndex", a call outside the update
        /// "ParamUpdatingNotPermit".
        virtual IParameterSource* GetParameter(quarn_uint16 in_parameter) = 0;
    };
}
}
