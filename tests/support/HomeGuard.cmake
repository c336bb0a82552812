# Runs a test program with HOME pointed at an empty sentinel folder and fails when anything
# appears there: the test main must move every test into its own private home.
# Usage: cmake -DPROGRAM=... -DFILTER=... -DSENTINEL=... -P HomeGuard.cmake
file(REMOVE_RECURSE "${SENTINEL}")
file(MAKE_DIRECTORY "${SENTINEL}")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${SENTINEL} --unset=XDG_DATA_HOME
            ${PROGRAM} --gtest_filter=${FILTER}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the guarded test program failed (${result})")
endif()

file(GLOB_RECURSE written LIST_DIRECTORIES true "${SENTINEL}/*")
file(REMOVE_RECURSE "${SENTINEL}")
if(written)
    message(FATAL_ERROR "the tests wrote into the real home: ${written}")
endif()
message(STATUS "nothing was written under the real home")
