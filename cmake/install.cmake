# Installing and packaging: programs in bin/, data in share/chromapad/, the
# desktop entry, its icon in the hicolor theme and a man page per program.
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

# The icon, drawn by our own generator at the theme's sizes.
set(CHROMAPAD_ICON_SIZES 48 128 256)
set(icon_files)
foreach(size ${CHROMAPAD_ICON_SIZES})
  list(APPEND icon_files ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/chromapad.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND chromapad-icon ${CMAKE_BINARY_DIR}/icons ${CHROMAPAD_ICON_SIZES}
  DEPENDS chromapad-icon COMMENT "Drawing the icon")
add_custom_target(chromapad_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# A man page per installed program, from its --help and --version and the
# sections in man/NAME.h2m.
find_program(HELP2MAN help2man REQUIRED)
set(man_pages)
foreach(name ${CHROMAPAD_INSTALLED})
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  set(include_file ${CMAKE_SOURCE_DIR}/man/${name}.h2m)
  set(include_args)
  if(EXISTS ${include_file})
    set(include_args --include=${include_file})
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 ${include_args} --output=${page} $<TARGET_FILE:${name}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${name} ${include_file} COMMENT "Man page of ${name}")
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(chromapad_man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# make package: a Debian package whose library dependencies are computed from
# the programs (dpkg-shlibdeps); the fonts read at run time are data packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chromapad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paint program of the DOS era, 320 x 200 in 256 colours")
set(CPACK_PACKAGE_DESCRIPTION
  "Chromapad edits one 320 x 200 picture in 256 colours with drawing tools, area edits, PCX files,\nprinting and slide shows, on an emulated PC shown in a window. chromapad-script runs it\nwithout a window from a script; chromapad-convert converts PCX and PNG pictures.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Chromapad developers <chromapad@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unifont, hershey-fonts-data")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Tests that read the version header.
foreach(name command_line_test install_layout_test)
  if(TARGET ${name})
    add_dependencies(${name} chromapad_version)
    target_include_directories(${name} PRIVATE ${CHROMAPAD_GENERATED})
    target_compile_definitions(${name} PRIVATE CHROMAPAD_CMAKE="${CMAKE_COMMAND}")
  endif()
endforeach()
