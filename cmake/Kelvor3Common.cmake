# What the main build and the clang checks (fuzz/) share.

# The product's one version: the main build's project version, from which JUCE gives it to every
# format (the VST3 factory, the LV2 bundle's release and its minor and micro versions) and to the
# code as JucePlugin_VersionString, which the about overlay shows; the clang checks define that
# string from here too.
set(KELVOR3_VERSION 3.0.1)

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
        set_property(SOURCE ${root}/engine/kernels/filter/FilterLanesSse41.cpp ${root}/engine/kernels/oscillator/OscillatorReadsSse41.cpp
                            ${root}/engine/kernels/melt/MeltBankSse41.cpp ${root}/engine/kernels/envelope/EnvelopeLanesSse41.cpp
                            ${root}/engine/kernels/sine/SineLanesSse41.cpp
                     APPEND PROPERTY COMPILE_OPTIONS -msse4.1 -Wno-psabi)
        set_property(SOURCE ${root}/engine/kernels/filter/FilterLanesAvx2.cpp ${root}/engine/kernels/oscillator/OscillatorReadsAvx2.cpp
                            ${root}/engine/kernels/melt/MeltBankAvx2.cpp ${root}/engine/kernels/envelope/EnvelopeLanesAvx2.cpp
                            ${root}/engine/kernels/sine/SineLanesAvx2.cpp
                     APPEND PROPERTY COMPILE_OPTIONS -mavx2 -Wno-psabi)
    endif()
endfunction()

# Embedded fonts and images.
function(kelvor3_glob_resources out root)
    file(GLOB resources CONFIGURE_DEPENDS ${root}/resources/*.ttf ${root}/resources/*.otf ${root}/resources/*.png)
    set(${out} ${resources} PARENT_SCOPE)
endfunction()

# Adds sources to a target a few files to a unit (BATCH files each): each file would otherwise parse
# the same JUCE and GoogleTest headers and instantiate the same templates again. The units
# include the files by paths relative to themselves, so ccache serves them to a clone in another
# folder (CMake's own unity build writes absolute paths). Files marked SKIP_UNITY_BUILD_INCLUSION
# or with compile options of their own (the SIMD kernels) stay one to a unit; BATCH 1 adds every
# file as it is.
function(kelvor3_add_batched_sources target batch)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/batches/${target})
    set(single)
    set(batched)
    foreach(source IN LISTS ARGN)
        get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        if(batch LESS_EQUAL 1 OR skip OR options)
            list(APPEND single ${source})
        else()
            list(APPEND batched ${source})
        endif()
    endforeach()
    set(units)
    set(content "")
    set(count 0)
    list(LENGTH batched total)
    set(done 0)
    foreach(source IN LISTS batched)
        file(RELATIVE_PATH path ${dir} ${source})
        string(APPEND content "#include \"${path}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR done "${done} + 1")
        if(count EQUAL batch OR done EQUAL total)
            list(LENGTH units index)
            set(unit ${dir}/batch_${index}.cpp)
            # Written only when the list changes, so a new configure rebuilds nothing.
            file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
            list(APPEND units ${unit})
            set(content "")
            set(count 0)
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${single} ${units})
    # A file of the batch is an included file to GCC, which then warns of every fixture class in
    # an anonymous namespace that a test derives from; one file to a unit is no different.
    if(units AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
endfunction()

# The plug-in's own code where only checks use the build (the sanitizer and clang trees). The
# editor's panels each keep file-local layout names (none, trioX...) and HostWindow.cpp takes
# Xlib's macros, so those stay one file to a unit. Call in the folder that defines the target.
function(kelvor3_add_plugin_sources_batched target root)
    file(GLOB single ${root}/editor/*.cpp)
    set_source_files_properties(${single} ${root}/platform/HostWindow.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    kelvor3_glob_sources(sources ${root})
    kelvor3_add_batched_sources(${target} 8 ${sources})
endfunction()
