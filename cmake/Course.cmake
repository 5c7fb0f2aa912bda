# The course pages: tools/course/build_pages.py typesets course/pages/<lang>/
# with the figures of art/course/ into the tree a static server serves
# (${OXYRA_COURSE_DIR}/served/apps/oxyra/course-material/...) and writes the
# nine course catalogues, which are copied into the resource tree under
# generated/ (see Modules::fileOf). Target oxyra_course, part of ALL.
#
# The builder is incremental by itself (a state file per page in the output
# folder), so build folders may share OXYRA_COURSE_DIR and the tree is then
# typeset once. Needs Debian's python3-gi, gir1.2-pango-1.0, gir1.2-rsvg-2.0,
# python3-gi-cairo and python3-pil.

set(OXYRA_COURSE_DIR "${CMAKE_BINARY_DIR}/course" CACHE PATH
    "Where the course pages are built; build folders may share one")
set(OXYRA_COURSE_SERVED "${OXYRA_COURSE_DIR}/served")
set(OXYRA_COURSE_CATALOGUES "${OXYRA_RESOURCE_BUILD_DIR}/generated/etc/config/course_material")

find_program(OXYRA_COURSE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT OXYRA_COURSE_PYTHON)
  message(FATAL_ERROR "The course pages need Debian's /usr/bin/python3 (tools/setup-debian.sh)")
endif()
execute_process(
  COMMAND "${OXYRA_COURSE_PYTHON}" -c
          "import gi; gi.require_version('PangoCairo','1.0'); gi.require_version('Rsvg','2.0'); from gi.repository import PangoCairo, Rsvg; import cairo, PIL"
  RESULT_VARIABLE _oxyra_course_modules ERROR_QUIET)
if(NOT _oxyra_course_modules EQUAL 0)
  message(FATAL_ERROR "The course pages need python3-gi, python3-gi-cairo, gir1.2-pango-1.0, "
                      "gir1.2-rsvg-2.0 and python3-pil (tools/setup-debian.sh installs them)")
endif()

file(GLOB_RECURSE _oxyra_course_inputs CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/course/*" "${CMAKE_SOURCE_DIR}/art/course/*"
  "${CMAKE_SOURCE_DIR}/tools/course/*.py")
set(_oxyra_course_stamp "${CMAKE_BINARY_DIR}/course.stamp")
add_custom_command(
  OUTPUT "${_oxyra_course_stamp}"
  COMMAND "${OXYRA_COURSE_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/course/build_pages.py"
          --out "${OXYRA_COURSE_DIR}" --quiet
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${OXYRA_COURSE_DIR}/catalogues" "${OXYRA_COURSE_CATALOGUES}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${_oxyra_course_stamp}"
  DEPENDS ${_oxyra_course_inputs}
  COMMENT "Typesetting the course pages"
  VERBATIM)
add_custom_target(oxyra_course ALL DEPENDS "${_oxyra_course_stamp}")
