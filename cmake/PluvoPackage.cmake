# PluvoPackage.cmake — what `cmake --install` puts where, and the Debian package made of it.
#
#   <prefix>/bin/pluvo-screen-saver                           the saver
#   <prefix>/libexec/xscreensaver/pluvo-screen-saver          a link to it, where XScreenSaver
#                                                             looks for its display modes
#   <prefix>/share/xscreensaver/config/pluvo-screen-saver.xml its description for xscreensaver-settings
#   <prefix>/share/applications/screensavers/pluvo-screen-saver.desktop
#                                                             the entry xfce4- and mate-screensaver list
#   <prefix>/share/applications/pluvo-screen-saver-settings.desktop
#                                                             the settings dialog in the menu
#   <prefix>/share/icons/hicolor/128x128/apps/pluvo-screen-saver.png
#   <prefix>/share/Pluvo Screen Saver/                        the program folder: the documents, the
#                                                             icon, and a link to the launcher
#   <prefix>/libexec/pluvo-screen-saver/Uninstall             the launcher (a program has no place
#                                                             in share/)
#   <prefix>/share/doc/pluvo-screen-saver/                    copyright and changelog, as Debian asks
#   <prefix>/share/man/man1/pluvo-screen-saver.1.gz           the manual page (docs/man/)
#
# The `package` preset (prefix /usr) builds the saver in Release and `cpack --preset package`
# turns this into pluvo-screen-saver_<version>_<arch>.deb.

include(GNUInstallDirs)

set(PLUVO_PACKAGE_NAME pluvo-screen-saver)
set(PLUVO_PROGRAM_FOLDER "${CMAKE_INSTALL_DATADIR}/Pluvo Screen Saver")
set(pluvo_package_work "${CMAKE_BINARY_DIR}/package-files")
set(pluvo_installer_resources "${PROJECT_SOURCE_DIR}/resources/pluvo")

# The saver, and the link XScreenSaver finds it by.
install(TARGETS pluvo-screen-saver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(MAKE_DIRECTORY "${pluvo_package_work}")
file(RELATIVE_PATH pluvo_saver_from_libexec
     "/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver" "/${CMAKE_INSTALL_BINDIR}/pluvo-screen-saver")
file(CREATE_LINK "${pluvo_saver_from_libexec}" "${pluvo_package_work}/pluvo-screen-saver" SYMBOLIC)
install(FILES "${pluvo_package_work}/pluvo-screen-saver"
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

# Desktop entries, naming the saver by its installed path and the icon by its theme name. The
# hosts' entry is the one the installer writes (write_package_files); the menu entry for the
# settings is the package's own.
set(SAVER "${CMAKE_INSTALL_FULL_BINDIR}/pluvo-screen-saver")
set(SAVER_EXEC "${SAVER}")
set(ICON pluvo-screen-saver)
configure_file("${pluvo_installer_resources}/desktop/pluvo-screen-saver-settings.desktop"
               "${pluvo_package_work}/pluvo-screen-saver-settings.desktop" @ONLY)
if(TARGET write_package_files)
  add_custom_command(OUTPUT "${pluvo_package_work}/pluvo-screen-saver.desktop" "${pluvo_package_work}/Veltrane.url"
                     COMMAND write_package_files "${pluvo_package_work}" "${SAVER}" "${ICON}"
                     DEPENDS write_package_files)
  add_custom_target(pluvo_package_files ALL
                    DEPENDS "${pluvo_package_work}/pluvo-screen-saver.desktop" "${pluvo_package_work}/Veltrane.url")
endif()
install(FILES "${pluvo_package_work}/pluvo-screen-saver.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES "${pluvo_package_work}/pluvo-screen-saver-settings.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${pluvo_installer_resources}/xscreensaver/pluvo-screen-saver.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

set(pluvo_icon "${PROJECT_SOURCE_DIR}/resources/pluvo-screen-saver/icons/100.png")
install(FILES "${pluvo_icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME pluvo-screen-saver.png)

# The program folder: the documents the installer carries, under their installed names.
install(FILES "${pluvo_icon}" DESTINATION "${PLUVO_PROGRAM_FOLDER}" RENAME "Screen Saver Icon.png")
install(FILES "${pluvo_package_work}/Veltrane.url" DESTINATION "${PLUVO_PROGRAM_FOLDER}")
foreach(document "107.txt=License.txt" "111.txt=ReadMe.txt" "103.txt=History.txt")
  string(REPLACE "=" ";" document "${document}")
  list(GET document 0 source)
  list(GET document 1 name)
  install(FILES "${pluvo_installer_resources}/rcdata/${source}" DESTINATION "${PLUVO_PROGRAM_FOLDER}"
          RENAME "${name}")
endforeach()
# The launcher is a program: it lives in libexec, and the program folder holds a link to it.
if(TARGET Uninstall)
  set(pluvo_libexec "${CMAKE_INSTALL_LIBEXECDIR}/${PLUVO_PACKAGE_NAME}")
  install(TARGETS Uninstall RUNTIME DESTINATION "${pluvo_libexec}")
  file(RELATIVE_PATH pluvo_launcher_from_folder "/${PLUVO_PROGRAM_FOLDER}" "/${pluvo_libexec}/Uninstall")
  file(CREATE_LINK "${pluvo_launcher_from_folder}" "${pluvo_package_work}/Uninstall" SYMBOLIC)
  install(FILES "${pluvo_package_work}/Uninstall" DESTINATION "${PLUVO_PROGRAM_FOLDER}")
endif()

# Debian's documents: the copyright file carries the licence agreement (License.txt).
# Its licence text is indented by one blank, an empty line written " .".
file(READ "${pluvo_installer_resources}/rcdata/107.txt" pluvo_licence)
string(REGEX REPLACE "\n+$" "" pluvo_licence "${pluvo_licence}")
string(REPLACE "\n" "\n " pluvo_licence " ${pluvo_licence}")
foreach(pass 1 2)  # twice: a match takes the line break a following empty line begins with
  string(REGEX REPLACE "\n \n" "\n .\n" pluvo_licence "${pluvo_licence}")
endforeach()
file(WRITE "${pluvo_package_work}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Pluvo Screen Saver\n"
     "Source: https://www.pluvoscreensaver.com/\n\n"
     "Files: *\nCopyright: 2026 Veltrane\nLicense: Veltrane-EULA\n"
     "${pluvo_licence}\n")
# The date honours SOURCE_DATE_EPOCH, so a reproducible build gets the date of its sources.
string(TIMESTAMP pluvo_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${pluvo_package_work}/changelog"
     "${PLUVO_PACKAGE_NAME} (${PROJECT_VERSION}) stable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- Veltrane <support@pluvoscreensaver.com>  ${pluvo_changelog_date}\n")
execute_process(COMMAND gzip -9 -n -f changelog WORKING_DIRECTORY "${pluvo_package_work}"
                COMMAND_ERROR_IS_FATAL ANY)
configure_file("${PROJECT_SOURCE_DIR}/docs/man/pluvo-screen-saver.1" "${pluvo_package_work}/pluvo-screen-saver.1" COPYONLY)
execute_process(COMMAND gzip -9 -n -f pluvo-screen-saver.1 WORKING_DIRECTORY "${pluvo_package_work}"
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${pluvo_package_work}/pluvo-screen-saver.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${pluvo_package_work}/copyright" "${pluvo_package_work}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PLUVO_PACKAGE_NAME})

# The Debian package.
set(CPACK_PACKAGE_NAME ${PLUVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Veltrane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rain on the glass over your desktop, a screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "Pluvo Screen Saver turns the desktop, or a picture you pick, into a pane of wet\n"
    "glass: drops land, rest, grow, run down, merge and leave wet tracks, and every\n"
    "frame refracts the picture through the water. Lightning flashes, and rain and\n"
    "thunder are heard.\n"
    ".\n"
    "It runs full screen on its own, and inside XScreenSaver, xfce4-screensaver and\n"
    "mate-screensaver, which list it among their display modes.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Veltrane <support@pluvoscreensaver.com>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.pluvoscreensaver.com/")
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xscreensaver, mate-screensaver, xfce4-screensaver")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# Debian wants folders root-owned 0755 and files 0644; CPack's defaults follow the build tree.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
