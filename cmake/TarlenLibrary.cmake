# tarlen_library(<name> [DEPS <targets...>])
# One static library per source folder, made of every .cpp below that folder.
# Sources are globbed so that adding a file needs no edit here.
function(tarlen_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(_srcs)
    add_library(tarlen_${name} STATIC ${_srcs})
    target_include_directories(tarlen_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(tarlen_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose first code has not arrived yet.
    add_library(tarlen_${name} INTERFACE)
    target_include_directories(tarlen_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(tarlen_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarlen_tests(<folder> [DEPS <targets...>])
# Tests of one source folder: *_test.cpp files form the "unit" executable,
# *_gltest.cpp files the "gl" one (run under a display).
function(tarlen_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" _id ${folder})
  foreach(_kind unit gl)
    if(_kind STREQUAL "unit")
      set(_pattern "*_test.cpp")
    else()
      set(_pattern "*_gltest.cpp")
    endif()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_pattern})
    if(_srcs)
      set(_exe test_${_id}_${_kind})
      add_executable(${_exe} ${_srcs})
      target_link_libraries(${_exe} PRIVATE tarlen_test_support ${ARG_DEPS} GTest::gmock)
      if(TARLEN_SANITIZE)
        # The code under test carries both sanitizers; the tests' own code
        # only AddressSanitizer: undefined-behaviour checks over GoogleTest's
        # templates cost a third of the whole build and guard nothing we ship.
        target_compile_options(${_exe} PRIVATE -fno-sanitize=undefined)
      endif()
      if(_kind STREQUAL "gl")
        target_link_libraries(${_exe} PRIVATE tarlen_gl_harness)
      endif()
      # One CTest test per suite, listed when CTest reads the tests
      # (cmake/TarlenSuiteTests.cmake).
      set(_include "${CMAKE_CURRENT_BINARY_DIR}/${_exe}_include.cmake")
      file(GENERATE OUTPUT "${_include}" CONTENT
"set(TARLEN_EXE [==[$<TARGET_FILE:${_exe}>]==])
set(TARLEN_SUITES [==[${CMAKE_CURRENT_BINARY_DIR}/${_exe}_suites.cmake]==])
set(TARLEN_LABEL ${_kind})
set(TARLEN_WORKDIR [==[${PROJECT_BINARY_DIR}]==])
set(TARLEN_DISPLAY_WRAPPER [==[${PROJECT_SOURCE_DIR}/scripts/with-display.sh]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TarlenSuiteTests.cmake]==])
")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
    endif()
  endforeach()
endfunction()
