#pragma once
// The movie engine raises the container library's parse error.

#include "swf/SwfParseError.h"
