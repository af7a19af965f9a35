/*
 * Defines the out-of-line virtual destructor of the browser-opening interface.
 */
#include "logic/WebPageOpener.h"

WebPageOpener::~WebPageOpener() = default;
