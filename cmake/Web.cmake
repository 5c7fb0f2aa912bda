# The browser build: configure with Debian's emscripten,
#
#   emcmake cmake -S . -B build-web -DOXYRA_WEB_DEPS=<prefix of tools/web/build-deps.sh>
#
# and the target oxyra writes the page into build-web/web/: index.html, the
# module (oxyra.js, oxyra.wasm) and the packs the page unpacks into the
# module's files (tools/web/pack.py): for each layout class and picture density
# menu-*.pack (what the first screen opens, with cut Latin fonts), images-*.pack
# and words-*.pack (the pictures with words in them); core.pack (the data
# modules, the whole Latin fonts), cjk.pack and one font-*.pack per script a
# name may need. The app fetches the ones its screen needs, the menu's first.
# Each file has a Brotli (.br) and a gzip (.gz) copy beside it
# (tools/web/compress.py), which tools/serve-content sends to a browser that
# accepts them. Beside them the service worker (sw.js, see web/sw.js), the
# manifest and its icons. Emscripten's own "ports" are never used: they download.

set(OXYRA_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-webdeps/prefix" CACHE PATH
    "Where tools/web/build-deps.sh installed SDL2, HarfBuzz, FriBidi, Box2D, libpng for WebAssembly")
if(NOT EXISTS "${OXYRA_WEB_DEPS}/lib")
  message(FATAL_ERROR "No WebAssembly libraries in ${OXYRA_WEB_DEPS}: run tools/web/build-deps.sh first")
endif()
# The toolchain file only searches its own sysroot for packages; ours is beside it.
list(PREPEND CMAKE_FIND_ROOT_PATH "${OXYRA_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${OXYRA_WEB_DEPS}")
find_package(SDL2 2.26 REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
find_package(PNG REQUIRED)
# FreeType as tools/web/build-deps.sh builds it: with zlib, which CMake's FindFreetype does not tell.
find_package(Freetype REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
# HarfBuzz's installed CMake file names a wrong include folder, and fribidi
# installs a pkg-config file only: both are found by hand.
find_path(OXYRA_HARFBUZZ_INCLUDE hb.h PATH_SUFFIXES harfbuzz REQUIRED)
find_library(OXYRA_HARFBUZZ_LIBRARY harfbuzz REQUIRED)
add_library(harfbuzz::harfbuzz INTERFACE IMPORTED)
set_target_properties(harfbuzz::harfbuzz PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${OXYRA_HARFBUZZ_INCLUDE}"
                      INTERFACE_LINK_LIBRARIES "${OXYRA_HARFBUZZ_LIBRARY};Freetype::Freetype")
find_path(OXYRA_FRIBIDI_INCLUDE fribidi.h PATH_SUFFIXES fribidi REQUIRED)
find_library(OXYRA_FRIBIDI_LIBRARY fribidi REQUIRED)
add_library(fribidi::fribidi INTERFACE IMPORTED)
set_target_properties(fribidi::fribidi PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${OXYRA_FRIBIDI_INCLUDE}"
                      INTERFACE_LINK_LIBRARIES "${OXYRA_FRIBIDI_LIBRARY}")

# nlohmann/json is headers only: Debian's copy, seen through a folder of its own
# so that no other host header comes into the WebAssembly build.
set(_oxyra_json_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_oxyra_json_include}")
file(CREATE_LINK /usr/include/nlohmann "${_oxyra_json_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${_oxyra_json_include}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Exceptions are off in emscripten unless asked for; the app relies on them.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

option(OXYRA_WEB_SPLIT "Split the page's module: what a start runs first, the rest while the menu is up (profiled in Chromium)" ON)
if(OXYRA_WEB_SPLIT)
  # What tools/web/split.py runs; without one of them the module is linked whole.
  set(_oxyra_chromium "$ENV{OXYRA_CHROMIUM}")
  if(NOT _oxyra_chromium)
    set(_oxyra_chromium /usr/bin/chromium)
  endif()
  find_program(OXYRA_NODE node)
  find_program(OXYRA_WASM_SPLIT wasm-split)
  set(_oxyra_split_lacks)
  if(NOT EXISTS "${_oxyra_chromium}")
    list(APPEND _oxyra_split_lacks "Chromium (${_oxyra_chromium})")
  endif()
  if(NOT OXYRA_NODE OR NOT OXYRA_WASM_SPLIT)
    list(APPEND _oxyra_split_lacks "node or wasm-split")
  endif()
  if(NOT EXISTS "${CMAKE_SOURCE_DIR}/tools/web/node_modules/puppeteer-core")
    list(APPEND _oxyra_split_lacks "puppeteer-core (tools/web/setup-web.sh)")
  endif()
  if(_oxyra_split_lacks)
    list(JOIN _oxyra_split_lacks ", " _oxyra_split_lacks)
    message(WARNING "The page's module is linked whole, not split: no ${_oxyra_split_lacks}")
    set(OXYRA_WEB_SPLIT OFF)
  endif()
endif()

set(OXYRA_WEB_DIR "${CMAKE_BINARY_DIR}/web")
file(MAKE_DIRECTORY "${OXYRA_WEB_DIR}")
find_program(OXYRA_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# Links `target` as the page's module and makes the rest of the page.
function(oxyra_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${OXYRA_WEB_DIR}"
    # emscripten's JavaScript optimiser needs Debian's acorn, which node finds only there.
    RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain"
    -sINVOKE_RUN=0)

  set(tools "${CMAKE_SOURCE_DIR}/tools/web")
  set(compress "${OXYRA_WEB_PYTHON}" "${tools}/compress.py")
  set(texts "${CMAKE_SOURCE_DIR}/resources/etc/config/translations.json")
  # Split: the link leaves the module instrumented, and split.py starts the
  # page in Chromium to see which functions a start runs (the packs are built
  # first: the page needs them), then cuts the module there.
  set(split)
  if(OXYRA_WEB_SPLIT)
    target_link_options(${target} PRIVATE -sSPLIT_MODULE=1 -Wno-experimental --profiling-funcs)
    # A new profiler or page is a new split: the module is linked again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${tools}/split.py" "${tools}/start_profile.cjs"
                 "${CMAKE_SOURCE_DIR}/web/index.html")
    set(split COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/split.py" "${OXYRA_WEB_DIR}" "${CMAKE_SOURCE_DIR}/web"
                      "${texts}" ${target})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    ${split}
    COMMAND ${compress} "${OXYRA_WEB_DIR}/${target}.js" "${OXYRA_WEB_DIR}/${target}.wasm"
    BYPRODUCTS "${OXYRA_WEB_DIR}/${target}.deferred.wasm"
    COMMENT "Splitting and compressing the module")
  set(res "${OXYRA_RESOURCE_BUILD_DIR}")
  file(GLOB_RECURSE etc_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/etc/*")
  set(fonts "${CMAKE_BINARY_DIR}/web-fonts")
  add_custom_command(OUTPUT "${fonts}/stamp"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/fonts.py" "${fonts}" "${CMAKE_SOURCE_DIR}/resources/etc"
    COMMAND ${CMAKE_COMMAND} -E touch "${fonts}/stamp"
    DEPENDS "${tools}/fonts.py" ${etc_files}
    COMMENT "Fonts for the browser (the CJK faces cut to the app's texts)")
  # The course catalogues the page builder writes come along (generated/).
  set(catalogues)
  if(OXYRA_COURSE)
    set(catalogues "${CMAKE_BINARY_DIR}/course.stamp")
  endif()
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/core.pack"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" core "${OXYRA_WEB_DIR}/core.pack" "${res}" "${fonts}"
    COMMAND ${compress} "${OXYRA_WEB_DIR}/core.pack"
    DEPENDS "${tools}/pack.py" "${tools}/first_screen.txt" "${tools}/compress.py" "${fonts}/stamp"
            ${etc_files} ${catalogues}
    COMMENT "Packing the data modules and fonts")
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/cjk.pack"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" cjk "${OXYRA_WEB_DIR}/cjk.pack" "${fonts}"
    COMMAND ${compress} "${OXYRA_WEB_DIR}/cjk.pack"
    DEPENDS "${tools}/pack.py" "${tools}/compress.py" "${fonts}/stamp"
    COMMENT "Packing the CJK fonts")
  set(packs "${OXYRA_WEB_DIR}/core.pack" "${OXYRA_WEB_DIR}/cjk.pack")
  # The fallback faces of the scripts a name may use (FontCatalog's table), one
  # pack each, fetched when a text first needs one.
  foreach(stem Armenian Hebrew Arabic Devanagari Bengali Gurmukhi Gujarati Oriya Tamil Telugu Kannada
               Malayalam Sinhala Thai Lao Myanmar Georgian Ethiopic Khmer)
    set(out "${OXYRA_WEB_DIR}/font-NotoSans${stem}.pack")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" font "${out}" /usr/share/fonts/truetype/noto "NotoSans${stem}"
      COMMAND ${compress} "${out}"
      DEPENDS "${tools}/pack.py" "${tools}/compress.py"
      COMMENT "Packing the NotoSans${stem} faces")
    list(APPEND packs "${out}")
  endforeach()
  foreach(class iphone iphone5 ipad)
    foreach(level 1 2 4)
      foreach(kind images words)
        set(out "${OXYRA_WEB_DIR}/${kind}-${class}-${level}x.pack")
        add_custom_command(OUTPUT "${out}"
          COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" ${kind} "${out}" "${res}" ${level} ${class}
          COMMAND ${compress} --fast "${out}"
          DEPENDS "${tools}/pack.py" "${tools}/first_screen.txt" "${tools}/compress.py" ${_oxyra_art_outputs}
          COMMENT "Packing the ${kind} of ${class} at ${level}x")
        list(APPEND packs "${out}")
      endforeach()
      set(out "${OXYRA_WEB_DIR}/menu-${class}-${level}x.pack")
      add_custom_command(OUTPUT "${out}"
        COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/pack.py" menu "${out}" "${res}" "${fonts}" ${level} ${class}
        COMMAND ${compress} "${out}"
        DEPENDS "${tools}/pack.py" "${tools}/first_screen.txt" "${tools}/compress.py" "${fonts}/stamp"
                ${etc_files} ${_oxyra_art_outputs}
        COMMENT "Packing the first screen of ${class} at ${level}x")
      list(APPEND packs "${out}")
    endforeach()
  endforeach()
  # The manifest and its icons, drawn from the app's own artwork.
  set(shell_files "${OXYRA_WEB_DIR}/manifest.webmanifest")
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/manifest.webmanifest"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${OXYRA_WEB_DIR}/"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest")
  foreach(size 180 192 512)
    set(icon "${OXYRA_WEB_DIR}/icon-${size}.png")
    add_custom_command(OUTPUT "${icon}"
      COMMAND "${OXYRA_RSVG_CONVERT}" -w ${size} -h ${size} -o "${icon}" "${CMAKE_SOURCE_DIR}/web/icon.svg"
      DEPENDS "${CMAKE_SOURCE_DIR}/web/icon.svg"
      COMMENT "The page's icon at ${size} px")
    list(APPEND shell_files "${icon}")
  endforeach()
  add_custom_target(oxyra_web_files ALL DEPENDS ${packs} ${shell_files})
  foreach(t oxyra_images oxyra_course)
    if(TARGET ${t})
      add_dependencies(oxyra_web_files ${t})
    endif()
  endforeach()
  add_dependencies(${target} oxyra_web_files)

  # Once the module is linked: the page stamped with the build (a hash of what
  # it serves) and the service worker that caches that build for offline use.
  set(shell_names index.html oxyra.js oxyra.wasm)
  foreach(f IN LISTS shell_files)
    get_filename_component(n "${f}" NAME)
    list(APPEND shell_names "${n}")
  endforeach()
  add_custom_command(OUTPUT "${OXYRA_WEB_DIR}/index.html" "${OXYRA_WEB_DIR}/sw.js"
    COMMAND "${OXYRA_WEB_PYTHON}" "${tools}/offline.py" "${OXYRA_WEB_DIR}" "${CMAKE_SOURCE_DIR}/web" "${texts}"
            ${shell_names} -- ${packs}
    COMMAND ${compress} "${OXYRA_WEB_DIR}/index.html" "${OXYRA_WEB_DIR}/sw.js"
    DEPENDS ${target} "${tools}/offline.py" "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/sw.js" "${texts}"
            ${packs} ${shell_files}
    COMMENT "Stamping the page with its build; its service worker")
  add_custom_target(oxyra_web_offline ALL DEPENDS "${OXYRA_WEB_DIR}/index.html" "${OXYRA_WEB_DIR}/sw.js")
endfunction()

# The yardstick of the page's start-up (bench/web/page_bench.cjs): a page of
# the same toolchain that shows one cleared frame, served beside the app's
# page in yardstick/.
set(_oxyra_yardstick "${OXYRA_WEB_DIR}/yardstick")
add_executable(oxyra_minimal_page "${CMAKE_SOURCE_DIR}/bench/web/minimal_page.cpp")
target_link_libraries(oxyra_minimal_page PRIVATE SDL2::SDL2)
set_target_properties(oxyra_minimal_page PROPERTIES OUTPUT_NAME minimal_page SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${_oxyra_yardstick}"
  RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
target_link_options(oxyra_minimal_page PRIVATE -sENVIRONMENT=web)
add_custom_command(TARGET oxyra_minimal_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/bench/web/minimal_page.html" "${_oxyra_yardstick}/index.html"
  COMMAND "${OXYRA_WEB_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/web/compress.py"
          "${_oxyra_yardstick}/index.html" "${_oxyra_yardstick}/minimal_page.js" "${_oxyra_yardstick}/minimal_page.wasm"
  COMMENT "The yardstick page")
