# What the main build and the clang checks (fuzz/) share.

# ccache makes a fresh clone rebuild in seconds; the settings keep its hits independent of the
# folder. Call before project().
macro(kelvor3_use_ccache root)
    find_program(CCACHE_PROGRAM ccache)
    if(CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER   ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${root} CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${root} CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
    endif()
endmacro()

# Every target that compiles JUCE modules takes these.
set(KELVOR3_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# The plug-in's own code, found by folder so that a new unit needs no edit of a build file.
function(kelvor3_glob_sources out root)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${root}/parameters/*.cpp
        ${root}/engine/*.cpp
        ${root}/processor/*.cpp
        ${root}/presets/*.cpp
        ${root}/widgets/*.cpp
        ${root}/editor/*.cpp
        ${root}/platform/*.cpp)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The SIMD kernels (filters, oscillator reads, melt steps), each built for its own instruction
# set; the program picks one at run time and runs on any x86-64. Appended, so options set on every
# source (the sanitizers') stay. Call after those are set. Nothing else may be built with these
# flags (see FilterLanesKernel.h).
function(kelvor3_set_kernel_flags root)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set_property(SOURCE ${root}/engine/FilterLanesSse41.cpp ${root}/engine/OscillatorReadsSse41.cpp
                            ${root}/engine/MeltBankSse41.cpp ${root}/engine/EnvelopeLanesSse41.cpp
                            ${root}/engine/SineLanesSse41.cpp
                     APPEND PROPERTY COMPILE_OPTIONS -msse4.1 -Wno-psabi)
        set_property(SOURCE ${root}/engine/FilterLanesAvx2.cpp ${root}/engine/OscillatorReadsAvx2.cpp
                            ${root}/engine/MeltBankAvx2.cpp ${root}/engine/EnvelopeLanesAvx2.cpp
                            ${root}/engine/SineLanesAvx2.cpp
                     APPEND PROPERTY COMPILE_OPTIONS -mavx2 -Wno-psabi)
    endif()
endfunction()

# Embedded fonts and images.
function(kelvor3_glob_resources out root)
    file(GLOB resources CONFIGURE_DEPENDS ${root}/resources/*.ttf ${root}/resources/*.otf ${root}/resources/*.png)
    set(${out} ${resources} PARENT_SCOPE)
endfunction()
