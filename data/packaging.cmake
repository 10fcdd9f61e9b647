# The Debian package, made by CPack's DEB generator from the install rules (see README: scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavo Software")
set(CPACK_PACKAGE_CONTACT "Tavo Software <zelto@tavo-software.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for IP cameras over RTSP and for media files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"ZELTO Player keeps a catalogue of IP cameras and shows each in a tab, or four
side by side; it pauses, zooms, rotates, records the stream and takes
screenshots. Playback is done by libmpv.

ZELTO Player пази каталог на IP камерите и показва всяка в отделен таб или
четири една до друга; спира, мащабира, завърта, записва потока и прави снимки
на екрана. Възпроизвеждането е чрез libmpv.")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tavo-software.example/zelto")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries the executable links are found by dpkg-shlibdeps; what it loads at run time is named here:
# Qt's X11 platform plugin, Qt's own Bulgarian texts, the web view's helper process and the GStreamer elements
# of the capture window and of RTSP reception (its H.264 and H.265 parsers are in plugins-bad).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, libqt6webenginecore6-bin, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-x")
include(CPack)
