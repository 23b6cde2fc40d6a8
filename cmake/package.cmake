# A Debian package of the installed files (cmake/install.cmake) with CPack:
# scripts/package builds it. The package installs under the prefix of the
# build (scripts/package configures /usr), so the paths that the manual page
# names are the ones the package holds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pavolinde)
set(CPACK_PACKAGE_VENDOR "The pavolinde developers")
set(CPACK_PACKAGE_CONTACT "${PAVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for picture novels with pictures, text and music")
set(CPACK_PACKAGE_DESCRIPTION
  "pavolinde plays picture novels: a story folder holds a Shift-JIS scenario
and the JPEG pictures and music (WAV, MIDI, MP3, Ogg Vorbis, FLAC) it names.
The story is shown page by page in one window, a picture with up to three
lines of text over it, while the music repeats. The reader turns the pages
by a clock, pauses, goes back to the beginning and keeps one bookmark.
A six-page demo story comes with the program.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PAVO_MAINTAINER}")
# The shared libraries (Qt, SDL2, libsndfile, FluidSynth, libjpeg-turbo, ...)
# by dpkg-shlibdeps; besides them a Japanese Gothic font for the text and a
# General MIDI soundfont for MIDI music (the fuller FluidR3 set suggested).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic, timgm6mb-soundfont | sf3-soundfont-gm | sf2-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fluid-soundfont-gm")

# Qt's Wayland platform, so that the window is a Wayland window on a Wayland
# desktop (without it Qt falls back to XWayland), and Qt's translations of its
# own dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

include(CPack)
