# The set-up's steps: what a failed step prints (stand-ins of apt-get, npm and locale-gen).
if(NOT WIN32)
  add_test(NAME setup_steps COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/setup_steps_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(setup_steps PROPERTIES LABELS "scripts")
endif()
