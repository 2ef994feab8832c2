// DSIExtCustomFunctorFactory: the execution tree's name of the data engine's
// custom-object factory (DSIExtCustomObjectFactory.h), through which a data
// engine may supply its own comparison for a coerced type and its own
// arithmetic operators. The default supplies nothing.
#pragma once

#include "SQLEngine/Core/DSIExtCustomObjectFactory.h"
