# Stand-ins for what lies outside the launcher (Windows build): the update component
# Pellmark.dll and its twin without OnStartExecute, the game, and the smallest dialog program
# that the start benchmark compares the launcher with.
if(WIN32)
  # Also used by tests/core, whose controller test loads the stand-in from its own folder.
  function(pellmark_standin target folder)
    add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/tests/peers/pellmark_win.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Pellmark PREFIX ""
                          RUNTIME_OUTPUT_DIRECTORY ${folder} ARCHIVE_OUTPUT_DIRECTORY ${folder})
    # Like the programs: no runtime DLLs of the compiler, and so no runtime state shared with them.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    target_link_libraries(${target} PRIVATE user32 oleaut32 uuid)
  endfunction()
  pellmark_standin(pellmark_standin ${CMAKE_CURRENT_BINARY_DIR}/pellmark)
  pellmark_standin(pellmark_no_start ${CMAKE_CURRENT_BINARY_DIR}/pellmark-no-start)
  target_compile_definitions(pellmark_no_start PRIVATE PELLMARK_NO_START)

  add_executable(game_standin WIN32 ${CMAKE_CURRENT_LIST_DIR}/game_standin_win.cpp)
  target_link_libraries(game_standin PRIVATE tinyxml)
  target_include_directories(game_standin PRIVATE ${PROJECT_SOURCE_DIR})

  add_executable(mini_dialog WIN32 ${CMAKE_CURRENT_LIST_DIR}/mini_dialog_win.cpp)
endif()

# The headless demo's player and camera under Xvfb: a desktop-coloured screen beneath, real
# clicks through xdotool, and a BMP at each stage of the road.
if(WIN32)
  add_executable(demo_player ${CMAKE_CURRENT_LIST_DIR}/demo_player_win.cpp)
  target_link_libraries(demo_player PRIVATE user32 gdi32)
endif()
