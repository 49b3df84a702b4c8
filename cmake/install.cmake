# Installing: programs in bin/, data in share/chromapad/, the desktop entry,
# its AppStream metainfo, its icon in the hicolor theme, a man page per program
# and the documentation. The Debian package (debian/) installs through this.
# The programs find their data from their own place (PREFIX/bin -> PREFIX/share),
# so nothing of the build tree is compiled into them.
include(GNUInstallDirs)

include(cmake/version_header.cmake)

# The build tree's programs find the source data through data/ beside them.
if(NOT EXISTS ${CMAKE_BINARY_DIR}/data)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data SYMBOLIC)
endif()

# Every program: the entry and apps/*.cpp. Generators of data files are built,
# not installed.
set(CHROMAPAD_GENERATORS chromapad-cursors chromapad-demo-data chromapad-icon chromapad-printers)
set(CHROMAPAD_PROGRAMS chromapad)
foreach(src ${APP_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  list(APPEND CHROMAPAD_PROGRAMS ${name})
endforeach()
foreach(name ${CHROMAPAD_PROGRAMS})
  add_dependencies(${name} chromapad_version)
  target_include_directories(${name} PRIVATE ${CHROMAPAD_GENERATED} ${CMAKE_SOURCE_DIR}/apps)
endforeach()
set(CHROMAPAD_INSTALLED ${CHROMAPAD_PROGRAMS})
list(REMOVE_ITEM CHROMAPAD_INSTALLED ${CHROMAPAD_GENERATORS})

install(TARGETS ${CHROMAPAD_INSTALLED} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/chromapad)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/chromapad.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/org.chromapad.chromapad.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The icon, drawn by our own generator at the theme's sizes.
set(CHROMAPAD_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_files)
foreach(size ${CHROMAPAD_ICON_SIZES})
  list(APPEND icon_files ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/chromapad.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND chromapad-icon ${CMAKE_BINARY_DIR}/icons ${CHROMAPAD_ICON_SIZES}
  DEPENDS chromapad-icon COMMENT "Drawing the icon")
add_custom_target(chromapad_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The man pages, written by hand in man/NAME.1; the release is filled in.
set(man_pages)
foreach(name ${CHROMAPAD_INSTALLED})
  set(source ${CMAKE_SOURCE_DIR}/man/${name}.1)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "man/${name}.1 is missing: every installed program has its page")
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${page} -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    COMMAND gzip -9nf ${page}
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake COMMENT "Man page of ${name}")
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(chromapad_man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
