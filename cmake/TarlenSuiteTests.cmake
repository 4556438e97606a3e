# Run by CTest when it reads the test list (see tarlen_tests in
# TarlenLibrary.cmake): registers one CTest test per GoogleTest suite of one
# executable. A process per suite rather than per test case: starting a
# sanitizer build of a large executable costs about a second, which over
# thousands of cases outweighed the tests themselves.
#
# In: TARLEN_EXE (the test executable), TARLEN_SUITES (the generated list,
# rewritten whenever the executable is newer), TARLEN_LABEL ("unit" or "gl"),
# TARLEN_WORKDIR, TARLEN_DISPLAY_WRAPPER (scripts/with-display.sh). A listing that fails becomes one failing test, so a broken
# executable cannot vanish from the run.

if(NOT EXISTS "${TARLEN_EXE}")
  add_test("${TARLEN_EXE}_NOT_BUILT" "${TARLEN_EXE}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${TARLEN_SUITES}" OR "${TARLEN_EXE}" IS_NEWER_THAN "${TARLEN_SUITES}")
  execute_process(COMMAND "${TARLEN_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TARLEN_WORKDIR}"
    OUTPUT_VARIABLE _tarlen_out ERROR_VARIABLE _tarlen_err
    RESULT_VARIABLE _tarlen_rc TIMEOUT 120)
  if(NOT _tarlen_rc EQUAL 0)
    get_filename_component(_tarlen_name "${TARLEN_EXE}" NAME)
    add_test("${_tarlen_name}_LISTING_FAILED" "${TARLEN_EXE}" --gtest_list_tests)
    set_tests_properties("${_tarlen_name}_LISTING_FAILED" PROPERTIES LABELS "${TARLEN_LABEL}")
    return()
  endif()
  # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # ...");
  # the cases below them are indented.
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." _tarlen_lines "${_tarlen_out}")
  set(_tarlen_text "")
  foreach(_tarlen_line IN LISTS _tarlen_lines)
    string(STRIP "${_tarlen_line}" _tarlen_line)
    string(REGEX REPLACE "\\.$" "" _tarlen_suite "${_tarlen_line}")
    if(_tarlen_suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    if(TARLEN_LABEL STREQUAL "gl")
      # Each GL suite takes one of the virtual displays that scripts/test.sh
      # offers as the "displays" resource: parallel GL contexts on one
      # display now and then fail to be created. The scripted sessions
      # bring their own display and run beside them.
      string(APPEND _tarlen_text
        "add_test([==[${_tarlen_suite}]==] /bin/sh [==[${TARLEN_DISPLAY_WRAPPER}]==]"
        " [==[${TARLEN_EXE}]==] [==[--gtest_filter=${_tarlen_suite}.*]==])\n"
        "set_tests_properties([==[${_tarlen_suite}]==] PROPERTIES LABELS ${TARLEN_LABEL}"
        " WORKING_DIRECTORY [==[${TARLEN_WORKDIR}]==] TIMEOUT 1200 RESOURCE_GROUPS displays:1)\n")
    else()
      string(APPEND _tarlen_text
        "add_test([==[${_tarlen_suite}]==] [==[${TARLEN_EXE}]==] [==[--gtest_filter=${_tarlen_suite}.*]==])\n"
        "set_tests_properties([==[${_tarlen_suite}]==] PROPERTIES LABELS ${TARLEN_LABEL}"
        " WORKING_DIRECTORY [==[${TARLEN_WORKDIR}]==] TIMEOUT 1200)\n")
    endif()
  endforeach()
  # Written beside the list and renamed over it: two CTest runs started
  # together in one build folder would otherwise read each other's half-
  # written list.
  string(RANDOM LENGTH 8 _tarlen_tag)
  set(_tarlen_temp "${TARLEN_SUITES}.${_tarlen_tag}.tmp")
  file(WRITE "${_tarlen_temp}" "${_tarlen_text}")
  file(RENAME "${_tarlen_temp}" "${TARLEN_SUITES}")
endif()
include("${TARLEN_SUITES}")
