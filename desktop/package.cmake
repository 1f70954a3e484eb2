# The Debian package (tools/package runs CPack on a release build). Its
# dependencies are the shared libraries the executable links, computed by
# dpkg-shlibdeps, plus what it loads at run time, which no linker sees:
#   GStreamer's plugins: playbin, the typefinders, Ogg, Vorbis and Opus, and
#     the conversion of a video's pictures for the player's own picture
#     window (base), WAV, MP3/MP2, AVI, FLAC, MP4/M4A, Matroska, WavPack, JPEG
#     video and the PulseAudio sink (good), ASF for WMA (ugly), AAC, WMA, AIFF
#     and the other AVI codecs (libav), and the ALSA sink (alsa), which
#     reaches a sound card where no sound server runs: every kind in
#     src/head/media_formats.cmake;
#   Qt's xcb platform plugin, which Debian 12 ships in libqt6gui6 (linked,
#     so already among the computed ones);
#   the Liberation fonts the window's labels are drawn in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small skinned media player")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <orvane@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips (strip_elf.cmake), after CPack's staging install.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/strip_elf.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(ORVANE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVANE_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, fonts-liberation")
# The desktop's sound server (PipeWire serves PulseAudio's clients too), and
# Qt's Wayland platform plugin, for a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane plays MP3, MP2, WAV, AVI, FLAC, Ogg Vorbis, Opus, M4A and AAC,
WMA, AIFF, WavPack, Matroska and MP4 files one after another from a
playlist, in a skinned, borderless window, with repeat and shuffle, a seek
bar and a slider on the system's volume. The playlist is kept between runs.")
include(CPack)
