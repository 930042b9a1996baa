# Builds the test database from the real text and dictionary (ctest fixture
# "database"). Without them: a failure under CI=true, else a note (the tests then
# skip).
foreach(input "${USFM}/01-genesis.usfm" "${MORPHOLOGY}/words.dawg")
  if(NOT EXISTS "${input}")
    if("$ENV{CI}" STREQUAL "true")
      message(FATAL_ERROR "outside data missing: ${input}")
    endif()
    message(STATUS "outside data missing (${input}); integration tests will skip")
    return()
  endif()
endforeach()
set(args --usfm "${USFM}" --morphology "${MORPHOLOGY}" --out "${OUT}")
execute_process(COMMAND "${BUILDER}" ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zelmar-build failed (${rc})")
endif()
