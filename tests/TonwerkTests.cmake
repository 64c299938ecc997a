# How the project's tests are registered, so that the test run is quiet: one short line per test.
#
# Every test runs through a launcher that gives Qt a private runtime folder when XDG_RUNTIME_DIR is
# unset, so that no test (and no listing of a test program's cases at build time) prints Qt's
# warning about it. CMake 3.29's TEST_LAUNCHER would say this directly; before it, a target's
# CROSSCOMPILING_EMULATOR is the prefix that both add_test and the test discovery use.
cmake_path(SET tonwerk_runtime_dir_script NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../scripts/with-runtime-dir.sh)
set(TONWERK_TEST_LAUNCHER bash ${tonwerk_runtime_dir_script} ${CMAKE_BINARY_DIR}/runtime)

# tonwerk_discover_tests(target [gtest_discover_tests options...]): the target's GoogleTest cases,
# each a CTest test named Suite.Case or Instance/Suite.Case/CaseName, without the dump of its
# parameter that CTest would otherwise append to the name.
function(tonwerk_discover_tests target)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${TONWERK_TEST_LAUNCHER})
    gtest_discover_tests(${target} NO_PRETTY_VALUES NO_PRETTY_TYPES ${ARGN})
endfunction()

# testcase::PrintedName: parameterised cases named by how they print themselves.
add_library(tonwerk_test_case_names INTERFACE)
target_include_directories(tonwerk_test_case_names INTERFACE ${CMAKE_CURRENT_LIST_DIR}/common)
target_link_libraries(tonwerk_test_case_names INTERFACE GTest::gtest)

# The launcher itself.
add_test(NAME scripts.RuntimeDir COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/common/runtime_dir_test.sh ${tonwerk_runtime_dir_script})
