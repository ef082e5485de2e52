# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack on the package's staging folder after the install and before the .deb is made, to
# do what Debian's own tools do to a package's files:
# - directories get mode 755 whatever the umask of whoever makes the package (dh_fixperms);
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# - the program is stripped of its symbols, its debugging sections and the compilers'
#   identification notes (dh_strip).
execute_process(COMMAND ${CPACK_QUIZ_STRIP} --remove-section=.comment --remove-section=.note
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/quarvel-quiz"
                COMMAND_ERROR_IS_FATAL ANY)
# - every member of the package, and of the archives in it, carries the source's time rather than
#   the time of the build: CPack's archives take it from SOURCE_DATE_EPOCH, which dpkg-buildpackage
#   sets from the changelog (as CMakeLists.txt does at configure time).
if(CPACK_QUIZ_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QUIZ_SOURCE_DATE_EPOCH})
endif()
