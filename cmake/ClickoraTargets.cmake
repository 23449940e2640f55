# clickora_library(NAME <target> ALIAS <alias> DIR <dir> [DEPS <libs...>])
# One static library from every .cpp below DIR (outside Tests/ and Programs/), and, when DIR/Tests holds
# sources, one GoogleTest executable <target>Tests registered with CTest. Programs/ folders hold the sources
# of executables, which their CMakeLists add themselves.
function(clickora_library)
  cmake_parse_arguments(ARG "" "NAME;ALIAS;DIR" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(Tests|Programs)/")
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${ARG_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(ARG_ALIAS)
    add_library(${ARG_ALIAS} ALIAS ${ARG_NAME})
  endif()
  target_include_directories(${ARG_NAME} ${scope} "${ARG_DIR}")
  target_link_libraries(${ARG_NAME} ${scope} ${ARG_DEPS})

  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${ARG_DIR}/Tests/*.cpp")
  list(FILTER test_sources EXCLUDE REGEX "/Programs/")
  if(test_sources)
    add_executable(${ARG_NAME}Tests ${test_sources})
    target_include_directories(${ARG_NAME}Tests PRIVATE "${ARG_DIR}/Tests")
    target_link_libraries(${ARG_NAME}Tests PRIVATE ${ARG_NAME} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${ARG_NAME}Tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "CLICKORA_TEST_RESOURCES=${CMAKE_SOURCE_DIR}/Resources")
  endif()
endfunction()

# clickora_stage_file(<source> <destination> <list variable>): copies the file to the destination whenever it
# changes and appends the destination to the list, for a custom target to depend on.
function(clickora_stage_file source destination list)
  add_custom_command(OUTPUT "${destination}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}"
    "${destination}" DEPENDS "${source}" VERBATIM)
  set(${list} ${${list}} "${destination}" PARENT_SCOPE)
endfunction()
