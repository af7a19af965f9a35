/*
 * Gives the rendering interface its out-of-line virtual destructor; nothing else is defined here.
 */
#include "collection/CFNKImageService.h"

CFNKImageService::~CFNKImageService() = default;
