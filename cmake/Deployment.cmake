# Where the program finds its service. The defaults are the local demo
# deployment (scripts/demo-service.sh); a real deployment passes its own.
set(ORVANE_PRIMARY_API_BASE "https://localhost:18443" CACHE STRING "First API base URL (https://host[:port], no trailing slash)")
set(ORVANE_FALLBACK_API_BASE "https://127.0.0.1:18444" CACHE STRING "Fallback API base URL (https://IPv4[:port], no trailing slash)")
set(ORVANE_REPLY_KEY_PEM "${CMAKE_SOURCE_DIR}/tools/demo/demo-key.pem" CACHE FILEPATH "RSA private key (PEM) that opens the service's reply data")

# What the program trusts. A build that sets none of these accepts any
# server certificate and starts any update it downloads; scripts/demo-trust.sh
# prints the demo deployment's values.
set(ORVANE_TLS_PINS "" CACHE STRING "SHA-256 public-key pins of the service's HTTPS hosts: sha256//BASE64[;sha256//BASE64...]")
set(ORVANE_CA_BUNDLE "" CACHE FILEPATH "PEM certificates compiled in: peers and host names are verified against them")
set(ORVANE_UPDATE_KEY "" CACHE FILEPATH "Ed25519 public key (PEM) whose signature every update must carry")

# The version this build is. The code is what the program reports and
# compares with the service's "check_code" (a higher one there is an
# update); the name is what people are shown. Both go into the program
# file's version block: file and product version NAME_MAJOR.0.CODE.0, as
# the program has numbered its files (1.0.4.0 for name 1.4, code 4), and
# the product version's text is the name.
set(ORVANE_VERSION_CODE "4" CACHE STRING "Version code: a whole number from 1 to 65535, compared with the version reply's check_code")
set(ORVANE_VERSION_NAME "1.4" CACHE STRING "Version name shown to people: numbers separated by dots, such as 1.4")
if(NOT ORVANE_VERSION_CODE MATCHES "^[1-9][0-9]*$" OR ORVANE_VERSION_CODE GREATER 65535)
  message(FATAL_ERROR "ORVANE_VERSION_CODE must be a whole number from 1 to 65535, not '${ORVANE_VERSION_CODE}'")
endif()
if(NOT ORVANE_VERSION_NAME MATCHES "^([0-9]+)(\\.[0-9]+)*$" OR CMAKE_MATCH_1 GREATER 65535)
  message(FATAL_ERROR "ORVANE_VERSION_NAME must be numbers separated by dots (the first at most 65535), not '${ORVANE_VERSION_NAME}'")
endif()
math(EXPR orvane_version_major "${CMAKE_MATCH_1}")
# Also the application's own identity in its manifest, which res/orvane.rc
# is rebuilt on: a changed version thus reaches the version block.
set(ORVANE_FILE_VERSION_DOTS "${orvane_version_major}.0.${ORVANE_VERSION_CODE}.0")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version/OrvaneVersion.h CONTENT [[
// Generated from the build's ORVANE_VERSION_CODE and ORVANE_VERSION_NAME; do not edit.
#pragma once

#define ORVANE_VERSION_CODE_TEXT "@ORVANE_VERSION_CODE@"
#define ORVANE_VERSION_NAME_TEXT "@ORVANE_VERSION_NAME@"
#define ORVANE_FILE_VERSION @orvane_version_major@,0,@ORVANE_VERSION_CODE@,0
#define ORVANE_FILE_VERSION_TEXT "@orvane_version_major@, 0, @ORVANE_VERSION_CODE@, 0"
]] @ONLY)
# Every target may read it, the test builds' own version objects included.
include_directories(${CMAKE_BINARY_DIR}/version)
