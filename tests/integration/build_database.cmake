# Builds the test database from the real text (ctest fixture "database").
# Without the text: a failure under CI=true, else a note (the tests then skip).
if(NOT EXISTS "${USFM}/01-genesis.usfm")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "the Synodal text is missing: ${USFM}")
  endif()
  message(STATUS "the Synodal text is missing (${USFM}); integration tests will skip")
  return()
endif()
set(args --usfm "${USFM}" --out "${OUT}")
execute_process(COMMAND "${BUILDER}" ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zelmar-build failed (${rc})")
endif()
