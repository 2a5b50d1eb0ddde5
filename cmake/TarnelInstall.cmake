# What `cmake --install` lays out and how CPack wraps it into a Debian package.
#
#   <prefix>/lib/tarnel/TarnelMac, TarnelUSBButtons   the application and the helper it starts
#                                                       from its own folder
#   <prefix>/bin/TarnelMac, tarnel                      symlinks to the application
#   <prefix>/bin/TarnelPhotoProbe, TarnelHIDProbe       the diagnostic tools
#   <prefix>/share/applications, metainfo, icons        the desktop entry, AppStream data, icon
#   <prefix>/lib/udev/rules.d/70-tarnel.rules           seat access to the microscope
#
# The package installs to /usr, where udev reads the rule. Installing elsewhere (the default
# /usr/local) leaves the rule where udev does not look; copy it to /etc/udev/rules.d then.

include(GNUInstallDirs)

set(TARNEL_APP_ID org.tarnel.TarnelMac)
# The day this version was released, for the AppStream release list.
set(TARNEL_RELEASE_DATE 2026-12-12)
set(TARNEL_PROGRAM_DIR lib/tarnel CACHE STRING
  "Folder, relative to the prefix, that holds TarnelMac and the TarnelUSBButtons it starts")
set(TARNEL_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Folder, relative to the prefix, for the udev rule")

install(TARGETS TarnelMac TarnelUSBButtons RUNTIME DESTINATION ${TARNEL_PROGRAM_DIR})
install(TARGETS TarnelPhotoProbe TarnelHIDProbe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Relative links, so the tree works under any prefix and from a package unpacked anywhere. The
# application resolves its own path through the link to find the helper beside it.
file(RELATIVE_PATH tarnel_link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARNEL_PROGRAM_DIR}/TarnelMac)
set(tarnel_links_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${tarnel_links_dir})
foreach(link_name TarnelMac tarnel)
  file(CREATE_LINK ${tarnel_link_target} ${tarnel_links_dir}/${link_name} SYMBOLIC)
  install(FILES ${tarnel_links_dir}/${link_name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(tarnel_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${tarnel_packaging}/desktop/${TARNEL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${tarnel_packaging}/appstream/${TARNEL_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${TARNEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TARNEL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${tarnel_packaging}/udev/70-tarnel.rules DESTINATION ${TARNEL_UDEV_RULES_DIR})

# The icon: the drawing itself, and the bitmap sizes that menus and docks pick from, rendered
# from it at build time.
set(tarnel_icon_svg ${tarnel_packaging}/icons/${TARNEL_APP_ID}.svg)
install(FILES ${tarnel_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(tarnel_icon_renders)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(render ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${TARNEL_APP_ID}.png)
    add_custom_command(OUTPUT ${render}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${render} ${tarnel_icon_svg}
      DEPENDS ${tarnel_icon_svg}
      COMMENT "Rendering the ${size} px application icon"
      VERBATIM)
    list(APPEND tarnel_icon_renders ${render})
    install(FILES ${render} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tarnel_icon_renders ALL DEPENDS ${tarnel_icon_renders})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: the install carries the SVG icon only. "
    "Run scripts/install-deps.sh.")
endif()

# The Debian package: `cpack` in the build folder writes tarnel_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VENDOR "The TARNEL developers")
set(CPACK_PACKAGE_CONTACT "The TARNEL developers <maintainers@tarnel.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarnel.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live viewer for USB UVC microscopes")
set(CPACK_PACKAGE_DESCRIPTION
  "TARNEL shows the live image of a USB digital microscope that works as a standard UVC camera,
such as the “GENERAL - UVC” microscope (1b3f:2002). It offers software zoom, mirror and
rotation, saves snapshots as PNG or JPEG and records H.264 videos as MP4 or MOV, reacts to the
microscope's Snap and Zoom buttons and reconnects by itself after unplugging or suspend.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps. Qt loads the SVG icon engine as a
# plugin, which no linker sees, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The fonts for the Chinese, Japanese and Arabic interface.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${tarnel_packaging}/debian/postinst ${tarnel_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
