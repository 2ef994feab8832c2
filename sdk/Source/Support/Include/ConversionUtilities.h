// Helpers shared by the value conversions of the typed-data layer; the class
// is declared with the other conversion helpers.
#pragma once

#include "Support/TypedDataWrapper/ConversionUtilities.h"
