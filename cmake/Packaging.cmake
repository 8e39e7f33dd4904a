# What `cmake --install` puts beside the programs, and the Debian package that
# `cpack -G DEB` makes of it in the build folder.

set(RXP4417_PACKAGE rxp4417)
set(RXP4417_MAINTAINER "RXP4417 monitor maintainers <rxp4417@example.org>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field wants it")
set(RXP4417_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${RXP4417_PACKAGE})

# The changelog's newest entry names the version being packaged; a version
# raised without an entry would give a package whose changelog says otherwise.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog newest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT newest_entry MATCHES "^${RXP4417_PACKAGE} \\(${version_pattern}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}; "
                        "add one for it")
endif()
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${changelog}
    COMMAND ${RXP4417_GZIP} -9nf ${changelog}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(rxp4417_changelog ALL DEPENDS ${changelog}.gz)

install(FILES packaging/copyright ${changelog}.gz DESTINATION ${RXP4417_DOC_DIR})
install(FILES README.md DESTINATION ${RXP4417_DOC_DIR})
# The README's pictures, where its links look for them.
install(DIRECTORY docs DESTINATION ${RXP4417_DOC_DIR} FILES_MATCHING PATTERN "*.png")
install(FILES tools/sim/README.md DESTINATION ${RXP4417_DOC_DIR} RENAME simulator.md)
install(FILES packaging/60-rxp4417-modemmanager.rules
    DESTINATION ${CMAKE_INSTALL_DATADIR}/${RXP4417_PACKAGE}/udev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${RXP4417_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${RXP4417_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live monitor for the RXP4417 GSM alarm panel")
# Given to the Debian generator as it stands: CPack would escape the apostrophes
# of a description file as XML.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RXP4417_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And the font the windows are laid out for, which no binary names: the monitor's
# window asks for Liberation Sans (src/ui/MainForm.cpp), whose widths its fixed
# layout was made with; the trends window and its images take their sizes from
# whichever font they get, but need one to draw any text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
include(CPack)
