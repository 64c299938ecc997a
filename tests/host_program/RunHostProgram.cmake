# Script mode: installs the Tonwerk package of the project's build into WORK_DIR/host-install,
# copies the host program's sources out of the source tree, then configures, builds and runs the
# host program against the installed package.
#   cmake -DBUILD_DIR=... -DHOST_SOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#         [-DMAKE_PROGRAM=...] [-DBUILD_TYPE=...] [-DHOST_FLAGS=...] [-DHOST_PROGRAM=...]
#         -P RunHostProgram.cmake
# HOST_PROGRAM names the built program to run; without it the program is only built.
foreach(var BUILD_DIR HOST_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER)
    if(NOT ${var})
        message(FATAL_ERROR "RunHostProgram: ${var} is not set")
    endif()
endforeach()

set(prefix ${WORK_DIR}/host-install)
set(source ${WORK_DIR}/host-source)
set(build ${WORK_DIR}/host-build)
file(REMOVE_RECURSE ${prefix} ${source} ${build})
file(COPY ${HOST_SOURCE_DIR}/ DESTINATION ${source} PATTERN RunHostProgram.cmake EXCLUDE)

function(run step)
    message(STATUS "${step}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: failed (${result})")
    endif()
endfunction()

# Only the package's install components: the whole installation holds more, such as the test
# program's sample sounds, which go to that program's fixed directory and not below the prefix.
foreach(component Runtime Development)
    run("Installing the ${component} component of ${BUILD_DIR} into ${prefix}"
        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component})
endforeach()
file(GLOB_RECURSE package_config ${prefix}/*/TonwerkConfig.cmake)
if(NOT package_config)
    message(FATAL_ERROR "The installation holds no Tonwerk package: the build has no install rules "
            "(include(cmake/TonwerkInstall.cmake) in the top-level CMakeLists.txt)")
endif()

set(configure ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}")
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(BUILD_TYPE)
    list(APPEND configure -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
run("Configuring the host program" ${configure})

# The package must come from the installation, not from the project's build.
file(STRINGS ${build}/CMakeCache.txt package_dir REGEX "^Tonwerk_DIR:")
string(REGEX REPLACE "^Tonwerk_DIR:[A-Z]+=" "" package_dir "${package_dir}")
cmake_path(IS_PREFIX prefix "${package_dir}" NORMALIZE from_installation)
if(NOT from_installation)
    message(FATAL_ERROR "The host program found the package in ${package_dir}, not below ${prefix}")
endif()

run("Building the host program" ${CMAKE_COMMAND} --build ${build})
if(HOST_PROGRAM)
    run("Running the host program" ${build}/${HOST_PROGRAM})
endif()
