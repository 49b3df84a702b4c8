# The web page: the program built to WebAssembly with emscripten (configured
# by `make web` in build-web/ with emcmake). No SDL and no libpng: the page
# draws on its canvas and reads PNG pictures with a JavaScript library.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/backend/web)
# SSE2 code paths run on WebAssembly SIMD.
add_compile_options(-msimd128 -msse2)

file(GLOB_RECURSE WEB_CORE_SOURCES CONFIGURE_DEPENDS
     src/platform/machine/*.cpp src/platform/graph/*.cpp
     src/devices/*.cpp src/canvas/*.cpp src/ui/*.cpp src/shell/*.cpp src/tools/*.cpp
     src/edit/*.cpp src/pcx/*.cpp src/print/*.cpp src/show/*.cpp)
list(FILTER WEB_CORE_SOURCES EXCLUDE REGEX "screen_png\\.cpp$")
# Halt unwinds as an exception; Asyncify (the page's waits) unwinds through
# JavaScript's exceptions only.
add_library(cp_web_core STATIC ${WEB_CORE_SOURCES} ${WEB_DIR}/screen_no_png.cpp)
target_include_directories(cp_web_core PUBLIC src apps)
target_compile_options(cp_web_core PUBLIC -fexceptions)
target_link_options(cp_web_core PUBLIC -fexceptions)

# The data files beside the program, the stroked fonts and the text screen's
# glyphs, packed into chromapad.data.
set(WEB_FONT_DIR /usr/share/hershey-fonts CACHE PATH "Folder of the stroked fonts (.jhf)")
set(WEB_UNIFONT /usr/share/unifont/unifont.hex CACHE FILEPATH "unifont .hex file")
set(WEB_DATA ${CMAKE_BINARY_DIR}/page-data)
file(GLOB DATA_FILES CONFIGURE_DEPENDS data/*)
add_custom_command(
    OUTPUT ${WEB_DATA}/.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DATA}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DATA}
    COMMAND ${CMAKE_COMMAND} -E copy ${DATA_FILES} ${WEB_DATA}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_FONT_DIR}/rowmant.jhf ${WEB_FONT_DIR}/rowmans.jhf
            ${WEB_FONT_DIR}/futural.jhf ${WEB_FONT_DIR}/gothiceng.jhf ${WEB_DATA}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/web-glyphs.py ${WEB_UNIFONT} ${WEB_DATA}/unifont.hex
    COMMAND ${CMAKE_COMMAND} -E touch ${WEB_DATA}/.stamp
    DEPENDS ${DATA_FILES} ${CMAKE_SOURCE_DIR}/scripts/web-glyphs.py
    COMMENT "Gathering the page's data files")
add_custom_target(web_data DEPENDS ${WEB_DATA}/.stamp)

# JavaScript from the npm registry: UPNG.js and pako read PNG pictures in the
# page (they keep an indexed picture's palette), puppeteer-core drives the
# browser in the tests.
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/npm/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/npm
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/package.json ${WEB_DIR}/package-lock.json ${CMAKE_BINARY_DIR}/npm
    COMMAND npm ci --prefix ${CMAKE_BINARY_DIR}/npm --no-audit --no-fund --loglevel=error
    DEPENDS ${WEB_DIR}/package.json ${WEB_DIR}/package-lock.json
    COMMENT "Fetching the page's JavaScript libraries")
add_custom_target(web_npm DEPENDS ${CMAKE_BINARY_DIR}/npm/node_modules/.package-lock.json)

# The page's own scripts beside chromapad.html, copied again whenever one changes.
set(WEB_PAGE_FILES ${WEB_DIR}/page.js ${WEB_DIR}/picture_import.js)
set(WEB_PAGE_COPIES ${CMAKE_BINARY_DIR}/page.js ${CMAKE_BINARY_DIR}/picture_import.js)
add_custom_command(OUTPUT ${WEB_PAGE_COPIES}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_FILES} ${CMAKE_BINARY_DIR}
    DEPENDS ${WEB_PAGE_FILES})
add_custom_target(web_page_files ALL DEPENDS ${WEB_PAGE_COPIES})
add_executable(chromapad src/web_main.cpp ${WEB_DIR}/page.cpp ${WEB_DIR}/page_raster.cpp ${WEB_DIR}/dom_keys.cpp)
set_target_properties(chromapad PROPERTIES SUFFIX ".html")
target_link_libraries(chromapad PRIVATE cp_web_core)
add_dependencies(chromapad web_data web_npm web_page_files)
target_link_options(chromapad PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=[chromapad_wait] -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=[stringToUTF8,UTF8ToString,lengthBytesUTF8,addRunDependency,removeRunDependency,FS]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    -sMINIFY_HTML=0 --js-library ${WEB_DIR}/bridge.js --shell-file ${WEB_DIR}/shell.html
    --preload-file ${WEB_DATA}@/data)
set_property(TARGET chromapad APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/bridge.js ${WEB_DIR}/shell.html)
add_custom_command(TARGET chromapad POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/upng
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/npm/node_modules/upng-js/UPNG.js
            ${CMAKE_BINARY_DIR}/npm/node_modules/pako/dist/pako.min.js ${CMAKE_BINARY_DIR}/upng)

# The script player under node, for the speed figures (make web-figures):
# no Asyncify there, so WebAssembly's own exceptions, which cost nothing until
# one is thrown.
add_library(cp_web_core_node STATIC EXCLUDE_FROM_ALL ${WEB_CORE_SOURCES} ${WEB_DIR}/screen_no_png.cpp)
target_include_directories(cp_web_core_node PUBLIC src apps)
target_compile_options(cp_web_core_node PUBLIC -fwasm-exceptions)
target_link_options(cp_web_core_node PUBLIC -fwasm-exceptions)
add_executable(chromapad-script EXCLUDE_FROM_ALL apps/chromapad-script.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/backend/headless/headless.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/backend/headless/script_parser.cpp)
target_link_libraries(chromapad-script PRIVATE cp_web_core_node)
target_link_options(chromapad-script PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    --pre-js ${CMAKE_SOURCE_DIR}/apps/web/node_env.js)

# chromapad-convert's PNG-to-PCX code for the page's Open picture...: a module
# of its own, loaded at the first PNG, so it never touches the running machine.
add_executable(converter apps/web/picture_import.cpp)
target_link_libraries(converter PRIVATE cp_web_core)
target_link_options(converter PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=ChromapadConverter -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    -sEXPORTED_RUNTIME_METHODS=[stringToUTF8,UTF8ToString,lengthBytesUTF8])
add_dependencies(chromapad converter)
include(cmake/version_header.cmake)
add_dependencies(chromapad-script chromapad_version)
target_include_directories(chromapad-script PRIVATE ${CHROMAPAD_GENERATED})
