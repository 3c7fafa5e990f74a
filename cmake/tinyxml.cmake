# TinyXML 2.6.2 from Debian 12's source package, with Debian's patches (the security fixes among
# them) and one of our own. Fetched once per build folder with `apt-get source` at configure time,
# checked against the digests below before anything is unpacked, and built as the static library
# `tinyxml`. An already fetched and verified copy is reused, so a re-configure needs no network.
# Never committed.

set(TINYXML_DEB_VERSION "2.6.2-6+deb12u1")
set(TINYXML_FILES
    "tinyxml_2.6.2-6+deb12u1.dsc"
    "tinyxml_2.6.2.orig.tar.gz"
    "tinyxml_2.6.2-6+deb12u1.debian.tar.xz")
set(TINYXML_SHA256
    "1f1500f6ff3c627327ebe3fffa702ab3ccc0cd8af0b2cd046bad5cde5f538f5f"
    "15bdfdcec58a7da30adc87ac2b078e4417dbe5392f3afb719f9ba6d062645593"
    "577ca162ec4db57e0be5f64a8e4813a72dcdab928ef690585f3300387262df78")
# Patches that must have been applied; the source must also carry their changes.
set(TINYXML_REQUIRED_PATCHES enforce-use-stl.patch CVE-2021-42260.patch CVE-2023-34194.patch)
# Ours, applied after Debian's, in this order:
# - tinyxml-utf8-end.patch: a multi-byte UTF-8 sequence cut short by the end of the text made the
#   text reader step past the terminating zero and read beyond the buffer (found by fuzzing);
# - tinyxml-depth.patch: the parser recurses once per level of nested elements, so a small
#   document of a few thousand nested elements ran the stack out; elements deeper than
#   TIXML_MAX_ELEMENT_DEPTH (256) are now a parse error (TIXML_ERROR_TOO_DEEP).
set(TINYXML_OWN_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/tinyxml-utf8-end.patch"
    "${CMAKE_CURRENT_LIST_DIR}/tinyxml-depth.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TINYXML_OWN_PATCHES})
set(_tx_own_all "")
foreach(p ${TINYXML_OWN_PATCHES})
  file(SHA256 "${p}" _tx_one)
  string(APPEND _tx_own_all "${_tx_one}")
endforeach()
string(SHA256 _tx_own_sha "${_tx_own_all}")
string(SUBSTRING "${_tx_own_sha}" 0 12 _tx_own_sha)

set(_tx_root "${CMAKE_BINARY_DIR}/tinyxml")
set(_tx_fetch "${_tx_root}/fetch")
set(_tx_src "${_tx_root}/src")
set(_tx_stamp "${_tx_root}/verified-${TINYXML_DEB_VERSION}-${_tx_own_sha}")

if(NOT EXISTS "${_tx_stamp}" OR NOT EXISTS "${_tx_src}/tinyxml.h")
  file(REMOVE_RECURSE "${_tx_src}")
  debian_source_fetch(TinyXML tinyxml "${TINYXML_DEB_VERSION}" "${_tx_fetch}"
                      FILES ${TINYXML_FILES} SHA256 ${TINYXML_SHA256})
  list(GET TINYXML_FILES 0 _tx_dsc)
  execute_process(
    COMMAND dpkg-source -x "${_tx_fetch}/${_tx_dsc}" "${_tx_src}"
    WORKING_DIRECTORY "${_tx_root}"
    RESULT_VARIABLE _tx_rc OUTPUT_VARIABLE _tx_out ERROR_VARIABLE _tx_out)
  if(NOT _tx_rc EQUAL 0)
    message(FATAL_ERROR "TinyXML: dpkg-source could not unpack ${_tx_dsc}:\n${_tx_out}")
  endif()
  # dpkg-source records what it applied; the fixes must also be in the code.
  if(EXISTS "${_tx_src}/.pc/applied-patches")
    file(STRINGS "${_tx_src}/.pc/applied-patches" _tx_applied)
  else()
    set(_tx_applied "")
  endif()
  foreach(p ${TINYXML_REQUIRED_PATCHES})
    if(NOT p IN_LIST _tx_applied)
      message(FATAL_ERROR "TinyXML: Debian patch ${p} was not applied")
    endif()
  endforeach()
  file(READ "${_tx_src}/tinyxmlparser.cpp" _tx_parser)
  string(FIND "${_tx_parser}" "evade infinite loops" _tx_a)
  string(FIND "${_tx_parser}" "p = SkipWhiteSpace( p, _encoding );\n\t\tif ( !p || !*p )" _tx_b)
  if(_tx_a LESS 0 OR _tx_b LESS 0)
    message(FATAL_ERROR "TinyXML: the security fixes are missing from tinyxmlparser.cpp")
  endif()
  foreach(p ${TINYXML_OWN_PATCHES})
    execute_process(
      COMMAND patch --batch --forward -p1 -d "${_tx_src}" -i "${p}"
      RESULT_VARIABLE _tx_rc OUTPUT_VARIABLE _tx_out ERROR_VARIABLE _tx_out)
    if(NOT _tx_rc EQUAL 0)
      file(REMOVE_RECURSE "${_tx_src}")
      message(FATAL_ERROR "TinyXML: our patch ${p} does not apply:\n${_tx_out}")
    endif()
  endforeach()
  file(GLOB _tx_old_stamps "${_tx_root}/verified-*")
  if(_tx_old_stamps)
    file(REMOVE ${_tx_old_stamps})
  endif()
  file(WRITE "${_tx_stamp}" "${TINYXML_DEB_VERSION} ${_tx_own_sha}\n")
endif()

add_library(tinyxml STATIC
  "${_tx_src}/tinyxml.cpp"
  "${_tx_src}/tinystr.cpp"
  "${_tx_src}/tinyxmlerror.cpp"
  "${_tx_src}/tinyxmlparser.cpp")
# Debian's header forces the STL build; users must see the same definition.
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(tinyxml SYSTEM PUBLIC "${_tx_src}")
# Not our code to warn about.
target_compile_options(tinyxml PRIVATE -w)
