# How the project's tests are registered, so that the test run is quiet: one short line per test.
#
# Every test runs through a launcher that gives Qt a private runtime folder when XDG_RUNTIME_DIR is
# unset, so that no test (and no listing of a test program's cases at build time) prints Qt's
# warning about it. CMake 3.29's TEST_LAUNCHER would say this directly; before it, a target's
# CROSSCOMPILING_EMULATOR is the prefix that both add_test and the test discovery use. The
# launcher also gives the tests state and data folders of the build's own (XDG_STATE_HOME,
# XDG_DATA_HOME), so that no recording of a test keeps its take among the user's, nor a test
# finds those again.
cmake_path(SET tonwerk_runtime_dir_script NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../scripts/with-runtime-dir.sh)
set(TONWERK_TEST_LAUNCHER ${CMAKE_COMMAND} -E env XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-user/state
    XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-user/data bash ${tonwerk_runtime_dir_script} ${CMAKE_BINARY_DIR}/runtime)

# tonwerk_discover_tests(target [ENVIRONMENT var=value...] [gtest_discover_tests options...]): the
# target's GoogleTest cases, each a CTest test named Suite.Case or Instance/Suite.Case/CaseName,
# without the dump of its parameter that CTest would otherwise append to the name.
#
# gtest_discover_tests hands its PROPERTIES to CTest as one flat list, so an ENVIRONMENT of more
# than one variable there would split and shift every property after it; ENVIRONMENT given here
# is set whole, by a CTest script of its own read after the discovered tests'.
function(tonwerk_discover_tests target)
    # ENVIRONMENT ends where any of gtest_discover_tests' own keywords begins.
    set(gtest_one TEST_PREFIX TEST_SUFFIX WORKING_DIRECTORY TEST_LIST DISCOVERY_TIMEOUT XML_OUTPUT_DIR DISCOVERY_MODE)
    set(gtest_many EXTRA_ARGS PROPERTIES)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "${gtest_one}" "ENVIRONMENT;${gtest_many}")
    set(options)
    foreach(keyword IN LISTS gtest_one gtest_many)
        if(DEFINED arg_${keyword})
            list(APPEND options ${keyword} ${arg_${keyword}})
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${TONWERK_TEST_LAUNCHER})
    if(arg_ENVIRONMENT)
        if(arg_TEST_LIST)
            message(FATAL_ERROR "tonwerk_discover_tests: ENVIRONMENT and TEST_LIST do not go together")
        endif()
        set(list_variable ${target}_ENVIRONMENT_TESTS)
        list(APPEND options TEST_LIST ${list_variable})
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${list_variable}.cmake)
        file(WRITE ${file} "if(${list_variable})\n    set_tests_properties(\${${list_variable}} PROPERTIES ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\nendif()\n")
    endif()
    gtest_discover_tests(${target} NO_PRETTY_VALUES NO_PRETTY_TYPES ${options} ${arg_UNPARSED_ARGUMENTS})
    if(arg_ENVIRONMENT)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endif()
endfunction()

# testcase::PrintedName: parameterised cases named by how they print themselves.
add_library(tonwerk_test_case_names INTERFACE)
target_include_directories(tonwerk_test_case_names INTERFACE ${CMAKE_CURRENT_LIST_DIR}/common)
target_link_libraries(tonwerk_test_case_names INTERFACE GTest::gtest)

# playback_end::EndsInTime: a playback's end asserted within its own bound.
add_library(tonwerk_test_playback_end INTERFACE)
target_include_directories(tonwerk_test_playback_end INTERFACE ${CMAKE_CURRENT_LIST_DIR}/common)
target_link_libraries(tonwerk_test_playback_end INTERFACE GTest::gtest Tonwerk::vcl)

# The launcher itself.
add_test(NAME scripts.RuntimeDir COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/common/runtime_dir_test.sh ${tonwerk_runtime_dir_script})
# The short lines of the test command's output.
add_test(NAME scripts.TestLines
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/common/test_lines_test.sh ${PROJECT_SOURCE_DIR}/scripts/test-lines.awk)
