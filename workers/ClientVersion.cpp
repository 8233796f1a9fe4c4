#include "workers/ClientDescription.h"

#include "OrvaneVersion.h"

// The build's version code (ORVANE_VERSION_CODE). A test build compiles
// this file again with another one and links it ahead of the library,
// which then adds no definition of its own.
#ifndef ORVANE_CLIENT_VERSION
#define ORVANE_CLIENT_VERSION ORVANE_VERSION_CODE_TEXT
#endif

const char kClientVersion[] = ORVANE_CLIENT_VERSION;
