# Script mode: cuts the host program that README.md shows (its files, each a fenced block after a
# line that names it) into WORK_DIR/readme-files, then installs the package of the project's build
# and configures and builds that program against it, as RunHostProgram.cmake does for
# tests/host_program. The program waits for a user, so it runs only where it cannot: without a
# display, where it must say why in one line and exit 1 (tests/e2e/no_display.sh).
#   cmake -DREADME=... -DAWK=... plus the variables of RunHostProgram.cmake -P ReadmeExample.cmake
# With -DTREE=FOLDER/ (and -DSOURCE_ROOT=...) it takes the program of that folder of the source
# tree, whose files README.md names by their paths: the README must show every file of the folder
# as it is there.
cmake_minimum_required(VERSION 3.25)

foreach(var README AWK WORK_DIR)
    if(NOT ${var})
        message(FATAL_ERROR "ReadmeExample: ${var} is not set")
    endif()
endforeach()

set(files_dir ${WORK_DIR}/readme-files)
file(REMOVE_RECURSE ${files_dir})
file(MAKE_DIRECTORY ${files_dir})
execute_process(COMMAND ${AWK} -v out=${files_dir} -v tree=${TREE} -f ${CMAKE_CURRENT_LIST_DIR}/readme-files.awk ${README}
    OUTPUT_VARIABLE written RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ReadmeExample: the files could not be cut out of ${README} (${result})")
endif()
string(REPLACE "\n" ";" written "${written}")
list(REMOVE_ITEM written "")
message(STATUS "Files of the README's host program: ${written}")
if(NOT "CMakeLists.txt" IN_LIST written)
    message(FATAL_ERROR "ReadmeExample: ${README} shows no `CMakeLists.txt` of a host program")
endif()

if(TREE)
    file(GLOB tree_files LIST_DIRECTORIES false RELATIVE ${SOURCE_ROOT}/${TREE} ${SOURCE_ROOT}/${TREE}*)
    foreach(name IN LISTS tree_files)
        if(NOT name IN_LIST written)
            message(FATAL_ERROR "ReadmeExample: ${README} does not show `${TREE}${name}`")
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_ROOT}/${TREE}${name} ${files_dir}/${name}
            RESULT_VARIABLE different)
        if(different)
            message(FATAL_ERROR "ReadmeExample: ${README} shows another `${TREE}${name}` than the source tree holds")
        endif()
    endforeach()
    list(LENGTH tree_files tree_count)
    list(LENGTH written written_count)
    if(NOT tree_count EQUAL written_count)
        message(FATAL_ERROR "ReadmeExample: ${README} shows files of `${TREE}` that the source tree does not hold: ${written}")
    endif()
endif()

set(HOST_SOURCE_DIR ${files_dir})
include(${CMAKE_CURRENT_LIST_DIR}/RunHostProgram.cmake)

file(STRINGS ${files_dir}/CMakeLists.txt executable REGEX "^add_executable\\(")
string(REGEX REPLACE "^add_executable\\(([A-Za-z0-9_]+).*" "\\1" executable "${executable}")
message(STATUS "Running ${executable} without a display")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TONWERK_PROGRAM=${build}/${executable}
                        bash ${CMAKE_CURRENT_LIST_DIR}/../e2e/no_display.sh
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ReadmeExample: ${executable} does not say why it exits without a display")
endif()
