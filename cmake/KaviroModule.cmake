# kaviro_module(NAME <target> [TYPE STATIC|SHARED] [DEPENDS <libs>...] [TEST_DEPENDS <libs>...] [TSAN])
#
# One module = one folder: public headers in include/<Name>/, sources in src/
# (searched recursively), tests in tests/ (every *.cpp there). Files are globbed so
# that adding a source file needs no edit here. TSAN marks the module's tests as
# ones that the tsan preset builds and runs under ThreadSanitizer.
function(kaviro_module)
  cmake_parse_arguments(M "TSAN" "NAME;TYPE" "DEPENDS;TEST_DEPENDS" ${ARGN})
  if(NOT M_TYPE)
    set(M_TYPE STATIC)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A module with headers only (or none yet) is an interface library.
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPENDS})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
    add_library(${M_NAME} ${M_TYPE} ${sources})
    if(M_TYPE STREQUAL "SHARED")
      # Our other libraries lie beside it, in the build tree (lib/) as installed.
      set_target_properties(${M_NAME} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    target_include_directories(${M_NAME}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPENDS})
  endif()

  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(test_sources)
    set(tsan_flag)
    if(M_TSAN)
      set(tsan_flag TSAN)
    endif()
    kaviro_add_tests(NAME ${M_NAME}Tests SOURCES ${test_sources}
                     DEPENDS ${M_NAME} ${M_TEST_DEPENDS} ${tsan_flag})
    target_include_directories(${M_NAME}Tests PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endfunction()

# kaviro_add_tests(NAME <exe> SOURCES <files>... DEPENDS <libs>... [TSAN])
# A GoogleTest executable with the shared test main (headless Qt application).
function(kaviro_add_tests)
  cmake_parse_arguments(T "TSAN" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPENDS} Platform::TestMain GTest::gtest GTest::gmock)
  # One label per test: the discovery script passes each property value as one word, so a
  # list would not survive. The tsan preset selects its tests by the label "tsan".
  set(label ${T_NAME})
  if(T_TSAN)
    set(label tsan)
    add_dependencies(tsan_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
