/*
 * Gives the network interface its out-of-line virtual destructor.
 */
#include "logic/NetworkInterface.h"

NetworkInterface::~NetworkInterface() = default;
