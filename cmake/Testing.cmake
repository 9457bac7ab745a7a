# tarvel_gtest(NAME name SOURCES ... [LIBS ...] [LABELS ...] [GUI] [ON_DISPLAY])
# One GoogleTest program, run as one ctest test. The test main points the program directory at
# the build root (the run tree). GUI tests get a QApplication on the offscreen platform;
# ON_DISPLAY tests use the X display when there is one (Xvfb under scripts/test), so that the
# screenshots they write show what the window system draws.
function(tarvel_gtest)
  cmake_parse_arguments(T "GUI;ON_DISPLAY" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE tarvel_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE tarvel_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_ON_DISPLAY)
    add_test(NAME ${T_NAME} COMMAND sh -c
             "if [ -n \"$DISPLAY\" ]; then export QT_QPA_PLATFORM=xcb; fi; exec \"$0\""
             $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set(env "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}"
                                            TIMEOUT 600)
endfunction()
