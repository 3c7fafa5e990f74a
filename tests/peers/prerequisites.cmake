# The prerequisite installers' peers, all in one folder (PREREQ_PEER_DIR): a real Windows Installer
# package built with wixl, a stand-in for the Windows Installer redistributable, msi.dll stand-ins
# with version resources 2.0, 3.0 and none, and a DirectDraw stand-in library.
if(WIN32)
  set(PREREQ_PEER_DIR ${CMAKE_BINARY_DIR}/tests/peers/prerequisites CACHE INTERNAL
      "folder of the prerequisite peers")
  set(peers_src ${CMAKE_CURRENT_LIST_DIR})

  find_program(WIXL_PROGRAM wixl)
  if(NOT WIXL_PROGRAM)
    message(FATAL_ERROR "wixl not found: run scripts/setup (Debian package wixl)")
  endif()
  add_custom_command(
    OUTPUT ${PREREQ_PEER_DIR}/PhysX_Game_installer_280.msi
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PREREQ_PEER_DIR}
    COMMAND ${WIXL_PROGRAM} -o ${PREREQ_PEER_DIR}/PhysX_Game_installer_280.msi
            ${peers_src}/prereq_physx_package.wxs
    WORKING_DIRECTORY ${peers_src}
    DEPENDS ${peers_src}/prereq_physx_package.wxs ${peers_src}/prereq_physx_runtime.txt
    VERBATIM)
  add_custom_target(prereq_physx_package ALL DEPENDS ${PREREQ_PEER_DIR}/PhysX_Game_installer_280.msi)

  add_executable(prereq_installer_standin WIN32 ${peers_src}/prereq_installer_standin_win.cpp)
  target_include_directories(prereq_installer_standin PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(prereq_installer_standin PROPERTIES
    OUTPUT_NAME WindowsInstaller-KB893803-v2-x86 RUNTIME_OUTPUT_DIRECTORY ${PREREQ_PEER_DIR})

  # msi_v2.dll, msi_v3.dll (file versions 2.0 and 3.0) and msi_none.dll (no version block).
  foreach(v 2 3 none)
    add_library(prereq_msi_${v} SHARED ${peers_src}/prereq_version_dll_win.cpp)
    if(NOT v STREQUAL "none")
      target_sources(prereq_msi_${v} PRIVATE ${peers_src}/prereq_version_dll.rc)
    endif()
    set_target_properties(prereq_msi_${v} PROPERTIES PREFIX "" OUTPUT_NAME msi_v${v}
      RUNTIME_OUTPUT_DIRECTORY ${PREREQ_PEER_DIR})
    target_link_options(prereq_msi_${v} PRIVATE -static -static-libgcc)
  endforeach()
  set_target_properties(prereq_msi_none PROPERTIES OUTPUT_NAME msi_none)
  target_compile_definitions(prereq_msi_2 PRIVATE PEER_FILE_MAJOR=2 PEER_PRODUCT_MAJOR=9)
  target_compile_definitions(prereq_msi_3 PRIVATE PEER_FILE_MAJOR=3 PEER_PRODUCT_MAJOR=1)

  add_library(prereq_fake_ddraw SHARED ${peers_src}/prereq_fake_ddraw_win.cpp
                                       ${peers_src}/prereq_fake_ddraw.def)
  target_include_directories(prereq_fake_ddraw PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(prereq_fake_ddraw PRIVATE dxguid)
  target_link_options(prereq_fake_ddraw PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(prereq_fake_ddraw PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${PREREQ_PEER_DIR})
endif()
