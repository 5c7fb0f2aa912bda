# Pictures: every file of art/manifest.json is rasterised from its SVG source
# at 1x, 2x and 4x into ${OXYRA_IMAGES_DIR} (name.png, name@2x.png, name@4x.png)
# by the target oxyra_images, which is part of ALL.
#
# Include after setting OXYRA_IMAGES_DIR. Needs rsvg-convert (librsvg2-bin),
# python3 (standard library only) and the fonts of the word pictures
# (fonts-dejavu-core, fonts-noto-cjk).
#
# One custom command per output path, depending on its source, its data files
# (texts, maze walls), the tools and an args file that plan.py rewrites only
# when that output's manifest entry changes: so only what changed is redrawn.
#
# Also set here for the game code: OXYRA_MAZE_WALLS_JSON, the wall polygons
# that the maze picture is drawn from and that the maze's physics must use.

if(NOT DEFINED OXYRA_IMAGES_DIR)
  message(FATAL_ERROR "Set OXYRA_IMAGES_DIR before including Art.cmake")
endif()

get_filename_component(OXYRA_ART_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(OXYRA_ART_DIR "${OXYRA_ART_ROOT}/art")
set(OXYRA_ART_TOOLS "${OXYRA_ART_ROOT}/tools/art")
set(OXYRA_MAZE_WALLS_JSON "${OXYRA_ART_DIR}/maze/walls.json")
set(OXYRA_ART_WORK "${CMAKE_BINARY_DIR}/art")

# Debian's interpreter first: a version-manager shim costs a process per call.
find_program(OXYRA_ART_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT OXYRA_ART_PYTHON)
  find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
  set(OXYRA_ART_PYTHON "${Python3_EXECUTABLE}")
endif()
find_program(OXYRA_RSVG_CONVERT rsvg-convert)
if(NOT OXYRA_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: apt-get install librsvg2-bin")
endif()

set(_oxyra_art_tools
  "${OXYRA_ART_TOOLS}/render.py"
  "${OXYRA_ART_TOOLS}/artlib.py"
  "${OXYRA_ART_TOOLS}/fontmetrics.py")

execute_process(
  COMMAND "${OXYRA_ART_PYTHON}" "${OXYRA_ART_TOOLS}/plan.py"
          --art "${OXYRA_ART_DIR}" --out "${OXYRA_ART_WORK}"
  RESULT_VARIABLE _oxyra_art_result)
if(NOT _oxyra_art_result EQUAL 0)
  message(FATAL_ERROR "art/manifest.json does not agree with the sources (see above)")
endif()

# Re-plan when the manifest, the planner or the set of sources changes.
file(GLOB_RECURSE _oxyra_art_sources CONFIGURE_DEPENDS "${OXYRA_ART_DIR}/images/*.svg")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${OXYRA_ART_DIR}/manifest.json" "${OXYRA_ART_TOOLS}/plan.py" "${OXYRA_ART_TOOLS}/artlib.py")

set(_oxyra_art_outputs)
function(oxyra_art_output args_file)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "OUTPUTS;DEPENDS")
  set(files)
  foreach(out IN LISTS A_OUTPUTS)
    list(APPEND files "${OXYRA_IMAGES_DIR}/${out}")
  endforeach()
  list(GET A_OUTPUTS 0 first)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E env "OXYRA_RSVG_CONVERT=${OXYRA_RSVG_CONVERT}"
            "${OXYRA_ART_PYTHON}" "${OXYRA_ART_TOOLS}/render.py"
            --args "${args_file}" --art "${OXYRA_ART_DIR}"
            --images "${OXYRA_IMAGES_DIR}" --svg "${OXYRA_ART_WORK}/svg"
    DEPENDS "${args_file}" ${A_DEPENDS} ${_oxyra_art_tools}
    COMMENT "Drawing ${first}"
    VERBATIM)
  set(_oxyra_art_outputs ${_oxyra_art_outputs} ${files} PARENT_SCOPE)
endfunction()

include("${OXYRA_ART_WORK}/plan.cmake")

add_custom_target(oxyra_images ALL DEPENDS ${_oxyra_art_outputs})

# Lets code and tests built after this point know that the pictures are built.
add_compile_definitions(OXYRA_HAVE_ART)
