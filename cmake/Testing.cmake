# tarvel_gtest(NAME name SOURCES ... [LIBS ...] [LABELS ...] [GUI] [ON_DISPLAY] [SCREENS WxH...])
# One GoogleTest program, run as one ctest test named test_<layer>_<unit> and labelled with its
# layer. The test main points the program directory at the build root (the run tree). GUI
# tests get a QApplication on the offscreen platform and the label "gui" as well; ON_DISPLAY
# tests use the X display when there is one (Xvfb under scripts/test), so that the screenshots
# they write show what the window system draws. Each of SCREENS runs the program once more as
# test <name>_<W>x<H> on a private Xvfb screen of that size (tests/support/on_screen).
function(tarvel_gtest)
  cmake_parse_arguments(T "GUI;ON_DISPLAY" "NAME" "SOURCES;LIBS;LABELS;SCREENS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    list(APPEND T_LABELS gui)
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
  # On the X display widgets are drawn without OpenGL: they need none, and Mesa's GLX driver
  # keeps allocations until exit that LeakSanitizer would report.
  set(env "QT_QPA_PLATFORM=offscreen" "QT_XCB_GL_INTEGRATION=none")
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}"
                                            TIMEOUT 600)
  foreach(screen IN LISTS T_SCREENS)
    add_test(NAME ${T_NAME}_${screen}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/on_screen ${screen}
                     $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME}_${screen} PROPERTIES LABELS "${T_LABELS}"
                         ENVIRONMENT "${env}" TIMEOUT 600)
  endforeach()
endfunction()
