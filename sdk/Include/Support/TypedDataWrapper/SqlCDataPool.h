// The pool of application-buffer objects; it is declared with SqlCData.
#pragma once

#include "Support/TypedDataWrapper/SqlCData.h"
