# The private sound servers that tests of real playback and recording run against: PulseAudio
# (scripts/pulse-server.sh) and PipeWire with pipewire-pulse (scripts/pipewire-server.sh), both
# serving the PulseAudio protocol on a null sink whose monitor is the default source.
#
# Each such test is registered once per server, its name suffixed with the server's
# (NAME.pulseaudio, NAME.pipewire) and labelled with it (ctest -L pipewire). Each server of a
# group is a CTest fixture GROUP.SERVER that starts it (in SERVER/ of the current build folder)
# before the group's first test and stops it after the last. A test finds its server in
# PULSE_SERVER, and the script that starts and stops that kind of server (for servers of its
# own) in TONWERK_SOUND_SERVER_SCRIPT. The server's socket lies in a short folder that its start
# makes, outside the build tree (a socket's path holds at most 107 bytes), so PULSE_SERVER is set
# as each test starts (scripts/with-sound-server.sh), from the server folder in
# TONWERK_SOUND_SERVER_DIR.
#
# The tests of one server run one at a time: a capture from the sink's monitor hears every
# playback on the server. The two servers' tests may run side by side.
set(TONWERK_SOUND_SERVERS pulseaudio pipewire)
set(TONWERK_SOUND_SERVER_LAUNCHER bash ${PROJECT_SOURCE_DIR}/scripts/with-sound-server.sh)

function(tonwerk_sound_server_script server out)
    if(server STREQUAL "pulseaudio")
        set(${out} ${PROJECT_SOURCE_DIR}/scripts/pulse-server.sh PARENT_SCOPE)
    elseif(server STREQUAL "pipewire")
        set(${out} ${PROJECT_SOURCE_DIR}/scripts/pipewire-server.sh PARENT_SCOPE)
    else()
        message(FATAL_ERROR "unknown sound server '${server}' (known: ${TONWERK_SOUND_SERVERS})")
    endif()
endfunction()

# Adds the fixture GROUP.SERVER once; sets SERVER_DIR and SCRIPT in the caller's scope.
function(_tonwerk_sound_server_fixture group server)
    tonwerk_sound_server_script(${server} script)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${server})
    set(fixture ${group}.${server})
    if(NOT TEST ${fixture}.start)
        add_test(NAME ${fixture}.start COMMAND bash ${script} start ${dir})
        add_test(NAME ${fixture}.stop COMMAND bash ${script} stop ${dir})
        set_tests_properties(${fixture}.start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 120 LABELS ${server})
        set_tests_properties(${fixture}.stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 120 LABELS ${server})
    endif()
    set(SERVER_DIR ${dir} PARENT_SCOPE)
    set(SCRIPT ${script} PARENT_SCOPE)
endfunction()

# The options both functions below take besides their own: GROUP group (required)
# [FIXTURES_REQUIRED fixture...] [RESOURCE_LOCK lock...] [ENVIRONMENT var=value...]
# [LABELS label...] [TIMEOUT seconds].
set(_tonwerk_sound_server_one GROUP TIMEOUT)
set(_tonwerk_sound_server_many FIXTURES_REQUIRED RESOURCE_LOCK ENVIRONMENT LABELS)

# Sets PROPERTIES in the caller's scope: the test properties of a test on the server, as pairs of
# a property's name and the variable that holds its value.
macro(_tonwerk_sound_server_properties server)
    if(NOT arg_GROUP)
        message(FATAL_ERROR "a sound-server test needs a GROUP")
    endif()
    _tonwerk_sound_server_fixture(${arg_GROUP} ${server})
    set(_fixtures ${arg_GROUP}.${server} ${arg_FIXTURES_REQUIRED})
    set(_locks ${arg_GROUP}.${server} ${arg_RESOURCE_LOCK})
    set(_environment TONWERK_SOUND_SERVER_DIR=${SERVER_DIR} TONWERK_SOUND_SERVER_SCRIPT=${SCRIPT} ${arg_ENVIRONMENT})
    set(_labels ${server} ${arg_LABELS})
    set(PROPERTIES FIXTURES_REQUIRED _fixtures RESOURCE_LOCK _locks ENVIRONMENT _environment LABELS _labels)
    if(arg_TIMEOUT)
        set(_timeout ${arg_TIMEOUT})
        list(APPEND PROPERTIES TIMEOUT _timeout)
    endif()
endmacro()

# tonwerk_add_sound_server_test(NAME name COMMAND command... GROUP group ...)
function(tonwerk_add_sound_server_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;${_tonwerk_sound_server_one}"
                          "COMMAND;${_tonwerk_sound_server_many}")
    if(NOT arg_NAME OR NOT arg_COMMAND)
        message(FATAL_ERROR "tonwerk_add_sound_server_test needs NAME and COMMAND")
    endif()
    foreach(server IN LISTS TONWERK_SOUND_SERVERS)
        _tonwerk_sound_server_properties(${server})
        set(test ${arg_NAME}.${server})
        add_test(NAME ${test} COMMAND ${TONWERK_SOUND_SERVER_LAUNCHER} ${arg_COMMAND})
        while(PROPERTIES)
            list(POP_FRONT PROPERTIES property variable)
            set_tests_properties(${test} PROPERTIES ${property} "${${variable}}")
        endwhile()
    endforeach()
endfunction()

# tonwerk_discover_sound_server_tests(TARGET target GROUP group ...): the GoogleTest cases of
# the target, once per server.
function(tonwerk_discover_sound_server_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;${_tonwerk_sound_server_one}" "${_tonwerk_sound_server_many}")
    if(NOT arg_TARGET)
        message(FATAL_ERROR "tonwerk_discover_sound_server_tests needs TARGET")
    endif()
    # The cases run (and are listed) through the launcher that sets PULSE_SERVER.
    set(TONWERK_TEST_LAUNCHER ${TONWERK_TEST_LAUNCHER} ${TONWERK_SOUND_SERVER_LAUNCHER})
    foreach(server IN LISTS TONWERK_SOUND_SERVERS)
        _tonwerk_sound_server_properties(${server})
        set(list_variable ${arg_TARGET}_${server}_TESTS)
        tonwerk_discover_tests(${arg_TARGET} TEST_SUFFIX .${server} TEST_LIST ${list_variable} DISCOVERY_TIMEOUT 60)
        # The properties that gtest_discover_tests passes on reach CTest as one flat list, which
        # splits every value that is a list; a CTest script of our own, read after the
        # discovered tests', sets them whole.
        set(properties_script "if(${list_variable})\n    set_tests_properties(\${${list_variable}} PROPERTIES")
        while(PROPERTIES)
            list(POP_FRONT PROPERTIES property variable)
            string(APPEND properties_script "\n        ${property} [==[${${variable}}]==]")
        endwhile()
        string(APPEND properties_script ")\nendif()\n")
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${list_variable}_properties.cmake)
        file(WRITE ${file} "${properties_script}")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endforeach()
endfunction()
