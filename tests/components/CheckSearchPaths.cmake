# Script mode: checks where the project's installed programs and libraries look for shared
# libraries, in the build tree and once installed. Every entry of a search path must name a folder
# of its own, absolute or relative to the file ($ORIGIN): an empty entry or a relative one means
# the current directory, where whoever runs the program decides which library is loaded. Installed
# files look only beside themselves ($ORIGIN...), never into the build tree.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... "-DFILES=file;file..." -P CheckSearchPaths.cmake
foreach(var BUILD_DIR WORK_DIR FILES)
    if(NOT ${var})
        message(FATAL_ERROR "CheckSearchPaths: ${var} is not set")
    endif()
endforeach()

set(faults)

# Appends to the list faults what is wrong with the search paths of file; installed: only $ORIGIN entries.
function(check_search_path file installed)
    file(READ_ELF ${file} RPATH rpath RUNPATH runpath CAPTURE_ERROR error)
    if(error)
        list(APPEND faults "${file}: ${error}")
    endif()
    foreach(kind rpath runpath)
        if("${${kind}}" STREQUAL "")
            continue()
        endif()
        foreach(entry IN LISTS ${kind})
            if(entry STREQUAL "")
                list(APPEND faults "${file}: an empty entry in its ${kind} (the current directory)")
            elseif(installed AND NOT entry MATCHES "^\\$ORIGIN(/|$)")
                list(APPEND faults "${file}: ${kind} entry ${entry} outside the installation")
            elseif(NOT entry MATCHES "^(/|\\$ORIGIN(/|$))")
                list(APPEND faults "${file}: ${kind} entry ${entry} is relative to the current directory")
            endif()
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS FILES)
    check_search_path(${file} FALSE)
endforeach()

set(prefix ${WORK_DIR}/search-path-install)
file(REMOVE_RECURSE ${prefix})
# The libraries and the programs; not the sample sounds, which go to a fixed folder.
foreach(component Runtime Unspecified)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component}
                    RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Installing the ${component} component of ${BUILD_DIR} failed (${result})")
    endif()
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${prefix}/*)
set(checked 0)
foreach(file IN LISTS installed)
    if(NOT IS_SYMLINK ${file})
        file(READ ${file} magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            check_search_path(${file} TRUE)
            math(EXPR checked "${checked} + 1")
        endif()
    endif()
endforeach()
if(checked EQUAL 0)
    list(APPEND faults "the installation in ${prefix} holds no program or library")
endif()

if(faults)
    list(REMOVE_DUPLICATES faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "Search paths for shared libraries:\n${faults}")
endif()
message(STATUS "Search paths of ${checked} installed files and the build tree's are sound")
