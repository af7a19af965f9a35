/*
 * Defines only the abstract collection's virtual destructor, out of line.
 */
#include "collection/CFNKItemCollection.h"

CFNKItemCollection::~CFNKItemCollection() = default;
