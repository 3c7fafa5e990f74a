# What every shipped program carries besides its own resources: a version resource and an
# application manifest, both made here from the project's version and the names that the
# operator sets when configuring:
#   cmake --preset mingw-release -DLOADER_COMPANY_NAME="..." -DLOADER_PRODUCT_NAME="..."
set(LOADER_COMPANY_NAME "Game operator" CACHE STRING
    "Company name in the programs' version resources")
set(LOADER_PRODUCT_NAME "Game launcher" CACHE STRING
    "Product name in the programs' version resources")
foreach(_name LOADER_COMPANY_NAME LOADER_PRODUCT_NAME)
  # The names go into resource scripts and C strings as they stand.
  if("${${_name}}" MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${_name} may not contain a double quote or a backslash: ${${_name}}")
  endif()
endforeach()

set(_parts "")
foreach(_part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${_part}}" STREQUAL "")
    list(APPEND _parts 0)
  else()
    list(APPEND _parts "${PROJECT_VERSION_${_part}}")
  endif()
endforeach()
list(JOIN _parts "," LOADER_VERSION_COMMAS)

# loader_program_resources(<target> FILE <name.exe> DESCRIPTION <text>)
# Adds the version resource and the manifest (cmake/program.rc.in, cmake/program.manifest.in)
# to the program's target.
function(loader_program_resources target)
  cmake_parse_arguments(ARG "" "FILE;DESCRIPTION" "" ${ARGN})
  get_filename_component(PROGRAM_INTERNAL_NAME "${ARG_FILE}" NAME_WE)
  set(PROGRAM_FILE "${ARG_FILE}")
  set(PROGRAM_DESCRIPTION "${ARG_DESCRIPTION}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/program-resources")
  set(PROGRAM_MANIFEST "${dir}/${ARG_FILE}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/program.manifest.in" "${PROGRAM_MANIFEST}" @ONLY)
  set(script "${dir}/${PROGRAM_INTERNAL_NAME}_program.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/program.rc.in" "${script}" @ONLY)
  target_sources(${target} PRIVATE "${script}")
  # windres reads the manifest when the script is compiled.
  set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${PROGRAM_MANIFEST}")
endfunction()
