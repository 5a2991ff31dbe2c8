# The Debian package, built by CPack from the install rules (scripts/package.sh
# configures for /usr and runs it). Its version is the project's; Depends comes
# from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QVX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarnwell)
set(CPACK_PACKAGE_CONTACT "QVX Configuration maintainers <qvx-configuration@tarnwell.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Help, "QVX Manual" opens the manual through xdg-open, in a PDF viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "evince | okular | atril | qpdfview | mupdf | pdf-viewer")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QVX_HOMEPAGE})
# The synopsis, then the extended description; CPack indents each line and
# turns the empty line into the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "configure and monitor a QVX field gateway
QVX Configuration is the technician's program for the QVX field gateway,
which gathers the readings of two PLV modules of 16 HART channels each and
offers them to a MODBUS host. Over a serial port or a USB serial adapter it
uploads, edits and downloads the gateway's configuration, monitors the
gateway, its modules and every channel, keeps configurations in files and
prints a configuration report.

The package also holds qvx, the same operations on the command line;
vesk-ports, which lists the machine's serial ports and maps them to COM
numbers; vesk_com, the link component that speaks the gateway's point
protocol, registered for every user; vesk-regsvr, which registers component
libraries; and qvx-sim, a simulated gateway on a pseudo-terminal for trying
the program without hardware.")
include(CPack)

# A stripped install (the package's) also drops the compiler's .comment and
# .note sections, as Debian's own packaging does; runs after every install
# rule above.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/*\"
                       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QVX_PLUGIN_DIR}/*.so\")
    foreach(binary \${binaries})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"\${binary}\")
    endforeach()
  endif()
")
