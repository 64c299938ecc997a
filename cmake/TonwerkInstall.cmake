# Installation: the component library, the libraries it stands on (the class library, the
# multimedia library and, when built, the Qt widget set) with their headers under include/tonwerk,
# and the CMake package "Tonwerk". A host program links them all through one target:
#   find_package(Tonwerk REQUIRED)
#   target_link_libraries(host PRIVATE Tonwerk::Tonwerk)
# The package also brings tonwerk_embed_resources() for the host's own layout records. A Qt
# program takes the package's component QtWidgets, when it was built (qt_widgets/):
#   find_package(Tonwerk REQUIRED COMPONENTS QtWidgets)
#   target_link_libraries(program PRIVATE Tonwerk::QtWidgets)
include(CMakePackageConfigHelpers)

if(NOT TARGET tonwerk_components)
    message(STATUS "Tonwerk: no component library yet, nothing to install")
    return()
endif()

set(TONWERK_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tonwerk)
set(TONWERK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tonwerk)

set(tonwerk_libraries tonwerk_components tonwerk_vcl tonwerk_mmsystem)
set(tonwerk_header_dirs
    ${PROJECT_SOURCE_DIR}/platform/vcl/include
    ${PROJECT_SOURCE_DIR}/platform/mmsystem/include)
if(TARGET tonwerk_vcl_qt)
    list(APPEND tonwerk_libraries tonwerk_vcl_qt)
    list(APPEND tonwerk_header_dirs ${PROJECT_SOURCE_DIR}/platform/vcl/qt/include)
endif()

tonwerk_installed_layout(${tonwerk_libraries})

# The one target of the package: everything a host program needs.
add_library(tonwerk_package INTERFACE)
add_library(Tonwerk::Tonwerk ALIAS tonwerk_package)
set_target_properties(tonwerk_package PROPERTIES EXPORT_NAME Tonwerk)
target_link_libraries(tonwerk_package INTERFACE ${tonwerk_libraries})

# What the exported libraries hand on to their users must be found by the package itself. Only
# the class library's thread library is public, and Qt's widgets for the Qt widgets' users;
# everything else stays inside the shared libraries. Fail here, not in a host's build, when that
# changes.
set(tonwerk_public_dependencies Threads)
set(tonwerk_checked_libraries ${tonwerk_libraries})
if(TARGET tonwerk_qt_widgets)
    list(APPEND tonwerk_public_dependencies Qt6)
    list(APPEND tonwerk_checked_libraries tonwerk_qt_widgets)
endif()
foreach(library IN LISTS tonwerk_checked_libraries)
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(link MATCHES "^([A-Za-z0-9_]+)::" AND NOT CMAKE_MATCH_1 STREQUAL "Tonwerk")
            if(NOT CMAKE_MATCH_1 IN_LIST tonwerk_public_dependencies)
                message(FATAL_ERROR "Tonwerk: ${library} links ${link} publicly; "
                        "add its find_dependency() to cmake/TonwerkConfig.cmake.in")
            endif()
        endif()
    endforeach()
endforeach()

# Two install components: Runtime (the shared libraries) and Development (headers, link names,
# the package files), so that `cmake --install <build> --component ...` installs just those.
install(TARGETS ${tonwerk_libraries} tonwerk_package
    EXPORT TonwerkTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

# Headers: the libraries' include folders as they are ("vcl/Forms.h", "mmsystem/MMSystem.h",
# "vcl/qt/..."), and the units of the component library beside them ("FormDlg.h").
foreach(dir IN LISTS tonwerk_header_dirs)
    install(DIRECTORY ${dir}/ DESTINATION ${TONWERK_INSTALL_INCLUDEDIR} COMPONENT Development
            FILES_MATCHING PATTERN "*.h")
endforeach()
file(GLOB tonwerk_panel_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sound_frame/*.h)
install(FILES
    ${tonwerk_panel_headers}
    ${PROJECT_SOURCE_DIR}/components/FormDlg.h
    ${PROJECT_SOURCE_DIR}/components/TonwerkDlg.h
    ${PROJECT_SOURCE_DIR}/components/TonwerkForm.h
    DESTINATION ${TONWERK_INSTALL_INCLUDEDIR} COMPONENT Development)

install(EXPORT TonwerkTargets NAMESPACE Tonwerk:: DESTINATION ${TONWERK_INSTALL_CMAKEDIR} COMPONENT Development)

# The Qt widgets: a library and an export set of their own, so that a host program without them
# needs no Qt of its own.
if(TARGET tonwerk_qt_widgets)
    install(TARGETS tonwerk_qt_widgets
        EXPORT TonwerkQtWidgetsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)
    install(FILES ${PROJECT_SOURCE_DIR}/qt_widgets/include/SoundPanel.h ${PROJECT_SOURCE_DIR}/qt_widgets/include/SoundDialog.h
        DESTINATION ${TONWERK_INSTALL_INCLUDEDIR} COMPONENT Development)
    install(EXPORT TonwerkQtWidgetsTargets NAMESPACE Tonwerk:: DESTINATION ${TONWERK_INSTALL_CMAKEDIR}
        COMPONENT Development)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TonwerkConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/TonwerkConfig.cmake
    INSTALL_DESTINATION ${TONWERK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TonwerkConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/TonwerkConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/TonwerkConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/TonwerkResources.cmake
    ${CMAKE_CURRENT_LIST_DIR}/embed_resource.cmake
    DESTINATION ${TONWERK_INSTALL_CMAKEDIR} COMPONENT Development)
