# Where `cmake --install` puts kestor under the prefix, and the Debian package made from that.
include(GNUInstallDirs)

# kestor is the program users and DOS emulators start; the dialog program is started only by it,
# so it lives in a folder of the package's own. The batch program looks for it there relative to
# itself (bin/../libexec/kestor, platform/program_handover.h), whatever the prefix.
install(TARGETS kestor RUNTIME DESTINATION bin)
install(TARGETS kestor-dialog RUNTIME DESTINATION libexec/kestor)
# The bridge from DOS: the watcher and the DOSBox wrapper users run, and the DOS program that
# kestor-dosbox finds in bin/../share/kestor/dos.
install(TARGETS kestor-watch RUNTIME DESTINATION bin)
install(PROGRAMS dos/kestor-dosbox.sh DESTINATION bin RENAME kestor-dosbox)
if(KESTOR_DOS_STUB)
  install(FILES ${KESTOR_DOS_STUB} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestor/dos)
endif()
# The user unit that keeps kestor-watch running for a folder DOS PCs or another emulator reach.
configure_file(packaging/kestor-watch.service.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-watch.service @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-watch.service
  DESTINATION lib/systemd/user)

set(KESTOR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Manual pages and the changelog are installed compressed, as Debian wants them; -n keeps the
# archives free of time stamps.
find_program(KESTOR_GZIP gzip REQUIRED)
set(KESTOR_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
file(WRITE ${KESTOR_CHANGELOG}.in
  "kestor (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Packaged for Debian: the batch and dialog programs, menu entry, icons,\n"
  "    AppStream metadata, manual page and emulator examples.\n\n"
  " -- @KESTOR_PACKAGE_MAINTAINER@  Thu, 17 Dec 2026 00:00:00 +0000\n")
set(KESTOR_PACKAGE_MAINTAINER "kestor maintainers <maintainers@kestor.example>"
  CACHE STRING "The package's maintainer, as Name <address>")
configure_file(${KESTOR_CHANGELOG}.in ${KESTOR_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor.1.gz
  COMMAND ${KESTOR_GZIP} -9nc ${KESTOR_PACKAGING_DIR}/kestor.1 > packaging/kestor.1.gz
  DEPENDS ${KESTOR_PACKAGING_DIR}/kestor.1 VERBATIM)
foreach(page kestor-watch kestor-dosbox)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1.gz
    COMMAND ${KESTOR_GZIP} -9nc ${KESTOR_PACKAGING_DIR}/${page}.1 > packaging/${page}.1.gz
    DEPENDS ${KESTOR_PACKAGING_DIR}/${page}.1 VERBATIM)
endforeach()
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${KESTOR_GZIP} -9nc ${KESTOR_CHANGELOG} > packaging/changelog.gz
  DEPENDS ${KESTOR_CHANGELOG} VERBATIM)
add_custom_target(kestor_compressed_docs ALL DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-watch.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-dosbox.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-watch.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/kestor-dosbox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KESTOR_PACKAGING_DIR}/kestor.desktop ${KESTOR_PACKAGING_DIR}/kestor-open.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KESTOR_PACKAGING_DIR}/io.github.kestor.kestor.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${KESTOR_PACKAGING_DIR}/icons/kestor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kestor.png)
endforeach()

set(KESTOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kestor)
install(FILES README.md ${KESTOR_PACKAGING_DIR}/copyright
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${KESTOR_DOC_DIR})
install(FILES docs/dialog.png docs/preview.png DESTINATION ${KESTOR_DOC_DIR}/docs)
install(FILES ${KESTOR_PACKAGING_DIR}/examples/dosemu2.conf ${KESTOR_PACKAGING_DIR}/examples/PRINTREP.BAT
  ${KESTOR_PACKAGING_DIR}/examples/dosbox-x.conf DESTINATION ${KESTOR_DOC_DIR}/examples)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
