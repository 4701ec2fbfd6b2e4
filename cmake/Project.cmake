# Shared compile settings and the small helpers every folder uses to declare its targets.

add_library(tr_options INTERFACE)
target_compile_options(tr_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(TR_WERROR)
    target_compile_options(tr_options INTERFACE -Werror)
endif()
if(TR_SANITIZE)
    target_compile_options(tr_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tr_options INTERFACE -fsanitize=address,undefined)
endif()
if(TR_FUZZ)
    # Every library is instrumented for the fuzzer's coverage; only the fuzz targets link its main.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TR_FUZZ needs clang (libFuzzer): use the fuzz preset")
    endif()
    target_compile_options(tr_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(tr_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(tr_options INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
    TR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# tr_add_library(NAME DIR <dir> [DEPS ...])
# A static library made of every .cpp in DIR (recursively); its headers are found as
# "<dir relative to the project root>/Header.h" and by their bare name inside the folder.
function(tr_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${ARG_DIR})
        target_link_libraries(${name} PUBLIC tr_options ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE tr_options ${ARG_DEPS})
    endif()
endfunction()

# tr_add_test(NAME DIR <dir> [DEPS ...])
# One GoogleTest executable made of every .cpp in DIR, registered with CTest test by test.
function(tr_add_test name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tr_testsupport GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ENVIRONMENT "TR_ASSETS=${PROJECT_SOURCE_DIR}/assets" DISCOVERY_TIMEOUT 60)
endfunction()

# tr_add_bench(NAME SOURCES... DEPS ...)
function(tr_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark tr_alloc_counter)
endfunction()
