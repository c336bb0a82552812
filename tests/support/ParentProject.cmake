# Configures a small parent project that adds this one with add_subdirectory, and fails when that
# configure fails: the project must find its own files wherever its source folder sits.
# Usage: cmake -DROOT=<this project> -DWORK=<scratch folder> -DGENERATOR=<generator> -P ParentProject.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/parent")
file(WRITE "${WORK}/parent/CMakeLists.txt"
"cmake_minimum_required(VERSION 3.22)
project(Kelvor3Parent LANGUAGES C CXX)
set(KELVOR3_TOOLS OFF CACHE BOOL \"\" FORCE)
add_subdirectory(\"${ROOT}\" kelvor3)
if(NOT TARGET Kelvor3)
    message(FATAL_ERROR \"the plug-in target is missing\")
endif()
")

execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${WORK}/parent" -B "${WORK}/build" -G "${GENERATOR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(REMOVE_RECURSE "${WORK}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a parent project could not add this one:\n${output}")
endif()
message(STATUS "a parent project configures with this one added")
