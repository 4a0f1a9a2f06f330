# kaviro_resource_bundle(TARGET <target> NAME <Package_Module> SOURCE_DIR <folder>)
#
# Ships a module's resource bundle: the folder SOURCE_DIR is copied to "<NAME>.bundle" next
# to the target's output in the build tree (again whenever one of its files changes), where the
# module's bundle search finds it. A host installs the bundles of the modules it holds with
# kaviro_install_resource_bundles.
function(kaviro_resource_bundle)
  cmake_parse_arguments(B "" "TARGET;NAME;SOURCE_DIR" "" ${ARGN})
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
  kaviro_register_resource_bundle(NAME ${B_NAME} SOURCE_DIR "${source}")
endfunction()

# kaviro_register_resource_bundle(NAME <Package_Module> SOURCE_DIR <folder>)
# Records where a bundle's files are, for kaviro_install_resource_bundles.
function(kaviro_register_resource_bundle)
  cmake_parse_arguments(B "" "NAME;SOURCE_DIR" "" ${ARGN})
  get_filename_component(source "${B_SOURCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL PROPERTY KAVIRO_RESOURCE_BUNDLE_${B_NAME} "${source}")
endfunction()

# kaviro_install_resource_bundles(COMPONENT <component> DESTINATION <folder> NAMES <name>...)
# Installs the named bundles as "<name>.bundle" in DESTINATION, as part of COMPONENT: beside the
# installed library that holds the module's code, or beside the program that does.
function(kaviro_install_resource_bundles)
  cmake_parse_arguments(B "" "COMPONENT;DESTINATION" "NAMES" ${ARGN})
  if(NOT B_COMPONENT OR NOT B_DESTINATION OR NOT B_NAMES)
    message(FATAL_ERROR "kaviro_install_resource_bundles needs COMPONENT, DESTINATION and NAMES")
  endif()
  foreach(name IN LISTS B_NAMES)
    get_property(source GLOBAL PROPERTY KAVIRO_RESOURCE_BUNDLE_${name})
    if(NOT source)
      message(FATAL_ERROR "kaviro_install_resource_bundles: no bundle named ${name}")
    endif()
    install(DIRECTORY "${source}/" DESTINATION "${B_DESTINATION}/${name}.bundle" COMPONENT ${B_COMPONENT})
  endforeach()
endfunction()
