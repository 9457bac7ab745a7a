# Fails when the program BINARY names a GUI library among the shared libraries it needs:
# tarvel-cli must run where no widget toolkit, plot or sound library is installed. Qt Gui
# stays allowed: the core keeps board images as QImage, which needs no display.
execute_process(COMMAND readelf -d "${BINARY}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
foreach(library IN ITEMS Qt5Widgets Qt5UiTools Qt5Svg Qt5OpenGL qwt sndfile X11 xcb)
  if(needed MATCHES "lib${library}")
    message(FATAL_ERROR "${BINARY} needs lib${library}:\n${needed}")
  endif()
endforeach()
message(STATUS "${BINARY} needs no GUI library")
