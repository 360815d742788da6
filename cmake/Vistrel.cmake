# Build conventions shared by every target of the tree.

set(VISTREL_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(SET VISTREL_ROOT_TESTS NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../tests)

add_library(vistrel_options INTERFACE)
# Headers are included with their folder, so that a reader sees which layer an include reaches:
# the program's from src/ ("clip/Clip.h"), the tests' and tools' from the top of the tree
# ("tests/platform/toolbox/TempDir.h", "tools/rescomp/Resource.h"). These are the only include
# roots; no library adds its own folder.
target_include_directories(vistrel_options INTERFACE ${VISTREL_ROOT}/src ${VISTREL_ROOT})
target_compile_options(vistrel_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-multichar
  # One rounding for every build: no fused multiply-add behind our backs.
  -ffp-contract=off)
# Our own sources build without a warning on all three builds; the libraries we call are imported,
# so their headers are system headers and theirs do not count. Off for a compiler newer than the
# builds' own, whose new warnings should not stop a build before they are looked at.
option(VISTREL_WERROR "Make warnings errors in the tree's own sources" ON)
if(VISTREL_WERROR)
  target_compile_options(vistrel_options INTERFACE -Werror)
endif()
if(WIN32)
  target_compile_definitions(vistrel_options INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 STRICT)
endif()
if(VISTREL_SANITIZE)
  target_compile_options(vistrel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vistrel_options INTERFACE -fsanitize=address,undefined)
endif()

if(VISTREL_LIBFUZZER)
  # Instrument the libraries too, or libFuzzer sees no coverage of the readers it drives.
  target_compile_options(vistrel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# vistrel_test(NAME n SOURCES ... [LIBS ...] [RESOURCES] [SHARDS k] [TIMEOUT s] [COST c])
# One GoogleTest program per module, one CTest entry: a Wine process per case would be far too slow.
# RESOURCES appends the program's compiled resource file, as the product carries it.
# SHARDS k, for a program under Wine whose cases take many minutes together, registers k entries
# instead, n_1ofk .. n_kofk, each running every k-th case (GoogleTest's sharding, which the program
# reads from its environment), so that the shards run side by side on display lanes of their own
# and no entry holds the run up. TIMEOUT and COST apply to each entry.
#
# GoogleTest's header is precompiled once per build and used by every test source under tests/
# (sources from src/ compiled into a test program go without it): parsing it took a second or more
# of every test source's compile.
function(vistrel_test)
  cmake_parse_arguments(T "RESOURCES" "NAME;SHARDS;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vistrel_options GTest::gtest GTest::gtest_main)
  vistrel_use_gtest_pch(${T_NAME})
  if(WIN32)
    # What a program under test starts with when its folder holds no preferences: the palettes
    # hidden (tests/app/core/ProgramUnderTest_win32.h).
    target_compile_definitions(${T_NAME} PRIVATE
      VISTREL_TEST_START_PREFS="${VISTREL_ROOT}/tests/data/prefs/palettes-hidden.prf")
  endif()
  if(T_RESOURCES)
    vistrel_append_resources(${T_NAME})
  endif()
  # On the host every program runs its cases shuffled (scripts/gtest-shuffled prints the seed, and
  # VISTREL_TEST_SEED repeats it): a case must pass alone and after any other.
  set(run ${T_NAME})
  if(NOT CMAKE_CROSSCOMPILING)
    set(run ${VISTREL_ROOT}/scripts/gtest-shuffled $<TARGET_FILE:${T_NAME}>)
  endif()
  set(tests)
  if(T_SHARDS AND T_SHARDS GREATER 1)
    foreach(shard RANGE 1 ${T_SHARDS})
      math(EXPR index "${shard} - 1")
      set(test ${T_NAME}_${shard}of${T_SHARDS})
      add_test(NAME ${test} COMMAND ${run} --gtest_brief=1)
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${test})
    endforeach()
  else()
    add_test(NAME ${T_NAME} COMMAND ${run} --gtest_brief=1)
    set(tests ${T_NAME})
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under Wine each test owns one display lane of scripts/wine-ctest (an X display and a Wine
    # prefix with its own wineserver) while it runs: real input moves that display's one cursor,
    # activation is that desktop's, and Vistrel's single-instance mutex spans the prefix.
    set_tests_properties(${tests} PROPERTIES TIMEOUT 240 RESOURCE_GROUPS display:1)
  else()
    set_tests_properties(${tests} PROPERTIES TIMEOUT 600)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  # The 64-bit twin's share of the tests (tests/CMakeLists.txt), which scripts/test runs there.
  if(T_NAME IN_LIST VISTREL_TWIN_TESTS)
    set_tests_properties(${tests} PROPERTIES LABELS twin)
  endif()
  if(T_COST)
    set_tests_properties(${tests} PROPERTIES COST ${T_COST})
  endif()
endfunction()

# The test programs' precompiled GoogleTest header, made once by a library of no code, with the
# test programs' flags. A source added to a test program later, outside tests/, should be marked
# SKIP_PRECOMPILE_HEADERS as these are.
function(vistrel_use_gtest_pch target)
  if(NOT TARGET vistrel_gtest_pch)
    set(stub ${CMAKE_BINARY_DIR}/vistrel_gtest_pch.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "")
    endif()
    add_library(vistrel_gtest_pch STATIC ${stub})
    target_link_libraries(vistrel_gtest_pch PRIVATE vistrel_options GTest::gtest)
    target_precompile_headers(vistrel_gtest_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM vistrel_gtest_pch)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    cmake_path(IS_PREFIX VISTREL_ROOT_TESTS "${path}" NORMALIZE in_tests)
    if(NOT in_tests)
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# vistrel_fuzz(NAME n SOURCES ... [LIBS ...] CORPUS dir-or-file... [MUTATIONS m])
# With libFuzzer (clang) a real fuzzer; otherwise a replay program that runs the seed corpus (every
# file of each folder, and each file named) and a fixed-seed mutation sweep, registered with CTest:
# on host under the sanitizers, on the Windows builds under Wine, where sizes and counts are those
# of the build (a 32-bit size_t wraps where a 64-bit one does not). MUTATIONS sets the sweep's
# mutations per seed (2000 unless given), for a target whose inputs are costly.
function(vistrel_fuzz)
  cmake_parse_arguments(F "" "NAME;MUTATIONS" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(VISTREL_LIBFUZZER)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${VISTREL_ROOT}/tests/fuzz/FuzzReplayMain.cpp)
    set(sweep)
    if(F_MUTATIONS)
      set(sweep --mutations=${F_MUTATIONS})
    endif()
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${sweep} ${F_CORPUS})
    if(F_NAME IN_LIST VISTREL_TWIN_TESTS)
      set_tests_properties(${F_NAME} PROPERTIES LABELS twin)
    endif()
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} vistrel_options)
  # Includes name their folder under src/ (or tools/ for the build-machine tools).
  target_include_directories(${F_NAME} PRIVATE ${VISTREL_ROOT}/src ${VISTREL_ROOT})
endfunction()

# vistrel_benchmark(NAME n SOURCES ... [LIBS ...]): Google Benchmark targets, run by hand; on host,
# and in win64 where the library has been cross-built (bench/build-benchmark-lib).
function(vistrel_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} vistrel_options benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Appends the compiled resource file to a program after each link; a changed resource file relinks it.
function(vistrel_append_resources target)
  add_dependencies(${target} vistrel_resources)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VISTREL_RSRC_FILE})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VISTREL_RESCOMP} append $<TARGET_FILE:${target}> ${VISTREL_RSRC_FILE}
    VERBATIM)
endfunction()

# Sources built with AVX2 on every x86 build, their rows chosen at run time by cpuid with SSE2 the
# floor; `define` is set on the target that holds them.
function(vistrel_avx2_sources target define)
  if(WIN32 OR CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    target_sources(${target} PRIVATE ${ARGN})
    set(options -mavx2)
    if(MINGW)
      # MinGW's GCC does not realign the stack for 32-byte vectors; unaligned moves everywhere.
      list(APPEND options -Wa,-muse-unaligned-vector-move)
    endif()
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${options}")
    target_compile_definitions(${target} PRIVATE ${define})
  endif()
endfunction()
