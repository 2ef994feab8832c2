// The factory of C type descriptions; it is declared with the descriptions.
#pragma once

#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
