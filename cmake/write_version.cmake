# Writes the version header at build time: the project's version and the git
# revision of the source tree ("unknown" outside a git checkout). The file is
# only rewritten when its text changes, so an unchanged revision rebuilds nothing.
execute_process(
  COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --tags
  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR revision STREQUAL "")
  set(revision "unknown")
endif()
set(text "#pragma once\n// Written at build time by cmake/write_version.cmake.\n#define TW_VERSION \"${VERSION}\"\n#define TW_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
