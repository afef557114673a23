# Where `cmake --install` puts the program (honouring CMAKE_INSTALL_PREFIX and DESTDIR), and the
# Debian package that CPack makes from the same files (scripts/package).

include(GNUInstallDirs)

# Every program the project builds.
set(LINTORA_PROGRAMS lintoradesk)
if(TARGET lintoradesk-cli)
  list(APPEND LINTORA_PROGRAMS lintoradesk-cli)
endif()
install(TARGETS ${LINTORA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Builds just the programs, for scripts/package.
add_custom_target(programs)
add_dependencies(programs ${LINTORA_PROGRAMS})

# The menu entry, the icon in the hicolor theme, the AppStream metadata.
set(_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${_desktop}/${LINTORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${_desktop}/${LINTORA_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${LINTORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${LINTORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(LINTORA_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size IN LISTS LINTORA_ICON_SIZES)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/lintora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LINTORA_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/lintora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LINTORA_APP_ID}.svg)
# The documentation goes where Debian keeps a package's, share/doc/<package> (GNUInstallDirs' DOCDIR
# is named after the project, and a package found earlier may already have fixed it in the cache).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/resources/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lintoradesk)

# A manual page for each program, made from its help texts when it is built (cmake/ManPage.cmake).
set(_man_summary_lintoradesk "bookmark manager for a Favorites folder of Internet shortcuts")
set(_man_summary_lintoradesk-cli "check, list, import and export the bookmarks of a Favorites folder")
set(_man_pages)
foreach(program IN LISTS LINTORA_PROGRAMS)
  set(_page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${_man_summary_${program}}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${_page}
            -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND _man_pages ${_page})
endforeach()
add_custom_target(manpages ALL DEPENDS ${_man_pages})
add_dependencies(programs manpages)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: lintoradesk_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lintoradesk)
set(CPACK_PACKAGE_VENDOR "LintoraDesk developers")
set(CPACK_PACKAGE_CONTACT "LintoraDesk developers <support@lintora.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bookmark manager for a Favorites folder of Internet shortcuts")
set(CPACK_PACKAGE_DESCRIPTION
    "LintoraDesk manages a Favorites folder: the folder tree in which a browser
keeps one Internet shortcut file (.URL) per bookmark. It lists, sorts, finds,
edits, renames, moves and deletes bookmarks, opens them in the browser, and
checks links over HTTP, keeping each result in its shortcut file. Shortcut
files stay byte-compatible with those of a Japanese Windows. Its user
interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lintora.example.org/")
# The libraries the programs link come from dpkg-shlibdeps; the rest is what they use at run time:
# the font the windows are laid out for, Qt's Japanese texts, and xdg-open for opening bookmarks.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, xdg-utils")
# Without it Qt runs through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
