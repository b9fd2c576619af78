# Install rules and the Debian package.
#
# Installed layout, under the prefix:
#   bin/terval-simulator              the launcher: prepares the user's start directory
#   bin/terval-estudio                link to the command-line study
#   lib/terval-simulator/             the programs, and links to the data files, so that a
#                                     program finds everything in its own directory
#   share/terval-simulator/           the data files
#   share/applications, share/icons, share/man/man1, share/doc/terval-simulator

set(TERVAL_PACKAGE terval-simulator)
if(UNIX)
    set(TERVAL_PRIVATE_DIR lib/${TERVAL_PACKAGE})
else()
    set(TERVAL_PRIVATE_DIR .)
endif()
foreach(program kalvex terval-simulator terval-estudio)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${TERVAL_PRIVATE_DIR})
    endif()
endforeach()

# Elsewhere than on Unix the data files go beside the programs, as in build/app, and there is
# no launcher and no package.
if(NOT UNIX)
    install(FILES ${TERVAL_DATA_FILES} DESTINATION .)
    return()
endif()

set(TERVAL_DATA_DIR share/${TERVAL_PACKAGE})
set(TERVAL_DOC_DIR share/doc/${TERVAL_PACKAGE})
set(terval_staging ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${terval_staging}/private ${terval_staging}/bin ${terval_staging}/man)

install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/terval-simulator DESTINATION bin)

# The data files, and relative links to them beside the programs.
install(FILES ${TERVAL_DATA_FILES} DESTINATION ${TERVAL_DATA_DIR})
set(terval_data_links)
foreach(table ${TERVAL_DATA_FILES})
    get_filename_component(name ${table} NAME)
    file(CREATE_LINK ../../${TERVAL_DATA_DIR}/${name} ${terval_staging}/private/${name} SYMBOLIC)
    list(APPEND terval_data_links ${terval_staging}/private/${name})
endforeach()
install(FILES ${terval_data_links} DESTINATION ${TERVAL_PRIVATE_DIR})

set(terval_man_pages kalvex terval-simulator)
if(TARGET terval-estudio)
    file(CREATE_LINK ../${TERVAL_PRIVATE_DIR}/terval-estudio ${terval_staging}/bin/terval-estudio
         SYMBOLIC)
    install(FILES ${terval_staging}/bin/terval-estudio DESTINATION bin)
    list(APPEND terval_man_pages terval-estudio)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/assets/terval-simulator.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/images/icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${TERVAL_PACKAGE}.svg)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${TERVAL_DOC_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${TERVAL_PACKAGE})

# Manual pages and the changelog go compressed, without a time stamp, as Debian wants them.
find_program(TERVAL_GZIP gzip)
set(terval_man_files)
foreach(page ${terval_man_pages} changelog)
    if(page STREQUAL changelog)
        set(source ${CMAKE_CURRENT_LIST_DIR}/changelog)
        set(target ${terval_staging}/changelog)
    else()
        set(source ${CMAKE_CURRENT_LIST_DIR}/man/${page}.1)
        set(target ${terval_staging}/man/${page}.1)
    endif()
    if(TERVAL_GZIP)
        add_custom_command(OUTPUT ${target}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
            COMMAND ${TERVAL_GZIP} -9nf ${target}
            DEPENDS ${source} VERBATIM)
        set(target ${target}.gz)
    else()
        configure_file(${source} ${target} COPYONLY)
    endif()
    list(APPEND terval_man_files ${target})
endforeach()
add_custom_target(install-docs ALL DEPENDS ${terval_man_files})
list(POP_BACK terval_man_files terval_changelog)
install(FILES ${terval_man_files} DESTINATION share/man/man1)
install(FILES ${terval_changelog} DESTINATION ${TERVAL_DOC_DIR})

# The package: cpack -G DEB (tools/make-package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TERVAL_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Universidad de Tolvaria")
set(CPACK_PACKAGE_CONTACT "Laboratorio de Ingeniería Química <laboratorio@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of a teaching-lab evaporator-condenser unit")
set(CPACK_PACKAGE_DESCRIPTION
    "TERVAL SIMULATOR simulates the evaporator-condenser unit of a
chemical-engineering teaching laboratory. Students enter the conditions
they set or read on the unit (steam pressure, tube level, cooling-water
inlet temperature, rotameter reading, ambient temperature and barometer);
the simulator answers with what the unit's thermometers and flow meters
would show. A parameter study runs the engine over a range of one
condition. The user interface is in Spanish.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in Spanish; dpkg-shlibdeps cannot see this one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
