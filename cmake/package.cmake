# The Debian package, made by CPack from the installed tree (scripts/package.sh runs it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KESTOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print DOS Cyrillic text reports on CUPS printers")
# CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kestor prints the reports of a DOS accounting suite running under DOSBox,
dosemu2 or DOSBox-X. The DOS program writes a report in the DOS Cyrillic code page (866,
with the Ukrainian letters of 1125) and starts kestor with its name; kestor
prints it with the saved font, orientation and left indent on the default CUPS
printer and deletes it once the spooler has accepted the whole job.
.
With Debian's DOSBox, kestor-dosbox runs DOSBox so that the DOS program's
KESTOR call reaches kestor; kestor-watch does the same for a folder that
other emulators or DOS PCs on a network reach as a drive.
.
Started from the menu, it opens a settings dialog with a preview and a copy to
the clipboard. Examples for dosemu2 and DOSBox-X are in
/usr/share/doc/kestor/examples.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the fonts are opened by name, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The print scheduler, and Qt's own translations, so that the file, font and print dialogs speak
# the user's language as kestor does.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
# Only kestor's own files: the prefix's folders belong to the base system.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
