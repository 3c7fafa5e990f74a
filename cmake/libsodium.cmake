# libsodium 1.0.18 from Debian 12's source package, with Debian's patches, for the update
# signature's Ed25519 and BLAKE2b. Fetched once per build folder with `apt-get source` at
# configure time, checked against the digests below before anything is unpacked, and built with
# its own autotools build (cross-built for the Windows build), static, as the imported library
# `sodium`. An already fetched and verified copy is reused, so a re-configure needs no network.
# Never committed.

set(SODIUM_DEB_VERSION "1.0.18-1+deb12u1")
set(SODIUM_FILES
    "libsodium_1.0.18-1+deb12u1.dsc"
    "libsodium_1.0.18.orig.tar.gz"
    "libsodium_1.0.18-1+deb12u1.debian.tar.xz")
set(SODIUM_SHA256
    "2c23c57b5a9385dab5a1916014c9b5f2cdd7dadeb8a35b28c1bfb603ce7095c4"
    "d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4"
    "f410474e46346b06b162defa05b1be26906aeed6cf309e3d4ebe30b4d1350733")
# Debian's patches that must have been applied; the source must also carry their changes.
set(SODIUM_REQUIRED_PATCHES CVE-2025-69277.patch)

set(_so_root "${CMAKE_BINARY_DIR}/libsodium")
set(_so_fetch "${_so_root}/fetch")
set(_so_src "${_so_root}/src")
set(_so_install "${_so_root}/install")
set(_so_stamp "${_so_root}/verified-${SODIUM_DEB_VERSION}")

if(NOT EXISTS "${_so_stamp}" OR NOT EXISTS "${_so_src}/configure")
  file(REMOVE_RECURSE "${_so_src}" "${_so_root}/build" "${_so_install}" "${_so_root}/stamp")
  debian_source_fetch(libsodium libsodium "${SODIUM_DEB_VERSION}" "${_so_fetch}"
                      FILES ${SODIUM_FILES} SHA256 ${SODIUM_SHA256})
  list(GET SODIUM_FILES 0 _so_dsc)
  execute_process(
    COMMAND dpkg-source -x "${_so_fetch}/${_so_dsc}" "${_so_src}"
    WORKING_DIRECTORY "${_so_root}"
    RESULT_VARIABLE _so_rc OUTPUT_VARIABLE _so_out ERROR_VARIABLE _so_out)
  if(NOT _so_rc EQUAL 0)
    message(FATAL_ERROR "libsodium: dpkg-source could not unpack ${_so_dsc}:\n${_so_out}")
  endif()
  if(EXISTS "${_so_src}/.pc/applied-patches")
    file(STRINGS "${_so_src}/.pc/applied-patches" _so_applied)
  else()
    set(_so_applied "")
  endif()
  foreach(p ${SODIUM_REQUIRED_PATCHES})
    if(NOT p IN_LIST _so_applied)
      message(FATAL_ERROR "libsodium: Debian patch ${p} was not applied")
    endif()
  endforeach()
  file(READ "${_so_src}/src/libsodium/crypto_core/ed25519/ref10/ed25519_ref10.c" _so_ref10)
  string(FIND "${_so_ref10}" "fe25519_sub(t, pl.Y, pl.Z);" _so_fix)
  if(_so_fix LESS 0)
    message(FATAL_ERROR "libsodium: the subgroup check fix is missing from ed25519_ref10.c")
  endif()
  # Debian's package ships no generated build files; its build runs autoreconf, and so do we.
  execute_process(
    COMMAND autoreconf -fi
    WORKING_DIRECTORY "${_so_src}"
    RESULT_VARIABLE _so_rc OUTPUT_VARIABLE _so_out ERROR_VARIABLE _so_out)
  if(NOT _so_rc EQUAL 0 OR NOT EXISTS "${_so_src}/configure")
    message(FATAL_ERROR "libsodium: autoreconf failed (autoconf, automake and libtool are "
                        "installed by scripts/setup):\n${_so_out}")
  endif()
  file(GLOB _so_old_stamps "${_so_root}/verified-*")
  if(_so_old_stamps)
    file(REMOVE ${_so_old_stamps})
  endif()
  file(WRITE "${_so_stamp}" "${SODIUM_DEB_VERSION}\n")
endif()

# Only what the minimal build holds is used (signatures and generic hashing). The Windows build
# has no stack-protector runtime in its static link, so the library is built without it, as the
# programs are.
set(_so_configure "${_so_src}/configure" "--prefix=${_so_install}" --disable-shared
    --enable-static --enable-minimal --disable-dependency-tracking "CC=${CMAKE_C_COMPILER}")
if(WIN32)
  # As the programs are built: no build folder in the shipped tovrin.exe (assertion texts and
  # debug information name the sources), so that two folders give the same bytes. autoconf's
  # own default flags stay, the map is added; automake refuses a folder with a blank anyway.
  list(APPEND _so_configure --host=i686-w64-mingw32 --disable-ssp
       "CFLAGS=-g -O2 -ffile-prefix-map=${_so_root}/=")
endif()
set(_so_lib "${_so_install}/lib/libsodium.a")

include(ExternalProject)
ExternalProject_Add(libsodium_build
  SOURCE_DIR "${_so_src}"
  BINARY_DIR "${_so_root}/build"
  INSTALL_DIR "${_so_install}"
  STAMP_DIR "${_so_root}/stamp"
  TMP_DIR "${_so_root}/tmp"
  DOWNLOAD_COMMAND ""
  UPDATE_COMMAND ""
  PATCH_COMMAND ""
  # make alone would keep objects built with other flags: a new configure starts from clean.
  CONFIGURE_COMMAND sh -c "[ ! -f Makefile ] || make distclean >/dev/null"
            COMMAND ${_so_configure}
  # Installed in the build step, the one that names the library as its product: so the programs
  # are linked again in the same run when the library changes.
  BUILD_COMMAND make -j4
        COMMAND make install
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${_so_lib}"
  LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE LOG_OUTPUT_ON_FAILURE TRUE)

file(MAKE_DIRECTORY "${_so_install}/include")
add_library(sodium STATIC IMPORTED GLOBAL)
set_target_properties(sodium PROPERTIES
  IMPORTED_LOCATION "${_so_lib}"
  INTERFACE_INCLUDE_DIRECTORIES "${_so_install}/include")
add_dependencies(sodium libsodium_build)
if(WIN32)
  # Linked in, not imported from a DLL; its random numbers come from advapi32.
  set_target_properties(sodium PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)
endif()
