# The browser build: configure with Debian's emscripten,
#
#   emcmake cmake -S . -B build-web -DOXYRA_WEB_DEPS=<prefix of tools/web/build-deps.sh>
#
# and the target oxyra writes the page into build-web/web/: index.html, the
# module (oxyra.js, oxyra.wasm) and the packs the page unpacks into the
# module's files (tools/web/pack.py): core.pack (data modules and fonts) and
# images-1x/2x/4x.pack (the pictures of one density; the app fetches the one
# its screen needs). Emscripten's own "ports" are never used: they download.

set(OXYRA_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-webdeps/prefix" CACHE PATH
    "Where tools/web/build-deps.sh installed SDL2, SDL2_ttf, Box2D, libpng for WebAssembly")
if(NOT EXISTS "${OXYRA_WEB_DEPS}/lib")
  message(FATAL_ERROR "No WebAssembly libraries in ${OXYRA_WEB_DEPS}: run tools/web/build-deps.sh first")
endif()
# The toolchain file only searches its own sysroot for packages; ours is beside it.
list(APPEND CMAKE_FIND_ROOT_PATH "${OXYRA_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${OXYRA_WEB_DEPS}")
find_package(SDL2 2.26 REQUIRED CONFIG)
find_package(SDL2_ttf 2.20 REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
find_package(PNG REQUIRED)

# nlohmann/json is headers only: Debian's copy, seen through a folder of its own
# so that no other host header comes into the WebAssembly build.
set(_oxyra_json_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_oxyra_json_include}")
file(CREATE_LINK /usr/include/nlohmann "${_oxyra_json_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${_oxyra_json_include}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Exceptions are off in emscripten unless asked for; the app relies on them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(OXYRA_WEB_DIR "${CMAKE_BINARY_DIR}/web")
file(MAKE_DIRECTORY "${OXYRA_WEB_DIR}")
find_program(OXYRA_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# Links `target` as the page's module and makes the rest of the page.
function(oxyra_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${OXYRA_WEB_DIR}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sSTACK_SIZE=1048576
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain"
    -sINVOKE_RUN=0)

  set(tools "${CMAKE_SOURCE_DIR}/tools/web")
  set(res "${OXYRA_RESOURCE_BUILD_DIR}")
  file(GLOB_RECURSE etc_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/etc/*")
  set(fonts "${CMAKE_BINARY_DIR}/web-fonts")
  add_custom_command(OUTPUT "${fonts}/stamp"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/fonts.py" "${fonts}" "${CMAKE_SOURCE_DIR}/resources/etc"
    COMMAND ${CMAKE_COMMAND} -E touch "${fonts}/stamp"
    DEPENDS "${tools}/fonts.py" ${etc_files}
    COMMENT "Fonts for the browser (the CJK faces cut to the app's texts)")
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/core.pack"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" core "${OXYRA_WEB_DIR}/core.pack" "${res}" "${fonts}"
    DEPENDS "${tools}/pack.py" "${fonts}/stamp" ${etc_files}
    COMMENT "Packing the data modules and fonts")
  set(packs "${OXYRA_WEB_DIR}/core.pack")
  foreach(level 1 2 4)
    add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/images-${level}x.pack"
      COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" images "${OXYRA_WEB_DIR}/images-${level}x.pack" "${res}" ${level}
      DEPENDS "${tools}/pack.py" ${_oxyra_art_outputs}
      COMMENT "Packing the pictures at ${level}x")
    list(APPEND packs "${OXYRA_WEB_DIR}/images-${level}x.pack")
  endforeach()
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${OXYRA_WEB_DIR}/index.html"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/index.html")
  add_custom_target(oxyra_web_files ALL DEPENDS ${packs} "${OXYRA_WEB_DIR}/index.html")
  if(TARGET oxyra_images)
    add_dependencies(oxyra_web_files oxyra_images)
  endif()
  add_dependencies(${target} oxyra_web_files)
endfunction()
