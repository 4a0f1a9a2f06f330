# kaviro_unity_build()
#
# When CMAKE_UNITY_BUILD is on (the `check` and `tsan` presets that the test script and CI
# use), each target compiles its sources in batches, one translation unit a batch: Qt's,
# GoogleTest's and the standard library's headers are then parsed once a batch instead of once
# a file, which is most of a clean build's time. A source that defines a file-local name that
# another source of its target defines too (a test's fake, a helper in an anonymous namespace)
# cannot share a batch with it: such files are listed in `cmake/UnityBuildAlone.txt`, one path
# from the source root a line, and compiled alone. Called once, after every target is defined.
function(kaviro_unity_build)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/UnityBuildAlone.txt alone REGEX "^[^#]")
  _kaviro_compiled_targets(targets)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST alone)
        set_source_files_properties(${absolute} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
