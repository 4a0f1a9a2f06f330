# kaviro_resource_bundle(TARGET <target> NAME <Package_Module> SOURCE_DIR <folder> [NO_INSTALL])
#
# Ships a module's resource bundle: the folder SOURCE_DIR is copied to "<NAME>.bundle" next
# to the target's output in the build tree (again whenever one of its files changes) and
# installed next to the installed target (the library or executable folder), where the
# module's bundle search finds it. NO_INSTALL leaves out the install step (test programs).
function(kaviro_resource_bundle)
  cmake_parse_arguments(B "NO_INSTALL" "TARGET;NAME;SOURCE_DIR" "" ${ARGN})
  if(NOT B_TARGET OR NOT B_NAME OR NOT B_SOURCE_DIR)
    message(FATAL_ERROR "kaviro_resource_bundle needs TARGET, NAME and SOURCE_DIR")
  endif()
  get_filename_component(source "${B_SOURCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${source}/*")
  set(destination "$<TARGET_FILE_DIR:${B_TARGET}>/${B_NAME}.bundle")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${B_TARGET}_${B_NAME}.bundle.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${destination}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${source}" "${destination}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${files}
    COMMENT "Copying resource bundle ${B_NAME}.bundle"
    VERBATIM)
  add_custom_target(${B_TARGET}_${B_NAME}_bundle ALL DEPENDS "${stamp}")
  add_dependencies(${B_TARGET} ${B_TARGET}_${B_NAME}_bundle)

  if(B_NO_INSTALL)
    return()
  endif()
  get_target_property(type ${B_TARGET} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(install_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(install_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(DIRECTORY "${source}/" DESTINATION "${install_dir}/${B_NAME}.bundle")
endfunction()
