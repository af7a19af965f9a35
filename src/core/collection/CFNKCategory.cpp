/*
 * Defines the category's destructor out of line, with default behaviour.
 */
#include "collection/CFNKCategory.h"

CFNKCategory::~CFNKCategory() = default;
