# --version: the release and the build's commit, refreshed at every build.
set(CHROMAPAD_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_target(chromapad_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUT=${CHROMAPAD_GENERATED}/chromapad_version.h -P ${CMAKE_SOURCE_DIR}/cmake/version.cmake
  BYPRODUCTS ${CHROMAPAD_GENERATED}/chromapad_version.h
  COMMENT "")
