# Embeds files as resources of the class library, registered when the binary is loaded:
#   tonwerk_embed_resources(<target> [RCDATA <NAME> <file>]... [BITMAP <NAME> <file>]... [ICON <NAME> <file>]...)
# Layout records are RCDATA under the upper-case class name; palette pictures are BITMAP resources.
set(TONWERK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resource.cmake)

function(tonwerk_embed_resources target)
    set(outputs)
    set(args ${ARGN})
    list(LENGTH args count)
    set(i 0)
    while(i LESS count)
        list(GET args ${i} type)
        math(EXPR i "${i} + 1")
        list(GET args ${i} name)
        math(EXPR i "${i} + 1")
        list(GET args ${i} file)
        math(EXPR i "${i} + 1")
        if(NOT IS_ABSOLUTE ${file})
            set(file ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        endif()
        string(TOLOWER "${type}_${name}" stem)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}/${stem}.cpp)
        add_custom_command(
            OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DTYPE=${type} -DNAME=${name} -DINPUT=${file} -DOUTPUT=${out}
                    -P ${TONWERK_EMBED_SCRIPT}
            DEPENDS ${file} ${TONWERK_EMBED_SCRIPT}
            COMMENT "Embedding ${type} resource ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
        list(APPEND outputs ${out})
    endwhile()
    # CMake runs a folder's custom commands only for targets of that folder; the target may be
    # made elsewhere (the component library is), so a target of this folder drives them.
    get_property(count GLOBAL PROPERTY TONWERK_RESOURCE_TARGETS)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(GLOBAL PROPERTY TONWERK_RESOURCE_TARGETS ${count})
    add_custom_target(${target}_resources_${count} DEPENDS ${outputs})
    add_dependencies(${target} ${target}_resources_${count})
endfunction()
