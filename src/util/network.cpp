/*
 * Defines the network flag, which stays false unless start-up sets it.
 */
#include "util/network.h"

bool fTestNetwork = false;
