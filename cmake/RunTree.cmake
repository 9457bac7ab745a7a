# The build directory is a runnable installation: every file the program reads at run time
# sits at the same relative path as in the source tree, and is installed there too.

# tarvel_runtime_files(file...): copies source files (relative to the current source dir)
# into the run tree and installs them at the same place.
function(tarvel_runtime_files)
  file(RELATIVE_PATH rel_dir "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(f IN LISTS ARGN)
    get_filename_component(sub "${f}" DIRECTORY)
    set(dest_dir "${rel_dir}")
    if(sub)
      set(dest_dir "${rel_dir}/${sub}")
    endif()
    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/${f}" "${CMAKE_BINARY_DIR}/${rel_dir}/${f}" COPYONLY)
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/${f}" DESTINATION "${TARVEL_INSTALL_DIR}/${dest_dir}")
  endforeach()
endfunction()

# tarvel_runtime_generated(rel_path): installs a file that a build step writes into the run
# tree at rel_path (relative to the build root).
function(tarvel_runtime_generated rel_path)
  get_filename_component(sub "${rel_path}" DIRECTORY)
  install(FILES "${CMAKE_BINARY_DIR}/${rel_path}" DESTINATION "${TARVEL_INSTALL_DIR}/${sub}")
endfunction()

# tarvel_platform_library(target rel_dir [COMPONENT component]): a stand-in for a maker's
# library, built into the per-platform folder (rel_dir, relative to the run tree) that its
# binding loads from. An installed stand-in finds the shared libraries of the run tree's root
# (the probe wiring). It is installed as part of "simulated" unless another component is named.
function(tarvel_platform_library target rel_dir)
  cmake_parse_arguments(P "" "COMPONENT" "" ${ARGN})
  if(NOT P_COMPONENT)
    set(P_COMPONENT simulated)
  endif()
  string(REGEX REPLACE "[^/]+" ".." up "${rel_dir}")
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${rel_dir}"
    INSTALL_RPATH "$ORIGIN/${up}"
    PREFIX "lib")
  install(TARGETS ${target} LIBRARY DESTINATION "${TARVEL_INSTALL_DIR}/${rel_dir}"
          COMPONENT ${P_COMPONENT})
endfunction()

# tarvel_executable_in_run_tree(target): the executable sits at the root of the run tree. In an
# installation it sits in the program directory, and bin/<target> is a launcher
# (launcher.sh.in) that runs it in the caller's working directory with the system's cur.ini.
function(tarvel_executable_in_run_tree target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  install(TARGETS ${target} RUNTIME DESTINATION "${TARVEL_INSTALL_DIR}")
  set(LAUNCHED ${target})
  set(launcher "${CMAKE_CURRENT_BINARY_DIR}/${target}-launcher")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/launcher.sh.in" "${launcher}" @ONLY)
  install(PROGRAMS "${launcher}" DESTINATION bin RENAME ${target})
endfunction()
