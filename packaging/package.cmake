# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package of the game, made by CPack's DEB generator from this build folder:
#   umask 022 && cpack --config <build>/CPackConfig.cmake   (tools/make-package.sh, `make package`)
# writes <build>/package/quarvel-quiz_<version>_<architecture>.deb, and works only inside
# <build>/package. It holds what `cmake --install` installs, under /usr, with the program stripped
# and the package's lintian overrides. The same source gives the same package, byte for byte,
# wherever, whenever and by whomever it is built on the same Debian release (tests/package/ checks
# it): every date in it is the changelog's (SOURCE_DATE_EPOCH), the compilers map the source and
# build folders away (CMakeLists.txt), and CPack takes the modes of the package's outer members
# from the umask, hence the 022.
set(QUIZ_PACKAGE_MAINTAINER "The Quarvel Math Quiz developers <quarvel-quiz@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <e-mail address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything that `cmake --install` installs, and the files only the package carries (component
# deb: its lintian overrides).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")
# In the staging folder, the directories' modes are set and the program is stripped as Debian's
# tools would do it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/finish-deb.cmake)
set(CPACK_QUIZ_STRIP ${CMAKE_STRIP})
# The time every member of the package carries (CMakeLists.txt: the changelog's).
set(CPACK_QUIZ_SOURCE_DATE_EPOCH ${QUIZ_SOURCE_DATE_EPOCH})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUIZ_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps. No library pulls in the fonts: the
# window's "MS Sans Serif" and "Times New Roman" resolve to Liberation Sans and Serif, and the final
# message is set in the toolkit's default "Sans Serif", DejaVu Sans; without fonts-dejavu-core the
# system's configuration gives Liberation Mono for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Liberation 2 is fonts-liberation2 on Debian 12 (whose fonts-liberation is Liberation 1) and
# fonts-liberation from Debian 13 on, where fonts-liberation2 is only a transitional package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation (>= 1:2) | fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUIZ_HOMEPAGE})
# The synopsis, then the extended description (CPack indents its lines).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz of ten questions about mathematics and its history")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[A quiz game for one player in a single window: ten multiple-choice questions
about mathematics and its history, from handshakes and birthdays to the seven
bridges of a river town and the fractals of the twentieth century, three of
them with a picture.

Pick one of four answers and press the answer button; the window says whether
you were right, keeps the score and moves on to the next question. After the
tenth answer a message gives the final score. The game plays with the mouse or
the keyboard alone, works with a screen reader, and keeps nothing between
games.]=])

include(CPack)
