# Installing and packaging: `cmake --install` puts the programs in bin/; `cpack -G DEB` makes one
# Debian package per program. Library dependencies come from dpkg-shlibdeps; the packages listed
# here are what the programs load or talk to at run time without linking to it.

include(GNUInstallDirs)

# zandrel-desk looks for its launcher beside its own executable, so both go to the same folder.
install(TARGETS zandrel-desk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desk)
# The OCR engine, loaded on the first "ocr", the session module (accessibility, desktop entries, the
# permission checks' bus calls), loaded on the first call that needs it, and the GNOME desktop, loaded at
# start-up in a Wayland session without the wlroots protocols, are private modules: they go to
# the package's own library folder, which the program finds from its own location (the relative path
# below; beside the executable in a build tree). Their libraries are in their own DT_NEEDED entries,
# which dpkg-shlibdeps reads.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZANDREL_MODULE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/zandrel)
else()
  set(ZANDREL_MODULE_DIR lib/zandrel)
endif()
file(RELATIVE_PATH ZANDREL_MODULES_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ZANDREL_MODULE_DIR})
target_compile_definitions(zandrel_loading PRIVATE ZANDREL_MODULES_FROM_BINDIR="${ZANDREL_MODULES_FROM_BINDIR}")
install(TARGETS zandrel-desk-ocr zandrel-desk-session zandrel-desk-gnome LIBRARY DESTINATION ${ZANDREL_MODULE_DIR} COMPONENT desk)
if(TARGET zandrel-open)
  install(TARGETS zandrel-open RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desk)
endif()
if(TARGET zandrel-speech)
  install(TARGETS zandrel-speech RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT speech)
endif()

# What a distribution expects beside the programs: the copyright file and the changelog in each
# package's documentation folder, and a manual page for each program (docs/man, generated from
# protocol/tools.json), compressed the way Debian's tools do it (gzip -9n: no name, no time stamp).
set(ZANDREL_PACKAGE_DOCS ${PROJECT_BINARY_DIR}/package-docs)
set(ZANDREL_GZIPPED)
foreach(source IN ITEMS cmake/debian/changelog docs/man/zandrel-desk.1 docs/man/zandrel-open.1 docs/man/zandrel-speech.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${ZANDREL_PACKAGE_DOCS}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDREL_PACKAGE_DOCS}
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${source} > ${ZANDREL_PACKAGE_DOCS}/${name}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND ZANDREL_GZIPPED ${ZANDREL_PACKAGE_DOCS}/${name}.gz)
endforeach()
add_custom_target(zandrel-package-docs ALL DEPENDS ${ZANDREL_GZIPPED})
foreach(component IN ITEMS desk speech)
  install(FILES cmake/debian/copyright ${ZANDREL_PACKAGE_DOCS}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zandrel-${component} COMPONENT ${component})
endforeach()
install(FILES ${ZANDREL_PACKAGE_DOCS}/zandrel-desk.1.gz ${ZANDREL_PACKAGE_DOCS}/zandrel-open.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desk)
install(FILES ${ZANDREL_PACKAGE_DOCS}/zandrel-speech.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT speech)

set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "zandrel")
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "zandrel maintainers <maintainers@zandrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop control and dictation for chat bots")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL desk speech)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps debugging information for its own tests; the packages ship without it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_DESK_PACKAGE_NAME zandrel-desk)
set(CPACK_COMPONENT_DESK_DESCRIPTION
    "Desktop-control tool server for chat bots\n Lets a bot see and operate the desktop: screenshots, OCR, windows, apps,\n mouse, keyboard and accessibility controls, over JSON lines on standard\n input and output.")
# OCR reads Tesseract's English model; controls are read over the accessibility bus.
set(CPACK_DEBIAN_DESK_PACKAGE_DEPENDS "tesseract-ocr-eng, at-spi2-core")
# The text rules load ICU's common library on first use, which dpkg-shlibdeps cannot see; Debian
# names ICU's package after its major version.
string(REGEX MATCH "^[0-9]+" ICU_MAJOR_VERSION "${ICU_VERSION}")
string(APPEND CPACK_DEBIAN_DESK_PACKAGE_DEPENDS ", libicu${ICU_MAJOR_VERSION}")
# The screenshot path opens its image libraries by soname on the first capture, so dpkg-shlibdeps
# cannot see them: JPEG, ISA-L, zlib, libuuid, libyuv.
string(APPEND CPACK_DEBIAN_DESK_PACKAGE_DEPENDS ", libturbojpeg0, libisal2, zlib1g, libuuid1, libyuv0")
# The X extensions' client libraries are opened by soname on first use too.
string(APPEND CPACK_DEBIAN_DESK_PACKAGE_DEPENDS
       ", libxcb-randr0, libxcb-xtest0, libxcb-shm0, libxcb-composite0, libxcb-damage0, libxcb-res0")

# The GNOME module reads the screen cast's frames with the PipeWire client library, opened by soname on
# the first picture.
string(APPEND CPACK_DEBIAN_DESK_PACKAGE_DEPENDS ", libpipewire-0.3-0")

set(CPACK_DEBIAN_SPEECH_PACKAGE_NAME zandrel-speech)
set(CPACK_COMPONENT_SPEECH_DESCRIPTION
    "On-device dictation for chat bots\n Listens to the microphone and streams partial and final text as JSON lines.")
# The recognizer loads the US English acoustic model; the microphone is reached through a
# PulseAudio-compatible sound server, which the desktop normally runs already.
set(CPACK_DEBIAN_SPEECH_PACKAGE_DEPENDS "pocketsphinx-en-us")
set(CPACK_DEBIAN_SPEECH_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")

include(CPack)
